/*
 * Holds the windowless arithmetic behind the site-index dialog. The constructor fixes the slider's
 * bounds and starting value, all in metres. Setup and SliderChanged then track the override box
 * and, for a repressed stand, the base and actual top heights as the slider moves. TakeAgeHeight
 * accepts heights worked out by the age/height dialog, and Commit writes the final figures into a
 * species. Slider values arrive in display units and are divided by units::LengthFactor. Setup has
 * to run after the slider shows its starting value, because that value becomes the initial site
 * index that later changes are compared with.
 */
#include "site_index_model.h"

#include <algorithm>

#include "age_height_model.h"
#include "aktext.h"
#include "inrcd.h"
#include "units.h"

using appkit::cfmt;

SiteIndexModel::SiteIndexModel(const SiteIndexInit& in)
    : metric_(in.metric),
      repressed_(in.repressed),
      relSI_(in.relativeSI),
      low_(in.low),
      high_(in.high),
      density_(in.density),
      siStatus_(in.siStatus),
      siOverride_(in.siOverride) {
    double v = in.siteIndex;
    // A repressed stand's slider works on the base top height. The bounds are therefore divided by
    // the relative site index: low 10 and high 30 at 0.5 become 20 and 60. A zero or negative
    // factor leaves the bounds as they are.
    if (repressed_) {
        v = in.baseTopHeight;
        if (relSI_ > 0.0) {
            low_ /= relSI_;
            high_ /= relSI_;
        }
    }
    // Provisionally stored only when the figure came from the record and is non-zero. The line
    // after the clamp withdraws this if the figure had to be moved.
    startStored_ = !in.proposed && v != 0.0;
    // Zero means no figure, so the middle of the bounds is used; for bounds 10 and 30 that is 20.
    if (v == 0.0) v = low_ + (high_ - low_) * 0.5;
    // std::max keeps clamp's upper limit from falling below its lower one, so bounds with high
    // under low yield low.
    start_ = std::clamp(v, low_, std::max(low_, high_));
    startStored_ = startStored_ && start_ == v;
}

std::string SiteIndexModel::Format(double metres) const {
    return cfmt("%-5.2f", metres * units::LengthFactor(metric_));
}

void SiteIndexModel::Setup(double sliderValue) {
    // Becomes the reference that SliderChanged compares against; -1 (set below and in
    // SliderChanged) disables the automatic override.
    initialSI_ = sliderValue / units::LengthFactor(metric_);
    // Works out the first base and actual heights. Because the value equals initialSI_, this call
    // does not set the override.
    if (repressed_) SliderChanged(sliderValue);
    // At status 3 the override box is always enabled, and the slider never checks it on its own.
    if (siStatus_ == 3) {
        overrideEnabled_ = true;
        overrideChecked_ = siOverride_ != 0;
        initialSI_ = -1.0;
    } else {
        // An override the user set on an earlier OK (by typing another
        // site index) is shown as stored, so that OK keeps it.
        overrideChecked_ = siOverride_ != 0;
        overrideEnabled_ = overrideChecked_;
    }
}

void SiteIndexModel::SliderChanged(double sliderValue) {
    const double v = sliderValue / units::LengthFactor(metric_);
    if (repressed_) {
        // Actual height is the relative site index times the base, rounded to hundredths: 0.8 × 25
        // gives 20.00.
        actual_ = AgeHeightRound2(relSI_ * v);
        base_ = AgeHeightRound2(v);
    }
    // Compared as stored: a feet value typed back converts to the stored
    // metres up to noise below a float's precision, which is no change.
    if (initialSI_ > 0.0 && static_cast<float>(v) != static_cast<float>(initialSI_)) {
        overrideEnabled_ = true;
        overrideChecked_ = true;
        initialSI_ = -1.0;
    }
}

void SiteIndexModel::TakeAgeHeight(double base, double actual) {
    if (!repressed_) return;
    base_ = base;
    actual_ = actual;
}

SiteIndexModel::Summary SiteIndexModel::SummaryTexts() const {
    if (!repressed_) return {};
    const char* hu = metric_ ? "m" : "ft";
    // Density is divided by the area factor, and heights are multiplied by the length factor. Loss
    // is base minus actual in display units.
    return {cfmt("%.0f trees/%s", density_ / units::AreaFactor(metric_), metric_ ? "ha" : "a"),
            cfmt("%-5.2f %s", base_ * units::LengthFactor(metric_), hu),
            cfmt("%-5.2f %s", actual_ * units::LengthFactor(metric_), hu),
            cfmt("%-5.2f %s", (base_ - actual_) * units::LengthFactor(metric_), hu)};
}

void SiteIndexModel::Commit(double metres, SPECIES_DESC& species) const {
    const float si = static_cast<float>(metres);
    species.site_index = si;
    species.si_override = overrideChecked_ ? 1 : 0;
    if (repressed_) {
        species.Actual_TopHt = static_cast<float>(actual_);
        species.Potential_TopHt = static_cast<float>(base_);
    } else {
        species.Actual_TopHt = si;
        species.Potential_TopHt = si;
    }
}

std::string CurveButtonText(bool isDefault, const char* curveName) {
    std::string text = cfmt("%s%s", isDefault ? "*" : "", curveName ? curveName : "");
    const auto amp = text.find('&');
    // Only the first '&' is doubled, so "A&B" becomes "A&&B" but "A&B&C" keeps its second one
    // single.
    if (amp != std::string::npos) text.insert(amp, 1, '&');
    return text;
}
