/*
 * Fills one CustomEngineLink with the engine's display flags, its three factor look-ups and two
 * adapters over the site calls. It adds the program's own curve-name and well-spaced-height
 * callbacks and hands the whole link to SetCustomEngineLink in a single call.
 */
#include "formatter_engine_link.h"

#include "standsim.h"

namespace {

float FirstSpeciesBreastHeightAge(Document_Output_Tables* rec, float standAge) {
    const SPECIES_DESC& sp = rec->input.species[0];
    // Takes no species: the age is always species slot 0's, at its site index and curve.
    return ST_calcAge_BH(rec, sp.site_index, standAge, 2, sp.curve);
}

float TopHeightAt50(Document_Output_Tables* rec, int species, int gain) {
    return ST_calcHeight(rec, static_cast<short>(species), 50.0f, 1, static_cast<short>(gain));
}

}  // namespace

void LinkFormatterToEngine(const char* (*curveName)(int curve), float (*wellSpacedHeight)(Document_Output_Tables*)) {
    CustomEngineLink link;
    link.metric = &Metric;
    link.display_ct = &Display_CT;
    link.table_precision = &Table_Precision;
    // These lambdas capture nothing, so each converts to a plain function pointer as the link's
    // fields require.
    link.oaf_factor = [](Document_Output_Tables* r, char byHeight, float x) { return GetOAFFactor(r, byHeight, x); };
    link.vraf_factor = [](Document_Output_Tables* r, char byHeight, float x) { return GetVRAF(r, byHeight, x); };
    link.dwb_factor = [](Document_Output_Tables* r, char byHeight, float x) { return GetDWB(r, byHeight, x); };
    link.bh_age = &FirstSpeciesBreastHeightAge;
    link.top_height_50 = &TopHeightAt50;
    link.curve_name = curveName;
    link.well_spaced_height = wellSpacedHeight;
    SetCustomEngineLink(link);
}
