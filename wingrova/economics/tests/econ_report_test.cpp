// The economic specifications report against hand-made text.
#include <cstring>
#include <sstream>

#include <gtest/gtest.h>

#include "econ_fixture.h"

using namespace econtest;

namespace {

// A full line: at most 101 characters padded to 102.
std::string F(const std::string& s) {
    // Cuts, then pads, so every expected full-width line is exactly 102 characters plus the
    // newline; a 79-character heading gets 23 spaces.
    std::string t = s.substr(0, 101);
    t.resize(102, ' ');
    return t + "\n";
}

// A two-column line: each cell at most 48 characters padded to 49.
std::string T(const std::string& l, const std::string& r) {
    // An empty left cell still takes 49 spaces, so right-column text always starts at the 50th
    // character.
    std::string a = l.substr(0, 48), b = r.substr(0, 48);
    a.resize(49, ' ');
    b.resize(49, ' ');
    return a + b + "\n";
}

class ReportTest : public ::testing::Test {
protected:
    // Ten rows at ages 10 to 100 give the report a table to read ages from; the costs are chosen
    // so every total in the expected text can be added by hand.
    void SetUp() override {
        s.SetSpecies({{"FDC", 100.0f}});
        for (int r = 0; r < 10; ++r) s.SetRow(r, 10.0f * (r + 1), 30.0f * r);
        s.SetRowCount(10);
        InRcd& in = s.in();
        in.Est = 1000.0f;
        // The delay shifts the fertiliser ages in the report: starts 20 and 30 appear as ages 22
        // and 32.
        in.delay = 2.0f;
        in.fert_status = 1;
        in.num_fert = 2;
        in.fert[0].Fert_Start = 20.0f;
        in.fert[1].Fert_Start = 30.0f;
        EconomicSpecs& e = s.es();
        e.num_species = 1;
        e.discount_rate = 4.0f;
        e.price_increase = 0.01f;
        e.inc_duration = 25.0f;
        e.survey_cost = 50.0f;
        e.prep_cost = 200.0f;
        e.planted = 1;
        e.plant_cost = 1000.0f;
        // With Est 1000 this adds 0.1 × 1000 = 100 $/ha to the 1000 planting cost, giving the
        // Planting line of 1100 and its "includes $100/ha" line.
        e.silv_costs[SILV_TREE_IMPROVEMENT] = 0.1f;  // per seedling, 1000 seedlings
        e.brush_flag = 1;
        e.brush_method = 0;
        e.brush_age = 5.0f;
        e.man_brush_cost = 300.0f;
        e.thinning = 1;
        e.thin_to = 2000.0f;
        e.pct_cost = 400.0f;
        e.pct_age = 15.0f;
        e.silv_costs[SILV_FERT_COST] = 250.0f;
        e.silv_costs[SILV_FERT_COST + 1] = 260.0f;
        e.other_treat_cost = 100.0f;
        e.other_treat_age = 40.0f;
        // This name is printed as the "(Fence)" line under Other Treatments.
        EXPECT_EQ(SetOtherTreatmentName(e, appkit::cp1252FromFile("Fence")), "");
        e.hcost_method = 1;
        e.on_highway = 1;
        e.haul_cost = 3.53f;
        e.haul_time = 3.0f;
        e.devel_cost = 1000.0f;
        e.ctdevel_percent = 1.0f;
        e.harvest_method = 0;
        e.dist_ss = 100.0f;
        e.mill_method = 1;
        e.mill_cap_cost = 8.85f;
        e.other_cost = 500.0f;
        e.use_lumber = 1;
        // Indices 0 to 4 are printed as 2x4, 2x6, 2x8, 2x10 and Chips in the lumber price line.
        const float prices[5] = {522.0f, 529.0f, 527.0f, 627.0f, 110.0f};
        for (int k = 0; k < 5; ++k) e.lumber_prices[0].price[k] = prices[k];
    }
    std::string Report(bool metric) {
        std::ostringstream out;
        // "\n" is the line end; metric chooses per hectare and per m3, otherwise per acre and per
        // ft3.
        WriteEconomicSpecifications(out, &s.rec(), "\n", metric);
        return out.str();
    }
    Stand s;
};

TEST_F(ReportTest, MetricText) {
    // Totals traced: regeneration 50 + 200 + 1100 + 300 = 1650, treatments 400 + 250 + 260 + 100 =
    // 1010, silviculture 1650 + 1010 = 2660. Final Harvest 1000 is devel_cost, and the PCT line
    // shows thin_to as 2000 trees.
    const std::string expected =
        "\n" + F("ECONOMIC SPECIFICATIONS (All revenues and costs are in constant 2001 dollars)") + F("DISCOUNTING") +
        T(" Discount Rate: 4.0%", "Real Price Increase: 1.0%") +
        T(" Analysis Base Age: 0 years", "Real Cost Increase: 0.0%") + T("", "Real Increase Duration: 25 years") +
        "\n" + F("SILVICULTURE COSTS (Total: $2660.00/ha)") +
        T(" Survey: $50.00/ha", "PCT (remove 2000 trees at age 15): $400.00/ha") +
        T(" Site Preparation: $200.00/ha", "Fertilization #1 (age 22): $250.00/ha") +
        T(" Planting: $1100.00/ha", "Fertilization #2 (age 32): $260.00/ha") +
        T("  (includes $100/ha for improved seed)", "Other Treatments (at age 40) $100.00/ha ") +
        T(" Brushing (Manual at age 5): $300.00/ha", "  (Fence)") +
        T(" Total Regeneration Costs: $1650.00/ha", "Total Silv. Treat. Costs: $1010.00/ha") + "\n" +
        F("HARVEST COSTS") + T(" Road Development", "Hauling: (Interior Equation/On Hwy: $3.53/m3)") +
        T("  No Commercial Thinning Costs", " Cycle Time:  3.0 hours") +
        T("  Final Harvest: $1000.00/ha", " Added Transport Cost: $0.00/m3") +
        T(" Tree-to-Truck (Ground Skidding)", "") + T("  No CT Cost Adjustment", "") +
        T("  Distance to Support Centre: 100 km", "") + "\n" + T("MILLING COSTS", "OTHER COSTS") +
        T(" (Exponential Equation/Interior)", " Overhead: $500/ha") +
        T(" Sawmill Capital Cost: $8.85/MBF", " Annual Costs: $0.00/ha ") + T("", " Other Harvest Costs: $0.00/m3 ") +
        "\n" + F("LUMBER PRICES/MBF") +
        F("              2x4  $522.00   2x6  $529.00   2x8  $527.00   2x10  $627.00   Chips  $110.00/BDU") + "\n";
    EXPECT_EQ(Report(true), expected);
}

// Traced: 2660 / 2.471 = 1076.49, 2000 / 2.471 = 809 trees, 3.53 / 35.32 = 0.0999 shown as 0.10,
// 500 / 2.471 = 202.35 shown as 202, and 100 km × 0.6 = 60 mi.
TEST_F(ReportTest, ImperialText) {
    // Per hectare / 2.471, per m3 / 35.32, km x 0.6; $/MBF unconverted.
    const std::string expected =
        "\n" + F("ECONOMIC SPECIFICATIONS (All revenues and costs are in constant 2001 dollars)") + F("DISCOUNTING") +
        T(" Discount Rate: 4.0%", "Real Price Increase: 1.0%") +
        T(" Analysis Base Age: 0 years", "Real Cost Increase: 0.0%") + T("", "Real Increase Duration: 25 years") +
        "\n" + F("SILVICULTURE COSTS (Total: $1076.49/a )") +
        T(" Survey: $20.23/a ", "PCT (remove 809 trees at age 15): $161.88/a ") +
        T(" Site Preparation: $80.94/a ", "Fertilization #1 (age 22): $101.17/a ") +
        T(" Planting: $445.16/a ", "Fertilization #2 (age 32): $105.22/a ") +
        T("  (includes $40/a  for improved seed)", "Other Treatments (at age 40) $40.47/a  ") +
        T(" Brushing (Manual at age 5): $121.41/a ", "  (Fence)") +
        T(" Total Regeneration Costs: $667.75/a ", "Total Silv. Treat. Costs: $408.74/a ") + "\n" + F("HARVEST COSTS") +
        T(" Road Development", "Hauling: (Interior Equation/On Hwy: $0.10/ft3)") +
        T("  No Commercial Thinning Costs", " Cycle Time:  3.0 hours") +
        T("  Final Harvest: $404.69/a ", " Added Transport Cost: $0.00/ft3") +
        T(" Tree-to-Truck (Ground Skidding)", "") + T("  No CT Cost Adjustment", "") +
        T("  Distance to Support Centre: 60 mi", "") + "\n" + T("MILLING COSTS", "OTHER COSTS") +
        T(" (Exponential Equation/Interior)", " Overhead: $202/a ") +
        T(" Sawmill Capital Cost: $8.85/MBF", " Annual Costs: $0.00/a  ") + T("", " Other Harvest Costs: $0.00/ft3") +
        "\n" + F("LUMBER PRICES/MBF") +
        F("              2x4  $522.00   2x6  $529.00   2x8  $527.00   2x10  $627.00   Chips  $110.00/BDU") + "\n";
    EXPECT_EQ(Report(false), expected);
}

// The coastal haul names its distance: 100 km, 60 mi in imperial display.
TEST_F(ReportTest, CoastalHaulDistanceByUnits) {
    EconomicSpecs& e = s.es();
    // Method 0 puts the haul distance beside "No Commercial Thinning Costs", where the interior
    // equation puts the cycle time; the number is right-aligned, so 60 gets an extra space.
    e.hcost_method = 0;
    e.haul_distance = 100.0f;
    EXPECT_NE(Report(true).find(T("  No Commercial Thinning Costs", " Haul Distance:  100 km")), std::string::npos);
    EXPECT_NE(Report(false).find(T("  No Commercial Thinning Costs", " Haul Distance:   60 mi")), std::string::npos);
}

// The towing or transport cost added to the haul is a cost per volume: it
// is shown per m3 or per ft3 (/ 35.32) with its unit, as the haul cost is.
TEST_F(ReportTest, AddedHaulCostsArePerVolumeWithTheirUnit) {
    struct Case {
        int method;
        float cost;
        bool metric;
        const char* line;
    };
    const Case cases[] = {
        {0, 7.35f, true, " Towing/Barging: $7.35/m3"},          // region 5, district 3
        {0, 7.35f, false, " Towing/Barging: $0.21/ft3"},        // 7.35 / 35.32 = 0.2081
        {1, 3.53f, true, " Added Transport Cost: $3.53/m3"},    //
        {1, 3.53f, false, " Added Transport Cost: $0.10/ft3"},  // 3.53 / 35.32 = 0.0999
    };
    for (const Case& c : cases) {
        EconomicSpecs& e = s.es();
        e.hcost_method = static_cast<int16_t>(c.method);
        // Only the field of the case's method carries the cost and the other is zeroed, so an
        // earlier case cannot leave its cost in this report.
        e.tb_cost = c.method == 0 ? c.cost : 0.0f;
        e.interior_tow_cost = c.method == 1 ? c.cost : 0.0f;
        // The added cost shares a line with Final Harvest, whose text depends on the units.
        const std::string finalLine = c.metric ? "  Final Harvest: $1000.00/ha" : "  Final Harvest: $404.69/a ";
        EXPECT_NE(Report(c.metric).find(T(finalLine, c.line)), std::string::npos) << c.line;
    }
}

TEST_F(ReportTest, ChangesNothingAndNeverWarns) {
    CollectingSink sink;
    SetEconomicsWarningSink(&sink);
    // 500 is past the last row age of 100.
    s.es().base_age = 500.0f;  // beyond the table
    std::vector<unsigned char> before(sizeof(InRcd));
    // A byte copy of the input record, compared after both reports.
    std::memcpy(before.data(), &s.in(), sizeof(InRcd));
    const std::string metric = Report(true);
    Report(false);
    EXPECT_EQ(std::memcmp(before.data(), &s.in(), sizeof(InRcd)), 0);
    EXPECT_TRUE(sink.texts.empty());
    // The report shows the age the analysis would use: the last row's.
    EXPECT_NE(metric.find(" Analysis Base Age: 100 years"), std::string::npos);
}

TEST_F(ReportTest, RightColumnRunsPastTheLeftAndEmptyCases) {
    // Applications 3 to 5 start at 40, 50 and 60, shown at ages 42, 52 and 62, each costing 100.
    // Treatments total 400 + 250 + 260 + 300 + 100 = 1310, and the right column, with PCT and five
    // fertiliser lines, outruns the left.
    s.in().num_fert = 5;
    for (int i = 2; i < 5; ++i) {
        s.in().fert[i].Fert_Start = 10.0f * (i + 2);
        s.es().silv_costs[SILV_FERT_COST + i] = 100.0f;
    }
    std::string text = Report(true);
    // Other treatment on line 6, its name on line 7, the total on line 8.
    EXPECT_NE(text.find(T("", "Other Treatments (at age 40) $100.00/ha ") + T("", "  (Fence)") +
                        T("", "Total Silv. Treat. Costs: $1310.00/ha")),
              std::string::npos);
    // No fertilisation, no name, no PCT, natural stand, no brushing.
    s.in().fert_status = 0;
    // An empty name drops the "(Fence)" line.
    EXPECT_EQ(SetOtherTreatmentName(s.es(), appkit::Cp1252Text()), "");
    s.es().thinning = 0;
    s.es().planted = 0;
    s.es().brush_flag = 0;
    // Regeneration falls to 50 + 200 = 250 and treatments to the other treatment's 100, so the
    // left column now runs past the right.
    text = Report(true);
    EXPECT_NE(text.find(T(" Survey: $50.00/ha", "No PCT Costs") +
                        T(" Site Preparation: $200.00/ha", "No Fertilization Costs") +
                        T(" No Planting Costs", "Other Treatments (at age 40) $100.00/ha ") +
                        T("", "Total Silv. Treat. Costs: $100.00/ha") + T(" No Brushing Costs", "") +
                        T(" Total Regeneration Costs: $250.00/ha", "") + "\n" + F("HARVEST COSTS")),
              std::string::npos);
}

TEST_F(ReportTest, PriceLinesOfSeveralSpecies) {
    s.SetSpecies({{"FDC", 60.0f}, {"DR", 40.0f}});
    s.es().num_species = 2;
    s.es().use_lumber = 0;
    // A price of 35.32 × (g + 1) per m3 is g + 1 dollars per ft3; the expected lines show $3.00 to
    // $8.00.
    for (int j = 0; j < 2; ++j)
        for (int g = 0; g < 8; ++g) s.es().log_prices[j].price[g] = 35.32f * (g + 1);
    std::string text = Report(false);
    // A softwood first species labels every row, the hardwood too.
    EXPECT_NE(text.find(F("LOG PRICES/ft3") +
                        F(" Species: FDC H   $  3.00   I    $  4.00   J    $  5.00   U   $  6.00   X    $  7.00   "
                          "Y    $  8.00") +
                        F(" Species:  DR H   $  3.00   I    $  4.00   J    $  5.00   U   $  6.00   X    $  7.00   "
                          "Y    $  8.00")),
              std::string::npos);
    // A hardwood first species: size classes for every row.
    s.SetSpecies({{"DR", 60.0f}, {"FDC", 40.0f}});
    text = Report(true);
    // Metric shows the same prices per m3: 35.32 × 3 = 105.96 up to 35.32 × 8 = 282.56, under size
    // classes.
    EXPECT_NE(text.find(F(" Species:  DR Pulp        $105.96   14-19cm.     $141.28   19-24cm.   $176.60") +
                        F(" Species:  DR 24-29cm.    $211.92   29-44.5cm.   $247.24   44.5+cm.   $282.56")),
              std::string::npos);
    // A coastal constant-cost mill, a constant haul and a financial analysis.
    s.es().mill_method = 2;
    s.es().mill_constant_cost = 150.0f;
    s.es().hcost_method = 2;
    s.es().financial = 1;
    // Shown as 2471 / 2.471 = 1000 $/a.
    s.es().property_value = 2471.0f;
    s.es().mill_rate = 0.05f;
    s.es().include_tax = 0;
    s.in().CTHt = 12.0f;
    text = Report(false);
    EXPECT_NE(
        text.find(T("(Constant Cost 150/MBF)", "Annual Costs: $0.00/a  ") + T("", "Other Harvest Costs: $0.00/ft3")),
        std::string::npos);
    // With CTHt set and ctdevel_percent 1.0, the expected text puts the whole 1000 $/ha
    // development cost (404.69 $/a) under Commercial Thinning and 0 under Final Harvest.
    EXPECT_NE(text.find(T("  Commercial Thinning: $404.69/a ", "") + T("  Final Harvest: $0.00/a ", "")),
              std::string::npos);
    EXPECT_NE(text.find(T("FINANCIAL ANALYSIS SPECIFICATIONS", "") + T(" Assessed Property Value: $1000/a ", "") +
                        T(" Mill Rate: 0.05%", "") + T(" Yield Tax: Not Included", "")),
              std::string::npos);
}

}  // namespace
