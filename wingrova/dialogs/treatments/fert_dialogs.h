// The fertiliser dialogs of the interactive program.
//
// FertResponse (10420) chooses a species' fertiliser response: the built-in
// standard response, or its own table of up to nine steps, which the
// modeless FertCustResp (10425) edits (mode 1) or shows for the standard
// response (mode 0), with FertCustRespEdit (10426) for one step.
// FertApplication (10430) edits the stand's up to five applications with
// AmountDialog (10450) for one; FertCostLabDialog (10470) edits their cost
// or labour figures for the economics dialogs.
//
// Callers: construct over the record (or species) and Execute(); the
// dialogs write their fields on OK as described by each class. They never
// run the model: the caller follows the editor convention after IDOK.
#pragma once

#include <QPointer>

#include "akcolumnlists.h"
#include "akdialog.h"
#include "fert_model.h"
#include "inrcd.h"

class TessSlider;

namespace treatments {

class FertCustResp;

// Modal. Set-up may open the custom editor at once (and marks the species
// as edited, `user_fert_response` = 1, whatever follows). On IDOK the
// species' `velmora_fert` holds the choice; custom steps that the editor
// accepted are already in the species' first response mix, also when this
// dialog is then cancelled. The editor and the view live until their own
// OK or Cancel, or until this dialog closes, which closes them.
class FertResponse : public appkit::Dialog {
    Q_OBJECT
public:
    FertResponse(QWidget* parent, const InRcd& rec, SPECIES_DESC& species, float siteIndex);
    ~FertResponse() override;

    FertCustResp* editor() const { return editor_; }
    FertCustResp* view() const { return view_; }

    // Messages of the child windows (posted to this dialog).
    static constexpr int kMsgAccepted = 0x4FD;   // custom steps accepted into the working block
    static constexpr int kMsgCancelled = 0x4FC;  // custom editor cancelled
    static constexpr int kMsgViewClosed = 0x4FB;

protected:
    void done(int result) override;

private:
    void ChooseStandard();
    void ChooseOwn();
    void OpenView();
    void OpenEditor();
    void CloseChildren();

    const InRcd& rec_;
    SPECIES_DESC& sp_;
    float si_;
    FertResponseMix work_{};       // the editor's steps
    FertResponseMix viewBlock_{};  // the standard response shown by the view
    QPointer<FertCustResp> view_;
    QPointer<FertCustResp> editor_;
};

// Modeless. Mode 1 edits *block (written on OK, then message 0x4FD to the
// owner; Cancel or the close box send 0x4FC); mode 0 shows the standard
// response (its closing sends 0x4FB). Messages to an owner that has gone
// are dropped.
class FertCustResp : public appkit::Dialog {
    Q_OBJECT
public:
    FertCustResp(FertResponse* owner, int mode, const InRcd& rec, FertResponseMix* block, float siteIndex,
                 const SPECIES_DESC& species);

    appkit::ColumnLists& columns() { return *cols_; }
    // OK without notifying: writes the block from the columns (mode 1).
    void WriteBlock();

private:
    void Fill();
    void UpdateButtons();
    void AddStep();
    void EditStep();
    void DeleteStep();
    void Defaults();
    void Finish(bool ok);

    QPointer<FertResponse> owner_;
    int mode_;
    const InRcd& rec_;
    FertResponseMix* block_;
    float si_;
    const SPECIES_DESC& sp_;
    appkit::ColumnLists* cols_;
    bool finished_ = false;
};

// Modal step form: the age (fixed for an interior step) and the response
// in percent; on IDOK both are written back as typed.
class FertCustRespEdit : public appkit::Dialog {
    Q_OBJECT
public:
    FertCustRespEdit(QWidget* parent, float* age, float* response, char regen, bool fixedAge);

private:
    float* age_;
    float* response_;
    TessSlider* ageSlider_;
    TessSlider* responseSlider_;
};

// Modal. Writes `num_fert` and `fert` on IDOK. The caller's cost and labour
// arrays (f32[5] each) are kept in step with the columns during the dialog
// (moved with them, defaults for new applications); the caller takes them
// over on IDOK when there is at least one application. With no application
// the dialog runs Add at once when shown and closes with IDCANCEL when
// nothing was added.
class FertApplicationDialog : public appkit::Dialog {
    Q_OBJECT
public:
    FertApplicationDialog(QWidget* parent, InRcd& rec, float costs[5], float labour[5]);

    appkit::ColumnLists& columns() { return *cols_; }

private:
    bool Add();
    void Edit();
    void Remove();
    void Sync();

    InRcd& rec_;
    float* costs_;
    float* labour_;
    appkit::ColumnLists* cols_;
};

// Modal form of one application: start age and effectiveness.
class AmountDialog : public appkit::Dialog {
    Q_OBJECT
public:
    AmountDialog(QWidget* parent, const InRcd& rec, float effMin, float effMax, float* effectiveness, float* age,
                 int index);

private:
    float* eff_;
    float* age_;
    float defaultAge_;
    TessSlider* ageSlider_;
    TessSlider* effSlider_;
};

// Modal. Edits values[0..num_fert-1] (cost $/ha or labour PD/ha, shown per
// acre when Metric is 0). A value is written back only when the user
// changed its text, so untouched values keep every digit. The callers pass
// a copy and take it over on IDOK.
class FertCostLabDialog : public appkit::Dialog {
    Q_OBJECT
public:
    FertCostLabDialog(QWidget* parent, CostLabKind kind, const InRcd& rec, float values[5]);

private:
    void ShowSelected();
    void TakeBack();

    CostLabKind kind_;
    const InRcd& rec_;
    float* values_;
    double u_;
    int selected_ = 0;
    TessSlider* slider_;
    // The application's value is the default the button set, not a stored
    // figure, until a value is typed over it (its note says so).
    bool defaulted_[kMaxApplications] = {};
};

}  // namespace treatments
