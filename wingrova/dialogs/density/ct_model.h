// The arithmetic of the commercial-thinning dialog
// (CThinningDensityDialog), free of windows: the candidate list as ages or
// heights, the preselected candidate, the residual-density limits of the
// selected height (from the species database) with the clamped density and
// the slider's range, and what OK writes.
#pragma once

#include <string>
#include <vector>

#include "units.h"

struct Document_Output_Tables;

struct CTInit {
    double ctrt = 0;     // residual density after thinning (trees/ha)
    double ctht = 0;     // thinning height (m)
    double ctAge = 0;    // stand age at the thinning
    int ctVariable = 1;  // 1 thin at a height, 0 at an age
    double heights[3] = {};
    double ages[3] = {};
    long low = 0, high = 0;  // residual-density limits (trees/ha)
    bool metric = true;
};

class CTModel {
public:
    explicit CTModel(const CTInit& init);

    // The list lines: "%1.1f" of the ages, or of the heights in the shown length unit.
    std::vector<std::string> Candidates(bool heights) const;
    // The unit static: "m"/"ft" for heights, "years" for ages.
    std::string UnitText(bool heights) const;
    // The candidate to select at set-up: the first when CTHt is 0, else the
    // one whose text equals CTHt's (or ct_age's); the first when none does.
    int Preselect(bool heights) const;

    // The limits of candidate `index`: `sliderValue` is the slider's value
    // (display units), `limit` gives (max, min) in trees/ha for a height.
    // Sets CTrt clamped and the slider's range, value and texts.
    struct Slider {
        int min = 0, max = 0;
        std::string text, lowText, highText;  // "%ld"; the ends rounded inward
        double value = 0;                     // the density held, display units, unrounded
    };
    template <class Limit> const Slider& SelectCandidate(int index, double sliderValue, Limit limit) {
        ctrt_ = sliderValue * units::AreaFactor(metric_);
        return SelectCandidate(index, limit);
    }
    // The same for the density held (the stored one, or the one last typed).
    template <class Limit> const Slider& SelectCandidate(int index, Limit limit) {
        float max = 0, min = 0;
        limit(heights_[clampIndex(index)], &max, &min);
        return applyLimits(static_cast<long>(max), static_cast<long>(min));
    }
    // The slider as the user left it: edited since the model's text was
    // written, `shown` (display units) is the density typed; unedited, the
    // density held is kept, so that OK with no change stores what was
    // stored.
    void DensityTyped(bool edited, double shown);
    // The database's limits of a one-species record at a candidate height.
    static void DatabaseLimits(const Document_Output_Tables& rec, double height, float* max, float* min);

    // OK: CTrt from the slider, CTHt and ct_age of the selected candidate,
    // ct_variable from the "Height" radio.
    struct Result {
        double ctrt, ctht, ctAge;
        int ctVariable;
    };
    Result Ok(int index, double sliderValue, bool heightChecked) const;
    // OK with the density held (after DensityTyped).
    Result Ok(int index, bool heightChecked) const;

    double ctrt() const { return ctrt_; }
    long low() const { return low_; }
    long high() const { return high_; }
    const Slider& slider() const { return slider_; }
    bool heightsFirst() const { return ctVariable_ != 0; }

private:
    int clampIndex(int i) const { return i < 0 || i > 2 ? 0 : i; }
    const Slider& applyLimits(long max, long min);

    bool metric_;
    double ctrt_, ctht_, ctAge_;
    int ctVariable_;
    double heights_[3], ages_[3];
    long low_, high_;
    Slider slider_;
};
