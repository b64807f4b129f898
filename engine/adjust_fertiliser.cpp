// Fertiliser response: the built-in response tables, the per-application
// pre-runs that record the stand's crown at each application, and the
// responses turned into each species' response offset curve.

#include <cmath>
#include <cstring>

#include "adjust_internal.h"
#include "engine_context.h"
#include "engine_internal.h"
#include "standsim_adjust.h"
#include "akcase.h"

namespace standsim {

namespace {

// One site-index class of a built-in table: rows of age, absolute response
// (m3/ha) and percent response; the last row a sentinel of response 0.
struct FertClass {
    // Three-character species code plus terminator; FindTable compares only the first three
    // characters, so the trailing space in "SS " and "SW " is part of the code.
    char code[4];
    float si;
    // Number of rows in use, at most the nine the arrays hold. ClassValueAt reads no row at or
    // past this index.
    int rows;
    // Ages ascend within a class. ClassValueAt walks them in order to find the first row at or
    // above the asked age.
    float age[9];
    // Read when the species' first response block has response_type 1; the value is used as is.
    float absolute[9];
    // Percent values; BuiltInResponse and MoveVelmoraFert multiply them by 0.01 to get fractions.
    float percent[9];
};

// Classes by species code ("FDC", "SS ", "SW ", "PLI", "FDI"), each code's
// classes together and in ascending site index.
const FertClass kFertClasses[] = {
    {"FDC",
     10.0f,
     6,
     {0.0f, 21.7f, 55.7f, 136.8f, 167.7f, 400.0f},
     {0.0f, 3.0f, 4.0f, 3.0f, 0.0f, 0.0f},
     {0.0f, 21.0f, 31.0f, 50.0f, 0.0f, 0.0f}},
    {"FDC",
     15.0f,
     7,
     {0.0f, 15.7f, 31.5f, 96.0f, 181.5f, 210.4f, 400.0f},
     {0.0f, 6.0f, 13.0f, 9.0f, 4.0f, 0.0f, 0.0f},
     {0.0f, 19.0f, 33.0f, 53.0f, 44.0f, 0.0f, 0.0f}},
    {"FDC",
     20.0f,
     7,
     {0.0f, 12.8f, 23.2f, 54.6f, 82.4f, 129.3f, 222.2f},
     {0.0f, 11.0f, 25.0f, 25.0f, 18.0f, 11.0f, 0.0f},
     {0.0f, 21.0f, 36.0f, 56.0f, 53.0f, 46.0f, 0.0f}},
    {"FDC",
     25.0f,
     7,
     {0.0f, 11.8f, 20.1f, 40.4f, 73.8f, 141.0f, 400.0f},
     {0.0f, 18.0f, 35.0f, 40.0f, 25.0f, 0.0f, 0.0f},
     {0.0f, 23.0f, 33.0f, 50.0f, 43.0f, 0.0f, 0.0f}},
    {"FDC",
     30.0f,
     8,
     {0.0f, 10.4f, 17.1f, 32.3f, 54.2f, 89.8f, 157.7f, 400.0f},
     {0.0f, 18.0f, 32.0f, 39.0f, 30.0f, 19.0f, 0.0f, 0.0f},
     {0.0f, 17.0f, 23.0f, 32.0f, 29.0f, 30.0f, 0.0f, 0.0f}},
    {"FDC",
     35.0f,
     9,
     {0.0f, 9.1f, 14.8f, 27.1f, 43.2f, 66.4f, 82.6f, 103.3f, 400.0f},
     {0.0f, 2.0f, 4.0f, 4.0f, 3.0f, 3.0f, 2.0f, 0.0f, 0.0f},
     {0.0f, 1.0f, 2.0f, 2.0f, 2.0f, 3.0f, 3.0f, 0.0f, 0.0f}},
    {"SS ",
     10.0f,
     6,
     {0.0f, 21.7f, 55.7f, 136.8f, 167.7f, 400.0f},
     {0.0f, 3.0f, 4.0f, 3.0f, 0.0f, 0.0f},
     {0.0f, 21.0f, 31.0f, 50.0f, 0.0f, 0.0f}},
    {"SS ",
     15.0f,
     7,
     {0.0f, 15.7f, 31.5f, 96.0f, 181.5f, 210.4f, 400.0f},
     {0.0f, 6.0f, 13.0f, 9.0f, 4.0f, 0.0f, 0.0f},
     {0.0f, 19.0f, 33.0f, 53.0f, 44.0f, 0.0f, 0.0f}},
    {"SS ",
     20.0f,
     7,
     {0.0f, 12.8f, 23.2f, 54.6f, 82.4f, 129.3f, 222.2f},
     {0.0f, 11.0f, 25.0f, 25.0f, 18.0f, 11.0f, 0.0f},
     {0.0f, 21.0f, 36.0f, 56.0f, 53.0f, 46.0f, 0.0f}},
    {"SS ",
     25.0f,
     7,
     {0.0f, 11.8f, 20.1f, 40.4f, 73.8f, 141.0f, 400.0f},
     {0.0f, 18.0f, 35.0f, 40.0f, 25.0f, 0.0f, 0.0f},
     {0.0f, 23.0f, 33.0f, 50.0f, 43.0f, 0.0f, 0.0f}},
    {"SS ",
     30.0f,
     8,
     {0.0f, 10.4f, 17.1f, 32.3f, 54.2f, 89.8f, 157.7f, 400.0f},
     {0.0f, 18.0f, 32.0f, 39.0f, 30.0f, 19.0f, 0.0f, 0.0f},
     {0.0f, 17.0f, 23.0f, 32.0f, 29.0f, 30.0f, 0.0f, 0.0f}},
    {"SS ",
     35.0f,
     9,
     {0.0f, 9.1f, 14.8f, 27.1f, 43.2f, 66.4f, 82.6f, 103.3f, 400.0f},
     {0.0f, 2.0f, 4.0f, 4.0f, 3.0f, 3.0f, 2.0f, 0.0f, 0.0f},
     {0.0f, 1.0f, 2.0f, 2.0f, 2.0f, 3.0f, 3.0f, 0.0f, 0.0f}},
    {"SW ",
     5.0f,
     5,
     {0.0f, 65.1f, 112.7f, 162.4f, 400.0f},
     {0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
     {0.0f, 0.0f, 6.0f, 0.0f, 0.0f}},
    {"SW ",
     10.0f,
     6,
     {0.0f, 34.1f, 58.6f, 85.0f, 117.2f, 400.0f},
     {0.0f, 2.0f, 8.0f, 11.0f, 0.0f, 0.0f},
     {0.0f, 29.0f, 22.0f, 23.0f, 0.0f, 0.0f}},
    {"SW ",
     15.0f,
     8,
     {0.0f, 23.2f, 39.2f, 56.2f, 76.8f, 104.3f, 146.1f, 400.0f},
     {0.0f, 3.0f, 13.0f, 16.0f, 15.0f, 11.0f, 0.0f, 0.0f},
     {0.0f, 18.0f, 22.0f, 22.0f, 22.0f, 23.0f, 0.0f, 0.0f}},
    {"SW ",
     20.0f,
     9,
     {0.0f, 17.5f, 28.9f, 41.0f, 55.0f, 73.1f, 98.9f, 141.7f, 400.0f},
     {0.0f, 4.0f, 17.0f, 21.0f, 19.0f, 15.0f, 10.0f, 0.0f, 0.0f},
     {0.0f, 12.0f, 18.0f, 19.0f, 20.0f, 22.0f, 29.0f, 0.0f, 0.0f}},
    {"SW ",
     25.0f,
     9,
     {0.0f, 14.1f, 22.9f, 31.7f, 41.9f, 54.5f, 71.3f, 96.4f, 400.0f},
     {0.0f, 5.0f, 13.0f, 16.0f, 14.0f, 11.0f, 7.0f, 0.0f, 0.0f},
     {0.0f, 8.0f, 9.0f, 11.0f, 11.0f, 12.0f, 18.0f, 0.0f, 0.0f}},
    {"PLI", 5.0f, 4, {0.0f, 60.7f, 150.1f, 400.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 20.0f, 0.0f}},
    {"PLI",
     10.0f,
     6,
     {0.0f, 27.1f, 55.9f, 105.3f, 261.7f, 400.0f},
     {0.0f, 4.0f, 6.0f, 7.0f, 0.0f, 0.0f},
     {0.0f, 33.0f, 32.0f, 47.0f, 0.0f, 0.0f}},
    {"PLI",
     15.0f,
     7,
     {0.0f, 17.6f, 33.2f, 54.5f, 92.1f, 200.6f, 400.0f},
     {0.0f, 7.0f, 11.0f, 11.0f, 10.0f, 0.0f, 0.0f},
     {0.0f, 25.0f, 28.0f, 30.0f, 42.0f, 0.0f, 0.0f}},
    {"PLI",
     20.0f,
     9,
     {0.0f, 13.1f, 23.3f, 35.8f, 53.9f, 85.7f, 172.5f, 215.8f, 400.0f},
     {0.0f, 11.0f, 17.0f, 17.0f, 15.0f, 10.0f, 3.0f, 0.0f, 0.0f},
     {0.0f, 21.0f, 24.0f, 25.0f, 29.0f, 31.0f, 75.0f, 0.0f, 0.0f}},
    {"PLI",
     25.0f,
     9,
     {0.0f, 10.3f, 17.7f, 26.1f, 37.1f, 53.2f, 81.6f, 156.0f, 400.0f},
     {0.0f, 10.0f, 14.0f, 14.0f, 13.0f, 8.0f, 8.0f, 0.0f, 0.0f},
     {0.0f, 11.0f, 13.0f, 13.0f, 15.0f, 15.0f, 133.0f, 0.0f, 0.0f}},
    {"FDI", 5.0f, 4, {0.0f, 63.5f, 206.1f, 400.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 50.0f, 0.0f, 0.0f}},
    {"FDI",
     10.0f,
     6,
     {0.0f, 27.2f, 57.5f, 103.9f, 192.9f, 400.0f},
     {0.0f, 2.0f, 4.0f, 3.0f, 0.0f, 0.0f},
     {0.0f, 20.0f, 27.0f, 27.0f, 0.0f, 0.0f}},
    {"FDI",
     15.0f,
     8,
     {0.0f, 18.3f, 35.0f, 55.8f, 83.9f, 125.9f, 198.5f, 400.0f},
     {0.0f, 4.0f, 7.0f, 7.0f, 6.0f, 5.0f, 0.0f, 0.0f},
     {0.0f, 17.0f, 21.0f, 22.0f, 21.0f, 23.0f, 0.0f, 0.0f}},
    {"FDI",
     20.0f,
     9,
     {0.0f, 13.9f, 25.4f, 38.6f, 54.6f, 74.9f, 102.4f, 142.2f, 400.0f},
     {0.0f, 9.0f, 14.0f, 15.0f, 15.0f, 14.0f, 11.0f, 0.0f, 0.0f},
     {0.0f, 25.0f, 25.0f, 26.0f, 26.0f, 26.0f, 28.0f, 0.0f, 0.0f}},
    {"FDI",
     25.0f,
     9,
     {0.0f, 11.4f, 20.3f, 29.9f, 40.9f, 54.0f, 70.0f, 90.4f, 400.0f},
     {0.0f, 17.0f, 16.0f, 18.0f, 19.0f, 20.0f, 17.0f, 0.0f, 0.0f},
     {0.0f, 37.0f, 22.0f, 20.0f, 20.0f, 22.0f, 23.0f, 0.0f, 0.0f}},
    {"FDI",
     30.0f,
     9,
     {0.0f, 10.3f, 17.4f, 25.0f, 33.4f, 42.9f, 54.0f, 67.3f, 400.0f},
     {0.0f, 14.0f, 22.0f, 25.0f, 28.0f, 29.0f, 26.0f, 0.0f, 0.0f},
     {0.0f, 18.0f, 20.0f, 20.0f, 21.0f, 22.0f, 23.0f, 0.0f, 0.0f}},
};
// Number of classes over all codes. It bounds FindTable's scan.
constexpr int kFertClassCount = static_cast<int>(sizeof kFertClasses / sizeof kFertClasses[0]);

// Biogeoclimatic zone value compared with the stand's bgc_zone. An "FDI" code gets a table only in
// this zone.
constexpr short kIchZone = 6;

// The classes of a code: first index and count (0 when it has no table).
int FindTable(const char* code, short zone, int* first) {
    *first = 0;
    // A null code finds nothing, and *first stays 0.
    if (!code) return 0;
    // Zero-filled buffer, so a code shorter than three characters is still terminated. A longer
    // code is cut to three.
    char c[4] = {};
    for (int i = 0; i < 3 && code[i]; ++i) c[i] = code[i];
    // Outside the zone an "FDI" code reports no table. BuiltInResponse then returns 0, and
    // MoveVelmoraFert writes a flat zero block.
    if (appkit::StartsNoCase(c, "FDI") && zone != kIchZone) return 0;  // interior fir: ICH only
    int n = 0;
    for (int i = 0; i < kFertClassCount; ++i) {
        // The match ignores case on exactly three characters, so "fdc" matches "FDC".
        if (!appkit::EqualNoCase(std::string_view(c).substr(0, 3), std::string_view(kFertClasses[i].code).substr(0, 3)))
            continue;
        // Because a code's classes are stored together, the first match plus the count describes
        // one contiguous run.
        if (n == 0) *first = i;
        ++n;
    }
    return n;
}

// Value of a class's column at an age: the first row at or above the age,
// or interpolated with the row before it; before the first row the first
// row's value, past the last row the last row's.
float ClassValueAt(const FertClass& k, const float* column, float age) {
    // An empty class gives 0 rather than reading row -1.
    const int n = k.rows;
    if (n <= 0) return 0.0f;
    int j = 0;
    while (j < n && k.age[j] < age) ++j;
    // Past the last row the last value applies. In the built-in tables that is the sentinel, so
    // old stands get no response.
    if (j == n) return column[n - 1];
    // An exact age, or an age at or below the first row, takes the row's value without
    // interpolation.
    if (k.age[j] == age || j == 0) return column[j];
    const float a0 = k.age[j - 1], a1 = k.age[j];
    // Two rows with the same age would divide by zero.
    if (a1 == a0) return 0.0f;
    // Linear interpolation. Example for FDC site index 20, age 18 on the percent column: rows
    // 12.8→21 and 23.2→36 give 21 + 15·(5.2/10.4) = 28.5.
    return column[j - 1] + (column[j] - column[j - 1]) * (age - a0) / (a1 - a0);
}

// Multiplier from the crown state that RunFertiliserPreRuns recorded for this application. It
// needs those pre-runs first.
float CrownReduction(const Document_Output_Tables* rec, int app) {
    const FertState st = rec->fert_state[app];
    float f = 1.0f;
    // Low crown cover scales the response by 0.75. An unrecorded cover of 0 also counts as low.
    if (st.crown_cover < 30.0f) f *= 0.75f;
    // A short crown scales by 0.75 again, so both together give 0.5625. A length of 0 is treated
    // as unrecorded and is not reduced.
    if (st.crown_length > 0.0f && st.crown_length < 40.0f) f *= 0.75f;
    return f;
}

bool ValidApp(const Document_Output_Tables* rec, int s, int app) {
    // The application index is checked against the array size, not against the number of
    // applications entered.
    return rec && ValidSpecies(rec, s) && app >= 0 && app < MAX_FERT_APPLICATIONS;
}

// Built-in response before the crown reductions.
float BuiltInResponse(const Document_Output_Tables* rec, int s, int app) {
    const InRcd& in = rec->input;
    const SPECIES_DESC& sp = in.species[s];
    int first = 0;
    // Fetches the class run for the species code in the stand's zone.
    const int n = FindTable(sp.code, in.geo.bgc_zone, &first);
    if (n == 0) return 0.0f;
    // Only the first response block's type decides between the absolute and percent columns.
    const bool absolute = sp.fert_response[0].response_type == 1;
    const float start = in.fert[app].Fert_Start;
    const float si = sp.site_index;
    const FertClass* cls = &kFertClasses[first];
    int lo = 0;
    while (lo + 1 < n && cls[lo + 1].si <= si) ++lo;
    auto value = [&](int k) {
        return absolute ? ClassValueAt(cls[k], cls[k].absolute, start)
                        : 0.01f * ClassValueAt(cls[k], cls[k].percent, start);
    };
    const float v0 = value(lo);
    // No blending when the site index is at or below the lowest class, at or above the highest, or
    // equal to a class.
    if (si <= cls[0].si || lo + 1 >= n || cls[lo].si == si) return v0;
    const float v1 = value(lo + 1);
    // Blends the two bracketing classes by site index. Example: FDC at 22 uses classes 20 and 25
    // with weight (22−20)/5 = 0.4.
    return v0 + (v1 - v0) * (si - cls[lo].si) / (cls[lo + 1].si - cls[lo].si);
}

int AppCount(const Document_Output_Tables* rec) { return FertCount(rec->input); }

// Cumulative volume response of species s at age t.
float CumulativeResponse(const Document_Output_Tables* rec, int s, float t) {
    // Reads fert_volume_gain, which ResponseOfApplication fills per application.
    const InRcd& in = rec->input;
    float sum = 0.0f;
    for (int a = 0; a < AppCount(rec); ++a) {
        const float start = in.fert[a].Fert_Start;
        const float end = in.fert[a].fert_end;
        const float gain = rec->fert_volume_gain[s][a];
        // Applications are taken in stored order. The first one starting at or after t ends the
        // sum, so later entries are not read.
        if (start >= t) break;
        if (t < end) {
            // Inside an application's window its gain is prorated linearly. Example: gain 10 over
            // ages 20–30 at t = 25 adds 5.
            if (gain > 0.0f && end != start) sum += gain * (t - start) / (end - start);
            return sum;
        }
        // A window already ended adds its full gain.
        sum += gain;
    }
    return sum;
}

// The first MidTable row at or above h among the first `limit` rows of the
// table, or -1.
int RowAtOrAbove(float h, int limit) {
    const auto& mid = Context().mid;
    // The limit is clamped to the table size.
    if (limit > kMidLines) limit = kMidLines;
    for (int j = 0; j < limit; ++j) {
        // A zero key after row 0 marks the end of the used rows, so a height past the end gives
        // -1.
        if (j > 0 && mid[j][kColKey] == 0.0f) return -1;
        if (mid[j][kColKey] >= h) return j;
    }
    return -1;
}

// Column 2 at height h: the row at or above it or interpolated with the row
// before; the table's last volume beyond its end.
float VolumeAtHeight(float h) {
    const auto& mid = Context().mid;
    const int j = RowAtOrAbove(h, kMidLines);
    if (j < 0) {
        // Beyond the table's end the last used row's volume applies, or 0 for an empty table.
        const int last = RowsInUse(kMidLines) - 1;
        return last >= 0 ? mid[last][kColTotalVol] : 0.0f;
    }
    // A height at or below the first row takes the first row's volume.
    if (j == 0 || mid[j][kColKey] == h) return mid[j][kColTotalVol];
    const float x0 = mid[j - 1][kColKey], x1 = mid[j][kColKey];
    // Equal keys would divide by zero, so the lower row's volume is used.
    if (x1 == x0) return mid[j - 1][kColTotalVol];
    return mid[j - 1][kColTotalVol] + (mid[j][kColTotalVol] - mid[j - 1][kColTotalVol]) * (h - x0) / (x1 - x0);
}

// Height at which column 2 reaches w, walking down from row `from`; false
// when a zero-height row is met on the way.
bool HeightOfVolume(int from, float w, float* h) {
    // Assumes volume does not fall from row to row. The walk goes down from `from` until it
    // reaches a row whose volume is at most w.
    const auto& mid = Context().mid;
    int j = from;
    while (j > 0 && mid[j][kColTotalVol] > w) {
        --j;
        // A zero key below the start means an unused row, so the search fails and *h is not
        // written.
        if (j > 0 && mid[j][kColKey] == 0.0f) return false;
    }
    const float v0 = mid[j][kColTotalVol];
    // If w equals a row's volume, or w is at or above the volume of `from` (no step taken), the
    // row's height is returned directly.
    if (v0 == w || j + 1 > from) {
        *h = mid[j][kColKey];
        return true;
    }
    const float v1 = mid[j + 1][kColTotalVol];
    // Otherwise *h is interpolated between row j and the row above it. Equal volumes fall back to
    // row j's height.
    if (v1 == w) {
        *h = mid[j + 1][kColKey];
    } else if (v1 == v0) {
        *h = mid[j][kColKey];
    } else {
        *h = mid[j][kColKey] + (mid[j + 1][kColKey] - mid[j][kColKey]) * (w - v0) / (v1 - v0);
    }
    return true;
}

// The kept genetic-gain curve of the species being shaped (x and x + offset).
float g_ggX[200];
// The treated heights of the kept genetic-gain curve. Read back when the final point is mapped
// onto the untreated curve.
float g_ggY[200];
// Number of valid entries, capped at the arrays' 200.
int g_ggCount = 0;

// Computes application a's response fraction and its volume gain for species s. Earlier
// applications' gains must already be stored.
void ResponseOfApplication(Document_Output_Tables* rec, int s, int a) {
    const InRcd& in = rec->input;
    const SPECIES_DESC& sp = in.species[s];
    const bool builtIn = sp.velmora_fert != 0;
    const int type = builtIn ? sp.fert_response[0].response_type : 0;
    const float effect = in.fert[a].fert_effect;
    // Species flagged for the built-in tables use them; others use their own response block. Both
    // include the crown reduction.
    float r = builtIn ? CalcVelmoraFertResponse(rec, static_cast<short>(s), static_cast<short>(a))
                      : CalcFertResponse(rec, static_cast<short>(s), static_cast<short>(a));
    // fert_effect is a percent. Example: an effect of 50 halves the response.
    r = 0.01f * effect * r;
    rec->fert_response_pct[s][a] = r;

    const float shift = PlantedShift(rec, s);
    const float start = in.fert[a].Fert_Start;
    const float end = in.fert[a].fert_end;
    // Heights at the start and end ages, shifted by the planted-stock shift.
    const float hStart = ST_calcHeight(rec, static_cast<short>(s), start + shift, 0, 1);
    const float hEnd = ST_calcHeight(rec, static_cast<short>(s), end + shift, 0, 1);
    // Volume at each end is the table volume plus the responses already accumulated.
    float running = VolumeAtHeight(hStart) + CumulativeResponse(rec, s, start);
    const float endVolume = VolumeAtHeight(hEnd) + CumulativeResponse(rec, s, end);
    float sum = 0.0f;
    // A removal height whose age lies strictly inside the window splits the growth. Growth up to
    // the row before the removal row is counted, then counting restarts at the removal row's
    // volume, so the drop between those rows is excluded.
    auto removal = [&](float height) {
        float age = 0.0f;
        ST_calcAge(rec, static_cast<short>(s), height, 0, 1, &age);
        if (!(age > start && age < end)) return;
        const int j = RowAtOrAbove(height, kMidLines);
        if (j < 0) return;
        const auto& mid = Context().mid;
        const float before = j > 0 ? mid[j - 1][kColTotalVol] : mid[0][kColTotalVol];
        sum += before - running;
        running = mid[j][kColTotalVol];
    };
    // Heights are tried in this order: the reference height first, then CTHt.
    if (in.Trt != 0.0f) removal(PctReferenceHeight(sp.SCd));
    if (in.CTHt > 0.0f) removal(in.CTHt);
    // p is the volume grown over the window, net of removal drops.
    const float p = endVolume - running + sum;

    // A user-table response is capped relative to the built-in one.
    if (!builtIn) {
        int first = 0;
        const bool hasTable = FindTable(sp.code, in.geo.bgc_zone, &first) > 0;
        float b = CalcVelmoraFertResponse(rec, static_cast<short>(s), static_cast<short>(a)) * 0.01f * effect;
        if (b != 0.0f) {
            // The cap is 1.5 times the built-in response. Example: built-in 0.2 at effect 100
            // gives a cap of 0.3, so a user response of 0.4 is stored as 0.3.
            b *= 1.5f;
        } else if (!hasTable) {
            // With no built-in table for the code the cap is effectively lifted. A zero built-in
            // response where a table exists leaves the cap at 0.
            b = 1000.0f;
        }
        if (r > b) rec->fert_response_pct[s][a] = b;
    }
    const float pct = rec->fert_response_pct[s][a];
    // Only a built-in absolute response is stored as m3/ha directly. Otherwise the fraction scales
    // the window growth p.
    rec->fert_volume_gain[s][a] = type == 1 ? pct : p * pct;
}

}  // namespace

// Runs one reduced single-age pass per application and records crown cover and crown length for
// CrownReduction. Each input field it changes is restored at the end.
void RunFertiliserPreRuns(const char* dspec, Document_Output_Tables* rec, bool /*prepassActive*/) {
    if (!rec) return;
    InRcd& in = rec->input;
    // Report settings and the application count are saved, because each pre-run overwrites them.
    const int16_t reportType = in.report_type;
    const float from = in.range_from, to = in.range_to, step = in.range_step;
    const int16_t numFert = in.num_fert;
    const int nf = FertCount(in);
    in.report_type = REPORT_BY_AGE;
    // A zero step with from equal to to yields a single row, which is read below as row 0.
    in.range_step = 0.0f;
    const int ns = SpeciesCount(in);
    for (int a = 0; a < nf; ++a) {
        // Limits the run to the applications before this one.
        in.num_fert = static_cast<int16_t>(a);
        float age = in.fert[a].Fert_Start;
        // Adds the planted shift weighted by composition percent. Example: start 20 with one
        // species shifted 2 at 60% gives age 21.2.
        for (int s = 0; s < ns; ++s) age += PlantedShift(rec, s) * in.species[s].comp * 0.01f;
        in.range_from = age;
        in.range_to = age;
        ReducedBuilder(dspec, rec, false);
        // Columns 8 and 11 of the first row. Missing rows record 0, which CrownReduction treats as
        // low cover and unrecorded length.
        rec->fert_state[a].crown_cover = rec->rows && rec->rows[0] ? rec->rows[0][8] : 0.0f;
        rec->fert_state[a].crown_length = rec->rows && rec->rows[0] ? rec->rows[0][11] : 0.0f;
        in.report_type = REPORT_BY_AGE;  // the builder may have changed it
    }
    in.report_type = reportType;
    in.range_from = from;
    in.range_to = to;
    in.range_step = step;
    in.num_fert = numFert;
}

// Order matters here. The genetic-gain curve is captured first, then responses are computed,
// points inserted, each point moved, and the end point placed.
void ApplyFertiliserResponse(Document_Output_Tables* rec, int s, float upper, bool fullForm) {
    if (!rec || !ValidSpecies(rec, s)) return;
    const InRcd& in = rec->input;
    const SPECIES_DESC& sp = in.species[s];
    FertOffsetCurve& c = rec->fert_offset_curve[s];
    const auto& mid = Context().mid;
    const float shift = PlantedShift(rec, s);
    const int nf = FertCount(in);
    // Re-read on each use, because InsertOffsetPoint and truncation change the stored count. The
    // result is clamped to [0, FERT_OFFSET_POINTS].
    auto count = [&]() {
        int n = rec->fert_offset_count[s];
        return n < 0 ? 0 : (n > FERT_OFFSET_POINTS ? FERT_OFFSET_POINTS : n);
    };

    // The genetic-gain curve, kept aside.
    const bool gw = sp.gw_flag != 0 && fullForm;
    // Saved before any point is added or moved, so it holds the curve as genetic gain shaped it.
    if (gw) {
        g_ggCount = count() < 200 ? count() : 200;
        for (int i = 0; i < g_ggCount; ++i) {
            g_ggX[i] = c.height[i];
            // Stores the treated height, so the curve can later be inverted from treated to base
            // height.
            g_ggY[i] = c.height[i] + c.offset[i];
        }
    }

    // The responses.
    for (int a = 0; a < nf; ++a) ResponseOfApplication(rec, s, a);

    // Points at the applications' heights and at whole metres.
    for (int a = 0; a < nf; ++a) {
        // Points are inserted at the heights of each application's start and end ages.
        InsertOffsetPoint(rec, s, ST_calcHeight(rec, static_cast<short>(s), in.fert[a].Fert_Start + shift, 0, 0));
        InsertOffsetPoint(rec, s, ST_calcHeight(rec, static_cast<short>(s), in.fert[a].fert_end + shift, 0, 0));
    }
    if (count() > 0) {
        // Whole metres from 0 up to below the highest point, stopping when the curve is full.
        const int top = static_cast<int>(std::floor(c.height[count() - 1]));
        for (int m = 0; m < top && count() < FERT_OFFSET_POINTS; ++m) InsertOffsetPoint(rec, s, static_cast<float>(m));
    }

    // Each point moves to the table height whose volume is the treated
    // stand's volume.
    const int hmaxRow = RowAtOrAbove(upper, kMidLines);
    // Volume at the upper height, or 0 if that height is beyond the table.
    const float V = hmaxRow >= 0 ? mid[hmaxRow][kColTotalVol] : 0.0f;
    for (int i = 0; i < count(); ++i) {
        const float x = c.height[i];
        const float y = x + c.offset[i];
        // Searches only as many table rows as the curve has points.
        const int j = RowAtOrAbove(y, count());
        // A point beyond the table, or no upper row, truncates the curve at this point.
        if (j < 0 || hmaxRow < 0) {
            rec->fert_offset_count[s] = static_cast<int16_t>(i);
            break;
        }
        float vol = mid[j][kColTotalVol];
        if (mid[j][kColKey] != y && j > 0) {
            const float x0 = mid[j - 1][kColKey], x1 = mid[j][kColKey];
            vol = x1 == x0 ? mid[j - 1][kColTotalVol]
                           : mid[j - 1][kColTotalVol] +
                                 (mid[j][kColTotalVol] - mid[j - 1][kColTotalVol]) * (y - x0) / (x1 - x0);
        }
        float age = 0.0f;
        ST_calcAge(rec, static_cast<short>(s), x, 0, 0, &age);
        // Target volume is the table volume at the point's current height plus the response
        // accumulated at its age.
        const float w = vol + CumulativeResponse(rec, s, age - shift);
        // No accumulated response leaves the point's offset as it was.
        if (w == vol) continue;
        // A target volume above the upper row's volume truncates the curve here.
        if (w > V) {
            rec->fert_offset_count[s] = static_cast<int16_t>(i);
            break;
        }
        float h = 0.0f;
        // A failed search, or a height above the upper limit, also truncates.
        if (!HeightOfVolume(hmaxRow, w, &h) || h > upper) {
            rec->fert_offset_count[s] = static_cast<int16_t>(i);
            break;
        }
        // The new offset moves x to the height where the table reaches the treated volume.
        c.offset[i] = h - x;
    }

    // The last point, at the table's upper height.
    if (fullForm && hmaxRow >= 0) {
        float age = 0.0f;
        ST_calcAge(rec, static_cast<short>(s), upper, 0, 0, &age);
        // The untreated volume whose treated value equals V at the upper height's age.
        const float w = V - CumulativeResponse(rec, s, age - shift);
        float h = upper;
        // On failure h keeps the value upper, so the end point's offset is 0.
        HeightOfVolume(hmaxRow, w, &h);
        int n = count();
        if (!gw) {
            // Without genetic gain the end point is appended only if there is room.
            if (n < FERT_OFFSET_POINTS) {
                c.height[n] = h;
                c.offset[n] = upper - h;
                rec->fert_offset_count[s] = static_cast<int16_t>(n + 1);
            }
        } else if (g_ggCount > 0) {
            int k = 0;
            while (k < g_ggCount && g_ggY[k] < h) ++k;
            float hx = h;
            // Inverts the kept curve: finds where its treated height reaches h and interpolates
            // back to the base height. Past its end the last base height is used.
            if (k == g_ggCount) {
                hx = g_ggX[g_ggCount - 1];
            } else if (g_ggY[k] == h || k == 0) {
                hx = g_ggX[k];
            } else {
                const float y0 = g_ggY[k - 1], y1 = g_ggY[k];
                hx = y1 == y0 ? g_ggX[k - 1] : g_ggX[k - 1] + (g_ggX[k] - g_ggX[k - 1]) * (h - y0) / (y1 - y0);
            }
            int at = n - 1;
            while (at >= 0 && c.height[at] > hx) --at;
            const int place = at + 1;
            if (place < FERT_OFFSET_POINTS) {
                c.height[place] = hx;
                c.offset[place] = upper - hx;
                rec->fert_offset_count[s] = static_cast<int16_t>(place + 1);
            }
        }
    }

    // The curve is shaped: the run applies the offsets.
    rec->offsets_applied = 1;
    // Records the shaping so that KeepOffsetsApplied keeps offsets_applied set for the rest of the
    // run.
    MarkCurveShaped();
}

}  // namespace standsim

using namespace standsim;

// Response from the species' own first block at the application's start age, using the same lookup
// as ClassValueAt, times the crown reduction.
float CalcFertResponse(const Document_Output_Tables* rec, short species, short app) {
    if (!ValidApp(rec, species, app)) return 0.0f;
    const FertResponseMix& block = rec->input.species[species].fert_response[0];
    int n = block.num_rows;
    // Rows are clamped to the block's capacity. An empty block gives 0.
    if (n > MAX_FERT_RESPONSE_ROWS) n = MAX_FERT_RESPONSE_ROWS;
    if (n <= 0) return 0.0f;
    const float start = rec->input.fert[app].Fert_Start;
    int j = 0;
    while (j < n && block.age(j) < start) ++j;
    float v;
    // Past the last row the last increase applies. At or below the first row the first increase
    // applies.
    if (j == n) {
        v = block.increase(n - 1);
    } else if (block.age(j) == start || j == 0) {
        v = block.increase(j);
    } else {
        const float a0 = block.age(j - 1), a1 = block.age(j);
        v = a1 == a0 ? block.increase(j - 1)
                     : block.increase(j - 1) + (block.increase(j) - block.increase(j - 1)) * (start - a0) / (a1 - a0);
    }
    return v * CrownReduction(rec, app);
}

float CalcVelmoraFertResponse(const Document_Output_Tables* rec, short species, short app) {
    if (!ValidApp(rec, species, app)) return 0.0f;
    // Built-in table response times the crown reduction. It returns 0 when the species has no
    // table.
    return BuiltInResponse(rec, species, app) * CrownReduction(rec, app);
}

// Copies the built-in percent table for a code and site index into a response block as fractions,
// with type 0 (percent).
void MoveVelmoraFert(FertResponseMix* block, const char* code, float si, short bgcZone) {
    if (!block) return;
    block->response_type = 0;
    int first = 0;
    const int n = FindTable(code, bgcZone, &first);
    if (n == 0) {
        // With no table, two zero rows from age 0 to 300 give no response at any age.
        block->num_rows = 2;
        block->set_increase(0, 0.0f);
        block->set_age(0, 0.0f);
        block->set_increase(1, 0.0f);
        block->set_age(1, 300.0f);
        return;
    }
    const FertClass* cls = &kFertClasses[first];
    int lo = 0;
    while (lo + 1 < n && cls[lo + 1].si <= si) ++lo;
    const FertClass& k = cls[lo];
    // Blending is needed only when a higher class exists and the site index lies above the chosen
    // class.
    const bool between = lo + 1 < n && si > k.si;
    block->num_rows = static_cast<int16_t>(k.rows);
    for (int r = 0; r < k.rows && r < MAX_FERT_RESPONSE_ROWS; ++r) {
        float inc = 0.01f * k.percent[r];
        if (between) {
            const FertClass& up = cls[lo + 1];
            // The higher class is sampled at the lower class's row ages, so the block has the
            // lower class's row count. Example: FDC at 22, age 12.8 gives 0.21 + (0.242 −
            // 0.21)·0.4 ≈ 0.223.
            const float next = 0.01f * ClassValueAt(up, up.percent, k.age[r]);
            inc += (next - inc) * (si - k.si) / (up.si - k.si);
        }
        block->set_age(r, k.age[r]);
        block->set_increase(r, inc);
    }
}
