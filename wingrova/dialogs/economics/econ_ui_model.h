// What the economics dialogs of wingrova compute and show, free of Qt: the
// unit conventions, the working-copy (nesting) rule, the main dialog's
// summaries, the market summaries, and the field mapping of the price,
// discount, finance, haul, road, other-cost and milling editors.
//
// Every value is stored metric. With `metric` false the dialogs show an
// amount per hectare per acre (stored / 2.471), per cubic metre per cubic
// foot (stored / 35.32) and a distance in miles (km x 0.6); amounts per
// thousand board feet are never converted. The discount rate is stored in
// percent, the general price and cost increases as fractions, the
// per-product increases in percent.
//
// Nothing here runs a window; the functions read the records they are
// given and write only the EconomicSpecs they are handed.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "stand_economics.h"
#include "units.h"

// ---------------------------------------------------------------------------
// Units

struct EconUnits {
    bool metric = true;
    // The shown area units in a hectare (acres: 2.471) and the shown volume
    // units in a cubic metre (cubic feet: 35.32): a figure per hectare or per
    // m3 divided by its factor is per shown unit.
    double areaFactor() const { return units::AreaFactor(metric); }
    double volumeFactor() const { return units::VolumeFactor(metric); }
    const char* area() const { return metric ? "ha" : "a"; }
    const char* volume() const { return metric ? "m3" : "ft3"; }
    const char* volumeStem() const { return metric ? "m" : "ft"; }  // "/m" + a raised "3"
    const char* distance() const { return metric ? "km" : "mi"; }
};
// The units of the engine's display flag Metric.
EconUnits CurrentEconUnits();

// round(x) of the summaries: x + 0.5 truncated to a whole number.
long long RoundSummary(double x);

// ---------------------------------------------------------------------------
// Working copies (the sub-editor protocol)
//
// An editor opened from another works on fresh copies of its opener's
// working copies; only its OK copies them back. So a Cancel at any level
// drops that level and everything confirmed below it. `run` gets the copies
// and answers the editor's result (1 OK); with keepGeo false the geography
// copy is dropped even on OK.
template <class Run> int RunOnCopies(EconomicSpecs& econ, SiteGeography* geo, bool keepGeo, Run&& run) {
    auto e = std::make_unique<EconomicSpecs>(econ);
    SiteGeography g = geo ? *geo : SiteGeography{};
    const int result = run(*e, g);
    if (result == 1) {
        econ = *e;
        if (geo && keepGeo) *geo = g;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Main dialog summaries (the texts of its buttons)

// Base age of the discount summary: pct_age, the thinning age or base_age.
std::string DiscountSummary(const EconomicSpecs& es, const InRcd& in);
// The silviculture total in whole dollars per area, each addend converted
// and rounded on its own.
long long SilvicultureTotal(const EconomicSpecs& es, const InRcd& in, EconUnits u);
std::string SilvicultureSummary(const EconomicSpecs& es, const InRcd& in, EconUnits u);
std::string TreeToTruckSummary(const EconomicSpecs& es, EconUnits u);
std::string HaulSummary(const EconomicSpecs& es, EconUnits u);
// Overhead + annual + other harvest cost x the volume of row lrf_row.
std::string OtherSummary(const EconomicSpecs& es, const Document_Output_Tables& rec, EconUnits u);
std::string RoadSummary(const EconomicSpecs& es, EconUnits u);
std::string MillingSummary(const EconomicSpecs& es);
std::string FinanceSummary(const EconomicSpecs& es);

// ---------------------------------------------------------------------------
// Market summaries (first species row only)

enum class SummaryForm { Long, Short };
// The stand's first species is a hardwood (code beginning DR, AT or EP).
bool FirstSpeciesHardwood(const InRcd& in);
std::string LumberMarketSummary(const EconomicSpecs& es, const InRcd& in, SummaryForm form);
std::string LogMarketSummary(const EconomicSpecs& es, const InRcd& in, EconUnits u, SummaryForm form);
// Lumber when use_lumber is set, else logs, in the long form.
std::string MarketSummary(const EconomicSpecs& es, const InRcd& in, EconUnits u);

// ---------------------------------------------------------------------------
// Price editors (one species row at a time)

enum class PriceTable { LumberPrices, LumberIncreases, LogPrices, LogIncreases };

struct PriceFieldSpec {
    bool isInt = true;  // slider kind
    double min = 0, max = 0, step = 1;
    unsigned decimals = 2;
};

class PriceEditorModel {
public:
    // copy: the record copy the editor writes on Commit and UseDefault.
    PriceEditorModel(EconomicSpecs& copy, const InRcd& in, PriceTable table, EconUnits u);

    PriceTable table() const { return table_; }
    bool increases() const { return table_ == PriceTable::LumberIncreases || table_ == PriceTable::LogIncreases; }
    bool lumber() const { return table_ == PriceTable::LumberPrices || table_ == PriceTable::LumberIncreases; }
    int fieldCount() const { return lumber() ? 5 : 6; }
    int rowCount() const { return rows_; }
    int current() const { return current_; }
    std::string caption() const;  // also the group title
    PriceFieldSpec fieldSpec(int k) const;
    // Labels: the five dimensions or six grades, the log heading, the
    // texts before and after each field ("$" "/MBF", "%" ...).
    std::string fieldLabel(int k) const;
    std::string heading() const;
    std::string before(int k) const;
    std::string after(int k) const;
    std::vector<std::string> speciesNames() const;

    // The current row's fields as the sliders show them.
    std::vector<std::string> FieldTexts() const;
    // The values those texts stand for, in the shown units, unrounded.
    std::vector<double> FieldValues() const;
    // Reads the sliders' texts into the current row of the editor's rows; an
    // empty text (a box the user has not edited) leaves its value.
    void ReadBack(const std::vector<std::string>& texts);
    // Reads back, then makes `row` current.
    void Select(int row, const std::vector<std::string>& texts);
    // Resets the record copy's current row to its defaults and reloads all
    // eight rows from the record copy.
    void UseDefault();
    // Reads back, copies all eight rows into the record copy, the increase
    // range for the increase editors, price_species = the current row.
    void Commit(const std::vector<std::string>& texts);

    float value(int row, int k) const;  // stored value of the editor's row

private:
    void Load();
    int Index(int k) const { return lumber() ? k : k + 2; }  // log grades H..Y are 2..7

    EconomicSpecs& copy_;
    const InRcd& in_;
    PriceTable table_;
    EconUnits u_;
    bool hardwood_;
    int rows_;
    int current_ = 0;
    std::array<LumberPriceRow, 8> lumberRows_{};
    std::array<LogPriceRow, 8> logRows_{};
};

// ---------------------------------------------------------------------------
// Discount assumptions and finance

// The age of the last row of the table shown (the rows built past its
// last value are not shown); 0 without rows (the base-age range).
int LastRowAge(const Document_Output_Tables& rec);

struct BaseYearRadios {
    std::string pctCaption, ctCaption;
    bool pctEnabled = false, ctEnabled = false;
    int usePctAge = 0;  // after the resets of a disabled choice
};
// Captions and enabling of the PCT / CT base-year radios; a choice whose
// treatment the stand lacks falls back to 0.
BaseYearRadios BaseYearChoice(const EconomicSpecs& es, const InRcd& in);

// ---------------------------------------------------------------------------
// Haul

struct HaulState {
    int method = 0;  // 0 coastal, 1 interior, 2 constant
    bool onHighway = true;
    bool coastalTowing = false;
    bool interiorTowing = false;
    float cost[3] = {};  // tb_cost, interior_tow_cost, haul_constant ($/m3)
};
HaulState HaulStateOf(const EconomicSpecs& es);
// The towing flag of the method shown (method 2 has none).
bool HaulTowing(const HaulState& s);
void SetHaulTowing(HaulState& s, bool on);
// The haul cost in $/m3 from the slider values in shown units: distance
// (km or mi), cycle time (hours) and cost (per m3 or ft3). Method 2 gives
// the cost as shown, converted back.
double HaulFigure(const HaulState& s, const SiteGeography& geo, double distanceShown, double timeShown,
                  double costShown, EconUnits u);
// "$%.2f" of the figure in shown units.
std::string HaulFigureText(double figurePerM3, EconUnits u);
// The figure as shown, to the cent, back in $/m3.
float HaulStoredCost(double figurePerM3, EconUnits u);

// ---------------------------------------------------------------------------
// Road development

struct RoadShares {
    double thinning = 0, final = 0;  // per area as shown
};
RoadShares RoadSharesOf(const EconomicSpecs& es, bool hasCt, EconUnits u);
void StoreRoadShares(EconomicSpecs& es, bool hasCt, double thinningShown, double finalShown, EconUnits u);

// ---------------------------------------------------------------------------
// Milling

// The total of an equation method (0 or 1) from the sliders' values.
float MillingTotal(const EconomicSpecs& es, int method, double capCost, bool additive, double addCost,
                   double constantCost);
// "/MBF (at sample age %.0f)" with the age of row lrf_row.
std::string MillingAgeLabel(const EconomicSpecs& es, const Document_Output_Tables& rec);
