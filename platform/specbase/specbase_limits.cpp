// Species database library: the limits of site index, establishment,
// thinning and commercial thinning, and the species' options and
// regeneration types.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "specbase_internal.h"

using namespace specbase_detail;

// ---------------------------------------------------------------------------
// Limits

int GetSiteBounds(const char* code, const SpeciesOptions* options, char regen, float* min, float* max) {
    // The bounds are the first and last entries of the group's site index grid, which is sorted
    // ascending; with no group both are 0 and the result is 0.
    const Group* g = groupOf(code, options, regen);
    if (min) *min = g ? g->si.front() : 0;
    if (max) *max = g ? g->si.back() : 0;
    return g ? 1 : 0;
}

int GetEstLimits(const char* code, const SpeciesOptions* options, char regen, float si, float* max, float* min) {
    const Group* g = groupOf(code, options, regen);
    // The densities come from the grid site index that gridSI picks for si, not from si itself;
    // the list is ascending, so back() is the largest. Note that max comes before min in the
    // parameters.
    const std::vector<float>* e = g ? &g->est.at(gridSI(*g, si)) : nullptr;
    if (max) *max = e ? e->back() : 0;
    if (min) *min = e ? e->front() : 0;
    return g ? 1 : 0;
}

int GetTrtLimits(const char* code, const SpeciesOptions* options, char regen, float si, float, float* max, float* min) {
    const Group* g = groupOf(code, options, regen);
    // pct keeps only non-zero thinning levels, so a site index with no thinning tables gives an
    // empty list, and the call returns 0 with both limits set to 0.
    const std::vector<float>* p = g ? &g->pct.at(gridSI(*g, si)) : nullptr;
    bool ok = p && !p->empty();
    if (max) *max = ok ? p->back() : 0;
    if (min) *min = ok ? p->front() : 0;
    return ok ? 1 : 0;
}

int GetCTHeightLimits(const char* code, const SpeciesOptions* options, char regen, float, float heights[3]) {
    if (!heights) return 0;
    const Group* g = groupOf(code, options, regen);
    // The loader allows 0 or 3 thinning heights per group, so a group without thinning tables gets
    // three zeros and still returns 1.
    for (int i = 0; i < 3; ++i) heights[i] = g && g->ctH.size() == 3 ? g->ctH[static_cast<std::size_t>(i)] : 0.0f;
    return g ? 1 : 0;
}

int GetCTLimits(const char* code, const SpeciesOptions* options, char regen, float si, float, float, float height,
                float* max, float* min) {
    const Group* g = groupOf(code, options, regen);
    // A height of 0 or less, or a group without thinning heights, makes the call return 0 with
    // both limits 0, before the level list is looked up.
    bool ok = g && !g->ctH.empty() && height > 0;
    const std::vector<float>* c = ok ? &g->ctC.at(gridSI(*g, si)) : nullptr;
    ok = ok && !c->empty();
    if (max) *max = ok ? c->back() : 0;
    if (min) *min = ok ? c->front() : 0;
    return ok ? 1 : 0;
}

int GetEstValues(const char* code, const SpeciesOptions* options, char regen, float si,
                 float values[SPECBASE_MAX_EST_VALUES]) {
    if (!values) return 0;
    for (int i = 0; i < SPECBASE_MAX_EST_VALUES; ++i) values[i] = 0;
    const Group* g = groupOf(code, options, regen);
    if (!g) return 0;
    const auto& e = g->est.at(gridSI(*g, si));
    int n = 0;
    // The values are stored largest first by walking the ascending list backwards. For example,
    // densities 1000, 1500 and 2000 give values 2000, 1500, 1000, zeros after that, and a result
    // of 3.
    for (auto it = e.rbegin(); it != e.rend() && n < SPECBASE_MAX_EST_VALUES; ++it) values[n++] = *it;
    return n;
}

// ---------------------------------------------------------------------------
// Options and regeneration

int GetOptName(const char* code, SpeciesOptions* options) {
    if (!options) return 0;
    int s = speciesOf(gActive, code);
    if (s < 0) {
        options->count = 0;
        return 0;
    }
    const SpeciesRec& sp = gActive->species[static_cast<std::size_t>(s)];
    // The loader refuses option values that contain '|', so splitting the key at each '|' gives
    // back one value per option, in order. For example, "A|B" puts A in entry 0 and B in entry 1.
    std::string key = optionKey(sp, options);  // the values to keep
    options->count = static_cast<std::int16_t>(sp.options.size());
    std::size_t pos = 0;
    for (std::size_t j = 0; j < sp.options.size(); ++j) {
        std::size_t bar = key.find('|', pos);
        std::string v = key.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
        pos = bar == std::string::npos ? key.size() : bar + 1;
        SpeciesOptionEntry& e = options->entries[j];
        // Option names and values are at most 39 characters (the loader
        // refuses longer ones): each fits its field with its NUL.
        (void)appkit::putCp1252Field(reinterpret_cast<char*>(e.db_data), sizeof e.db_data,
                                     appkit::cp1252FromFile(sp.options[j].name));
        (void)appkit::putCp1252Field(e.value, appkit::cp1252FromFile(v));
    }
    return options->count;
}

int GetOptValue(const char* code, const SpeciesOptions*, int i, char** values, int* n) {
    if (n) *n = 0;
    int s = speciesOf(gActive, code);
    if (s < 0 || !values || !n) return 0;
    const SpeciesRec& sp = gActive->species[static_cast<std::size_t>(s)];
    if (i < 0 || i >= static_cast<int>(sp.options.size())) return 0;
    int k = 0;
    for (const auto& v : sp.options[static_cast<std::size_t>(i)].values) {
        if (k >= SPECBASE_MAX_OPTION_VALUES) break;
        // Each value gets its own malloc'd copy, and nothing here frees it, so it passes to the
        // caller. The loop stops at SPECBASE_MAX_OPTION_VALUES or on a failed allocation, and *n
        // counts only the copies that were stored.
        char* p = static_cast<char*>(std::malloc(v.size() + 1));
        if (!p) break;
        std::memcpy(p, v.c_str(), v.size() + 1);  // cp1252: the species database's own bytes
        values[k++] = p;
    }
    *n = k;
    return 1;
}

int GetRegenTypes(const char* code, const SpeciesOptions*) {
    int s = speciesOf(gActive, code);
    if (s < 0) return 0;
    int mask = 0;
    // Each regeneration type's mask is a single bit, so the result is their OR. For example,
    // letters "NP" with N=1 and P=4 give 5.
    for (char r : gActive->species[static_cast<std::size_t>(s)].regens)
        for (const auto& g : gActive->regen)
            if (g.code == r) mask |= g.mask;
    return mask;
}
