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

// The spacing's label is the density's ends as spacings, to the nearest
// hundredth: what the box shows at either end can be typed, and typed it
// gives the density at that end, whichever way the hundredth was rounded:
// sqrt(10000 / 1000) = 3.1623 is offered as 3.16 (which would be
// 1001.44/ha), sqrt(10000 / 2000) = 2.2361 as 2.24 (1992.98/ha).
TEST(DensityModel, SpacingLimitsAreTheDensityEndsAsTheBoxShowsThem) {
    DensityModel m(metric(1000, 2000, 1600));
    EXPECT_DOUBLE_EQ(m.spacingMin(), 2.24);
    EXPECT_DOUBLE_EQ(m.spacingMax(), 3.16);
    EXPECT_EQ(m.SpacingText(), "2.50");
    m.DensityChanged(2000);
    EXPECT_EQ(m.SpacingText(), m.SpacingLowText());
    m.DensityChanged(1000);
    EXPECT_EQ(m.SpacingText(), m.SpacingHighText());
    m.SpacingChanged(2.24);
    EXPECT_DOUBLE_EQ(m.density(), 2000);
    m.SpacingChanged(3.16);
    EXPECT_DOUBLE_EQ(m.density(), 1000);
    m.SpacingChanged(3.15);  // inside the ends: 10000 / 3.15^2
    EXPECT_NEAR(m.density(), 1007.81, 0.005);

    // 1200/ha is 2.8868 m: offered as 2.89, the spacing shown for it.
    DensityModel d(metric(1200, 5000, 1600));
    EXPECT_EQ(d.SpacingHighText(), "2.89");
    d.DensityChanged(1200);
    EXPECT_EQ(d.SpacingText(), "2.89");
    d.SpacingChanged(d.spacingMax());
    EXPECT_DOUBLE_EQ(d.density(), 1200);
    // 5000/ha is 1.41421 m: offered from 1.41.
    EXPECT_EQ(d.SpacingLowText(), "1.41");
    d.SpacingChanged(1.41);
    EXPECT_DOUBLE_EQ(d.density(), 5000);
}

TEST(DensityModel, DensityAndSpacingFollowEachOther) {
    DensityModel m(metric(1000, 2500, 1600));
    m.DensityChanged(2000);  // sqrt(5) = 2.236
    EXPECT_EQ(m.SpacingText(), "2.24");
    m.SpacingChanged(2.24);                       // typed: 10000 / 5.0176
    EXPECT_NEAR(m.density(), 1992.9847, 0.0001);  // 1993 - 0.0768 / 5.0176
    m.SpacingChanged(3.00);                       // 10000 / 9
    EXPECT_NEAR(m.density(), 1111.11, 0.01);
    EXPECT_EQ(m.DensityText(), "1111");
    m.SpacingChanged(1.50);  // 4444 is above the limit: clamped
    EXPECT_DOUBLE_EQ(m.density(), 2500);
    // Out-of-range densities are clamped at construction.
    DensityModel c(metric(1000, 2500, 9000));
    EXPECT_DOUBLE_EQ(c.density(), 2500);
}

// Feet are converted from the unrounded metres (x 3.28): 500/a is
// 1235.5/ha, sqrt(10000 / 1235.5) = 2.84498 m = 9.3315 ft (from the rounded
// 2.84 m it would be 9.3152, "9.32"); 445/a is 1099.595/ha, 3.01567 m =
// 9.8914 ft (from 3.02 m, 9.9056).
TEST(DensityModel, ImperialUnits) {
    DensityInit in = metric(1000, 2500, 1600);
    in.metric = false;
    DensityModel m(in);
    EXPECT_DOUBLE_EQ(m.densityMin(), 405);    // ceil(404.69)
    EXPECT_DOUBLE_EQ(m.densityMax(), 1011);   // floor(1011.74)
    EXPECT_DOUBLE_EQ(m.densityValue(), 648);  // floor(647.51 + 0.5)
    EXPECT_EQ(m.SpacingText(), "8.20");       // 2.50 m = 8.2 ft
    EXPECT_EQ(m.SpacingLowText(), "6.56");    // 2.00 m = 6.56 ft exactly
    EXPECT_EQ(m.SpacingHighText(), "10.37");  // 405/a = 1000.76/ha: 3.16108 m = 10.3684 ft
    m.SpacingChanged(10.37);                  // 3.16159 m would be 1000.44/ha: the end
    EXPECT_DOUBLE_EQ(m.density(), 1000);
    EXPECT_EQ(m.DensityText(), "405");
    EXPECT_EQ(m.DensityTitle(), "Density (trees/a)");
    EXPECT_EQ(m.SpacingTitle(), "Spacing (ft)");
    m.SpacingChanged(9.84);  // 3.00 m: 1111.1 trees/ha = 449.7 per acre
    EXPECT_EQ(m.DensityText(), "450");
    m.DensityChanged(500);
    EXPECT_EQ(m.SpacingText(), "9.33");
    m.DensityChanged(445);
    EXPECT_EQ(m.SpacingText(), "9.89");
}

TEST(DensityModel, EarlyThinningOfRepressedStands) {
    DensityModel m(metric(1000, 15000, 12000, 1, true));
    EXPECT_NEAR(m.spacingLow(), 0.81650, 5e-6);  // sqrt(0.6667)
    auto box = m.CheckEarlyThin({true, true});
    EXPECT_FALSE(box.enabled);
    EXPECT_FALSE(box.checked);
    m.DensityChanged(11000);
    box = m.CheckEarlyThin(box);
    EXPECT_TRUE(box.enabled);
    EXPECT_FALSE(box.checked);

    ASSERT_TRUE(m.EarlyThinClicked(true));
    EXPECT_DOUBLE_EQ(m.high(), 11620);
    EXPECT_NEAR(m.spacingLow(), 0.92768, 5e-6);  // sqrt(0.8606)
    ASSERT_TRUE(m.EarlyThinClicked(false));
    EXPECT_DOUBLE_EQ(m.high(), 15000);
    EXPECT_NEAR(m.spacingLow(), 0.81650, 5e-6);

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
    // 1.3777 x exp(-2.468e-06 x 14000) = 1.33091 m, 1.33091 x 3.28 = 4.36539 ft: each down to the
    // hundredth; 11620 / 2.471 = 4702.53 trees/a, down to a whole tree.
    DensityModel m(metric(1000, 15000, 12000, 1, true));
    EXPECT_EQ(m.RepressionText(14000),
              "Thin before stand reaches the height of 1.33 m to avoid repression.  Residual stand density "
              "must be less than 11620 trees/ha.");
    DensityInit in = metric(1000, 15000, 12000, 1, true);
    in.metric = false;
    EXPECT_EQ(DensityModel(in).RepressionText(14000),
              "Thin before stand reaches the height of 4.36 ft to avoid repression.  Residual stand density "
              "must be less than 4702 trees/a.");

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
