// The silviculture cost editors as windows under the offscreen platform,
// driven by control id, and reached from the economics main dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "aktesting.h"
#include "document.h"
#include "dialog_fixture.h"
#include "econ_fixture.h"
#include "labour_dialogs.h"
#include "silv_dialogs.h"
#include "standsim.h"
#include "tessslider.h"
#include "unaligned.h"

using namespace appkit;
using appkit::testing::ScriptedUi;

namespace {

using labourtest::Bytes;

// Fixture shared by the silviculture tests: metric units, two species at 40 % and 60 %, two stand
// rows, region 2 geography, economic defaults, and fertilisation switched off unless a test turns
// it on.
class SilvDialogs : public labourtest::DialogTest {
protected:
    // The geography is assigned before SetEconomicDefaults, which is passed it, so the defaults
    // are built for region 2; species 0 at 40 % is what makes 1000 stems give 400 trees in the
    // tree improvement tests.
    void SetUp() override {
        Metric = 1;
        s.SetSpecies({{"FD", 40.0f}, {"CW", 60.0f}});
        s.SetRow(0, 40, 100);
        s.SetRow(1, 80, 300);
        s.SetRowCount(2);
        s.geo() = SiteGeography{2, 1, 0, 20.0f};
        SetEconomicDefaults(&s.es(), &s.geo(), &s.rec());
        s.in().fert_status = 0;
    }
};

// A natural stand disables planting, tree improvement and pruning; the brushing box only shows
// man_brush_cost while ticked, and unticking stores brush_flag 0 yet leaves the 700 in the record.
TEST_F(SilvDialogs, SilvicultureFieldsAndBrushing) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.planted = 0;
    es.brush_flag = 0;
    es.man_brush_cost = 700;
    es.brush_method = 0;
    SilvDialog d(nullptr, es, geo, s.rec(), false);
    EXPECT_EQ(d.windowTitle().toStdString(), "Silviculture Costs");
    EXPECT_FALSE(d.isEnabled(IdSilvPlanting));
    EXPECT_EQ(d.text(IdSilvPlanting), "0");
    EXPECT_FALSE(d.isEnabled(IdSilvTreeImprovement));
    EXPECT_FALSE(d.isEnabled(IdSilvPruneCheck));
    EXPECT_FALSE(d.isChecked(IdSilvPruneCheck));
    EXPECT_EQ(d.text(IdSilvBrush), "0");
    d.setCheck(IdSilvBrushCheck, true);
    d.command(IdSilvBrushCheck);
    EXPECT_EQ(d.text(IdSilvBrush), "700");
    d.setCheck(IdSilvBrushCheck, false);
    d.command(IdSilvBrushCheck);
    appkit::testing::enterText(&d, IdSilvOtherAge, "250");  // the jobs dialog's range
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(records::ValueOf(es.brush_flag), 0);
    EXPECT_EQ(records::ValueOf(es.man_brush_cost), 700.0f);
    EXPECT_EQ(records::ValueOf(es.other_treat_age), 250.0f);
}

// One dialog, resource 10470, serves fertilisation costs and jobs: the costs flag decides whether
// the typed text goes to silv_costs or labour_rates, and the other block keeps the fixture's
// value.
TEST_F(SilvDialogs, FertilisationCostsAndJobsGoToTheirOwnBlocks) {
    s.in().fert_status = 1;
    s.in().num_fert = 1;
    s.in().fert[0].Fert_Start = 20;
    const struct {
        bool costs;
        const char* text;
    } cases[] = {{true, "600"}, {false, "1.50"}};
    for (const auto& c : cases) {
        // The scripted answer is queued before RunFertilisationDialog and handles the dialog it
        // opens; it captures c by reference, so it reads the current case.
        ui.answerDialog([&](Dialog& d) {
            EXPECT_EQ(d.resourceId(), 10470);
            d.setText(102, c.text);
            d.command(IdOk);
            return d.result();
        });
        EconomicSpecs es = s.es();
        EXPECT_EQ(RunFertilisationDialog(nullptr, c.costs, s.in(), es), IdOk);
        EXPECT_EQ(records::ValueOf(es.silv_costs[SILV_FERT_COST]),
                  c.costs ? 600.0f : s.es().silv_costs[SILV_FERT_COST]);
        EXPECT_EQ(records::ValueOf(es.labour_rates[LABOUR_FERT]), c.costs ? s.es().labour_rates[LABOUR_FERT] : 1.5f);
    }
}

// Money is typed as the planner's amounts are: a thousands mark is read, a
// decimal comma refused with its reason and nothing stored.
TEST_F(SilvDialogs, CostsReadThousandsMarks) {
    // Each case gives the typed text, whether OK accepts it, and the cost expected afterwards.
    struct Case {
        bool metric;
        const char* typed;
        bool ok;
        // Stored per hectare whatever the units: the imperial "1,000" per acre becomes 1000 x
        // 2.471 = 2471.
        float stored;  // prep_cost, $/ha
    } cases[] = {{true, "1,200", true, 1200},
                 {true, "$1,200", true, 1200},
                 {false, "1,000", true, static_cast<float>(1000 * 2.471)},
                 {true, "1,5", false, 0},
                 {true, "12,00", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Metric is the global unit switch, set per case because the cases mix units.
        Metric = c.metric ? 1 : 0;
        // Cleared so the count below sees only this case's message.
        ui.messages.clear();
        EconomicSpecs es = s.es();
        SiteGeography geo = s.geo();
        es.prep_cost = 300;
        SilvDialog d(nullptr, es, geo, s.rec(), false);
        d.show();
        Type(d, IdSilvPrep, c.typed);
        d.command(IdOk);
        appkit::testing::processEvents();
        if (c.ok) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(records::ValueOf(es.prep_cost), c.stored);
        } else {
            // "1,5" and "12,00" do not group digits in threes, so the comma is taken as a decimal
            // mark: one message naming the comma, and prep_cost keeps its 300.
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_NE(ui.messages[0].text.find("comma"), std::string::npos) << ui.messages[0].text;
            EXPECT_EQ(records::ValueOf(es.prep_cost), 300.0f);
            // The refused OK leaves the dialog open, so it is closed with Cancel.
            d.command(IdCancel);
        }
    }
}

TEST_F(SilvDialogs, ImperialCostsShowPerAcreAndKeepTheirDigits) {
    Metric = 0;
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.prep_cost = 494.2f;
    SilvDialog d(nullptr, es, geo, s.rec(), false);
    // 494.2 $/ha is shown per acre: 494.2 / 2.471 = 200.
    EXPECT_EQ(d.text(IdSilvPrep), "200");
    // The unit label beside a cost field has the field's id plus 10000.
    EXPECT_EQ(d.text(10000 + IdSilvPlanting), "/a");
    d.command(IdOk);
    EXPECT_EQ(records::ValueOf(es.prep_cost), 494.2f);
}

// The last constructor argument picks the editor: 1 gives the thinning costs, 0 the planting
// costs, as the titles show.
TEST_F(SilvDialogs, Silv2ThinningByTheRegimeAndTypedCost) {
    EconomicSpecs es = s.es();
    es.thinning = 2;
    es.pct_equation = 2;
    Silv2Dialog d(nullptr, es, s.geo(), 1000, 1);
    EXPECT_EQ(d.windowTitle().toStdString(), "Pre-Commercial Thinning Costs");
    // With thinning 2 the regime fixes the choice, so 4108 and 123 are off and 109 starts checked.
    EXPECT_FALSE(d.isEnabled(4108));
    EXPECT_FALSE(d.isEnabled(123));
    EXPECT_TRUE(d.isChecked(109));
    // Typing a cost moves the radio from 109 to 111, and OK stores pct_equation 3 with the typed
    // 655.
    Type(d, 4112, "655");
    EXPECT_TRUE(d.isChecked(111));
    EXPECT_FALSE(d.isChecked(109));
    d.command(IdOk);
    EXPECT_EQ(records::ValueOf(es.pct_equation), 3.0f);
    EXPECT_EQ(records::ValueOf(es.pct_cost), 655.0f);

    EconomicSpecs p = s.es();
    p.regen_distavg = 1.7f;  // a whole number in a float: truncated
    Silv2Dialog planting(nullptr, p, s.geo(), 1000, 0);
    EXPECT_EQ(planting.windowTitle().toStdString(), "Planting Costs");
    EXPECT_FALSE(planting.isShown(123));
    EXPECT_TRUE(planting.isChecked(109));
    planting.setCheck(111, true);
    planting.command(111);
    appkit::testing::enterText(&planting, 4112, "900");
    planting.command(IdOk);
    EXPECT_EQ(records::ValueOf(p.regen_distavg), 2.0f);
    EXPECT_EQ(records::ValueOf(p.plant_cost), 900.0f);
}

// Cost 0.05 a tree with 40 % of 1000 stems gives 400 trees, 20.0 a hectare; typing 28 a hectare
// gives 28 / 400 = 0.07 a tree, and the stored average is 0.07 x 40 % = 0.028 as only species 0 is
// flagged.
TEST_F(SilvDialogs, TreeImprovementPerTreeAndPerHectare) {
    EconomicSpecs es = s.es();
    es.ti_species[0] = {1, 0.05f};
    es.ti_species[1] = {0, 0.03f};
    es.ti_current_species = 0;
    TreeImprovementDialog d(nullptr, es, s.in(), 1000);
    // With only species 0 flagged the list at 1001 holds one entry.
    EXPECT_EQ(d.count(1001), 1);
    EXPECT_EQ(d.text(1003), "0.05");
    EXPECT_EQ(d.text(1103), "20.0");  // 40 % of 1000 stems x 0.05
    Type(d, 1103, "28");
    EXPECT_EQ(d.text(1003), "0.07");
    d.command(IdOk);
    EXPECT_FLOAT_EQ(es.ti_species[0].cost, 0.07f);
    EXPECT_FLOAT_EQ(es.silv_costs[SILV_TREE_IMPROVEMENT], 0.028f);
    // No trees of the species: the per-hectare field is off, the cost kept.
    EconomicSpecs none = s.es();
    none.species_comp[0] = 0;
    none.ti_species[0] = {1, 0.04f};
    TreeImprovementDialog z(nullptr, none, s.in(), 1000);
    EXPECT_FALSE(z.isEnabled(1103));
    z.command(IdOk);
    EXPECT_FLOAT_EQ(none.ti_species[0].cost, 0.04f);
}

// Neither tree improvement figure is shown from a text OK would refuse:
// the other one is blank until the text is mended.
TEST_F(SilvDialogs, TreeImprovementFiguresGoBlankWhileATextCannotBeRead) {
    // Each figure is derived from the other field's text; a decimal comma blanks the derived one,
    // and the next readable value brings it back from 400 stems.
    EconomicSpecs es = s.es();
    es.ti_species[0] = {1, 0.05f};
    es.ti_current_species = 0;
    TreeImprovementDialog d(nullptr, es, s.in(), 1000);
    ASSERT_EQ(d.text(1103), "20.0");  // 40 % of 1000 stems x 0.05
    Type(d, 1003, "0,07");
    EXPECT_EQ(d.text(1103), "");
    Type(d, 1003, "0.07");
    EXPECT_EQ(d.text(1103), "28.0");  // 400 stems x 0.07
    Type(d, 1103, "2,8");
    EXPECT_EQ(d.text(1003), "");
    Type(d, 1103, "16");
    EXPECT_EQ(d.text(1003), "0.04");  // 16 / 400 stems
    d.command(IdCancel);
}

// Each step opens a new BrushDialog on the same record, so it starts from the method and chemical
// method the previous step stored.
TEST_F(SilvDialogs, BrushingCostMethodMovesTheLabourChemicalMethod) {
    EconomicSpecs es = s.es();
    es.brush_method = 0;
    es.lr_chemical_method = 2;
    const struct {
        int radio;
        int method;
        int chemical;
    } steps[] = {
        {4118, 1, 1},  // manual to ground: foliar, though hack and squirt was set
        {101, 2, 0},   // aerial
        {4118, 1, 1},  // then ground: foliar
    };
    for (const auto& st : steps) {
        BrushDialog d(nullptr, es, s.geo(), s.rec());
        d.setCheck(st.radio, true);
        d.command(st.radio);
        // The chosen method's cost field is enabled, 102 for 101 and 4119 for 4118, while 4116
        // stays off.
        EXPECT_TRUE(d.isEnabled(st.radio == 101 ? 102 : 4119));
        EXPECT_FALSE(d.isEnabled(4116));
        d.command(IdOk);
        EXPECT_EQ(records::ValueOf(es.brush_method), st.method);
        EXPECT_EQ(records::ValueOf(es.lr_chemical_method), st.chemical);
    }
    es.lr_chemical_method = 2;  // ground with hack and squirt: kept
    BrushDialog d(nullptr, es, s.geo(), s.rec());
    appkit::testing::enterText(&d, 4116, "1500");  // not the chosen method: not read back
    d.command(IdOk);
    EXPECT_EQ(records::ValueOf(es.lr_chemical_method), 2);
    EXPECT_NE(records::ValueOf(es.man_brush_cost), 1500.0f);
}

// The queued answers are used in order: the first opening of the silviculture dialog (11110), the
// brushing dialog it opens (11010), then the second opening of the silviculture dialog.
TEST_F(SilvDialogs, FromTheMainDialogCancelAtEveryLevelLeavesTheRecord) {
    RegisterEconomicsWindows();
    RegisterLabourWindows();
    ui.answerDialog([](Dialog& d) {  // silviculture: brushing OK inside, then Cancel
        EXPECT_EQ(d.resourceId(), 11110);
        d.setCheck(IdSilvBrushCheck, true);
        d.command(IdSilvBrushCheck);
        // Opens the brushing dialog, answered by the second script; its OK writes 1234 into the
        // silviculture dialog's copy.
        d.command(IdSilvBrush);
        EXPECT_EQ(d.text(IdSilvBrush), "1234");
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 11010);
        d.setCheck(4114, true);
        d.command(4114);
        appkit::testing::enterText(&d, 4116, "1234");
        d.command(IdOk);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {  // then OK with a new site preparation cost
        appkit::testing::enterText(&d, IdSilvPrep, "321");
        d.command(IdOk);
        return d.result();
    });
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    // A byte snapshot of the whole record, so any write left behind by the nested OK would show
    // below.
    const std::string before = Bytes(es);
    MainDialog d(nullptr, &es, &geo, false, &s.rec());
    ASSERT_TRUE(d.isEnabled(IdEconSilv));
    d.command(IdEconSilv);
    // The brushing OK was made only inside the silviculture dialog, and that dialog's Cancel
    // leaves the record as it was.
    EXPECT_TRUE(Bytes(es) == before);
    d.command(IdEconSilv);
    // The second opening ends with OK, so the typed site preparation cost reaches the record.
    EXPECT_EQ(records::ValueOf(es.prep_cost), 321.0f);
}

}  // namespace
