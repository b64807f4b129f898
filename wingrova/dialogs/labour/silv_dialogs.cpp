// SilvDialog 11110, Silv2Dialog 11150, TreeImprovementDialog 11160 and
// BrushDialog 11010.
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "aktext.h"
#include "labour_dialogs.h"
#include "silv_dialogs.h"
#include "tessslider.h"

using namespace appkit;

namespace {

// Help id passed by both SilvDialog and Silv2Dialog.
constexpr int kSilvHelp = 30521;

// Turns a per-hectare amount into the shown area unit by dividing by the area factor, then prints
// it with no decimals; for example 500 with a factor of 2 gives "250".
std::string Dollars(double perHa, EconUnits u) { return cfmt("%.0f", perHa / u.areaFactor()); }

// Identity is a fixed-width field that may lack a terminating null, so strnlen bounds the read;
// trailing blanks are cut, so "Fir   " becomes "Fir", and an all-blank identity falls back to the
// species code.
std::string SpeciesName(const SPECIES_DESC& sp) {
    std::string name(sp.Identity, strnlen(sp.Identity, sizeof(sp.Identity)));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) name.assign(sp.code, strnlen(sp.code, sizeof(sp.code)));
    return name;
}

}  // namespace

// --- SilvDialog ------------------------------------------------------------------------------

SilvDialog::SilvDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, Document_Output_Tables& rec,
                       bool improvedSeed)
    : EconDialog(parent, 11110, "Silviculture Costs", kSilvHelp),
      es_(econ),
      geo_(geo),
      rec_(rec),
      improvedSeed_(improvedSeed) {
    // Every amount in this dialog is per area, so one "/unit" suffix serves all rows.
    const std::string unit = cfmt("/%s", u_.area());
    // The top of the range is 4000 per hectare converted to the shown unit and floored to a whole
    // number.
    AddSlider(IdSilvPrep, 4104, "Site Preparation ($)", 14103, unit, true, 0, std::floor(4000 / u_.areaFactor()), 1, 0,
              {0, 0});
    AddSlider(IdSilvSurvey, 104, "Surveys ($)", 10103, unit, false, 0, 50 / u_.areaFactor(), 1, 0, {1, 0});
    // The four editor rows share one layout: a label, a button spanning two columns whose caption
    // is the cost, and a unit label whose id is 10000 plus the button's, so WriteFields can enable
    // the pair together.
    const struct {
        int id;
        const char* label;
        int row;
    } buttons[] = {{IdSilvTreeImprovement, "Tree Improvement ($)", 2},
                   {IdSilvPlanting, "Planting ($)", 3},
                   {IdSilvPct, "Pre-Commercial Thinning ($)", 4},
                   {IdSilvFert, "Fertilization ($)", 5}};
    for (const auto& b : buttons) {
        addStatic(-1, b.label, {b.row, 0});
        addButton(b.id, "", {b.row, 1, 1, 2})->setMinimumWidth(120);
        addStatic(10000 + b.id, unit, {b.row, 3});
        // The id is captured by value because b only lives for this pass of the loop.
        on(b.id, Event::Clicked, [this, id = b.id] { RunEditor(id); });
    }
    // The brush row has a check box instead of a plain label; its click handler below re-enables
    // the button and rewrites its caption.
    addCheck(IdSilvBrushCheck, " Brush Removal", {6, 0});
    addButton(IdSilvBrush, "", {6, 1, 1, 2})->setMinimumWidth(120);
    addStatic(10000 + IdSilvBrush, unit, {6, 3});
    on(IdSilvBrush, Event::Clicked, [this] { RunEditor(IdSilvBrush); });
    // The pruning controls are built, but WriteFields always clears and disables them.
    addCheck(IdSilvPruneCheck, " Pruning", {7, 0});
    addButton(IdSilvPrune, "", {7, 1, 1, 2})->setMinimumWidth(120);
    addStatic(-1, "Commercial Thinning", {8, 0});
    addStatic(-1, "See Tree-to-Truck Costs", {8, 1, 1, 3});
    // Grid positions that end in the group place the description, cost and age inside this box.
    QGroupBox* other = addGroup(-1, "Other Treatment Costs", {9, 0, 1, 4});
    addStatic(-1, "Description", {0, 0, 1, 1, other});
    addEdit(IdSilvOtherName, {0, 1, 1, 3, other});
    holdWholeText(IdSilvOtherName);  // its limit counted at OK, in characters
    AddSlider(IdSilvOtherCost, 127, "Cost ($)", 10126, unit, false, 0, 10000 / u_.areaFactor(), 1, 0,
              {1, 0, 1, 1, other});
    // The age slider's range, 0 to 300, is in years.
    AddSlider(IdSilvOtherAge, 129, "at age", 10128, "yrs", true, 0, 300, 1, 0, {2, 0, 1, 1, other});
    ReadAmounts({IdSilvPrep, IdSilvSurvey, IdSilvOtherCost});
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    on(IdSilvBrushCheck, Event::Clicked, [this] { RefreshButtons(); });
    // Filling the fields comes last, once every control and handler exists.
    WriteFields();
}

// Each cost button is enabled only when its treatment applies to the stand: tree improvement with
// improved seed, planting when es_.planted is set, thinning when es_.thinning is set, and
// fertilisation when the record's input is fertilised.
void SilvDialog::WriteFields() {
    // Pruning costs have no editor here.
    setCheck(IdSilvPruneCheck, false);
    enable(IdSilvPruneCheck, false);
    enable(IdSilvPrune, false);
    // prep_ keeps the shown text, which ReadFields later hands to Take along with whether the
    // slider was touched.
    showStored(IdSilvPrep, prep_, es_.prep_cost, u_.areaFactor(), "%.0f");
    showStored(IdSilvSurvey, survey_, es_.survey_cost, u_.areaFactor(), "%.0f");
    setText(IdSilvOtherName, cp1252ToUtf8(OtherTreatmentName(es_)));
    showStored(IdSilvOtherCost, other_, es_.other_treat_cost, u_.areaFactor(), "%.0f");
    // The age is shown as a whole number and is also given as the slider's position.
    setSliderText(IdSilvOtherAge, cfmt("%.0f", static_cast<double>(es_.other_treat_age)), es_.other_treat_age);
    setCheck(IdSilvBrushCheck, es_.brush_flag != 0);
    // Whether fertilisation applies comes from the record's input, not from es_.
    const bool fert = rec_.input.fert_status != 0;
    // Each button is switched together with its 10000-offset unit label.
    for (int id : std::initializer_list<int>{IdSilvTreeImprovement, 10000 + IdSilvTreeImprovement})
        enable(id, improvedSeed_);
    for (int id : std::initializer_list<int>{IdSilvPlanting, 10000 + IdSilvPlanting}) enable(id, es_.planted != 0);
    for (int id : std::initializer_list<int>{IdSilvPct, 10000 + IdSilvPct}) enable(id, es_.thinning != 0);
    for (int id : std::initializer_list<int>{IdSilvFert, 10000 + IdSilvFert}) enable(id, fert);
    RefreshButtons();
}

// Rewrites the four cost captions and the brush caption from es_; it runs again after any
// sub-editor returns OK, so the captions follow what that editor changed.
void SilvDialog::RefreshButtons() {
    // The stored tree improvement figure is multiplied by rec_.input.Est, the density the
    // sub-editors also receive; for example 0.05 times 1600 gives 80, shown as "80" when the area
    // factor is 1.
    setText(IdSilvTreeImprovement, Dollars(es_.silv_costs[SILV_TREE_IMPROVEMENT] * rec_.input.Est, u_));
    // Planting and thinning show 0 when the stand has no such treatment, whatever cost is stored.
    setText(IdSilvPlanting, Dollars(es_.planted ? es_.plant_cost : 0.0f, u_));
    setText(IdSilvPct, Dollars(es_.thinning ? es_.pct_cost : 0.0f, u_));
    setText(IdSilvFert, Dollars(FertilisationCostSum(es_, rec_.input), u_));
    // The brush state comes from the live check box rather than es_.brush_flag, so ticking or
    // clearing the box updates the caption before OK.
    const bool brush = isChecked(IdSilvBrushCheck);
    enable(IdSilvBrush, brush);
    enable(10000 + IdSilvBrush, brush);
    setText(IdSilvBrush, Dollars(brush ? BrushCostOfMethod(es_, es_.brush_method) : 0.0f, u_));
}

// Runs the editor for one cost button and refreshes the captions only if that editor returned OK.
void SilvDialog::RunEditor(int id) {
    int result = IdCancel;
    if (id == IdSilvFert) {
        // Fertilisation edits rec_.input and es_ directly, with its costs mode switched on.
        result = RunFertilisationDialog(this, true, rec_.input, es_);
    } else {
        // The other editors work on the EconomicSpecs and SiteGeography that RunOnCopies passes to
        // the lambda, and the dialog's Execute result becomes result.
        result = RunOnCopies(es_, &geo_, false, [&](EconomicSpecs& e, SiteGeography& g) {
            switch (id) {
                case IdSilvTreeImprovement: {
                    TreeImprovementDialog d(this, e, rec_.input, rec_.input.Est);
                    return d.Execute();
                }
                case IdSilvPlanting:
                case IdSilvPct: {
                    // Both buttons share Silv2Dialog; mode 0 edits planting and mode 1
                    // pre-commercial thinning, each with rec_.input.Est as density.
                    Silv2Dialog d(this, e, g, rec_.input.Est, id == IdSilvPlanting ? 0 : 1);
                    return d.Execute();
                }
                // Only the brush button reaches here, since it is the one remaining id bound to
                // RunEditor.
                default: {
                    BrushDialog d(this, e, g, rec_);
                    return d.Execute();
                }
            }
        });
    }
    if (result == IdOk) RefreshButtons();
}

// Resets the silviculture costs in es_ and geo_, using rec_.input.Est as density.
void SilvDialog::Defaults() { DefaultSilvicultureCosts(&es_, &geo_, rec_.input.Est); }

// The dialog's text check returns whatever reading the other treatment's name returns.
bool SilvDialog::ReadTexts() { return ReadOtherTreatmentName(IdSilvOtherName, es_); }

// Writes the brush flag and the three amounts back to es_; each amount goes through Take with its
// text and whether its slider was touched, and pruning is never written.
void SilvDialog::ReadFields() {
    es_.brush_flag = isChecked(IdSilvBrushCheck) ? 1 : 0;
    es_.prep_cost = prep_.Take(slider(IdSilvPrep)->GetText(), !slider(IdSilvPrep)->Untouched());
    es_.survey_cost = survey_.Take(slider(IdSilvSurvey)->GetText(), !slider(IdSilvSurvey)->Untouched());
    es_.other_treat_cost = other_.Take(slider(IdSilvOtherCost)->GetText(), !slider(IdSilvOtherCost)->Untouched());
    takeSlider(IdSilvOtherAge, es_.other_treat_age);
}

// --- Silv2Dialog --------------------------------------------------------------------------------

namespace {
// Control ids of Silv2Dialog; the cost edit and its scroll bar form one slider.
enum : int {
    IdSilv2First = 4108,
    IdSilv2Second = 123,
    IdSilv2Average = 109,
    IdSilv2User = 111,
    IdSilv2Cost = 4112,
    IdSilv2CostScroll = 4113
};
}

// Any mode other than 0 is treated as thinning, so mode_ is always 0 or 1.
Silv2Dialog::Silv2Dialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo, float density, int mode)
    : EconDialog(parent, 11150, mode == 0 ? "Planting Costs" : "Pre-Commercial Thinning Costs", kSilvHelp),
      es_(econ),
      geo_(geo),
      density_(density),
      mode_(mode == 0 ? 0 : 1) {
    // The first radio is the planting function in planting mode and the linear equation in
    // thinning mode.
    addRadio(IdSilv2First, mode_ == 0 ? "Planting Function" : "Linear Equation", 1, {0, 0, 1, 4});
    addRadio(IdSilv2Second, "Non-Linear Equation", 1, {1, 0, 1, 4});
    addRadio(IdSilv2Average, "District Average", 1, {2, 0, 1, 4});
    addRadio(IdSilv2User, "User-specified", 1, {3, 0, 1, 4});
    AddSlider(IdSilv2Cost, IdSilv2CostScroll, "Cost ($)", 14112, cfmt("/%s", u_.area()), true, 0,
              std::floor(4000 / u_.areaFactor()), 5, 0, {4, 0});
    ReadAmounts({IdSilv2Cost});
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    // The non-linear radio is shown only for thinning, so planting has sources 0 to 2 and thinning
    // has 0 to 3, matching UserSource.
    show(IdSilv2Second, mode_ == 1);
    // With es_.thinning equal to 2, only the district average and user radios stay selectable.
    if (mode_ == 1 && es_.thinning == 2) {
        enable(IdSilv2First, false);
        enable(IdSilv2Second, false);
    }
    // The lambda captures the id array by value, so the array outlives the constructor.
    const int ids[4] = {IdSilv2First, IdSilv2Second, IdSilv2Average, IdSilv2User};
    for (int id : ids)
        on(id, Event::Clicked, [this, ids] {
            // The first checked radio in the table's order gives the source.
            for (int k = 0; k < 4; ++k)
                if (isChecked(ids[k])) {
                    // Planting skips the hidden radio at index 1: indexes 0, 2 and 3 become
                    // sources 0, 1 and 2, so checking User-specified gives 2; thinning uses the
                    // index as it is.
                    const int s = mode_ == 0 ? (k == 0 ? 0 : k - 1) : k;
                    SetSource(s);
                    return;
                }
        });
    WriteFields();
}

void Silv2Dialog::WriteFields() {
    // The source is kept as a float in regen_distavg or pct_equation.
    const float stored = mode_ == 0 ? es_.regen_distavg : es_.pct_equation;
    // A non-finite value becomes 0, and the rest is truncated and clamped to 0 through UserSource;
    // a stored 7 in planting mode becomes 2, the user source, and 1.9 becomes 1.
    int s = std::isfinite(stored) ? static_cast<int>(stored) : 0;
    if (s < 0) s = 0;
    if (s > UserSource()) s = UserSource();
    source_ = s;
    // The stored cost is shown first; SetSource then replaces it with the computed cost unless the
    // source is the user's.
    showStored(IdSilv2Cost, cost_, mode_ == 0 ? es_.plant_cost : es_.pct_cost, u_.areaFactor(), "%.0f");
    SetSource(s);
}

// Checks the radio that matches s; in planting mode s equal to 1 is the district average, since
// UserSource() - 1 is 1 there, while in thinning mode it is 2.
void Silv2Dialog::SetSource(int s) {
    source_ = s;
    setCheck(IdSilv2First, s == 0);
    setCheck(IdSilv2Second, mode_ == 1 && s == 1);
    setCheck(IdSilv2Average, s == UserSource() - 1);
    setCheck(IdSilv2User, s == UserSource());
    // With the user source, the slider keeps the text it already has, whether stored or typed.
    if (s != UserSource())
        // The chosen source's cost, worked out: no stored value.
        setSliderText(IdSilv2Cost,
                      cost_.Show(Silv2ComputedCost(es_, geo_, density_, mode_, s), u_.areaFactor(), "%.0f"));
}

// The test on source_ skips re-selecting when the user source is already chosen.
void Silv2Dialog::SliderChanged(int editId) {
    // Typing a cost makes it the user's own.
    if (editId == IdSilv2Cost && source_ != UserSource()) {
        source_ = UserSource();
        SetSource(source_);
    }
}

// Only the planting default depends on the density.
void Silv2Dialog::Defaults() {
    if (mode_ == 0)
        DefaultPlantingCost(&es_, &geo_, density_);
    else
        DefaultPCTCost(&es_, &geo_);
}

// The slider's cost is saved whatever the source, so a computed cost shown for an equation or
// average is stored as well; the source goes back as a float.
void Silv2Dialog::ReadFields() {
    const float cost = cost_.Take(slider(IdSilv2Cost)->GetText(), !slider(IdSilv2Cost)->Untouched());
    if (mode_ == 0) {
        es_.regen_distavg = static_cast<float>(source_);
        es_.plant_cost = cost;
    } else {
        es_.pct_equation = static_cast<float>(source_);
        es_.pct_cost = cost;
    }
}

// --- TreeImprovementDialog -------------------------------------------------------------------

namespace {
// Control ids of TreeImprovementDialog: the species list, the per-tree and per-area sliders, and
// the per-area unit label.
enum : int {
    IdTiList = 1001,
    IdTiCost = 1003,
    IdTiCostScroll = 1004,
    IdTiArea = 1103,
    IdTiAreaScroll = 1104,
    IdTiAreaUnit = 1105
};
}

// The input record is read only for species names and is not kept.
TreeImprovementDialog::TreeImprovementDialog(QWidget* parent, EconomicSpecs& econ, const InRcd& in, float density)
    : EconDialog(parent, 11160, "Tree Improvement Costs", 30652), es_(econ), density_(density) {
    addStatic(-1, "Species", {0, 0});
    addList(IdTiList, false, {0, 1, 1, 3})->setMaximumHeight(90);
    AddSlider(IdTiCost, IdTiCostScroll, "Added cost of improved seed: $", -1, "/tree", false, 0, 0.07, 0.01, 2, {1, 0});
    // ShowPerArea replaces this range with one scaled by the trees per shown area.
    AddSlider(IdTiArea, IdTiAreaScroll, "Cost per area: $", IdTiAreaUnit, cfmt("/%s", u_.area()), false, 0, 0.07, 1, 1,
              {2, 0});
    addRowButton(IdUseDefaults, "Use Default");
    addOkCancelHelp();
    // Only flagged species are listed, in row order, so list index k stands for
    // es_.ti_species[rows_[k]].
    for (int i = 0; i < TreeImprovementRows(es_); ++i)
        if (es_.ti_species[i].flag) {
            rows_.push_back(i);
            addString(IdTiList, SpeciesName(in.species[i]));
        }
    on(IdTiList, Event::SelChange, [this] {
        const int sel = selIndex(IdTiList);
        // The count tested covers all tree improvement rows, not only the listed ones; an
        // out-of-range selection also puts the list back on row_.
        if (TreeImprovementRows(es_) < 2 || sel < 0 || sel >= static_cast<int>(rows_.size())) {
            // One species: nothing to switch to.
            for (size_t k = 0; k < rows_.size(); ++k)
                if (rows_[k] == row_) setSelIndex(IdTiList, static_cast<int>(k));
            return;
        }
        // The cost being edited is stored into es_ for the row being left, so each species keeps
        // its typed figure while the user moves between them.
        TakeCost();
        es_.ti_species[row_].cost = static_cast<float>(cost_);
        row_ = rows_[sel];
        ShowRow();
    });
    WriteFields();
}

void TreeImprovementDialog::WriteFields() {
    // The remembered es_.ti_current_species is shown if it is listed; otherwise the first listed
    // row is shown, or row 0 when none is listed.
    row_ = rows_.empty() ? 0 : rows_.front();
    for (size_t k = 0; k < rows_.size(); ++k)
        if (rows_[k] == es_.ti_current_species) row_ = rows_[k];
    ShowRow();
}

void TreeImprovementDialog::ShowRow() {
    for (size_t k = 0; k < rows_.size(); ++k)
        if (rows_[k] == row_) setSelIndex(IdTiList, static_cast<int>(k));
    // cost_ holds the per-tree cost at full precision, while the edit shows it with two decimals
    // and no area conversion.
    cost_ = es_.ti_species[row_].cost;
    showStored(IdTiCost, costShown_, cost_, 1.0, "%.2f");
    ShowPerArea();
}

// The per-area figure is the per-tree cost times m, the trees per shown area; with 0.05 per tree
// and m of 1600 it reads 80.0, and the slider spans 0 to 112.
void TreeImprovementDialog::ShowPerArea() {
    const double m = TreesPerShownArea(es_, row_, density_, u_);
    // No trees of this species: the per-area figure cannot give a per-tree cost.
    enable(IdTiArea, m > 0);
    enable(IdTiAreaScroll, m > 0);
    if (TessSlider* s = slider(IdTiArea)) s->ResetSlider(0.0, 0.07 * m, cost_ * m, 1.0, 1);
    setSliderText(IdTiArea, cfmt("%.1f", cost_ * m));
}

void TreeImprovementDialog::TakeCost() {
    TessSlider* s = slider(IdTiCost);
    // When the edit is untouched and still reads the shown text, cost_ is left alone, so a cost
    // with more than two decimals is not cut to what is shown.
    if (!s->Untouched() || s->GetText() != costShown_.text) cost_ = costShown_.Take(s->GetText(), !s->Untouched());
}

void TreeImprovementDialog::SliderChanged(int editId) {
    // Neither figure is shown from a text OK would refuse: the other one is
    // blank until it is mended.
    if ((editId == IdTiCost || editId == IdTiArea) && !slidersTaken({editId})) {
        setSliderText(editId == IdTiCost ? IdTiArea : IdTiCost, "");
        return;
    }
    // A per-tree edit is taken, shown again with two decimals, and the per-area figure follows it.
    if (editId == IdTiCost) {
        TakeCost();
        costShown_.Show(cost_, 1.0, "%.2f");
        ShowPerArea();
    } else if (editId == IdTiArea) {
        // A per-area edit divides by m, so 80.0 over 1600 trees gives 0.05 per tree; with m at 0
        // the figure is left alone, and the slider is disabled in that case.
        const double m = TreesPerShownArea(es_, row_, density_, u_);
        if (m <= 0) return;
        cost_ = sliderValue(IdTiArea) / m;
        showStored(IdTiCost, costShown_, cost_, 1.0, "%.2f");
    }
}

void TreeImprovementDialog::Defaults() { DefaultTreeImprovement(&es_); }

// The shown row's cost is saved only when some row is listed, and that row becomes the one shown
// next time; the average over species goes into silv_costs, which SilvDialog multiplies by Est for
// its caption.
void TreeImprovementDialog::ReadFields() {
    TakeCost();
    if (!rows_.empty()) es_.ti_species[row_].cost = static_cast<float>(cost_);
    es_.ti_current_species = static_cast<int16_t>(row_);
    es_.silv_costs[SILV_TREE_IMPROVEMENT] = TreeImprovementAverage(es_);
}

// --- BrushDialog -----------------------------------------------------------------------------------

namespace {
// Control ids of the brush age slider, its scroll bar and its label.
enum : int { IdBcAge = 4110, IdBcAgeScroll = 4111, IdBcAgeLabel = 3117 };
// Per-method tables: index 0 is manual, 1 ground chemical and 2 aerial chemical, matching the
// radio names and the three stored costs.
constexpr int kBcRadio[3] = {4114, 4118, 101};
constexpr int kBcCost[3] = {4116, 4119, 102};
constexpr int kBcScroll[3] = {4117, 4120, 103};
}  // namespace

BrushDialog::BrushDialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo, Document_Output_Tables& rec)
    : EconDialog(parent, 11010, "Brushing Costs", 1499), es_(econ), geo_(geo) {
    // The age label depends on whether the stand is planted, and the top of its range comes from
    // BrushAgeLimit.
    AddSlider(IdBcAge, IdBcAgeScroll,
              es_.planted ? "Brush removal at planting age" : "Brush removal at germination age", -1, "yrs", false, 0,
              BrushAgeLimit(rec), 1, 0, {0, 0}, IdBcAgeLabel);
    const char* names[3] = {"&Manual", "&Chemical (Ground)", "&Chemical (Aerial)"};
    for (int m = 0; m < 3; ++m) {
        addRadio(kBcRadio[m], names[m], 1, {1 + m, 0});
        // The "$" and unit labels take ids 20000 and 10000 above the cost edit, so Enable can grey
        // them along with their row.
        addStatic(20000 + kBcCost[m], "$", {1 + m, 1});
        addEdit(kBcCost[m], {1 + m, 2})->setMaximumWidth(110);
        addScroll(kBcScroll[m], {1 + m, 3})->setMinimumWidth(120);
        addStatic(10000 + kBcCost[m], cfmt("/%s", u_.area()), {1 + m, 4});
        // The edit and scroll bar are bound into one slider that ranges up to 2000 per hectare in
        // the shown unit.
        BindSlider(kBcCost[m], kBcScroll[m], false, 0, 2000 / u_.areaFactor(), 1, 0);
        ReadAmounts({kBcCost[m]});
        // Picking a method only changes method_ and the enabled rows; nothing is written until OK.
        on(kBcRadio[m], Event::Clicked, [this, m] {
            method_ = m;
            Enable();
        });
    }
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    WriteFields();
}

void BrushDialog::WriteFields() {
    // A stored method outside 0 to 2 falls back to manual.
    method_ = (es_.brush_method >= 0 && es_.brush_method <= 2) ? es_.brush_method : 0;
    setSliderText(IdBcAge, cfmt("%.0f", static_cast<double>(es_.brush_age)), es_.brush_age);
    const float costs[3] = {es_.man_brush_cost, es_.chem_brush_cost, es_.chema_brush_cost};
    // All three costs are shown, though only the chosen method's row can be edited.
    for (int m = 0; m < 3; ++m) showStored(kBcCost[m], costs_[m], costs[m], u_.areaFactor(), "%.0f");
    Enable();
}

// Exactly one radio is checked, and only its row's edit, scroll bar and labels are enabled.
void BrushDialog::Enable() {
    for (int m = 0; m < 3; ++m) {
        setCheck(kBcRadio[m], m == method_);
        for (int id : {kBcCost[m], kBcScroll[m], 10000 + kBcCost[m], 20000 + kBcCost[m]}) enable(id, m == method_);
    }
}

void BrushDialog::Defaults() {
    DefaultBrushAge(&es_);
    DefaultBrushCosts(&es_, &geo_);
}

void BrushDialog::ReadFields() {
    takeSlider(IdBcAge, es_.brush_age);
    // Only the chosen method's cost is read back; the other two stored costs keep their values.
    const float cost = costs_[method_].Take(slider(kBcCost[method_])->GetText(),
                                            !slider(kBcCost[method_])->Untouched());
    if (method_ == 0)
        es_.man_brush_cost = cost;
    else if (method_ == 1)
        es_.chem_brush_cost = cost;
    else
        es_.chema_brush_cost = cost;
    // This must run before brush_method is overwritten, since it is given both the old method and
    // the new one.
    es_.lr_chemical_method = static_cast<int16_t>(
        ChemicalMethodAfterCostChoice(es_.brush_method, es_.lr_chemical_method, method_));
    es_.brush_method = static_cast<int16_t>(method_);
}
