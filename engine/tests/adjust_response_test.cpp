// Genetic gain and fertiliser responses on a synthetic table: heights 5 to
// 40 m in 5 m steps, total volume 10 m3 per metre of height. Fake curve:
// height si (A - 5) / 50 at total age A.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "adjust_internal.h"
#include "engine_internal.h"
#include "fake_libraries.h"
#include "standsim_adjust.h"

using namespace standsim;

namespace {

TEST(GeneticWorthDefaults, ByCode) {
    EXPECT_EQ(GetDefaultSelectionAge("FDI"), 10.0f);
    EXPECT_EQ(GetDefaultSelectionAge("FDC"), 12.0f);
    EXPECT_EQ(GetDefaultSelectionAge("fdc"), 10.0f);
    EXPECT_EQ(GetDefaultSelectionAge("HWC"), 15.0f);
    EXPECT_EQ(GetDefaultSelectionAge("SS "), 8.0f);
    EXPECT_EQ(GetDefaultExpectedGain("LW "), 8.0f);
    EXPECT_EQ(GetDefaultExpectedGain("CWI"), 0.0f);
    EXPECT_EQ(GetDefaultExpectedGain("DR "), 0.0f);
    EXPECT_EQ(GetDefaultExpectedGain("CWC"), 10.0f);
    EXPECT_EQ(GetDefaultRotationAge("SW "), 80.0f);
    EXPECT_EQ(GetDefaultRotationAge("FDC"), 60.0f);
}

class ResponseTest : public ::testing::Test {
protected:
    fake::Database db;
    fake::Install install{&db};
    fake::Record r;
    Document_Output_Tables& rec = r.rec;
    SPECIES_DESC& sp = rec.input.species[0];

    void SetUp() override {
        fake::SetSpecies(rec, 0, "FDC", 100.0f, 25.0f);
        std::memset(MidTable, 0, sizeof MidTable);
        for (int j = 0; j < 8; ++j) {
            MidTable[j][0] = 5.0f * (j + 1);
            MidTable[j][2] = 50.0f * (j + 1);
        }
        gw_gain_type = 0;
    }
    void TearDown() override { gw_gain_type = 1; }
};

TEST_F(ResponseTest, GainFormula) {
    sp.gw_gain = 10;
    sp.gw_selection_age = 12;
    sp.gw_rotation_age = 60;
    auto heightAt = [](float age) { return 25.0f * (age - 5.0f) / 50.0f; };
    EXPECT_NEAR(GeneticGainAt(&rec, 0, heightAt(60)), 10.0f, 1e-3);
    EXPECT_NEAR(GeneticGainAt(&rec, 0, heightAt(30)), 14.07f, 5e-3);
    EXPECT_NEAR(GeneticGainAt(&rec, 0, heightAt(12)), 19.45f, 5e-3);
    gw_gain_type = 1;
    EXPECT_NEAR(GeneticGainAt(&rec, 0, heightAt(60)), 5.0f, 1e-3);
    // Outside the formula's domain there is no gain.
    sp.gw_rotation_age = 600;  // D = 0.308 ln(0.02) + 1.02 < 0
    EXPECT_EQ(GeneticGainAt(&rec, 0, heightAt(30)), 0.0f);
    sp.gw_selection_age = 0;
    EXPECT_EQ(GeneticGainAt(&rec, 0, heightAt(30)), 0.0f);
}

TEST_F(ResponseTest, HeightGainCurve) {
    gw_gain_type = 1;  // half of 10 % on heights
    sp.gw_flag = 1;
    sp.gw_gain = 10;
    sp.gw_selection_age = 12;
    sp.gw_rotation_age = 45;  // 20 m
    SeedOffsetCurve(&rec, 0, 40.0f);
    ASSERT_EQ(rec.fert_offset_count[0], 8);
    ApplyGeneticGain(&rec, 0, 40.0f);
    const FertOffsetCurve& c = rec.fert_offset_curve[0];
    EXPECT_EQ(c.height[1], 0.0f);  // the stock's age shift (natural: 0)
    EXPECT_EQ(c.height[4], 20.0f);
    EXPECT_NEAR(c.offset[4], 1.0f, 1e-4);  // 5 % at the rotation age
    EXPECT_EQ(rec.offsets_applied, 1);
    const int n = rec.fert_offset_count[0];
    const float yLast = c.height[n - 1] + c.offset[n - 1];
    EXPECT_LE(yLast, 40.0f);
    EXPECT_GT(yLast, 39.98f);
    EXPECT_GT(c.height[n - 1], 35.0f);
    EXPECT_LT(c.height[n - 1], 40.0f);
    EXPECT_NEAR(rec.gw_gain_realised[0], 0.05f, 1e-4);
    EXPECT_NEAR(ST_calcHeight(&rec, 0, 45.0f, 0, 1), 21.0f, 1e-3);
}

TEST_F(ResponseTest, BuiltInResponseTables) {
    rec.input.num_fert = 1;
    rec.input.fert[0].Fert_Start = 23.2f;
    rec.fert_state[0] = {50.0f, 0.0f};
    sp.site_index = 20.0f;
    EXPECT_NEAR(CalcVelmoraFertResponse(&rec, 0, 0), 0.36f, 1e-6);  // exact class and age
    rec.fert_state[0] = {25.0f, 35.0f};
    EXPECT_NEAR(CalcVelmoraFertResponse(&rec, 0, 0), 0.36f * 0.5625f, 1e-6);
    rec.fert_state[0] = {50.0f, 0.0f};
    sp.site_index = 22.5f;  // halfway to the 25 class: 33 + 17 x 3.1 / 20.3 there
    EXPECT_NEAR(CalcVelmoraFertResponse(&rec, 0, 0), 0.5f * (0.36f + 0.01f * (33 + 17 * 3.1f / 20.3f)), 1e-5);
    sp.site_index = 20.0f;
    sp.fert_response[0].response_type = 1;
    EXPECT_NEAR(CalcVelmoraFertResponse(&rec, 0, 0), 25.0f, 1e-5);  // absolute column
    sp.fert_response[0].response_type = 0;
    rec.input.fert[0].Fert_Start = 300.0f;  // past the class's last row (no 400 sentinel)
    EXPECT_EQ(CalcVelmoraFertResponse(&rec, 0, 0), 0.0f);
    rec.input.fert[0].Fert_Start = -3.0f;  // before its first row
    EXPECT_EQ(CalcVelmoraFertResponse(&rec, 0, 0), 0.0f);
    rec.input.fert[0].Fert_Start = 23.2f;
    fake::SetSpecies(rec, 0, "FDI", 100.0f, 20.0f);
    EXPECT_EQ(CalcVelmoraFertResponse(&rec, 0, 0), 0.0f);  // interior fir outside ICH
    rec.input.geo.bgc_zone = 6;
    EXPECT_NEAR(CalcVelmoraFertResponse(&rec, 0, 0), 0.01f * (25 + 0 * 1.0f), 1e-5);
}

TEST_F(ResponseTest, UserResponseRows) {
    rec.input.fert[0].Fert_Start = 20.0f;
    rec.fert_state[0] = {50.0f, 0.0f};
    FertResponseMix& m = sp.fert_response[0];
    m.num_rows = 2;
    m.set_age(0, 10.0f);
    m.set_increase(0, 0.1f);
    m.set_age(1, 30.0f);
    m.set_increase(1, 0.3f);
    EXPECT_NEAR(CalcFertResponse(&rec, 0, 0), 0.2f, 1e-6);
    rec.input.fert[0].Fert_Start = 5.0f;
    EXPECT_NEAR(CalcFertResponse(&rec, 0, 0), 0.1f, 1e-6);
    m.num_rows = 50;  // from a file: held to 9 rows
    EXPECT_TRUE(std::isfinite(CalcFertResponse(&rec, 0, 0)));
}

TEST_F(ResponseTest, MoveBuiltInCurve) {
    FertResponseMix m{};
    m.response_type = 1;
    MoveVelmoraFert(&m, "SW ", 17.5f, 0);
    EXPECT_EQ(+m.response_type, 0);
    EXPECT_EQ(+m.num_rows, 8);
    EXPECT_EQ(m.age(2), 39.2f);
    EXPECT_NEAR(m.increase(2), 0.22f + (0.01f * (18 + 10.3f / 12.1f) - 0.22f) * 0.5f, 1e-5);
    MoveVelmoraFert(&m, "AT ", 17.5f, 0);
    EXPECT_EQ(+m.num_rows, 2);
    EXPECT_EQ(m.age(1), 300.0f);
    MoveVelmoraFert(&m, "FDI", 17.5f, 3);
    EXPECT_EQ(+m.num_rows, 2);
    MoveVelmoraFert(&m, "sw ", 2.0f, 0);  // below every class: the first
    EXPECT_EQ(+m.num_rows, 5);
}

TEST_F(ResponseTest, UserResponseCapAndOffsets) {
    // FDC site index 20: built-in 21 % at 12.8 years, so a user 40 % is cut
    // to 1.5 x 21 %.
    sp.site_index = 20.0f;
    rec.input.fert_status = 1;
    rec.input.num_fert = 1;
    rec.input.fert[0].Fert_Start = 12.8f;
    rec.input.fert[0].fert_end = 30.0f;
    rec.input.fert[0].fert_effect = 100.0f;
    rec.fert_state[0] = {50.0f, 0.0f};
    FertResponseMix& m = sp.fert_response[0];
    m.num_rows = 1;
    m.set_age(0, 0.0f);
    m.set_increase(0, 0.4f);
    SeedOffsetCurve(&rec, 0, 40.0f);
    ApplyFertiliserResponse(&rec, 0, 40.0f, true);
    EXPECT_NEAR(rec.fert_response_pct[0][0], 0.315f, 1e-6);
    // Periodic increment: 10 m at 30 years (100 m3) less row 0 (50 m3).
    EXPECT_NEAR(rec.fert_volume_gain[0][0], 50.0f * 0.315f, 1e-4);
    EXPECT_EQ(rec.offsets_applied, 1);
    // After the end every point moves up by gain / 10 m3 per metre.
    const FertOffsetCurve& c = rec.fert_offset_curve[0];
    const int n = rec.fert_offset_count[0];
    int at20 = -1;
    for (int i = 0; i < n; ++i)
        if (c.height[i] == 20.0f) at20 = i;
    ASSERT_GE(at20, 0);
    EXPECT_NEAR(c.offset[at20], 1.575f, 1e-3);
    EXPECT_NEAR(c.height[n - 1], 38.425f, 1e-3);  // the appended last point
    EXPECT_NEAR(c.offset[n - 1], 1.575f, 1e-3);

    // A species without a built-in table is not capped.
    fake::SetSpecies(rec, 0, "AT ", 100.0f, 20.0f);
    SeedOffsetCurve(&rec, 0, 40.0f);
    ApplyFertiliserResponse(&rec, 0, 40.0f, true);
    EXPECT_NEAR(rec.fert_response_pct[0][0], 0.4f, 1e-6);
}

TEST_F(ResponseTest, ResponseBeyondTheTableEndsTheCurve) {
    // An absolute built-in response at 100 times its effect: 1100 m3 more
    // than the 400 m3 the table reaches, so the curve ends at the
    // application and no point looks past the table.
    sp.site_index = 20.0f;
    sp.velmora_fert = 1;
    sp.fert_response[0].response_type = 1;
    rec.input.fert_status = 1;
    rec.input.num_fert = 1;
    rec.input.fert[0].Fert_Start = 12.8f;
    rec.input.fert[0].fert_end = 30.0f;
    rec.input.fert[0].fert_effect = 10000.0f;
    rec.fert_state[0] = {50.0f, 0.0f};
    SeedOffsetCurve(&rec, 0, 40.0f);
    ApplyFertiliserResponse(&rec, 0, 40.0f, false);
    EXPECT_NEAR(rec.fert_volume_gain[0][0], 1100.0f, 1e-2);
    const int n = rec.fert_offset_count[0];
    ASSERT_GT(n, 0);
    const FertOffsetCurve& c = rec.fert_offset_curve[0];
    for (int i = 0; i < n; ++i) {
        EXPECT_LE(c.height[i] + c.offset[i], 40.0f + 1e-4f) << i;
        EXPECT_TRUE(std::isfinite(c.offset[i]));
    }
    // Points from the application's end on (10 m, 30 years) are cut.
    EXPECT_LT(c.height[n - 1], 10.0f);
    EXPECT_EQ(rec.offsets_applied, 1);
}

}  // namespace
