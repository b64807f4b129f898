// The output figures of one row against hand-computed values.
#include <gtest/gtest.h>

#include "econ_fixture.h"

using namespace econtest;

namespace {

// A one-species log stand with constant tree-to-truck and haul costs.
void Common(Stand& s) {
    s.SetSpecies({{"FDC", 100.0f}});
    EconomicSpecs& e = s.es();
    e.num_species = 1;
    e.discount_rate = 4.0f;
    e.inc_duration = 25.0f;
    e.harvest_method = 4;
    e.t2t_coefs[4][0] = 20.0f;  // $/m3
    e.haul_cost = 5.0f;         // $/m3
}

// Stand 1: two rows and a commercial thinning removing 50 m3/ha at age 25.
TEST(EconOutput, ThinningRowCostsAndRevenueAge) {
    Stand s;
    Common(s);
    s.es().base_age = 5.0f;
    s.in().CTHt = 10.0f;
    s.in().CTrt = 500.0f;
    s.in().ct_age = 25.0f;
    s.es().t2tct_type = 1;
    s.es().t2tct_multiplier = 1.0f;
    s.SetRow(0, 20.0f, 0.0f);
    s.SetRow(1, 50.0f, 200.0f, 400.0f);
    s.SetRow(2, 25.0f, 50.0f, 100.0f);  // the removal row
    s.SetRowCount(2);
    CalcEconomicAnalysis(&s.rec(), 0);
    const Document_Output_Tables* r = &s.rec();
    const int ct = r->ct_row;
    ASSERT_EQ(ct, 2);
    EXPECT_FLOAT_EQ(Econ_CalcT2TCostsOutput(r, ct, true, ct), 1000.0f);  // 20 x 50
    EXPECT_FLOAT_EQ(Econ_CalcHaulCostsOutput(r, ct, true, ct), 250.0f);  // 5 x 50
    EXPECT_FLOAT_EQ(Econ_CalcMillCostsOutput(r, ct, true, ct), 0.0f);    // logs are not milled
    EXPECT_FLOAT_EQ(Econ_CalcRevenueAge(r, ct), 20.0f);                  // 25 - 5
    // Per m3 of the removal.
    EXPECT_FLOAT_EQ(Econ_CalcT2TCostsOutput(r, ct, false, ct), 20.0f);
    EXPECT_FLOAT_EQ(Econ_CalcHaulCostsOutput(r, ct, false, ct), 5.0f);
    // The final row 50 - 5 = 45 years, held to the 25-year increase duration.
    EXPECT_FLOAT_EQ(Econ_CalcRevenueAge(r, 1), 25.0f);
    EXPECT_FLOAT_EQ(Econ_CalcT2TCostsOutput(r, 1, true, 1), 4000.0f);
    // A row without volume costs nothing per m3 (no division by zero).
    EXPECT_FLOAT_EQ(Econ_CalcHaulCostsOutput(r, 1, false, 0), 0.0f);
}

// Stand 2: a lumber stand milled at 150 $/MBF, base age at the PCT age.
TEST(EconOutput, MilledLumberStand) {
    Stand s;
    Common(s);
    EconomicSpecs& e = s.es();
    e.use_lumber = 1;
    e.mill_method = 2;
    e.mill_constant_cost = 150.0f;
    e.lumber_prices[0].price[0] = 500.0f;
    e.use_pct_age = 1;
    e.pct_age = 15.0f;
    e.inc_duration = 100.0f;
    s.SetRow(0, 30.0f, 80.0f, 160.0f, 0.0f, 8000.0f);
    s.SetLumber(0, 0, 1, 8000.0f);
    s.SetRowCount(1);
    CalcEconomicAnalysis(&s.rec(), 0);
    const Document_Output_Tables* r = &s.rec();
    EXPECT_FLOAT_EQ(Econ_CalcMillCostsOutput(r, 0, true, 0), 1200.0f);  // 8 MBF x 150
    EXPECT_FLOAT_EQ(Econ_CalcMillCostsOutput(r, 0, false, 0), 15.0f);   // 1200 / 80 m3
    EXPECT_FLOAT_EQ(Econ_CalcT2TCostsOutput(r, 0, true, 0), 1600.0f);   // 20 x 80
    EXPECT_FLOAT_EQ(Econ_CalcHaulCostsOutput(r, 0, true, 0), 400.0f);   // 5 x 80
    EXPECT_FLOAT_EQ(Econ_CalcRevenueAge(r, 0), 15.0f);                  // 30 - 15
}

// Rows past the computed ones, a thinning that overflowed and a record
// without results all read as 0.
TEST(EconOutput, RowsOutsideTheResultsGiveZero) {
    Stand s;
    Common(s);
    s.SetRow(0, 20.0f, 10.0f, 10.0f);
    s.SetRowCount(1);
    CalcEconomicAnalysis(&s.rec(), 0);
    Document_Output_Tables* r = &s.rec();
    r->economic_results->t2t_cost[1] = 77.0f;  // stale, not a computed row
    for (int row : {-1, 1, 299, 100000}) {
        EXPECT_FLOAT_EQ(Econ_CalcT2TCostsOutput(r, row, true, row), 0.0f) << row;
        EXPECT_FLOAT_EQ(Econ_CalcRevenueAge(r, row), 0.0f) << row;
    }
    r->input.CTHt = 10.0f;
    r->ct_height_overflow = 1;
    EXPECT_FLOAT_EQ(Econ_CalcT2TCostsOutput(r, 1, true, 1), 0.0f);
    EXPECT_FLOAT_EQ(Econ_CalcHaulCostsOutput(nullptr, 0, true, 0), 0.0f);
    EXPECT_FLOAT_EQ(Econ_CalcRevenueAge(nullptr, 0), 0.0f);
}

}  // namespace
