// GenerateMidTable against a recording species database: which corners are
// read, how they are blended, the site-index bracket and the limits.

#include <gtest/gtest.h>

#include "fake_libraries.h"
#include "standsim.h"

namespace {

class GenerateMidTableTest : public ::testing::Test {
protected:
    fake::Database db;
    fake::Install install{&db};
    fake::Record r;

    void SetUp() override {
        for (auto& c : db.corners) {
            c.planting = 1000.0f;
            c.pct = 0.0f;
            c.ct_level = 0.0f;
            c.ref1 = 1;
        }
        db.tables[1] = fake::MakeGrowthTable(10, 2.0f, 2.0f, 1.0f);  // 2..20 m
        db.tables[2] = fake::MakeGrowthTable(12, 2.0f, 2.0f, 3.0f);  // 2..24 m
        db.tables[2].lo = 4.0f;
    }

    void Run(float* lo = nullptr, float* hi = nullptr) {
        float lower = -1, upper = -1;
        GenerateMidTable("db", 0, &r.rec, &lower, &upper);
        if (lo) *lo = lower;
        if (hi) *hi = upper;
    }
};

TEST_F(GenerateMidTableTest, AllCornersMatchingReadsCornerZeroOnly) {
    float lo, hi;
    Run(&lo, &hi);
    EXPECT_EQ(db.reads, std::vector<int>({1}));
    EXPECT_EQ(db.setDensSi, std::vector<float>({20.0f}));
    EXPECT_FLOAT_EQ(MidTable[4][0], 10.0f);
    EXPECT_FLOAT_EQ(MidTable[4][2], 200.0f);
    EXPECT_EQ(MidTable[10][0], 0.0f);
    EXPECT_EQ(MidTable[199][2], 0.0f);
    EXPECT_FLOAT_EQ(lo, 2.0f);
    EXPECT_FLOAT_EQ(hi, 20.0f);
}

TEST_F(GenerateMidTableTest, PlantingDensityBetweenTablesBlendsTwoReads) {
    for (int k : {2, 3, 6, 7}) {
        db.corners[k].planting = 2000.0f;
        db.corners[k].ref1 = 2;
    }
    r.rec.input.Est = 1500.0f;
    float lo, hi;
    Run(&lo, &hi);
    EXPECT_EQ(db.reads, std::vector<int>({1, 2}));
    // Halfway between scale 1 and 3 on the lines both tables reach.
    EXPECT_FLOAT_EQ(MidTable[4][2], 2.0f * 200.0f);
    EXPECT_FLOAT_EQ(MidTable[9][0], 20.0f);
    EXPECT_EQ(MidTable[10][0], 0.0f);  // only the longer table reaches 22 m
    // Limits of the tables read: the larger lower, the smaller upper.
    EXPECT_FLOAT_EQ(lo, 4.0f);
    EXPECT_FLOAT_EQ(hi, 20.0f);
}

TEST_F(GenerateMidTableTest, PctDensityBetweenCornersBlendsThePair) {
    r.rec.input.Trt = 600.0f;
    for (int k : {0, 2, 4, 6}) db.corners[k].pct = 400.0f;
    for (int k : {1, 3, 5, 7}) {
        db.corners[k].pct = 800.0f;
        db.corners[k].ref1 = 2;
    }
    Run();
    EXPECT_EQ(db.reads, std::vector<int>({1, 2}));
    EXPECT_FLOAT_EQ(MidTable[3][2], 2.0f * 160.0f);
}

TEST_F(GenerateMidTableTest, CommercialThinningLevelBetweenCornersBlendsTheLevels) {
    r.rec.input.CTrt = 300.0f;
    for (int k = 4; k < 8; ++k) {
        db.corners[k].ct_level = 600.0f;
        db.corners[k].ref1 = 2;
    }
    Run();
    EXPECT_EQ(db.reads, std::vector<int>({1, 2}));
    EXPECT_FLOAT_EQ(MidTable[0][2], 2.0f * 40.0f);
    // C equal to corner 0's level: the lower level alone.
    db.reads.clear();
    r.rec.input.CTrt = 0.0f;
    for (int k = 0; k < 8; ++k) db.corners[k].ct_level = 0.0f;
    Run();
    EXPECT_EQ(db.reads, std::vector<int>({1}));
}

TEST_F(GenerateMidTableTest, AllThreeAxesBetweenTheirBracketsReadEightCorners) {
    r.rec.input.Est = 1500.0f;
    r.rec.input.Trt = 600.0f;
    r.rec.input.CTrt = 300.0f;
    for (int k = 0; k < 8; ++k) {
        db.corners[k].planting = (k & 2) ? 2000.0f : 1000.0f;
        db.corners[k].pct = (k & 1) ? 800.0f : 400.0f;
        db.corners[k].ct_level = (k & 4) ? 600.0f : 0.0f;
        db.corners[k].ref1 = 10 + k;
        db.tables[10 + k] = fake::MakeGrowthTable(10, 2.0f, 2.0f, 1.0f + k);
    }
    Run();
    EXPECT_EQ(db.reads, std::vector<int>({10, 11, 12, 13, 14, 15, 16, 17}));
    // Every axis halfway: the mean of the scales 1..8 = 4.5.
    EXPECT_FLOAT_EQ(MidTable[1][2], 4.5f * 80.0f);
}

TEST_F(GenerateMidTableTest, SiteIndexBetweenDatabaseValuesBlendsTwoBuilds) {
    db.siLo = 20.0f;
    db.siHi = 30.0f;
    db.refBySi[200] = 1;
    db.refBySi[300] = 2;
    r.sp().site_index = 25.0f;
    float lo, hi;
    Run(&lo, &hi);
    EXPECT_EQ(db.setDensSi, std::vector<float>({20.0f, 30.0f}));
    EXPECT_EQ(db.reads, std::vector<int>({1, 2}));
    EXPECT_FLOAT_EQ(+r.sp().site_index, 25.0f);  // restored
    EXPECT_FLOAT_EQ(MidTable[3][2], 2.0f * 160.0f);
    EXPECT_EQ(MidTable[10][0], 0.0f);
    // Upper: the smaller of the two builds'; lower: the upper build's.
    EXPECT_FLOAT_EQ(hi, 20.0f);
    EXPECT_FLOAT_EQ(lo, 4.0f);
    // Also when the upper build's lower limit is the smaller one.
    db.tables[1].lo = 6.0f;
    Run(&lo, &hi);
    EXPECT_FLOAT_EQ(lo, 4.0f);
    db.tables[2].lo = 1.0f;
    Run(&lo, &hi);
    EXPECT_FLOAT_EQ(lo, 1.0f);
}

TEST_F(GenerateMidTableTest, SiteIndexOnTheLowerBracketIsOneBuild) {
    db.siLo = 20.0f;
    db.siHi = 30.0f;
    Run();
    EXPECT_EQ(db.setDensSi, std::vector<float>({20.0f}));
    EXPECT_EQ(db.reads.size(), 1u);
}

}  // namespace
