// The table formatter's link to the engine, as both yield programs bind it:
// each entry reaches the engine's own flag or call, worked out by hand on
// the fake curves (height si (A - 5) / 50 at total age A).

#include <gtest/gtest.h>

#include <cstring>

#include "custom.h"
#include "fake_libraries.h"
#include "formatter_engine_link.h"
#include "standsim.h"

namespace {

const char* NameOfCurve(int curve) { return curve == 7 ? "curve seven" : nullptr; }
float WellSpaced(Document_Output_Tables*) { return 1.5f; }

class FormatterEngineLinkTest : public ::testing::Test {
protected:
    void TearDown() override { SetCustomEngineLink(CustomEngineLink{}); }

    fake::Database db;
    fake::Install install{&db};
    fake::Record r;
    Document_Output_Tables& rec = r.rec;
};

TEST_F(FormatterEngineLinkTest, FlagsAndTheProgramsOwnAnswersAreBound) {
    LinkFormatterToEngine(&NameOfCurve);
    const CustomEngineLink& link = GetCustomEngineLink();
    EXPECT_EQ(link.metric, &Metric);
    EXPECT_EQ(link.display_ct, &Display_CT);
    EXPECT_EQ(link.table_precision, &Table_Precision);
    ASSERT_NE(link.curve_name, nullptr);
    EXPECT_STREQ(link.curve_name(7), "curve seven");
    EXPECT_EQ(link.curve_name(8), nullptr);
    EXPECT_EQ(link.well_spaced_height, nullptr);

    LinkFormatterToEngine(&NameOfCurve, &WellSpaced);
    ASSERT_NE(GetCustomEngineLink().well_spaced_height, nullptr);
    EXPECT_EQ(GetCustomEngineLink().well_spaced_height(&rec), 1.5f);
}

TEST_F(FormatterEngineLinkTest, AgesAndHeightsComeFromTheFirstSpeciesCurve) {
    // A natural stand, 3 years of delay: stand age 30 is total age 27, five
    // years to breast height leave 22.
    fake::SetSpecies(rec, 0, "SW ", 100.0f, 20.0f, 'N', 3.0f);
    // A second species on a curve 9 years to breast height must not be read
    // for the first species' breast-height age.
    rec.input.num_species = 2;
    fake::SetSpecies(rec, 1, "FDC", 0.0f, 35.0f, 'N', 3.0f);
    rec.input.species[1].curve = 3;
    db.y2bhByCurve[3] = 9.0;
    // Offsets of 0, 1 and 2 m at 0, 10 and 20 m: treated, the species
    // stands 2 m taller at its site index.
    FertOffsetCurve& c = rec.fert_offset_curve[0];
    const float heights[3] = {0.0f, 10.0f, 20.0f}, offsets[3] = {0.0f, 1.0f, 2.0f};
    for (int i = 0; i < 3; ++i) {
        c.height[i] = heights[i];
        c.offset[i] = offsets[i];
    }
    rec.fert_offset_count[0] = 3;
    rec.offsets_applied = 1;

    LinkFormatterToEngine(&NameOfCurve);
    const CustomEngineLink& link = GetCustomEngineLink();
    EXPECT_FLOAT_EQ(link.bh_age(&rec, 30.0f), 22.0f);
    // Breast-height age 50 reaches the site index: 20 m, 22 m treated; the
    // second species its own, 35 m.
    EXPECT_FLOAT_EQ(link.top_height_50(&rec, 0, 0), 20.0f);
    EXPECT_FLOAT_EQ(link.top_height_50(&rec, 0, 1), 22.0f);
    EXPECT_FLOAT_EQ(link.top_height_50(&rec, 1, 0), 35.0f);
}

TEST_F(FormatterEngineLinkTest, EachFactorReadsItsOwnTable) {
    // Three tables, each keeping its own share between 10 and 20 m.
    InRcd& in = rec.input;
    in.vraf = 1;
    in.dwb = 1;
    in.decay = 1;
    auto fill = [&](FactorRow(*table)[FACTOR_ROWS], float after) {
        table[0][0] = FactorRow{10.0f, 100.0f, after};
        table[0][1] = FactorRow{20.0f, 100.0f, after};
    };
    fill(rec.oaf_factors, 90.0f);
    fill(rec.vraf_factors, 80.0f);
    fill(rec.dwb_factors, 70.0f);

    LinkFormatterToEngine(&NameOfCurve);
    const CustomEngineLink& link = GetCustomEngineLink();
    struct Case {
        const char* name;
        float (*factor)(Document_Output_Tables*, char, float);
        float share;
    };
    const Case cases[] = {
        {"operational adjustments", link.oaf_factor, 0.9f},
        {"variable retention", link.vraf_factor, 0.8f},
        {"decay, waste and breakage", link.dwb_factor, 0.7f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.factor, nullptr);
        // By height, 15 m; by age, 42.5 years is 15 m on the curve.
        EXPECT_FLOAT_EQ(k.factor(&rec, 1, 15.0f), k.share);
        EXPECT_FLOAT_EQ(k.factor(&rec, 0, 42.5f), k.share);
        // Above the tables' last height there is no factor; by age, 42.5 m
        // would be a height.
        EXPECT_EQ(k.factor(&rec, 1, 42.5f), -1.0f);
    }
}

}  // namespace
