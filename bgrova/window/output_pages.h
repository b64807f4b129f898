// The output pages of the settings wizard that follow the format page for
// the Custom format, and the two curve-mapping pages that end it:
//
//  - ReportSettingsDialog (10190 "Table Specifications"): the table range
//    of a Custom run (bgrova's own; wingrova's dialog of that name is
//    another class in another program);
//  - OutputHeaderDialog (5006 "Format Custom Table"): the layout of the
//    custom table and the stand and species information printed with it;
//  - SIConversionDialog / GROVAConversionDialog (both on dialog 5008): the
//    site-index and volume curve species of the document's mapping list.
//
// The mapping pages edit a copy of the document's list and write it into
// the document's list when left with Back, Next or Finish; the wizard
// puts the list back when it is cancelled. Any Add, Delete or Reset marks
// the working settings changed since the last run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "conv_list.h"
#include "wizard.h"
#include "wizard_pages.h"

struct Document_Output_Tables;
class TessSlider;
#include "vexlor.h"

class ReportSettingsDialog : public BGrovaDialog {
    Q_OBJECT
public:
    enum : int {
        IdFrom = 2878,
        IdFromScroll = 2826,
        IdTo = 2879,
        IdToScroll = 2827,
        IdStep = 2880,
        IdStepScroll = 2828,
        IdByAge = 2848,
        IdByHeight = 2847,
        IdUnitFrom = 106,
        IdUnitTo = 107,
        IdUnitStep = 108,
    };
    // Sets the stand record's species count to 2 and its report type to 1
    // (by age) at once: tables of bgrova always run by age.
    ReportSettingsDialog(QWidget* parent, Document_Output_Tables* record, BatchRcd* settings);
    ~ReportSettingsDialog() override;
    bool CheckAndStore(bool finishing) override;

private:
    void Relabel();
    Document_Output_Tables* record_;
    std::unique_ptr<TessSlider> from_, to_, step_;
};

class OutputHeaderDialog : public BGrovaDialog {
    Q_OBJECT
public:
    OutputHeaderDialog(QWidget* parent, BatchRcd* settings);
    bool CheckAndStore(bool finishing) override;

private:
    void ApplyRules();
};

// The two mapping pages' common part.
class ConversionDialog : public BGrovaDialog {
    Q_OBJECT
public:
    enum : int {
        IdCode = 101,
        IdCoastal = 116,
        IdInterior = 117,
        IdBoth = 103,
        IdSpecies = 4128,
        IdCurve = 105,
        IdNotes = 104,
        IdAdd = 106,
        IdList = 2139,
        IdReset = 109,
        IdDelete = 107,
        IdNewGroup = 17772,
        IdCurrentGroup = 17773,
        IdUsesLabel = 17771,
        IdListUsesLabel = 17770,
    };
    bool CheckAndStore(bool finishing) override;
    const ConvList& Working() const { return list_; }

protected:
    // kind: CONV_KIND_SI or CONV_KIND_VOLUME.
    ConversionDialog(QWidget* parent, TBGrovaDocument& doc, BatchRcd* settings, int kind);
    void Refill();
    char Region() const;
    const Vexlor_Engine& Engine() const { return *engine_; }
    // The species of a mapping's kind for this page; the target of the selected combo item.
    virtual void FillCombo() = 0;
    virtual bool SelectedTarget(std::string& code, int& species) const = 0;
    virtual void AfterRefill() {}

    TBGrovaDocument& doc_;
    int kind_;
    ConvList list_;
    int comboIndex_ = 0;
    int line1_ = 0, line2_ = 0;

private:
    void Add();
    void Delete();
    void Reset();
    std::string SpeciesCode(int species) const;
    std::string SpeciesName(int species) const;
    const Vexlor_Engine* engine_ = nullptr;
    std::unique_ptr<Vexlor_Engine> ownEngine_;
};

class SIConversionDialog : public ConversionDialog {
    Q_OBJECT
public:
    SIConversionDialog(QWidget* parent, TBGrovaDocument& doc, BatchRcd* settings, bool backEnabled);

protected:
    void FillCombo() override;
    bool SelectedTarget(std::string& code, int& species) const override;
    void AfterRefill() override { ShowCurve(); }

private:
    std::string ComboCode() const;
    void ShowCurve();
    std::vector<int> comboSpecies_;
};

class GROVAConversionDialog : public ConversionDialog {
    Q_OBJECT
public:
    GROVAConversionDialog(QWidget* parent, TBGrovaDocument& doc, BatchRcd* settings);

protected:
    void FillCombo() override;
    bool SelectedTarget(std::string& code, int& species) const override;

private:
    std::vector<int> comboEntries_;  // kVolumeSpecies index of each item
};
