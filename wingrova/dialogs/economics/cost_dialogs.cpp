// HaulDialog 11050, RoadDialog 11090, MiscDialog 11170 and MillingDialog
// 11080.
#include <QCheckBox>
#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "aktext.h"
#include "econ_dialogs.h"
#include "tessslider.h"
#include "units.h"

using namespace appkit;

namespace {

// Control ids of the haul dialog. IdHaulFigure is the label that AddVolumeUnit creates in front of
// the per-volume unit on the Haul Cost row.
enum : int {
    IdHaulCoastal = 2118,
    IdHaulInterior = 2120,
    IdHaulConstant = 2119,
    IdHaulTowing = 2718,
    IdHaulOffHighway = 8109,
    IdHaulFigure = 107,
    IdHaulLabel = 8202,
    IdHaulUnit = 3104,
    IdHaulDistance = 8103,
    IdHaulDistanceScroll = 8104,
    IdHaulTime = 105,
    IdHaulTimeScroll = 101,
    IdHaulCost = 102,
    IdHaulCostScroll = 108,
    IdHaulDollar = 2202,
    IdHaulCostUnit = 103,
    IdHaulCostCube = 104,
    IdHaulFigureUnit = 2117,
};

}  // namespace

// --- HaulDialog ---------------------------------------------------------------------------

HaulDialog::HaulDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo)
    : EconDialog(parent, 11050, "Haul Costs", 30523), es_(econ), geo_(geo) {
    QGroupBox* eq = addGroup(-1, "Haul Cost Equation", {0, 0, 1, 6});
    addRadio(IdHaulCoastal, "Use Coastal Equation", 1, {0, 0, 1, 1, eq});
    addRadio(IdHaulInterior, "Use Interior Equation", 1, {0, 1, 1, 1, eq});
    addRadio(IdHaulConstant, "Use Constant Cost", 1, {0, 2, 1, 1, eq});

    // Distance and cycle time share a row, its label and its unit; one of
    // them is shown.
    addStatic(IdHaulLabel, "Haul Distance:", {1, 0});
    // The distance pair and the time pair share cells {1,1} and {1,2}. ShowMethod shows at most
    // one pair, and shows neither for the constant method.
    addEdit(IdHaulDistance, {1, 1})->setMaximumWidth(110);
    addScroll(IdHaulDistanceScroll, {1, 2})->setMinimumWidth(120);
    addEdit(IdHaulTime, {1, 1})->setMaximumWidth(110);
    addScroll(IdHaulTimeScroll, {1, 2})->setMinimumWidth(120);
    addStatic(IdHaulUnit, "km", {1, 3});
    addCheck(IdHaulTowing, "Add towing/barging costs of:", {2, 0, 1, 6});
    addStatic(IdHaulDollar, "$", {3, 0})->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addEdit(IdHaulCost, {3, 1})->setMaximumWidth(110);
    addScroll(IdHaulCostScroll, {3, 2})->setMinimumWidth(120);
    // The unit text is built from u_.volumeStem(). AddVolumeUnit adds the raised exponent beside
    // it in the same cell.
    AddVolumeUnit(*this, IdHaulCostUnit, std::string("/") + u_.volumeStem(), {3, 3});
    addCheck(IdHaulOffHighway, "Off Highway", {4, 0, 1, 6});
    addStatic(-1, "Haul Cost:", {5, 0});
    // The figure label and its unit sit in one two-column cell, so the text from UpdateFigure
    // reads directly before its unit.
    AddVolumeUnit(*this, IdHaulFigureUnit, std::string("/") + u_.volumeStem(), {5, 1, 1, 2}, IdHaulFigure);
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    // 0 to 500 km; per mile the same distance rounded inward (300 mi).
    BindSlider(IdHaulDistance, IdHaulDistanceScroll, true, 0, units::WholeDistanceShown(500.0, u_.metric), 1, 0);
    // Cycle time runs from 0 to 50 in steps of 0.1 with one decimal. It gets no unit conversion.
    BindSlider(IdHaulTime, IdHaulTimeScroll, false, 0, 50, 0.1, 1);
    // The upper bound is 300 in the stored unit, divided by volumeFactor() the same way ShowCost
    // divides the stored cost.
    BindSlider(IdHaulCost, IdHaulCostScroll, false, 0, 300 / u_.volumeFactor(), 0.1, 2);

    // The order matters. TakeCost stores the box into the old method's slot of s_.cost before
    // s_.method changes. ShowCost then writes the new method's slot. Reversed, the text typed for
    // one method would land in the other method's slot.
    auto radio = [this] {
        // The shown method keeps the cost typed for it.
        TakeCost();
        // Gives 0 for coastal, 1 for interior and 2 for constant. The value is also the index into
        // s_.cost.
        s_.method = isChecked(IdHaulCoastal) ? 0 : isChecked(IdHaulInterior) ? 1 : 2;
        ShowCost();
        ShowMethod();
        UpdateFigure();
    };
    for (int id : {IdHaulCoastal, IdHaulInterior, IdHaulConstant}) on(id, Event::Clicked, radio);
    // SetHaulTowing records the flag for the current method. ShowMethod runs next because whether
    // the cost box is enabled depends on HaulTowing(s_).
    on(IdHaulTowing, Event::Clicked, [this] {
        SetHaulTowing(s_, isChecked(IdHaulTowing));
        ShowMethod();
        UpdateFigure();
    });
    on(IdHaulOffHighway, Event::Clicked, [this] {
        // The check box means off highway, so the stored flag is its inverse.
        s_.onHighway = !isChecked(IdHaulOffHighway);
        UpdateFigure();
    });
    ReadAmounts({IdHaulCost});
    // WriteFields comes after every BindSlider call. setSliderText does nothing for an edit id
    // that has no slider yet.
    WriteFields();
}

void HaulDialog::WriteFields() {
    // s_ is rebuilt from es_ on every write. After Use Defaults, any method or cost switched
    // inside the dialog gives way to the defaults.
    s_ = HaulStateOf(es_);
    // Distance is stored in km. When u_.metric is false it is shown in miles through kKmToMile.
    const double distance = units::TimesInImperial(es_.haul_distance, units::kKmToMile, u_.metric);
    // Passing the unrounded distance lets the slider keep the exact value while its text shows a
    // whole number.
    setSliderText(IdHaulDistance, cfmt("%.0f", distance), distance);
    setSliderText(IdHaulTime, cfmt("%.1f", static_cast<double>(es_.haul_time)), es_.haul_time);
    ShowCost();
    setCheck(IdHaulCoastal, s_.method == 0);
    setCheck(IdHaulInterior, s_.method == 1);
    setCheck(IdHaulConstant, s_.method == 2);
    ShowMethod();
    UpdateFigure();
}

void HaulDialog::ShowCost() {
    // The stored cost is per stored volume unit and is shown divided by volumeFactor(). With a
    // factor of 2, a stored 10 would show as "5.00".
    const double shown = s_.cost[s_.method] / u_.volumeFactor();
    setSliderText(IdHaulCost, cfmt("%.2f", shown), shown);
}

void HaulDialog::TakeCost() { takeSlider(IdHaulCost, s_.cost[s_.method], u_.volumeFactor()); }

void HaulDialog::ShowMethod() {
    const int m = s_.method;
    setText(IdHaulLabel, m == 0 ? "Haul Distance:" : m == 1 ? "Cycle Time:" : "");
    setText(IdHaulUnit, m == 0 ? u_.distance() : m == 1 ? "hours" : "");
    show(IdHaulLabel, m != 2);
    show(IdHaulUnit, m != 2);
    for (int id : {IdHaulDistance, IdHaulDistanceScroll}) show(id, m == 0);
    for (int id : {IdHaulTime, IdHaulTimeScroll}) show(id, m == 1);
    // Towing applies only to the two equation methods. The same check box is relabelled for each
    // of them.
    show(IdHaulTowing, m != 2);
    setText(IdHaulTowing, m == 0 ? "Add towing/barging costs of:" : "Add transport costs of:");
    // Each method keeps its own towing flag in s_, so the check box follows whichever method is
    // shown.
    setCheck(IdHaulTowing, HaulTowing(s_));
    // The cost box is always live for the constant method. For the equations it is live only when
    // towing is added.
    const bool costOn = m == 2 || HaulTowing(s_);
    for (int id : {IdHaulCost, IdHaulCostScroll, IdHaulDollar, IdHaulCostUnit}) enable(id, costOn);
    // Off highway is offered only with the interior equation.
    show(IdHaulOffHighway, m == 1);
    setCheck(IdHaulOffHighway, !s_.onHighway);
}

double HaulDialog::Figure() const {
    // All three boxes are read, including hidden ones. The method in s_ is passed along with them.
    return HaulFigure(s_, geo_, sliderValue(IdHaulDistance), sliderValue(IdHaulTime), sliderValue(IdHaulCost), u_);
}

void HaulDialog::UpdateFigure() {
    // No figure from a text OK would refuse: blank until it is mended.
    const bool taken = slidersTaken({IdHaulDistance, IdHaulTime, IdHaulCost});
    setText(IdHaulFigure, taken ? HaulFigureText(Figure(), u_) : std::string());
}

void HaulDialog::SliderChanged(int editId) {
    // Only these three boxes feed Figure, so changes to any other slider leave the figure alone.
    if (editId == IdHaulCost || editId == IdHaulTime || editId == IdHaulDistance) UpdateFigure();
}

// Writes the defaults into the working copies. The base class then calls WriteFields, which
// rebuilds s_ from them.
void HaulDialog::Defaults() { DefaultHaul(&es_, &geo_); }

void HaulDialog::ReadFields() {
    // The figure is stored as shown; a stored figure that shows as the same
    // text keeps every bit.
    const double figure = Figure();
    if (HaulFigureText(figure, u_) != HaulFigureText(es_.haul_cost, u_)) es_.haul_cost = HaulStoredCost(figure, u_);
    // The method and the highway flag are stored whichever method is chosen.
    es_.hcost_method = static_cast<int16_t>(s_.method);
    es_.on_highway = s_.onHighway ? 1 : 0;
    // Only the chosen method's own inputs are written. Distance, time and towing flags belonging
    // to the other methods stay as stored.
    if (s_.method == 0) {
        es_.use_towbarge = s_.coastalTowing ? 1 : 0;
        // A distance left as written keeps its exact stored km. The rounded, unit-converted text
        // is never read back over it.
        if (!sliderUntouched(IdHaulDistance)) {
            const double d = sliderValue(IdHaulDistance);
            es_.haul_distance = static_cast<float>(units::OverInImperial(d, units::kKmToMile, u_.metric));
        }
    } else if (s_.method == 1) {
        es_.interior_towing = s_.interiorTowing ? 1 : 0;
        takeSlider(IdHaulTime, es_.haul_time);
    }
    // Taken again because the cost box may have been edited after the last radio change.
    TakeCost();
    // Only the chosen method's cost reaches es_. Costs kept in s_ for the other methods go no
    // further.
    const float cost = s_.cost[s_.method];
    if (s_.method == 0)
        es_.tb_cost = cost;
    else if (s_.method == 1)
        es_.interior_tow_cost = cost;
    else
        es_.haul_constant = cost;
}

// --- RoadDialog ------------------------------------------------------------------------------

namespace {
// Control ids of the road dialog. IdRoadCtLabel is passed as the label id so the thinning label
// can be disabled with its row.
enum : int {
    IdRoadCt = 102,
    IdRoadCtScroll = 103,
    IdRoadCtUnit = 104,
    IdRoadCtLabel = 105,
    IdRoadFinal = 3105,
    IdRoadFinalScroll = 3106,
    IdRoadFinalUnit = 13105
};
}

RoadDialog::RoadDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, bool hasCt)
    : EconDialog(parent, 11090, "Road Development Costs", 30797), es_(econ), geo_(geo), hasCt_(hasCt) {
    const std::string unit = std::string("/") + u_.area();
    addStatic(-1, "Road development cost ($) charged to:", {0, 0, 1, 4});
    // The range is 20000 in the stored per-area unit, divided by areaFactor(). It is shown as
    // whole numbers in steps of 10.
    AddSlider(IdRoadCt, IdRoadCtScroll, "Commercial Thinning", IdRoadCtUnit, unit, false, 0, 20000 / u_.areaFactor(),
              10, 0, {1, 0}, IdRoadCtLabel);
    AddSlider(IdRoadFinal, IdRoadFinalScroll, "Final Harvest", IdRoadFinalUnit, unit, false, 0, 20000 / u_.areaFactor(),
              10, 0, {2, 0});
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    // Without a commercial thinning the whole thinning row is disabled. The slider still exists
    // and still shows its share.
    for (int id : {IdRoadCtLabel, IdRoadCt, IdRoadCtScroll, IdRoadCtUnit}) enable(id, hasCt_);
    ReadAmounts({IdRoadCt, IdRoadFinal});
    WriteFields();
}

void RoadDialog::WriteFields() {
    // RoadSharesOf splits the stored cost into the two shown shares, taking hasCt_ into account.
    const RoadShares r = RoadSharesOf(es_, hasCt_, u_);
    setSliderText(IdRoadCt, cfmt("%.0f", r.thinning), r.thinning);
    setSliderText(IdRoadFinal, cfmt("%.0f", r.final), r.final);
}

void RoadDialog::ReadFields() {
    // Both shares left as written: the stored cost and split stay.
    if (sliderUntouched(IdRoadCt) && sliderUntouched(IdRoadFinal)) return;
    // Both values are passed even when only one box was edited. An untouched box still yields the
    // exact value written for it.
    StoreRoadShares(es_, hasCt_, sliderValue(IdRoadCt), sliderValue(IdRoadFinal), u_);
}

void RoadDialog::Defaults() { DefaultDevelopment(&es_, &geo_); }

// --- MiscDialog --------------------------------------------------------------------------------

namespace {
// Control ids of the other-costs dialog. The unit labels 14114, 13111 and 13108 are given as
// literals below.
enum : int {
    IdMiscOverhead = 4114,
    IdMiscOverheadScroll = 4116,
    IdMiscAnnual = 3111,
    IdMiscAnnualScroll = 3112,
    IdMiscHarvest = 3108,
    IdMiscHarvestScroll = 3109
};
}

MiscDialog::MiscDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo)
    : EconDialog(parent, 11170, "Other Costs", 30798), es_(econ), geo_(geo) {
    const std::string area = std::string("/") + u_.area();
    AddSlider(IdMiscOverhead, IdMiscOverheadScroll, "Overhead ($)", 14114, area, false, 0, 20000 / u_.areaFactor(), 10,
              0, {0, 0});
    AddSlider(IdMiscAnnual, IdMiscAnnualScroll, "Annual Costs ($)", 13111, area, false, 0, 20000 / u_.areaFactor(), 10,
              0, {1, 0});
    // The harvest row gets no unit label of its own (-1, ""). AddVolumeUnit places its unit at
    // column 3 so that it can carry the raised exponent.
    AddSlider(IdMiscHarvest, IdMiscHarvestScroll, "Other Harvest Costs ($)", -1, "", false, 0, 10 / u_.volumeFactor(),
              0.01, 2, {2, 0});
    AddVolumeUnit(*this, 13108, std::string("/") + u_.volumeStem(), {2, 3});
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    ReadAmounts({IdMiscOverhead, IdMiscAnnual, IdMiscHarvest});
    WriteFields();
}

void MiscDialog::WriteFields() {
    // The stored per-area amounts are shown divided by areaFactor(). The harvest cost is divided
    // by volumeFactor().
    setSliderText(IdMiscOverhead, cfmt("%.0f", es_.other_cost / u_.areaFactor()), es_.other_cost / u_.areaFactor());
    setSliderText(IdMiscAnnual, cfmt("%.0f", es_.annual_cost / u_.areaFactor()), es_.annual_cost / u_.areaFactor());
    setSliderText(IdMiscHarvest, cfmt("%.2f", es_.other_harvest_cost / u_.volumeFactor()),
                  es_.other_harvest_cost / u_.volumeFactor());
}

void MiscDialog::ReadFields() {
    // takeSlider multiplies back by the same factors. Any box left as written keeps its stored
    // value bit for bit.
    takeSlider(IdMiscOverhead, es_.other_cost, u_.areaFactor());
    takeSlider(IdMiscAnnual, es_.annual_cost, u_.areaFactor());
    takeSlider(IdMiscHarvest, es_.other_harvest_cost, u_.volumeFactor());
}

void MiscDialog::Defaults() { DefaultOtherCosts(&es_, &geo_); }

// --- MillingDialog -------------------------------------------------------------------------------

namespace {
// Control ids of the milling dialog. Label ids such as 5106, 116, 118, 119, 115, 117 and 2901 are
// given as literals here and must match the lists in EnableFields.
enum : int {
    IdMillQuadratic = 5108,
    IdMillExponential = 5116,
    IdMillConstant = 5109,
    IdMillCap = 5102,
    IdMillCapScroll = 5105,
    IdMillAddCheck = 120,
    IdMillAdd = 113,
    IdMillAddScroll = 114,
    IdMillTotal = 5112,
    IdMillAgeLabel = 2904,
    IdMillConst = 5103,
    IdMillConstScroll = 5104,
    IdMillEqGroup = 5101,
    IdMillConstGroup = 5110,
};
}

MillingDialog::MillingDialog(QWidget* parent, EconomicSpecs& econ, Document_Output_Tables& rec)
    : EconDialog(parent, 11080, "Milling Cost", 30524), es_(econ), rec_(rec) {
    QGroupBox* eq = addGroup(IdMillEqGroup, "Milling Cost Equation", {0, 0});
    addRadio(IdMillQuadratic, "Quadratic Equation", 1, {0, 0, 1, 2, eq});
    addRadio(IdMillExponential, "Exponential Equation", 1, {0, 2, 1, 3, eq});
    // Capital cost is per MBF, with no unit conversion: 0 to 20 in steps of 0.1.
    AddSlider(IdMillCap, IdMillCapScroll, "Sawmill Capital Cost ($)", 116, "/MBF", false, 0, 20, 0.1, 2,
              {1, 0, 1, 1, eq}, 5106);
    addCheck(IdMillAddCheck, "Coastal cost additive", {2, 0, 1, 5, eq});
    AddSlider(IdMillAdd, IdMillAddScroll, "Additive ($)", 118, "/MBF", true, 0, 150, 1, 2, {3, 0, 1, 1, eq}, 119);
    addStatic(115, "Total milling costs ($)", {4, 0, 1, 1, eq});
    // The total is read-only. UpdateTotal writes it, and ReadFields parses it back into mill_cost.
    QLineEdit* total = addEdit(IdMillTotal, {4, 1, 1, 1, eq});
    total->setReadOnly(true);
    total->setMaximumWidth(110);
    addStatic(IdMillAgeLabel, "", {4, 2, 1, 3, eq});
    QGroupBox* cc = addGroup(IdMillConstGroup, "Constant Milling Cost", {1, 0});
    addRadio(IdMillConstant, "Constant Cost", 1, {0, 0, 1, 2, cc});
    AddSlider(IdMillConst, IdMillConstScroll, "Constant Milling Cost ($)", 2901, "/MBF", true, 0, 500, 1, 0,
              {1, 0, 1, 1, cc}, 117);
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    // UpdateTotal runs only when the method really changes. For the constant method it returns at
    // once, leaving the last total in place.
    auto radio = [this] {
        const int m = isChecked(IdMillQuadratic) ? 0 : isChecked(IdMillExponential) ? 1 : 2;
        const bool changed = m != method_;
        method_ = m;
        if (changed) UpdateTotal();
        EnableFields();
    };
    for (int id : {IdMillQuadratic, IdMillExponential, IdMillConstant}) on(id, Event::Clicked, radio);
    on(IdMillAddCheck, Event::Clicked, [this] {
        // Toggles additive_ rather than reading the box, then sets the box to match.
        additive_ = !additive_;
        setCheck(IdMillAddCheck, additive_);
        UpdateTotal();
        EnableFields();
    });
    ReadAmounts({IdMillCap, IdMillAdd, IdMillConst});
    WriteFields();
}

void MillingDialog::WriteFields() {
    setText(IdMillAgeLabel, MillingAgeLabel(es_, rec_));
    // Clamping keeps a stored method outside 0..2 from leaving every radio unchecked.
    method_ = std::clamp<int>(es_.mill_method, 0, 2);
    setSliderText(IdMillConst, cfmt("%.0f", static_cast<double>(es_.mill_constant_cost)),
                  static_cast<double>(es_.mill_constant_cost));
    setSliderText(IdMillCap, cfmt("%.2f", static_cast<double>(es_.mill_cap_cost)),
                  static_cast<double>(es_.mill_cap_cost));
    setSliderText(IdMillAdd, cfmt("%.2f", static_cast<double>(es_.mill_add_cost)),
                  static_cast<double>(es_.mill_add_cost));
    additive_ = static_cast<int>(es_.mill_add_check) != 0;
    // UpdateTotal reads method_, additive_ and the slider values, not the radios, so it can run
    // before they are set.
    UpdateTotal();
    setCheck(IdMillQuadratic, method_ == 0);
    setCheck(IdMillExponential, method_ == 1);
    setCheck(IdMillConstant, method_ == 2);
    setCheck(IdMillAddCheck, additive_);
    EnableFields();
    // Snapshot of the total as written from the stored values; ReadFields compares against it. Use
    // Defaults reaches here too, so the defaults' total also counts as written.
    shownTotal_ = text(IdMillTotal);
}

void MillingDialog::EnableFields() {
    // Methods 0 and 1 are the equations, and their fields are live together. The constant fields
    // are live only for method 2.
    const bool equation = method_ != 2;
    for (int id : std::initializer_list<int>{IdMillCap, IdMillCapScroll, 5106, 116, IdMillTotal, 115, IdMillAgeLabel,
                                             IdMillAddCheck})
        enable(id, equation);
    // The additive fields need both an equation method and the additive check.
    for (int id : std::initializer_list<int>{IdMillAdd, IdMillAddScroll, 119, 118}) enable(id, equation && additive_);
    for (int id : std::initializer_list<int>{IdMillConst, IdMillConstScroll, 117, 2901}) enable(id, !equation);
}

void MillingDialog::UpdateTotal() {
    if (method_ == 2) return;  // the constant cost leaves the last total standing
    if (!slidersTaken({IdMillCap, IdMillAdd})) {
        setText(IdMillTotal, "");  // no total from a text OK would refuse
        return;
    }
    // MillingTotal receives the stored specs together with the three typed values.
    const float total = MillingTotal(es_, method_, sliderValue(IdMillCap), additive_, sliderValue(IdMillAdd),
                                     sliderValue(IdMillConst));
    // The total is shown in whole dollars.
    setText(IdMillTotal, cfmt("%.0f", static_cast<double>(total)));
}

void MillingDialog::SliderChanged(int editId) {
    // The constant box is not listed, since UpdateTotal never computes a total for the constant
    // method.
    if (editId == IdMillAdd || editId == IdMillCap) UpdateTotal();
}

void MillingDialog::Defaults() { DefaultMilling(&es_); }

void MillingDialog::ReadFields() {
    UpdateTotal();  // from the texts OK accepted
    takeSlider(IdMillConst, es_.mill_constant_cost);
    takeSlider(IdMillCap, es_.mill_cap_cost);
    takeSlider(IdMillAdd, es_.mill_add_cost);
    // The stored cost stays while the method and the total shown are those
    // written: its whole-dollar text is not read back over its cents.
    const bool sameTotal = method_ == es_.mill_method && text(IdMillTotal) == shownTotal_;
    es_.mill_add_check = additive_ ? 1.0f : 0.0f;
    es_.mill_method = static_cast<int16_t>(method_);
    // For the constant method the cost is the constant itself, whatever the total box shows.
    if (method_ == 2)
        es_.mill_cost = es_.mill_constant_cost;
    else if (!sameTotal) {
        // A total shown blank (its sliders' texts refused) leaves the stored cost.
        if (const std::optional<double> total = ReadTypedNumber(text(IdMillTotal)).Number())
            es_.mill_cost = static_cast<float>(static_cast<long>(*total));
    }
}
