/*
 * Turns the stored, metric economics records into the texts and figures the economics dialogs
 * show, and turns the dialogs' values back into stored form. Every conversion divides or
 * multiplies by the EconUnits area or volume factor. The summary functions each read one part of
 * EconomicSpecs, sometimes with the stand record or output tables, and build one button text.
 * Several of them round each addend on its own with RoundSummary. PriceEditorModel buffers eight
 * rows of one price table from a record copy and reads slider texts back into the current row on
 * Select and Commit; only Commit, and the defaults written by UseDefault, change the record copy.
 * The haul, road and milling helpers map slider values in shown units to stored per-m3 or
 * per-hectare values and back.
 */
#include "econ_ui_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "aktext.h"
#include "standsim.h"
#include "units.h"

using appkit::cfmt;

// Any nonzero value of the global Metric flag selects metric units.
EconUnits CurrentEconUnits() { return EconUnits{Metric != 0}; }

// Adds one half and truncates toward zero, so non-negative values round half up: 12.5 gives 13 and
// 12.49 gives 12. A negative value moves toward zero instead: -2.7 becomes -2.2, which truncates
// to -2.
long long RoundSummary(double x) { return static_cast<long long>(x + 0.5); }

namespace {

// strnlen stops at the first NUL or at `size`, whichever comes first, so a fixed-width field
// filled to its full width without a terminator is still read only within its bounds.
std::string FieldString(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The record's float members are read by value (packed record).
double Per(double stored, double divisor) { return stored / divisor; }

}  // namespace

// --- main dialog summaries ---------------------------------------------------------

std::string DiscountSummary(const EconomicSpecs& es, const InRcd& in) {
    // Each rate as stored (appkit::FloatFigure): a rate of 4.05 reads
    // "4.05", not the "4.1" of a fixed tenth.
    using appkit::FloatFigure;
    std::string price;
    // With use_range the text names only the per-product increase table (lumber or log) and shows
    // no figure. Otherwise price_increase, a fraction, is scaled by 100 to read as a percent.
    if (es.use_range)
        price = es.use_lumber ? "Lumb Price Inc." : "Log Price Inc.";
    else
        price = "Price Inc.:" + FloatFigure(es.price_increase, 100.0, 1) + "%";
    const double aby = EconChosenBaseAge(in, es);
    return "Discount:" + FloatFigure(es.discount_rate, 1.0, 1) + "%  " + price +
           "  Cost Inc.:" + FloatFigure(es.cost_increase, 100.0, 1) +
           "%  Duration:" + FloatFigure(es.inc_duration, 1.0, 0) + cfmt(" yrs  ABY:%.0f yrs", aby);
}

// Each addend is divided by the area factor and rounded before it is added. In imperial units a
// prep_cost of 500 per hectare becomes 500 / 2.471 = 202.3, which rounds to 202. Thinning,
// planting, brushing and fertilizer costs count only when their flag is set.
long long SilvicultureTotal(const EconomicSpecs& es, const InRcd& in, EconUnits u) {
    const double f = u.areaFactor();
    long long total = RoundSummary(Per(es.prep_cost, f)) + RoundSummary(Per(es.survey_cost, f));
    if (es.thinning != 0) total += RoundSummary(Per(es.pct_cost, f));
    if (es.planted != 0) {
        total += RoundSummary(Per(es.plant_cost, f));
        const float ti = es.silv_costs[SILV_TREE_IMPROVEMENT];
        // The tree improvement cost is scaled by in.Est before the area conversion, unlike the
        // other addends, which are already amounts per hectare.
        total += RoundSummary(static_cast<double>(ti) * in.Est / f);
    }
    if (es.brush_flag != 0) {
        // A brush_method of 0 picks man_brush_cost and 1 picks chem_brush_cost; any other value
        // picks chema_brush_cost.
        const float x = es.brush_method == 0   ? es.man_brush_cost
                        : es.brush_method == 1 ? es.chem_brush_cost
                                               : es.chema_brush_cost;
        total += RoundSummary(Per(x, f));
    }
    if (in.fert_status != 0) {
        const int n = FertApplicationCount(in);
        // Fertilizer costs sit in consecutive silv_costs slots starting at SILV_FERT_COST, one
        // slot for each application that FertApplicationCount reports.
        for (int i = 0; i < n; ++i) total += RoundSummary(Per(es.silv_costs[SILV_FERT_COST + i], f));
    }
    total += RoundSummary(Per(es.other_treat_cost, f));
    return total;
}

std::string SilvicultureSummary(const EconomicSpecs& es, const InRcd& in, EconUnits u) {
    return cfmt("$ %lld /%s", SilvicultureTotal(es, in, u), u.area());
}

std::string TreeToTruckSummary(const EconomicSpecs& es, EconUnits u) {
    return cfmt("$ %.2f /%s", Per(es.t2t_cost, u.volumeFactor()), u.volume());
}

std::string HaulSummary(const EconomicSpecs& es, EconUnits u) {
    return cfmt("$ %.2f /%s", Per(es.haul_cost, u.volumeFactor()), u.volume());
}

std::string OtherSummary(const EconomicSpecs& es, const Document_Output_Tables& rec, EconUnits u) {
    const double f = u.areaFactor();
    // The per-volume harvest cost is first rounded to the cent. For example, 1.234 becomes 123.4 +
    // 0.5, which truncates to 123 and then scales back to 1.23.
    const double c = static_cast<double>(RoundSummary(static_cast<double>(es.other_harvest_cost) * 100.0)) * 0.01;
    const int row = es.lrf_row;
    // An lrf_row outside the table's rows yields zero volume, so the harvest term drops out and no
    // row past the table is read.
    const double volume = (row >= 0 && row < EconRowCount(rec)) ? EconRowMerchVolume(rec, row) : 0.0;
    const long long total = RoundSummary(Per(es.other_cost, f)) + RoundSummary(Per(es.annual_cost, f)) +
                            RoundSummary(c * volume / f);
    return cfmt("$ %lld /%s", total, u.area());
}

std::string RoadSummary(const EconomicSpecs& es, EconUnits u) {
    return cfmt("$ %lld /%s", RoundSummary(Per(es.devel_cost, u.areaFactor())), u.area());
}

std::string MillingSummary(const EconomicSpecs& es) {
    // mill_cost is per thousand board feet and is never converted to the session units.
    if (!es.use_lumber) return "$0 /MBF";
    return cfmt("$ %.0f /MBF", static_cast<double>(es.mill_cost));
}

std::string FinanceSummary(const EconomicSpecs& es) { return es.include_tax ? "With Tax" : "Without Tax"; }

// --- market summaries -------------------------------------------------------------

bool FirstSpeciesHardwood(const InRcd& in) {
    const std::string code = FieldString(in.species[0].code, sizeof(in.species[0].code));
    // A code shorter than two characters counts as softwood.
    if (code.size() < 2) return false;
    const std::string two = code.substr(0, 2);
    return two == "DR" || two == "AT" || two == "EP";
}

std::string LumberMarketSummary(const EconomicSpecs& es, const InRcd& in, SummaryForm form) {
    const LumberPriceRow& r = es.lumber_prices[0];
    // Slots 0 and 1 hold the two smallest dimensions and slot 4 holds chips, matching the labels
    // in fieldLabel.
    const double p0 = r.price[0], p1 = r.price[1], chips = r.price[4];
    const bool hw = FirstSpeciesHardwood(in);
    // Lumber by the thousand board feet, chips by the bone-dry unit.
    if (form == SummaryForm::Short)
        return hw ? cfmt("1x4: $%.2f  1x6: $%.2f /MBF", p0, p1) : cfmt("2x4: $%.2f  2x6: $%.2f /MBF", p0, p1);
    return hw ? cfmt("Lumber:  1x4: $%.2f  1x6: $%.2f /MBF ...  chips: $%.2f /BDU", p0, p1, chips)
              : cfmt("Lumber:  2x4: $%.2f  2x6: $%.2f /MBF ...  chips: $%.2f /BDU", p0, p1, chips);
}

std::string LogMarketSummary(const EconomicSpecs& es, const InRcd& in, EconUnits u, SummaryForm form) {
    const LogPriceRow& r = es.log_prices[0];
    // species_comp is in percent, so each grade's price is weighted by the first species' share
    // and then put per shown volume. With a price of 80 per m3 and a composition of 60, the figure
    // is 48 per m3, or 48 / 35.32 = 1.36 per ft3 in imperial units.
    const double share = static_cast<double>(es.species_comp[0]) * 0.01;
    auto p = [&](int grade) { return static_cast<double>(r.price[grade]) * share / u.volumeFactor(); };
    // These are indexes into the price array, the same mapping as Index(k) = k + 2. Grade U, at
    // index 5, does not appear in either form of the summary.
    enum { H = 2, I = 3, J = 4, X = 6, Y = 7 };
    const bool hw = FirstSpeciesHardwood(in);
    // The prices per unit of volume of the session's units, said once.
    const std::string unit = std::string(" /") + u.volume();
    if (form == SummaryForm::Short) {
        if (!hw) return cfmt("H: $%.2f  J: $%.2f", p(H), p(J)) + unit;
        // For a hardwood the H slot reads as Pulp and the J slot as its size class. These are the
        // same labels the price editor's hardwood tables give those slots.
        return cfmt("Pulp: $%.2f  ", p(H)) + (u.metric ? "19-24" : "7.5-9.5") + cfmt(": $%.2f", p(J)) + unit;
    }
    if (!hw) return cfmt("Log:  H: $%.2f  I: $%.2f  ...  X: $%.2f  Y: $%.2f", p(H), p(I), p(X), p(Y)) + unit;
    return cfmt("Log:  Pulp: $%.2f  ", p(H)) + (u.metric ? "14-19" : "5.5-7.5") + cfmt(": $%.2f  ...  ", p(I)) +
           (u.metric ? "29-44.5" : "11.5-17.5") + cfmt(": $%.2f  ", p(X)) + (u.metric ? "44.5+" : "17.5+") +
           cfmt(": $%.2f", p(Y)) + unit;
}

std::string MarketSummary(const EconomicSpecs& es, const InRcd& in, EconUnits u) {
    return es.use_lumber ? LumberMarketSummary(es, in, SummaryForm::Long)
                         : LogMarketSummary(es, in, u, SummaryForm::Long);
}

// --- price editors --------------------------------------------------------------------

PriceEditorModel::PriceEditorModel(EconomicSpecs& copy, const InRcd& in, PriceTable table, EconUnits u)
    : copy_(copy), in_(in), table_(table), u_(u), hardwood_(FirstSpeciesHardwood(in)) {
    // Keeping at least one row means rows_ - 1 is never negative, which std::clamp on the next
    // line requires. A stored price_species outside the rows is pulled to the nearest row.
    rows_ = std::max(1, EconSpeciesCount(copy));
    current_ = std::clamp<int>(copy.price_species, 0, rows_ - 1);
    // Load copies all eight rows of the chosen table, whatever rows_ is.
    Load();
}

void PriceEditorModel::Load() {
    for (int i = 0; i < 8; ++i) {
        switch (table_) {
            case PriceTable::LumberPrices: lumberRows_[i] = copy_.lumber_prices[i]; break;
            case PriceTable::LumberIncreases: lumberRows_[i] = copy_.lumber_increases[i]; break;
            case PriceTable::LogPrices: logRows_[i] = copy_.log_prices[i]; break;
            case PriceTable::LogIncreases: logRows_[i] = copy_.log_increases[i]; break;
        }
    }
}

std::string PriceEditorModel::caption() const {
    switch (table_) {
        case PriceTable::LumberPrices: return "Lumber Prices";
        case PriceTable::LumberIncreases: return "Lumber Price Increases";
        case PriceTable::LogPrices: return "Log Prices";
        case PriceTable::LogIncreases: return "Log Price Increases";
    }
    return {};
}

PriceFieldSpec PriceEditorModel::fieldSpec(int k) const {
    // Increase fields are non-integer sliders from -2 to 5 in steps of 0.1. Lumber prices are
    // whole numbers up to 1000, or 250 for chips. The log price limit comes from
    // units::WholeLimitPerVolume, which takes the metric flag.
    if (increases()) return {false, -2.0, 5.0, 0.1, 1};
    if (lumber()) return {true, 0, k == 4 ? 250.0 : 1000.0, 1, 2};
    return {true, 0, units::WholeLimitPerVolume(1000.0, u_.metric), 1, 2};
}

std::string PriceEditorModel::fieldLabel(int k) const {
    static const char* const kSoft[] = {"2 x 4", "2 x 6", "2 x 8", "2 x 10", "chips"};
    static const char* const kHard[] = {"1 x 4", "1 x 6", "1 x 8", "1 x 10", "chips"};
    static const char* const kGrades[] = {"H", "I", "J", "U", "X", "Y"};
    static const char* const kHwMetric[] = {"Pulp", "14-19", "19-24", "24-29", "29-44.5", "44.5+"};
    static const char* const kHwImperial[] = {"Pulp", "5.5-7.5", "7.5-9.5", "9.5-11.5", "11.5-17.5", "17.5+"};
    // An out-of-range k yields an empty label and never indexes past the label tables.
    if (k < 0 || k >= fieldCount()) return {};
    if (lumber()) return hardwood_ ? kHard[k] : kSoft[k];
    if (!hardwood_) return kGrades[k];
    return u_.metric ? kHwMetric[k] : kHwImperial[k];
}

std::string PriceEditorModel::heading() const {
    if (lumber()) return {};
    if (!hardwood_) return "Grade";
    return u_.metric ? "Grade / Size (cm.)" : "Grade / Size (in.)";
}

std::string PriceEditorModel::before(int) const { return increases() ? "" : "$"; }

std::string PriceEditorModel::after(int k) const {
    if (increases()) return "%";
    if (lumber()) return k == 4 ? "/BDU" : "/MBF";
    return std::string("/") + u_.volumeStem();
}

std::vector<std::string> PriceEditorModel::speciesNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < rows_; ++i) {
        const SPECIES_DESC& sp = in_.species[i];
        // Trailing spaces are trimmed, and a blank Identity falls back to the species code.
        std::string name = FieldString(sp.Identity, sizeof(sp.Identity));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (name.empty()) name = FieldString(sp.code, sizeof(sp.code));
        names.push_back(name);
    }
    return names;
}

float PriceEditorModel::value(int row, int k) const {
    // An out-of-range row or field yields 0 and reads no buffered row.
    if (row < 0 || row >= 8 || k < 0 || k >= fieldCount()) return 0.0f;
    return lumber() ? lumberRows_[row].price[Index(k)] : logRows_[row].price[Index(k)];
}

std::vector<std::string> PriceEditorModel::FieldTexts() const {
    std::vector<std::string> out;
    // Increases are shown with one decimal and prices with two.
    for (double x : FieldValues()) out.push_back(increases() ? cfmt("%.1f", x) : cfmt("%.2f", x));
    return out;
}

std::vector<double> PriceEditorModel::FieldValues() const {
    std::vector<double> out;
    for (int k = 0; k < fieldCount(); ++k) {
        double x = value(current_, k);
        // Only log prices are stored per cubic metre and need conversion. Lumber prices per MBF
        // and percent increases pass through unchanged.
        if (table_ == PriceTable::LogPrices) x = units::OverInImperial(x, units::kM3ToFt3, u_.metric);
        out.push_back(x);
    }
    return out;
}

void PriceEditorModel::ReadBack(const std::vector<std::string>& texts) {
    // The loop stops at whichever is shorter, the fields or the texts, so surplus or missing texts
    // are ignored.
    for (int k = 0; k < fieldCount() && k < static_cast<int>(texts.size()); ++k) {
        // A text that is no number leaves the field's value as it was; a
        // price may carry thousands marks (its slider reads amounts).
        appkit::TypedNumberRules amounts;
        amounts.amounts = true;
        const std::optional<double> n = appkit::ReadTypedNumber(texts[k], amounts).Number();
        if (!n) continue;
        float x = static_cast<float>(*n);
        // This is the inverse of the conversion in FieldValues, so a value that is shown and read
        // back unedited returns to its stored value, apart from float precision.
        if (table_ == PriceTable::LogPrices)
            x = static_cast<float>(units::TimesInImperial(x, units::kM3ToFt3, u_.metric));
        if (lumber())
            lumberRows_[current_].price[Index(k)] = x;
        else
            logRows_[current_].price[Index(k)] = x;
    }
}

void PriceEditorModel::Select(int row, const std::vector<std::string>& texts) {
    // The texts are read back before current_ changes, so they land on the row they were typed
    // for. An out-of-range row keeps the current row but still saves the texts.
    ReadBack(texts);
    if (row >= 0 && row < rows_) current_ = row;
}

void PriceEditorModel::UseDefault() {
    switch (table_) {
        // The defaults go straight into the record copy's current row. Load then replaces all
        // eight buffered rows, so edits read back into the buffer but not yet committed are
        // replaced by the record copy's values.
        case PriceTable::LumberPrices: DefaultLumberPrices(&copy_, in_, current_); break;
        case PriceTable::LumberIncreases: DefaultLumberIncreases(&copy_, in_, current_); break;
        case PriceTable::LogPrices: DefaultLogPrices(&copy_, in_, current_); break;
        case PriceTable::LogIncreases: DefaultLogIncreases(&copy_, in_, current_); break;
    }
    Load();
}

void PriceEditorModel::Commit(const std::vector<std::string>& texts) {
    ReadBack(texts);
    for (int i = 0; i < 8; ++i) {
        switch (table_) {
            case PriceTable::LumberPrices: copy_.lumber_prices[i] = lumberRows_[i]; break;
            case PriceTable::LumberIncreases: copy_.lumber_increases[i] = lumberRows_[i]; break;
            case PriceTable::LogPrices: copy_.log_prices[i] = logRows_[i]; break;
            case PriceTable::LogIncreases: copy_.log_increases[i] = logRows_[i]; break;
        }
    }
    // This runs after all eight rows are copied, so FindPriceIncreaseRange sees the new increases.
    if (increases()) FindPriceIncreaseRange(&copy_);
    copy_.price_species = static_cast<int16_t>(current_);
}

// --- discount assumptions ----------------------------------------------------------------

int LastRowAge(const Document_Output_Tables& rec) {
    const int n = EconShownRowCount(rec);
    if (n <= 0) return 0;
    // A negative age of the last shown row is reported as 0.
    return std::max(0, static_cast<int>(EconRowAge(rec, n - 1)));
}

BaseYearRadios BaseYearChoice(const EconomicSpecs& es, const InRcd& in) {
    BaseYearRadios r;
    r.usePctAge = es.use_pct_age;
    // A zero Trt disables the PCT radio and moves a stored choice of 1 back to 0. A zero CTrt does
    // the same for a choice of 2. Both tests can apply in one call.
    if (in.Trt != 0.0f) {
        r.pctCaption = cfmt("At PCT Age (%.0f years)", static_cast<double>(es.pct_age));
        r.pctEnabled = true;
    } else {
        r.pctCaption = "At PCT Age";
        if (r.usePctAge == 1) r.usePctAge = 0;
    }
    if (in.CTrt != 0.0f) {
        r.ctCaption = cfmt("At CT Age (%.0f years)", static_cast<double>(in.ct_age));
        r.ctEnabled = true;
    } else {
        r.ctCaption = "At CT Age";
        if (r.usePctAge == 2) r.usePctAge = 0;
    }
    return r;
}

// --- haul ------------------------------------------------------------------------------

HaulState HaulStateOf(const EconomicSpecs& es) {
    HaulState s;
    // Clamping means the method tests in HaulTowing, SetHaulTowing and HaulFigure see only 0, 1 or
    // 2.
    s.method = std::clamp<int>(es.hcost_method, 0, 2);
    s.onHighway = es.on_highway != 0;
    s.coastalTowing = es.use_towbarge != 0;
    s.interiorTowing = es.interior_towing != 0;
    // The cost slots follow the method order: coastal, interior, constant.
    s.cost[0] = es.tb_cost;
    s.cost[1] = es.interior_tow_cost;
    s.cost[2] = es.haul_constant;
    return s;
}

bool HaulTowing(const HaulState& s) { return s.method == 0 ? s.coastalTowing : s.interiorTowing; }

void SetHaulTowing(HaulState& s, bool on) {
    if (s.method == 0)
        s.coastalTowing = on;
    else
        s.interiorTowing = on;
}

double HaulFigure(const HaulState& s, const SiteGeography& geo, double distanceShown, double timeShown,
                  double costShown, EconUnits u) {
    // The shown cost is put back per m3: 0.5 per ft3 times 35.32 gives 17.66 per m3.
    const double cost = costShown * u.volumeFactor();
    if (s.method == 0) {
        // A distance shown in miles is converted to kilometres for the estimate.
        const double km = units::OverInImperial(distanceShown, units::kKmToMile, u.metric);
        return HaulCostEstimate(0, static_cast<float>(km), static_cast<float>(cost), s.coastalTowing ? 1 : 0,
                                s.onHighway ? 1 : 0, 0.0f, 0.0f);
    }
    if (s.method == 1) {
        // The interior method uses a regional constant chosen by the geography and the highway
        // flag, together with the cycle time, and passes zero distance.
        const float constant = RegionalInteriorHaulConst(&geo, static_cast<short>(s.onHighway ? 1 : 0));
        return HaulCostEstimate(1, 0.0f, static_cast<float>(cost), s.interiorTowing ? 1 : 0, s.onHighway ? 1 : 0,
                                constant, static_cast<float>(timeShown));
    }
    // Method 2 returns the converted cost unchanged.
    return cost;
}

std::string HaulFigureText(double figurePerM3, EconUnits u) { return cfmt("$%.2f", figurePerM3 / u.volumeFactor()); }

float HaulStoredCost(double figurePerM3, EconUnits u) {
    // A figure that is no finite number shows as no number: nothing is stored.
    const std::optional<double> shown = appkit::ReadTypedNumber(cfmt("%.2f", figurePerM3 / u.volumeFactor())).Number();
    return shown ? static_cast<float>(*shown * u.volumeFactor()) : 0.0f;
}

// --- road ------------------------------------------------------------------------------

RoadShares RoadSharesOf(const EconomicSpecs& es, bool hasCt, EconUnits u) {
    RoadShares r;
    // ctdevel_percent is used as a fraction from 0 to 1. With a cost of 1000 and a share of 0.25
    // in metric units, thinning is 250 and final is 750.
    const double cost = es.devel_cost, share = es.ctdevel_percent;
    if (!hasCt) {
        r.final = cost / u.areaFactor();
    } else {
        r.thinning = cost * share / u.areaFactor();
        r.final = (1.0 - share) * cost / u.areaFactor();
    }
    return r;
}

void StoreRoadShares(EconomicSpecs& es, bool hasCt, double thinningShown, double finalShown, EconUnits u) {
    if (!hasCt) {
        es.devel_cost = static_cast<float>(finalShown * u.areaFactor());
        return;
    }
    es.devel_cost = static_cast<float>((finalShown + thinningShown) * u.areaFactor());
    // The share is recomputed from the shown values: a thinning of 250 and a final of 750 give
    // 0.25. A zero thinning stores 0, which also avoids dividing zero by zero when both are zero.
    es.ctdevel_percent = thinningShown == 0.0 ? 0.0f : static_cast<float>(thinningShown / (thinningShown + finalShown));
}

// --- milling -----------------------------------------------------------------------------

float MillingTotal(const EconomicSpecs& es, int method, double capCost, bool additive, double addCost,
                   double constantCost) {
    // es.lrf, milling_const and milling_exp come from the specs; the additive flag is passed as 1
    // or 0.
    return MillingCostEstimate(method, es.lrf, static_cast<float>(capCost), es.milling_const, es.milling_exp,
                               additive ? 1 : 0, static_cast<float>(addCost), static_cast<float>(constantCost));
}

std::string MillingAgeLabel(const EconomicSpecs& es, const Document_Output_Tables& rec) {
    const int row = es.lrf_row;
    // An lrf_row outside the table's rows shows age 0, the same guard OtherSummary applies.
    const double age = (row >= 0 && row < EconRowCount(rec)) ? EconRowAge(rec, row) : 0.0;
    return cfmt("/MBF (at sample age %.0f)", age);
}
