// Yield-table interpolation: one species' table at the stand's exact site
// index and densities, blended from the species database's tables that
// bracket them, and the rows between table lines (linear and four-point
// spline).

#include <cstring>

#include "class_vectors.h"
#include "engine_context.h"
#include "engine_internal.h"
#include "standsim.h"

using namespace standsim;

namespace {

constexpr float kNoLowerLimit = 0.0f;
constexpr float kNoUpperLimit = 999.0f;

struct Limits {
    float lower = kNoLowerLimit;
    float upper = kNoUpperLimit;
};

// One database read into `dest`; its limits narrow the result's.
void ReadCorner(const DensityBracket& corner, float (*dest)[kColumns], const float* oaf, Limits& limits) {
    float lo = kNoLowerLimit, hi = kNoUpperLimit;
    SpeciesDatabase().InTable(corner.ref1, corner.ref2, dest, &lo, &hi, oaf);
    if (lo > limits.lower) limits.lower = lo;
    if (hi < limits.upper) limits.upper = hi;
}

struct CornerReader {
    const DensityBracket* c;
    float est, trt;
    const float* oaf;
    Limits limits;
    DbTable* scratch;  // kScratchTables tables

    bool TrtMatches(int corner) const { return trt == c[corner].pct || trt == 0.0f; }

    // The table of the corner pair (even corner `j`): one read when the
    // pre-commercial density matches, else both read and blended by it.
    // Uses scratch tables p and q for the reads.
    void Pair(int j, float (*dest)[kColumns], int p, int q) {
        if (TrtMatches(j)) {
            ReadCorner(c[j], dest, oaf, limits);
            return;
        }
        ReadCorner(c[j], scratch[p], oaf, limits);
        ReadCorner(c[j + 1], scratch[q], oaf, limits);
        BlendTables(c[j].pct, c[j + 1].pct, trt, scratch[p], scratch[q], dest);
    }

    // The table of one commercial-thinning level (base corner 0 or 4).
    void Level(int base, float (*dest)[kColumns]) {
        if (est == c[base].planting) {
            Pair(base, dest, 0, 1);
            return;
        }
        Pair(base, scratch[2], 0, 1);
        Pair(base + 2, scratch[3], 0, 1);
        BlendTables(c[base].planting, c[base + 2].planting, est, scratch[2], scratch[3], dest);
    }
};

// The species' table at one database site index into MidTable.
Limits BuildAtSiteIndex(const char* dspec, int s, Document_Output_Tables* rec) {
    EngineContext& cx = Context();
    InRcd& in = rec->input;
    SPECIES_DESC& sp = in.species[s];

    cx.descriptor[s][5] = 0;
    // No clearing here: every scratch table is written whole (a database
    // read or a blend writes all its lines) before it is read, and so are
    // MidTable's first kDbLines lines; GenerateMidTable clears the rest.

    SpeciesDatabase().SetDens(sp.SCd, &sp.options, sp.regen, sp.site_index, in.Est, in.Trt, in.CTHt, in.CTrt,
                              rec->density_brackets);

    std::memcpy(cx.descriptor[s], sp.SCd, sizeof(sp.SCd));
    cx.descriptor[s][36] = sp.regen;
    unsigned char flag = 0;
    SpeciesDatabase().CheckSpecie(dspec, cx.descriptor[s], &flag);

    // The database reads the stand's OAF 1 through an aligned copy (the
    // record's field is not aligned).
    const float oaf1 = in.oaf1;
    CornerReader r{rec->density_brackets, in.Est, in.Trt, &oaf1, Limits{}, cx.scratch};
    const DensityBracket* c = rec->density_brackets;
    const float ct = in.CTrt;
    const bool ctMatches = ct == c[0].ct_level || ct == 0.0f;

    float(*mid)[kColumns] = cx.mid;
    if (in.Est == c[0].planting && r.TrtMatches(0) && ctMatches) {
        ReadCorner(c[0], mid, &oaf1, r.limits);
        return r.limits;
    }
    if (ctMatches) {
        r.Level(0, mid);
        return r.limits;
    }
    float(*lowerLevel)[kColumns] = cx.scratch[4];
    r.Level(0, lowerLevel);
    float(*upperLevel)[kColumns] = cx.scratch[5];
    r.Level(4, upperLevel);
    BlendTables(c[0].ct_level, c[4].ct_level, ct, lowerLevel, upperLevel, mid);
    return r.limits;
}

}  // namespace

void GenerateMidTable(const char* dspec, short species, Document_Output_Tables* rec, float* lower, float* upper) {
    if (!ValidSpecies(rec, species)) return;
    EngineContext& cx = Context();
    // MidTable's lines past the database table's that the adjustments may
    // have filled (the build writes the first kDbLines whole). (The species
    // rows are written whole by the rows' build, BuildSpeciesRows and the
    // removal row after them.)
    if (cx.midLinesWritten > kDbLines) {
        std::memset(cx.mid[kDbLines], 0, sizeof(cx.mid[0]) * static_cast<size_t>(cx.midLinesWritten - kDbLines));
    }
    cx.midLinesWritten = kDbLines;
    std::memset(cx.spKeys, 0, sizeof(cx.spKeys));
    if (rec->row_age) std::memset(rec->row_age, 0, sizeof(float) * kMaxRows);

    SPECIES_DESC& sp = rec->input.species[species];
    const float si = sp.site_index;
    float lo = si, hi = si;
    SpeciesDatabase().GetSiteRange(sp.SCd, &sp.options, sp.regen, si, &lo, &hi);

    sp.site_index = lo;
    Limits limits = BuildAtSiteIndex(dspec, species, rec);
    if (si != lo) {
        std::memcpy(cx.siLower, cx.mid, sizeof(DbTable));
        sp.site_index = hi;
        const Limits upperBuild = BuildAtSiteIndex(dspec, species, rec);
        BlendTables(lo, hi, si, cx.siLower, cx.mid, cx.mid);
        limits.upper = limits.upper < upperBuild.upper ? limits.upper : upperBuild.upper;
        limits.lower = upperBuild.lower;
    }
    sp.site_index = si;
    if (lower) *lower = limits.lower;
    if (upper) *upper = limits.upper;
}

namespace standsim {

void LinearRow(float x0, float x1, int i, float x, int r, bool deadWood) {
    EngineContext& cx = Context();
    const float t = (x1 == x0) ? 0.0f : (x - x0) / (x1 - x0);
    const float* a = cx.mid[i];
    const float* b = cx.mid[i + 1];
    float* out = cx.spRows[r];
    for (int c = 1; c < kColumns; ++c) out[c] = a[c] + (b[c] - a[c]) * t;
    if (!deadWood) return;

    const Lanes4 at = SplatLanes(t);
    auto between = [&](const float(*lines)[kSnagClasses], float* to) {
        StoreClasses(to, BetweenClasses(LoadClasses(lines[i]), LoadClasses(lines[i + 1]), at));
    };
    between(cx.midSnag, cx.spSnag[r]);
    between(cx.cumDebrisVolume, cx.spDebrisVolume[r]);
    between(cx.cumDebrisNumber, cx.spDebrisNumber[r]);
}

bool SplineRow(int i, float x, int r) {
    if (i < 1 || i + 2 >= kMidLines) return false;
    EngineContext& cx = Context();
    double xs[4];
    for (int k = 0; k < 4; ++k) xs[k] = cx.mid[i - 1 + k][kColKey];
    // Equal or falling heights (a thinning's line pair, the zero lines past
    // the table's end) have no spline through them.
    if (!(xs[0] < xs[1] && xs[1] < xs[2] && xs[2] < xs[3])) return false;
    const double u = x - xs[1];
    for (int c = 1; c < kColumns; ++c) {
        double ys[4];
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) {
            ys[k] = cx.mid[i - 1 + k][c];
            sum += ys[k];
        }
        if (sum == 0.0) {
            cx.spRows[r][c] = 0.0f;
            continue;
        }
        double b[4], cc[4], d[4];
        NaturalSpline(xs, ys, 3, b, cc, d);
        double v = ys[1] + b[1] * u + cc[1] * u * u + d[1] * u * u * u;
        if (v < 0.0) v = 0.0;
        cx.spRows[r][c] = static_cast<float>(v);
    }
    return true;
}

}  // namespace standsim
