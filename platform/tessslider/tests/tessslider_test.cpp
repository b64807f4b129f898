#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

#include "aktesting.h"
#include "appkit.h"
#include "tessslider.h"

using namespace appkit;
using namespace appkit::testing;

namespace {

constexpr int kEdit = 101, kScroll = 102, kEdit2 = 103, kScroll2 = 104;

// A dialog with two sliders, OK and Cancel, whose OK handler follows the
// dialogs' rule: focus OK first, stay open while a slider reports.
class SliderDialog : public Dialog {
public:
    SliderDialog() : Dialog(nullptr, 500, "Sliders") {
        addEdit(kEdit);
        addScroll(kScroll);
        addEdit(kEdit2);
        addScroll(kScroll2);
        addOkCancelHelp();
        first = new TessSlider(this, kEdit, kScroll, 0.0, 1.0, 0.25, 0.01, 2);
        second = new TessSlider(this, kEdit2, kScroll2, 0, 100, 40, 5u, 0);
        on(kEdit, Event::SliderChanged, [this] { ++changes; });
        on(kEdit, Event::SliderInvalid, [this] { ++invalids; });
        on(IdOk, Event::Clicked, [this] {
            if (!TessSliderFocusOk(this)) return;
            EndDialog(IdOk);
        });
    }
    TessSlider* first;
    TessSlider* second;
    int changes = 0;
    int invalids = 0;
};

class TessSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dlg = std::make_unique<SliderDialog>();
        dlg->setWindowModality(Qt::ApplicationModal);
        ASSERT_TRUE(activate(dlg.get())) << "focus events need an active window";
        focusCtl(dlg.get(), kEdit);
        ASSERT_TRUE(findCtl(dlg.get(), kEdit)->hasFocus());
    }
    void TearDown() override { TessSliderLockFocus = 0; }

    QLineEdit* edit() { return findCtl<QLineEdit>(dlg.get(), kEdit); }
    QScrollBar* bar() { return findCtl<QScrollBar>(dlg.get(), kScroll); }
    void retype(const std::string& text) {
        if (text.empty())
            clearByKeys(dlg.get(), kEdit);
        else
            replaceText(dlg.get(), kEdit, text);
    }

    ScriptedUi ui;
    std::unique_ptr<SliderDialog> dlg;
};

}  // namespace

TEST_F(TessSliderTest, SetUpWritesTheValueAndTheScrollRange) {
    EXPECT_EQ(edit()->text().toStdString(), "0.25");
    EXPECT_EQ(bar()->minimum(), 0);
    EXPECT_EQ(bar()->maximum(), 100);
    EXPECT_EQ(bar()->value(), 25);
    EXPECT_EQ(bar()->singleStep(), 1);
    EXPECT_EQ(bar()->pageStep(), 10);
    EXPECT_EQ(findCtl<QLineEdit>(dlg.get(), kEdit2)->text().toStdString(), "40");
    EXPECT_EQ(findCtl<QScrollBar>(dlg.get(), kScroll2)->pageStep(), 50);
}

TEST_F(TessSliderTest, TypingMovesTheThumbAndNotifies) {
    retype("0.5");
    EXPECT_EQ(bar()->value(), 50);
    EXPECT_DOUBLE_EQ(dlg->first->value(), 0.5);
    EXPECT_GT(dlg->changes, 0);
    // Out of range while typing: nothing moves and no message yet.
    int before = dlg->changes;
    retype("7");
    EXPECT_EQ(bar()->value(), 50);
    EXPECT_DOUBLE_EQ(dlg->first->value(), 0.5);
    EXPECT_EQ(dlg->changes, before);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TessSliderTest, ScrollingWritesTheValueAndFocusesTheEdit) {
    focusCtl(dlg.get(), kEdit2);
    int before = dlg->changes;
    bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    processEvents();
    EXPECT_EQ(edit()->text().toStdString(), "0.26");
    EXPECT_TRUE(edit()->hasFocus());
    EXPECT_EQ(dlg->changes, before + 1);
    bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    processEvents();
    EXPECT_EQ(edit()->text().toStdString(), "0.36");
}

TEST_F(TessSliderTest, LeavingWithABadTextReportsAndKeepsTheFocus) {
    retype("0.4");
    retype("7");
    findCtl(dlg.get(), kEdit2)->setFocus(Qt::TabFocusReason);
    // The check runs inside the focus change: the flag is set at once.
    EXPECT_EQ(TessSliderLockFocus, 1);
    processEvents();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
    EXPECT_EQ(ui.messages[0].text,
              "The value you have entered is invalid or out of range.  Valid numbers are between "
              "0.00 and 1.00.");
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_EQ(TessSliderLockFocus, 0);
    EXPECT_TRUE(edit()->hasFocus());
    EXPECT_EQ(dlg->invalids, 1);
    // The value and the thumb stay at the last accepted entry.
    EXPECT_DOUBLE_EQ(dlg->first->value(), static_cast<double>(0.4f));
    EXPECT_EQ(bar()->value(), 40);
}

TEST_F(TessSliderTest, TextsCheckedWhenLeaving) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {{"1.004", false}, {"1e3", false}, {"", false}, {"0.3", true}, {"3e-1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.messages.clear();
        focusCtl(dlg.get(), kEdit);
        retype(c.text);
        focusCtl(dlg.get(), kEdit2);
        processEvents();
        EXPECT_EQ(ui.messages.size(), c.ok ? 0u : 1u);
    }
}

TEST_F(TessSliderTest, OkStaysOpenWhileAValueIsBadAndCancelAlwaysWorks) {
    retype("abc");
    clickCtl(dlg.get(), IdOk);
    processEvents();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(ui.messages.size(), 1u);
    // Cancel with the bad text still there: no check, no message.
    ui.messages.clear();
    clickCtl(dlg.get(), IdCancel);
    processEvents();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), IdCancel);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TessSliderTest, EscapeWithABadValueClosesWithoutAMessage) {
    retype("abc");
    QTest::keyClick(edit(), Qt::Key_Escape);
    processEvents();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), IdCancel);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(TessSliderLockFocus, 0);
}

// A text with a comma is no number: typing it moves nothing, leaving the
// edit says how to write it, and OK stays open over it also in a slider
// whose text was changed without its edit ever having the focus.
TEST_F(TessSliderTest, ACommaIsRefusedWithItsReasonAndOkStaysOpen) {
    retype("0,5");  // typed key by key: "0" was read, "0," and "0,5" are not
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_DOUBLE_EQ(dlg->first->TypedValue(), 0.0);
    focusCtl(dlg.get(), kEdit2);
    processEvents();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Write the number with a point as the decimal mark and no commas, like 12.5.  Valid numbers are "
              "between 0.00 and 1.00.");
    EXPECT_TRUE(edit()->hasFocus());

    ui.messages.clear();
    retype("0.5");
    EXPECT_DOUBLE_EQ(dlg->first->TypedValue(), 0.5);
    findCtl<QLineEdit>(dlg.get(), kEdit2)->setText("4,0");
    clickCtl(dlg.get(), IdOk);
    processEvents();
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Enter a whole number with no commas, like 12.  Valid numbers are between 0 and 100.");
    EXPECT_TRUE(findCtl(dlg.get(), kEdit2)->hasFocus());
}

TEST_F(TessSliderTest, OkClosesWithAGoodValue) {
    retype("0.75");
    clickCtl(dlg.get(), IdOk);
    processEvents();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), IdOk);
    EXPECT_EQ(dlg->first->GetText(), "0.75");
}

TEST_F(TessSliderTest, WhileLockedTheSlidersHoldStill) {
    TessSliderLockFocus = 1;
    bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar()->value(), 25);
    typeInto(dlg.get(), kEdit, "5");
    EXPECT_EQ(bar()->value(), 25);
    processEvents();
    EXPECT_EQ(dlg->changes, 0);
}

TEST_F(TessSliderTest, SetTextAndResetSlider) {
    dlg->first->SetText("0.8");
    processEvents();
    EXPECT_EQ(bar()->value(), 80);
    EXPECT_EQ(dlg->changes, 0);  // no notice
    dlg->first->SetText("3");    // not clamped
    EXPECT_DOUBLE_EQ(dlg->first->value(), 3.0);
    EXPECT_EQ(bar()->value(), 100);
    dlg->first->ResetSlider(-10.0, 10.0, 2.0, 1.0, 1);
    EXPECT_EQ(edit()->text().toStdString(), "3");  // the text is left alone
    EXPECT_EQ(bar()->minimum(), 0);
    EXPECT_EQ(bar()->maximum(), 200);
    EXPECT_EQ(bar()->value(), 120);
    char buf[3];
    dlg->first->GetText(buf, sizeof buf);
    EXPECT_STREQ(buf, "3");
    dlg->first->SetText("12.345");
    dlg->first->GetText(buf, sizeof buf);
    EXPECT_STREQ(buf, "12");  // at most size - 1 characters
}

TEST_F(TessSliderTest, DeleteCommandRereadsTheEdit) {
    edit()->setText("0.6");  // changed without typing: nothing read yet
    EXPECT_EQ(bar()->value(), 25);
    CommandEvent del(CmDeleteKey);
    QCoreApplication::sendEvent(edit(), &del);
    processEvents();
    EXPECT_EQ(bar()->value(), 60);
    EXPECT_EQ(dlg->changes, 1);
}

TEST_F(TessSliderTest, ClickOnTheBarChecksAnEditWithoutFocus) {
    focusCtl(dlg.get(), kEdit2);
    edit()->setText("9");
    QTest::mousePress(bar(), Qt::LeftButton, Qt::NoModifier, QPoint(bar()->width() - 3, bar()->height() / 2));
    QTest::mouseRelease(bar(), Qt::LeftButton, Qt::NoModifier, QPoint(bar()->width() - 3, bar()->height() / 2));
    processEvents();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(edit()->hasFocus());
    EXPECT_EQ(bar()->value(), 25);
}

// OK checks every shown slider's text as leaving its edit would: a number
// past the ends or a fraction in a whole-number slider, put there without
// its edit having the focus, keeps the dialog open with its message.
TEST_F(TessSliderTest, OkRefusesAnyTextTheSliderWouldRefuse) {
    struct Case {
        const char* text;
        const char* message;  // a part of it
    } cases[] = {{"101", "between 0 and 100."}, {"40.5", "whole number"}, {"-1", "between 0 and 100."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.messages.clear();
        findCtl<QLineEdit>(dlg.get(), kEdit2)->setText(c.text);
        clickCtl(dlg.get(), IdOk);
        processEvents();
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(c.message), std::string::npos) << ui.messages[0].text;
        EXPECT_TRUE(findCtl(dlg.get(), kEdit2)->hasFocus());
    }
}

// Typing tells at once when a text is not taken, so that a figure computed
// from the slider can go blank; the value stays at the last accepted one.
TEST_F(TessSliderTest, TypingATextNotTakenSaysSo) {
    std::vector<int> unread;
    QObject::connect(dlg->first, &TessSlider::unread, [&](int id) { unread.push_back(id); });
    retype("0.5");
    EXPECT_TRUE(unread.empty());
    EXPECT_TRUE(dlg->first->TextAcceptable());
    retype("0,7");  // "0" is read, "0," and "0,7" are not
    EXPECT_EQ(unread, (std::vector<int>{kEdit, kEdit}));
    EXPECT_FALSE(dlg->first->TextAcceptable());
    EXPECT_DOUBLE_EQ(dlg->first->value(), 0.0);
    unread.clear();
    retype("1.01");  // past the top: "1", "1." and "1.0" are read
    EXPECT_EQ(unread, std::vector<int>{kEdit});
    EXPECT_DOUBLE_EQ(dlg->first->value(), 1.0);
}

// A stored value at a converted end is shown rounded past the end the box
// takes (0.996 as "1.00" where 0.99 is the most): while the user has not
// edited the box, OK takes it, the value stays the stored one bit for bit
// and a note beside the box says so; any edit, even back to the same
// characters, is checked as typed.
TEST_F(TessSliderTest, AnUntouchedTextKeepsItsStoredValue) {
    const double stored = 0.996;
    dlg->first->ResetSlider(0.0, stored, 0.5, 0.01, 2);
    dlg->first->SetText("1.00", stored);
    EXPECT_TRUE(dlg->first->Untouched());
    EXPECT_TRUE(dlg->first->TextAcceptable());
    EXPECT_EQ(dlg->first->TypedValue(), stored);
    EXPECT_EQ(dlg->first->UntypableNote(), "keeps 0.996, which cannot be typed here");
    auto* note = dlg->findChild<QLabel*>(QStringLiteral("note%1").arg(kEdit));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());

    for (const char* text : {"1.01", "1.00"}) {  // the stored value's text typed again is typed too
        SCOPED_TRACE(text);
        ui.messages.clear();
        retype(text);
        EXPECT_FALSE(dlg->first->Untouched());
        EXPECT_FALSE(dlg->first->TextAcceptable());
        EXPECT_FALSE(note->isVisible());
        clickCtl(dlg.get(), IdOk);
        processEvents();
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find("between 0.00 and 0.99."), std::string::npos) << ui.messages[0].text;
    }

    dlg->first->SetText("1.00", stored);  // written again by the program: untouched
    clickCtl(dlg.get(), IdOk);
    processEvents();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), IdOk);
    EXPECT_EQ(dlg->first->TypedValue(), stored);
}

// A stored fraction in a whole-number box (a delay of 12.5 shown "12") is
// kept while untouched; typing the shown "12" stores 12.
TEST_F(TessSliderTest, TheShownCharactersRetypedAreReadAsTyped) {
    dlg->second->SetText("12", 12.5);
    EXPECT_EQ(dlg->second->TypedValue(), 12.5);
    focusCtl(dlg.get(), kEdit2);
    replaceText(dlg.get(), kEdit2, "12");
    EXPECT_FALSE(dlg->second->Untouched());
    EXPECT_EQ(dlg->second->TypedValue(), 12.0);
    clickCtl(dlg.get(), IdOk);
    processEvents();
    EXPECT_EQ(dlg->result(), IdOk);
    EXPECT_EQ(dlg->second->TypedValue(), 12.0);
}

// The program's text in one box, written while the user edits another,
// is never read as typed: leaving it tells the dialog nothing.
TEST_F(TessSliderTest, LeavingAnUneditedBoxReadsNothing) {
    dlg->first->SetText("0.33", 0.333);
    focusCtl(dlg.get(), kEdit2);
    processEvents();
    EXPECT_EQ(dlg->changes, 0);
    EXPECT_EQ(dlg->first->TypedValue(), 0.333);
}

// The constructor's own text stands for the value it was given.
TEST(TessSliderShown, TheConstructorsTextStandsForItsValue) {
    Dialog d(nullptr, 1, "");
    d.addEdit(1);
    d.addScroll(2);
    const double stored = 4000 / 2.471;
    auto* s = new TessSlider(&d, 1, 2, 0.0, stored, stored, 1.0, 0);
    EXPECT_EQ(s->GetText(), "1619");
    EXPECT_TRUE(s->TextAcceptable());
    EXPECT_EQ(s->TypedValue(), stored);
}

// A stored value given to the constructor past either end is shown at the
// end, kept as given while untouched, and noted beside the box; a value
// within the ends on the box's grid is shown as it is, with no note.
TEST(TessSliderShown, TheConstructorsValuePastAnEndIsKeptAndNoted) {
    struct Case {
        double given;
        const char* shown;
        const char* note;
    } cases[] = {
        {12.0, "10.0", "keeps 12, which cannot be typed here"},
        {-0.5, "0.0", "keeps -0.5, which cannot be typed here"},
        {4.05, "4.0", "keeps 4.05, which cannot be typed here"},  // "%.1f" of 4.04999...
        {7.5, "7.5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Dialog d(nullptr, 1, "");
        d.addEdit(1);
        d.addScroll(2);
        auto* s = new TessSlider(&d, 1, 2, 0.0, 10.0, c.given, 0.1, 1);
        EXPECT_EQ(s->GetText(), c.shown);
        EXPECT_TRUE(s->Untouched());
        EXPECT_TRUE(s->TextAcceptable());
        EXPECT_EQ(s->TypedValue(), c.given);
        EXPECT_EQ(s->UntypableNote(), c.note);
    }
}

// The three ways a dialog writes a figure into a box, and what each keeps
// and says while the box is untouched: a stored figure is kept and said to
// be kept; a worked one is kept and noted as what it is; a figure of the
// dialog's own written as text alone stands for its text.
TEST(TessSliderShown, AFigureIsSaidToBeKeptOnlyWhenStored) {
    struct Case {
        const char* name;
        std::function<void(TessSlider&)> write;
        bool holdsStored;
        double value;
        const char* note;
    } cases[] = {
        {"stored", [](TessSlider& s) { s.SetText("4.1", 4.05); }, true, 4.05, "keeps 4.05, which cannot be typed here"},
        {"worked", [](TessSlider& s) { s.ShowWorked("4.1", 4.05, "the species' default"); }, false, 4.05,
         "4.05, the species' default"},
        {"text alone", [](TessSlider& s) { s.SetText("4.1"); }, false, 4.1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d(nullptr, 1, "");
        d.addEdit(1);
        d.addScroll(2);
        auto* s = new TessSlider(&d, 1, 2, 0.0, 10.0, 2.5, 0.1, 1);
        c.write(*s);
        EXPECT_EQ(s->GetText(), "4.1");
        EXPECT_EQ(s->HoldsStored(), c.holdsStored);
        EXPECT_EQ(s->TypedValue(), c.value);
        EXPECT_EQ(s->UntypableNote(), c.note);
    }
}

// A refused text left in a box that the dialog then puts out of use
// (disables, as a choice elsewhere does, or hides): the box goes back to
// the program's text, standing for what it stood for (a stored figure, a
// worked one, or the text's own number), and OK, which the box no longer
// holds up, takes that; the refusal under way still names the text typed.
TEST_F(TessSliderTest, ABoxPutOutOfUseDropsTheTextItRefused) {
    struct Case {
        const char* name;
        std::function<void(TessSlider&)> write;
        const char* shown;
        double value;
        bool holdsStored;
    };
    const Case cases[] = {
        {"the constructor's", [](TessSlider&) {}, "0.25", 0.25, true},
        {"stored", [](TessSlider& t) { t.SetText("0.41", 0.4133); }, "0.41", 0.4133, true},
        {"worked", [](TessSlider& t) { t.ShowWorked("0.41", 0.4133, "worked out"); }, "0.41", 0.4133, false},
        {"text alone", [](TessSlider& t) { t.SetText("0.41"); }, "0.41", 0.41, false},
    };
    for (const Case& c : cases) {
        for (bool hide : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (hide ? ", hidden" : ", disabled"));
            SetUp();
            c.write(*dlg->first);
            retype("0,5");
            focusCtl(dlg.get(), kEdit2);  // the refusal is under way
            if (hide)
                edit()->hide();
            else
                edit()->setEnabled(false);
            EXPECT_EQ(edit()->text().toStdString(), c.shown);
            EXPECT_TRUE(dlg->first->Untouched());
            EXPECT_EQ(dlg->first->HoldsStored(), c.holdsStored);
            EXPECT_EQ(dlg->first->TypedValue(), c.value);
            processEvents();
            // Left, and left again as the box lost the focus to its
            // disabling: each report names the comma typed.
            ASSERT_FALSE(ui.messages.empty());
            for (const auto& m : ui.messages) EXPECT_EQ(m.text.rfind("Write the number with a point", 0), 0u) << m.text;
            clickCtl(dlg.get(), IdOk);
            processEvents();
            EXPECT_EQ(dlg->result(), IdOk);
            EXPECT_EQ(dlg->first->TypedValue(), c.value);
            ui.messages.clear();
        }
    }
}

TEST(TessSliderFlag, ConstructionAndDestructionClearIt) {
    Dialog d(nullptr, 1, "");
    d.addEdit(1);
    d.addScroll(2);
    TessSliderLockFocus = 1;
    auto* s = new TessSlider(&d, 1, 2, 0L, 100000L, 500L, 100L, 0);
    EXPECT_EQ(TessSliderLockFocus, 0);
    EXPECT_EQ(s->range().scrollMax, 10000);  // the long kind reduces
    TessSliderLockFocus = 1;
    delete s;
    EXPECT_EQ(TessSliderLockFocus, 0);
}

// The scroll bar and the Delete key are edits: a stored 4.05 shown "4.1",
// scrolled one step away and back (or Delete pressed in its edit), holds
// the shown characters again, yet OK stores the 4.1 they say, not 4.05.
TEST_F(TessSliderTest, ScrollingAndDeleteAreEditsEvenBackToTheShownText) {
    const auto scrollAwayAndBack = [this] {
        bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        processEvents();
        EXPECT_EQ(edit()->text().toStdString(), "4.2");
        bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    };
    const auto pressDelete = [this] {
        edit()->setCursorPosition(edit()->text().size());  // nothing after the cursor to delete
        CommandEvent del(CmDeleteKey);
        QCoreApplication::sendEvent(edit(), &del);
    };
    const std::pair<const char*, std::function<void()>> edits[] = {{"scroll bar", scrollAwayAndBack},
                                                                   {"Delete", pressDelete}};
    for (const auto& [name, act] : edits) {
        SCOPED_TRACE(name);
        dlg = std::make_unique<SliderDialog>();
        ASSERT_TRUE(activate(dlg.get()));
        dlg->first->ResetSlider(0.0, 10.0, 4.05, 0.1, 1);
        dlg->first->SetText("4.1", 4.05);
        focusCtl(dlg.get(), kEdit);
        ASSERT_EQ(dlg->first->UntypableNote(), "keeps 4.05, which cannot be typed here");
        act();
        processEvents();
        EXPECT_EQ(edit()->text().toStdString(), "4.1");
        EXPECT_FALSE(dlg->first->Untouched());
        EXPECT_EQ(dlg->first->UntypableNote(), "");
        clickCtl(dlg.get(), IdOk);
        processEvents();
        EXPECT_EQ(dlg->result(), IdOk);
        EXPECT_EQ(dlg->first->TypedValue(), 4.1);
    }
}
