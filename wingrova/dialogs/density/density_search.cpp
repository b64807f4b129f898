/*
 * Finds the planting or residual density that yields an observed tree count at an age, by repeated
 * calls to a TreesAt function and linear interpolation between the densities tried.
 * SearchEstablishmentDensity moves a two-candidate bracket along a descending list of candidates.
 * SearchResidualDensity narrows a whole-tree interval by regula falsi. TreesAtAge supplies real
 * counts from one model run on a private record and puts back the density field it changed.
 * SharedEstValues collects the candidate densities that all species share, and UpdateTreesLimits
 * turns the counts at the limits into whole-tree limits.
 */
#include "density_search.h"

#include <algorithm>
#include <cmath>

#include "run_driver.h"
#include "specbase.h"
#include "unaligned.h"

namespace {

bool within(double n, double lo, double hi) { return n >= lo && n <= hi; }

// Linear interpolation of the density for n between two (density, trees)
// points; none when the trees are equal or the result is not finite.
std::optional<double> interpolate(double dB, double nB, double dA, double nA, double n) {
    if (nA == nB) return std::nullopt;
    // Example: (1000, 800) and (2000, 1500) with n = 1150 give 1000 + 350 × 1000 / 700 = 1500.
    const double d = dB + (n - nB) * (dA - dB) / (nA - nB);
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

}  // namespace

std::optional<double> SearchEstablishmentDensity(const std::vector<double>& cand, double upper, double lower, double n,
                                                 const TreesAt& treesAt) {
    const int count = static_cast<int>(cand.size());
    // A bracket needs two candidates.
    if (count < 2) return std::nullopt;
    double nA = treesAt(upper);
    double nB = treesAt(lower);
    if (nA < 0 || nB < 0) return std::nullopt;  // outside the database
    // The target is accepted up to half a tree above the count at upper or below the count at
    // lower; anything further out has no answer.
    if (n - 0.5 > nA || nB > n + 0.5) return std::nullopt;

    // First guess and the bracket it falls in.
    const auto guess = interpolate(cand[count - 1], nB, cand[0], nA, n);
    if (!guess) return std::nullopt;
    // The bracket is (cand[i], cand[i+1]) with cand[i+1] the first candidate not above the
    // truncated guess, or else the last pair. Example: for {3000, 2000, 1000} and e = 1500, i
    // stops at 1.
    const double e = std::trunc(*guess);
    int i = 0;
    while (i < count - 2 && !(e >= cand[i + 1])) ++i;
    // When i is 0, nA keeps the count at upper; when the bracket is the last pair, nB keeps the
    // count at lower.
    if (i != 0) nA = treesAt(cand[i]);
    if (i + 2 != count) nB = treesAt(cand[i + 1]);

    // Walk the bracket along the list; at either end a target within half a
    // tree of the end's trees is taken there.
    for (int steps = 0; !within(n, nB, nA); ++steps) {
        if (steps > count) return std::nullopt;
        if (n > nA) {
            if (i == 0) {
                if (n - 0.5 > nA) return std::nullopt;
                break;
            }
            nB = nA;
            --i;
            nA = treesAt(cand[i]);
        } else {
            if (i + 2 >= count) {
                if (nB > n + 0.5) return std::nullopt;
                break;
            }
            nA = nB;
            ++i;
            nB = treesAt(cand[i + 1]);
        }
    }
    const auto est = interpolate(cand[i + 1], nB, cand[i], nA, n);
    if (!est) return std::nullopt;
    // After a break at an end the interpolation may reach past that end; the clamp keeps the
    // answer within the list.
    return std::clamp(*est, cand[count - 1], cand[0]);
}

std::optional<long> SearchResidualDensity(double high, double low, double n, const TreesAt& treesAt) {
    double nHi = treesAt(high);
    double nLo = treesAt(low);
    if (nHi < 0 || nLo < 0) return std::nullopt;
    if (n - 0.5 > nHi || nLo > n + 0.5) return std::nullopt;
    auto next = [&]() -> std::optional<long> {
        const auto d = interpolate(low, nLo, high, nHi, n);
        if (!d) return std::nullopt;
        // Each trial is truncated to whole trees within the current interval.
        return static_cast<long>(std::trunc(std::clamp(*d, low, high)));
    };
    auto d = next();
    if (!d) return std::nullopt;
    // Each round narrows [low, high] by at least one tree, so the span bounds
    // the number of rounds.
    const long rounds = static_cast<long>(high - low) + 2;
    for (long round = 0; round <= rounds; ++round) {
        const double trees = treesAt(static_cast<double>(*d));
        const double diff = trees - n;
        // The search stops when the count is within half a tree of the target or the interval is
        // less than two trees wide.
        if (std::fabs(diff) < 0.5 || high - low < 2) return *d;
        // A count above the target makes the tried density the new high end; a count below makes
        // it the new low end.
        if (diff > 0) {
            high = static_cast<double>(*d);
            nHi = trees;
        } else {
            low = static_cast<double>(*d);
            nLo = trees;
        }
        d = next();
        if (!d) return std::nullopt;
        // A trial that lands on an interval end is moved one tree inward, so each round tries a
        // new density.
        if (*d == static_cast<long>(low))
            *d += 1;
        else if (*d == static_cast<long>(high))
            *d -= 1;
    }
    return std::nullopt;
}

TreesLimits UpdateTreesLimits(TreesLimits t, double atLow, double atHigh) {
    // A negative count (outside the database) keeps the limit from before. Example: 412.3 gives a
    // low of 413; 1988.7 gives a high of 1988.
    if (atHigh >= 0) t.high = std::floor(atHigh);
    if (atLow >= 0) t.low = std::ceil(atLow);
    if (t.high < t.low) t.high = t.low;
    return t;
}

std::vector<double> SharedEstValues(const InRcd& rec) {
    float first[SPECBASE_MAX_EST_VALUES] = {};
    const SPECIES_DESC& sp0 = rec.species[0];
    // The count returned is clamped to the array's size.
    const int n = std::clamp(GetEstValues(sp0.SCd, &sp0.options, sp0.regen, sp0.site_index, first), 0,
                             SPECBASE_MAX_EST_VALUES);
    std::vector<double> out;
    // A species count of 0 is still treated as one species, so species 0's values are kept as they
    // are.
    const int species = std::clamp<int>(rec.num_species, 1, MAX_SPECIES);
    for (int k = 0; k < n; ++k) {
        bool everywhere = true;
        for (int s = 1; s < species && everywhere; ++s) {
            const SPECIES_DESC& sp = rec.species[s];
            float other[SPECBASE_MAX_EST_VALUES] = {};
            const int m = std::clamp(GetEstValues(sp.SCd, &sp.options, sp.regen, sp.site_index, other), 0,
                                     SPECBASE_MAX_EST_VALUES);
            // Values must match exactly as floats; species 0's order is kept.
            everywhere = std::find(other, other + m, first[k]) != other + m;
        }
        if (everywhere) out.push_back(first[k]);
    }
    return out;
}

double TreesAtAge(const char* dspec, Document_Output_Tables& priv, int mode, double age, double density) {
    InRcd& in = priv.input;
    const records::Unaligned<float> field = mode == 0 ? UNALIGNED_OF(in.Est) : UNALIGNED_OF(in.Trt);
    const float kept = field.get();
    // Report type 1 with from = to = age and step 0 asks for one row at that age. These range
    // fields are not put back after the run.
    in.report_type = 1;
    in.range_from = static_cast<float>(age);
    in.range_to = static_cast<float>(age);
    in.range_step = 0;
    field.set(static_cast<float>(density));
    ComputeDocumentTables(dspec, &priv, 0);
    field.set(kept);
    if (priv.num_rows <= 0 || !priv.rows) return -1.0;
    if (priv.num_rows <= 1 && priv.range_outside_db) return -1.0;
    return priv.rows[0][COL_TREES];
}
