// The batch program's coefficient dialogs: the snag-fall coefficients
// (SnagCoefDialog, dialog 8011) and the debris decay rates (CWDModelDialog,
// dialog 8012) of the 17 species rows of a batch parameter file, one
// species at a time, each with a worked example of its model.
//
// Both edit a working copy; OK copies every coefficient that differs into
// the settings and sets the caller's changed flag (never clears it);
// Cancel leaves the settings as they were. Every box is a slider's edit
// without a scroll bar (TessCoefficientBox): a typed number is read whole
// or refused in a box with its reason, the focus back on its edit, and OK
// then stays open and the species shown stays. A number a float cannot
// hold ("1e39") is refused, and so are a coefficient with more decimals
// than its edit shows and a negative decay rate. A box the user has not
// edited keeps the stored coefficient bit for bit, with a note beside it
// when its text cannot say it ("keeps 0.0205, which cannot be typed
// here"); any edit, even back to the shown characters, stores what is
// typed. The 18th row is never shown or changed. The caller marks the
// settings changed and offers a run.
#pragma once

#include "akdialog.h"
#include "batch_record.h"

class TessSlider;

inline constexpr int BATCH_COEF_SPECIES = 17;
// The decimals the coefficient edits show; a typed coefficient with more is
// refused (one the edit shows as stored, untouched, is kept as it is).
inline constexpr unsigned SNAG_COEF_DECIMALS = 4, CWD_RATE_DECIMALS = 3;

class SnagCoefDialog : public appkit::Dialog {
    Q_OBJECT
public:
    enum : int {
        IdSpecies = 2407,
        IdB0 = 2401,  // to IdB0 + 3 (b3)
        IdYearsDead = 2411,
        IdDbh = 2412,
        IdProbability = 2410,
        IdCompute = 2413,
        IdDefaults = 101,
    };
    SnagCoefDialog(QWidget* parent, BatchRcd* settings, short* changed);

private:
    // Reads the shown species' coefficients into the working copy; false
    // (and nothing stored) when one is refused.
    bool StoreShown();
    void ShowSpecies(int index);
    void Recompute();

    float work_[BATCH_COEF_SPECIES][4];
    int shown_ = 0;
    TessSlider* boxes_[4] = {};  // b0 to b3
    TessSlider* years_ = nullptr;
    TessSlider* dbh_ = nullptr;
    BatchRcd* settings_;
    short* changed_;
};

class CWDModelDialog : public appkit::Dialog {
    Q_OBJECT
public:
    enum : int {
        IdSpecies = 13030,
        IdRate = 13028,
        IdOldVolume = 13029,
        IdTime = 13021,
        IdNewVolume = 13022,
        IdCompute = 13023,
        IdDefaults = 13027,
    };
    CWDModelDialog(QWidget* parent, BatchRcd* settings, short* changed);

private:
    // Reads the shown species' coefficients into the working copy; false
    // (and nothing stored) when one is refused.
    bool StoreShown();
    void ShowSpecies(int index);
    void Recompute();

    float work_[BATCH_COEF_SPECIES];
    int shown_ = 0;
    TessSlider* rate_ = nullptr;
    TessSlider* old_ = nullptr;
    TessSlider* time_ = nullptr;
    BatchRcd* settings_;
    short* changed_;
};
