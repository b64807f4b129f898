// The graph renderer's arithmetic: scales and pixels, ticks and the join
// rule, segment clipping, bars, points, legend places, colours on colour and
// monochrome devices, the full-drawing record and the point batch.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <limits>

#include "graph_geometry.h"

using namespace graph;

TEST(GraphScales, BoxAndScalesFollowTheWindow) {
    PlotAxisBlock a;  // 0..250, 0..1000
    // A 300 x 250 window has a graph box of 230 x 70 pixels.
    Scales s = ComputeScales(a, false, 300, 250);
    EXPECT_FLOAT_EQ(s.x, 230.0f / 250);
    EXPECT_FLOAT_EQ(s.y, 70.0f / 1000);
    // 570 x 380: 2 px per x unit, 0.2 px per y unit; forced: both 0.2.
    s = ComputeScales(a, false, 570, 380);
    EXPECT_FLOAT_EQ(s.x, 2.0f);
    EXPECT_FLOAT_EQ(s.y, 0.2f);
    s = ComputeScales(a, true, 570, 380);
    EXPECT_FLOAT_EQ(s.x, 0.2f);
    EXPECT_FLOAT_EQ(s.y, 0.2f);
    // A zero range gives a zero scale.
    a.yTo = a.yFrom;
    EXPECT_FLOAT_EQ(ComputeScales(a, false, 570, 380).y, 0.0f);
    // Corners of the box (570 x 430: 2 and 0.25 px per unit).
    s = ComputeScales(PlotAxisBlock{}, false, 570, 430);
    EXPECT_EQ(ToPixel(0, 0, s, 430), (Pixel{50, 300}));
    EXPECT_EQ(ToPixel(250, 1000, s, 430), (Pixel{550, 50}));
    EXPECT_EQ(ToPixel(100, 500, s, 430), (Pixel{250, 175}));
    // Pixels are cut to whole numbers, not rounded.
    EXPECT_EQ(ToPixel(100.9, 501, s, 430), (Pixel{251, 174}));
}

TEST(GraphScales, RangesThatCannotBeDrawn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    PlotAxisBlock a;
    EXPECT_TRUE(AxesDrawable(a));
    for (double bad : {nan, inf}) {
        a = PlotAxisBlock{};
        a.xTo = bad;
        EXPECT_FALSE(AxesDrawable(a));
        a = PlotAxisBlock{};
        a.yFrom = bad;
        EXPECT_FALSE(AxesDrawable(a));
    }
    a = PlotAxisBlock{};
    a.xTo = -5;  // backwards
    EXPECT_FALSE(AxesDrawable(a));
}

// What the window says in place of a graph whose axes cannot be drawn:
// the first figure of the X axis, then of the Y axis, that is no number or
// infinite, or an axis that runs backwards with its ends as its labels
// show them. A range of no length is drawn (every point on the base).
TEST(GraphScales, WhyAxesCannotBeDrawn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string head = "Nothing is drawn: ", tail = ". Set the axes with Options, Set Title and Axes.";
    struct Case {
        const char* what;
        std::function<void(PlotAxisBlock&)> set;
        std::string said;  // "" when drawn
    } cases[] = {
        {"the default axes", [](PlotAxisBlock&) {}, ""},
        {"x from 250 to 0",
         [](PlotAxisBlock& a) {
             a.xFrom = 250;
             a.xTo = 0;
         },
         "the X-Axis runs backwards, from 250 to 0"},
        {"y from 1000 to 0 with one decimal",
         [](PlotAxisBlock& a) {
             a.yFrom = 1000;
             a.yTo = 0;
             a.yDecimals = 1;
         },
         "the Y-Axis runs backwards, from 1000.0 to 0.0"},
        {"x to NaN", [&](PlotAxisBlock& a) { a.xTo = nan; }, "the X-Axis To is not a number"},
        {"y from minus infinity", [&](PlotAxisBlock& a) { a.yFrom = -inf; }, "the Y-Axis From is infinite"},
        {"both axes wrong: the X axis is said",
         [&](PlotAxisBlock& a) {
             a.yTo = nan;
             a.xFrom = 300;
         },
         "the X-Axis runs backwards, from 300 to 250"},
        {"x from 100 to 100", [](PlotAxisBlock& a) { a.xFrom = a.xTo = 100; }, ""},
    };
    for (const Case& c : cases) {
        PlotAxisBlock a;
        c.set(a);
        EXPECT_EQ(AxesProblem(a), c.said.empty() ? "" : head + c.said + tail) << c.what;
        EXPECT_EQ(AxesDrawable(a), c.said.empty()) << c.what;
    }
}

TEST(GraphTicks, DefaultXAxisHasNoTickAtTheJoin) {
    // 0..250 by 25, the Y axis at x = 0: ticks and labels at 25 .. 250; at 0
    // no tick, and its label only with ShowJoinLabel.
    std::vector<Tick> t = AxisTicks(0, 250, 25, 0, false);
    ASSERT_EQ(t.size(), 11u);
    EXPECT_FALSE(t[0].mark);
    EXPECT_FALSE(t[0].label);
    for (std::size_t i = 1; i < t.size(); ++i) {
        EXPECT_TRUE(t[i].mark && t[i].label);
        EXPECT_DOUBLE_EQ(t[i].value, 25.0 * i);
        EXPECT_DOUBLE_EQ(t[i].at, 25.0 * i);
    }
    t = AxisTicks(0, 250, 25, 0, true);
    EXPECT_FALSE(t[0].mark);
    EXPECT_TRUE(t[0].label);
    // A join within half a step of a tick takes that tick's mark.
    t = AxisTicks(100, 200, 10, 112, false);
    EXPECT_TRUE(t[0].mark);
    EXPECT_FALSE(t[1].mark);  // 110: |110 - 112| < 5
    EXPECT_TRUE(t[2].mark);
}

TEST(GraphTicks, CountsAndLimits) {
    struct Case {
        double from, to, step;
        int n;
    } cases[] = {
        {0, 250, 25, 10},
        {0, 1000, 100, 10},
        {0, 10, 3, 3},
        {0, 10, 4, 3},  // 2.5 + 0.5 -> 3
        {0, 100, 0, 0},
        {0, 25000, 1, 25000},
        {0, 25001, 1, -1},  // too many ticks
        {0, 1, std::nan(""), -1},
        {0, std::numeric_limits<double>::infinity(), 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TickCount(c.from, c.to, c.step), c.n) << c.from << ".." << c.to << " by " << c.step;
    EXPECT_TRUE(AxisTicks(0, 1, 1e-9, 0, false).empty());
}

TEST(GraphTicks, LabelsUseTheCLocaleAndBoundedDecimals) {
    EXPECT_EQ(TickLabel(25, 0), "25");
    EXPECT_EQ(TickLabel(0.5, 2), "0.50");
    EXPECT_EQ(TickLabel(1.5, 32767), "1.500000000");
    EXPECT_EQ(TickLabel(1.5, -3), "2");
}

TEST(GraphClip, Segments) {
    struct Case {
        Segment in;
        bool drawn;
        Segment out;
    } cases[] = {
        // inside stays
        {{10, 10, 20, 20}, true, {10, 10, 20, 20}},
        // from inside to far right: cut at x = 100, y interpolated
        {{50, 50, 150, 100}, true, {50, 50, 100, 75}},
        // from inside to below: cut at y = 0
        {{20, 40, 60, -40}, true, {20, 40, 40, 0}},
        // outside end first in the segment
        {{-50, 50, 50, 50}, true, {0, 50, 50, 50}},
        // both outside, crossing: both ends cut
        {{-10, 50, 110, 50}, true, {0, 50, 100, 50}},
        // both outside, not crossing
        {{-10, -10, -5, 120}, false, {}},
        {{120, 10, 150, 90}, false, {}},
        // leaving on the right over less than 0.01 in x: y is kept, then cut at the top
        {{99.999, 50, 100.005, 150}, true, {99.999, 50, 99.9995, 100}},
    };
    for (const Case& c : cases) {
        Segment s = c.in;
        ASSERT_EQ(ClipSegment(s, 100, 100), c.drawn) << c.in.x0 << "," << c.in.y0;
        if (!c.drawn) continue;
        EXPECT_NEAR(s.x0, c.out.x0, 1e-9);
        EXPECT_NEAR(s.y0, c.out.y0, 1e-9);
        EXPECT_NEAR(s.x1, c.out.x1, 1e-9);
        EXPECT_NEAR(s.y1, c.out.y1, 1e-9);
    }
}

TEST(GraphClip, ZeroYRangePutsEveryPointOnTheBaseLine) {
    Segment s{10, 5, 20, -7};
    EXPECT_TRUE(ClipSegment(s, 100, 0));
    EXPECT_DOUBLE_EQ(s.y0, 5);
    Scales sc{2, 0};
    EXPECT_EQ(ToPixel(s.x0, s.y0, sc, 380).y, 250);
    EXPECT_EQ(ToPixel(s.x1, s.y1, sc, 380).y, 250);
    EXPECT_TRUE(PointRect(10, 123, 100, 0, sc, 380).has_value());
}

TEST(GraphBars, ShiftsAndRectangles) {
    EXPECT_EQ(BarShift(0, 3), -12);
    EXPECT_EQ(BarShift(1, 3), 0);
    EXPECT_EQ(BarShift(2, 3), 12);
    EXPECT_EQ(BarShift(0, 2), -6);
    EXPECT_EQ(BarShift(1, 2), 6);
    EXPECT_EQ(BarShift(0, 1), 0);
    const Scales s{2, 0.25f};
    // x 100 -> px 250; y 500 -> py 175; base py 300. 12 wide, centred.
    EXPECT_EQ(BarRect(100, 500, 250, 1000, s, 430, 0), (PixRect{244, 175, 256, 300}));
    EXPECT_EQ(BarRect(100, 500, 250, 1000, s, 430, -12), (PixRect{232, 175, 244, 300}));
    // Past the top: cut at the box's edge; outside in x: none.
    EXPECT_EQ(BarRect(100, 5000, 250, 1000, s, 430, 0), (PixRect{244, 50, 256, 300}));
    EXPECT_FALSE(BarRect(300, 500, 250, 1000, s, 430, 0).has_value());
    EXPECT_FALSE(BarRect(100, -5, 250, 1000, s, 430, 0).has_value());
}

TEST(GraphPoints, ThreeByThreeInsideOnly) {
    const Scales s{2, 0.25f};
    EXPECT_EQ(PointRect(100, 500, 250, 1000, s, 430), (PixRect{249, 174, 252, 177}));
    EXPECT_FALSE(PointRect(-1, 500, 250, 1000, s, 430).has_value());
    EXPECT_FALSE(PointRect(100, 1001, 250, 1000, s, 430).has_value());
}

TEST(GraphLegend, Places) {
    // Column e/4, row e%4: B = (4 - row) * 20 + 10; cx = column * (w - 20) / 2 + 10.
    struct Case {
        int place, cx, rowTop;
    } cases[] = {{0, 10, 400 - 90}, {3, 10, 400 - 30}, {4, 300, 400 - 90}, {7, 300, 400 - 30}};
    for (const Case& c : cases) {
        LegendPlace p = LegendPlacement(c.place, 600, 400);
        EXPECT_EQ(p.cx, c.cx) << c.place;
        EXPECT_EQ(p.rowTop, c.rowTop) << c.place;
    }
    // ((h - B) + (h + 20 - B) + th) / 2 - 1
    EXPECT_EQ(LegendBaseline({10, 310}, 18), (310 + 330 + 18) / 2 - 1);
}

TEST(GraphColours, ColourAndMonochromeDevices) {
    CurveLook c = ChooseCurveLook(2, true, false);
    EXPECT_EQ(c.pen, (Rgb{255, 0, 0}));
    EXPECT_EQ(c.brushStyle, BrushStyle::Solid);
    // Monochrome: indices 2 and 7 share the dash-dot-dot pen; their bars get
    // the forward- and backward-diagonal hatches.
    CurveLook m2 = ChooseCurveLook(2, false, true), m7 = ChooseCurveLook(7, false, true);
    EXPECT_EQ(m2.penStyle, PenStyle::DashDotDot);
    EXPECT_EQ(m7.penStyle, PenStyle::DashDotDot);
    EXPECT_EQ(m2.brushStyle, BrushStyle::FDiag);
    EXPECT_EQ(m7.brushStyle, BrushStyle::BDiag);
    EXPECT_EQ(m7.pen, kBlack);
    // Index 1: grey for bars and points, black for lines; 0 black and solid.
    EXPECT_EQ(ChooseCurveLook(1, false, true).brush, kGrey);
    EXPECT_EQ(ChooseCurveLook(1, false, false).pen, kBlack);
    EXPECT_EQ(ChooseCurveLook(1, false, false).penStyle, PenStyle::DashDot);
    EXPECT_EQ(ChooseCurveLook(0, false, true).brushStyle, BrushStyle::Solid);
    // A stored colour outside 0..7 never indexes past the tables.
    EXPECT_EQ(ChooseCurveLook(-3, true, false).pen, kColours[5]);
    EXPECT_EQ(ChooseCurveLook(9, true, false).pen, kColours[1]);
    EXPECT_EQ(AxesColour(true), (Rgb{255, 0, 0}));
    EXPECT_EQ(AxesColour(false), kBlack);
}

TEST(GraphRecord, FullDrawingWhenAxesOrLabelsChange) {
    ForgetLastDrawn();
    PlotAxisBlock a;
    EXPECT_TRUE(AxesOrLabelsChanged(a, "Age", "Volume"));
    EXPECT_FALSE(AxesOrLabelsChanged(a, "Age", "Volume"));
    // Only the first 49 characters count; a missing label is an empty one.
    EXPECT_FALSE(AxesOrLabelsChanged(a, "Age", std::string("Volume")));
    const std::string long1(49, 'x');
    EXPECT_TRUE(AxesOrLabelsChanged(a, long1 + "1", "Volume"));
    EXPECT_FALSE(AxesOrLabelsChanged(a, long1 + "2", "Volume"));
    EXPECT_TRUE(AxesOrLabelsChanged(a, long1, std::nullopt));
    EXPECT_FALSE(AxesOrLabelsChanged(a, long1, std::string()));
    a.yStep = 50;
    EXPECT_TRUE(AxesOrLabelsChanged(a, long1, std::nullopt));
    // The join values and decimals are not part of the record.
    a.xAxisAtY = 10;
    a.xDecimals = 2;
    EXPECT_FALSE(AxesOrLabelsChanged(a, long1, std::nullopt));
}

TEST(GraphBatch, DropsRepeatsAndSplitsLongLines) {
    std::vector<std::vector<Pixel>> drawn;
    PointBatch b([&](const std::vector<Pixel>& p) { drawn.push_back(p); });
    b.MoveTo({0, 0});
    b.LineTo({0, 0});
    b.LineTo({1, 1});
    b.LineTo({1, 1});
    b.LineTo({2, 1});
    b.Flush();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], (std::vector<Pixel>{{0, 0}, {1, 1}, {2, 1}}));
    // A move draws the batch so far; a lone point draws nothing.
    drawn.clear();
    b.MoveTo({5, 5});
    b.MoveTo({6, 6});
    b.LineTo({7, 7});
    b.MoveTo({8, 8});
    b.Flush();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], (std::vector<Pixel>{{6, 6}, {7, 7}}));
    // 4500 distinct points: batches of 2000, each starting at the last one's end.
    drawn.clear();
    PointBatch big([&](const std::vector<Pixel>& p) { drawn.push_back(p); });
    big.MoveTo({0, 0});
    for (int i = 1; i < 4500; ++i) big.LineTo({i, 0});
    big.Flush();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].size(), 2000u);
    EXPECT_EQ(drawn[1].front(), drawn[0].back());
    EXPECT_EQ(drawn[1].size(), 2000u);
    EXPECT_EQ(drawn[2].back(), (Pixel{4499, 0}));
    EXPECT_EQ(big.Capacity(), PointBatch::kMaxCapacity);
    std::size_t total = 0;
    for (auto& d : drawn) total += d.size();
    EXPECT_EQ(total, 4500u + 2);  // two joins repeated
}

TEST(GraphLabels, StrideThinsLabelsThatWouldTouch) {
    // Labels 20 px wide; the stride is the smallest that leaves 4 px free.
    auto along = [](double spacing, int n, int hidden = -1) {
        std::vector<LabelExtent> v;
        for (int i = 0; i < n; ++i) v.push_back({i * spacing - 10, i * spacing + 10, i != hidden});
        return v;
    };
    struct Case {
        const char* what;
        std::vector<LabelExtent> labels;
        int stride;
    };
    const Case cases[] = {
        {"room to spare: 10 px free", along(30, 6), 1},
        {"exactly the gap: 4 px free", along(24, 6), 1},
        {"one pixel short", along(23, 6), 2},
        {"touching: every second", along(20, 6), 2},
        {"overlapping by half: every third", along(10, 7), 3},
        {"a hidden join label does not count", {{0, 20, false}, {12, 32, true}}, 1},
        {"hidden first, others too close", along(10, 7, 0), 3},
        {"one label", along(1, 1), 1},
        {"none", {}, 1},
        // Y labels run upwards: top and bottom of each, higher values first up.
        {"upwards, 12 px apart, 17 px high", {{186, 203, true}, {174, 191, true}, {162, 179, true}}, 2},
        {"upwards, 21 px apart", {{186, 203, true}, {165, 182, true}}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(LabelStride(c.labels), c.stride) << c.what;
}

TEST(GraphLabels, CentredTextsStayInsideOrAreElided) {
    struct Case {
        double centre;
        int text;
        int left, maxWidth;
        bool elided;
    };
    // A 300 px drawing with 5 px margins: 290 px of room.
    const Case cases[] = {
        {150, 100, 100, 100, false},  // centred
        {40, 100, 5, 100, false},     // would start at -10: moved right
        {280, 100, 195, 100, false},  // would end at 330: moved left
        {150, 290, 5, 290, false},    // exactly the room
        {150, 291, 5, 290, true},     // one pixel more: elided
    };
    for (const Case& c : cases) {
        TextPlace t = CentredText(c.centre, c.text, 300);
        EXPECT_EQ(t.left, c.left) << c.centre << " " << c.text;
        EXPECT_EQ(t.maxWidth, c.maxWidth) << c.centre << " " << c.text;
        EXPECT_EQ(t.elided, c.elided) << c.centre << " " << c.text;
    }
}
