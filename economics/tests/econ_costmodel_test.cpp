// The regional cost models against hand-computed figures and the published
// examples, with the guarded inputs.

#include "economics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Sets the composition globals for one test and clears them afterwards.
class Composition : public ::testing::Test {
protected:
    // Calling set with an empty list zeroes every row of ECON_species_comp and sets ECON_numspec
    // to 0, so no composition from one test reaches the next.
    void TearDown() override { set({}); }

    struct Row {
        const char* code;
        float comp;
    };
    // Rows are written in list order from index 0, and the count becomes the list length. Nothing
    // checks that length against the 8 rows of ECON_species_comp, so a list must hold at most 8
    // entries.
    static void set(std::initializer_list<Row> rows) {
        // Clearing first removes rows left by an earlier call. A code shorter than 5 characters
        // then keeps zero bytes after it, and rows past the new count read as empty.
        std::memset(ECON_species_comp, 0, sizeof ECON_species_comp);
        int n = 0;
        for (const Row& r : rows) {
            // strnlen caps the copy at the 5-byte field, so a 5-character code fills it with no
            // terminator, as the header allows. For example, "PLI" copies 3 bytes and leaves bytes
            // 3 and 4 zero from the memset.
            std::memcpy(ECON_species_comp[n].code, r.code, strnlen(r.code, sizeof ECON_species_comp[n].code));
            ECON_species_comp[n].comp = r.comp;
            ++n;
        }
        ECON_numspec = n;
    }
};

// Coefficients as the caller builds them: column 0 the truck constant,
// columns 1..5 the default coefficients.
ECON_t2t_coefs coefsWith(float ground, float cable, float heli = 70, float horse = 26.5f, float constant = 50) {
    // Value-initialised, although the loop below writes all 6 columns of all 5 rows.
    ECON_t2t_coefs c{};
    // Intercepts are placed in the order ground, cable, helicopter, horse, constant, which matches
    // the ECON_HARVEST_ values 0..4.
    const float intercept[5] = {ground, cable, heli, horse, constant};
    for (int m = 0; m < 5; ++m) {
        c.coefs[m][0] = intercept[m];
        // Column k+1 takes default column k, as the header says callers build the record. Rows
        // 2..4 of the defaults are zero, so the whole-cost methods carry only their intercept.
        for (int k = 0; k < 5; ++k) c.coefs[m][k + 1] = ECON_def_t2t_coefs[m][k];
    }
    return c;
}

// Locations outside the table still give a value: region 12 off highway gives 0.54 and region -1
// on highway gives 0.12, the same values that ordinary locations give.
TEST(EconHaulConstants, InteriorConstantAndCoastalTow) {
    struct Case {
        short region, district, on_highway;
        float expected;
    };
    const Case interior[] = {
        {1, 0, 1, -0.13f}, {1, 6, 1, -0.13f}, {3, 2, 1, -0.48f}, {3, 7, 1, -0.48f}, {3, 0, 1, 0.12f}, {3, 1, 1, 0.12f},
        {3, 3, 1, 0.12f},  {0, 0, 1, 0.12f},  {5, 4, 1, 0.12f},  {0, 2, 0, 1.36f},  {1, 2, 0, 1.13f}, {2, 2, 0, 1.26f},
        {3, 2, 0, 0.54f},  {5, 0, 0, 0.54f},  {12, 3, 0, 0.54f}, {-1, 0, 1, 0.12f},
    };
    for (const auto& c : interior)
        EXPECT_EQ(ECON_InteriorHaulConst(c.region, c.district, c.on_highway), c.expected)
            << c.region << "/" << c.district << " highway " << c.on_highway;

    // Region 5 has a tow cost for each of districts 0..8. District 6 of region 4 is the one
    // location outside region 5 that has a tow (9.19); every other interior location, district 9
    // of region 5 and a negative district give 0.
    const float region5[9] = {1.98f, 1.4f, 0.69f, 7.35f, 1.06f, 2.74f, 10.24f, 0.75f, 1.26f};
    for (short d = 0; d < 9; ++d) EXPECT_EQ(ECON_CoastalHaulTow(5, d), region5[d]) << d;
    struct Tow {
        short region, district;
        float expected;
    };
    const Tow tows[] = {{4, 6, 9.19f}, {4, 5, 0}, {5, 9, 0}, {5, -1, 0}, {0, 0, 0}, {9, 9, 0}};
    for (const auto& t : tows)
        EXPECT_EQ(ECON_CoastalHaulTow(t.region, t.district), t.expected) << t.region << "/" << t.district;
}

// For methods 0 and 1 the expected intercept depends on the location and the zone index, which is
// the position in the header's zone list. Methods 2, 3 and 4 give fixed costs of 70, 26.5 and 50.
// Methods 9 and -1 give 50, the same as method 4.
TEST(EconTruckConstant, TableOfLocationsZonesAndMethods) {
    struct Case {
        short region, district, zone, method;
        float expected;
    };
    const Case cases[] = {
        // Ground skidding.
        {0, 0, 2, 0, 17.2f},
        {0, 0, 11, 0, 14.73f},
        {0, 0, 0, 0, 15.9f},
        {1, 3, 5, 0, 18.45f},
        {1, 3, 13, 0, 15.38f},
        {3, 0, 6, 0, 18.08f},
        {3, 1, 7, 0, 16.14f},
        {3, 3, 12, 0, 15.0f},
        {3, 2, 9, 0, 16.2f},
        {3, 7, 2, 0, 15.9f},
        {3, 5, 4, 0, 14.6f},
        {4, 0, 11, 0, 13.13f},
        {4, 6, 6, 0, 17.38f},
        {2, 0, 7, 0, 18.31f},
        {5, 0, 4, 0, 17.17f},
        {8, 0, 11, 0, 16.0f},
        // Overhead cable yarding.
        {1, 0, 4, 1, 29.71f},
        {1, 0, 8, 1, 29.71f},
        {1, 0, 12, 1, 25.73f},
        {2, 0, 5, 1, 32.52f},
        {2, 0, 9, 1, 33.76f},
        {3, 2, 4, 1, 32.96f},
        {3, 2, 5, 1, 16.98f},
        {3, 6, 6, 1, 18.46f},
        {3, 7, 9, 1, 16.52f},
        {3, 4, 0, 1, 15.38f},
        {3, 0, 5, 1, 30.29f},
        {3, 3, 9, 1, 31.53f},
        {4, 0, 6, 1, 33.12f},
        {4, 0, 2, 1, 29.79f},
        {0, 0, 8, 1, 31.08f},
        {5, 4, 6, 1, 30.43f},
        {5, 4, 11, 1, 27.1f},
        // Whole-cost methods.
        {0, 0, 4, 2, 70.0f},
        {5, 8, 4, 3, 26.5f},
        {2, 2, 5, 4, 50.0f},
        {2, 2, 5, 9, 50.0f},
        {2, 2, 5, -1, 50.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ECON_GetTruckConstant(c.region, c.district, c.zone, c.method), c.expected)
            << "region " << c.region << " district " << c.district << " zone " << c.zone << " method " << c.method;
}

TEST(EconPctAndPlanting, PctCases) {
    struct Case {
        const char* name;
        short region, district;
        float equation, slope, stems;
        short coastal, thin;
        float old_cost, expected;
    };
    // The worked lines show the factor 1.1 is applied before rounding: 429.341 becomes 429 and
    // 451.667 becomes 452. Under the power equation, slope 0 and slope 1 both give 342, and
    // negative stems give 0. When thin is 0 the result is 0 even with a user value.
    const Case cases[] = {
        // (238.41 + 115.4 + 36.5) x 1.1 = 429.341
        {"linear interior", 0, 0, 0, 10, 1000, 0, 1, 0, 429},
        // (291.33 + 0 + 0) x 1.1 = 320.463
        {"linear coastal", 5, 0, 0, 0, 0, 1, 1, 0, 320},
        // 18.19 x 1 x 1000^0.411 x 1.1 = 342.2
        {"power coastal", 5, 0, 1, 0, 1000, 1, 1, 0, 342},
        {"power slope 0 reads as 1", 5, 0, 1, 1, 1000, 1, 1, 0, 342},
        // 15.73 x 50^0.0353 x 2000^0.411 x 1.1 = 451.667
        {"power interior", 1, 0, 1, 50, 2000, 0, 1, 0, 452},
        {"no thinning beats the user value", 0, 0, 3, 10, 1000, 0, 0, 777, 0},
        {"user value unrounded", 0, 0, 2.5f, 10, 1000, 0, 1, 123.456f, 123.456f},
        {"thinned by the regime", 1, 1, 0, 10, 1000, 0, 2, 0, 1500},
        {"regional default", 5, 3, 2, 10, 1000, 1, 1, 0, 1900},
        {"region outside the tables", 12, 3, 2, 10, 1000, 0, 1, 0, 0},
        {"district outside the tables", 2, -1, 2, 10, 1000, 0, 2, 0, 0},
        {"unused district", 0, 7, 2, 10, 1000, 0, 1, 0, 0},
        {"power with negative stems", 1, 0, 1, 10, -50, 0, 1, 0, 0},
    };
    // EXPECT_FLOAT_EQ allows only a few ULPs, so the rounded cases must come back as whole dollars
    // and 123.456 must come back unrounded.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(
            ECON_CalculatePCT(c.region, c.district, c.equation, c.slope, c.stems, c.coastal, c.thin, c.old_cost),
            c.expected)
            << c.name;
}

// Method 0 trace: 32.5 + 383.52 + 24.83 = 440.85, and 440.85 × 1.1 = 484.935. Methods 1 and 7 both
// return table values. Region 10 and district 10 are one past the tables and give 0.
TEST(EconPctAndPlanting, PlantingCases) {
    // (32.5 + 0.3196 x 1200 + 2.483 x 10) x 1.1 = 484.935
    EXPECT_NEAR(ECON_CalculatePlant(0, 0, 0, 1200, 10, 0), 484.935, 1e-3);
    EXPECT_EQ(ECON_CalculatePlant(0, 0, 2, 1200, 10, 612.5f), 612.5f);
    EXPECT_EQ(ECON_CalculatePlant(5, 3, 1, 1200, 10, 0), 1345.0f);
    EXPECT_EQ(ECON_CalculatePlant(4, 6, 7, 1200, 10, 0), 980.0f);
    EXPECT_EQ(ECON_CalculatePlant(10, 0, 1, 1200, 10, 0), 0.0f);
    EXPECT_EQ(ECON_CalculatePlant(0, 10, 1, 1200, 10, 0), 0.0f);
}

using EconTruckCost = Composition;

TEST_F(EconTruckCost, GroundCableAndWholeCostMethods) {
    // The helicopter intercept is set to 4 to show that the floor of 5 applied to ground skidding
    // is not applied to the whole-cost methods.
    const ECON_t2t_coefs c = coefsWith(17.04f, 27.1f, 4.0f);
    struct Case {
        const char* name;
        short harvest;
        float slope, dist, totvol, treevol, expected;
    };
    // The ground terms follow from the traces. Slope 10 adds 0.615. A total volume of 300
    // subtracts 1.428. Below 0.3 m3 a tree adds 7.07 - 23.43 × volume, and below 0.2 m3 it also
    // adds 2.61 - 13.063 × volume. In the support-centre case only the 50 km past 100 count (0.01
    // × 1.82 × 50).
    const Case cases[] = {
        // 17.04 + 0.615 - 1.428 + 7.07 - 3.5145 + (2.61 - 1.95945)
        {"published ground skidding", 0, 10, 0, 300, 0.15f, 20.433f},
        // 17.04 + 1.23 - 0.476 + 0.01 x 1.82 x 50, large trees
        {"support centre beyond 100 km", 0, 20, 150, 100, 0.5f, 18.704f},
        // exactly 0.3 m3 is not a small tree: 17.04 + 0.615 - 1.428
        {"tree volume 0.3 is large", 0, 10, 0, 300, 0.3f, 16.227f},
        // 0.2 m3 is small (under 0.3) but gets no addition (not under 0.2)
        {"tree volume 0.2 no addition", 0, 10, 0, 300, 0.2f, 16.227f + 7.07f - 23.43f * 0.2f},
        {"ground floor of 5", 0, 0, 0, 20000, 1.0f, 5},
        // 27.1 + 3.948 - 3.268 - 2.92 + 1.09 x 0.25 (no composition)
        {"cable", 1, 30, 0, 400, 0.5f, 25.1325f},
        {"helicopter below 5 returned as is", 2, 80, 300, 10, 0.05f, 4.0f},
        {"horse", 3, 80, 300, 10, 0.05f, 26.5f},
        {"constant", 4, 80, 300, 10, 0.05f, 50.0f},
        {"method outside the table costs as constant", 7, 80, 300, 10, 0.05f, 50.0f},
        {"negative method costs as constant", -2, 80, 300, 10, 0.05f, 50.0f},
    };
    // The tolerance of 1e-3 allows for float rounding in sums of up to six terms.
    for (const auto& k : cases)
        EXPECT_NEAR(ECON_CalculateTruckCost(&c, k.harvest, k.slope, k.dist, k.totvol, k.treevol, 0), k.expected, 1e-3)
            << k.name;
    // A null coefficient record gives 0 instead of being read.
    EXPECT_EQ(ECON_CalculateTruckCost(nullptr, 0, 10, 0, 300, 0.15f, 0), 0.0f);

    // Coefficients inside a packed stand record may lie at an odd address.
    alignas(4) unsigned char record[sizeof c + 3];
    // Copying to offset 3 of a 4-aligned buffer puts the record at an odd address, as it may sit
    // inside a packed stand record. Both functions are then expected to give the same results as
    // with the aligned copy.
    std::memcpy(record + 3, &c, sizeof c);
    const auto* shifted = reinterpret_cast<const ECON_t2t_coefs*>(record + 3);
    EXPECT_NEAR(ECON_CalculateTruckCost(shifted, 0, 10, 0, 300, 0.15f, 0), 20.433f, 1e-3);
    // The helicopter method with cost_inc 0 returns its intercept of 4 unchanged.
    EXPECT_NEAR(ECON_CalcT2TCT(shifted, 2, 10, 0, 60, 400, 30, 0, 100, 0), 4.0f, 1e-6);
}

// For cable yarding, 5.42 is added per unit share of rows whose code starts with upper-case "PL".
// For example, PLI at 60 adds 0.6 × 5.42 = 3.252.
TEST_F(EconTruckCost, CableAddsForLodgepolePineOnly) {
    const ECON_t2t_coefs c = coefsWith(17.04f, 27.1f);
    const float bare = 25.1325f;
    set({{"PLI", 60}, {"SW", 40}});
    EXPECT_NEAR(ECON_CalculateTruckCost(&c, 1, 30, 0, 400, 0.5f, 0), bare + 0.6f * 5.42f, 1e-3);
    // Case-sensitive, two characters.
    set({{"pli", 60}, {"SW", 40}});
    EXPECT_NEAR(ECON_CalculateTruckCost(&c, 1, 30, 0, 400, 0.5f, 0), bare, 1e-3);
    set({{"PL", 30}, {"PLC", 20}, {"P", 50}});
    // PL at 30 and PLC at 20 count, but P at 50 does not, so 0.5 × 5.42 is added.
    EXPECT_NEAR(ECON_CalculateTruckCost(&c, 1, 30, 0, 400, 0.5f, 0), bare + 0.5f * 5.42f, 1e-3);
    // Ground skidding ignores the composition.
    EXPECT_NEAR(ECON_CalculateTruckCost(&c, 0, 10, 0, 300, 0.15f, 0), 20.433f, 1e-3);
    // Rows past the count are not read; a count past 8 reads 8 rows.
    set({{"PLI", 100}});
    // With a count of 0 the PLI row is present but not read. A count of 1000 is read as 8, which
    // includes row 0 and adds the full 5.42. A count of -4 is read as 0.
    ECON_numspec = 0;
    EXPECT_NEAR(ECON_CalculateTruckCost(&c, 1, 30, 0, 400, 0.5f, 0), bare, 1e-3);
    ECON_numspec = 1000;
    EXPECT_NEAR(ECON_CalculateTruckCost(&c, 1, 30, 0, 400, 0.5f, 0), bare + 5.42f, 1e-3);
    ECON_numspec = -4;
    EXPECT_NEAR(ECON_CalculateTruckCost(&c, 1, 30, 0, 400, 0.5f, 0), bare, 1e-3);
}

using EconHaulCost = Composition;

TEST_F(EconHaulCost, CoastalAndInteriorCases) {
    struct Case {
        const char* name;
        int method;
        float distance, tb;
        int towbarge, highway;
        float constant, time, expected;
    };
    // Coastal: 0.121 × 100 + 3.406 = 15.506, with distance capped at 180. Interior: 2.02 per hour
    // on highway and 1.38 per hour off highway, capped at 24.5 h. With no distance or time the
    // constant is dropped too, and only the tow or barge cost remains. The floors of 0.14 and 0.29
    // apply only for a positive time, so time -0.1 gives -1 - 0.202.
    const Case cases[] = {
        {"coastal 100 km", 0, 100, 2, 0, 0, 0, 0, 15.506f},
        {"coastal capped at 180 km", 0, 250, 2, 0, 0, 0, 0, 0.121f * 180 + 3.406f},
        {"coastal no distance", 0, 0, 2, 0, 0, 0, 0, 0},
        {"coastal no distance with towing", 0, 0, 2, 1, 0, 0, 0, 2},
        {"coastal with towing", 0, 100, 2, 1, 0, 0, 0, 17.506f},
        {"interior no time", 1, 0, 3, 0, 1, 0.12f, 0, 0},
        {"interior no time with towing", 1, 0, 3, 1, 1, 0.12f, 0, 3},
        {"interior on highway", 1, 0, 0, 0, 1, 0.12f, 3, 0.12f + 6.06f},
        {"interior off highway", 1, 0, 0, 0, 0, 1.36f, 3, 1.36f + 4.14f},
        {"interior off highway capped at 24.5 h", 1, 0, 0, 0, 0, 1.36f, 30, 1.36f + 1.38f * 24.5f},
        {"interior floor on highway", 1, 0, 0, 0, 1, -0.48f, 0.1f, 0.14f},
        {"interior floor off highway", 1, 0, 0, 0, 0, -1, 0.1f, 0.29f},
        {"floor only for a positive time", 1, 0, 0, 0, 1, -1, -0.1f, -1 - 0.202f},
        {"no such method", 2, 100, 5, 1, 1, 1, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ECON_CalculateHaulCost(c.method, c.distance, c.tb, c.towbarge, c.highway, c.constant, c.time),
                    c.expected, 1e-4)
            << c.name;
}

TEST_F(EconHaulCost, InteriorSpeciesAdjustments) {
    // Only cedar, on highway: 0.0202 - 1.01 is raised to 0.14.
    set({{"CWI", 100}});
    // With CWI at 100 and 0.01 h: 0.0202 - 1.01 = -0.9898, which is raised to the on-highway floor
    // of 0.14.
    EXPECT_NEAR(ECON_CalculateHaulCost(1, 0, 0, 0, 1, 0, 0.01f), 0.14, 1e-6);

    set({{"CWC", 30}, {"HWI", 20}, {"LW", 10}, {"PLI", 15}, {"PW", 5}, {"SW", 20}});
    // 0.12 + 6.06 - 0.303 + 0.448 + 0.123 - 0.048 - 0.0875 - 0.178
    EXPECT_NEAR(ECON_CalculateHaulCost(1, 0, 0, 0, 1, 0.12f, 3), 6.1345, 1e-4);
    // 1.36 + 33.81 + 0.666 + 0.224 - 0.092 (LW, PL and PW have no off-highway term)
    EXPECT_NEAR(ECON_CalculateHaulCost(1, 0, 0, 0, 0, 1.36f, 30), 35.968, 1e-4);

    struct Case {
        const char* code;
        double onHighway;
        double offHighway;
    };
    // Matching is by exact code, not prefix, and is case-sensitive: CW, CWX, HW, PY, SX, sw, FDI
    // and BL carry no adjustment, while HM and HMB share one coefficient.
    const Case codes[] = {
        {"CWC", -1.01, 2.22}, {"CWI", -1.01, 2.22}, {"CW", 0, 0},         {"CWX", 0, 0},        {"HM", 2.24, 1.12},
        {"HMB", 2.24, 1.12},  {"HWC", 2.24, 1.12},  {"HW", 0, 0},         {"LW", 1.23, 0},      {"PLC", -0.32, 0},
        {"PW", -1.75, 0},     {"PY", 0, 0},         {"SW", -0.89, -0.46}, {"SX", 0, 0},         {"SE", -0.89, -0.46},
        {"SS", -0.89, -0.46}, {"DR", -0.89, -0.46}, {"AT", -0.89, -0.46}, {"EP", -0.89, -0.46}, {"sw", 0, 0},
        {"FDI", 0, 0},        {"BL", 0, 0},
    };
    for (const auto& c : codes) {
        set({{c.code, 100}});
        EXPECT_NEAR(ECON_CalculateHaulCost(1, 0, 0, 0, 1, 5, 1), 5 + 2.02 + c.onHighway, 1e-5) << c.code;
        EXPECT_NEAR(ECON_CalculateHaulCost(1, 0, 0, 0, 0, 5, 1), 5 + 1.38 + c.offHighway, 1e-5) << c.code;
    }

    // No species adjustment without composition rows.
    set({{"CWC", 100}});
    ECON_numspec = 0;
    // With the count at 0, the CWC row is ignored: 5 + 2.02 = 7.02.
    EXPECT_NEAR(ECON_CalculateHaulCost(1, 0, 0, 0, 1, 5, 1), 7.02, 1e-5);
    // The coastal equation never looks at the species.
    ECON_numspec = 1;
    EXPECT_NEAR(ECON_CalculateHaulCost(0, 100, 0, 0, 1, 5, 1), 15.506, 1e-4);
}

TEST(EconMilling, Cases) {
    struct Case {
        const char* name;
        int method;
        float lrf, cap, add;
        int add_check;
        float constant, expected;
    };
    // Defaults: capital 8.85, milling_const 2234.31, milling_exp -0.5199.
    const Case cases[] = {
        // (422.66 - 410.42 + 136.72) x 1.14 + 8.85
        {"quadratic", 0, 200, 8.85f, 75, 0, 150, 178.664f},
        // 2234.31 x 200^-0.5199 = 142.180; x 1.14 + 8.85
        {"exponential", 1, 200, 8.85f, 75, 0, 150, 170.935f},
        {"exponential with coastal additive", 1, 200, 8.85f, 75, 1, 150, 245.935f},
        // recovery capped at 300: 2234.31 x 300^-0.5199 = 115.156; x 1.14 + 8.85
        {"recovery 400 reads as 300", 1, 400, 8.85f, 75, 0, 150, 140.128f},
        {"recovery 300", 1, 300, 8.85f, 75, 0, 150, 140.128f},
        {"exponential without recovery", 1, 0, 8.85f, 75, 0, 150, 8.85f},
        {"exponential with negative recovery", 1, -20, 8.85f, 75, 1, 150, 83.85f},
        // 422.66 x 1.14 + 100 = 581.83, capped
        {"capped at 500", 0, 0, 100, 75, 0, 150, 500},
        {"constant cost", 2, 200, 8.85f, 75, 1, 150, 150},
        {"constant cost capped", 2, 200, 8.85f, 75, 1, 650, 500},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ECON_CalcMill(c.method, c.lrf, c.cap, 2234.31f, -0.5199f, c.add_check, c.add, c.constant),
                    c.expected, 2e-3)
            << c.name;
}

using EconThinningCost = Composition;

TEST_F(EconThinningCost, TreeToTruckOfAThinning) {
    // Tree volume is removed volume over stems: 60/400 = 0.15. The volume term uses the removed 60
    // m3, so it is -0.2856 instead of -1.428 at 300 m3.
    const ECON_t2t_coefs c = coefsWith(17.04f, 27.1f);
    // 60 m3 from 400 stems: 0.15 m3 a tree, the published ground case but
    // with 60 m3: 17.04 + 0.615 - 0.2856 + 7.07 - 3.5145 + 0.65055
    const double base = 21.57545;
    EXPECT_NEAR(ECON_CalcT2TCT(&c, 0, 10, 0, 60, 400, 30, 0, 100, 0), base, 1e-3);
    // Growth is (1 + cost_inc) raised to age - aby: 30 - 10 = 20 years, giving 1.02^20, and
    // inc_duration 5 cuts this to 1.02^5.
    EXPECT_NEAR(ECON_CalcT2TCT(&c, 0, 10, 0, 60, 400, 30, 10, 100, 0.02f), base * std::pow(1.02f, 20.0), 2e-3);
    // The growth stops after inc_duration years.
    EXPECT_NEAR(ECON_CalcT2TCT(&c, 0, 10, 0, 60, 400, 30, 10, 5, 0.02f), base * std::pow(1.02f, 5.0), 2e-3);
    // No stems: no tree volume, so a small tree of 0 m3: +7.07 and +2.61.
    EXPECT_NEAR(ECON_CalcT2TCT(&c, 0, 10, 0, 60, 0, 30, 0, 100, 0), 17.04 + 0.615 - 0.2856 + 7.07 + 2.61, 1e-3);
}

TEST(EconThinningAdjust, Cases) {
    struct Case {
        const char* name;
        float t2t, vol, stems, totvol;
        short type;
        float constant, volrem, vpt, mult, expected;
    };
    // Types 1 and 2 return t2t × (multiplier - 1), so 20 × 0.25 = 5. Type 0 computes constant -
    // volrem × removed/standing + vpt/(removed/stems): 4 - 0.4 + 2 = 5.6. Without removal or stems
    // it gives 0. Without standing volume the share term is dropped, giving 4 + 2 = 6.
    const Case cases[] = {
        {"multiplier", 20, 60, 400, 300, 1, 0, 0, 0, 1.25f, 5},
        {"multiplier ignores volumes", 20, 0, 0, 0, 2, 0, 0, 0, 1.5f, 10},
        // 4 - 2 x 60/300 + 0.3/(60/400)
        {"equation", 20, 60, 400, 300, 0, 4, 2, 0.3f, 0, 5.6f},
        {"equation without removal", 20, 0, 400, 300, 0, 4, 2, 0.3f, 0, 0},
        {"equation without stems", 20, 60, 0, 300, 0, 4, 2, 0.3f, 0, 0},
        {"equation without standing volume", 20, 60, 400, 0, 0, 4, 2, 0.3f, 0, 6},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ECON_CalcCTAdjust(c.t2t, c.vol, c.stems, c.totvol, c.type, c.constant, c.volrem, c.vpt, c.mult),
                    c.expected, 1e-4)
            << c.name;
}

TEST(EconPruning, CostAndLabourCases) {
    // 400 trees/ha at 20 trees/h and $30/h, plus $100 fixed.
    EXPECT_FLOAT_EQ(ECON_CalculatePruneCost(2, 100, 400, 20, 30, 0, 9), 700.0f);
    EXPECT_FLOAT_EQ(ECON_CalculatePruneCost(2, 100, 400, 20, 30, 1, 9), 1308.0f);
    EXPECT_FLOAT_EQ(ECON_CalculatePruneCost(2, 100, 400, 20, 30, 2, 9), 9.0f);
    // Region 7 lies inside the 10-entry table, but only the first six entries are set, so it reads
    // 0. Region -1 fails the bounds check in byRegion and also gives 0.
    EXPECT_FLOAT_EQ(ECON_CalculatePruneCost(7, 100, 400, 20, 30, 1, 9), 0.0f);
    EXPECT_FLOAT_EQ(ECON_CalculatePruneCost(-1, 100, 400, 20, 30, 1, 9), 0.0f);
    // No pruning rate: the value held stands.
    EXPECT_FLOAT_EQ(ECON_CalculatePruneCost(2, 100, 400, 0, 30, 0, 9), 9.0f);

    // 400 trees/ha at 20 trees/h over 8 h days: 2.5 person-days/ha.
    EXPECT_FLOAT_EQ(ECON_CalculatePruneLR(0, 400, 20, 8, 0, 3), 2.5f);
    EXPECT_FLOAT_EQ(ECON_CalculatePruneLR(5, 400, 20, 8, 1, 3), 8.25f);
    EXPECT_FLOAT_EQ(ECON_CalculatePruneLR(6, 400, 20, 8, 1, 3), 0.0f);
    EXPECT_FLOAT_EQ(ECON_CalculatePruneLR(20, 400, 20, 8, 1, 3), 0.0f);
    EXPECT_FLOAT_EQ(ECON_CalculatePruneLR(0, 400, 20, 8, 2, 3), 3.0f);
    EXPECT_FLOAT_EQ(ECON_CalculatePruneLR(0, 400, 20, 0, 0, 3), 3.0f);
    EXPECT_FLOAT_EQ(ECON_CalculatePruneLR(0, 400, 0, 8, 0, 3), 3.0f);
}

}  // namespace
