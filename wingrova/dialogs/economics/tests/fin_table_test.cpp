// The economics view's text: chosen rows of both tables written by hand
// from the catalogue formats, metric and imperial (the sensitivity columns
// per acre), the titles and blocks by mode and headings, and the engine's
// commercial-thinning flag kept.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "column_catalogue.h"
#include "econ_fixture.h"
#include "fin_table.h"
#include "standsim.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

class FinTable : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMainColumnCatalogue();
        CustomEngineLink link;
        link.metric = &Metric;
        link.display_ct = &Display_CT;
        link.table_precision = &precision;
        SetCustomEngineLink(link);
        Metric = 1;
        Display_CT = 1;
        s.SetSpecies({{"FDC", 100.0f}});
        s.es().discount_rate = 4.0f;
        s.in().report_type = 1;
        s.in().column_headings = 0;
        s.SetRow(0, 40, 100);
        s.SetRow(1, 80, 300);
        s.SetRowCount(2);
        // The thinning row (index 2) at 30 years.
        s.in().CTHt = 15;
        s.rec().row_age[2] = 30;
        s.rec().row_height[2] = 15;
        s.rec().rows[2][0] = 1;
        s.rec().row_height[0] = 20;
        s.rec().row_height[1] = 30;
        EconomicResults& e = *s.rec().economic_results;
        e.revenue[0] = 12345.6f;
        e.t2t_cost[0] = 2000;
        e.haul_cost[0] = 500;
        e.milling_cost[0] = 3000;
        e.revenue_per_m3[0] = 123.456f;
        e.harvest_cost[0] = 55.5f;
        e.npv[0] = -1234;
        e.site_value[0][0] = 567;
        for (int k = 1; k <= 10; ++k) e.site_value[k][0] = 100.0f * k;
    }
    void TearDown() override {
        Metric = 1;
        Display_CT = 1;
        SetCustomEngineLink(CustomEngineLink{});
    }
    std::string Write(int mode, const char* delimiter = nullptr) {
        std::ostringstream out;
        WriteFinTable(out, sel, &s.rec(), delimiter, "\n", mode);
        return out.str();
    }

    int16_t precision = 1;
    econtest::Stand s;
    short list[kFinPlotColumns] = {};
    short count = 0;
    ColumnSelection sel{list, &count, main_columns, main_column_groups, main_column_sets};
};

const char* const kRow0 =
    " 40.0  20.0    100     12346   2000       500       3000   123.46     55.50   -1234       567";

TEST_F(FinTable, AnalysisRowsAsTheCatalogueFormatsThem) {
    const auto lines = Lines(Write(0));
    ASSERT_EQ(lines.size(), 3u);  // two rows and the thinning row
    EXPECT_EQ(lines[0], kRow0);
    EXPECT_EQ(lines[2].substr(0, 5), " 30.0");
    EXPECT_EQ(Display_CT, 1);
}

TEST_F(FinTable, SensitivityTableListsNoThinningRowAndKeepsTheFlag) {
    s.es().sensitivity = 1;
    const auto lines = Lines(Write(0));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "ECONOMIC ANALYSIS TABLE");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], kRow0);
    EXPECT_EQ(lines[4].substr(0, 5), " 30.0");
    EXPECT_EQ(lines[7], "SENSITIVITY ANALYSIS TABLE (Site Value: $/ha)");
    // Variants in the order 1 2 7 8 9 10 5 6 3 4; the post-regeneration
    // columns (9, 10) are one wider.
    EXPECT_EQ(lines[9],
              " 40.0  20.0      100      200      700      800      900      1000       500      600      300"
              "      400");
    EXPECT_EQ(lines[10].substr(0, 5), " 80.0");
    EXPECT_EQ(Display_CT, 1);
    Display_CT = 0;
    Write(0);
    EXPECT_EQ(Display_CT, 0);
}

// Endless rotations never discounted have no site value: at a rate of 0 %
// every site value but the "+1 %" variant's, at 1 % or less the "-1 %"
// variant, are blank cells of their columns' widths (the analysis, working
// them at a rate of 1e-10, answers figures of thirteen digits), the other
// columns where they were.
TEST_F(FinTable, NoSiteValueWithoutDiscounting) {
    s.es().sensitivity = 1;
    EconomicResults& e = *s.rec().economic_results;
    e.site_value[0][0] = -16811789647872.0f;
    e.site_value[2][0] = -16811789647872.0f;
    const std::string sensitivity =
        " 40.0  20.0      100      200      700      800      900      1000       500      600      300      400";
    const std::string blankSiteValue = std::string(kRow0).substr(0, std::strlen(kRow0) - 10) + std::string(10, ' ');
    struct Case {
        float rate;
        bool siteValue, minusOne;  // shown
    };
    const Case cases[] = {{0.0f, false, false}, {0.5f, true, false}, {1.0f, true, false}, {1.1f, true, true}};
    for (const Case& c : cases) {
        s.es().discount_rate = c.rate;
        e.site_value[0][0] = c.siteValue ? 567.0f : -16811789647872.0f;
        e.site_value[2][0] = c.minusOne ? 200.0f : -16811789647872.0f;
        const auto lines = Lines(Write(0));
        ASSERT_EQ(lines.size(), 11u) << c.rate;
        EXPECT_EQ(lines[2], c.siteValue ? std::string(kRow0) : blankSiteValue) << c.rate;
        std::string row = sensitivity;
        if (!c.minusOne) row.replace(20, 9, std::string(9, ' '));
        if (!c.siteValue) row.replace(20, row.size() - 20, std::string(row.size() - 20, ' '));
        EXPECT_EQ(lines[9], row) << c.rate;
    }
}

TEST_F(FinTable, ImperialSiteValuesArePerAcre) {
    Metric = 0;
    s.es().sensitivity = 1;
    const auto lines = Lines(Write(0));
    ASSERT_EQ(lines.size(), 11u);
    // 20 m = 65.6 ft; 100 m3/ha = 1429 ft3/a; dollars per hectare / 2.471.
    EXPECT_EQ(lines[2],
              " 40.0  65.6   1429      4996    809       202       1214     3.50      1.57    -499       229");
    EXPECT_EQ(lines[7], "SENSITIVITY ANALYSIS TABLE (Site Value: $/a)");
    EXPECT_EQ(lines[9],
              " 40.0  65.6       40       81      283      324      364       405       202      243      121"
              "      162");
}

TEST_F(FinTable, TitlesBlocksAndDashesByModeAndHeadings) {
    // Mode 1 without headings: only the leading dashes before the rows.
    auto lines = Lines(Write(1, ""));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].find_first_not_of('-'), std::string::npos);
    // Headings on, mode 0: the header but no title; the specifications only
    // when the user asked for them.
    s.in().column_headings = 1;
    std::string text = Write(0);
    EXPECT_EQ(text.find("ECONOMIC ANALYSIS TABLE"), std::string::npos);
    EXPECT_EQ(text.find("Discount"), std::string::npos);
    EXPECT_NE(text.find("Revenue"), std::string::npos);
    s.rec().econ_user_input = 1;
    text = Write(0);
    EXPECT_NE(text.find("Discount"), std::string::npos);
    // Mode 1: the block and the titled tables.
    s.rec().econ_user_input = 0;
    s.es().sensitivity = 1;
    text = Write(1);
    EXPECT_NE(text.find("Discount"), std::string::npos);
    EXPECT_NE(text.find("ECONOMIC ANALYSIS TABLE"), std::string::npos);
    EXPECT_NE(text.find("SENSITIVITY ANALYSIS TABLE (Site Value: $/ha)"), std::string::npos);
}

// The merchantable volume column holds the harvest's volume with the
// commercial thinning's (the revenue and cost columns, and the revenue per
// m3, are the harvest's alone): its heading says so.
TEST_F(FinTable, TheVolumeHeadingSaysItHoldsTheThinning) {
    s.in().column_headings = 1;
    const auto lines = Lines(Write(0));
    // The column of 7 characters whose units line is the first "(m3/ha)".
    size_t units = 0, at = std::string::npos;
    for (; units < lines.size() && at == std::string::npos; ++units) at = lines[units].find("(m3/ha)");
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(units, 3u);
    auto cell = [&](size_t line) {
        std::string c = lines[line].substr(at, 7);
        c.erase(0, c.find_first_not_of(' '));
        c.erase(c.find_last_not_of(' ') + 1);
        return c;
    };
    EXPECT_EQ(cell(units - 3), "Merch");
    EXPECT_EQ(cell(units - 2), "+ CT");
}

TEST_F(FinTable, PlotListFollowsTheSensitivitySwitch) {
    EXPECT_EQ(SetFinPlotList(sel, s.in()), 11);
    EXPECT_EQ(list[2], 109);
    s.es().sensitivity = 1;
    EXPECT_EQ(SetFinPlotList(sel, s.in()), 21);
    EXPECT_EQ(list[2], 101);
    EXPECT_EQ(list[20], 74);
}

}  // namespace
