/*
 * Implements the mortality, snag and coarse woody debris table views and the three dialogs they
 * open. The snag and debris model dialogs copy every species' coefficients from the record and
 * show one species at a time. Switching species first stores the shown values, and the switch is
 * refused if any of them cannot be read. OK writes all the copies back into the record. The debris
 * table dialog edits the caller's debris options through pointers and writes them only on OK. Each
 * view's EditViewParameters runs its dialogs, reruns the document, notifies the views and may mark
 * the document dirty; plotting goes through PlotOwnTable.
 */
#include "dead_wood_views.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <optional>

#include "akui.h"
#include "aktext.h"
#include "aksystem.h"
#include "akframe.h"
#include "plot_seam.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "tessslider.h"
#include "units.h"

using namespace appkit;

namespace {

// Caption of the refusal messages shown when CWDDialog's OK reads the recruitment ages.
constexpr const char* kEntryCaption = "GROVA Error";

// A whole number of years typed into a slider's edit, or nothing.
std::optional<long> WholeYears(const TessSlider& s) {
    // The range is the whole int range, so only text that is not a whole number gives nothing.
    // Out-of-range years still come back, and the range check is left to OK.
    const std::optional<double> n = ReadTypedWholeNumber(s.GetText(), INT_MIN, INT_MAX).Number();
    if (!n) return std::nullopt;
    return static_cast<long>(*n);
}

std::string SpeciesName(const SPECIES_DESC& s) {
    // Identity is a fixed array that may have no terminator, so strnlen stops at its size.
    // Trailing blanks are trimmed, and a blank name falls back to the species code.
    std::string name(s.Identity, strnlen(s.Identity, sizeof s.Identity));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) name.assign(s.code, strnlen(s.code, sizeof s.code));
    return name;
}

// Clamps the stored count to 0..MAX_SPECIES so that loops over the MAX_SPECIES-sized copies never
// overrun. For example, a count of -3 gives no species and no rows.
int SpeciesCount(const InRcd& in) { return std::clamp<int>(in.num_species, 0, MAX_SPECIES); }

// On opening, the dialog's parent is the application's main frame when there is one; otherwise it
// is the view itself.
QWidget* MainWindowOr(WinGrovaView* view, bool onOpen) {
    GrovaContext* app = view->doc().context();
    if (onOpen && app && app->frame()) return static_cast<QWidget*>(app->frame());
    return view;
}

// The plot of an own-layout view: the variable dialog, then the table.
template <class Fill> void PlotOwnTable(WinGrovaView& view, const std::vector<std::string>& items, Fill fill) {
    // index and the names are filled by the variable dialog. A cancel there returns before the
    // shared plot data is touched.
    short index = 0;
    std::string name, curveName;
    if (!ChoosePlotVariable(&view, view.doc(), items, &index, &name, &curveName)) return;
    // A single shared curve store: the title and label are set here, and fill adds the curves and
    // the x range.
    PlotCurveData& data = ThePlotCurveData();
    data.title = curveName;
    data.yLabel = name;
    PlotXRange range;
    // When fill returns false nothing is plotted, although the title and label have already been
    // written.
    if (!fill(index, data, &range)) return;
    ApplyAxisLabelMode(data, PlotPreferences().plotAxis1, 30);
    PlotTable(&view, data, range.from, range.to, range.step, 0);
}

// Plotting needs a record and at least one row; a record with zero rows is ignored.
bool HasRows(WinGrovaView& view) { return view.doc().rec() && view.doc().record().num_rows > 0; }

}  // namespace

// --- SnagCoefDialog ------------------------------------------------------------------

namespace {

// Decimals shown for the four snag coefficients and for the debris rate k.
constexpr unsigned kSnagDecimals = 4, kCwdRateDecimals = 3;

}  // namespace

SnagCoefDialog::SnagCoefDialog(QWidget* parent, Document_Output_Tables& rec, bool metric)
    : Dialog(parent, 10230, "Snag Specifications"), rec_(rec), metric_(metric) {
    addStatic(0, "Species:", {0, 0});
    addCombo(IdSnagSpecies, false, {0, 1, 1, 3});
    QGroupBox* model = addGroup(0, "Snag Fall Model", {1, 0, 1, 4});
    addStatic(0, "Probability of Standing =   1 / (1 + exp(b0 + b1*YearsDead + b2*DBH + b3*YearsDead*DBH))",
              {0, 0, 1, 4, model});
    const char* labels[4] = {"b0", "b1", "b2", "b3"};
    for (int i = 0; i < 4; ++i) {
        addStatic(0, labels[i], {1 + i, 0, 1, 1, model});
        addEdit(IdSnagB0 + i, {1 + i, 1, 1, 1, model});
    }
    addButton(IdSnagDefaults, "Use Defaults for this Species", {5, 1, 1, 2, model});
    QGroupBox* example = addGroup(0, "Example", {2, 0, 1, 4});
    addStatic(0, "YearsDead =", {0, 0, 1, 1, example});
    addEdit(IdSnagYearsDead, {0, 1, 1, 1, example});
    addStatic(0, metric ? "DBH (cm) =" : "DBH (in) =", {1, 0, 1, 1, example});
    addEdit(IdSnagDbh, {1, 1, 1, 1, example});
    addButton(IdSnagCompute, "Probability?", {2, 0, 1, 1, example});
    addEdit(IdSnagProbability, {2, 1, 1, 1, example})->setReadOnly(true);
    addCheck(IdSnagThinned, "Thinned Stems Become Snags", {3, 0, 1, 4});
    // The hidden check box still gets its enabled state and tick from the record, so OK writes
    // thin_to_snag back unchanged unless code shows it.
    show(IdSnagThinned, false);  // hidden, as in the resource
    addOkCancelHelp(true);
    setHelpContext(30457);
    // Each coefficient box holds a pasted figure whole: OK reads every
    // character of it, never the first few as another coefficient.
    for (int i = 0; i < 4; ++i) holdWholeText(IdSnagB0 + i);
    // The species' coefficients, edited in a copy.
    const InRcd& in = rec_.input;
    // The dialog edits only these per-species copies; the record is changed on OK alone.
    for (int s = 0; s < SpeciesCount(in); ++s) std::memcpy(coefs_[s], in.snag_coefs[s], sizeof coefs_[s]);
    for (int s = 0; s < SpeciesCount(in); ++s) addString(IdSnagSpecies, SpeciesName(in.species[s]));
    // shown_ starts at 0, matching this first selection and the boxes built below.
    setSelIndex(IdSnagSpecies, 0);
    enable(IdSnagThinned, in.Trt != 0);
    setCheck(IdSnagThinned, in.thin_to_snag != 0);
    // The boxes start with species 0's stored values.
    for (int i = 0; i < 4; ++i) boxes_[i] = TessCoefficientBox(this, IdSnagB0 + i, coefs_[0][i], kSnagDecimals, false);
    years_ = TessExampleBox(this, IdSnagYearsDead, 0, "10");
    // The example DBH is the model's default, converted to the display unit and printed without
    // decimals.
    dbh_ = TessExampleBox(this, IdSnagDbh, 0, cfmt("%-3.0f", units::CmShown(units::kSnagExampleDbhCm, metric_)));
    Show();
    // The probability is filled at once from the defaults.
    Example();
    on(IdSnagSpecies, Event::SelChange, [this] {
        // If the shown species' values cannot be read, the combo is put back on that species so
        // that the selection and shown_ stay in step; the typed text stays for mending.
        if (!ReadShown()) {
            setSelIndex(IdSnagSpecies, shown_);
            return;
        }
        // max(0, …) keeps a -1 (no selection) from indexing the copies.
        shown_ = std::max(0, selIndex(IdSnagSpecies));
        Show();
        Example();
    });
    on(IdSnagDefaults, Event::Clicked, [this] {
        // Overwrites only the shown species' copy; the record still waits for OK.
        getsnagcoefs(rec_.input.species[shown_].code, coefs_[shown_]);
        Show();
        Example();
    });
    // A refused text is told, and the example goes blank until it is mended.
    on(IdSnagCompute, Event::Clicked, [this] {
        // Reads every slider's text, which may report a refused text, then recomputes from what
        // was taken.
        TessSliderTextsRead(this);
        Example();
    });
    // Any box whose text is refused blanks the result, so a stale probability is never shown.
    for (TessSlider* box : {boxes_[0], boxes_[1], boxes_[2], boxes_[3], years_, dbh_})
        connect(box, &TessSlider::unread, this, [this] { setText(IdSnagProbability, ""); });
    on(IdOk, Event::Clicked, [this] {
        // The dialog stays open unless the focused field is accepted and the shown species reads.
        // Only then are all species copied back.
        if (!TessSliderFocusOk(this) || !ReadShown()) return;
        InRcd& in = rec_.input;
        for (int s = 0; s < SpeciesCount(in); ++s) std::memcpy(in.snag_coefs[s], coefs_[s], sizeof coefs_[s]);
        in.thin_to_snag = isChecked(IdSnagThinned) ? 1 : 0;
        EndDialog(IdOk);
    });
}

void SnagCoefDialog::Show() {
    // Puts the shown species' stored coefficients into the four boxes.
    for (int i = 0; i < 4; ++i) TessShowStored(*boxes_[i], coefs_[shown_][i]);
}

bool SnagCoefDialog::ReadShown() {
    // Reads into a temporary, so a refusal at b2 leaves b0 and b1 of coefs_ unchanged: all four
    // are stored or none.
    float read[4];
    for (int i = 0; i < 4; ++i) {
        double v = 0.0;
        if (!TessTakeValue(*boxes_[i], v)) return false;
        read[i] = static_cast<float>(v);
    }
    std::memcpy(coefs_[shown_], read, sizeof read);
    return true;
}

void SnagCoefDialog::Example() {
    // Any box not taken (refused or unread) blanks the result instead of computing with old
    // values.
    if (!TessAllTaken({boxes_[0], boxes_[1], boxes_[2], boxes_[3], years_, dbh_})) {
        setText(IdSnagProbability, "");
        return;
    }
    float coefs[4];
    // The example uses the typed coefficients, not the stored copy, so an edit shows before a
    // species switch stores it.
    for (int i = 0; i < 4; ++i) coefs[i] = static_cast<float>(boxes_[i]->TypedValue());
    const float years = static_cast<float>(years_->TypedValue());
    // DBH is typed in the display unit and is brought back to the model's unit only when imperial.
    const float dbh = units::OverInImperial(static_cast<float>(dbh_->TypedValue()), units::kCmToInF, metric_);
    const float p = ProbLeftStanding(years, dbh, coefs);
    // Printed as a percentage with one decimal, for example 0.853 gives "85.3%".
    setText(IdSnagProbability, cfmt("%3.1f%%", p * 100.0));
}

// --- CWDModelDialog -------------------------------------------------------------------

CWDModelDialog::CWDModelDialog(QWidget* parent, Document_Output_Tables& rec, bool metric)
    : Dialog(parent, 13020, "CWD Volume Decay Function"), rec_(rec), metric_(metric) {
    addStatic(0, "Species:", {0, 0});
    addCombo(IdCwdSpecies, false, {0, 1, 1, 2});
    QGroupBox* model = addGroup(0, "Decay Model", {1, 0, 1, 3});
    addStatic(0, "Y(t) = Y(0) *  e^(-k * t)", {0, 0, 1, 3, model});
    addStatic(0, "where Y(t) is the volume remaining of the original volume (Y(0)) at time t", {1, 0, 1, 3, model});
    addStatic(0, "k =", {2, 0, 1, 1, model});
    addEdit(IdCwdK, {2, 1, 1, 1, model});
    addButton(IdCwdDefaults, "Use Defaults for this Species", {2, 2, 1, 1, model});
    QGroupBox* example = addGroup(0, "Example", {2, 0, 1, 3});
    addStatic(0, metric ? "Old Volume (m3/ha) =" : "Old Volume (ft3/a) =", {0, 0, 1, 1, example});
    addEdit(IdCwdOldVolume, {0, 1, 1, 1, example});
    addStatic(0, "Time (yrs) =", {1, 0, 1, 1, example});
    addEdit(IdCwdTime, {1, 1, 1, 1, example});
    addButton(IdCwdCompute, "New Volume?", {2, 0, 1, 1, example});
    addEdit(IdCwdNewVolume, {2, 1, 1, 1, example})->setReadOnly(true);
    addOkCancelHelp(true);
    setHelpContext(30550);
    // The species' coefficients, edited in a copy.
    const InRcd& in = rec_.input;
    // One decay rate per species, edited in this copy until OK.
    for (int s = 0; s < SpeciesCount(in); ++s) k_[s] = in.cwd_coefs[s];
    for (int s = 0; s < SpeciesCount(in); ++s) addString(IdCwdSpecies, SpeciesName(in.species[s]));
    setSelIndex(IdCwdSpecies, 0);
    // The rate box starts with species 0's stored k.
    rate_ = TessCoefficientBox(this, IdCwdK, k_[0], kCwdRateDecimals, true);
    // The example volume is the model's default, converted to the display unit with one decimal.
    old_ = TessExampleBox(this, IdCwdOldVolume, 1,
                          cfmt("%-3.1f", units::VolumePerAreaShown(units::kDebrisExampleVolumeM3PerHa, metric_)));
    time_ = TessExampleBox(this, IdCwdTime, 0, "10");
    Show();
    Example();
    on(IdCwdSpecies, Event::SelChange, [this] {
        if (!ReadShown()) {
            setSelIndex(IdCwdSpecies, shown_);
            return;
        }
        shown_ = std::max(0, selIndex(IdCwdSpecies));
        Show();
        Example();
    });
    on(IdCwdDefaults, Event::Clicked, [this] {
        // Replaces only the shown species' rate in the copy.
        getcwdcoefs(rec_.input.species[shown_].code, &k_[shown_]);
        Show();
        Example();
    });
    // A refused text is told, and the example goes blank until it is mended.
    on(IdCwdCompute, Event::Clicked, [this] {
        TessSliderTextsRead(this);
        Example();
    });
    // A refused text in any of the three boxes blanks the new volume.
    for (TessSlider* box : {rate_, old_, time_})
        connect(box, &TessSlider::unread, this, [this] { setText(IdCwdNewVolume, ""); });
    on(IdOk, Event::Clicked, [this] {
        // Same gate as the snag dialog: the focused field must be accepted and the shown rate must
        // read, or the dialog stays open.
        if (!TessSliderFocusOk(this) || !ReadShown()) return;
        InRcd& in = rec_.input;
        for (int s = 0; s < SpeciesCount(in); ++s) in.cwd_coefs[s] = k_[s];
        EndDialog(IdOk);
    });
}

// Shows the current species' stored rate.
void CWDModelDialog::Show() { TessShowStored(*rate_, k_[shown_]); }

// On a refusal k_ keeps its previous value.
bool CWDModelDialog::ReadShown() {
    double v = 0.0;
    if (!TessTakeValue(*rate_, v)) return false;
    k_[shown_] = static_cast<float>(v);
    return true;
}

// Any box not taken blanks the result.
void CWDModelDialog::Example() {
    if (!TessAllTaken({rate_, old_, time_})) {
        setText(IdCwdNewVolume, "");
        return;
    }
    float k = static_cast<float>(rate_->TypedValue());
    // An imperial per-acre volume is converted to the model's per-hectare unit before decay, and
    // the result is converted back at the next step.
    const float old = units::TimesOverInImperial(static_cast<float>(old_->TypedValue()), units::kHaToAcresF,
                                                 units::kM3ToFt3F, metric_);
    // k is a local copy passed by pointer. By the formula the dialog shows, k = 0.05, 100 and 10
    // years give 100 × e^-0.5 ≈ 60.7.
    double v = DecayCWDVolume(old, static_cast<float>(time_->TypedValue()), &k);
    v = units::TimesOverInImperial(v, units::kM3ToFt3F, units::kHaToAcresF, metric_);
    setText(IdCwdNewVolume, cfmt("%-3.1f", v));
}

// --- CWDDialog ---------------------------------------------------------------------------

CWDDialog::CWDDialog(QWidget* parent, int maximum, int32_t* from, int32_t* to, int32_t* mode, uint8_t* trees)
    : Dialog(parent, 13000, "Coarse Woody Debris Table Options"),
      from_(from),
      to_(to),
      mode_(mode),
      trees_(trees),
      maximum_(std::max(1, maximum)) {
    // Radio groups 1 (periodic or cumulative), 2 (trees or volume) and 3 (all or window) are kept
    // mutually exclusive by the handlers below.
    QGroupBox* kind = addGroup(0, "Table", {0, 0, 1, 3});
    addRadio(IdCwdPeriodic, "Report CWD Periodic Recruitment as: ", 1, {0, 0, 1, 2, kind});
    addRadio(IdCwdTrees, "Number of Trees", 2, {1, 1, 1, 1, kind});
    addRadio(IdCwdVolume, "Volume", 2, {2, 1, 1, 1, kind});
    addRadio(IdCwdCumulative, "Cumulative Volume of CWD (less decay) ", 1, {3, 0, 1, 2, kind});
    addRadio(IdCwdAll, "All CWD created since age 0", 3, {4, 1, 1, 1, kind});
    addRadio(IdCwdWindow, "Specify recruitment age", 3, {5, 1, 1, 1, kind});
    QGroupBox* range = addGroup(0, "Recruitment age (years before each row)", {1, 0, 1, 3});
    addStatic(0, "From", {0, 0, 1, 1, range});
    addEdit(IdCwdFrom, {0, 1, 1, 1, range});
    addScroll(IdCwdFromScroll, {0, 2, 1, 1, range});
    addStatic(0, "To", {1, 0, 1, 1, range});
    addEdit(IdCwdTo, {1, 1, 1, 1, range});
    addScroll(IdCwdToScroll, {1, 2, 1, 1, range});
    auto* explain = addStatic(IdCwdExplain, "", {2, 0, 1, 3});
    explain->setWordWrap(true);
    explain->setMinimumHeight(60);
    addOkCancelHelp(true);
    setHelpContext(30552);
    // From runs 0..maximum-1 and To runs 1..maximum. With maximum 80, From may be 79 and To 80.
    fromSlider_ = std::make_unique<TessSlider>(this, IdCwdFrom, IdCwdFromScroll, 0, maximum_ - 1, 0, 1u, 0u);
    toSlider_ = std::make_unique<TessSlider>(this, IdCwdTo, IdCwdToScroll, 1, maximum_, 1, 1u, 0u);
    // The form as last chosen, its ages held to the table's.
    savedFrom_ = std::min<long>(*from_, maximum_);
    savedTo_ = std::clamp<long>(*to_, 1, maximum_);
    fromSlider_->SetText(std::to_string(savedFrom_));
    toSlider_->SetText(std::to_string(savedTo_));
    // A set trees byte makes the form periodic even when mode is not 1. Mode 0 ticks All, mode 2
    // ticks Window, and any other mode ticks neither.
    const bool periodic = *trees_ || *mode_ == 1;
    setCheck(periodic ? IdCwdPeriodic : IdCwdCumulative, true);
    if (periodic) setCheck(*trees_ ? IdCwdTrees : IdCwdVolume, true);
    if (!periodic && *mode_ == 0) setCheck(IdCwdAll, true);
    if (!periodic && *mode_ == 2) setCheck(IdCwdWindow, true);
    // Sets the enabled states and the explanation for the form as loaded.
    Refresh();
    // Periodic (trees or volume) and cumulative (the whole table or an age
    // window) exclude each other: choosing one side ticks one of its own
    // choices and clears the other side's.
    on(IdCwdPeriodic, Event::Clicked, [this] {
        // Clicking Periodic clears Cumulative, unless Trees is already ticked and Cumulative is
        // not.
        if (isChecked(IdCwdCumulative) || !isChecked(IdCwdTrees)) Pick(IdCwdPeriodic, {IdCwdCumulative});
        // With no periodic choice yet, Trees becomes the default and the cumulative choices are
        // cleared.
        if (!isChecked(IdCwdTrees) && !isChecked(IdCwdVolume)) Pick(IdCwdTrees, {IdCwdVolume, IdCwdAll, IdCwdWindow});
        Refresh();
    });
    on(IdCwdCumulative, Event::Clicked, [this] {
        // With no cumulative choice yet, All becomes the default and the periodic side is cleared.
        if (!isChecked(IdCwdAll) && !isChecked(IdCwdWindow))
            Pick(IdCwdAll, {IdCwdPeriodic, IdCwdTrees, IdCwdVolume, IdCwdWindow});
        Refresh();
    });
    on(IdCwdTrees, Event::Clicked, [this] {
        Pick(IdCwdTrees, {IdCwdVolume});
        Refresh();
    });
    on(IdCwdVolume, Event::Clicked, [this] {
        Pick(IdCwdVolume, {IdCwdTrees});
        Refresh();
    });
    on(IdCwdAll, Event::Clicked, [this] {
        Pick(IdCwdAll, {IdCwdWindow});
        Refresh();
    });
    on(IdCwdWindow, Event::Clicked, [this] {
        Pick(IdCwdWindow, {IdCwdAll});
        Refresh();
    });
    // The explanation follows what is typed, also a year the slider does
    // not take (OK refuses it with its reason).
    for (TessSlider* s : {fromSlider_.get(), toSlider_.get()}) {
        QObject::connect(s, &TessSlider::changed, this, [this] {
            // Edits made while TessSliderLockFocus is set do not redraw the explanation; a refused
            // text always does.
            if (!TessSliderLockFocus) Explain();
        });
        QObject::connect(s, &TessSlider::unread, this, [this] { Explain(); });
    }
    on(IdOk, Event::Clicked, [this] {
        if (!TessSliderFocusOk(this)) return;
        // Without the age window, the saved ages are written back unchanged.
        long from = savedFrom_, to = savedTo_;
        // A radio of the group not in use may stay ticked (it is greyed).
        const bool periodic = isChecked(IdCwdPeriodic);
        if (!periodic && isChecked(IdCwdWindow)) {
            // Whole years only: 12.5 is refused, never read as 12.
            const std::optional<double> f = acceptedNumber(
                IdCwdFrom, ReadTypedWholeNumber(fromSlider_->GetText(), 0, maximum_ - 1), kEntryCaption);
            if (!f) return;
            const std::optional<double> t = acceptedNumber(
                IdCwdTo, ReadTypedWholeNumber(toSlider_->GetText(), 1, maximum_), kEntryCaption);
            if (!t) return;
            from = static_cast<long>(*f);
            to = static_cast<long>(*t);
            // Equal ages would give an empty window, so they are refused with a message.
            if (from == to) {
                MessageBox(this, "Range 'From' cannot be equal to Range 'To'.", "GROVA Error", Icon::Error,
                           Buttons::Ok);
                return;
            }
        }
        *from_ = static_cast<int32_t>(from);
        *to_ = static_cast<int32_t>(to);
        *mode_ = periodic ? 1 : isChecked(IdCwdAll) ? 0 : 2;
        *trees_ = periodic && isChecked(IdCwdTrees) ? 1 : 0;
        EndDialog(IdOk);
    });
}

// Defined here because the header only forward-declares TessSlider, and unique_ptr needs the
// complete type to delete it.
CWDDialog::~CWDDialog() = default;

// Ticks one radio and clears the listed ones explicitly, whatever their group.
void CWDDialog::Pick(int on, std::initializer_list<int> off) {
    setCheck(on, true);
    for (int id : off) setCheck(id, false);
}

// Run after every click: enables each side's choices, then shows or hides the age window.
void CWDDialog::Refresh() {
    const bool periodic = isChecked(IdCwdPeriodic);
    if (periodic) setCheck(IdCwdCumulative, false);
    enable(IdCwdTrees, periodic);
    enable(IdCwdVolume, periodic);
    enable(IdCwdAll, !periodic);
    enable(IdCwdWindow, !periodic);
    const bool window = isChecked(IdCwdWindow) && !periodic;
    // Whether From is enabled records if the window was on before this refresh, so the texts are
    // swapped only on a change.
    const bool fromOn = isEnabled(IdCwdFrom);
    if (window && !fromOn) {
        // Turning the window on brings back the last saved ages.
        fromSlider_->SetText(std::to_string(savedFrom_));
        toSlider_->SetText(std::to_string(savedTo_));
    } else if (!window && fromOn) {
        // Turning it off saves the typed ages, keeping the old saved value when a text is not a
        // whole number, and then blanks the edits.
        savedFrom_ = WholeYears(*fromSlider_).value_or(savedFrom_);
        savedTo_ = WholeYears(*toSlider_).value_or(savedTo_);
        setText(IdCwdFrom, "");
        setText(IdCwdTo, "");
    }
    for (int id : {IdCwdFrom, IdCwdFromScroll, IdCwdTo, IdCwdToScroll}) enable(id, window);
    Explain();
}

void CWDDialog::Explain() {
    // The sentence follows the ticked choices. The window case needs both ages to be whole
    // numbers, out of range or not.
    std::string text;
    if (isChecked(IdCwdTrees) && isChecked(IdCwdPeriodic))
        text = "Each row in your table will display the number of trees that have fallen since the previous age step.";
    else if (isChecked(IdCwdAll) && !isChecked(IdCwdPeriodic))
        text =
            "Each row in your table will display the volume of all CWD that has accumulated (less decay) since "
            "stand establishment.";
    else if (isChecked(IdCwdVolume) && isChecked(IdCwdPeriodic))
        text = "Each row in your table will display the volume that has fallen since the previous age step.";
    else {
        // The years as typed (a year OK refuses as out of range included);
        // while one is no whole number there is nothing to explain.
        const std::optional<long> from = WholeYears(*fromSlider_), to = WholeYears(*toSlider_);
        // A year that is not a whole number leaves the explanation blank instead of showing a
        // stale one.
        if (!from || !to) {
            setText(IdCwdExplain, "");
            return;
        }
        text = cfmt(
            "Each row in your table (as specified in 'Table Specifications') will report the cumulative "
            "volume of CWD less decay, only for trees that became CWD %ld to %ld years earlier.",
            *from, *to);
    }
    setText(IdCwdExplain, text);
}

// --- TMortView -------------------------------------------------------------------------------

TMortView::TMortView(WinGrovaDocument& doc) : WinGrovaView(doc, 6) {
    // The mortality view has no parameters, so its parameters command is always disabled.
    onEnable(CmEditViewParams, [](CommandState& s) { s.enabled = false; });
    onCommand(kPlotCommand, [this] { CmPlotTable(); });
    onCommand(CmViewHelp, [] { ShowHelp(30443); });
    FillText();
}

void TMortView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                           bool withTitle) {
    // A negative row count writes nothing; a table with zero rows is still written, with its
    // headings.
    if (!rec || rec->num_rows < 0) return;
    WriteMortalityTable(out, *rec, DeadWoodFlags::FromEngine(), delimiter, lineEnd, withTitle);
}

void TMortView::CmPlotTable() {
    if (!HasRows(*this)) return;
    Document_Output_Tables& rec = doc().record();
    const DeadWoodFlags f = DeadWoodFlags::FromEngine();
    PlotOwnTable(*this, MortalityPlotItems(rec, f), [&](int item, PlotCurveData& data, PlotXRange* range) {
        // The period mortality is rebuilt into its shared buffer on each plot, before the plot
        // data reads it.
        BuildPeriodMortality(rec, ThePeriodMortality());
        return MortalityPlotData(rec, ThePeriodMortality(), item, f, data, range);
    });
}

// --- TSnagView --------------------------------------------------------------------------------

TSnagView::TSnagView(WinGrovaDocument& doc) : WinGrovaView(doc, 7) {
    // The snag menu command opens the dialog as an edit, not as an opening.
    onCommand(CmSnagSpecs, [this] { EditViewParameters(false); });
    onCommand(kPlotCommand, [this] { CmPlotTable(); });
    onCommand(CmViewHelp, [] { ShowHelp(1284); });
    FillText();
}

void TSnagView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                           bool withTitle) {
    // Same guard as the mortality table.
    if (!rec || rec->num_rows < 0) return;
    WriteSnagTable(out, *rec, DeadWoodFlags::FromEngine(), delimiter, lineEnd, withTitle);
}

// Runs the snag dialog. On OK it reruns the document, tells the views and marks the document
// dirty. It returns false only on cancel.
bool TSnagView::EditViewParameters(bool onOpen) {
    doc().ActivateEngine();
    InRcd& in = doc().record().input;
    // On opening, once snag analysis is flagged the dialog is skipped and the view opens as it is.
    if (onOpen && (in.AnalysisFlags & ANALYSIS_SNAG)) return true;
    SnagCoefDialog dlg(MainWindowOr(this, onOpen), doc().record(), Metric != 0);
    if (dlg.Execute() != IdOk) return false;
    {
        BusyCursor busy;
        // The flag is set only on opening, so later openings skip the dialog.
        if (onOpen) in.AnalysisFlags |= ANALYSIS_SNAG;
        // The run happens under a busy cursor, whose scope ends before the views are notified.
        doc().Run();
    }
    doc().NotifyViews(vnTablesChanged);
    doc().setDirty(true);
    return true;
}

void TSnagView::CmPlotTable() {
    if (!HasRows(*this)) return;
    Document_Output_Tables& rec = doc().record();
    const DeadWoodFlags f = DeadWoodFlags::FromEngine();
    PlotOwnTable(*this, SnagPlotItems(rec, f), [&](int item, PlotCurveData& data, PlotXRange* range) {
        return SnagPlotData(rec, item, f, data, range);
    });
}

// --- TCWDView ---------------------------------------------------------------------------------

TCWDView::TCWDView(WinGrovaDocument& doc) : WinGrovaView(doc, 11), buffer_(std::make_unique<DebrisBuffer>()) {
    // Options are taken before FillText, so the first text already uses them.
    TakeOptions();
    onCommand(CmCwdSpecs, [this] { EditViewParameters(false); });
    onCommand(kPlotCommand, [this] { CmPlotTable(); });
    // Help depends on the form: periodic tables have their own topic.
    onCommand(CmViewHelp, [this] { ShowHelp(options_.mode == 1 ? 30553 : 30554); });
    FillText();
}

void TCWDView::TakeOptions() {
    GrovaContext* app = doc().context();
    if (!app) {
        // Without a program context, the defaults are the whole table (0 to 300), cumulative, by
        // volume.
        options_ = ViewDebrisOptions(0, 300, 0, false);
        return;
    }
    const auto& o = app->debrisOptions;
    options_ = ViewDebrisOptions(o.from, o.to, o.mode, o.trees != 0);
}

void TCWDView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                          bool withTitle) {
    if (!rec || rec->num_rows < 0) return;
    // The table needs the current options and the view's buffer.
    WriteCwdTable(out, *rec, options_, *buffer_, DeadWoodFlags::FromEngine(), delimiter, lineEnd, withTitle);
}

bool TCWDView::EditViewParameters(bool onOpen) {
    doc().ActivateEngine();
    GrovaContext* app = doc().context();
    // A new view starts from the whole table, cumulative.
    if (onOpen && app) app->debrisOptions = GrovaContext::DebrisOptions{0, 300, 0, 0};
    InRcd& in = doc().record().input;
    bool result = true;
    bool standChanged = false;  // the table's form is the program's, not the stand's
    // The debris model, asked for on opening only until it has been set.
    if (!(onOpen && (in.AnalysisFlags & ANALYSIS_CWD))) {
        CWDModelDialog dlg(MainWindowOr(this, onOpen), doc().record(), Metric != 0);
        if (dlg.Execute() == IdOk) {
            standChanged = true;
            // A changed decay model reruns the document.
            doc().Run();
            if (onOpen) in.AnalysisFlags |= ANALYSIS_CWD;
        } else {
            result = false;
        }
    }
    // The table's form, on opening only.
    if (onOpen && result) {
        const Document_Output_Tables& rec = doc().record();
        int maximum = 1;
        // maximum is the last row's age and at least 1. A last age of 120 gives 120; no rows, or
        // no ages, give 1.
        if (rec.num_rows > 0 && rec.row_age) maximum = std::max(1, static_cast<int>(rec.row_age[rec.num_rows - 1]));
        GrovaContext::DebrisOptions scratch{0, 300, 0, 0};
        // Without a context, the dialog edits a scratch set that is dropped afterwards.
        GrovaContext::DebrisOptions& o = app ? app->debrisOptions : scratch;
        // The dialog writes into a copy, so a cancel leaves the program's options as they were.
        GrovaContext::DebrisOptions edited = o;
        CWDDialog dlg(MainWindowOr(this, true), maximum, &edited.from, &edited.to, &edited.mode, &edited.trees);
        if (dlg.Execute() == IdOk) {
            o = edited;
            // The view takes the accepted form at once.
            options_ = ViewDebrisOptions(o.from, o.to, o.mode, o.trees != 0);
        } else {
            result = false;
        }
    }
    if (result) {
        doc().NotifyViews(vnTablesChanged);
        // Only a change to the decay model dirties the document; the table's form belongs to the
        // program.
        if (standChanged) doc().setDirty(true);
    }
    return result;
}

void TCWDView::CmPlotTable() {
    if (!HasRows(*this)) return;
    Document_Output_Tables& rec = doc().record();
    const DeadWoodFlags f = DeadWoodFlags::FromEngine();
    PlotOwnTable(*this, CwdPlotItems(rec, options_, f), [&](int item, PlotCurveData& data, PlotXRange* range) {
        // Plots with the view's current options and reuses its buffer.
        return CwdPlotData(rec, options_, *buffer_, item, f, data, range);
    });
}
