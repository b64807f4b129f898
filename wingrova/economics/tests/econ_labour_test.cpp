// The labour model and the pruning jobs.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "econ_fixture.h"

using namespace econtest;

namespace {

class LabourTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.SetSpecies({{"FDC", 100.0f}});
        s.geo().region = 1;
        s.geo().district = 0;
        s.geo().slope = 10.0f;
        s.es().planted = 1;
        SetLabourDefaults(&s.rec(), &s.es(), &s.geo(), 1000.0f);
        // Rows every 10 years from 10 to 100; trees fall from 1000 to 550.
        for (int r = 0; r < 10; ++r) s.SetRow(r, 10.0f * (r + 1), 40.0f * (r + 1), 0.0f, 1000.0f - 50.0f * r);
        s.SetRowCount(10);
    }
    float Silv(int row) const { return s_ptr()->jobs_results->series[JOBS_SILVICULTURE][row]; }
    float Harv(int row) const { return s_ptr()->jobs_results->series[JOBS_HARVEST][row]; }
    const Document_Output_Tables* s_ptr() const { return &const_cast<Stand&>(s).rec(); }
    Stand s;
};

TEST_F(LabourTest, PlantedDefaultsAndInteriorHarvest) {
    CalcJobsTables(&s.rec());
    for (int r = 0; r < 10; ++r) EXPECT_NEAR(Silv(r), 0.1 + 0.3 + 2.0, 1e-5) << r;
    // (0.17 + 0.51) x 200 x 0.001 = 0.136 person-days per m3; row 9 holds 400 m3.
    EXPECT_NEAR(Harv(9), 54.4, 1e-4);
    EXPECT_NEAR(HarvestJobsAtAge(0.17f, 0.51f, 400.0f), 54.4f, 1e-4);
}

TEST_F(LabourTest, TreatmentsCountFromTheirAges) {
    EconomicSpecs& e = s.es();
    s.in().delay = 2.0f;
    e.thinning = 1;
    e.lr_pct_use = 2;
    e.lr_pct = 3.0f;
    e.pct_age = 15.0f;  // compared with the table age
    s.in().fert_status = 1;
    s.in().num_fert = 2;
    s.in().fert[0].Fert_Start = 20.0f;  // counts from 22
    s.in().fert[1].Fert_Start = 40.0f;  // counts from 42
    e.labour_rates[LABOUR_FERT] = 0.5f;
    e.labour_rates[LABOUR_FERT + 1] = 0.25f;
    e.other_treat_age = 30.0f;
    e.labour_rates[LABOUR_OTHER] = 1.0f;
    CalcJobsTables(&s.rec());
    EXPECT_NEAR(Silv(0), 2.4, 1e-5);                     // age 10
    EXPECT_NEAR(Silv(1), 2.4 + 3.0, 1e-5);               // age 20: PCT
    EXPECT_NEAR(Silv(2), 2.4 + 3.0 + 0.5 + 1.0, 1e-5);   // age 30: fertiliser 1, other
    EXPECT_NEAR(Silv(4), 2.4 + 3.0 + 0.75 + 1.0, 1e-5);  // age 50: both applications
}

TEST_F(LabourTest, PruningLiftsNeedTheLiftBefore) {
    EconomicSpecs& e = s.es();
    for (int k = 0; k < 3; ++k) {
        e.prune_age[k] = 5.0f;
        e.prune_labour_use[k] = 2;
        e.labour_rates[LABOUR_PRUNE_JOBS + k] = 1.0f;
    }
    e.prune_flag[0] = 1;
    e.prune_flag[1] = 0;
    e.prune_flag[2] = 1;  // lift 3 without lift 2 adds nothing
    CalcJobsTables(&s.rec());
    EXPECT_NEAR(Silv(5), 2.4 + 1.0, 1e-5);
    e.prune_flag[1] = 1;
    CalcJobsTables(&s.rec());
    EXPECT_NEAR(Silv(5), 2.4 + 3.0, 1e-5);
    e.prune_flag[2] = 0;  // lifts 1 and 2 only
    CalcJobsTables(&s.rec());
    EXPECT_NEAR(Silv(5), 2.4 + 2.0, 1e-5);
}

TEST_F(LabourTest, ThinningRowOnlyWhenItExists) {
    s.in().CTHt = 12.0f;
    s.in().CTrt = 400.0f;
    s.SetRow(10, 35.0f, 100.0f);
    CalcJobsTables(&s.rec());
    EXPECT_FLOAT_EQ(Silv(10), 0.0f);
    const float ct = s.es().labour_rates[LABOUR_CT] + s.es().labour_rates[LABOUR_CT_MANUFACTURING];
    EXPECT_NEAR(Harv(10), ct * 200.0f * 100.0f * 0.001f, 1e-4);
    EXPECT_NEAR(ct, 1.15 * (0.17 + 0.51), 1e-5);
    // An overflowed thinning has no row: the last ordinary row is a normal row.
    s.rec().ct_height_overflow = 1;
    s.rec().jobs_results->series[0][10] = -1.0f;
    CalcJobsTables(&s.rec());
    EXPECT_NEAR(Silv(9), 2.4, 1e-5);
    EXPECT_NEAR(Harv(9), 54.4, 1e-4);
    EXPECT_FLOAT_EQ(Silv(10), -1.0f);
}

TEST_F(LabourTest, RegionChangeMovesOnlyDefaults) {
    SiteGeography coast = s.geo();
    coast.region = 5;
    ResetRegionalLabourRates(&s.rec(), &s.es(), &coast, 1, 0, 1000.0f);
    EXPECT_FLOAT_EQ(+s.es().labour_rates[LABOUR_HARVESTING], 0.41f);
    EXPECT_NEAR(+s.es().labour_rates[LABOUR_CT], 0.4715, 1e-6);
    EXPECT_FLOAT_EQ(+s.es().labour_rates[LABOUR_MANUFACTURING], 0.96f);
    EXPECT_NEAR(+s.es().labour_rates[LABOUR_CT_MANUFACTURING], 1.104, 1e-6);

    // A user's own CT rate stays while harvesting itself is re-defaulted.
    SetHarvestLabourDefaults(&s.es(), &s.geo());
    s.es().labour_rates[LABOUR_CT] = 0.5f;
    ResetRegionalLabourRates(&s.rec(), &s.es(), &coast, 1, 0, 1000.0f);
    EXPECT_FLOAT_EQ(+s.es().labour_rates[LABOUR_HARVESTING], 0.41f);
    EXPECT_FLOAT_EQ(+s.es().labour_rates[LABOUR_CT], 0.5f);

    // A user's own harvesting rate stays, and so does its CT rate.
    SetHarvestLabourDefaults(&s.es(), &s.geo());
    s.es().labour_rates[LABOUR_HARVESTING] = 0.2f;
    const float ct = s.es().labour_rates[LABOUR_CT];
    s.es().lr_survey = 0.5f;
    ResetRegionalLabourRates(&s.rec(), &s.es(), &coast, 1, 0, 1000.0f);
    EXPECT_FLOAT_EQ(+s.es().labour_rates[LABOUR_HARVESTING], 0.2f);
    EXPECT_FLOAT_EQ(+s.es().labour_rates[LABOUR_CT], ct);
    EXPECT_FLOAT_EQ(+s.es().lr_survey, 0.5f);
}

TEST(LabourRates, FunctionsAndAverages) {
    // PCT function: clamped to 1..6, a non-number gives 1.
    EXPECT_FLOAT_EQ(PCTLabourRate(0, 1000.0f, 10.0f, 0.0f, 0.0f, 0, 0, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(PCTLabourRate(0, 0.0f, 100.0f, 20000.0f, 0.0f, 0, 0, 0.0f), 6.0f);
    EXPECT_FLOAT_EQ(PCTLabourRate(0, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f, 0, 0, 0.0f), 1.0f);
    // -1.3215 - 0.024 x 50 + 0.0878 x 20 + 0.000126 x 2000 + 0.142 x 10 + 2.12
    EXPECT_NEAR(PCTLabourRate(0, 50.0f, 20.0f, 2000.0f, 10.0f, 0, 0, 0.0f), 3.0265, 1e-5);
    EXPECT_FLOAT_EQ(PCTLabourRate(1, 0, 0, 0, 0, 0, 1, 0.0f), 5.42f);
    EXPECT_FLOAT_EQ(PCTLabourRate(1, 0, 0, 0, 0, 1, 1, 0.0f), 0.87f);
    EXPECT_FLOAT_EQ(PCTLabourRate(1, 0, 0, 0, 0, 1, 2, 4.5f), 4.5f);
    // Planting: 1.230579 + 0.000271 x 1000 + 0.021875 x 10
    EXPECT_NEAR(PlantingLabourRate(2, 1000.0f, 10.0f, 0, 0.0f), 1.720329, 1e-6);
    EXPECT_FLOAT_EQ(PlantingLabourRate(2, 1000.0f, 10.0f, 1, 0.0f), 2.0f);
    // Brushing averages by method; the chemical table by its row.
    EXPECT_FLOAT_EQ(BrushingLabourRate(nullptr, 2, 0, 0, 0, 0, 0, 1, 0.0f), 3.67f);
    EXPECT_FLOAT_EQ(BrushingLabourRate(nullptr, 2, 1, 0, 0, 0, 2, 1, 0.0f), 1.51f);
    EXPECT_FLOAT_EQ(BrushingLabourRate(nullptr, 4, 2, 0, 0, 0, 1, 1, 0.0f), 0.68f);
    EXPECT_STREQ(ChemicalBrushingName(1), "Foliar Spray (Ground)");
    // Regions outside the tables give 0, not a read past them.
    EXPECT_FLOAT_EQ(PCTLabourRate(42, 0, 0, 0, 0, 0, 1, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(BrushingLabourRate(nullptr, -3, 0, 0, 0, 0, 0, 1, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(BrushingLabourRate(nullptr, 1, 1, 0, 0, 0, 7, 1, 0.0f), 0.0f);
}

TEST_F(LabourTest, BrushingFunctionReadsTheTrees) {
    // Trees at age 25 (no delay): halfway between 950 and 900.
    const float rate = BrushingLabourRate(&s.rec(), 0, 0, 50.0f, 10.0f, 25.0f, 0, 0, 0.0f);
    EXPECT_NEAR(rate, 2.86 - 0.0267 * 50 + 0.016 * 10 + 0.0000407 * 925 - 0.307, 1e-5);
    // Beyond the table the function contributes nothing (no clamp otherwise).
    EXPECT_FLOAT_EQ(BrushingLabourRate(&s.rec(), 0, 0, 50.0f, 10.0f, 250.0f, 0, 0, 0.0f), 0.0f);
    EXPECT_LT(BrushingLabourRate(&s.rec(), 1, 0, 200.0f, 0.0f, 25.0f, 0, 0, 0.0f), 0.0f);
}

TEST_F(LabourTest, PruningJobs) {
    // Defaults: 8.25 person-days per hectare for every lift.
    for (int region = 0; region <= 5; ++region) {
        SiteGeography g = s.geo();
        g.region = static_cast<int16_t>(region);
        SetPruningJobsDefaults(&s.es(), &g);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(+s.es().labour_rates[LABOUR_PRUNE_JOBS + k], 8.25f);
    }
    EXPECT_FLOAT_EQ(+s.es().silv_costs[SILV_PRUNE_TREES_HR + 1], 24.0f);
    EXPECT_FLOAT_EQ(+s.es().labour_rates[LABOUR_PRUNE_HOURS + 2], 7.0f);
    EXPECT_FLOAT_EQ(+s.es().prune_age[0], 10.0f);

    EconomicSpecs& e = s.es();
    e.prune_labour_use[0] = 0;
    e.silv_costs[SILV_PRUNE_TREES_HA] = 1000.0f;
    e.silv_costs[SILV_PRUNE_TREES_HR] = 20.0f;
    e.labour_rates[LABOUR_PRUNE_HOURS] = 5.0f;
    e.labour_rates[LABOUR_PRUNE_JOBS] = 3.0f;
    // At age 95 the stand holds 575 trees: only those are pruned.
    e.prune_age[0] = 95.0f;
    EXPECT_NEAR(PruningJobsOfLift(&e, &s.geo(), &s.rec(), 0), 575.0 / (20.0 * 5.0), 1e-5);
    // At age 15 it holds 975 of the 1000 asked for.
    e.prune_age[0] = 15.0f;
    EXPECT_NEAR(PruningJobsOfLift(&e, &s.geo(), &s.rec(), 0), 975.0 / 100.0, 1e-5);
    // Beyond the table the stored jobs count.
    e.prune_age[0] = 150.0f;
    EXPECT_FLOAT_EQ(PruningJobsOfLift(&e, &s.geo(), &s.rec(), 0), 3.0f);
    // A stored workday of 0 divides nothing: the stored value counts.
    e.prune_age[0] = 15.0f;
    e.labour_rates[LABOUR_PRUNE_HOURS] = 0.0f;
    EXPECT_FLOAT_EQ(PruningJobsOfLift(&e, &s.geo(), &s.rec(), 0), 3.0f);
    // ResetPruningLifts keeps lift 1's switch.
    e.prune_flag[0] = 1;
    e.prune_flag[1] = 1;
    e.prune_flag[2] = 1;
    ResetPruningLifts(&e);
    EXPECT_EQ(+e.prune_flag[0], 1);
    EXPECT_EQ(+e.prune_flag[1], 0);
    EXPECT_EQ(+e.prune_flag[2], 0);
}

}  // namespace
