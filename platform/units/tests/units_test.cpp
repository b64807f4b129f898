// The session's factors, limits and defaults of platform/units: the metric
// value for a metric session and the imperial one, worked by hand, for an
// imperial one; the converted limits cut inside the metric limit.
#include <gtest/gtest.h>

#include <type_traits>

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
        {"trees per area", 2000.0, 809.0, [](bool m) { return units::PerAreaWholeMaximum(2000.0, m); }},
        // $1000/m3 / 35.32 = $28.31/ft3, cut to 28
        {"price per volume", 1000.0, 28.0, [](bool m) { return units::WholeLimitPerVolume(1000.0, m); }},
        // 400 trees/ha / 2.471 = 161.88 trees/acre: the lowest whole number
        // within the range is 162
        {"lowest trees per area", 400.0, 162.0, [](bool m) { return units::PerAreaWholeMinimum(400.0, m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.shown(true), c.metric);
        EXPECT_NEAR(c.shown(false), c.imperial, 1e-4);
    }
    // The stock height's top is the very number the window has always
    // given its slider, and the limits are whole numbers.
    EXPECT_EQ(units::CmShown(100.0, false), 39.37);
    EXPECT_EQ(units::PerAreaWholeMaximum(2000.0, false), 809.0);
    EXPECT_EQ(units::WholeLimitPerVolume(1000.0, false), 28.0);
}

// A stored value as a session shows it, or a shown value stored: unchanged
// for a metric session, converted with the named factors for an imperial one,
// in the arithmetic a caller wrote out (the type of v * k, and v * k before
// / d).
TEST(Units, ValuesConvertOnlyInImperial) {
    struct Case {
        const char* what;
        double (*convert)(bool metric);
        double metric, imperial;
    };
    const Case cases[] = {
        // 10 m x 3.28 = 32.8 ft (float 32.8: 32.79999924)
        {"height, float", [](bool m) -> double { return units::TimesInImperial(10.0f, units::kMToFtF, m); }, 10.0,
         static_cast<double>(32.8f)},
        // 1000 trees/ha / 2.471 = 404.6944 trees/acre
        {"trees per area, float",
         [](bool m) -> double { return units::OverInImperial(1000.0f, units::kHaToAcresF, m); }, 1000.0,
         static_cast<double>(404.69446f)},
        // 90 cm x 0.3937 = 35.433 in; a whole number times a double factor
        {"class limit, int", [](bool m) -> double { return units::TimesInImperial(90, units::kCmToIn, m); }, 90.0,
         35.433},
        // 25.4 in / 0.3937 = 64.51613 cm
        {"stored diameter", [](bool m) { return units::OverInImperial(25.4, units::kCmToIn, m); }, 25.4, 25.4 / 0.3937},
        // 50 m3/ha x 35.32 / 2.471 = 1766 / 2.471 = 714.6904 ft3/acre
        {"volume per area",
         [](bool m) { return units::TimesOverInImperial(50.0, units::kM3ToFt3, units::kHaToAcres, m); }, 50.0,
         1766.0 / 2.471},
        // 10 m3/ha in float: 10 x 35.32 rounds to 353.2000122, and that over
        // 2.471 to 142.9380951, one float step above 10 x (35.32 / 2.471)
        // (142.9380798): the product comes first, as the tables have it.
        {"volume per area, float",
         [](bool m) -> double { return units::TimesOverInImperial(10.0f, units::kM3ToFt3F, units::kHaToAcresF, m); },
         10.0, 142.93809509277344},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.convert(true), c.metric);
        EXPECT_NEAR(c.convert(false), c.imperial, 1e-4);
    }
    EXPECT_EQ(units::TimesOverInImperial(10.0f, units::kM3ToFt3F, units::kHaToAcresF, false), 142.93809509277344f);
    EXPECT_EQ(units::TimesInImperial(10.0f, units::kMToFtF, false), 32.8f);
    // Float stays float, a double factor or value makes double.
    static_assert(std::is_same_v<decltype(units::TimesInImperial(1.0f, units::kMToFtF, true)), float>);
    static_assert(std::is_same_v<decltype(units::OverInImperial(1.0f, units::kKmToMile, true)), double>);
    static_assert(std::is_same_v<decltype(units::TimesInImperial(90, units::kCmToIn, true)), double>);
    static_assert(
        std::is_same_v<decltype(units::TimesOverInImperial(1.0, units::kM3ToFt3F, units::kHaToAcresF, true)), double>);
}

}  // namespace
