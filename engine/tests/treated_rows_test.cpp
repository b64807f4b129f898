// Where the output table ends when genetic gain or fertiliser makes the
// stand taller than the database table says: the treated stand reaches the
// table's top height earlier than the untreated one, and no row may lie
// beyond it (such a row would have nothing to be filled from).
//
// Fake table: lines every 2 m from 2 to 40 m, columns linear in height
// (total volume 20 h). Fake curve at site index 20: top height 0.4 (A - 5)
// at total age A, i.e. age 2.5 h + 5 at height h.
//
// Genetic gain of 10 % on heights (type 1: half of it), selection age 12,
// rotation age 60, natural stand: at table height x (age t = 2.5 x + 5)
// the treated stand stands at (1 + g/100) x with
// g = 5 (0.308 ln(12 / t) + 1.02) / (0.308 ln(12 / 60) + 1.02).
//   age 100: x = 38.0, g = 3.50 %, treated 39.33 m
//   age 101: x = 38.4, g = 3.47 %, treated 39.73 m (within the table)
//   age 102: x = 38.8, g = 3.44 %, treated 40.13 m (beyond its 40 m)
// So yearly rows from age 10 end at age 101: 92 rows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "fake_run_fixture.h"

namespace {

constexpr float kTop = 40.0f;

class TreatedRowsTest : public fake::StandRunTest {
protected:
    void SetUp() override {
        StandRunTest::SetUp();
        db.tables[1] = fake::MakeGrowthTable(20, 2.0f, 2.0f);  // 2..40 m
        gw_gain_type = 1;
        in.range_from = 10.0f;
        in.range_to = 150.0f;
        in.range_step = 1.0f;
    }

    void UseGeneticGain() {
        SPECIES_DESC& sp = r.sp();
        sp.gw_flag = 1;
        sp.gw_gain = 10.0f;
        sp.gw_selection_age = 12.0f;
        sp.gw_rotation_age = 60.0f;
    }

    // A user response of 40 % applied at 20 years, its effect ending at 40.
    void UseFertiliser() {
        fake::SetSpecies(rec, 0, "AT ", 100.0f, 20.0f);  // no built-in response table
        in.fert_status = 1;
        in.num_fert = 1;
        in.fert[0].Fert_Start = 20.0f;
        in.fert[0].fert_end = 40.0f;
        in.fert[0].fert_effect = 100.0f;
        FertResponseMix& m = r.sp().fert_response[0];
        m.num_rows = 1;
        m.set_age(0, 0.0f);
        m.set_increase(0, 0.4f);
    }

    // Every counted row is a row of the table: a height within it, a
    // volume, and (by age) the next step's treated height lies beyond it.
    void ExpectRowsEndAtTheTop(int rows, float volumePerMetre) {
        ASSERT_GT(rows, 0);
        for (int i = 0; i < rows; ++i) {
            EXPECT_LE(rec.row_height[i], kTop) << "row " << i;
            EXPECT_GT(rec.rows[i][2], 0.0f) << "row " << i;
        }
        const int last = rows - 1;
        EXPECT_NEAR(rec.rows[last][2], volumePerMetre * rec.row_height[last], 0.02f);
        if (in.report_type == REPORT_BY_AGE) {
            EXPECT_GT(ST_calcHeight(&rec, 0, rec.row_age[last] + in.range_step, 0, 1), kTop);
        }
    }
};

TEST_F(TreatedRowsTest, GeneticGainEndsTheTableWhereTheTreatedStandReachesTheTop) {
    UseGeneticGain();
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        // The reduced run applies no genetic gain unless the curve is
        // already shaped: only the full run is checked against the hand
        // figures.
        StandSim("db", &rec, mode);
        if (mode == 0) {
            ExpectRowsEndAtTheTop(rec.num_rows, 20.0f);
            continue;
        }
        ASSERT_EQ(rec.offsets_applied, 1);
        ASSERT_EQ(rec.num_rows, 92);
        EXPECT_EQ(rec.ct_row, 92);
        EXPECT_EQ(rec.range_outside_db, 1);
        EXPECT_FLOAT_EQ(rec.row_age[91], 101.0f);
        EXPECT_NEAR(rec.row_height[91], 39.73f, 0.01f);
        EXPECT_NEAR(rec.row_height[90], 39.33f, 0.01f);  // age 100: 38 m, g = 3.50 %
        ExpectRowsEndAtTheTop(rec.num_rows, 20.0f);
        // Nothing is left behind the last row.
        EXPECT_EQ(rec.rows[92][2], 0.0f);
        EXPECT_EQ(rec.row_height[92], 0.0f);
    }
}

TEST_F(TreatedRowsTest, TreatedTablesEndWithinTheTopByAgeAndByHeight) {
    struct Case {
        const char* name;
        bool gain;
        bool fert;
        short reportType;
    };
    const Case cases[] = {
        {"gain by age", true, false, REPORT_BY_AGE}, {"fertiliser by age", false, true, REPORT_BY_AGE},
        {"both by age", true, true, REPORT_BY_AGE},  {"gain by height", true, false, 0},
        {"fertiliser by height", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Record fresh;
        std::memcpy(&rec.input, &fresh.rec.input, sizeof(InRcd));
        SetUp();
        if (c.fert) UseFertiliser();
        if (c.gain) UseGeneticGain();
        in.report_type = c.reportType;
        if (c.reportType == 0) {
            in.range_from = 4.0f;
            in.range_to = 60.0f;
            in.range_step = 2.0f;
        }
        StandSim("db", &rec, 1);
        ASSERT_EQ(rec.offsets_applied, 1);
        EXPECT_EQ(rec.range_outside_db, 1);
        ExpectRowsEndAtTheTop(rec.num_rows, 20.0f);
        if (c.reportType == 0) {
            // By height the rows run on to the table's top itself.
            EXPECT_EQ(rec.num_rows, 19);  // 4, 6, ..., 40 m
            EXPECT_FLOAT_EQ(rec.row_height[rec.num_rows - 1], kTop);
        } else {
            // The treated stand reaches the top before the untreated one
            // (105 years): fewer rows than without a treatment (96).
            EXPECT_LT(rec.num_rows, 96);
            EXPECT_GT(rec.row_height[rec.num_rows - 1], kTop - 0.5f);
        }
    }
}

TEST_F(TreatedRowsTest, RemovalRowFollowsTheLastTreatedRow) {
    UseThinnedTable();
    UseGeneticGain();
    StandSim("db", &rec, 1);
    ASSERT_EQ(rec.ct_height_overflow, 0);
    ASSERT_EQ(rec.offsets_applied, 1);
    // The rows before the thinning, the thinning's pair, and the thinned
    // stand up to the top; the removal row right after the last of them.
    const int n = rec.ct_row;
    ASSERT_GT(n, 2);
    EXPECT_EQ(rec.num_rows, n);
    // Before the thinning the volume is 20 h, after it 0.6 x 20 h.
    ExpectRowsEndAtTheTop(n, 12.0f);
    EXPECT_FLOAT_EQ(rec.row_height[n], in.CTHt);
    EXPECT_FLOAT_EQ(rec.rows[n][0], in.CTHt);
    // Removed at 20 m: 40 % of the trees, 0.4 (3000 - 50 x 20) = 800. Each
    // class above 12.5 cm holds the 12 trees of the 4 of its 10 m3 it lost;
    // the rest is more than the 0, 5 and 10 cm classes had (the fake table's
    // classes hold 30 trees each): they give their 30 each, and the row
    // holds the 282 its classes can.
    EXPECT_NEAR(rec.rows[n][7], 3.0f * 30.0f + 16.0f * 12.0f, 0.01f);
    EXPECT_EQ(rec.rows[n + 1][2], 0.0f);
}

}  // namespace
