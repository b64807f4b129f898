// The mortality, snag and debris tables against hand-made text, the period
// mortality and cohort-window rules worked by hand, and the plot data.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "dead_wood_model.h"
#include "comma_locale.h"
#include "crlf_lines.h"

// Every test of this program runs as wingrova's process does once Qt has put
// it in a user's locale that writes decimal commas.
const auto* const kCommaLocale = ::testing::AddGlobalTestEnvironment(new appkit::testing::CommaLocaleEnvironment);

namespace {

class DeadWoodTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<Document_Output_Tables>();
        ASSERT_TRUE(allocate_output_tables(*rec, false));
        rec->num_rows = 3;
        rec->input.report_type = 1;
        rec->input.column_headings = 1;
        rec->input.range_from = 10;
        rec->input.range_step = 10;
        rec->input.num_species = 1;
        rec->input.species[0].comp = 100;
        const float ages[3] = {10, 20, 30}, heights[3] = {5.0f, 10.5f, 15.3f};
        for (int j = 0; j < 3; ++j) {
            rec->row_age[j] = ages[j];
            rec->row_height[j] = heights[j];
            rec->rows[j][0] = ages[j];
        }
        // Cumulative mortality: 0.4 trees at 10, 0.8 at 20, 12.6 at 30.
        float* r0 = rec->rows[0];
        r0[22] = 0.4f, r0[23] = 2.0f, r0[24] = 1.6f, r0[25] = 0.001f, r0[26] = 0.002f, r0[27] = 0.4f;
        float* r1 = rec->rows[1];
        r1[22] = 0.8f, r1[23] = 4.0f, r1[24] = 3.2f, r1[25] = 0.002f, r1[26] = 0.004f, r1[27] = 0.8f;
        float* r2 = rec->rows[2];
        r2[22] = 12.6f, r2[23] = 102.0f, r2[24] = 62.6f, r2[25] = 0.501f, r2[26] = 3.252f, r2[27] = 5.6f, r2[28] = 7.0f;
        const float snags[DBH_CLASSES] = {10.4f, 2.6f, 0, 0, 0, 0, 1.6f};
        std::memcpy(rec->snag_rows[1], snags, sizeof snags);
        flags.metric = true;
        flags.ctPrePost = true;
        flags.precision = 1;
    }
    void TearDown() override { release_output_tables(*rec); }
    std::unique_ptr<Document_Output_Tables> rec;
    DeadWoodFlags flags;
};

TEST_F(DeadWoodTest, PeriodMortalityReachesBackAndKeepsClassesWhole) {
    PeriodMortality p;
    BuildPeriodMortality(*rec, p);
    // Row 0: 0.4 trees, floored to 0 (carry 0.4); row 1: 0.4 more, with the
    // carry 0.8: under one tree, a row of zeros; row 2 reaches back to row 0:
    // 12.2 + 0.4 = 12.6 -> 12 trees; classes 5.2 + 0.4 -> 5 and 7.
    EXPECT_EQ(p.rows[0][0], 0);
    EXPECT_FLOAT_EQ(p.rows[0][4], 0.002f);  // volume keeps its period value
    for (int c = 0; c < kPeriodColumns; ++c) EXPECT_EQ(p.rows[1][c], 0) << c;
    EXPECT_EQ(p.rows[2][0], 12);
    // The 12.2 trees of the period had diameters summing to 100 and heights
    // to 61: the sums follow the count to 12 trees (x 12 / 12.2), so the
    // means stay 8.197 cm and 5 m.
    EXPECT_NEAR(p.rows[2][1], 100.0f * 12 / 12.2f, 1e-3);
    EXPECT_NEAR(p.rows[2][2], 60.0f, 1e-3);
    EXPECT_FLOAT_EQ(p.rows[2][4], 3.25f);  // volume keeps its period value
    EXPECT_EQ(p.rows[2][5], 5);
    EXPECT_EQ(p.rows[2][6], 7);
    // A rest goes to the class with the largest carried fraction (5 cm,
    // 0.4, the only one), a negative one comes off the largest class.
    rec->num_rows = 2;
    float* r1 = rec->rows[1];
    r1[22] = 10.4f;  // 10 trees, classes 3 + 3 + 3 (65+): rest 1 -> 5 cm
    r1[27] = 0.4f + 3, r1[28] = 3, r1[33] = 3;
    BuildPeriodMortality(*rec, p);
    EXPECT_EQ(p.rows[1][0], 10);
    EXPECT_EQ(p.rows[1][5], 4);
    EXPECT_EQ(p.rows[1][11], 3);
    r1[22] = 6.4f;  // 6 trees, classes 2 + 4 + 4: rest -4 -> the first 4 (15 cm)
    r1[27] = 2.4f, r1[28] = 4, r1[29] = 4, r1[33] = 0;
    BuildPeriodMortality(*rec, p);
    EXPECT_EQ(p.rows[1][0], 6);
    EXPECT_EQ(p.rows[1][5], 2);
    EXPECT_EQ(p.rows[1][6], 0);
    EXPECT_EQ(p.rows[1][7], 4);
}

// The dead of a period are never taller than the stand and no class count
// is negative; the classes add up to the dead trees.
TEST_F(DeadWoodTest, PeriodMortalityNeitherTallerThanTheStandNorNegative) {
    rec->num_rows = 2;
    float* r0 = rec->rows[0];
    for (int c = 22; c <= 40; ++c) r0[c] = 0;
    float* r1 = rec->rows[1];
    // 2 trees dead by row 1 (top height 10.5 m), heights summing to 24: a
    // mean of 12 m, above the stand: 10.5.
    r1[22] = 2.0f, r1[23] = 30.0f, r1[24] = 24.0f, r1[27] = 2.0f;
    PeriodMortality p;
    BuildPeriodMortality(*rec, p);
    EXPECT_EQ(p.rows[1][0], 2);
    EXPECT_FLOAT_EQ(p.rows[1][2] / p.rows[1][0], 10.5f);
    EXPECT_FLOAT_EQ(p.rows[1][1] / p.rows[1][0], 15.0f);  // the diameters as they were
    // The table shows the top height to one decimal: a stand of 10.54 m
    // reads 10.5, and so does the height of its dead (10.50, not 10.54).
    rec->row_height[1] = 10.54f;
    std::ostringstream out;
    WriteMortalityTable(out, *rec, flags, nullptr, nullptr, false);
    const std::vector<std::string> l = Lines(out.str());
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(l[5].substr(0, 21), " 20.0  10.5    10.50 ");

    // 4.2 dead trees, one in each of six classes (the classes' carries have
    // made whole trees of their fractions): 6 against 4. The two trees too
    // many come off the largest classes, the first of equal ones from 5 cm
    // up: 5 and 15 cm hold none, none below 0.
    r1[22] = 4.2f, r1[24] = 30.0f;
    for (int c = 27; c <= 32; ++c) r1[c] = 1.0f;
    BuildPeriodMortality(*rec, p);
    EXPECT_EQ(p.rows[1][0], 4);
    const float classes[7] = {0, 0, 1, 1, 1, 1, 0};
    float sum = 0;
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(p.rows[1][5 + c], classes[c]) << c;
        sum += p.rows[1][5 + c];
    }
    EXPECT_EQ(sum, p.rows[1][0]);
}

// A stand whose small trees died young: 0.9 of a tree at 5 cm by row 0,
// carried. In row 1 four trees die, 1.7 at 45 cm, 1.5 at 55 cm and 0.8 at
// 65+ cm, none below: the classes hold 1 + 1 + 0, and the rest of 2 goes to
// the classes with the largest fractions among those where trees died,
// 65+ (0.8) and 45 cm (0.7), not to the 5 cm class (whose 0.9 is older).
// Row 2: 2.0 more at 55 cm; the 55 cm class, which carried 0.5, makes 2;
// the 45 and 65+ classes, given a tree ahead of their fractions, carry
// -0.3 and -0.2 and show none, never less than none; the classes still add
// up to the dead trees.
TEST_F(DeadWoodTest, PeriodMortalityRestGoesWhereTheDeadAre) {
    for (int j = 0; j < 3; ++j)
        for (int c = 22; c <= 40; ++c) rec->rows[j][c] = 0;
    float* r0 = rec->rows[0];
    r0[22] = 0.9f, r0[27] = 0.9f;
    float* r1 = rec->rows[1];
    r1[22] = 4.9f, r1[27] = 0.9f, r1[31] = 1.7f, r1[32] = 1.5f, r1[33] = 0.8f;
    float* r2 = rec->rows[2];
    std::memcpy(r2, r1, sizeof(float) * OUTPUT_COLUMNS);
    r2[22] = 6.9f, r2[32] = 3.5f;
    PeriodMortality p;
    BuildPeriodMortality(*rec, p);
    struct Row {
        int row;
        float dead;
        float classes[7];
    };
    const Row rows[] = {
        {0, 0, {0, 0, 0, 0, 0, 0, 0}},
        {1, 4, {0, 0, 0, 0, 2, 1, 1}},
        {2, 2, {0, 0, 0, 0, 0, 2, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(p.rows[r.row][0], r.dead);
        float sum = 0;
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(p.rows[r.row][5 + c], r.classes[c]) << c;
            sum += p.rows[r.row][5 + c];
        }
        EXPECT_EQ(sum, r.dead);
    }
    // Two trees die in a period whose classes show none (the classes lag
    // the count): they go to the class with the most dead so far, 55 cm,
    // not to the 5 cm class.
    rec->num_rows = 2;
    for (int c = 22; c <= 40; ++c) r0[c] = r1[c] = 0;
    r0[32] = r1[32] = 1.0f, r0[22] = 1.0f, r1[22] = 3.0f;
    BuildPeriodMortality(*rec, p);
    EXPECT_EQ(p.rows[1][0], 2);
    EXPECT_EQ(p.rows[1][5], 0);
    EXPECT_EQ(p.rows[1][10], 2);
}

// Ties of the rest go to the smaller class. Row 0: three trees die, 1.5 at
// 25 cm and 1.5 at 55 cm: the classes hold 1 + 1, both carry 0.5, and the
// rest of 1 goes to the first of them from 5 cm up, 25 cm. Row 1: two more
// die, in no class of the period; the 15 and 45 cm classes have one dead
// each so far, and the two trees go to the first of them, 15 cm.
TEST_F(DeadWoodTest, PeriodMortalityRestTiesGoToTheSmallerClass) {
    rec->num_rows = 2;
    for (int j = 0; j < 2; ++j)
        for (int c = 22; c <= 40; ++c) rec->rows[j][c] = 0;
    float* r0 = rec->rows[0];
    r0[22] = 3.0f, r0[29] = 1.5f, r0[32] = 1.5f;
    PeriodMortality p;
    BuildPeriodMortality(*rec, p);
    EXPECT_EQ(p.rows[0][0], 3);
    EXPECT_EQ(p.rows[0][7], 2);   // 25 cm
    EXPECT_EQ(p.rows[0][10], 1);  // 55 cm

    for (int c = 22; c <= 40; ++c) r0[c] = 0;
    float* r1 = rec->rows[1];
    r0[22] = 2.0f, r0[28] = 1.0f, r0[31] = 1.0f;
    std::memcpy(r1 + 22, r0 + 22, sizeof(float) * 19);
    r1[22] = 4.0f;
    BuildPeriodMortality(*rec, p);
    EXPECT_EQ(p.rows[1][0], 2);
    EXPECT_EQ(p.rows[1][6], 2);  // 15 cm
    EXPECT_EQ(p.rows[1][9], 0);  // 45 cm
}

// A period of one dead tree of 25 cm (0.6 trees of the period, 0.5 of them
// in the 25 cm class and 0.1 in the 45 cm class, with 0.6 trees carried
// from the row before, all of the 45 cm class): the tree is listed at
// 25 cm, the class of its own DBHg, sqrt(12732.4 x 0.0294524 / 0.6) = 25.0
// cm, not at 45 cm, whose carried 0.7 is the largest fraction.
TEST_F(DeadWoodTest, ALoneDeadTreeIsListedInTheClassOfItsDiameter) {
    rec->num_rows = 2;
    for (int j = 0; j < 2; ++j)
        for (int c = 22; c <= 40; ++c) rec->rows[j][c] = 0;
    float* r0 = rec->rows[0];
    r0[22] = 0.6f, r0[25] = 0.6f * 0.159043f, r0[31] = 0.6f;
    float* r1 = rec->rows[1];
    r1[22] = 1.2f, r1[25] = r0[25] + 0.6f * 0.0490874f, r1[29] = 0.5f, r1[31] = 0.7f;
    PeriodMortality p;
    BuildPeriodMortality(*rec, p);
    EXPECT_EQ(p.rows[1][0], 1);
    for (int c = 5; c <= 11; ++c) EXPECT_EQ(p.rows[1][c], c == 7 ? 1 : 0) << c;
}

TEST_F(DeadWoodTest, MortalityTextMetricAndImperial) {
    std::ostringstream out;
    WriteMortalityTable(out, *rec, flags, nullptr, nullptr, true);
    const std::vector<std::string> l = Lines(out.str());
    ASSERT_GE(l.size(), 11u);
    EXPECT_EQ(l[0], std::string(102, '-'));
    EXPECT_EQ(l[1], "                                   PERIODIC MORTALITY TABLE");
    EXPECT_EQ(l[2], "");
    EXPECT_EQ(l[3],
              "        Top|   Mean    Total   Basal        |            Dead Trees (#/ha) by DBH Class (cm)          ");
    EXPECT_EQ(l[4],
              " Age    Ht |  Height  Volume   Area     DBHg|---------------------------------------------------------");
    EXPECT_EQ(l[5],
              " (yr)   (m)|   (m)    (m3/ha) (m2/ha)   (cm)|    All |    5     15     25     35     45     55     65+");
    EXPECT_EQ(l[6], std::string(102, '-'));
    EXPECT_EQ(l[7],
              " 10.0   5.0     0.00    0.002    0.00   0.00       0      0      0      0      0      0      0      0 ");
    EXPECT_EQ(l[8],
              " 20.0  10.5     0.00    0.000    0.00   0.00       0      0      0      0      0      0      0      0 ");
    // The period's 12.2 dead trees shown as 12: H = 61 / 12.2 = 5.00; they
    // hold 0.501 - 0.001 = 0.5 m2/ha, for the 12 shown 0.5 x 12 / 12.2 =
    // 0.4918, and their DBHg is the quadratic mean of that basal area,
    // sqrt(12732.4 x 0.4918 / 12) = 22.84 cm. (The period's share of the
    // diameter sums, 100 / 12.2 = 8.20 cm, gave 12 trees of 0.06 m2/ha
    // where the period's own basal area is 0.49.)
    EXPECT_EQ(l[9],
              " 30.0  15.3     5.00    3.250    0.49  22.84      12      5      7      0      0      0      0      0 ");
    EXPECT_EQ(l[10], std::string(102, '-'));

    // Imperial, precision 2, by height: P = 1, Q = 2; row 0 under 4 m with
    // ThinStand is left out; a row without an age has a blank age cell.
    DeadWoodFlags imp = flags;
    imp.metric = false;
    imp.precision = 2;
    rec->input.report_type = 2;
    rec->input.ThinStand = 1;
    rec->row_height[0] = 3.9f;
    rec->row_age[2] = -1;
    std::ostringstream o2;
    WriteMortalityTable(o2, *rec, imp, ";", "\r\n", false);
    const std::vector<std::string> m = Lines(o2.str());
    EXPECT_EQ(
        m[0],
        "         Top|   Mean    Total   Basal        |            Dead Trees (#/a) by DBH Class (in)           ");
    EXPECT_EQ(
        m[2],
        " (yr)   (ft)|   (ft)   (ft3/a) (ft2/a)   (in)|    All |    2      6     10     14     18     22     26+");
    EXPECT_EQ(m[3], std::string(103, '-'));
    EXPECT_EQ(m[4].substr(0, 15), " 20.0 ; 34.44 ;");  // 10.5 m = 34.44 ft
    // 12 trees/ha = 4.86/a; 3.25 m3/ha * 35.32 / 2.471 = 46.455 ft3/a;
    // D 22.843 cm * 0.3937 = 8.99 in; H 5.0 m * 3.28 = 16.40 ft; BA 0.4918
    // m2/ha * 10.764 / 2.471 = 2.14 ft2/a.
    EXPECT_EQ(m[5],
              "      ; 50.18 ;   16.40 ;  46.455  ;  2.14 ;  8.99 ;      5 ;     2 ;     3 ;     0 ;     0 ;     0 ;   "
              "  0 ;     0 ;");
    EXPECT_EQ(m.size(), 8u);  // rule and the closing blank line
}

// In imperial the period's classes, each per acre, add up to the dead trees
// the row shows: 12 dead trees/ha are 4.86/a, shown 5; classes of 6 and 6
// trees/ha are 2.43/a each (2 and 2 rounded alone, 4 in all): one more goes
// to the larger rest, the smaller class where equal. Six classes of 1
// (0.405/a) and one of 6 (2.428/a): whole trees 2, three more to the rests
// 0.428 (65+), then 0.405 of the two smallest classes.
TEST_F(DeadWoodTest, ImperialMortalityClassesAddUpToTheRow) {
    struct Case {
        float classes[DBH_CLASSES];
        double shown[DBH_CLASSES + 1];  // All, then the classes
    } cases[] = {
        {{6, 6, 0, 0, 0, 0, 0}, {5, 3, 2, 0, 0, 0, 0, 0}},
        {{1, 1, 1, 1, 1, 1, 6}, {5, 1, 1, 0, 0, 0, 0, 3}},
        {{0, 0, 0, 0, 0, 0, 12}, {5, 0, 0, 0, 0, 0, 0, 5}},
    };
    DeadWoodFlags imp = flags;
    imp.metric = false;
    rec->input.column_headings = 0;
    for (int j = 0; j < 2; ++j)
        for (int c = 0; c < DBH_CLASSES; ++c) rec->rows[j][27 + c] = 0.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.classes[0]);
        for (int c = 0; c < DBH_CLASSES; ++c) rec->rows[2][27 + c] = k.classes[c];
        std::ostringstream out;
        WriteMortalityTable(out, *rec, imp, ";", nullptr, false);
        const std::vector<std::string> l = Lines(out.str());
        ASSERT_GE(l.size(), 3u);
        // The row's cells: age, height, H, V, BA, D, All, the classes.
        std::vector<double> cells;
        std::istringstream row(l[2]);
        for (std::string cell; std::getline(row, cell, ';');)
            if (const size_t at = cell.find_first_not_of(' '); at != std::string::npos) {
                double v = 0;
                const char* end = cell.data() + cell.size();
                while (end > cell.data() && end[-1] == ' ') --end;
                const auto [stop, ec] = std::from_chars(cell.data() + at, end, v);
                EXPECT_TRUE(ec == std::errc() && stop == end) << cell;
                cells.push_back(v);
            }
        ASSERT_EQ(cells.size(), 14u) << l[2];
        double sum = 0;
        for (int c = 0; c <= DBH_CLASSES; ++c) EXPECT_EQ(cells[6 + c], k.shown[c]) << l[2] << " cell " << c;
        for (int c = 1; c <= DBH_CLASSES; ++c) sum += cells[6 + c];
        EXPECT_EQ(sum, cells[6]) << l[2];
    }
}

TEST_F(DeadWoodTest, OutsideDatabaseLinesAndTheSecondThinningRow) {
    rec->range_outside_db = 1;
    rec->rows_below_db = 1;
    rec->input.CTHt = 16;
    rec->input.ct_age = 20;
    rec->row_age[2] = 20;  // the second row at the thinning age
    std::ostringstream out;
    WriteSnagTable(out, *rec, flags, nullptr, nullptr, false);
    const std::vector<std::string> l = Lines(out.str());
    EXPECT_EQ(l[0], "        Top|   Standing Dead Trees (#/ha) by DBH Class (cm)   ");
    EXPECT_EQ(l[1], " Age    Ht |--------------------------------------------------");
    EXPECT_EQ(l[2], " (yr)   (m)|   All |    5    15    25    35    45    55    65+");
    EXPECT_EQ(l[3], std::string(84, '-'));
    EXPECT_EQ(l[4], kOutsideDatabaseLine);
    EXPECT_EQ(l[5], " 10.0   5.0      0      0     0     0     0     0     0     0 ");
    // All = 10 + 3 + 2 (each class rounded first).
    EXPECT_EQ(l[6], " 20.0  10.5     15     10     3     0     0     0     0     2 ");
    EXPECT_EQ(l[7], kOutsideDatabaseLine);
    EXPECT_EQ(l[8], std::string(84, '-'));
    // Imperial: classes per acre rounded before they are summed: 4 + 1 + 1.
    DeadWoodFlags imp = flags;
    imp.metric = false;
    std::ostringstream o2;
    WriteSnagTable(o2, *rec, imp, nullptr, nullptr, false);
    EXPECT_EQ(Lines(o2.str())[6], " 20.0  34.4      6      4     1     0     0     0     0     1 ");
    // CT_PrePost off: the row comes back.
    std::ostringstream o3;
    DeadWoodFlags noPair = flags;
    noPair.ctPrePost = false;
    WriteSnagTable(o3, *rec, noPair, nullptr, nullptr, false);
    EXPECT_EQ(Lines(o3.str())[7], " 20.0  15.3      0      0     0     0     0     0     0     0 ");
}

TEST(DebrisWindow, CohortWalkByHand) {
    // Cohorts 0, 5, 10, 20, 30 years back; volumes 1, 2, 4, 8 over the spans.
    const float ages[5] = {0, 5, 10, 20, 30};
    float v[5][DBH_CLASSES] = {{1}, {2}, {4}, {8}, {0}};
    const float* vols[5] = {v[0], v[1], v[2], v[3], v[4]};
    float sum[DBH_CLASSES];
    struct Case {
        float rowAge, f, u, want;
    } cases[] = {
        {30, 0, 300, 15},   // everything
        {30, 10, 30, 12},   // from 30 to 10: the window 10..30
        {30, 7, 15, 3.2f},  // inside spans: 0.6 of 2 and 0.5 of 4
        {30, 40, 50, 0},    // beyond the list
        {-1, 0, 300, 0},    // a row without an age
        {50, 0, 300, 15},   // a list that stops short: the walk ends with it
    };
    for (const Case& c : cases) {
        DebrisWindowVolumes(ages, vols, 5, c.rowAge, c.f, c.u, sum);
        EXPECT_FLOAT_EQ(sum[0], c.want) << c.f << ".." << c.u;
    }
}

// A thinning's two lines share an age: in time order the cohort of the line
// after the thinning (6, the thinned trees) spans no time, from 5 to 5
// years back, before the line before it (2, from 5 to 20). It counts whole
// wherever 5 years lies in the window.
TEST(DebrisWindow, ACohortWithoutASpanCountsWhole) {
    const float ages[4] = {0, 5, 5, 20};
    float v[4][DBH_CLASSES] = {{1}, {6}, {2}, {0}};
    const float* vols[4] = {v[0], v[1], v[2], v[3]};
    float sum[DBH_CLASSES];
    struct Case {
        float f, u, want;
    } cases[] = {
        {0, 300, 1 + 6 + 2},
        {0, 5, 1 + 6},               // [5, 20] lies past the window
        {5, 10, 6 + 2 * 5.0f / 15},  // the cohort at 5, a third of [5, 20]
        {6, 30, 2 * 14.0f / 15},     // the cohort at 5 lies before the window
    };
    for (const Case& c : cases) {
        DebrisWindowVolumes(ages, vols, 4, 20, c.f, c.u, sum);
        EXPECT_FLOAT_EQ(sum[0], c.want) << c.f << ".." << c.u;
    }
    // Reached from inside the window (spans 0..2 and 2..5), the cohort at
    // the window's end, 5 years, still counts.
    const float later[5] = {0, 2, 5, 5, 20};
    float w[5][DBH_CLASSES] = {{1}, {3}, {6}, {2}, {0}};
    const float* wv[5] = {w[0], w[1], w[2], w[3], w[4]};
    DebrisWindowVolumes(later, wv, 5, 20, 0, 5, sum);
    EXPECT_FLOAT_EQ(sum[0], 1 + 3 + 6);
}

TEST_F(DeadWoodTest, DebrisTableModesAndText) {
    // Periodic volume: the cumulative recruitment falls from row 1 to 2.
    const float cum[3][DBH_CLASSES] = {{1.0f, 0.25f}, {3.0f, 0.5f}, {2.5f, 0.5f}};
    for (int j = 0; j < 3; ++j) std::memcpy(rec->cwd_cum_volume[j], cum[j], sizeof cum[j]);
    DebrisBuffer buffer;
    DebrisTableOptions periodic = ViewDebrisOptions(7, 9, 1, false);
    EXPECT_EQ(periodic.from, 0);
    EXPECT_EQ(periodic.to, 0);
    std::ostringstream out;
    WriteCwdTable(out, *rec, periodic, buffer, flags, nullptr, nullptr, true);
    const std::vector<std::string> l = Lines(out.str());
    EXPECT_EQ(l[0], std::string(87, '-'));
    EXPECT_EQ(l[1], "               COARSE WOODY DEBRIS TABLE");
    EXPECT_EQ(l[3], "        Top|          CWD Periodic Recruitment (m3/ha) by DBH Class (cm)           ");
    EXPECT_EQ(l[4], " Age   Ht |---------------------------------------------------------------------------");
    EXPECT_EQ(l[5], " (yr)  (m)|   All  |        5       15       25       35       45       55       65+  ");
    EXPECT_EQ(l[7], " 10.0   5.0    1.250     1.000    0.250    0.000    0.000    0.000    0.000    0.000 ");
    EXPECT_EQ(l[9], " 30.0  15.3   -0.500    -0.500    0.000    0.000    0.000    0.000    0.000    0.000 ");
    // Mode 2 from 30 to 10: the heading keeps the order typed.
    DebrisTableOptions window = ViewDebrisOptions(30, 10, 2, false);
    std::ostringstream o2;
    WriteCwdTable(o2, *rec, window, buffer, flags, nullptr, nullptr, false);
    const std::vector<std::string> w = Lines(o2.str());
    EXPECT_EQ(w[0], "           |              Vol. (m3/ha) of trees by DBH class (cm) that             ");
    EXPECT_EQ(w[1], "        Top|             became CWD 30 to 10 years earlier, less decay             ");
    // Trees, imperial: per acre.
    const float n[3][DBH_CLASSES] = {{24.71f}, {49.42f}, {49.42f}};
    for (int j = 0; j < 3; ++j) std::memcpy(rec->cwd_cum_number[j], n[j], sizeof n[j]);
    DeadWoodFlags imp = flags;
    imp.metric = false;
    std::ostringstream o3;
    WriteCwdTable(o3, *rec, ViewDebrisOptions(0, 0, 1, true), buffer, imp, nullptr, nullptr, false);
    const std::vector<std::string> t = Lines(o3.str());
    EXPECT_EQ(t[0], "        Top| CWD Periodic Recruitment (#/a) by DBH Class (in)");
    EXPECT_EQ(t[2], " (yr)  (ft)|   All |     2      6     10     14     18     22     26+");
    EXPECT_EQ(t[4], " 10.0  16.4     10      10      0      0      0      0      0      0 ");
}

// The plot's x range follows the rows' key: ages as they are, heights in
// feet in imperial (10 by 10 m: 32.8 by 32.8 ft).
TEST_F(DeadWoodTest, PlotRangeInFeetOnlyForHeightsInImperial) {
    struct Case {
        int16_t reportType;
        bool metric;
        float from, step;
    };
    const Case cases[] = {{1, true, 10, 10}, {1, false, 10, 10}, {2, true, 10, 10}, {2, false, 32.8f, 32.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "report type " << c.reportType << " metric " << c.metric);
        rec->input.report_type = c.reportType;
        DeadWoodFlags f = flags;
        f.metric = c.metric;
        PlotCurveData data;
        PlotXRange range;
        ASSERT_TRUE(SnagPlotData(*rec, 0, f, data, &range));
        EXPECT_NEAR(range.from, c.from, 1e-4);
        EXPECT_NEAR(range.step, c.step, 1e-4);
    }
}

TEST_F(DeadWoodTest, PlotItemsAndData) {
    const std::vector<std::string> items = MortalityPlotItems(*rec, flags);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0], "Dead Trees");
    EXPECT_EQ(items[5], "Periodic Mort. @ Age  10.0");
    PeriodMortality p;
    BuildPeriodMortality(*rec, p);
    PlotCurveData data;
    PlotXRange range;
    ASSERT_TRUE(MortalityPlotData(*rec, p, 1, flags, data, &range));
    ASSERT_EQ(data.count, 3);
    // Dead DBHg of row 2, the quadratic mean of the period's 12.2 dead
    // trees: sqrt(0.5 / 12.2 * 12732.4) = 22.843 cm.
    EXPECT_NEAR(data.y[2], 22.843, 0.001);
    EXPECT_EQ(data.xUnits, "yr");
    EXPECT_EQ(data.yUnits, "cm");
    EXPECT_EQ(data.xLabel, "Age ");
    EXPECT_EQ(range.from, 10);
    EXPECT_EQ(range.to, 30);
    EXPECT_EQ(range.step, 10);
    ASSERT_TRUE(MortalityPlotData(*rec, p, 7, flags, data, &range));
    EXPECT_EQ(data.count, 7);
    EXPECT_EQ(data.y[0], 5);
    EXPECT_EQ(data.y[1], 7);
    EXPECT_EQ(data.xUnits, "cm - 10");
    EXPECT_EQ(range.to, 65);
    // Snags by height in imperial: keys in feet; the plot keeps ThinStand rows.
    DeadWoodFlags imp = flags;
    imp.metric = false;
    rec->input.report_type = 2;
    rec->input.ThinStand = 1;
    rec->row_height[0] = 3.0f;
    EXPECT_EQ(SnagPlotItems(*rec, imp)[2], "Snags at Height  34.4");
    for (int j = 0; j < 3; ++j) rec->rows[j][0] = rec->row_height[j];
    ASSERT_TRUE(SnagPlotData(*rec, 0, imp, data, &range));
    EXPECT_EQ(data.count, 3);
    EXPECT_NEAR(data.x[1], 34.44, 0.001);
    EXPECT_NEAR(data.y[1], 14.6 / 2.471, 0.001);
    EXPECT_EQ(data.yUnits, "snags/a");
    EXPECT_NEAR(range.to, 15.3 * 3.28, 0.001);
    // No rows: nothing to send.
    rec->num_rows = 0;
    EXPECT_FALSE(SnagPlotData(*rec, 0, imp, data, &range));
    EXPECT_TRUE(MortalityPlotItems(*rec, flags).size() == 5);
}

}  // namespace
