#include "bkf_harvest.h"

#include <cstdlib>

#include "bkf_bounds.h"
#include "bkf_recordbounds.h"
#include "bkf_format.h"
#include "bkf_helpers.h"
#include "bkf_valuation.h"

namespace bkf {

double computeV(const PolygonRec& poly, const CruiseRec& cruise, const YieldCurveRec& curve, int harvestYears) {
    int age = 0;
    switch (landKind(poly.ManagementType)) {
        case LandKind::Unmanaged: age = poly.MORVAge; break;
        case LandKind::Managed: age = poly.GROVAAge; break;
        case LandKind::Cruised: age = cruise.Age; break;
        default: return 0.0;
    }
    // The polygon's volume over its area, as the valuation takes it (a
    // cruised polygon's is its cruise's at the cruise's age).
    const double area = static_cast<double>(poly.AreaHa);
    const double perHa = area > 0 ? PolygonVolume(poly, cruise, curve, 6, age + harvestYears) / area
                                  : YieldAtAge(curve, 6, age + harvestYears);
    return perHa * poly.HarvestPercent / 100.0;
}

const std::array<std::vector<std::string>, 6>& harvestOptionCaptions() {
    static const std::array<std::vector<std::string>, 6> k = {{
        {"EASY - Slope less than 30%", "MODERATE - Slope 30% to 40%", "DIFFICULT - Slope greater than 40%", "Custom"},
        {"Clearcut (90% or greater removal)", "Partial Cut (less than 90% removal)", "Custom"},
        {"NONE", "EASY", "MODERATE ", "DIFFICULT", "Custom"},
        {"One Way Haul Distance", "Custom"},
        {"Reforest Cost", "Custom"},
        {"$", "$/ha", "Custom"},
    }};
    return k;
}

HarvestCostModel::HarvestCostModel(const HarvCostRec& rec, const ReferenceTables& ref, int zone, double v, double area)
    : rec_(rec), ref_(ref), z_(zone != 0 ? 1 : 0), v_(v), area_(area) {
    for (int f = DolM6; f <= DolM9; ++f) locked_[f] = true;
}

int HarvestCostModel::option(Group g) const {
    const int16_t o[] = {rec_.LogOption,  rec_.SilvSystemOption, rec_.RoadOption,
                         rec_.HaulOption, rec_.ReforestOption,   rec_.OtherOption};
    return o[g];
}

namespace {
// A cost of the tables, or worked out from others: shown to the cent, and
// a table cost or a haul cost from the distance is stored as shown.
std::string cost2(Money m) { return formatMoney(m, "0.00"); }
// A cost the user typed, shown back in its box: the cents and the further
// decimals money holds ("12.345"), so that a Done with no change stores the
// cost that was stored.
std::string typedCost(Money m) { return formatMoney(m, "0.00##"); }
// The haul distance likewise (it is held to 4 decimals, as typed).
std::string distance(double km) { return formatNumber(km, "0.0###"); }
}  // namespace

void HarvestCostModel::load() {
    setText(Field(0), typedCost(rec_.LogCost));
    setText(Field(1), typedCost(rec_.SilvSystemCost));
    setText(Field(2), typedCost(rec_.RoadCost));
    setText(Field(3), typedCost(rec_.HaulCost));
    setText(Field(4), typedCost(rec_.ReforestCost));
    setText(Field(5), typedCost(rec_.OtherCost));
    setText(DolM9, heldOut_.empty() ? formatNumber(area_ * v_, "#,##0") : "");
    setText(Desc, utf8FromCp1252(rec_.OtherDesc.trimmed()));
    for (Group g : {Log, Cut, Road, Haul, Other, Reforest}) choose(g, option(g));
    CalcHarvestTotals();
}

Money HarvestCostModel::tableCost(Group g, int k) const {
    const auto i = static_cast<std::size_t>(k);
    switch (g) {
        case Log: return i < ref_.LogCosts.size() ? ref_.LogCosts[i][z_] : Money();
        case Cut: return i < ref_.SilvSystemCosts.size() ? ref_.SilvSystemCosts[i][z_] : Money();
        case Road: return i < ref_.RoadCosts.size() ? ref_.RoadCosts[i][z_] : Money();
        default: return Money();
    }
}

Money& HarvestCostModel::costOf(Group g) {
    switch (g) {
        case Log: return rec_.LogCost;
        case Cut: return rec_.SilvSystemCost;
        default: return rec_.RoadCost;
    }
}

void HarvestCostModel::chooseTable(Group g, int k) {
    const int custom = g == Log ? 3 : g == Cut ? 2 : 4;
    if (k < 0 || k > custom) k = 0;
    (g == Log ? rec_.LogOption : g == Cut ? rec_.SilvSystemOption : rec_.RoadOption) = static_cast<int16_t>(k);
    const Field f = Field(static_cast<int>(g));
    locked_[f] = k != custom;
    setText(f, k == custom ? typedCost(costOf(g)) : cost2(tableCost(g, k)));
}

void HarvestCostModel::choose(Group g, int k) {
    switch (g) {
        case Log:
        case Cut:
        case Road: chooseTable(g, k); break;
        case Haul:
            rec_.HaulOption = static_cast<int16_t>(k == 1 ? 1 : 0);
            if (rec_.HaulOption == 0) {
                locked_[3] = true;
                locked_[Dist] = false;
                setText(Dist, distance(rec_.HaulDistance));
            } else {
                locked_[Dist] = true;
                setText(Dist, "n/a");
                locked_[3] = false;
            }
            break;
        case Reforest:
            rec_.ReforestOption = static_cast<int16_t>(k == 1 ? 1 : 0);
            locked_[Basic] = rec_.ReforestOption != 0;
            locked_[4] = rec_.ReforestOption != 1;
            if (rec_.ReforestOption == 0)
                setText(Basic, typedCost(rec_.ReforestPerHa));
            else
                setText(Field(4), typedCost(rec_.ReforestCost));
            break;
        case Other:
            rec_.OtherOption = static_cast<int16_t>(k >= 0 && k <= 2 ? k : 0);
            locked_[Other0] = rec_.OtherOption != 0;
            locked_[Other1] = rec_.OtherOption != 1;
            locked_[5] = rec_.OtherOption != 2;
            if (rec_.OtherOption == 0)
                setText(Other0, typedCost(rec_.OtherAmount));
            else if (rec_.OtherOption == 1)
                setText(Other1, typedCost(rec_.OtherPerHa));
            else
                setText(Field(5), typedCost(rec_.OtherCost));
            break;
    }
    showDerived();
    CalcHarvestTotals();
}

void HarvestCostModel::type(Field f, const std::string& s) {
    if (!locked_[f]) setText(f, s);
}

void HarvestCostModel::setText(Field f, const std::string& s) {
    if (text_[f] == s) return;  // an unchanged text raises no change
    text_[f] = s;
    changed(f);
}

// The figures that follow from the entered ones, shown in their locked
// fields (whose change steps store nothing under the current option).
void HarvestCostModel::showDerived() {
    if (rec_.ReforestOption == 0)
        setText(Field(4), cost2(rec_.ReforestCost));
    else
        setText(Basic, cost2(rec_.ReforestPerHa));
    if (rec_.OtherOption != 0) setText(Other0, cost2(rec_.OtherAmount));
    if (rec_.OtherOption != 1) setText(Other1, cost2(rec_.OtherPerHa));
    if (rec_.OtherOption != 2) setText(Field(5), cost2(rec_.OtherCost));
}

void HarvestCostModel::changed(Field f) {
    const std::string& t = text_[f];
    auto otherCost = [&] { rec_.OtherCost = v_ > 0 ? money(rec_.OtherPerHa.asDouble() / v_) : Money(); };
    switch (f) {
        case 0: rec_.LogCost = SafeCur(t); break;
        case 1: rec_.SilvSystemCost = SafeCur(t); break;
        case 2: rec_.RoadCost = SafeCur(t); break;
        case 3: rec_.HaulCost = SafeCur(t); break;
        case 4:
            if (rec_.ReforestOption != 1) return;
            rec_.ReforestCost = SafeCur(t);
            rec_.ReforestPerHa = money(rec_.ReforestCost.asDouble() * v_);
            break;
        case 5:
            if (rec_.OtherOption != 2) return;
            rec_.OtherCost = SafeCur(t);
            rec_.OtherPerHa = money(rec_.OtherCost.asDouble() * v_);
            rec_.OtherAmount = money(rec_.OtherPerHa.asDouble() * area_);
            break;
        case Dist: {
            if (rec_.HaulOption != 0) return;
            // A distance Done would refuse gives no haul cost to count.
            if (!boundProblem(t, kHaulDistanceBound).empty()) {
                setText(Field(3), "");
                break;
            }
            rec_.HaulDistance = SafeCur(t, kHaulDistanceBound.rules).asDouble();
            const double d = rec_.HaulDistance;
            const Money cost = d != 0 ? ref_.HaulRates[0][z_] + money(ref_.HaulRates[1][z_].asDouble() * d) : Money();
            // Stored as shown, to the cent, also when the box shows it already
            // (a reopened form, whose box then raises no change).
            rec_.HaulCost = SafeCur(cost2(cost));
            setText(Field(3), cost2(cost));
            break;
        }
        case Basic:
            if (rec_.ReforestOption != 0) return;
            rec_.ReforestPerHa = SafeCur(t);
            rec_.ReforestCost = v_ > 0 ? money(rec_.ReforestPerHa.asDouble() / v_) : Money();
            break;
        case Other0:
            if (rec_.OtherOption != 0) return;
            rec_.OtherAmount = SafeCur(t);
            // No area: no amount per hectare (the valuation's rule).
            rec_.OtherPerHa = area_ > 0 ? money(rec_.OtherAmount.asDouble() / area_) : Money();
            otherCost();
            break;
        case Other1:
            if (rec_.OtherOption != 1) return;
            rec_.OtherPerHa = SafeCur(t);
            rec_.OtherAmount = money(rec_.OtherPerHa.asDouble() * area_);
            otherCost();
            break;
        case Desc: {
            // Windows-1252, one byte a character; a text left as shown keeps
            // the stored bytes (a character the box shows as "?" included).
            // One Windows-1252 cannot hold, or longer than the field's 32
            // characters, leaves the field as it was and is refused at Done.
            (void)storeTypedText(rec_.OtherDesc, t);
            return;
        }
        default:  // the totals
            CalcHarvestTotals();
            return;
    }
    showDerived();
    CalcHarvestTotals();
}

const FieldBound* HarvestCostModel::typedBound(Field f) const {
    if (locked_[f]) return nullptr;
    if (f <= DolM5) return &kCostPerM3Bound;
    if (f == Dist) return &kHaulDistanceBound;
    if (f == Basic || f == Other1) return &kCostPerHaBound;
    if (f == Other0) return &kCostAmountBound;
    return nullptr;
}

bool HarvestCostModel::validate() {
    bool ok = true;
    for (int i = 0; i < kFields; ++i) {
        const Field f = Field(i);
        error_[f].clear();
        if (const FieldBound* bound = typedBound(f)) error_[f] = boundProblem(text_[f], *bound);
        if (f == Desc) error_[f] = typedTextProblem(rec_.OtherDesc, text_[f]);
        if (!error_[f].empty()) ok = false;
    }
    if (!ok) return false;
    // The typed figures hold; a figure worked out from them (the haul cost
    // of a distance at the zone's rates) is held to the bound a project
    // file is read with, and marked on the distance that gives it.
    if (const auto v = firstFigureViolation("", harvestCostFigures(rec_))) {
        const Field at = rec_.HaulOption == 0 ? Dist : Field(3);
        error_[at] = "The haul cost this distance gives, " + formatMoney(rec_.HaulCost, "$#,##0.00") +
                     ", is refused: " + v->bound;
        return false;
    }
    return true;
}

bool HarvestCostModel::typedFieldsRead() const {
    for (int i = 0; i < kFields; ++i) {
        const Field f = Field(i);
        if (const FieldBound* bound = typedBound(f); bound && !boundProblem(text_[f], *bound).empty()) return false;
    }
    return true;
}

void HarvestCostModel::CalcHarvestTotals() {
    if (inTotals_) return;
    inTotals_ = true;
    rec_.TotalPerM3 = rec_.LogCost + rec_.SilvSystemCost + rec_.RoadCost + rec_.HaulCost + rec_.ReforestCost +
                      rec_.OtherCost;
    rec_.TotalPerHa = money(rec_.TotalPerM3.asDouble() * v_);
    rec_.Total = money(rec_.TotalPerHa.asDouble() * area_);
    // While a typed text cannot be taken, no total is shown: counted as 0
    // it would give a figure that Done never stores. Nor while the polygon
    // is held out: its area or volume are not to be trusted.
    const bool read = typedFieldsRead() && heldOut_.empty();
    setText(DolM6, read ? formatMoney(rec_.TotalPerM3, "#,##0.00") : "");
    setText(DolM7, read ? formatMoney(rec_.TotalPerHa, "#,##0") : "");
    setText(DolM8, read ? formatMoney(rec_.Total, "#,##0") : "");
    inTotals_ = false;
}

}  // namespace bkf
