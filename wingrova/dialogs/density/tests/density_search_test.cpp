#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <memory>

#include "density_search.h"
#include "known_density.h"
#include "sample_stand.h"
#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"
#include "unaligned.h"

namespace {

// Counts the model runs a search makes.
struct Curve {
    std::function<double(double)> f;
    int runs = 0;
    TreesAt fn() {
        return [this](double d) {
            ++runs;
            return f(d);
        };
    }
};

Curve table(std::map<double, double> points) {
    return {[points](double d) {
        auto it = points.find(d);
        return it == points.end() ? -1.0 : it->second;
    }};
}

TEST(EstablishmentSearch, FoundBetweenCandidates) {
    struct Case {
        const char* what;
        std::map<double, double> points;  // planting density -> trees at the age
        std::vector<double> cand;
        double n, expect;
    } cases[] = {
        // First guess 1000 + 100 x 1000 / 500 = 1200 falls between 1500 and
        // 1000: 1000 + 100 x 500 / 250.
        {"linear", {{2000, 1000}, {1500, 750}, {1000, 500}}, {2000, 1500, 1000}, 600, 1200},
        // Guess 2100 between 2500 and 1600: 1600 + 100 x 900 / 200.
        {"curved", {{2500, 1000}, {1600, 800}, {900, 600}}, {2500, 1600, 900}, 900, 2050},
        // Guess 2100 again, but 1600 gives 950 > 900: one step down the list,
        // 900 + 300 x 700 / 350.
        {"walks", {{2500, 1000}, {1600, 950}, {900, 600}}, {2500, 1600, 900}, 900, 1500},
        // Within half a tree above the top: taken at the top candidate.
        {"top tolerance", {{2500, 1000}, {1600, 950}, {900, 600}}, {2500, 1600, 900}, 1000.4, 2500},
        {"bottom tolerance", {{2500, 1000}, {1600, 950}, {900, 600}}, {2500, 1600, 900}, 599.6, 900},
        {"two candidates", {{2000, 800}, {1000, 400}}, {2000, 1000}, 500, 1250},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Curve t = table(c.points);
        auto est = SearchEstablishmentDensity(c.cand, c.cand.front(), c.cand.back(), c.n, t.fn());
        ASSERT_TRUE(est.has_value());
        EXPECT_NEAR(*est, c.expect, 1e-9);
        EXPECT_LE(t.runs, 2 + static_cast<int>(c.cand.size()) + 1);
    }
}

TEST(EstablishmentSearch, FailsInsteadOfRunningOffOrDividingByZero) {
    const std::vector<double> three{2500, 1600, 900};
    struct Case {
        const char* what;
        std::vector<double> cand;
        std::function<double(double)> f;
        double n;
    } cases[] = {
        {"more trees than the top gives", three, [](double d) { return d * 0.4; }, 1000.6},
        {"fewer than the bottom gives", three, [](double d) { return d * 0.4; }, 359.4},
        {"flat: no divisor", three, [](double) { return 500.0; }, 500},
        {"top outside the database", three, [](double d) { return d > 2000 ? -1.0 : d * 0.4; }, 500},
        {"one candidate", {2500}, [](double d) { return d * 0.4; }, 500},
        {"no candidate", {}, [](double d) { return d * 0.4; }, 500},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Curve t{c.f};
        const double top = c.cand.empty() ? 2500 : c.cand.front(), bottom = c.cand.empty() ? 900 : c.cand.back();
        EXPECT_FALSE(SearchEstablishmentDensity(c.cand, top, bottom, c.n, t.fn()).has_value());
        EXPECT_LE(t.runs, 10);
    }
    // Trees that rise and fall along the list: the walk stays on the list and
    // ends after a bounded number of runs, whatever it answers.
    std::vector<double> many;
    for (int d = 20; d >= 1; --d) many.push_back(d * 100.0);
    Curve zigzag{[](double d) { return static_cast<long>(d / 100) % 2 ? 3000.0 - d : d; }};
    SearchEstablishmentDensity(many, 2000, 100, 1000, zigzag.fn());
    EXPECT_LE(zigzag.runs, 2 + 2 + static_cast<int>(many.size()) + 1);
}

TEST(ResidualSearch, RegulaFalsiWithNudges) {
    // trees = d - 100: the first guess is exact.
    Curve line{[](double d) { return d - 100; }};
    EXPECT_EQ(SearchResidualDensity(1000, 600, 700, line.fn()).value_or(-1), 800);
    EXPECT_EQ(line.runs, 3);
    // trees = d^2 / 1000, N = 500: guesses 687, 703, 706, then 706 is the
    // low end and is nudged to 707, which gives 499.85 (within half a tree).
    Curve square{[](double d) { return d * d / 1000; }};
    EXPECT_EQ(SearchResidualDensity(1000, 600, 500, square.fn()).value_or(-1), 707);
    EXPECT_EQ(square.runs, 6);
    // A bracket narrower than two trees ends the search.
    Curve steep{[](double d) { return d * 100; }};
    EXPECT_TRUE(SearchResidualDensity(601, 600, 60050, steep.fn()).has_value());
}

TEST(ResidualSearch, FailsAndStaysBounded) {
    struct Case {
        const char* what;
        std::function<double(double)> f;
        double n;
    } cases[] = {
        {"above the high limit's trees", [](double d) { return d; }, 1000.6},
        {"below the low limit's trees", [](double d) { return d; }, 599.4},
        {"flat", [](double) { return 700.0; }, 700},
        {"outside the database", [](double d) { return d > 900 ? -1.0 : d; }, 700},
        {"not a number", [](double d) { return d == 1000  ? 1000.0
                                               : d == 600 ? 600.0
                                                          : std::nan(""); }, 700},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Curve t{c.f};
        EXPECT_FALSE(SearchResidualDensity(1000, 600, c.n, t.fn()).has_value());
        EXPECT_LE(t.runs, 3);
    }
    // Alternating trees: it ends within the span of the limits.
    Curve wild{[](double d) { return static_cast<long>(d) % 2 ? 1000.0 : 0.0; }};
    SearchResidualDensity(1001, 600, 500, wild.fn());
    EXPECT_LE(wild.runs, 2 + 401 + 3);
}

TEST(TreesLimits, OutsideTheDatabaseKeepsTheLimitBefore) {
    struct Case {
        double atLow, atHigh;
        double low, high;
    } cases[] = {
        {350.2, 980.7, 351, 980},                            // ceil and floor
        {-1, 980.7, 100, 980},                               // low outside: the one before
        {350.2, -1, 351, 1200},                              // high outside: never a negative range
        {-1, -1, 100, 1200},      {990.5, 980.7, 991, 991},  // crossed: high raised to low
    };
    for (const auto& c : cases) {
        const auto t = UpdateTreesLimits({100, 1200}, c.atLow, c.atHigh);
        EXPECT_EQ(t.low, c.low) << c.atLow << " " << c.atHigh;
        EXPECT_EQ(t.high, c.high) << c.atLow << " " << c.atHigh;
    }
}

// ---------------------------------------------------------------------------
// On the sample database: a planted FDC stand, site index 30.

using dialogs_testing::SampleStand;

TEST_F(SampleStand, PrivateRunsNeverTouchTheCallersTablesOrRecord) {
    const std::unique_ptr<Document_Output_Tables> before = std::make_unique<Document_Output_Tables>(*rec);
    float* rowsBefore = rec->rows[0];
    rec->rows[0][COL_TREES] = -7.0f;
    {
        KnownDensityCalc calc(SpeciesDbFolder, *rec, {0, 1500, 30, 1200, 2500, true});
        ASSERT_TRUE(calc.ok());
        EXPECT_NE(calc.priv().rows, rec->rows);
        const double trees = calc.TreesAt(1500);
        EXPECT_GT(trees, 0);
        EXPECT_LE(trees, 1500);
        EXPECT_EQ(records::ValueOf(calc.priv().input.Est), 1500.0f) << "the tried density is given back";
    }
    EXPECT_EQ(rec->rows[0], rowsBefore);
    EXPECT_EQ(rec->rows[0][COL_TREES], -7.0f);
    EXPECT_EQ(std::memcmp(&rec->input, &before->input, sizeof(InRcd)), 0);
}

TEST_F(SampleStand, EstablishmentSearchRecoversAPlantingDensity) {
    KnownDensityCalc calc(SpeciesDbFolder, *rec, {0, 1500, 30, 1200, 2500, true});
    ASSERT_TRUE(calc.ok());
    // The engine blends the 1200 and 2500 tables linearly by planting
    // density, so trees at the age are linear in it between the candidates:
    // the density for N is 1200 + (N - t1200) x 1300 / (t2500 - t1200).
    const double t1200 = calc.TreesAt(1200), t2500 = calc.TreesAt(2500);
    ASSERT_GT(t2500, t1200);
    const double n = std::floor(calc.TreesAt(1800));
    const double expect = 1200 + (n - t1200) * 1300 / (t2500 - t1200);
    ASSERT_TRUE(calc.SearchEstablishment(n));
    EXPECT_NEAR(calc.priv().input.Est, expect, 0.05);
    EXPECT_FALSE(calc.SearchEstablishment(std::ceil(t2500) + 1)) << "more than the top gives";
    EXPECT_FALSE(calc.SearchEstablishment(std::floor(t1200) - 1));
}

TEST_F(SampleStand, ResidualSearchFindsTheThinningDensity) {
    rec->input.Trt = 800;
    PCT_PrePost = 1;  // the program's setting: the calculator's runs go without the pair of rows
    KnownDensityCalc calc(SpeciesDbFolder, *rec, {1, 800, 30, 600, 1000, true});
    ASSERT_TRUE(calc.ok());
    const double n = std::floor(calc.TreesAt(750));
    ASSERT_TRUE(calc.SearchResidual(n));
    // Trees after thinning grow with the residual density: the answer lies
    // within a tree or two of 750 and gives N within half a tree or the
    // bracket closed below two trees.
    EXPECT_NEAR(calc.priv().input.Trt, 750, 2);
    EXPECT_FALSE(calc.SearchResidual(calc.TreesAt(1000) + 1));
    EXPECT_EQ(PCT_PrePost, 0);
}

TEST_F(SampleStand, OkWritesTheStartUpSettingsOnlyThroughCommit) {
    KnownDensityCalc calc(SpeciesDbFolder, *rec, {0, 1500, 30, 1200, 2500, true});
    ASSERT_TRUE(calc.ok());
    const auto& v = calc.Refresh(calc.trees());
    EXPECT_LT(v.min, v.max);
    EXPECT_EQ(v.siteIndexText, "Site Index: 30.0");
    EXPECT_EQ(v.ageButtonText.rfind("BH Age: 20.0 yrs  Top Ht.: ", 0), 0u) << v.ageButtonText;
    // The trees the initial density gives: nothing to search.
    const double now = std::floor(calc.TreesAt(1500));
    auto same = calc.Ok(now);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->density, 1500);
    EXPECT_EQ(records::ValueOf(rec->input.startup_density_init), -1.0f);
    calc.Commit(*same, *rec);
    EXPECT_EQ(records::ValueOf(rec->input.startup_flag_init), 0);
    EXPECT_EQ(records::ValueOf(rec->input.startup_density_init), static_cast<float>(now));
    EXPECT_EQ(records::ValueOf(rec->input.startup_bh_age_init), 20.0f);
    // A number of trees no density gives.
    EXPECT_FALSE(calc.Ok(v.max + 50).has_value());
}

// The start-up trees held are what OK stores unless trees are typed: the
// slider shows them rounded to a whole tree per display unit, and that
// rounded figure is never read back as typed. Typed trees are stored
// converted exactly (x 2.471 per acre).
TEST_F(SampleStand, OkStoresTheTreesHeldOrTypedAsTheyAre) {
    KnownDensityCalc probe(SpeciesDbFolder, *rec, {0, 1500, 30, 1200, 2500, true});
    ASSERT_TRUE(probe.ok());
    const double held = std::floor(probe.TreesAt(1500)) + 0.25;  // N is the trees 1500/ha gives: no search
    const long perAcre = std::lround(held / 2.471);
    struct Case {
        bool metric;
        bool typed;  // the shown value typed back
        long shown;
        double stored;
    } cases[] = {
        {true, false, std::lround(held), held},
        {false, false, perAcre, held},
        {false, true, perAcre, perAcre * 2.471},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.metric) + " " + std::to_string(c.typed));
        rec->input.startup_density_init = static_cast<float>(held);
        KnownDensityCalc calc(SpeciesDbFolder, *rec, {0, 1500, 30, 1200, 2500, c.metric});
        ASSERT_TRUE(calc.ok());
        EXPECT_EQ(calc.Refresh().value, c.shown);
        const std::optional<double> typed = c.typed ? std::optional<double>(c.shown) : std::nullopt;
        calc.Refresh(typed);
        const auto r = calc.Ok(typed);
        ASSERT_TRUE(r.has_value());
        EXPECT_FLOAT_EQ(static_cast<float>(r->trees), static_cast<float>(c.stored));
    }
}

TEST(EngineFlagsGuard, ZeroForItsLifeAndRestoredAfter) {
    PCT_PrePost = 1;
    CT_PrePost = 2;
    {
        EngineFlagsGuard g;
        EXPECT_EQ(PCT_PrePost, 0);
        EXPECT_EQ(CT_PrePost, 0);
    }
    EXPECT_EQ(PCT_PrePost, 1);
    EXPECT_EQ(CT_PrePost, 2);
    PCT_PrePost = CT_PrePost = 0;
}

}  // namespace
