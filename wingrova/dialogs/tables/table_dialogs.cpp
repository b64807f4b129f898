/*
 * Builds three dialogs on appkit::Dialog that edit the table settings: the merchantability levels
 * with their Other Utilization limit, the row range with its units, and the count of decimals the
 * range boxes use. Each dialog loads the record or Table_Precision into its controls when it is
 * built, and checks and writes back only in its OK handler. A refused edit shows a "GROVA Error"
 * box and leaves the dialog open. The range and decimals boxes are TessSliders whose text is tied
 * to the exact stored value, so OK with nothing typed stores that value bit for bit.
 */
#include "table_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "aktext.h"
#include "akui.h"
#include "column_views_model.h"
#include "document.h"
#include "report_settings_model.h"
#include "standsim.h"
#include "tessslider.h"

using namespace appkit;

namespace {

// Metric is the engine-wide units setting; any nonzero value means metric.
bool MetricUnits() { return Metric != 0; }

// The level chars and the user flag of a table.
char* Levels(InRcd& in, UtilTable which) {
    // Returns a pointer into the record, so the constructor reads the eight level chars in place
    // and OK writes them in place. Yield, and any value other than Morv or Qts, uses util_flags.
    switch (which) {
        case UtilTable::Morv: return in.morv_util_flags;
        case UtilTable::Qts: return in.qts_util_flags;
        default: return in.util_flags;
    }
}
int16_t UserFlag(const InRcd& in, UtilTable which) {
    switch (which) {
        case UtilTable::Morv: return in.morv_util_other_on;
        case UtilTable::Qts: return in.qts_util_other_on;
        default: return in.util_other_on;
    }
}
void SetUserFlag(InRcd& in, UtilTable which, int16_t v) {
    switch (which) {
        case UtilTable::Morv: in.morv_util_other_on = v; break;
        case UtilTable::Qts: in.qts_util_other_on = v; break;
        default: in.util_other_on = v; break;
    }
}

}  // namespace

// --- Merchantability Limits -------------------------------------------------------

MSYTMAIDialog::MSYTMAIDialog(QWidget* parent, Document_Output_Tables* record, UtilTable which, int least, int most)
    : Dialog(parent, 10150, "Merchantability Limits"), rec_(record), which_(which) {
    const bool metric = MetricUnits();
    // Boxes 0 to 6 take their captions from UtilLevelCaption in the current units. Box 7, close
    // utilisation, is built hidden but is still loaded, passed in input.level and written back
    // like the others.
    for (int i = 0; i < 7; ++i) addCheck(IdLevelFirst + i, UtilLevelCaption(i, metric), {i, 0, 1, 2});
    addCheck(IdLevelClose, "Close Utilization        7.5+", {7, 0, 1, 2});
    show(IdLevelClose, false);
    addCheck(IdUserLevel, "Other Utilization", {8, 0});
    addEdit(IdUserLimit, {8, 1});
    // The box holds a pasted limit whole: OK reads every character of it,
    // never the first few as another limit.
    holdWholeText(IdUserLimit);
    if (auto* e = ctl<QLineEdit>(IdUserLimit)) {
        // Room for the widest limit shown beside its note.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("999999.00 +")) + 12);
    }
    addOkCancelHelp();
    setHelpContext(30532);

    InRcd& in = rec_->input;
    const char* levels = Levels(in, which_);
    // A level counts as ticked only when its char is 'Y'; OK later overwrites all eight chars with
    // r.levels.
    for (int i = 0; i < 8; ++i) setCheck(IdLevelFirst + i, levels[i] == 'Y');
    setCheck(IdUserLevel, UserFlag(in, which_) != 0);
    setText(IdUserLimit, UtilLimitText(in.util, metric));
    // Beside the box, a stored limit its text cannot stand for, until the
    // box is edited.
    const std::string kept = UtilLimitNote(in.util, metric);
    QLabel* note = addStatic(-1, kept, {8, 2});
    note->setObjectName(QStringLiteral("note%1").arg(IdUserLimit));
    note->setVisible(!kept.empty());
    if (auto* e = ctl<QLineEdit>(IdUserLimit))
        connect(e, &QLineEdit::textEdited, this, [this, note] {
            limitEdited_ = true;
            note->hide();
        });

    on(IdOk, Event::Clicked, [this, least, most, metric] {
        UtilLevelsInput input;
        for (int i = 0; i < 8; ++i) input.level[i] = isChecked(IdLevelFirst + i);
        input.user = isChecked(IdUserLevel);
        input.limitText = text(IdUserLimit);
        input.limitEdited = limitEdited_;
        input.storedCm = rec_->input.util;
        input.metric = metric;
        input.least = least;
        input.most = most;
        const UtilLevelsResult r = CheckUtilLevels(input);
        // On refusal nothing is written to the record, and the dialog stays open with its edits.
        if (!r.ok) {
            MessageBox(this, r.message, "GROVA Error", Icon::Error);
            return;
        }
        InRcd& target = rec_->input;
        std::copy(r.levels, r.levels + 8, Levels(target, which_));
        SetUserFlag(target, which_, r.userFlag);
        // The shared limit util is overwritten only when the user level is on, so unticking Other
        // Utilization keeps the stored limit for the other tables.
        if (r.userFlag) target.util = r.limitCm;
        EndDialog(IdOk);
    });
}

// --- Table Specifications -----------------------------------------------------------

ReportSettingsDialog::ReportSettingsDialog(QWidget* parent, Document_Output_Tables* record)
    : Dialog(parent, 10190, "Table Specifications"), rec_(record) {
    QGroupBox* range = addGroup(-1, "Ranging : ", {0, 0});
    const struct {
        const char* label;
        int edit, scroll, unit;
    } rows[3] = {{"&From", IdRangeFrom, IdRangeFromScroll, IdUnitFrom},
                 {"&To", IdRangeTo, IdRangeToScroll, IdUnitTo},
                 {"&In steps of", IdRangeStep, IdRangeStepScroll, IdUnitStep}};
    // Each row pairs a labelled edit box with its scroll bar and a unit label, which Relabel later
    // sets to yrs, m or ft.
    for (int i = 0; i < 3; ++i) {
        QLabel* label = addStatic(-1, rows[i].label, {i, 0, 1, 1, range});
        label->setBuddy(addEdit(rows[i].edit, {i, 1, 1, 1, range}));  // the & marks its key
        addScroll(rows[i].scroll, {i, 2, 1, 1, range});
        addStatic(rows[i].unit, "yrs", {i, 3, 1, 1, range});
    }
    QGroupBox* relation = addGroup(-1, "In Relation to:", {1, 0});
    addRadio(IdByAge, "&Age", 1, {0, 0, 1, 1, relation});
    addRadio(IdByHeight, "&Top Height", 1, {0, 1, 1, 1, relation});
    addOkCancelHelp();
    setHelpContext(1112);

    const InRcd& in = rec_->input;
    const bool metric = MetricUnits();
    const ShownRange shown = ShowReportRange(in, metric);
    // Table_Precision is clamped to 0..9 here, so a stored count outside that range still builds
    // the sliders; 0 picks the integer sliders below.
    const int d = std::clamp<int>(Table_Precision, 0, 9);
    if (d > 0) {
        from_ = std::make_unique<TessSlider>(this, IdRangeFrom, IdRangeFromScroll, 0.0, 300.0, shown.from, 1.0, d);
        to_ = std::make_unique<TessSlider>(this, IdRangeTo, IdRangeToScroll, 1.0, 300.0, shown.to, 1.0, d);
        // The least step is the least the box can show: a step of 0 is refused as typed.
        const double least = 1.0 / std::pow(10.0, d);
        step_ = std::make_unique<TessSlider>(this, IdRangeStep, IdRangeStepScroll, least, 25.0, shown.step, 1.0, d);
    } else {
        // Without decimals the shown values are rounded half up to integers: a stored 12.5 years
        // shows as 13, and an end of 80.25 shows as 80.
        auto i = [](double v) { return static_cast<int>(RoundedForSlider(v)); };
        from_ = std::make_unique<TessSlider>(this, IdRangeFrom, IdRangeFromScroll, 0, 300, i(shown.from), 1u, 0u);
        to_ = std::make_unique<TessSlider>(this, IdRangeTo, IdRangeToScroll, 1, 300, i(shown.to), 1u, 0u);
        step_ = std::make_unique<TessSlider>(this, IdRangeStep, IdRangeStepScroll, 1, 25, i(shown.step), 1u, 0u);
    }
    // Each box's text stands for the stored value as shown, at every bit,
    // while it is left as written (no drift from a rounded converted text).
    from_->SetText(from_->GetText(), shown.from);
    to_->SetText(to_->GetText(), shown.to);
    step_->SetText(step_->GetText(), shown.step);
    // A stand of several species is always tabled by age.
    const bool several = in.num_species > 1;
    // With several species the age radio is forced on and the height radio is disabled, whatever
    // report_type holds; OK then stores report type 1.
    setCheck(several || shown.byAge ? IdByAge : IdByHeight, true);
    if (several) enable(IdByHeight, false);
    Relabel();
    on(IdByAge, Event::Clicked, [this] { Relabel(); });
    on(IdByHeight, Event::Clicked, [this] { Relabel(); });
    on(IdOk, Event::Clicked, [this, metric] {
        // A false TessSliderFocusOk result stops OK before any value is read or stored.
        if (!TessSliderFocusOk(this)) return;
        // TypedValue is in shown units, and CheckReportRange divides it back, so a typed 50 ft in
        // an imperial height table is stored as 50 / 3.28 m.
        const StoredRange r = CheckReportRange(from_->TypedValue(), to_->TypedValue(), step_->TypedValue(),
                                               isChecked(IdByAge), metric);
        if (!r.ok) {
            MessageBox(this, r.message, "GROVA Error", Icon::Error);
            return;
        }
        StoreReportRange(rec_->input, r);
        EndDialog(IdOk);
    });
}

ReportSettingsDialog::~ReportSettingsDialog() = default;

void ReportSettingsDialog::Relabel() {
    // Age rows are in years in either unit system; height rows follow the current Metric setting.
    const char* unit = isChecked(IdByAge) ? "yrs" : (MetricUnits() ? "m" : "ft");
    for (int id : {IdUnitFrom, IdUnitTo, IdUnitStep}) setText(id, unit);
}

// --- Table Specifications Preferences --------------------------------------------------

TableSpecPrefsDialog::TableSpecPrefsDialog(QWidget* parent)
    : Dialog(parent, 10480, "Table Specifications Preferences") {
    addStatic(-1,
              "Please enter the number of decimals of precision you wish to use on the Table "
              "Specifications dialog",
              {0, 0, 1, 4})
        ->setWordWrap(true);
    addEdit(IdPrecision, {1, 0});
    addStatic(-1, "0", {1, 1});
    addScroll(IdPrecisionScroll, {1, 2});
    addStatic(-1, "4", {1, 3});
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    setHelpContext(1111);
    // The slider only takes 0..4, so the stored count is clamped just to set its position.
    precision_ = std::make_unique<TessSlider>(this, IdPrecision, IdPrecisionScroll, 0, 4,
                                              std::clamp<int>(Table_Precision, 0, 4), 1u, 0u);
    // The box stands for the stored count itself, one it cannot take too.
    precision_->SetText(cfmt("%d", Table_Precision), Table_Precision);
    // Use Defaults puts "0" in the box, and OK then stores 0.
    on(IdUseDefaults, Event::Clicked, [this] { precision_->SetText("0"); });
    on(IdOk, Event::Clicked, [this] {
        if (!TessSliderFocusOk(this)) return;
        // A box left as the program wrote it keeps the count it stands for.
        if (precision_->Untouched()) {
            Table_Precision = static_cast<int16_t>(precision_->TypedValue());
            EndDialog(IdOk);
            return;
        }
        // A whole count of decimals: 2.5 is refused, never read as 2.
        const std::optional<double> n = acceptedNumber(IdPrecision, ReadTypedWholeNumber(precision_->GetText(), 0, 4),
                                                       "GROVA Error");
        // A refused count returns without storing anything, which leaves the dialog open.
        if (!n) return;
        Table_Precision = static_cast<int16_t>(*n);
        EndDialog(IdOk);
    });
}

TableSpecPrefsDialog::~TableSpecPrefsDialog() = default;

void RegisterTableDialogs() {
    // Each editor builds its dialog on the stack and returns Execute's result; the record changes
    // only through that dialog's OK handler.
    Editors().reportSettings = [](QWidget* parent, Document_Output_Tables& rec) {
        ReportSettingsDialog dlg(parent, &rec);
        return dlg.Execute();
    };
    Editors().tableSpecPrefs = [](QWidget* parent) {
        TableSpecPrefsDialog dlg(parent);
        return dlg.Execute();
    };
}
