// The silviculture cost editors of the economics main dialog: SilvDialog
// (11110, bound to its button 128) and the editors it opens, Silv2Dialog
// (11150, planting or PCT cost), TreeImprovementDialog (11160) and
// BrushDialog (11010), with the fertilisation dialog in its costs mode.
// Conventions as in labour_dialogs.h.
#pragma once

#include <vector>

#include "econ_dialogs.h"
#include "labour_ui_model.h"

// Control ids of SilvDialog; each cost button's unit label uses 10000 plus the button's id.
enum : int {
    IdSilvPrep = 4103,
    IdSilvSurvey = 103,
    IdSilvTreeImprovement = 101,
    IdSilvPlanting = 107,
    IdSilvPct = 109,
    IdSilvFert = 131,
    IdSilvBrushCheck = 4109,
    IdSilvBrush = 116,
    IdSilvPruneCheck = 117,
    IdSilvPrune = 115,
    IdSilvOtherName = 130,
    IdSilvOtherCost = 126,
    IdSilvOtherAge = 128,
};

// Main silviculture cost dialog: it edits some amounts itself and opens a sub-editor for each cost
// button, showing each cost as that button's caption.
class SilvDialog : public EconDialog {
    Q_OBJECT
public:
    SilvDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, Document_Output_Tables& rec,
               bool improvedSeed);

private:
    void WriteFields() override;
    bool ReadTexts() override;
    void ReadFields() override;
    void Defaults() override;
    void RefreshButtons();
    void RunEditor(int id);

    EconomicSpecs& es_;
    SiteGeography& geo_;
    Document_Output_Tables& rec_;
    bool improvedSeed_;
    // One ShownValue per amount slider, holding what WriteFields showed so that ReadFields can
    // take it back.
    ShownValue prep_, survey_, other_;
};

// Edits the planting or thinning cost and the source it is worked out from.
class Silv2Dialog : public EconDialog {
    Q_OBJECT
public:
    // mode 0 planting cost, 1 pre-commercial thinning cost.
    Silv2Dialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo, float density, int mode);
    int source() const { return source_; }

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void SliderChanged(int editId) override;
    void SetSource(int s);
    // Index of the User-specified source: 2 for planting, and 3 for thinning, which has the extra
    // non-linear equation.
    int UserSource() const { return mode_ == 0 ? 2 : 3; }

    EconomicSpecs& es_;
    const SiteGeography& geo_;
    float density_;
    int mode_;
    int source_ = 0;
    ShownValue cost_;
};

// Edits the per-tree cost of each flagged species, which is also shown as a cost per area.
class TreeImprovementDialog : public EconDialog {
    Q_OBJECT
public:
    TreeImprovementDialog(QWidget* parent, EconomicSpecs& econ, const InRcd& in, float density);
    int row() const { return row_; }

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void SliderChanged(int editId) override;
    void ShowRow();
    void ShowPerArea();
    void TakeCost();

    EconomicSpecs& es_;
    float density_;
    std::vector<int> rows_;  // the list's species rows
    // Index into es_.ti_species of the species shown.
    int row_ = 0;
    // Per-tree cost of that species, at full precision.
    double cost_ = 0;
    ShownValue costShown_;
};

class BrushDialog : public EconDialog {
    Q_OBJECT
public:
    BrushDialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo, Document_Output_Tables& rec);
    int method() const { return method_; }

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void Enable();

    EconomicSpecs& es_;
    const SiteGeography& geo_;
    // 0 is manual, 1 ground chemical and 2 aerial chemical.
    int method_ = 0;
    // Shown text of each method's cost, indexed like method_.
    ShownValue costs_[3];
};
