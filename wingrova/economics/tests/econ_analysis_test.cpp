// The economic analysis on hand-built tables, against hand-computed values.
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "econ_fixture.h"

using namespace econtest;

namespace {

double P(double r, double x) { return std::pow(1.0 + r, x); }

// One planted log stand, constant tree-to-truck and haul costs, no increases.
class AnalysisTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.SetSpecies({{"FDC", 100.0f}});
        EconomicSpecs& e = s.es();
        e.num_species = 1;
        e.use_lumber = 0;
        e.use_range = 0;
        e.discount_rate = 4.0f;
        e.inc_duration = 25.0f;
        e.planted = 1;
        e.plant_cost = 1000.0f;
        e.prep_cost = 200.0f;
        e.survey_cost = 50.0f;
        e.thinning = 1;
        e.pct_cost = 300.0f;
        e.pct_age = 15.0f;
        e.harvest_method = 4;
        e.t2t_coefs[4][0] = 20.0f;
        e.haul_cost = 5.0f;
        e.devel_cost = 100.0f;
        e.ctdevel_percent = 1.0f;
        e.other_cost = 50.0f;
        e.log_prices[0].price[2] = 50.0f;   // H
        e.log_prices[0].price[6] = 80.0f;   // X
        e.log_prices[0].price[0] = 999.0f;  // D never earns
        s.SetRow(0, 20.0f, 0.0f);
        s.SetRow(1, 50.0f, 200.0f, 400.0f);
        s.SetLog(0, 1, 2, 100.0f);
        s.SetLog(0, 1, 6, 100.0f);
        s.SetLog(0, 1, 0, 100.0f);
        s.SetRowCount(2);
        SetEconomicsWarningSink(&sink);
    }
    Stand s;
    CollectingSink sink;
    const double r = 0.04;
    const double B = 1250.0;  // planting + preparation + survey, undiscounted
};

TEST_F(AnalysisTest, RowsMatchHandValues) {
    CalcEconomicAnalysis(&s.rec(), 0);
    const EconomicResults& o = *s.rec().economic_results;
    // Row 1: revenue 100 m3 H at 50 + 100 m3 X at 80; D earns nothing.
    EXPECT_FLOAT_EQ(o.revenue[1], 13000.0f);
    EXPECT_FLOAT_EQ(o.t2t_cost[1], 4000.0f);  // 20 $/m3 x 200 m3
    EXPECT_FLOAT_EQ(o.haul_cost[1], 1000.0f);
    EXPECT_FLOAT_EQ(o.milling_cost[1], 0.0f);  // a log stand mills nothing
    // 100 development + 50 overhead + 4000 + 1000 = 5150 $/ha = 25.75 $/m3.
    EXPECT_FLOAT_EQ(o.harvest_cost[1], 25.75f);
    EXPECT_FLOAT_EQ(o.revenue_per_m3[1], 65.0f);
    const double h = 13000.0 - 5150.0;
    const double npv = h / P(r, 50) - B - 300.0 / P(r, 15);
    EXPECT_NEAR(o.npv[1], npv, 0.01);
    const double temp = P(r, 50) - 1.0;
    const double sv = (h - P(r, 50) * B - P(r, 35) * 300.0) / temp;
    EXPECT_NEAR(o.site_value[SV_BASE][1], sv, 0.01);
    // Row 0 has no volume: costs per m3 and revenue per m3 are 0.
    EXPECT_FLOAT_EQ(o.harvest_cost[0], 0.0f);
    EXPECT_FLOAT_EQ(o.revenue_per_m3[0], 0.0f);
    EXPECT_NEAR(o.npv[0], -150.0 / P(r, 20) - B - 300.0 / P(r, 15), 0.01);
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(AnalysisTest, SensitivityRowsMoveByTheirShare) {
    CalcEconomicAnalysis(&s.rec(), 0);
    const EconomicResults& o = *s.rec().economic_results;
    const double temp = P(r, 50) - 1.0;
    const float base = o.site_value[SV_BASE][1];
    struct Case {
        int series;
        double change;
    } cases[] = {
        {SV_REVENUE_UP, 0.1 * 13000.0 / temp},        {SV_REVENUE_DOWN, -0.1 * 13000.0 / temp},
        {SV_COSTS_UP, -0.1 * 5150.0 / temp},          {SV_COSTS_DOWN, 0.1 * 5150.0 / temp},
        {SV_REGEN_UP, -0.1 * B * P(r, 50) / temp},    {SV_REGEN_DOWN, 0.1 * B * P(r, 50) / temp},
        {SV_SILV_UP, -0.1 * 300.0 * P(r, 35) / temp}, {SV_SILV_DOWN, 0.1 * 300.0 * P(r, 35) / temp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series);
        EXPECT_NEAR(o.site_value[c.series][1] - base, c.change, 0.02);
    }
    // One point of discount rate either way, each with its own rate.
    auto svAt = [&](double rate) { return (7850.0 - P(rate, 50) * B - P(rate, 35) * 300.0) / (P(rate, 50) - 1.0); };
    EXPECT_NEAR(o.site_value[SV_DISCOUNT_UP][1], svAt(0.05), 0.01);
    EXPECT_NEAR(o.site_value[SV_DISCOUNT_DOWN][1], svAt(0.03), 0.01);
    EXPECT_LT(o.site_value[SV_DISCOUNT_UP][1], base);
    EXPECT_GT(o.site_value[SV_DISCOUNT_DOWN][1], base);
}

TEST_F(AnalysisTest, YieldTaxIsAppliedToEveryRevenueVariant) {
    s.es().financial = 1;
    s.es().include_tax = 1;
    s.es().mill_rate = 10.0f;  // the yield tax takes 10 % of the net revenue
    s.es().property_value = 0.0f;
    CalcEconomicAnalysis(&s.rec(), 0);
    const EconomicResults& o = *s.rec().economic_results;
    const double temp = P(r, 50) - 1.0;
    const double h = 0.9 * 7850.0;
    EXPECT_NEAR(o.npv[1], h / P(r, 50) - B - 300.0 / P(r, 15), 0.01);
    EXPECT_NEAR(o.site_value[SV_REVENUE_UP][1] - o.site_value[SV_BASE][1], 0.9 * 1300.0 / temp, 0.02);
}

TEST_F(AnalysisTest, ZeroDiscountRateGivesFiniteValues) {
    s.es().discount_rate = 0.0f;
    s.es().annual_cost = 10.0f;
    CalcEconomicAnalysis(&s.rec(), 0);
    const EconomicResults& o = *s.rec().economic_results;
    for (int k = 0; k < ECON_SV_SERIES; ++k) {
        EXPECT_TRUE(std::isfinite(o.site_value[k][1])) << k;
    }
    EXPECT_TRUE(std::isfinite(o.npv[1]));
    // Without discounting the net present value is the plain sum of the flows.
    EXPECT_NEAR(o.npv[1], 7850.0 - B - 300.0 - 10.0 * 50.0, 0.5);
}

TEST_F(AnalysisTest, BrushingChargesTheChosenMethodAfterTheDelay) {
    s.in().delay = 2.0f;
    s.es().brush_flag = 1;
    s.es().brush_age = 5.0f;
    s.es().man_brush_cost = 10.0f;
    s.es().chem_brush_cost = 20.0f;
    s.es().chema_brush_cost = 30.0f;
    s.es().brush_method = 2;
    s.SetRow(0, 6.0f, 0.0f);  // younger than 5 + 2: no brushing yet
    CalcEconomicAnalysis(&s.rec(), 0);
    const EconomicResults& o = *s.rec().economic_results;
    const double h = 13000.0 - 5150.0;
    EXPECT_NEAR(o.npv[1], h / P(r, 50) - B - 300.0 / P(r, 15) - 30.0 / P(r, 7), 0.01);
    EXPECT_NEAR(o.npv[0], -150.0 / P(r, 6) - B - 300.0 / P(r, 15), 0.01);
}

TEST_F(AnalysisTest, LumberStandIsMilled) {
    s.es().use_lumber = 1;
    s.es().mill_method = 2;
    s.es().mill_constant_cost = 150.0f;
    s.SetRow(1, 50.0f, 200.0f, 400.0f, 0.0f, 20000.0f);
    s.SetLumber(0, 1, 1, 20000.0f);             // 2x4 board feet
    s.es().lumber_prices[0].price[0] = 500.0f;  // $ per thousand board feet
    CalcEconomicAnalysis(&s.rec(), 0);
    const EconomicResults& o = *s.rec().economic_results;
    EXPECT_FLOAT_EQ(o.milling_cost[1], 3000.0f);  // 20 MBF x 150
    EXPECT_FLOAT_EQ(o.revenue[1], 10000.0f);
}

TEST_F(AnalysisTest, CommercialThinningRowComesFirstAndFeedsTheOthers) {
    s.in().CTHt = 10.0f;
    s.in().CTrt = 500.0f;
    s.in().ct_age = 25.0f;
    s.es().t2tct_type = 1;  // adjustment = multiplier x t2t - t2t = 0
    s.es().t2tct_multiplier = 1.0f;
    s.SetRow(2, 25.0f, 50.0f, 100.0f);  // the removal row after the two rows
    s.SetLog(0, 2, 2, 50.0f);
    CalcEconomicAnalysis(&s.rec(), 0);
    const EconomicResults& o = *s.rec().economic_results;
    // Thinning: revenue 2500; cost 20 x 50 + 5 x 50 + all the development.
    EXPECT_FLOAT_EQ(o.revenue[2], 2500.0f);
    EXPECT_FLOAT_EQ(o.harvest_cost[2], 1350.0f / 50.0f);
    EXPECT_FLOAT_EQ(o.npv[2], 0.0f);
    EXPECT_FLOAT_EQ(o.site_value[SV_BASE][2], 0.0f);
    // The final harvest pays no development (all charged to the thinning).
    const double h = 13000.0 - 5050.0;
    const double t = 2500.0 - 1350.0;
    EXPECT_FLOAT_EQ(o.harvest_cost[1], 5050.0f / 200.0f);
    EXPECT_NEAR(o.npv[1], h / P(r, 50) - B - 300.0 / P(r, 15) + t / P(r, 25), 0.01);
    // A revenue change moves the thinning's revenue too.
    const double temp = P(r, 50) - 1.0;
    EXPECT_NEAR(o.site_value[SV_REVENUE_UP][1] - o.site_value[SV_BASE][1], 0.1 * (13000.0 + 2500.0 * P(r, 25)) / temp,
                0.05);
}

TEST_F(AnalysisTest, OverflowedThinningHasNoRow) {
    s.in().CTHt = 10.0f;
    s.rec().ct_height_overflow = 1;
    s.rec().economic_results->revenue[2] = -7.0f;
    CalcEconomicAnalysis(&s.rec(), 0);
    EXPECT_FLOAT_EQ(s.rec().economic_results->revenue[2], -7.0f);
}

TEST_F(AnalysisTest, BaseAgeBeyondTheTable) {
    // The commercial-thinning age as base age: warned, base_age kept.
    s.in().CTHt = 10.0f;
    s.rec().ct_height_overflow = 1;
    s.in().ct_age = 70.0f;
    s.es().use_pct_age = 2;
    s.es().base_age = 5.0f;
    CalcEconomicAnalysis(&s.rec(), 0);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.titles[0], "GROVA Warning");
    EXPECT_EQ(sink.texts[0], kBaseAgeWarningText);
    EXPECT_FLOAT_EQ(+s.es().base_age, 5.0f);
    // The labour model of the same run does not repeat the box.
    CalcJobsTables(&s.rec());
    EXPECT_EQ(sink.texts.size(), 1u);
    // The user's own base age is lowered to the last row's age.
    BeginEconomicsRun();
    s.es().use_pct_age = 0;
    s.es().base_age = 90.0f;
    CalcEconomicAnalysis(&s.rec(), 0);
    EXPECT_EQ(sink.texts.size(), 2u);
    EXPECT_FLOAT_EQ(+s.es().base_age, 50.0f);
    // With the base age at 50, row 0 (age 20) lies before it: nothing is valued.
    EXPECT_FLOAT_EQ(s.rec().economic_results->npv[0], 0.0f);
}

// The table shown ends at row 1 (age 50); the run built rows 2 and 3
// (ages 80 and 110) past its "To". The base age is held to the table shown,
// but in the run driver's yearly pass (made for the summaries over the
// table's reach) to the last row computed; the labour model judges it
// alike. Lowered to 50, row 1 is worth its net harvest revenue, 13000 -
// 5150 (every cost before the base age is spent).
TEST_F(AnalysisTest, BaseAgeIsHeldToTheTableShown) {
    s.SetRow(2, 80.0f, 300.0f, 600.0f);
    s.SetRow(3, 110.0f, 0.0f);
    s.rec().num_rows = 2;
    s.rec().ct_row = 4;
    struct Case {
        bool summaryPass;
        int usePctAge;
        float chosen;  // base_age, or pct_age with usePctAge 1
        float used;    // the base age the analysis values from
        float stored;  // base_age afterwards
        bool warned;
    };
    const Case cases[] = {
        {false, 0, 90.0f, 50.0f, 50.0f, true},  {false, 0, 50.0f, 50.0f, 50.0f, false},
        {false, 0, 30.0f, 30.0f, 30.0f, false}, {false, 1, 80.0f, 50.0f, 3.0f, true},
        {true, 0, 90.0f, 90.0f, 90.0f, false},  {true, 0, 150.0f, 110.0f, 110.0f, true},
    };
    for (const Case& c : cases) {
        for (bool labour : {false, true}) {
            const std::string at = std::string(c.summaryPass ? "summary pass, " : "") +
                                   (labour ? "labour, " : "analysis, ") + std::to_string(c.chosen);
            BeginEconomicsRun();
            sink.texts.clear();
            s.es().use_pct_age = static_cast<int16_t>(c.usePctAge);
            s.es().base_age = c.usePctAge == 1 ? 3.0f : c.chosen;
            s.es().pct_age = c.usePctAge == 1 ? c.chosen : 15.0f;
            std::optional<EconomicsSummaryPass> pass;
            if (c.summaryPass) pass.emplace();
            EXPECT_FLOAT_EQ(PeekBaseAge(s.rec(), s.es()).base_age, c.used) << at;
            if (labour)
                CalcJobsTables(&s.rec());
            else
                CalcEconomicAnalysis(&s.rec(), 0);
            EXPECT_FLOAT_EQ(+s.es().base_age, c.stored) << at;
            EXPECT_EQ(sink.texts.size(), c.warned ? 1u : 0u) << at;
            if (!labour && c.usePctAge == 0 && c.used == 50.0f) {
                EXPECT_NEAR(s.rec().economic_results->npv[1], 13000.0 - 5150.0, 0.01) << at;
            }
        }
    }
}

TEST_F(AnalysisTest, EmptyTableLeavesResultsAndWarnsNothing) {
    s.SetRowCount(0);
    s.es().base_age = 90.0f;
    s.rec().economic_results->npv[0] = 123.0f;
    s.rec().jobs_results->series[0][0] = 321.0f;
    CalcEconomicAnalysis(&s.rec(), 0);
    CalcJobsTables(&s.rec());
    EXPECT_FLOAT_EQ(s.rec().economic_results->npv[0], 123.0f);
    EXPECT_FLOAT_EQ(s.rec().jobs_results->series[0][0], 321.0f);
    EXPECT_FLOAT_EQ(+s.es().base_age, 90.0f);
    EXPECT_TRUE(sink.texts.empty());
    const BaseAgeInfo info = PeekBaseAge(s.rec(), s.es());
    EXPECT_FALSE(info.lowered);
}

TEST_F(AnalysisTest, NaturalStandHasNoSeedCostAndStoredCountsAreHeld) {
    s.es().planted = 0;
    s.es().silv_costs[SILV_TREE_IMPROVEMENT] = 0.5f;
    const BaseAgeInfo info = PeekBaseAge(s.rec(), s.es());
    EXPECT_FLOAT_EQ(info.seed_cost, 0.0f);
    EXPECT_FLOAT_EQ(info.plant_cost, 0.0f);
    // Counts from a stored file beyond their arrays are held to them.
    s.es().num_species = 40;
    s.in().num_fert = 12;
    s.in().fert_status = 1;
    for (int i = 0; i < 5; ++i) s.es().silv_costs[SILV_FERT_COST + i] = 0.0f;
    CalcEconomicAnalysis(&s.rec(), 0);
    EXPECT_FLOAT_EQ(s.rec().economic_results->revenue[1], 13000.0f);
}

}  // namespace

namespace {

// A natural, fertilised stand of two species: each species' volumes meet
// its own price row, also after the species change places.
TEST(AnalysisSpecies, TwoSpeciesNaturalFertilised) {
    Stand s;
    s.SetSpecies({{"FDC", 60.0f}, {"CWC", 40.0f}});
    s.in().regen_type = 'N';
    SyncEconomicsSpecies(&s.rec(), true);
    EconomicSpecs& e = s.es();
    e.use_lumber = 0;
    e.discount_rate = 4.0f;
    e.inc_duration = 25.0f;
    e.planted = 0;
    e.plant_cost = 1000.0f;  // not charged: natural
    e.prep_cost = 200.0f;
    e.survey_cost = 50.0f;
    e.harvest_method = 4;
    e.t2t_coefs[4][0] = 0.0f;
    e.haul_cost = 0.0f;
    for (int j = 0; j < 2; ++j)
        for (int g = 0; g < 8; ++g) e.log_prices[j].price[g] = 0.0f;
    e.log_prices[0].price[2] = 50.0f;   // FDC, grade H
    e.log_prices[1].price[2] = 100.0f;  // CWC, grade H
    s.in().fert_status = 1;
    s.in().num_fert = 1;
    s.in().fert[0].Fert_Start = 20.0f;
    e.silv_costs[SILV_FERT_COST] = 150.0f;
    s.SetRow(0, 60.0f, 100.0f, 100.0f);
    s.SetLog(0, 0, 2, 60.0f);
    s.SetLog(1, 0, 2, 40.0f);
    s.SetRowCount(1);
    CalcEconomicAnalysis(&s.rec(), 0);
    const EconomicResults& o = *s.rec().economic_results;
    EXPECT_FLOAT_EQ(o.revenue[0], 60.0f * 50.0f + 40.0f * 100.0f);
    const double P60 = std::pow(1.04, 60.0), P20 = std::pow(1.04, 20.0);
    EXPECT_NEAR(o.npv[0], 7000.0 / P60 - 250.0 - 150.0 / P20, 0.01);

    // The species change places (and their tables with them).
    s.SetSpecies({{"CWC", 40.0f}, {"FDC", 60.0f}});
    SyncEconomicsSpecies(&s.rec(), false);
    s.SetLog(0, 0, 2, 40.0f);
    s.SetLog(1, 0, 2, 60.0f);
    CalcEconomicAnalysis(&s.rec(), 0);
    EXPECT_FLOAT_EQ(o.revenue[0], 7000.0f);
}

}  // namespace

namespace {

TEST_F(AnalysisTest, ThinningCostAdjustmentUsesTheStandAfterTheThinning) {
    s.in().CTHt = 10.0f;
    s.SetRow(2, 25.0f, 50.0f, 100.0f);
    s.rec().ct_merch_volume = 150.0f;
    EconomicSpecs& e = s.es();
    e.t2tct_type = 0;
    e.t2tct_constant = 6.14f;
    e.t2tct_volrem = 5.46f;
    e.t2tct_vpt = 1.0f;
    // 6.14 - 5.46 x 50 / (150 + 50) + 1.0 / (50 / 100)
    EXPECT_NEAR(CommercialThinningCostAdjustment(&s.rec(), &e, &s.geo()), 6.775, 1e-5);
    s.rec().ct_height_overflow = 1;
    EXPECT_FLOAT_EQ(CommercialThinningCostAdjustment(&s.rec(), &e, &s.geo()), 0.0f);
}

TEST_F(AnalysisTest, LowerRateVariantIsFlooredAboveZero) {
    s.es().discount_rate = 0.5f;  // one point down would be negative
    CalcEconomicAnalysis(&s.rec(), 0);
    const EconomicResults& o = *s.rec().economic_results;
    EXPECT_TRUE(std::isfinite(o.site_value[SV_DISCOUNT_DOWN][1]));
    EXPECT_GT(o.site_value[SV_DISCOUNT_DOWN][1], o.site_value[SV_BASE][1]);
}

TEST_F(AnalysisTest, PctAgeBeyondTheTableKeepsBaseAge) {
    SetEconomicsWarningSink(&sink);
    s.es().use_pct_age = 1;
    s.es().pct_age = 80.0f;
    s.es().base_age = 3.0f;
    const BaseAgeInfo peek = PeekBaseAge(s.rec(), s.es());
    EXPECT_TRUE(peek.lowered);
    EXPECT_FLOAT_EQ(peek.base_age, 50.0f);
    EXPECT_TRUE(sink.texts.empty());
    CalcJobsTables(&s.rec());
    EXPECT_EQ(sink.texts.size(), 1u);
    EXPECT_FLOAT_EQ(+s.es().base_age, 3.0f);
}

// The engine writes +814 and +822..853 of the economics block on every run;
// nothing after the run may change them.
TEST_F(AnalysisTest, EngineWrittenBytesSurviveTheAfterRunSequence) {
    for (int sp = 0; sp < 8; ++sp) set_econ_species_pct_age(s.es(), sp, 11.0f + sp);
    set_econ_dbhg_before_pct(s.es(), 7.5f);
    unsigned char before[40];
    std::memcpy(before, reinterpret_cast<const unsigned char*>(&s.es()) + 814, sizeof(before));
    UpdateHarvestInputsFromTable(&s.rec());
    SyncEconomicsSpecies(&s.rec(), true);
    CalcEconomicAnalysis(&s.rec(), 0);
    CalcJobsTables(&s.rec());
    std::ostringstream report;
    WriteEconomicSpecifications(report, &s.rec(), "\r\n", true);
    EXPECT_EQ(std::memcmp(before, reinterpret_cast<const unsigned char*>(&s.es()) + 814, 4), 0);
    EXPECT_EQ(std::memcmp(before + 8, reinterpret_cast<const unsigned char*>(&s.es()) + 822, 32), 0);
}

}  // namespace
