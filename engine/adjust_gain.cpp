// Genetic gain: the defaults of the genetic-worth inputs and the shaping of
// a species' response offset curve by the expected gain of improved stock.

#include <cmath>
#include <cstring>

#include "adjust_internal.h"
#include "engine_context.h"
#include "engine_internal.h"
#include "standsim_adjust.h"

namespace {

bool Starts(const char* code, const char* prefix) {
    return code && std::strncmp(code, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

float GetDefaultExpectedGain(const char* code) {
    static const char* const kNone2[] = {"BA", "DR", "HM", "BL", "PY", "SE", "PW"};
    for (const char* p : kNone2)
        if (Starts(code, p)) return 0.0f;
    if (Starts(code, "CWI") || Starts(code, "HWI")) return 0.0f;
    if (Starts(code, "LW")) return 8.0f;
    return 10.0f;
}

float GetDefaultRotationAge(const char* code) { return Starts(code, "SW") ? 80.0f : 60.0f; }

float GetDefaultSelectionAge(const char* code) {
    if (Starts(code, "FDC")) return 12.0f;
    if (Starts(code, "HWC") || Starts(code, "SW") || Starts(code, "AT") || Starts(code, "EP")) return 15.0f;
    if (Starts(code, "SS")) return 8.0f;
    return 10.0f;
}

namespace standsim {

namespace {

int Count(const Document_Output_Tables* rec, int s) {
    int n = rec->fert_offset_count[s];
    return n < 0 ? 0 : (n > FERT_OFFSET_POINTS ? FERT_OFFSET_POINTS : n);
}

// Whether a curve of this run has been shaped (see KeepOffsetsApplied).
bool g_anyShaped = false;

}  // namespace

float GeneticGainAt(const Document_Output_Tables* rec, int s, float x) {
    const SPECIES_DESC& sp = rec->input.species[s];
    float eg = sp.gw_gain;
    if (gw_gain_type == 1) eg *= 0.5f;
    const float S = sp.gw_selection_age;
    const float R = sp.gw_rotation_age;
    if (!(S > 0.0f) || !(R > 0.0f)) return 0.0f;
    const float D = 0.308f * std::log(S / R) + 1.02f;
    if (!(D > 0.0f)) return 0.0f;
    float age = 0.0f;
    ST_calcAge(rec, static_cast<short>(s), x, 0, 0, &age);
    const float t = age - PlantedShift(rec, s);
    const float A = t > 0.0f ? 0.308f * std::log(S / t) + 1.02f : 0.0f;
    const float g = eg * A / D;
    return g > 0.0f ? g : 0.0f;
}

float TableVolumeAt(float h, int searchRows) {
    const auto& mid = Context().mid;
    if (searchRows > kMidLines) searchRows = kMidLines;
    if (searchRows < 1) searchRows = 1;
    int j = 0;
    while (j < searchRows && mid[j][kColKey] < h) ++j;
    if (j == searchRows) return mid[searchRows - 1][kColTotalVol];
    if (mid[j][kColKey] == h || j == 0) return mid[j][kColTotalVol];
    const float x0 = mid[j - 1][kColKey], x1 = mid[j][kColKey];
    const float v0 = mid[j - 1][kColTotalVol], v1 = mid[j][kColTotalVol];
    if (v1 == v0 || x1 == x0) return v0;
    return v0 + (v1 - v0) * (h - x0) / (x1 - x0);
}

void ApplyGeneticGain(Document_Output_Tables* rec, int s, float upper) {
    if (!rec || !ValidSpecies(rec, s)) return;
    FertOffsetCurve& c = rec->fert_offset_curve[s];
    int n = Count(rec, s);
    if (n < 2 || n >= FERT_OFFSET_POINTS) return;
    const auto& mid = Context().mid;
    const float shift = PlantedShift(rec, s);

    // The stock's age shift, in years used as a height, at index 1.
    for (int k = n; k > 1; --k) {
        c.height[k] = c.height[k - 1];
        c.offset[k] = c.offset[k - 1];
    }
    c.height[1] = shift;
    c.offset[1] = 0.0f;
    ++n;
    for (int k = 0; k < n; ++k) c.offset[k] = 0.0f;

    // Treated height of every point.
    float floor = 0.0f;
    for (int i = 2; i < n; ++i) {
        const float x = c.height[i];
        const float g = GeneticGainAt(rec, s, x);
        float treated = x;
        if (gw_gain_type == 1) {
            float r = (1.0f + 0.01f * g) * x;
            if (r < floor) r = floor;
            treated = r;
            floor = r;
        } else {
            const float v = i < kMidLines ? mid[i][kColTotalVol] : 0.0f;
            float r = (1.0f + 0.01f * g) * v;
            if (r < floor) r = floor;
            const int lastRow = n - 1 < kMidLines ? n - 1 : kMidLines - 1;
            if (r == v) {
                treated = x;
            } else if (r > mid[lastRow][kColTotalVol]) {
                n = i - 1;
                break;
            } else {
                int j = i < kMidLines ? i : kMidLines - 1;
                while (j < lastRow && mid[j][kColTotalVol] < r) ++j;
                const float v0 = j > 0 ? mid[j - 1][kColTotalVol] : mid[j][kColTotalVol];
                const float v1 = mid[j][kColTotalVol];
                const float h0 = j > 0 ? mid[j - 1][kColKey] : mid[j][kColKey];
                const float h1 = mid[j][kColKey];
                treated = v1 == v0 ? h0 : h0 + (h1 - h0) * (r - v0) / (v1 - v0);
            }
            floor = r;
        }
        c.offset[i] = treated - x;
    }

    // The last point at the table's upper height.
    int k = 0;
    while (k < n && c.height[k] + c.offset[k] < upper) ++k;
    if (k < n && k > 0) {
        const float y0 = c.height[k - 1] + c.offset[k - 1];
        const float y1 = c.height[k] + c.offset[k];
        const float x0 = c.height[k - 1], x1 = c.height[k];
        float sh = y1 == y0 ? x0 : x0 + (x1 - x0) * (upper - y0) / (y1 - y0);
        // Step down until the treated height is within the table; bounded by
        // the height itself.
        for (int guard = 0; guard < 100000 && sh > 0.0f; ++guard) {
            if (!((1.0f + 0.01f * GeneticGainAt(rec, s, sh)) * sh > upper)) break;
            sh -= 0.01f;
        }
        if (sh < 0.0f) sh = 0.0f;
        c.height[k] = sh;
        c.offset[k] = (1.0f + 0.01f * GeneticGainAt(rec, s, sh)) * sh - sh;
        n = k + 1;
    }
    rec->fert_offset_count[s] = static_cast<int16_t>(n);

    // The curve is shaped: the run applies the offsets.
    rec->offsets_applied = 1;
    g_anyShaped = true;

    // Realised gain at the rotation age.
    const SPECIES_DESC& sp = rec->input.species[s];
    const float T = sp.gw_rotation_age + shift;
    const float h0 = ST_calcHeight(rec, static_cast<short>(s), T, 0, 0);
    const float h1 = ST_calcHeight(rec, static_cast<short>(s), T, 0, 1);
    const float v0 = TableVolumeAt(h0, n);
    const float v1 = TableVolumeAt(h1, n);
    rec->gw_gain_realised[s] = v0 != 0.0f ? (v1 - v0) / v0 : 0.0f;
}

void KeepOffsetsApplied(Document_Output_Tables* rec, int s) {
    // offsets_applied is one flag for the whole stand, but seeding each
    // species clears it. Once any species' curve has been shaped in this run
    // it stays set: the curves left unshaped have zero offsets, so applying
    // them changes nothing.
    if (s == 0) g_anyShaped = false;
    if (rec->offsets_applied == 1) g_anyShaped = true;
    if (g_anyShaped) rec->offsets_applied = 1;
}

void MarkCurveShaped() { g_anyShaped = true; }

}  // namespace standsim
