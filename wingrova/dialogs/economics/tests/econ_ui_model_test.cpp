// The economics dialogs' arithmetic: summaries in both unit systems (each
// addend converted and rounded on its own), market summaries, the price
// editors' rows and conversions, the base-year choice, haul, road and
// milling figures, and the working-copy rule. Expected values are worked
// by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "econ_fixture.h"
#include "econ_ui_model.h"
#include "unaligned.h"

namespace {

// The one flag picks the unit system: with it set the summaries below read /ha and /m3, without it
// /a and /ft3.
constexpr EconUnits kMetric{true};
constexpr EconUnits kImperial{false};

class EconUiModel : public ::testing::Test {
protected:
    // Two species with equal 50 % shares. The market summaries weight the first species' prices by
    // this share, so a log price of 100 shows as $50.00.
    void SetUp() override {
        s.SetSpecies({{"FDC", 60.0f}, {"SW", 40.0f}});
        EconomicSpecs& es = s.es();
        es.num_species = 2;
        es.species_comp[0] = 50.0f;
        es.species_comp[1] = 50.0f;
    }
    econtest::Stand s;
};

// Every silviculture addend: prep 100, survey 50, PCT 300, planting 1000,
// improved seed 0.03 x 1200, chemical brushing 250, two fertiliser
// applications 100 and 200 (a third slot holds 999 and is not applied),
// other treatment 10.
void FillSilviculture(econtest::Stand& s) {
    EconomicSpecs& es = s.es();
    es.prep_cost = 100;
    es.survey_cost = 50;
    // Thinning must be set for the PCT cost to count, just as planted gates planting and seed and
    // brush_flag gates brushing.
    es.thinning = 1;
    es.pct_cost = 300;
    es.planted = 1;
    es.plant_cost = 1000;
    es.silv_costs[SILV_TREE_IMPROVEMENT] = 0.03f;
    s.in().Est = 1200;
    es.brush_flag = 1;
    es.brush_method = 1;
    // While brush_method is 1 the chemical cost is the one counted, so this 7000 stays out of the
    // total until the test switches the method to 0.
    es.man_brush_cost = 7000;
    es.chem_brush_cost = 250;
    s.in().fert_status = 1;
    s.in().num_fert = 2;
    es.silv_costs[SILV_FERT_COST] = 100;
    es.silv_costs[SILV_FERT_COST + 1] = 200;
    es.silv_costs[SILV_FERT_COST + 2] = 999;
    es.other_treat_cost = 10;
}

TEST_F(EconUiModel, SilvicultureTotalRoundsEachConvertedAddend) {
    FillSilviculture(s);
    // 100 + 50 + 300 + 1000 + 36 + 250 + 100 + 200 + 10 = 2046, with the seed addend worked as
    // 0.03 x 1200 = 36.
    EXPECT_EQ(SilvicultureSummary(s.es(), s.in(), kMetric), "$ 2046 /ha");
    // 40 + 20 + 121 + 405 + 15 + 101 + 40 + 81 + 4; the sum converted once
    // would round to 828.
    EXPECT_EQ(SilvicultureSummary(s.es(), s.in(), kImperial), "$ 827 /a");
    // Without fertilisation the slots do not count; without planting
    // neither planting nor seed.
    s.in().fert_status = 0;
    s.es().planted = 0;
    // The 300 is the two fertiliser slots (100 + 200). The 1036 is planting 1000 plus seed 36.
    EXPECT_EQ(SilvicultureTotal(s.es(), s.in(), kMetric), 2046 - 300 - 1036);
    s.es().brush_method = 0;
    // Method 0 swaps the chemical 250 for the manual 7000.
    EXPECT_EQ(SilvicultureTotal(s.es(), s.in(), kMetric), 2046 - 300 - 1036 - 250 + 7000);
}

TEST_F(EconUiModel, OneLineSummaries) {
    EconomicSpecs& es = s.es();
    es.discount_rate = 4.0f;
    es.price_increase = 0.01f;
    es.cost_increase = 0.005f;
    es.inc_duration = 25;
    es.base_age = 60;
    // The increases are stored as fractions and shown as percentages (0.01 reads 1.0%). ABY is
    // base_age while use_pct_age is 0.
    EXPECT_EQ(DiscountSummary(es, s.in()),
              "Discount:4.0%  Price Inc.:1.0%  Cost Inc.:0.5%  Duration:25 yrs  ABY:60 yrs");
    es.use_range = 1;
    es.use_lumber = 1;
    es.use_pct_age = 2;
    s.in().ct_age = 35;
    // use_range replaces the price-increase figure with a text naming the market, here lumber.
    // use_pct_age 2 takes ABY from the CT age, 35.
    EXPECT_EQ(DiscountSummary(es, s.in()),
              "Discount:4.0%  Lumb Price Inc.  Cost Inc.:0.5%  Duration:25 yrs  ABY:35 yrs");
    es.use_lumber = 0;
    EXPECT_NE(DiscountSummary(es, s.in()).find("  Log Price Inc.  "), std::string::npos);
    // Each figure as stored: a rate of 4.05 % is not the 4.1 % a fixed tenth
    // would show; increases of 1.25 % and 0.875 % (fractions 0.0125 and
    // 0.00875) and a duration of 25.5 years likewise.
    es.use_range = 0;
    es.discount_rate = 4.05f;
    es.price_increase = 0.0125f;
    es.cost_increase = 0.00875f;
    es.inc_duration = 25.5f;
    EXPECT_EQ(DiscountSummary(es, s.in()),
              "Discount:4.05%  Price Inc.:1.25%  Cost Inc.:0.875%  Duration:25.5 yrs  ABY:35 yrs");

    es.t2t_cost = 35.32f;
    es.haul_cost = 7.064f;
    EXPECT_EQ(TreeToTruckSummary(es, kMetric), "$ 35.32 /m3");
    // 35.32 $/m3 over 35.32 ft3 per m3 gives $1.00; the haul 7.064 gives 0.20 the same way.
    EXPECT_EQ(TreeToTruckSummary(es, kImperial), "$ 1.00 /ft3");
    EXPECT_EQ(HaulSummary(es, kImperial), "$ 0.20 /ft3");
    es.devel_cost = 2471;
    // 2471 $/ha over 2.471 acres per hectare gives 1000 $/a.
    EXPECT_EQ(RoadSummary(es, kImperial), "$ 1000 /a");
    es.mill_cost = 211.6f;
    es.use_lumber = 0;
    // Without lumber no milling applies, so the text is a bare $0 whatever mill_cost holds.
    EXPECT_EQ(MillingSummary(es), "$0 /MBF");
    es.use_lumber = 1;
    // 211.6 is rounded to whole dollars.
    EXPECT_EQ(MillingSummary(es), "$ 212 /MBF");
    es.include_tax = 1;
    EXPECT_EQ(FinanceSummary(es), "With Tax");
    es.include_tax = 0;
    EXPECT_EQ(FinanceSummary(es), "Without Tax");
}

TEST_F(EconUiModel, OtherSummaryUsesTheSampleRowVolumeAndCentRounding) {
    // Each row is given an age and a volume; lrf_row below picks the row whose volume, here 300,
    // scales the per-unit harvest cost.
    s.SetRow(0, 40, 100);
    s.SetRow(1, 80, 300);
    s.SetRowCount(2);
    EconomicSpecs& es = s.es();
    es.other_cost = 500;
    es.annual_cost = 20;
    es.other_harvest_cost = 1.234f;  // 1.23 x 300 = 369
    es.lrf_row = 1;
    EXPECT_EQ(OtherSummary(es, s.rec(), kMetric), "$ 889 /ha");
    // 202 + 8 + 149 (369 / 2.471 = 149.3).
    EXPECT_EQ(OtherSummary(es, s.rec(), kImperial), "$ 359 /a");
    es.lrf_row = 7;  // beyond the rows: no volume
    // 500 + 20, the harvest addend dropping out.
    EXPECT_EQ(OtherSummary(es, s.rec(), kMetric), "$ 520 /ha");
}

TEST_F(EconUiModel, MarketSummaries) {
    EconomicSpecs& es = s.es();
    float lumber[5] = {300, 310, 320, 330, 25};
    std::memcpy(es.lumber_prices[0].price, lumber, sizeof(lumber));
    float logs[8] = {1, 2, 100, 80, 60, 50, 40, 30};
    std::memcpy(es.log_prices[0].price, logs, sizeof(logs));
    // The long form shows the first two sizes and the chips price, each with its own unit. The
    // short form drops the label and the chips.
    EXPECT_EQ(LumberMarketSummary(es, s.in(), SummaryForm::Long),
              "Lumber:  2x4: $300.00  2x6: $310.00 /MBF ...  chips: $25.00 /BDU");
    EXPECT_EQ(LumberMarketSummary(es, s.in(), SummaryForm::Short), "2x4: $300.00  2x6: $310.00 /MBF");
    // Log prices weighted by the first species' share (50 %).
    EXPECT_EQ(LogMarketSummary(es, s.in(), kMetric, SummaryForm::Long),
              "Log:  H: $50.00  I: $40.00  ...  X: $20.00  Y: $15.00 /m3");
    // 50 / 35.315 = 1.42 and 30 / 35.315 = 0.85 per cubic foot, which the text says.
    EXPECT_EQ(LogMarketSummary(es, s.in(), kImperial, SummaryForm::Short), "H: $1.42  J: $0.85 /ft3");
    // 80 x 0.5 = 40 gives 1.13, 40 x 0.5 = 20 gives 0.57 and 30 x 0.5 = 15 gives 0.42 per cubic
    // foot.
    EXPECT_EQ(LogMarketSummary(es, s.in(), kImperial, SummaryForm::Long),
              "Log:  H: $1.42  I: $1.13  ...  X: $0.57  Y: $0.42 /ft3");
    // Under this species code the lumber sizes and log labels change; the log labels become size
    // classes, given in other units in the imperial text.
    econtest::SetCode(s.in().species[0], "DR");
    EXPECT_EQ(LumberMarketSummary(es, s.in(), SummaryForm::Short), "1x4: $300.00  1x6: $310.00 /MBF");
    EXPECT_EQ(LogMarketSummary(es, s.in(), kMetric, SummaryForm::Long),
              "Log:  Pulp: $50.00  14-19: $40.00  ...  29-44.5: $20.00  44.5+: $15.00 /m3");
    EXPECT_EQ(LogMarketSummary(es, s.in(), kImperial, SummaryForm::Short), "Pulp: $1.42  7.5-9.5: $0.85 /ft3");
    es.use_lumber = 1;
    // With use_lumber set, the combined summary is the long lumber one.
    EXPECT_EQ(MarketSummary(es, s.in(), kMetric), "Lumber:  1x4: $300.00  1x6: $310.00 /MBF ...  chips: $25.00 /BDU");
}

TEST_F(EconUiModel, PriceEditorKeepsEditsPerSpeciesAndCommitsAllRows) {
    EconomicSpecs& es = s.es();
    es.price_species = 1;
    es.lumber_prices[0].price[0] = 300;
    es.lumber_prices[1].price[0] = 280;
    // The editor opens on the row named by price_species.
    PriceEditorModel m(es, s.in(), PriceTable::LumberPrices, kMetric);
    EXPECT_EQ(m.current(), 1);
    EXPECT_EQ(m.fieldCount(), 5);
    EXPECT_EQ(m.fieldLabel(0), "2 x 4");
    EXPECT_EQ(m.after(4), "/BDU");
    EXPECT_EQ(m.fieldSpec(4).max, 250.0);
    // Field texts carry two decimals.
    auto t = m.FieldTexts();
    EXPECT_EQ(t[0], "280.00");
    t[0] = "299.5";
    // Select stores the texts into the row being left (row 1) before loading row 0. Without
    // passing them, the 299.5 edit would be lost.
    m.Select(0, t);
    EXPECT_EQ(m.FieldTexts()[0], "300.00");
    m.Select(1, m.FieldTexts());
    EXPECT_EQ(m.FieldTexts()[0], "299.50");
    EXPECT_EQ(records::ValueOf(es.lumber_prices[1].price[0]), 280.0f);  // not before Commit
    // Commit writes every row's held edits into the specs and keeps the current row as
    // price_species.
    m.Commit(m.FieldTexts());
    EXPECT_EQ(records::ValueOf(es.lumber_prices[1].price[0]), 299.5f);
    EXPECT_EQ(records::ValueOf(es.price_species), 1);
}

TEST_F(EconUiModel, PriceEditorUseDefaultResetsTheCurrentRowAndReloadsTheRest) {
    EconomicSpecs& es = s.es();
    es.price_species = 0;
    for (int i = 0; i < 2; ++i) es.log_prices[i].price[2] = 1.0f;
    PriceEditorModel m(es, s.in(), PriceTable::LogPrices, kMetric);
    auto t = m.FieldTexts();
    // These texts belong to row 0, the row being left, so row 1 still reads 1.0 after the switch.
    m.Select(1, {"77"});
    // Field 0 of the log editor is grade slot 2 of the stored prices.
    EXPECT_EQ(m.value(1, 0), 1.0f);
    m.Select(0, m.FieldTexts());
    EXPECT_EQ(m.value(1, 0), 1.0f);
    t = m.FieldTexts();
    t[0] = "5";
    m.Select(1, t);  // row 0 edited to 5, row 1 current
    // Unlike edits, the default reaches the specs at once. Every other row is reloaded from the
    // specs, so the 5 held for row 0 is dropped.
    m.UseDefault();  // row 1 defaulted in the copy; row 0 back to the copy's 1
    EXPECT_EQ(m.value(0, 0), 1.0f);
    EXPECT_EQ(records::ValueOf(es.log_prices[1].price[2]), 179.0f);  // SW, grade H
    EXPECT_EQ(m.value(1, 0), 179.0f);
}

TEST_F(EconUiModel, ImperialLogPricesDriftAsShown) {
    EconomicSpecs& es = s.es();
    es.log_prices[0].price[2] = 500.0f;
    // 500 $/m3 shows as 14.16 per cubic foot. Committing that rounded text multiplies back by
    // 35.32, giving 14.16 x 35.32 = 500.1312.
    PriceEditorModel m(es, s.in(), PriceTable::LogPrices, kImperial);
    EXPECT_EQ(m.after(0), "/ft");
    EXPECT_EQ(m.fieldSpec(0).max, 28.0);
    EXPECT_EQ(m.FieldTexts()[0], "14.16");
    m.Commit(m.FieldTexts());
    EXPECT_NEAR(es.log_prices[0].price[2], 500.1312, 1e-3);
}

TEST_F(EconUiModel, PriceIncreaseCommitFindsTheRange) {
    EconomicSpecs& es = s.es();
    es.use_lumber = 1;
    // Increase fields take no dollar sign before and a percent sign after.
    PriceEditorModel m(es, s.in(), PriceTable::LumberIncreases, kMetric);
    EXPECT_EQ(m.after(2), "%");
    EXPECT_EQ(m.before(2), "");
    // The range is the lowest and the highest of all five entries: -1.5 and 2.5, not the first and
    // last.
    m.Commit({"-1.5", "0.5", "2.5", "1", "0"});
    EXPECT_EQ(records::ValueOf(es.min_increase), -1.5f);
    EXPECT_EQ(records::ValueOf(es.max_increase), 2.5f);
    econtest::SetCode(s.in().species[0], "AT");
    PriceEditorModel logs(es, s.in(), PriceTable::LogPrices, kImperial);
    // This species code gives the imperial log editor size labels in inches.
    EXPECT_EQ(logs.heading(), "Grade / Size (in.)");
    EXPECT_EQ(logs.fieldLabel(5), "17.5+");
}

TEST_F(EconUiModel, BaseYearChoiceFallsBackWithoutTheTreatment) {
    EconomicSpecs& es = s.es();
    es.pct_age = 15;
    s.in().ct_age = 40;
    struct Case {
        float trt, ctrt;
        int use, expect;
        bool pct, ct;
    } cases[] = {{0, 0, 1, 0, false, false},  {0, 0, 2, 0, false, false}, {900, 0, 1, 1, true, false},
                 {900, 0, 2, 0, true, false}, {0, 30, 2, 2, false, true}, {0, 30, 1, 0, false, true}};
    for (const Case& c : cases) {
        s.in().Trt = c.trt;
        s.in().CTrt = c.ctrt;
        es.use_pct_age = static_cast<int16_t>(c.use);
        const BaseYearRadios r = BaseYearChoice(es, s.in());
        EXPECT_EQ(r.usePctAge, c.expect) << c.trt << " " << c.ctrt << " " << c.use;
        EXPECT_EQ(r.pctEnabled, c.pct);
        EXPECT_EQ(r.ctEnabled, c.ct);
        EXPECT_EQ(r.pctCaption, c.pct ? "At PCT Age (15 years)" : "At PCT Age");
        // A caption names the age only when its radio is enabled.
        EXPECT_EQ(r.ctCaption, c.ct ? "At CT Age (40 years)" : "At CT Age");
    }
}

TEST_F(EconUiModel, LastRowAgeIsZeroWithoutRows) {
    EXPECT_EQ(LastRowAge(s.rec()), 0);
    s.SetRow(0, 10, 0);
    s.SetRow(1, 20, 0);
    s.SetRowCount(2);
    EXPECT_EQ(LastRowAge(s.rec()), 20);
    // Rows built past the table's "To" (to the table's reach) are not
    // shown: the base age goes at most to the last row shown.
    s.SetRow(2, 30, 0);
    s.SetRow(3, 40, 0);
    // The row count stays 2, so rows 2 and 3 are not shown and the last age stays 20.
    s.rec().ct_row = 4;
    EXPECT_EQ(LastRowAge(s.rec()), 20);
}

TEST_F(EconUiModel, HaulFigures) {
    SiteGeography geo{5, 0, 0, 0};
    HaulState st;
    st.method = 2;
    // Method 2 takes the entered figure as is. In imperial it is converted per m3: 0.5 x 35.32 =
    // 17.66.
    EXPECT_DOUBLE_EQ(HaulFigure(st, geo, 0, 0, 12.5, kMetric), 12.5);
    EXPECT_NEAR(HaulFigure(st, geo, 0, 0, 0.5, kImperial), 17.66, 1e-9);
    EXPECT_EQ(HaulFigureText(17.66, kImperial), "$0.50");
    // Stored as the cents shown: 10.004 $/m3 shows $10.00.
    EXPECT_FLOAT_EQ(HaulStoredCost(10.004, kMetric), 10.0f);
    // 10 $/m3 is 0.2831 $/ft3, rounded to the shown 0.28 and then stored as 0.28 x 35.32.
    EXPECT_FLOAT_EQ(HaulStoredCost(10.0, kImperial), static_cast<float>(0.28 * 35.32));
    // The coastal equation reads the distance in km: 60 mi is 100 km.
    st.method = 0;
    st.coastalTowing = false;
    EXPECT_NEAR(HaulFigure(st, geo, 60, 0, 0, kImperial), HaulCostEstimate(0, 100.0f, 0.0f, 0, 1, 0.0f, 0.0f), 1e-4);
    // Choosing coastal towing clears interior towing.
    SetHaulTowing(st, true);
    EXPECT_TRUE(st.coastalTowing);
    EXPECT_FALSE(st.interiorTowing);
}

TEST_F(EconUiModel, RoadShares) {
    EconomicSpecs& es = s.es();
    es.devel_cost = 2000;
    es.ctdevel_percent = 0.25f;
    // With a thinning the share is 2000 x 0.25 = 500 and the final harvest takes the remaining
    // 1500. Without one everything goes to the final harvest.
    RoadShares r = RoadSharesOf(es, true, kMetric);
    EXPECT_DOUBLE_EQ(r.thinning, 500);
    EXPECT_DOUBLE_EQ(r.final, 1500);
    r = RoadSharesOf(es, false, kMetric);
    EXPECT_DOUBLE_EQ(r.thinning, 0);
    EXPECT_DOUBLE_EQ(r.final, 2000);
    // 1000 $/a x 2.471 = 2471 $/ha. Without a thinning the stored percentage is left alone.
    StoreRoadShares(es, false, 0, 1000, kImperial);
    EXPECT_FLOAT_EQ(es.devel_cost, 2471.0f);
    EXPECT_FLOAT_EQ(es.ctdevel_percent, 0.25f);  // kept without a thinning
    StoreRoadShares(es, true, 0, 1000, kMetric);
    EXPECT_FLOAT_EQ(es.ctdevel_percent, 0.0f);
    // The cost is the sum 300 + 900 = 1200, and the share is 300 / 1200 = 0.25.
    StoreRoadShares(es, true, 300, 900, kMetric);
    EXPECT_FLOAT_EQ(es.devel_cost, 1200.0f);
    EXPECT_FLOAT_EQ(es.ctdevel_percent, 0.25f);
}

TEST_F(EconUiModel, MillingTotalAndLabel) {
    EconomicSpecs& es = s.es();
    DefaultMilling(&es);
    es.lrf = 250;
    const float plain = MillingTotal(es, 1, 8.85, false, 75, 150);
    const float added = MillingTotal(es, 1, 8.85, true, 75, 150);
    // The two calls differ only in the flag, and setting it raises the total by exactly the 75
    // passed.
    EXPECT_NEAR(added - plain, 75.0f, 1e-3);
    s.SetRow(0, 40, 0);
    s.SetRow(1, 80, 0);
    s.SetRowCount(2);
    es.lrf_row = 1;
    // The label takes the age of the row at lrf_row, here 80.
    EXPECT_EQ(MillingAgeLabel(es, s.rec()), "/MBF (at sample age 80)");
}

TEST_F(EconUiModel, CopiesComeBackOnlyOnOk) {
    EconomicSpecs& es = s.es();
    SiteGeography& geo = s.geo();
    es.discount_rate = 4;
    geo.region = 2;
    const EconomicSpecs before = es;
    // Cancel two levels down and at the top: nothing changes.
    int r = RunOnCopies(es, &geo, true, [](EconomicSpecs& e, SiteGeography& g) {
        e.discount_rate = 9;
        g.region = 5;
        RunOnCopies(e, &g, true, [](EconomicSpecs& e2, SiteGeography&) {
            e2.mill_cost = 1;
            return 1;
        });
        // The inner OK reached the outer copy, though the outer cancel later discards it.
        EXPECT_EQ(records::ValueOf(e.mill_cost), 1.0f);
        return 2;
    });
    EXPECT_EQ(r, 2);
    // A byte comparison, so even a field the callback did not touch must be unchanged.
    EXPECT_EQ(std::memcmp(&before, &es, sizeof(EconomicSpecs)), 0);
    EXPECT_EQ(records::ValueOf(geo.region), 2);
    // OK without keeping the geography.
    RunOnCopies(es, &geo, false, [](EconomicSpecs& e, SiteGeography& g) {
        e.discount_rate = 9;
        g.region = 5;
        return 1;
    });
    EXPECT_EQ(records::ValueOf(es.discount_rate), 9.0f);
    EXPECT_EQ(records::ValueOf(geo.region), 2);
}

}  // namespace
