// Debris cohort lists of a species' rows, a year an entry, each worked from
// what fell by the species' whole stand ages and the row's own cumulative
// debris (engine_internal.h, DebrisRows), and the lists an earlier run wrote
// cleared.
//
// A list holds, in time order, the years before the row at which each
// entry starts (entry 0 the row's own last year or part year, at 0) and
// per entry the volume of each DBH class left of what fell in it; the
// row's age, with no volume, ends it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "standsim.h"

#include "class_vectors.h"
#include "engine_context.h"
#include "engine_internal.h"

namespace standsim {

namespace {

// A list's entries before its end mark.
constexpr int kListRoom = kMaxCohorts - 1;
// The oldest years a list's volume less decay counts.
constexpr double kLessDecayYears = 300.0;
// A stand age within this of a whole year is that year.
constexpr double kWholeAge = 1e-4;

// Zeroes entries from..to-1 of one row's cohort list (ages and volumes;
// either may be missing).
void ZeroEntries(float* ages, float** vol, int from, int to) {
    if (to <= from) return;
    if (ages) std::memset(ages + from, 0, sizeof(float) * static_cast<size_t>(to - from));
    if (!vol) return;
    for (int k = from; k < to; ++k) {
        if (vol[k]) std::memset(vol[k], 0, sizeof(float) * kSnagClasses);
    }
}

const Classes kNoClasses{SplatLanes(0.0f), SplatLanes(0.0f)};

// Each class at least 0.
Classes NotBelowZero(const Classes& c) {
    const Lanes4 zero = SplatLanes(0.0f);
    return {c.lo > zero ? c.lo : zero, c.hi > zero ? c.hi : zero};
}

}  // namespace

DebrisRows::DebrisRows(double rate, const Document_Output_Tables* rec, int s, double toStandAge)
    : rate_(rate), rec_(rec), species_(s), toStandAge_(toStandAge) {
    const EngineContext& cx = Context();
    // The species' years to breast height, the same for every height the
    // years ask for.
    if (rec_ && ValidSpecies(rec_, species_) && species_has_curve(rec_->input.species[species_].curve)) {
        const SPECIES_DESC& sp = rec_->input.species[species_];
        yearsToBh_ = SiteIndexEngine().YearsToBreastHeight(rec_, sp.curve, sp.site_index);
    }
    // The lines rows can lie on: those the debris step wrote, up to the
    // table's end (the lines past it have no height).
    const int written = std::clamp(cx.lineCount, 0, kMidLines);
    while (lines_ < written && (lines_ == 0 || cx.mid[lines_][kColKey] > 0.0f)) ++lines_;
    // From the year before the first line's (none fell by then).
    const double first = lines_ > 0 ? static_cast<double>(cx.lineAge[0]) + toStandAge_ : 0.0;
    base_ = static_cast<int>(std::floor(first)) - 1;
    keptYear_ = Kept(1.0);
    yearStep_ = rate_ == 0.0 ? 1.0 : std::exp(-rate_);
}

double DebrisRows::Kept(double years) const {
    const double x = rate_ * years;
    if (!(years > 0.0) || x == 0.0) return 1.0;
    // The mean of e^(-k y) over the span: -(e^(-x) - 1) / x, exact for a
    // small x too.
    return -std::expm1(-x) / x;
}

double DebrisRows::Share(int j, double x, double height) const {
    const EngineContext& cx = Context();
    const double lo = cx.lineAge[j - 1], hi = cx.lineAge[j];
    if (!(x > lo)) return 0.0;
    if (!(x < hi)) return 1.0;
    const double h0 = cx.mid[j - 1][kColKey], h1 = cx.mid[j][kColKey];
    // The rows' values lie between the lines by height: so does the debris
    // they say fell. Where the lines share a height, by the years.
    if (!(h1 > h0) || !rec_) return (x - lo) / (hi - lo);
    const double h = height >= 0.0 ? height
                                   : ST_calcHeight_Y2BH(rec_, static_cast<short>(species_), static_cast<float>(x), 0, 1,
                                                        yearsToBh_);
    return std::clamp((h - h0) / (h1 - h0), 0.0, 1.0);
}

void DebrisRows::Years(int top) {
    EngineContext& cx = Context();
    years_ = std::clamp(top - base_ + 1, 0, kDebrisYears);
    firstYear_ = years_;
    const float* lineAge = cx.lineAge;
    // What fell by each whole stand age: none before the first line, line
    // 0's own at its age, between two lines the lower line's and the upper
    // line's share by height; past the last line all of it.
    int j = 1;  // the first line at or after the age
    for (int i = 0; i < years_; ++i) {
        const double x = base_ + i - toStandAge_;
        Classes fell = kNoClasses;
        if (lines_ > 0 && x >= lineAge[0]) {
            while (j < lines_ && lineAge[j] < x) ++j;
            if (!(x > lineAge[0]) || j >= lines_) {
                fell = LoadClasses(cx.cumDebrisVolume[x > lineAge[0] ? lines_ - 1 : 0]);
            } else {
                const double h = cx.debrisHeight[i];
                const double share = Share(j, x, h > 0.0 ? h : -1.0);
                const Classes at = LoadClasses(cx.cumDebrisVolume[j]);
                fell = share >= 1.0 ? at
                                    : BetweenClasses(LoadClasses(cx.cumDebrisVolume[j - 1]), at,
                                                     SplatLanes(static_cast<float>(share)));
            }
        }
        cx.debrisHeight[i] = 0.0f;
        StoreClasses(cx.debrisFell[i], fell);
        if (i == 0) continue;
        // The year that ended at this age.
        const Classes before = LoadClasses(cx.debrisFell[i - 1]);
        const Classes year = NotBelowZero({fell.lo - before.lo, fell.hi - before.hi});
        StoreClasses(cx.debrisYear[i - 1], year);
    }
    // The first year that holds any debris.
    for (int i = 0; i + 1 < years_ && firstYear_ == years_; ++i) {
        for (int k = 0; k < kSnagClasses; ++k) {
            if (cx.debrisYear[i][k] != 0.0f) firstYear_ = i;
        }
    }
}

void DebrisRows::Add(float age, float height, int r) {
    if (added_ >= kMaxRows) return;
    Context().debrisRows[added_++] = {age, height, r};
}

void DebrisRows::WriteAdded(Document_Output_Tables* rec, int s, float (*lessDecay)[kSnagClasses]) {
    EngineContext& cx = Context();
    const DebrisRowAt* rows = cx.debrisRows;
    // The years up to the oldest row, the rows' own heights where a row
    // stands on a whole age.
    double oldest = 0.0;
    for (int i = 0; i < added_; ++i) oldest = std::max(oldest, static_cast<double>(rows[i].age));
    for (int i = 0; i < added_; ++i) {
        const double whole = std::round(static_cast<double>(rows[i].age));
        const int at = static_cast<int>(whole) - base_;
        if (rows[i].height > 0.0f && std::fabs(rows[i].age - whole) < kWholeAge && at >= 0 && at < kDebrisYears)
            cx.debrisHeight[at] = rows[i].height;
    }
    Years(static_cast<int>(std::ceil(oldest)));
    for (int i = 0; i < added_; ++i)
        WriteList(rows[i].age, rows[i].r, rec, s, lessDecay ? lessDecay[rows[i].r] : nullptr);
    added_ = 0;
}

void DebrisRows::WriteList(float rowAge, int r, Document_Output_Tables* rec, int s, float* lessDecay) const {
    float* ages = rec->cwd_cohort_age[s] ? rec->cwd_cohort_age[s][r] : nullptr;
    float** volumes = rec->cwd_cohort_volume[s] ? rec->cwd_cohort_volume[s][r] : nullptr;
    if (!ages || !volumes || r < 0 || r >= kMaxRows) return;
    EngineContext& cx = Context();
    const double age = rowAge;
    double whole = std::floor(age);
    if (age - whole > 1.0 - kWholeAge) whole += 1.0;
    const double part = age - whole > kWholeAge ? age - whole : 0.0;
    // The year index of the whole age at or below the row, within the
    // years worked.
    const int top = std::clamp(static_cast<int>(whole) - base_, 0, std::max(years_ - 1, 0));
    double next = 0.0;  // years before the row the next entry starts
    int e = 0;
    auto put = [&](double since, const Classes& v) {
        ages[e] = static_cast<float>(since);
        StoreClasses(volumes[e++], v);
    };
    // The row's own last part: what its cumulative debris holds over what
    // fell by the last whole age (part year) or the whole age before it.
    const int own = part > 0.0 ? top : top - 1;
    const Classes cum = LoadClasses(cx.spDebrisVolume[r]);
    const Classes by = own >= 0 && years_ > 0 ? LoadClasses(cx.debrisFell[own]) : kNoClasses;
    const double ownYears = part > 0.0 ? part : 1.0;
    const Lanes4 ownKept = SplatLanes(static_cast<float>(Kept(ownYears)));
    const Classes mine = NotBelowZero({cum.lo - by.lo, cum.hi - by.hi});
    put(0.0, {mine.lo * ownKept, mine.hi * ownKept});
    next = ownYears;
    // Each whole year before it, youngest first, down to the species'
    // first debris; the oldest ones as one entry where the list is full.
    Classes sum = {mine.lo * ownKept, mine.hi * ownKept};
    double decay = keptYear_ * (rate_ == 0.0 ? 1.0 : std::exp(-rate_ * next));
    int year = own - 1;
    // The years written one an entry: those the stand's age reaches (the
    // planting stock's years count in the lines' ages), within the list's
    // room less one.
    const int years = std::max(year - firstYear_ + 1, 0);
    const double reach = age - kWholeAge - next;
    const int within = reach > 0.0 ? static_cast<int>(std::ceil(reach)) : 0;
    const int plain = std::min({years, within, kListRoom - 1 - e});
    {
        // (In single precision: a year's start is a whole number of years
        // after the row's part year, and e^(-k) over 300 years keeps its
        // product within 2e-5 of itself.)
        float since = static_cast<float>(next), left = static_cast<float>(decay);
        const float step = static_cast<float>(yearStep_);
        for (int i = 0; i < plain; ++i, since += 1.0f, left *= step) {
            const Classes f = LoadClasses(cx.debrisYear[year - i]);
            const Lanes4 d = SplatLanes(left);
            const Classes v{f.lo * d, f.hi * d};
            ages[e + i] = since;
            StoreClasses(volumes[e + i], v);
            sum = {sum.lo + v.lo, sum.hi + v.hi};
        }
        decay = left;
    }
    e += plain;
    next += plain;
    year -= plain;
    if (year >= firstYear_) {
        // The years left join one entry: a new one where the list is full
        // and the row's age not reached, else the entry before them.
        int merged = e - 1;
        if (next < age - kWholeAge && e < kListRoom) {
            ages[e] = static_cast<float>(next);
            StoreClasses(volumes[e], kNoClasses);
            merged = e++;
        }
        Classes oldest = LoadClasses(volumes[merged]);
        for (; year >= firstYear_; --year, decay *= yearStep_) {
            const Classes fell = LoadClasses(cx.debrisYear[year]);
            const Lanes4 d = SplatLanes(static_cast<float>(decay));
            oldest = {oldest.lo + fell.lo * d, oldest.hi + fell.hi * d};
        }
        StoreClasses(volumes[merged], oldest);
        next = age;
    } else if (next < age - kWholeAge && e < kListRoom) {
        // The years before the first debris, to the row's age.
        put(next, kNoClasses);
    }
    ages[e] = rowAge;
    StoreClasses(volumes[e], kNoClasses);
    if (lessDecay) {
        if (age > kLessDecayYears || next >= age) {
            // Summed again as the lists are walked: each entry's span is to
            // the next entry's start, within 300 years whole, the one
            // across 300 by its years inside.
            sum = kNoClasses;
            for (int i = 0; i < e; ++i) {
                const float t0 = ages[i], t1 = ages[i + 1];
                const Classes v = LoadClasses(volumes[i]);
                if (t1 <= kLessDecayYears) {
                    sum = {sum.lo + v.lo, sum.hi + v.hi};
                    continue;
                }
                if (t0 < kLessDecayYears && t1 > t0) {
                    const Lanes4 in = SplatLanes((static_cast<float>(kLessDecayYears) - t0) / (t1 - t0));
                    sum = {sum.lo + v.lo * in, sum.hi + v.hi * in};
                }
                break;
            }
        }
        StoreClasses(lessDecay, sum);
    }
    cx.NoteCohorts(s, r, e + 1);
    if (r < cx.leftRows[s]) {
        // What the earlier run's list held past this one.
        ZeroEntries(ages, volumes, e + 1, cx.leftDepth[s][r]);
        cx.leftDepth[s][r] = 0;
    }
}

void ClearCohorts(Document_Output_Tables* rec, int s) {
    EngineContext& cx = Context();
    float** ages = rec->cwd_cohort_age[s];
    float*** vol = rec->cwd_cohort_volume[s];
    const EngineContext::WrittenRows& w = cx.cohortRows[s];
    if (ages && w.table == ages && w.second == vol) {
        // The rows an earlier run into these tables wrote: each row's list
        // is written over by its own new list, what lies past the new one
        // cleared with it (DebrisRows::Row), the rows left clear after the
        // rows are built (ClearLeftCohorts). Entries past those the last
        // run wrote are 0 already.
        std::memcpy(cx.leftDepth[s], cx.cohortDepth[s], sizeof(cx.leftDepth[s][0]) * static_cast<size_t>(w.rows));
        cx.leftRows[s] = w.rows;
    } else {
        // Tables not seen before: every entry of every row.
        for (int r = 0; r < kMaxRows; ++r)
            ZeroEntries(ages ? ages[r] : nullptr, vol ? vol[r] : nullptr, 0, kMaxCohorts);
        cx.leftRows[s] = 0;
    }
    std::memset(cx.cohortDepth[s], 0, sizeof cx.cohortDepth[s]);
    cx.cohortRows[s] = {ages, vol, 0};
}

void ClearLeftCohorts(Document_Output_Tables* rec, int s) {
    EngineContext& cx = Context();
    float** ages = rec->cwd_cohort_age[s];
    float*** vol = rec->cwd_cohort_volume[s];
    for (int r = 0; r < cx.leftRows[s]; ++r) {
        ZeroEntries(ages ? ages[r] : nullptr, vol ? vol[r] : nullptr, 0, cx.leftDepth[s][r]);
        cx.leftDepth[s][r] = 0;
    }
    cx.leftRows[s] = 0;
}

}  // namespace standsim
