/*
 * Two dialogs edit per-species coefficients of the batch settings: the four snag-standing
 * coefficients and the one decay rate of coarse woody debris. Each copies the settings' table into
 * work_, shows the selected species' values in TessSlider boxes, and writes the shown values back
 * to work_ (StoreShown) before a change of species and on OK. A refused value keeps the dialog on
 * its species. An example section computes a result from the typed values with ProbLeftStanding or
 * DecayCWDVolume. Only the OK handler writes work_ into the settings, setting *changed to 1 when
 * some value differs.
 */
#include "coef_dialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "aktext.h"
#include "specbase.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "tessslider.h"
#include "units.h"

using namespace appkit;

namespace {

// The combo box text of a table row: the species name of its code.
std::string RowSpeciesName(const char* code) {
    // Reads at most 4 characters, since the code may lack a terminator. The lookup is given the
    // code plus a space, and that padded code is shown when no name is found.
    std::string c(code, strnlen(code, 4));
    c += " ";
    const char* name = GetSpeciesName(c.c_str());
    return name && *name ? std::string(name) : c;
}

// Every entry refusal in both dialogs uses this caption.
constexpr const char* kEntryCaption = "BatchGROVA Error";

// A coefficient's box, refusing in the program's own words.
TessSlider* CoefficientBox(Dialog& d, int id, float value, unsigned decimals, bool rate) {
    TessSlider* box = TessCoefficientBox(&d, id, value, decimals, rate);
    box->ErrorCaption(kEntryCaption);
    return box;
}

// An example's input (TessExampleBox), refusing in the program's own words.
TessSlider* ExampleBox(Dialog& d, int id, unsigned decimals, const std::string& text) {
    TessSlider* box = TessExampleBox(&d, id, decimals, text);
    box->ErrorCaption(kEntryCaption);
    return box;
}

// A horizontal rule (the fraction bar of the model texts).
QFrame* Rule() {
    // Drawn between the "1" and the denominator, so the label reads as a fraction.
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

}  // namespace

// --- SnagCoefDialog -------------------------------------------------------------

SnagCoefDialog::SnagCoefDialog(QWidget* parent, BatchRcd* settings, short* changed)
    : Dialog(parent, 8011, "Snag Specifications"), settings_(settings), changed_(changed) {
    setHelpContext(30457);
    // work_ holds every species' row, so edits to several species survive switching between them.
    // The settings change only on OK.
    for (int r = 0; r < BATCH_COEF_SPECIES; ++r)
        for (int c = 0; c < 4; ++c) work_[r][c] = settings_->snag_coefs[r].coef[c];

    addStatic(-1, "Species:", {0, 0});
    addCombo(IdSpecies, false, {0, 1, 1, 3});

    QGroupBox* model = addGroup(-1, "Model", {1, 0, 1, 4});
    auto* fraction = new QGridLayout;
    auto* lead = new QLabel("Probability of Standing =");
    auto* one = new QLabel("1");
    one->setAlignment(Qt::AlignHCenter);
    auto* below = new QLabel("1 + exp(b0 + b1*YearsDead + b2*DBH + b3*YearsDead*DBH)");
    // The lead label spans three rows on the left; column 1 stacks the numerator, the rule and the
    // denominator.
    fraction->addWidget(lead, 0, 0, 3, 1, Qt::AlignVCenter);
    fraction->addWidget(one, 0, 1);
    fraction->addWidget(Rule(), 1, 1);
    fraction->addWidget(below, 2, 1);
    static_cast<QGridLayout*>(model->layout())->addLayout(fraction, 0, 0, 1, 4);
    const char* names[4] = {"b0", "b1", "b2", "b3"};
    for (int c = 0; c < 4; ++c) {
        // b0 and b1 share row 1, and b2 and b3 share row 2. Each name sits in column 0 or 2 with
        // its edit just right of it.
        addStatic(-1, names[c], {1 + c / 2, (c % 2) * 2, 1, 1, model});
        addEdit(IdB0 + c, {1 + c / 2, (c % 2) * 2 + 1, 1, 1, model});
    }

    QGroupBox* example = addGroup(-1, "Example", {2, 0, 1, 4});
    addStatic(-1, "YearsDead", {0, 0, 1, 1, example});
    addEdit(IdYearsDead, {0, 1, 1, 1, example});
    addStatic(-1, Metric ? "DBH (cm)" : "DBH (in)", {1, 0, 1, 1, example});
    addEdit(IdDbh, {1, 1, 1, 1, example});
    addButton(IdCompute, "Probability?", {0, 2, 1, 1, example});
    addStatic(IdProbability, "", {1, 2, 1, 1, example});

    addRowButton(IdDefaults, "Use Defaults for this Species");
    addOkCancelHelp(true);

    // The combo rows follow table order, so a combo index is also a row index into work_ and the
    // settings; the handlers rely on this.
    for (int r = 0; r < BATCH_COEF_SPECIES; ++r) addString(IdSpecies, RowSpeciesName(settings_->snag_coefs[r].code));
    setSelIndex(IdSpecies, 0);
    for (int c = 0; c < 4; ++c) boxes_[c] = CoefficientBox(*this, IdB0 + c, work_[0][c], SNAG_COEF_DECIMALS, false);
    years_ = ExampleBox(*this, IdYearsDead, 0, "10");
    // The default DBH is kSnagExampleDbhCm as shown in the current units, with no decimals.
    dbh_ = ExampleBox(*this, IdDbh, 0, cfmt("%-3.0f", units::CmShown(units::kSnagExampleDbhCm, Metric)));
    ShowSpecies(0);
    Recompute();

    on(IdSpecies, Event::SelChange, [this] {
        // A refused coefficient keeps its species shown.
        if (!StoreShown()) {
            setSelIndex(IdSpecies, shown_);
            return;
        }
        const int i = selIndex(IdSpecies);
        // With no selection (index -1) the first species is shown.
        ShowSpecies(i < 0 ? 0 : i);
        Recompute();
    });
    on(IdDefaults, Event::Clicked, [this] {
        // Only the shown species' row in work_ is replaced, and the boxes are refilled from it;
        // the settings wait for OK.
        getsnagcoefs(settings_->snag_coefs[shown_].code, work_[shown_]);
        ShowSpecies(shown_);
        Recompute();
    });
    // A refused text is told, and the example goes blank until it is mended.
    on(IdCompute, Event::Clicked, [this] {
        TessSliderTextsRead(this);
        Recompute();
    });
    for (TessSlider* box : {boxes_[0], boxes_[1], boxes_[2], boxes_[3], years_, dbh_})
        connect(box, &TessSlider::unread, this, [this] { setText(IdProbability, ""); });
    on(IdOk, Event::Clicked, [this] {
        // The focused box must pass and the shown row must be stored, or the dialog stays open.
        // *changed_ is only ever set here, so the caller's 0 survives an OK with no real
        // difference.
        if (!TessSliderFocusOk(this) || !StoreShown()) return;
        for (int r = 0; r < BATCH_COEF_SPECIES; ++r)
            for (int c = 0; c < 4; ++c)
                if (settings_->snag_coefs[r].coef[c] != work_[r][c]) {
                    settings_->snag_coefs[r].coef[c] = work_[r][c];
                    *changed_ = 1;
                }
        EndDialog(IdOk);
    });
}

// All four are read before any is written, so a refusal in, say, b2 leaves the whole row
// unchanged.
bool SnagCoefDialog::StoreShown() {
    float read[4];
    for (int c = 0; c < 4; ++c) {
        double v = 0.0;
        if (!TessTakeValue(*boxes_[c], v)) return false;
        read[c] = static_cast<float>(v);
    }
    for (int c = 0; c < 4; ++c) work_[shown_][c] = read[c];
    return true;
}

void SnagCoefDialog::ShowSpecies(int index) {
    // shown_ is set first, so the next StoreShown writes back into this species' row.
    shown_ = index;
    for (int c = 0; c < 4; ++c) TessShowStored(*boxes_[c], work_[index][c]);
}

void SnagCoefDialog::Recompute() {
    // Any box that holds no accepted value blanks the result instead of computing from partial
    // input.
    if (!TessAllTaken({boxes_[0], boxes_[1], boxes_[2], boxes_[3], years_, dbh_})) {
        setText(IdProbability, "");
        return;
    }
    float coefs[4];
    for (int c = 0; c < 4; ++c) coefs[c] = static_cast<float>(boxes_[c]->TypedValue());
    const float years = static_cast<float>(years_->TypedValue());
    // DBH goes through units::OverInImperial with kCmToInF and the Metric flag before it reaches
    // the model.
    const float dbh = units::OverInImperial(static_cast<float>(dbh_->TypedValue()), units::kCmToInF, Metric != 0);
    // For example, a probability of 0.4567 shows as "45.7%".
    setText(IdProbability, cfmt("%3.1f%%", 100.0 * ProbLeftStanding(years, dbh, coefs)));
}

// --- CWDModelDialog -------------------------------------------------------------

CWDModelDialog::CWDModelDialog(QWidget* parent, BatchRcd* settings, short* changed)
    : Dialog(parent, 8012, "CWD Volume Decay Function"), settings_(settings), changed_(changed) {
    setHelpContext(30550);
    // One rate per species, unlike the snag table's four coefficients.
    for (int r = 0; r < BATCH_COEF_SPECIES; ++r) work_[r] = settings_->cwd_coefs[r].rate;

    addStatic(-1, "Species:", {0, 0});
    addCombo(IdSpecies, false, {0, 1, 1, 3});

    QGroupBox* model = addGroup(-1, "Model", {1, 0, 1, 4});
    addStatic(-1, QString::fromUtf8("Y(t) = Y(0) \u00d7 e^(-k \u00d7 t)").toStdString(), {0, 0, 1, 4, model});
    addStatic(-1, "Y(t) is the volume remaining of the original volume (Y0) at time t", {1, 0, 1, 4, model});
    addStatic(-1, "k", {2, 0, 1, 1, model});
    addEdit(IdRate, {2, 1, 1, 1, model});

    QGroupBox* example = addGroup(-1, "Example", {2, 0, 1, 4});
    addStatic(-1, Metric ? "Old volume (m3/ha)" : "Old volume (ft3/acre)", {0, 0, 1, 1, example});
    addEdit(IdOldVolume, {0, 1, 1, 1, example});
    addStatic(-1, "Time (years)", {1, 0, 1, 1, example});
    addEdit(IdTime, {1, 1, 1, 1, example});
    addButton(IdCompute, "New Volume?", {0, 2, 1, 1, example});
    QLineEdit* result = addEdit(IdNewVolume, {1, 2, 1, 1, example});
    result->setReadOnly(true);

    addRowButton(IdDefaults, "Use Defaults for this Species");
    addOkCancelHelp(true);

    for (int r = 0; r < BATCH_COEF_SPECIES; ++r) addString(IdSpecies, RowSpeciesName(settings_->cwd_coefs[r].code));
    setSelIndex(IdSpecies, 0);
    // The rate box is the only one made with rate set to true.
    rate_ = CoefficientBox(*this, IdRate, work_[0], CWD_RATE_DECIMALS, true);
    old_ = ExampleBox(*this, IdOldVolume, 1,
                      cfmt("%-3.1f", units::VolumePerAreaShown(units::kDebrisExampleVolumeM3PerHa, Metric)));
    time_ = ExampleBox(*this, IdTime, 0, "10");
    ShowSpecies(0);
    Recompute();

    on(IdSpecies, Event::SelChange, [this] {
        // Same rule as the snag dialog: a refused rate keeps its species selected.
        if (!StoreShown()) {
            setSelIndex(IdSpecies, shown_);
            return;
        }
        const int i = selIndex(IdSpecies);
        ShowSpecies(i < 0 ? 0 : i);
        Recompute();
    });
    on(IdDefaults, Event::Clicked, [this] {
        // Replaces only the shown species' rate in work_.
        getcwdcoefs(settings_->cwd_coefs[shown_].code, &work_[shown_]);
        ShowSpecies(shown_);
        Recompute();
    });
    // A refused text is told, and the example goes blank until it is mended.
    on(IdCompute, Event::Clicked, [this] {
        TessSliderTextsRead(this);
        Recompute();
    });
    for (TessSlider* box : {rate_, old_, time_})
        connect(box, &TessSlider::unread, this, [this] { setText(IdNewVolume, ""); });
    on(IdOk, Event::Clicked, [this] {
        // Settings change only where a rate differs, and only then is *changed_ set.
        if (!TessSliderFocusOk(this) || !StoreShown()) return;
        for (int r = 0; r < BATCH_COEF_SPECIES; ++r)
            if (settings_->cwd_coefs[r].rate != work_[r]) {
                settings_->cwd_coefs[r].rate = work_[r];
                *changed_ = 1;
            }
        EndDialog(IdOk);
    });
}

bool CWDModelDialog::StoreShown() {
    double v = 0.0;
    if (!TessTakeValue(*rate_, v)) return false;
    // Narrowed to float, the type the settings store.
    work_[shown_] = static_cast<float>(v);
    return true;
}

void CWDModelDialog::ShowSpecies(int index) {
    shown_ = index;
    TessShowStored(*rate_, work_[index]);
}

void CWDModelDialog::Recompute() {
    if (!TessAllTaken({rate_, old_, time_})) {
        setText(IdNewVolume, "");
        return;
    }
    float k = static_cast<float>(rate_->TypedValue());
    float volume = static_cast<float>(old_->TypedValue());
    // The volume is converted with units::TimesOverInImperial before the model, and the result
    // goes back through the same conversion with the two factors swapped. Under the model the
    // dialog shows, k 0.05, t 10 and 100 give about 60.7.
    volume = units::TimesOverInImperial(volume, units::kHaToAcresF, units::kM3ToFt3F, Metric != 0);
    float result = DecayCWDVolume(volume, static_cast<float>(time_->TypedValue()), &k);
    result = units::TimesOverInImperial(result, units::kM3ToFt3F, units::kHaToAcresF, Metric != 0);
    setText(IdNewVolume, cfmt("%-3.1f", result));
}
