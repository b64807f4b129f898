// The site-index dialog (NewSiteIndexDialog, 10380 "Site Index") and the
// age/height dialog (AgeHeightDialog, 10390 "Age/Height") of wingrova: thin
// windows over SiteIndexModel and AgeHeightModel.
//
// Both work on data the caller owns (a species and the caller's working
// record) and never run the model: the caller runs it after OK.
//  - AgeHeightDialog puts the species into slot 0 of the record while it
//    is open and gives slot 0 back as it ends (OK or Cancel); on Cancel it
//    also gives back the record's stock_age_shift[0]. On OK it writes the
//    species' site index and top heights and the age, age type, height
//    type, height basis (mode 0) and lock through the pointers given; OK
//    with nothing typed, chosen or switched writes nothing.
//  - NewSiteIndexDialog works on its own copy of the record's site-index
//    engine (`si_engine`), which is the active engine while it lives; OK
//    writes the species' site index, top heights and si_override and
//    commits the curve choice into the record's engine; the previously
//    active engine is active again afterwards, however it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "age_height_model.h"
#include "akdialog.h"
#include "site_index_model.h"

class TessSlider;
class Vexlor_Engine;

inline constexpr int kAgeHeightHelp = 30543;
inline constexpr int kSiteIndexHelp = 1108;

class AgeHeightDialog : public appkit::Dialog {
    Q_OBJECT
public:
    // `age` is of type *ageType on entry; `lock` may be null. The pointers
    // must stay valid while the dialog lives.
    AgeHeightDialog(QWidget* parent, SPECIES_DESC* species, char regen, float stockHeight, float regenDelay,
                    bool repressed, float relativeSI, int16_t* heightBasis, float low, float high, float* age,
                    int16_t* ageType, int16_t* heightType, char* lock, int mode, Document_Output_Tables* rec);
    ~AgeHeightDialog() override;

    const AgeHeightModel& model() const { return *model_; }

protected:
    // Gives the record's slot 0 back as the dialog ends.
    void done(int result) override;

private:
    void showAgeSlider();
    void showHeightSlider();
    void onOk();
    // The site index in metres: the value written into the box while it
    // still holds the text written for it, else the typed value.
    double typedMetres() const;

    SPECIES_DESC* species_;
    int16_t* heightBasis_;
    float* age_;
    int16_t* ageType_;
    int16_t* heightType_;
    char* lock_;
    int mode_;
    Document_Output_Tables* rec_;
    int curve_;
    std::unique_ptr<BorrowedSlot> slot_;
    std::unique_ptr<RecordConversions> conv_;
    std::unique_ptr<AgeHeightModel> model_;
    TessSlider* ageSlider_ = nullptr;
    TessSlider* heightSlider_ = nullptr;
};

class NewSiteIndexDialog : public appkit::Dialog {
    Q_OBJECT
public:
    // `proposed`: the species is being added, and its site index is the
    // figure proposed for it (the reference's converted to it), not one
    // stored. The box then shows it to its hundredths, as it shows a
    // starting figure put in place of none or moved into the bounds, and OK
    // with no edit stores what the box shows; a stored site index is kept
    // bit for bit and noted when the box cannot show it.
    NewSiteIndexDialog(QWidget* parent, SPECIES_DESC* species, char regen, float stockHeight, float regenDelay,
                       bool repressed, float relativeSI, float density, int16_t* heightBasis,
                       Document_Output_Tables* rec, bool proposed = false);
    ~NewSiteIndexDialog() override;

    const SiteIndexModel& model() const { return model_; }
    const Vexlor_Engine& ownEngine() const { return *own_; }

private:
    void showSummary();
    void showCurveButton();
    void onCurve();
    void onCalculate();
    void onOk();
    // The site index in metres: the value written into the box while it
    // still holds the text written for it, else the typed value.
    double typedMetres() const;

    SPECIES_DESC* species_;
    char regen_;
    float stockHeight_, regenDelay_, relSI_;
    bool repressed_;
    int16_t* heightBasis_;
    Document_Output_Tables* rec_;
    SiteIndexModel model_;
    Vexlor_Engine* docEngine_;
    std::unique_ptr<Vexlor_Engine> own_;
    Vexlor_Engine* previousActive_ = nullptr;
    TessSlider* slider_ = nullptr;
    double shownMetres_ = 0.0;  // the value the box's written text stands for
    // The box's written text stands for shownMetres_ (a stored site index,
    // or one the age/height dialog derived), not for its own hundredths.
    bool keepsShown_ = false;
};

// The species' site-index bounds (GetSiteBounds of its code).
SiteIndexInit SiteIndexInitOf(const SPECIES_DESC& species, char regen, bool repressed, float relativeSI, float density,
                              bool metric, bool proposed = false);
