// Snags, coarse woody debris and periodic mortality on hand-made lines.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <cstring>

#include "adjust_internal.h"
#include "engine_context.h"
#include "fake_libraries.h"
#include "standsim_adjust.h"

using namespace standsim;

namespace {

TEST(SnagCoefsTest, DefaultsAndLookups) {
    float c[4] = {9, 9, 9, 9};
    EXPECT_EQ(getsnagcoefs("AT ", c), 4);
    for (float v : c) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(getsnagcoefs("PLI", c), 4);
    EXPECT_FLOAT_EQ(c[0], 0.662f);
    EXPECT_FLOAT_EQ(c[2], -0.074f);
    getsnagcoefs("pli", c);  // case counts
    EXPECT_EQ(c[0], 0.0f);
    float rate = -1;
    getcwdcoefs("PLI", &rate);
    EXPECT_FLOAT_EQ(rate, 0.04f);
    getcwdcoefs("BA ", &rate);
    EXPECT_FLOAT_EQ(rate, 0.01f);
    getcwdcoefs("HM ", &rate);
    EXPECT_FLOAT_EQ(rate, 0.03f);
    EXPECT_EQ(std::strncmp(defaultcwdcoefs[12].code, "BA ", 3), 0);  // BA, HM before SE, BL
    EXPECT_EQ(std::strncmp(defaultcoefs[12].code, "SE ", 3), 0);
    EXPECT_EQ(defaultcoefs[17].code[0], '\0');
    EXPECT_EQ(+defaultcwdcoefs[17].rate, 0.0f);
}

TEST(SnagCoefsTest, ProbabilityAndDecay) {
    const float at50[4] = {50, 0, 0, 0};
    const float atMinus50[4] = {-50, 0, 0, 0};
    const float zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(ProbLeftStanding(3, 15, at50), 0.0f);
    EXPECT_EQ(ProbLeftStanding(3, 15, atMinus50), 1.0f);
    EXPECT_EQ(ProbLeftStanding(3, 15, zero), 0.5f);
    // x = -1.37 + 0.13 * 10 - 0.06 * 25 = -1.57.
    const float sw[4] = {-1.37f, 0.13f, -0.06f, 0};
    EXPECT_NEAR(ProbLeftStanding(10, 25, sw), 1.0 / (1.0 + std::exp(-1.57)), 1e-6);
    const float rate = 0.02f;
    EXPECT_EQ(DecayCWDVolume(12.5f, 0, &rate), 12.5f);
    EXPECT_NEAR(DecayCWDVolume(10, 25, &rate), 10 * std::exp(-0.5), 1e-5);
    // The export answers double: a caller built to that declaration reads the
    // value itself, to double precision (1/32 and 16 years are exact).
    static_assert(std::is_same_v<decltype(DecayCWDVolume(0.0f, 0.0f, nullptr)), double>);
    double (*declared)(float, float, const float*) = &DecayCWDVolume;
    const float k = 0.03125f;
    EXPECT_NEAR(declared(10, 16, &k), 10 * std::exp(-0.5), 1e-12);
}

class DebrisTest : public ::testing::Test {
protected:
    fake::Database db;
    fake::Install install{&db};
    fake::Record r;
    Document_Output_Tables& rec = r.rec;
    EngineContext& cx = Context();

    void SetUp() override {
        std::memset(MidTable, 0, sizeof MidTable);
        std::memset(MidSnagTable, 0, sizeof MidSnagTable);
        std::memset(MidSnagVolTable, 0, sizeof MidSnagVolTable);
        for (int k = 0; k < 4; ++k) rec.input.snag_coefs[0][k] = 0.0f;
        rec.input.snag_coefs[0][1] = 0.1f;  // p = 1 / (1 + e^(0.1 t))
        rec.input.cwd_coefs[0] = 0.02f;
        for (int j = 0; j < 6; ++j) {
            cx.lineAge[j] = 10.0f * (j + 1);
            MidTable[j][0] = 5.0f * (j + 1);
            MidTable[j][7] = 1000.0f - 10.0f * j;
            MidTable[j][2] = 100.0f * (j + 1);
        }
    }
};

TEST_F(DebrisTest, SnagsAndRecruitment) {
    MidTable[0][27] = 10;  // cumulative dead trees, class 0
    MidTable[1][27] = 30;
    MidTable[0][34] = 1;  // and their volume
    MidTable[1][34] = 4;
    BuildSnagTables(&rec, 0, 2);
    const double p5 = 1.0 / (1.0 + std::exp(0.5)), p10 = 1.0 / (1.0 + std::exp(1.0));
    EXPECT_NEAR(MidSnagTable[0][0], 5.0, 1e-5);                 // t = 0: p = 0.5
    EXPECT_NEAR(MidSnagTable[1][0], 20 * p5 + 10 * p10, 1e-5);  // t = 5 (half period), 10
    EXPECT_NEAR(MidSnagVolTable[1][0], 3 * p5 + 1 * p10, 1e-5);

    BuildDebrisTables(&rec, 0, 2, CtDebrisHandover{}, kPctAfterLine);
    EXPECT_NEAR(cx.cumDebrisNumber[0][0], 5.0, 1e-5);
    EXPECT_NEAR(cx.cumDebrisNumber[1][0], 30 - (20 * p5 + 10 * p10), 1e-4);
    EXPECT_NEAR(cx.cumDebrisVolume[1][0], 4 - (3 * p5 + 1 * p10), 1e-4);
}

TEST_F(DebrisTest, PctLineAndCohorts) {
    // New dead volume 1 m3 on every line (class 2), no snags left standing.
    for (int k = 0; k < 4; ++k) rec.input.snag_coefs[0][k] = 0.0f;
    rec.input.snag_coefs[0][0] = 60.0f;  // x >= 50: every snag falls at once
    for (int j = 0; j < 6; ++j) {
        MidTable[j][29] = 2.0f * (j + 1);
        MidTable[j][36] = 1.0f * (j + 1);
    }
    MidTable[3][7] = 600.0f;  // thinned from 980
    MidTable[3][2] = 200.0f;  // and from 300 m3
    rec.input.Trt = 600.0f;
    rec.input.thin_to_snag = 1;
    BuildSnagTables(&rec, 0, 6);
    BuildDebrisTables(&rec, 0, 6, CtDebrisHandover{}, kPctAfterLine);
    // Line 3: the thinned trees and volume; line 4 counts from line 2.
    EXPECT_NEAR(cx.cumDebrisNumber[3][0], 380.0f, 1e-3);
    EXPECT_NEAR(cx.cumDebrisVolume[3][0], 100.0f, 1e-3);
    EXPECT_NEAR(cx.cumDebrisNumber[3][2], cx.cumDebrisNumber[2][2], 1e-5);
    EXPECT_NEAR(cx.cumDebrisNumber[4][2], 6.0f + 4.0f, 1e-4);  // line 2's 6 plus 10 - 6
    // Without the switch the thinning leaves nothing.
    rec.input.thin_to_snag = 0;
    BuildDebrisTables(&rec, 0, 6, CtDebrisHandover{}, kPctAfterLine);
    EXPECT_NEAR(cx.cumDebrisNumber[3][0], cx.cumDebrisNumber[2][0], 1e-6);
}

// The trees a pre-commercial thinning leaves on the ground stay in the
// cumulative debris after it: 980 - 600 = 380 trees and 300 - 200 = 100 m3
// of class 0 on line 3 and every line below (no other class-0 deaths),
// while line 4's new debris of class 2 still counts from line 2
// (6 + (10 - 6) = 10 trees).
TEST_F(DebrisTest, ThinnedTreesStayInTheCumulativeDebris) {
    for (int j = 0; j < 6; ++j) MidTable[j][29] = 2.0f * (j + 1);
    rec.input.snag_coefs[0][0] = 60.0f;  // every snag falls at once
    rec.input.snag_coefs[0][1] = 0.0f;
    MidTable[3][7] = 600.0f;
    MidTable[3][2] = 200.0f;
    rec.input.Trt = 600.0f;
    rec.input.thin_to_snag = 1;
    BuildSnagTables(&rec, 0, 6);
    BuildDebrisTables(&rec, 0, 6, CtDebrisHandover{}, kPctAfterLine);
    for (int j = 3; j < 6; ++j) {
        EXPECT_NEAR(cx.cumDebrisNumber[j][0], 380.0f, 1e-3) << j;
        EXPECT_NEAR(cx.cumDebrisVolume[j][0], 100.0f, 1e-3) << j;
    }
    EXPECT_NEAR(cx.cumDebrisNumber[4][2], 10.0f, 1e-4);
    EXPECT_NEAR(cx.cumDebrisNumber[5][2], 12.0f, 1e-4);
}

TEST_F(DebrisTest, ThinningDebrisOnlyAtTheThinningHeight) {
    CtDebrisHandover ct;
    ct.present = true;
    ct.total_volume = 50;
    ct.total_volume_75 = 40;
    ct.merch_volume_125 = 30;
    ct.trees_class0 = 10;
    ct.trees_class5 = 20;
    ct.trees_class10 = 30;
    rec.input.CTHt = 12.5f;  // between lines 1 (10 m) and 2 (15 m)
    BuildDebrisTables(&rec, 0, 6, ct, kPctAfterLine);
    EXPECT_EQ(cx.cumDebrisNumber[5][0], 0.0f);
    rec.input.CTHt = 10.0f;
    MidTable[2][0] = 10.0f;  // the thinning's pair: lines 1 and 2 at 10 m
    BuildDebrisTables(&rec, 0, 6, ct, kPctAfterLine);
    EXPECT_EQ(cx.cumDebrisNumber[1][0], 0.0f);
    EXPECT_NEAR(cx.cumDebrisNumber[2][0], 45.0f, 1e-4);  // once, after the thinning
    EXPECT_NEAR(cx.cumDebrisNumber[5][0], 45.0f, 1e-4);
    MidTable[2][0] = 15.0f;
    BuildDebrisTables(&rec, 0, 6, ct, kPctAfterLine);
    EXPECT_NEAR(cx.cumDebrisNumber[1][0], 45.0f, 1e-4);
    EXPECT_NEAR(cx.cumDebrisNumber[1][1], 15.0f, 1e-4);
    // 50 m3 cut, 30 taken away: the 10 below 7.5 cm and half the 10 of
    // 7.5 cm and up left to class 0, the other half to class 1.
    EXPECT_NEAR(cx.cumDebrisVolume[1][0], 10.0f + 5.0f, 1e-4);
    EXPECT_NEAR(cx.cumDebrisVolume[1][1], 5.0f, 1e-4);
}

TEST_F(DebrisTest, MortalityLooksBackOverEmptyRows) {
    rec.num_rows = 5;
    const float dead[5] = {0, 10, 10.6f, 25, 30};
    for (int r = 0; r < 5; ++r) {
        std::memset(rec.rows[r], 0, sizeof(float) * 100);
        rec.rows[r][22] = dead[r];
        rec.rows[r][23] = 1.1f * r;
        rec.rows[r][27] = 0.3f * dead[r];
    }
    Fill_Mort_DiffTable(&rec);
    EXPECT_EQ(rec.mort_rows[0][0], 0.0f);   // no deaths, nothing read before row 0
    EXPECT_EQ(rec.mort_rows[0][1], 0.0f);   // a zero row is zero throughout
    EXPECT_EQ(rec.mort_rows[1][0], 10.0f);  // reaches back past row 0
    EXPECT_EQ(rec.mort_rows[1][5], 3.0f);
    EXPECT_EQ(rec.mort_rows[2][0], 0.0f);          // 0.6 cut to 0
    EXPECT_EQ(rec.mort_rows[3][0], 15.0f);         // rows 2 and 3 together
    EXPECT_NEAR(rec.mort_rows[3][1], 2.2f, 1e-5);  // value 1 keeps its fraction
    EXPECT_EQ(rec.mort_rows[3][5], 5.0f);          // 4.5 rounds up
    EXPECT_EQ(rec.mort_rows[4][0], 5.0f);
}

// A period's dead trees are counted whole; the mean height and diameter of
// the trees that died (sums over them divided by the count) stay what they
// were: 1.4 trees of 40 m shown as one tree are still 40 m tall, not 56 m.
TEST_F(DebrisTest, PeriodMeansStayWithTheWholeCount) {
    rec.num_rows = 3;
    const float dead[3] = {0, 1.4f, 4.0f};  // periods of 1.4 and 2.6 trees
    const float height[3] = {0, 40.0f, 45.0f};
    for (int r = 0; r < 3; ++r) std::memset(rec.rows[r], 0, sizeof(float) * 100);
    rec.rows[1][22] = 1.4f;
    rec.rows[1][23] = 1.4f * 20.0f;  // 20 cm trees
    rec.rows[1][24] = 1.4f * 40.0f;
    rec.rows[1][25] = 1.4f * 0.0314159f;
    rec.rows[2][22] = dead[2];
    rec.rows[2][23] = rec.rows[1][23] + 2.6f * 30.0f;
    rec.rows[2][24] = rec.rows[1][24] + 2.6f * height[2];
    rec.rows[2][25] = rec.rows[1][25] + 2.6f * 0.0706858f;
    rec.rows[2][26] = 5.0f;
    Fill_Mort_DiffTable(&rec);
    const float* p1 = rec.mort_rows[1];
    EXPECT_EQ(p1[0], 1.0f);
    EXPECT_NEAR(p1[2] / p1[0], 40.0f, 1e-4);
    EXPECT_NEAR(p1[1] / p1[0], 20.0f, 1e-4);
    EXPECT_NEAR(p1[3], 0.0314159f, 1e-6);  // one 20 cm tree's basal area
    const float* p2 = rec.mort_rows[2];
    EXPECT_EQ(p2[0], 3.0f);
    EXPECT_NEAR(p2[2] / p2[0], 45.0f, 1e-4);
    EXPECT_NEAR(p2[1] / p2[0], 30.0f, 1e-4);
    EXPECT_NEAR(p2[4], 5.0f, 1e-5);  // the volume is the period's, as it was
}

// A list in time order, ended by the row's age: each entry's volume spread
// over the years to the next entry's, counted within 300 years.
TEST_F(DebrisTest, VolumeLessDecayOfAnOrderedList) {
    rec.num_rows = 1;
    rec.row_age[0] = 400.0f;
    float* ages = rec.cwd_cohort_age[0][0];
    float** vols = rec.cwd_cohort_volume[0][0];
    const float in[4] = {0, 100, 280, 400};
    const float v[4] = {6, 3, 12, 0};  // entry volumes, class 4
    for (int e = 0; e < 4; ++e) {
        ages[e] = in[e];
        vols[e][4] = v[e];
    }
    Fill_CWDTables(&rec);
    // [0,100] 6 + [100,280] 3 + [280,400] 12 x 20/120, then past 300: stop.
    EXPECT_NEAR(rec.cwd_volume_less_decay[0][4], 6 + 3 + 12.0 / 6.0, 1e-5);
}

// The snag sums leave out work that cannot change
// a value (lines without deaths, chances that are exactly 0 or 1): every
// value must equal the plain definition bit for bit, over gaps from months
// to centuries and exponents from -24 to 180.
TEST_F(DebrisTest, SnagsAndDecayEqualTheirDefinitionBitForBit) {
    const int n = 12;
    const float ages[n] = {0.5f, 3, 17, 40, 40, 90, 150, 220, 300, 480, 700, 1000};  // 3 and 4 a pair
    for (int j = 0; j < n; ++j) {
        cx.lineAge[j] = ages[j];
        MidTable[j][0] = 1.0f + j;
        for (int k = 0; k < kSnagClasses; ++k) {
            // Cumulative deaths and their volume: some classes and lines
            // without any, one that falls back, the rest growing unevenly.
            const bool none = (j + k) % 3 == 0 || k == 6;
            const float step = j == 7 && k == 1 ? -2.0f : none ? 0.0f : 1.5f * (j + 1) + 0.37f * k * j;
            MidTable[j][27 + k] = (j > 0 ? MidTable[j - 1][27 + k] : 0.0f) + step;
            MidTable[j][34 + k] = (j > 0 ? MidTable[j - 1][34 + k] : 0.0f) + 0.1f * step;
        }
    }
    const float coefSets[3][4] = {{-20.0f, 0.2f, -0.06f, 0.0f},      // both ends saturate
                                  {-1.369f, 0.132f, -0.063f, 0.0f},  // a species' defaults
                                  {0.3f, 0.0f, -0.05f, 0.0f}};       // no time coefficients
    int clamped = 0;  // coefficient sets whose volume at the fall-back summed below 0
    for (const auto& coef : coefSets) {
        for (int k = 0; k < 4; ++k) rec.input.snag_coefs[0][k] = coef[k];
        BuildSnagTables(&rec, 0, n);
        for (int k = 0; k < kSnagClasses; ++k) {
            const float dbh = 5.0f + 10.0f * k;
            for (int j = 0; j < n; ++j) {
                float snags = 0.0f, volume = 0.0f;
                for (int i = j; i >= 0; --i) {
                    const float t = i > 0 ? (ages[j] - ages[i]) + (ages[i] - ages[i - 1]) / 2.0f : ages[j] - ages[0];
                    const float p = ProbLeftStanding(t, dbh, coef);
                    const float d = i > 0 ? MidTable[i][27 + k] - MidTable[i - 1][27 + k] : MidTable[0][27 + k];
                    const float v = i > 0 ? MidTable[i][34 + k] - MidTable[i - 1][34 + k] : MidTable[0][34 + k];
                    snags += p * d;
                    volume += p * v;
                }
                // No fewer than no snags stand, nor less than no volume: a
                // sum below 0 (deaths given back, line 7 class 1) is 0.
                snags = std::max(snags, 0.0f);
                volume = std::max(volume, 0.0f);
                EXPECT_EQ(MidSnagTable[j][k], snags) << "line " << j << " class " << k << " c0 " << coef[0];
                EXPECT_EQ(MidSnagVolTable[j][k], volume) << "line " << j << " class " << k << " c0 " << coef[0];
                if (j == 7 && k == 1) clamped += volume == 0.0f;
            }
        }
    }
    EXPECT_GT(clamped, 0);
}

}  // namespace

namespace {

// Each term of the snag model's exponent on its own: x = c0 + c1 t + c2 dbh
// + c3 t dbh, and the chance of standing 1 / (1 + e^x).
TEST(SnagCoefsTest, EachTermOfTheExponent) {
    struct Case {
        float coef[4];
        float years, dbh;
        double x;
    } cases[] = {
        {{0.5f, 0, 0, 0}, 10, 20, 0.5},      // c0 alone
        {{0, 0.1f, 0, 0}, 10, 20, 1.0},      // c1 x 10 years
        {{0, 0, -0.05f, 0}, 10, 20, -1.0},   // c2 x 20 cm
        {{0, 0, 0, 0.01f}, 10, 20, 2.0},     // c3 x 10 years x 20 cm
        {{0, 0, 0, -0.002f}, 30, 45, -2.7},  // c3 x 30 x 45
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ProbLeftStanding(c.years, c.dbh, c.coef), 1.0 / (1.0 + std::exp(c.x)), 1e-6) << c.x;
    }
}

}  // namespace

namespace {

// Periodic mortality from two rows of cumulative values (columns 22 to
// 40 of a row are values 0 to 18): each period is this row less the last,
// a fall counts as 0, and the dead trees (value 0) and the trees of each
// class (values 5 to 11) are whole.
TEST_F(DebrisTest, MortalityPeriodsClampFallsAndRoundTheCounts) {
    rec.num_rows = 2;
    for (int r = 0; r < 2; ++r) std::memset(rec.rows[r], 0, sizeof(float) * 100);
    float* first = rec.rows[0] + 22;
    float* second = rec.rows[1] + 22;
    const float cum0[19] = {5.2f, 0, 0, 0, 2.0f, 0.4f, 1.6f, 2.6f, 0.2f, 0.2f, 0.1f, 0.1f, 0.5f, 0.5f};
    const float cum1[19] = {9.4f, 0, 0, 0, 1.5f, 0.4f, 2.0f, 4.0f, 1.0f, 0.2f, 0.1f, 2.8f, 0.3f, 1.25f};
    std::memcpy(first, cum0, sizeof cum0);
    std::memcpy(second, cum1, sizeof cum1);
    Fill_Mort_DiffTable(&rec);
    struct Case {
        int row, value;
        float expected;
    } cases[] = {
        {0, 0, 5.0f},    // 5.2 whole
        {0, 4, 2.0f},    // volume as it is
        {0, 6, 2.0f},    // 1.6
        {0, 7, 3.0f},    // 2.6
        {0, 11, 0.0f},   // 0.1
        {0, 12, 0.5f},   // not a count: as it is
        {1, 0, 4.0f},    // 9.4 - 5.2 = 4.2
        {1, 4, 0.0f},    // 1.5 - 2.0 falls: 0
        {1, 5, 0.0f},    // no change
        {1, 6, 0.0f},    // 0.4
        {1, 7, 1.0f},    // 1.4
        {1, 8, 1.0f},    // 0.8
        {1, 11, 3.0f},   // 2.8 - 0.1 = 2.7
        {1, 12, 0.0f},   // 0.3 - 0.5 falls: 0
        {1, 13, 0.75f},  // 1.25 - 0.5, as it is
    };
    for (const Case& c : cases)
        EXPECT_NEAR(rec.mort_rows[c.row][c.value], c.expected, 1e-6) << "row " << c.row << " value " << c.value;
}

// The periodic debris of a row is its cumulative debris less the row
// before's (row 0: its own), in number and in volume.
TEST_F(DebrisTest, PeriodicDebrisIsTheRiseOverTheRowBefore) {
    rec.num_rows = 4;
    const float number[4] = {3.0f, 7.5f, 7.5f, 10.0f};
    const float volume[4] = {1.0f, 1.25f, 2.0f, 2.0f};
    for (int r = 0; r < 4; ++r) {
        rec.row_age[r] = 10.0f * (r + 1);
        rec.cwd_cohort_age[0][r][0] = -1.0f;  // no cohorts
        rec.cwd_cum_number[r][3] = number[r];
        rec.cwd_cum_volume[r][3] = volume[r];
    }
    Fill_CWDTables(&rec);
    const float periodicNumber[4] = {3.0f, 4.5f, 0.0f, 2.5f};
    const float periodicVolume[4] = {1.0f, 0.25f, 0.75f, 0.0f};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(rec.cwd_periodic_number[r][3], periodicNumber[r]) << r;
        EXPECT_EQ(rec.cwd_periodic_volume[r][3], periodicVolume[r]) << r;
        EXPECT_EQ(rec.cwd_periodic_number[r][2], 0.0f) << r;
    }
}

// Debris volume less decay at the edges of its window [0, 300] years:
// each case lists the cohorts as the engine stores them (entry 0, then the
// older cohorts from the youngest to the oldest, then -1); in time order
// an interval carries the volume of its earlier entry.
TEST_F(DebrisTest, DecayWindowEdges) {
    struct Case {
        const char* what;
        float ages[4];
        float volumes[3];
        float rowAge;
        float expected;
    } cases[] = {
        // 0, 300, 300, 400: [0, 300] 2, the cohort at 300 itself 7,
        // [300, 400] 5 outside.
        {"a cohort at 300 counts", {0, 300, 300, 400}, {2, 7, 5}, 400, 2 + 7},
        // 0, 0, 60, then the row at 80: the cohort at 0 itself 1, then
        // [0, 60] 3 and [60, 80] 4.
        {"a cohort at 0 counts", {0, 0, 60, 80}, {1, 3, 4}, 80, 1 + 3 + 4},
        // 0, 250, then the row at 350: [0, 250] 6, [250, 350] 8 x 50 / 100.
        {"an interval past 300 counts in part", {0, 250, 350, 0}, {6, 8, 0}, 350, 6 + 4},
    };
    for (const Case& c : cases) {
        rec.num_rows = 1;
        rec.row_age[0] = c.rowAge;
        float* ages = rec.cwd_cohort_age[0][0];
        float** vols = rec.cwd_cohort_volume[0][0];
        for (int e = 0; e < 4; ++e) {
            ages[e] = c.ages[e];
            for (int k = 0; k < kSnagClasses; ++k) vols[e][k] = e < 3 && k == 1 ? c.volumes[e] : 0.0f;
        }
        Fill_CWDTables(&rec);
        EXPECT_NEAR(rec.cwd_volume_less_decay[0][1], c.expected, 1e-5) << c.what;
        EXPECT_EQ(rec.cwd_volume_less_decay[0][0], 0.0f) << c.what;
    }
}

// Each species' debris counts by its share of the stand.
TEST_F(DebrisTest, DebrisLessDecayIsWeightedByComposition) {
    rec.input.num_species = 2;
    fake::SetSpecies(rec, 0, "FDC", 60.0f, 20.0f);
    fake::SetSpecies(rec, 1, "HWC", 40.0f, 20.0f);
    rec.num_rows = 1;
    rec.row_age[0] = 50.0f;
    const float volume[2] = {10.0f, 5.0f};  // one cohort each, [0, 50]
    for (int s = 0; s < 2; ++s) {
        float* ages = rec.cwd_cohort_age[s][0];
        float** vols = rec.cwd_cohort_volume[s][0];
        ages[0] = 0.0f;
        ages[1] = 50.0f;
        for (int k = 0; k < kSnagClasses; ++k) {
            vols[0][k] = k == 2 ? volume[s] : 0.0f;
            vols[1][k] = 0.0f;
        }
    }
    Fill_CWDTables(&rec);
    EXPECT_NEAR(rec.cwd_volume_less_decay[0][2], 0.6 * 10 + 0.4 * 5, 1e-5);
}

}  // namespace
