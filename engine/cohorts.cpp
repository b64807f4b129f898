// Debris cohort lists of a species' rows: each row's list copied from its
// table line or interpolated between two lines, and the lists an earlier
// run wrote cleared.
//
// A list holds the cohorts' ages (entry 0 the row's own new debris) and per
// cohort the volume of each DBH class; -1 ends it. A cohort's seven classes
// are worked at once in vector registers (class_vectors.h), by the same
// operations as one class at a time.

#include <cstring>

#include "class_vectors.h"
#include "engine_context.h"
#include "engine_internal.h"

namespace standsim {

namespace {

// One cohort's volumes between lines: a -1 (past the list of the lower
// line) takes the lower line's entry 0 instead.
inline Lanes4 BetweenLines(Lanes4 a, Lanes4 b, Lanes4 a0, Lanes4 t) {
    const Mask4 mark = a == SplatLanes(-1.0f);
    const Lanes4 av = mark ? a0 : a;
    return av + (b - av) * t;
}

// The first entry of a list within [0, limit) that is -1, else limit;
// looked for four entries at a time (a list has kMaxCohorts entries).
int FirstMark(const float* ages, int limit) {
    const Lanes4 minusOne = SplatLanes(-1.0f);
    for (int group = 0; group < limit; group += 4) {
        const Mask4 mark = LoadLanes(ages + group) == minusOne;
        if ((mark[0] | mark[1] | mark[2] | mark[3]) == 0) continue;
        int k = group;
        while (k < limit && ages[k] != -1.0f) ++k;
        return k;
    }
    return limit;
}
static_assert(kCohortLimit <= kMaxCohorts && kMaxCohorts % 4 == 0, "groups of four stay within a list");

}  // namespace

void InterpolateCohorts(int i, float t, int r, Document_Output_Tables* rec, int s) {
    float* ages = rec->cwd_cohort_age[s] ? rec->cwd_cohort_age[s][r] : nullptr;
    float** volumes = rec->cwd_cohort_volume[s] ? rec->cwd_cohort_volume[s][r] : nullptr;
    if (!ages || !volumes) return;
    EngineContext& cx = Context();
    const float* ageI = cx.cohortAge[i];
    const float* ageJ = cx.cohortAge[i + 1];
    // Entries 1..end-1 are interpolated, up to the lower line's end mark
    // (which then ends the row's list at `end`) or kCohortLimit.
    const int end = FirstMark(ageI, kCohortLimit - 1) + 1;
    const Lanes4 minusOne = SplatLanes(-1.0f);
    // A -1 of the lower line where the upper one has a cohort takes the
    // lower line's entry 0.
    const float first = ageI[0];
    const Lanes4 firsts = SplatLanes(first);
    const Lanes4 at = SplatLanes(t);
    int k = 1;
    for (; k + 4 <= end; k += 4) {
        const Lanes4 own = LoadLanes(ageI + k);
        const Lanes4 bv = LoadLanes(ageJ + k);
        const Lanes4 av = ((own == minusOne) & (bv > SplatLanes(0.0f))) ? firsts : own;
        StoreLanes(ages + k, av + (bv - av) * at);
    }
    for (; k < end; ++k) {
        const float own = ageI[k];
        const float bv = ageJ[k];
        const float av = (own == -1.0f && bv > 0.0f) ? first : own;
        ages[k] = av + (bv - av) * t;
    }
    if (end < kCohortLimit) ages[end] = -1.0f;
    cx.NoteCohorts(s, r, end + 1);

    const float(*a)[kSnagClasses] = cx.cohortVolume[i];
    const float(*b)[kSnagClasses] = cx.cohortVolume[i + 1];
    const Classes a0 = LoadClasses(a[0]);
    // Entry 0, the row's own new debris, counts from the lower line only
    // when the row lies on it.
    {
        const Classes own = t != 0.0f ? Classes{SplatLanes(0.0f), SplatLanes(0.0f)} : a0;
        StoreClasses(volumes[0], BetweenClasses(own, LoadClasses(b[0]), at));
    }
    for (int k = 1; k < end; ++k) {
        const Classes ak = LoadClasses(a[k]);
        const Classes bk = LoadClasses(b[k]);
        StoreClasses(volumes[k], {BetweenLines(ak.lo, bk.lo, a0.lo, at), BetweenLines(ak.hi, bk.hi, a0.hi, at)});
    }
}

int CopyCohorts(int line, bool atThinning, int r, Document_Output_Tables* rec, int s) {
    float* ages = rec->cwd_cohort_age[s] ? rec->cwd_cohort_age[s][r] : nullptr;
    float** volumes = rec->cwd_cohort_volume[s] ? rec->cwd_cohort_volume[s][r] : nullptr;
    if (!ages || !volumes) return 0;
    EngineContext& cx = Context();
    // The line's list up to and with its -1 end mark: what is read of it.
    const float* from = cx.cohortAge[line];
    const int n = FirstMark(from, kMaxCohorts - 1) + 1;
    std::memcpy(ages, from, sizeof(float) * n);
    const float(*vol)[kSnagClasses] = cx.cohortVolume[line];
    // Entry 0 (the line's new debris) only at the thinning's line.
    for (int c = 0; c < kSnagClasses; ++c) volumes[0][c] = atThinning ? vol[0][c] : 0.0f;
    for (int k = 1; k < n; ++k) std::memcpy(volumes[k], vol[k], sizeof(float) * kSnagClasses);
    cx.NoteCohorts(s, r, n);
    return n;
}

void ClearCohorts(Document_Output_Tables* rec, int s) {
    EngineContext& cx = Context();
    float** ages = rec->cwd_cohort_age[s];
    float*** vol = rec->cwd_cohort_volume[s];
    const EngineContext::WrittenRows& w = cx.cohortRows[s];
    const bool known = ages && w.table == ages && w.second == vol;
    // The rows an earlier run into these tables wrote, else all of them.
    const int n = known ? w.rows : kMaxRows;
    for (int r = 0; r < n; ++r) {
        // Entries past those the last run wrote are 0 already.
        const int depth = known ? cx.cohortDepth[s][r] : kMaxCohorts;
        if (ages && ages[r]) std::memset(ages[r], 0, sizeof(float) * depth);
        if (!vol || !vol[r]) continue;
        float** v = vol[r];
        for (int k = 0; k < depth; ++k) {
            if (v[k]) std::memset(v[k], 0, sizeof(float) * kSnagClasses);
        }
    }
    std::memset(cx.cohortDepth[s], 0, sizeof cx.cohortDepth[s]);
    cx.cohortRows[s] = {ages, vol, 0};
}

}  // namespace standsim
