// Economics defaults, price-row lookup, species synchronisation and the
// table-derived harvest inputs.
#include <cstring>

#include <gtest/gtest.h>

#include "econ_fixture.h"
#include "economics.h"

using namespace econtest;

namespace {

// Returns the first lumber price of price row `row`, where the tests plant their marker values.
float Lumber0(const EconomicSpecs& e, int row) { return e.lumber_prices[row].price[0]; }
// Returns log price column 2 of price row `row`; the analysis tests mark this column as grade H.
float Log2(const EconomicSpecs& e, int row) { return e.log_prices[row].price[2]; }

// FindLumberPriceRow ignores letter case, drops a fourth letter and trims trailing blanks, so
// "fdc" and "FDCX" both find FDC's row 0. An unknown or empty code gives 20, one past the rows a
// code can be found in.
TEST(PriceRows, CodeLookup) {
    EXPECT_EQ(FindLumberPriceRow("FDC"), 0);
    EXPECT_EQ(FindLumberPriceRow("fdc"), 0);
    EXPECT_EQ(FindLumberPriceRow("FDCX"), 0);  // the last letter is dropped
    EXPECT_EQ(FindLumberPriceRow("SW "), FindLumberPriceRow("SW"));
    EXPECT_EQ(FindLumberPriceRow("CWI"), 18);
    EXPECT_EQ(FindLumberPriceRow("ZZ"), 20);
    EXPECT_EQ(FindLumberPriceRow(""), 20);
    // Each table is searched by its own code column.
    const int log = FindLogPriceRow("HWC");
    // ASSERT rather than EXPECT, so that a not-found 20 ends the test before it indexes the
    // default log table.
    ASSERT_LT(log, 20);
    EXPECT_EQ(std::string(ECON_def_logprices[log].code, 3), "HWC");
}

// ZZ has no price row, so row 0 keeps the user's 77 while FDC's row 1 takes its table default. Row
// 3 lies beyond num_species 2 and is cleared to 0, but its row index field keeps its place number
// 3.
TEST(PriceRows, AbsentCodeKeepsItsRowAndRowsBeyondTheStandAreCleared) {
    Stand s;
    s.SetSpecies({{"ZZ", 60.0f}, {"FDC", 40.0f}});
    EconomicSpecs& e = s.es();
    e.num_species = 2;
    e.lumber_prices[0].price[0] = 77.0f;
    e.lumber_prices[3].price[0] = 55.0f;
    DefaultAllPriceRows(&e, s.in());
    EXPECT_FLOAT_EQ(Lumber0(e, 0), 77.0f);
    EXPECT_FLOAT_EQ(Lumber0(e, 1), 522.0f);
    EXPECT_EQ(+e.lumber_prices[1].row, 1);
    EXPECT_FLOAT_EQ(Lumber0(e, 3), 0.0f);
    EXPECT_EQ(+e.lumber_prices[3].row, 3);
}

// A stand whose economics rows were synchronised with species A, B, C.
class SyncTest : public ::testing::Test {
protected:
    // The forced sync fills defaults first; then each row j gets its own marker (lumber 100, 200,
    // 300; log 10, 20, 30; seed cost 0.1, 0.2, 0.3), so a test can tell which species' row landed
    // where.
    void SetUp() override {
        s.SetSpecies({{"FDC", 50.0f}, {"CWC", 30.0f}, {"HWC", 20.0f}});
        SyncEconomicsSpecies(&s.rec(), true);
        for (int j = 0; j < 3; ++j) {
            s.es().lumber_prices[j].price[0] = 100.0f * (j + 1);
            s.es().log_prices[j].price[2] = 10.0f * (j + 1);
            s.es().ti_species[j].cost = 0.1f * (j + 1);
        }
    }
    Stand s;
};

// PLI enters in front: row 0 gets PLI's defaults (lumber 431, seed cost 0.03) and the old rows
// 0..2 move to 1..3 with their markers. HWC's new percent of 10 reaches species_comp[3], and the
// species count of 4 reaches the input record and the ECON_ globals.
TEST_F(SyncTest, InsertInFrontShiftsRowsWithTheirSpecies) {
    s.SetSpecies({{"PLI", 10.0f}, {"FDC", 50.0f}, {"CWC", 30.0f}, {"HWC", 10.0f}});
    SyncEconomicsSpecies(&s.rec(), false);
    const EconomicSpecs& e = s.es();
    EXPECT_EQ(+e.num_species, 4);
    EXPECT_FLOAT_EQ(Lumber0(e, 0), 431.0f);  // PLI's default row
    EXPECT_FLOAT_EQ(+e.ti_species[0].cost, 0.03f);
    EXPECT_FLOAT_EQ(Lumber0(e, 1), 100.0f);
    EXPECT_FLOAT_EQ(Lumber0(e, 2), 200.0f);
    EXPECT_FLOAT_EQ(Lumber0(e, 3), 300.0f);
    EXPECT_FLOAT_EQ(Log2(e, 3), 30.0f);
    EXPECT_FLOAT_EQ(+e.ti_species[3].cost, 0.3f);
    EXPECT_FLOAT_EQ(+e.species_comp[3], 10.0f);
    EXPECT_EQ(+s.in().econ_num_species, 4);
    EXPECT_EQ(ECON_numspec, 4);
    EXPECT_EQ(std::string(ECON_species_comp[0].code, 3), "PLI");
}

// FDC leaves the front, so CWC's row (200) moves to 0 and HWC's (lumber 300, log 30) moves to 1.
TEST_F(SyncTest, RemoveFirstMovesTheOthersUp) {
    s.SetSpecies({{"CWC", 60.0f}, {"HWC", 40.0f}});
    SyncEconomicsSpecies(&s.rec(), false);
    const EconomicSpecs& e = s.es();
    EXPECT_EQ(+e.num_species, 2);
    EXPECT_FLOAT_EQ(Lumber0(e, 0), 200.0f);
    EXPECT_FLOAT_EQ(Lumber0(e, 1), 300.0f);
    EXPECT_FLOAT_EQ(Log2(e, 1), 30.0f);
}

// Removing CWC and swapping the rest puts HWC's row (300, seed cost 0.3) first and FDC's (100)
// second.
TEST_F(SyncTest, RemoveTwoInTheMiddleAndReorder) {
    s.SetSpecies({{"HWC", 70.0f}, {"FDC", 30.0f}});
    SyncEconomicsSpecies(&s.rec(), false);
    EXPECT_FLOAT_EQ(Lumber0(s.es(), 0), 300.0f);
    EXPECT_FLOAT_EQ(Lumber0(s.es(), 1), 100.0f);
    EXPECT_FLOAT_EQ(+s.es().ti_species[0].cost, 0.3f);
    // Unchanged species keep the user's prices even when forced.
    SyncEconomicsSpecies(&s.rec(), true);
    EXPECT_FLOAT_EQ(Lumber0(s.es(), 0), 300.0f);
    EXPECT_FLOAT_EQ(Lumber0(s.es(), 1), 100.0f);
}

// Setting gw_flag on species 1 (CWC) sets that row's flag only. The tree-improvement cost is its
// seed cost times its percent: 0.2 × 30 × 0.01 = 0.06, and ti_current_species ends at 1.
TEST_F(SyncTest, TreeImprovementFollowsTheGeneticWorthFlags) {
    s.in().species[1].gw_flag = 1;
    s.es().ti_current_species = 2;
    SyncEconomicsSpecies(&s.rec(), false);
    EXPECT_EQ(+s.es().ti_species[1].flag, 1);
    EXPECT_EQ(+s.es().ti_species[0].flag, 0);
    EXPECT_NEAR(+s.es().silv_costs[SILV_TREE_IMPROVEMENT], 0.2 * 30.0 * 0.01, 1e-6);
    EXPECT_EQ(+s.es().ti_current_species, 1);
    // A new percent alone (same species) reaches the improved-seed cost.
    s.in().species[1].comp = 50.0f;
    SyncEconomicsSpecies(&s.rec(), false);
    EXPECT_NEAR(+s.es().silv_costs[SILV_TREE_IMPROVEMENT], 0.2 * 50.0 * 0.01, 1e-6);
    // A stored row choice beyond the species is held to the last row.
    s.es().ti_current_species = 30;
    s.es().price_species = 30;
    s.SetSpecies({{"FDC", 50.0f}, {"CWC", 50.0f}});
    SyncEconomicsSpecies(&s.rec(), false);
    EXPECT_EQ(+s.es().ti_current_species, 1);
    EXPECT_EQ(+s.es().price_species, 1);
}

// A species count of 25 and an econ count of -4 still end at 8 rows, both in the specs and in
// ECON_numspec.
TEST_F(SyncTest, StoredCountsPastCapacity) {
    s.in().num_species = 25;
    s.in().econ_num_species = -4;
    SyncEconomicsSpecies(&s.rec(), false);
    EXPECT_EQ(+s.es().num_species, 8);
    EXPECT_EQ(ECON_numspec, 8);
}

// With no species no price rows are scanned, so the range keeps the values 5 and -2, min above
// max. With two species and use_lumber set, only the lumber increases count: min -0.5 and max 1.5,
// and the log increase of 9 is ignored.
TEST(PriceIncreaseRange, RowsAndEmptyStand) {
    EconomicSpecs e{};
    e.num_species = 0;
    e.use_lumber = 1;
    FindPriceIncreaseRange(&e);
    EXPECT_FLOAT_EQ(+e.min_increase, 5.0f);
    EXPECT_FLOAT_EQ(+e.max_increase, -2.0f);
    e.num_species = 2;
    e.lumber_increases[0].price[3] = 1.5f;
    e.lumber_increases[1].price[4] = -0.5f;
    e.log_increases[0].price[0] = 9.0f;  // logs are not looked at for lumber
    FindPriceIncreaseRange(&e);
    EXPECT_FLOAT_EQ(+e.min_increase, -0.5f);
    EXPECT_FLOAT_EQ(+e.max_increase, 1.5f);
}

// ResetSiteGeography takes the first table zone and a slope of 10. With region 1 and district 2,
// each location cost comes from entry [1][2] of its default table.
TEST(Defaults, InteriorAndCoastalStands) {
    Stand s;
    s.SetSpecies({{"FDI", 100.0f}});
    s.in().Trt = 1200.0f;
    SiteGeography geo{};
    ResetSiteGeography(&geo);
    EXPECT_EQ(+geo.bgc_zone, ECON_def_bgcz[0][0]);
    EXPECT_FLOAT_EQ(+geo.slope, 10.0f);
    geo.region = 1;
    geo.district = 2;
    EconomicSpecs e{};
    SetEconomicDefaults(&e, &geo, &s.rec(), 0);
    EXPECT_FLOAT_EQ(+e.discount_rate, 4.0f);
    EXPECT_FLOAT_EQ(+e.inc_duration, 25.0f);
    EXPECT_EQ(+e.planted, 1);
    EXPECT_EQ(+e.thinning, 1);
    EXPECT_FLOAT_EQ(+e.prep_cost, ECON_def_prep_cost[1][2]);
    EXPECT_FLOAT_EQ(+e.survey_cost, ECON_def_survey_costs[1]);
    EXPECT_FLOAT_EQ(+e.devel_cost, ECON_def_devel_cost[1][2]);
    EXPECT_FLOAT_EQ(+e.other_cost, ECON_def_other_cost[1][2]);
    // Planting by the equation: (32.5 + 0.3196 x 1000 + 2.483 x 10) x 1.1.
    EXPECT_NEAR(+e.plant_cost, (32.5 + 319.6 + 24.83) * 1.1, 1e-3);
    // Worked out: (32.5 + 319.6 + 24.83) × 1.1 = 376.93 × 1.1 = 414.623.
    EXPECT_EQ(+e.hcost_method, 1);
    // The default haul: 100 km, a cycle time of 3 hours on the highway; the
    // interior cost is worked out from them.
    EXPECT_FLOAT_EQ(+e.haul_distance, 100.0f);
    EXPECT_FLOAT_EQ(+e.haul_time, 3.0f);
    EXPECT_EQ(+e.on_highway, 1);
    EXPECT_FLOAT_EQ(+e.haul_constant, 10.0f);
    EXPECT_FLOAT_EQ(+e.haul_cost, HaulCostEstimate(1, 100.0f, 0.0f, 0, 1, RegionalInteriorHaulConst(&geo, 1), 3.0f));
    // The haul cost at 2 hours differs from the one at 3 hours, so the equality above really does
    // depend on the 3-hour cycle time.
    EXPECT_NE(HaulCostEstimate(1, 100.0f, 0.0f, 0, 1, RegionalInteriorHaulConst(&geo, 1), 3.0f),
              HaulCostEstimate(1, 100.0f, 0.0f, 0, 1, RegionalInteriorHaulConst(&geo, 1), 2.0f));
    EXPECT_EQ(+e.use_lumber, 1);
    EXPECT_FLOAT_EQ(+e.t2t_coefs[0][0], ECON_GetTruckConstant(1, 2, 11, 0));
    EXPECT_FLOAT_EQ(+e.t2t_coefs[1][3], ECON_def_t2t_coefs[1][2]);
    EXPECT_FLOAT_EQ(+e.t2tct_constant, 6.14f);
    EXPECT_EQ(+e.mill_method, 1);
    EXPECT_FLOAT_EQ(+e.milling_exp, -0.5199f);
    EXPECT_FLOAT_EQ(+e.mill_rate, 0.05f);
    EXPECT_FLOAT_EQ(+e.ti_species[0].cost, 0.03f);
    EXPECT_FLOAT_EQ(Lumber0(e, 0), ECON_def_lumberprices[FindLumberPriceRow("FDI")].price[0]);
    EXPECT_FLOAT_EQ(+e.labour_rates[LABOUR_HARVESTING], 0.17f);
    EXPECT_EQ(+e.summaries, 1);
    EXPECT_EQ(+s.rec().econ_user_input, 1);

    // Region 4, district 6 is coastal. It switches the harvest cost method to 0, drops lumber,
    // raises the harvesting labour rate to 0.41 and takes the tow cost from the coastal table.
    geo.region = 4;
    geo.district = 6;  // coastal
    SetEconomicDefaults(&e, &geo, &s.rec(), 0);
    EXPECT_EQ(+e.hcost_method, 0);
    EXPECT_EQ(+e.use_lumber, 0);
    EXPECT_FLOAT_EQ(+e.labour_rates[LABOUR_HARVESTING], 0.41f);
    EXPECT_FLOAT_EQ(+e.tb_cost, ECON_CoastalHaulTow(4, 6));

    // A stand thinned by its regime takes the regional PCT table.
    s.in().ThinStand = 1;
    // The same location with ThinStand set gives thinning 2 and PCT equation 2.
    SetEconomicDefaults(&e, &geo, &s.rec(), 0);
    EXPECT_EQ(+e.thinning, 2);
    EXPECT_FLOAT_EQ(+e.pct_equation, 2.0f);
}

// Region 12 and district -3 lie outside every location table, so each location-keyed cost and
// labour field comes out 0.
TEST(Defaults, LocationOutsideTheTablesGivesZeros) {
    Stand s;
    s.SetSpecies({{"FDC", 100.0f}});
    SiteGeography geo{};
    geo.region = 12;
    geo.district = -3;
    EconomicSpecs e{};
    SetEconomicDefaults(&e, &geo, &s.rec(), 0);
    EXPECT_FLOAT_EQ(+e.prep_cost, 0.0f);
    EXPECT_FLOAT_EQ(+e.survey_cost, 0.0f);
    EXPECT_FLOAT_EQ(+e.man_brush_cost, 0.0f);
    EXPECT_FLOAT_EQ(+e.lr_survey, 0.0f);
    EXPECT_FLOAT_EQ(+e.lr_planting, 0.0f);
    EXPECT_FLOAT_EQ(+e.labour_rates[LABOUR_PRUNE_JOBS], 0.0f);
}

// Rows at ages 30 and 60 are 50 and 20 away from 80, so row 1 is chosen. Its merchantable stems
// are 500 + 100 = 600, so the tree volume is 300 / 600 = 0.5 m3. The lumber recovery is 60000 /
// 300 = 200 board feet per m3. Mill method 2 takes the constant cost of 150, and brush_age becomes
// the age at 5 m, 8.
TEST(HarvestInputs, RowNearestEightyAndEmptyTable) {
    Stand s;
    s.SetSpecies({{"FDC", 100.0f}});
    s.es().mill_method = 2;
    s.es().mill_constant_cost = 150.0f;
    // All rows younger than 80: the last row is the nearest.
    s.SetRow(0, 30.0f, 100.0f, 200.0f);
    s.SetRow(1, 60.0f, 300.0f, 500.0f, 0.0f, 60000.0f);
    s.rec().rows[1][59] = 100.0f;  // merchantable stems take classes to 59
    s.SetRowCount(2);
    g_age_at_5m = 8.0f;
    s.es().brush_age = 10.0f;
    UpdateHarvestInputsFromTable(&s.rec());
    EXPECT_EQ(+s.es().lrf_row, 1);
    EXPECT_FLOAT_EQ(+s.es().tot_volume, 300.0f);
    EXPECT_FLOAT_EQ(+s.es().merch, 600.0f);
    EXPECT_FLOAT_EQ(+s.es().tree_volume, 0.5f);
    EXPECT_FLOAT_EQ(+s.es().lrf, 200.0f);
    EXPECT_FLOAT_EQ(+s.es().mill_cost, 150.0f);
    EXPECT_FLOAT_EQ(+s.es().brush_age, 8.0f);
    // Equal distances: the first row wins.
    s.SetRow(0, 70.0f, 100.0f);
    s.SetRow(1, 90.0f, 300.0f);
    UpdateHarvestInputsFromTable(&s.rec());
    EXPECT_EQ(+s.es().lrf_row, 0);
    // No rows: the table-derived fields are 0.
    s.SetRowCount(0);
    UpdateHarvestInputsFromTable(&s.rec());
    EXPECT_FLOAT_EQ(+s.es().tot_volume, 0.0f);
    EXPECT_FLOAT_EQ(+s.es().merch, 0.0f);
    EXPECT_FLOAT_EQ(+s.es().lrf, 0.0f);
    EXPECT_EQ(+s.es().lrf_row, 0);
    // Restores the fixture's starting value so that later tests see an age at 5 m of 100.
    g_age_at_5m = 100.0f;
}

// With Trt 1000 the stand counts as precommercially thinned: thin_to takes the removed stems,
// 1500, and PCT equation 3 keeps the user's 444. With no commercial thinning, use_pct_age 2 falls
// back to 0, and the development cost of 30000 is capped at 20000.
TEST(HarvestInputs, ThinningAndDevelopmentCap) {
    Stand s;
    s.SetSpecies({{"FDC", 100.0f}});
    s.SetRow(0, 80.0f, 300.0f, 600.0f);
    s.SetRowCount(1);
    s.in().Trt = 1000.0f;
    s.rec().pct_removed_stems = 1500.0f;
    s.es().pct_equation = 3.0f;  // the user's own PCT cost
    s.es().pct_cost = 444.0f;
    s.es().use_pct_age = 2;  // no commercial thinning: back to base_age
    s.es().devel_cost = 30000.0f;
    UpdateHarvestInputsFromTable(&s.rec());
    EXPECT_EQ(+s.es().thinning, 1);
    EXPECT_FLOAT_EQ(+s.es().thin_to, 1500.0f);
    EXPECT_FLOAT_EQ(+s.es().pct_cost, 444.0f);
    EXPECT_EQ(+s.es().use_pct_age, 0);
    EXPECT_FLOAT_EQ(+s.es().devel_cost, 20000.0f);
    // Trt 0 means no PCT: its cost and target are zeroed, and use_pct_age 1 also falls back to 0.
    s.in().Trt = 0.0f;
    s.es().use_pct_age = 1;
    UpdateHarvestInputsFromTable(&s.rec());
    EXPECT_FLOAT_EQ(+s.es().pct_cost, 0.0f);
    EXPECT_FLOAT_EQ(+s.es().thin_to, 0.0f);
    EXPECT_EQ(+s.es().use_pct_age, 0);
}

// Region 5 is coastal in any district; region 4 only in district 6. Planting method 2 returns the
// cost passed last, 321, without using the equation.
TEST(Wrappers, LocationHelpers) {
    EXPECT_TRUE(IsCoastal(5, 0));
    EXPECT_TRUE(IsCoastal(4, 6));
    EXPECT_FALSE(IsCoastal(4, 5));
    EXPECT_FALSE(IsCoastal(1, 6));
    SiteGeography g{};
    g.region = 1;
    g.district = 2;
    g.bgc_zone = 6;
    EXPECT_FLOAT_EQ(RegionalTruckConstant(&g, 0), 18.46f);
    EXPECT_FLOAT_EQ(RegionalInteriorHaulConst(&g, 1), ECON_InteriorHaulConst(1, 2, 1));
    EXPECT_FLOAT_EQ(PlantingCostEstimate(2, 1000.0f, 10.0f, 1, 2, 321.0f), 321.0f);
}

}  // namespace

namespace {

// A shift of +1 at row 0 opens row 0 with PLI's defaults and moves every row down one, so row k
// holds 10 × (k - 1) and the old row 7 is lost.
TEST(PriceRows, ShiftOpensDefaultedRowsAndCloses) {
    Stand s;
    s.SetSpecies({{"PLI", 50.0f}, {"FDC", 30.0f}, {"CWC", 20.0f}});
    EconomicSpecs& e = s.es();
    e.num_species = 3;
    for (int j = 0; j < 8; ++j) {
        e.lumber_prices[j].price[0] = 10.0f * j;
        e.lumber_prices[j].row = static_cast<int16_t>(j);
    }
    ShiftEconomicsRows(&e, s.in(), 0, 1);
    EXPECT_FLOAT_EQ(Lumber0(e, 0), 431.0f);  // PLI's default row
    EXPECT_FLOAT_EQ(+e.ti_species[0].cost, 0.03f);
    EXPECT_FLOAT_EQ(Lumber0(e, 1), 0.0f);
    EXPECT_FLOAT_EQ(Lumber0(e, 2), 10.0f);
    EXPECT_FLOAT_EQ(Lumber0(e, 7), 60.0f);
    // A shift of -2 at row 1 pulls rows from 3 upward (20 into row 1, 60 into row 5). Rows 6 and 7
    // keep their old values, and the row index fields are not moved.
    ShiftEconomicsRows(&e, s.in(), 1, -2);
    EXPECT_FLOAT_EQ(Lumber0(e, 1), 20.0f);
    EXPECT_FLOAT_EQ(Lumber0(e, 5), 60.0f);
    EXPECT_FLOAT_EQ(Lumber0(e, 7), 60.0f);  // stale trailing rows stay
    EXPECT_EQ(+e.lumber_prices[1].row, 1);  // index fields stay with their place
}

}  // namespace
