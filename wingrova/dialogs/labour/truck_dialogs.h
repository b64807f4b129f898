// The tree-to-truck cost editors of the economics main dialog: TruckDialog
// (11130 "Tree-to-Truck Costs", bound to its button 125) and the
// commercial-thinning adjustment it opens, T2T_CTDialog (11140).
// Conventions as in labour_dialogs.h: each edits the working copies it is
// given in place; its opener hands it fresh copies and copies them back
// only on OK. TruckDialog keeps the coefficient edits of the shown harvest
// system in its fields until OK or until the adjustment is opened; it never
// writes the working copy on a change of system. T2T_CTDialog writes its
// working copy only on OK (the additive total is computed on a copy).
#pragma once

#include "econ_dialogs.h"
#include "labour_ui_model.h"

enum : int {
    IdTruckSystem = 2103,
    IdTruckIntercept = 108,
    IdTruckSlope = 102,
    IdTruckVolume = 123,
    IdTruckFourth = 131,
    IdTruckFifth = 105,
    IdTruckDistanceTerm = 113,
    IdTruckDistance = 3113,
    IdTruckSample = 107,
    IdTruckSampleUnit = 1118,
    IdTruckSampleAge = 3124,
    IdTruckCtLabel = 106,
    IdTruckCt = 109,
    IdTruckFourthSign = 133,
    IdTruckFourthLabel = 132,
    IdTruckFifthSign = 3106,
    IdTruckFifthLabel = 4102,
    IdTruckExponent = 122,
    IdTruckDistanceUnit = 13107,
};

class TruckDialog : public EconDialog {
    Q_OBJECT
public:
    TruckDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, Document_Output_Tables& rec);
    int method() const { return method_; }

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void SliderChanged(int editId) override;
    void ShowMethod(int m);
    void Shown(double shown[6]) const;
    void UpdateSample();
    void RunAdjustment();

    EconomicSpecs& es_;
    SiteGeography& geo_;
    Document_Output_Tables& rec_;
    bool hasCt_;
    int method_ = 0;
    ShownValue distance_;
};

enum : int {
    IdT2tAdditive = 101,
    IdT2tMultiplier = 102,
    IdT2tRow1 = 104,
    IdT2tRow2 = 106,
    IdT2tRow3 = 108,
    IdT2tTotal = 113,
};

class T2T_CTDialog : public EconDialog {
    Q_OBJECT
public:
    T2T_CTDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, Document_Output_Tables& rec);
    int mode() const { return mode_; }

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void SliderChanged(int editId) override;
    void EnterMode(int mode);
    void Recompute();

    EconomicSpecs& es_;
    SiteGeography& geo_;
    Document_Output_Tables& rec_;
    int mode_ = -1;
    float ctCost_ = 0.0f;  // C, taken when the multiplier mode is entered ($/m3)
};
