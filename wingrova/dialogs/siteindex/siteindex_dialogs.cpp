/*
 * Provides the Qt dialogs for setting a species' site index and for working it out from an age and
 * a height. AgeHeightDialog puts the species into the record's slot 0, builds the conversions and
 * an AgeHeightModel over it, forwards slider, radio and lock events to the model, and redraws from
 * the model's state. On OK it writes the model's Result through the caller's pointers.
 * NewSiteIndexDialog drives a SiteIndexModel over a private copy of the record's site-index
 * engine, which stays active while the dialog lives. It opens AgeHeightDialog in mode 0 for
 * "Calculate" and copies its engine back onto the record's on OK.
 */
#include "siteindex_dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <cstring>

#include "aktext.h"
#include "akui.h"
#include "inrcd.h"
#include "specbase.h"
#include "standsim.h"
#include "tessslider.h"
#include "units.h"
#include "vexlor.h"
#include "vexlor_dialogs.h"

using namespace appkit;

namespace {

// Width of the sliders' scroll bars, so that a step is a visible move.
constexpr int kScrollWidth = 200;

// Metric is a global flag; any non-zero value means metric display.
bool displayMetric() { return Metric != 0; }

// A fixed-width text field of a record, read up to its first NUL.
std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Slider range, value and text from the model, without a notice.
void apply(TessSlider* s, const AgeHeightSlider& v) {
    s->ResetSlider(v.lo, v.hi, v.value, 1.0, 2);
    s->SetText(v.text);
}

}  // namespace

// ---------------------------------------------------------------------------
// AgeHeightDialog

AgeHeightDialog::AgeHeightDialog(QWidget* parent, SPECIES_DESC* species, char regen, float stockHeight,
                                 float regenDelay, bool repressed, float relativeSI, int16_t* heightBasis, float low,
                                 float high, float* age, int16_t* ageType, int16_t* heightType, char* lock, int mode,
                                 Document_Output_Tables* rec)
    : Dialog(parent, 10390, "Age/Height"),
      species_(species),
      heightBasis_(heightBasis),
      age_(age),
      ageType_(ageType),
      heightType_(heightType),
      lock_(lock),
      mode_(mode),
      rec_(rec) {
    // The species' curve, then the species into slot 0 of the record, so
    // that every engine call naming species 0 works on it.
    curve_ = sp_code2CurveIndex(fieldText(species->SCd, sizeof species->SCd).c_str(), regen);
    // Written straight into the caller's species, so the curve index stays even if the dialog is
    // cancelled.
    species->curve = static_cast<int16_t>(curve_);
    // A copy carries the regeneration, delay and stocking height this dialog was given, because
    // engine calls on slot 0 read them from there.
    SPECIES_DESC borrowed = *species;
    borrowed.regen = regen;
    borrowed.regen_delay = regenDelay;
    borrowed.stock_height = stockHeight;
    // Slot 0 and stock_age_shift[0] are restored when slot_ is reset in done or destroyed with the
    // dialog.
    slot_ = std::make_unique<BorrowedSlot>(*rec, borrowed);
    conv_ = std::make_unique<RecordConversions>(*rec, mode, curve_);
    const double stock = conv_->engineStockAge();
    // The engine's stock age of the borrowed species goes into the shift. BorrowedSlot puts the
    // old shift back unless OK calls keepStockShift.
    rec->stock_age_shift[0] = static_cast<float>(stock);

    AgeHeightInit in;
    in.mode = mode;
    in.regen = regen;
    in.relativeSI = relativeSI;
    in.regenDelay = regenDelay;
    in.repressed = repressed;
    in.low = low;
    in.high = high;
    in.siteIndex = species->site_index;
    in.age = *age;
    in.ageType = *ageType;
    in.heightType = *heightType;
    // Null pointers from the caller count as basis 100 and unlocked.
    in.heightBasis = heightBasis ? *heightBasis : 100;
    in.locked = lock ? *lock != 0 : false;
    // The lock is forced when fertiliser status is positive or any species has a non-zero gw_flag.
    // The loop stops at MAX_SPECIES even if num_species is larger. The forcing applies only in
    // modes 1 and 2.
    bool forced = rec->input.fert_status > 0;
    for (int s = 0; s < std::min<int>(rec->input.num_species, MAX_SPECIES); ++s)
        forced = forced || rec->input.species[s].gw_flag != 0;
    in.lockForced = mode != 0 && forced;
    in.stockAge = stock;
    in.metric = displayMetric();
    model_ = std::make_unique<AgeHeightModel>(*conv_, in);

    // Controls.
    auto* ages = addGroup(-1, "Age", {0, 0, 1, 4});
    addRadio(2828, "Breast height age", 1, {0, 0, 1, 1, ages});
    addRadio(2829, "Years since planting (Stand Age)", 1, {1, 0, 1, 1, ages});
    addRadio(2830, "Years since disturbance (GROVA Age)", 1, {2, 0, 1, 1, ages});
    addRadio(2831, "Years since germination (Total Age)", 1, {3, 0, 1, 1, ages});
    addRadio(2835, "Years since PCT", 1, {4, 0, 1, 1, ages});
    addStatic(-1, "Age (years):", {1, 0});
    addEdit(2848, {1, 1});
    addScroll(2432, {1, 2, 1, 2})->setMinimumWidth(kScrollWidth);
    addStatic(102, "", {2, 2});
    addStatic(103, "", {2, 3})->setAlignment(Qt::AlignRight);
    auto* heights = addGroup(-1, "Top height", {3, 0, 1, 4});
    addRadio(2826, "Base", 2, {0, 0, 1, 1, heights});
    addRadio(2827, "Actual", 2, {0, 1, 1, 1, heights});
    addStatic(-1, "Height:", {4, 0});
    addEdit(2874, {4, 1});
    addScroll(2823, {4, 2, 1, 2})->setMinimumWidth(kScrollWidth);
    addStatic(2834, "", {4, 4});
    addStatic(104, "", {5, 2});
    addStatic(105, "", {5, 3})->setAlignment(Qt::AlignRight);
    addStatic(2833, "", {6, 0, 1, 2});
    addCheck(2832, "Lock Site Index", {6, 2, 1, 2});
    addCheck(101, "", {7, 0});
    addOkCancelHelp();
    setHelpContext(kAgeHeightHelp);

    // Both sliders start with placeholder ranges. showAgeSlider and showHeightSlider replace them
    // with the model's once Setup has run.
    ageSlider_ = new TessSlider(this, 2848, 2432, 0.0, 300.0, static_cast<double>(*age), 1.0, 2);
    heightSlider_ = new TessSlider(this, 2874, 2823, 0.0, 300.0, 150.0, 1.0, 2);

    // Set-up.
    model_->Setup();
    const bool planted = regen == 'P';
    setText(2829, planted ? "Years since planting (Stand Age)" : "Years since planting");
    setText(2831, planted ? "Years since germination (Total Age)" : "Years since germination (Total/Stand Age)");
    enable(2829, planted);
    // The PCT radio is hidden. Its click handler still runs, and with none of the four known
    // radios checked the type stays unchanged.
    show(2835, false);
    // Maps age-type codes to radios by index. Code 3 has no radio, so a type of 3 or outside 0 to
    // 4 leaves every radio unchecked.
    const int ageRadio[5] = {2828, 2829, 2830, 0, 2831};
    const int t = model_->ageType();
    if (t >= 0 && t <= 4 && ageRadio[t]) setCheck(ageRadio[t], true);
    setCheck(model_->heightType() == 1 ? 2827 : 2826, true);
    // The height-type radios and their group appear only for a repressed stand.
    show(2826, repressed);
    show(2827, repressed);
    heights->setVisible(repressed);
    show(101, false);
    setCheck(2832, model_->locked());
    enable(2832, model_->lockEnabled());
    setText(2834, displayMetric() ? "m" : "ft");
    setText(2833, model_->SiteIndexText());
    showAgeSlider();
    showHeightSlider();

    on(2848, Event::SliderChanged, [this] {
        if (TessSliderLockFocus) return;
        // A true result means the model moved. Only the other slider and the site-index text are
        // redrawn, so the box being typed in is not rewritten.
        if (model_->AgeChanged(ageSlider_->TypedValue())) {
            showHeightSlider();
            setText(2833, model_->SiteIndexText());
        }
    });
    on(2874, Event::SliderChanged, [this] {
        if (TessSliderLockFocus) return;
        if (model_->HeightChanged(heightSlider_->TypedValue())) {
            showAgeSlider();
            setText(2833, model_->SiteIndexText());
        }
    });
    for (int id : {2828, 2829, 2830, 2831, 2835}) {
        on(id, Event::Clicked, [this] {
            // Starting from the current type means a click that leaves no known radio checked
            // keeps it.
            int type = model_->ageType();
            if (isChecked(2828))
                type = kAgeBreastHeight;
            else if (isChecked(2829))
                type = kAgeSincePlanting;
            else if (isChecked(2830))
                type = kAgeSinceDisturbance;
            else if (isChecked(2831))
                type = kAgeTotal;
            if (model_->SetAgeType(type)) showAgeSlider();
        });
    }
    for (int id : {2826, 2827}) {
        on(id, Event::Clicked, [this] {
            if (model_->SetHeightType(isChecked(2827) ? 1 : 0)) showHeightSlider();
        });
    }
    on(2832, Event::Clicked, [this] {
        // Toggling the lock recomputes every bound, so both sliders are redrawn.
        model_->SetLocked(isChecked(2832));
        showAgeSlider();
        showHeightSlider();
    });
    on(IdOk, Event::Clicked, [this] { onOk(); });
}

AgeHeightDialog::~AgeHeightDialog() = default;

void AgeHeightDialog::done(int result) {
    Dialog::done(result);
    // Giving slot 0 back as soon as the dialog ends means a caller reading the record afterwards
    // sees it restored.
    slot_.reset();
}

void AgeHeightDialog::showAgeSlider() {
    const auto& s = model_->ageSlider();
    apply(ageSlider_, s);
    setText(102, cfmt("%.2f", s.lo));
    setText(103, cfmt("%.2f", s.hi));
}

void AgeHeightDialog::showHeightSlider() {
    const auto& s = model_->heightSlider();
    apply(heightSlider_, s);
    setText(104, cfmt("%.2f", s.lo));
    setText(105, cfmt("%.2f", s.hi));
}

void AgeHeightDialog::onOk() {
    // A false result from TessSliderFocusOk keeps the dialog open.
    if (!TessSliderFocusOk(this)) return;
    // A box edited since the program last wrote it is committed as typed, not as the slider's
    // rounded value.
    if (!ageSlider_->Untouched()) model_->KeepTypedAge(ageSlider_->TypedValue());
    if (!heightSlider_->Untouched()) model_->KeepTypedHeight(heightSlider_->TypedValue());
    const auto r = model_->Commit();
    if (!r.edited) {
        // Nothing typed, chosen or switched: the stored values stay.
        EndDialog(IdOk);
        return;
    }
    species_->site_index = static_cast<float>(r.siteIndex);
    species_->Potential_TopHt = static_cast<float>(r.baseHeight);
    species_->Actual_TopHt = static_cast<float>(r.actualHeight);
    // The basis is written only when the model gives one (mode 0) and the caller passed a pointer.
    if (r.heightBasis && heightBasis_) *heightBasis_ = *r.heightBasis;
    *age_ = static_cast<float>(r.age);
    *ageType_ = static_cast<int16_t>(r.ageType);
    *heightType_ = static_cast<int16_t>(r.heightType);
    if (lock_) *lock_ = r.locked ? 1 : 0;
    // slot_ still holds the borrowed species here. Its site index is set to the new one just long
    // enough for the engine to work out the stock age, then restored. keepStockShift stops
    // BorrowedSlot from undoing the new shift.
    if (r.stockShiftChanged) {
        // The planting stock's age on the new site index.
        SPECIES_DESC& sp0 = rec_->input.species[0];
        const float kept = sp0.site_index;
        sp0.site_index = static_cast<float>(r.siteIndex);
        rec_->stock_age_shift[0] = static_cast<float>(conv_->engineStockAge());
        sp0.site_index = kept;
        slot_->keepStockShift();
    }
    EndDialog(IdOk);
}

// ---------------------------------------------------------------------------
// NewSiteIndexDialog

SiteIndexInit SiteIndexInitOf(const SPECIES_DESC& sp, char regen, bool repressed, float relativeSI, float density,
                              bool isMetric, bool proposed) {
    SiteIndexInit in;
    float lo = 0, hi = 0;
    // The bounds come back as floats through out-parameters, chosen by species code, options and
    // regeneration.
    GetSiteBounds(fieldText(sp.code, sizeof sp.code).c_str(), &sp.options, regen, &lo, &hi);
    in.low = lo;
    in.high = hi;
    in.repressed = repressed;
    in.relativeSI = relativeSI;
    in.siteIndex = sp.site_index;
    in.baseTopHeight = sp.Potential_TopHt;
    in.density = density;
    in.siStatus = sp.si_ref_status;
    in.siOverride = sp.si_override;
    in.metric = isMetric;
    in.proposed = proposed;
    return in;
}

NewSiteIndexDialog::NewSiteIndexDialog(QWidget* parent, SPECIES_DESC* species, char regen, float stockHeight,
                                       float regenDelay, bool repressed, float relativeSI, float density,
                                       int16_t* heightBasis, Document_Output_Tables* rec, bool proposed)
    : Dialog(parent, 10380, "Site Index"),
      species_(species),
      regen_(regen),
      stockHeight_(stockHeight),
      regenDelay_(regenDelay),
      relSI_(relativeSI),
      repressed_(repressed),
      heightBasis_(heightBasis),
      rec_(rec),
      model_(SiteIndexInitOf(*species, regen, repressed, relativeSI, density, displayMetric(), proposed)),
      docEngine_(rec->si_engine) {
    // The dialog works on its own engine copy and makes it active. The previously active engine is
    // kept for the destructor.
    own_ = std::make_unique<Vexlor_Engine>(docEngine_, nullptr);
    previousActive_ = setActiveVexlorEngine(own_.get());

    addStatic(20510, cp1252ToUtf8(fieldText(species->Identity, sizeof species->Identity)), {0, 0, 1, 4});
    addStatic(-1, cfmt("Site index (%s):", displayMetric() ? "m" : "ft"), {1, 0});
    addEdit(2872, {1, 1});
    addScroll(2821, {1, 2, 1, 2})->setMinimumWidth(kScrollWidth);
    addStatic(2824, "", {2, 2});
    addStatic(2825, "", {2, 3})->setAlignment(Qt::AlignRight);
    addButton(101, "", {3, 0, 1, 4});
    addButton(102, "Calculate from Age and Height", {4, 0, 1, 4});
    addCheck(108, "Override any site index conversions", {5, 0, 1, 4});
    auto* group = addGroup(107, "Repression", {6, 0, 1, 4});
    addStatic(103, "Density:", {0, 0, 1, 1, group});
    addStatic(20503, "", {0, 1, 1, 1, group});
    addStatic(104, "Base top height:", {1, 0, 1, 1, group});
    addStatic(20504, "", {1, 1, 1, 1, group});
    addStatic(105, "Actual top height:", {2, 0, 1, 1, group});
    addStatic(20501, "", {2, 1, 1, 1, group});
    addStatic(106, "Loss:", {3, 0, 1, 1, group});
    addStatic(20502, "", {3, 1, 1, 1, group});
    addOkCancelHelp();
    setHelpContext(kSiteIndexHelp);

    const double u = units::LengthFactor(displayMetric());
    // The slider runs in display units: metres times u.
    slider_ = new TessSlider(this, 2872, 2821, model_.low() * u, model_.high() * u, model_.startValue() * u, 1.0, 2);
    shownMetres_ = model_.startValue();
    // The stored site index, which a box of two decimals in feet may not
    // take as typed: kept and noted beside it. A starting figure nothing
    // stores is shown to its hundredths, and those are what OK stores.
    keepsShown_ = model_.startStored();
    // A stored figure is shown to two decimals, but the box is also given its exact display value.
    // For 18.3 m in feet the text reads 60.04 while the box stands for about 60.039.
    if (keepsShown_)
        slider_->SetText(model_.Format(shownMetres_), shownMetres_ * u);
    else
        slider_->SetText(model_.Format(shownMetres_));

    // Set-up.
    // The figure the box stands for, at full precision (typed back, the
    // same figure is no change).
    model_.Setup(slider_->TypedValue());
    setText(2824, model_.Format(model_.low()));
    setText(2825, model_.Format(model_.high()));
    showSummary();
    for (int id : {103, 104, 105, 106, 107}) enable(id, repressed_);
    showCurveButton();
    enable(108, model_.overrideEnabled());
    setCheck(108, model_.overrideChecked());

    on(2872, Event::SliderChanged, [this] {
        if (TessSliderLockFocus) return;
        model_.setOverrideChecked(isChecked(108));
        model_.SliderChanged(slider_->TypedValue());
        enable(108, model_.overrideEnabled());
        setCheck(108, model_.overrideChecked());
        showSummary();
    });
    on(101, Event::Clicked, [this] { onCurve(); });
    on(102, Event::Clicked, [this] { onCalculate(); });
    on(IdOk, Event::Clicked, [this] { onOk(); });
}

// Restores the record's engine when there is one, otherwise the engine that was active before.
NewSiteIndexDialog::~NewSiteIndexDialog() { setActiveVexlorEngine(docEngine_ ? docEngine_ : previousActive_); }

void NewSiteIndexDialog::showSummary() {
    const auto s = model_.SummaryTexts();
    setText(20503, s.density);
    setText(20504, s.base);
    setText(20501, s.actual);
    setText(20502, s.loss);
}

void NewSiteIndexDialog::showCurveButton() {
    const std::string code = fieldText(species_->code, sizeof species_->code);
    // The star appears only when the current curve is valid and equals the species' default curve.
    const int curve = own_->SI_CodeToCurveIndex(code.c_str(), regen_);
    const int def = own_->SI_DefCurve(own_->SI_SpecRemap(code.c_str(), 'c'), regen_);
    setText(101, cp1252ToUtf8(CurveButtonText(curve >= 0 && curve == def, own_->SI_CurveName(curve))));
}

void NewSiteIndexDialog::onCurve() {
    const std::string code = fieldText(species_->code, sizeof species_->code);
    // A curve chosen in the equation dialog changes only the private engine. OK copies it to the
    // record's engine; Cancel drops it.
    const int s = own_->SI_SpecRemap(code.c_str(), 'C');
    auto dlg = SI_EquationDialog(*own_, s, regen_, this);
    if (dlg->Execute() == IdOk) {
        own_->SI_SetCurveIndex(s, regen_, dlg->curve());
        showCurveButton();
    }
}

void NewSiteIndexDialog::onCalculate() {
    SPECIES_DESC copy = *species_;
    // The age/height dialog starts from the figure the box stands for.
    copy.site_index = static_cast<float>(typedMetres());
    // The age/height dialog writes the species' own site-index age and types
    // (the record's fields are packed: through local copies).
    float age = species_->si_age;
    int16_t ageType = species_->si_age_type;
    int16_t heightType = species_->si_height_type;
    // The age/height dialog ends (giving the record's slot 0 back) before
    // anything is written: the species may be that slot.
    int answer = IdCancel;
    {
        // Mode 0, with no lock pointer, and this dialog's bounds in metres.
        AgeHeightDialog dlg(this, &copy, regen_, stockHeight_, regenDelay_, repressed_, relSI_, heightBasis_,
                            static_cast<float>(model_.low()), static_cast<float>(model_.high()), &age, &ageType,
                            &heightType, nullptr, 0, rec_);
        answer = dlg.Execute();
    }
    if (answer != IdOk) return;
    species_->si_age = age;
    species_->si_age_type = ageType;
    species_->si_height_type = heightType;
    // The worked-out figure is kept at full precision and stands for the box until the user types
    // again.
    shownMetres_ = copy.site_index;
    keepsShown_ = true;
    slider_->ShowWorked(model_.Format(copy.site_index), copy.site_index * units::LengthFactor(displayMetric()),
                        "worked out from the age and height");
    // Ignored unless the stand is repressed.
    model_.TakeAgeHeight(copy.Potential_TopHt, copy.Actual_TopHt);
    showSummary();
}

double NewSiteIndexDialog::typedMetres() const {
    // An untouched box holding a kept figure returns that figure exactly. Otherwise the typed
    // display value is converted back to metres.
    if (slider_->Untouched() && keepsShown_) return shownMetres_;
    return slider_->TypedValue() / units::LengthFactor(displayMetric());
}

void NewSiteIndexDialog::onOk() {
    if (!TessSliderFocusOk(this)) return;
    model_.setOverrideChecked(isChecked(108));
    model_.Commit(typedMetres(), *species_);
    // Copying the private engine back keeps any curve chosen during the dialog.
    if (docEngine_) *docEngine_ = *own_;
    EndDialog(IdOk);
}
