// Golden offsets: known values written through the field names must appear
// at the stated byte offsets of the record image.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "econ_records.h"
#include "inrcd_image.h"
#include "record_fixtures.h"

namespace {

// Little-endian bytes of a 16-bit word: 0x0102 gives {0x02, 0x01}, the order the expected slices
// of the image use.
std::vector<uint8_t> le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// memcpy moves the float's bits into an integer without a typed alias, and le32 lays them out low
// byte first.
std::vector<uint8_t> lef(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return le32(u);
}
// Includes the terminating zero, so a case also checks where the string ends: txt("Pilot") is six
// bytes.
std::vector<uint8_t> txt(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s) + 1); }

// One golden case: set writes a single field of a zeroed record, and offset and bytes give the
// only nonzero slice its image may hold.
struct GoldenCase {
    const char* name;
    std::function<void(InRcd&)> set;
    size_t offset;
    std::vector<uint8_t> bytes;
};

// Species s starts at 51 + s × 3653, so species 3's comp lies at 51 + 10959 + 14 = 11024.
constexpr size_t SP = 3653;     // species record
// Econ cases add their field's place to this, e.g. survey_cost at 58852 + 26 = 58878.
constexpr size_t ECON = 58852;  // economics block
// An agent's last byte is at +126, where the species 6 case writes childOffsets[14] as a single
// byte.
constexpr size_t AG = 127;      // agent record

TEST(RecordLayout, FieldsLandAtTheirFileOffsets) {
    // Offsets are absolute in the image; econ_species begins at 29275 = 51 + 8 × 3653, right after
    // eight species records, and eight more end at 58499, where num_species sits.
    const std::vector<GoldenCase> cases = {
        {"signature", [](InRcd& r) { r.signature = 17; }, 0, {0x11, 0x00}},
        {"release", [](InRcd& r) { r.release = 55; }, 4, {0x37, 0x00}},
        {"reserved word", [](InRcd& r) { r.reserved_6 = 1; }, 6, {0x01, 0x00}},
        {"table_number", [](InRcd& r) { std::strcpy(r.table_number, "T-0042"); }, 8, txt("T-0042")},
        {"project_description", [](InRcd& r) { std::strcpy(r.project_description, "Pilot"); }, 19, txt("Pilot")},
        {"regen_type", [](InRcd& r) { r.regen_type = 'P'; }, 50, {'P'}},
        {"species 0 code", [](InRcd& r) { std::strcpy(r.species[0].code, "SW "); }, 51, txt("SW ")},
        {"species 3 comp", [](InRcd& r) { r.species[3].comp = 50.0f; }, 51 + 3 * SP + 14, {0x00, 0x00, 0x48, 0x42}},
        {"species 7 curve none", [](InRcd& r) { r.species[7].curve = -1; }, 51 + 7 * SP + 10, {0xFF, 0xFF}},
        {"species 2 stock_height", [](InRcd& r) { r.species[2].stock_height = 0.25f; }, 51 + 2 * SP + 56, lef(0.25f)},
        {"species 1 option 4 value", [](InRcd& r) { std::strcpy(r.species[1].options.entries[4].value, "Dry"); },
         51 + SP + 60 + 42 + 80 * 4, txt("Dry")},
        {"species 1 si_ref_status", [](InRcd& r) { r.species[1].si_ref_status = 3; }, 51 + SP + 462, le16(3)},
        {"species 0 mix 4 row 8 age", [](InRcd& r) { r.species[0].fert_response[4].set_age(8, 77.0f); },
         51 + 472 + 4 * 222 + 10 + 8 * 24 + 4, lef(77.0f)},
        {"species 0 mix 1 rows", [](InRcd& r) { r.species[0].fert_response[1].num_rows = 9; }, 51 + 472 + 222 + 2,
         le16(9)},
        {"species 5 custom_oaf", [](InRcd& r) { r.species[5].custom_oaf = 1; }, 51 + 5 * SP + 1582, le16(1)},
        {"species 0 agent 1 step 4 High", [](InRcd& r) { r.species[0].spec_oaf_agent[1].entries[4].factor[2] = 0.5f; },
         51 + 1586 + AG + 32 + 4 * 16 + 12, lef(0.5f)},
        {"species 6 agent 15 last child",
         [](InRcd& r) { r.species[6].spec_oaf_agent[15].childOffsets[14] = -2; },
         51 + 6 * SP + 1586 + 15 * AG + 126,
         {0xFE}},
        {"species 4 Identity", [](InRcd& r) { std::strcpy(r.species[4].Identity, "Spruce"); }, 51 + 4 * SP + 3618,
         txt("Spruce")},
        {"species 7 regen_delay", [](InRcd& r) { r.species[7].regen_delay = 2.0f; }, 51 + 7 * SP + 3649, lef(2.0f)},
        {"econ_species 7 regen", [](InRcd& r) { r.econ_species[7].regen = 'N'; }, 29275 + 7 * SP + 3648, {'N'}},
        {"num_species", [](InRcd& r) { r.num_species = 8; }, 58499, le16(8)},
        {"si_anchor", [](InRcd& r) { r.si_anchor = 200; }, 58505, le16(200)},
        {"Est", [](InRcd& r) { r.Est = 1600.0f; }, 58513, lef(1600.0f)},
        {"range_step", [](InRcd& r) { r.range_step = 10.0f; }, 58545, lef(10.0f)},
        {"util_flags",
         [](InRcd& r) { std::memcpy(r.util_flags, "YNYNYNYN", 8); },
         58549,
         {'Y', 'N', 'Y', 'N', 'Y', 'N', 'Y', 'N'}},
        {"ct_variable", [](InRcd& r) { r.ct_variable = 1; }, 58573, le16(1)},
        {"area", [](InRcd& r) { r.area = 12.5f; }, 58581, lef(12.5f)},
        {"snag_coefs[7][3]", [](InRcd& r) { r.snag_coefs[7][3] = -1.5f; }, 58586 + (7 * 4 + 3) * 4, lef(-1.5f)},
        {"fert[4].fert_effect", [](InRcd& r) { r.fert[4].fert_effect = 80.0f; }, 58716 + 4 * 18 + 14, lef(80.0f)},
        {"cwd_coefs[7]", [](InRcd& r) { r.cwd_coefs[7] = 0.04f; }, 58810 + 28, lef(0.04f)},
        {"AnalysisFlags",
         [](InRcd& r) { r.AnalysisFlags = ANALYSIS_ECONOMICS | ANALYSIS_STAND_DESCRIPTION; },
         58850,
         {0x01, 0x02}},
        {"econ dist_ss", [](InRcd& r) { r.econ.dist_ss = 3.0f; }, ECON, lef(3.0f)},
        {"econ survey_cost", [](InRcd& r) { r.econ.survey_cost = 40.0f; }, ECON + 26, lef(40.0f)},
        {"econ thin_to", [](InRcd& r) { r.econ.thin_to = 900.0f; }, ECON + 50, lef(900.0f)},
        {"econ fertiliser cost 5", [](InRcd& r) { r.econ.silv_costs[SILV_FERT_COST + 4] = 250.0f; }, ECON + 182,
         lef(250.0f)},
        {"econ ti_species[7].cost", [](InRcd& r) { r.econ.ti_species[7].cost = 0.1f; }, ECON + 190 + 7 * 6 + 2,
         lef(0.1f)},
        {"econ t2t_coefs[4][5]", [](InRcd& r) { r.econ.t2t_coefs[4][5] = 9.0f; }, ECON + 254 + 29 * 4, lef(9.0f)},
        {"econ other_treat_name", [](InRcd& r) { std::strcpy(r.econ.other_treat_name, "Fence"); }, ECON + 456,
         txt("Fence")},
        {"econ use_range", [](InRcd& r) { r.econ.use_range = 1; }, ECON + 547, {0x01}},
        {"econ species_comp[7]", [](InRcd& r) { r.econ.species_comp[7] = 30.0f; }, ECON + 652 + 28, lef(30.0f)},
        {"econ labour Other", [](InRcd& r) { r.econ.labour_rates[LABOUR_OTHER] = 1.5f; }, ECON + 806, lef(1.5f)},
        {"econ pct_age", [](InRcd& r) { r.econ.pct_age = 15.0f; }, ECON + 822, lef(15.0f)},
        {"econ lumber_prices[2] 2x6", [](InRcd& r) { r.econ.lumber_prices[2].price[1] = 420.0f; },
         ECON + 854 + 2 * 22 + 2 + 4, lef(420.0f)},
        {"econ log_prices[7].row", [](InRcd& r) { r.econ.log_prices[7].row = 7; }, ECON + 1030 + 7 * 34, le16(7)},
        {"econ log_increases[7] Y", [](InRcd& r) { r.econ.log_increases[7].price[7] = 1.0f; },
         ECON + 1478 + 7 * 34 + 2 + 28, lef(1.0f)},
        {"geo bgc_zone", [](InRcd& r) { r.geo.bgc_zone = 11; }, 60602 + 4, le16(11)},
        {"geo slope", [](InRcd& r) { r.geo.slope = 10.0f; }, 60602 + 6, lef(10.0f)},
        {"custom_columns[1023]", [](InRcd& r) { r.custom_columns[1023] = 512; }, 60616 + 2046, le16(512)},
        {"site_curve_defaults[18].index[2]", [](InRcd& r) { r.site_curve_defaults[18].index[2] = 5; },
         62664 + 18 * 8 + 6, le16(5)},
        {"reserved block end", [](InRcd& r) { r.reserved_62816[87] = 0xA5; }, 62903, {0xA5}},
        {"harvest_row_flags[69]", [](InRcd& r) { r.harvest_row_flags[69] = 'Y'; }, 62938 + 69, {'Y'}},
        {"crop_tree_columns[2][4]", [](InRcd& r) { r.crop_tree_columns[2][4] = 3; }, 63030 + 14 * 2, le16(3)},
        {"fert_type_names[4]", [](InRcd& r) { std::strcpy(r.fert_type_names[4], "Urea"); }, 63062 + 40, txt("Urea")},
        {"stand agent 15 flags", [](InRcd& r) { r.oaf_agent[15].flags = OAF_HIDDEN | 0x20000u; }, 63116 + 15 * AG + 28,
         le32(0x20080)},
        {"decay", [](InRcd& r) { r.decay = 1; }, 65148, le16(1)},
        {"species_breakdown[9]", [](InRcd& r) { r.species_breakdown[9] = 1; }, 65180 + 18, le16(1)},
        {"vraf_clumpshape", [](InRcd& r) { r.vraf_clumpshape = -1; }, 65252, {0xFF, 0xFF}},
        {"vraf_basal_area", [](InRcd& r) { r.vraf_basal_area = -1.0f; }, 65268, lef(-1.0f)},
    };
    // Each case runs on a fresh zero record, so a wrong offset or a field wider than expected
    // shows as a stray nonzero byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // make_unique value-initialises the record, so only c.set can put a nonzero byte into it.
        auto rec = std::make_unique<InRcd>();
        c.set(*rec);
        const std::vector<uint8_t> image = inrcd_to_image(*rec);
        // 65272 is the whole image: vraf_basal_area at 65268 takes its final four bytes.
        ASSERT_EQ(image.size(), 65272u);
        // Stops before slicing if the expected range would run past the image's end.
        ASSERT_LE(c.offset + c.bytes.size(), image.size());
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + c.offset, image.begin() + c.offset + c.bytes.size()), c.bytes);
        // Nothing else was written: the rest of the image stays zero.
        size_t nonzero = 0;
        // Bytes inside the case's window were checked by the comparison above, so only those
        // outside it are counted.
        for (size_t i = 0; i < image.size(); ++i)
            if (image[i] != 0 && (i < c.offset || i >= c.offset + c.bytes.size())) ++nonzero;
        EXPECT_EQ(nonzero, 0u);
    }
}

// Values written through the set_econ_ helpers must land on the bytes of labour_rates and pct_age
// and stop short of the lumber prices.
TEST(RecordLayout, EngineWrittenEconomicsBytesShareTheirPlacesWithNamedFields) {
    auto rec = std::make_unique<InRcd>();
    set_econ_dbhg_before_pct(rec->econ, 14.5f);
    // Eight ages at ECON + 822 + 4s span 822 to 854, exactly up to where the lumber prices begin.
    for (int s = 0; s < 8; ++s) set_econ_species_pct_age(rec->econ, s, 10.0f + s);
    set_econ_species_pct_age(rec->econ, 8, 99.0f);  // outside: ignored
    set_econ_species_pct_age(rec->econ, -1, 99.0f);

    const std::vector<uint8_t> image = inrcd_to_image(*rec);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + ECON + 814, image.begin() + ECON + 818), lef(14.5f));
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + ECON + 822 + 4 * s, image.begin() + ECON + 826 + 4 * s),
                  lef(10.0f + s));
    // 854 onwards (the lumber prices) is untouched.
    EXPECT_EQ(image[ECON + 854], 0);
    // The byte just before the 14.5 at ECON + 814 stays zero, so that write starts no earlier than
    // 814.
    EXPECT_EQ(image[ECON + 813], 0);

    // Unary plus makes a copy, so the comparison, which takes references, never binds to a packed
    // member; the value shows LABOUR_PCT_INPUT's slot is the dbhg bytes.
    EXPECT_FLOAT_EQ(+rec->econ.labour_rates[LABOUR_PCT_INPUT], 14.5f);
    // pct_age shares ECON + 822 with species 0's age, so it reads 10.0f + 0.
    EXPECT_FLOAT_EQ(+rec->econ.pct_age, 10.0f);
    EXPECT_FLOAT_EQ(econ_species_pct_age(rec->econ, 7), 17.0f);
    // Reading index 8 yields 0 rather than bytes beyond the eight slots.
    EXPECT_FLOAT_EQ(econ_species_pct_age(rec->econ, 8), 0.0f);
}

// Rows of mix 4 must not reach custom_oaf at species offset 1582, where the mixes starting at 472
// end: 472 + 5 × 222 = 1582.
TEST(RecordLayout, FertResponseRowsStayInsideTheirMix) {
    auto rec = std::make_unique<InRcd>();
    SPECIES_DESC& sp = rec->species[0];
    // Rows sit at mix + 10 + 24i, so row 8's age occupies mix + 206 to 210, inside the mix's 222
    // bytes.
    for (int i = 0; i < 9; ++i) {
        sp.fert_response[4].set_increase(i, 1.0f + i);
        sp.fert_response[4].set_age(i, 10.0f * i);
    }
    sp.fert_response[4].set_age(9, 5.0f);  // beyond nine rows: ignored
    // Both fields after the mixes must still read zero; unary plus copies each packed field.
    EXPECT_EQ(+sp.custom_oaf, 0);
    EXPECT_EQ(+sp.num_oaf, 0);
    EXPECT_FLOAT_EQ(sp.fert_response[4].increase(8), 9.0f);
    EXPECT_FLOAT_EQ(sp.fert_response[4].age(8), 80.0f);
    // Reading past row 8 yields 0, not the next bytes.
    EXPECT_FLOAT_EQ(sp.fert_response[4].age(9), 0.0f);
    // Row 1 of mix 0 starts 24 bytes after row 0.
    sp.fert_response[0].set_increase(1, 2.0f);
    const std::vector<uint8_t> image = inrcd_to_image(*rec);
    // 51 + 472 is mix 0 of species 0, and +34 = 10 + 24 is row 1's increase, which comes first in
    // its row.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 51 + 472 + 34, image.begin() + 51 + 472 + 38), lef(2.0f));
}

// The buffer is filled with 0xAB first, so any byte the constructor leaves unset shows as nonzero.
TEST(RecordLayout, NewAgentsAndRecordsAreAllZeroBytes) {
    alignas(Oaf) unsigned char raw[sizeof(Oaf)];
    std::memset(raw, 0xAB, sizeof raw);
    new (raw) Oaf;
    for (size_t i = 0; i < sizeof raw; ++i) EXPECT_EQ(raw[i], 0) << i;

    // Brace initialisation of the record reaches the agents' steps too.
    auto rec = std::make_unique<InRcd>();
    // The void* cast lets memset fill the class object byte by byte with 0xCD before the reset.
    std::memset(static_cast<void*>(rec.get()), 0xCD, sizeof(InRcd));
    *rec = InRcd{};
    const auto* bytes = reinterpret_cast<const unsigned char*>(rec.get());
    size_t nonzero = 0;
    // Counts instead of stopping at the first nonzero byte, so a failure reports how many bytes
    // were missed.
    for (size_t i = 0; i < sizeof(InRcd); ++i) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0u);
}

}  // namespace
