// The jobs (labour) dialogs of wingrova and the cost editors the economics
// main dialog opens for silviculture and tree-to-truck costs:
// - LabourDialog (12040 "Jobs") with LR_PlantingDialog (12050),
//   LR_PCTDialog (12060), LR_BrushingDialog (12070), LR_OtherDialog (12090),
//   the pruning dialogs PruneMainDialog (13040) / PruneLRDialog (13060) and
//   the fertilisation dialog in its jobs mode;
// - SilvDialog (11110) with Silv2Dialog (11150), TreeImprovementDialog
//   (11160), BrushDialog (11010) and the fertilisation dialog in its costs
//   mode;
// - TruckDialog (11130) with T2T_CTDialog (11140).
//
// Each edits the working copies it is given in place and follows the
// conventions of EconDialog (econ_dialogs.h): its opener hands it fresh
// copies and copies them back only on its OK, so Cancel at any level
// leaves everything above untouched. Their arithmetic is in
// labour_ui_model.h. RegisterLabourWindows() binds LabourDialog into
// Editors().labour and SilvDialog / TruckDialog into the economics main
// dialog's hooks; call it after RegisterEconomicsWindows().
#pragma once

#include <array>
#include <string>

#include "econ_dialogs.h"
#include "labour_ui_model.h"

// Runs the fertilisation dialog in its costs mode (silv_costs[15..]) or
// jobs mode (labour_rates[10..]) over the stand's applications; OK writes
// the figures back into es.
int RunFertilisationDialog(QWidget* parent, bool costs, const InRcd& in, EconomicSpecs& es);

// --- the jobs dialog and its rate dialogs -------------------------------------------------

enum : int {
    IdJobsSurvey = 119,
    IdJobsSitePrep = 4103,
    IdJobsPlanting = 105,
    IdJobsPct = 103,
    IdJobsFert = 101,
    IdJobsBrushCheck = 4109,
    IdJobsBrush = 116,
    IdJobsPruneCheck = 117,
    IdJobsPrune = 115,
    IdJobsCtHarvest = 2899,
    IdJobsCtManufacturing = 134,
    IdJobsHarvest = 4119,
    IdJobsManufacturing = 104,
    IdJobsOther = 122,
    IdJobsArea = 107,
};

class LabourDialog : public EconDialog {
    Q_OBJECT
public:
    // noCancel: Cancel disabled and the close box ignored.
    LabourDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, bool noCancel, Document_Output_Tables& rec);

    // The site area (ha) the buttons use: the field while it is enabled.
    float AreaShownHa() const;

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void SliderChanged(int editId) override;
    void EnableArea(bool refill = false);
    void RefreshButtons();
    void RunRateDialog(int id);

    EconomicSpecs& es_;
    SiteGeography& geo_;
    bool noCancel_;
    Document_Output_Tables& rec_;
    ShownValue survey_, prep_, harvest_, manufacturing_, ctHarvest_, ctManufacturing_, area_;
};

// The shared pattern of the three rate dialogs: source radios, a rate field
// whose scroll bar works only for the user's own figure, computed rates
// written by the dialog itself, typing switching to "User-specified".
class RateDialog : public EconDialog {
    Q_OBJECT
public:
    RateDialog(QWidget* parent, int resourceId, const std::string& caption, int helpContext, EconomicSpecs& econ,
               const SiteGeography& geo);
    int source() const { return source_; }

protected:
    void AddSources(const std::array<int, 3>& ids, const std::array<const char*, 3>& texts, int row);
    void AddRate(int editId, int scrollId, int unitId, double max, int row);
    void SetSource(int s);  // checks the radio, refreshes
    // `stored`: the record's own rate (noted when it cannot be typed), else
    // the chosen source's rate, worked out.
    void ShowRate(double perHa, const char* format, bool stored);
    float TakeRate() const;
    virtual void Refresh() = 0;  // computes for sources 0 and 1
    void SliderChanged(int editId) override;

    EconomicSpecs& es_;
    const SiteGeography& geo_;
    int source_ = 1;
    std::array<int, 3> sourceIds_{};
    int rateId_ = 0, rateScrollId_ = 0;
    ShownValue rate_;
};

class LR_PlantingDialog : public RateDialog {
    Q_OBJECT
public:
    LR_PlantingDialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo, float density);

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void Refresh() override;
    float density_;
};

class LR_PCTDialog : public RateDialog {
    Q_OBJECT
public:
    LR_PCTDialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo, float areaHa);

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void Refresh() override;
    void Enable();
    float area_;
};

class LR_BrushingDialog : public RateDialog {
    Q_OBJECT
public:
    LR_BrushingDialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo, Document_Output_Tables& rec,
                      float areaHa);

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void Refresh() override;
    void Enable();
    Document_Output_Tables& rec_;
    float area_;
};

class LR_OtherDialog : public EconDialog {
    Q_OBJECT
public:
    LR_OtherDialog(QWidget* parent, EconomicSpecs& econ, Document_Output_Tables& rec);

private:
    void WriteFields() override;
    bool ReadTexts() override;
    void ReadFields() override;
    EconomicSpecs& es_;
    ShownValue rate_;
};

// --- pruning ------------------------------------------------------------------------------------

class PruneMainDialog : public EconDialog {
    Q_OBJECT
public:
    PruneMainDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo);
    bool liftOn(int k) const { return lift_[k]; }

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void Update();

    EconomicSpecs& es_;
    SiteGeography& geo_;
    bool lift_[3] = {true, false, false};
};

class PruneLRDialog : public EconDialog {
    Q_OBJECT
public:
    PruneLRDialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo, int k);
    int source() const { return source_; }

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void SliderChanged(int editId) override;
    void Update();
    void Compute();

    EconomicSpecs& es_;
    const SiteGeography& geo_;
    int k_;
    int source_ = 1;
    ShownValue trees_, total_;
};

// Binds the jobs dialog into Editors().labour and the silviculture and
// tree-to-truck editors into EconSubEditors() (the ones that exist).
void RegisterLabourWindows();
