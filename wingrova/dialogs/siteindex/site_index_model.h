// The arithmetic of the site-index dialog (NewSiteIndexDialog), free of
// windows: the slider's bounds and starting value (repressed stands work on
// the base top height, with the database bounds divided by the relative
// site index), the repression summary, the rules of the "Override any site
// index conversions" box, the text of the curve button, and what OK writes.
#pragma once

#include <string>

struct SPECIES_DESC;

struct SiteIndexInit {
    double low = 0.0, high = 0.0;  // GetSiteBounds of the species (m)
    bool repressed = false;
    double relativeSI = 1.0;
    double siteIndex = 0.0;      // the species' site index
    double baseTopHeight = 0.0;  // the species' Potential_TopHt
    double density = 0.0;        // trees/ha shown in the summary
    short siStatus = 0;
    short siOverride = 0;
    bool metric = true;
    // The species' site index is a figure proposed for a species being
    // added (the reference's converted to it), not one the record stores.
    bool proposed = false;
};

class SiteIndexModel {
public:
    explicit SiteIndexModel(const SiteIndexInit& init);

    // Bounds and value in metres (the slider shows them x unit).
    double low() const { return low_; }
    double high() const { return high_; }
    double startValue() const { return start_; }
    // The starting value is the figure the species stores: neither proposed
    // for a species being added, nor the middle of the bounds put in place
    // of none, nor a stored figure moved into the bounds.
    bool startStored() const { return startStored_; }
    // "%-5.2f" of a value in metres x unit (bound statics and slider text).
    std::string Format(double metres) const;

    // Set-up after the slider shows the starting value (`sliderValue` in
    // display units): the initial site index, the summary, the override box.
    void Setup(double sliderValue);
    // A slider change (display units).
    void SliderChanged(double sliderValue);
    // The age/height dialog's result (metres).
    void TakeAgeHeight(double base, double actual);

    bool overrideEnabled() const { return overrideEnabled_; }
    bool overrideChecked() const { return overrideChecked_; }
    void setOverrideChecked(bool on) { overrideChecked_ = on; }
    double initialSI() const { return initialSI_; }
    double base() const { return base_; }
    double actual() const { return actual_; }

    // Statics 20503, 20504, 20501, 20502: density, base, actual, loss; all
    // empty when the stand is not repressed.
    struct Summary {
        std::string density, base, actual, loss;
    };
    Summary SummaryTexts() const;

    // OK: site index (`metres`, the value the box stands for), si_override,
    // top heights into the species.
    void Commit(double metres, SPECIES_DESC& species) const;

private:
    bool metric_;
    bool repressed_;
    double relSI_;
    double low_, high_, start_;
    bool startStored_ = false;
    double density_;
    short siStatus_, siOverride_;
    double initialSI_ = 0.0;
    double base_ = 0.0, actual_ = 0.0;
    bool overrideEnabled_ = false, overrideChecked_ = false;
};

// The curve button's text: "*" before the name of the species' default
// curve, the first '&' doubled so that it shows.
std::string CurveButtonText(bool isDefault, const char* curveName);
