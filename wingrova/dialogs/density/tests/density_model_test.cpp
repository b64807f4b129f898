#include <gtest/gtest.h>

#include "density_model.h"

namespace {

DensityInit metric(double low, double high, double density, int mode = 0, bool repressed = false) {
    DensityInit in;
    in.low = low;
    in.high = high;
    in.density = density;
    in.mode = mode;
    in.repressed = repressed;
    return in;
}

TEST(DensityModel, SpacingLimitsAndEndpointsMapToTheOppositeEnds) {
    // sqrt(10000 / 2500) = 2.00, sqrt(10000 / 1000) = 3.162 -> 3.16.
    DensityModel m(metric(1000, 2500, 1600));
    EXPECT_DOUBLE_EQ(m.spacingLow(), 2.00);
    EXPECT_DOUBLE_EQ(m.spacingHigh(), 3.16);
    EXPECT_EQ(m.SpacingText(), "2.50");
    EXPECT_EQ(m.LowText(), "1000");
    EXPECT_EQ(m.HighText(), "2500");

    m.SpacingChanged(2.00);
    EXPECT_DOUBLE_EQ(m.density(), 2500);
    m.SpacingChanged(3.16);
    EXPECT_DOUBLE_EQ(m.density(), 1000);
    m.DensityChanged(2500);
    EXPECT_EQ(m.SpacingText(), "2.00");
    m.DensityChanged(1000);
    EXPECT_EQ(m.SpacingText(), "3.16");
}

TEST(DensityModel, DensityAndSpacingFollowEachOther) {
    DensityModel m(metric(1000, 2500, 1600));
    m.DensityChanged(2000);  // sqrt(5) = 2.236
    EXPECT_EQ(m.SpacingText(), "2.24");
    m.SpacingChanged(2.24);  // already this density's spacing: density stays
    EXPECT_DOUBLE_EQ(m.density(), 2000);
    m.SpacingChanged(3.00);  // 10000 / 9
    EXPECT_NEAR(m.density(), 1111.11, 0.01);
    EXPECT_EQ(m.DensityText(), "1111");
    m.SpacingChanged(1.50);  // 4444 is above the limit: clamped
    EXPECT_DOUBLE_EQ(m.density(), 2500);
    // Out-of-range densities are clamped at construction.
    DensityModel c(metric(1000, 2500, 9000));
    EXPECT_DOUBLE_EQ(c.density(), 2500);
}

TEST(DensityModel, ImperialUnits) {
    DensityInit in = metric(1000, 2500, 1600);
    in.metric = false;
    DensityModel m(in);
    EXPECT_DOUBLE_EQ(m.densityMin(), 405);    // ceil(404.69)
    EXPECT_DOUBLE_EQ(m.densityMax(), 1011);   // floor(1011.74)
    EXPECT_DOUBLE_EQ(m.densityValue(), 648);  // floor(647.51 + 0.5)
    EXPECT_EQ(m.SpacingText(), "8.20");       // 2.50 m
    EXPECT_EQ(m.SpacingLowText(), "6.56");
    EXPECT_EQ(m.DensityTitle(), "Density (trees/a)");
    EXPECT_EQ(m.SpacingTitle(), "Spacing (ft)");
    m.SpacingChanged(9.84);  // 3.00 m: 1111.1 trees/ha = 449.7 per acre
    EXPECT_EQ(m.DensityText(), "450");
    m.DensityChanged(500);  // 1235.5 trees/ha: sqrt(8.0939) = 2.84498 -> 2.84 m
    EXPECT_EQ(m.SpacingText(), "9.32");
}

TEST(DensityModel, EarlyThinningOfRepressedStands) {
    DensityModel m(metric(1000, 15000, 12000, 1, true));
    EXPECT_DOUBLE_EQ(m.spacingLow(), 0.82);  // sqrt(0.6667)
    auto box = m.CheckEarlyThin({true, true});
    EXPECT_FALSE(box.enabled);
    EXPECT_FALSE(box.checked);
    m.DensityChanged(11000);
    box = m.CheckEarlyThin(box);
    EXPECT_TRUE(box.enabled);
    EXPECT_FALSE(box.checked);

    ASSERT_TRUE(m.EarlyThinClicked(true));
    EXPECT_DOUBLE_EQ(m.high(), 11620);
    EXPECT_DOUBLE_EQ(m.spacingLow(), 0.93);  // sqrt(0.8606) = 0.9277
    ASSERT_TRUE(m.EarlyThinClicked(false));
    EXPECT_DOUBLE_EQ(m.high(), 15000);
    EXPECT_DOUBLE_EQ(m.spacingLow(), 0.82);

    DensityModel low(metric(1000, 10000, 5000, 1, true));
    EXPECT_FALSE(low.EarlyThinClicked(true)) << "acts only while high is above 11619";
    EXPECT_DOUBLE_EQ(low.high(), 10000);
}

// The box turns off at 11620 trees/ha itself and comes back just below it.
TEST(DensityModel, EarlyThinningBoxAtTheDensityLimit) {
    struct Case {
        double density;
        bool enabledBefore, enabled, checked;
    } cases[] = {
        {11620, true, false, false},                              // the limit itself: off and unchecked
        {11621, true, false, false},  {11619, true, true, true},  // below: left as it was
        {11619, false, true, false},                              // below: a disabled box comes back
        {11620, false, false, false},                             // a disabled box stays so
    };
    for (const Case& c : cases) {
        DensityModel m(metric(1000, 15000, 12000, 1, true));
        m.DensityChanged(c.density);
        const auto box = m.CheckEarlyThin({c.enabledBefore, c.enabledBefore});
        EXPECT_EQ(box.enabled, c.enabled) << c.density << " " << c.enabledBefore;
        EXPECT_EQ(box.checked, c.checked) << c.density << " " << c.enabledBefore;
    }
}

TEST(DensityModel, RepressionTextAndCalculatorButton) {
    // 1.3777 x exp(-2.468e-06 x 14000) = 1.33091
    DensityModel m(metric(1000, 15000, 12000, 1, true));
    EXPECT_EQ(m.RepressionText(14000),
              "Thin before stand reaches the height of 1.33 m to avoid repression.  Residual stand density "
              "must be less than 11620 trees/ha.");
    DensityInit in = metric(1000, 15000, 12000, 1, true);
    in.metric = false;
    EXPECT_EQ(DensityModel(in).RepressionText(14000),
              "Thin before stand reaches the height of 4.37 ft to avoid repression.  Residual stand density "
              "must be less than 4703 trees/a.");

    struct Case {
        int species;
        double density;
        int fert;
        bool on;
    } cases[] = {
        {1, 10000, 0, true}, {1, 10001, 0, false}, {2, 1000, 0, false}, {1, 1000, 1, false}, {1, 1000, -1, true}};
    for (const auto& c : cases)
        EXPECT_EQ(DensityModel::CalculatorEnabled(c.species, c.density, c.fert), c.on)
            << c.species << " " << c.density << " " << c.fert;
}

}  // namespace
