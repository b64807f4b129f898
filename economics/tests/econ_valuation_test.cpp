// Net present value, site value, harvest revenue and harvest costs against
// hand-computed figures.

#include "economics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The 28 leading parameters shared by ECON_CalculateNPV and
// ECON_CalculateSV, with the modifiers; everything zero unless set.
struct Regime {
    // The fields follow the argument order of ECON_CalculateNPV.
    float r = 0, hnr = 0, aby = 0, AGE = 0, CT_H = 0, CT_Age = 0;
    float plant = 0, prep = 0, survey = 0;
    float space_age = 0, pct = 0, brush_age = 0, brush = 0;
    float p1_age = 0, p1 = 0, p2_age = 0, p2 = 0, p3_age = 0, p3 = 0;
    short nfert = 0;
    const float* fert_age = nullptr;
    const float* fert_cost = nullptr;
    float other_age = 0, other = 0, annual = 0;
    short financial = 0;
    float mill_rate = 0, property_value = 0;
    // The two multipliers default to 1, so a regime that leaves them unset is unscaled.
    float regen_mod = 1, silvic_mod = 1;
};

float npvOf(const Regime& g) {
    return ECON_CalculateNPV(g.r, g.hnr, g.aby, g.AGE, g.CT_H, g.CT_Age, g.plant, g.prep, g.survey, g.space_age, g.pct,
                             g.brush_age, g.brush, g.p1_age, g.p1, g.p2_age, g.p2, g.p3_age, g.p3, g.nfert, g.fert_age,
                             g.fert_cost, g.other_age, g.other, g.annual, g.financial, g.mill_rate, g.property_value,
                             g.regen_mod, g.silvic_mod);
}

// Site value with the caller's compounding divisor and its own NPV.
float svOf(const Regime& g) {
    // The compounding divisor (1 + r)^AGE − 1, computed in double and narrowed. For the published
    // regime it is about 23.05 − 1 = 22.05.
    const float temp = static_cast<float>(std::pow(1.0 + g.r, static_cast<double>(g.AGE)) - 1.0);
    // The NPV argument comes from npvOf, so each site value also depends on the NPV computed for
    // the same regime.
    return ECON_CalculateSV(g.r, g.hnr, g.aby, g.AGE, g.CT_H, g.CT_Age, g.plant, g.prep, g.survey, g.space_age, g.pct,
                            g.brush_age, g.brush, g.p1_age, g.p1, g.p2_age, g.p2, g.p3_age, g.p3, g.nfert, g.fert_age,
                            g.fert_cost, g.other_age, g.other, g.annual, g.financial, g.mill_rate, g.property_value,
                            temp, npvOf(g), g.regen_mod, g.silvic_mod);
}

// The compounding factor in double. Tests pass 0.04f to the library but 0.04 here, and the
// tolerances absorb that small difference.
double P(double r, double x) { return std::pow(1.0 + r, x); }

// 10000 harvested at age 80 and 1000 for planting at 4 %, every other flow zero.
Regime published() {
    Regime g;
    g.r = 0.04f;
    g.hnr = 10000;
    g.AGE = 80;
    g.plant = 1000;
    return g;
}

struct ValueCase {
    const char* name;
    Regime regime;
    double npv;
    double sv;
    double tolerance;
};

const float kFertAge[2] = {15, 30};
const float kFertCost[2] = {300, 250};

std::vector<ValueCase> valueCases() {
    std::vector<ValueCase> cases;
    {
        Regime g = published();
        // NPV = 10000 / 1.04^80 − 1000 ≈ 433.84 − 1000 = −566.16. SV = (10000 − 1000 × 23.05) /
        // 22.05 ≈ −591.83.
        cases.push_back({"published base age 0", g, -566.157, -591.833, 1e-3});
    }
    {
        Regime g = published();
        // From age 20, NPV = 10000 / 1.04^60 ≈ 950.6. Adding −591.83 / 10.52 ≈ −56.3 gives the
        // site value 894.34.
        g.aby = 20;
        // Establishment is sunk; the site value adds the full rotation's
        // site value discounted to the base age.
        cases.push_back({"published base age 20", g, 10000 / P(0.04, 60), 894.344, 1e-3});
    }
    {
        Regime g = published();
        g.aby = 1;
        // The bare-land value of a whole rotation from age 0, the same figure as the −591.833
        // above.
        const double sv0 = (10000 - P(0.04, 80) * 1000) / (P(0.04, 80) - 1);
        cases.push_back(
            {"base age 1 drops establishment", g, 10000 / P(0.04, 79), 10000 / P(0.04, 79) + sv0 / P(0.04, 79), 1e-3});
    }
    {
        Regime g = published();
        g.aby = 90;
        // The harvest at 80 falls before base age 90. Tolerance 0 demands exactly zero from both
        // functions.
        cases.push_back({"harvest before base age", g, 0, 0, 0});
    }
    {
        // A treatment at exactly the base age counts, undiscounted.
        Regime g;
        g.r = 0.05f;
        g.hnr = 5000;
        g.aby = 10;
        g.AGE = 60;
        g.space_age = 10;
        g.pct = 400;
        g.brush_age = 9.5f;
        g.brush = 250;  // before the base age: sunk
        // Spacing at 10 compounds 50 years to harvest, and brushing at 9.5 compounds 50.5 years.
        // The rotation term keeps the brushing that the NPV drops.
        const double sv0 = (5000 - P(0.05, 50) * 400 - P(0.05, 50.5) * 250) / (P(0.05, 60) - 1);
        const double npv = 5000 / P(0.05, 50) - 400;
        cases.push_back({"treatment at the base age", g, npv, npv + sv0 / P(0.05, 50), 1e-3});
    }
    {
        // Every kind of cash flow at once, with the sensitivity modifiers.
        Regime g;
        g.r = 0.03f;
        g.hnr = 20000;
        g.AGE = 70;
        g.CT_H = 1500;
        g.CT_Age = 40;
        g.plant = 800;
        g.prep = 300;
        g.survey = 20;
        g.space_age = 12;
        g.pct = 500;
        g.brush_age = 5;
        g.brush = 200;
        g.p1_age = 15;
        g.p1 = 100;
        g.p2_age = 20;
        g.p2 = 110;
        g.p3_age = 25;
        g.p3 = 120;
        g.nfert = 2;
        g.fert_age = kFertAge;
        g.fert_cost = kFertCost;
        g.other_age = 8;
        g.other = 90;
        g.annual = 5;
        g.regen_mod = 1.1f;
        g.silvic_mod = 0.9f;
        // Casting from float literals makes the expected figures use the same rounded multipliers
        // and rate that the library receives.
        const double rm = 1.1f, sm = 0.9f, r = 0.03f;
        // Planting, preparation and survey (800 + 300 + 20 = 1120) and brushing take the
        // regeneration multiplier. Spacing, pruning and fertiliser take the silvicultural one. The
        // other treatment stays unscaled, the annual cost is an annuity, and the thinning adds
        // revenue.
        const double npv = 20000 / P(r, 70) - rm * 1120 - sm * 500 / P(r, 12) - rm * 200 / P(r, 5) -
                           sm * (100 / P(r, 15) + 110 / P(r, 20) + 120 / P(r, 25)) - 90 / P(r, 8) -
                           5 * (P(r, 70) - 1) / (r * P(r, 70)) + 1500 / P(r, 40) - sm * 300 / P(r, 15) -
                           sm * 250 / P(r, 30);
        // The same flows compounded forward to age 70, for example spacing at 12 over 58 years.
        // Here the other treatment does take the silvicultural multiplier.
        const double w = 20000 - P(r, 70) * 1120 * rm - P(r, 58) * 500 * sm - P(r, 65) * 200 * rm -
                         sm * (P(r, 55) * 100 + P(r, 50) * 110 + P(r, 45) * 120) - P(r, 62) * 90 * sm +
                         P(r, 30) * 1500 - P(r, 55) * 300 * sm - P(r, 40) * 250 * sm;
        cases.push_back({"all cash flows", g, npv, w / (P(r, 70) - 1) - 5 / r, 2e-3});
    }
    {
        // Property tax: 0.01 x 12 x 1000 = 120 a year.
        Regime g = published();
        g.financial = 1;
        g.mill_rate = 12;
        g.property_value = 1000;
        // The annuity factor over 80 years. The 120 a year of tax reduces the NPV by 120 × a and
        // the site value by the perpetuity 120 / 0.04 = 3000.
        const double a = (P(0.04, 80) - 1) / (0.04f * P(0.04, 80));
        cases.push_back({"property tax", g, -566.157 - 120 * a, -591.833 - 120 / 0.04f, 2e-3});
    }
    return cases;
}

TEST(EconValuation, NetPresentAndSiteValueTable) {
    for (const auto& c : valueCases()) {
        EXPECT_NEAR(npvOf(c.regime), c.npv, c.tolerance) << c.name;
        EXPECT_NEAR(svOf(c.regime), c.sv, c.tolerance) << c.name;
    }
}

// With the base age equal to the harvest age, no tax years remain and the harvest is undiscounted,
// so the NPV is exactly 1000.
TEST(EconValuation, TaxNeedsYearsBetweenBaseAndHarvest) {
    Regime g;
    g.r = 0.04f;
    g.hnr = 1000;
    g.aby = 30;
    g.AGE = 30;
    g.financial = 1;
    g.mill_rate = 10;
    g.property_value = 500;
    EXPECT_FLOAT_EQ(npvOf(g), 1000.0f);
}

TEST(EconValuation, FertiliserTermsFollowTheRoundingToFloat) {
    // Without discounting V = 16777216 + 1 (the thinning), which rounds to
    // 16777216 in float; the fertiliser unit then comes off that figure.
    // Subtracting it before the rounding would give 16777216.
    const float age[1] = {5};
    const float cost[1] = {1};
    Regime g;
    g.hnr = 16777216.0f;
    g.AGE = 10;
    g.CT_H = 1;
    g.CT_Age = 0;
    g.nfert = 1;
    g.fert_age = age;
    g.fert_cost = cost;
    // With r = 0 and divisor 1, the site value equals the same rounded sum.
    EXPECT_EQ(npvOf(g), 16777215.0f);
    const float sv = ECON_CalculateSV(0, g.hnr, 0, g.AGE, g.CT_H, g.CT_Age, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                      age, cost, 0, 0, 0, 0, 0, 0, 1.0f, 0, 1, 1);
    EXPECT_EQ(sv, 16777215.0f);
}

// Eight entries are claimed, but only the first five, 100 each at age 10, count: −500 / 1.05^10.
TEST(EconValuation, FertiliserCountAndArraysAreGuarded) {
    // Only five applications exist; entries past them are not read.
    const float age[8] = {10, 10, 10, 10, 10, 10, 10, 10};
    const float cost[8] = {100, 100, 100, 100, 100, 1e6f, 1e6f, 1e6f};
    Regime g;
    g.r = 0.05f;
    g.AGE = 50;
    g.nfert = 8;
    g.fert_age = age;
    g.fert_cost = cost;
    EXPECT_NEAR(npvOf(g), -500 / P(0.05, 10), 1e-3);
    g.fert_cost = nullptr;
    // A null cost array, or a negative count below, drops the fertiliser terms entirely and leaves
    // zero.
    EXPECT_EQ(npvOf(g), 0.0f);
    g.fert_cost = cost;
    g.nfert = -3;
    EXPECT_EQ(npvOf(g), 0.0f);
    // A fertiliser application before the base age is sunk.
    g.nfert = 1;
    g.aby = 11;
    // The base age of 11 is past the single application at age 10.
    EXPECT_EQ(npvOf(g), 0.0f);
}

TEST(EconValuation, OtherTreatmentTakesTheMultiplierOnlyInTheSiteValue) {
    Regime g;
    g.r = 0.05f;
    g.AGE = 20;
    g.other_age = 0;
    g.other = 100;
    g.silvic_mod = 0.9f;
    // The other treatment at age 0 counts at its full 100 in the NPV, without the 0.9 multiplier.
    EXPECT_NEAR(npvOf(g), -100.0, 1e-4);
    // In the site value the treatment is compounded over 20 years and multiplied by 0.9.
    EXPECT_NEAR(svOf(g), -P(0.05, 20) * 100 * 0.9f / (P(0.05, 20) - 1), 1e-3);
}

TEST(EconValuation, ZeroAndImpossibleRatesGiveDefinedValues) {
    // Without discounting the yearly cost counts once a year.
    Regime g;
    g.hnr = 5000;
    g.AGE = 40;
    g.plant = 700;
    g.annual = 10;
    g.financial = 1;
    g.mill_rate = 10;
    g.property_value = 100;
    // Undiscounted: 5000 − 700 planting, minus 10 a year over 40 years, minus tax of 0.01 × 10 ×
    // 100 = 10 a year over 40 years.
    EXPECT_NEAR(npvOf(g), 5000 - 700 - 10 * 40 - 10 * 40, 1e-3);
    g.aby = 10;
    // From base age 10 planting is sunk, and both yearly charges run for 30 years.
    EXPECT_NEAR(npvOf(g), 5000 - 10 * 30 - 10 * 30, 1e-3);
    // The site value of an undiscounted endless series is unbounded; with
    // a zero divisor it still comes out finite.
    const float sv = ECON_CalculateSV(0, 5000, 0, 40, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr,
                                      nullptr, 0, 0, 10, 0, 0, 0, 0.0f, 0, 1, 1);
    // A zero divisor is passed explicitly, and the result must not be infinite or NaN.
    EXPECT_TRUE(std::isfinite(sv));

    // A rate of −1 makes 1 + r zero, and −2.5 makes it negative. Both must give zero rather than a
    // division by zero or a NaN.
    g = published();
    g.r = -1.0f;
    EXPECT_EQ(npvOf(g), 0.0f);
    EXPECT_EQ(svOf(g), 0.0f);
    g.r = -2.5f;
    EXPECT_EQ(npvOf(g), 0.0f);
}

// ---- Harvest revenue ----------------------------------------------------

ECON_HarvestLumberParms oneLumberSpecies() {
    // Value-initialisation zeroes every species row, so only species 0 carries volume.
    ECON_HarvestLumberParms p{};
    // Volumes: chips, then board feet of 2x4, 2x6, 2x8, 2x10.
    const float vol[5] = {10, 1000, 2000, 0, 500};
    // Prices: 2x4, 2x6, 2x8, 2x10 per MBF, then chips.
    const float price[5] = {500, 510, 520, 600, 20};
    for (int k = 0; k < 5; ++k) {
        p.Volumes[0][k] = vol[k];
        p.Prices[0][k] = price[k];
    }
    return p;
}

TEST(EconRevenue, LumberAndLogCases) {
    // 0.5 x 500 ... : 500 + 1020 + 0 + 300 board-feet revenue, 200 chips.
    const ECON_HarvestLumberParms lumber = oneLumberSpecies();
    ECON_HarvestLumberParms lumberInc = lumber;
    lumberInc.Increases[0][0] = 10;   // 2x4 grows 10 % a year
    lumberInc.Increases[0][4] = -50;  // chips halve every year

    // Species 0 is priced 1 to 8 across grades at volume 10 each. Species 1 has six counted grades
    // at 1 × 100, giving 600.
    ECON_HarvestLogParms logs{};
    for (int j = 0; j < 8; ++j) {
        logs.Volumes[0][j] = 10;
        logs.Prices[0][j] = 1 + j;
        logs.Volumes[1][j] = 1;
        logs.Prices[1][j] = 100;
    }
    // Grades D and F are worth nothing to the harvest, whatever they hold.
    logs.Volumes[0][0] = 1e6f;
    logs.Prices[0][0] = 1e6f;
    logs.Volumes[0][1] = 1e6f;
    logs.Prices[0][1] = 1e6f;
    // Grades 2 to 7 are priced 3 to 8: 10 × 33 = 330.
    const double logsOne = 10 * (3 + 4 + 5 + 6 + 7 + 8);

    struct Case {
        const char* name;
        short use_range, num_species;
        const ECON_HarvestLumberParms* lumber;
        const ECON_HarvestLogParms* logs;
        float price_increase, revenue_age;
        double expected;
    };
    // In the per-product case, 2x4 gains 1.1² = 1.21 over two years and chips fall to 0.5² = 0.25,
    // while the common 5 % is ignored. With use_range 0 only the common rate applies.
    const Case cases[] = {
        {"nothing given", 0, 1, nullptr, nullptr, 0.05f, 10, 0},
        {"lumber", 0, 1, &lumber, nullptr, 0, 10, 2020},
        {"lumber, no increase, negative age", 0, 1, &lumber, nullptr, 0, -7, 2020},
        {"lumber, common increase", 0, 1, &lumber, nullptr, 0.05f, 10, 2020 * P(0.05f, 10)},
        {"lumber, common increase, negative age", 0, 1, &lumber, nullptr, 0.05f, -2, 2020 * P(0.05f, -2)},
        {"lumber, per-product increase", 1, 1, &lumberInc, nullptr, 0.05f, 2, 500 * 1.21 + 1020 + 300 + 200 * 0.25},
        {"lumber, common increase ignores per-product", 0, 1, &lumberInc, nullptr, 0, 2, 2020},
        {"no species", 0, 0, &lumber, nullptr, 0, 0, 0},
        {"logs grades H to Y", 0, 1, nullptr, &logs, 0, 0, logsOne},
        {"logs two species", 0, 2, nullptr, &logs, 0, 0, logsOne + 600},
        {"species count past 8 reads 8 rows", 0, 99, nullptr, &logs, 0, 0, logsOne + 600},
        {"both records add", 0, 1, &lumber, &logs, 0, 0, 2020 + logsOne},
    };
    // The tolerance grows with the figure, one part in a million of the expected value, with an
    // absolute floor of 1e-3.
    for (const auto& c : cases)
        EXPECT_NEAR(
            ECON_CalculateHarvestRevenue(c.use_range, c.num_species, c.lumber, c.logs, c.price_increase, c.revenue_age),
            c.expected, 1e-3 * std::max(1.0, std::abs(c.expected) * 1e-3))
            << c.name;
}

// ---- Harvest costs ------------------------------------------------------

TEST(EconHarvestCost, FinalHarvestAndThinningCases) {
    struct Case {
        const char* name;
        float ct_height, devel, ctdevel, other, truck, haul, mill, other_harvest, merch, inc, age;
        double expected;
    };
    // The extra harvest cost is 2 × 400 merchantable = 800. A thinning (ct_height above zero)
    // leaves the final harvest (1 − 0.4) × 1000 = 600 of road.
    const Case cases[] = {
        {"no thinning: whole road", 0, 1000, 0.4f, 200, 3000, 1500, 800, 2, 400, 0, 25,
         1000 + 200 + 3000 + 1500 + 800 + 800},
        {"thinning paid 40 % of the road", 15, 1000, 0.4f, 200, 3000, 1500, 800, 2, 400, 0, 25,
         600 + 200 + 3000 + 1500 + 800 + 800},
        {"thinning paid the whole road", 15, 1000, 1, 0, 0, 0, 0, 0, 0, 0.02f, 10, 0},
        {"cost increase", 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0.02f, 10, 1000 * P(0.02f, 10)},
        {"negative revenue age", 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0.02f, -5, 1000 * P(0.02f, -5)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ECON_CalculateTotalHarvestCosts(c.ct_height, c.devel, c.ctdevel, c.other, c.truck, c.haul, c.mill,
                                                    c.other_harvest, c.merch, c.inc, c.age),
                    c.expected, 1e-2)
            << c.name;

    // Thinning: 3 $/m3 extra on 50 m3, and its 40 % share of the road.
    EXPECT_NEAR(ECON_CalculateCommercialThinningHarvestCosts(3, 1000, 0.4f, 600, 250, 100, 50, 0, 30),
                150 + 600 + 250 + 100 + 400, 1e-3);
    // With a 1 % increase, the same 1500 total is compounded over 30 years.
    EXPECT_NEAR(ECON_CalculateCommercialThinningHarvestCosts(3, 1000, 0.4f, 600, 250, 100, 50, 0.01f, 30),
                1500 * P(0.01f, 30), 1e-2);
}

}  // namespace
