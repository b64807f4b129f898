// Variable retention: the VRAF equation, the geometry equations and the
// chain step on a hand-made table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "adjust_internal.h"
#include "fake_libraries.h"
#include "standsim_adjust.h"

using standsim::AdjustSpeciesTable;
using namespace standsim;

namespace {

SPECIES_DESC Species(const char* code) {
    SPECIES_DESC sp{};
    std::strncpy(sp.code, code, 4);
    return sp;
}

TEST(VrafTest, EquationAndClips) {
    const SPECIES_DESC fdc = Species("FDC");
    char clipped = 0;
    // No retention, no edge: a = c1 + c2 S, clipped to c36.
    EXPECT_FLOAT_EQ(CalcVRAF(&fdc, 0, 0, 20, 20, 20, &clipped), 0.8886598f);
    EXPECT_EQ(clipped, 1);
    EXPECT_FLOAT_EQ(CalcVRAF(&fdc, 10, 0, 20, 20, 20, &clipped), 0.8886598f);  // min(c36, 0.9)
    // P 30, S 20, H 20, h 20: a = 0.7366, b = -0.0003386, c = 0.0002645.
    EXPECT_NEAR(CalcVRAF(&fdc, 30, 500, 20, 20, 20, &clipped), 0.7366 - 0.0003386 * 500, 1e-6);
    EXPECT_EQ(clipped, 0);
    EXPECT_NEAR(CalcVRAF(&fdc, 30, 790.5f, 20, 20, 20, &clipped), 0.7366 - 0.0003386 * 790.5, 1e-6);
    EXPECT_NEAR(CalcVRAF(&fdc, 30, 800, 20, 20, 20, &clipped), 0.7366 - 0.0003386 * 800 + 9.5 * 0.0002645, 1e-6);
    // Below c35 the lower limit wins.
    EXPECT_FLOAT_EQ(CalcVRAF(&fdc, 50, 800, 20, 20, 20, &clipped), 0.2782462f);
    EXPECT_EQ(clipped, 1);
    // Lower case and two-letter codes map too; an unknown code has none.
    const SPECIES_DESC dr = Species("dr ");
    EXPECT_FLOAT_EQ(CalcVRAF(&dr, 0, 0, 20, 20, 20, &clipped), 0.8886598f);
    const SPECIES_DESC xx = Species("XX ");
    EXPECT_EQ(CalcVRAF(&xx, 30, 800, 20, 20, 20, &clipped), 1.0f);
    EXPECT_EQ(clipped, 0);
}

TEST(VrafTest, Geometry) {
    // Crown cover: FDC dispersed at H 20: a = -0.1152*20 + 4.7301 + 0.000872*400.
    const double a0 = -0.1152 * 20 + 4.7301 + 0.000872 * 400;
    EXPECT_NEAR(Vraf_CalcCC("FDC", 10, 20, 0), std::pow(10.0, 1.0051) * a0, 1e-4);
    EXPECT_FLOAT_EQ(Vraf_CalcCC("XX ", 10, 20, 0), Vraf_CalcCC("FDC", 10, 20, 0));
    EXPECT_EQ(Vraf_CalcCC("FDC", 100, 20, 0), 100.0f);
    EXPECT_EQ(Vraf_CalcCC("FDC", -5, 20, 0), 0.0f);  // no NaN
    // Basal area inverts the cover, within [1, cap].
    EXPECT_NEAR(Vraf_CalcBA("FDC", Vraf_CalcCC("FDC", 12, 20, 1), 20, 1), 12.0f, 1e-3);
    EXPECT_EQ(Vraf_CalcBA("FDC", 0.001f, 20, 0), 1.0f);
    Metric = 1;
    EXPECT_EQ(Vraf_CalcBA("FDC", 1e6f, 20, 0), 150.0f);
    Metric = 0;
    EXPECT_NEAR(Vraf_CalcBA("FDC", 1e6f, 20, 0), 150.0 * 10.764 / 2.471, 1e-2);
    Metric = 1;
    // Group size from the edge of a 0.5 ha group: 5000 m2.
    const float edge = Vraf_CalcFormEdgeAgg("FDC", 10, 20, 0.5f);
    EXPECT_NEAR(Vraf_CalcFormSize("FDC", 10, 20, edge), 5000.0f, 1.0f);
    EXPECT_EQ(Vraf_CalcFormEdgeAgg("FDC", 10, 20, 0.0f) >= 0.0f, true);
    // Aggregated edge by hand: L = ln(0.5) = -0.693 > c12 = -2.3732.
    const double H = 20, C = 10, L = std::log(0.5);
    const double A1 = -1.5612 * H - 62.5441 - 12.1565 * C;
    const double B1 = -0.4559 * H - 28.5357 - 12.6579 * C;
    const double D1 = 0.7818 * H + 8.3672 * C;
    const double expect = B1 * L + A1 + (L + 2.3732) * D1;
    EXPECT_NEAR(edge, expect < 0 ? 0.0 : expect, 1e-2);
}

class RetentionRun : public ::testing::Test {
protected:
    fake::Database db;
    fake::Install install{&db};
    fake::Record r;
    Document_Output_Tables& rec = r.rec;

    void SetUp() override {
        fake::SetSpecies(rec, 0, "FDC", 100.0f, 25.0f);
        std::memset(MidTable, 0, sizeof MidTable);
        // Heights 10, 20, 30: trees all in the 20 cm class.
        for (int j = 0; j < 3; ++j) {
            float* l = MidTable[j];
            const float h = 10.0f * (j + 1);
            l[0] = h;
            l[1] = 11 * h;
            l[2] = 10 * h;
            l[3] = 9 * h;
            l[4] = 8 * h;
            l[7] = 1000.0f - 100.0f * j;
            l[45] = l[7];
            l[60] = 0.5f * l[7];
            l[65] = 0.5f * l[7];
            l[22] = 100.0f * j;
        }
        rec.input.vraf = 1;
        rec.input.vraf_height = 20.0f;
    }
};

// The residual trees' height, the regeneration delay later: on the fake
// curve (si 20) 10 m is reached at 50 x 10 / 20 + 5 = 30 years; at 35 years
// the height is 20 x 30 / 50 = 12 m.
TEST_F(RetentionRun, ResidualHeightMovesOnByTheRegenerationDelay) {
    fake::SetSpecies(rec, 0, "FDC", 100.0f, 20.0f, 'N', 5.0f);
    EXPECT_NEAR(Vraf_AdjustHt(&rec, 10.0f), 12.0f, 1e-4f);
    fake::SetSpecies(rec, 0, "FDC", 100.0f, 20.0f, 'N', 0.0f);
    EXPECT_EQ(Vraf_AdjustHt(&rec, 10.0f), 10.0f);
}

TEST_F(RetentionRun, ZeroRetentionStillReducesAndBooksTheTreesTakenOut) {
    rec.input.vraf_percent = 0.0f;
    rec.input.vraf_edge = 0.0f;
    const float v = 0.8886598f;
    AdjustSpeciesTable(200, &rec, 0);
    const float half = (1.0f + v) / 2.0f;
    EXPECT_NEAR(MidTable[1][2], 200.0f * v, 1e-3);
    // Gross volume (11 h = 220) and column 4 (8 h = 160) end at the VRAF
    // with columns 2 and 3: gross never below the total volume, column 4
    // never above it.
    EXPECT_NEAR(MidTable[1][1], 220.0f * v, 1e-3);
    EXPECT_NEAR(MidTable[1][4], 160.0f * v, 1e-3);
    EXPECT_NEAR(MidTable[1][3], 180.0f * v, 1e-3);
    EXPECT_NEAR(MidTable[1][7], 900.0f * half, 1e-2);
    EXPECT_EQ(rec.vraf_limits_exceeded, 1);
    // Trees standing plus trees booked dead stay at the first row's trees.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(MidTable[j][7] + MidTable[j][22], 1000.0f, 0.05f) << j;
    EXPECT_EQ(rec.vraf_factors[0][1].height, 20.0f);
    EXPECT_NEAR(rec.vraf_factors[0][1].after / rec.vraf_factors[0][1].before, v, 1e-5);
    EXPECT_NEAR(GetVRAF(&rec, 1, 20.0f), v, 1e-5);
    rec.input.vraf = 0;
    EXPECT_EQ(GetVRAF(&rec, 1, 20.0f), 1.0f);
}

TEST_F(RetentionRun, FullRetentionLeavesNoStandAndNoNaN) {
    rec.input.vraf_percent = 100.0f;
    AdjustSpeciesTable(200, &rec, 0);
    for (int j = 0; j < 3; ++j)
        for (int c = 0; c < 100; ++c) ASSERT_TRUE(std::isfinite(MidTable[j][c])) << j << " " << c;
    EXPECT_EQ(MidTable[1][7], 0.0f);
    EXPECT_EQ(rec.vraf_factors[0][1].after, 0.0f);
}

TEST_F(RetentionRun, UpdateFormEdgeParts) {
    float edge = -1, cover = -1;
    const SPECIES_DESC& sp = rec.input.species[0];
    Vraf_UpdateFormEdge(&rec, &sp, 20, 20, 5000, 30, 0, 0, &edge, &cover);
    EXPECT_FLOAT_EQ(edge, Vraf_CalcFormEdgeAgg("FDC", 20, 20, 0.5f));
    EXPECT_EQ(cover, 20.0f);
    float edgeUnset = -1;
    Vraf_UpdateFormEdge(&rec, &sp, 20, 20, 5000, 30, -1, 0, &edgeUnset, &cover);
    EXPECT_FLOAT_EQ(edgeUnset, edge);  // "not set" counts as all aggregated
    Vraf_UpdateFormEdge(&rec, &sp, 20, 20, 5000, 30, 100, 0, &edge, &cover);
    EXPECT_FLOAT_EQ(edge, Vraf_CalcFormEdgeDisp("FDC", 20, 20, 0.003f));
    // Basal area option: the cover is recomputed from each part.
    Vraf_UpdateFormEdge(&rec, &sp, 10, 20, 5000, 30, 40, 1, &edge, &cover);
    EXPECT_NEAR(cover, Vraf_CalcCC("FDC", 4, 20, 0) + Vraf_CalcCC("FDC", 6, 20, 1), 1e-4);
}

}  // namespace
