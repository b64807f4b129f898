/*
 * Checks that CalcDWB yields the table's factors for each species group, mode and age class, that
 * its refusals leave both outputs untouched, and that DwbSpeciesGroup sorts codes by their
 * prefixes. One fixed stand row serves every call, since the factors depend only on species, age
 * and mode once volume is positive.
 */
#include <gtest/gtest.h>

#include "dwb.h"

namespace {

const float kStems[3] = {100, 80, 60};
const float kBa[3] = {2, 3, 5};
const float kVol[3] = {10, 20, 40};

TEST(DwbTest, FactorsByGroupModeAndAgeClass) {
    struct Case {
        const char* code;
        float age;
        short mode;
        // The expected merchantable factor, written as a product of kept shares: PLI at 79.9 stays
        // in the second class, giving (1-0.015)(1-0.010)(1-0.020).
        float merch;
    } cases[] = {
        {"FDC", 30.0f, 0, 0.99f},                    // coastal, first class, decay
        {"FDC", 100.0f, 1, 0.94f * 0.985f},          // + waste
        {"FDC", 300.0f, 2, 0.85f * 0.985f * 0.95f},  // + breakage, open class
        {"SW ", 80.0f, 0, 0.95f},                    // class bound belongs above
        {"PLI", 79.9f, 2, 0.985f * 0.99f * 0.98f},
        {"DR ", 150.0f, 1, 0.84f * 0.98f},
        {"fdi", 50.0f, 0, 0.98f},  // interior, any case
        {"XX ", 10.0f, 0, 0.99f},  // unknown: interior conifers
    };
    for (const Case& c : cases) {
        float f1 = -1, f2 = -1;
        ASSERT_EQ(CalcDWB(c.code, 6, kStems, kBa, kVol, c.age, 20.0f, c.mode, &f1, &f2), 1) << c.code;
        EXPECT_NEAR(f1, c.merch, 1e-6) << c.code << " " << c.age;
        // The total factor keeps half the merchantable loss, so 0.99 gives 0.995.
        EXPECT_NEAR(f2, 1.0f - 0.5f * (1.0f - c.merch), 1e-6) << c.code;
        EXPECT_GT(f1, 0.0f);
        EXPECT_LE(f2, 1.0f);
        EXPECT_GE(f2, f1);
    }
}

TEST(DwbTest, RefusesWhatItCannotRate) {
    // Both outputs start at 7 so the final checks show that no refused call wrote them.
    float f1 = 7, f2 = 7;
    const float none[3] = {0, 0, 0};
    EXPECT_EQ(CalcDWB("FDC", 0, kStems, kBa, kVol, 0.0f, 20, 0, &f1, &f2), 0);
    // Mode 3 lies above DWB_MODE_DECAY_WASTE_BREAK.
    EXPECT_EQ(CalcDWB("FDC", 0, kStems, kBa, kVol, 50.0f, 20, 3, &f1, &f2), 0);
    EXPECT_EQ(CalcDWB("FDC", 0, kStems, kBa, none, 50.0f, 20, 0, &f1, &f2), 0);
    EXPECT_EQ(CalcDWB(nullptr, 0, kStems, kBa, kVol, 50.0f, 20, 0, &f1, &f2), 0);
    EXPECT_EQ(CalcDWB("FDC", 0, kStems, kBa, kVol, 50.0f, 20, 0, nullptr, &f2), 0);
    EXPECT_EQ(f1, 7);
    EXPECT_EQ(f2, 7);
}

TEST(DwbTest, SpeciesGroups) {
    EXPECT_EQ(DwbSpeciesGroup("HWC"), 0);
    EXPECT_EQ(DwbSpeciesGroup("CWI"), 0);
    EXPECT_EQ(DwbSpeciesGroup("FDI"), 1);
    // HM matches no coastal prefix, so it falls to the interior default.
    EXPECT_EQ(DwbSpeciesGroup("HM "), 1);
    EXPECT_EQ(DwbSpeciesGroup("LW "), 2);
    EXPECT_EQ(DwbSpeciesGroup("AT "), 3);
}

}  // namespace
