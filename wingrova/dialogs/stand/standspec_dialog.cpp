/*
 * Edits a stand's regeneration, delay, initial density, thinnings, fertilisation, operational
 * adjustment factors and treatment switches on a private copy of the document's record, with
 * StandSpecModel working limits and captions on that same copy. Handlers update the copy, ask the
 * model for fresh limits (heights before limits), refresh captions through the Show functions and
 * may report a replaced thinning height. OK stores the slider and combo states and may ask for the
 * first species' site index again when repression changed; only then is the working record copied
 * over the document's, so Cancel leaves it untouched. StemMapPlot holds one process-wide plotting
 * callable, which the stem-map button uses when it is set.
 */
#include "standspec_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cstring>

#include "aktext.h"
#include "akui.h"
#include "density_dialogs.h"
#include "fert_dialogs.h"
#include "gain_dwb_dialogs.h"
#include "oaf_dialogs.h"
#include "siteindex_dialogs.h"
#include "specbase.h"
#include "standsim.h"
#include "tessslider.h"
#include "vexlor.h"
#include "vraf_dialogs.h"

using namespace appkit;

// A function-local static shared by every dialog; it stays empty until assigned, and the stem-map
// button is enabled only when it holds a callable.
StemMapPlotter& StemMapPlot() {
    static StemMapPlotter plotter;
    return plotter;
}

std::string StemMapTitle(char regen, float est) {
    // Any regeneration other than 'P' or 'C' is titled Natural; %0.f prints the density with no
    // decimals, so 1600.4 shows 1600.
    const char* method = regen == 'P' ? "Planted  " : (regen == 'C' ? "Clumped" : "Natural  ");
    return cfmt("Stem Map    Regen. Method: %s      Initial Density: %0.f", method, static_cast<double>(est));
}

StandSpecDialog::StandSpecDialog(QWidget* parent, Document_Output_Tables& rec)
    : Dialog(parent, 10240, "Stand Specifications"), rec_(rec), metric_(Metric != 0) {
    // The private working record; ct_variable is set there only, so that a
    // Cancel leaves the document's record untouched.
    work_ = std::make_unique<Document_Output_Tables>(rec);
    work_->input.ct_variable = 1;
    // The model is bound to the working copy, so all its limit work changes that copy and never
    // the document's record.
    model_ = std::make_unique<StandSpecModel>(*work_, metric_);
    InRcd& in = work_->input;

    // Density captions use trees per hectare or per acre according to the global Metric flag.
    const std::string perArea = metric_ ? "(trees/ha)" : "(trees/a)";
    addStatic(-1, "Regeneration Method:", {0, 0});
    addCombo(114, false, {0, 1, 1, 3});
    addStatic(-1, "Regeneration Delay (yrs):", {1, 0});
    addEdit(12075, {1, 1});
    addScroll(12018, {1, 2, 1, 2})->setMinimumWidth(180);
    addStatic(-1, "Initial Density " + perArea + ":", {2, 0});
    addButton(2442, "", {2, 1});
    addCheck(2536, "&PCT", {3, 0});
    addButton(2560, "", {3, 1, 1, 3});
    addCheck(12082, "&Comm. Thinning", {4, 0});
    addButton(12081, "", {4, 1, 1, 3});
    addCheck(111, "&Fertilization", {5, 0});
    addButton(113, "Applications", {5, 1, 1, 3});
    addStatic(-1, "OAF 1:", {6, 0});
    addEdit(12076, {6, 1});
    addScroll(12021, {6, 2, 1, 2})->setMinimumWidth(180);
    addStatic(-1, "OAF 2:", {7, 0});
    addEdit(12077, {7, 1});
    addScroll(12019, {7, 2, 1, 2})->setMinimumWidth(180);
    addCheck(103, "Custom OAFs in use", {8, 0});
    addButton(104, "Custom OAFs", {8, 1, 1, 3});
    addCheck(105, "Decay, waste && breakage in use", {9, 0});
    addButton(101, "Decay, Waste && Breakage", {9, 1, 1, 3});
    addCheck(115, "Variable retention in use", {10, 0});
    addButton(110, "Variable Retention", {10, 1, 1, 3});
    addButton(102, "Plot Initial Stem Map", {11, 1, 1, 3});
    // Three labels on row 12 are created hidden.
    for (int id : {107, 108, 109}) {
        addStatic(id, "", {12, 0});
        show(id, false);
    }
    addOkCancelHelp();
    setHelpContext(1240);

    BusyCursor busy;
    // The regeneration types the species allow.
    const std::vector<int> rows = model_->RegenRows();
    // Each name is read up to 20 bytes or its NUL and converted from CP1252 for display; combo
    // positions follow the order of rows.
    for (int r : rows) addString(114, cp1252ToUtf8(std::string(regen_types[r].name, strnlen(regen_types[r].name, 20))));
    // A single allowed type is forced into the model and the combo is disabled. Otherwise the
    // stored type is selected when it is listed, and the model keeps it either way.
    if (rows.size() == 1) {
        model_->SetRegen(regen_types[rows[0]].code);
        setSelIndex(114, 0);
        enable(114, false);
    } else {
        for (size_t k = 0; k < rows.size(); ++k)
            if (regen_types[rows[k]].code == in.regen_type) setSelIndex(114, static_cast<int>(k));
        model_->SetRegen(in.regen_type);
    }
    // The delay and the planting density.
    delay_ = new TessSlider(this, 12075, 12018, 0, 50, static_cast<int>(in.delay), 1u, 0u);
    delay_->SetText(cfmt("%.0f", static_cast<double>(in.delay)), in.delay);
    ShowEst();
    // The pre-commercial thinning.
    setCheck(2536, in.Trt != 0);
    // PCT limits are worked only when the thinning is on, before the caption reads them.
    if (isChecked(2536)) model_->PctLimits();
    ShowPct(false);
    // Fertilisation, on only with applications.
    setCheck(111, in.fert_status != 0);
    // A fertilisation flag without applications is cleared in the working copy and the box is
    // unchecked.
    if (isChecked(111) && in.num_fert == 0) {
        setCheck(111, false);
        in.fert_status = 0;
    }
    enable(113, isChecked(111));
    // The operational adjustments.
    oaf1_ = new TessSlider(this, 12076, 12021, 0.5, 1.5, static_cast<double>(in.oaf1), 0.01, 2);
    oaf2_ = new TessSlider(this, 12077, 12019, 0.5, 1.5, static_cast<double>(in.oaf2), 0.01, 2);
    oaf1_->SetText(cfmt("%.2f", static_cast<double>(in.oaf1)), in.oaf1);
    oaf2_->SetText(cfmt("%.2f", static_cast<double>(in.oaf2)), in.oaf2);
    setCheck(105, in.dwb != 0);
    setCheck(103, in.custom_oaf != 0);
    setCheck(115, in.vraf != 0);
    enable(101, isChecked(105));
    enable(104, isChecked(103));
    enable(110, isChecked(115));
    // The commercial thinning, for one species only.
    if (in.num_species > 1) {
        in.CTrt = 0;
        enable(12082, false);
    }
    setCheck(12082, in.CTrt != 0);
    // Heights are worked before limits, the order every handler here keeps.
    if (isChecked(12082)) {
        model_->CtHeights();
        model_->CtLimits();
    }
    ShowCt();
    // A thinning height that is none of the database's (a default stand's,
    // an older file's) was replaced: said once the dialog is up.
    afterShown([this] { SayCtHeightReplaced(); });
    enable(102, static_cast<bool>(StemMapPlot()));

    on(114, Event::SelChange, [this] { OnRegen(); });
    on(2442, Event::Clicked, [this] { OnEst(); });
    on(2536, Event::Clicked, [this] { OnPctBox(); });
    on(2560, Event::Clicked, [this] { OnPct(); });
    on(12082, Event::Clicked, [this] { OnCtBox(); });
    on(12081, Event::Clicked, [this] { OnCt(); });
    on(111, Event::Clicked, [this] { OnFertBox(); });
    on(113, Event::Clicked, [this] { OnFert(); });
    on(105, Event::Clicked, [this] { OnSwitch(105, 101); });
    on(103, Event::Clicked, [this] { OnSwitch(103, 104); });
    on(115, Event::Clicked, [this] { OnSwitch(115, 110); });
    on(101, Event::Clicked, [this] { OnSubDialog(101); });
    on(104, Event::Clicked, [this] { OnSubDialog(104); });
    on(110, Event::Clicked, [this] { OnSubDialog(110); });
    on(102, Event::Clicked, [this] { OnStemMap(); });
    // Ending a delay scroll moves focus to its edit and stores the value, as leaving the edit
    // does.
    on(12018, Event::ScrollEnd, [this] {
        delay_->SetFocus();
        StoreDelay();
    });
    on(12075, Event::KillFocus, [this] { StoreDelay(); });
    on(12075, Event::SliderChanged, [] {});
    on(12076, Event::SliderChanged, [] {});
    on(12077, Event::SliderChanged, [] {});
    // Ending an OAF scroll only moves focus; the OAF values are read from the sliders by
    // StoreOffStates and OnOk.
    on(12021, Event::ScrollEnd, [this] { oaf1_->SetFocus(); });
    on(12019, Event::ScrollEnd, [this] { oaf2_->SetFocus(); });
    on(IdOk, Event::Clicked, [this] { OnOk(); });
    focus(IdOk);
}

StandSpecDialog::~StandSpecDialog() = default;

void StandSpecDialog::Tell(const std::string& text) { MessageBox(this, text, "GROVA Error", Icon::Error); }

void StandSpecDialog::SayCtHeightReplaced() {
    // Said of a thinning in use; kept until the thinning is switched on.
    if (!isChecked(12082)) return;
    const std::string note = model_->TakeCtHeightNote();
    if (!note.empty()) MessageBox(this, note, "GROVA Warning", Icon::Warning);
}

void StandSpecDialog::ShowEst() { setText(2442, model_->EstCaption()); }

void StandSpecDialog::ShowPct(bool withMessage) {
    (void)withMessage;
    const bool checked = isChecked(2536);
    // The button follows the box state, and its caption comes from the model's current limits.
    enable(2560, checked);
    setText(2560, model_->PctCaption(checked));
}

void StandSpecDialog::ShowCt() {
    const bool checked = isChecked(12082);
    enable(12081, checked);
    setText(12081, model_->CtCaption(checked));
}

void StandSpecDialog::StoreDelay() {
    // The slider's typed value goes to the model, and the CT caption is then redrawn from the
    // model's state after the new delay.
    model_->StoreDelay(static_cast<float>(delay_->TypedValue()));
    ShowCt();
}

void StandSpecDialog::StoreOffStates() {
    InRcd& in = work_->input;
    // Pushes the combo's type to the model and zeroes the fields of unchecked thinnings, so the
    // density dialog and OK see the boxes' states rather than stale values; the OAFs are taken
    // from the sliders.
    const int sel = selIndex(114);
    const std::vector<int> rows = model_->RegenRows();
    if (sel >= 0 && sel < static_cast<int>(rows.size())) model_->SetRegen(regen_types[rows[sel]].code);
    if (!isChecked(12082)) {
        in.CTrt = 0;
        in.CTHt = 0;
    }
    if (!isChecked(2536)) {
        in.Trt = 0;
        in.ThinStand = 0;
    }
    in.oaf1 = static_cast<float>(oaf1_->TypedValue());
    in.oaf2 = static_cast<float>(oaf2_->TypedValue());
}

void StandSpecDialog::OnRegen() {
    BusyCursor busy;
    const int sel = selIndex(114);
    const std::vector<int> rows = model_->RegenRows();
    // A position outside the allowed rows, including no selection, changes nothing.
    if (sel < 0 || sel >= static_cast<int>(rows.size())) return;
    InRcd& in = work_->input;
    const float before = in.delay;
    model_->RegenChanged(regen_types[rows[sel]].code);
    // A type change can move the delay; the slider then shows the new figure along with the note
    // text passed to it.
    if (in.delay != before)
        delay_->ShowWorked(cfmt("%.0f", static_cast<double>(in.delay)), in.delay, "the regeneration's delay");
    ShowEst();
    // The PCT caption is refreshed only when a thinning density is set.
    if (in.Trt != 0) ShowPct(false);
    ShowCt();
    SayCtHeightReplaced();
}

void StandSpecDialog::OnEst() {
    StoreOffStates();
    InRcd& in = work_->input;
    // The dialog edits copies of the density and the first site index, so Cancel leaves the
    // working record as it was.
    float est = in.Est;
    float si = in.species[0].site_index;
    DensityDialog dlg(this, work_.get(), &est, &si, nullptr, false, model_->estLow, model_->estHigh, 0);
    if (dlg.Execute() != IdOk) return;
    in.Est = est;
    in.species[0].site_index = si;
    ShowEst();
    // After a new density, the PCT limits and the CT heights and limits are worked again for
    // whichever thinning is set.
    if (in.Trt != 0) {
        model_->PctLimits();
        ShowPct(false);
    }
    if (in.CTrt != 0) {
        model_->CtHeights();
        model_->CtLimits();
    }
    ShowCt();
    SayCtHeightReplaced();
}

void StandSpecDialog::OnPctBox() {
    InRcd& in = work_->input;
    // Checking PCT when the model finds no usable limits unchecks it and reports an error;
    // unchecking needs no limits.
    if (isChecked(2536) && !model_->PctLimits()) {
        setCheck(2536, false);
        Tell("Pre-commercial thinning cannot be used with the current stand conditions.");
    }
    ShowPct(true);
    // A commercial thinning in use is reworked after the PCT change.
    if (in.CTrt != 0) {
        model_->CtHeights();
        model_->CtLimits();
        ShowCt();
        SayCtHeightReplaced();
    }
}

void StandSpecDialog::OnPct() {
    InRcd& in = work_->input;
    SPECIES_DESC& s0 = in.species[0];
    // Repression is judged from the first species at the current density; the stand-thinning flag
    // is stored only for a repressed stand.
    const bool repressed = IsRepressed(in.num_species, s0.SCd, in.Est, s0.regen) != 0;
    float trt = in.Trt;
    float si = s0.site_index;
    int16_t thin = in.ThinStand;
    DensityDialog dlg(this, work_.get(), &trt, &si, &thin, repressed, model_->pctLow, model_->pctHigh, 1);
    if (dlg.Execute() != IdOk) return;
    in.Trt = trt;
    s0.site_index = si;
    in.ThinStand = repressed ? thin : 0;
    ShowPct(false);
    model_->CtLimits();
    ShowCt();
    SayCtHeightReplaced();
    // After the dialog, a repressed first species takes its potential top height when the stand is
    // thinned and its actual top height when it is not.
    if (repressed) s0.site_index = in.ThinStand ? s0.Potential_TopHt : s0.Actual_TopHt;
}

void StandSpecDialog::OnCtBox() {
    if (isChecked(12082)) {
        model_->CtHeights();
        if (!model_->CtLimits()) {
            setCheck(12082, false);
            Tell("Commercial thinning cannot be used with the current stand conditions.");
        }
    }
    ShowCt();
    SayCtHeightReplaced();
}

void StandSpecDialog::OnCt() {
    InRcd& in = work_->input;
    float ctrt = in.CTrt, ctht = in.CTHt, age = in.ct_age;
    int16_t variable = in.ct_variable;
    // Limits are passed as whole numbers through the long casts; heights and ages come from the
    // model's last CtHeights and CtLimits.
    CThinningDensityDialog dlg(this, work_.get(), &ctrt, static_cast<long>(model_->ctLow),
                               static_cast<long>(model_->ctHigh), &age, model_->ctAges, &ctht, model_->ctHeights,
                               &variable);
    if (dlg.Execute() != IdOk) return;
    in.CTrt = ctrt;
    in.CTHt = ctht;
    in.ct_age = age;
    in.ct_variable = variable;
    // ctChosen_ is set only here, by an accepted commercial-thinning dialog.
    ctChosen_ = true;
    ShowCt();
}

void StandSpecDialog::OnFertBox() {
    InRcd& in = work_->input;
    // Unchecking turns fertilisation off and disables Applications. Checking opens the
    // applications dialog at once, and ending with no applications unchecks the box again.
    if (!isChecked(111)) {
        in.fert_status = 0;
        enable(113, false);
        return;
    }
    in.fert_status = 1;
    OnFert();
    if (in.num_fert == 0) {
        setCheck(111, false);
        in.fert_status = 0;
    }
    enable(113, isChecked(111));
}

void StandSpecDialog::OnFert() {
    InRcd& in = work_->input;
    EconomicSpecs& es = in.econ;
    float costs[5], labour[5];
    // Five cost and five labour figures, starting at the fertiliser offsets, are edited as copies
    // and written back only on OK with at least one application.
    for (int i = 0; i < 5; ++i) {
        costs[i] = es.silv_costs[SILV_FERT_COST + i];
        labour[i] = es.labour_rates[LABOUR_FERT + i];
    }
    treatments::FertApplicationDialog dlg(this, in, costs, labour);
    if (dlg.Execute() == IdOk && in.num_fert > 0) {
        for (int i = 0; i < 5; ++i) {
            es.silv_costs[SILV_FERT_COST + i] = costs[i];
            es.labour_rates[LABOUR_FERT + i] = labour[i];
        }
        ShowCt();
    }
    // Any route that leaves no applications switches fertilisation off.
    if (in.num_fert == 0 && isChecked(111)) {
        setCheck(111, false);
        in.fert_status = 0;
        enable(113, false);
    }
}

void StandSpecDialog::OnSwitch(int box, int button) {
    InRcd& in = work_->input;
    // Maps the box id to its working-record flag: 105 for decay, waste and breakage, 103 for
    // custom OAFs, 115 for variable retention.
    auto set = [&](int16_t v) {
        if (box == 105) in.dwb = v;
        if (box == 103) in.custom_oaf = v;
        if (box == 115) in.vraf = v;
    };
    if (!isChecked(box)) {
        set(0);
        enable(button, false);
        return;
    }
    set(1);
    // The flag is set before the sub-dialog runs, so it opens with the treatment on; any answer
    // but OK unchecks the box and clears the flag.
    int answer = IdCancel;
    if (box == 105) {
        treatments::DWBDialog dlg(this, in);
        answer = dlg.Execute();
    } else if (box == 103) {
        treatments::SpecAgentsDlg dlg(this, treatments::kStandAgents, &in, nullptr);
        answer = dlg.Execute();
    } else {
        treatments::VRAFDialog dlg(this, *work_);
        answer = dlg.Execute();
    }
    if (answer != IdOk) {
        setCheck(box, false);
        set(0);
    }
    enable(button, isChecked(box));
}

void StandSpecDialog::OnSubDialog(int button) {
    InRcd& in = work_->input;
    // The buttons reopen the same sub-dialogs; whatever they write to the working copy stays, and
    // their answer is not examined.
    if (button == 101) {
        treatments::DWBDialog dlg(this, in);
        dlg.Execute();
    } else if (button == 104) {
        treatments::SpecAgentsDlg dlg(this, treatments::kStandAgents, &in, nullptr);
        dlg.Execute();
    } else {
        treatments::VRAFDialog dlg(this, *work_);
        dlg.Execute();
    }
}

void StandSpecDialog::OnStemMap() {
    // Nothing happens without a plotter; the title carries the working regeneration and density.
    if (!StemMapPlot()) return;
    StemMapPlot()(this, *work_, StemMapTitle(work_->input.regen_type, work_->input.Est));
}

void StandSpecDialog::OnOk() {
    // OK proceeds only when TessSliderFocusOk accepts the focused slider; the delay is then stored
    // so that the last typed value counts.
    if (!TessSliderFocusOk(this)) return;
    StoreDelay();
    // Combined OAFs above 1.0 are capped: the user may go back to them.
    const float oaf1 = static_cast<float>(oaf1_->TypedValue());
    const float oaf2 = static_cast<float>(oaf2_->TypedValue());
    // Cancel in the OAF warning returns to the dialog with nothing stored.
    if (CombinedOafWarning(oaf1, oaf2) &&
        MessageBox(this,
                   "Combined OAFs will be greater than 1.0 at some age between 0 and 300.  Since GROVA doesn't "
                   "allow for yields above potential, it caps the OAFs at 1.0.  Select the Cancel button to revise "
                   "the OAFs, or the OK button to proceed with the current OAFs.",
                   "GROVA Warning", Icon::Warning, Buttons::OkCancel) != IDOK)
        return;
    StoreOffStates();
    // A change of repression asks for the first species' site index again.
    InRcd& in = work_->input;
    // Repression is compared with the document's stored record. A change reopens the site-index
    // dialog on copies of the first species and the anchor, and Cancel there keeps this dialog
    // open with the document's record unchanged.
    const StandSpecModel::Repression r = model_->RepressionCheck(rec_.input);
    if (r != StandSpecModel::Repression::Accept) {
        SPECIES_DESC s0 = in.species[0];
        int16_t anchor = in.si_anchor;
        const bool repressed = r == StandSpecModel::Repression::AskRepressed;
        int answer = IdCancel;
        {
            NewSiteIndexDialog dlg(this, &s0, s0.regen, s0.stock_height, s0.regen_delay, repressed,
                                   CalcRelativeSI(in.Est), in.Est, &anchor, work_.get());
            answer = dlg.Execute();
        }
        if (answer != IdOk) return;
        // In a repressed stand the site index becomes the actual top height the dialog worked.
        if (repressed) s0.site_index = s0.Actual_TopHt;
        in.species[0] = s0;
        in.si_anchor = anchor;
    }
    // The species' curves, then the copy over the record.
    for (int i = 0; i < std::min<int>(in.num_species, MAX_SPECIES); ++i)
        in.species[i].curve = static_cast<int16_t>(sp_code2CurveIndex(in.species[i].code, in.species[i].regen));
    const int16_t ctVariable = ctChosen_ ? in.ct_variable : rec_.input.ct_variable;
    // The whole working record replaces the document's, including every edit the sub-dialogs made
    // to it.
    rec_ = *work_;
    rec_.input.ct_variable = ctVariable;  // the working record's 1 is not stored unless chosen
    UpdateStockingAge(&rec_);
    EndDialog(IdOk);
}
