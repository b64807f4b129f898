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

// Sets lines 0..n-1 at `ages` recruiting `fresh` m3 (class 2) with their
// own cohort lists as the debris step writes them (entry j = line j's
// debris decayed to the line's age, entry 0 its own), line n ending them.
// Each line stands at the fake curve's height for its age (the record's
// site index 20: 0.4 (A - 5) m, none before 5 years).
void SetDebrisLines(const std::vector<float>& ages, const std::vector<float>& fresh, double k) {
    EngineContext& cx = Context();
    const int n = static_cast<int>(ages.size());
    std::memset(cx.mid, 0, sizeof(MidTable));
    for (int l = 0; l < n; ++l) {
        cx.lineAge[l] = ages[l];
        cx.mid[l][0] = std::max(fake::HeightAt(20.0f, ages[l]), 0.0f);
        cx.cohortAge[l][0] = 0.0f;
        for (int j = 0; j < l || j == 0; ++j) {
            const int line = j == 0 ? l : j;
            const float v = static_cast<float>(fresh[line] * std::exp(-k * (ages[l] - ages[line])));
            for (int c = 0; c < kSnagClasses; ++c) cx.cohortVolume[l][j][c] = c == 2 ? v : 0.0f;
        }
    }
    cx.cohortAge[n][0] = -1.0f;
    cx.mid[n][0] = 0.0f;
}

// A row's list in time order: (years earlier, volume of class 2), each
// entry's volume spread over the years to the next entry's.
std::vector<std::pair<double, double>> TimeOrder(const Document_Output_Tables& rec, int row) {
    const float* ages = rec.cwd_cohort_age[0][row];
    float** vols = rec.cwd_cohort_volume[0][row];
    int m = 1;
    while (m < kMaxCohorts && ages[m] != -1.0f) ++m;
    EXPECT_LT(m, kMaxCohorts) << "the row's age has no room";
    std::vector<std::pair<double, double>> list{{ages[0], vols[0][2]}};
    for (int e = m - 1; e >= 1; --e) list.emplace_back(ages[e], vols[e][2]);
    return list;
}

// The debris cohorts of rows between and on the lines. Lines at ages 0,
// 10, 30, 50, 60, 80 recruit 8, 4, 6, 10, 2, 6 m3 (class 2); decay 0.02 a
// year. A line's debris fell as its height grew, as the rows' cumulative
// debris says: the fake curve grows evenly from 5 years on, so lines 2 to 5
// fell evenly over their years (6 m3 over years 10-30), and line 1 (0 to
// 10 years, no height before 5) all in its last five years. Each line is
// cut into pieces of five years (the shortest): the piece that fell from
// y + 5 to y years earlier holds what fell in it x (1 - e^(-0.1)) / 0.1 x
// e^(-0.02 y); line 1's older piece holds nothing. A row's own debris is
// its share t of the upper line's recruitment over the years since the
// lower line (t by height: 0.5 at 20 years between lines 1 and 2, 2 and
// 10 m high, the row 6 m), cut and shared the same way, its youngest
// piece's last year apart: of a piece of V that fell evenly, V / 5 keeps
// (1 - e^(-0.02)) / 0.02 at the row, the other four years' 4 V / 5 keep
// (1 - e^(-0.08)) / 0.08 a year earlier. On line 1 its last year (9 to 10
// years, 1.6 to 2 m of its 2) holds a fifth of the line's 4 m3, 0.8.
// A row less than a year past its lower line, or past a whole piece of its
// own, parts that piece at a year the same way. Line 0's debris stays on line 0.
TEST(DebrisRows, EachPieceDecaysFromWhenItFell) {
    fake::Database db;
    fake::Install install{&db};
    fake::Record r;
    const double k = 0.02;
    SetDebrisLines({0, 10, 30, 50, 60, 80}, {8, 4, 6, 10, 2, 6}, k);
    const double piece = 5;
    auto kept = [&](double years) { return (1 - std::exp(-k * years)) / (k * years); };
    // The pieces of `volume` that fell evenly from `from` to `to` years
    // before the row, youngest first.
    auto fell = [&](double volume, double from, double to) {
        std::vector<std::pair<double, double>> out;
        for (double y = from; y < to - 1e-9; y += piece)
            out.emplace_back(y, volume / (to - from) * piece * kept(piece) * std::exp(-k * y));
        return out;
    };
    // A row's youngest piece: its last year apart from the four before it.
    auto youngest = [&](double fellInYear, double fellBefore) {
        return std::vector<std::pair<double, double>>{{0, fellInYear * kept(1)},
                                                      {1, fellBefore * kept(4) * std::exp(-k)}};
    };
    // Line 1's two pieces `from` years before the row: its 4 m3 in the
    // younger one.
    auto line1 = [&](double from) {
        return std::vector<std::pair<double, double>>{{from, 4 * kept(piece) * std::exp(-k * from)}, {from + piece, 0}};
    };
    auto join = [](std::vector<std::vector<std::pair<double, double>>> parts) {
        std::vector<std::pair<double, double>> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const struct {
        RowInterval at;
        float age;
        std::vector<std::pair<double, double>> list;  // time order
    } rows[] = {
        {{0, 1.0f}, 0, {{0, 8}}},  // line 0 keeps its own
        // On line 1: its own (line 0's stays there).
        {{1, 1.0f}, 10, join({youngest(0.8, 3.2), {{5, 0}}})},
        {{2, 0.5f}, 20, join({youngest(0.3, 1.2), fell(1.5, 5, 10), line1(10)})},
        {{2, 1.0f}, 30, join({youngest(0.3, 1.2), fell(4.5, 5, 20), line1(20)})},
        // Half a year past line 2 (t = 0.025, 10.2 m between 10 and 18):
        // its last year reaches half a year into line 2's youngest piece,
        // whose last half year (9.8 to 10 m of 2 to 10) holds 0.025 x 6.
        {{3, 0.025f},
         30.5f,
         join({{{0, 0.025 * 10 * kept(0.5)},
                {0.5, 0.15 * kept(0.5) * std::exp(-k * 0.5)},
                {1, 1.35 * kept(4.5) * std::exp(-k)}},
               fell(4.5, 5.5, 20.5),
               line1(20.5)})},
        // Half a year past line 3's first piece (35.5 years: t = 0.275,
        // 12.2 m): its own are that piece's 2.5 m3 and 0.025 x 10 of the
        // next half year; its last year reaches half a year into the whole
        // piece (11.8 to 12 m), 0.025 x 10 again.
        {{3, 0.275f},
         35.5f,
         join({{{0, 0.25 * kept(0.5)},
                {0.5, 0.25 * kept(0.5) * std::exp(-k * 0.5)},
                {1, 2.25 * kept(4.5) * std::exp(-k)}},
               fell(6, 5.5, 25.5),
               line1(25.5)})},
        // Past lines 3 and 4 with no row on them.
        {{5, 0.5f},
         70,
         join({youngest(0.3, 1.2), fell(1.5, 5, 10), fell(2, 10, 20), fell(10, 20, 40), fell(6, 40, 60), line1(60)})},
    };
    // Every row alone, then all in turn: a row's list is its own, whatever
    // rows a table shows before it.
    for (const bool alone : {true, false}) {
        DebrisRows together(k, &r.rec, 0);
        for (int row = 0; row < static_cast<int>(std::size(rows)); ++row) {
            SCOPED_TRACE(testing::Message() << "row " << row << (alone ? " alone" : " in turn"));
            DebrisRows single(k, &r.rec, 0);
            (alone ? single : together).Row(rows[row].at, rows[row].age, row, &r.rec, 0);
            const auto got = TimeOrder(r.rec, row);
            const auto& want = rows[row].list;
            ASSERT_EQ(got.size(), want.size());
            for (size_t j = 0; j < want.size(); ++j) {
                EXPECT_NEAR(got[j].first, want[j].first, 1e-4) << j;
                EXPECT_NEAR(got[j].second, want[j].second, 1e-5) << j;
            }
            EXPECT_EQ(r.rec.cwd_cohort_volume[0][row][0][1], 0.0f);
        }
    }
    std::memset(Context().mid, 0, sizeof(MidTable));
}

// Long runs: every list fits its table (200 entries: the pieces, then the
// row's age), and each line still holds the whole of its debris (1 m3 a
// line) decayed evenly from when it fell, on the top line and half way to
// it. With 200 lines, one of them 5.5 years long, five-year pieces need
// 200 entries and the row's age one more: the pieces grow to one a line,
// the room exactly. 199 lines two years apart to 306 years, then a year
// apart: pieces of five years fit. (The lines start at 6 years, where the
// fake curve gives every line a height of its own.)
TEST(DebrisRows, LongRunsFitTheirTable) {
    fake::Database db;
    fake::Install install{&db};
    fake::Record r;
    const double k = 0.04;
    std::vector<float> most, long2;
    for (int l = 0; l < 200; ++l) most.push_back(6.0f + (l <= 100 ? 1.0f * l : 4.5f + l));
    for (int l = 0; l < 199; ++l) long2.push_back(6.0f + (l <= 150 ? 2.0f * l : 300.0f + (l - 150)));
    for (const std::vector<float>& ages : {most, long2}) {
        SCOPED_TRACE(ages.size());
        SetDebrisLines(ages, std::vector<float>(ages.size(), 1.0f), k);
        DebrisRows rows(k, &r.rec, 0);
        const int top = static_cast<int>(ages.size()) - 1;
        rows.Row(RowInterval{top, 1.0f}, ages[top], 0, &r.rec, 0);
        rows.Row(RowInterval{top, 0.5f}, ages[top] - 0.5f * (ages[top] - ages[top - 1]), 1, &r.rec, 0);
        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(row);
            const auto list = TimeOrder(r.rec, row);
            double sum = 0;
            for (const auto& [years, v] : list) sum += v;
            const double T = ages[top] - 0.5 * row * (ages[top] - ages[top - 1]);
            // Lines 1..top-1 whole, then the top line's share since the one
            // before.
            double want = 0;
            for (int j = 1; j < top; ++j) {
                const double d = ages[j] - ages[j - 1];
                want += std::exp(-k * (T - ages[j])) * (1 - std::exp(-k * d)) / (k * d);
            }
            const double since = T - ages[top - 1];
            want += (1.0 - 0.5 * row) * (1 - std::exp(-k * since)) / (k * since);
            EXPECT_NEAR(sum, want, 2e-5);
        }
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
