// The economic specifications report: a text block of the stand's economic
// assumptions above the economics view's tables. It changes nothing.
#include <cctype>
#include <vector>

#include "econ_internal.h"
#include "standsim.h"
#include "akcase.h"
#include "aktext.h"
#include "units.h"

using namespace wgecon;

namespace {

// Writes fixed-width text rows to the stream, each ended by the given line end, or "\r\n" when
// line_end is null. Full keeps at most 101 characters of its text, left-justified in 102 columns.
// Two keeps at most 48 characters per column, each padded to 49, so a two-column row is 98
// characters wide. Longer text is cut, not wrapped.
class Block {
public:
    Block(std::ostream& out, const char* line_end) : out_(out), le_(line_end ? line_end : "\r\n") {}
    void Full(const std::string& text) { out_ << appkit::cfmt("%-102.101s", text.c_str()) << le_; }
    void Two(const std::string& left, const std::string& right) {
        out_ << appkit::cfmt("%-49.48s", left.c_str()) << appkit::cfmt("%-49.48s", right.c_str()) << le_;
    }
    void Empty() { out_ << le_; }

private:
    std::ostream& out_;
    // Only the pointer is kept, so a caller's line_end must stay valid for as long as the Block
    // writes.
    const char* le_;
};

// Stored values are metric and per hectare or per m3. PerHa and PerM3 pass them with the metric
// flag to units::OverInImperial. The unit labels follow the same flag, so each printed number and
// its suffix agree.
struct Units {
    bool metric;
    float PerHa(float v) const { return units::OverInImperial(v, units::kHaToAcresF, metric); }
    float PerM3(float v) const { return units::OverInImperial(v, units::kM3ToFt3F, metric); }
    const char* Area() const { return metric ? "ha" : "a"; }
    const char* Volume() const { return metric ? "m3" : "ft3"; }
    const char* Distance() const { return metric ? "km" : "mi"; }
};

// Methods 0 to 3 index their own names; every other value, negative or 4 and above, gives
// "Constant Cost". For example, 2 gives "Helicopter Logging" and 7 gives "Constant Cost".
const char* HarvestMethodName(int method) {
    static const char* const kNames[] = {"Ground Skidding", "Overhead Cable Yarding", "Helicopter Logging",
                                         "Horse Logging", "Constant Cost"};
    // Any other method is costed as the constant cost.
    return (method >= 0 && method < 4) ? kNames[method] : kNames[4];
}

// Case-insensitive prefix test, used below to tell a hardwood from the first species' code.
bool StartsWithCode(const std::string& code, const char* prefix) { return appkit::StartsNoCase(code, prefix); }

}  // namespace

namespace {

// What every section of the report reads.
struct Report {
    Block& b;
    // Holds the metric flag that every section formats with.
    const Units u;
    // Read only for the commercial-thinning cost adjustment in the harvest section.
    const Document_Output_Tables* rec;
    const InRcd& in;
    const EconomicSpecs& es;
    // Computed once in WriteEconomicSpecifications by PeekBaseAge. Every section therefore reads
    // the same base age, PCT age and planting costs, with no warning raised and nothing changed.
    const BaseAgeInfo base;
};

// Lines 1 - 4: the heading and the discounting.
void WriteDiscounting(const Report& r) {
    const EconomicSpecs& es = r.es;
    Block& b = r.b;
    // FindPriceIncreaseRange writes into its argument. Working on a copy keeps the stand's
    // specifications unchanged.
    EconomicSpecs range = es;  // the increase range as the analysis finds it, on a copy
    FindPriceIncreaseRange(&range);
    b.Full("ECONOMIC SPECIFICATIONS (All revenues and costs are in constant 2001 dollars)");
    b.Full("DISCOUNTING");
    // discount_rate is printed as stored, while price_increase and cost_increase are fractions
    // scaled by 100. For example, a price_increase of 0.015 prints as "Real Price Increase: 1.5%".
    // The range bounds are printed as FindPriceIncreaseRange leaves them.
    b.Two(appkit::cfmt(" Discount Rate: %3.1f%%", es.discount_rate),
          es.use_range ? appkit::cfmt("Real Price Increase: %3.1f%% to %3.1f%%", range.min_increase, range.max_increase)
                       : appkit::cfmt("Real Price Increase: %3.1f%%", es.price_increase * 100.0f));
    b.Two(appkit::cfmt(" Analysis Base Age: %.0f years", r.base.base_age),
          appkit::cfmt("Real Cost Increase: %3.1f%%", es.cost_increase * 100.0f));
    // The empty left column keeps the duration under the two increase rates on the right.
    b.Two("", appkit::cfmt("Real Increase Duration: %.0f years", es.inc_duration));
    b.Empty();
}

// The regeneration costs (left column of the silviculture costs).
std::vector<std::string> RegenerationLines(const Report& r, bool brushed, float brushCost, float regen) {
    const EconomicSpecs& es = r.es;
    const Units& u = r.u;
    std::vector<std::string> left;
    left.push_back(appkit::cfmt(" Survey: $%.2f/%-2s", u.PerHa(es.survey_cost), u.Area()));
    left.push_back(appkit::cfmt(" Site Preparation: $%.2f/%-2s", u.PerHa(es.prep_cost), u.Area()));
    left.push_back(es.planted ? appkit::cfmt(" Planting: $%.2f/%-2s", u.PerHa(r.base.plant_cost), u.Area())
                              : std::string(" No Planting Costs"));
    left.push_back(es.planted
                       ? appkit::cfmt("  (includes $%.0f/%-2s for improved seed)", u.PerHa(r.base.seed_cost), u.Area())
                       : std::string());
    // The caller sets brushed only for brush_method 0 to 2. The default branch therefore covers
    // only method 2.
    if (brushed) {
        const float age = es.brush_age;
        const float cost = u.PerHa(brushCost);
        switch (es.brush_method) {
            case 0:
                left.push_back(appkit::cfmt(" Brushing (Manual at age %.0f): $%.2f/%-2s", age, cost, u.Area()));
                break;
            case 1:
                left.push_back(appkit::cfmt(" Brushing (Chem. (Ground) at age %.0f): $%.2f/%-2s", age, cost, u.Area()));
                break;
            default:
                left.push_back(appkit::cfmt(" Brushing (Chem. (Aerial) at age %.0f): $%.2f/%-2s", age, cost, u.Area()));
                break;
        }
    } else {
        left.push_back(" No Brushing Costs");
    }
    left.push_back(appkit::cfmt(" Total Regeneration Costs: $%.2f/%-2s", u.PerHa(regen), u.Area()));
    return left;
}

// The silvicultural treatments' costs (right column).
std::vector<std::string> TreatmentLines(const Report& r, int f, float treat) {
    const EconomicSpecs& es = r.es;
    const Units& u = r.u;
    std::vector<std::string> right;
    // thin_to is a tree count per hectare, so it goes through PerHa like the costs. pct_age is
    // cast to double to match %.0lf.
    right.push_back(es.thinning ? appkit::cfmt("PCT (remove %.0f trees at age %.0lf): $%.2f/%-2s", u.PerHa(es.thin_to),
                                               static_cast<double>(r.base.pct_age), u.PerHa(es.pct_cost), u.Area())
                                : std::string("No PCT Costs"));
    // Applications are numbered from 1. Each age is the stored Fert_Start plus in.delay. Each cost
    // is taken from the same silv_costs slots that WriteSilvicultureCosts sums.
    for (int k = 1; k <= f; ++k) {
        right.push_back(appkit::cfmt("Fertilization #%d (age %.0f): $%.2f/%-2s", k,
                                     r.in.fert[k - 1].Fert_Start + r.in.delay,
                                     u.PerHa(es.silv_costs[SILV_FERT_COST + k - 1]), u.Area()));
    }
    if (f == 0) right.push_back("No Fertilization Costs");
    right.push_back(appkit::cfmt("Other Treatments (at age %.0f) $%.2f/%-2s ", es.other_treat_age,
                                 u.PerHa(es.other_treat_cost), u.Area()));
    const std::string name = OtherTreatmentName(es);
    // No name line is added when the stored name is empty.
    if (!name.empty()) right.push_back(appkit::cfmt("  (%s)", name.c_str()));
    right.push_back(appkit::cfmt("Total Silv. Treat. Costs: $%.2f/%-2s", u.PerHa(treat), u.Area()));
    return right;
}

// Lines 5 - 6: the silviculture costs, regeneration beside the treatments.
void WriteSilvicultureCosts(const Report& r) {
    const EconomicSpecs& es = r.es;
    // Brushing is costed only when flagged and its method is 0 to 2; otherwise brushCost stays 0
    // and "No Brushing Costs" is printed.
    const bool brushed = es.brush_flag && es.brush_method >= 0 && es.brush_method <= 2;
    float brushCost = 0.0f;
    if (brushed)
        brushCost = es.brush_method == 0   ? es.man_brush_cost
                    : es.brush_method == 1 ? es.chem_brush_cost
                                           : es.chema_brush_cost;
    const float regen = es.survey_cost + es.prep_cost + (es.planted ? r.base.plant_cost : 0.0f) + brushCost;
    // With fert_status off, f is 0 whatever applications are stored, so the listed lines and the
    // summed total agree.
    const int f = r.in.fert_status ? FertApplicationCount(r.in) : 0;
    float treat = es.thinning ? es.pct_cost : 0.0f;
    for (int i = 0; i < f; ++i) treat += es.silv_costs[SILV_FERT_COST + i];
    treat += es.other_treat_cost;
    r.b.Full(appkit::cfmt("SILVICULTURE COSTS (Total: $%.2f/%-2s)", r.u.PerHa(regen + treat), r.u.Area()));

    const std::vector<std::string> left = RegenerationLines(r, brushed, brushCost, regen);
    const std::vector<std::string> right = TreatmentLines(r, f, treat);
    // Runs to the longer column and fills the shorter one with empty strings. With 6 left lines
    // and 7 right lines, the seventh row has an empty left side.
    for (size_t k = 0; k < left.size() || k < right.size(); ++k) {
        r.b.Two(k < left.size() ? left[k] : std::string(), k < right.size() ? right[k] : std::string());
    }
}

// Lines 7 - 8: road development beside hauling, then tree-to-truck.
void WriteHarvestCosts(const Report& r) {
    const EconomicSpecs& es = r.es;
    const Units& u = r.u;
    Block& b = r.b;
    b.Empty();
    b.Full("HARVEST COSTS");
    // A thinning height above 0 means a commercial thinning exists. The development cost is then
    // split: ctdevel_percent of it goes to the thinning and the rest to the final harvest. For
    // example, devel 1000 at 0.3 gives 300 and 700. Without a thinning, the final harvest shows
    // all 1000.
    const bool c = r.in.CTHt > 0.0f;
    const float devel = es.devel_cost;
    const float ctShare = devel * es.ctdevel_percent;
    const std::string thinLine = c ? appkit::cfmt("  Commercial Thinning: $%.2f/%-2s", u.PerHa(ctShare), u.Area())
                                   : std::string("  No Commercial Thinning Costs");
    const std::string finalLine = appkit::cfmt("  Final Harvest: $%.2f/%-2s",
                                               u.PerHa(c ? devel * (1.0f - es.ctdevel_percent) : devel), u.Area());
    const float haul = u.PerM3(es.haul_cost);
    // hcost_method 0 is coastal, 1 is interior, and any other value is constant. Each branch
    // writes exactly three rows, so the road development heading, thinning and final lines always
    // fill the left column.
    switch (es.hcost_method) {
        case 0:
            b.Two(" Road Development", appkit::cfmt("Hauling: (Coastal Equation: $%.2f/%-2s)", haul, u.Volume()));
            // haul_distance is stored metric and scaled by DistanceFactorF for display, beside the
            // matching km or mi label.
            b.Two(thinLine, appkit::cfmt(" Haul Distance: %4.0f %s",
                                         es.haul_distance * units::DistanceFactorF(u.metric), u.Distance()));
            b.Two(finalLine, appkit::cfmt(" Towing/Barging: $%.2f/%-2s", u.PerM3(es.tb_cost), u.Volume()));
            break;
        case 1:
            b.Two(" Road Development",
                  es.on_highway ? appkit::cfmt("Hauling: (Interior Equation/On Hwy: $%.2f/%-2s)", haul, u.Volume())
                                : appkit::cfmt("Hauling: (Interior Equation/Off Hwy: $%.2f/%-2s)", haul, u.Volume()));
            b.Two(thinLine, appkit::cfmt(" Cycle Time: %4.1f hours", es.haul_time));
            b.Two(finalLine,
                  appkit::cfmt(" Added Transport Cost: $%.2f/%-2s", u.PerM3(es.interior_tow_cost), u.Volume()));
            break;
        default:
            b.Two(" Road Development", appkit::cfmt("Hauling: (Constant Cost: $%.2f/%-2s)", haul, u.Volume()));
            b.Two(thinLine, "");
            b.Two(finalLine, "");
            break;
    }

    // Tree-to-truck: the method, the thinning's cost adjustment, the distance.
    b.Two(appkit::cfmt(" Tree-to-Truck (%s)", HarvestMethodName(es.harvest_method)), "");
    // The adjustment is computed only when a thinning exists. It is taken per m3 and converted
    // like the other volume costs.
    b.Two(c ? appkit::cfmt("  CT Cost Adjustment: $%.2f/%-3s",
                           u.PerM3(CommercialThinningCostAdjustment(r.rec, &es, &r.in.geo)), u.Volume())
            : std::string("  No CT Cost Adjustment"),
          "");
    // A zero precision prints the distance with no decimals.
    b.Two(appkit::cfmt("  Distance to Support Centre: %0.f %s", es.dist_ss * units::DistanceFactorF(u.metric),
                       u.Distance()),
          "");
    b.Empty();
}

// Line 9: the milling equation beside the other costs.
void WriteMillingAndOtherCosts(const Report& r) {
    const EconomicSpecs& es = r.es;
    const Units& u = r.u;
    Block& b = r.b;
    b.Two("MILLING COSTS", "OTHER COSTS");
    // mill_add_check counts as set when its integer value is nonzero. The additive and the Coast
    // labels apply only to mill methods 0 and 1; those methods without it get the Interior labels,
    // and any other method prints the constant cost.
    const bool additive = static_cast<int>(es.mill_add_check) != 0;
    const std::string annual = appkit::cfmt(" Annual Costs: $%.2f/%-3s", u.PerHa(es.annual_cost), u.Area());
    const std::string otherHarvest = appkit::cfmt(" Other Harvest Costs: $%.2f/%-3s", u.PerM3(es.other_harvest_cost),
                                                  u.Volume());
    // Per-MBF amounts are printed as stored, with no unit conversion.
    const std::string capital = appkit::cfmt(" Sawmill Capital Cost: $%.2f/MBF", es.mill_cap_cost);
    if ((es.mill_method == 0 || es.mill_method == 1) && additive) {
        b.Two(es.mill_method == 0 ? " (Quadratic (linear) Equation/Coast)" : " (Exponential Equation/Coast)",
              es.mill_method == 0 ? appkit::cfmt(" Overhead: $%.2f/%-2s", u.PerHa(es.other_cost), u.Area())
                                  : appkit::cfmt(" Overhead: $%.0f/%-2s", u.PerHa(es.other_cost), u.Area()));
        b.Two(capital, annual);
        b.Two(appkit::cfmt(" Coastal Cost Additive: $%.2f/MBF", es.mill_add_cost), otherHarvest);
    } else if (es.mill_method == 0 || es.mill_method == 1) {
        b.Two(es.mill_method == 0 ? " (Quadratic (linear) Equation/Interior)" : " (Exponential Equation/Interior)",
              appkit::cfmt(" Overhead: $%.0f/%-2s", u.PerHa(es.other_cost), u.Area()));
        b.Two(capital, annual);
        b.Two("", otherHarvest);
    } else {
        b.Two(appkit::cfmt("(Constant Cost %.0f/MBF)", es.mill_constant_cost),
              appkit::cfmt("Annual Costs: $%.2f/%-3s", u.PerHa(es.annual_cost), u.Area()));
        b.Two("", appkit::cfmt("Other Harvest Costs: $%.2f/%-3s", u.PerM3(es.other_harvest_cost), u.Volume()));
    }
}

// Line 10: the financial analysis, when it is asked for.
void WriteFinancialAnalysis(const Report& r) {
    const EconomicSpecs& es = r.es;
    // Returns before writing anything, including the blank separator, when no financial analysis
    // is asked for.
    if (!es.financial) return;
    Block& b = r.b;
    b.Empty();
    b.Two("FINANCIAL ANALYSIS SPECIFICATIONS", "");
    b.Two(appkit::cfmt(" Assessed Property Value: $%.0f/%-2s", r.u.PerHa(es.property_value), r.u.Area()), "");
    b.Two(appkit::cfmt(" Mill Rate: %.2f%%", es.mill_rate), "");
    b.Two(appkit::cfmt(" Yield Tax: %s", es.include_tax ? "Included" : "Not Included"), "");
}

// Line 11: lumber or log prices of each species (hardwood grades when the
// first species is a hardwood).
void WritePrices(const Report& r) {
    // Only the first species' code decides hardwood, and that choice applies to every species row.
    // Codes starting DR, AT or EP, in any case, count as hardwood. When n is 0, only the heading
    // is written.
    const EconomicSpecs& es = r.es;
    const InRcd& in = r.in;
    const Units& u = r.u;
    const bool metric = u.metric;
    Block& b = r.b;
    b.Empty();
    b.Full(es.use_lumber ? "LUMBER PRICES/MBF" : (metric ? "LOG PRICES/m3" : "LOG PRICES/ft3"));
    const int n = EconSpeciesCount(es);
    const std::string first = n > 0 ? SpeciesCode(in.species[0]) : std::string();
    const bool hardwood = StartsWithCode(first, "DR") || StartsWithCode(first, "AT") || StartsWithCode(first, "EP");
    for (int j = 0; j < n; ++j) {
        // With one species, no label is shown. The 14 spaces match the width of " Species: %3s ":
        // a 10-character label, a 3-wide code and a space.
        const std::string prefix = n >= 2 ? appkit::cfmt(" Species: %3s ", SpeciesCode(in.species[j]).c_str())
                                          : std::string(14, ' ');
        if (es.use_lumber) {
            float p[5];
            // Lumber prices are per MBF and chips per BDU, so they are printed unconverted.
            for (int k = 0; k < 5; ++k) p[k] = es.lumber_prices[j].price[k];
            b.Full(prefix + (hardwood ? appkit::cfmt("1x4  $%6.2f   1x6  $%6.2f   1x8  $%6.2f   1x10  $%6.2f   "
                                                     "Chips  $%6.2f/BDU",
                                                     p[0], p[1], p[2], p[3], p[4])
                                      : appkit::cfmt("2x4  $%6.2f   2x6  $%6.2f   2x8  $%6.2f   2x10  $%6.2f   "
                                                     "Chips  $%6.2f/BDU",
                                                     p[0], p[1], p[2], p[3], p[4])));
        } else {
            float g[8];
            // All eight log grades are converted per m3, but only grades 2 to 7 are printed.
            // Hardwood spreads them over two rows of three, with the size classes labelled in cm
            // or inches by the metric flag.
            for (int k = 0; k < 8; ++k) g[k] = u.PerM3(es.log_prices[j].price[k]);
            if (!hardwood) {
                b.Full(prefix + appkit::cfmt("H   $%6.2f   I    $%6.2f   J    $%6.2f   U   $%6.2f   X    $%6.2f   "
                                             "Y    $%6.2f",
                                             g[2], g[3], g[4], g[5], g[6], g[7]));
            } else if (metric) {
                b.Full(prefix +
                       appkit::cfmt("Pulp        $%6.2f   14-19cm.     $%6.2f   19-24cm.   $%6.2f", g[2], g[3], g[4]));
                b.Full(prefix +
                       appkit::cfmt("24-29cm.    $%6.2f   29-44.5cm.   $%6.2f   44.5+cm.   $%6.2f", g[5], g[6], g[7]));
            } else {
                b.Full(prefix +
                       appkit::cfmt("Pulp        $%6.2f   5.5-7.5in.   $%6.2f   7.5-9.5in. $%6.2f", g[2], g[3], g[4]));
                b.Full(prefix +
                       appkit::cfmt("9.5-11.5in. $%6.2f   11.5-17.5in. $%6.2f   17.5+in.   $%6.2f", g[5], g[6], g[7]));
            }
        }
    }
}

}  // namespace

void WriteEconomicSpecifications(std::ostream& out, const Document_Output_Tables* rec, const char* line_end) {
    // Takes the unit system from the global display flag Metric.
    WriteEconomicSpecifications(out, rec, line_end, Metric != 0);
}

void WriteEconomicSpecifications(std::ostream& out, const Document_Output_Tables* rec, const char* line_end,
                                 bool metric) {
    // A null record writes nothing, not even the blank lines.
    if (!rec) return;
    const InRcd& in = rec->input;
    const EconomicSpecs& es = in.econ;
    Block b(out, line_end);
    // The sections write straight to the stream in call order, so reordering these calls reorders
    // the report.
    const Report r{b, Units{metric}, rec, in, es, PeekBaseAge(*rec, es)};
    b.Empty();
    WriteDiscounting(r);
    WriteSilvicultureCosts(r);
    WriteHarvestCosts(r);
    WriteMillingAndOtherCosts(r);
    WriteFinancialAnalysis(r);
    WritePrices(r);
    b.Empty();
}
