// The engine's exported flags and tables, its process-wide context, the
// access to the two outside libraries and small record helpers.

#include <cctype>

#include "engine_context.h"
#include "engine_internal.h"
#include "standsim.h"
#include "standsim_testing.h"
#include "vexlor.h"
#include "akcase.h"

int16_t Metric = 1;
int16_t Display_CT = 1;
int16_t CT_PrePost = 1;
int16_t PCT_PrePost = 1;
int16_t gw_gain_type = 1;
int16_t Table_Precision = 1;

// EngineContext binds references to these arrays, so their shapes must equal kMidLines by kColumns
// and kMidLines by kSnagClasses.
float MidTable[200][100];
float MidSnagTable[200][7];
float MidSnagVolTable[200][7];

namespace standsim {

// Built on first call and shared by every run in the process; runs must not overlap.
EngineContext& Context() {
    static EngineContext context;
    return context;
}

namespace {

// Aggregate initialisation: the order must follow SpeciesDbApi's fields.
const SpeciesDbApi kSpecbase = {
    &::GetSiteRange, &::SetDens,      &::CheckSpecie,       &::InTable,     &::GetSiteBounds,
    &::GetEstLimits, &::GetTrtLimits, &::GetCTHeightLimits, &::GetCTLimits, &::MaxHeight,
};

// Each wrapper answers -1 for a null record or a record without an engine, the negative value the
// conversions treat as no conversion.
double VxYearsToBh(const Document_Output_Tables* rec, int curve, double si) {
    return rec && rec->si_engine ? rec->si_engine->SI_YearsToBreastHeight(curve, si) : -1.0;
}
double VxHtSIToAge(const Document_Output_Tables* rec, int curve, double h, int ageType, double si, double y2bh) {
    return rec && rec->si_engine ? rec->si_engine->SI_HtSIToAge(curve, h, ageType, si, y2bh) : -1.0;
}
double VxAgeSIToHt(const Document_Output_Tables* rec, int curve, double age, int ageType, double si, double y2bh) {
    return rec && rec->si_engine ? rec->si_engine->SI_AgeSIToHt(curve, age, ageType, si, y2bh) : -1.0;
}
double VxHtAgeToSI(const Document_Output_Tables* rec, int curve, double age, int ageType, double h, double y2bh) {
    return rec && rec->si_engine ? rec->si_engine->SI_HtAgeToSI(curve, age, ageType, h, y2bh) : -1.0;
}
double VxBreast2Total(const Document_Output_Tables* rec, double bh, int curve, double y2bh) {
    return rec && rec->si_engine ? rec->si_engine->SI_Breast2Total(bh, curve, y2bh) : -1.0;
}
double VxTotal2Breast(const Document_Output_Tables* rec, double total, int curve, double y2bh) {
    return rec && rec->si_engine ? rec->si_engine->SI_Total2Breast(total, curve, y2bh) : -1.0;
}

const SiteIndexApi kVexlor = {
    &VxYearsToBh, &VxHtSIToAge, &VxAgeSIToHt, &VxHtAgeToSI, &VxBreast2Total, &VxTotal2Breast,
};

// The tables in use. The testing setters replace them, and a null pointer restores the library's
// own.
const SpeciesDbApi* g_db = &kSpecbase;
const SiteIndexApi* g_si = &kVexlor;

}  // namespace

const SpeciesDbApi& SpeciesDatabase() { return *g_db; }
const SiteIndexApi& SiteIndexEngine() { return *g_si; }
const SpeciesDbApi& DefaultSpeciesDatabase() { return kSpecbase; }
const SiteIndexApi& DefaultSiteIndexEngine() { return kVexlor; }

void SetSpeciesDbForTesting(const SpeciesDbApi* api) { g_db = api ? api : &kSpecbase; }
void SetSiteIndexForTesting(const SiteIndexApi* api) { g_si = api ? api : &kVexlor; }

// Clamped so loops over the fixed species arrays stay in bounds: -1 gives 0, and anything above
// MAX_SPECIES gives MAX_SPECIES.
int SpeciesCount(const InRcd& in) {
    const int n = in.num_species;
    return n < 0 ? 0 : (n > MAX_SPECIES ? MAX_SPECIES : n);
}

int FertCount(const InRcd& in) {
    const int n = in.num_fert;
    return n < 0 ? 0 : (n > MAX_FERT_APPLICATIONS ? MAX_FERT_APPLICATIONS : n);
}

// Only the record and the array range are checked, not num_species.
bool ValidSpecies(const Document_Output_Tables* rec, int s) { return rec && s >= 0 && s < MAX_SPECIES; }

// The record must be non-null and s in range; stock_age_shift is filled by UpdateStockingAge.
float PlantedShift(const Document_Output_Tables* rec, int s) {
    return IsPlanted(rec->input.species[s]) ? rec->stock_age_shift[s] : 0.0f;
}

// An empty prefix matches. A code shorter than the prefix fails at its terminator. "fdc2" matches
// "FDC".
bool PrefixNoCase(const char* code, const char* prefix) {
    for (; *prefix; ++code, ++prefix) {
        if (*code == '\0') return false;
        if (appkit::AsciiUpper(*code) != appkit::AsciiUpper(*prefix)) return false;
    }
    return true;
}

bool PrefixCase(const char* code, const char* prefix) {
    for (; *prefix; ++code, ++prefix) {
        // A code's terminator never equals a prefix character, so a short code stops here.
        if (*code != *prefix) return false;
    }
    return true;
}

float PctReferenceHeight(const char* code) {
    static const char* const kTall[] = {"FDC", "HWC", "SS", "CWC", "BA", "HM", "DR"};
    for (const char* p : kTall) {
        // This is a prefix test, so longer codes such as "SSx" also take 6.0 m.
        if (PrefixNoCase(code, p)) return 6.0f;
    }
    return 4.0f;
}

}  // namespace standsim
