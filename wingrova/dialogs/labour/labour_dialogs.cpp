// LabourDialog 12040 and its rate dialogs LR_PlantingDialog 12050,
// LR_PCTDialog 12060, LR_BrushingDialog 12070 and LR_OtherDialog 12090.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "aktext.h"
#include "fert_dialogs.h"
#include "labour_dialogs.h"
#include "tessslider.h"

using namespace appkit;

namespace {

// Control ids that belong to this dialog only: the scroll bar paired with each slider's edit
// field, the unit label beside each figure, and the caption labels that AddSlider receives so
// EnableArea and WriteFields can grey out the site-area and commercial-thinning rows as whole
// rows.
enum : int {
    IdJobsSurveyScroll = 118,
    IdJobsSitePrepScroll = 4104,
    IdJobsCtHarvestScroll = 2900,
    IdJobsCtManufacturingScroll = 136,
    IdJobsHarvestScroll = 4120,
    IdJobsManufacturingScroll = 111,
    IdJobsAreaScroll = 108,
    // Unit labels.
    IdJobsSurveyUnit = 12119,
    IdJobsSitePrepUnit = 12103,
    IdJobsPlantingUnit = 12105,
    IdJobsPctUnit = 12104,
    IdJobsFertUnit = 12101,
    IdJobsBrushUnit = 12116,
    IdJobsPruneUnit = 12115,
    IdJobsOtherUnit = 12122,
    IdJobsAreaUnit = 12107,
    IdJobsCtHarvestUnit = 12899,
    IdJobsCtManufacturingUnit = 12134,
    IdJobsHarvestUnit = 14119,
    IdJobsManufacturingUnit = 14104,
    IdJobsCtHarvestLabel = 22899,
    IdJobsCtManufacturingLabel = 22134,
    IdJobsAreaLabel = 22107,
};

// The survey and site-preparation rates always show two decimals. The harvest rates build their
// format from HarvestRateDecimals instead.
constexpr const char* kRate = "%.2f";

// A label, a push button showing a figure and its unit label.
QPushButton* AddFigureButton(Dialog& d, int row, const std::string& label, int id, int unitId,
                             const std::string& unit) {
    // A fixed caption in column 0 gets id -1 because nothing ever addresses it again.
    d.addStatic(-1, label, {row, 0});
    // The button starts empty. RefreshButtons writes the computed figure into it, and the
    // LabourDialog constructor connects its click to RunRateDialog.
    QPushButton* b = d.addButton(id, "", {row, 1, 1, 2});
    b->setMinimumWidth(120);
    d.addStatic(unitId, unit, {row, 3});
    return b;
}

}  // namespace

// Edits the fertilisation costs or labour rates through a five-slot buffer. The first
// FertApplicationCount(in) entries come from silv_costs at SILV_FERT_COST or from labour_rates at
// LABOUR_FERT. They are copied back only when the dialog returns OK, so Cancel leaves es
// untouched. The count must not exceed five, the buffer's size.
int RunFertilisationDialog(QWidget* parent, bool costs, const InRcd& in, EconomicSpecs& es) {
    // Zero-filled, so any slot past the application count reaches the dialog as 0.
    float values[5] = {};
    const int n = FertApplicationCount(in);
    const int first = costs ? SILV_FERT_COST : LABOUR_FERT;
    for (int k = 0; k < n; ++k) values[k] = costs ? es.silv_costs[first + k] : es.labour_rates[first + k];
    treatments::FertCostLabDialog d(parent, costs ? treatments::CostLabKind::Cost : treatments::CostLabKind::Labour, in,
                                    values);
    const int result = d.Execute();
    if (result == IdOk)
        for (int k = 0; k < n; ++k) (costs ? es.silv_costs[first + k] : es.labour_rates[first + k]) = values[k];
    return result;
}

// --- LabourDialog ------------------------------------------------------------------------

LabourDialog::LabourDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, bool noCancel,
                           Document_Output_Tables& rec)
    : EconDialog(parent, 12040, "Jobs", 1225), es_(econ), geo_(geo), noCancel_(noCancel), rec_(rec) {
    // Per-area jobs are shown as PD per display area, and harvest jobs as PY per 1000 display
    // volume units.
    const std::string pd = cfmt("PD/%s", u_.area());
    const std::string py = cfmt("PY/1000%s", u_.volume());
    // The slider limits are stated per hectare and per 1000 m3, then converted by these factors.
    // Rates are divided by the area factor, while the area itself is multiplied by it.
    const double f = u_.areaFactor(), v = u_.volumeFactor();
    // Survey rate: 0 up to 10 per hectare in display units, steps of 0.1, two decimals, row 0.
    AddSlider(IdJobsSurvey, IdJobsSurveyScroll, "Surveys", IdJobsSurveyUnit, pd, false, 0, 10 / f, 0.1, 2, {0, 0});
    AddSlider(IdJobsSitePrep, IdJobsSitePrepScroll, "Site Preparation", IdJobsSitePrepUnit, pd, false, 0, 10 / f, 0.1,
              2, {1, 0});
    // Planting, pre-commercial thinning and fertilisation are derived figures. Each is a button
    // that opens its own dialog rather than a slider.
    AddFigureButton(*this, 2, "Planting", IdJobsPlanting, IdJobsPlantingUnit, pd);
    AddFigureButton(*this, 3, "Pre-Comm. Thinning", IdJobsPct, IdJobsPctUnit, pd);
    AddFigureButton(*this, 4, "Fertilization", IdJobsFert, IdJobsFertUnit, pd);
    // Brushing and pruning have a check box in place of a caption. RefreshButtons enables the
    // figure and unit only while the box is ticked.
    addCheck(IdJobsBrushCheck, "Brush Removal", {5, 0});
    addButton(IdJobsBrush, "", {5, 1, 1, 2})->setMinimumWidth(120);
    addStatic(IdJobsBrushUnit, pd, {5, 3});
    addCheck(IdJobsPruneCheck, "Pruning", {6, 0});
    addButton(IdJobsPrune, "", {6, 1, 1, 2})->setMinimumWidth(120);
    addStatic(IdJobsPruneUnit, pd, {6, 3});
    AddFigureButton(*this, 7, "Other", IdJobsOther, IdJobsOtherUnit, pd);
    // The site area is a whole-number slider from 0 to floor(100 * f) in display units with steps
    // of 1. Its caption id lets EnableArea disable the row as a whole.
    AddSlider(IdJobsArea, IdJobsAreaScroll, "Total Site Area", IdJobsAreaUnit, u_.area(), true, 0, std::floor(100 * f),
              1, 0, {8, 0}, IdJobsAreaLabel);
    // The harvest rates: a tenth per 1000 m3 a step, per 1000 ft3 the
    // step of its decimals' first place.
    const unsigned decimals = HarvestRateDecimals(u_);
    // With 2 decimals the step is 10^(1-2) = 0.1. With 3 decimals it is 0.01, one unit in the
    // first decimal place.
    const double step = std::pow(10.0, 1.0 - decimals);
    AddSlider(IdJobsCtHarvest, IdJobsCtHarvestScroll, "Harvesting Commercial Thinning", IdJobsCtHarvestUnit, py, false,
              0, 5 / v, step, decimals, {9, 0}, IdJobsCtHarvestLabel);
    AddSlider(IdJobsCtManufacturing, IdJobsCtManufacturingScroll, "Manufacturing Commercial Thinning",
              IdJobsCtManufacturingUnit, py, false, 0, 5 / v, step, decimals, {10, 0}, IdJobsCtManufacturingLabel);
    AddSlider(IdJobsHarvest, IdJobsHarvestScroll, "Harvesting", IdJobsHarvestUnit, py, false, 0, 5 / v, step, decimals,
              {11, 0});
    AddSlider(IdJobsManufacturing, IdJobsManufacturingScroll, "Manufacturing", IdJobsManufacturingUnit, py, false, 0,
              5 / v, step, decimals, {12, 0});
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();

    // Each figure button passes its own id, and RunRateDialog uses that id to pick the dialog.
    for (int id : {IdJobsPlanting, IdJobsPct, IdJobsFert, IdJobsBrush, IdJobsPrune, IdJobsOther})
        on(id, Event::Clicked, [this, id] { RunRateDialog(id); });
    // Ticking brushing can change whether the site area is needed (SiteAreaEnabled reads the brush
    // check), so the area row is re-enabled first and the figures recomputed after.
    for (int id : {IdJobsBrushCheck, IdJobsPruneCheck})
        on(id, Event::Clicked, [this] {
            EnableArea();
            RefreshButtons();
        });
    // The area leaving its field or its scroll bar: the PCT and brushing figures follow.
    on(IdJobsArea, Event::KillFocus, [this] {
        if (!TessSliderLockFocus) RefreshButtons();
    });
    on(IdJobsAreaScroll, Event::ScrollEnd, [this] {
        if (!TessSliderLockFocus) RefreshButtons();
    });
    // While noCancel_ is set, neither the Cancel button nor closing the window ends the dialog, so
    // only OK can leave it.
    on(IdCancel, Event::Clicked, [this] {
        if (!noCancel_) EndDialog(IdCancel);
    });
    on(0, Event::Close, [this] {
        if (!noCancel_) EndDialog(IdCancel);
    });
    enable(IdCancel, !noCancel_);
    // Runs last, once every control exists and every handler is connected.
    WriteFields();
}

// Gives the site area in hectares. A disabled area field means the record's total_area is used
// unchanged. Otherwise area_ converts the shown text back, told whether the user touched the
// field.
float LabourDialog::AreaShownHa() const {
    if (!isEnabled(IdJobsArea)) return es_.total_area;
    return area_.Take(slider(IdJobsArea)->GetText(), !slider(IdJobsArea)->Untouched());
}

// Loads every control from es_ and the record, using the area factor for per-area rates and the
// volume factor for harvest rates. EnableArea(true) then puts the stored area back before
// RefreshButtons, because RefreshButtons reads the area field.
void LabourDialog::WriteFields() {
    const double f = u_.areaFactor(), v = u_.volumeFactor();
    showStored(IdJobsSurvey, survey_, es_.lr_survey, f, kRate);
    showStored(IdJobsSitePrep, prep_, es_.lr_site_prep, f, kRate);
    // The doubled percent sign leaves a literal one, so 2 decimals gives the format "%.2f".
    const std::string harvestRate = cfmt("%%.%uf", HarvestRateDecimals(u_));
    showStored(IdJobsHarvest, harvest_, es_.labour_rates[LABOUR_HARVESTING], v, harvestRate.c_str());
    showStored(IdJobsManufacturing, manufacturing_, es_.labour_rates[LABOUR_MANUFACTURING], v, harvestRate.c_str());
    // The two commercial-thinning rows are disabled and blanked when CtRatesEnabled is false.
    // ReadFields then skips them, so the stored rates survive.
    const bool ct = CtRatesEnabled(rec_.input);
    for (int id : std::initializer_list<int>{IdJobsCtHarvest, IdJobsCtHarvestScroll, IdJobsCtHarvestUnit,
                                             IdJobsCtHarvestLabel, IdJobsCtManufacturing, IdJobsCtManufacturingScroll,
                                             IdJobsCtManufacturingUnit, IdJobsCtManufacturingLabel})
        enable(id, ct);
    if (ct) {
        showStored(IdJobsCtHarvest, ctHarvest_, es_.labour_rates[LABOUR_CT], v, harvestRate.c_str());
        showStored(IdJobsCtManufacturing, ctManufacturing_, es_.labour_rates[LABOUR_CT_MANUFACTURING], v,
                   harvestRate.c_str());
    } else {
        setSliderText(IdJobsCtHarvest, "");
        setSliderText(IdJobsCtManufacturing, "");
    }
    setCheck(IdJobsBrushCheck, es_.brush_flag != 0);
    setCheck(IdJobsPruneCheck, es_.prune_flag[0] != 0);
    // Planting, thinning and fertilisation stay disabled unless the stand uses them.
    // RefreshButtons also leaves their text empty in that case.
    enable(IdJobsPlanting, es_.planted != 0);
    enable(IdJobsPlantingUnit, es_.planted != 0);
    enable(IdJobsPct, es_.thinning != 0);
    enable(IdJobsPctUnit, es_.thinning != 0);
    const bool fert = rec_.input.fert_status != 0;
    enable(IdJobsFert, fert);
    enable(IdJobsFertUnit, fert);
    EnableArea(true);
    RefreshButtons();
}

// Enables the area row only when SiteAreaEnabled says the area is needed. The stored area is
// reloaded when refill is set (from WriteFields) or when the row was disabled before. A value
// typed while the row stayed enabled is kept, and a disabled row is blanked.
void LabourDialog::EnableArea(bool refill) {
    const bool on = SiteAreaEnabled(es_, isChecked(IdJobsBrushCheck));
    const bool was = isEnabled(IdJobsArea);
    for (int id : std::initializer_list<int>{IdJobsArea, IdJobsAreaScroll, IdJobsAreaUnit, IdJobsAreaLabel})
        enable(id, on);
    // Enabled again: the record's area, not the one typed before.
    if (on && (refill || !was))
        showStored(IdJobsArea, area_, es_.total_area, 1.0 / u_.areaFactor(), "%.0f");
    else if (!on)
        setSliderText(IdJobsArea, "");
}

// Recomputes every figure button from es_, geo_ and the record, each formatted by RatePerArea.
// Planting uses the establishment density Est. Fertilisation and pruning are sums. Other is the
// stored labour rate as it stands.
void LabourDialog::RefreshButtons() {
    const float area = AreaShownHa();
    // The figures that use the site area show nothing while its text is one
    // OK would refuse.
    const bool areaRead = slidersTaken({IdJobsArea});
    // Planting density comes from the stand's establishment input, not from the site area.
    const float density = rec_.input.Est;
    setText(IdJobsPlanting, es_.planted ? RatePerArea(PlantingJobs(es_, geo_, density), u_) : "");
    // Thinning and brushing depend on the site area, so they show nothing while the area text
    // cannot be taken.
    setText(IdJobsPct, es_.thinning && areaRead ? RatePerArea(PCTJobs(es_, geo_, area), u_) : "");
    setText(IdJobsFert, rec_.input.fert_status ? RatePerArea(FertilisationJobsSum(es_, rec_.input), u_) : "");
    const bool brush = isChecked(IdJobsBrushCheck);
    enable(IdJobsBrush, brush);
    enable(IdJobsBrushUnit, brush);
    setText(IdJobsBrush, brush && areaRead ? RatePerArea(BrushingJobs(rec_, es_, geo_, area), u_) : "");
    const bool prune = isChecked(IdJobsPruneCheck);
    enable(IdJobsPrune, prune);
    enable(IdJobsPruneUnit, prune);
    setText(IdJobsPrune, prune ? RatePerArea(PruningJobsSum(es_), u_) : "");
    setText(IdJobsOther, RatePerArea(es_.labour_rates[LABOUR_OTHER], u_));
}

// Only edits to the site area change a figure. The rate sliders feed no button.
void LabourDialog::SliderChanged(int editId) {
    if (editId == IdJobsArea) RefreshButtons();
}

// Opens the rate dialog behind a figure button, passing it the area as currently shown, which may
// be typed but not yet saved. Fertilisation edits es_ through its own buffer. The others work on
// copies e and g of es_ and geo_, and the figures are refreshed only after OK.
void LabourDialog::RunRateDialog(int id) {
    const float area = AreaShownHa();
    int result = IdCancel;
    if (id == IdJobsFert) {
        result = RunFertilisationDialog(this, false, rec_.input, es_);
    } else {
        // The pruning dialog's geography comes back too; the others' never does.
        result = RunOnCopies(es_, &geo_, id == IdJobsPrune, [&](EconomicSpecs& e, SiteGeography& g) {
            switch (id) {
                case IdJobsPlanting: {
                    LR_PlantingDialog d(this, e, g, rec_.input.Est);
                    return d.Execute();
                }
                case IdJobsPct: {
                    LR_PCTDialog d(this, e, g, area);
                    return d.Execute();
                }
                case IdJobsBrush: {
                    LR_BrushingDialog d(this, e, g, rec_, area);
                    return d.Execute();
                }
                case IdJobsPrune: {
                    PruneMainDialog d(this, e, g);
                    return d.Execute();
                }
                // Reached only by IdJobsOther, the one remaining id among the connected buttons.
                default: {
                    LR_OtherDialog d(this, e, rec_);
                    return d.Execute();
                }
            }
        });
    }
    if (result == IdOk) RefreshButtons();
}

// Resets es_ and geo_ from the record, using the stand's establishment density.
void LabourDialog::Defaults() { SetLabourDefaults(&rec_, &es_, &geo_, rec_.input.Est); }

// Writes the sliders back through their holders, which are given whether each field was touched.
// The commercial-thinning rates and the area are read only while enabled, so hidden rows keep
// their stored values.
void LabourDialog::ReadFields() {
    es_.lr_survey = survey_.Take(slider(IdJobsSurvey)->GetText(), !slider(IdJobsSurvey)->Untouched());
    es_.lr_site_prep = prep_.Take(slider(IdJobsSitePrep)->GetText(), !slider(IdJobsSitePrep)->Untouched());
    es_.labour_rates[LABOUR_HARVESTING] = harvest_.Take(slider(IdJobsHarvest)->GetText(),
                                                        !slider(IdJobsHarvest)->Untouched());
    es_.labour_rates[LABOUR_MANUFACTURING] = manufacturing_.Take(slider(IdJobsManufacturing)->GetText(),
                                                                 !slider(IdJobsManufacturing)->Untouched());
    if (isEnabled(IdJobsCtHarvest)) {
        es_.labour_rates[LABOUR_CT] = ctHarvest_.Take(slider(IdJobsCtHarvest)->GetText(),
                                                      !slider(IdJobsCtHarvest)->Untouched());
        es_.labour_rates[LABOUR_CT_MANUFACTURING] = ctManufacturing_.Take(slider(IdJobsCtManufacturing)->GetText(),
                                                                          !slider(IdJobsCtManufacturing)->Untouched());
    }
    if (isEnabled(IdJobsArea)) es_.total_area = AreaShownHa();
    es_.brush_flag = isChecked(IdJobsBrushCheck) ? 1 : 0;
    es_.prune_flag[0] = isChecked(IdJobsPruneCheck) ? 1 : 0;
}

// --- RateDialog ---------------------------------------------------------------------------

RateDialog::RateDialog(QWidget* parent, int resourceId, const std::string& caption, int helpContext,
                       EconomicSpecs& econ, const SiteGeography& geo)
    : EconDialog(parent, resourceId, caption, helpContext), es_(econ), geo_(geo) {}

// Three radios in group 2 on rows row to row+2. Their index in ids is the source number used by
// source_: 0 and 1 are computed sources, 2 is the user-specified rate.
void RateDialog::AddSources(const std::array<int, 3>& ids, const std::array<const char*, 3>& texts, int row) {
    sourceIds_ = ids;
    for (int s = 0; s < 3; ++s) {
        addRadio(ids[s], texts[s], 2, {row + s, 0, 1, 4});
        on(ids[s], Event::Clicked, [this, s] { SetSource(s); });
    }
}

// The rate slider in PD per display area. max is per hectare and is divided by the area factor,
// with steps of 0.1 and two decimals.
void RateDialog::AddRate(int editId, int scrollId, int unitId, double max, int row) {
    rateId_ = editId;
    rateScrollId_ = scrollId;
    AddSlider(editId, scrollId, "Rate", unitId, cfmt("PD/%s", u_.area()), false, 0, max / u_.areaFactor(), 0.1, 2,
              {row, 0});
}

// Ticks only radio s and lets the rate's scroll bar move only for the user source 2. It then calls
// Refresh so that a computed source shows its figure.
void RateDialog::SetSource(int s) {
    source_ = s;
    for (int i = 0; i < 3; ++i) setCheck(sourceIds_[i], i == s);
    enable(rateScrollId_, s == 2);
    Refresh();
}

// stored is true when the record's own value is loaded, so rate_ remembers it. Computed figures
// pass false and are only displayed.
void RateDialog::ShowRate(double perHa, const char* format, bool stored) {
    // The dialog's own write: no change notice, so it never counts as typing.
    if (stored)
        showStored(rateId_, rate_, perHa, u_.areaFactor(), format);
    else
        setSliderText(rateId_, rate_.Show(perHa, u_.areaFactor(), format));
}

// Converts the rate text back to per-hectare, told whether the user touched the field.
float RateDialog::TakeRate() const { return rate_.Take(slider(rateId_)->GetText(), !slider(rateId_)->Untouched()); }

// Typing in the rate switches the source to user-specified, so a hand-edited figure is saved as
// the user's own rate. ShowRate's writes do not trigger this.
void RateDialog::SliderChanged(int editId) {
    if (editId == rateId_ && source_ != 2) SetSource(2);
}

// --- LR_PlantingDialog ----------------------------------------------------------------------

namespace {
// Planting dialog control ids.
enum : int {
    IdPlantFunction = 107,
    IdPlantAverage = 108,
    IdPlantUser = 110,
    IdPlantRate = 4105,
    IdPlantRateScroll = 4106,
    IdPlantUnit = 14105
};
}

LR_PlantingDialog::LR_PlantingDialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo, float density)
    : RateDialog(parent, 12050, "Planting Jobs", 1228, econ, geo), density_(density) {
    AddSources({IdPlantFunction, IdPlantAverage, IdPlantUser},
               {"Planting Function", "District Average", "User-specified"}, 0);
    AddRate(IdPlantRate, IdPlantRateScroll, IdPlantUnit, 10, 3);
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    WriteFields();
}

// A stored source of 0 or 1 is kept, and any other value becomes 2; a stored 5, for example, opens
// as user-specified. The stored rate is shown for the user source, or when nothing is planted.
void LR_PlantingDialog::WriteFields() {
    const int s = es_.lr_planting_use;
    source_ = (s == 0 || s == 1) ? s : 2;
    if (source_ == 2 || !es_.planted) ShowRate(es_.lr_planting, "%.2f", true);
    SetSource(source_);
}

// With nothing planted the rate cannot be scrolled and keeps the loaded figure. For sources 0 and
// 1 the rate comes from PlantingLabourRate using region, density, slope and source, shown with one
// decimal.
void LR_PlantingDialog::Refresh() {
    if (!es_.planted) {
        enable(rateScrollId_, false);
        return;
    }
    if (source_ != 2)
        ShowRate(PlantingLabourRate(geo_.region, density_, geo_.slope, static_cast<short>(source_), 0.0f), "%.1f",
                 false);
}

void LR_PlantingDialog::Defaults() { SetPlantingLabourDefault(&es_, &geo_, density_); }

// The rate is saved only for planted stands. The source is saved either way.
void LR_PlantingDialog::ReadFields() {
    es_.lr_planting_use = static_cast<int16_t>(source_);
    if (es_.planted) es_.lr_planting = TakeRate();
}

// --- LR_PCTDialog -----------------------------------------------------------------------------

namespace {
enum : int {
    IdPctManual = 110,
    IdPctMechanical = 113,
    IdPctFunction = 4108,
    IdPctAverage = 109,
    IdPctUser = 111,
    IdPctRate = 4112,
    IdPctRateScroll = 4113,
    IdPctUnit = 14112
};
}

LR_PCTDialog::LR_PCTDialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo, float areaHa)
    : RateDialog(parent, 12060, "Pre-Commercial Thinning Jobs", 1229, econ, geo), area_(areaHa) {
    // Manual and mechanical sit in radio group 1, separate from the source radios in group 2.
    addRadio(IdPctManual, "Manual", 1, {0, 0, 1, 2});
    addRadio(IdPctMechanical, "Mechanical", 1, {0, 2, 1, 2});
    AddSources({IdPctFunction, IdPctAverage, IdPctUser}, {"Function", "District Average", "User-specified"}, 1);
    AddRate(IdPctRate, IdPctRateScroll, IdPctUnit, 6, 4);
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    // Switching to mechanical while the function is chosen moves the source to the district
    // average. SetSource already refreshes, so Refresh runs only in the other case.
    for (int id : {IdPctManual, IdPctMechanical})
        on(id, Event::Clicked, [this] {
            // The function is for manual thinning only.
            if (isChecked(IdPctMechanical) && source_ == 0)
                SetSource(1);
            else
                Refresh();
            Enable();
        });
    WriteFields();
}

// lr_pct_type 1 means mechanical, and any other value means manual. A stored function source with
// mechanical thinning opens as the district average (source 1).
void LR_PCTDialog::WriteFields() {
    const bool mechanical = es_.lr_pct_type == 1;
    setCheck(IdPctManual, !mechanical);
    setCheck(IdPctMechanical, mechanical);
    const int s = es_.lr_pct_use;
    source_ = (s == 0 || s == 1) ? s : 2;
    if (mechanical && source_ == 0) source_ = 1;
    if (source_ == 2) ShowRate(es_.lr_pct, "%.2f", true);
    SetSource(source_);
    Enable();
}

// The function radio is usable for manual thinning only.
void LR_PCTDialog::Enable() { enable(IdPctFunction, !isChecked(IdPctMechanical)); }

// A user-specified rate is left as typed. Otherwise PCTLabourRate computes it from the site area
// passed in, the thinning target and the type.
void LR_PCTDialog::Refresh() {
    if (TessSliderLockFocus || source_ == 2) return;
    const short type = isChecked(IdPctMechanical) ? 1 : 0;
    ShowRate(PCTLabourRate(geo_.region, area_, geo_.slope, es_.thin_to, es_.labour_rates[LABOUR_PCT_INPUT], type,
                           static_cast<short>(source_), 0.0f),
             "%.2f", false);
}

void LR_PCTDialog::Defaults() { SetPCTLabourDefault(&es_, &geo_); }

// The shown rate is saved whatever the source, so a computed figure is stored as well.
void LR_PCTDialog::ReadFields() {
    es_.lr_pct_type = isChecked(IdPctMechanical) ? 1 : 0;
    es_.lr_pct_use = static_cast<int16_t>(source_);
    es_.lr_pct = TakeRate();
}

// --- LR_BrushingDialog -----------------------------------------------------------------------

namespace {
// Brushing dialog control ids.
enum : int {
    IdBrushManual = 4114,
    IdBrushChemical = 4118,
    IdBrushList = 2889,
    IdBrushListLabel = 2890,
    IdBrushFunction = 2891,
    IdBrushAverage = 2892,
    IdBrushUser = 2897,
    IdBrushAge = 4110,
    IdBrushAgeScroll = 4111,
    IdBrushAgeLabel = 3117,
    IdBrushRate = 4112,
    IdBrushRateScroll = 4113,
    IdBrushUnit = 133
};
}

LR_BrushingDialog::LR_BrushingDialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo,
                                     Document_Output_Tables& rec, float areaHa)
    : RateDialog(parent, 12070, "Brushing Jobs", 1231, econ, geo), rec_(rec), area_(areaHa) {
    addRadio(IdBrushManual, "Manual", 1, {0, 0, 1, 2});
    addRadio(IdBrushChemical, "Chemical", 1, {0, 2, 1, 2});
    addStatic(IdBrushListLabel, "Chemical Method", {1, 0});
    QListWidget* list = addList(IdBrushList, false, {1, 1, 1, 3});
    // Three chemical methods, named by ChemicalBrushingName. The list is sized to show all three
    // rows plus its frame.
    for (int m = 0; m < 3; ++m) addString(IdBrushList, ChemicalBrushingName(m));
    list->setMaximumHeight(list->sizeHintForRow(0) * 3 + 2 * list->frameWidth() + 4);
    AddSources({IdBrushFunction, IdBrushAverage, IdBrushUser},
               {"Brushing Function", "District Average", "User-specified"}, 2);
    // Age slider in whole years from 0 to BrushAgeLimit(rec). Its caption names planting or
    // germination age depending on whether the stand is planted.
    AddSlider(IdBrushAge, IdBrushAgeScroll,
              rec.input.econ.planted ? "Brush removal at planting age" : "Brush removal at germination age", -1, "yrs",
              true, 0, BrushAgeLimit(rec), 1, 0, {5, 0}, IdBrushAgeLabel);
    AddRate(IdBrushRate, IdBrushRateScroll, IdBrushUnit, 10, 6);
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    for (int id : {IdBrushManual, IdBrushChemical})
        on(id, Event::Clicked, [this] {
            // The function is for manual brushing only.
            if (isChecked(IdBrushChemical) && source_ == 0)
                SetSource(1);
            else
                Refresh();
            Enable();
        });
    // Choosing another chemical method recomputes a computed rate.
    on(IdBrushList, Event::SelChange, [this] { Refresh(); });
    WriteFields();
}

// The age is loaded first because Refresh, reached through SetSource, reads it. A chemical-method
// index outside 0 to 2 selects the first entry.
void LR_BrushingDialog::WriteFields() {
    setSliderText(IdBrushAge, cfmt("%.0f", static_cast<double>(es_.brush_age)), es_.brush_age);
    const bool chemical = es_.brush_method != 0;
    setCheck(IdBrushManual, !chemical);
    setCheck(IdBrushChemical, chemical);
    const int c = es_.lr_chemical_method;
    setSelIndex(IdBrushList, (c >= 0 && c <= 2) ? c : 0);
    const int s = es_.lr_brush_use;
    source_ = (s == 0 || s == 1) ? s : 2;
    if (chemical && source_ == 0) source_ = 1;
    if (source_ == 2) ShowRate(es_.lr_brushing, "%.2f", true);
    SetSource(source_);
    Enable();
}

// The method list matters only for chemical brushing from the district average, so it is enabled
// in that case alone.
void LR_BrushingDialog::Enable() {
    const bool chemical = isChecked(IdBrushChemical);
    enable(IdBrushFunction, !chemical);
    const bool list = chemical && source_ == 1;
    enable(IdBrushList, list);
    enable(IdBrushListLabel, list);
}

// Enable runs before the source test because SetSource calls here after changing source_. No
// selection (-1) counts as method 0.
void LR_BrushingDialog::Refresh() {
    if (TessSliderLockFocus) return;
    Enable();
    if (source_ == 2) return;
    const bool chemical = isChecked(IdBrushChemical);
    const int row = selIndex(IdBrushList) < 0 ? 0 : selIndex(IdBrushList);
    ShowRate(BrushingLabourRate(&rec_, geo_.region, chemical ? 1 : 0, area_, geo_.slope,
                                static_cast<float>(sliderValue(IdBrushAge)), static_cast<short>(row),
                                static_cast<short>(source_), 0.0f),
             "%.2f", false);
}

void LR_BrushingDialog::Defaults() { SetBrushingLabourDefault(&rec_, &es_, &geo_); }

// brush_method combines the manual/chemical choice with the list row through BrushMethodOfJobs.
// The row is saved as the chemical method even for manual brushing.
void LR_BrushingDialog::ReadFields() {
    const int row = selIndex(IdBrushList) < 0 ? 0 : selIndex(IdBrushList);
    es_.brush_method = static_cast<int16_t>(BrushMethodOfJobs(isChecked(IdBrushChemical), row));
    es_.lr_brush_use = static_cast<int16_t>(source_);
    es_.lr_chemical_method = static_cast<int16_t>(row);
    takeSlider(IdBrushAge, es_.brush_age);
    es_.lr_brushing = TakeRate();
}

// --- LR_OtherDialog ---------------------------------------------------------------------------

namespace {
// Other-jobs dialog control ids.
enum : int { IdOtherName = 102, IdOtherRate = 122, IdOtherRateScroll = 123, IdOtherAge = 103, IdOtherAgeScroll = 101 };
}

LR_OtherDialog::LR_OtherDialog(QWidget* parent, EconomicSpecs& econ, Document_Output_Tables& /*rec*/)
    : EconDialog(parent, 12090, "Other Jobs", 30762), es_(econ) {
    addStatic(-1, "Description", {0, 0});
    addEdit(IdOtherName, {0, 1, 1, 3});
    holdWholeText(IdOtherName);  // its limit counted at OK, in characters
    // Jobs from 0 to 10 per hectare in display units. The age runs from 0 to 300 years in whole
    // years.
    AddSlider(IdOtherRate, IdOtherRateScroll, "Jobs", 12122, cfmt("PD/%s", u_.area()), false, 0, 10 / u_.areaFactor(),
              0.1, 2, {1, 0});
    AddSlider(IdOtherAge, IdOtherAgeScroll, "at age", 12103, "yrs", true, 0, 300, 1, 0, {2, 0});
    addOkCancelHelp();
    WriteFields();
}

void LR_OtherDialog::WriteFields() {
    // The stored name is converted from Windows-1252 to UTF-8 for the edit field.
    setText(IdOtherName, cp1252ToUtf8(OtherTreatmentName(es_)));
    showStored(IdOtherRate, rate_, es_.labour_rates[LABOUR_OTHER], u_.areaFactor(), "%.2f");
    setSliderText(IdOtherAge, cfmt("%.0f", static_cast<double>(es_.other_treat_age)), es_.other_treat_age);
}

// The name is read apart from ReadFields. The result is whether ReadOtherTreatmentName accepted
// it.
bool LR_OtherDialog::ReadTexts() { return ReadOtherTreatmentName(IdOtherName, es_); }

// Rate and age go back to es_. The rate holder is told whether its field was touched.
void LR_OtherDialog::ReadFields() {
    es_.labour_rates[LABOUR_OTHER] = rate_.Take(slider(IdOtherRate)->GetText(), !slider(IdOtherRate)->Untouched());
    takeSlider(IdOtherAge, es_.other_treat_age);
}
