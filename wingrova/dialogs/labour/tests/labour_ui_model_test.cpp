// The arithmetic of the jobs, pruning and cost dialogs, from hand-worked
// cases.
#include <gtest/gtest.h>

#include <cstring>

#include "econ_fixture.h"
#include "labour_ui_model.h"
#include "unaligned.h"

namespace {

TEST(LabourUiModel, BrushingMethodMappings) {
    // Jobs dialog: manual 0; chemical with "Aerial" (row 0) 2, other rows 1.
    const struct {
        bool chemical;
        int row;
        int want;
    } jobs[] = {{false, 0, 0}, {false, 2, 0}, {true, 0, 2}, {true, 1, 1}, {true, 2, 1}};
    for (const auto& c : jobs) EXPECT_EQ(BrushMethodOfJobs(c.chemical, c.row), c.want) << c.chemical << c.row;
    // Cost dialog: the labour model's chemical method follows the cost method.
    const struct {
        int oldMethod, oldChemical, newMethod, want;
    } cost[] = {
        {0, 2, 1, 1},  // from manual to ground: foliar
        {2, 0, 1, 1},  // aerial chemical to ground: foliar
        {1, 2, 1, 2},  // ground again with hack and squirt: kept
        {2, 2, 1, 2},  // aerial method but hack and squirt chosen: kept
        {1, 1, 2, 0},  // aerial: aerial
        {1, 2, 0, 2},  // manual keeps it
    };
    for (const auto& c : cost)
        EXPECT_EQ(ChemicalMethodAfterCostChoice(c.oldMethod, c.oldChemical, c.newMethod), c.want)
            << c.oldMethod << c.oldChemical << c.newMethod;
}

TEST(LabourUiModel, ShownValuesComeBackUnchangedUnlessEdited) {
    ShownValue v;
    EXPECT_EQ(v.Show(0.1, 2.471, "%.2f"), "0.04");
    EXPECT_EQ(v.Take("0.04", false), 0.1f);                                   // untouched: every digit kept
    EXPECT_FLOAT_EQ(v.Take("0.04", true), static_cast<float>(0.04 * 2.471));  // the same characters typed
    EXPECT_FLOAT_EQ(v.Take("1.00", true), 2.471f);                            // typed per acre
    // The site area is shown the other way round: 10 ha as 25 a.
    EXPECT_EQ(v.Show(10.0, 1 / 2.471, "%.0f"), "25");
    EXPECT_FLOAT_EQ(v.Take("50", true), static_cast<float>(50 / 2.471));
    EXPECT_EQ(RatePerArea(2.471, EconUnits{false}), "1.00");
    EXPECT_EQ(RatePerArea(2.471, EconUnits{true}), "2.47");
}

TEST(LabourUiModel, PruningSummariesAndSums) {
    auto es = std::make_unique<EconomicSpecs>();
    std::memset(es.get(), 0, sizeof(EconomicSpecs));
    es->labour_rates[LABOUR_PRUNE_JOBS] = 1.0f;
    es->labour_rates[LABOUR_PRUNE_JOBS + 1] = 2.0f;
    es->labour_rates[LABOUR_PRUNE_JOBS + 2] = 4.0f;
    const struct {
        int16_t f1, f2;
        float want;
    } sums[] = {{0, 1, 1.0f}, {1, 0, 3.0f}, {1, 1, 7.0f}};
    for (const auto& c : sums) {
        es->prune_flag[1] = c.f1;
        es->prune_flag[2] = c.f2;
        EXPECT_EQ(PruningJobsSum(*es), c.want);  // lift 3 only behind lift 2
    }
    es->labour_rates[LABOUR_PRUNE_JOBS] = 8.25f;
    EXPECT_EQ(PruneLiftSummary(*es, 0, true, EconUnits{true}), "8.25 PD/ha");
    EXPECT_EQ(PruneLiftSummary(*es, 1, true, EconUnits{false}), "0.81 PD/a");
    EXPECT_EQ(PruneLiftSummary(*es, 2, false, EconUnits{true}), "");
}

TEST(LabourUiModel, TreeImprovementPerArea) {
    auto es = std::make_unique<EconomicSpecs>();
    std::memset(es.get(), 0, sizeof(EconomicSpecs));
    es->num_species = 2;
    es->species_comp[0] = 40.0f;
    es->species_comp[1] = 60.0f;
    es->ti_species[0] = {1, 0.05f};
    es->ti_species[1] = {0, 0.03f};
    // 40 % of 1000 stems: 400 trees; 0.05 a tree is 20.0 per hectare.
    EXPECT_DOUBLE_EQ(TreesPerShownArea(*es, 0, 1000.0f, EconUnits{true}), 400.0);
    EXPECT_NEAR(TreesPerShownArea(*es, 0, 1000.0f, EconUnits{false}), 161.878, 1e-3);
    EXPECT_EQ(TreesPerShownArea(*es, 8, 1000.0f, EconUnits{true}), 0.0);
    // Only flagged rows: 0.05 x 40 % = 0.02.
    EXPECT_FLOAT_EQ(TreeImprovementAverage(*es), 0.02f);
    es->ti_species[1].flag = 1;
    EXPECT_FLOAT_EQ(TreeImprovementAverage(*es), 0.038f);
}

TEST(LabourUiModel, CommercialThinningRatesNeedAWholeThinning) {
    econtest::Stand s;
    const struct {
        float ct;
        bool want;
    } cases[] = {{0.0f, false}, {0.5f, false}, {1.0f, true}, {30.0f, true}};
    for (const auto& c : cases) {
        s.in().CTrt = c.ct;
        EXPECT_EQ(CtRatesEnabled(s.in()), c.want) << c.ct;
    }
}

TEST(LabourUiModel, TruckSampleOnAPrivateCopy) {
    econtest::Stand s;
    s.SetSpecies({{"FD", 100.0f}});
    s.geo() = SiteGeography{2, 1, 0, 20.0f};
    SetEconomicDefaults(&s.es(), &s.geo(), &s.rec());
    const std::string before(reinterpret_cast<const char*>(&s.es()), sizeof(EconomicSpecs));
    const double constant[6] = {17.5, 0, 0, 0, 0, 0};
    EXPECT_FLOAT_EQ(TruckSampleCost(s.es(), s.geo(), 4, constant), 17.5f);  // constant cost: the intercept
    double shown[6] = {30, 1, 2, 3, 4, 5};
    TruckSampleCost(s.es(), s.geo(), 1, shown);
    AdditiveAdjustment(s.rec(), s.es(), s.geo(), 1, 2, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s.es()), sizeof(EconomicSpecs)), before);
    // Methods 2-4 keep their coefficients 1..5.
    auto es = std::make_unique<EconomicSpecs>(s.es());
    const float kept = es->t2t_coefs[2][3];
    PutTruckCoefficients(*es, 2, shown);
    EXPECT_EQ(records::ValueOf(es->harvest_method), 2);
    EXPECT_EQ(records::ValueOf(es->t2t_coefs[2][0]), 30.0f);
    EXPECT_EQ(records::ValueOf(es->t2t_coefs[2][3]), kept);
    PutTruckCoefficients(*es, 0, shown);
    EXPECT_EQ(records::ValueOf(es->t2t_coefs[0][5]), 5.0f);
}

}  // namespace
