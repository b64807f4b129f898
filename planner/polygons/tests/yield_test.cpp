// The yield curve form: its table, highlighted age and graph.
#include "bkf_yieldwindow.h"  // the planner's headers before Qt's

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace bkf;

namespace {

// Total = slope x age up to `top`, then flat; species 0 and 2 share it.
YieldCurveRec curve(float slope, int top) {
    YieldCurveRec c;
    for (int a = 0; a <= 300; ++a) {
        const float v = slope * static_cast<float>(std::min(a, top));
        c.Volume[static_cast<std::size_t>(a)][0] = v / 2;
        c.Volume[static_cast<std::size_t>(a)][2] = v / 2;
        c.Volume[static_cast<std::size_t>(a)][6] = v;
    }
    return c;
}

PolygonRec grova() {
    PolygonRec p;
    p.ManagementType = managementKind(LandKind::Managed);
    p.GROVASpecies[0] = "FD";
    p.GROVAPercent[0] = 50;
    p.GROVASpecies[2] = "CW";
    p.GROVAPercent[2] = 50;
    return p;
}

}  // namespace

TEST(YieldTable, ColumnsHeadingsAndTheCulmination) {
    forms::FlexGridData g;
    // A straight line to 80 then flat: the increment is 2.5 at every age up
    // to 80 (a tie: the youngest, age 1, wins) and falls after.
    const YieldSummary s = fillYieldTable(g, grova(), CruiseRec{}, curve(2.5f, 80));
    EXPECT_EQ(g.rows(), 302);
    EXPECT_EQ(g.cols(), 9);
    EXPECT_EQ(g.text(0, 0), "Age (yr)");
    EXPECT_EQ(g.text(0, 1), "Net Vol (m\xC2\xB3/ha)");
    EXPECT_EQ(g.text(0, 3), "FD  50% (m\xC2\xB3/ha)");
    EXPECT_EQ(g.text(0, 5), "CW  50% (m\xC2\xB3/ha)");
    for (int c : {3, 5}) EXPECT_EQ(g.colWidth(c), 1200) << c;
    for (int c : {4, 6, 7, 8}) EXPECT_EQ(g.colWidth(c), 0) << c;
    EXPECT_EQ(g.cell(0, 2).fore, kMaiCurveColour);
    EXPECT_EQ(g.cell(0, 5).fore, kSpeciesCurveColours[2]);
    EXPECT_EQ(g.cell(0, 5).back, kHeadingBack);
    EXPECT_EQ(g.text(41, 0), "40");
    EXPECT_EQ(g.text(41, 1), "100.0");
    EXPECT_EQ(g.text(41, 2), "2.500");
    EXPECT_EQ(g.text(201, 2), "1.000");  // 200 m3/ha at 200
    EXPECT_EQ(g.text(41, 3), "50.0");
    EXPECT_EQ(g.text(1, 2), "0.000");
    EXPECT_EQ(s.culmAge, 1);
    EXPECT_DOUBLE_EQ(s.culmMai, 2.5);
    EXPECT_DOUBLE_EQ(s.maxTotal, 200.0);
    EXPECT_EQ(g.cell(2, 4).back, kMaiCurveColour);  // the row of age 1
}

TEST(YieldTable, CruisedPolygonsHighlight120UnlessExcluded) {
    PolygonRec p;
    p.ManagementType = managementKind(LandKind::Cruised);
    CruiseRec c;
    c.Species[0] = "PL";
    c.Volume[0] = 1234.4;
    YieldCurveRec cv;
    for (int a = 0; a <= 300; ++a) cv.Volume[static_cast<std::size_t>(a)][6] = static_cast<float>(a * a % 97);
    forms::FlexGridData g;
    YieldSummary s = fillYieldTable(g, p, c, cv);
    EXPECT_EQ(g.text(0, 3), "PL  1,234m\xC2\xB3 (m\xC2\xB3/ha)");
    EXPECT_EQ(s.highlightAge, 120);
    EXPECT_EQ(g.cell(121, 0).back, kMaiCurveColour);
    p.ManagementType = managementKind(LandKind::Cruised, true);
    s = fillYieldTable(g, p, c, cv);
    EXPECT_EQ(s.highlightAge, s.culmAge);
    EXPECT_NE(s.culmAge, 120);
}

namespace {

// The contrast ratio of two colours (0x00RRGGBB): (lighter + 0.05) /
// (darker + 0.05) of their relative luminances, sRGB channels made linear.
double contrast(forms::Colour a, forms::Colour b) {
    auto luminance = [](forms::Colour c) {
        auto lin = [](unsigned v) {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin((c >> 16) & 0xFF) + 0.7152 * lin((c >> 8) & 0xFF) + 0.0722 * lin(c & 0xFF);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// Every heading reads on its black back (4.5:1 or better), and the row of
// the culmination reads in its colour; each heading keeps the colour of its
// curve, the first species' still a blue.
TEST(YieldTable, HeadingsReadOnTheirBlackBackground) {
    EXPECT_NEAR(contrast(forms::rgb(255, 255, 255), forms::rgb(0, 0, 0)), 21.0, 1e-9);
    EXPECT_NEAR(contrast(forms::rgb(0, 0, 255), kHeadingBack), 2.44, 0.01);  // pure blue does not
    PolygonRec p;
    p.ManagementType = managementKind(LandKind::Unmanaged);
    for (std::size_t i = 0; i < 6; ++i) {
        p.MORVSpecies[i] = "FD";
        p.MORVPercent[i] = 10;
    }
    const YieldCurveRec c = curve(2.0f, 120);
    forms::FlexGridData g;
    const YieldSummary s = fillYieldTable(g, p, CruiseRec{}, c);
    const auto lines = yieldGraph(c, s);
    for (int col = 1; col < 9; ++col) {
        const forms::GridCell& h = g.cell(0, col);
        EXPECT_GE(contrast(h.fore, h.back), 4.5) << g.text(0, col);
        if (col >= 3) {
            EXPECT_EQ(h.fore, lines[static_cast<std::size_t>(col - 3)].colour) << col;
        }
    }
    EXPECT_EQ(g.cell(0, 2).fore, lines[7].colour);  // the increment
    EXPECT_GE(contrast(g.cell(s.highlightAge + 1, 1).back, forms::rgb(0, 0, 0)), 4.5);
    const forms::Colour blue = kSpeciesCurveColours[0];
    EXPECT_GT(blue & 0xFF, (blue >> 8) & 0xFF);
    EXPECT_GT(blue & 0xFF, (blue >> 16) & 0xFF);
}

TEST(YieldTable, AnEmptyCurveHasNoGraph) {
    forms::FlexGridData g;
    const YieldSummary s = fillYieldTable(g, grova(), CruiseRec{}, YieldCurveRec{});
    EXPECT_EQ(s.highlightAge, 0);
    EXPECT_EQ(g.text(151, 1), "0.0");
    EXPECT_EQ(g.text(151, 2), "0.000");
    EXPECT_TRUE(yieldGraph(YieldCurveRec{}, s).empty());
    YieldForm form(grova(), CruiseRec{}, YieldCurveRec{});
    EXPECT_EQ(form.graph()->point(300, 200), 0);  // black
    EXPECT_EQ(form.table()->topRow(), 1);
}

TEST(YieldTable, GraphScalesToTheGreatestValues) {
    const YieldCurveRec c = curve(2.0f, 120);  // 240 m3/ha from 120 on
    forms::FlexGridData g;
    PolygonRec p = grova();
    const YieldSummary s = fillYieldTable(g, p, CruiseRec{}, c);
    const auto lines = yieldGraph(c, s);
    ASSERT_EQ(lines.size(), 9u);  // 7 volumes, the increment, the culmination line
    const Polyline& total = lines[6];
    EXPECT_EQ(total.colour, kTotalCurveColour);
    EXPECT_EQ(total.points.front(), std::make_pair(0, 250));
    EXPECT_EQ(total.points[1 + 60], std::make_pair(120, 130));  // 120 m3/ha at 60: half of 240 px
    EXPECT_EQ(total.points[1 + 300], std::make_pair(600, 10));
    EXPECT_EQ(lines[8].points, (std::vector<std::pair<int, int>>{{2, 0}, {2, 250}}));  // culmination at 1
    // The window draws them: the total's colour where it runs flat.
    YieldForm form(p, CruiseRec{}, c);
    EXPECT_EQ(form.graph()->point(500, 10), static_cast<long>(kTotalCurveColour));
    EXPECT_EQ(form.windowTitle(), "Yield Curve");
}
