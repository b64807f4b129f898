// The exported names, record layouts and default tables of the economics
// library, checked against the published figures.

#include "economics.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Taken during static initialisation, before any test writes the globals.
const bool kGlobalsZeroAtLoad = [] {
    // The count is checked first; then every byte of the composition array is scanned, so any
    // nonzero code character, percent bit or padding byte makes the result false.
    if (ECON_numspec != 0) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(ECON_species_comp);
    for (size_t i = 0; i < sizeof ECON_species_comp; ++i)
        if (bytes[i] != 0) return false;
    return true;
}();

// Each size is rows times row width, such as 20 × 30 = 600. A 9-byte composition row only fits if
// the percent float follows the code field with no padding.
static_assert(sizeof ECON_species_comp == 72, "8 packed rows of 9 bytes");
static_assert(sizeof ECON_def_lumberprices == 600, "20 rows of 30 bytes");
static_assert(sizeof ECON_def_logprices == 720, "20 rows of 36 bytes");
static_assert(sizeof ECON_def_bgcz == 400, "int32 [10][10]");
static_assert(sizeof ECON_def_t2t_coefs == 100, "float [5][5]");
// ECON_t2t_coefs has rows six floats wide, so its second row starts at 6 × 4 = 24 bytes. The
// default table is float [5][5], 100 bytes.
static_assert(offsetof(ECON_t2t_coefs, coefs[1][0]) == 24, "rows of 6 floats");

TEST(EconExports, EveryNameIsExportedUnmangled) {
    const char* const names[] = {
        "ECON_CalculateNPV",
        "ECON_CalculateSV",
        "ECON_CalculateHarvestRevenue",
        "ECON_CalculateCommercialThinningHarvestCosts",
        "ECON_CalculateTotalHarvestCosts",
        "ECON_InteriorHaulConst",
        "ECON_GetTruckConstant",
        "ECON_CoastalHaulTow",
        "ECON_CalculatePCT",
        "ECON_CalculatePlant",
        "ECON_CalculateTruckCost",
        "ECON_CalculateHaulCost",
        "ECON_CalcMill",
        "ECON_CalcT2TCT",
        "ECON_CalcCTAdjust",
        "ECON_CalculatePruneCost",
        "ECON_CalculatePruneLR",
        "ECON_def_other_cost",
        "ECON_def_devel_cost",
        "ECON_def_prep_cost",
        "ECON_def_rep_pct_cost",
        "ECON_def_fert_costs",
        "ECON_def_pct_cost",
        "ECON_def_plant_cost",
        "ECON_def_man_brush_cost",
        "ECON_def_chem_brush_cost",
        "ECON_def_chema_brush_cost",
        "ECON_def_bgcz",
        "ECON_def_survey_costs",
        "ECON_def_t2t_coefs",
        "ECON_def_pruning_cost",
        "ECON_def_pruning_lr",
        "ECON_def_pruning_hr",
        "ECON_def_lumberprices",
        "ECON_def_logprices",
        "ECON_def_lumberincrease",
        "ECON_def_logincrease",
        "ECON_numspec",
        "ECON_species_comp",
    };
    // dlopen with a null path gives a handle to the running program and the libraries loaded with
    // it. dlsym then finds a name only if it is exported under its plain C spelling.
    void* self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr);
    // EXPECT rather than ASSERT, so one run reports every missing name, each streamed into its
    // failure message.
    for (const char* name : names) EXPECT_NE(dlsym(self, name), nullptr) << name;
    // Helpers stay inside the library.
    EXPECT_EQ(dlsym(self, "regional"), nullptr);
    dlclose(self);
}

// Reads the value captured at load rather than the globals now, because other tests in this binary
// may already have written them.
TEST(EconExports, CompositionGlobalsAreZeroAtLoad) { EXPECT_TRUE(kGlobalsZeroAtLoad); }

// The row is filled through its members and copied out as raw bytes. A float is then read from
// offset 5, which passes only if comp sits straight after a five-byte code. memcpy avoids an
// unaligned float read.
TEST(EconExports, CompositionRowKeepsItsPercentAtByteFive) {
    ECON_species_composition row{};
    // Copies three letters plus the terminator. Byte 4 stays zero from the value-initialised row,
    // so the code field is NUL-terminated.
    std::memcpy(row.code, "PLI", 4);
    row.comp = 62.5f;
    unsigned char bytes[9];
    std::memcpy(bytes, &row, sizeof row);
    float percent;
    std::memcpy(&percent, bytes + 5, sizeof percent);
    EXPECT_EQ(percent, 62.5f);
    // The string constructor stops at the first NUL, byte 3, so it sees exactly the three letters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes)), "PLI");
}

// Pairs a label for failure messages with a pointer to rows of ECON_DISTRICTS floats, so
// t.table[r][d] indexes exactly like the underlying array.
struct RegionalTable {
    const char* name;
    const float (*table)[ECON_DISTRICTS];
};

const RegionalTable kRegionalTables[] = {
    {"other", ECON_def_other_cost},
    {"devel", ECON_def_devel_cost},
    {"prep", ECON_def_prep_cost},
    {"rep_pct", ECON_def_rep_pct_cost},
    {"fert", ECON_def_fert_costs},
    {"pct", ECON_def_pct_cost},
    {"plant", ECON_def_plant_cost},
    {"man_brush", ECON_def_man_brush_cost},
    {"chem_brush", ECON_def_chem_brush_cost},
    {"chema_brush", ECON_def_chema_brush_cost},
};

// Districts of regions 0..5.
const int kDistricts[6] = {5, 7, 7, 8, 7, 9};

// Every cell in a district that exists must be positive and every other cell zero. A value shifted
// into a neighbouring column, or data in regions 6 and above, therefore fails.
TEST(EconDefaultTables, RegionalTablesFillExactlyTheDistrictsThatExist) {
    for (const auto& t : kRegionalTables) {
        for (int r = 0; r < ECON_REGIONS; ++r) {
            for (int d = 0; d < ECON_DISTRICTS; ++d) {
                // r < 6 is tested first, so kDistricts is never read past its six entries for
                // regions 6 up to ECON_REGIONS.
                const bool used = r < 6 && d < kDistricts[r];
                if (used)
                    EXPECT_GT(t.table[r][d], 0.0f) << t.name << " r" << r << " d" << d;
                else
                    EXPECT_EQ(t.table[r][d], 0.0f) << t.name << " r" << r << " d" << d;
            }
        }
    }
    // bgcz holds integers and is checked only for zeros here. Its used cells carry zone numbers,
    // which the spot checks below cover.
    for (int r = 0; r < ECON_REGIONS; ++r) {
        for (int d = 0; d < ECON_DISTRICTS; ++d) {
            if (!(r < 6 && d < kDistricts[r])) {
                EXPECT_EQ(ECON_def_bgcz[r][d], 0) << "bgcz r" << r << " d" << d;
            }
        }
    }
}

struct Spot {
    const float (*table)[ECON_DISTRICTS];
    const char* name;
    int region;
    int district;
    float expected;
};

// The samples include the last district of each region, such as district 8 of region 5 (nine
// districts), so a row cut short shows up.
TEST(EconDefaultTables, RegionalSpotValues) {
    const Spot spots[] = {
        {ECON_def_other_cost, "other", 0, 0, 1676},
        {ECON_def_other_cost, "other", 1, 2, 4540},
        {ECON_def_other_cost, "other", 3, 7, 2902},
        {ECON_def_other_cost, "other", 4, 6, 7311},
        {ECON_def_other_cost, "other", 5, 3, 7311},
        {ECON_def_other_cost, "other", 5, 8, 7374},
        {ECON_def_devel_cost, "devel", 0, 1, 1000},
        {ECON_def_devel_cost, "devel", 2, 6, 8000},
        {ECON_def_devel_cost, "devel", 3, 5, 1550},
        {ECON_def_devel_cost, "devel", 4, 1, 5500},
        {ECON_def_devel_cost, "devel", 5, 8, 7620},
        {ECON_def_prep_cost, "prep", 0, 4, 175},
        {ECON_def_prep_cost, "prep", 2, 0, 1060},
        {ECON_def_prep_cost, "prep", 2, 4, 65},
        {ECON_def_prep_cost, "prep", 3, 6, 760},
        {ECON_def_prep_cost, "prep", 5, 5, 1500},
        {ECON_def_prep_cost, "prep", 5, 8, 720},
        {ECON_def_rep_pct_cost, "rep_pct", 0, 0, 68},
        {ECON_def_rep_pct_cost, "rep_pct", 3, 4, 835},
        {ECON_def_rep_pct_cost, "rep_pct", 4, 6, 960},
        {ECON_def_rep_pct_cost, "rep_pct", 5, 3, 1690},
        {ECON_def_rep_pct_cost, "rep_pct", 5, 8, 480},
        {ECON_def_fert_costs, "fert", 0, 4, 300},
        {ECON_def_fert_costs, "fert", 3, 7, 300},
        {ECON_def_fert_costs, "fert", 4, 5, 300},
        {ECON_def_fert_costs, "fert", 4, 6, 200},
        {ECON_def_fert_costs, "fert", 5, 0, 200},
        {ECON_def_pct_cost, "pct", 0, 1, 1200},
        {ECON_def_pct_cost, "pct", 1, 1, 1500},
        {ECON_def_pct_cost, "pct", 2, 5, 430},
        {ECON_def_pct_cost, "pct", 4, 5, 830},
        {ECON_def_pct_cost, "pct", 5, 3, 1900},
        {ECON_def_pct_cost, "pct", 5, 8, 1560},
        {ECON_def_plant_cost, "plant", 0, 3, 195},
        {ECON_def_plant_cost, "plant", 2, 3, 725},
        {ECON_def_plant_cost, "plant", 3, 1, 645},
        {ECON_def_plant_cost, "plant", 4, 6, 980},
        {ECON_def_plant_cost, "plant", 5, 3, 1345},
        {ECON_def_plant_cost, "plant", 5, 8, 515},
        {ECON_def_man_brush_cost, "man_brush", 0, 3, 225},
        {ECON_def_man_brush_cost, "man_brush", 1, 2, 875},
        {ECON_def_man_brush_cost, "man_brush", 3, 1, 1270},
        {ECON_def_man_brush_cost, "man_brush", 4, 6, 1110},
        {ECON_def_man_brush_cost, "man_brush", 5, 6, 1370},
        {ECON_def_man_brush_cost, "man_brush", 5, 8, 810},
    };
    // Exact equality is sound because every expected value is a whole number that a float holds
    // exactly.
    for (const auto& s : spots)
        EXPECT_EQ(s.table[s.region][s.district], s.expected) << s.name << " r" << s.region << " d" << s.district;
}

TEST(EconDefaultTables, BrushingByRegionAndFlatIndex) {
    // Chemical brushing has one cost per region, repeated in each of its districts. The aerial
    // variant is 280 everywhere.
    const float chem[6] = {600, 540, 700, 1025, 600, 640};
    for (int r = 0; r < 6; ++r)
        for (int d = 0; d < kDistricts[r]; ++d) {
            EXPECT_EQ(ECON_def_chem_brush_cost[r][d], chem[r]) << r << "/" << d;
            EXPECT_EQ(ECON_def_chema_brush_cost[r][d], 280.0f) << r << "/" << d;
        }
    // Callers index the tables flat as region * 10 + district.
    EXPECT_EQ((&ECON_def_devel_cost[0][0])[2 * 10 + 3], 6250.0f);
    // With a row stride of 10, flat index 41 is region 4, district 1, the same cell the zone spot
    // {4, 1, 13} below expects.
    EXPECT_EQ((&ECON_def_bgcz[0][0])[4 * 10 + 1], 13);
}

TEST(EconDefaultTables, ZoneSurveyTruckAndPruningTables) {
    struct ZoneSpot {
        int region, district, zone;
    };
    const ZoneSpot zones[] = {
        {0, 0, 11}, {0, 1, 6}, {0, 4, 7},  {1, 0, 6},  {1, 5, 6}, {1, 6, 7}, {2, 2, 5}, {2, 6, 5}, {3, 0, 2},
        {3, 2, 12}, {3, 6, 5}, {3, 7, 12}, {4, 1, 13}, {4, 2, 4}, {4, 3, 6}, {4, 6, 4}, {5, 0, 4}, {5, 8, 4},
    };
    // Zone numbers are spot-checked in used cells only; the all-zero unused cells were checked in
    // the test above.
    for (const auto& z : zones) EXPECT_EQ(ECON_def_bgcz[z.region][z.district], z.zone) << z.region << "/" << z.district;

    // These tables have one value per region, with zeros in entries 6 to 9 where no region exists.
    const float survey[10] = {19, 16, 20, 15, 17, 26, 0, 0, 0, 0};
    const float pruningCost[10] = {1308, 1308, 1308, 1308, 1308, 1308, 0, 0, 0, 0};
    const float pruningLr[10] = {8.25f, 8.25f, 8.25f, 8.25f, 8.25f, 8.25f, 0, 0, 0, 0};
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(ECON_def_survey_costs[r], survey[r]) << r;
        EXPECT_EQ(ECON_def_pruning_cost[r], pruningCost[r]) << r;
        EXPECT_EQ(ECON_def_pruning_lr[r], pruningLr[r]) << r;
    }
    EXPECT_EQ(ECON_def_pruning_hr[0], 19.0f);
    EXPECT_EQ(ECON_def_pruning_hr[1], 24.0f);
    EXPECT_EQ(ECON_def_pruning_hr[2], 22.0f);

    // Only two rows are written, so the other three stay zero. The loop therefore also requires
    // rows 2 to 4 of the default coefficients to be zero.
    const float t2t[5][5] = {{6.15f, 4.76f, 7.07f, 23.43f, 1.82f}, {13.16f, 8.17f, 5.84f, 1.09f, 3.62f}};
    for (int m = 0; m < 5; ++m)
        for (int k = 0; k < 5; ++k) EXPECT_EQ(ECON_def_t2t_coefs[m][k], t2t[m][k]) << m << "/" << k;
}

// Code columns in row order, as each table publishes them.
const std::vector<std::string> kLumberPriceOrder = {"FDC", "PLI", "HWC", "HWI", "SS", "CWC", "SW", "DR", "EP",  "AT",
                                                    "FDI", "PW",  "PY",  "LW",  "SE", "BL",  "HM", "BA", "CWI", ""};
// The same codes as the lumber order, but AT and EP swap, and BA, HM, SE and BL come in a
// different order.
const std::vector<std::string> kLogPriceOrder = {"FDC", "PLI", "HWC", "HWI", "SS", "CWC", "SW", "DR", "AT",  "EP",
                                                 "FDI", "PW",  "PY",  "LW",  "BA", "HM",  "SE", "BL", "CWI", ""};
// Shared by both increase tables. It matches the log order except that HM comes before BA and SE
// follows them. Each order ends with an empty code for row 19.
const std::vector<std::string> kIncreaseOrder = {"FDC", "PLI", "HWC", "HWI", "SS", "CWC", "SW", "DR", "AT",  "EP",
                                                 "FDI", "PW",  "PY",  "LW",  "HM", "BA",  "SE", "BL", "CWI", ""};

template <size_t N>
void expectCodeColumn(const char (&code)[N], const std::string& expected, const char* table, int row) {
    // strnlen is bounded by N, so a code filling the whole field without a terminator still
    // compares without reading past it.
    EXPECT_EQ(std::string(code, strnlen(code, N)), expected) << table << " row " << row;
    // The code field is zero-padded.
    for (size_t i = expected.size(); i < N; ++i) EXPECT_EQ(code[i], '\0') << table << " row " << row << " byte " << i;
}

TEST(EconDefaultTables, PriceTablesKeepTheirOwnRowOrders) {
    for (int i = 0; i < ECON_PRICE_ROWS; ++i) {
        expectCodeColumn(ECON_def_lumberprices[i].code, kLumberPriceOrder[i], "lumber", i);
        expectCodeColumn(ECON_def_logprices[i].code, kLogPriceOrder[i], "log", i);
        expectCodeColumn(ECON_def_lumberincrease[i].code, kIncreaseOrder[i], "lumber inc", i);
        expectCodeColumn(ECON_def_logincrease[i].code, kIncreaseOrder[i], "log inc", i);
        // The increase tables ship with every rate zero; only their code columns carry data.
        for (int k = 0; k < ECON_LUMBER_COLS; ++k) EXPECT_EQ(float{ECON_def_lumberincrease[i].price[k]}, 0.0f);
        for (int k = 0; k < ECON_LOG_GRADES; ++k) EXPECT_EQ(float{ECON_def_logincrease[i].price[k]}, 0.0f);
    }
    // Row 19, whose code is empty, carries zero prices in both base price tables.
    for (int k = 0; k < ECON_LUMBER_COLS; ++k) EXPECT_EQ(float{ECON_def_lumberprices[19].price[k]}, 0.0f);
    for (int k = 0; k < ECON_LOG_GRADES; ++k) EXPECT_EQ(float{ECON_def_logprices[19].price[k]}, 0.0f);
}

template <typename Row> const Row* findByCode(const Row (&table)[ECON_PRICE_ROWS], const char* code) {
    // A linear scan that returns the first row whose code matches within the field width, or null
    // when none matches. An empty search code matches the first row whose code starts with NUL.
    for (const Row& row : table)
        if (std::strncmp(row.code, code, sizeof row.code) == 0) return &row;
    return nullptr;
}

// Rows are looked up by code rather than index, so these figures hold in whichever row order the
// table uses. Several species share one price row.
TEST(EconDefaultTables, LumberPricesByCode) {
    struct Case {
        const char* code;
        float p[5];
    };
    const Case cases[] = {
        {"FDC", {522, 529, 527, 627, 110}}, {"PLI", {431, 422, 429, 514, 110}}, {"BL", {431, 422, 429, 514, 110}},
        {"AT", {431, 422, 429, 514, 110}},  {"SE", {431, 422, 429, 514, 110}},  {"HWC", {481, 477, 485, 563, 110}},
        {"HM", {481, 477, 485, 563, 110}},  {"BA", {481, 477, 485, 563, 110}},  {"CWC", {565, 565, 733, 733, 15}},
        {"CWI", {565, 565, 733, 733, 15}},  {"FDI", {498, 507, 511, 625, 110}}, {"PW", {498, 507, 511, 625, 110}},
        {"PY", {498, 507, 511, 625, 110}},  {"LW", {498, 507, 511, 625, 110}},
    };
    for (const auto& c : cases) {
        const auto* row = findByCode(ECON_def_lumberprices, c.code);
        ASSERT_NE(row, nullptr) << c.code;
        for (int k = 0; k < 5; ++k) EXPECT_EQ(float{row->price[k]}, c.p[k]) << c.code << " col " << k;
    }
    // YC appears in none of the price orders, so the lookup must come back empty.
    EXPECT_EQ(findByCode(ECON_def_lumberprices, "YC"), nullptr);
}

TEST(EconDefaultTables, LogPricesByCode) {
    struct Case {
        const char* code;
        float p[8];
    };
    const Case cases[] = {
        {"FDC", {559, 348, 165, 123, 94, 58, 47, 42}},     {"LW", {559, 348, 165, 123, 94, 58, 47, 42}},
        {"PW", {559, 348, 165, 123, 94, 50, 47, 42}},      {"PLI", {117, 111, 82, 61, 64, 40, 41, 40}},
        {"HWI", {260, 181, 113, 91, 69, 55, 53, 52}},      {"BL", {260, 181, 113, 91, 69, 55, 53, 52}},
        {"SS", {558, 459, 179, 134, 72, 61, 48, 44}},      {"SE", {558, 459, 179, 134, 72, 61, 48, 44}},
        {"CWC", {261, 219, 150, 114, 100, 54, 40, 23}},    {"CWI", {261, 219, 150, 114, 100, 54, 40, 23}},
        {"DR", {558, 459, 40, 57.5f, 100, 130, 170, 170}}, {"EP", {558, 459, 40, 57.5f, 100, 130, 170, 170}},
    };
    for (const auto& c : cases) {
        const auto* row = findByCode(ECON_def_logprices, c.code);
        ASSERT_NE(row, nullptr) << c.code;
        // Eight grade columns, against five product columns in the lumber table.
        for (int k = 0; k < 8; ++k) EXPECT_EQ(float{row->price[k]}, c.p[k]) << c.code << " grade " << k;
    }
    // An empty code finds the last row, with zero prices.
    EXPECT_EQ(findByCode(ECON_def_logprices, ""), &ECON_def_logprices[19]);
}

}  // namespace
