// The density dialogs of wingrova's stand dialog: the density
// dialog (DensityDialog, 12160 "Initial Density" / "Residual Density"), its
// calculator (KnownDensityDialog, 12170 "Existing Stand Data (before
// thinning)" / "(after thinning)") and the commercial-thinning dialog
// (CThinningDensityDialog, 10060 "Commercial Thinning"): thin windows over
// DensityModel, KnownDensityCalc and CTModel.
//
// They work on the caller's working record and on values the caller owns
// (passed by pointer); they write those values only on OK. Exceptions, as
// the dialogs have always done: the calculator's OK writes the record's
// start-up settings of its mode (DensityDialog's Cancel puts them back),
// and CThinningDensityDialog sets the working record's ct_variable to 1.
// None of them runs the model on the caller's record or its tables: the
// calculator runs on a private copy with its own tables.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "akdialog.h"
#include "ct_model.h"
#include "density_model.h"
#include "known_density.h"

class TessSlider;

class KnownDensityDialog : public appkit::Dialog {
    Q_OBJECT
public:
    KnownDensityDialog(QWidget* parent, Document_Output_Tables* rec, float* density, float* siteIndex, float low,
                       float high, int mode);
    ~KnownDensityDialog() override;
    KnownDensityCalc& calc() { return *calc_; }

private:
    void refresh();
    void onAgeHeight();
    void onOk();

    Document_Output_Tables* rec_;
    float* density_;
    float* siteIndex_;
    int mode_;
    std::unique_ptr<KnownDensityCalc> calc_;
    TessSlider* trees_ = nullptr;
    TessSlider* basalArea_ = nullptr;
};

class DensityDialog : public appkit::Dialog {
    Q_OBJECT
public:
    // thinStand: the caller's ThinStand (mode 1) or null.
    DensityDialog(QWidget* parent, Document_Output_Tables* rec, float* density, float* siteIndex, int16_t* thinStand,
                  bool repressed, float low, float high, int mode);
    ~DensityDialog() override;
    const DensityModel& model() const { return model_; }

private:
    struct Startup {
        int16_t flagInit, flagPct;
        float densityInit, densityPct, bhAgeInit, bhAgePct, baInit, baPct;
    };
    void earlyThinCheck();
    // Writes the density's spacing into its box (of `storedDensity`, per
    // hectare, when given: a stored density past the label's ends).
    void ShowSpacing(double storedDensity = -1.0);
    // The density follows the spacing box's value.
    void FollowSpacing();
    // A spacing typed since the density last followed it, now taken when
    // the box takes it.
    void TakeTypedSpacing();
    void rangeSliders();
    void onCalculator();
    void onOk();

    Document_Output_Tables* rec_;
    float* density_;
    float* siteIndex_;
    int16_t* thinStand_;
    DensityModel model_;
    float workingSI_;
    Startup saved_{};
    TessSlider* density_slider_ = nullptr;
    TessSlider* spacing_slider_ = nullptr;
    // The stored density at opening (trees/ha, within the limits), kept
    // while the density box is neither edited nor rewritten from another box.
    double openedDensity_ = 0.0;
    bool densityRewritten_ = false;
    bool spacingTyped_ = false;  // typed into the spacing box; the density has not followed yet
};

class CThinningDensityDialog : public appkit::Dialog {
    Q_OBJECT
public:
    CThinningDensityDialog(QWidget* parent, Document_Output_Tables* rec, float* ctrt, long low, long high, float* ctAge,
                           const float ages[3], float* ctht, const float heights[3], int16_t* ctVariable);
    ~CThinningDensityDialog() override;
    const CTModel& model() const { return model_; }

private:
    void fillList();
    std::function<void(double, float*, float*)> databaseLimits() const;
    void takeLimits();
    void showLimits(const CTModel::Slider& s);
    void onOk();

    Document_Output_Tables* rec_;
    float* ctrt_;
    float* ctAge_;
    float* ctht_;
    int16_t* ctVariable_;
    CTModel model_;
    TessSlider* slider_ = nullptr;
    int selected_ = 0;  // the candidate whose limits the slider shows
};
