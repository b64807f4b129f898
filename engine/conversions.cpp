// Age, height and site-index conversions: the site-index engine wrapped
// with the stand's rules (300-year limit, regeneration delay, planting-stock
// age, response offsets, composition-weighted stand values).

#include <cstring>

#include "engine_internal.h"
#include "standsim.h"

using namespace standsim;

namespace {

constexpr float kMaxAge = 300.0f;

bool HasCurve(const SPECIES_DESC& sp) { return species_has_curve(sp.curve); }

double YearsToBh(const Document_Output_Tables* rec, const SPECIES_DESC& sp) {
    return SiteIndexEngine().YearsToBreastHeight(rec, sp.curve, sp.site_index);
}

}  // namespace

// Converts a height to an age on the species' curve, using the caller's years to breast height. It
// returns 1 and age 0 when the species has no curve or the height is not positive. It returns 0
// for an invalid species or an age outside 0..300, and the age is written in every case when `age`
// is given.
short ST_calcAge_Y2BH(const Document_Output_Tables* rec, short species, float height, short ageType, short useOffsets,
                      double y2bh, float* age) {
    float result = 0.0f;
    short ok = 1;
    if (!ValidSpecies(rec, species)) {
        ok = 0;
    } else {
        const SPECIES_DESC& sp = rec->input.species[species];
        if (HasCurve(sp) && height > 0.0f) {
            float h = height;
            // With offsets the caller's height is a treated height, while the curve knows table
            // heights, so it is mapped back before the lookup.
            if (useOffsets) h = TreatedToTable(rec, species, h);
            const double a = SiteIndexEngine().HtSIToAge(rec, sp.curve, h, ageType, sp.site_index, y2bh);
            // An age past the limit is still handed back but flagged: 312.4 gives *age 312.4 and a
            // return of 0.
            if (a > kMaxAge) {
                result = static_cast<float>(a);
                ok = 0;
            } else if (a < 0.0) {
                result = kMaxAge;
                ok = 0;
            } else {
                result = static_cast<float>(a);
            }
        }
    }
    // `age` may be null; only the status is returned then.
    if (age) *age = result;
    return ok;
}

short ST_calcAge(const Document_Output_Tables* rec, short species, float height, short ageType, short useOffsets,
                 float* age) {
    if (!ValidSpecies(rec, species)) {
        if (age) *age = 0.0f;
        return 0;
    }
    const SPECIES_DESC& sp = rec->input.species[species];
    // With no curve the 0 is never used, since ST_calcAge_Y2BH then does no lookup.
    const double y2bh = HasCurve(sp) ? YearsToBh(rec, sp) : 0.0;
    return ST_calcAge_Y2BH(rec, species, height, ageType, useOffsets, y2bh, age);
}

// Negative heights, such as the engine's -1, are clamped to 0 before offsets turn the table height
// into a treated height.
float ST_calcHeight_Y2BH(const Document_Output_Tables* rec, short species, float age, short ageType, short useOffsets,
                         double y2bh) {
    if (!ValidSpecies(rec, species)) return 0.0f;
    const SPECIES_DESC& sp = rec->input.species[species];
    if (!HasCurve(sp) || age <= 0.0f) return 0.0f;
    double h = SiteIndexEngine().AgeSIToHt(rec, sp.curve, age, ageType, sp.site_index, y2bh);
    if (h < 0.0) h = 0.0;
    float result = static_cast<float>(h);
    if (useOffsets) result = TableToTreated(rec, species, result);
    return result;
}

float ST_calcHeight(const Document_Output_Tables* rec, short species, float age, short ageType, short useOffsets) {
    if (!ValidSpecies(rec, species)) return 0.0f;
    const SPECIES_DESC& sp = rec->input.species[species];
    if (!HasCurve(sp) || age <= 0.0f) return 0.0f;
    // The curve and age checks come first so that YearsToBh is only asked for species that have a
    // curve.
    return ST_calcHeight_Y2BH(rec, species, age, ageType, useOffsets, YearsToBh(rec, sp));
}

// The stand age at a height is the composition-weighted mean of each species' age to that height.
// Each age has the regeneration delay added unless `noDelay` is set, and the planting-stock age
// taken off. Failure flags are ignored, so a failed species weighs in at 0, 300 or its over-limit
// age. With comp 60 at 20 years and comp 40 at 30 years the result is (1200 + 1200) / 100 = 24.
float ST_calcAge_Stand(const Document_Output_Tables* rec, float height, short, short useOffsets, char noDelay) {
    if (!rec) return 0.0f;
    const int n = SpeciesCount(rec->input);
    float sum = 0.0f, sumComp = 0.0f;
    for (int s = 0; s < n; ++s) {
        const SPECIES_DESC& sp = rec->input.species[s];
        float a = 0.0f;
        ST_calcAge(rec, static_cast<short>(s), height, 0, useOffsets, &a);
        if (!noDelay) a += sp.regen_delay;
        a -= PlantedShift(rec, s);
        sum += a * sp.comp;
        sumComp += sp.comp;
    }
    // Compositions summing to 0 give 0 rather than a division by zero.
    return sumComp == 0.0f ? 0.0f : sum / sumComp;
}

float ST_calcHeight_Stand(const Document_Output_Tables* rec, float age, short, short useOffsets) {
    if (!rec) return 0.0f;
    const int n = SpeciesCount(rec->input);
    float sum = 0.0f, sumComp = 0.0f;
    for (int s = 0; s < n; ++s) {
        const SPECIES_DESC& sp = rec->input.species[s];
        // At stand age 25, with a delay of 3 and a stock age of 2, the species' own age is 24. A
        // species age of 0 or less gives height 0 but its composition is still counted.
        const float a = age - sp.regen_delay + PlantedShift(rec, s);
        sum += ST_calcHeight(rec, static_cast<short>(s), a, 0, useOffsets) * sp.comp;
        sumComp += sp.comp;
    }
    return sumComp == 0.0f ? 0.0f : sum / sumComp;
}

// Only species 0 is used. Offsets are always applied, and the years to breast height are passed as
// 0.
float ST_calcSI_Fert(const Document_Output_Tables* rec, float height, float age, short ageType) {
    if (!rec) return 0.0f;
    const SPECIES_DESC& sp = rec->input.species[0];
    if (!HasCurve(sp)) return 0.0f;
    const float h = TreatedToTable(rec, 0, height);
    return static_cast<float>(SiteIndexEngine().HtAgeToSI(rec, sp.curve, age, ageType, h, 0.0));
}

// Turns an age of kind `kind` into a breast-height age on `curve` at `si`. Kind 1 adds the
// planting-stock age, kind 2 treats the age as a stand age less the delay plus that shift, and
// kind 4 takes it as a total age. For kind 2 at age 30 with delay 2 and shift 1, total age 29 is
// converted. Other kinds, or a null record, return the age unchanged.
float ST_calcAge_BH(Document_Output_Tables* rec, float si, float age, short kind, short curve) {
    if (!rec) return age;
    SPECIES_DESC& sp0 = rec->input.species[0];
    const float shift = PlantedShift(rec, 0);
    switch (kind) {
        case 1:
        case 2:
        case 4: {
            const double y2bh = SiteIndexEngine().YearsToBreastHeight(rec, curve, si);
            double total = age;
            if (kind == 1) total = age + shift;
            if (kind == 2) total = age - sp0.regen_delay + shift;
            return static_cast<float>(SiteIndexEngine().Total2Breast(rec, total, curve, y2bh));
        }
        case 3: {
            // The stand's pre-commercial age is taken at the site index asked
            // for; the species' own site index comes back afterwards.
            const float kept = sp0.site_index;
            sp0.site_index = si;
            const float pctAge = GetLowPCTAge(rec);
            // The pre-commercial age is converted as a kind-2 stand age, and `age` is counted on
            // from it.
            const float result = ST_calcAge_BH(rec, si, pctAge, 2, curve) + age;
            sp0.site_index = kept;
            return result;
        }
        default: return age;
    }
}

// The inverse of ST_calcAge_BH: breast-height age to total age, then the shift and delay are put
// back for kinds 1 and 2. Kind 3 gives the years past the pre-commercial breast-height age.
float ST_calcBH_Age(Document_Output_Tables* rec, float si, float bhAge, short kind, short curve) {
    if (!rec) return bhAge;
    const SPECIES_DESC& sp0 = rec->input.species[0];
    const float shift = PlantedShift(rec, 0);
    switch (kind) {
        case 1:
        case 2:
        case 4: {
            const double y2bh = SiteIndexEngine().YearsToBreastHeight(rec, curve, si);
            const float total = static_cast<float>(SiteIndexEngine().Breast2Total(rec, bhAge, curve, y2bh));
            if (kind == 1) return total - shift;
            if (kind == 2) return sp0.regen_delay + total - shift;
            return total;
        }
        case 3: return bhAge - ST_calcAge_BH(rec, si, GetLowPCTAge(rec), 2, curve);
        default: return bhAge;
    }
}

// Each species' age at its stock height, without offsets, is stored for PlantedShift, which reads
// it only for planted species. It must run before conversions that take off the planting-stock
// age.
void UpdateStockingAge(Document_Output_Tables* rec) {
    if (!rec) return;
    const int n = SpeciesCount(rec->input);
    for (int s = 0; s < n; ++s) {
        float a = 0.0f;
        ST_calcAge(rec, static_cast<short>(s), rec->input.species[s].stock_height, 0, 0, &a);
        rec->stock_age_shift[s] = a;
    }
}

// Kinds are 1, 2, 4 and 8. A known kind returns 1 even with no buffer. The name is cut to bufLen -
// 1 characters and always terminated. An unknown kind returns 0 and leaves `buf` untouched.
short GetAgeTypeName(int kind, char* buf, short bufLen) {
    const char* name = nullptr;
    switch (kind) {
        case 1: name = "GROVA Age"; break;
        case 2: name = "BH Age"; break;
        case 4: name = "Stand Age"; break;
        case 8: name = "Total Age"; break;
        default: return 0;
    }
    if (buf && bufLen > 0) {
        const size_t room = static_cast<size_t>(bufLen) - 1;
        const size_t len = std::strlen(name) < room ? std::strlen(name) : room;
        std::memcpy(buf, name, len);
        buf[len] = '\0';
    }
    return 1;
}
