// Standing dead trees (snags), coarse woody debris and periodic mortality:
// from the cumulative mortality that each table line carries (columns 22 to
// 40) to the record's snag, debris and mortality tables.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "adjust_internal.h"
#include "class_vectors.h"
#include "engine_context.h"
#include "engine_internal.h"
#include "standsim_adjust.h"

const SnagCoefRecord defaultcoefs[18] = {
    {"SW ", {-1.37f, 0.13f, -0.06f, 0.0f}},    {"DR ", {-1.37f, 0.13f, -0.06f, 0.0f}},
    {"SS ", {-1.37f, 0.13f, -0.06f, 0.0f}},    {"PLI", {0.662f, 0.146f, -0.074f, 0.0f}},
    {"CWC", {-1.5f, 0.14f, -0.12f, 0.0f}},     {"FDC", {-1.369f, 0.132f, -0.063f, 0.0f}},
    {"FDI", {-1.37f, 0.13f, -0.06f, 0.0f}},    {"HWC", {-2.094f, 0.169f, -0.057f, 0.0f}},
    {"HWI", {-2.094f, 0.169f, -0.057f, 0.0f}}, {"PW ", {-1.37f, 0.13f, -0.06f, 0.0f}},
    {"PY ", {-1.37f, 0.13f, -0.06f, 0.0f}},    {"LW ", {-1.37f, 0.13f, -0.06f, 0.0f}},
    {"SE ", {-1.37f, 0.13f, -0.06f, 0.0f}},    {"BL ", {-2.094f, 0.169f, -0.057f, 0.0f}},
    {"BA ", {-2.094f, 0.169f, -0.057f, 0.0f}}, {"HM ", {-2.094f, 0.169f, -0.057f, 0.0f}},
    {"CWI", {-1.5f, 0.14f, -0.12f, 0.0f}},     {"", {0.0f, 0.0f, 0.0f, 0.0f}},
};

const CwdCoefRecord defaultcwdcoefs[18] = {
    {"SW ", 0.02f}, {"DR ", 0.02f}, {"SS ", 0.02f}, {"PLI", 0.04f}, {"CWC", 0.01f}, {"FDC", 0.02f},
    {"FDI", 0.02f}, {"HWC", 0.03f}, {"HWI", 0.03f}, {"PW ", 0.04f}, {"PY ", 0.01f}, {"LW ", 0.02f},
    {"BA ", 0.01f}, {"HM ", 0.03f}, {"SE ", 0.02f}, {"BL ", 0.02f}, {"CWI", 0.01f}, {"", 0.0f},
};

short getsnagcoefs(const char* code, float coef[4]) {
    if (!coef) return 4;
    int i = 0;
    if (code) {
        while (i < 17 && std::strncmp(code, defaultcoefs[i].code, 3) != 0) ++i;
    } else {
        i = 17;
    }
    for (int k = 0; k < 4; ++k) coef[k] = defaultcoefs[i].coef[k];
    return 4;
}

short getcwdcoefs(const char* code, float* rate) {
    if (!rate) return 4;
    int i = 0;
    if (code) {
        while (i < 17 && std::strncmp(code, defaultcwdcoefs[i].code, 3) != 0) ++i;
    } else {
        i = 17;
    }
    *rate = defaultcwdcoefs[i].rate;
    return 4;
}

namespace {

// The snag model's exponent and the chance of standing that follows from it.
inline float SnagExponent(float years, float dbh, const float coef[4]) {
    return coef[0] + coef[1] * years + coef[2] * dbh + coef[3] * years * dbh;
}
inline float StandingFromExponent(float x) {
    if (x >= 50.0f) return 0.0f;
    if (x <= -50.0f) return 1.0f;
    const float ex = std::exp(x);
    const float q = ex / (1.0f + ex);
    return 1.0f - q;
}

}  // namespace

float ProbLeftStanding(float years, float dbh, const float coef[4]) {
    return StandingFromExponent(SnagExponent(years, dbh, coef));
}

double DecayCWDVolume(float volume, float years, const float* rate) {
    const double k = rate ? *rate : 0.0f;
    return volume * std::exp(-k * years);
}

namespace standsim {

namespace {

constexpr int kDeadTrees = 27;
constexpr int kDeadVolume = 34;

// Lines of the cumulative debris tables that may hold values of an earlier
// species or run (every line until the first build).
int g_debrisLinesWritten = kMidLines;

int Lines(int lineCount) { return lineCount < 0 ? 0 : (lineCount > kMidLines ? kMidLines : lineCount); }

}  // namespace

namespace {

// Each line's snags and snag volume per class: the sums of its own and the
// earlier lines' deaths, each by its chance of still standing.
void SumSnagTables(Document_Output_Tables* rec, int s, int lineCount) {
    EngineContext& cx = Context();
    const int n = Lines(lineCount);
    float coef[4];
    for (int k = 0; k < 4; ++k) coef[k] = rec->input.snag_coefs[s][k];
    const float* age = cx.lineAge;
    // Lines 0..n-1 are written below; the lines after them read as zero.
    if (cx.snagLines > n) {
        const size_t lines = static_cast<size_t>(cx.snagLines - n);
        std::memset(cx.midSnag[n], 0, sizeof cx.midSnag[0] * lines);
        std::memset(cx.midSnagVol[n], 0, sizeof cx.midSnagVol[0] * lines);
    }
    cx.snagLines = n;
    // Each line's deaths of every class (trees and volume) and the half gap
    // before it, worked out once for every later line.
    float deaths[kMidLines][kSnagClasses], dead[kMidLines][kSnagClasses], half[kMidLines];
    bool any[kMidLines];
    for (int i = 0; i < n; ++i) {
        half[i] = i > 0 ? (age[i] - age[i - 1]) / 2.0f : 0.0f;
        any[i] = false;
        for (int k = 0; k < kSnagClasses; ++k) {
            deaths[i][k] = i > 0 ? cx.mid[i][kDeadTrees + k] - cx.mid[i - 1][kDeadTrees + k]
                                 : cx.mid[0][kDeadTrees + k];
            dead[i][k] = i > 0 ? cx.mid[i][kDeadVolume + k] - cx.mid[i - 1][kDeadVolume + k]
                               : cx.mid[0][kDeadVolume + k];
            any[i] = any[i] || deaths[i][k] != 0.0f || dead[i][k] != 0.0f;
        }
    }
    // The time between line i's deaths and line j: from the middle of the
    // gap before line i (line 0's deaths from line 0 itself).
    auto gap = [&](int j, int i) { return i > 0 ? (age[j] - age[i]) + half[i] : age[j] - age[0]; };

    // With finite, moderate ages, coefficients and deaths every chance p is
    // a number, and the sums can skip what cannot change them (a sum that
    // starts at +0 never becomes -0, so adding a zero leaves it as it is):
    // - a line without deaths of a class adds p * 0 and is left out;
    // - from an exponent of 17.5 on, e^x is beyond 2^25, 1 + e^x rounds to
    //   e^x and p is exactly 0;
    // - up to an exponent of -17.4, e^x is below 2^-25 and p = 1 - e^x
    //   rounds to exactly 1;
    // - without time coefficients the exponent is the same for every gap,
    //   so is p, and the seven classes are summed side by side
    //   (class_vectors.h), each over the lines from j back to 0.
    bool moderate = true;
    for (int k = 0; k < 4; ++k) moderate = moderate && std::fabs(coef[k]) <= 1e6f;
    for (int i = 0; i < n; ++i) {
        moderate = moderate && std::fabs(age[i]) <= 1e6f;
        for (int k = 0; k < kSnagClasses; ++k)
            moderate = moderate && std::isfinite(deaths[i][k]) && std::isfinite(dead[i][k]);
    }
    if (!moderate) {
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < kSnagClasses; ++k) {
                const float dbh = 5.0f + 10.0f * k;
                float snags = 0.0f, volume = 0.0f;
                for (int i = j; i >= 0; --i) {
                    const float p = ProbLeftStanding(gap(j, i), dbh, coef);
                    snags += p * deaths[i][k];
                    volume += p * dead[i][k];
                }
                cx.midSnag[j][k] = snags;
                cx.midSnagVol[j][k] = volume;
            }
        }
        return;
    }

    // Line j's snags, the classes side by side: the lines i <= j that add,
    // from j back to 0, each class's deaths times the line's chance.
    auto sumLine = [&](int j, const bool* adds, auto chanceOf) {
        Classes snags{SplatLanes(0.0f), SplatLanes(0.0f)}, volume = snags;
        for (int i = j; i >= 0; --i) {
            if (!adds[i]) continue;
            const Classes p = chanceOf(i);
            const Classes d = LoadClasses(deaths[i]);
            const Classes v = LoadClasses(dead[i]);
            snags = {snags.lo + p.lo * d.lo, snags.hi + p.hi * d.hi};
            volume = {volume.lo + p.lo * v.lo, volume.hi + p.hi * v.hi};
        }
        StoreClasses(cx.midSnag[j], snags);
        StoreClasses(cx.midSnagVol[j], volume);
    };
    float dbh[kSnagClasses];
    for (int k = 0; k < kSnagClasses; ++k) dbh[k] = 5.0f + 10.0f * k;
    if (coef[1] == 0.0f && coef[3] == 0.0f) {
        // One chance per class.
        float fixed[kSnagClasses];
        for (int k = 0; k < kSnagClasses; ++k) fixed[k] = ProbLeftStanding(0.0f, dbh[k], coef);
        const Classes p = LoadClasses(fixed);
        for (int j = 0; j < n; ++j) sumLine(j, any, [&](int) { return p; });
        return;
    }

    // Each class keeps the lines with deaths of the class, in line order.
    int counted[kSnagClasses][kMidLines];
    int count[kSnagClasses];
    for (int k = 0; k < kSnagClasses; ++k) {
        count[k] = 0;
        for (int i = 0; i < n; ++i) {
            if (deaths[i][k] != 0.0f || dead[i][k] != 0.0f) counted[k][count[k]++] = i;
        }
    }
    constexpr float kNoneStanding = 17.5f;
    constexpr float kAllStanding = -17.4f;
    float t[kMidLines];
    int upTo[kSnagClasses] = {};  // counted lines of the class at or before j
    // Line j's chances per line and class (0 where a line adds nothing to
    // a class); the exponents that need the exponential are gathered first
    // and taken in one run, then the classes are summed side by side.
    float chance[kMidLines][kSnagClasses];
    bool adds[kMidLines];
    float exponent[kSnagClasses * kMidLines];
    float* target[kSnagClasses * kMidLines];
    for (int j = 0; j < n; ++j) {
        for (int i = j; i >= 0; --i) t[i] = gap(j, i);
        std::memset(chance, 0, sizeof chance[0] * static_cast<size_t>(j + 1));
        std::memset(adds, 0, sizeof adds[0] * static_cast<size_t>(j + 1));
        int pending = 0;
        for (int k = 0; k < kSnagClasses; ++k) {
            const int* lines = counted[k];
            int& m = upTo[k];
            while (m < count[k] && lines[m] <= j) ++m;
            for (int e = 0; e < m; ++e) {
                const int i = lines[e];
                const float x = SnagExponent(t[i], dbh[k], coef);
                if (x >= kNoneStanding) continue;
                adds[i] = true;
                if (x <= kAllStanding) {
                    chance[i][k] = 1.0f;
                } else {
                    exponent[pending] = x;
                    target[pending++] = &chance[i][k];
                }
            }
        }
        for (int q = 0; q < pending; ++q) *target[q] = StandingFromExponent(exponent[q]);
        sumLine(j, adds, [&](int i) { return LoadClasses(chance[i]); });
    }
}

}  // namespace

void BuildSnagTables(Document_Output_Tables* rec, int s, int lineCount) {
    SumSnagTables(rec, s, lineCount);
    // Where the adjustments give dead trees back to the stand (a period's
    // deaths below 0), the sums of positive and negative deaths by their
    // chances can end a hair below 0 once every tree has gone (red alder
    // after its stand collapses: -2e-7); no fewer than no snags stand, and
    // a table would print such a figure "-0". The debris, worked from the
    // change of the snags, then holds every dead tree that is no snag.
    EngineContext& cx = Context();
    const int n = Lines(lineCount);
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < kSnagClasses; ++k) {
            if (cx.midSnag[j][k] <= 0.0f) cx.midSnag[j][k] = 0.0f;
            if (cx.midSnagVol[j][k] <= 0.0f) cx.midSnagVol[j][k] = 0.0f;
        }
    }
}

void BuildDebrisTables(Document_Output_Tables* rec, [[maybe_unused]] int s, int lineCount, const CtDebrisHandover& ct,
                       int pctAfter) {
    EngineContext& cx = Context();
    const InRcd& in = rec->input;
    const int n = Lines(lineCount);
    const auto& mid = cx.mid;
    const float ctHt = in.CTHt;

    // Lines 0..n-1 of the cumulative tables are written below; the lines
    // after them read as zero.
    if (g_debrisLinesWritten > n) {
        const size_t lines = static_cast<size_t>(g_debrisLinesWritten - n);
        std::memset(cx.cumDebrisNumber[n], 0, sizeof cx.cumDebrisNumber[0] * lines);
        std::memset(cx.cumDebrisVolume[n], 0, sizeof cx.cumDebrisVolume[0] * lines);
    }
    g_debrisLinesWritten = n;

    // The pre-commercial thinning's pair: lines `before` and `after` (none
    // when the pair is not among the first lines).
    const int after = pctAfter >= 1 && pctAfter < n ? pctAfter : -1;
    const int before = after - 1;
    for (int i = 0; i < n; ++i) {
        // The line after the pair counts its deaths from the line before
        // the thinning (the stand after it is another table's line); its
        // cumulative debris goes on from the line after the thinning, which
        // holds the thinned trees left on the ground.
        const int prev = after >= 0 && i == after + 1 ? before : i - 1;
        // The line's new debris.
        float num[kSnagClasses] = {}, vol[kSnagClasses] = {};
        if (i == after) {
            // The line after pre-commercial thinning: the thinned trees may
            // be left on the ground.
            if (in.Trt != 0.0f && in.thin_to_snag) {
                num[0] = mid[before][kColTrees] - mid[after][kColTrees];
                vol[0] = mid[before][kColTotalVol] - mid[after][kColTotalVol];
            }
        } else {
            for (int k = 0; k < kSnagClasses; ++k) {
                if (i == 0) {
                    num[k] = mid[0][kDeadTrees + k] - cx.midSnag[0][k];
                    vol[k] = mid[0][kDeadVolume + k] - cx.midSnagVol[0][k];
                } else {
                    num[k] = (mid[i][kDeadTrees + k] - mid[prev][kDeadTrees + k]) -
                             (cx.midSnag[i][k] - cx.midSnag[prev][k]);
                    vol[k] = (mid[i][kDeadVolume + k] - mid[prev][kDeadVolume + k]) -
                             (cx.midSnagVol[i][k] - cx.midSnagVol[prev][k]);
                }
            }
        }
        // Both lines of the thinning's pair may stand at its height: the
        // debris goes to the line after the thinning only, once.
        const bool lastAtThinning = mid[i][kColKey] == ctHt && (i + 1 >= n || mid[i + 1][kColKey] != ctHt);
        if (ctHt > 0.0f && ct.present && lastAtThinning) {
            // The commercial thinning's small trees and tops stay on site:
            // what it cut less what was taken away, split as the trees are.
            // The wood of the trees below 7.5 cm goes to class 0; the wood
            // of 7.5 cm and up not taken away (the 10 cm class, tops and
            // stumps) half to class 0 and half to class 1, as the 10 cm
            // class's trees. So the two classes hold the volume cut less
            // the merchantable volume taken, each cubic metre once.
            num[0] += ct.trees_class0 + ct.trees_class5 + 0.5f * ct.trees_class10;
            num[1] += 0.5f * ct.trees_class10;
            const float left75 = ct.total_volume_75 - ct.merch_volume_125;
            vol[0] += (ct.total_volume - ct.total_volume_75) + 0.5f * left75;
            vol[1] += 0.5f * left75;
        }
        for (int k = 0; k < kSnagClasses; ++k) {
            cx.cumDebrisNumber[i][k] = num[k] + (i > 0 ? cx.cumDebrisNumber[i - 1][k] : 0.0f);
            cx.cumDebrisVolume[i][k] = vol[k] + (i > 0 ? cx.cumDebrisVolume[i - 1][k] : 0.0f);
        }
    }
}

namespace {

// Debris volume less decay of one ordered list within [w0, w1], for each
// class (every class walks the list in the same order).
void WindowVolumes(const float* ages, float* const* vols, float rowAge, float w0, float w1, float sum[kSnagClasses]) {
    Classes acc{SplatLanes(0.0f), SplatLanes(0.0f)};
    for (int e = 0; e < kMaxCohorts - 1; ++e) {
        if (ages[e] == rowAge) break;
        const float t0 = ages[e], t1 = ages[e + 1];
        if (t1 < w0) continue;
        if (t0 >= w0 && t1 <= w1 && t1 > t0) {
            // Wholly inside: its share is exactly 1.
            const Classes v = LoadClasses(vols[e]);
            acc = {acc.lo + v.lo, acc.hi + v.hi};
            continue;
        }
        const float len = t1 - t0;
        const float lo = t0 > w0 ? t0 : w0;
        const float hi = t1 < w1 ? t1 : w1;
        if (len > 0.0f) {
            const float inside = hi > lo ? hi - lo : 0.0f;
            const Lanes4 share = SplatLanes(inside / len);
            const Classes v = LoadClasses(vols[e]);
            acc = {acc.lo + v.lo * share, acc.hi + v.hi * share};
        } else if (t0 >= w0 && t0 <= w1) {
            const Classes v = LoadClasses(vols[e]);
            acc = {acc.lo + v.lo, acc.hi + v.hi};
        }
        if (t1 > w1) break;
    }
    StoreClasses(sum, acc);
}

int RowsInUse(const Document_Output_Tables* rec) {
    return rec->num_rows < 0 ? 0 : (rec->num_rows > kMaxRows ? kMaxRows : rec->num_rows);
}

// A period's debris recruitment, per row and class: the cumulative figure
// less the row before's (row 0: its own).
void FillPeriodicDebris(Document_Output_Tables* rec, int rows) {
    if (!rec->cwd_cum_number || !rec->cwd_cum_volume) return;
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < kSnagClasses; ++k) {
            const float prevN = r > 0 ? rec->cwd_cum_number[r - 1][k] : 0.0f;
            const float prevV = r > 0 ? rec->cwd_cum_volume[r - 1][k] : 0.0f;
            // A period's recruitment is never below 0: where the
            // cumulative figure falls (trees the retention bookkeeping
            // gives back to the stand) the period shows 0, as the periodic
            // mortality does.
            rec->cwd_periodic_number[r][k] = std::max(rec->cwd_cum_number[r][k] - prevN, 0.0f);
            rec->cwd_periodic_volume[r][k] = std::max(rec->cwd_cum_volume[r][k] - prevV, 0.0f);
        }
    }
}

}  // namespace

void FinishStandTables(Document_Output_Tables* rec) {
    if (!rec) return;
    Fill_Mort_DiffTable(rec);
    // The debris less decay: each species' lists' sums as they were
    // written (DebrisRows::WriteAdded), summed over the species by their
    // shares in species order, as Fill_CWDTables sums its walks.
    const InRcd& in = rec->input;
    const int ns = SpeciesCount(in);
    const int rows = RowsInUse(rec);
    const EngineContext& cx = Context();
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < kSnagClasses; ++k) {
            float sum = 0.0f;
            for (int s = 0; s < ns; ++s) {
                if (rec->cwd_cohort_age[s] && rec->cwd_cohort_volume[s])
                    sum += 0.01f * in.species[s].comp * cx.debrisLessDecay[s][r][k];
            }
            rec->cwd_volume_less_decay[r][k] = sum;
        }
    }
    FillPeriodicDebris(rec, rows);
}

}  // namespace standsim

using namespace standsim;

void Fill_Mort_DiffTable(Document_Output_Tables* rec) {
    if (!rec || !rec->rows) return;
    const int rows = rec->num_rows < 0 ? 0 : (rec->num_rows > kMaxRows ? kMaxRows : rec->num_rows);
    int b = 1;
    for (int r = 0; r < rows; ++r) {
        float* out = rec->mort_rows[r];
        const float* row = rec->rows[r];
        // Before the first row the earlier row counts as all zeros.
        const float* earlier = r - b >= 0 ? rec->rows[r - b] : nullptr;
        for (int v = 0; v < MORT_COLUMNS; ++v) {
            float d = row[22 + v] - (earlier ? earlier[22 + v] : 0.0f);
            if (d < 0.0f) d = 0.0f;
            out[v] = d;
        }
        if (std::trunc(out[0]) == 0.0f) {
            std::memset(out, 0, sizeof(float) * MORT_COLUMNS);
            ++b;
        } else {
            b = 1;
        }
    }
    for (int r = 0; r < rows; ++r) {
        float* out = rec->mort_rows[r];
        // A period's dead trees are shown as whole trees. Their diameters,
        // heights and basal area (values 1 to 3) are sums over the trees,
        // read as means per counted tree: they follow the count to its
        // whole number, or a period of 1.4 dead trees would show them
        // 40 % taller and thicker than they were.
        const float counted = RoundWhole(out[0]);
        if (out[0] > 0.0f) {
            const float toCount = counted / out[0];
            for (int v = 1; v <= 3; ++v) out[v] *= toCount;
        }
        out[0] = counted;
        for (int v = 5; v <= 11; ++v) out[v] = RoundWhole(out[v]);
    }
}

void Fill_CWDTables(Document_Output_Tables* rec) {
    if (!rec) return;
    const InRcd& in = rec->input;
    const int ns = SpeciesCount(in);
    const int rows = RowsInUse(rec);
    for (int r = 0; r < rows; ++r) {
        // Each species' volume of every class, then the classes summed over
        // the species in species order.
        float window[MAX_SPECIES][kSnagClasses] = {};
        bool have[MAX_SPECIES] = {};
        for (int s = 0; s < ns; ++s) {
            if (!rec->cwd_cohort_age[s] || !rec->cwd_cohort_volume[s]) continue;
            const float* ages = rec->cwd_cohort_age[s][r];
            float* const* vols = rec->cwd_cohort_volume[s][r];
            if (!ages || !vols) continue;
            have[s] = true;
            WindowVolumes(ages, vols, rec->row_age[r], 0.0f, 300.0f, window[s]);
        }
        for (int k = 0; k < kSnagClasses; ++k) {
            float sum = 0.0f;
            for (int s = 0; s < ns; ++s) {
                if (have[s]) sum += 0.01f * in.species[s].comp * window[s][k];
            }
            rec->cwd_volume_less_decay[r][k] = sum;
        }
    }
    FillPeriodicDebris(rec, rows);
}
