/*
 * Drives the fertilization dialogs through a scripted UI. ScriptedUi answers each nested modal
 * form with a callback or a fixed result and records every message and caption shown. Bytes()
 * snapshots the record so that cancels can be checked byte for byte. The application tests cover
 * adding, editing and removing applications along with their cost and labour arrays, the amount
 * defaults, and the per-acre cost and labour display. The response tests cover the modeless custom
 * editor, the view, and when the species' table and flags get written. Dialogs are driven by
 * control ids and command numbers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <cstring>

#include "aktext.h"
#include "economics.h"
#include "fert_dialogs.h"
#include "tessslider.h"
#include "treatments_fixture.h"
#include "unaligned.h"

using namespace appkit;
using namespace appkit::testing;
using namespace treatments;
using treatments::testing::TreatmentsTest;
using treatments::testing::Type;

namespace {

// Answers the next form (AmountDialog or FertCustRespEdit) with texts typed
// into its two edits, then OK.
void AnswerForm(ScriptedUi& ui, int firstEdit, std::string first, int secondEdit, std::string second,
                std::string* caption = nullptr) {
    // The first edit is typed only when enabled, because an interior step's edit form disables its
    // age. The dialog's own result is answered, so the dialog, not the script, decides whether OK
    // was taken.
    ui.answerDialog([=](Dialog& d) {
        if (caption) *caption = d.windowTitle().toStdString();
        if (d.isEnabled(firstEdit)) Type(d, firstEdit, first);
        Type(d, secondEdit, second);
        d.command(IdOk);
        return d.result();
    });
}
// In the amount form, 105 is the start age and 103 the effect.
void AnswerAmount(ScriptedUi& ui, std::string age, std::string eff) { AnswerForm(ui, 105, age, 103, eff); }

// Renders each column's first two lines as a/b, with columns separated by spaces (e.g. 20.0/80
// 40.0/90), so whole lists compare as one string.
std::string Columns(appkit::ColumnLists& c) {
    std::string s;
    for (int i = 0; i < c.model().count(); ++i) s += (i ? " " : "") + c.model().Text(i, 0) + "/" + c.model().Text(i, 1);
    return s;
}

}  // namespace

class FertApplicationTest : public TreatmentsTest {
protected:
    // Application i gets cost 100+i and labour 1+i, so after columns move each figure still shows
    // which application it came from; e.g. the second gets 101 and 2.
    void Apps(std::initializer_list<std::pair<float, float>> apps) {
        int i = 0;
        for (auto [age, eff] : apps) {
            rec->fert[i].Fert_Start = age;
            rec->fert[i].fert_effect = eff;
            costs[i] = 100.0f + i;
            labour[i] = 1.0f + i;
            ++i;
        }
        rec->num_fert = static_cast<int16_t>(i);
    }
    float costs[5] = {};
    float labour[5] = {};
};

TEST_F(FertApplicationTest, EmptyStandGoesStraightToTheEntryAndWritesOnOk) {
    rec->geo.region = 1;
    rec->geo.district = 1;
    std::memcpy(rec->species[0].SCd, "FDC", 3);
    std::string startAge;
    // With no applications, the amount form opens as soon as the dialog is shown; the script first
    // notes the start age the form offers.
    ui.answerDialog([&](Dialog& d) {
        startAge = d.text(105);
        Type(d, 105, "30");
        Type(d, 103, "70");
        d.command(IdOk);
        return d.result();
    });
    FertApplicationDialog dlg(nullptr, *rec, costs, labour);
    dlg.show();
    processEvents();
    ASSERT_EQ(ui.dialogCaptions.size(), 1u);
    EXPECT_EQ(ui.dialogCaptions[0], "Fertilization Application 1");
    EXPECT_EQ(startAge, "55") << "the default start age of FDC";
    EXPECT_EQ(Columns(dlg.columns()), "30.0/70");
    // The new application's cost comes from ECON_def_fert_costs and its labour is 0.1.
    EXPECT_FLOAT_EQ(costs[0], ECON_def_fert_costs[1][1]);
    EXPECT_FLOAT_EQ(labour[0], 0.1f);
    dlg.command(IdOk);
    EXPECT_EQ(dlg.result(), IdOk);
    EXPECT_EQ(records::ValueOf(rec->num_fert), 1);
    EXPECT_FLOAT_EQ(rec->fert[0].Fert_Start, 30.0f);
    // The end is written as the start plus ten years, e.g. 30 gives 40.
    EXPECT_FLOAT_EQ(rec->fert[0].fert_end, 40.0f);
    EXPECT_FLOAT_EQ(rec->fert[0].fert_effect, 70.0f);
}

TEST_F(FertApplicationTest, EmptyStandCancelledEntryClosesTheDialog) {
    const auto before = Bytes();
    // Cancelling that first form closes the whole dialog with IdCancel.
    ui.answerDialogs({IdCancel});
    FertApplicationDialog dlg(nullptr, *rec, costs, labour);
    dlg.show();
    processEvents();
    EXPECT_EQ(dlg.result(), IdCancel);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(Bytes(), before);
}

TEST_F(FertApplicationTest, AddEditRemoveKeepOrderSpacingAndCosts) {
    Apps({{20, 80}, {40, 90}});
    FertApplicationDialog dlg(nullptr, *rec, costs, labour);
    EXPECT_EQ(Columns(dlg.columns()), "20.0/80 40.0/90");

    // 9 years from an application: refused on Add.
    AnswerAmount(ui, "31", "80");
    // Command 101 is Add; 31 lies 9 years after 40, so the answer is refused and the columns stay.
    dlg.command(101);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "You must leave at least 10 years between applications. Application will not be added.");
    EXPECT_EQ(ui.messages[0].caption, "Age Overlap");
    EXPECT_EQ(Columns(dlg.columns()), "20.0/80 40.0/90");

    // Younger than all: goes first, with a default cost and labour; the
    // others' figures move with their columns.
    AnswerAmount(ui, "5", "60");
    // 5 sorts before 20, so it becomes column 0 and is selected. The costs and labour shift with
    // it: costs[1] now holds the first application's 100 and labour[2] the second's 2, while the
    // new one gets the default 0.1.
    dlg.command(101);
    EXPECT_EQ(Columns(dlg.columns()), "5.0/60 20.0/80 40.0/90");
    EXPECT_EQ(dlg.columns().model().selected(), 0);
    EXPECT_FLOAT_EQ(costs[1], 100.0f);
    EXPECT_FLOAT_EQ(labour[2], 2.0f);
    EXPECT_FLOAT_EQ(labour[0], 0.1f);

    // Exactly 10 years apart is accepted; an edit into a neighbour's span is not.
    AnswerAmount(ui, "30", "80");
    dlg.command(101);  // starts from the selected column (5.0/60)
    // 30 lies exactly ten years from both 20 and 40, the smallest gap taken.
    EXPECT_EQ(Columns(dlg.columns()), "5.0/60 20.0/80 30.0/80 40.0/90");
    dlg.columns().model().Select(3, 0);
    AnswerAmount(ui, "39", "90");
    // Command 103 edits the selected column; 39 lies within ten years of 30, and the edit is
    // refused with its own message.
    dlg.command(103);
    EXPECT_EQ(ui.messages.back().text, "Age overlaps another application.");
    AnswerAmount(ui, "50", "95");
    // 50 is at least ten years from every other application, so it replaces 40.0/90.
    dlg.command(103);
    EXPECT_EQ(Columns(dlg.columns()), "5.0/60 20.0/80 30.0/80 50.0/95");

    AnswerAmount(ui, "70", "80");
    dlg.command(101);
    EXPECT_EQ(dlg.columns().model().count(), 5);
    ui.messages.clear();
    // With five applications, Add reports the limit instead of adding.
    dlg.command(101);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "At Fertilization Application Limit");
    EXPECT_TRUE(dlg.isEnabled(101)) << "Add stays enabled at five";

    // Remove (and the Delete key) shift costs with the columns.
    dlg.columns().model().Select(0, 0);
    // The Delete key removes the selected column as Remove does; removing column 0 brings the
    // first application's cost, 100, back to costs[0].
    dlg.command(CmDeleteKey);
    EXPECT_EQ(Columns(dlg.columns()), "20.0/80 30.0/80 50.0/95 70.0/80");
    EXPECT_FLOAT_EQ(costs[0], 100.0f);
    dlg.columns().model().Select(-1, 0);
    // With nothing selected, Remove (102) and Edit (103) each report a message instead of acting.
    dlg.command(102);
    EXPECT_EQ(ui.messages.back().text, "Please Select an Application to Remove");
    dlg.command(103);
    EXPECT_EQ(ui.messages.back().text, "Please Select an Application to Edit");
    EXPECT_EQ(ui.messages.back().caption, "Select an Application");

    // OK writes the four remaining applications; the last, starting at 70, ends at 80.
    dlg.command(IdOk);
    EXPECT_EQ(records::ValueOf(rec->num_fert), 4);
    EXPECT_FLOAT_EQ(rec->fert[3].Fert_Start, 70.0f);
    EXPECT_FLOAT_EQ(rec->fert[3].fert_end, 80.0f);
}

TEST_F(FertApplicationTest, CancelLeavesTheRecordByteIdentical) {
    Apps({{20, 80}});
    const auto before = Bytes();
    FertApplicationDialog dlg(nullptr, *rec, costs, labour);
    AnswerAmount(ui, "45", "50");
    // An Add accepted inside the dialog is still undone by Cancel.
    dlg.command(101);
    dlg.command(IdCancel);
    EXPECT_EQ(dlg.result(), IdCancel);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(FertApplicationTest, AmountDefaultsByFirstSpecies) {
    struct Case {
        const char* code;
        const char* age;
    };
    // Default (101) sets the start age from the first species' code, e.g. SW gives 25 and HM 0,
    // and sets the effect to 80. The title numbers the application from the index passed in, so 2
    // reads 3.
    for (const Case& c : {Case{"HM", "0"}, Case{"SW", "25"}, Case{"FDC", "55"}}) {
        // The code field is zeroed first so that a shorter code keeps no bytes of the one before.
        std::memset(rec->species[0].SCd, 0, 5);
        std::memcpy(rec->species[0].SCd, c.code, std::strlen(c.code));
        float eff = 33, age = 120;
        AmountDialog d(nullptr, *rec, 0, 100, &eff, &age, 2);
        EXPECT_EQ(d.windowTitle().toStdString(), "Fertilization Application 3");
        // Before Default, the age edit shows the age passed in, 120.
        EXPECT_EQ(d.text(105), "120");
        d.command(101);
        EXPECT_EQ(d.text(105), c.age) << c.code;
        EXPECT_EQ(d.text(103), "80");
        d.command(IdOk);
        EXPECT_EQ(age, std::atof(c.age));
        EXPECT_EQ(eff, 80.0f);
    }
}

// 4000 $/ha, the box's top, is 1618.8 $/a: shown "1619" where the box takes
// 1618 at most. Left as shown, OK keeps it (and moving to another
// application and back does too); edited, the text is checked as typed.
TEST_F(FertApplicationTest, ACostAtTheConvertedTopIsKeptUntilEdited) {
    // Metric 0 makes the session imperial, so costs are shown per acre.
    Metric = 0;
    Apps({{20, 80}, {40, 80}});
    float values[5] = {4000.0f, 1000.0f, 0, 0, 0};
    FertCostLabDialog cost(nullptr, CostLabKind::Cost, *rec, values);
    // 4000 / 2.471 = 1618.8, shown rounded to 1619.
    ASSERT_EQ(cost.text(102), "1619");
    cost.ctl<QComboBox>(106)->setCurrentIndex(1);
    // Emitting activated acts as a user's choice; the untouched text is taken back without a
    // message.
    emit cost.ctl<QComboBox>(106)->activated(1);
    EXPECT_TRUE(ui.messages.empty());
    // 1000 / 2.471 = 404.7, shown as 405.
    EXPECT_EQ(cost.text(102), "405");
    cost.ctl<QComboBox>(106)->setCurrentIndex(0);
    emit cost.ctl<QComboBox>(106)->activated(0);
    EXPECT_EQ(cost.text(102), "1619");
    cost.command(IdOk);
    EXPECT_EQ(cost.result(), IdOk);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(values[0], 4000.0f);
    EXPECT_EQ(values[1], 1000.0f) << "not 405 x 2.471 = 1000.8";

    FertCostLabDialog edited(nullptr, CostLabKind::Cost, *rec, values);
    edited.show();
    // 1620 is past the box's top of 1618, so OK reports the range and the dialog stays open.
    edited.setText(102, "1620");
    edited.command(IdOk);
    processEvents();
    EXPECT_TRUE(edited.isVisible());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("between 0 and 1618."), std::string::npos) << ui.messages[0].text;
    edited.setText(102, "1618");
    edited.command(IdOk);
    processEvents();
    EXPECT_EQ(edited.result(), IdOk);
    // A taken text is stored per hectare: 1618 x 2.471.
    EXPECT_FLOAT_EQ(values[0], 1618 * 2.471f);
}

TEST_F(FertApplicationTest, CostsPerAcreKeepUntouchedValues) {
    Metric = 0;
    Apps({{20, 80}, {40, 80}});
    float values[5] = {500.0f, 0.1f, 0, 0, 0};
    FertCostLabDialog cost(nullptr, CostLabKind::Cost, *rec, values);
    EXPECT_EQ(cost.windowTitle().toStdString(), "Fertilization Costs");
    EXPECT_EQ(cost.text(107), "/a");
    EXPECT_EQ(cost.itemText(106, 1), "Application #2 (age 40)");
    // 500 / 2.471 = 202.3, shown as 202.
    EXPECT_EQ(cost.text(102), "202");
    cost.ctl<QComboBox>(106)->setCurrentIndex(1);
    emit cost.ctl<QComboBox>(106)->activated(1);  // as the user chose it
    EXPECT_FLOAT_EQ(values[0], 500.0f) << "not 202 x 2.471 = 499.1";
    // The second application's typed 300 per acre is stored per hectare as 300 x 2.471 = 741.3.
    cost.setText(102, "300");
    cost.command(IdOk);
    EXPECT_NEAR(values[1], 300 * 2.471, 1e-3);

    float labour[5] = {0.1f, 0.1f, 0, 0, 0};
    // The labour dialog shows person-days per acre and hides control 104; 0.1 PD/ha shows as 0.04.
    FertCostLabDialog jobs(nullptr, CostLabKind::Labour, *rec, labour);
    EXPECT_EQ(jobs.windowTitle().toStdString(), "Fertilization Jobs");
    EXPECT_EQ(jobs.text(107), "PD/a");
    EXPECT_FALSE(jobs.isShown(104));
    EXPECT_EQ(jobs.text(102), "0.04");
    jobs.command(IdOk);
    EXPECT_FLOAT_EQ(labour[0], 0.1f) << "0.1 PD/ha is not zeroed by its per-acre text";
    // 0.1 PD/ha is 0.1 / 2.471 = 0.040469446 PD/a: stored, it is kept; the
    // default of the same figure is noted as the default, not as kept.
    EXPECT_EQ(jobs.findChild<TessSlider*>()->UntypableNote(), "keeps 0.040469446, which cannot be typed here");
    jobs.command(101);  // Use Defaults
    EXPECT_EQ(jobs.text(102), "0.04");
    EXPECT_EQ(jobs.findChild<TessSlider*>()->UntypableNote(), "0.040469446, the default");
}

// Choosing another application first checks the cost typed for the one
// shown: a text the slider refuses (no number, a fraction in the box of
// whole dollars, past 4000) is reported, nothing is taken back and the
// application stays selected; a number it takes is stored.
TEST_F(FertApplicationTest, AnotherApplicationChecksTheTypedCostFirst) {
    Apps({{20, 80}, {40, 80}});
    struct Case {
        const char* typed;
        bool taken;
        const char* reason;  // a part of the message when refused
        float stored;        // when taken
    } cases[] = {{"12,5", false, "comma", 0},
                 {"12.5", false, "whole number", 0},
                 {"4001", false, "between 0 and 4000.", 0},
                 {"125", true, nullptr, 125},
                 {"1,500", true, nullptr, 1500}};  // money reads thousands marks
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedUi ui;
        // Each case starts from fresh values, with 500 and 600 as the two stored costs.
        float values[5] = {500.0f, 600.0f, 0, 0, 0};
        FertCostLabDialog cost(nullptr, CostLabKind::Cost, *rec, values);
        cost.show();
        cost.setText(102, c.typed);
        cost.ctl<QComboBox>(106)->setCurrentIndex(1);
        emit cost.ctl<QComboBox>(106)->activated(1);
        processEvents();
        // A taken text is stored for the first application, and the combo moves to the second,
        // whose 600 is shown.
        if (c.taken) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(values[0], c.stored);
            EXPECT_EQ(cost.selIndex(106), 1);
            EXPECT_EQ(cost.text(102), "600");
        } else {
            // A refused text keeps the stored cost, the selection and the typed text as they were.
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_NE(ui.messages[0].text.find(c.reason), std::string::npos) << ui.messages[0].text;
            EXPECT_EQ(values[0], 500.0f);
            EXPECT_EQ(cost.selIndex(106), 0);
            EXPECT_EQ(cost.text(102), c.typed);
        }
        cost.command(IdCancel);
    }
}

// --- response ---------------------------------------------------------------------

class FertResponseTest : public TreatmentsTest {
protected:
    void Steps(std::initializer_list<std::pair<float, float>> steps) {
        // Steps go into the first species' first response mix, and num_rows is set to their count.
        FertResponseMix& m = sp().fert_response[0];
        int i = 0;
        for (auto [age, inc] : steps) {
            m.set_age(i, age);
            m.set_increase(i, inc);
            ++i;
        }
        m.num_rows = static_cast<int16_t>(i);
    }
    std::string Stored() {
        const FertResponseMix& m = sp().fert_response[0];
        std::string s;
        // Age to one decimal and increase to three, e.g. 20.0/0.100, so fractions stored by the
        // editor's percentages can be compared.
        for (int i = 0; i < m.num_rows; ++i) s += appkit::cfmt("%s%.1f/%.3f", i ? " " : "", m.age(i), m.increase(i));
        return s;
    }
};

TEST_F(FertResponseTest, NeverEditedOwnResponseOpensTheEditorAndMarksTheSpecies) {
    Steps({{0, 0}, {20, 0.1f}, {300, 0}});
    // Neither flag set: the species has never had an own response.
    sp().velmora_fert = 0;
    sp().user_fert_response = 0;
    {
        // Constructing the dialog sets user_fert_response and opens the editor at once, which
        // shows increases as percentages (0.1 as 10.0).
        FertResponse dlg(nullptr, *rec, sp(), 21.5f);
        EXPECT_EQ(dlg.text(118), "Species: White spruce (site index: 21.50)");
        EXPECT_EQ(records::ValueOf(sp().user_fert_response), 1);
        ASSERT_NE(dlg.editor(), nullptr);
        EXPECT_EQ(dlg.editor()->windowTitle().toStdString(), "Fertilization Custom Responses");
        EXPECT_EQ(dlg.editor()->text(103), "Years since planting");
        EXPECT_EQ(Columns(dlg.editor()->columns()), "0.0/0.0 20.0/10.0 300.0/0.0");
        dlg.command(IdCancel);
        EXPECT_EQ(dlg.editor(), nullptr) << "closing the owner closes the editor";
    }
    EXPECT_EQ(records::ValueOf(sp().user_fert_response), 1) << "marked even though cancelled";
    // The cancel leaves the stored steps as they were.
    EXPECT_EQ(Stored(), "0.0/0.000 20.0/0.100 300.0/0.000");
}

TEST_F(FertResponseTest, EditorAddsSortedStepsAndItsOkReachesTheSpecies) {
    Steps({{0, 0}, {300, 0}});
    sp().velmora_fert = 1;
    sp().user_fert_response = 1;
    // Both flags set: the custom button 102 starts disabled, and command 105 enables it.
    FertResponse dlg(nullptr, *rec, sp(), 20.0f);
    EXPECT_FALSE(dlg.isEnabled(102));
    dlg.command(105);
    EXPECT_TRUE(dlg.isEnabled(102));
    EXPECT_EQ(dlg.editor(), nullptr) << "already edited once: no editor until asked";
    dlg.command(102);
    FertCustResp* ed = dlg.editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_FALSE(ed->isEnabled(115)) << "two steps: no delete";

    std::string caption;
    // Add (114) with age 12.3 and increase 20 lands between 0 and 300, and the new step is
    // selected.
    AnswerForm(ui, 105, "12.3", 103, "20", &caption);
    ed->command(114);
    EXPECT_EQ(caption, "Add Fertilization Response");
    EXPECT_EQ(Columns(ed->columns()), "0.0/0.0 12.3/20.0 300.0/0.0");
    EXPECT_EQ(ed->columns().model().selected(), 1);
    EXPECT_TRUE(ed->isEnabled(115));

    // An age of an existing step is refused.
    AnswerForm(ui, 105, "12.3", 103, "5");
    ed->command(114);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "A response already exists for age 12.3.  Response will not be added");
    EXPECT_EQ(ui.messages[0].caption, "Response Step Exists");

    // Interior steps keep their age: the form says "Edit", its age is fixed.
    ui.answerDialog([&](Dialog& d) {
        caption = d.windowTitle().toStdString();
        EXPECT_FALSE(d.isEnabled(105));
        Type(d, 103, "35.5");
        d.command(IdOk);
        return d.result();
    });
    // Edit (116) on an interior step leaves the age edit disabled, so only the increase is typed.
    ed->command(116);
    EXPECT_EQ(caption, "Edit Fertilization Response");
    EXPECT_EQ(Columns(ed->columns()), "0.0/0.0 12.3/35.5 300.0/0.0");

    // The last step's age can change: it moves into place.
    ed->columns().model().Select(2, 0);
    // Giving the last step age 5 uses the add caption; the step sorts between 0 and 12.3, and 300
    // is gone.
    AnswerForm(ui, 105, "5", 103, "1", &caption);
    ed->command(116);
    EXPECT_EQ(caption, "Add Fertilization Response");
    EXPECT_EQ(Columns(ed->columns()), "0.0/0.0 5.0/1.0 12.3/35.5");
    EXPECT_EQ(ed->columns().model().selected(), 1);

    // The editor's OK posts a message, so the species changes only once events run; percentages
    // are stored as fractions, 35.5 as 0.355.
    ed->command(IdOk);
    EXPECT_EQ(Stored(), "0.0/0.000 300.0/0.000") << "nothing until the posted message arrives";
    processEvents();
    EXPECT_EQ(dlg.editor(), nullptr);
    EXPECT_EQ(Stored(), "0.0/0.000 5.0/0.010 12.3/0.355");

    dlg.command(IdCancel);
    EXPECT_EQ(records::ValueOf(sp().velmora_fert), 1) << "the choice is written only by OK";
    EXPECT_EQ(Stored(), "0.0/0.000 5.0/0.010 12.3/0.355") << "accepted steps stay";
}

// An imperial session shows the site index it is given (27 m) in feet, as
// the species list does: 27 x 3.28 = 88.56.
TEST_F(FertResponseTest, AnImperialSessionShowsTheSiteIndexInFeet) {
    // Metric 0 makes the session imperial.
    Metric = 0;
    sp().velmora_fert = 1;
    FertResponse dlg(nullptr, *rec, sp(), 27.0f);
    EXPECT_EQ(dlg.text(118), "Species: White spruce (site index: 88.56)");
    // Command 101 opens the view, whose text uses the same feet figure.
    dlg.command(101);
    ASSERT_NE(dlg.view(), nullptr);
    EXPECT_EQ(dlg.view()->text(118),
              "Velmora age/response relationship for fertilized White spruce (site index 88.56)");
    dlg.view()->command(IdOk);
    processEvents();
    dlg.command(IdCancel);
}

TEST_F(FertResponseTest, ViewAndCancelledEditorLeaveTheCustomTable) {
    // The own table is chosen (velmora_fert 0), and the species already holds three steps.
    Steps({{0, 0}, {40, 0.2f}, {300, 0}});
    sp().velmora_fert = 0;
    sp().user_fert_response = 1;
    FertResponse dlg(nullptr, *rec, sp(), 20.0f);
    dlg.command(101);
    ASSERT_NE(dlg.view(), nullptr);
    EXPECT_EQ(dlg.view()->windowTitle().toStdString(), "Fertilization Velmora Response");
    EXPECT_FALSE(dlg.view()->isShown(114));
    // "SW" has no standard table here: the two-step flat response.
    EXPECT_EQ(Columns(dlg.view()->columns()), "0.0/0.0 300.0/0.0");
    // The view closes only once events run.
    dlg.view()->command(IdOk);
    processEvents();
    EXPECT_EQ(dlg.view(), nullptr);

    dlg.command(102);
    ASSERT_NE(dlg.editor(), nullptr);
    dlg.editor()->columns().model().Select(1, 0);
    // Delete (115) removes the 40 step from the editor's columns only.
    dlg.editor()->command(115);
    EXPECT_EQ(Columns(dlg.editor()->columns()), "0.0/0.0 300.0/0.0");
    dlg.editor()->command(IdCancel);
    processEvents();
    EXPECT_EQ(dlg.editor(), nullptr);
    dlg.command(IdOk);
    EXPECT_EQ(records::ValueOf(sp().velmora_fert), 0);
    EXPECT_EQ(Stored(), "0.0/0.000 40.0/0.200 300.0/0.000") << "neither the view nor a cancelled editor writes";
}

TEST_F(FertResponseTest, OwnerOkRunsTheOpenEditorsOkAndDefaultsCopyTheStandard) {
    Steps({{0, 0}, {40, 0.2f}, {300, 0}});
    sp().velmora_fert = 0;
    sp().user_fert_response = 1;
    FertResponse dlg(nullptr, *rec, sp(), 20.0f);
    dlg.command(102);
    dlg.editor()->command(101);  // Default: the standard table
    EXPECT_EQ(Columns(dlg.editor()->columns()), "0.0/0.0 300.0/0.0");
    // The owner's OK runs the open editor's OK directly, so the standard table reaches the species
    // without processing events.
    dlg.command(IdOk);
    EXPECT_EQ(dlg.editor(), nullptr);
    EXPECT_EQ(Stored(), "0.0/0.000 300.0/0.000");
}

TEST_F(FertResponseTest, EditorClosedAfterItsOwnerIsGoneIsHarmless) {
    Steps({{0, 0}, {300, 0}});
    sp().velmora_fert = 0;
    sp().user_fert_response = 1;
    auto dlg = std::make_unique<FertResponse>(nullptr, *rec, sp(), 20.0f);
    dlg->command(102);
    // A QPointer is held because the editor goes with its owner and must read null afterwards.
    QPointer<FertCustResp> ed = dlg->editor();
    ed->command(IdOk);  // posts its message ...
    dlg.reset();        // ... and the owner goes before it arrives
    processEvents();
    EXPECT_TRUE(ed.isNull());
    // The posted message finds no owner, so the stored table is unchanged.
    EXPECT_EQ(Stored(), "0.0/0.000 300.0/0.000");
}

TEST_F(FertResponseTest, OkWithoutTheEditorKeepsTheCustomTable) {
    Steps({{0, 0}, {40, 0.2f}, {300, 0}});
    sp().velmora_fert = 1;
    sp().user_fert_response = 1;
    FertResponse dlg(nullptr, *rec, sp(), 20.0f);
    dlg.command(101);  // the view fills its own block with the standard table
    dlg.command(IdOk);
    // OK without the editor keeps the flag and the stored custom table.
    EXPECT_EQ(records::ValueOf(sp().velmora_fert), 1);
    EXPECT_EQ(Stored(), "0.0/0.000 40.0/0.200 300.0/0.000");
}

TEST_F(FertResponseTest, NineStepsAndDuplicateEditsAreRefusedCancelChangesNothing) {
    Steps({{0, 0}, {10, 0.1f}, {20, 0.1f}, {30, 0.1f}, {40, 0.1f}, {50, 0.1f}, {60, 0.1f}, {70, 0.1f}, {300, 0}});
    sp().velmora_fert = 1;
    sp().user_fert_response = 1;
    const auto before = Bytes();
    {
        FertResponse dlg(nullptr, *rec, sp(), 20.0f);
        dlg.command(105);
        dlg.command(102);
        FertCustResp* ed = dlg.editor();
        ASSERT_NE(ed, nullptr);
        // Nine steps is the limit: Add (114) is disabled and, when sent anyway, shows a message
        // without opening a form.
        EXPECT_FALSE(ed->isEnabled(114));
        ed->command(114);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "You are at the maximum allowable number of responses");
        EXPECT_EQ(ui.messages[0].caption, "Max Num Responses");
        EXPECT_TRUE(ui.dialogs.empty()) << "no step form at nine steps";

        // The last step may change its age, but not onto another step's.
        ed->columns().model().Select(8, 0);
        AnswerForm(ui, 105, "70.0", 103, "1");
        // 70 is an existing step's age, so the edit is refused and the last step stays 300.0.
        ed->command(116);
        EXPECT_EQ(ui.messages.back().text, "A response already exists for this age. Response will not be changed");
        EXPECT_EQ(ed->columns().model().Text(8, 0), "300.0");
        // Left from the first column wraps to the last (keys need a list's focus).
        ed->setWindowModality(Qt::ApplicationModal);
        ASSERT_TRUE(activate(ed));
        ed->columns().model().Select(0, 0);
        ed->columns().Highlight(true);
        ed->command(CmLeftKey);
        EXPECT_EQ(ed->columns().model().selected(), 8);
        // The owner's Cancel undoes the whole session, byte for byte.
        dlg.command(IdCancel);
    }
    EXPECT_EQ(Bytes(), before);
}

TEST_F(FertResponseTest, TheModelessEditorTakesArrowKeysAndF1) {
    Steps({{0, 0}, {20, 0.1f}, {300, 0}});
    sp().velmora_fert = 1;
    sp().user_fert_response = 1;
    FertResponse dlg(nullptr, *rec, sp(), 20.0f);
    dlg.command(102);
    FertCustResp* ed = dlg.editor();
    ASSERT_NE(ed, nullptr);
    // The editor is modeless, so it is activated and its control 105 focused before keys are sent.
    ASSERT_FALSE(ed->isModal());
    ASSERT_TRUE(activate(ed));
    focusCtl(ed, 105);
    ASSERT_EQ(ed->columns().model().selected(), 0);
    // Right and Left, sent to the focused edit, move the column selection.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    processEvents();
    EXPECT_EQ(ed->columns().model().selected(), 1) << "Right moves to the next step";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    processEvents();
    EXPECT_EQ(ed->columns().model().selected(), 0);
    // F1 is handled by the editor, and its help request shows up as a message in the scripted UI.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    processEvents();
    ASSERT_EQ(ui.messages.size(), 1u) << "F1 asks for the editor's help page";
    EXPECT_EQ(ui.messages[0].text.rfind("There is no help page for this window.", 0), 0u) << ui.messages[0].text;
    ed->command(IdCancel);
    processEvents();
}
