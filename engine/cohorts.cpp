// Debris cohort lists of a species' rows: each row's list worked from the
// table lines around it and the rows before it between the same lines, and
// the lists an earlier run wrote cleared.
//
// A list holds the cohorts' ages (entry 0 the row's own new debris) and per
// cohort the volume of each DBH class; -1 ends it.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine_context.h"
#include "engine_internal.h"

namespace standsim {

DebrisHistory::DebrisHistory(double rate) : rate_(rate) {}

void DebrisHistory::Close(int upTo) {
    const EngineContext& cx = Context();
    for (; linesIn_ < upTo; ++linesIn_) {
        // What line k recruited that no row between it and the line below
        // has taken.
        const int k = linesIn_;
        const float share = upper_ == k ? 1.0f - done_ : 1.0f;
        Add(cx.lineAge[k], cx.cohortVolume[k][0], share);
        if (upper_ == k) upper_ = -1;
    }
}

void DebrisHistory::Add(float age, const float* volume, float share) {
    Piece p;
    p.age = age;
    for (int c = 0; c < kSnagClasses; ++c) p.volume[c] = share * volume[c];
    // A list holds at most kMaxCohorts - 1 cohorts with the row's own: the
    // oldest two become one, the older decayed to the younger's age (so
    // each keeps what is left of it at any later age).
    if (count_ + 2 >= kMaxCohorts - 1) {
        Piece& next = pieces_[1];
        const double left = std::exp(-rate_ * static_cast<double>(next.age - pieces_[0].age));
        for (int c = 0; c < kSnagClasses; ++c) next.volume[c] += static_cast<float>(pieces_[0].volume[c] * left);
        std::memmove(&pieces_[0], &pieces_[1], sizeof(Piece) * static_cast<size_t>(count_ - 1));
        --count_;
    }
    pieces_[count_++] = p;
}

void DebrisHistory::Row(const RowInterval& at, float age, int r, Document_Output_Tables* rec, int s) {
    float* ages = rec->cwd_cohort_age[s] ? rec->cwd_cohort_age[s][r] : nullptr;
    float** volumes = rec->cwd_cohort_volume[s] ? rec->cwd_cohort_volume[s][r] : nullptr;
    EngineContext& cx = Context();
    const int upper = at.upper;
    const float t = std::clamp(at.t, 0.0f, 1.0f);
    Close(upper);
    if (upper_ != upper) {
        upper_ = upper;
        done_ = 0.0f;
    }
    // A line a row before has closed has nothing left to give.
    const bool closed = upper > 0 && upper < linesIn_;
    const float* fresh = cx.cohortVolume[upper][0];
    float own[kSnagClasses];
    for (int c = 0; c < kSnagClasses; ++c) own[c] = closed ? 0.0f : (t - done_) * fresh[c];
    if (ages && volumes) {
        ages[0] = 0.0f;
        std::memcpy(volumes[0], own, sizeof own);
        int e = 1;
        // Line 0's debris stays on its own line.
        if (upper > 0) {
            // From the oldest, as a line's own list runs.
            for (int k = 0; k < count_; ++k, ++e) {
                const Piece& p = pieces_[k];
                const float years = age - p.age;
                ages[e] = years;
                const double left = std::exp(-rate_ * static_cast<double>(years));
                for (int c = 0; c < kSnagClasses; ++c) volumes[e][c] = static_cast<float>(p.volume[c] * left);
            }
        }
        ages[e] = -1.0f;
        for (int c = 0; c < kSnagClasses; ++c) volumes[e][c] = -1.0f;
        cx.NoteCohorts(s, r, e + 1);
    }
    if (upper == 0 || closed) return;
    // The row's own debris is the newest cohort of every later row; on a
    // line it closes the line.
    Add(age, own, 1.0f);
    if (t >= 1.0f) {
        linesIn_ = std::max(linesIn_, upper + 1);
        upper_ = -1;
    } else {
        done_ = t;
    }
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
