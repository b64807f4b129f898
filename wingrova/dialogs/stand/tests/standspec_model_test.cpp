#include <gtest/gtest.h>

#include <cmath>

#include "aktext.h"
#include "sample_stand.h"
#include "standspec_model.h"
#include "unaligned.h"

namespace {

TEST(StandSpecRules, CombinedOafWarning) {
    const struct {
        float oaf1, oaf2;
        bool warns;
    } cases[] = {
        {1.10f, 0.95f, true},                                                // r = 181.8
        {0.90f, 1.05f, true},                                                // r = 222.2
        {1.05f, 0.99f, false},                                               // r = 476.2
        {1.50f, 1.00f, true},                                                // r = -1, but OAF1 > 1 and OAF2 >= 1
        {1.00f, 1.00f, false}, {0.90f, 0.80f, false}, {1.02f, 0.90f, true},  // r = 19.6
        {1.20f, 0.70f, true},                                                // r = 55.6
    };
    for (const auto& c : cases) EXPECT_EQ(CombinedOafWarning(c.oaf1, c.oaf2), c.warns) << c.oaf1 << " " << c.oaf2;
}

TEST(StandSpecRules, DelayFollowsTheMethod) {
    EXPECT_FLOAT_EQ(DelayForRegen('N', 0), 2);
    EXPECT_FLOAT_EQ(DelayForRegen('N', 3), 3);
    EXPECT_FLOAT_EQ(DelayForRegen('P', 2), 0);
    EXPECT_FLOAT_EQ(DelayForRegen('P', 3), 3);
    EXPECT_FLOAT_EQ(DelayForRegen('C', 0), 2);
}

class StandSpecModelTest : public dialogs_testing::SampleStand {};

TEST_F(StandSpecModelTest, CaptionsOfTheDensitiesAndThinnings) {
    StandSpecModel m(*rec, true);
    EXPECT_EQ(m.EstCaption(), "1500");
    EXPECT_EQ(m.PctCaption(false), "to         ");
    EXPECT_FLOAT_EQ(rec->input.Trt, 0);
    // Checked with no density: the middle of the limits.
    ASSERT_TRUE(m.PctLimits());
    const std::string pct = m.PctCaption(true);  // before reading Trt
    const float mid = m.pctLow + (m.pctHigh - m.pctLow) * 0.5f;
    EXPECT_FLOAT_EQ(rec->input.Trt, mid);
    EXPECT_EQ(pct, appkit::cfmt("to %1.0f", std::floor(mid + 0.5)));
    // Imperial: per acre.
    StandSpecModel imperial(*rec, false);
    EXPECT_EQ(imperial.EstCaption(), "607");  // 1500 / 2.471 = 607.0
    // CT at the smallest candidate height, by height.
    rec->input.ct_variable = 1;
    m.CtHeights();
    EXPECT_FLOAT_EQ(rec->input.CTHt, 16);
    ASSERT_TRUE(m.CtLimits());
    const std::string ct = m.CtCaption(true);
    EXPECT_EQ(ct, appkit::cfmt("to %1.0f at 16.0m", std::floor(rec->input.CTrt + 0.5)));
    EXPECT_FLOAT_EQ(rec->input.CTrt, m.ctLow + static_cast<int>((m.ctHigh - m.ctLow) / 2));
    rec->input.ct_variable = 0;
    EXPECT_NE(m.CtCaption(true).find(" yrs"), std::string::npos);
}

// Planted Douglas-fir thins at the database's 16, 21 and 26 m. A stored
// thinning height that is one of them stays; any other (a default stand's,
// an older file's) becomes the lowest, 16 m, and the note names both
// heights: 23 x 3.28 = 75.44 ft, 16 x 3.28 = 52.48 ft, said 52.5 as the
// thinning list says it, the stored height apart from that (15.99 m is
// 52.4472 ft, "52.4"; 16.005 m is 52.4964 ft, "52.496", never the "52.5"
// the height used is said as), so that the height used has one spelling
// wherever it is said. A small height is never said "0.0".
TEST_F(StandSpecModelTest, AThinningHeightOffTheDatabaseHeightsBecomesTheLowestAndIsSaid) {
    const std::string is = " is not one of the database's thinning heights; the lowest of them, ";
    const struct {
        float stored;
        bool metric;
        float used;
        std::string note;
    } cases[] = {
        {21, true, 21, ""},
        {16, true, 16, ""},
        {26, true, 26, ""},
        {23, true, 16, "Commercial thinning height of 23.0m" + is + "16.0m, is used."},
        {16.04f, true, 16, "Commercial thinning height of 16.04m" + is + "16.0m, is used."},
        {30, true, 16, "Commercial thinning height of 30.0m" + is + "16.0m, is used."},
        {10, true, 16, "Commercial thinning height of 10.0m" + is + "16.0m, is used."},
        {23, false, 16, "Commercial thinning height of 75.4ft" + is + "52.5ft, is used."},
        {15.99f, false, 16, "Commercial thinning height of 52.4ft" + is + "52.5ft, is used."},
        {16.005f, false, 16, "Commercial thinning height of 52.496ft" + is + "52.5ft, is used."},
        {0.04f, true, 16, "Commercial thinning height of 0.04m" + is + "16.0m, is used."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        rec->input.CTHt = c.stored;
        rec->input.CTrt = 450;
        StandSpecModel m(*rec, c.metric);
        m.CtHeights();
        EXPECT_TRUE(m.CtLimits());
        EXPECT_EQ(rec->input.CTHt, c.used);
        EXPECT_EQ(rec->input.CTrt, 450.0f) << "the thinning's density stays";
        EXPECT_EQ(m.TakeCtHeightNote(), c.note);
        EXPECT_EQ(m.TakeCtHeightNote(), "") << "said once";
    }
}

TEST_F(StandSpecModelTest, NaturalRegenerationSetsTheDelayAndClearsGeneticWorth) {
    Make("FDI", 'P', 20, 1500);
    rec->input.delay = 0;
    rec->input.species[0].gw_flag = 1;
    StandSpecModel m(*rec, true);
    m.RegenChanged('N');
    EXPECT_EQ(rec->input.regen_type, 'N');
    EXPECT_EQ(rec->input.species[0].regen, 'N');
    EXPECT_FLOAT_EQ(rec->input.delay, 2);
    EXPECT_FLOAT_EQ(rec->input.species[0].regen_delay, 2);
    EXPECT_EQ(records::ValueOf(rec->input.species[0].gw_flag), 0);
    m.RegenChanged('P');
    EXPECT_FLOAT_EQ(rec->input.delay, 0);
}

TEST_F(StandSpecModelTest, RepressionCheck) {
    Make("PLI", 'N', 20, 14000);
    SPECIES_DESC& s0 = rec->input.species[0];
    s0.Potential_TopHt = 20;
    s0.Actual_TopHt = 20 * CalcRelativeSI(14000);
    const InRcd was = rec->input;
    StandSpecModel m(*rec, true);
    // Unchanged: accepted.
    EXPECT_EQ(m.RepressionCheck(was), StandSpecModel::Repression::Accept);
    // Denser, potential kept (anchor 100): the actual height follows.
    rec->input.Est = 20000;
    EXPECT_EQ(m.RepressionCheck(was), StandSpecModel::Repression::AskRepressed);
    EXPECT_FLOAT_EQ(s0.Actual_TopHt, 20 * CalcRelativeSI(20000));
    // Back below the repression density: potential restored, asked unrepressed.
    rec->input.Est = 5000;
    EXPECT_EQ(m.RepressionCheck(was), StandSpecModel::Repression::AskNotRepressed);
    EXPECT_FLOAT_EQ(s0.Actual_TopHt, s0.Potential_TopHt);
}

}  // namespace
