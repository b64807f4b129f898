// The stand specification dialog of the stand document (StandSpecDialog,
// 10240 "Stand Specifications"): regeneration method and delay, initial
// density, pre-commercial and commercial thinning, fertilisation, the two
// OAFs and the switches of custom OAFs, decay/waste/breakage and variable
// retention; a thin window over StandSpecModel.
//
// It works on a private copy of the whole record (its own
// `ct_variable` = 1 included); the density, thinning, fertiliser, agent,
// decay and retention dialogs it opens work on that copy. Only OK copies
// the copy over the document's record, so a Cancel leaves the document as
// it was. The caller makes the document's engine active first and follows
// the editor convention after OK; the dialog never runs the model on the
// document's record.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "akdialog.h"
#include "document_tables.h"
#include "standspec_model.h"

class TessSlider;

// The stem map of the plotting client (button 102): plots the stand's
// initial stem map under the given title. Empty: the button is disabled.
using StemMapPlotter = std::function<void(QWidget* parent, Document_Output_Tables& rec, const std::string& title)>;
StemMapPlotter& StemMapPlot();
// "Stem Map    Regen. Method: %s      Initial Density: %0.f".
std::string StemMapTitle(char regen, float est);

class StandSpecDialog : public appkit::Dialog {
    Q_OBJECT
public:
    StandSpecDialog(QWidget* parent, Document_Output_Tables& rec);
    ~StandSpecDialog() override;

    Document_Output_Tables& working() { return *work_; }
    StandSpecModel& model() { return *model_; }

private:
    void ShowEst();
    void ShowPct(bool withMessage);
    void ShowCt();
    void StoreOffStates();
    void StoreDelay();
    void OnRegen();
    void OnEst();
    void OnPctBox();
    void OnPct();
    void OnCtBox();
    void OnCt();
    void OnFertBox();
    void OnFert();
    void OnSwitch(int box, int button);
    void OnSubDialog(int button);
    void OnStemMap();
    void OnOk();
    void Tell(const std::string& text);
    // The model's note of a thinning height the CT limits replaced, in a
    // warning box once the thinning is on; nothing when none was.
    void SayCtHeightReplaced();

    Document_Output_Tables& rec_;
    std::unique_ptr<Document_Output_Tables> work_;
    std::unique_ptr<StandSpecModel> model_;
    bool metric_;
    bool ctChosen_ = false;  // the Commercial Thinning dialog's OK set ct_variable
    TessSlider* delay_;
    TessSlider* oaf1_;
    TessSlider* oaf2_;
};
