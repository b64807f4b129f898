/*
 * Tests Dialog: controls registered under numeric ids, handlers bound to an id and an event, the
 * standard ids, and the notifications that user actions raise but program calls do not. Most tests
 * hold a ScriptedUi, which records child dialogs and message boxes and answers them from a script.
 * A typical test activates the dialog, drives it through QTest or the testing helpers, then calls
 * processEvents so that posted commands and queued notifications arrive before the checks. Further
 * tests cover help pages, the keyboard filter, the busy cursor, the texts of file filters, and the
 * layout of message boxes.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "aktesting.h"
#include "appkit.h"

using namespace appkit;
using namespace appkit::testing;

namespace {

// A small dialog with one control of each kind.
class SampleDialog : public Dialog {
public:
    // The id 10400 gives the object name "dlg10400" checked below, and help context 1105 names the
    // page 1105.html in the help test. Radios 103 and 104 share group 1.
    explicit SampleDialog(QWidget* parent = nullptr) : Dialog(parent, 10400, "Sample") {
        addEdit(101);
        addCheck(102, "Metric");
        addRadio(103, "One", 1);
        addRadio(104, "Two", 1);
        addCombo(105);
        addList(106);
        addStatic(107, "units");
        // With id -1 the label is not registered, so ctl(-1) yields null.
        addStatic(-1, "label without id");
        addButton(108, "Recalculate");
        addOkCancelHelp();
        setHelpContext(1105);
    }
};

}  // namespace

TEST(Dialog, ControlsAreAddressedById) {
    SampleDialog d;
    EXPECT_EQ(d.objectName(), "dlg10400");
    EXPECT_EQ(findCtl<QLineEdit>(&d, 101), d.ctl<QLineEdit>(101));
    EXPECT_EQ(ControlId(d.ctl(108)), 108);
    EXPECT_EQ(d.ctl(-1), nullptr);  // static texts without an id are not registered

    d.setText(101, "12.50");
    EXPECT_EQ(d.text(101), "12.50");
    d.setText(107, "m3/ha");
    EXPECT_EQ(findCtl<QLabel>(&d, 107)->text(), "m3/ha");
    d.setText(108, "&Apply");
    EXPECT_EQ(d.text(108), "&Apply");

    d.setCheck(102, true);
    EXPECT_TRUE(d.isChecked(102));
    // Checking 104 clears 103 because both are in group 1. checkedRadio gives the id of the
    // checked radio, or 0 for a group where none is checked, such as 9.
    d.setCheck(103, true);
    d.setCheck(104, true);
    EXPECT_FALSE(d.isChecked(103));  // one group
    EXPECT_EQ(d.checkedRadio(1), 104);
    EXPECT_EQ(d.checkedRadio(9), 0);

    // addString returns the index of the line it added.
    EXPECT_EQ(d.addString(105, "FDC"), 0);
    EXPECT_EQ(d.addString(105, "PLI"), 1);
    d.setSelIndex(105, 1);
    EXPECT_EQ(d.text(105), "PLI");
    EXPECT_EQ(d.count(105), 2);
    d.addString(106, "line 1");
    d.addString(106, "line 2");
    EXPECT_EQ(d.itemText(106, 1), "line 2");
    // A list that has lines but no line set reports -1.
    EXPECT_EQ(d.selIndex(106), -1);
    d.clearList(106);
    EXPECT_EQ(d.count(106), 0);

    d.addGauge(10013);
    d.setPos(10013, 99);
    EXPECT_EQ(d.pos(10013), 99);

    d.enable(101, false);
    EXPECT_FALSE(d.isEnabled(101));
    d.show(102, false);
    EXPECT_FALSE(d.isShown(102));
    d.setCaption("Other");
    EXPECT_EQ(d.windowTitle(), "Other");
}

TEST(Dialog, HandlersAndStandardIds) {
    ScriptedUi ui;
    SampleDialog d;
    int recalcs = 0, checks = 0, picks = 0;
    d.on(108, Event::Clicked, [&] { ++recalcs; });
    d.on(102, Event::Clicked, [&] { ++checks; });
    d.on(106, Event::SelChange, [&] { ++picks; });
    ASSERT_TRUE(activate(&d));

    clickCtl(&d, 108);
    clickCtl(&d, 102);
    EXPECT_EQ(recalcs, 1);
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(d.isChecked(102));

    d.addString(106, "a");
    d.addString(106, "b");
    d.setSelIndex(106, 0);  // set by the program: no notification
    EXPECT_EQ(picks, 0);
    QListWidget* list = findCtl<QListWidget>(&d, 106);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(picks, 1);

    // Posted commands arrive after the current event.
    d.postCommand(108);
    // postCommand only queues the command; the handler runs inside processEvents.
    EXPECT_EQ(recalcs, 1);
    processEvents();
    EXPECT_EQ(recalcs, 2);

    // OK without a handler ends the dialog with 1.
    clickCtl(&d, IdOk);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), IdOk);
}

// A single-choice list tells its handler the line the user chose, by the
// mouse as by the keys, once the line is chosen; the line that Qt makes
// current when the list merely takes the focus is no choice.
TEST(Dialog, SingleChoiceListTellsTheLineTheUserChose) {
    // TabIn gives the list the focus first, which may make a line current in Qt without choosing
    // it; "focus alone" expects no notification and -1.
    enum Focus { NoFocus, TabIn };
    const struct {
        const char* what;
        int before;  // the line the program chose, -1 none
        Focus focus;
        std::function<void(QListWidget*)> act;
        std::vector<int> told;  // selIndex as each SelChange handler saw it
        int after;
    } cases[] = {
        {"click, nothing chosen", -1, NoFocus, [](QListWidget* l) { clickLine(l->window(), 106, 1); }, {1}, 1},
        {"click on another line", 0, NoFocus, [](QListWidget* l) { clickLine(l->window(), 106, 2); }, {2}, 2},
        {"click on the line the focus made current",
         -1,
         TabIn,
         [](QListWidget* l) { clickLine(l->window(), 106, 0); },
         {0},
         0},
        {"click on the chosen line", 1, NoFocus, [](QListWidget* l) { clickLine(l->window(), 106, 1); }, {}, 1},
        // The user cannot empty a single choice: the chosen line stays chosen.
        {"Ctrl-click on the chosen line",
         1,
         NoFocus,
         [](QListWidget* l) { EXPECT_TRUE(ctrlClickLine(l->window(), 106, 1)); },
         {},
         1},
        {"Ctrl-click on another line",
         1,
         NoFocus,
         [](QListWidget* l) { EXPECT_TRUE(ctrlClickLine(l->window(), 106, 2)); },
         {2},
         2},
        {"click below the lines",
         1,
         NoFocus,
         [](QListWidget* l) { EXPECT_TRUE(clickBelowLines(l->window(), 106)); },
         {},
         1},
        {"click below the lines, nothing chosen",
         -1,
         NoFocus,
         [](QListWidget* l) { EXPECT_TRUE(clickBelowLines(l->window(), 106)); },
         {},
         -1},
        {"focus alone", -1, TabIn, [](QListWidget*) {}, {}, -1},
        {"Down from the chosen line", 0, TabIn, [](QListWidget* l) { QTest::keyClick(l, Qt::Key_Down); }, {1}, 1},
        {"End key", 0, TabIn, [](QListWidget* l) { QTest::keyClick(l, Qt::Key_End); }, {2}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUi ui;
        SampleDialog d;
        for (const char* line : {"FDC", "HWC", "CWC"}) d.addString(106, line);
        // The program's own choice is made before the handler is attached, so only the action can
        // add to told.
        if (c.before >= 0) d.setSelIndex(106, c.before);
        std::vector<int> told;
        // Records selIndex at each notification, so the test sees the value the handler saw, not
        // only the final one.
        d.on(106, Event::SelChange, [&] { told.push_back(d.selIndex(106)); });
        ASSERT_TRUE(activate(&d));
        auto* list = d.ctl<QListWidget>(106);
        if (c.focus == TabIn) {
            focusCtl(&d, 106);
            ASSERT_TRUE(list->hasFocus());
        }
        c.act(list);
        // Queued notifications are delivered here, before told is compared.
        processEvents();
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(d.selIndex(106), c.after);
    }
}

// A double click tells the choice of the line first, then the double click.
TEST(Dialog, DoubleClickChoosesTheLineFirst) {
    ScriptedUi ui;
    SampleDialog d;
    for (const char* line : {"FDC", "HWC", "CWC"}) d.addString(106, line);
    std::vector<std::string> told;
    d.on(106, Event::SelChange, [&] { told.push_back("sel " + std::to_string(d.selIndex(106))); });
    d.on(106, Event::DblClk, [&] { told.push_back("dbl " + std::to_string(d.selIndex(106))); });
    ASSERT_TRUE(activate(&d));
    ASSERT_TRUE(doubleClickLine(&d, 106, 2));
    // Both entries show 2: the line is chosen before the double click is reported.
    EXPECT_EQ(told, (std::vector<std::string>{"sel 2", "dbl 2"}));
}

TEST(Dialog, CloseBoxAndEscapeCancelUnlessHandled) {
    SampleDialog d;
    ASSERT_TRUE(activate(&d));
    // With no Close handler, the close box hides the dialog and its result is IdCancel.
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), IdCancel);

    // A mandatory dialog consumes the close box and Esc.
    SampleDialog m;
    int closes = 0;
    // Id 0 binds the Close event of the dialog itself. The empty IdCancel handler takes Esc, so
    // closes counts only the close() call and the dialog stays visible.
    m.on(0, Event::Close, [&] { ++closes; });
    m.on(IdCancel, Event::Clicked, [] {});
    ASSERT_TRUE(activate(&m));
    m.close();
    QTest::keyClick(&m, Qt::Key_Escape);
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(closes, 1);
}

TEST(Dialog, ChildDialogsAndMessagesGoThroughTheScript) {
    ScriptedUi ui;
    SampleDialog parent;
    std::string childText;
    // The child is run modally inside the handler; under ScriptedUi the answerDialog lambda fills
    // edit 101 with "42" and presses OK, and the message box gets the IDCANCEL queued by
    // answerMessages.
    parent.on(108, Event::Clicked, [&] {
        SampleDialog child(&parent);
        child.setCaption("Child");
        if (child.Execute() == IdOk) childText = child.text(101);
        if (MessageBox(&parent, "Apply the values?", "GROVA Warning", Icon::Warning, Buttons::OkCancel) == IDCANCEL)
            childText += " (cancelled)";
    });
    ui.answerDialog([](Dialog& d) {
        d.setText(101, "42");
        d.command(IdOk);
        return d.result();
    });
    ui.answerMessages({IDCANCEL});
    // Runs the 108 handler directly; the parent itself is never shown.
    parent.command(108);
    EXPECT_EQ(childText, "42 (cancelled)");
    // ScriptedUi records each child dialog by object name and caption, and each box by caption,
    // text, icon and buttons. The child is also a SampleDialog, hence "dlg10400".
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0], "dlg10400");
    EXPECT_EQ(ui.dialogCaptions[0], "Child");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "GROVA Warning");
    EXPECT_EQ(ui.messages[0].text, "Apply the values?");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    EXPECT_EQ(ui.messages[0].buttons, Buttons::OkCancel);

    // Unscripted: dialogs answer Cancel, boxes their first button.
    SampleDialog other;
    EXPECT_EQ(other.Execute(), IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, "?", "q", Icon::Question, Buttons::YesNo), IDYES);
}

TEST(Dialog, ScrollBarReleaseEndsTheScroll) {
    // A bare Dialog with id 1 and an empty caption; addScroll returns the bar, so its range can be
    // set at once.
    Dialog d(nullptr, 1, "");
    d.addScroll(12081)->setRange(0, 100);
    int ends = 0;
    d.on(12081, Event::ScrollEnd, [&] { ++ends; });
    ASSERT_TRUE(activate(&d));
    QWidget* bar = findCtl(&d, 12081);
    // A point 3 px from the right end, where a press moves the value up, as EXPECT_GT checks; the
    // release alone must give exactly one ScrollEnd.
    QPoint right(bar->width() - 3, bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, right);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, right);
    processEvents();
    EXPECT_EQ(ends, 1);
    EXPECT_GT(findCtl<QScrollBar>(&d, 12081)->value(), 0);
}

TEST(Dialog, HelpOpensTheContextPage) {
    ScriptedUi ui;
    QTemporaryDir dir;
    // An empty file is enough: the test checks only which page is opened, 1105.html from
    // SampleDialog's help context.
    QFile page(dir.filePath("1105.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    SetHelpFolder(dir.path().toStdString());
    SampleDialog d;
    d.command(IdHelp);
    ASSERT_NE(HelpWindow::current(), nullptr);
    EXPECT_EQ(HelpWindow::current()->page(), QUrl::fromLocalFile(dir.filePath("1105.html")));
    // The help folder is process-wide, so it is reset for later tests.
    SetHelpFolder("");
}

TEST(Dialog, KeyboardFilterPostsCommandsInModalAndModelessDialogs) {
    SampleDialog d;
    std::vector<std::pair<int, int>> got;
    for (int id : {CmInsertKey, CmDeleteKey, CmLeftKey, CmRightKey, CmUpKey, CmDownKey, IdF1})
        d.on(id, Event::Clicked, [&got, id](int arg) { got.emplace_back(id, arg); });
    d.setWindowModality(Qt::ApplicationModal);
    ASSERT_TRUE(activate(&d));
    focusCtl(&d, 101);
    QLineEdit* edit = findCtl<QLineEdit>(&d, 101);
    edit->setText("abc");
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Insert);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_TRUE(got.empty());  // queued: after the key's own handling
    processEvents();
    std::vector<std::pair<int, int>> want = {
        {CmLeftKey, 0}, {CmDownKey, 0}, {CmInsertKey, 0}, {CmDeleteKey, 0}, {IdF1, 101}};
    EXPECT_EQ(got, want);
    // "abc" with Left puts the cursor before "c", and Delete then removes it, giving "ab".
    EXPECT_EQ(edit->text(), "ab");  // Left and Delete still did their own work
    d.hide();

    // Chartix's set-up: F1 posts 2012, the editing keys pass untouched.
    KeyboardFilter::install(2012, false);
    std::vector<std::pair<int, int>> chartix;
    d.on(2012, Event::Clicked, [&](int arg) { chartix.emplace_back(2012, arg); });
    got.clear();
    ASSERT_TRUE(activate(&d));
    focusCtl(&d, 101);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_F1);
    processEvents();
    KeyboardFilter::install();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(chartix, (std::vector<std::pair<int, int>>{{2012, 101}}));
    d.hide();

    // A modeless dialog takes the keys as well.
    got.clear();
    // Built without setWindowModality, so this dialog is modeless.
    SampleDialog modeless;
    for (int id : {CmLeftKey, IdF1})
        modeless.on(id, Event::Clicked, [&got, id](int arg) { got.emplace_back(id, arg); });
    ASSERT_TRUE(activate(&modeless));
    focusCtl(&modeless, 101);
    QTest::keyClick(findCtl(&modeless, 101), Qt::Key_Left);
    QTest::keyClick(findCtl(&modeless, 101), Qt::Key_F1);
    processEvents();
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{CmLeftKey, 0}, {IdF1, 101}}));
}

TEST(Dialog, AfterShownRunsOnceAfterTheFirstShow) {
    SampleDialog d;
    int runs = 0;
    d.afterShown([&] { ++runs; });
    ASSERT_TRUE(activate(&d));
    processEvents();
    d.hide();
    // Hiding and showing again must not rerun the callback, so runs stays 1.
    d.show();
    processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(BusyCursor, NestsAndRestores) {
    // No override cursor before; each BusyCursor sets the wait cursor, and leaving both scopes
    // leaves none.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        BusyCursor outer;
        {
            BusyCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FileFilters, ListsAndBothCases) {
    // Entries alternate description and patterns; the trailing "|" adds no third filter. "*.*" has
    // no letters, so it has no upper-case twin.
    auto f = ParseFilterList("GROVA Files (*.GRV)|*.grv|All Files|*.*|");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].description, "GROVA Files (*.GRV)");
    EXPECT_EQ(f[0].patterns, "*.grv");
    EXPECT_EQ(BothCasePatterns("*.grv"), "*.grv *.GRV");
    EXPECT_EQ(BothCasePatterns("*.*"), "*.*");
}

// The text a file dialog shows for a filter holds one list of patterns, the
// ones it matches with: a list the description already names is replaced.
TEST(FileFilters, EachShowsOnePatternList) {
    // Only a trailing parenthesised list is replaced: "(Brackenfold)" stays, and "Notes (draft)x"
    // does not end in ")", so the list is appended. For "All Files (*.*)" with pattern "*" the
    // text becomes "(*)".
    const struct {
        FileFilter filter;
        const char* shown;
    } cases[] = {
        {{"Data Files (*.DAT)", "*.dat"}, "Data Files (*.dat *.DAT)"},
        {{"All Files (*)", "*"}, "All Files (*)"},
        {{"All Files (*.*)", "*"}, "All Files (*)"},
        {{"Output Files (*.OUT)", "*.out *.OUT"}, "Output Files (*.out *.OUT)"},
        {{"Pictures (*.bmp;*.png)", "*.bmp *.png"}, "Pictures (*.bmp *.BMP *.png *.PNG)"},
        {{"Text Files", "*.txt"}, "Text Files (*.txt *.TXT)"},
        {{"Plans (Brackenfold) (*.BKF)", "*.bkf"}, "Plans (Brackenfold) (*.bkf *.BKF)"},
        {{"Notes (draft)x", "*.txt"}, "Notes (draft)x (*.txt *.TXT)"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileFilterText(c.filter), c.shown) << c.filter.description;
}

// Qt's own file dialog shows those texts.
TEST(FileFilters, TheFileDialogShowsOnePatternListEach) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtUiServices services;
    FileDialogSpec spec;
    spec.title = "Input Data File";
    spec.directory = dir.path().toStdString();
    spec.filters = {{"Data Files (*.DAT)", "*.dat"}, {"All Files (*)", "*"}};
    QStringList shown;
    // The file dialog runs its own modal loop, so a timer every 10 ms reads its filters and closes
    // it, giving up after 500 tries; the close makes fileDialog return false.
    QTimer poll;  // answers the dialog once it is up
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (d) shown = d->nameFilters();
        if (d || ++tries > 500) {
            poll.stop();
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        }
    });
    poll.start(10);
    EXPECT_FALSE(services.fileDialog(nullptr, spec));
    EXPECT_EQ(shown.join(" | ").toStdString(), "Data Files (*.dat *.DAT) | All Files (*)");
}

// A message of a long line wraps inside the box, also where a quoted
// note is one run of characters without a blank: the box fits the screen
// and its text fits the box.
TEST(MessageBoxes, ALongLineWrapsInsideTheBox) {
    QtUiServices services;
    // Three texts: many short words, one 600-character run without a blank, and a path that fits a
    // line.
    std::string words = "Product 11 \"Maple syrup\": the notes:";
    for (int i = 0; i < 60; ++i) words += " sap run in early spring";
    const std::string run = "Product 11 \"Maple syrup\": the notes: \"" + std::string(600, 'X') + "\".";
    // A path no wider than a box's line is shown as written.
    const std::string path = "Cannot open /tmp/ddetest-3xVQRd/grova-dde/CHARTIX.lock/" + std::string(30, 'p') + ".";
    for (const std::string& text : {words, run, path}) {
        int boxWidth = 0, labelWidth = 0, textWidth = 0, screenWidth = 0;
        QString shownText;
        QTimer poll;
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (b) {
                auto* label = b->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                boxWidth = b->width();
                // The widest piece the text cannot break.
                textWidth = label ? label->minimumSizeHint().width() : 0;
                labelWidth = label ? label->width() : 0;
                screenWidth = b->screen()->availableGeometry().width();
                shownText = b->text();
            }
            if (b || ++tries > 500) {
                poll.stop();
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
            }
        });
        poll.start(10);
        services.messageBox(nullptr, "Products of this project", text, Icon::Warning, Buttons::Ok);
        // The text must have a width, the box must fit the screen, the widest unbreakable piece
        // must fit the label, and the label must be narrower than the box.
        EXPECT_GT(textWidth, 0) << text;
        EXPECT_LE(boxWidth, screenWidth) << text;
        EXPECT_LE(textWidth, labelWidth) << text;
        EXPECT_LT(labelWidth, boxWidth) << text;
        // The path must come through unchanged, with nothing inserted to break it.
        if (text == path) {
            EXPECT_EQ(shownText.toStdString(), text);
        }
    }
}
