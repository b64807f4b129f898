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

// Sets lines 0..n-1 at `ages` (stand ages too) holding `cum` m3 of debris
// recruited by them (class 2), as the debris step writes them. Each line
// stands at the fake curve's height for its age (the record's site index
// 20: 0.4 (A - 5) m, none before 5 years).
void SetDebrisLines(const std::vector<float>& ages, const std::vector<float>& cum) {
    EngineContext& cx = Context();
    const int n = static_cast<int>(ages.size());
    std::memset(cx.mid, 0, sizeof(MidTable));
    std::memset(cx.cumDebrisVolume, 0, sizeof(cx.cumDebrisVolume));
    // The rows' own cumulative debris: the tests set class 2 alone.
    std::memset(cx.spDebrisVolume, 0, sizeof(cx.spDebrisVolume));
    for (int l = 0; l < n; ++l) {
        cx.lineAge[l] = ages[l];
        cx.mid[l][0] = std::max(fake::HeightAt(20.0f, ages[l]), 0.0f);
        cx.cumDebrisVolume[l][2] = cum[l];
    }
    cx.lineCount = n;
}

// A row's list: (years earlier, volume of class 2) up to its end, which
// must be the row's age.
std::vector<std::pair<double, double>> ListOf(const Document_Output_Tables& rec, int row, float age) {
    const float* ages = rec.cwd_cohort_age[0][row];
    float** vols = rec.cwd_cohort_volume[0][row];
    std::vector<std::pair<double, double>> list;
    int m = 0;
    while (m < kMaxCohorts && ages[m] != age) list.emplace_back(ages[m], vols[m][2]), ++m;
    EXPECT_LT(m, kMaxCohorts) << "the list does not end at the row's age";
    return list;
}

// Each row's list holds, youngest first, what fell in each whole year
// before it, decayed from that year. Lines at 0, 10, 30 and 50 years hold
// 8, 12, 18 and 28 m3 of debris by then (class 2), decay 0.02 a year. A
// line's debris fell as its height grew, as the rows' cumulative debris
// says: the fake curve grows evenly from 5 years on, so line 1's 4 m3 fell
// over years 5-10 (0.8 a year), line 2's 6 over years 10-30 (0.3 a year),
// line 3's 10 over years 30-50 (0.5 a year); line 0's 8 fell at its age, 0.
// A year's fall keeps (1 - e^(-0.02)) / 0.02 of itself at its end and
// e^(-0.02 y) of that y years later; a row's own last year (or part year,
// 0.5 at 25.5 years: its part year keeps (1 - e^(-0.01)) / 0.01) is what
// its cumulative debris holds over what fell by the whole age before it.
// The years before the first debris (from 0 back to -1: line 0's) are
// none here; line 0's debris, at the stand's age 0, joins the list's
// oldest year.
TEST(DebrisRows, EachYearDecaysFromWhenItFell) {
    fake::Database db;
    fake::Install install{&db};
    fake::Record r;
    const double k = 0.02;
    SetDebrisLines({0, 10, 30, 50}, {8, 12, 18, 28});
    auto kept = [&](double years) { return (1 - std::exp(-k * years)) / (k * years); };
    // What fell in the year that ended at stand age a.
    auto fellIn = [](int a) { return a <= 5 ? 0.0 : a <= 10 ? 0.8 : a <= 30 ? 0.3 : a <= 50 ? 0.5 : 0.0; };
    struct Row {
        float age;
        double cum;  // the row's own cumulative debris
    } rows[] = {{40.0f, 23.0f}, {30.0f, 18.0f}, {25.5f, 12.0f + 0.3f * 15.5f}, {7.0f, 8.0f + 1.6f}};
    for (const bool alone : {true, false}) {
        DebrisRows together(k, &r.rec, 0, 0.0);
        for (int row = 0; row < static_cast<int>(std::size(rows)); ++row) {
            const Row& w = rows[row];
            SCOPED_TRACE(testing::Message() << "row at " << w.age << (alone ? " alone" : " in turn"));
            Context().spDebrisVolume[row][2] = static_cast<float>(w.cum);
            if (alone) {
                DebrisRows(k, &r.rec, 0, 0.0).Row(w.age, row, &r.rec, 0);
            } else {
                together.Add(w.age, 0.0f, row);
                continue;
            }
        }
        if (!alone) together.WriteAdded(&r.rec, 0, nullptr);
        for (int row = 0; row < static_cast<int>(std::size(rows)); ++row) {
            const Row& w = rows[row];
            SCOPED_TRACE(testing::Message() << "row at " << w.age << (alone ? " alone" : " in turn"));
            const double part = w.age - std::floor(w.age);
            const int whole = static_cast<int>(std::floor(w.age));
            // The hand's list: the part year, then the whole years.
            std::vector<std::pair<double, double>> want;
            double at = 0;
            if (part > 0) {
                want.emplace_back(0, 0.3 * part * kept(part));
                at = part;
            }
            for (int a = whole; a >= 1; --a, at += 1) want.emplace_back(at, fellIn(a) * kept(1) * std::exp(-k * at));
            // Line 0's debris in the oldest year.
            want.back().second += 8 * kept(1) * std::exp(-k * at);
            const auto got = ListOf(r.rec, row, w.age);
            ASSERT_EQ(got.size(), want.size());
            for (size_t j = 0; j < want.size(); ++j) {
                EXPECT_NEAR(got[j].first, want[j].first, 1e-5) << j;
                EXPECT_NEAR(got[j].second, want[j].second, 2e-5) << j;
            }
            EXPECT_EQ(r.rec.cwd_cohort_volume[0][row][0][1], 0.0f);
        }
    }
    std::memset(Context().mid, 0, sizeof(MidTable));
}

// A list holds at most 199 entries before its end: a row 250 years past
// its first debris holds its youngest years one an entry and the oldest as
// one, and the whole of what fell, decayed, whether the rows are written
// one by one or together. Lines a year apart from 6 years, each 1 m3 more
// (so 1 m3 fell in each year, evenly by the fake curve's height).
TEST(DebrisRows, LongRunsFitTheirTable) {
    fake::Database db;
    fake::Install install{&db};
    fake::Record r;
    const double k = 0.04;
    std::vector<float> ages, cum;
    for (int l = 0; l < 190; ++l) {
        ages.push_back(6.0f + (l < 100 ? l : 100 + 2 * (l - 100)));
        cum.push_back(l < 100 ? static_cast<float>(l) : 100.0f + 2.0f * (l - 100));
    }
    SetDebrisLines(ages, cum);
    const float age = 260.0f;
    Context().spDebrisVolume[0][2] = 100.0f + 2.0f * 77.0f;
    DebrisRows(k, &r.rec, 0, 0.0).Row(age, 0, &r.rec, 0);
    const auto list = ListOf(r.rec, 0, age);
    EXPECT_EQ(list.size(), static_cast<size_t>(kMaxCohorts - 1));
    double sum = 0;
    for (const auto& [years, v] : list) sum += v;
    // Each year from 7 to 260 years old held 1 m3, decayed from its end.
    double want = 0;
    for (int a = 7; a <= 260; ++a) want += (1 - std::exp(-k)) / k * std::exp(-k * (260 - a));
    EXPECT_NEAR(sum, want, 1e-4);
    // The youngest years one an entry (each the difference of two
    // cumulative figures of about 250 m3 in single precision: within
    // 3e-5).
    for (int j = 0; j < 190; ++j) {
        EXPECT_NEAR(list[j].first, j, 1e-5);
        EXPECT_NEAR(list[j].second, (1 - std::exp(-k)) / k * std::exp(-k * j), 5e-5) << j;
    }
    std::memset(Context().mid, 0, sizeof(MidTable));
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
