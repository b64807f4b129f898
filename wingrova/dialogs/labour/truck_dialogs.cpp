// TruckDialog 11130 and T2T_CTDialog 11140.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "aktext.h"
#include "tessslider.h"
#include "truck_dialogs.h"
#include "units.h"

using namespace appkit;

namespace {

// The help topic both dialogs open.
constexpr int kTruckHelp = 30522;

// The statics of an equation row without ids of their own.
constexpr int SignOf(int editId) { return 20000 + editId; }
constexpr int LabelOf(int editId) { return 21000 + editId; }
constexpr int TimesOf(int editId) { return 22000 + editId; }

// The five coefficient rows after the intercept, in coefficient order.
struct TermRow {
    int edit, scroll, sign, label, times;
    const char* signText;
    const char* labelText;
    double max;
};
// Entry j is coefficient j + 1 of a t2t_coefs row. Shown and ShowMethod depend on this order.
// ShowMethod rewrites the fourth and fifth rows' texts for systems 0 and 1.
constexpr TermRow kTerms[5] = {
    {IdTruckSlope, 104, SignOf(IdTruckSlope), LabelOf(IdTruckSlope), TimesOf(IdTruckSlope), "+", "Slope/100", 50},
    {IdTruckVolume, 130, SignOf(IdTruckVolume), LabelOf(IdTruckVolume), TimesOf(IdTruckVolume), "-", "Volume/1000", 20},
    {IdTruckFourth, 135, IdTruckFourthSign, IdTruckFourthLabel, 134, "+", "Volume/Tree", 20},
    {IdTruckFifth, 2102, IdTruckFifthSign, IdTruckFifthLabel, 3107, "-", "Volume/1000", 30},
    {IdTruckDistanceTerm, 111, SignOf(IdTruckDistanceTerm), LabelOf(IdTruckDistanceTerm), TimesOf(IdTruckDistanceTerm),
     "+", "(Distance - 100)/100", 10},
};

// The index is harvest_method. WriteFields shows system 0 for any stored value outside 0..4.
constexpr const char* kSystems[5] = {"Ground Skidding", "Overhead Cable Yarding", "Helicopter Logging", "Horse Logging",
                                     "Constant Cost"};

}  // namespace

// --- TruckDialog ------------------------------------------------------------------------------

TruckDialog::TruckDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, Document_Output_Tables& rec)
    : EconDialog(parent, 11130, "Tree-to-Truck Costs", kTruckHelp),
      es_(econ),
      geo_(geo),
      rec_(rec),
      hasCt_(rec.input.CTrt != 0.0f) {
    // hasCt_ is fixed at construction from whether the record has a commercial thinning.
    addStatic(-1, "Harvest System", {0, 0, 1, 2});
    QComboBox* systems = addCombo(IdTruckSystem, false, {0, 2, 1, 4});
    systems->setMinimumWidth(200);
    for (const char* s : kSystems) addString(IdTruckSystem, s);

    QGroupBox* eq = addGroup(-1, "Tree-to-Truck Cost Equation ($/m3)", {1, 0, 1, 7});
    addStatic(-1, "Cost =", {0, 0, 1, 3, eq});
    QLineEdit* e = addEdit(IdTruckIntercept, {0, 4, 1, 1, eq});
    e->setMaximumWidth(90);
    addScroll(103, {0, 5, 1, 1, eq})->setMinimumWidth(120);
    // Start range of the intercept slider. ShowMethod resets it for each system.
    BindSlider(IdTruckIntercept, 103, false, 10, 40, 0.1, 2);
    int row = 1;
    for (const TermRow& t : kTerms) {
        addStatic(t.sign, t.signText, {row, 0, 1, 1, eq})->setAlignment(Qt::AlignCenter);
        // The fifth row is built by hand so the squared mark sits beside its label.
        // registerControl gives both labels ids, so setText, show and enable reach them.
        if (t.edit == IdTruckFifth) {
            // The exponent sits close beside its term.
            auto* box = new QWidget(eq);
            auto* line = new QHBoxLayout(box);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(1);
            auto* label = new QLabel(t.labelText, box);
            auto* exp = new QLabel("<sup>2</sup>", box);
            exp->setTextFormat(Qt::RichText);
            registerControl(t.label, label);
            registerControl(IdTruckExponent, exp);
            line->addWidget(label);
            line->addWidget(exp);
            line->addStretch(1);
            // Column 1 of the group's grid, the column addStatic uses for the other rows' labels.
            qobject_cast<QGridLayout*>(eq->layout())->addWidget(box, row, 1);
        } else {
            addStatic(t.label, t.labelText, {row, 1, 1, 1, eq});
        }
        addStatic(t.times, "X", {row, 3, 1, 1, eq})->setAlignment(Qt::AlignCenter);
        addEdit(t.edit, {row, 4, 1, 1, eq})->setMaximumWidth(90);
        addScroll(t.scroll, {row, 5, 1, 1, eq})->setMinimumWidth(120);
        BindSlider(t.edit, t.scroll, false, 0, t.max, 0.1, 2);
        ++row;
    }
    // 0 to 500 km; per mile the same distance rounded inward (300 mi).
    AddSlider(IdTruckDistance, 3110, "Distance to Support Centre", IdTruckDistanceUnit, u_.distance(), true, 0,
              units::WholeDistanceShown(500.0, u_.metric), 1, 0, {2, 0, 1, 1});

    QGroupBox* sample = addGroup(-1, "Sample Cost", {3, 0, 1, 7});
    // The unit static reads "/m3" or "/ft", and the sample cost static sits beside it.
    AddVolumeUnit(*this, IdTruckSampleUnit, std::string("/") + u_.volumeStem(), {0, 0, 1, 1, sample}, IdTruckSample);
    addStatic(IdTruckSampleAge, "", {0, 1, 1, 1, sample});

    addStatic(IdTruckCtLabel, "Commercial Thinning Tree-to-Truck Cost Adjustment", {4, 0, 1, 3});
    addButton(IdTruckCt, "", {4, 3, 1, 1})->setMinimumWidth(110);
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();

    // Changing system reloads the coefficients from es_, so edits not yet stored are dropped.
    on(IdTruckSystem, Event::SelChange, [this] { ShowMethod(selIndex(IdTruckSystem)); });
    on(IdTruckCt, Event::Clicked, [this] { RunAdjustment(); });
    WriteFields();
    for (int id : std::initializer_list<int>{IdTruckCtLabel, IdTruckCt}) enable(id, hasCt_);
    // Written after WriteFields, whose sample update leaves the button's text alone when there is
    // no thinning.
    if (!hasCt_) setText(IdTruckCt, "0");
}

// Shows the stored system, the distance in display units as a whole number, and then the system's
// coefficients and sample.
void TruckDialog::WriteFields() {
    const int m = (es_.harvest_method >= 0 && es_.harvest_method <= 4) ? es_.harvest_method : 0;
    setSelIndex(IdTruckSystem, m);
    showStored(IdTruckDistance, distance_, es_.dist_ss, 1.0 / units::DistanceFactor(u_.metric), "%.0f");
    ShowMethod(m);
}

// Fills the boxes from es_'s row for system m. Only systems 0 and 1 show the five terms. The
// others blank and disable them and allow an intercept of 0..100; helicopter, for example, gets
// the 0..100 range and five empty rows.
void TruckDialog::ShowMethod(int m) {
    if (m < 0 || m > 4) return;
    method_ = m;
    // A copy: the packed record's coefficients may lie off a float's alignment.
    float c[6];
    static_assert(sizeof c == sizeof es_.t2t_coefs[m]);
    std::memcpy(c, static_cast<const void*>(&es_.t2t_coefs[m]), sizeof c);
    const bool terms = m <= 1;
    TessSlider* intercept = slider(IdTruckIntercept);
    intercept->ResetSlider(terms ? 10.0 : 0.0, terms ? 40.0 : 100.0, c[0], 0.1, 2);
    // Passing the float along with its two-decimal text lets an untouched box give back the stored
    // value, not the rounded text.
    setSliderText(IdTruckIntercept, cfmt("%.2f", static_cast<double>(c[0])), c[0]);
    for (int j = 0; j < 5; ++j) {
        const TermRow& t = kTerms[j];
        if (terms)
            setSliderText(t.edit, cfmt("%.2f", static_cast<double>(c[j + 1])), c[j + 1]);
        else
            setText(t.edit, "");
        for (int id : std::initializer_list<int>{t.edit, t.scroll, t.sign, t.label, t.times}) enable(id, terms);
    }
    // Only the two term systems relabel rows four and five. The others keep whatever labels were
    // last set, shown disabled.
    if (m == 0) {
        setText(IdTruckFourthSign, "+");
        setText(IdTruckFourthLabel, "Smalltree");
        setText(IdTruckFifthSign, "-");
        setText(IdTruckFifthLabel, "STVOL");
        show(IdTruckExponent, false);
    } else if (m == 1) {
        setText(IdTruckFourthSign, "-");
        setText(IdTruckFourthLabel, "Volume/Tree");
        setText(IdTruckFifthSign, "+");
        setText(IdTruckFifthLabel, "Volume/Tree");
        show(IdTruckExponent, true);
    }
    enable(IdTruckExponent, m == 1);
    UpdateSample();
}

// The six coefficients as the sliders hold them, in t2t_coefs order: the intercept and then
// kTerms.
void TruckDialog::Shown(double shown[6]) const {
    shown[0] = sliderValue(IdTruckIntercept);
    for (int j = 0; j < 5; ++j) shown[j + 1] = sliderValue(kTerms[j].edit);
}

// Works the sample cost from the shown coefficients and shows it per display volume unit. It also
// labels the sample's age, and with a thinning shows the adjustment worked on a copy of es_
// carrying the shown coefficients. For the ground test's coefficients this gives 20 + 2 - 2 + 0 +
// 0 = $20.00.
void TruckDialog::UpdateSample() {
    double shown[6];
    Shown(shown);
    const double v = u_.volumeFactor();
    // No cost from a coefficient OK would refuse: blank until it is mended.
    const bool taken = slidersTaken(
        {IdTruckIntercept, kTerms[0].edit, kTerms[1].edit, kTerms[2].edit, kTerms[3].edit, kTerms[4].edit});
    // Divided by the volume factor, which turns $/m3 into dollars per shown unit.
    setText(IdTruckSample, taken ? cfmt("=  $%.2f", TruckSampleCost(es_, geo_, method_, shown) / v) : std::string());
    if (method_ == 4) {
        setText(IdTruckSampleAge, "at all ages");
    } else {
        const int row = es_.lrf_row;
        // A row index outside the record's rows shows age 0.
        const double age = (row >= 0 && row < EconRowCount(rec_)) ? EconRowAge(rec_, row) : 0.0;
        setText(IdTruckSampleAge, cfmt("at age %.0f", age));
    }
    // With the coefficients unreadable, the adjustment is left blank as well.
    if (hasCt_ && !taken) {
        setText(IdTruckCt, "");
    } else if (hasCt_) {
        // Only the copy gets the shown coefficients. es_ keeps its stored ones until OK.
        auto copy = std::make_unique<EconomicSpecs>(es_);
        PutTruckCoefficients(*copy, method_, shown);
        const float adj = CommercialThinningCostAdjustment(&rec_, copy.get(), &geo_);
        setText(IdTruckCt, cfmt("$%.2f/%s", adj / v, u_.volume()));
    }
}

// Only the six coefficient sliders refresh the sample. The distance slider does not, so a new
// distance counts only on OK.
void TruckDialog::SliderChanged(int editId) {
    for (int id : std::initializer_list<int>{IdTruckSlope, IdTruckFifth, IdTruckIntercept, IdTruckDistanceTerm,
                                             IdTruckVolume, IdTruckFourth})
        if (editId == id) UpdateSample();
}

void TruckDialog::RunAdjustment() {
    double shown[6];
    Shown(shown);
    // The adjustment dialog works on copies that carry the shown coefficients, so its costs match
    // the boxes.
    const int result = RunOnCopies(es_, &geo_, true, [&](EconomicSpecs& e, SiteGeography& g) {
        PutTruckCoefficients(e, method_, shown);
        T2T_CTDialog d(this, e, g, rec_);
        return d.Execute();
    });
    // After OK, the adjustment text is worked again from es_.
    if (result == IdOk) UpdateSample();
}

void TruckDialog::Defaults() { DefaultTreeToTruck(&es_, &geo_); }

// Writes only the shown system's coefficient row. An untouched distance slider gives back the
// stored dist_ss. The cost estimate comes last, so it sees both the new coefficients and the new
// distance.
void TruckDialog::ReadFields() {
    double shown[6];
    Shown(shown);
    PutTruckCoefficients(es_, method_, shown);
    es_.dist_ss = distance_.Take(slider(IdTruckDistance)->GetText(), !slider(IdTruckDistance)->Untouched());
    es_.t2t_cost = TruckCostEstimate(&es_, &geo_, es_.tot_volume, es_.tree_volume, es_.merch);
}

// --- T2T_CTDialog -----------------------------------------------------------------------------

T2T_CTDialog::T2T_CTDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, Document_Output_Tables& rec)
    : EconDialog(parent, 11140, "Commercial Thinning Tree-to-Truck Cost Adjustment", kTruckHelp),
      es_(econ),
      geo_(geo),
      rec_(rec) {
    // Both radios are in group 1, and the Clicked handler also keeps them exclusive.
    addRadio(IdT2tAdditive, "Cost Additive", 1, {0, 0, 1, 2});
    addRadio(IdT2tMultiplier, "Cost Multiplier", 1, {0, 2, 1, 2});
    const struct {
        int label, times, edit, scroll, row;
    } rows[] = {{110, -1, IdT2tRow1, 105, 1}, {111, 114, IdT2tRow2, 107, 2}, {112, 115, IdT2tRow3, 109, 3}};
    for (const auto& r : rows) {
        addStatic(r.label, "", {r.row, 0})->setMinimumWidth(230);
        if (r.times > 0) addStatic(r.times, "X", {r.row, 1})->setAlignment(Qt::AlignCenter);
        addEdit(r.edit, {r.row, 2})->setMaximumWidth(110);
        addScroll(r.scroll, {r.row, 3})->setMinimumWidth(120);
        // Start range for every row. EnterMode resets row 2's range for each mode.
        BindSlider(r.edit, r.scroll, false, 0, 20, 1, 2);
    }
    addStatic(IdT2tTotal, "", {4, 0, 1, 4});
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    // Modes change only when a different radio is clicked, so clicking the current one keeps typed
    // values. A real switch reloads from es_.
    for (int id : {IdT2tAdditive, IdT2tMultiplier})
        on(id, Event::Clicked, [this, id] {
            const int m = id == IdT2tMultiplier ? 1 : 0;
            setCheck(IdT2tAdditive, m == 0);
            setCheck(IdT2tMultiplier, m == 1);
            if (m != mode_) EnterMode(m);
        });
    WriteFields();
}

// The stored type picks the mode: 0 is additive and any other value is multiplier.
void T2T_CTDialog::WriteFields() {
    mode_ = -1;
    const int m = es_.t2tct_type != 0 ? 1 : 0;
    setCheck(IdT2tAdditive, m == 0);
    setCheck(IdT2tMultiplier, m == 1);
    EnterMode(m);
}

// Relabels the rows and shows or hides the controls for mode m, then reloads the inputs from es_,
// dropping anything typed. In multiplier mode, row 1 shows the thinning cost, disabled, and row 2
// takes a multiplier from 0.5 to 3.0.
void T2T_CTDialog::EnterMode(int m) {
    mode_ = m;
    const bool add = m == 0;
    const double v = u_.volumeFactor();
    setText(110, add ? "Constant" : "C.T. Tree-to-Truck Cost");
    setText(111, add ? "- Volume Removed/Total Volume" : "Multiplier");
    setText(112, add ? "+ 1/Volume per Tree" : "Adjusted C.T. Tree-to-Truck Cost");
    for (int id : std::initializer_list<int>{114, 115, IdT2tTotal}) show(id, add);
    for (int id : std::initializer_list<int>{IdT2tRow1, IdT2tRow3}) enable(id, add);
    for (int id : std::initializer_list<int>{105, 109}) show(id, add);
    if (add) {
        slider(IdT2tRow2)->ResetSlider(0.0, 20.0, es_.t2tct_volrem, 0.01, 2);
        setSliderText(IdT2tRow1, cfmt("%.2f", static_cast<double>(es_.t2tct_constant)), es_.t2tct_constant);
        setSliderText(IdT2tRow2, cfmt("%.2f", static_cast<double>(es_.t2tct_volrem)), es_.t2tct_volrem);
        setSliderText(IdT2tRow3, cfmt("%.2f", static_cast<double>(es_.t2tct_vpt)), es_.t2tct_vpt);
    } else {
        // Taken once on entering the mode. Recompute scales this figure and does not work it
        // again.
        ctCost_ = CommercialThinningTreeToTruckCost(&rec_, &es_, &geo_);
        setText(IdT2tRow1, cfmt("$%.2f/%s", ctCost_ / v, u_.volume()));
        slider(IdT2tRow2)->ResetSlider(0.5, 3.0, es_.t2tct_multiplier, 0.01, 2);
        setSliderText(IdT2tRow2, cfmt("%.2f", static_cast<double>(es_.t2tct_multiplier)), es_.t2tct_multiplier);
    }
    Recompute();
}

// Additive mode shows the worked total, for example 5 - 4 x 0.25 + 2 / 0.5 = $8.00/m3. Multiplier
// mode shows ctCost_ times the multiplier in row 3. Either one blanks while its inputs cannot be
// read.
void T2T_CTDialog::Recompute() {
    const double v = u_.volumeFactor();
    // No total from a text OK would refuse: blank until it is mended.
    if (mode_ == 1 && !slidersTaken({IdT2tRow2})) {
        setText(IdT2tRow3, "");
    } else if (mode_ != 1 && !slidersTaken({IdT2tRow1, IdT2tRow2, IdT2tRow3})) {
        setText(IdT2tTotal, "");
    } else if (mode_ == 1) {
        setText(IdT2tRow3, cfmt("$%.2f/%s", ctCost_ * sliderValue(IdT2tRow2) / v, u_.volume()));
    } else {
        const float a = AdditiveAdjustment(rec_, es_, geo_, sliderValue(IdT2tRow1), sliderValue(IdT2tRow2),
                                           sliderValue(IdT2tRow3));
        setText(IdT2tTotal, cfmt("Total Additive = $%.2f/%s", a / v, u_.volume()));
    }
}

// Every slider change recomputes, whichever row it is.
void T2T_CTDialog::SliderChanged(int) { Recompute(); }

void T2T_CTDialog::Defaults() { DefaultCTAdjustment(&es_); }

// Stores the mode as the type and writes only that mode's inputs. The other mode's stored values
// stay as they were.
void T2T_CTDialog::ReadFields() {
    es_.t2tct_type = static_cast<decltype(es_.t2tct_type)>(mode_);
    if (mode_ == 1) {
        takeSlider(IdT2tRow2, es_.t2tct_multiplier);
    } else {
        takeSlider(IdT2tRow1, es_.t2tct_constant);
        takeSlider(IdT2tRow2, es_.t2tct_volrem);
        takeSlider(IdT2tRow3, es_.t2tct_vpt);
    }
}
