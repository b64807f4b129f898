// Limits, defaults and warnings against a species database stand-in that
// returns fixed limits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine_internal.h"
#include "fake_libraries.h"
#include "standsim.h"

namespace {

class LimitsTest : public ::testing::Test {
protected:
    fake::Database db;
    fake::Install install{&db};
    fake::Record r;
    Document_Output_Tables& rec = r.rec;
    InRcd& in = r.rec.input;

    void SetUp() override { Metric = 1; }
    void TearDown() override { Metric = 1; }
};

TEST_F(LimitsTest, SiteIndexIsHeldWithinTheDatabaseBounds) {
    db.siMin = 10.0f;
    db.siMax = 30.0f;
    r.sp().site_index = 35.0f;
    Adjust_SI(&r.sp(), 'N');
    EXPECT_FLOAT_EQ(+r.sp().site_index, 30.0f);
    r.sp().site_index = 4.0f;
    Adjust_SI(&r.sp(), 'N');
    EXPECT_FLOAT_EQ(+r.sp().site_index, 10.0f);
    r.sp().site_index = 17.0f;
    Adjust_SI(&r.sp(), 'N');
    EXPECT_FLOAT_EQ(+r.sp().site_index, 17.0f);
}

TEST_F(LimitsTest, PlantingDensityIsCutToAWholeNumberWithinTheLimits) {
    db.estMax = 2500.7f;
    db.estMin = 400.6f;
    struct Case {
        float est, expected;
    } cases[] = {{3000.0f, 2500.0f}, {1000.0f, 1000.0f}, {100.0f, 400.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        in.Est = c.est;
        UpdateEstTrt(&rec);
        EXPECT_FLOAT_EQ(+in.Est, c.expected) << c.est;
    }
    // Pre-commercial density: no exception for small values.
    db.trtMax = 900.0f;
    db.trtMin = 300.0f;
    in.Est = 1000.0f;
    in.Trt = 50.0f;
    UpdateEstTrt(&rec);
    EXPECT_FLOAT_EQ(+in.Trt, 300.0f);
    in.Trt = 1200.0f;
    UpdateEstTrt(&rec);
    EXPECT_FLOAT_EQ(+in.Trt, 900.0f);
    in.Trt = 0.0f;
    UpdateEstTrt(&rec);
    EXPECT_FLOAT_EQ(+in.Trt, 0.0f);
}

TEST_F(LimitsTest, LimitsThatCrossGiveTheLargestAllowed) {
    // The smallest above the largest: a value above the largest takes the
    // largest, and only a value not above it is raised to the smallest.
    db.estMax = 800.0f;
    db.estMin = 1200.0f;
    in.Est = 2000.0f;
    UpdateEstTrt(&rec);
    EXPECT_FLOAT_EQ(+in.Est, 800.0f);
    in.Est = 500.0f;
    UpdateEstTrt(&rec);
    EXPECT_FLOAT_EQ(+in.Est, 1200.0f);
}

TEST_F(LimitsTest, StandLimitsAreTheNarrowestOverTheSpecies) {
    in.num_species = 2;
    fake::SetSpecies(rec, 1, "FDC", 50.0f, 30.0f);
    db.estMax = 2000.0f;
    db.estMin = 500.0f;
    float max = 0, min = 0;
    GetStandEstLimits(&in, &max, &min);
    EXPECT_FLOAT_EQ(max, 2000.0f);
    EXPECT_FLOAT_EQ(min, 500.0f);
    GetStandTrtLimits(&in, &max, &min, 0.0f);
    EXPECT_FLOAT_EQ(max, 3000.0f);
    EXPECT_FLOAT_EQ(min, 300.0f);
}

TEST_F(LimitsTest, CommercialThinningTakesADatabaseHeight) {
    db.ctHeights[0] = 16.0f;
    db.ctHeights[1] = 20.0f;
    db.ctHeights[2] = 24.0f;
    db.ctMax = 800.0f;
    db.ctMin = 200.0f;
    in.CTrt = 500.0f;
    in.CTHt = 20.0f;  // a database height: kept
    in.ct_age = -1.0f;
    UpdateEstTrt(&rec);
    EXPECT_FLOAT_EQ(+in.CTHt, 20.0f);
    EXPECT_FLOAT_EQ(+in.ct_age, -1.0f);
    EXPECT_FLOAT_EQ(+in.CTrt, 500.0f);
    in.CTHt = 18.0f;  // not one: the first, and its age (50 x 16 / 20 + 5)
    UpdateEstTrt(&rec);
    EXPECT_FLOAT_EQ(+in.CTHt, 16.0f);
    EXPECT_FLOAT_EQ(+in.ct_age, 45.0f);
    in.CTrt = 1000.0f;
    UpdateEstTrt(&rec);
    EXPECT_FLOAT_EQ(+in.CTrt, 800.0f);
    // The age is a stand age: less the planting stock's age, plus the delay
    // (planted, stock 3 years old, delay 2: 45 - 3 + 2).
    r.sp().regen = 'P';
    r.sp().regen_delay = 2.0f;
    rec.stock_age_shift[0] = 3.0f;
    in.CTHt = 18.0f;
    UpdateEstTrt(&rec);
    EXPECT_FLOAT_EQ(+in.CTHt, 16.0f);
    EXPECT_FLOAT_EQ(+in.ct_age, 44.0f);
    r.sp().regen = 'N';
    r.sp().regen_delay = 0.0f;
    rec.stock_age_shift[0] = 0.0f;
    // No thinning possible: the residual density and the height go.
    db.ctMax = 0.0f;
    db.ctMin = 0.0f;
    UpdateEstTrt(&rec);
    EXPECT_EQ(+in.CTrt, 0.0f);
    EXPECT_EQ(+in.CTHt, 0.0f);
}

// The run thins at the database's height nearest to CTHt (16, 20, 24 m
// here; ties the lower) whenever CTHt is none of them: between them the
// nearest, below them the lowest, above them the highest. Asked before the
// run, the note names the height given and the one used (and, outside, the
// database's range). A database height, no thinning, a stand of two species
// or a database that names no thinning heights say nothing.
TEST_F(LimitsTest, AThinningHeightMovedOntoTheDatabaseHeightsIsTold) {
    db.ctHeights[0] = 16.0f;
    db.ctHeights[1] = 20.0f;
    db.ctHeights[2] = 24.0f;
    const std::string between =
        " lies between the database's thinning heights; the thinning is modelled at the nearest, ";
    const std::string below =
        " lies below the database's thinning heights (16.0m to 24.0m); the thinning is modelled at the lowest, 16.0m";
    const std::string above =
        " lies above the database's thinning heights (16.0m to 24.0m); the thinning is modelled at the highest, "
        "24.0m";
    const struct {
        float height, residual;
        int species;
        bool metric;
        std::string said;
    } cases[] = {
        {19.0f, 500.0f, 1, true, "Commercial thinning height of 19.0m" + between + "20.0m"},
        {18.0f, 500.0f, 1, true, "Commercial thinning height of 18.0m" + between + "16.0m"},
        {22.5f, 500.0f, 1, true, "Commercial thinning height of 22.5m" + between + "24.0m"},
        {16.04f, 500.0f, 1, true, "Commercial thinning height of 16.04m" + between + "16.0m"},
        {19.0f, 500.0f, 1, false, "Commercial thinning height of 62.3ft" + between + "65.6ft"},
        // 18 x 3.28 = 59.04 ft moved to 16 x 3.28 = 52.48 ft: the height used
        // to a tenth, as the rows and the description say it.
        {18.0f, 500.0f, 1, false, "Commercial thinning height of 59.0ft" + between + "52.5ft"},
        // 23.999 x 3.28 = 78.71672 ft moved to 24 x 3.28 = 78.72 ft, said
        // "78.7ft" as the rows say it: the stored height never reads as that
        // tenth, and lies below the one used.
        {23.999f, 500.0f, 1, false, "Commercial thinning height of 78.717ft" + between + "78.7ft"},
        {19.999f, 500.0f, 1, true, "Commercial thinning height of 19.999m" + between + "20.0m"},  // never "20.00m"
        {12.0f, 500.0f, 1, true, "Commercial thinning height of 12.0m" + below},
        {5.0f, 500.0f, 1, true, "Commercial thinning height of 5.0m" + below},
        {15.96f, 500.0f, 1, true, "Commercial thinning height of 15.96m" + below},
        {25.0f, 500.0f, 1, true, "Commercial thinning height of 25.0m" + above},
        {90.0f, 500.0f, 1, true, "Commercial thinning height of 90.0m" + above},
        {24.04f, 500.0f, 1, true, "Commercial thinning height of 24.04m" + above},
        {5.0f, 500.0f, 1, false,
         "Commercial thinning height of 16.4ft lies below the database's thinning heights (52.5ft to 78.7ft); "
         "the thinning is modelled at the lowest, 52.5ft"},
        {20.0f, 500.0f, 1, true, ""},
        {16.0f, 500.0f, 1, true, ""},
        {24.0f, 500.0f, 1, true, ""},
        {19.0f, 0.0f, 1, true, ""},
        {0.0f, 500.0f, 1, true, ""},
        {19.0f, 500.0f, 2, true, ""},
        {5.0f, 500.0f, 2, true, ""},
    };
    fake::SetSpecies(rec, 1, "FDC", 50.0f, 30.0f);
    for (const auto& c : cases) {
        in.CTHt = c.height;
        in.CTrt = c.residual;
        in.num_species = static_cast<int16_t>(c.species);
        Metric = c.metric ? 1 : 0;
        char text[STANDSIM_CT_MOVED_TEXT_SIZE] = "x";
        EXPECT_EQ(GetCTHeightMovedWarning(text, &rec), text);
        EXPECT_EQ(std::string(text), c.said) << c.height << " m, " << c.species << " species";
        EXPECT_FLOAT_EQ(+in.CTHt, c.height);  // the note changes nothing
    }
    // A database without thinning heights: the height is left to the run's
    // overflow test, unsaid.
    db.ctHeights[0] = db.ctHeights[1] = db.ctHeights[2] = 0.0f;
    in.num_species = 1;
    in.CTrt = 500.0f;
    Metric = 1;
    for (float h : {5.0f, 19.0f, 90.0f}) {
        in.CTHt = h;
        char text[STANDSIM_CT_MOVED_TEXT_SIZE] = "x";
        EXPECT_STREQ(GetCTHeightMovedWarning(text, &rec), "") << h;
    }
}

// A stored height from a damaged or hand-made stand, against a database
// that lists its heights out of order (24, 14, 19 m; in feet 78.72, 45.92,
// 62.32): below them the lowest, above them the highest, whatever the
// height's size; the height used said to a tenth as the rows say it, the
// stored one apart from it and never "0.0". A height that is not above 0
// (-5, not a number) is no thinning and is left unsaid.
TEST_F(LimitsTest, AStoredThinningHeightOutsideTheDatabaseIsPlacedByItsSide) {
    db.ctHeights[0] = 24.0f;
    db.ctHeights[1] = 14.0f;
    db.ctHeights[2] = 19.0f;
    const std::string below =
        " lies below the database's thinning heights (14.0m to 24.0m); the thinning is "
        "modelled at the lowest, 14.0m";
    const std::string above =
        " lies above the database's thinning heights (14.0m to 24.0m); the thinning is "
        "modelled at the highest, 24.0m";
    const std::string belowFt =
        " lies below the database's thinning heights (45.9ft to 78.7ft); the thinning is "
        "modelled at the lowest, 45.9ft";
    const std::string aboveFt =
        " lies above the database's thinning heights (45.9ft to 78.7ft); the thinning is "
        "modelled at the highest, 78.7ft";
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float stored, used;
        std::string metric, imperial;  // after "Commercial thinning height of "
    } cases[] = {
        {0.04f, 14.0f, "0.04m" + below, "0.1ft" + belowFt},  // 0.1312 ft
        {1e-7f, 14.0f, "0.0000001m" + below, "0.0000003ft" + belowFt},
        {5.0f, 14.0f, "5.0m" + below, "16.4ft" + belowFt},
        // 45.8872 ft beside 45.92 ft said "45.9"
        {13.99f, 14.0f, "13.99m" + below, "45.89ft" + belowFt},
        {24.01f, 24.0f, "24.01m" + above, "78.8ft" + aboveFt},  // 78.7528 ft
        {30.0f, 24.0f, "30.0m" + above, "98.4ft" + aboveFt},
        {5e8f, 24.0f, "500000000.0m" + above, "1640000000.0ft" + aboveFt},
        // The float nearest 1e15 is 999,999,986,991,104; in feet 3.28e15.
        {1e15f, 24.0f, "999999986991104.0m" + above, "3.28e+15ft" + aboveFt},
        {inf, 24.0f, "infm" + above, "infft" + aboveFt},
        {-5.0f, -5.0f, "", ""},
        {nan, nan, "", ""},
    };
    fake::SetSpecies(rec, 1, "PLI", 20.0f, 30.0f);
    in.num_species = 1;
    in.CTrt = 500.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        in.CTHt = c.stored;
        const float used = standsim::PlaceThinningHeight(in).used;
        if (std::isnan(c.used))
            EXPECT_TRUE(std::isnan(used));
        else
            EXPECT_EQ(used, c.used);
        for (const bool metric : {true, false}) {
            Metric = metric ? 1 : 0;
            const std::string& said = metric ? c.metric : c.imperial;
            char text[STANDSIM_CT_MOVED_TEXT_SIZE] = "x";
            GetCTHeightMovedWarning(text, &rec);
            EXPECT_EQ(std::string(text), said.empty() ? said : "Commercial thinning height of " + said);
        }
    }
}

TEST_F(LimitsTest, TwoSpeciesOrNoResidualDensityLoseTheThinning) {
    db.ctHeights[0] = 16.0f;
    db.ctMax = 800.0f;
    in.num_species = 2;
    fake::SetSpecies(rec, 1, "FDC", 50.0f, 30.0f);
    in.CTrt = 500.0f;
    in.CTHt = 16.0f;
    UpdateEstTrt(&rec);
    EXPECT_EQ(+in.CTrt, 0.0f);
    EXPECT_EQ(+in.CTHt, 0.0f);
    in.num_species = 1;
    in.CTrt = 0.0f;
    in.CTHt = 16.0f;
    UpdateEstTrt(&rec);
    EXPECT_EQ(+in.CTHt, 0.0f);
}

TEST(Repression, RepressedPineRule) {
    EXPECT_EQ(IsRepressed(1, "PLI", 13825.0f, 'N'), 1);
    EXPECT_EQ(IsRepressed(1, "pli ", 20000.0f, 'N'), 1);
    EXPECT_EQ(IsRepressed(1, "PLI", 13824.0f, 'N'), 0);
    EXPECT_EQ(IsRepressed(1, "PLI", 20000.0f, 'P'), 0);
    EXPECT_EQ(IsRepressed(2, "PLI", 20000.0f, 'N'), 0);
    EXPECT_EQ(IsRepressed(1, "PL", 20000.0f, 'N'), 0);
    EXPECT_EQ(IsRepressed(1, "SW", 20000.0f, 'N'), 0);

    EXPECT_EQ(CalcRelativeSI(1000.0f), 1.0f);
    EXPECT_EQ(CalcRelativeSI(13824.0f), 1.0f);
    EXPECT_NEAR(CalcRelativeSI(13825.0f), 1.0000389f, 2e-6f);
    EXPECT_NEAR(CalcRelativeSI(20000.0f), 0.99298f, 1e-5f);
    EXPECT_EQ(CalcRelativeSI(0.0f), 1.0f);
    EXPECT_EQ(CalcRelativeSI(-5.0f), 1.0f);
}

TEST(Defaults, PlantingStockHeights) {
    struct Case {
        const char* code;
        float height;
    } cases[] = {
        {"FDC", 0.30f}, {"DR ", 0.21f}, {"FDI", 0.21f}, {"CWC", 0.27f}, {"AT ", 0.21f}, {"CWI", 0.27f},
        {"HWC", 0.22f}, {"EP ", 0.21f}, {"HWI", 0.22f}, {"SS ", 0.26f}, {"PLI", 0.13f}, {"CW ", 0.27f},
        {"SW ", 0.21f}, {"BA ", 0.0f},  {"fdc", 0.0f},  {"", 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(GetDefaultStockHeight(c.code), c.height) << c.code;
}

TEST_F(LimitsTest, PreCommercialReferenceHeightAndAge) {
    EXPECT_FLOAT_EQ(GetLowPCTHt(&in), 4.0f);  // SW
    in.num_species = 2;
    fake::SetSpecies(rec, 1, "fdc", 50.0f, 25.0f);
    EXPECT_FLOAT_EQ(GetLowPCTHt(&in), 6.0f);  // any case
    // Ages at the own reference heights: SW 4 m at 15, fdc 6 m at 17;
    // the first species' delay and stock age.
    r.sp(0).regen = 'P';
    r.sp(0).regen_delay = 2.0f;
    rec.stock_age_shift[0] = 1.0f;
    EXPECT_FLOAT_EQ(GetLowPCTAge(&rec), 17.0f + 2.0f - 1.0f);
    in.num_species = 0;
    EXPECT_FLOAT_EQ(GetLowPCTHt(&in), -1.0f);
}

TEST(Warnings, LogGradeWarnings) {
    struct Case {
        const char* code;
        int si;
        short warning;
    } cases[] = {
        {"HWI", 36, 1}, {"HWI", 35, 0}, {"FDC", 34, 2}, {"SS ", 40, 1}, {"BA ", 10, 2}, {"PLI", 20, 0},
        {"PLI", 21, 1}, {"SW ", 19, 2}, {"BL ", 25, 1}, {"CWC", 50, 0}, {"hwi", 36, 0}, {"DR ", 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetLogWarning(c.code, c.si), c.warning) << c.code << " " << c.si;
    }
}

TEST_F(LimitsTest, OverflowWarningInImperialUnits) {
    in.CTHt = 130.0f;
    r.sp().regen = 'P';
    r.sp().regen_delay = 5.0f;
    rec.stock_age_shift[0] = 5.0f;  // age 300 + 5 - 5: 118 m
    char text[STANDSIM_CT_OVERFLOW_TEXT_SIZE];
    GetCTOverFlowError(text, &rec);
    EXPECT_EQ(std::string(text).substr(0, 12), std::string(11, ' ') + "C");
    EXPECT_STREQ(text + 11,
                 "Commercial thinning height of 130.0m exceeds height at maximum age in database "
                 "(118.0m)");
    Metric = 0;
    GetCTOverFlowError(text, &rec);
    EXPECT_STREQ(text + 11,
                 "Commercial thinning height of 426.4ft exceeds height at maximum age in database "
                 "(387.0ft)");
}

}  // namespace
