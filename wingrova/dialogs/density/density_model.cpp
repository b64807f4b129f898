/*
 * Keeps a stand density (trees/ha) and its average square spacing (metres) in step for the density
 * dialog, and converts both to display units through units::AreaFactor and units::LengthFactor.
 * The constructor fixes the density limits and their spacings. DensityChanged and SpacingChanged
 * then set one value from the other. The slider ends and texts are worked out from the current
 * limits on each call, so after EarlyThinClicked moves high they already show the new range.
 */
#include "density_model.h"

#include <algorithm>
#include <cmath>

#include "aktext.h"

using appkit::cfmt;

// Rounds half up to the hundredth: 2.8868 gives floor(289.18) = 289, then 2.89.
double SpacingRound(double x) { return std::floor(x * 100.0 + 0.5) * 0.01; }

// The side of a square cell when `density` trees share 10000 m², rounded: 1200/ha is sqrt(8.333) =
// 2.8868, so 2.89 m. No density or a negative one gives 0 instead of dividing by zero.
double SpacingOf(double density) { return density > 0 ? SpacingRound(std::sqrt(10000.0 / density)) : 0.0; }

double SpacingAt(double density) { return density > 0 ? std::sqrt(10000.0 / density) : 0.0; }

namespace {

// Binary noise of a figure on the hundredth grid, far below a hundredth.
double noise(double x) { return 1e-9 * std::max(1.0, std::fabs(x)); }

}  // namespace

// high0_ and spLow0_ keep the opening high and its spacing so that EarlyThinClicked can put them
// back. The spacing ends are swapped because the highest density gives the smallest spacing.
DensityModel::DensityModel(const DensityInit& in)
    : mode_(in.mode), repressed_(in.repressed), metric_(in.metric), low_(in.low), high_(in.high) {
    high0_ = high_;
    spLow_ = spLow0_ = SpacingAt(high_);
    spHigh_ = SpacingAt(low_);
    // Using max(low, high) as the upper end keeps std::clamp's lower end at or below its upper end
    // when the limits are inverted; the density then goes to low.
    density_ = std::clamp(in.density, low_, std::max(low_, high_));
    spacing_ = SpacingAt(density_);
}

// The spacing, in display units to the hundredth, of a density the density
// box offers (display units).
double DensityModel::shownSpacingOf(double shownDensity) const {
    // The shown density is turned into trees/ha, its spacing in metres into display units, and the
    // result is rounded to the hundredth.
    return SpacingRound(SpacingAt(shownDensity * units::AreaFactor(metric_)) * units::LengthFactor(metric_));
}

double DensityModel::spacingMin() const { return shownSpacingOf(densityMax()); }

// The max keeps spacingMax at or above spacingMin when densityMin exceeds densityMax, so the clamp
// in spacingValue stays valid.
double DensityModel::spacingMax() const { return std::max(spacingMin(), shownSpacingOf(densityMin())); }

double DensityModel::spacingShown() const { return spacing_ * units::LengthFactor(metric_); }

double DensityModel::spacingValue() const {
    return std::clamp(spacing_ * units::LengthFactor(metric_), spacingMin(), spacingMax());
}

double DensityModel::densityMin() const { return units::PerAreaWholeMinimum(low_, metric_); }
double DensityModel::densityMax() const { return units::PerAreaWholeMaximum(high_, metric_); }
double DensityModel::densityValue() const {
    // Rounded to a whole tree, never past the ends the slider accepts.
    const double shown = std::floor(density_ / units::AreaFactor(metric_) + 0.5);
    // As in spacingMax, the max keeps the clamp's ends in order if the limits cross.
    return std::clamp(shown, densityMin(), std::max(densityMin(), densityMax()));
}

std::string DensityModel::DensityTitle() const { return cfmt("Density (trees/%s)", metric_ ? "ha" : "a"); }
std::string DensityModel::SpacingTitle() const { return cfmt("Spacing (%s)", metric_ ? "m" : "ft"); }
std::string DensityModel::LowText() const { return cfmt("%.0f", densityMin()); }
std::string DensityModel::HighText() const { return cfmt("%.0f", densityMax()); }
std::string DensityModel::SpacingLowText() const { return cfmt("%.2lf", spacingMin()); }
std::string DensityModel::SpacingHighText() const { return cfmt("%.2lf", spacingMax()); }
std::string DensityModel::SpacingText() const { return cfmt("%.2lf", spacing_ * units::LengthFactor(metric_)); }
std::string DensityModel::DensityText() const { return cfmt("%.0f", densityValue()); }

std::string DensityModel::RepressionText(double est) const {
    // The advice's own figures, each on the safe side of the figure worked:
    // the height down to the hundredth, the density down to a whole tree.
    const double height = std::floor(1.3777 * std::exp(-2.468e-06 * est) * units::LengthFactor(metric_) * 100.0) /
                          100.0;
    // The density limit in whole trees per display area, rounded down.
    const double trees = std::floor(kEarlyThinDensity / units::AreaFactor(metric_));
    return appkit::StatedText(
        "Thin before stand reaches the height of %3.2f %s to avoid repression.  Residual stand density "
        "must be less than %.0f trees/%s.",
        height, metric_ ? "m" : "ft", trees, metric_ ? "ha" : "a");
}

// The density takes the shown value as given, with no clamping; the spacing is left unrounded.
void DensityModel::DensityChanged(double shown) {
    density_ = shown * units::AreaFactor(metric_);
    spacing_ = SpacingAt(density_);
}

// Typing 2.89 at the 1200/ha end gives exactly 1200 (high), not 10000 / 2.89² = 1197.3. A zero or
// negative spacing leaves the density as it was.
void DensityModel::SpacingChanged(double shown) {
    spacing_ = shown / units::LengthFactor(metric_);
    // An end of the label gives the density at that end, whichever way
    // its hundredth was rounded.
    const auto atEnd = [shown](double end) { return std::fabs(shown - end) <= noise(end); };
    if (atEnd(spacingMin()))
        density_ = high_;
    else if (atEnd(spacingMax()))
        density_ = low_;
    else if (spacing_ > 0)
        density_ = std::clamp(10000.0 / (spacing_ * spacing_), low_, std::max(low_, high_));
}

// At 11620 trees/ha or more the box is disabled and unchecked. Below that it is only re-enabled,
// and its checked state is left as it was.
DensityModel::EarlyThin DensityModel::CheckEarlyThin(EarlyThin box) const {
    if (density_ >= kEarlyThinDensity && box.enabled) {
        box.enabled = false;
        box.checked = false;
    } else if (density_ < kEarlyThinDensity && !box.enabled) {
        box.enabled = true;
    }
    return box;
}

bool DensityModel::EarlyThinClicked(bool checked) {
    // Only a range reaching above 11619 can be narrowed. A NaN high also answers false. Checking
    // caps high at 11620, whose spacing is about 0.928 m; unchecking restores the opening values.
    // The density itself is not re-clamped here.
    if (!(high_ > 11619.0)) return false;
    if (checked) {
        high_ = kEarlyThinDensity;
        spLow_ = SpacingAt(kEarlyThinDensity);
    } else {
        high_ = high0_;
        spLow_ = spLow0_;
    }
    return true;
}

// All three conditions must hold; `density` is in trees/ha.
bool DensityModel::CalculatorEnabled(int numSpecies, double density, int fertStatus) {
    return numSpecies == 1 && density <= 10000.0 && fertStatus <= 0;
}
