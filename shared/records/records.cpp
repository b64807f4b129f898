// Accessors of the records whose fields are reached by byte offset.
#include <cstring>

#include "econ_records.h"
#include "inrcd.h"

namespace {

// Reads the four bytes at `at` through memcpy, so a float can sit at any byte offset of a packed
// record without an unaligned access. The bytes are taken in host order, which the records header
// requires to be little-endian.
float load_float(const void* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Writes the four bytes of `v` at `at` in the same way as load_float, so no alignment is needed at
// that address.
void store_float(void* at, float v) { std::memcpy(at, &v, sizeof v); }

}  // namespace

float econ_dbhg_before_pct(const EconomicSpecs& econ) {
    return load_float(reinterpret_cast<const uint8_t*>(&econ) + ECON_OFFSET_DBHG_BEFORE_PCT);
}

void set_econ_dbhg_before_pct(EconomicSpecs& econ, float value) {
    store_float(reinterpret_cast<uint8_t*>(&econ) + ECON_OFFSET_DBHG_BEFORE_PCT, value);
}

// A species outside 0..ECON_MAX_SPECIES-1 reads as 0.0f and nothing is touched. Entries are
// consecutive floats, so species 2 sits 8 bytes past ECON_OFFSET_SPECIES_PCT_AGE.
float econ_species_pct_age(const EconomicSpecs& econ, int species) {
    if (species < 0 || species >= ECON_MAX_SPECIES) return 0.0f;
    return load_float(reinterpret_cast<const uint8_t*>(&econ) + ECON_OFFSET_SPECIES_PCT_AGE + 4 * species);
}

// An out-of-range species is ignored without any sign to the caller.
void set_econ_species_pct_age(EconomicSpecs& econ, int species, float value) {
    if (species < 0 || species >= ECON_MAX_SPECIES) return;
    store_float(reinterpret_cast<uint8_t*>(&econ) + ECON_OFFSET_SPECIES_PCT_AGE + 4 * species, value);
}

// Maps a result index to its array: 0-2 and 4-7 have one. Index 3 and any other value give
// nullptr, so callers have to test the pointer or handle those indices themselves.
float* EconomicResults::slot(int s) noexcept {
    switch (s) {
        case 0: return revenue;
        case 1: return harvest_cost;
        case 2: return npv;
        case 4: return t2t_cost;
        case 5: return haul_cost;
        case 6: return milling_cost;
        case 7: return revenue_per_m3;
        default: return nullptr;
    }
}

// Reuses the non-const mapping, which only returns a member address and changes nothing.
const float* EconomicResults::slot(int s) const noexcept { return const_cast<EconomicResults*>(this)->slot(s); }

// Row i starts i*kRowStride bytes into row_bytes, with the increase first and the age 4 bytes
// after it. An index outside the row range reads as 0.0f.
float FertResponseMix::increase(int i) const noexcept {
    if (i < 0 || i >= MAX_FERT_RESPONSE_ROWS) return 0.0f;
    return load_float(row_bytes + i * kRowStride);
}

float FertResponseMix::age(int i) const noexcept {
    if (i < 0 || i >= MAX_FERT_RESPONSE_ROWS) return 0.0f;
    return load_float(row_bytes + i * kRowStride + 4);
}

void FertResponseMix::set_increase(int i, float value) noexcept {
    if (i < 0 || i >= MAX_FERT_RESPONSE_ROWS) return;
    store_float(row_bytes + i * kRowStride, value);
}

void FertResponseMix::set_age(int i, float value) noexcept {
    if (i < 0 || i >= MAX_FERT_RESPONSE_ROWS) return;
    store_float(row_bytes + i * kRowStride + 4, value);
}
