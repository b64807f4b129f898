// Variable retention: the adjustment factor (VRAF) of the new stand growing
// among retained groups and dispersed trees, its step in the adjustment
// chain, and the geometry equations of the retention dialogs.

#include <cmath>
#include <cstring>

#include "adjust_internal.h"
#include "engine_context.h"
#include "engine_internal.h"
#include "standsim_adjust.h"
#include "akcase.h"
#include "units.h"

namespace standsim {

namespace {

struct VrafGroup {
    char name[4];
    double c[37];
};

// Equation groups "FDC", "HW ", "PLI", "SW ": c0-c11, c35, c36 the VRAF
// equation; c12-c20 the edge of aggregated groups; c21-c26 the edge of
// dispersed trees; c27-c34 crown cover from basal area (dispersed,
// aggregated pairs).
const VrafGroup kGroups[4] = {
    {"FDC", {790.5,     1.0788,   -0.0028,  -0.00954, -0.0004, 6.09e-06,  -1.08e-06, -1.4e-06, 0.000402, -8.88e-06,
             -2.18e-06, 2.79e-06, -2.3732,  -62.5441, -1.5612, -12.1565,  -28.5357,  -0.4559,  -12.6579, 0.7818,
             8.3672,    -1903.1,  44.5879,  -124.7,   -319.4,  7.497,     -31.4143,  4.7301,   3.5453,   -0.1152,
             -0.081,    0.000872, 0.000655, 1.0051,   0.9898,  0.2782462, 0.8886598}},
    {"HW ", {945.7,     1.0391,   -0.00157, -0.00958, -0.00035, 4.55e-06, -2.59e-07, -1.45e-06, 0.000223, -4.51e-06,
             -7.84e-07, 2.02e-06, -2.3711,  -66.7428, -1.3139,  -12.1713, -29.9503,  -0.3855,   -12.6509, 0.7043,
             8.3693,    0.0,      20.9487,  -144.2,   -32.1442, 4.1023,   -34.7858,  3.6173,    2.6408,   -0.0759,
             -0.0473,   0.000517, 0.000295, 1.0062,   1.0165,   0.226638, 0.8864679}},
    {"PLI", {708.0,     1.0094,   -0.00083, -0.00935, -0.00027, 7.96e-06, -8.81e-07, 2.12e-07, 0.000122, -4.76e-06,
             -2.12e-06, 2.32e-06, -2.3714,  -66.6647, -2.6766,  -11.919,  -30.2141,  -0.7894,  -12.5601, 1.3832,
             8.3044,    0.0,      42.8069,  -180.5,   -56.1486, 8.5766,   -41.3675,  5.5909,   5.2267,   -0.2436,
             -0.2379,   0.00418,  0.00459,  1.0072,   0.995,    0.304878, 0.9164882}},
    {"SW ", {824.7,     0.9893,  -0.00016, -0.00967, -0.00038, 8.46e-06, -7.8e-07, 4.1e-07, 0.000113, -6e-06,
             -3.76e-06, 6.1e-06, -2.3703,  -67.2095, -1.9875,  -12.2884, -30.4601, -0.5847, -12.6704, 1.033,
             8.4817,    -8031.2, 176.6,    -209.8,   -1055.9,  22.1554,  -45.6204, 5.4075,  4.6949,   -0.223,
             -0.1865,   0.00349, 0.00306,  0.9981,   0.9888,   0.088,    0.9129032}},
};

struct SpeciesGroup {
    const char* code;
    int group;  // index into kGroups
};

const SpeciesGroup kSpeciesGroups[17] = {
    {"FDC", 0}, {"PLI", 2}, {"SW ", 3}, {"BA ", 1}, {"BL ", 3}, {"CWI", 1}, {"CWC", 1}, {"FDI", 0}, {"HM ", 1},
    {"HWC", 1}, {"HWI", 1}, {"LW ", 0}, {"PW ", 0}, {"PY ", 0}, {"SE ", 3}, {"SS ", 0}, {"DR ", 0},
};

// The group of a species code, or -1 when it has none.
int FindGroup(const char* code) {
    if (!code) return -1;
    char c[4] = {};
    for (int i = 0; i < 3 && code[i]; ++i) c[i] = code[i];
    for (const SpeciesGroup& g : kSpeciesGroups)
        if (appkit::EqualNoCase(std::string_view(c).substr(0, 3), std::string_view(g.code).substr(0, 3)))
            return g.group;
    return -1;
}

// Coefficients for the geometry: a species without a group uses "FDC".
const double* GeometryCoefs(const char* code) {
    const int g = FindGroup(code);
    return kGroups[g < 0 ? 0 : g].c;
}

int Kind(short kind) { return kind == 0 ? 0 : 1; }

double LogSize(double sizeHa) { return sizeHa > 0.0 ? std::log(sizeHa) : 0.0; }

}  // namespace

void ApplyVariableRetention(Document_Output_Tables* rec, int s, int rows) {
    InRcd& in = rec->input;
    auto& mid = Context().mid;
    const SPECIES_DESC& sp = in.species[s];
    const float P = in.vraf_percent;
    const float E = in.vraf_edge;

    for (int r = 0; r < FACTOR_ROWS; ++r) {
        const bool used = r < rows;
        const float v = used ? RowVolume125(r) : 0.0f;
        rec->vraf_factors[s][r] = FactorRow{used ? mid[r][kColKey] : 0.0f, v, v};
    }

    // Area reduction: OAF 1 = A, OAF 2 = 1.
    const float A = 1.0f - 0.01f * P;
    ApplyOaf12(rec, s, A, 1.0f, rows);

    // A species without an equation group has no VRAF: the area share alone
    // reduces it, in every column. (The halfway and VRAF steps below, with
    // a VRAF of 1, would give its volumes back in full on the share left.)
    if (FindGroup(sp.code) < 0) {
        for (int r = 0; r < rows && r < FACTOR_ROWS; ++r) rec->vraf_factors[s][r].after = RowVolume125(r);
        return;
    }

    const float H = Vraf_AdjustHt(rec, in.vraf_height);
    float v[kMidLines];
    const float site = sp.site_index;
    for (int r = 0; r < rows; ++r) {
        char clipped = 0;
        v[r] = CalcVRAF(&sp, P, E, H, mid[r][kColKey], site, &clipped);
        if (clipped) rec->vraf_limits_exceeded = 1;
    }

    if (!(A > 0.0f)) {
        // Full retention: the area reduction has left no new stand.
        for (int r = 0; r < rows && r < FACTOR_ROWS; ++r) rec->vraf_factors[s][r].after = 0.0f;
        return;
    }

    const float ref = rows > 0 ? mid[0][kColTrees] : 0.0f;
    for (int r = 0; r < rows; ++r) {
        const float f = ((A - v[r]) / 2.0f + v[r]) / A;
        for (int c = 1; c < kColumns; ++c) {
            // The crop trees' volume (9) shrinks with the stand's; their
            // diameter and crown length do not.
            if (c == 6 || c == 10 || c == 11 || (c >= 22 && c <= 40)) continue;
            mid[r][c] *= f;
        }
    }
    float saved22[kMidLines];
    for (int r = 0; r < rows; ++r) saved22[r] = mid[r][22];
    BookMortality(rec, saved22, ref, rows);

    for (int r = 0; r < rows; ++r) {
        const float half = (A - v[r]) / 2.0f + v[r];
        const float f = half != 0.0f ? v[r] / half : 0.0f;
        for (int c = 0; c < kColumns; ++c) {
            // Gross volume (column 1) and merchantable 7.5+ (column 4) end at
            // the VRAF with the total volumes beside them: left at the
            // halfway value, gross fell below the total wherever the VRAF's
            // lower limit lifts it above the area share, and column 4 rose
            // above the total where the VRAF lies below it.
            if ((c >= 1 && c <= 4) || c == kColPrimeVol || (c >= 12 && c <= 21) || (c >= 60 && c <= 87)) mid[r][c] *= f;
        }
        if (r < FACTOR_ROWS) rec->vraf_factors[s][r].after = RowVolume125(r);
    }
}

}  // namespace standsim

using namespace standsim;

float CalcVRAF(const SPECIES_DESC* species, float P, float E, float H, float h, float S, char* clipped) {
    if (clipped) *clipped = 0;
    if (!species) return 1.0f;
    const int g = FindGroup(species->code);
    if (g < 0) return 1.0f;
    const double* c = kGroups[g].c;
    const double p = P, e = E;
    const double a = c[2] * S + c[1] + c[3] * p;
    const double b = c[5] * H + c[4] + c[6] * p + c[7] * h;
    const double cc = c[9] * S + c[8] + c[10] * H + c[11] * p;
    const double w = e > c[0] ? 1.0 : 0.0;
    double v = b * e + a + (e - c[0]) * cc * w;
    const double upper = c[36] < 1.0 - 0.01 * p ? c[36] : 1.0 - 0.01 * p;
    bool clip = false;
    if (v > upper) {
        v = upper;
        clip = true;
    }
    if (v < c[35]) {
        v = c[35];
        clip = true;
    }
    if (clipped) *clipped = clip ? 1 : 0;
    return static_cast<float>(v);
}

float GetVRAF(const Document_Output_Tables* rec, char byHeight, float x) {
    if (!rec || !rec->input.vraf) return 1.0f;
    return StandFactor(rec, rec->vraf_factors, byHeight, x);
}

float Vraf_CalcCC(const char* species, float basalArea, float height, short kind) {
    const double* c = GeometryCoefs(species);
    const int t = Kind(kind);
    if (!(basalArea > 0.0f)) return 0.0f;
    const double H = height;
    const double a = c[29 + t] * H + c[27 + t] + c[31 + t] * H * H;
    double cover = std::pow(static_cast<double>(basalArea), c[33 + t]) * a;
    if (cover > 100.0) cover = 100.0;
    return static_cast<float>(cover);
}

float Vraf_CalcBA(const char* species, float cover, float height, short kind) {
    const double* c = GeometryCoefs(species);
    const int t = Kind(kind);
    const double H = height;
    const double a = c[29 + t] * H + c[27 + t] + c[31 + t] * H * H;
    const double cap = units::TimesOverInImperial(150.0, units::kM2ToFt2, units::kHaToAcres, Metric != 0);
    const double q = a != 0.0 ? cover / a : 0.0;
    if (!(q > 0.0)) return 1.0f;
    double ba = std::pow(q, 1.0 / c[33 + t]);
    if (ba < 1.0) ba = 1.0;
    if (ba > cap) ba = cap;
    return static_cast<float>(ba);
}

namespace {
// The edge of aggregated retention against the log of the group size L:
// B1 L + A1, rising by a further D1 a unit beyond the break at c[12].
struct EdgeLine {
    double A1, B1, D1;
};
EdgeLine AggregatedEdgeLine(const double* c, double H, double C) {
    return {c[14] * H + c[13] + c[15] * C, c[17] * H + c[16] + c[18] * C, c[19] * H + c[20] * C};
}
}  // namespace

float Vraf_CalcFormEdgeAgg(const char* species, float cover, float height, float sizeHa) {
    const double* c = GeometryCoefs(species);
    const auto [A1, B1, D1] = AggregatedEdgeLine(c, height, cover);
    const double L = LogSize(sizeHa);
    double edge = B1 * L + A1;
    if (L > c[12]) edge += (L - c[12]) * D1;
    return edge < 0.0 ? 0.0f : static_cast<float>(edge);
}

float Vraf_CalcFormEdgeDisp(const char* species, float cover, float height, float crownHa) {
    const double* c = GeometryCoefs(species);
    const double H = height, C = cover;
    const double A2 = c[22] * H + c[21] + c[23] * C;
    const double B2 = c[25] * H + c[24] + c[26] * C;
    const double edge = B2 * LogSize(crownHa) + A2;
    return edge < 0.0 ? 0.0f : static_cast<float>(edge);
}

float Vraf_CalcFormSize(const char* species, float cover, float height, float edge) {
    const double* c = GeometryCoefs(species);
    const auto [A1, B1, D1] = AggregatedEdgeLine(c, height, cover);
    const double d = edge - A1;
    double L = 0.0;
    const double t = (B1 + D1) != 0.0 ? (d + D1 * c[12]) / (B1 + D1) : c[12];
    if ((B1 + D1) != 0.0 && t > c[12]) {
        L = t;
    } else {
        L = B1 != 0.0 ? d / B1 : 0.0;
    }
    if (L > 70.0) L = 70.0;  // keeps the size a finite float
    double size = 10000.0 * std::exp(L);
    if (!(size >= 1.0)) size = 1.0;
    return static_cast<float>(size);
}

float Vraf_AdjustHt(const Document_Output_Tables* rec, float height) {
    if (!rec || !ValidSpecies(rec, 0)) return height;
    const float delay = rec->input.species[0].regen_delay;
    if (delay == 0.0f) return height;
    float age = 0.0f;
    ST_calcAge(rec, 0, height, 0, 1, &age);
    return ST_calcHeight(rec, 0, age + delay, 0, 1);
}

void Vraf_UpdateFormEdge(const Document_Output_Tables* rec, const SPECIES_DESC* species, float retention, float height,
                         float groupM2, float crownM2, float dispersedPct, short baOption, float* edge, float* cover) {
    const char* code = species ? species->code : nullptr;
    // A negative share means "not set": all retention counts as aggregated.
    const float p = dispersedPct > 0.0f ? 0.01f * dispersedPct : 0.0f;
    const float H = Vraf_AdjustHt(rec, height);
    float edge1 = 0.0f, edge2 = 0.0f, cover1 = 0.0f, cover2 = 0.0f;
    if (p > 0.0f) {
        const float x1 = retention * p;
        cover1 = baOption ? Vraf_CalcCC(code, x1, H, 0) : x1;
        edge1 = Vraf_CalcFormEdgeDisp(code, cover1, H, 0.0001f * crownM2);
    }
    if (p < 1.0f) {
        const float x2 = (1.0f - p) * retention;
        cover2 = baOption ? Vraf_CalcCC(code, x2, H, 1) : x2;
        edge2 = Vraf_CalcFormEdgeAgg(code, cover2, H, 0.0001f * groupM2);
    }
    float e = edge1 + edge2;
    if (e < 0.0f) e = 0.0f;
    if (edge) *edge = e;
    if (cover) *cover = baOption ? cover1 + cover2 : retention;
}
