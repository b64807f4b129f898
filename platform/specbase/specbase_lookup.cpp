// Species database library: the lookups on the active database (species,
// option keys, groups and grids), the run's tables and the species' names.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "specbase_internal.h"

using namespace specbase_detail;

namespace specbase_detail {

// ---------------------------------------------------------------------------
// Lookups on the active database

int speciesOf(const SpecDatabase* db, const char* code) {
    // Returns the index of the first species whose stored key matches the key built from code.
    // Both the stored and built keys are compared byte for byte over length n. A null database, a
    // null code or a code that yields an empty key gives -1.
    if (!db || !code) return -1;
    char k[kCodeKeySize];
    const std::size_t n = codeKeyInto(code, k);
    if (n == 0) return -1;
    for (std::size_t i = 0; i < db->species.size(); ++i) {
        const std::string& key = db->species[i].key;
        if (key.size() == n && std::memcmp(key.data(), k, n) == 0) return static_cast<int>(i);
    }
    return -1;
}

// The option key that `options` selects: each option's chosen value when it
// is allowed, else the option's first value, joined by '|'. Written into a
// buffer of kOptionKeySize characters without allocating (values are at
// most 39 characters, options at most SPECBASE_MAX_OPTIONS), or as a
// string. Returns the length.
std::size_t optionKeyInto(const SpeciesRec& sp, const SpeciesOptions* options, char* out) {
    // The options are used only when their count equals the species' option count. Otherwise buf
    // stays zeroed for every option and each one falls back to its first value. Example: options
    // {"x","y"} and {"p","q"} with chosen "y" and "z" give "y|p". vals.front() needs each option
    // to list at least one value.
    std::size_t n = 0;
    for (std::size_t j = 0; j < sp.options.size(); ++j) {
        char buf[41] = {};
        if (options && options->count == static_cast<int>(sp.options.size()) && j < SPECBASE_MAX_OPTIONS) {
            // Copies the full 40-byte value; buf[40] terminates it even when all 40 bytes are
            // used.
            std::memcpy(buf, options->entries[j].value, 40);
            buf[40] = 0;
        }
        const auto& vals = sp.options[j].values;
        const std::string* chosen = &vals.front();
        for (const auto& v : vals) {
            if (v == buf) {
                chosen = &v;
                break;
            }
        }
        // The separator goes before every option but the first, so one option gives no '|'.
        if (j) out[n++] = '|';
        std::memcpy(out + n, chosen->data(), chosen->size());  // cp1252: the species database's own bytes
        n += chosen->size();
    }
    return n;
}

// Same key as optionKeyInto, built in a stack buffer and then copied into a string.
std::string optionKey(const SpeciesRec& sp, const SpeciesOptions* options) {
    char key[kOptionKeySize];
    return std::string(key, optionKeyInto(sp, options, key));
}

// Looks up the species in the active database only. It returns the first group reference whose
// regen and full option key both match, or null if the species or the group is absent.
const Group* groupOf(const char* code, const SpeciesOptions* options, char regen) {
    int s = speciesOf(gActive, code);
    if (s < 0) return nullptr;
    const SpeciesRec& sp = gActive->species[static_cast<std::size_t>(s)];
    char key[kOptionKeySize];
    const std::size_t n = optionKeyInto(sp, options, key);
    for (const GroupRef& ref : sp.groups) {
        if (ref.regen == regen && ref.optKey.size() == n && std::memcmp(ref.optKey.data(), key, n) == 0)
            return ref.group;
    }
    return nullptr;
}

// The grid values that bracket x; both the nearest one outside the grid.
void bracket(const std::vector<float>& v, float x, float* lo, float* hi, int* ilo, int* ihi) {
    // Assumes v is ascending. Example v={10,20,30}: x=25 gives lo=20, hi=30 (indices 1,2); x=20
    // gives 20,20; x=5 gives 10,10; x=35 gives 30,30. An empty grid gives 0,0 with indices 0.
    int a = 0, b = 0;
    int n = static_cast<int>(v.size());
    if (n == 0) {
        *lo = *hi = 0;
    } else if (x <= v.front()) {
        a = b = 0;
    } else if (x >= v.back()) {
        a = b = n - 1;
    } else {
        // Stops at the first value not below x. The loop always breaks here, because x is below
        // the last value.
        for (int i = 0; i < n; ++i) {
            if (v[static_cast<std::size_t>(i)] == x) {
                a = b = i;
                break;
            }
            if (v[static_cast<std::size_t>(i)] > x) {
                a = i - 1;
                b = i;
                break;
            }
        }
    }
    if (n) {
        *lo = v[static_cast<std::size_t>(a)];
        *hi = v[static_cast<std::size_t>(b)];
    }
    if (ilo) *ilo = a;
    if (ihi) *ihi = b;
}

// The grid site index used for per-site-index limits: the lower bracket.
float gridSI(const Group& g, float si) {
    // Picks the nearer of the two bracketing values, with a tie going to lo. Example g.si={10,20}:
    // si=16 gives 20 (6 > 4), si=15 gives 10.
    float lo, hi;
    bracket(g.si, si, &lo, &hi);
    if (si != lo && si != hi && hi != lo && si - lo > hi - si) return hi;
    return lo;
}

}  // namespace specbase_detail

// ---------------------------------------------------------------------------
// Run path

int GetSiteRange(const char* code, const SpeciesOptions* options, char regen, float si, float* lo, float* hi) {
    const Group* g = groupOf(code, options, regen);
    // Without a group both bounds are si itself, and the result is 0.
    float a = si, b = si;
    if (g) bracket(g->si, si, &a, &b);
    if (lo) *lo = a;
    if (hi) *hi = b;
    return g ? 1 : 0;
}

int SetDens(const char* code, const SpeciesOptions* options, char regen, float si, float est, float trt, float ctHt,
            float ctRt, DensityBracket corners[8]) {
    // Callers get eight zeroed corners on every failure path.
    if (!corners) return 0;
    std::memset(corners, 0, sizeof(DensityBracket) * 8);
    const Group* g = groupOf(code, options, regen);
    if (!g) return 0;
    // The later per-site-index lists are read at this snapped grid value, not at the caller's si.
    float s = gridSI(*g, si);
    float e[2], t[2] = {0, 0}, c[2] = {0, 0}, h = 0;
    bracket(g->est.at(s), est, &e[0], &e[1]);
    // With no treatment or no list for this site index, both treatment corners stay 0.
    if (trt > 0 && !g->pct.at(s).empty()) bracket(g->pct.at(s), trt, &t[0], &t[1]);
    if (ctRt > 0 && !g->ctH.empty()) {
        // The nearest database thinning height.
        h = g->ctH.front();
        for (float x : g->ctH)
            if (std::fabs(x - ctHt) < std::fabs(h - ctHt)) h = x;
        bracket(g->ctC.at(s), ctRt, &c[0], &c[1]);
    }
    for (int ci = 0; ci < 2; ++ci)
        for (int ei = 0; ei < 2; ++ei)
            for (int ti = 0; ti < 2; ++ti) {
                // Corner index is ci*4 + ei*2 + ti; for example ci=1, ei=0, ti=1 is corner 5.
                DensityBracket& d = corners[ci * 4 + ei * 2 + ti];
                // A zero thinning level is looked up with height 0, so it matches the unthinned
                // entries.
                auto it = g->byKey.find({s, e[ei], t[ti], c[ci] > 0 ? h : 0.0f, c[ci]});
                if (it == g->byKey.end()) {
                    // One missing corner voids the whole set rather than leaving it partly filled.
                    std::memset(corners, 0, sizeof(DensityBracket) * 8);
                    return 0;
                }
                d.planting = e[ei];
                d.pct = t[ti];
                d.unused = 0;
                d.ct_level = c[ci];
                d.ref1 = it->second;
                // InTable later uses this serial to find the database that ref1 indexes.
                d.ref2 = gActive->serial;
            }
    return 1;
}

int CheckSpecie(const char*, char* descriptor, unsigned char* flag) {
    if (flag) *flag = 0;
    if (!descriptor) return 0;
    // The fields are cleared before the lookup, so an unknown species returns a blank descriptor
    // with version -1 and status 0.
    SpecDescriptor* d = reinterpret_cast<SpecDescriptor*>(descriptor);
    char code[6] = {};
    // The descriptor code is not assumed terminated; a 5-byte copy into a 6-byte zeroed buffer
    // terminates it.
    std::memcpy(code, d->code, 5);
    int s = speciesOf(gActive, code);
    char regen = d->regen;
    std::memset(d->name, 0, sizeof d->name);
    d->status = 0;
    std::memset(d->source, 0, sizeof d->source);
    std::memset(d->version_text, 0, sizeof d->version_text);
    d->version = -1;
    d->si_min = d->si_max = d->max_height = 0;
    std::memset(d->reserved, 0, sizeof d->reserved);
    if (s < 0) return 0;
    const SpeciesRec& sp = gActive->species[static_cast<std::size_t>(s)];
    // Each fits: the loader takes names of at most 28 characters and a
    // description of at most 60; a version is a number. The texts were made
    // at the load: a run allocates nothing here.
    (void)appkit::putCp1252Field(d->name, sp.nameText);
    d->status = 1;
    (void)appkit::putCp1252Field(d->source, gActive->sourceText);
    (void)appkit::putCp1252Field(d->version_text, sp.versionText);
    d->version = static_cast<std::int16_t>(sp.version);
    float lo = 0, hi = 0;  // the descriptor is packed: no pointers to its fields
    // Bounds are taken with no options, so they use each option's first value.
    GetSiteBounds(code, nullptr, regen, &lo, &hi);
    d->si_min = lo;
    d->si_max = hi;
    d->max_height = MaxHeight(code, regen, 999.0f);
    if (flag) *flag = 1;
    return 1;
}

int InTable(std::int32_t ref1, std::int32_t ref2, float table[SPECBASE_TABLE_LINES][SPECBASE_TABLE_COLUMNS], float* lo,
            float* hi, const float*) {
    // If several registered databases share ref2, the last one wins.
    if (!table) return 0;
    if (lo) *lo = 0;
    if (hi) *hi = 0;
    const SpecDatabase* db = nullptr;
    for (const auto& p : registry())
        if (p->serial == ref2) db = p.get();
    // An unknown serial or an out-of-range table number zeroes the whole table.
    if (!db || ref1 < 0 || ref1 >= static_cast<int>(db->tables.size())) {
        std::memset(table, 0, sizeof(float) * kLines * kCols);
        return 0;
    }
    const TableRec& t = db->tables[static_cast<std::size_t>(ref1)];
    // The table's lines, then 0 for the lines past them (4 to 40 lines).
    std::memcpy(table, t.data, sizeof(float) * static_cast<std::size_t>(t.lines) * kCols);
    // table[t.lines] points at the first line past the copied data.
    std::memset(table[t.lines], 0, sizeof(float) * static_cast<std::size_t>(kLines - t.lines) * kCols);
    if (lo) *lo = t.lo;
    if (hi) *hi = t.hi;
    return 1;
}

float MaxHeight(const char* code, char regen, float si) {
    // The result is the largest height over the species' groups with this regen, or 0 if there are
    // none.
    int s = speciesOf(gActive, code);
    if (s < 0) return 0;
    float best = 0;
    for (const GroupRef& ref : gActive->species[static_cast<std::size_t>(s)].groups) {
        if (ref.regen != regen) continue;
        // The tables up to the bracket above si: the grid's site indices up to it.
        const Group& g = *ref.group;
        float a, b;
        int ia = 0, ib = 0;
        // Only ib is used: the index of the upper bracket, clamped to the grid ends.
        bracket(g.si, si, &a, &b, &ia, &ib);
        if (!g.si.empty()) best = std::max(best, g.maxHeightUpTo[static_cast<std::size_t>(ib)]);
    }
    return best;
}

// ---------------------------------------------------------------------------
// Species lists and names

int GetNumSpecies() { return gActive ? static_cast<int>(gActive->species.size()) : 0; }

const char* GetSpeciesNameN(int i) {
    // Out-of-range indices and no active database give an empty string, not null.
    if (!gActive || i < 0 || i >= GetNumSpecies()) return "";
    return gActive->species[static_cast<std::size_t>(i)].name.c_str();
}

const char* GetSpeciesCodeN(int i) {
    if (!gActive || i < 0 || i >= GetNumSpecies()) return "";
    return gActive->species[static_cast<std::size_t>(i)].code.c_str();
}

int NumNewSpecies() { return gActive ? static_cast<int>(gActive->newSpecies.size()) : 0; }

// Indexes the new-species list, which is separate from the species list that GetNumSpecies counts.
const char* GetNewSpeciesName(int i) {
    if (!gActive || i < 0 || i >= NumNewSpecies()) return "";
    return gActive->newSpecies[static_cast<std::size_t>(i)].name.c_str();
}

const char* GetAliasSpeciesCode(const char* name) {
    // New species are searched first, so their alias wins over a species with the same name.
    if (!gActive || !name) return "";
    for (const auto& n : gActive->newSpecies)
        if (n.name == name) return n.alias.c_str();
    for (const auto& s : gActive->species)
        if (s.name == name) return s.code.c_str();
    return "";
}

const char* GetSpeciesName(const char* code) {
    // Falls back to the new species whose alias has the same code key as code.
    int s = speciesOf(gActive, code);
    if (s >= 0) return gActive->species[static_cast<std::size_t>(s)].name.c_str();
    if (!gActive) return "";
    std::string k = codeKey(code);
    for (const auto& n : gActive->newSpecies)
        if (!k.empty() && codeKey(n.alias.c_str()) == k) return n.name.c_str();
    return "";
}

const char* GetSpeciesCode(const char* name) {
    // Unlike GetAliasSpeciesCode, species come first, and a new species yields its own code, not
    // its alias.
    if (!gActive || !name) return "";
    for (const auto& s : gActive->species)
        if (s.name == name) return s.code.c_str();
    for (const auto& n : gActive->newSpecies)
        if (n.name == name) return n.code.c_str();
    return "";
}

const char* GetFirstSpeciesCode() {
    return gActive && !gActive->species.empty() ? gActive->species.front().code.c_str() : "";
}

int IsSpeciesPresent(const char* code) { return speciesOf(gActive, code) >= 0 ? 1 : 0; }

int SpeciesInRegion(const char* code, int region) {
    // Regions are stored as digit characters, so region 3 is found as '3'; only 0 to 5 are
    // accepted.
    if (!gActive || region < 0 || region > 5) return 0;
    int s = speciesOf(gActive, code);
    // A code that is an alias resolves through its new species. With several matches the last one
    // wins.
    if (s < 0) {
        std::string k = codeKey(code);
        for (const auto& n : gActive->newSpecies)
            if (!k.empty() && codeKey(n.alias.c_str()) == k) s = speciesOf(gActive, n.code.c_str());
    }
    if (s < 0) return 0;
    return gActive->species[static_cast<std::size_t>(s)].regions.find(static_cast<char>('0' + region)) !=
                   std::string::npos
               ? 1
               : 0;
}

const char* speciesReMap(const char* oldCode) {
    // The result lives in a static buffer, so each call overwrites what the previous call
    // returned.
    static char buf[5];
    // Remaps are matched on the code key, and the first matching entry is used.
    std::string k = codeKey(oldCode);
    if (gActive)
        for (const auto& [from, to] : gActive->remaps)
            if (from == k) {
                (void)appkit::putCp1252Field(buf, appkit::cp1252FromFile(to));  // a code: 4 characters
                return buf;
            }
    // Without a remap, the code is cut to 4 characters, trailing spaces are dropped, and it is
    // padded again.
    std::string given = oldCode ? std::string(oldCode).substr(0, 4) : std::string();
    while (!given.empty() && given.back() == ' ') given.pop_back();
    (void)appkit::putCp1252Field(buf, appkit::cp1252FromFile(padCode(given)));  // 4 characters
    return buf;
}

int GetSpeciesVersion(const char* code) {
    // -1 marks an unknown code, matching the version that CheckSpecie leaves on failure.
    int s = speciesOf(gActive, code);
    return s >= 0 ? gActive->species[static_cast<std::size_t>(s)].version : -1;
}
