// The numeric core: table blend, natural spline, utilisation classes and the
// volume, stem and basal-area quantities of one row.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "engine_context.h"
#include "engine_internal.h"
#include "fake_libraries.h"
#include "table_math.h"

using namespace standsim;

namespace {

struct Tables {
    DbTable a{}, b{}, d{};
};

// Lines of (height, column 2) pairs.
void Fill(DbTable& t, std::initializer_list<std::pair<float, float>> lines) {
    std::memset(t, 0, sizeof(DbTable));
    int i = 0;
    for (auto [h, v] : lines) {
        t[i][0] = h;
        t[i][2] = v;
        ++i;
    }
}

}  // namespace

TEST(BlendTables, BlendsLineByLineUpToTheShorterTablesReach) {
    Tables t;
    Fill(t.a, {{5, 100}, {10, 200}, {15, 300}});
    Fill(t.b, {{6, 110}, {12, 220}, {18, 330}, {24, 440}});
    BlendTables(20, 30, 25, t.a, t.b, t.d);
    // cap = min(15, 24) = 15: lines whose heights both stay within 15.
    EXPECT_FLOAT_EQ(t.d[0][0], 5.5f);
    EXPECT_FLOAT_EQ(t.d[0][2], 105.0f);
    EXPECT_FLOAT_EQ(t.d[1][0], 11.0f);
    EXPECT_FLOAT_EQ(t.d[1][2], 210.0f);
    // Line 2: B's 18 m lies beyond the cap; line 3: only B has a line.
    EXPECT_EQ(t.d[2][0], 0.0f);
    EXPECT_EQ(t.d[2][2], 0.0f);
    EXPECT_EQ(t.d[3][0], 0.0f);
    EXPECT_EQ(t.d[39][2], 0.0f);
}

TEST(BlendTables, OnGridValuesAndEqualBracketsReturnOneTable) {
    Tables t;
    Fill(t.a, {{5, 100}, {10, 200}});
    Fill(t.b, {{5, 150}, {10, 260}});
    BlendTables(1000, 2000, 1000, t.a, t.b, t.d);  // x on x0
    EXPECT_FLOAT_EQ(t.d[1][2], 200.0f);
    BlendTables(1000, 2000, 2000, t.a, t.b, t.d);  // x on x1
    EXPECT_FLOAT_EQ(t.d[1][2], 260.0f);
    BlendTables(1000, 1000, 1700, t.a, t.b, t.d);  // x0 == x1: A
    EXPECT_FLOAT_EQ(t.d[0][2], 100.0f);
    EXPECT_FLOAT_EQ(t.d[1][2], 200.0f);
    BlendTables(1000, 2000, 1250, t.a, t.b, t.d);  // a quarter of the way
    EXPECT_FLOAT_EQ(t.d[1][2], 215.0f);
}

TEST(BlendTables, DestinationMayBeOneOfTheInputs) {
    Tables t;
    Fill(t.a, {{5, 100}, {10, 200}, {15, 300}});
    Fill(t.b, {{5, 300}, {10, 400}});
    BlendTables(0, 1, 0.5f, t.a, t.b, t.a);
    EXPECT_FLOAT_EQ(t.a[0][2], 200.0f);
    EXPECT_FLOAT_EQ(t.a[1][2], 300.0f);
    EXPECT_EQ(t.a[2][0], 0.0f);  // beyond B's reach
}

TEST(NaturalSpline, FitsTheFreeEndSplineThroughFourPoints) {
    // y = x^2 at 0..3: c = {0, 1.2, 1.2, 0}, b1 = 1.8, d1 = 0.
    const double x[4] = {0, 1, 2, 3}, y[4] = {0, 1, 4, 9};
    double b[4], c[4], d[4];
    NaturalSpline(x, y, 3, b, c, d);
    EXPECT_NEAR(c[0], 0.0, 1e-12);
    EXPECT_NEAR(c[1], 1.2, 1e-12);
    EXPECT_NEAR(c[2], 1.2, 1e-12);
    EXPECT_NEAR(b[1], 1.8, 1e-12);
    EXPECT_NEAR(d[1], 0.0, 1e-12);
    // A straight line stays straight.
    const double ly[4] = {1, 3, 5, 7};
    NaturalSpline(x, ly, 3, b, c, d);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b[i], 2.0, 1e-12);
        EXPECT_NEAR(c[i], 0.0, 1e-12);
        EXPECT_NEAR(d[i], 0.0, 1e-12);
    }
}

TEST(FirstClass, FindsTheClassAndTheShareAboveTheLimit) {
    struct Case {
        float limit;
        short cls;
        float fraction;
    } cases[] = {
        {12.5f, 2, 0.0f}, {10.0f, 2, 0.5f},  {0.0f, 0, 1.0f},   {2.5f, 0, 0.0f},   {1.25f, 0, 0.5f}, {7.5f, 1, 0.0f},
        {5.0f, 1, 0.5f},  {92.5f, 18, 0.0f}, {90.0f, 18, 0.5f}, {95.0f, 19, 0.5f},  // above the last class edge
    };
    for (const Case& c : cases) {
        float f = -1.0f;
        EXPECT_EQ(FirstClass(c.limit, &f), c.cls) << c.limit;
        EXPECT_FLOAT_EQ(f, c.fraction) << c.limit;
    }
}

TEST(RowQuantities, VolumeStemsAndBasalAreaAboveALimit) {
    float row[kColumns] = {};
    row[kColTotalVol] = 300.0f;
    row[kColTotalVol75] = 240.0f;
    for (int i = 0; i < kDbhClasses; ++i) {
        row[kColStockTable + i] = static_cast<float>(i + 1);
        row[kColStandTable + i] = 1.0f;
    }
    row[60] = 1000.0f;  // stock total and log columns are never part of it
    row[80] = 1000.0f;
    // At and below 7.5 cm: total volumes.
    EXPECT_FLOAT_EQ(RowVolume(row, 0.0f), 300.0f);
    EXPECT_FLOAT_EQ(RowVolume(row, 7.5f), 240.0f);
    EXPECT_FLOAT_EQ(RowVolume(row, 3.75f), 270.0f);
    // Above: classes 3..18 hold 4..19 m3; at 10 cm half of class 2 (3 m3).
    EXPECT_FLOAT_EQ(RowVolume(row, 12.5f), 184.0f);
    EXPECT_FLOAT_EQ(RowVolume(row, 10.0f), 185.5f);
    EXPECT_FLOAT_EQ(RowVolume(row, 95.0f), 0.0f);
    EXPECT_FLOAT_EQ(RowStemCount(row, 12.5f), 16.0f);
    EXPECT_FLOAT_EQ(RowStemCount(row, 10.0f), 16.5f);
    EXPECT_FLOAT_EQ(RowStemCount(row, 95.0f), 0.0f);
    // Class 0 has no basal area; class 2 is 1 tree of radius 5 cm.
    EXPECT_FLOAT_EQ(RowClassBasalArea(row, 0), 0.0f);
    EXPECT_FLOAT_EQ(RowClassBasalArea(row, 2), 3.1415925f * 25.0f * 0.0001f);
}

TEST(RowQuantities, QuadraticMeanDiameterOfOneClassIsItsMidpoint) {
    float row[kColumns] = {};
    row[kColStandTable + 4] = 250.0f;  // 20 cm class
    EXPECT_NEAR(RowUtilDbh(row, 12.5f), 20.0f, 0.001f);
    float empty[kColumns] = {};
    EXPECT_EQ(RowUtilDbh(empty, 12.5f), 0.0f);
}

// A row between two lines takes their values by height.
TEST(LinearRow, ValuesByHeightBetweenLines) {
    EngineContext& cx = Context();
    std::memset(cx.mid, 0, sizeof(MidTable));
    cx.mid[0][0] = 10.0f;
    cx.mid[1][0] = 20.0f;
    cx.mid[0][2] = 100.0f;
    cx.mid[1][2] = 200.0f;
    LinearRow(10.0f, 20.0f, 0, 15.0f, 0, false);
    EXPECT_FLOAT_EQ(cx.spRows[0][2], 150.0f);
    std::memset(cx.mid, 0, sizeof(MidTable));
}

// The debris cohorts of rows between and on the lines: each row's own
// cohort is what its line recruited since the row or line before (by the
// row's share t), never the line's whole recruitment again; older cohorts
// are the earlier rows' and the lines' rests, each decayed over the years
// since. Lines at ages 0, 10, 30, 50, 60, 80 recruit 8, 4, 6, 10, 2, 6 m3
// (class 2); decay 0.02 a year.
TEST(DebrisHistory, RowsCutTheLinesRecruitment) {
    fake::Record r;
    EngineContext& cx = Context();
    const float lineAge[] = {0, 10, 30, 50, 60, 80};
    const float fresh[] = {8, 4, 6, 10, 2, 6};
    for (int l = 0; l < 6; ++l) {
        cx.lineAge[l] = lineAge[l];
        for (int c = 0; c < kSnagClasses; ++c) cx.cohortVolume[l][0][c] = c == 2 ? fresh[l] : 0.0f;
    }
    const double k = 0.02;
    struct Cohort {
        float years;
        double volume;
    };
    auto e = [&](double v, double years) { return v * std::exp(-k * years); };
    const struct {
        RowInterval at;
        float age;
        std::vector<Cohort> list;  // entry 0, then from the oldest (a line's own order)
    } rows[] = {
        {{0, 1.0f}, 0, {{0, 8}}},   // line 0 keeps its own
        {{1, 1.0f}, 10, {{0, 4}}},  // on line 1: its own 4 (line 0's stays there)
        {{2, 0.5f}, 15, {{0, 3}, {5, e(4, 5)}}},
        {{2, 0.8f}, 22, {{0, 1.8}, {12, e(4, 12)}, {7, e(3, 7)}}},
        // On line 2: the rest of its 6, 1.2, not 6 again.
        {{2, 1.0f}, 30, {{0, 1.2}, {20, e(4, 20)}, {15, e(3, 15)}, {8, e(1.8, 8)}}},
        {{3, 0.25f}, 35, {{0, 2.5}, {25, e(4, 25)}, {20, e(3, 20)}, {13, e(1.8, 13)}, {5, e(1.2, 5)}}},
        // Past lines 3 and 4 with no row on them: line 3's rest (7.5) at
        // its age, line 4's 2 at its own.
        {{5, 0.5f},
         70,
         {{0, 3},
          {60, e(4, 60)},
          {55, e(3, 55)},
          {48, e(1.8, 48)},
          {40, e(1.2, 40)},
          {35, e(2.5, 35)},
          {20, e(7.5, 20)},
          {10, e(2, 10)}}},
    };
    DebrisHistory history(k);
    for (int row = 0; row < static_cast<int>(std::size(rows)); ++row) {
        SCOPED_TRACE(row);
        history.Row(rows[row].at, rows[row].age, row, &r.rec, 0);
        const float* ages = r.rec.cwd_cohort_age[0][row];
        float** vols = r.rec.cwd_cohort_volume[0][row];
        const std::vector<Cohort>& want = rows[row].list;
        for (size_t j = 0; j < want.size(); ++j) {
            EXPECT_FLOAT_EQ(ages[j], want[j].years) << j;
            EXPECT_NEAR(vols[j][2], want[j].volume, 1e-5) << j;
            EXPECT_EQ(vols[j][1], 0.0f);
        }
        EXPECT_EQ(ages[want.size()], -1.0f);
    }
}

TEST(SplineRow, EvaluatesTheMiddleSegmentAndClipsAtZero) {
    EngineContext& cx = Context();
    std::memset(cx.mid, 0, sizeof(MidTable));
    std::memset(cx.spRows[0], 0, sizeof(cx.spRows[0]));
    const float ys[4] = {0, 1, 4, 9};
    const float dips[4] = {5, 0, 0, 5};
    for (int i = 0; i < 4; ++i) {
        cx.mid[i][0] = static_cast<float>(i);
        cx.mid[i][5] = ys[i];
        cx.mid[i][6] = dips[i];
    }
    ASSERT_TRUE(SplineRow(1, 1.5f, 0));
    EXPECT_NEAR(cx.spRows[0][5], 2.2f, 1e-5f);
    EXPECT_EQ(cx.spRows[0][6], 0.0f);  // the spline dips to -0.75
    EXPECT_EQ(cx.spRows[0][7], 0.0f);  // all four values 0
    // A thinning's pair of equal heights has no spline through it.
    cx.mid[2][0] = 1.0f;
    EXPECT_FALSE(SplineRow(1, 1.5f, 0));
    std::memset(cx.mid, 0, sizeof(MidTable));
}
