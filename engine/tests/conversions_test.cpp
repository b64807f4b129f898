// Age, height and site-index conversions on the fake curves
// (height si (A - 5) / 50 at total age A, never above 7 si).

#include <gtest/gtest.h>

#include <cstring>

#include "fake_libraries.h"
#include "standsim.h"

namespace {

class ConversionsTest : public ::testing::Test {
protected:
    fake::Database db;
    fake::Install install{&db};
    fake::Record r;
    Document_Output_Tables& rec = r.rec;
};

TEST_F(ConversionsTest, AgeAndHeightRoundTrip) {
    for (float age : {6.0f, 17.5f, 55.0f, 120.0f, 299.0f}) {
        const float h = ST_calcHeight(&rec, 0, age, 0, 0);
        EXPECT_FLOAT_EQ(h, fake::HeightAt(20.0f, age));
        float back = -1.0f;
        EXPECT_EQ(ST_calcAge(&rec, 0, h, 0, 0, &back), 1);
        EXPECT_NEAR(back, age, 1e-4f);
    }
    // Breast-height age: the curve's own age type passes through.
    EXPECT_FLOAT_EQ(ST_calcHeight(&rec, 0, 50.0f, 1, 0), 20.0f);
    float bh = 0.0f;
    ST_calcAge(&rec, 0, 20.0f, 1, 0, &bh);
    EXPECT_FLOAT_EQ(bh, 50.0f);
}

TEST_F(ConversionsTest, AgeLimitAndFailureCodes) {
    float age = -1.0f;
    // 122 m is reached at 310 years: failure with the age found.
    EXPECT_EQ(ST_calcAge(&rec, 0, 122.0f, 0, 0, &age), 0);
    EXPECT_FLOAT_EQ(age, 310.0f);
    // 150 m is never reached: failure with 300.
    EXPECT_EQ(ST_calcAge(&rec, 0, 150.0f, 0, 0, &age), 0);
    EXPECT_FLOAT_EQ(age, 300.0f);
    // Exactly 300 years is within the limit.
    EXPECT_EQ(ST_calcAge(&rec, 0, fake::HeightAt(20.0f, 300.0f), 0, 0, &age), 1);
    EXPECT_FLOAT_EQ(age, 300.0f);
    // No height: age 0 and success.
    EXPECT_EQ(ST_calcAge(&rec, 0, 0.0f, 0, 0, &age), 1);
    EXPECT_EQ(age, 0.0f);
    EXPECT_EQ(ST_calcAge(&rec, 0, -3.0f, 0, 0, &age), 1);
    EXPECT_EQ(age, 0.0f);
    // Explicit years to breast height.
    EXPECT_EQ(ST_calcAge_Y2BH(&rec, 0, 20.0f, 0, 0, 8.0, &age), 1);
    EXPECT_FLOAT_EQ(age, 58.0f);
    EXPECT_FLOAT_EQ(ST_calcHeight_Y2BH(&rec, 0, 58.0f, 0, 0, 8.0), 20.0f);
    // Heights at ages before breast height are 0, not negative.
    EXPECT_EQ(ST_calcHeight(&rec, 0, 3.0f, 0, 0), 0.0f);
    EXPECT_EQ(ST_calcHeight(&rec, 0, 0.0f, 0, 0), 0.0f);
}

TEST_F(ConversionsTest, SpeciesWithoutCurveGivesZeroWithSuccess) {
    r.sp().curve = static_cast<int16_t>(SPECIES_NO_CURVE);
    float age = -1.0f;
    EXPECT_EQ(ST_calcAge(&rec, 0, 20.0f, 0, 1, &age), 1);
    EXPECT_EQ(age, 0.0f);
    EXPECT_EQ(ST_calcHeight(&rec, 0, 50.0f, 0, 1), 0.0f);
    // A species index outside the list is refused.
    EXPECT_EQ(ST_calcAge(&rec, 9, 20.0f, 0, 0, &age), 0);
    EXPECT_EQ(ST_calcHeight(&rec, -1, 20.0f, 0, 0), 0.0f);
}

TEST_F(ConversionsTest, OffsetsApplyOnlyOnceACurveIsShaped) {
    FertOffsetCurve& c = rec.fert_offset_curve[0];
    const float xs[3] = {0, 10, 20}, ds[3] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        c.height[i] = xs[i];
        c.offset[i] = ds[i];
    }
    rec.fert_offset_count[0] = 3;
    rec.offsets_applied = 0;
    EXPECT_FLOAT_EQ(ST_calcHeight(&rec, 0, 42.5f, 0, 1), 15.0f);
    rec.offsets_applied = 1;
    // Table 15 m stands at 15 + 1.5 m treated; a treated 16.5 m is the
    // table's 15 m.
    EXPECT_FLOAT_EQ(ST_calcHeight(&rec, 0, 42.5f, 0, 1), 16.5f);
    EXPECT_FLOAT_EQ(ST_calcHeight(&rec, 0, 42.5f, 0, 0), 15.0f);
    float age = 0.0f;
    ST_calcAge(&rec, 0, 16.5f, 0, 1, &age);
    EXPECT_NEAR(age, 42.5f, 1e-4f);
    // Above the last point the last segment is extended.
    EXPECT_FLOAT_EQ(ST_calcHeight(&rec, 0, 80.0f, 0, 1), 30.0f + 3.0f);
    ST_calcAge(&rec, 0, 33.0f, 0, 1, &age);
    EXPECT_NEAR(age, 80.0f, 1e-4f);
}

TEST_F(ConversionsTest, StandAgeAndHeightAreCompositionWeighted) {
    InRcd& in = rec.input;
    in.num_species = 2;
    fake::SetSpecies(rec, 0, "SW ", 75.0f, 20.0f, 'P', 2.0f);
    fake::SetSpecies(rec, 1, "PLI", 25.0f, 25.0f, 'P', 2.0f);
    rec.stock_age_shift[0] = 1.0f;
    rec.stock_age_shift[1] = 3.0f;
    // Ages at 10 m: 30 and 25; plus delay, less stock age.
    const float a0 = 30.0f + 2.0f - 1.0f, a1 = 25.0f + 2.0f - 3.0f;
    EXPECT_FLOAT_EQ(ST_calcAge_Stand(&rec, 10.0f, 0, 1, 0), 0.75f * a0 + 0.25f * a1);
    EXPECT_FLOAT_EQ(ST_calcAge_Stand(&rec, 10.0f, 0, 1, 1), 0.75f * (a0 - 2.0f) + 0.25f * (a1 - 2.0f));
    // Stand age 40: species ages 39 and 41.
    EXPECT_FLOAT_EQ(ST_calcHeight_Stand(&rec, 40.0f, 0, 1),
                    0.75f * fake::HeightAt(20.0f, 39.0f) + 0.25f * fake::HeightAt(25.0f, 41.0f));
    rec.input.species[0].comp = 0.0f;
    rec.input.species[1].comp = 0.0f;
    EXPECT_EQ(ST_calcAge_Stand(&rec, 10.0f, 0, 1, 0), 0.0f);
    EXPECT_EQ(ST_calcHeight_Stand(&rec, 40.0f, 0, 1), 0.0f);
}

TEST_F(ConversionsTest, SiteIndexFromHeightAndAge) {
    EXPECT_FLOAT_EQ(ST_calcSI_Fert(&rec, 20.0f, 55.0f, 0), 20.0f);
    EXPECT_FLOAT_EQ(ST_calcSI_Fert(&rec, 30.0f, 50.0f, 1), 30.0f);
}

TEST_F(ConversionsTest, BreastHeightAgeKindsAndTheirInverses) {
    SPECIES_DESC& sp = r.sp();
    sp.regen = 'P';
    sp.regen_delay = 3.0f;
    rec.stock_age_shift[0] = 2.0f;
    // 1: from planting: total = age + 2; 2: stand age: total = age - 3 + 2;
    // 4: total age; each less 5 years to breast height.
    EXPECT_FLOAT_EQ(ST_calcAge_BH(&rec, 20.0f, 30.0f, 1, 0), 27.0f);
    EXPECT_FLOAT_EQ(ST_calcAge_BH(&rec, 20.0f, 30.0f, 2, 0), 24.0f);
    EXPECT_FLOAT_EQ(ST_calcAge_BH(&rec, 20.0f, 30.0f, 4, 0), 25.0f);
    EXPECT_FLOAT_EQ(ST_calcAge_BH(&rec, 20.0f, 30.0f, 0, 0), 30.0f);
    // 3: years since 4 m (15 years at si 20: stand age 15 + 3 - 2 = 16).
    EXPECT_FLOAT_EQ(GetLowPCTAge(&rec), 16.0f);
    EXPECT_FLOAT_EQ(ST_calcAge_BH(&rec, 20.0f, 7.0f, 3, 0), (16.0f - 3.0f + 2.0f - 5.0f) + 7.0f);
    // At another site index the pre-commercial age follows it (4 m at 10
    // years at si 40), and the species keeps its own site index.
    EXPECT_FLOAT_EQ(ST_calcAge_BH(&rec, 40.0f, 7.0f, 3, 0), (10.0f + 3.0f - 2.0f - 3.0f + 2.0f - 5.0f) + 7.0f);
    EXPECT_FLOAT_EQ(+sp.site_index, 20.0f);
    for (short kind : {0, 1, 2, 3, 4}) {
        const float bh = ST_calcAge_BH(&rec, 20.0f, 33.0f, kind, 0);
        EXPECT_FLOAT_EQ(ST_calcBH_Age(&rec, 20.0f, bh, kind, 0), 33.0f) << kind;
    }
}

TEST_F(ConversionsTest, StockingAgeIsTheAgeAtThePlantingStockHeight) {
    rec.input.num_species = 2;
    fake::SetSpecies(rec, 1, "FDC", 50.0f, 25.0f);
    r.sp(0).stock_height = 0.2f;
    r.sp(1).stock_height = 0.3f;
    UpdateStockingAge(&rec);
    EXPECT_FLOAT_EQ(rec.stock_age_shift[0], 0.5f + 5.0f);
    EXPECT_FLOAT_EQ(rec.stock_age_shift[1], 0.6f + 5.0f);
}

TEST_F(ConversionsTest, AgeTypeNames) {
    char buf[32];
    std::strcpy(buf, "unchanged");
    EXPECT_EQ(GetAgeTypeName(3, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "unchanged");
    EXPECT_EQ(GetAgeTypeName(1, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "GROVA Age");
    EXPECT_EQ(GetAgeTypeName(2, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "BH Age");
    EXPECT_EQ(GetAgeTypeName(4, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "Stand Age");
    EXPECT_EQ(GetAgeTypeName(8, buf, 6), 1);
    EXPECT_STREQ(buf, "Total");  // at most bufLen - 1 characters
    std::strcpy(buf, "unchanged");
    EXPECT_EQ(GetAgeTypeName(8, buf, 0), 1);
    EXPECT_STREQ(buf, "unchanged");
}

}  // namespace
