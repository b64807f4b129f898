// Debris cohort lists of a species' rows, each worked from the table lines
// around the row (engine_internal.h, DebrisRows), and the lists an earlier
// run wrote cleared.
//
// A list holds the cohorts' ages (entry 0 the row's own new debris) and per
// cohort the volume of each DBH class; -1 ends it.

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

// Pieces of all lines together at most: a row's list holds its own
// pieces (at most the upper line's) and the pieces of the lines below,
// then the end mark, which becomes the row's age.
constexpr int kPieceRoom = kMaxCohorts - 1;
// Years (as the lines count them) past which no line is cut finer than
// one piece: no table row lies further.
constexpr double kOldestRow = 300.0;

// e^x; e^0 is exactly 1 (no decay, or no years) and needs no exponential.
double ExpOrOne(double x) { return x == 0.0 ? 1.0 : std::exp(x); }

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

}  // namespace

DebrisRows::DebrisRows(double rate, const Document_Output_Tables* rec, int s) : rate_(rate), rec_(rec), species_(s) {
    const EngineContext& cx = Context();
    // The species' years to breast height, the same for every height the
    // pieces ask for.
    if (rec_ && ValidSpecies(rec_, species_) && species_has_curve(rec_->input.species[species_].curve)) {
        const SPECIES_DESC& sp = rec_->input.species[species_];
        yearsToBh_ = SiteIndexEngine().YearsToBreastHeight(rec_, sp.curve, sp.site_index);
    }
    // The lines rows can lie on: those the debris step wrote, up to the
    // table's end (the lines past it have no height).
    while (lines_ < kMidLines && cx.cohortAge[lines_][0] != -1.0f && (lines_ == 0 || cx.mid[lines_][kColKey] > 0.0f))
        ++lines_;
    auto whole = [&](int j) { return std::max(static_cast<double>(cx.lineAge[j]) - cx.lineAge[j - 1], 0.0); };
    // The years of a line that rows can follow.
    auto years = [&](int j) {
        const double to = std::min(static_cast<double>(cx.lineAge[j]), kOldestRow);
        return std::max(to - cx.lineAge[j - 1], 0.0);
    };
    // The shortest span from a year up whose pieces fit (one a line fits
    // any table's lines): line 0 has none. It depends on the lines alone,
    // not on the rows a table shows.
    auto count = [&](double span) {
        int n = 0;
        for (int j = 1; j < lines_; ++j) n += PiecesOver(years(j), span);
        return n;
    };
    // Without decay too: a line's pieces hold the shares its height grew by
    // over their years, not one share each.
    while (count(span_) > kPieceRoom && span_ < kOldestRow) span_ *= 1.25;
    int at = 0;
    double share[kMaxCohorts];
    for (int j = 1; j < lines_; ++j) {
        const int n = PiecesOver(years(j), span_);
        pieces_[j] = n;
        first_[j] = at;
        const double piece = whole(j) / n;
        const double kept = Kept(piece);
        PieceShares(j, cx.lineAge[j], 1.0, n, piece, share);
        for (int p = 0; p < n; ++p) lineShare_[at + p] = share[p];
        youngYears_[j] = piece;
        for (int p = 0; p < n; ++p)
            factor_[at + p] = static_cast<float>(kept * share[p] * ExpOrOne(-rate_ * piece * p));
        // The pieces' starts after the line below, in the single precision
        // of the lists' ages.
        const float span = (cx.lineAge[j] - cx.lineAge[j - 1]) / static_cast<float>(n);
        for (int p = 0; p < n; ++p) after_[at + p] = span * static_cast<float>(p);
        at += n;
    }
    pieceCount_ = at;
    // Where each stretch of lines of one piece ends.
    for (int j = 0; j < kMidLines; ++j) oneEnd_[j] = j;
    for (int j = lines_ - 1; j >= 1; --j) {
        if (pieces_[j] == 1) oneEnd_[j] = j + 1 < lines_ ? oneEnd_[j + 1] : lines_;
    }
}

int DebrisRows::PiecesOver(double years, double span) const {
    if (!(years > span)) return 1;
    const double n = std::ceil(years / span - 1e-9);
    return n < kPieceRoom ? static_cast<int>(n) : kPieceRoom;
}

double DebrisRows::FellBy(int j, double age) const {
    const EngineContext& cx = Context();
    const double lo = cx.lineAge[j - 1], hi = cx.lineAge[j];
    if (!(age > lo)) return 0.0;
    if (!(age < hi)) return 1.0;
    const double h0 = cx.mid[j - 1][kColKey], h1 = cx.mid[j][kColKey];
    // The rows' values lie between the lines by height: so does the debris
    // they say fell. Where the lines share a height, by the years.
    if (!(h1 > h0) || !rec_) return (age - lo) / (hi - lo);
    const double h = ST_calcHeight_Y2BH(rec_, static_cast<short>(species_), static_cast<float>(age), 0, 1, yearsToBh_);
    return std::clamp((h - h0) / (h1 - h0), 0.0, 1.0);
}

void DebrisRows::PieceShares(int j, double end, double top, int n, double piece, double* share) const {
    // The share fallen by each piece's start, youngest first, never rising
    // down the span: the curve's heights and the lines' may part by a
    // rounding (or where a line's age was held at the one below it).
    double upper = top;
    for (int p = 0; p < n; ++p) {
        const double below = p + 1 < n ? std::clamp(FellBy(j, end - piece * (p + 1)), 0.0, upper) : 0.0;
        share[p] = upper - below;
        upper = below;
    }
}

double DebrisRows::Kept(double years) const {
    const double x = rate_ * years;
    if (!(years > 0.0) || x == 0.0) return 1.0;
    // The mean of e^(-k y) over the span: -(e^(-x) - 1) / x, exact for a
    // small x too.
    return -std::expm1(-x) / x;
}

void DebrisRows::Row(const RowInterval& at, float age, int r, Document_Output_Tables* rec, int s) {
    Add(at, age, r);
    WriteAdded(rec, s);
}

void DebrisRows::Add(const RowInterval& at, float age, int r) {
    if (added_ >= kMaxRows) return;
    DebrisRowStart& row = Context().debrisRows[added_++];
    row.upper = std::clamp(at.upper, 0, kMidLines - 1);
    row.t = std::clamp(at.t, 0.0f, 1.0f);
    row.age = age;
    row.r = r;
}

void DebrisRows::WriteAdded(Document_Output_Tables* rec, int s) {
    // Each step over all rows before the next: the rows' divisions and
    // exponentials do not wait on one another.
    DebrisRowStart* rows = Context().debrisRows;
    for (int i = 0; i < added_; ++i) PlaceOwn(rows[i]);
    for (int i = 0; i < added_; ++i) DecayOwn(rows[i]);
    for (int i = 0; i < added_; ++i) WriteList(rows[i], rec, s);
    added_ = 0;
}

void DebrisRows::PlaceOwn(DebrisRowStart& row) const {
    // The row's own debris: what fell since the lower line, in the upper
    // line's pieces that lie wholly before the row and a part of the next
    // one up to the row (one piece on line 0 and past the planned lines).
    const int lower = row.upper - 1;
    row.since = lower >= 0 ? std::max(static_cast<double>(row.age) - Context().lineAge[lower], 0.0) : 0.0;
    row.whole = 0;
    row.partial = row.since;
    row.own = 1;
    if (row.upper > 0 && row.upper < lines_) {
        const int n = pieces_[row.upper];
        const double piece = youngYears_[row.upper];
        const int whole = piece > 0.0 ? static_cast<int>(std::floor(row.since / piece + 1e-9)) : n;
        row.whole = std::clamp(whole, 0, n);
        row.partial = row.whole < n ? row.since - row.whole * piece : 0.0;
        if (!(row.partial > 1e-6)) row.partial = 0.0;
        row.own = std::max(row.whole + (row.partial > 0.0 ? 1 : 0), 1);
    }
}

void DebrisRows::DecayOwn(DebrisRowStart& row) const {
    // The part piece keeps Kept of itself; the whole pieces before it decay
    // on over its years.
    row.ownFirst = Kept(row.partial);
    row.ownStep = ExpOrOne(-rate_ * row.partial);
    // The older pieces decay on from the lower line to the row.
    row.onward = row.upper > 1 ? static_cast<float>(ExpOrOne(-rate_ * row.since)) : 1.0f;
}

void DebrisRows::WriteList(const DebrisRowStart& row, Document_Output_Tables* rec, int s) const {
    const int r = row.r;
    float* ages = rec->cwd_cohort_age[s] ? rec->cwd_cohort_age[s][r] : nullptr;
    float** volumes = rec->cwd_cohort_volume[s] ? rec->cwd_cohort_volume[s][r] : nullptr;
    if (!ages || !volumes) return;
    EngineContext& cx = Context();
    const int u = row.upper;
    const bool planned = u > 0 && u < lines_;
    // The row's own pieces, youngest first: what fell in each of the upper
    // line's debris (its share t of the line in all; the shares of the
    // line's whole pieces as the plan has them), the years since each
    // ended, and the youngest one's years.
    const int own = row.own;
    double ownShare[kMaxCohorts];
    double ownYears[kMaxCohorts];
    double youngest = row.partial;
    if (!planned) {
        ownShare[0] = row.t;
        ownYears[0] = 0.0;
    } else {
        const int n = pieces_[u];
        const double piece = youngYears_[u];
        const double* line = &lineShare_[first_[u]];  // youngest first
        // Whole piece k (oldest first) is the line's piece n - 1 - k.
        double before = 0.0;
        for (int k = 0; k < row.whole; ++k) before += line[n - 1 - k];
        int i = 0;
        if (row.partial > 0.0) {
            ownShare[i] = std::max(static_cast<double>(row.t) - before, 0.0);
            ownYears[i++] = 0.0;
        }
        for (int k = row.whole - 1; k >= 0; --k, ++i) {
            ownShare[i] = line[n - 1 - k];
            ownYears[i] = row.partial + piece * (row.whole - 1 - k);
        }
        if (row.partial == 0.0 && row.whole > 0) {
            // The youngest whole piece ends at the row: what the row says
            // fell since the pieces before it.
            ownShare[0] = std::max(static_cast<double>(row.t) - (before - line[n - row.whole]), 0.0);
            youngest = piece;
        }
        if (i == 0) {
            ownShare[0] = row.t;
            ownYears[0] = 0.0;
        }
    }
    // The youngest piece's last year apart, where the list has room for it:
    // spread evenly over the piece, the debris of a stand whose recruitment
    // slows (most do) would put more into the last year than its rows say
    // fell in it.
    const bool lastYear = planned && youngest > 1.0;
    double year = 0.0, restOfPiece = 0.0;
    if (lastYear) {
        const double fell = std::clamp(row.t - FellBy(u, static_cast<double>(row.age) - 1.0), 0.0, ownShare[0]);
        year = fell * Kept(1.0);
        restOfPiece = (ownShare[0] - fell) * Kept(youngest - 1.0) * ExpOrOne(-rate_);
    }
    // A part piece of less than a year: the last year reaches into the
    // whole piece before it, whose part in that year goes apart the same
    // way.
    const bool intoWhole = planned && !lastYear && row.partial > 0.0 && row.whole > 0 && own > 1;
    double inYear = 0.0, restOfWhole = 0.0;
    if (intoWhole) {
        const double piece = youngYears_[u];
        const double into = 1.0 - row.partial;
        const double fellBefore = std::max(static_cast<double>(row.t) - ownShare[0], 0.0);
        const double fell = std::clamp(fellBefore - FellBy(u, static_cast<double>(row.age) - 1.0), 0.0, ownShare[1]);
        inYear = fell * Kept(into) * row.ownStep;
        restOfWhole = (ownShare[1] - fell) * Kept(piece - into) * ExpOrOne(-rate_);
    }
    // Decayed: the part piece by what it keeps, each whole one by what a
    // piece keeps and its decay since it ended.
    if (planned && row.whole > 0) {
        const int first = row.partial > 0.0 ? 1 : 0;
        double decay = Kept(youngYears_[u]) * row.ownStep;
        const double step = ExpOrOne(-rate_ * youngYears_[u]);
        for (int i = first; i < own; ++i, decay *= step) ownShare[i] *= decay;
        if (first == 1) ownShare[0] *= row.ownFirst;
    } else {
        ownShare[0] *= row.ownFirst;
    }
    const Classes fresh = LoadClasses(cx.cohortVolume[u][0]);
    auto put = [&](int e, float years, double share) {
        const Lanes4 f = SplatLanes(static_cast<float>(share));
        ages[e] = years;
        StoreClasses(volumes[e], {fresh.lo * f, fresh.hi * f});
    };
    const int lower = row.upper - 1;
    int e = lower > 0 ? LinePieces(lower, row.age, row.onward, ages, volumes) : 1;
    for (int p = own - 1; p >= 1 && e < kPieceRoom; --p, ++e) {
        if (p == 1 && intoWhole && e + 1 < kPieceRoom) {
            put(e++, 1.0f, restOfWhole);
            put(e, static_cast<float>(ownYears[p]), inYear);
        } else {
            put(e, static_cast<float>(ownYears[p]), ownShare[p]);
        }
    }
    if (lastYear && e < kPieceRoom) {
        put(0, 0.0f, year);
        put(e++, 1.0f, restOfPiece);
    } else {
        put(0, 0.0f, ownShare[0]);
        // Less than a year past the lower line: the last year reaches into
        // the lower line's youngest piece, whose part in it goes apart too.
        const double into = 1.0 - row.since;
        if (lower > 0 && lower < lines_ && row.since > 0.0 && into > 0.0 && into < youngYears_[lower] &&
            e < kPieceRoom && e >= 2) {
            const double s0 = lineShare_[first_[lower]];
            const double fell = std::clamp(1.0 - FellBy(lower, cx.lineAge[lower] - into), 0.0, s0);
            const Classes from = LoadClasses(cx.cohortVolume[lower][0]);
            auto set = [&](int at, float years, double share) {
                const Lanes4 f = SplatLanes(static_cast<float>(share * row.onward));
                ages[at] = years;
                StoreClasses(volumes[at], {from.lo * f, from.hi * f});
            };
            const float since = ages[e - 1];
            set(e - 1, 1.0f, (s0 - fell) * Kept(youngYears_[lower] - into) * ExpOrOne(-rate_ * into));
            set(e++, since, fell * Kept(into));
        }
    }
    ages[e] = -1.0f;
    for (int c = 0; c < kSnagClasses; ++c) volumes[e][c] = -1.0f;
    cx.NoteCohorts(s, r, e + 1);
    if (r < cx.leftRows[s]) {
        // What the earlier run's list held past this one.
        ZeroEntries(ages, volumes, e + 1, cx.leftDepth[s][r]);
        cx.leftDepth[s][r] = 0;
    }
}

int DebrisRows::LinePieces(int lower, float age, float onward, float* ages, float** volumes) const {
    const EngineContext& cx = Context();
    // The lower line's list (line j at entry j, 1..lower-1, the line's own
    // at entry 0) holds each line's debris decayed to the lower line's age.
    const float(*lineVols)[kSnagClasses] = cx.cohortVolume[lower];
    int e = 1;
    // Every list fits its table by the plan; the bound only keeps the
    // writes within it.
    const int pieces = lower < lines_ ? first_[lower] + pieces_[lower] : pieceCount_;
    const bool fits = e + pieces <= kPieceRoom;
    auto line = [&](int j, const float* list) {
        const Classes from = LoadClasses(list);
        const float end = static_cast<float>(static_cast<double>(age) - cx.lineAge[j]);
        const int n = fits ? pieces_[j] : std::min(pieces_[j], kPieceRoom - e);
        const float* share = &factor_[first_[j]];
        if (n == 1) {
            const Lanes4 f = SplatLanes(share[0] * onward);
            ages[e] = end;
            StoreClasses(volumes[e++], {from.lo * f, from.hi * f});
            return;
        }
        const float* after = &after_[first_[j]];
        for (int p = n - 1; p >= 0; --p, ++e) {
            const Lanes4 f = SplatLanes(share[p] * onward);
            ages[e] = end + after[p];
            StoreClasses(volumes[e], {from.lo * f, from.hi * f});
        }
    };
    int j = 1;
    while (j < lower) {
        // A stretch of lines of one piece each, written one after the
        // other; then the line after it.
        const int stop = fits ? std::min(oneEnd_[j], lower) : j;
        for (; j < stop; ++j, ++e) {
            const Classes from = LoadClasses(lineVols[j]);
            const Lanes4 f = SplatLanes(factor_[first_[j]] * onward);
            ages[e] = static_cast<float>(static_cast<double>(age) - cx.lineAge[j]);
            StoreClasses(volumes[e], {from.lo * f, from.hi * f});
        }
        if (j < lower) {
            line(j, lineVols[j]);
            ++j;
        }
    }
    line(lower, lineVols[0]);
    return e;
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
