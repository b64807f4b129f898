#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "vraf_model.h"

using namespace treatments;

namespace {

// Stand-in curves with easy arithmetic: cover = 3 x BA (dispersed) or
// 2 x BA (aggregated); edges 10 x cover (dispersed) or 20 x cover
// (aggregated) plus the area in m2.
VrafEngine Fake(double baGuessOffset = -3.05) {
    VrafEngine e;
    e.calcCC = [](double ba, double, int type) { return ba * (type == 0 ? 3.0 : 2.0); };
    e.calcBA = [baGuessOffset](double cc, double, int type) { return cc / (type == 0 ? 3.0 : 2.0) + baGuessOffset; };
    e.edgeDisp = [](double cc, double, double ha) { return 10.0 * cc + ha * 10000.0; };
    e.edgeAgg = [](double cc, double, double ha) { return 20.0 * cc + ha * 10000.0; };
    e.formSize = [](double, double, double) { return 5.0; };
    return e;
}

}  // namespace

TEST(VrafModel, DefaultGroupSize) {
    struct Case {
        double cc, edge, size;
    };
    const Case cases[] = {
        {30, 300, 1256},    // trunc(40000 pi 900 / 90000) = trunc(1256.6)
        {40, 90.7, 15000},  // 24440 held to the maximum
        {10, 4413.9, 1},    // 0.64 held to the minimum
        {30, 0, 15000},     // no edge yet: the maximum, not inf
        {30, -5, 15000},
    };
    for (const Case& c : cases) EXPECT_EQ(VrafDefaultGroupSize(c.cc, c.edge), c.size) << c.cc << " " << c.edge;
}

TEST(VrafModel, GroupPerimetersAndEdges) {
    EXPECT_NEAR(VrafGroupPerimeter(kVrafIrregular, 1200, 0), 260.0, 1e-9);  // 26 x 10
    EXPECT_NEAR(VrafGroupPerimeter(kVrafSquare, 100, 0), 40.0, 1e-9);
    EXPECT_NEAR(VrafGroupPerimeter(kVrafCircular, std::numbers::pi, 0), 2 * std::numbers::pi, 1e-9);
    EXPECT_NEAR(VrafGroupPerimeter(kVrafRectangle, 400, 4), 100.0, 1e-9);  // x 10: 20 + 80

    // 30 %: 3000 m2 retained per ha, 2.5 irregular groups of 1200 m2.
    EXPECT_NEAR(VrafGeometryEdge(1200, 30, kVrafIrregular, 2), 650.0, 1e-9);
    // A group larger than the retained area is one group of that area.
    EXPECT_NEAR(VrafGeometryEdge(5000, 30, kVrafSquare, 2), 4 * std::sqrt(3000.0), 1e-9);
    // Many tiny groups: held to the edge maximum.
    EXPECT_EQ(VrafGeometryEdge(1, 40, kVrafCircular, 2), kVrafEdgeMax);
    EXPECT_EQ(VrafGeometryEdge(0, 30, kVrafCircular, 2), 0.0);
}

TEST(VrafModel, FormulaEdgeComposesTheTwoForms) {
    const VrafEngine e = Fake();
    struct Case {
        double cc, ba;
        bool baMode;
        double fd, expected;
    };
    const Case cases[] = {
        {30, -1, false, 0.25, (10 * 7.5 + 5) + (20 * 22.5 + 500)},
        {30, -1, false, 0.0, 20 * 30 + 500},                  // no dispersed cover: aggregated only
        {30, -1, false, 1.0, 10 * 30 + 5},                    // all dispersed
        {0, 10, true, 0.5, (10 * 15 + 5) + (20 * 10 + 500)},  // covers from the basal area
        {40, -1, false, 0.0, kVrafEdgeMax},                   // held (20 x 40 + 1e5)
    };
    for (const Case& c : cases) {
        const double group = c.expected == kVrafEdgeMax ? 100000 : 500;
        EXPECT_NEAR(VrafFormulaEdge(e, c.cc, c.ba, c.baMode, c.fd, 20, 5, group), c.expected, 1e-9)
            << c.cc << " " << c.fd;
    }
    EXPECT_NEAR(VrafCoverFromBasalArea(e, 10, 0.5, 20), 15 + 10, 1e-12);
    EXPECT_NEAR(VrafCoverFromBasalArea(e, 10, 0.0, 20), 20, 1e-12);
    EXPECT_NEAR(VrafCoverFromBasalArea(e, 10, 1.0, 20), 30, 1e-12);
}

TEST(VrafModel, BasalAreaSearchStepsByTenthsWithinTheSliderRange) {
    // Aggregated only: cover = 2 BA, so 30 % needs 15.0 m2/ha.
    VrafBasalSearch up = VrafSearchBasalArea(Fake(-3.05), 30, 20, 0.0);  // starts at 11.9
    EXPECT_NEAR(up.basalArea, 15.0, 1e-9);
    EXPECT_NEAR(up.cover, 30.0, 1e-9);
    VrafBasalSearch down = VrafSearchBasalArea(Fake(+2.0), 30, 20, 0.0);  // starts at 17.0
    EXPECT_NEAR(down.basalArea, 15.0, 1e-9);
    // A cover the slider cannot reach ends at its maximum instead of running on.
    VrafBasalSearch far = VrafSearchBasalArea(Fake(-3.05), 500, 20, 0.0);
    EXPECT_NEAR(far.basalArea, 40.0, 1e-9);
    EXPECT_NEAR(far.cover, 80.0, 1e-9);
    VrafBasalSearch low = VrafSearchBasalArea(Fake(-3.05), 0.5, 20, 0.0);
    EXPECT_NEAR(low.basalArea, 1.0, 1e-9);
    // Within 0.1 at once: the rounded-down start stays.
    VrafBasalSearch near = VrafSearchBasalArea(Fake(0.0), 30.05, 20, 0.0);  // 15.025 -> 15.0
    EXPECT_NEAR(near.basalArea, 15.0, 1e-9);
}

TEST(VrafModel, LayoutByMethodAndBasalAreaBox) {
    struct Case {
        int method;
        bool ba, rect;
        int id;
        bool shown, enabled;  // shown only checked when the layout lists it
    };
    const Case cases[] = {
        {kVrafGeometry, false, false, 156, true, true},   // group size slider
        {kVrafGeometry, false, false, 150, true, false},  // ratio, not a rectangle
        {kVrafGeometry, false, true, 150, true, true},
        {kVrafFormula, false, false, 156, false, true},
        {kVrafFormula, false, false, 145, true, true},   // aggregated cover
        {kVrafUser, false, false, 145, true, false},     // formula fields shown, disabled
        {kVrafGeometry, false, false, 153, true, true},  // computed edge
        {kVrafUser, false, false, 153, false, true},
        {kVrafUser, false, false, 109, true, true},     // edge slider
        {kVrafFormula, true, false, 154, false, true},  // CC slider hidden, from basal area
        {kVrafFormula, true, false, 128, true, true},
        {kVrafGeometry, true, false, 154, true, true},  // the box counts for Formula only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << c.ba << c.rect << " id " << c.id);
        const VrafLayout l = VrafLayoutFor(c.method, c.ba, c.rect);
        ASSERT_TRUE(l.shown.count(c.id)) << "listed";
        EXPECT_EQ(l.shown.at(c.id), c.shown);
        if (l.enabled.count(c.id)) {
            EXPECT_EQ(l.enabled.at(c.id), c.enabled);
        }
    }
    EXPECT_TRUE(VrafLayoutFor(kVrafFormula, true, false).enabled.at(124));
    EXPECT_FALSE(VrafLayoutFor(kVrafFormula, false, false).enabled.at(124));
    EXPECT_FALSE(VrafLayoutFor(kVrafFormula, true, false).enabled.at(112));
    EXPECT_TRUE(VrafLayoutFor(kVrafFormula, false, false).enabled.at(123));
    EXPECT_FALSE(VrafLayoutFor(kVrafUser, false, false).enabled.at(123));
    EXPECT_TRUE(VrafLayoutFor(kVrafUser, false, false).enabled.at(111));
}

TEST(VrafModel, WholePercentTexts) {
    EXPECT_EQ(VrafWholePercent(33.6), "33");
    EXPECT_EQ(VrafWholePercent(100 - 33.0), "67");
    EXPECT_EQ(VrafWholePercent(-1), "0");
    EXPECT_EQ(VrafWholePercent(std::nan("")), "0");
    EXPECT_EQ(VrafWholePercent(1e30), "100");
}

TEST(VrafModel, OkWritesMetricRecordFields) {
    const VrafUnits imperial = VrafUnits::For(false);
    auto rec = std::make_unique<InRcd>();
    rec->vraf_dispsize = 7.0f;
    VrafOkFields f;
    f.method = kVrafGeometry;
    f.shape = kVrafRectangle;
    f.groupSize = "1076.4";  // ft2 -> 100 m2
    f.ratio = "4";
    f.edgeStatic = "100.0";  // ft/a -> 100 x 2.471 / 3.28 m/ha
    f.cover = "30.0";
    f.height = "164.0";  // ft -> 50 m
    f.basalAreaBox = true;
    VrafWriteRecord(*rec, f, imperial);
    EXPECT_NEAR(rec->vraf_clumpsize, 100.0f, 1e-3);
    EXPECT_EQ(rec->vraf_clumpshape, 6);
    EXPECT_EQ(rec->vraf_calctype, 0);
    EXPECT_NEAR(rec->vraf_edge, 100.0 * 2.471 / 3.28, 1e-3);
    EXPECT_FLOAT_EQ(rec->vraf_percent, 30.0f);
    EXPECT_NEAR(rec->vraf_height, 50.0f, 1e-4);
    EXPECT_EQ(rec->vraf_calcba_method, 1);
    EXPECT_FLOAT_EQ(rec->vraf_dispsize, 7.0f) << "formula fields stay for Geometry";

    VrafOkFields g;
    g.method = kVrafFormula;
    g.dispersedArea = "5.0";
    g.aggregateSize = "500.0";
    g.dispersedCover = "25";
    g.edgeStatic = "812.3";
    g.cover = "20.0";
    g.height = "30.0";
    VrafWriteRecord(*rec, g, VrafUnits::For(true));
    EXPECT_EQ(rec->vraf_calctype, 1);
    EXPECT_FLOAT_EQ(rec->vraf_regr_combo, 25.0f);
    EXPECT_FLOAT_EQ(rec->vraf_aggsize, 500.0f);
    EXPECT_FLOAT_EQ(rec->vraf_edge, 812.3f);
    EXPECT_EQ(rec->vraf_clumpshape, 6) << "geometry fields stay for Formula";

    VrafOkFields u = g;
    u.method = kVrafUser;
    u.edgeSlider = "1500.0";
    VrafWriteRecord(*rec, u, VrafUnits::For(true));
    EXPECT_EQ(rec->vraf_calctype, 2);
    EXPECT_FLOAT_EQ(rec->vraf_edge, 1500.0f);
}
