// The summaries over a record's rows: utilisation quantities, trees at an
// age, and the searches for the maxima of mean annual increment and of
// site value, on rows set by hand.

#include <gtest/gtest.h>

#include <memory>

#include "fake_libraries.h"
#include "standsim.h"

namespace {

class SummariesTest : public ::testing::Test {
protected:
    fake::Record r;
    Document_Output_Tables& rec = r.rec;

    // Row i: age, height, total volume (column 2) and 12.5+ volume.
    void SetRow(int i, float age, float height, float total, float merch125) {
        rec.row_age[i] = age;
        rec.row_height[i] = height;
        rec.rows[i][0] = age;
        rec.rows[i][2] = total;
        rec.merch_rows[i][0] = merch125;
    }
};

TEST_F(SummariesTest, UtilisationQuantitiesOfARow) {
    float* row = rec.rows[3];
    row[2] = 300.0f;
    row[3] = 240.0f;
    for (int i = 0; i < 19; ++i) {
        row[41 + i] = 2.0f;
        row[61 + i] = 1.0f;
    }
    EXPECT_FLOAT_EQ(Calc_Volume(&rec, 3, 0.0f), 300.0f);
    EXPECT_FLOAT_EQ(Calc_Volume(&rec, 3, 7.5f), 240.0f);
    EXPECT_FLOAT_EQ(Calc_Volume(&rec, 3, 12.5f), 16.0f);
    EXPECT_FLOAT_EQ(Calc_StemCount(&rec, 3, 10.0f), 33.0f);
    EXPECT_FLOAT_EQ(Calc_BA(&rec, 3, 0), 0.0f);
    EXPECT_FLOAT_EQ(Calc_BA(&rec, 3, 4), 2.0f * 3.1415925f * 100.0f * 0.0001f);
    float ba = 0.0f;
    for (int c = 3; c < 19; ++c) ba += Calc_BA(&rec, 3, c);
    EXPECT_FLOAT_EQ(Calc_BasalArea(&rec, 3, 12.5f), ba);
    EXPECT_GT(Calc_UtilDBH(&rec, 3, 12.5f), 12.5f);
    // Rows outside the table give nothing.
    EXPECT_EQ(Calc_Volume(&rec, 300, 12.5f), 0.0f);
    EXPECT_EQ(Calc_Volume(&rec, -1, 12.5f), 0.0f);
    float f = 0.0f;
    EXPECT_EQ(DetermineFirstCol(12.5f, &f), 2);
    EXPECT_EQ(f, 0.0f);
}

TEST_F(SummariesTest, TreesAtAnAgeInterpolateBetweenRows) {
    rec.num_rows = 3;
    const float ages[3] = {10, 20, 30}, trees[3] = {1000, 800, 700};
    for (int i = 0; i < 3; ++i) {
        rec.row_age[i] = ages[i];
        rec.rows[i][7] = trees[i];
    }
    EXPECT_FLOAT_EQ(CalcTreesInStand(&rec, 15.0f), 900.0f);
    EXPECT_FLOAT_EQ(CalcTreesInStand(&rec, 25.0f), 750.0f);
    EXPECT_FLOAT_EQ(CalcTreesInStand(&rec, 5.0f), 1100.0f);  // before row 1: rows 0 and 1
    EXPECT_FLOAT_EQ(CalcTreesInStand(&rec, 20.0f), 800.0f);  // exactly row 1: rows 1 and 2
    EXPECT_EQ(CalcTreesInStand(&rec, 30.0f), -1.0f);         // the last row's age
    EXPECT_EQ(CalcTreesInStand(&rec, 40.0f), -1.0f);
    rec.row_age[1] = 10.0f;  // two rows of one age
    EXPECT_EQ(CalcTreesInStand(&rec, 5.0f), -1.0f);
    rec.num_rows = -1;
    EXPECT_EQ(CalcTreesInStand(&rec, 15.0f), -1.0f);
}

TEST_F(SummariesTest, MaxMaiTakesTheEarliestOfEqualIncrements) {
    rec.ct_row = 4;
    SetRow(0, 0.0f, 0.0f, 0.0f, 0.0f);       // age 0: skipped
    SetRow(1, 10.0f, 5.0f, 50.0f, 20.0f);    // 5.0
    SetRow(2, 20.0f, 10.0f, 100.0f, 60.0f);  // 5.0 (tie: row 1 kept), merch 3.0
    SetRow(3, 30.0f, 15.0f, 120.0f, 90.0f);  // 4.0, merch 3.0
    rec.rows[4][2] = 1000.0f;                // beyond ct_row: never seen
    rec.row_age[4] = 40.0f;
    float mai = -1, age = -1, vol = -1;
    EXPECT_EQ(FindMaxMai(0, &mai, &age, &vol, &rec, 0), 1);
    EXPECT_FLOAT_EQ(mai, 5.0f);
    EXPECT_FLOAT_EQ(age, 10.0f);
    EXPECT_FLOAT_EQ(vol, 50.0f);
    EXPECT_EQ(FindMaxMai(MAI_MERCH_125, &mai, &age, &vol, &rec, 0), 2);
    EXPECT_FLOAT_EQ(mai, 3.0f);
    // No rows: -1 and zeros.
    rec.ct_row = 0;
    EXPECT_EQ(FindMaxMai(0, &mai, &age, &vol, &rec, 0), -1);
    EXPECT_EQ(mai, 0.0f);
    EXPECT_EQ(age, 0.0f);
    EXPECT_EQ(vol, 0.0f);
    EXPECT_EQ(FindMaxMai(9, &mai, &age, &vol, &rec, 0), -1);
}

TEST_F(SummariesTest, MaxMaiAddsTheThinningBackFromTheThinningOn) {
    rec.input.CTHt = 18.0f;
    rec.ct_row = 4;                         // removal row at index 4
    SetRow(0, 10.0f, 5.0f, 40.0f, 0.0f);    // 4.0
    SetRow(1, 20.0f, 12.0f, 100.0f, 0.0f);  // 5.0
    SetRow(2, 30.0f, 18.0f, 90.0f, 0.0f);   // (90 + 60) / 30 = 5.0
    SetRow(3, 40.0f, 22.0f, 150.0f, 0.0f);  // (150 + 60) / 40 = 5.25
    SetRow(4, 30.0f, 18.0f, 59.6f, 0.0f);   // removal: 59.6 rounds to 60
    float mai, age, vol;
    EXPECT_EQ(FindMaxMai(0, &mai, &age, &vol, &rec, 0), 3);
    EXPECT_FLOAT_EQ(vol, 210.0f);
    EXPECT_FLOAT_EQ(mai, 5.25f);
    // Bit 0: only rows from the thinning height on.
    SetRow(3, 40.0f, 22.0f, 100.0f, 0.0f);  // 4.0
    EXPECT_EQ(FindMaxMai(0, &mai, &age, &vol, &rec, 0), 1);
    EXPECT_EQ(FindMaxMai(0, &mai, &age, &vol, &rec, 1), 2);
    // An overflowing thinning adds nothing back and skips nothing.
    rec.ct_height_overflow = 1;
    EXPECT_EQ(FindMaxMai(0, &mai, &age, &vol, &rec, 1), 1);
}

TEST_F(SummariesTest, MaxSiteValueTakesTheLatestOfEqualValuesAndNeverRowZero) {
    auto results = std::make_unique<EconomicResults>();
    rec.economic_results = results.get();
    float* sv = results->site_value[SV_BASE];
    rec.ct_row = 4;
    for (int i = 0; i < 5; ++i) SetRow(i, 10.0f * (i + 1), 5.0f * (i + 1), 100.0f, 10.0f * i);
    const float values[5] = {900, 300, 500, 500, 100};
    for (int i = 0; i < 5; ++i) sv[i] = values[i];
    float v = -1, age = -1, vol = -1, mai = -1;
    EXPECT_EQ(FindMaxSV(&rec, SV_BASE, &v, &age, &vol, &mai), 3);
    EXPECT_FLOAT_EQ(v, 500.0f);
    EXPECT_FLOAT_EQ(age, 40.0f);
    EXPECT_FLOAT_EQ(vol, 30.0f);
    EXPECT_FLOAT_EQ(mai, 0.75f);
    // Outputs may be null; another series.
    results->site_value[SV_DISCOUNT_UP][1] = 50.0f;
    EXPECT_EQ(FindMaxSV(&rec, SV_DISCOUNT_UP, nullptr, nullptr, nullptr, nullptr), 1);
    // One row: none.
    rec.ct_row = 1;
    EXPECT_EQ(FindMaxSV(&rec, SV_BASE, &v, &age, &vol, &mai), -1);
    rec.economic_results = nullptr;
    rec.ct_row = 4;
    EXPECT_EQ(FindMaxSV(&rec, SV_BASE, &v, &age, &vol, &mai), -1);
}

TEST_F(SummariesTest, MaxSiteValueWithAThinningSeesTheRemovalRowAndRowsAboveIt) {
    auto results = std::make_unique<EconomicResults>();
    rec.economic_results = results.get();
    float* sv = results->site_value[SV_BASE];
    rec.input.CTHt = 18.0f;
    rec.ct_row = 3;
    SetRow(0, 10.0f, 5.0f, 0.0f, 0.0f);
    SetRow(1, 20.0f, 12.0f, 0.0f, 0.0f);
    SetRow(2, 40.0f, 22.0f, 0.0f, 100.0f);
    SetRow(3, 30.0f, 18.0f, 0.0f, 40.4f);  // removal row: 40 added back
    const float values[4] = {0, 700, 300, 200};
    for (int i = 0; i < 4; ++i) sv[i] = values[i];
    float v, age, vol, mai;
    // Row 1 lies below the thinning height and row 3 at it: row 2.
    EXPECT_EQ(FindMaxSV(&rec, SV_BASE, &v, &age, &vol, &mai), 2);
    EXPECT_FLOAT_EQ(vol, 140.0f);
    EXPECT_FLOAT_EQ(mai, 3.5f);
}

}  // namespace
