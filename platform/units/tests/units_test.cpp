// The session's factors, limits and defaults of platform/units: the metric
// value for a metric session and the imperial one, worked by hand, for an
// imperial one; the converted limits cut inside the metric limit.
#include <gtest/gtest.h>

#include "units.h"

namespace {

// A table's row key: ages keep their number, heights in feet are x 3.28.
TEST(Units, RowKeyFactorScalesHeightsOnlyInImperial) {
    struct Case {
        bool byAge, metric;
        double factor;
    };
    const Case cases[] = {{true, true, 1.0}, {true, false, 1.0}, {false, true, 1.0}, {false, false, 3.28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byAge " << c.byAge << " metric " << c.metric);
        EXPECT_EQ(units::RowKeyFactor(c.byAge, c.metric), c.factor);
        EXPECT_EQ(units::RowKeyFactorF(c.byAge, c.metric), static_cast<float>(c.factor == 1.0 ? 1.0f : 3.28f));
    }
    EXPECT_EQ(units::LengthFactorF(true), 1.0f);
    EXPECT_EQ(units::LengthFactorF(false), 3.28f);
}

// Values given in metric units, as each session shows them.
TEST(Units, LimitsAndDefaultsAsShown) {
    struct Case {
        const char* what;
        double metric, imperial;  // shown in a metric and an imperial session
        double (*shown)(bool metric);
    };
    const Case cases[] = {
        // 100 cm x 0.3937 = 39.37 in
        {"stock height top", 100.0, 39.37, [](bool m) { return units::CmShown(100.0, m); }},
        // 25 cm x 0.3937 = 9.8425 in
        {"snag example", 25.0, 9.8425, [](bool m) { return units::CmShown(units::kSnagExampleDbhCm, m); }},
        // 50 m3/ha x 35.32 / 2.471 = 714.6904 ft3/acre
        {"debris example", 50.0, 714.6904,
         [](bool m) { return units::VolumePerAreaShown(units::kDebrisExampleVolumeM3PerHa, m); }},
        // 2000 trees/ha / 2.471 = 809.39 trees/acre, cut to 809
        {"trees per area", 2000.0, 809.0, [](bool m) { return units::WholeLimitPerArea(2000.0, m); }},
        // $1000/m3 / 35.32 = $28.31/ft3, cut to 28
        {"price per volume", 1000.0, 28.0, [](bool m) { return units::WholeLimitPerVolume(1000.0, m); }},
        // 1235.5 trees/ha / 2.471 = 500.0 exactly: nothing to cut
        {"whole already", 1235.5, 500.0, [](bool m) { return units::WholeLimitPerArea(1235.5, m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.shown(true), c.metric);
        EXPECT_NEAR(c.shown(false), c.imperial, 1e-4);
    }
    // The stock height's top is the very number the window has always
    // given its slider, and the limits are whole numbers.
    EXPECT_EQ(units::CmShown(100.0, false), 39.37);
    EXPECT_EQ(units::WholeLimitPerArea(2000.0, false), 809.0);
    EXPECT_EQ(units::WholeLimitPerVolume(1000.0, false), 28.0);
}

}  // namespace
