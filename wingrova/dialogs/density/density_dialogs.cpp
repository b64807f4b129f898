/*
 * Holds three Qt dialogs for stand density. KnownDensityDialog derives a density and site index
 * from trees at an age or height through KnownDensityCalc. DensityDialog edits an initial or
 * residual density with a linked spacing through DensityModel, and can open the first dialog as a
 * calculator. CThinningDensityDialog picks a thinning height or age and its residual density
 * through CTModel. Each dialog writes its caller's out-parameters only in its own onOk. Controls
 * are addressed by integer ids, and handlers are wired with on() or Qt connect.
 */
#include "density_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "aktext.h"
#include "akui.h"
#include "siteindex_dialogs.h"
#include "specbase.h"
#include "standsim.h"
#include "tessslider.h"
#include "units.h"

using namespace appkit;

namespace {

// Width of the sliders' scroll bars, so that a step is a visible move.
constexpr int kScrollWidth = 200;

// The global Metric decides every unit shown here: nonzero means per hectare and metres, zero
// means per acre and feet.
bool displayMetric() { return Metric != 0; }

// strnlen stops at the field's size, so a code that fills its array without a terminator is still
// read within bounds.
std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// ---------------------------------------------------------------------------
// KnownDensityDialog

KnownDensityDialog::KnownDensityDialog(QWidget* parent, Document_Output_Tables* rec, float* density, float* siteIndex,
                                       float low, float high, int mode)
    : Dialog(parent, 12170,
             mode == 0 ? "Existing Stand Data (before thinning)" : "Existing Stand Data (after thinning)"),
      rec_(rec),
      density_(density),
      siteIndex_(siteIndex),
      mode_(mode) {
    {
        // The busy cursor lasts only while the calculator is built.
        BusyCursor busy;
        calc_ = std::make_unique<KnownDensityCalc>(
            SpeciesDbFolder, *rec, KnownDensityInit{mode, *density, *siteIndex, low, high, displayMetric()});
    }
    // Densities are held in trees/ha; dividing by this factor gives the unit shown.
    const double unit = units::AreaFactor(displayMetric());

    auto* method = addGroup(-1, "Method", {0, 0, 1, 4});
    addRadio(101, "Age or Height && No. of Trees", 1, {0, 0, 1, 1, method});
    addRadio(102, "Basal Area && No. of Trees", 1, {1, 0, 1, 1, method});
    addStatic(2427, "", {1, 0});
    addEdit(2442, {1, 1});
    addScroll(2425, {1, 2, 1, 2})->setMinimumWidth(kScrollWidth);
    addStatic(2434, "", {2, 2});
    addStatic(2433, "", {2, 3})->setAlignment(Qt::AlignRight);
    addStatic(106, "", {3, 0});
    addButton(2426, "", {3, 1, 1, 3});
    addStatic(107, "Basal Area", {4, 0});
    addEdit(103, {4, 1});
    addScroll(104, {4, 2, 1, 2})->setMinimumWidth(kScrollWidth);
    addStatic(105, "", {5, 0});
    addStatic(108, "", {6, 0, 1, 4});
    addOkCancelHelp();
    setHelpContext(30544);

    // The calculator's trees, truncated to whole display units, serve as both the slider's end and
    // its value until refresh() re-ranges it.
    const long t = static_cast<long>(calc_->trees() / unit);
    trees_ = new TessSlider(this, 2442, 2425, 0L, t, t, 10L, 0);
    trees_->ReadAmounts(true);
    // The basal-area slider is filled from the start-up field of the mode, though refresh() hides
    // it and radio 102 is disabled.
    const float ba = mode == 0 ? rec->input.startup_ba_init : rec->input.startup_ba_pct;
    basalArea_ = new TessSlider(this, 103, 104, 0.0, 50.0, static_cast<double>(ba), 0.1, 1);

    // Set-up.
    setText(2427, cfmt("No. Trees/%s", displayMetric() ? "ha" : "a"));
    enable(102, false);
    setCheck(101, true);
    refresh();
    // These seed the age/height dialog's fields the first time onAgeHeight opens it; later only
    // its OK changes them.
    calc_->rememberedAge = static_cast<float>(calc_->bhAge());
    calc_->rememberedAgeType = 0;
    calc_->rememberedHeightType = 0;
    calc_->rememberedLock = 1;
    // Without a usable calculation neither OK nor the age/height button can be pressed.
    enable(IdOk, calc_->ok());
    enable(2426, calc_->ok());

    on(101, Event::Clicked, [this] { refresh(); });
    on(102, Event::Clicked, [this] { refresh(); });
    on(2426, Event::Clicked, [this] { onAgeHeight(); });
    on(IdOk, Event::Clicked, [this] { onOk(); });
}

KnownDensityDialog::~KnownDensityDialog() = default;

void KnownDensityDialog::refresh() {
    BusyCursor busy;
    setText(106, "at these stand conditions");
    show(2426, true);
    // The basal-area controls are hidden on every refresh, whichever method radio was clicked.
    for (int id : {107, 105, 103, 104}) show(id, false);
    // Only trees the user typed are read: the text the dialog wrote stands
    // for the trees held, which may lie between two whole numbers shown.
    const auto& v = calc_->Refresh(trees_->Untouched() ? std::nullopt : std::optional<double>(trees_->TypedValue()));
    setText(108, v.siteIndexText);
    // The slider takes the range and value the calculator returned, in steps of 10.
    trees_->ResetSlider(v.min, v.max, v.value, 10L);
    trees_->SetText(cfmt("%ld", v.value));
    setText(2434, v.lowText);
    setText(2433, v.highText);
    setText(2426, v.ageButtonText);
}

void KnownDensityDialog::onAgeHeight() {
    Document_Output_Tables& p = calc_->priv();
    // The typed trees are turned into trees/ha and cut to a whole tree before the calculator
    // prepares for the age/height dialog.
    const double n = std::floor(trees_->TypedValue() * units::AreaFactor(displayMetric()));
    {
        BusyCursor busy;
        calc_->BeforeAgeHeight(n);
    }
    // The age/height dialog edits a copy of the first species, so Cancel leaves the calculator's
    // species as it was.
    SPECIES_DESC copy = p.input.species[0];
    float lo = 0, hi = 0;
    // The site-index bounds of this species and its options limit what the age/height dialog
    // accepts.
    GetSiteBounds(fieldText(copy.code, sizeof copy.code).c_str(), &copy.options, copy.regen, &lo, &hi);
    int16_t basis = p.input.si_anchor;
    float age = calc_->rememberedAge;
    int16_t ageType = calc_->rememberedAgeType, heightType = calc_->rememberedHeightType;
    char lock = calc_->rememberedLock;
    int answer = IdCancel;
    {
        AgeHeightDialog dlg(this, &copy, copy.regen, copy.stock_height, copy.regen_delay, false,
                            CalcRelativeSI(p.input.Est), &basis, lo, hi, &age, &ageType, &heightType, &lock,
                            mode_ == 0 ? 1 : 2, &p);
        // The inner dialog is destroyed at the end of this block, before refresh() rewrites the
        // controls.
        answer = dlg.Execute();
    }
    // The remembered age, types and lock change only on OK, so reopening after Cancel shows the
    // last accepted entry.
    if (answer == IdOk) {
        calc_->rememberedAge = age;
        calc_->rememberedAgeType = ageType;
        calc_->rememberedHeightType = heightType;
        calc_->rememberedLock = lock;
        calc_->AfterAgeHeight(copy);
        refresh();
    }
}

void KnownDensityDialog::onOk() {
    // When the focused slider box is refused, the dialog stays open.
    if (!TessSliderFocusOk(this)) return;
    const bool typed = !trees_->Untouched();
    if (!calc_->Edited(typed)) {
        // Nothing typed or taken: the stored density, site index and
        // start-up settings stay as they were.
        EndDialog(IdOk);
        return;
    }
    std::optional<KnownDensityCalc::Result> r;
    {
        BusyCursor busy;
        r = calc_->Ok(typed ? std::optional<double>(trees_->TypedValue()) : std::nullopt);
    }
    // On failure the message goes to the parent window when there is one, and the dialog stays
    // open for another try.
    if (!r) {
        MessageBox(parentWidget() ? parentWidget() : this, calc_->failureText(), kDensityErrorCaption, Icon::Error);
        return;
    }
    *density_ = static_cast<float>(r->density);
    *siteIndex_ = static_cast<float>(r->siteIndex);
    // The out-parameters are written first, then the calculator writes its result into the
    // caller's record.
    calc_->Commit(*r, *rec_);
    EndDialog(IdOk);
}

// ---------------------------------------------------------------------------
// DensityDialog

DensityDialog::DensityDialog(QWidget* parent, Document_Output_Tables* rec, float* density, float* siteIndex,
                             int16_t* thinStand, bool repressed, float low, float high, int mode)
    : Dialog(parent, 12160, mode == 0 ? "Initial Density" : "Residual Density"),
      rec_(rec),
      density_(density),
      siteIndex_(siteIndex),
      thinStand_(thinStand),
      model_(DensityInit{mode, repressed, low, high, *density, displayMetric()}),
      workingSI_(*siteIndex) {
    addStatic(2430, "", {0, 0});
    addEdit(25020, {0, 1});
    addScroll(2425, {0, 2, 1, 2})->setMinimumWidth(kScrollWidth);
    addStatic(2434, "", {1, 2});
    addStatic(2433, "", {1, 3})->setAlignment(Qt::AlignRight);
    addStatic(2431, "", {2, 0});
    addEdit(2427, {2, 1});
    addScroll(2428, {2, 2, 1, 2})->setMinimumWidth(kScrollWidth);
    addStatic(103, "", {3, 2});
    addStatic(2429, "", {3, 3})->setAlignment(Qt::AlignRight);
    addCheck(121, "", {4, 0});
    auto* text = addStatic(101, "", {4, 1, 1, 3});
    text->setWordWrap(true);
    // The calculator button opens KnownDensityDialog on this record; see onCalculator.
    addButton(2432, "Calculate from Existing Stand Data", {5, 0, 1, 4});
    addOkCancelHelp();
    setHelpContext(mode == 0 ? 30545 : 30614);

    density_slider_ = new TessSlider(this, 25020, 2425, model_.densityMin(), model_.densityMax(), model_.densityValue(),
                                     10.0, 0);
    spacing_slider_ = new TessSlider(this, 2427, 2428, model_.spacingMin(), model_.spacingMax(), model_.spacingValue(),
                                     0.1, 2);
    density_slider_->ReadAmounts(true);
    // The stored density, which per acre, or past a label's end, the box may
    // not take as typed: noted beside it.
    density_slider_->SetText(model_.DensityText(), *density / units::AreaFactor(displayMetric()));
    // The spacing box is written after the density box, so the two agree at opening.
    ShowSpacing(*density);  // the stored density's own spacing, past the label's end too

    // Set-up.
    // OK with no edit keeps the stored density, past the label's ends too.
    openedDensity_ = *density;
    setText(2430, model_.DensityTitle());
    setText(2431, model_.SpacingTitle());
    setText(2434, model_.LowText());
    setText(2433, model_.HighText());
    setText(103, model_.SpacingLowText());
    setText(2429, model_.SpacingHighText());
    // Residual density of a repressed stand gets a live early-thinning box; other residual stands
    // get a disabled one with a fixed note; an initial density hides both.
    if (mode == 1 && repressed) {
        setCheck(121, thinStand && *thinStand != 0);
        setText(101, model_.RepressionText(rec->input.Est));
        earlyThinCheck();
    } else if (mode == 1) {
        enable(121, false);
        setText(101, "Early-thinning flag for repressed stands.");
    } else {
        show(121, false);
        show(101, false);
    }
    // Mode 0 judges the calculator on the density shown, in trees/ha; mode 1 judges it on the
    // record's Est.
    const double d = mode == 0 ? density_slider_->value() * units::AreaFactor(displayMetric()) : rec->input.Est;
    enable(2432, DensityModel::CalculatorEnabled(rec->input.num_species, d, rec->input.fert_status));
    const InRcd& in = rec->input;
    // A snapshot of the eight start-up fields, taken before any calculator run, which Cancel
    // writes back to undo what a calculator OK committed to the record.
    saved_ = {in.startup_flag_init,   in.startup_flag_pct,   in.startup_density_init, in.startup_density_pct,
              in.startup_bh_age_init, in.startup_bh_age_pct, in.startup_ba_init,      in.startup_ba_pct};

    // A box holding a text it does not take changes nothing in the other.
    on(25020, Event::SliderChanged, [this] {
        // A locked focus or a refused text leaves the model and the spacing as they were.
        if (TessSliderLockFocus || !density_slider_->TextAcceptable()) return;
        const double shown = density_slider_->TypedValue();
        // A typed density asks only for one species and at most 10000 trees/ha.
        if (model_.mode() == 0)
            enable(2432, DensityModel::CalculatorEnabled(rec_->input.num_species,
                                                         shown * units::AreaFactor(displayMetric()), 0));
        // The model takes the density first, so the spacing and early-thinning state below are
        // derived from it.
        model_.DensityChanged(shown);
        ShowSpacing();
        if (model_.mode() == 1 && model_.repressed()) earlyThinCheck();
    });
    // A spacing typed moves the density once its entry is done (the box
    // left, Return, OK), never key by key: the "2" of "2,5" or of "2.5" is
    // no spacing the user gave. The scroll bar moves it at once.
    QLineEdit* spacingEdit = spacing_slider_->edit();
    // textEdited fires only for user edits, never for SetText, so writing the box from code does
    // not mark it typed.
    connect(spacingEdit, &QLineEdit::textEdited, this, [this] { spacingTyped_ = true; });
    connect(spacingEdit, &QLineEdit::editingFinished, this, [this] { TakeTypedSpacing(); });
    // A scroll-bar action clears the typed flag, so the SliderChanged handler below follows the
    // bar at once.
    if (QScrollBar* bar = spacing_slider_->scrollBar())
        connect(bar, &QScrollBar::actionTriggered, this, [this] { spacingTyped_ = false; });
    on(2427, Event::SliderChanged, [this] {
        // While a typed spacing is pending, changes are ignored here and left to TakeTypedSpacing.
        if (TessSliderLockFocus || spacingTyped_ || !spacing_slider_->TextAcceptable()) return;
        FollowSpacing();
    });
    on(121, Event::Clicked, [this] {
        // The sliders are re-ranged only when the model reports that the click changed its limits.
        if (!model_.EarlyThinClicked(isChecked(121))) return;
        rangeSliders();
    });
    on(2432, Event::Clicked, [this] { onCalculator(); });
    on(IdCancel, Event::Clicked, [this] {
        // Cancel restores the start-up fields, then closes.
        InRcd& r = rec_->input;
        r.startup_flag_init = saved_.flagInit;
        r.startup_flag_pct = saved_.flagPct;
        r.startup_density_init = saved_.densityInit;
        r.startup_density_pct = saved_.densityPct;
        r.startup_bh_age_init = saved_.bhAgeInit;
        r.startup_bh_age_pct = saved_.bhAgePct;
        r.startup_ba_init = saved_.baInit;
        r.startup_ba_pct = saved_.baPct;
        EndDialog(IdCancel);
    });
    on(IdOk, Event::Clicked, [this] { onOk(); });
}

DensityDialog::~DensityDialog() = default;

void DensityDialog::ShowSpacing(double storedDensity) {
    // The density's own spacing (of a stored density past the label's ends
    // too): a figure of the density, not one the file stores, so the box
    // notes nothing of it; left as written it is taken as it is.
    double spacing = model_.spacingShown();
    // Square spacing from trees per hectare: 1600 trees/ha gives sqrt(10000 / 1600) = 2.5 m, then
    // scaled to the length unit shown.
    if (storedDensity > 0) spacing = std::sqrt(10000.0 / storedDensity) * units::LengthFactor(displayMetric());
    spacing_slider_->SetText(cfmt("%.2lf", spacing));
    spacingTyped_ = false;  // what was typed there is gone
}

void DensityDialog::FollowSpacing() {
    model_.SpacingChanged(spacing_slider_->TypedValue());
    density_slider_->SetText(model_.DensityText());
    // The density box now differs from what was written at opening, so OK must read the box rather
    // than the opened density.
    densityRewritten_ = true;
    if (model_.mode() == 1 && model_.repressed()) earlyThinCheck();
}

void DensityDialog::TakeTypedSpacing() {
    // The flag is cleared before following, so a second editingFinished for the same entry does
    // nothing.
    if (!spacingTyped_ || TessSliderLockFocus || !spacing_slider_->TextAcceptable()) return;
    spacingTyped_ = false;
    FollowSpacing();
}

void DensityDialog::earlyThinCheck() {
    // The model gets the box's current enabled and checked state and returns both anew.
    const auto box = model_.CheckEarlyThin({isEnabled(121), isChecked(121)});
    enable(121, box.enabled);
    setCheck(121, box.checked);
}

void DensityDialog::rangeSliders() {
    // Both sliders keep their current values; only the density's high end and the spacing's low
    // end are rewritten.
    density_slider_->ResetSlider(model_.densityMin(), model_.densityMax(), density_slider_->value(), 10.0, 0);
    setText(2433, model_.HighText());
    spacing_slider_->ResetSlider(model_.spacingMin(), model_.spacingMax(), spacing_slider_->value(), 0.1, 2);
    setText(103, model_.SpacingLowText());
}

void DensityDialog::onCalculator() {
    float density = static_cast<float>(model_.density());
    float si = workingSI_;
    // In mode 0 the calculator's upper bound is capped at 10000 trees/ha.
    const float high = model_.mode() == 0 ? std::min(static_cast<float>(model_.high()), 10000.0f)
                                          : static_cast<float>(model_.high());
    KnownDensityDialog calc(this, rec_, &density, &si, static_cast<float>(model_.low()), high, model_.mode());
    if (calc.Execute() != IdOk) return;
    // The calculator's OK with nothing to store: the boxes keep what they
    // hold (a stored density is never read back from its rounded text).
    if (density == static_cast<float>(model_.density()) && si == workingSI_) return;
    workingSI_ = si;
    // The density is written rounded to whole display units, and the model then reads it back from
    // the box, so it holds the rounded figure.
    density_slider_->SetText(cfmt("%1.0f", density / units::AreaFactor(displayMetric())));
    densityRewritten_ = true;
    model_.DensityChanged(density_slider_->TypedValue());
    ShowSpacing();
    if (model_.mode() == 1 && model_.repressed()) earlyThinCheck();
}

void DensityDialog::onOk() {
    if (!TessSliderFocusOk(this)) return;
    // A spacing still being typed moves the density box before OK reads it.
    TakeTypedSpacing();  // a spacing typed and not yet left
    // The density written at opening and not edited since keeps the
    // stored one (per acre it is shown rounded to a whole tree).
    *density_ = density_slider_->Untouched() && !densityRewritten_
                    ? static_cast<float>(openedDensity_)
                    : static_cast<float>(density_slider_->TypedValue() * units::AreaFactor(displayMetric()));
    *siteIndex_ = workingSI_;
    // The early-thinning flag is written only for a repressed residual stand with a target
    // pointer, and is 1 only when the box is both checked and enabled.
    if (model_.mode() == 1 && model_.repressed() && thinStand_)
        *thinStand_ = (isChecked(121) && isEnabled(121)) ? 1 : 0;
    EndDialog(IdOk);
}

// ---------------------------------------------------------------------------
// CThinningDensityDialog

namespace {

// Copies the dialog's float arguments into the model's init, taking the metric flag from the
// global.
CTInit ctInit(float ctrt, long low, long high, float ctAge, const float ages[3], float ctht, const float heights[3],
              int16_t ctVariable) {
    CTInit in;
    in.ctrt = ctrt;
    in.ctht = ctht;
    in.ctAge = ctAge;
    in.ctVariable = ctVariable;
    for (int i = 0; i < 3; ++i) {
        in.ages[i] = ages[i];
        in.heights[i] = heights[i];
    }
    in.low = low;
    in.high = high;
    in.metric = displayMetric();
    return in;
}

}  // namespace

CThinningDensityDialog::CThinningDensityDialog(QWidget* parent, Document_Output_Tables* rec, float* ctrt, long low,
                                               long high, float* ctAge, const float ages[3], float* ctht,
                                               const float heights[3], int16_t* ctVariable)
    : Dialog(parent, 10060, "Commercial Thinning"),
      rec_(rec),
      ctrt_(ctrt),
      ctAge_(ctAge),
      ctht_(ctht),
      ctVariable_(ctVariable),
      model_(ctInit(*ctrt, low, high, *ctAge, ages, *ctht, heights, *ctVariable)) {
    rec->input.ct_variable = 1;  // the working record's own; the caller's copy keeps its value

    auto* thin = addGroup(31005, "Thin at:", {0, 0, 1, 2});
    addRadio(16502, "Age", 1, {0, 0, 1, 1, thin});
    addRadio(16501, "Height", 1, {1, 0, 1, 1, thin});
    addCombo(16503, false, {0, 1, 2, 1, thin});
    addStatic(2638, "", {0, 2, 1, 1, thin});
    auto* residual = addGroup(2829, "Residual Density", {1, 0, 1, 2});
    addStatic(-1, cfmt("Trees/%s:", displayMetric() ? "ha" : "a"), {0, 0, 1, 1, residual});
    addEdit(2635, {0, 1, 1, 1, residual});
    addScroll(2624, {0, 2, 1, 2, residual})->setMinimumWidth(kScrollWidth);
    addStatic(2634, "", {1, 2, 1, 1, residual});
    addStatic(2633, "", {1, 3, 1, 1, residual})->setAlignment(Qt::AlignRight);
    addOkCancelHelp();
    setHelpContext(30601);

    const bool metric = displayMetric();
    // The slider's ends are the whole numbers within the limits in display units; its value is the
    // stored density rounded to a whole display unit.
    slider_ = new TessSlider(this, 2635, 2624, static_cast<int>(units::PerAreaWholeMinimum(low, metric)),
                             static_cast<int>(units::PerAreaWholeMaximum(high, metric)),
                             static_cast<int>(std::lround(*ctrt / units::AreaFactor(metric))), 10u, 0);
    slider_->ReadAmounts(true);

    // Set-up.
    const bool heightsShown = *ctVariable != 0;
    // The stored ct_variable chooses the radio, and with it whether heights or ages are listed.
    setCheck(heightsShown ? 16501 : 16502, true);
    fillList();
    setSelIndex(16503, model_.Preselect(heightsShown));
    selected_ = selIndex(16503);
    // At opening no density has been typed, so the held stored density is clamped to the
    // preselected height's limits.
    showLimits(model_.SelectCandidate(selected_, databaseLimits()));
    enable(16502, false);  // the thinning can be switched to a height, never away from it

    on(16503, Event::SelChange, [this] { takeLimits(); });
    // Both lists index the same three candidates, so switching units refills the list and keeps
    // the selected row.
    for (int id : {16502, 16501}) {
        on(id, Event::Clicked, [this] {
            const int at = selIndex(16503);
            fillList();
            setSelIndex(16503, at);
        });
    }
    on(IdOk, Event::Clicked, [this] { onOk(); });
}

CThinningDensityDialog::~CThinningDensityDialog() = default;

void CThinningDensityDialog::fillList() {
    const bool heights = isChecked(16501);
    clearList(16503);
    for (const auto& line : model_.Candidates(heights)) addString(16503, line);
    setText(2638, model_.UnitText(heights));
}

// The lambda captures this and is called at once by SelectCandidate, within the dialog's life.
std::function<void(double, float*, float*)> CThinningDensityDialog::databaseLimits() const {
    return [this](double h, float* max, float* min) { CTModel::DatabaseLimits(*rec_, h, max, min); };
}

void CThinningDensityDialog::takeLimits() {
    // The density typed is checked before the limits of another height
    // rewrite it: a text the slider refuses keeps the height shown.
    if (!TessSliderTextsRead(this)) {
        // The previous height is reselected, and its limits and density stand.
        setSelIndex(16503, selected_);
        return;
    }
    selected_ = selIndex(16503);
    // A typed density is taken into the model before the new height's limits clamp it.
    model_.DensityTyped(!slider_->Untouched(), slider_->TypedValue());
    showLimits(model_.SelectCandidate(selected_, databaseLimits()));
}

void CThinningDensityDialog::showLimits(const CTModel::Slider& s) {
    // The slider moves in steps of 1 over the range the model set.
    slider_->ResetSlider(s.min, s.max, static_cast<int>(model_.ctrt() / units::AreaFactor(displayMetric())), 1u);
    // The density held, which per acre the box may not take as typed: noted.
    slider_->SetText(s.text, s.value);
    setText(2634, s.lowText);
    setText(2633, s.highText);
}

void CThinningDensityDialog::onOk() {
    if (!TessSliderFocusOk(this)) return;
    // The typed density is taken first, so Ok stores it; an unedited box keeps the held density. A
    // selected row outside 0..2 falls back to the first candidate.
    model_.DensityTyped(!slider_->Untouched(), slider_->TypedValue());
    const auto r = model_.Ok(selIndex(16503), isChecked(16501));
    *ctrt_ = static_cast<float>(r.ctrt);
    *ctht_ = static_cast<float>(r.ctht);
    *ctAge_ = static_cast<float>(r.ctAge);
    *ctVariable_ = static_cast<int16_t>(r.ctVariable);
    EndDialog(IdOk);
}
