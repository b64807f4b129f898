// Row keys, species rows, thinning rows and the stand sum, through StandSim
// on the fake database and site-index curves.
//
// Fake curve at site index 20: top height 0.4 (A - 5) at total age A; the
// fake table has lines every 2 m from 2 to 40 m, columns linear in height
// (total volume 20 h, trees 3000 - 50 h, 12.5+ merchantable volume 8 h).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "allocation_count.h"
#include "engine_context.h"
#include "fake_run_fixture.h"

namespace {

float H20(float age) { return fake::HeightAt(20.0f, age); }

class RowsTest : public fake::StandRunTest {
protected:
    void SetUp() override {
        StandRunTest::SetUp();
        db.tables[1] = fake::MakeGrowthTable(20, 2.0f, 2.0f);  // 2..40 m
    }
};

TEST_F(RowsTest, TableByAgeInterpolatesBetweenTableLines) {
    in.range_from = 12.0f;  // 2.8 m: between the 2 and 4 m lines
    in.range_to = 102.0f;
    Run();
    ASSERT_EQ(rec.num_rows, 10);
    EXPECT_EQ(rec.ct_row, 10);
    EXPECT_EQ(rec.range_outside_db, 0);
    EXPECT_EQ(rec.rows_below_db, 0);
    for (int i = 0; i < 10; ++i) {
        const float age = 12.0f + 10.0f * i;
        const float h = H20(age);
        EXPECT_FLOAT_EQ(rec.row_age[i], age);
        EXPECT_FLOAT_EQ(rec.rows[i][0], age);
        EXPECT_NEAR(rec.row_height[i], h, 1e-4f);
        EXPECT_NEAR(rec.rows[i][2], 20.0f * h, 2e-3f);
        EXPECT_NEAR(rec.rows[i][7], 3000.0f - 50.0f * h, 2e-3f);
        // 12.5+ merchantable volume and its increment.
        EXPECT_NEAR(rec.merch_rows[i][0], 8.0f * h, 2e-3f);
        EXPECT_NEAR(rec.mai_rows[i][2], 8.0f * h / age, 1e-4f);
        EXPECT_NEAR(rec.mai_rows[i][0], std::round(20.0f * h) / age, 1e-4f);
        // Lumber recovery = lumber volume 100 h / merchantable 8 h.
        EXPECT_NEAR(rec.lumber_recovery[i], 12.5f, 1e-3f);
    }
    // Diameter from basal area 1.5 h and trees.
    const float h0 = H20(12.0f);
    EXPECT_NEAR(rec.rows[0][6], std::sqrt(12732.4f * 1.5f * h0 / (3000.0f - 50.0f * h0)), 1e-3f);
}

TEST_F(RowsTest, ZeroStepGivesYearlyRows) {
    in.range_from = 10.0f;
    in.range_to = 20.0f;
    in.range_step = 0.0f;
    Run();
    ASSERT_EQ(rec.num_rows, 11);
    for (int i = 0; i <= 10; ++i) EXPECT_FLOAT_EQ(rec.row_age[i], 10.0f + i);
    // Rows beyond the range are built up to the table's reach (105 years).
    EXPECT_EQ(rec.ct_row, 96);
}

TEST_F(RowsTest, NegativeOrNonNumberStepIsTakenAsOneYear) {
    in.range_from = 10.0f;
    in.range_to = 20.0f;
    in.range_step = -5.0f;
    Run();
    EXPECT_EQ(rec.num_rows, 11);
    in.range_step = std::nanf("");
    Run();
    EXPECT_EQ(rec.num_rows, 11);
}

TEST_F(RowsTest, RegenerationDelayStartsTheTableAtTheDelay) {
    db.tables[1].lo = 0.0f;
    r.sp().regen_delay = 2.0f;
    in.delay = 2.0f;
    in.range_from = 0.0f;
    in.range_to = 20.0f;
    in.range_step = 1.0f;
    Run();
    ASSERT_GT(rec.num_rows, 0);
    EXPECT_FLOAT_EQ(rec.row_age[0], 2.0f);
    EXPECT_FLOAT_EQ(rec.rows[0][0], 2.0f);
    // Stand age 12 is species age 10: 2 m.
    EXPECT_NEAR(rec.row_height[10], 2.0f, 1e-5f);
    // A far negative start goes straight to the first possible row.
    in.range_from = -1.0e6f;
    Run();
    ASSERT_GT(rec.num_rows, 0);
    EXPECT_FLOAT_EQ(rec.row_age[0], 2.0f);
    // Beyond what single precision can step through: the run ends.
    in.range_from = -1.0e9f;
    Run();
    EXPECT_GE(rec.num_rows, 0);
}

TEST_F(RowsTest, RangeBeyondTheTableFlagsButKeepsTheRowsThatExist) {
    in.range_from = 10.0f;
    in.range_to = 150.0f;  // the table reaches 40 m at 105 years
    Run();
    EXPECT_EQ(rec.range_outside_db, 1);
    EXPECT_EQ(rec.num_rows, 10);
    EXPECT_FLOAT_EQ(rec.row_age[9], 100.0f);
}

TEST_F(RowsTest, TableByHeightCountsRowsInRangeAndBeyond) {
    in.report_type = 0;
    in.range_from = 5.0f;
    in.range_to = 30.0f;
    in.range_step = 5.0f;
    Run();
    EXPECT_EQ(rec.num_rows, 6);  // 5 .. 30 m
    EXPECT_EQ(rec.ct_row, 8);    // 35 and 40 m too: the table reaches 40 m
    EXPECT_EQ(rec.range_outside_db, 0);
    for (int i = 0; i < 8; ++i) {
        const float h = 5.0f + 5.0f * i;
        EXPECT_FLOAT_EQ(rec.rows[i][0], h);
        EXPECT_FLOAT_EQ(rec.row_age[i], fake::AgeAt(20.0f, h));
        EXPECT_NEAR(rec.rows[i][2], 20.0f * h, 1e-3f);
    }
}

TEST_F(RowsTest, TableByHeightPastThreeHundredYearsFlagsOnlyARequestThatReachesIt) {
    // Site index 7: 40 m, the table's top, at 290.7 years; 42 m would take
    // 305 years. Rows run on to 40 m; the request (to 20 m) lies within
    // the database.
    fake::SetSpecies(rec, 0, "SW ", 100.0f, 7.0f);
    in.report_type = 0;
    in.range_from = 4.0f;
    in.range_to = 20.0f;
    in.range_step = 2.0f;
    Run();
    EXPECT_EQ(rec.num_rows, 9);  // 4 .. 20 m
    EXPECT_EQ(rec.ct_row, 19);   // 4 .. 40 m
    EXPECT_EQ(rec.range_outside_db, 0);
    EXPECT_NEAR(rec.row_age[18], 50.0f * 40.0f / 7.0f + 5.0f, 1e-3f);
    // A request up to 42 m does pass the 300 years.
    in.range_to = 42.0f;
    Run();
    EXPECT_EQ(rec.num_rows, 19);
    EXPECT_EQ(rec.range_outside_db, 1);
}

TEST_F(RowsTest, TableByHeightDropsRowsBelowTheTable) {
    in.report_type = 0;
    in.range_from = 1.0f;
    in.range_to = 10.0f;
    in.range_step = 1.0f;
    Run();
    EXPECT_EQ(rec.rows_below_db, 1);
    EXPECT_EQ(rec.num_rows, 9);  // 2 .. 10 m
    EXPECT_EQ(rec.ct_row, 39);   // 2 .. 40 m: every built row moved up
    EXPECT_FLOAT_EQ(rec.rows[0][0], 2.0f);
    EXPECT_FLOAT_EQ(rec.rows[38][0], 40.0f);
    EXPECT_EQ(rec.rows[39][0], 0.0f);
}

TEST_F(RowsTest, PreCommercialThinningRowsForOneSpeciesOnly) {
    in.Trt = 500.0f;
    in.range_to = 100.0f;
    Run();
    // SW: reference height 4 m at 15 years; rows just before and at it.
    ASSERT_EQ(rec.num_rows, 12);
    EXPECT_EQ(rec.row_age[1], rec.row_age[2]);  // the pair at one age, the thinning's
    EXPECT_NEAR(rec.row_height[1], 4.0f - 1e-5f, 1e-6f);
    EXPECT_FLOAT_EQ(rec.row_age[2], 15.0f);
    EXPECT_FLOAT_EQ(rec.row_height[2], 4.0f);
    EXPECT_FLOAT_EQ(rec.row_age[3], 20.0f);

    PCT_PrePost = 0;
    Run();
    EXPECT_EQ(rec.num_rows, 10);

    PCT_PrePost = 1;
    in.num_species = 2;
    fake::SetSpecies(rec, 0, "SW ", 50.0f, 20.0f);
    fake::SetSpecies(rec, 1, "SW ", 50.0f, 20.0f);
    Run();
    EXPECT_EQ(rec.num_rows, 10);
}

TEST_F(RowsTest, CommercialThinningRowsAndRemovalRow) {
    UseThinnedTable();
    Run();
    EXPECT_EQ(rec.ct_height_overflow, 0);
    EXPECT_FLOAT_EQ(+in.ct_age, 55.0f);
    EXPECT_EQ(+in.ct_variable, 1);
    // Ages 10..100 plus the rows just before and at 20 m (55 years).
    ASSERT_EQ(rec.num_rows, 12);
    ASSERT_EQ(rec.ct_row, 12);
    EXPECT_NEAR(rec.row_height[5], 20.0f - 1e-5f, 1e-5f);
    EXPECT_NEAR(rec.rows[5][2], 400.0f, 1e-3f);  // the stand before the thinning
    EXPECT_FLOAT_EQ(rec.row_height[6], 20.0f);
    // One age for the pair, the thinning's, to the last bit: two figures a
    // hair apart could print as two ages.
    EXPECT_EQ(rec.row_age[5], 55.0f);
    EXPECT_EQ(rec.row_age[6], 55.0f);
    EXPECT_FLOAT_EQ(rec.rows[6][2], 240.0f);  // and after it
    EXPECT_FLOAT_EQ(rec.row_age[7], 60.0f);
    EXPECT_NEAR(rec.rows[7][2], 0.6f * 20.0f * 22.0f, 1e-3f);

    // The removal row after the last row: what the thinning took.
    const float* removal = rec.rows[12];
    EXPECT_FLOAT_EQ(removal[0], 20.0f);
    EXPECT_FLOAT_EQ(rec.row_age[12], 55.0f);
    EXPECT_FLOAT_EQ(rec.row_height[12], 20.0f);
    // Volumes by level: total 20 h, 18 h, merchantable 15 h, each 0.4 of
    // the 20 m line's taken.
    EXPECT_FLOAT_EQ(removal[2], 400.0f - 240.0f);
    EXPECT_FLOAT_EQ(removal[3], 360.0f - 216.0f);
    EXPECT_FLOAT_EQ(removal[4], 300.0f - 180.0f);
    // The stand lost 800 trees (2000 - 1200), but the fake table's 19
    // classes hold 30 trees each before and 18 after (570 and 342 of its
    // trees). Each class above 12.5 cm took 4 of its 10 m3, the volume of
    // the 12 of its 30 trees it lost: 192. The rest, 608, is more than the
    // 0, 5 and 10 cm classes had: each gives all its 30, and the row holds
    // the 282 trees its classes can.
    EXPECT_NEAR(removal[41], 30.0f, 1e-3);
    EXPECT_NEAR(removal[43], 30.0f, 1e-3);
    EXPECT_NEAR(removal[44], 12.0f, 1e-3);
    EXPECT_NEAR(removal[59], 12.0f, 1e-3);
    EXPECT_NEAR(removal[7], 3.0f * 30.0f + 16.0f * 12.0f, 1e-2);
    // Stock table: each class 10 - 6 = 4 m3 (rounded before subtracting),
    // 16 classes above 12.5 cm: 64, the 12.5+ volume taken (160 - 96).
    EXPECT_FLOAT_EQ(removal[61 + 5], 10.0f - 6.0f);
    EXPECT_FLOAT_EQ(removal[61 + 2], 4.0f);  // the 10 cm class
    EXPECT_FLOAT_EQ(removal[61 + 1], 0.0f);  // below 7.5 cm: none merchantable
    // The 12.5+ volume the thinning leaves standing: 16 classes of 6 m3.
    EXPECT_FLOAT_EQ(rec.ct_merch_volume, 96.0f);

    // Increments add the thinned volume back from the thinning on.
    EXPECT_NEAR(rec.mai_rows[4][0], 360.0f / 50.0f, 1e-4f);
    EXPECT_NEAR(rec.mai_rows[7][0], (264.0f + 160.0f) / 60.0f, 1e-4f);
    EXPECT_NEAR(rec.mai_rows[7][2], (0.6f * 8.0f * 22.0f + 64.0f) / 60.0f, 1e-4f);
    // The removal row takes the last counted place (Display_CT); its
    // increment is what was taken over the age, with nothing added back.
    EXPECT_NEAR(rec.mai_rows[12][0], 160.0f / 55.0f, 1e-4f);
    EXPECT_NEAR(rec.mai_rows[12][2], 64.0f / 55.0f, 1e-4f);
    EXPECT_NEAR(rec.merch_rows[12][0], 64.0f, 1e-4f);
}

TEST_F(RowsTest, RemovalRowHoldsNoNegativeLoss) {
    UseThinnedTable();
    // After the thinning the 20 m line holds more chips (12), dead trees
    // (22) and of column 23 than before it: nothing of them was taken.
    fake::Table& t = db.tables[1];
    t.lines[10][12] = t.lines[9][12] + 5.0f;
    t.lines[10][22] = t.lines[9][22] + 7.0f;
    t.lines[10][23] = t.lines[9][23] + 3.0f;
    Run();
    ASSERT_EQ(rec.ct_row, 12);
    const float* removal = rec.rows[12];
    EXPECT_EQ(removal[12], 0.0f);
    EXPECT_EQ(removal[22], 0.0f);
    EXPECT_EQ(removal[23], 0.0f);
    EXPECT_FLOAT_EQ(removal[13], 200.0f - 120.0f);  // 10 h before, 0.6 x 10 h after
}

// The two lines of a thinning come from two database tables: after it, the
// 20 cm class holds more trees and volume than before, and the crop trees
// more volume. The removal row still describes the trees taken: all trees
// the stand's loss, a class above 12.5 cm the trees its volume taken holds
// at its volume per tree before the thinning, the 0, 5 and 10 cm classes
// the rest.
TEST_F(RowsTest, RemovalRowDescribesTheTreesTaken) {
    UseThinnedTable();
    float* pre = db.tables[1].lines[9];    // 20 m, before
    float* post = db.tables[1].lines[10];  // 20 m, after
    for (int c = 41; c <= 79; ++c) pre[c] = post[c] = 0.0f;
    pre[7] = 600.0f;
    post[7] = 450.0f;
    const float preTrees[5] = {100, 100, 100, 200, 100}, postTrees[5] = {50, 50, 50, 100, 150};
    const float preVol[5] = {5, 5, 5, 20, 30}, postVol[5] = {2, 2, 2, 8, 35};
    for (int i = 0; i < 5; ++i) {
        pre[41 + i] = preTrees[i];
        post[41 + i] = postTrees[i];
        pre[61 + i] = preVol[i];
        post[61 + i] = postVol[i];
    }
    pre[9] = 50.0f;
    post[9] = 52.0f;
    Run();
    ASSERT_EQ(rec.ct_row, 12);
    const float* removal = rec.rows[12];
    for (int c = 0; c < 100; ++c) EXPECT_GE(removal[c], 0.0f) << c;
    // 150 trees taken (600 - 450). The 15 cm class took 7 of its 20 m3 of
    // 200 trees: 70 (of the 100 it lost); the 20 cm class, which gained,
    // none. The rest, 80, lies in the 0, 5 and 10 cm classes, which lost 50
    // each: 26.67 each.
    const float third = 80.0f / 3.0f;
    const float taken[5] = {third, third, third, 70, 0};
    float classes = 0.0f;
    for (int i = 0; i < 19; ++i) {
        EXPECT_NEAR(removal[41 + i], i < 5 ? taken[i] : 0.0f, 1e-3) << i;
        classes += removal[41 + i];
    }
    EXPECT_NEAR(removal[7], 150.0f, 1e-3);
    EXPECT_NEAR(classes, removal[7], 1e-3);
    // Basal area pi/10000 (26.67 x 2.5^2 + 26.67 x 5^2 + 70 x 7.5^2) =
    // 1.49880, DBHg sqrt(12732.4 x 1.49880 / 150) = 11.279 cm.
    EXPECT_NEAR(removal[5], 1.49880f, 1e-4);
    EXPECT_NEAR(removal[6], 11.279f, 1e-3);
    // By level: 150 trees, 96.67 above 7.5 cm, 70 of 15 cm above 12.5, none
    // above 17.5.
    EXPECT_NEAR(Calc_StemCount(&rec, 12, 7.5f), third + 70.0f, 1e-3);
    EXPECT_NEAR(Calc_StemCount(&rec, 12, 12.5f), 70.0f, 1e-3);
    EXPECT_NEAR(Calc_UtilDBH(&rec, 12, 12.5f), 15.0f, 1e-3);
    EXPECT_EQ(Calc_StemCount(&rec, 12, 17.5f), 0.0f);
    EXPECT_EQ(Calc_UtilDBH(&rec, 12, 17.5f), 0.0f);
    // 12.5+ volume: 50 before, 43 after; the 15 cm class lost 12, the 20 cm
    // class none: the 15 cm class holds all 7. The 10 cm class keeps its 3.
    EXPECT_NEAR(removal[64], 7.0f, 1e-4);
    EXPECT_EQ(removal[65], 0.0f);
    EXPECT_EQ(removal[63], 3.0f);
    EXPECT_EQ(removal[61] + removal[62], 0.0f);
    EXPECT_NEAR(rec.merch_rows[12][0], 7.0f, 1e-4);  // 12.5+
    EXPECT_EQ(rec.merch_rows[12][1], 0.0f);          // 17.5+
    EXPECT_NEAR(Calc_Volume(&rec, 12, 10.0f), 7.0f + 1.5f, 1e-4);
    // The levels of the line pair: 160, 144, 120 taken.
    EXPECT_FLOAT_EQ(removal[2], 160.0f);
    EXPECT_FLOAT_EQ(removal[3], 144.0f);
    EXPECT_FLOAT_EQ(removal[4], 120.0f);
    // The crop trees lost no volume: none of theirs was taken.
    EXPECT_EQ(removal[9], 0.0f);
    EXPECT_EQ(removal[10], 0.0f);
    EXPECT_EQ(removal[11], 0.0f);
}

// The line pair at 20 m with hand-made classes 0 to 5 (0 to 25 cm): trees
// and merchantable volume before and after the thinning; 650 trees before,
// 380 after. Every other class is empty.
struct ClassPair {
    float preTrees[6] = {100, 100, 100, 200, 100, 50};
    float postTrees[6] = {50, 50, 50, 100, 60, 70};
    float preVol[6] = {5, 5, 5, 20, 30, 10};
    float postVol[6] = {2, 2, 2, 8, 25, 13};
    float postAll = 380;  // all trees after the thinning
};

void SetClassPair(fake::Table& t, const ClassPair& p) {
    float* pre = t.lines[9];
    float* post = t.lines[10];
    for (int c = 41; c <= 79; ++c) pre[c] = post[c] = 0.0f;
    for (int i = 0; i < 6; ++i) {
        pre[41 + i] = p.preTrees[i];
        post[41 + i] = p.postTrees[i];
        pre[61 + i] = p.preVol[i];
        post[61 + i] = p.postVol[i];
    }
    pre[7] = 650.0f;
    post[7] = p.postAll;
}

// The stand before the thinning holds 60 m3 above 12.5 cm (classes 15, 20,
// 25 cm: 20 + 30 + 10) and after it 46 (8 + 25 + 13): 14 taken. Above 17.5
// cm 40 before, 38 after: 2 taken, though the 20 cm class alone lost 5
// (the 25 cm class holds 3 more after the thinning). Above 22.5 cm the
// stand holds more after the thinning (13) than before it (10): nothing of
// it was taken. So the 15 cm class holds 12 and the 20 cm class 2, with
// the trees of that volume (12 of 20 m3 of 200 trees would be 120, of the
// 100 it lost: 100; 2 of 30 m3 of 100 trees: 6.67), and no increment rises
// at the thinning for what was taken. The stand lost 270 trees (650 - 380):
// the 0, 5 and 10 cm classes hold the rest, 163.33, 54.44 each.
TEST_F(RowsTest, RemovalRowTakesNoLevelBeyondWhatTheStandLost) {
    UseThinnedTable();
    SetClassPair(db.tables[1], ClassPair{});
    Run();
    ASSERT_EQ(rec.ct_row, 12);
    const float* removal = rec.rows[12];
    const float taken[6] = {0, 0, 3, 12, 2, 0};  // the 10 cm class keeps its 3
    for (int i = 0; i < 19; ++i) EXPECT_NEAR(removal[61 + i], i < 6 ? taken[i] : 0.0f, 1e-4) << i;
    const float rest = (270.0f - 100.0f - 200.0f / 30.0f) / 3.0f;
    const float trees[6] = {rest, rest, rest, 100, 200.0f / 30.0f, 0};
    for (int i = 0; i < 19; ++i) EXPECT_NEAR(removal[41 + i], i < 6 ? trees[i] : 0.0f, 1e-3) << i;
    EXPECT_NEAR(removal[7], 270.0f, 1e-3);
    EXPECT_NEAR(Calc_StemCount(&rec, 12, 17.5f), 200.0f / 30.0f, 1e-3);
    EXPECT_NEAR(Calc_UtilDBH(&rec, 12, 17.5f), 20.0f, 1e-3);
    EXPECT_NEAR(rec.merch_rows[12][0], 14.0f, 1e-4);  // 12.5+
    EXPECT_NEAR(rec.merch_rows[12][1], 2.0f, 1e-4);   // 17.5+
    EXPECT_EQ(rec.merch_rows[12][2], 0.0f);           // 22.5+
    // Before = after + taken at 12.5+ and 17.5+ (row 5 just before the
    // thinning, row 6 at it).
    EXPECT_NEAR(rec.merch_rows[5][0], rec.merch_rows[6][0] + 14.0f, 1e-3);
    EXPECT_NEAR(rec.merch_rows[5][1], rec.merch_rows[6][1] + 2.0f, 1e-3);
    // The increments add back what the stand lost at each level: 14 and 2,
    // and nothing above 22.5 cm, where it lost nothing (the increment never
    // falls below the standing volume over the age).
    const float age = rec.row_age[7];  // 60 years
    EXPECT_NEAR(rec.mai_rows[7][MAI_MERCH_125] * age, rec.merch_rows[7][0] + 14.0f, 1e-3);
    EXPECT_NEAR(rec.mai_rows[7][MAI_MERCH_125 + 1] * age, rec.merch_rows[7][1] + 2.0f, 1e-3);
    EXPECT_NEAR(rec.mai_rows[7][MAI_MERCH_125 + 2] * age, rec.merch_rows[7][2], 1e-3);
    // No increment rises at the thinning beyond the standing volume after
    // it over the age (above 22.5 cm the table after it holds more).
    const float at = rec.row_age[6];
    for (int k = 0; k < MAI_COLUMNS; ++k) {
        const float after = k >= MAI_MERCH_125 && k <= MAI_MERCH_125 + 4 ? rec.merch_rows[6][k - 2] / at : 0.0f;
        EXPECT_LE(rec.mai_rows[6][k], std::max(rec.mai_rows[5][k], after) + 1e-4f) << k;
    }
}

// One line of the rule each: the case, and what the removal row then holds.
TEST_F(RowsTest, RemovalRowRulesOneByOne) {
    struct Case {
        const char* what;
        void (*change)(ClassPair&, float* pre, float* post);
        int column;  // of the removal row
        float expected;
    };
    const Case cases[] = {
        // The 20 cm class lost volume (30 -> 28) but no trees: its 2 m3 go
        // down to the 15 cm class, 12 + 2.
        {"a class without trees taken holds no volume",
         [](ClassPair& p, float*, float*) {
             p.postTrees[4] = 100;
             p.postVol[4] = 28;
             p.postVol[5] = 10;
         },
         61 + 4, 0.0f},
        {"...and the class below takes it",
         [](ClassPair& p, float*, float*) {
             p.postTrees[4] = 100;
             p.postVol[4] = 28;
             p.postVol[5] = 10;
         },
         61 + 3, 14.0f},
        // The 10 cm class lost volume (5 -> 2) but no trees: it holds none.
        {"the 10 cm class without trees taken holds no volume",
         [](ClassPair& p, float*, float*) { p.postTrees[2] = 100; }, 61 + 2, 0.0f},
        // The 25 cm class lost trees (50 -> 40) but holds more volume after
        // the thinning (10 -> 13): nothing of its volume was taken, and no
        // class holds less than nothing.
        {"no class below 0", [](ClassPair& p, float*, float*) { p.postTrees[5] = 40; }, 61 + 5, 0.0f},
        // Gross volume lost 140 (440 - 300), total volume 160: gross
        // holds at least the total.
        {"gross at least the total", [](ClassPair&, float*, float* post) { post[1] = 300.0f; }, 1, 160.0f},
        // Merchantable 7.5+ lost 15 (300 - 285) and V is 14: the 10 cm
        // class, which lost 3, keeps only 15 - 14.
        {"the 10 cm class within merchantable 7.5+ less V", [](ClassPair&, float*, float* post) { post[4] = 285.0f; },
         61 + 2, 1.0f},
        // Merchantable 7.5+ lost 200 (300 - 100), more than total 7.5+
        // (360 - 216 = 144): it holds 144.
        {"merchantable 7.5+ within total 7.5+", [](ClassPair&, float*, float* post) { post[4] = 100.0f; }, 4, 144.0f},
        // Total 7.5+ lost 260 (360 - 100), more than the total's 160: it
        // holds 160, so that the debris of the small trees, total less
        // total 7.5+, is never below nothing.
        {"total 7.5+ within the total", [](ClassPair&, float*, float* post) { post[3] = 100.0f; }, 3, 160.0f},
        // Merchantable 7.5+ lost 10 (300 - 290), less than the 14 above
        // 12.5 cm: V is 10, of which the 20 cm class keeps its 2.
        {"V within merchantable 7.5+", [](ClassPair&, float*, float* post) { post[4] = 290.0f; }, 61 + 3, 8.0f},
        // The 15 cm class holds more volume after the thinning (20 -> 22),
        // the 20 cm class lost 10 (30 -> 20), the 25 cm class gained 3:
        // 5 m3 above 12.5 cm were taken, and 7 above 17.5 cm would be more
        // than that. The volume above 17.5 cm stays within the 5: the 20 cm
        // class holds them, the 15 cm class nothing (not -2).
        {"no level above the one below it: the class between holds none",
         [](ClassPair& p, float*, float*) {
             p.postVol[3] = 22;
             p.postVol[4] = 20;
         },
         61 + 3, 0.0f},
        {"...and the class above holds the level below",
         [](ClassPair& p, float*, float*) {
             p.postVol[3] = 22;
             p.postVol[4] = 20;
         },
         61 + 4, 5.0f},
        // The crop trees lost 40 m3 (100 - 60): their diameter and crown
        // length are those before the thinning (20 cm and 40 m), not after
        // it (12 and 24).
        // The 15 cm class lost all its 20 m3 and 100 of its 200 trees; the
        // 20 cm class lost 2 m3 but no trees and hands them down: the 15 cm
        // class holds 22 m3, more than it had, whose 220 trees at 0.1 m3 a
        // tree would be more than it had and lost. It holds the 100 it
        // lost (of the 230 the stand lost).
        {"a class handed more volume than it had holds no more trees than it lost",
         [](ClassPair& p, float*, float*) {
             p.postVol[3] = 0;
             p.postTrees[4] = 100;
             p.postVol[4] = 28;
             p.postAll = 420;
         },
         41 + 3, 100.0f},
        // The stand lost only 50 trees (650 - 600), fewer than the 106.67
        // the 15 and 20 cm classes' volumes hold (100 + 6.67): they are
        // brought down alike to the 50, 100 x 50 / 106.67 = 46.875, and the
        // smaller classes hold none.
        {"the classes above 12.5 cm within the stand's loss", [](ClassPair& p, float*, float*) { p.postAll = 600; },
         41 + 3, 46.875f},
        {"...and the small classes none", [](ClassPair& p, float*, float*) { p.postAll = 600; }, 41 + 2, 0.0f},
        // The stand lost 550 trees (650 - 100): the rest beyond the 106.67,
        // 443.33, is more than the 0, 5 and 10 cm classes had (100 each).
        // They give all they had, and the 143.33 left go to the classes
        // above 12.5 cm within what each lost: the 20 cm class 40. The 110
        // no class lost stay out of the row: 440 trees.
        {"the small classes no more than they had", [](ClassPair& p, float*, float*) { p.postAll = 100; }, 41 + 1,
         100.0f},
        {"...the rest within what the larger classes lost", [](ClassPair& p, float*, float*) { p.postAll = 100; },
         41 + 4, 40.0f},
        {"...and the trees the classes hold", [](ClassPair& p, float*, float*) { p.postAll = 100; }, 7, 440.0f},
        // The same loss where the 0, 5 and 10 cm classes lost no trees
        // (100 each before and after): the rest, 443.33, goes to them by the
        // room each has, which is 300 in all: each takes the 100 it had, no
        // more, and the 143.33 left go to the larger classes as above.
        {"small classes that lost none take no more than they had",
         [](ClassPair& p, float*, float*) {
             p.postTrees[0] = p.postTrees[1] = p.postTrees[2] = 100;
             p.postAll = 100;
         },
         41 + 0, 100.0f},
        {"...each of them",
         [](ClassPair& p, float*, float*) {
             p.postTrees[0] = p.postTrees[1] = p.postTrees[2] = 100;
             p.postAll = 100;
         },
         41 + 2, 100.0f},
        {"...and the rest within what the larger classes lost",
         [](ClassPair& p, float*, float*) {
             p.postTrees[0] = p.postTrees[1] = p.postTrees[2] = 100;
             p.postAll = 100;
         },
         7, 440.0f},
        // The 20 cm class held no volume before the thinning but lost 40
        // of its 100 trees; the 25 cm class lost 5 m3 and no trees and
        // hands them down: the 20 cm class holds 5 m3 and the 40 trees it
        // lost, though no volume per tree of its own gives them.
        {"a class handed volume it never had holds the trees it lost",
         [](ClassPair& p, float*, float*) {
             p.preVol[4] = 0;
             p.postVol[4] = 0;
             p.postTrees[5] = 50;
             p.postVol[5] = 5;
         },
         41 + 4, 40.0f},
        // The 15 cm class lost 12 m3 (20 -> 8) but no trees: its volume is
        // not handed to the 10 cm class, which keeps its own 3 (5 -> 2).
        {"the 15 cm class hands no volume to the 10 cm class",
         [](ClassPair& p, float*, float*) { p.postTrees[3] = 200; }, 61 + 2, 3.0f},
        {"crop trees' diameter from before the thinning", [](ClassPair&, float*, float*) {}, 10, 20.0f},
        {"crop trees' crown length from before the thinning", [](ClassPair&, float*, float*) {}, 11, 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseThinnedTable();
        ClassPair pair;
        fake::Table& t = db.tables[1];
        c.change(pair, t.lines[9], t.lines[10]);
        SetClassPair(t, pair);
        Run();
        ASSERT_EQ(rec.ct_row, 12);
        EXPECT_NEAR(rec.rows[12][c.column], c.expected, 1e-4);
    }
}

// A table after the thinning that holds more trees than the one before it
// (650 before, 700 after) took none: the removal row holds no trees in any
// class, no basal area and no diameter, whether the classes above 12.5 cm
// lost volume (14 m3, which would hold 106.67 trees) or none.
TEST_F(RowsTest, RemovalRowOfAStandThatGainedTreesTakesNone) {
    struct Case {
        const char* what;
        bool volumeTaken;
    } cases[] = {{"volume taken above 12.5 cm", true}, {"no volume taken above 12.5 cm", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseThinnedTable();
        ClassPair pair;
        pair.postAll = 700;
        if (!c.volumeTaken) {
            for (int i = 3; i < 6; ++i) pair.postVol[i] = pair.preVol[i];
        }
        SetClassPair(db.tables[1], pair);
        Run();
        ASSERT_EQ(rec.ct_row, 12);
        const float* removal = rec.rows[12];
        EXPECT_NEAR(rec.merch_rows[12][0], c.volumeTaken ? 14.0f : 0.0f, 1e-4);
        EXPECT_EQ(removal[7], 0.0f);  // trees
        EXPECT_EQ(removal[5], 0.0f);  // basal area
        EXPECT_EQ(removal[6], 0.0f);  // DBHg
        for (int i = 0; i < 19; ++i) EXPECT_EQ(removal[41 + i], 0.0f) << i;
        for (int col = 0; col < 100; ++col) EXPECT_TRUE(std::isfinite(removal[col])) << col;
    }
}

// What the increments add back from the thinning on (row 7, 60 years),
// over what the row stands, for the line pair of ClassPair: each level's
// volume taken in whole m3, as the removal row holds it, and never less
// than nothing.
TEST_F(RowsTest, IncrementsAddBackTheRemovalRowInWholeM3) {
    struct Case {
        const char* what;
        int mode;  // 1 full, 0 reduced
        void (*change)(ClassPair&, float* pre, float* post);
        int k;  // mai_rows level
        float addedBack;
    };
    const Case cases[] = {
        // Above 22.5 cm the table after the thinning holds 13 m3, before it
        // 10: the stand lost nothing there.
        {"a level the stand gained adds nothing back", 1, [](ClassPair&, float*, float*) {}, MAI_MERCH_125 + 2, 0.0f},
        // The reduced builder's plain difference holds -3 m3 there.
        {"...nor in a reduced run", 0, [](ClassPair&, float*, float*) {}, MAI_MERCH_125 + 2, 0.0f},
        // The 15 cm class keeps 8.4 m3: 20 - 8.4 + 5 - 3 = 13.6 m3 lost
        // above 12.5 cm and taken, 14 in whole m3, as the harvest summary
        // shows the thinning's volume.
        {"the removal row's volume in whole m3", 1, [](ClassPair& p, float*, float*) { p.postVol[3] = 8.4f; },
         MAI_MERCH_125, 14.0f},
        // Merchantable 7.5+ lost 200 (300 - 100), total 7.5+ only 144: the
        // removal row holds 144, and 144 is added back.
        {"no more than the removal row holds", 1, [](ClassPair&, float*, float* post) { post[4] = 100.0f; },
         MAI_MERCH_75, 144.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseThinnedTable();
        ClassPair pair;
        fake::Table& t = db.tables[1];
        c.change(pair, t.lines[9], t.lines[10]);
        SetClassPair(t, pair);
        Run(c.mode);
        ASSERT_EQ(rec.ct_row, 12);
        const float age = rec.row_age[7];
        const float standing = c.k == MAI_MERCH_75 ? std::round(rec.rows[7][4]) : rec.merch_rows[7][c.k - 2];
        EXPECT_NEAR(rec.mai_rows[7][c.k] * age - standing, c.addedBack, 1e-3);
    }
}

TEST_F(RowsTest, ReducedRunRemovalRowIsThePlainDifference) {
    UseThinnedTable();
    Run(0);
    ASSERT_EQ(rec.ct_row, 12);
    EXPECT_FLOAT_EQ(rec.rows[12][2], 400.0f - 240.0f);
    EXPECT_FLOAT_EQ(rec.rows[12][41], 30.0f - 18.0f);
}

TEST_F(RowsTest, ThinningOnAnExistingRowAddsOneRow) {
    UseThinnedTable();
    in.range_from = 15.0f;  // 15, 25, ..., 55, ..., 95
    in.range_to = 95.0f;
    Run();
    ASSERT_EQ(rec.num_rows, 10);
    EXPECT_FLOAT_EQ(rec.row_age[3], 45.0f);
    EXPECT_EQ(rec.row_age[4], rec.row_age[5]);  // the pair at the row's own age
    EXPECT_FLOAT_EQ(rec.row_age[5], 55.0f);
    EXPECT_FLOAT_EQ(rec.rows[5][2], 240.0f);
    EXPECT_FLOAT_EQ(rec.row_age[6], 65.0f);
}

TEST_F(RowsTest, ThinningBeyondAFullTableTakesTheLastPlace) {
    UseThinnedTable();
    in.range_from = 10.0f;
    in.range_to = 100.0f;
    in.range_step = 0.1f;  // 300 rows end at 39.9 years, before the thinning at 55
    Run();
    EXPECT_EQ(rec.range_outside_db, 1);
    ASSERT_EQ(rec.num_rows, 299);
    ASSERT_EQ(rec.ct_row, 299);
    EXPECT_NEAR(rec.row_age[298], 39.8f, 1e-3f);
    EXPECT_FLOAT_EQ(rec.rows[299][0], 20.0f);  // the removal row
    EXPECT_FLOAT_EQ(rec.row_age[299], 55.0f);
}

TEST_F(RowsTest, ThinningWithoutDisplayLeavesTheRemovalRowOutOfTheIncrements) {
    UseThinnedTable();
    CT_PrePost = 0;
    Display_CT = 0;
    in.range_to = 80.0f;  // 8 rows in range, 10 built
    Run();
    ASSERT_EQ(rec.num_rows, 8);
    ASSERT_EQ(rec.ct_row, 10);
    // Increments over M + 1 rows: row 8 is a regular row, the removal row
    // (index 10) gets none.
    EXPECT_GT(rec.mai_rows[8][0], 0.0f);
    EXPECT_EQ(rec.mai_rows[10][0], 0.0f);
}

TEST_F(RowsTest, ThinningAboveTheOldestHeightOverflows) {
    UseThinnedTable();
    in.CTHt = 130.0f;  // 118 m at 300 years
    Run();
    EXPECT_EQ(rec.ct_height_overflow, 1);
    EXPECT_EQ(rec.ct_row, 10);
    EXPECT_EQ(rec.num_rows, 10);
    char text[STANDSIM_CT_OVERFLOW_TEXT_SIZE];
    GetCTOverFlowError(text, &rec);
    EXPECT_STREQ(text,
                 "           Commercial thinning height of 130.0m exceeds height at maximum age in "
                 "database (118.0m)");
}

TEST_F(RowsTest, ThinningHeightWithoutALinePairBuildsNoRemovalRow) {
    // Below the first line (no line before the thinning), and between lines
    // of a table without a thinning: nothing was removed.
    for (float ct : {1.0f, 15.0f}) {
        db.tables[1] = fake::MakeGrowthTable(20, 2.0f, 2.0f);
        in.CTrt = 500.0f;
        in.CTHt = ct;
        Run();
        EXPECT_EQ(rec.ct_height_overflow, 1) << ct;
        EXPECT_EQ(rec.ct_row, 10) << ct;
        for (int i = 0; i < rec.num_rows; ++i) EXPECT_GE(rec.mai_rows[i][0], 0.0f);
    }
}

// Ages of the table lines rise with their heights also where the site
// curve gives out: at site index 5 no height above 35 m is reached, and 34 m
// takes 50 x 34 / 5 + 5 = 345 years; the 36 m line converts to the 300-year
// limit and is held at 345.
TEST_F(RowsTest, LineAgesKeepRisingPastTheCurvesReach) {
    fake::SetSpecies(rec, 0, "SW ", 100.0f, 5.0f);
    Run();
    const standsim::EngineContext& cx = standsim::Context();
    ASSERT_EQ(cx.lineCount, 20);
    EXPECT_NEAR(cx.lineAge[15], 325.0f, 1e-3f);  // 32 m
    EXPECT_NEAR(cx.lineAge[16], 345.0f, 1e-3f);  // 34 m
    for (int j = 17; j < 20; ++j) EXPECT_NEAR(cx.lineAge[j], 345.0f, 1e-3f) << j;
}

TEST_F(RowsTest, SpeciesAreSummedByComposition) {
    in.num_species = 2;
    fake::SetSpecies(rec, 0, "SW ", 60.0f, 20.0f);
    fake::SetSpecies(rec, 1, "PLI", 40.0f, 30.0f);
    Run();
    // The si 30 species reaches the table's 40 m at 71.7 years: 7 rows.
    ASSERT_EQ(rec.num_rows, 7);
    EXPECT_EQ(rec.ct_row, 7);
    for (int i = 0; i < 7; ++i) {
        const float age = 10.0f + 10.0f * i;
        const float h0 = fake::HeightAt(20.0f, age), h1 = fake::HeightAt(30.0f, age);
        EXPECT_NEAR(rec.row_height[i], 0.6f * h0 + 0.4f * h1, 1e-4f);
        EXPECT_NEAR(rec.rows[i][2], 20.0f * (0.6f * h0 + 0.4f * h1), 2e-3f);
        EXPECT_FLOAT_EQ(rec.rows[i][0], age);
        EXPECT_NEAR(rec.lumber_by_species[1][i][0], 0.4f * 10.0f * h1, 1e-3f);
        EXPECT_NEAR(rec.logs_by_species[0][i][7], 0.6f * h0, 1e-4f);
    }
}

TEST_F(RowsTest, ManySpeciesLoseTheirCommercialThinning) {
    UseThinnedTable();
    in.num_species = 2;
    fake::SetSpecies(rec, 0, "SW ", 50.0f, 20.0f);
    fake::SetSpecies(rec, 1, "SW ", 50.0f, 20.0f);
    Run();
    EXPECT_EQ(+in.CTHt, 0.0f);
    EXPECT_EQ(+in.CTrt, 0.0f);
    EXPECT_EQ(rec.ct_height_overflow, 0);
    EXPECT_EQ(rec.num_rows, 10);
}

TEST_F(RowsTest, ReducedRunLeavesSnagAndDebrisTablesAlone) {
    constexpr float kMark = -777.0f;
    rec.snag_rows[0][0] = kMark;
    rec.cwd_cum_volume[3][2] = kMark;
    rec.cwd_cohort_age[0][0][1] = kMark;
    rec.cwd_cohort_volume[0][2][0][0] = kMark;
    rec.lumber_by_species[0][0][0] = kMark;
    in.num_species = 2;
    in.report_type = 0;
    fake::SetSpecies(rec, 0, "SW ", 50.0f, 20.0f);
    fake::SetSpecies(rec, 1, "SW ", 50.0f, 20.0f);
    Run(0);
    EXPECT_EQ(+in.report_type, REPORT_BY_AGE);  // two species: by age
    EXPECT_EQ(rec.snag_rows[0][0], kMark);
    EXPECT_EQ(rec.cwd_cum_volume[3][2], kMark);
    EXPECT_EQ(rec.cwd_cohort_age[0][0][1], kMark);
    EXPECT_EQ(rec.cwd_cohort_volume[0][2][0][0], kMark);
    EXPECT_EQ(rec.lumber_by_species[0][0][0], kMark);
    EXPECT_EQ(rec.num_rows, 10);
    // A full run rebuilds them.
    Run(1);
    EXPECT_NE(rec.snag_rows[0][0], kMark);
    EXPECT_NE(rec.cwd_cum_volume[3][2], kMark);
    EXPECT_NE(rec.cwd_cohort_age[0][0][1], kMark);
    EXPECT_NE(rec.cwd_cohort_volume[0][2][0][0], kMark);
    EXPECT_NE(rec.lumber_by_species[0][0][0], kMark);
}

TEST_F(RowsTest, PrePassKeepsTheCallersThinning) {
    UseThinnedTable();
    r.sp().gw_flag = 1;
    Run();
    EXPECT_FLOAT_EQ(+in.CTrt, 500.0f);
    EXPECT_FLOAT_EQ(+in.CTHt, 20.0f);
    EXPECT_EQ(rec.ct_row, 12);
    // The pre-pass read the table without the thinning first, then the
    // builder the thinned one; without genetic worth or fertiliser no
    // pre-pass runs.
    ASSERT_EQ(db.setDensCt.size(), 2u);
    EXPECT_EQ(db.setDensCt[0], 0.0f);
    EXPECT_EQ(db.setDensCt[1], 500.0f);
    db.setDensCt.clear();
    r.sp().gw_flag = 0;
    Run();
    ASSERT_EQ(db.setDensCt.size(), 1u);
    EXPECT_EQ(db.setDensCt[0], 500.0f);
}

TEST_F(RowsTest, PreCommercialAgeAndDiameterGoToTheEconomics) {
    in.Trt = 500.0f;
    Run();
    // Interior location: 4 m, 15 years; diameter term MidTable line 2.
    EXPECT_FLOAT_EQ(econ_species_pct_age(in.econ, 0), 15.0f);
    in.geo.region = 5;  // coast: 6 m at 20 years
    Run();
    EXPECT_FLOAT_EQ(econ_species_pct_age(in.econ, 0), 20.0f);
    // A repressed stand (one natural lodgepole pine species, 13825 stems or
    // more) with ThinStand: R(14000) = 1.3777 exp(-2.468e-6 x 14000) =
    // 1.33091 m, reached at 50 x 1.33091 / 20 + 5 = 8.3273 years.
    fake::SetSpecies(rec, 0, "PLI", 100.0f, 20.0f, 'N');
    in.Est = 14000.0f;
    in.ThinStand = 1;
    Run();
    EXPECT_NEAR(econ_species_pct_age(in.econ, 0), 8.3273f, 2e-4f);
    in.ThinStand = 0;  // otherwise the location rule: coast, 6 m at 20 years
    Run();
    EXPECT_FLOAT_EQ(econ_species_pct_age(in.econ, 0), 20.0f);
    in.Trt = 0.0f;
    Run();
    EXPECT_EQ(econ_species_pct_age(in.econ, 0), 0.0f);
    EXPECT_EQ(econ_dbhg_before_pct(in.econ), 0.0f);
}

TEST_F(RowsTest, PrimeCropNeedsMerchantableVolumeAndDiameter) {
    Run();
    // Prime crop DBH = h: below 12.5 cm (rows up to 35 years) all cleared.
    EXPECT_EQ(rec.rows[2][9], 0.0f);  // 30 years, 10 m
    EXPECT_EQ(rec.rows[2][10], 0.0f);
    EXPECT_EQ(rec.rows[2][11], 0.0f);
    // 40 years: 14 m, prime volume 5 h = 70 kept and rounded, crown 40.
    EXPECT_FLOAT_EQ(rec.rows[3][9], 70.0f);
    EXPECT_NEAR(rec.rows[3][10], 14.0f, 1e-5f);
    EXPECT_FLOAT_EQ(rec.rows[3][11], 40.0f);
    // Without a 12.5+ merchantable volume (an empty stock table) the prime
    // crop goes, whatever its own columns hold.
    for (auto& l : db.tables[1].lines)
        for (int c = 60; c <= 79; ++c) l[c] = 0.0f;
    Run();
    EXPECT_EQ(rec.merch_rows[3][0], 0.0f);
    EXPECT_EQ(rec.rows[3][9], 0.0f);
    EXPECT_EQ(rec.rows[3][10], 0.0f);
    EXPECT_EQ(rec.rows[3][11], 0.0f);
}

}  // namespace

namespace {

TEST_F(RowsTest, RunsAllocateNothing) {
    UseThinnedTable();
    in.Trt = 500.0f;
    Run();  // the first run sets up everything once
    // The stand-in database records its calls: room for them beforehand.
    db.reads.reserve(1000);
    db.setDensSi.reserve(1000);
    db.setDensCt.reserve(1000);
    for (int mode : {1, 0}) {
        allocation_count::Start();
        Run(mode);
        EXPECT_EQ(allocation_count::Stop(), 0) << mode;
    }
}

TEST_F(RowsTest, SplineRowsFollowAStraightTable) {
    in.range_from = 13.0f;
    in.range_to = 93.0f;
    in.linear_rows = 0;
    Run();
    ASSERT_EQ(rec.num_rows, 9);
    for (int i = 0; i < rec.num_rows; ++i) {
        const float h = H20(13.0f + 10.0f * i);
        EXPECT_NEAR(rec.rows[i][2], 20.0f * h, 1e-2f) << i;
        EXPECT_NEAR(rec.rows[i][7], 3000.0f - 50.0f * h, 1e-2f) << i;
    }
}

// A curved column tells the spline from the straight line. Lines every 2 m;
// rows at odd heights k (ages 17.5, 22.5, ...: 0.4 (A - 5) = 5, 7, ...) lie
// midway between lines. The natural spline through k - 3, k - 1, k + 1, k + 3
// of y = h^2 reproduces the linear part exactly and gives 4 x 2.2 for the
// 4 u^2 part (u = 1.5 on 0, 1, 2, 3), so k^2 - 0.2; the linear row k^2 + 1.
TEST_F(RowsTest, SplineRowsFollowACurvedColumn) {
    for (auto& l : db.tables[1].lines) l[12] = l[0] * l[0];
    in.range_from = 17.5f;
    in.range_to = 67.5f;
    in.range_step = 5.0f;
    in.linear_rows = 0;
    Run();
    ASSERT_EQ(rec.num_rows, 11);
    for (int i = 0; i < rec.num_rows; ++i) {
        const float k = 5.0f + 2.0f * i;
        ASSERT_NEAR(rec.row_height[i], k, 1e-4f);
        EXPECT_NEAR(rec.rows[i][12], k * k - 0.2f, 2e-3f) << k;
    }
    in.linear_rows = 1;
    Run();
    EXPECT_NEAR(rec.rows[3][12], 11.0f * 11.0f + 1.0f, 2e-3f);
}

}  // namespace
