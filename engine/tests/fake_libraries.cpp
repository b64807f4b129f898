/*
 * Implements the fake site-index curves and the recording species database, and hands both to the
 * engine as function tables through Install. Every fake reads or writes the Database that Current
 * points at, so an Install must be alive while they are called. Record builds a one-species
 * working record, and MakeGrowthTable builds tables that are linear in height.
 */
#include "fake_libraries.h"

#include <cmath>
#include <cstring>

namespace fake {

namespace {

// Returns the test's per-curve override when a database is installed and lists the curve;
// otherwise it returns kY2bh.
double Y2bh(const Document_Output_Tables*, int curve, double) {
    const Database* db = Current();
    if (db) {
        const auto other = db->y2bhByCurve.find(curve);
        if (other != db->y2bhByCurve.end()) return other->second;
    }
    return kY2bh;
}

// Heights above 7 si give -1. Otherwise the breast-height age is 50 h / si: 10 m at si 20 gives
// 25. With ageType 0, y2bh is added, giving total age 30.
double HtSIToAge(const Document_Output_Tables*, int, double h, int ageType, double si, double y2bh) {
    if (h > 7.0 * si) return -1.0;
    const double bh = 50.0 * h / si;
    return ageType == 0 ? bh + y2bh : bh;
}

double AgeSIToHt(const Document_Output_Tables*, int, double age, int ageType, double si, double y2bh) {
    const double bh = ageType == 0 ? age - y2bh : age;
    return si * bh / 50.0;
}

double HtAgeToSI(const Document_Output_Tables*, int, double age, int ageType, double h, double) {
    // Total age always loses kY2bh, whatever the unnamed last argument holds. A non-positive
    // breast-height age gives -1.
    const double bh = ageType == 0 ? age - kY2bh : age;
    return bh > 0.0 ? 50.0 * h / bh : -1.0;
}

double Breast2Total(const Document_Output_Tables*, double bh, int, double y2bh) { return bh + y2bh; }
double Total2Breast(const Document_Output_Tables*, double total, int, double y2bh) { return total - y2bh; }

const standsim::SiteIndexApi kSi = {&Y2bh, &HtSIToAge, &AgeSIToHt, &HtAgeToSI, &Breast2Total, &Total2Breast};

int GetSiteRange(const char*, const SpeciesOptions*, char, float si, float* lo, float* hi) {
    Database* db = Current();
    // When both bounds are zero there is no bracket: the site index is its own lower and upper
    // value.
    if (db->siLo == 0.0f && db->siHi == 0.0f) {
        *lo = si;
        *hi = si;
    } else {
        *lo = db->siLo;
        *hi = db->siHi;
    }
    return 1;
}

int SetDens(const char*, const SpeciesOptions*, char, float si, float, float, float, float ctRt,
            DensityBracket corners[8]) {
    Database* db = Current();
    // Each call is logged before the corners are filled, so tests can check which site indexes and
    // thinning levels were asked for.
    db->setDensSi.push_back(si);
    db->setDensCt.push_back(ctRt);
    std::memcpy(corners, db->corners, sizeof(db->corners));
    // The key is the site index times ten, rounded: si 25 looks up 250. When found, ref1 is set in
    // all eight copied corners.
    auto it = db->refBySi.find(static_cast<int>(std::lround(si * 10.0f)));
    if (it != db->refBySi.end()) {
        for (int k = 0; k < 8; ++k) corners[k].ref1 = it->second;
    }
    return 1;
}

int CheckSpecie(const char*, char* descriptor, unsigned char* flag) {
    descriptor[34] = 1;
    if (flag) *flag = 1;
    return 1;
}

int InTable(std::int32_t ref1, std::int32_t, float table[40][100], float* lo, float* hi, const float*) {
    Database* db = Current();
    // The ref1 is logged even when no table matches. A miss zeroes all 40 by 100 cells, leaves lo
    // and hi untouched and returns 0.
    db->reads.push_back(ref1);
    auto it = db->tables.find(ref1);
    if (it == db->tables.end()) {
        std::memset(table, 0, sizeof(float) * 40 * 100);
        return 0;
    }
    std::memcpy(table, it->second.lines, sizeof(it->second.lines));
    *lo = it->second.lo;
    *hi = it->second.hi;
    return 1;
}

int GetSiteBounds(const char*, const SpeciesOptions*, char, float* min, float* max) {
    *min = Current()->siMin;
    *max = Current()->siMax;
    return 1;
}

int GetEstLimits(const char*, const SpeciesOptions*, char, float, float* max, float* min) {
    *max = Current()->estMax;
    *min = Current()->estMin;
    return 1;
}

int GetTrtLimits(const char*, const SpeciesOptions*, char, float, float, float* max, float* min) {
    *max = Current()->trtMax;
    *min = Current()->trtMin;
    return 1;
}

int GetCTHeightLimits(const char*, const SpeciesOptions*, char, float, float heights[3]) {
    std::memcpy(heights, Current()->ctHeights, sizeof(float) * 3);
    return 1;
}

int GetCTLimits(const char*, const SpeciesOptions*, char, float, float, float, float, float* max, float* min) {
    *max = Current()->ctMax;
    *min = Current()->ctMin;
    return 1;
}

float MaxHeight(const char*, char, float) { return Current()->maxHeight; }

const standsim::SpeciesDbApi kDb = {&GetSiteRange, &SetDens,      &CheckSpecie,       &InTable,     &GetSiteBounds,
                                    &GetEstLimits, &GetTrtLimits, &GetCTHeightLimits, &GetCTLimits, &MaxHeight};

}  // namespace

Database*& Current() {
    // A function-local static gives the fakes and the tests one shared slot, which Install sets
    // and clears.
    static Database* db = nullptr;
    return db;
}

// Current is set before the engine gets both tables. The destructor withdraws the tables first and
// clears the pointer last.
Install::Install(Database* db) {
    Current() = db;
    standsim::SetSpeciesDbForTesting(&kDb);
    standsim::SetSiteIndexForTesting(&kSi);
}

Install::~Install() {
    standsim::SetSpeciesDbForTesting(nullptr);
    standsim::SetSiteIndexForTesting(nullptr);
    Current() = nullptr;
}

// At most 40 lines are built. Scale multiplies columns 1 to 99 but never column 0, so heights stay
// fixed: n 10, h0 2, dh 2 gives lines from 2 to 20 m. lo and hi change only for a positive n.
Table MakeGrowthTable(int n, float h0, float dh, float scale) {
    Table t;
    for (int j = 0; j < n && j < 40; ++j) {
        const float h = h0 + dh * static_cast<float>(j);
        float* l = t.lines[j];
        l[0] = h;
        l[1] = 22.0f * h;
        l[2] = 20.0f * h;
        l[3] = 18.0f * h;
        l[4] = 15.0f * h;
        l[5] = 1.5f * h;
        l[7] = 3000.0f - 50.0f * h;
        l[8] = 50.0f;
        l[9] = 5.0f * h;
        l[10] = h;
        l[11] = 40.0f;
        for (int c = 12; c <= 16; ++c) l[c] = 10.0f * h;
        l[17] = 100.0f * h;
        l[22] = 10.0f * h;
        for (int c = 41; c <= 59; ++c) l[c] = 10.0f + h;
        for (int c = 61; c <= 79; ++c) l[c] = 0.5f * h;
        for (int c = 80; c <= 87; ++c) l[c] = h;
        l[88] = 0.9f * h;
        l[89] = h;
        for (int c = 1; c < 100; ++c) l[c] *= scale;
    }
    if (n > 0) {
        t.lo = h0;
        t.hi = h0 + dh * static_cast<float>((n < 40 ? n : 40) - 1);
    }
    return t;
}

// Allocates the output tables, which the destructor releases, and sets up a by-age report from 10
// to 100 in steps of 10.
Record::Record() {
    allocate_output_tables(rec, true);
    InRcd& in = rec.input;
    in.num_species = 1;
    in.report_type = REPORT_BY_AGE;
    in.linear_rows = 1;
    in.range_from = 10.0f;
    in.range_to = 100.0f;
    in.range_step = 10.0f;
    in.Est = 1000.0f;
    in.oaf1 = 1.0f;
    in.oaf2 = 1.0f;
    in.util = 12.5f;
    in.regen_type = 'N';
    SetSpecies(rec, 0, "SW ", 100.0f, 20.0f);
}

Record::~Record() { release_output_tables(rec); }

void SetSpecies(Document_Output_Tables& rec, int i, const char* code, float comp, float si, char regen, float delay) {
    SPECIES_DESC& sp = rec.input.species[i];
    // Both fields are zeroed first, so strncpy's four characters at most leave zero padding
    // behind.
    std::memset(sp.code, 0, sizeof(sp.code));
    std::memset(sp.SCd, 0, sizeof(sp.SCd));
    std::strncpy(sp.code, code, 4);
    std::strncpy(sp.SCd, code, 4);
    sp.curve = 0;
    sp.comp = comp;
    sp.site_index = si;
    sp.regen = regen;
    sp.regen_delay = delay;
}

}  // namespace fake
