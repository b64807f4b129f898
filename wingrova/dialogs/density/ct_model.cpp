/*
 * Implements the window-free arithmetic of the commercial-thinning dialog. The three stored
 * heights or ages become list lines, and the preselected line is found by matching text. A
 * caller-supplied limit lookup for the chosen height sets the residual-density range, clamps the
 * density held and fills the slider state. Ok turns the selection into the values to store.
 * DensityTyped must run before the density-held Ok so that a typed density is taken.
 */
#include "ct_model.h"

#include <algorithm>
#include <cmath>

#include "aktext.h"
#include "document_tables.h"
#include "specbase.h"

using appkit::cfmt;

CTModel::CTModel(const CTInit& in)
    : metric_(in.metric),
      ctrt_(in.ctrt),
      ctht_(in.ctht),
      ctAge_(in.ctAge),
      ctVariable_(in.ctVariable),
      low_(in.low),
      high_(in.high) {
    for (int i = 0; i < 3; ++i) {
        heights_[i] = in.heights[i];
        ages_[i] = in.ages[i];
    }
}

// Heights are held in metres and scaled by LengthFactor for display; ages are shown as held, each
// with one decimal.
std::vector<std::string> CTModel::Candidates(bool heights) const {
    std::vector<std::string> out;
    for (int i = 0; i < 3; ++i)
        out.push_back(cfmt("%1.1f", heights ? heights_[i] * units::LengthFactor(metric_) : ages_[i]));
    return out;
}

std::string CTModel::UnitText(bool heights) const { return heights ? (metric_ ? "m" : "ft") : "years"; }

int CTModel::Preselect(bool heights) const {
    // The test is on the thinning height whichever list is shown, so a stored height of 0 picks
    // the first age too.
    if (ctht_ == 0) return 0;
    // Text is compared, not numbers: a held 12.34 and a candidate 12.3 both give "12.3" and match.
    const std::string want = cfmt("%1.1f", heights ? ctht_ * units::LengthFactor(metric_) : ctAge_);
    const auto lines = Candidates(heights);
    for (int i = 0; i < 3; ++i)
        if (lines[i] == want) return i;
    return 0;  // no match: the first, as for no height at all
}

const CTModel::Slider& CTModel::applyLimits(long max, long min) {
    high_ = max;
    low_ = min;
    // The upper bound is raised to low_ when high_ lies below it, since std::clamp needs a
    // non-empty range.
    ctrt_ = std::clamp<double>(ctrt_, static_cast<double>(low_), static_cast<double>(std::max(low_, high_)));
    // Every whole number the slider offers converts back within the
    // limits: 400 to 600 trees/ha are 162 to 242 trees/a.
    slider_.min = static_cast<int>(units::PerAreaWholeMinimum(static_cast<double>(low_), metric_));
    slider_.max = static_cast<int>(units::PerAreaWholeMaximum(static_cast<double>(high_), metric_));
    // Rounded, not cut: 242 trees/a stored as 597.98 trees/ha shows 242 again.
    const long shown = std::lround(ctrt_ / units::AreaFactor(metric_));
    // The same guard for a whole-number range that came out empty, where max is below min.
    slider_.text = cfmt("%ld", std::clamp<long>(shown, slider_.min, std::max(slider_.min, slider_.max)));
    // Left unrounded, so the box can note the exact density behind its rounded text.
    slider_.value = ctrt_ / units::AreaFactor(metric_);
    slider_.lowText = cfmt("%d", slider_.min);
    slider_.highText = cfmt("%d", slider_.max);
    return slider_;
}

// Only the first species is read, and both outputs start at 0 before the lookup.
void CTModel::DatabaseLimits(const Document_Output_Tables& rec, double height, float* max, float* min) {
    const InRcd& in = rec.input;
    const SPECIES_DESC& sp = in.species[0];
    *max = *min = 0;
    GetCTLimits(sp.SCd, &sp.options, sp.regen, sp.site_index, in.Est, in.Trt, static_cast<float>(height), max, min);
}

CTModel::Result CTModel::Ok(int index, double sliderValue, bool heightChecked) const {
    // An index outside 0..2 falls back to the first candidate.
    const int i = clampIndex(index);
    return {sliderValue * units::AreaFactor(metric_), heights_[i], ages_[i], heightChecked ? 1 : 0};
}

void CTModel::DensityTyped(bool edited, double shown) {
    // Unedited, the held density is kept unrounded.
    if (edited) ctrt_ = shown * units::AreaFactor(metric_);
}

CTModel::Result CTModel::Ok(int index, bool heightChecked) const {
    const int i = clampIndex(index);
    return {ctrt_, heights_[i], ages_[i], heightChecked ? 1 : 0};
}
