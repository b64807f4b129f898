#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <cstring>

#include "aktext.h"
#include "oaf_dialogs.h"
#include "treatments_fixture.h"
#include "unaligned.h"

using namespace appkit;
using namespace appkit::testing;
using namespace treatments;
using treatments::testing::TreatmentsTest;
using treatments::testing::Type;

namespace {

Oaf Agent(const char* name, uint32_t flags, std::initializer_list<OafResponse> steps) {
    Oaf a;
    EXPECT_EQ(a.Name(appkit::cp1252FromFile(name)), "");
    a.flags = flags;
    a.NumEntries(static_cast<unsigned short>(steps.size()));
    int i = 0;
    for (const OafResponse& s : steps) *a.Entry(static_cast<unsigned short>(i++)) = s;
    return a;
}

// Answers the next step form with x and three factors typed, then OK.
void AnswerStep(ScriptedUi& ui, std::string x, std::string lo, std::string md, std::string hi) {
    ui.answerDialog([=](Dialog& d) {
        Type(d, 105, x);
        Type(d, 106, lo);
        Type(d, 107, md);
        Type(d, 108, hi);
        d.command(IdOk);
        return d.result();
    });
}

std::string Steps(appkit::ColumnLists& c) {
    std::string s;
    for (int i = 0; i < c.model().count(); ++i)
        s += (i ? " " : "") + c.model().Text(i, 0) + ":" + c.model().Text(i, 3) + "," + c.model().Text(i, 4) + "," +
             c.model().Text(i, 5);
    return s;
}

}  // namespace

class OafDialogsTest : public TreatmentsTest {
protected:
    void SetUp() override {
        TreatmentsTest::SetUp();
        Oaf* a = rec->oaf_agent;
        a[0] = Agent("Root rot", 2, {{50, {0.9f, 0.8f, 0.7f}}});
        a[1] = Agent("Hidden", OAF_HIDDEN, {{50, {0.5f, 0.5f, 0.5f}}});
        a[2] = Agent("Fixed", OAF_FIXED_INTENSITY | 1, {{20, {0.9f, 0.9f, 0.9f}}});
        rec->num_oaf = 3;
    }
    std::vector<unsigned char> ListBytes() const {
        const auto* p = reinterpret_cast<const unsigned char*>(&rec->num_oaf);
        return {p, p + sizeof rec->num_oaf + sizeof rec->oaf_agent};
    }
};

TEST_F(OafDialogsTest, IntensityRowsShowVisibleAgentsAndOkReadsThem) {
    SpecAgentsDlg d(nullptr, kStandAgents, rec.get(), nullptr);
    EXPECT_EQ(d.text(140), "Root rot");
    EXPECT_EQ(d.text(141), "Fixed") << "the hidden agent has no row";
    EXPECT_FALSE(d.isShown(142));
    EXPECT_FALSE(d.isEnabled(150 + 4 * 2));
    EXPECT_TRUE(d.isChecked(152));
    // A fixed-intensity agent offers only its own intensity.
    EXPECT_TRUE(d.isChecked(155));
    EXPECT_TRUE(d.isEnabled(155));
    EXPECT_FALSE(d.isEnabled(154));
    EXPECT_FALSE(d.isEnabled(157));
    d.ctl<QRadioButton>(153)->click();
    d.command(IdOk);
    EXPECT_EQ(rec->oaf_agent[0].Intensity(), 3u);
    EXPECT_EQ(rec->oaf_agent[2].Intensity(), 1u);
}

TEST_F(OafDialogsTest, CancelUndoesTheEditorsAgentsAndIntensities) {
    const auto before = ListBytes();
    SpecAgentsDlg d(nullptr, kStandAgents, rec.get(), nullptr);
    d.ctl<QRadioButton>(150)->click();
    ui.answerDialog([&](Dialog& dlg) {
        auto& editor = static_cast<OAFAgent&>(dlg);
        editor.command(113);  // a new agent ...
        AnswerStep(ui, "30", "0.9", "0.8", "0.7");
        editor.command(115);  // ... with one step
        editor.command(IdOk);
        return editor.result();
    });
    d.command(101);
    EXPECT_EQ(records::ValueOf(rec->num_oaf), 4);
    EXPECT_EQ(d.text(142), "OAF #3");
    EXPECT_EQ(rec->oaf_agent[0].Intensity(), 0u) << "the rows were read before the editor opened";
    d.command(IdCancel);
    EXPECT_EQ(ListBytes(), before);
}

TEST_F(OafDialogsTest, AgentEditorStepsMessagesAndProtection) {
    OAFAgent d(nullptr, kStandAgents, rec.get(), nullptr);
    ASSERT_EQ(d.count(114), 2);
    EXPECT_EQ(d.itemText(114, 0), "Root rot");
    EXPECT_EQ(Steps(d.columns()), "50.0:0.90,0.80,0.70");
    EXPECT_EQ(d.text(120), "Germ. Age (Years)");
    EXPECT_TRUE(d.isChecked(111));

    // Protected: nothing can change it.
    d.setSelIndex(114, 1);
    d.notify(114, Event::SelChange);
    EXPECT_FALSE(d.isEnabled(112));
    EXPECT_FALSE(d.isEnabled(115));
    d.command(112);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "You cannot delete a read-only custom oaf.");
    EXPECT_EQ(ui.messages[0].caption, "Delete Custom Oaf");

    // A new agent: named "OAF #3", no steps yet, so OK is refused.
    d.command(113);
    EXPECT_EQ(d.text(114), "OAF #3");
    EXPECT_EQ(d.columns().model().count(), 0);
    EXPECT_FALSE(d.isEnabled(116));
    d.command(IdOk);
    EXPECT_EQ(ui.messages.back().text, "You must add at least one OAF response for OAF #3 before exiting this dialog.");
    EXPECT_EQ(ui.messages.back().caption, "GROVA error");
    EXPECT_EQ(d.result(), 0) << "stays open";

    AnswerStep(ui, "40", "0.9", "0.8", "0.7");
    d.command(115);
    AnswerStep(ui, "20", "0.95", "0.9", "0.85");
    d.command(115);
    EXPECT_EQ(Steps(d.columns()), "20.0:0.95,0.90,0.85 40.0:0.90,0.80,0.70");
    AnswerStep(ui, "40.0", "1", "1", "1");
    d.command(115);
    EXPECT_EQ(ui.messages.back().text, "An age of 40.0 already exists.  Response will not be added");
    EXPECT_EQ(ui.messages.back().caption, "Response Step Exists");
    for (const char* x : {"60", "80", "100"}) {
        AnswerStep(ui, x, "0.5", "0.5", "0.5");
        d.command(115);
    }
    EXPECT_FALSE(d.isEnabled(115));
    d.command(115);
    EXPECT_EQ(ui.messages.back().text, "You are at the maximum allowable number of agent responses");

    // Edit: a step may not take another's x; it moves into place otherwise.
    d.columns().model().Select(0, 0);
    ui.answerDialog([](Dialog& f) {
        EXPECT_EQ(f.text(105), "20.0");
        EXPECT_EQ(f.text(106), "0.95");
        Type(f, 105, "60");
        f.command(IdOk);
        return f.result();
    });
    d.command(116);
    EXPECT_EQ(ui.messages.back().text, "This age step already exists. Response will not be edited");
    AnswerStep(ui, "70", "0.6", "0.6", "0.6");
    d.command(116);
    EXPECT_EQ(Steps(d.columns()).substr(0, 4), "40.0");
    EXPECT_EQ(d.columns().model().selected(), 2);
    d.command(117);
    EXPECT_EQ(d.columns().model().count(), 4);

    d.setText(114, "Windthrow");
    d.command(102);  // by height
    d.command(110);  // to the mortality table
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    ASSERT_EQ(records::ValueOf(rec->num_oaf), 4);
    const Oaf& made = rec->oaf_agent[3];
    EXPECT_STREQ(made.name, "Windthrow");
    EXPECT_EQ(records::ValueOf(made.flags), OAF_BY_HEIGHT | OAF_TO_MORTALITY);
    EXPECT_EQ(made.NumEntries(), 4);
    EXPECT_FLOAT_EQ(made.entries[0].x, 40.0f);
    EXPECT_FLOAT_EQ(made.entries[1].factor[1], 0.5f);
}

// A typed name the record cannot keep is refused at OK with its reason: the
// dialog stays, its entry is selected again showing what was typed, and the
// list keeps every byte. A name that fits is stored one byte a character.
TEST_F(OafDialogsTest, ANameTheRecordCannotKeepIsRefusedWithItsEntryShown) {
    const struct {
        std::string typed;  // UTF-8, as the combo holds it
        std::string refusal;
    } cases[] = {
        {"Root rot of western larch", "The text is 25 characters long: this box holds at most 24."},
        {"Root rot \xC3\xA9\xC3\xA9 of the larches", "The text is 26 characters long: this box holds at most 24."},
        {"Root rot \xC5\x81",
         "The character \"\xC5\x81\" cannot be stored: the stand file holds only the characters of Windows-1252 "
         "(Western European)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.messages.clear();
        const std::vector<unsigned char> before = ListBytes();
        OAFAgent d(nullptr, kStandAgents, rec.get(), nullptr);
        d.setText(114, c.typed);
        // Another agent chosen from the list: the typed name goes with its entry.
        d.notify(114, Event::DropDown);
        d.setSelIndex(114, 1);
        d.notify(114, Event::SelChange);
        ASSERT_EQ(d.text(114), "Fixed");
        d.command(IdOk);
        EXPECT_EQ(d.result(), 0) << "stays open";
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "GROVA error");
        EXPECT_EQ(ui.messages[0].text, c.refusal);
        EXPECT_EQ(d.selIndex(114), 0);
        EXPECT_EQ(d.text(114), c.typed);
        EXPECT_EQ(ListBytes(), before);
    }
    // 24 characters ending in "é" fit: stored as 24 bytes, "é" as E9.
    OAFAgent d(nullptr, kStandAgents, rec.get(), nullptr);
    d.setText(114, "Root rot of western lar\xC3\xA9");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_STREQ(rec->oaf_agent[0].name, "Root rot of western lar\xE9");
}

TEST_F(OafDialogsTest, HeightAgentsInFeetAndCancelLeavesTheList) {
    Metric = 0;
    rec->oaf_agent[0] = Agent("Snow", OAF_BY_HEIGHT, {{10, {0.9f, 0.8f, 0.7f}}});
    const auto before = ListBytes();
    {
        OAFAgent d(nullptr, kStandAgents, rec.get(), nullptr);
        EXPECT_EQ(d.text(120), "Height (ft)");
        EXPECT_EQ(Steps(d.columns()), "32.8:0.90,0.80,0.70");
        ui.answerDialog([](Dialog& f) {
            EXPECT_EQ(f.text(120), "Height");
            EXPECT_EQ(f.text(121), "ft");
            EXPECT_EQ(f.text(105), "50.0") << "the add form of a height agent starts at 50";
            Type(f, 105, "65.6");
            f.command(IdOk);
            return f.result();
        });
        d.command(115);
        EXPECT_EQ(Steps(d.columns()), "32.8:0.90,0.80,0.70 65.6:1.00,1.00,1.00");
        d.command(IdCancel);
    }
    EXPECT_EQ(ListBytes(), before);
    OAFAgent d(nullptr, kStandAgents, rec.get(), nullptr);
    AnswerStep(ui, "65.6", "0.5", "0.5", "0.5");
    d.command(115);
    d.command(IdOk);
    EXPECT_NEAR(rec->oaf_agent[0].entries[1].x, 20.0f, 1e-4) << "stored in metres";
    EXPECT_NEAR(rec->oaf_agent[0].entries[0].x, 10.0f, 1e-4);
}

TEST_F(OafDialogsTest, EditorDeletesAgentsAndEmptiesCleanly) {
    rec->num_oaf = 1;
    OAFAgent d(nullptr, kSpeciesAgents, nullptr, &sp());
    EXPECT_EQ(d.count(114), 0) << "a species list without agents";
    EXPECT_FALSE(d.isEnabled(112));
    EXPECT_FALSE(d.isEnabled(114));
    d.command(113);
    EXPECT_TRUE(d.isEnabled(112));
    EXPECT_EQ(d.text(114), "OAF #1");
    d.command(112);
    EXPECT_EQ(d.count(114), 0);
    EXPECT_FALSE(d.isEnabled(112));
    for (int i = 0; i < kMaxEditedAgents; ++i) d.command(113);
    EXPECT_FALSE(d.isEnabled(113)) << "disabled at eight agents";
    EXPECT_EQ(d.count(114), kMaxEditedAgents);
}

// A step's age and factors stored with more digits than the form shows are
// kept bit for bit by OK with nothing typed; a typed factor is stored as
// typed.
TEST_F(OafDialogsTest, AStepLeftAsWrittenKeepsItsStoredValues) {
    float x = 45.67f, lo = 0.987654f, md = 0.4951f, hi = 0.123456f;
    {
        ResponseDlg d(nullptr, &x, &lo, &md, &hi, true, false);
        EXPECT_EQ(d.text(105), "45.7");
        EXPECT_EQ(d.text(106), "0.99");
        EXPECT_EQ(d.text(107), "0.50");
        EXPECT_EQ(d.text(108), "0.12");
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
    }
    EXPECT_EQ(x, 45.67f);
    EXPECT_EQ(lo, 0.987654f);
    EXPECT_EQ(md, 0.4951f);
    EXPECT_EQ(hi, 0.123456f);
    ResponseDlg d(nullptr, &x, &lo, &md, &hi, true, false);
    Type(d, 106, "0.5");
    d.command(IdOk);
    EXPECT_EQ(lo, 0.5f);
    EXPECT_EQ(md, 0.4951f);
}

// The agent editor writes a step only when its form was used on it: the
// other steps keep their stored values, never the figures the columns show
// for them (a height of 12.34 m shows 40.5 ft, which is 40.5 / 3.28 =
// 12.3476 m; a factor of 0.987654 shows 0.99), and OK with nothing done keeps every byte of the
// list, the bytes past a name's end included.
TEST_F(OafDialogsTest, StepsNotEditedKeepTheirStoredValues) {
    Metric = 0;
    Oaf snow = Agent("Snow", OAF_BY_HEIGHT, {{12.34f, {0.987654f, 0.5f, 0.25f}}, {30.05f, {0.9f, 0.8f, 0.7f}}});
    std::memcpy(snow.name + 5, "xyz", 3);  // left over past the NUL
    const struct {
        const char* what;
        int select;          // the step selected before the command
        int command;         // 0: none, else 115 add, 116 edit, 117 delete
        const char* typedX;  // typed in the form (null: left as written)
        const char* typedLow;
        int steps;
        float x1, low1;  // the second step after OK
    } cases[] = {
        {"nothing done", -1, 0, nullptr, nullptr, 2, 30.05f, 0.9f},
        {"edit, the form left as written", 1, 116, nullptr, nullptr, 2, 30.05f, 0.9f},
        // Only Low typed: the height is kept, not 98.6 ft / 3.28 = 30.061 m.
        {"edit, a factor typed", 1, 116, nullptr, "0.4", 2, 30.05f, 0.4f},
        {"add", -1, 115, "99", "0.5", 3, 30.05f, 0.9f},  // after 98.6 ft
        {"delete the second", 1, 117, nullptr, nullptr, 1, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec->oaf_agent[0] = snow;
        const std::vector<unsigned char> before = ListBytes();
        OAFAgent d(nullptr, kStandAgents, rec.get(), nullptr);
        ASSERT_EQ(Steps(d.columns()), "40.5:0.99,0.50,0.25 98.6:0.90,0.80,0.70");
        if (c.select >= 0) d.columns().model().Select(c.select, 0);
        if (c.command == 115 || c.command == 116)
            ui.answerDialog([&c](Dialog& f) {
                if (c.typedX) Type(f, 105, c.typedX);
                if (c.typedLow) Type(f, 106, c.typedLow);
                f.command(IdOk);
                return f.result();
            });
        if (c.command) d.command(c.command);
        d.command(IdOk);
        ASSERT_EQ(d.result(), IdOk);
        const Oaf& a = rec->oaf_agent[0];
        if (c.command == 0 || (c.typedLow == nullptr && c.command == 116)) {
            EXPECT_EQ(ListBytes(), before);
            continue;
        }
        EXPECT_EQ(std::memcmp(a.name, snow.name, sizeof a.name), 0);
        ASSERT_EQ(a.NumEntries(), c.steps);
        EXPECT_EQ(a.entries[0].x, 12.34f);
        EXPECT_EQ(a.entries[0].factor[0], 0.987654f);
        if (c.steps < 2) continue;
        EXPECT_EQ(a.entries[1].x, c.x1);
        EXPECT_EQ(a.entries[1].factor[0], c.low1);
        EXPECT_EQ(a.entries[1].factor[1], 0.8f);
        if (c.steps == 3) {
            EXPECT_FLOAT_EQ(a.entries[2].x, static_cast<float>(99 / 3.28)) << "30.18 m";
        }
    }
}
