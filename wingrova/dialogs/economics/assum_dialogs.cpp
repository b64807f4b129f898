// EconAssumDialog 11020 "Discount Assumptions" and FinanceDialog 11040
// "Financial Analysis Assumptions".
#include <QGroupBox>
#include <QPushButton>

#include "aktext.h"
#include "econ_dialogs.h"
#include "tessslider.h"

using namespace appkit;

namespace {
// Control ids for the discount dialog. FinanceDialog below reuses several of the same numbers
// (1107–1110, 114), which works only because each dialog registers its own controls.
enum : int {
    IdDiscount = 1107,
    IdDiscountScroll = 1108,
    IdPriceInc = 1109,
    IdPriceIncScroll = 1110,
    IdCostInc = 1111,
    IdCostIncScroll = 1112,
    IdDuration = 1121,
    IdDurationScroll = 1122,
    IdBaseAge = 107,
    IdBaseAgeScroll = 108,
    IdGeneral = 111,
    IdByGrade = 114,
    IdSetGrade = 113,
    IdAtAge = 109,
    IdAtPct = 110,
    IdAtCt = 101,
};
}

// Every control is created and every handler wired before WriteFields runs last, because
// WriteFields sets text, checks and enabled states on controls that must already exist.
EconAssumDialog::EconAssumDialog(QWidget* parent, EconomicSpecs& econ, Document_Output_Tables& rec)
    : EconDialog(parent, 11020, "Discount Assumptions", 30520), es_(econ), rec_(rec) {
    AddSlider(IdDiscount, IdDiscountScroll, "Discount Rate", -1, "%", false, 0.1, 10, 0.1, 1, {0, 0});
    // Radio group 1 (General / By Grade) lives in this box. The base-year radios use group 2, so
    // the two choices toggle independently.
    QGroupBox* price = addGroup(-1, "Real Price Increase", {1, 0, 1, 4});
    addRadio(IdGeneral, "General", 1, {0, 0, 1, 1, price});
    addEdit(IdPriceInc, {0, 1, 1, 1, price})->setMaximumWidth(110);
    addScroll(IdPriceIncScroll, {0, 2, 1, 1, price})->setMinimumWidth(120);
    addStatic(-1, "%", {0, 3, 1, 1, price});
    // The price increase is edited as a percentage from -2 to 5. WriteFields multiplies the stored
    // fraction by 100, and ReadFields scales it back by 0.01, so 0.015 shows as "1.5".
    BindSlider(IdPriceInc, IdPriceIncScroll, false, -2, 5, 0.1, 1);
    addRadio(IdByGrade, "By Grade", 1, {1, 0, 1, 1, price});
    addButton(IdSetGrade, "Set Grade Increase", {1, 1, 1, 2, price});
    AddSlider(IdCostInc, IdCostIncScroll, "Real Cost Increase", -1, "%", false, -2, 5, 0.1, 1, {2, 0});
    AddSlider(IdDuration, IdDurationScroll, "Real Increase Duration", -1, "years", true, 1, 100, 1, 0, {3, 0});
    QGroupBox* base = addGroup(-1, "Analysis Base Year", {4, 0, 1, 4});
    addRadio(IdAtAge, "Age", 2, {0, 0, 1, 1, base});
    addEdit(IdBaseAge, {0, 1, 1, 1, base})->setMaximumWidth(110);
    addScroll(IdBaseAgeScroll, {0, 2, 1, 1, base})->setMinimumWidth(120);
    addStatic(-1, "years", {0, 3, 1, 1, base});
    // The range ends at the last row's age (0..0 without rows).
    BindSlider(IdBaseAge, IdBaseAgeScroll, true, 0, LastRowAge(rec_), 1, 0);
    addRadio(IdAtPct, "At PCT Age", 2, {1, 0, 1, 4, base});
    addRadio(IdAtCt, "At CT Age", 2, {2, 0, 1, 4, base});
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();

    // es_.use_range is written at the moment of the click, not just in ReadFields. EnableFields
    // enables Set Grade from es_.use_range rather than from the radio, so without this write the
    // button would lag one click behind.
    auto kind = [this](bool byGrade) {
        es_.use_range = byGrade ? 1 : 0;
        setCheck(IdByGrade, byGrade);
        setCheck(IdGeneral, !byGrade);
        EnableFields();
    };
    on(IdGeneral, Event::Clicked, [kind] { kind(false); });
    on(IdByGrade, Event::Clicked, [kind] { kind(true); });
    // Each base-year radio unchecks the other two by hand, so exactly one of Age, PCT and CT stays
    // checked. It then refreshes whether the age slider can be edited.
    for (int id : {IdAtAge, IdAtPct, IdAtCt})
        on(id, Event::Clicked, [this, id] {
            for (int other : {IdAtAge, IdAtPct, IdAtCt}) setCheck(other, other == id);
            EnableFields();
        });
    on(IdSetGrade, Event::Clicked, [this] {
        // The increase editor works on a copy of its own: its Use Default and
        // Cancel never touch this dialog's working copy.
        const PriceTable table = es_.use_lumber ? PriceTable::LumberIncreases : PriceTable::LogIncreases;
        // The editor is given a copy of the economic specs, so the price editor's own changes
        // never touch es_ directly.
        RunOnCopies(es_, nullptr, false, [&](EconomicSpecs& copy, SiteGeography&) {
            PriceEditorDialog d(this, copy, rec_.input, table);
            return d.Execute();
        });
    });
    WriteFields();
}

void EconAssumDialog::WriteFields() {
    // Each box stands for its stored value (a rate of 4.05 from a file is
    // shown "4.1" and kept, with a note, until the box is edited).
    setSliderText(IdDiscount, cfmt("%2.1f", static_cast<double>(es_.discount_rate)), es_.discount_rate);
    setSliderText(IdPriceInc, cfmt("%2.1f", es_.price_increase * 100.0), es_.price_increase * 100.0);
    setSliderText(IdCostInc, cfmt("%2.1f", es_.cost_increase * 100.0), es_.cost_increase * 100.0);
    setSliderText(IdDuration, cfmt("%d", static_cast<int>(es_.inc_duration)), es_.inc_duration);
    setSliderText(IdBaseAge, cfmt("%d", static_cast<int>(es_.base_age)), es_.base_age);
    // BaseYearChoice decides the PCT/CT captions, whether they are enabled, and which choice
    // applies. Its answer replaces es_.use_pct_age, so the stored value and the checked radio
    // always agree. Any value other than 1 or 2 checks Age.
    const BaseYearRadios r = BaseYearChoice(es_, rec_.input);
    setText(IdAtPct, r.pctCaption);
    setText(IdAtCt, r.ctCaption);
    enable(IdAtPct, r.pctEnabled);
    enable(IdAtCt, r.ctEnabled);
    es_.use_pct_age = static_cast<int16_t>(r.usePctAge);
    setCheck(IdAtAge, r.usePctAge != 1 && r.usePctAge != 2);
    setCheck(IdAtPct, r.usePctAge == 1);
    setCheck(IdAtCt, r.usePctAge == 2);
    setCheck(IdByGrade, es_.use_range != 0);
    setCheck(IdGeneral, es_.use_range == 0);
    EnableFields();
}

void EconAssumDialog::EnableFields() {
    // The base-age slider is editable only when neither PCT nor CT is checked, that is, when Age
    // is selected.
    const bool age = !isChecked(IdAtPct) && !isChecked(IdAtCt);
    enable(IdBaseAge, age);
    enable(IdBaseAgeScroll, age);
    const bool byGrade = isChecked(IdByGrade);
    // Set Grade follows the stored use_range while the price slider follows the radio. The kind
    // lambda keeps the two in step.
    enable(IdSetGrade, es_.use_range != 0);
    enable(IdPriceInc, !byGrade);
    enable(IdPriceIncScroll, !byGrade);
}

void EconAssumDialog::Defaults() { DefaultDiscounting(&es_); }

void EconAssumDialog::ReadFields() {
    takeSlider(IdDiscount, es_.discount_rate);
    takeSlider(IdPriceInc, es_.price_increase, 0.01);
    takeSlider(IdCostInc, es_.cost_increase, 0.01);
    takeSlider(IdDuration, es_.inc_duration);
    takeSlider(IdBaseAge, es_.base_age);
    // ReadFields is the reverse of WriteFields. The radios map to 1 for PCT, 2 for CT and 0 for
    // Age, matching the values WriteFields tests.
    es_.use_pct_age = isChecked(IdAtPct) ? 1 : isChecked(IdAtCt) ? 2 : 0;
    es_.use_range = isChecked(IdByGrade) ? 1 : 0;
}

// --- FinanceDialog ----------------------------------------------------------------------------

namespace {
enum : int {
    IdProperty = 1107,
    IdPropertyScroll = 1108,
    IdMillRate = 1109,
    IdMillRateScroll = 1110,
    IdWithTax = 114,
    IdWithoutTax = 116
};
}

FinanceDialog::FinanceDialog(QWidget* parent, EconomicSpecs& econ)
    : EconDialog(parent, 11040, "Financial Analysis Assumptions", 30526), es_(econ) {
    // The property value is stored per stored area unit but shown per display unit. The maximum,
    // WriteFields and ReadFields all convert with u_.areaFactor(), so the slider's upper end is
    // 10000 stored units expressed in display units.
    AddSlider(IdProperty, IdPropertyScroll, "Assessed Property Value ($)", 11107, std::string("/") + u_.area(), false,
              0, 10000 / u_.areaFactor(), 1, 0, {0, 0});
    AddSlider(IdMillRate, IdMillRateScroll, "Mill Rate", -1, "", false, 0, 0.25, 0.01, 3, {1, 0});
    ReadAmounts({IdProperty});
    addRadio(IdWithTax, "Include Yield Tax", 1, {2, 0, 1, 2});
    addRadio(IdWithoutTax, "Do Not Include Yield Tax", 1, {3, 0, 1, 2});
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    WriteFields();
}

void FinanceDialog::WriteFields() {
    // The same divided value serves as both the shown text (no decimals) and the value behind it,
    // so an unedited box keeps the unrounded amount.
    setSliderText(IdProperty, cfmt("%.0f", es_.property_value / u_.areaFactor()), es_.property_value / u_.areaFactor());
    setSliderText(IdMillRate, cfmt("%.3f", static_cast<double>(es_.mill_rate)), static_cast<double>(es_.mill_rate));
    // Any nonzero include_tax counts as "with tax"; ReadFields writes back only 1 or 0.
    setCheck(IdWithTax, es_.include_tax != 0);
    setCheck(IdWithoutTax, es_.include_tax == 0);
}

void FinanceDialog::ReadFields() {
    takeSlider(IdProperty, es_.property_value, u_.areaFactor());
    takeSlider(IdMillRate, es_.mill_rate);
    es_.include_tax = isChecked(IdWithTax) ? 1 : 0;
}

void FinanceDialog::Defaults() { DefaultFinancial(&es_); }
