// The economics dialogs of wingrova: the main dialog MainDialog (11030
// "Economic Specifications") and the editors it opens, over the stand's
// EconomicSpecs and SiteGeography. Their arithmetic is in econ_ui_model.h.
//
// Conventions every editor here follows (EconDialog does them once):
// - it edits the working copies it is given in place; its opener gave it
//   fresh copies (RunOnCopies) and copies them back only on OK, so Cancel
//   at any level drops that level and everything confirmed below it;
// - OK (1) first moves the focus to OK so that a slider being edited checks
//   its text; while a rejected entry is being reported (TessSliderLockFocus) the
//   dialog stays open; otherwise every field is read, converted to the
//   stored unit and written, and the dialog ends with OK;
// - "Use Defaults" (2888) applies the dialog's defaults to the working copy
//   at once and writes every field again (Cancel still drops them);
// - Help (998, F1 999) opens the dialog's help page;
// - live figures follow accepted slider changes (never while TessSliderLockFocus);
// - values are shown per acre / per cubic foot / in miles when the engine
//   flag Metric is 0 and stored metric.
//
// How a sub-editor plugs into the main dialog: every button of MainDialog
// runs the editor bound in EconSubEditors() under its command id; a button
// whose entry is empty is disabled. An entry receives an EconEditorArgs
// whose econ and geo are already fresh copies (RunOnCopies); it runs its
// dialog modally over args.parent on them and answers 1 (OK) or 2. On OK the
// main dialog copies econ back (geo too for 128, 125, 138, 133 and 102) and
// rewrites that button's summary. RegisterEconomicsWindows() binds the
// editors of this folder; the silviculture (128) and tree-to-truck (125)
// editors are bound by their own layer with one line each, e.g.
//     EconSubEditors().silviculture = [](EconEditorArgs& a) {
//         SilvDialog d(a.parent, a.econ, a.geo, a.rec, a.anyImproved);
//         return d.Execute(); };
// An editor that opens editors of its own uses RunOnCopies the same way.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "akdialog.h"
#include "econ_ui_model.h"

class TessSlider;

// --- sub-editor hooks -------------------------------------------------------------

struct EconEditorArgs {
    QWidget* parent;
    EconomicSpecs& econ;          // a fresh copy of the opener's working copy
    SiteGeography& geo;           // likewise
    Document_Output_Tables& rec;  // the document's record (read only)
    bool anyImproved = false;     // 128: a stand species uses improved seed
    bool hasCt = false;           // 102: the stand has a commercial thinning
};
using EconSubEditor = std::function<int(EconEditorArgs&)>;

struct EconomicsSubEditors {
    EconSubEditor discount;      // 118 EconAssumDialog 11020
    EconSubEditor silviculture;  // 128 SilvDialog 11110
    EconSubEditor treeToTruck;   // 125 TruckDialog 11130
    EconSubEditor haul;          // 138 HaulDialog 11050
    EconSubEditor other;         // 133 MiscDialog 11170
    EconSubEditor road;          // 102 RoadDialog 11090
    EconSubEditor milling;       // 134 MillingDialog 11080
    EconSubEditor prices;        // 116 ProductPriceDialog 11100
    EconSubEditor finance;       // 103 FinanceDialog 11040
};
EconomicsSubEditors& EconSubEditors();

// A volume unit in one cell: the static `id` ("/m" or "/ft") with the raised
// "3" of the exponent close beside it (static `cubeId` when not 0; empty
// when not cubed), after the static `figureId` when not 0.
class QLabel;
QLabel* AddVolumeUnit(appkit::Dialog& d, int id, const std::string& stem, appkit::Cell at, int figureId = 0,
                      int cubeId = 0, bool cubed = true);

// --- the base of the editors ---------------------------------------------------------

class EconDialog : public appkit::Dialog {
    Q_OBJECT
public:
    EconDialog(QWidget* parent, int resourceId, const std::string& caption, int helpContext);
    ~EconDialog() override;

    const EconUnits& units() const { return u_; }
    // The slider of an edit id (null when none).
    TessSlider* slider(int editId) const;
    double sliderValue(int editId) const;  // its text parsed as a number
    // True when each of these sliders that is shown and enabled holds a text
    // it accepts: a figure computed from them is shown only then.
    bool slidersTaken(std::initializer_list<int> editIds) const;
    // These sliders hold money or numbers of trees: they read thousands
    // marks and "$" ("1,500").
    void ReadAmounts(std::initializer_list<int> editIds);
    void setSliderText(int editId, const std::string& text);
    // Writes the text for a value it stands for (TessSlider::SetText): the
    // slider's value is that value, at every bit, while the text is left.
    // Written by Use Defaults, the value is a default, not a stored figure,
    // and a note beside the box calls it so (TessSlider::ShowWorked).
    void setSliderText(int editId, const std::string& text, double stands);
    // Writes a stored value through the field that remembers it (a
    // ShownValue: Show(stored, divisor, format) answers the text), the box
    // standing for stored / divisor: a value it cannot take as typed is
    // noted beside it.
    template <class Shown>
    void showStored(int editId, Shown& field, double stored, double divisor, const char* format) {
        const std::string text = field.Show(stored, divisor, format);
        setSliderText(editId, text, stored / divisor);
    }
    // The slider still holds the text written for it (or there is none).
    bool sliderUntouched(int editId) const;
    // Takes a slider's value back into a stored field: the field keeps
    // every bit while the slider still holds the text written for it
    // (TessSlider::Untouched), else it is the typed value times `factor`.
    void takeSlider(int editId, float& field, double factor = 1.0) const;

protected:
    // One row of a form: label, edit, scroll bar, unit label.
    TessSlider* AddSlider(int editId, int scrollId, const std::string& label, int unitId, const std::string& unit,
                          bool isInt, double min, double max, double step, unsigned decimals, appkit::Cell at,
                          int labelId = -1);
    // A slider over an edit and a scroll bar already made.
    TessSlider* BindSlider(int editId, int scrollId, bool isInt, double min, double max, double step,
                           unsigned decimals);
    virtual void WriteFields() = 0;
    // The typed texts, read before any field: false (after the box with its
    // reason) when one is refused, and then nothing is stored.
    virtual bool ReadTexts() { return true; }
    virtual void ReadFields() = 0;
    // The description of edit `id` into other_treat_name: ReadTexts of the
    // forms that edit it.
    bool ReadOtherTreatmentName(int id, EconomicSpecs& es);
    virtual void Defaults() {}
    // A slider's text changed: accepted, or left as a text the slider does
    // not take (TessSlider::unread). Not called while TessSliderLockFocus is
    // set.
    virtual void SliderChanged(int /*editId*/) {}

    EconUnits u_;

private:
    std::vector<std::unique_ptr<TessSlider>> sliders_;
    bool writingDefaults_ = false;  // Use Defaults is writing the fields
};

// --- main dialog (11030) ----------------------------------------------------------------

enum : int {
    IdEconDiscount = 118,
    IdEconSilv = 128,
    IdEconTruck = 125,
    IdEconHaul = 138,
    IdEconOther = 133,
    IdEconRoad = 102,
    IdEconMilling = 134,
    IdEconPrices = 116,
    IdEconFinance = 103,
    IdEconFinancial = 108,
    IdEconEconomic = 109,
    IdEconSensitivity = 137,
    IdEconSpecs = 110,
    IdEconSummaries = 104,
};

class MainDialog : public appkit::Dialog {
    Q_OBJECT
public:
    // econ, geo: the opener's copies, edited in place; mandatory: no Cancel.
    MainDialog(QWidget* parent, EconomicSpecs* econ, SiteGeography* geo, bool mandatory, Document_Output_Tables* rec);

    void WriteSummaries();

private:
    void RunEditor(int id);
    void Refresh(int id);
    void EnableButtons();

    EconomicSpecs* es_;
    SiteGeography* geo_;
    bool mandatory_;
    Document_Output_Tables* rec_;
    EconUnits u_;
};

// --- prices (11100, 11070, 11060) -----------------------------------------------------------

// LumberPriceDialog / LumberPriceIncreaseDialog (11070) and LogPriceDialog /
// LogPriceIncreaseDialog (11060): one species row at a time.
class PriceEditorDialog : public EconDialog {
    Q_OBJECT
public:
    PriceEditorDialog(QWidget* parent, EconomicSpecs& copy, const InRcd& in, PriceTable table);
    ~PriceEditorDialog() override;
    PriceEditorModel& model() { return *model_; }
    int editId(int k) const;
    int speciesCombo() const { return 1001; }

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    // The boxes' texts, empty for those the user has not edited.
    std::vector<std::string> Texts() const;

    std::unique_ptr<PriceEditorModel> model_;
};

class ProductPriceDialog : public EconDialog {
    Q_OBJECT
public:
    ProductPriceDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, const InRcd& in);

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;

    EconomicSpecs& es_;
    SiteGeography& geo_;
    const InRcd& in_;
    bool lumber_;
};

// --- discount and finance (11020, 11040) -----------------------------------------------------

class EconAssumDialog : public EconDialog {
    Q_OBJECT
public:
    EconAssumDialog(QWidget* parent, EconomicSpecs& econ, Document_Output_Tables& rec);

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void EnableFields();

    EconomicSpecs& es_;
    Document_Output_Tables& rec_;
};

class FinanceDialog : public EconDialog {
    Q_OBJECT
public:
    FinanceDialog(QWidget* parent, EconomicSpecs& econ);

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;

    EconomicSpecs& es_;
};

// --- haul, road, other (11050, 11090, 11170) ------------------------------------------------------

class HaulDialog : public EconDialog {
    Q_OBJECT
public:
    HaulDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo);
    const HaulState& state() const { return s_; }

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void SliderChanged(int editId) override;
    void ShowMethod();
    // The cost box of the method shown: written from, and taken back into,
    // the method's stored cost (kept while the box is left as written).
    void ShowCost();
    void TakeCost();
    void UpdateFigure();
    double Figure() const;

    EconomicSpecs& es_;
    SiteGeography& geo_;
    HaulState s_;
};

class RoadDialog : public EconDialog {
    Q_OBJECT
public:
    RoadDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, bool hasCt);

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;

    EconomicSpecs& es_;
    SiteGeography& geo_;
    bool hasCt_;
};

class MiscDialog : public EconDialog {
    Q_OBJECT
public:
    MiscDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo);

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;

    EconomicSpecs& es_;
    SiteGeography& geo_;
};

// --- milling (11080) ----------------------------------------------------------------------------

class MillingDialog : public EconDialog {
    Q_OBJECT
public:
    MillingDialog(QWidget* parent, EconomicSpecs& econ, Document_Output_Tables& rec);

private:
    void WriteFields() override;
    void ReadFields() override;
    void Defaults() override;
    void SliderChanged(int editId) override;
    void EnableFields();
    void UpdateTotal();

    EconomicSpecs& es_;
    Document_Output_Tables& rec_;
    int method_ = 0;
    bool additive_ = false;
    std::string shownTotal_;  // the total written with the stored values
};

// Binds MainDialog into Editors().economics, this folder's editors into
// EconSubEditors() and the economics view (kind 5) into the document's
// view makers.
void RegisterEconomicsWindows();
