// The adjustment chain on hand-made tables. Fake curve, site index 25:
// height 25 (A - 5) / 50 at total age A, so heights 10, 20, 30, 40 stand at
// ages 25, 45, 65, 85.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "adjust_internal.h"
#include "engine_context.h"
#include "fake_libraries.h"
#include "standsim_adjust.h"

using standsim::AdjustSpeciesTable;
using namespace standsim;

namespace {

class ChainTest : public ::testing::Test {
protected:
    fake::Database db;
    fake::Install install{&db};
    fake::Record r;
    Document_Output_Tables& rec = r.rec;

    void SetUp() override {
        fake::SetSpecies(rec, 0, "SW ", 100.0f, 25.0f);
        std::memset(MidTable, 0, sizeof MidTable);
    }

    // Rows at the heights given; trees in the 20 cm class at 0.5 m3 each.
    void Table(const std::vector<float>& heights, const std::vector<float>& trees, const std::vector<float>& dead) {
        // The engine moves only the lines it knows may hold values: an
        // earlier test's run may have left it knowing fewer.
        Context().NoteMidLines(static_cast<int>(heights.size()));
        for (size_t j = 0; j < heights.size(); ++j) {
            float* l = MidTable[j];
            const float h = heights[j];
            l[0] = h;
            l[1] = 11 * h;
            l[2] = 10 * h;
            l[3] = 9 * h;
            l[4] = 8 * h;
            l[6] = 20;
            l[7] = trees[j];
            l[45] = trees[j];
            l[60] = 0.5f * trees[j];
            l[65] = 0.5f * trees[j];
            l[22] = dead[j];
        }
    }
    int RowAt(float h) {
        for (int j = 0; j < 200; ++j)
            if (std::fabs(MidTable[j][0] - h) < 1e-3f) return j;
        return -1;
    }
};

TEST_F(ChainTest, RowInsertion) {
    Table({10, 20, 30}, {1000, 900, 800}, {0, 0, 0});
    EXPECT_TRUE(InsertTableRow(15.0f));
    EXPECT_EQ(MidTable[1][0], 15.0f);
    EXPECT_FLOAT_EQ(MidTable[1][2], 150.0f);
    EXPECT_FLOAT_EQ(MidTable[1][7], 950.0f);
    EXPECT_EQ(MidTable[2][0], 20.0f);
    EXPECT_FALSE(InsertTableRow(20.0f));  // an existing height
    EXPECT_FALSE(InsertTableRow(35.0f));  // beyond the table
    EXPECT_FALSE(InsertTableRow(5.0f));   // below the first row
    EXPECT_EQ(RowsInUse(200), 4);
}

TEST_F(ChainTest, RowInsertionIntoAFullTable) {
    // 200 lines at heights 1..200: a row goes in below the line at its
    // height and the last line drops off the end, also when the new row is
    // the last line itself (interpolated towards the line that drops off).
    std::vector<float> heights, trees, dead;
    for (int j = 0; j < 200; ++j) {
        heights.push_back(static_cast<float>(j + 1));
        trees.push_back(static_cast<float>(2000 - 10 * j));
        dead.push_back(0);
    }
    Table(heights, trees, dead);
    EXPECT_TRUE(InsertTableRow(199.5f));
    EXPECT_EQ(MidTable[198][0], 199.0f);
    EXPECT_EQ(MidTable[199][0], 199.5f);
    EXPECT_FLOAT_EQ(MidTable[199][7], 15.0f);  // halfway from 20 (height 199) to 10 (height 200)
    EXPECT_FLOAT_EQ(MidTable[199][2], 1995.0f);
    EXPECT_TRUE(InsertTableRow(1.5f));
    EXPECT_EQ(MidTable[1][0], 1.5f);
    EXPECT_FLOAT_EQ(MidTable[1][7], 1995.0f);
    EXPECT_EQ(MidTable[2][0], 2.0f);
    EXPECT_EQ(MidTable[199][0], 199.0f);  // 199.5 dropped off
}

TEST_F(ChainTest, BreakHeightSearchGivesUp) {
    Oaf a;
    // Age 400 on planted stock: never reached on the curve (age 300 at most).
    rec.input.species[0].regen = 'P';
    rec.stock_age_shift[0] = 3.0f;
    EXPECT_EQ(BreakHeight(&rec, 0, a, 400.0f, 250.0f), -1.0f);
    const float h = BreakHeight(&rec, 0, a, 50.0f, 200.0f);  // species age 52
    EXPECT_NEAR(h, 25.0f * 47.0f / 50.0f, 1e-3);
}

TEST_F(ChainTest, OafOneAndTwo) {
    // Row at age 100 (height 47.5).
    Table({10, 47.5f}, {1000, 900}, {0, 100});
    unsigned char before[sizeof MidTable];
    std::memcpy(before, MidTable, sizeof before);
    rec.input.oaf1 = 1.0f;
    rec.input.oaf2 = 1.0f;
    AdjustSpeciesTable(200, &rec, 0);
    EXPECT_EQ(std::memcmp(before, MidTable, sizeof before), 0);

    rec.input.oaf1 = 0.85f;
    rec.input.oaf2 = 0.95f;
    AdjustSpeciesTable(200, &rec, 0);
    EXPECT_NEAR(MidTable[1][2], 475.0f * 0.85f * 0.95f, 1e-3);
    EXPECT_NEAR(MidTable[1][1], 11 * 47.5f * 0.85f, 1e-3);
    EXPECT_EQ(MidTable[1][6], 20.0f);
    EXPECT_NEAR(GetOAFFactor(&rec, 1, 47.5f), 0.85f * 0.95f, 1e-5);
}

TEST_F(ChainTest, MortalityBookkeepingOfOafTwo) {
    // OAF 2 = 0.5: f = 1 - 0.005 a = 0.875, 0.775, 0.675 at ages 25, 45, 65.
    Table({10, 20, 30}, {1000, 900, 800}, {0, 100, 200});
    rec.input.oaf1 = 1.0f;
    rec.input.oaf2 = 0.5f;
    AdjustSpeciesTable(200, &rec, 0);
    EXPECT_NEAR(MidTable[0][7], 875.0f, 1e-3);
    EXPECT_NEAR(MidTable[1][7], 697.5f, 1e-3);
    EXPECT_NEAR(MidTable[2][7], 540.0f, 1e-3);
    // d = 0; (875 - 697.5) - 100 = 77.5; (697.5 - 540) - 100 = 57.5.
    EXPECT_NEAR(MidTable[0][22], 0.0f, 1e-3);
    EXPECT_NEAR(MidTable[1][22], 177.5f, 1e-3);
    EXPECT_NEAR(MidTable[2][22], 335.0f, 1e-3);
    // The 20 cm class halves into dead classes 1 and 2; 0.5 m3 a tree.
    EXPECT_NEAR(MidTable[1][28], 38.75f, 1e-3);
    EXPECT_NEAR(MidTable[2][29], 67.5f, 1e-3);
    EXPECT_NEAR(MidTable[2][26], 0.5f * 135.0f, 1e-3);
    EXPECT_NEAR(MidTable[2][35], 0.25f * 135.0f, 1e-3);
    EXPECT_NEAR(MidTable[2][23], 20.0f * 135.0f, 1e-2);
    // Their basal area: pi x (10 cm)^2 = 0.0314159 m2 a tree of the class.
    EXPECT_NEAR(MidTable[2][25], 135.0f * 0.0314159f, 1e-3);
    EXPECT_NEAR(MidTable[2][24], 77.5f * 15 + 57.5f * 25, 1e-2);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(MidTable[j][7] + MidTable[j][22], 875.0f, 1e-2) << j;
}

TEST_F(ChainTest, BookkeepingTakesBackDeathsTheStandDidNotHave) {
    // The table holds 100 dead trees between the rows, the stand lost 50:
    // the period keeps half of its deaths, and half of each of their sums.
    float* a = MidTable[0];
    float* b = MidTable[1];
    a[0] = 10.0f;
    a[7] = 1000.0f;
    b[0] = 20.0f;
    b[7] = 950.0f;
    b[22] = 100.0f;
    b[23] = 1000.0f;
    b[24] = 1500.0f;
    b[25] = 4.0f;
    b[26] = 20.0f;
    b[27] = 60.0f;
    b[28] = 40.0f;
    b[34] = 12.0f;
    b[35] = 8.0f;
    const float saved[2] = {0.0f, 100.0f};
    BookMortality(&rec, saved, 1000.0f, 2);
    EXPECT_FLOAT_EQ(b[22], 50.0f);
    EXPECT_FLOAT_EQ(b[26], 10.0f);  // -50 x 20 / 100
    EXPECT_FLOAT_EQ(b[27], 30.0f);  // -50 x 60 / 100
    EXPECT_FLOAT_EQ(b[28], 20.0f);
    EXPECT_FLOAT_EQ(b[34], 6.0f);  // -10 x 12 / 20
    EXPECT_FLOAT_EQ(b[35], 4.0f);
    EXPECT_FLOAT_EQ(b[24], 750.0f);  // -50 x 1500 / 100
    // The diameters by the same share (1000 x 50 / 100): the dead trees'
    // mean diameter stays 1000 / 100 = 10 cm. (By the classes' mid
    // diameters, 1000 - (30 x 5 + 20 x 15), it rose to 11 cm.)
    EXPECT_FLOAT_EQ(b[23], 500.0f);
    EXPECT_FLOAT_EQ(b[25], 2.0f);  // 4 x 50 / 100
    EXPECT_EQ(a[22], 0.0f);        // the first row had its reference stems
}

// Trees given back beyond the period's deaths (a VRAF rising with height):
// 100 dead at 20 m, the table's 50 more by 30 m, but the stand grows from
// 900 to 980 trees, so d = (900 - 980) - 50 = -130: the period's 50 deaths
// go back and no more, for a tree once dead stays dead. The cumulative dead
// trees and every sum over them (the basal area too) stay those at 20 m,
// 100 (taking the rest back from the trees booked before, they fell to
// 150 - 130 = 20). The next line carries each correction on (its own
// period books d = (980 - 970) - 10 = 0): 160 - 50 = 110.
TEST_F(ChainTest, TreesGivenBackLeaveTheDeadTreesAsTheyWere) {
    Table({10, 20, 30, 40}, {1000, 900, 980, 970}, {0, 100, 150, 160});
    const int sums[] = {23, 24, 25, 26, 27, 28, 34, 35};
    const float at20[] = {1000, 1500, 7, 20, 60, 40, 12, 8};
    const float at30[] = {1600, 2600, 11, 35, 90, 60, 20, 15};
    const float at40[] = {1700, 2800, 12, 37, 95, 65, 21, 16};
    for (int i = 0; i < 8; ++i) {
        MidTable[1][sums[i]] = at20[i];
        MidTable[2][sums[i]] = at30[i];
        MidTable[3][sums[i]] = at40[i];
    }
    const float saved[4] = {0, 100, 150, 160};
    BookMortality(&rec, saved, 1000.0f, 4);
    EXPECT_FLOAT_EQ(MidTable[2][22], 100.0f);
    EXPECT_FLOAT_EQ(MidTable[3][22], 110.0f);
    for (int i = 0; i < 8; ++i) {
        const int c = sums[i];
        EXPECT_NEAR(MidTable[1][c], at20[i], 1e-4f) << c;
        EXPECT_NEAR(MidTable[2][c], at20[i], 1e-4f) << c;
        EXPECT_NEAR(MidTable[3][c], at40[i] + (at20[i] - at30[i]), 1e-3f) << c;
    }
}

// A stand that dies out under OAF 1 = 0.5 (OAF 2 none: f = 0.5 at every
// age): 1,000, 900, then no live tree at 30 and 40 m (an earlier step took
// them), while the table's own dead trees go on, 100 a period of 10 cm
// (diameter sum 10 x dead), their basal area 0.03 m2 a tree. Scaled, the
// table holds 50, 100 and 150 dead trees at 20, 30 and 40 m (sums 500,
// 1000). At 30 m the stand lost its 450 trees against the table's 50 of
// the period: 400 more die, all of the 20 cm class the row above holds,
// so 22 = 100 + 400 = 500 and 23 = 1000 + 400 x 20 = 9000 (a mean of
// 18 cm). Their basal area is the dead trees' own: the table's 0.03 m2 a
// tree scaled with its trees (1.5 m2/ha at 20 m, 3 at 30 m) and the 400
// trees of 20 cm, pi x 10^2 cm2 = 0.0314159 m2 each: 3 + 12.566 = 15.566.
// (Left as the table's own, 6 m2/ha, it was 500 trees of 18 cm holding
// what 200 trees of the table had.) At 40 m no tree is left to die: the
// table's 50 are taken back and every dead figure is the one at 30 m.
TEST_F(ChainTest, AStandThatDiesOutKeepsItsDeadTreesAsTheyWere) {
    Table({10, 20, 30, 40}, {1000, 900, 0, 0}, {0, 100, 200, 300});
    for (int j = 0; j < 4; ++j) {
        MidTable[j][23] = 10.0f * MidTable[j][22];
        MidTable[j][25] = 0.03f * MidTable[j][22];
    }
    for (int c : {2, 3, 4, 45, 60, 65}) MidTable[2][c] = MidTable[3][c] = 0.0f;
    ApplyOaf12(&rec, 0, 0.5f, 1.0f, 4);
    const float* at30 = MidTable[2];
    const float* at40 = MidTable[3];
    EXPECT_NEAR(at30[22], 500.0f, 1e-3f);
    EXPECT_NEAR(at30[23], 9000.0f, 1e-2f);
    EXPECT_NEAR(at30[25], 3.0f + 400.0f * 0.0314159f, 1e-3f);
    EXPECT_NEAR(at30[28] + at30[29], 400.0f, 1e-3f);  // the 20 cm class halves into 15 and 25
    for (int c = 22; c <= 40; ++c) EXPECT_EQ(at40[c], at30[c]) << c;
}

// A planted stand whose stock is 8 years old: bare ground (the first line)
// lies at stand age 1 - 8 + 5 = -2, before planting. An agent that keeps
// 0.85 of the yield from age 0 on (its trees vanish, they do not die)
// reduces that line as the rest and books no tree as dead: the stand holds
// 850 trees from planting, and only the table's own 100 dead trees, scaled
// with the stand, appear (85 at 10 m).
TEST_F(ChainTest, AnAgentFromAgeZeroBooksNoDeathsAtPlanting) {
    Table({0, 5, 10}, {1000, 1000, 900}, {0, 0, 100});
    rec.input.species[0].regen = 'P';
    rec.stock_age_shift[0] = 8.0f;
    Oaf flat;
    EXPECT_EQ(flat.Name(appkit::cp1252FromFile("FLAT")), "");
    flat.flags = 1;  // Low, not to mortality
    flat.numEntries = 1;
    flat.entries[0].x = 0.0f;
    flat.entries[0].factor[0] = flat.entries[0].factor[1] = flat.entries[0].factor[2] = 0.85f;
    rec.input.oaf_agent[0] = flat;
    rec.input.num_oaf = 1;
    rec.input.custom_oaf = 1;
    rec.input.oaf1 = rec.input.oaf2 = 1.0f;
    AdjustSpeciesTable(200, &rec, 0);
    // The agent's step at age 0 is a line: age 0 at 1 m (total age 7).
    ASSERT_EQ(RowAt(1.0f), 1);
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(MidTable[j][7], 850.0f, 1e-3) << j;
        EXPECT_NEAR(MidTable[j][22], 0.0f, 1e-3) << j;
    }
    EXPECT_NEAR(MidTable[3][7], 765.0f, 1e-3);
    EXPECT_NEAR(MidTable[3][22], 85.0f, 1e-3);
}

TEST_F(ChainTest, StandCompositeLendsItsIntensityForTheRunOnly) {
    Table({10, 20, 30}, {1000, 900, 800}, {0, 100, 200});
    InRcd& in = rec.input;
    in.custom_oaf = 1;
    in.num_oaf = 3;
    EXPECT_EQ(in.oaf_agent[0].Name(appkit::cp1252FromFile("Mine")), "");
    in.oaf_agent[0].flags = 2;  // Medium
    ASSERT_EQ(in.oaf_agent[0].MakeChild(&in.oaf_agent[1]), 0);
    ASSERT_EQ(in.oaf_agent[0].MakeChild(&in.oaf_agent[2]), 0);
    for (int i = 1; i <= 2; ++i) {
        in.oaf_agent[i].flags = OAF_HIDDEN | OAF_BY_HEIGHT;  // intensity None of their own
        in.oaf_agent[i].numEntries = 1;
    }
    in.oaf_agent[1].entries[0] = OafResponse{0.0f, {0.5f, 0.9f, 0.1f}};
    in.oaf_agent[2].entries[0] = OafResponse{0.0f, {0.5f, 0.8f, 0.1f}};
    in.oaf_agent[2].flags |= OAF_VOLUME_ONLY | OAF_TO_MORTALITY;
    AdjustSpeciesTable(200, &rec, 0);
    // Medium: 0.9 on the whole stand, 0.8 on volumes only.
    EXPECT_NEAR(MidTable[1][2], 200.0f * 0.9f * 0.8f, 1e-3);
    EXPECT_NEAR(MidTable[1][7], 900.0f * 0.9f, 1e-3);
    EXPECT_EQ(in.oaf_agent[1].Intensity(), 0u);
    EXPECT_EQ(in.oaf_agent[2].Intensity(), 0u);
    // A link out of the list is not followed.
    std::memset(MidTable, 0, sizeof MidTable);
    Table({10, 20, 30}, {1000, 900, 800}, {0, 100, 200});
    in.oaf_agent[0].childOffsets[1] = 100;
    AdjustSpeciesTable(200, &rec, 0);
    EXPECT_NEAR(MidTable[1][2], 200.0f * 0.9f, 1e-3);
}

TEST_F(ChainTest, AlderAppliesWithTheSwitchClear) {
    fake::SetSpecies(rec, 0, "DR ", 100.0f, 25.0f);
    InitSpecOAFAgent(&rec.input.species[0], 0);
    Table({10, 20, 30, 40, 50, 60}, {1000, 900, 800, 700, 600, 500}, {0, 100, 200, 300, 400, 500});
    AdjustSpeciesTable(200, &rec, 0);
    const int r81 = RowAt(38.0f);  // age 81
    ASSERT_GE(r81, 0);
    EXPECT_NEAR(MidTable[r81][2], 380.0f * 0.181f, 1e-2);
    EXPECT_GE(RowAt(32.0f), 0);  // age 69
    EXPECT_GE(RowAt(44.5f), 0);  // age 94
    const int r94 = RowAt(44.5f);
    EXPECT_NEAR(MidTable[r94][2], 0.0f, 1e-3);
    // Removed trees go to the mortality columns.
    EXPECT_NEAR(MidTable[r94][7] + MidTable[r94][22], 1000.0f, 0.5f);
}

TEST_F(ChainTest, ArmillariaOutsideIchBreaksRowsOnly) {
    fake::SetSpecies(rec, 0, "FDI", 100.0f, 25.0f);
    SPECIES_DESC& sp = rec.input.species[0];
    InitSpecOAFAgent(&sp, 0);
    sp.custom_oaf = 1;
    sp.spec_oaf_agent[3].flags |= 2;  // "Armillaria in ICH", Medium
    Table({5, 10, 20, 30, 40, 50}, {1000, 950, 900, 800, 700, 600}, {0, 50, 100, 200, 300, 400});
    rec.input.geo.bgc_zone = 3;
    AdjustSpeciesTable(200, &rec, 0);
    const int r50 = RowAt(22.5f);  // age 50, a step of both children
    ASSERT_GE(r50, 0);
    EXPECT_NEAR(MidTable[r50][2], 225.0f, 1e-3);
    EXPECT_NEAR(MidTable[RowAt(20.0f)][2], 200.0f, 1e-3);

    // In zone 6 the Mort child takes trees at 0.80 (Medium, age 50).
    std::memset(MidTable, 0, sizeof MidTable);
    Table({5, 10, 20, 30, 40, 50}, {1000, 950, 900, 800, 700, 600}, {0, 50, 100, 200, 300, 400});
    rec.input.geo.bgc_zone = 6;
    AdjustSpeciesTable(200, &rec, 0);
    const int z = RowAt(22.5f);
    ASSERT_GE(z, 0);
    EXPECT_NEAR(MidTable[z][7], 875.0f * 0.80f, 1e-2);
    EXPECT_NEAR(MidTable[z][2], 225.0f * 0.90f * 0.80f, 1e-2);
    // The children got the parent's intensity and keep it.
    EXPECT_EQ(sp.spec_oaf_agent[1].Intensity(), 2u);
}

TEST_F(ChainTest, ArmillariaVolumeShrinksLiveAndDeadClasses) {
    // One row at 20 m: 100 trees of 20 cm before the agent (0.20944 m3 a
    // tree: 200 sqrt(3 b / (pi h)) = 20), 10 dead trees of 25 cm class 2.
    const float b = 3.1415925f * 20.0f * 400.0f / 120000.0f;
    float* l = MidTable[0];
    l[0] = 20.0f;
    l[7] = 100.0f;
    l[45] = 100.0f;
    l[65] = 100.0f * b;
    l[22] = 10.0f;
    l[29] = 10.0f;
    l[36] = 2.0f * 10.0f * b;  // halved by the agent to b a tree: dq = 20
    l[26] = l[36];
    Oaf a;
    EXPECT_EQ(a.Name(appkit::cp1252FromFile("Armillaria - Vol")), "");
    a.flags = OAF_VOLUME_ONLY | OAF_TO_MORTALITY | OAF_BY_HEIGHT | 1;
    a.numEntries = 1;
    a.entries[0] = OafResponse{0.0f, {0.5f, 0.5f, 0.5f}};
    rec.input.geo.bgc_zone = 6;
    ApplyAgent(&rec, 0, a, 1);
    // Live: shrink 20 (1 - sqrt 0.5) = 5.86 cm: one class down, 0.2 x 0.86
    // of the stems one more; the volume stays in class 3 (k = 3).
    const float part = 0.2f * (20.0f * (1.0f - std::sqrt(0.5f)) - 5.0f);
    EXPECT_EQ(MidTable[0][45], 0.0f);
    EXPECT_NEAR(MidTable[0][44], 100.0f * (1.0f - part), 1e-3);
    EXPECT_NEAR(MidTable[0][43], 100.0f * part, 1e-3);
    EXPECT_NEAR(MidTable[0][64], (1.0f - part) * 50.0f * b, 1e-4);
    EXPECT_EQ(MidTable[0][63], 0.0f);
    EXPECT_EQ(MidTable[0][7], 100.0f);
    // Dead: shrink 25 - 20 = 5 from class 2 starting at class 1: half to
    // class 0, half to class 1.
    EXPECT_NEAR(MidTable[0][27], 5.0f, 1e-4);
    EXPECT_NEAR(MidTable[0][28], 5.0f, 1e-4);
    EXPECT_EQ(MidTable[0][29], 0.0f);
    EXPECT_NEAR(MidTable[0][34], 5.0f * b, 1e-4);
    EXPECT_NEAR(MidTable[0][35], 5.0f * b, 1e-4);
    EXPECT_NEAR(MidTable[0][26], 10.0f * b, 1e-4);
    EXPECT_NEAR(MidTable[0][23], std::sqrt(12732.4f * 3.1415925f * 312.5f / 10.0f), 0.05f);
    EXPECT_EQ(MidTable[0][22], 10.0f);

    // A factor of 0 leaves no volume and no division by it.
    std::memset(MidTable, 0, sizeof MidTable);
    l[0] = 20.0f;
    l[7] = 100.0f;
    l[45] = 100.0f;
    l[65] = 100.0f * b;
    a.entries[0] = OafResponse{0.0f, {0.0f, 0.0f, 0.0f}};
    ApplyAgent(&rec, 0, a, 1);
    for (int c = 0; c < 100; ++c) ASSERT_TRUE(std::isfinite(MidTable[0][c])) << c;
    EXPECT_EQ(MidTable[0][65], 0.0f);
    EXPECT_EQ(MidTable[0][45], 100.0f);
}

TEST_F(ChainTest, DecayWasteBreakage) {
    Table({10, 20}, {1000, 900}, {0, 0});
    rec.input.dwb = 1;
    rec.input.decay = 1;
    AdjustSpeciesTable(200, &rec, 0);
    // Row at 20 m: breast-height age 40, interior conifers: decay 2 %.
    EXPECT_NEAR(MidTable[1][4], 160.0f * 0.98f, 1e-3);
    EXPECT_NEAR(MidTable[1][65], 450.0f * 0.98f, 1e-3);
    EXPECT_NEAR(MidTable[1][2], 200.0f * 0.99f, 1e-3);
    EXPECT_NEAR(MidTable[1][7], 900.0f, 1e-3);
    EXPECT_NEAR(GetDWB(&rec, 1, 20.0f), 0.98f, 1e-5);
    rec.input.dwb = 0;
    EXPECT_EQ(GetDWB(&rec, 1, 20.0f), 1.0f);  // switched off: no stale factors
    rec.input.dwb = 1;
    rec.input.decay = 0;
    EXPECT_EQ(GetDWB(&rec, 1, 20.0f), 1.0f);
}

// The crop trees' volume is part of the stand's volume: every reduction
// takes its share of it too; their diameter and crown length stay.
TEST_F(ChainTest, CropTreeVolumeTakesTheStandsReductions) {
    auto table = [&] {
        std::memset(MidTable, 0, sizeof MidTable);
        Table({10, 20}, {1000, 900}, {0, 0});
        for (int j = 0; j < 2; ++j) {
            MidTable[j][9] = 5 * MidTable[j][0];
            MidTable[j][10] = 25;
            MidTable[j][11] = 40;
        }
    };
    InRcd& in = rec.input;
    // OAF 1 0.8, OAF 2 1: f = 0.8 at every age.
    table();
    in.oaf1 = 0.8f;
    in.oaf2 = 1.0f;
    AdjustSpeciesTable(200, &rec, 0);
    EXPECT_NEAR(MidTable[1][2], 200.0f * 0.8f, 1e-3);
    EXPECT_NEAR(MidTable[1][9], 100.0f * 0.8f, 1e-3);
    EXPECT_EQ(MidTable[1][10], 25.0f);
    EXPECT_EQ(MidTable[1][11], 40.0f);
    // Decay alone at 20 m (breast-height age 40, interior conifers): 2 % of
    // the merchantable volume.
    table();
    in.oaf1 = 1.0f;
    in.dwb = 1;
    in.decay = 1;
    AdjustSpeciesTable(200, &rec, 0);
    EXPECT_NEAR(MidTable[1][9], 100.0f * 0.98f, 1e-3);
    in.dwb = in.decay = 0;
    // An agent of 0.9 on the whole stand, and one of 0.8 on volumes only.
    for (const uint32_t volumeOnly : {0u, unsigned(OAF_VOLUME_ONLY | OAF_TO_MORTALITY)}) {
        table();
        in.custom_oaf = 1;
        in.num_oaf = 1;
        in.oaf_agent[0] = Oaf{};
        EXPECT_EQ(in.oaf_agent[0].Name(appkit::cp1252FromFile("Mine")), "");
        in.oaf_agent[0].flags = 2 | OAF_BY_HEIGHT | volumeOnly;  // Medium
        in.oaf_agent[0].numEntries = 1;
        in.oaf_agent[0].entries[0] = OafResponse{0.0f, {0.5f, volumeOnly ? 0.8f : 0.9f, 0.1f}};
        AdjustSpeciesTable(200, &rec, 0);
        EXPECT_NEAR(MidTable[1][9], 100.0f * (volumeOnly ? 0.8f : 0.9f), 1e-3) << volumeOnly;
        EXPECT_EQ(MidTable[1][10], 25.0f);
    }
}

TEST_F(ChainTest, StandFactorLooksEachSpeciesUpAtItsOwnAge) {
    rec.input.num_species = 2;
    fake::SetSpecies(rec, 0, "SW ", 50.0f, 25.0f, 'N', 0.0f);
    fake::SetSpecies(rec, 1, "SW ", 50.0f, 25.0f, 'N', 10.0f);
    const FactorRow a[] = {{0, 0, 0}, {10, 100, 90}, {20, 200, 180}, {30, 300, 240}};
    const FactorRow b[] = {{0, 0, 0}, {10, 100, 100}, {20, 200, 100}, {30, 300, 100}};
    std::memcpy(rec.oaf_factors[0], a, sizeof a);
    std::memcpy(rec.oaf_factors[1], b, sizeof b);
    // Age 55: species 0 at 25 m (250 / 210), species 1 at age 45, 20 m (200 / 100).
    EXPECT_NEAR(GetOAFFactor(&rec, 0, 55.0f), (105.0f + 50.0f) / (125.0f + 100.0f), 1e-5);
    EXPECT_EQ(GetOAFFactor(&rec, 1, 35.0f), -1.0f);  // beyond the tables
}

// Above the database's tallest table for the species there is no factor,
// even where the factor rows still reach.
TEST_F(ChainTest, NoFactorAboveTheDatabasesMaximumHeight) {
    const FactorRow rows[] = {{0, 0, 0}, {10, 100, 90}, {20, 200, 180}, {30, 300, 240}};
    std::memcpy(rec.oaf_factors[0], rows, sizeof rows);
    std::memcpy(rec.dwb_factors[0], rows, sizeof rows);
    rec.input.dwb = 1;
    rec.input.decay = 1;
    db.maxHeight = 25.0f;
    // 20 m: 180 / 200 by both lookups; 26 m lies above 25 m.
    EXPECT_NEAR(GetOAFFactor(&rec, 1, 20.0f), 0.9f, 1e-6);
    EXPECT_NEAR(GetDWB(&rec, 1, 20.0f), 0.9f, 1e-6);
    EXPECT_EQ(GetOAFFactor(&rec, 1, 26.0f), -1.0f);
    EXPECT_EQ(GetDWB(&rec, 1, 26.0f), -1.0f);
    db.maxHeight = 0.0f;  // a species the database cannot rate sets no limit
    EXPECT_NEAR(GetOAFFactor(&rec, 1, 25.0f), (0.5f * (180.0f + 240.0f)) / 250.0f, 1e-5);
}

}  // namespace
