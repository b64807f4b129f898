// The arithmetic of the density dialog (DensityDialog), free of windows:
// the density and spacing sliders' ranges and values, keeping density and
// average spacing in step, the early-thinning box of repressed stands, the
// texts, and when the calculator button is offered.
//
// Densities are trees/ha (shown / unit, unit units::AreaFactor), spacings
// metres (shown x hunit, hunit units::LengthFactor).
#pragma once

#include <string>

#include "units.h"

// floor(x x 100 + 0.5) x 0.01.
double SpacingRound(double x);
// round(sqrt(10000 / density)) to the hundredth.
double SpacingOf(double density);
// sqrt(10000 / density) metres, unrounded; 0 for no density.
double SpacingAt(double density);

// The density at or above which a repressed stand cannot be thinned early.
inline constexpr double kEarlyThinDensity = 11620.0;

struct DensityInit {
    int mode = 0;            // 0 establishment, 1 PCT residual
    bool repressed = false;  // mode 1 only
    double low = 0, high = 0;
    double density = 0;  // trees/ha
    bool metric = true;
};

class DensityModel {
public:
    explicit DensityModel(const DensityInit& init);

    // Slider ranges in display units.
    double densityMin() const;    // ceil(low / unit)
    double densityMax() const;    // floor(high / unit)
    double densityValue() const;  // floor(density / unit + 0.5) within [densityMin, densityMax]
    // The spacing's ends as its labels show them and its box takes them:
    // the spacings of the density box's ends (densityMin, densityMax) in
    // display units, rounded to the hundredth (SpacingRound), so that the
    // spacing the box shows for the density at either end can be typed
    // (1200/ha is 2.8868 m: 2.89; per acre the lowest density is 486/a,
    // 9.4650 ft: 9.46). Typed, an end gives the density at that end.
    double spacingMin() const;
    double spacingMax() const;
    // The spacing of the density, converted from the unrounded metres and
    // held within [spacingMin, spacingMax].
    double spacingValue() const;
    // The spacing of the density in display units, unrounded and not held.
    double spacingShown() const;

    // Texts.
    std::string DensityTitle() const;    // "Density (trees/%s)"
    std::string SpacingTitle() const;    // "Spacing (%s)"
    std::string LowText() const;         // "%.0f" of densityMin(): the lowest accepted
    std::string HighText() const;        // "%.0f" of densityMax()
    std::string SpacingLowText() const;  // "%.2lf"
    std::string SpacingHighText() const;
    // "%.2lf" of the spacing converted from the unrounded metres (at a
    // density's end it may lie past the label's inward-rounded end).
    std::string SpacingText() const;
    std::string DensityText() const;  // "%.0f" of densityValue()
    // Mode 1 text beside the early-thinning box; `est` the stand's planting
    // density.
    std::string RepressionText(double est) const;

    // A density typed or scrolled (display units): the spacing follows,
    // unrounded.
    void DensityChanged(double shown);
    // A spacing typed or scrolled (display units): the density follows,
    // high at spacingMin(), low at spacingMax(), else 10000 / spacing^2
    // held within [low, high].
    void SpacingChanged(double shown);

    // Early-thinning box (mode 1, repressed): state after a density change.
    struct EarlyThin {
        bool enabled = true;
        bool checked = false;
    };
    EarlyThin CheckEarlyThin(EarlyThin box) const;
    // The box clicked: re-ranges high and the low spacing. Answers whether
    // anything changed (the box acts only while high is above 11619).
    bool EarlyThinClicked(bool checked);

    // The calculator button: one species, at most 10000 trees/ha, no
    // fertiliser in force.
    static bool CalculatorEnabled(int numSpecies, double density, int fertStatus);

    double density() const { return density_; }
    double spacing() const { return spacing_; }  // metres, unrounded
    double low() const { return low_; }
    double high() const { return high_; }
    double spacingLow() const { return spLow_; }  // metres, unrounded
    double spacingHigh() const { return spHigh_; }
    int mode() const { return mode_; }
    bool repressed() const { return repressed_; }

private:
    double shownSpacingOf(double shownDensity) const;

    int mode_;
    bool repressed_;
    bool metric_;
    double low_, high_, high0_;
    double spLow_, spHigh_, spLow0_;
    double density_, spacing_;
};
