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
#include "units.h"

using namespace appkit;

namespace {

// The combo box text of a table row: the species name of its code.
std::string RowSpeciesName(const char* code) {
    std::string c(code, strnlen(code, 4));
    c += " ";
    const char* name = GetSpeciesName(c.c_str());
    return name && *name ? std::string(name) : c;
}

constexpr const char* kEntryCaption = "BatchGROVA Error";

// The decimals a typed number holds (trailing zeros of the fraction left
// out; an exponent moves the point).
long TypedDecimals(const TypedNumber& n) {
    std::string fraction = n.fractionDigits;
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return std::max(0L, static_cast<long>(fraction.size()) - n.exponent);
}

// The number typed into an edit, read whole; a number a float cannot hold,
// or one with more than `decimals` decimals (-1: any), is refused too.
TypedNumber ReadFloat(const std::string& text, int decimals) {
    TypedNumber n = ReadTypedNumber(text);
    const std::optional<double> number = n.Number();
    if (!number) return n;
    if (!(std::fabs(*number) <= static_cast<double>(FLT_MAX)))
        n.Refuse(COEF_FLOAT_RANGE_MESSAGE);
    else if (decimals >= 0 && TypedDecimals(n) > decimals)
        n.Refuse(cfmt("Enter a number with at most %d decimals.", decimals));
    return n;
}

// The number typed into an edit; a text that is refused (ReadFloat) is
// told in a box and the focus goes back to the edit (false: nothing is
// read).
bool ReadNumber(Dialog& d, int id, float& value, int decimals = -1) {
    const std::optional<double> n = d.acceptedNumber(id, ReadFloat(d.text(id), decimals), kEntryCaption);
    if (!n) return false;
    value = static_cast<float>(*n);
    return true;
}

// The value of a coefficient edit: the shown value while its text is the
// one shown (so that a value with more decimals than the edit shows is
// not rounded by merely looking at it), else the number typed, with at
// most the decimals the edit shows (false when the text is refused, as
// ReadNumber).
bool ReadCoefficient(Dialog& d, int id, const char* format, int decimals, float& value) {
    if (d.text(id) == cfmt(format, value)) return true;
    return ReadNumber(d, id, value, decimals);
}

// A horizontal rule (the fraction bar of the model texts).
QFrame* Rule() {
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
    fraction->addWidget(lead, 0, 0, 3, 1, Qt::AlignVCenter);
    fraction->addWidget(one, 0, 1);
    fraction->addWidget(Rule(), 1, 1);
    fraction->addWidget(below, 2, 1);
    static_cast<QGridLayout*>(model->layout())->addLayout(fraction, 0, 0, 1, 4);
    const char* names[4] = {"b0", "b1", "b2", "b3"};
    for (int c = 0; c < 4; ++c) {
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

    for (int r = 0; r < BATCH_COEF_SPECIES; ++r) addString(IdSpecies, RowSpeciesName(settings_->snag_coefs[r].code));
    setSelIndex(IdSpecies, 0);
    setText(IdYearsDead, "10");
    setText(IdDbh, cfmt("%-3.0f", units::CmShown(units::kSnagExampleDbhCm, Metric)));
    ShowSpecies(0);
    Recompute();

    on(IdSpecies, Event::SelChange, [this] {
        // A refused coefficient keeps its species shown.
        if (!StoreShown()) {
            setSelIndex(IdSpecies, shown_);
            return;
        }
        const int i = selIndex(IdSpecies);
        ShowSpecies(i < 0 ? 0 : i);
        Recompute();
    });
    on(IdDefaults, Event::Clicked, [this] {
        getsnagcoefs(settings_->snag_coefs[shown_].code, work_[shown_]);
        ShowSpecies(shown_);
        Recompute();
    });
    on(IdCompute, Event::Clicked, [this] { Recompute(); });
    on(IdOk, Event::Clicked, [this] {
        if (!StoreShown()) return;
        for (int r = 0; r < BATCH_COEF_SPECIES; ++r)
            for (int c = 0; c < 4; ++c)
                if (settings_->snag_coefs[r].coef[c] != work_[r][c]) {
                    settings_->snag_coefs[r].coef[c] = work_[r][c];
                    *changed_ = 1;
                }
        EndDialog(IdOk);
    });
}

bool SnagCoefDialog::StoreShown() {
    float read[4];
    for (int c = 0; c < 4; ++c) {
        read[c] = work_[shown_][c];
        if (!ReadCoefficient(*this, IdB0 + c, "%5.4f", SNAG_COEF_DECIMALS, read[c])) return false;
    }
    for (int c = 0; c < 4; ++c) work_[shown_][c] = read[c];
    return true;
}

void SnagCoefDialog::ShowSpecies(int index) {
    shown_ = index;
    for (int c = 0; c < 4; ++c) setText(IdB0 + c, cfmt("%5.4f", work_[index][c]));
}

void SnagCoefDialog::Recompute() {
    float years = 0, dbh = 0;
    if (!ReadNumber(*this, IdYearsDead, years) || !ReadNumber(*this, IdDbh, dbh) || !StoreShown()) {
        setText(IdProbability, "");
        return;
    }
    dbh = units::OverInImperial(dbh, units::kCmToInF, Metric != 0);
    setText(IdProbability, cfmt("%3.1f%%", 100.0 * ProbLeftStanding(years, dbh, work_[shown_])));
}

// --- CWDModelDialog -------------------------------------------------------------

CWDModelDialog::CWDModelDialog(QWidget* parent, BatchRcd* settings, short* changed)
    : Dialog(parent, 8012, "CWD Volume Decay Function"), settings_(settings), changed_(changed) {
    setHelpContext(30550);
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
    setText(IdOldVolume, cfmt("%-3.1f", units::VolumePerAreaShown(units::kDebrisExampleVolumeM3PerHa, Metric)));
    setText(IdTime, "10");
    ShowSpecies(0);
    Recompute();

    on(IdSpecies, Event::SelChange, [this] {
        if (!StoreShown()) {
            setSelIndex(IdSpecies, shown_);
            return;
        }
        const int i = selIndex(IdSpecies);
        ShowSpecies(i < 0 ? 0 : i);
        Recompute();
    });
    on(IdDefaults, Event::Clicked, [this] {
        getcwdcoefs(settings_->cwd_coefs[shown_].code, &work_[shown_]);
        ShowSpecies(shown_);
        Recompute();
    });
    on(IdCompute, Event::Clicked, [this] { Recompute(); });
    on(IdOk, Event::Clicked, [this] {
        if (!StoreShown()) return;
        for (int r = 0; r < BATCH_COEF_SPECIES; ++r)
            if (settings_->cwd_coefs[r].rate != work_[r]) {
                settings_->cwd_coefs[r].rate = work_[r];
                *changed_ = 1;
            }
        EndDialog(IdOk);
    });
}

bool CWDModelDialog::StoreShown() { return ReadCoefficient(*this, IdRate, "%4.3f", CWD_RATE_DECIMALS, work_[shown_]); }

void CWDModelDialog::ShowSpecies(int index) {
    shown_ = index;
    setText(IdRate, cfmt("%4.3f", work_[index]));
}

void CWDModelDialog::Recompute() {
    float volume = 0, years = 0;
    if (!ReadNumber(*this, IdOldVolume, volume) || !ReadNumber(*this, IdTime, years) || !StoreShown()) {
        setText(IdNewVolume, "");
        return;
    }
    volume = units::TimesOverInImperial(volume, units::kHaToAcresF, units::kM3ToFt3F, Metric != 0);
    float result = DecayCWDVolume(volume, years, &work_[shown_]);
    result = units::TimesOverInImperial(result, units::kM3ToFt3F, units::kHaToAcresF, Metric != 0);
    setText(IdNewVolume, cfmt("%-3.1f", result));
}
