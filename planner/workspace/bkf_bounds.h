// What a woodlot can hold: the bounds of the planner's entry fields. The
// forms check a typed figure against its bound on their confirming
// command, mark a field outside it in ErrorColour with the bound's message
// as its tooltip, and keep the record as it was. Within these bounds every
// figure the valuation works out stays far inside the range of money.
// A field's text is read as a typed entry (bkf_helpers.h): money, volumes
// and numbers of trees take amounts ("$1,000", "1,500"); areas, percents,
// years, distances, increments and cycles take plain numbers. A text the
// reader refuses ("12,5") is refused like a number outside the bound.
// A field holds at most the decimals its record can hold: a whole number
// (percents, ages, years, numbers of trees), 4 decimals (money and the
// figures stored through it), those a yield model's input line carries,
// or any. A text written with more is refused
// with its reason, never rounded: "12.5" is no age.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bkf_helpers.h"

namespace bkf {

// The message box of a confirming command that found fields in error.
constexpr const char* kMsgFixErrors = "You must complete this form and fix any errors shown in yellow.";

// The decimals of a field: any (a float or a double), those of money, or
// none (a whole number).
inline constexpr int kAnyDecimals = -1;
inline constexpr int kMoneyDecimals = 4;
inline constexpr int kWhole = 0;

// Which ends of a bound a figure may take: both (0 to 100), all but the
// low one (above 0, up to 70) or neither (above 0, below 10).
enum class BoundEnds { Both, High, Neither };

struct FieldBound {
    double low, high;
    const char* what;  // the field in the message: "The haul distance"
    const char* unit;  // written after the numbers: "km", "$/m\u00b3"; "" for none
    EntryRules rules = EntryRules::Plain;
    int decimals = kAnyDecimals;  // the most decimals the field holds
    BoundEnds ends = BoundEnds::Both;
};

// The polygon form.
inline constexpr FieldBound kAreaBound{0, 100000, "The area", "ha"};
inline constexpr FieldBound kHarvestPercentBound{0, 100, "The harvest percent", "%", EntryRules::Plain, kWhole};
inline constexpr FieldBound kAgeBound{0, 1000, "The age", "years", EntryRules::Plain, kWhole};
inline constexpr FieldBound kCruisedVolumeBound{0,         100000000,           "A cruised volume",
                                                "m\u00b3", EntryRules::Amounts, kMoneyDecimals};
inline constexpr FieldBound kMaiBound{0, 100, "The MAI", "m\u00b3/ha/yr", EntryRules::Plain, kMoneyDecimals};
// The increment the polygon form estimates from a cruise (volume / area /
// age): worked out, so of any decimals; Done refuses an estimate above it.
inline constexpr FieldBound kMaiEstimateBound{0, 100, "The estimated MAI", "m\u00b3/ha/yr"};
// The harvesting costs.
inline constexpr FieldBound kCostPerM3Bound{0, 10000, "A cost", "$/m\u00b3", EntryRules::Amounts, kMoneyDecimals};
inline constexpr FieldBound kHaulDistanceBound{0, 2000, "The haul distance", "km", EntryRules::Plain, kMoneyDecimals};
inline constexpr FieldBound kCostPerHaBound{0, 1000000, "A cost", "$/ha", EntryRules::Amounts, kMoneyDecimals};
inline constexpr FieldBound kCostAmountBound{0,   1000000000,          "The other costs",
                                             "$", EntryRules::Amounts, kMoneyDecimals};
// The non-timber products.
inline constexpr FieldBound kProductAreaBound{0, 100000, "The product's area", "ha"};
inline constexpr FieldBound kProductPriceBound{
    0, 10000, "The price", "$ per unit", EntryRules::Amounts, kMoneyDecimals};
inline constexpr FieldBound kProductUnitsBound{
    0, 100000, "The units per hectare", "", EntryRules::Amounts, kMoneyDecimals};
inline constexpr FieldBound kProductCostBound{0, 100000, "A cost", "$", EntryRules::Amounts, kMoneyDecimals};
// The product catalogue: a density per level (the form's units per hectare)
// and a harvest cycle; 0 leaves the level out of the product's lists.
inline constexpr FieldBound kProductCycleBound{0, 1000, "The cycle", "years", EntryRules::Plain, kMoneyDecimals};
// A catalogue level's price, density and costs hold the decimals a
// product slot shows them with and values them at: cents and tenths.
inline constexpr FieldBound kCataloguePriceBound{0, 10000, "The price", "$ per unit", EntryRules::Amounts, 2};
inline constexpr FieldBound kCatalogueUnitsBound{0, 100000, "The units per hectare", "", EntryRules::Amounts, 1};
inline constexpr FieldBound kCatalogueCostBound{0, 100000, "A cost", "$", EntryRules::Amounts, 2};
// The selling-price calculator: a value per m³ and the share of the
// species' volume of one product line, and the shares together.
inline constexpr FieldBound kTimberPriceBound{0, 10000, "The value", "$/m\u00b3", EntryRules::Amounts, kMoneyDecimals};
inline constexpr FieldBound kPricePercentBound{0, 100, "The percent", "%", EntryRules::Plain, kWhole};
// The silviculture investment: ages and years (the yield curves reach 300
// years), the typed increment and area, a treatment's cost and gains, the
// harvesting cost (kCostPerM3Bound).
inline constexpr FieldBound kSilviYearsBound{0, 300, "The years", "years", EntryRules::Plain, kWhole};
inline constexpr FieldBound kSilviAgeBound{0, 300, "The age", "years", EntryRules::Plain, kWhole};
inline constexpr FieldBound kMaiGainBound{0, 100, "The MAI gain", "m\u00b3/ha/yr", EntryRules::Plain, kMoneyDecimals};
// A treatment's cost; a negative one is a grant.
inline constexpr FieldBound kTreatmentCostBound{
    -1000000, 1000000, "A treatment's cost", "$/ha", EntryRules::Amounts, kMoneyDecimals};
inline constexpr FieldBound kValueGainBound{0, 1000, "The value gain", "%", EntryRules::Plain, kMoneyDecimals};
// The silviculture form's two rate lists (tenths of a percent, 0.0 to 10.0).
inline constexpr FieldBound kRateIndexBound{0, 100, "The rate", "tenths of a percent", EntryRules::Plain, kWhole};
// A species' share of a managed or unmanaged polygon.
inline constexpr FieldBound kSpeciesPercentBound{0, 100, "A species' percent", "%", EntryRules::Plain, kWhole};
// The selling-price form's adjustment slider.
inline constexpr FieldBound kPriceAdjustBound{75, 150, "The price adjustment", "%"};

// The harvest-year command's bound: 0 up to the most years that keep every
// polygon's harvest age within 16 bits (maxHarvestYears, bkf_valuation.h).
constexpr FieldBound harvestYearsBound(int most) {
    return {0, static_cast<double>(most), "The years till harvest", "years", EntryRules::Plain, kWhole};
}

// Whether v lies within the bound (NaN never does).
constexpr bool withinBound(double v, const FieldBound& bound) {
    switch (bound.ends) {
        case BoundEnds::High: return v > bound.low && v <= bound.high;
        case BoundEnds::Neither: return v > bound.low && v < bound.high;
        default: return v >= bound.low && v <= bound.high;
    }
}

// A figure the program works out (a curve's increment, a rate times a
// distance) as a field of this bound holds it: rounded to its decimals (a
// whole number half away from zero, 4 decimals as money), so that storing
// it keeps what the field shows and what a project file is read with.
double heldFigure(double v, const FieldBound& bound);

// The number an entry field holds, when it lies within the bound: the
// field's text read as a typed entry with the bound's rules. None for an
// empty (or all-blank) text, a text the reader refuses, or a number outside
// the bound: where 0 is meant, the user types 0.
std::optional<double> boundedNumber(std::string_view text, const FieldBound& bound);
// The same as money, from the digits as written (typedMoney).
std::optional<Money> boundedMoney(std::string_view text, const FieldBound& bound);

// "The haul distance must lie between 0 and 2,000 km".
std::string boundMessage(const FieldBound& bound);

// Why a field's text is refused, "" when boundedNumber takes it: the
// bound's message; "Type a number: " before it for an empty text and one
// that is no number; for a text with a comma the reader refuses, its reason
// (how to write the number) before it, in a field of whole numbers the
// whole-number reader's ("Enter a whole number with no commas, like 12.").
// In a field of whole numbers, a text with a fraction gets "Type a whole
// number (12.5 has 1 decimal): " before the message; in one of 4
// decimals, a text with more gets "Type at most 4 decimals (0.12345 has
// 5): " (of one, "Type at most one decimal (...): ").
std::string boundProblem(std::string_view text, const FieldBound& bound);

// Why a text cannot be read as the field's number whatever its size, ""
// when it can or is blank: the reasons of boundProblem, without the range
// (for live figures, which count a refused text for nothing).
std::string entryProblem(std::string_view text, const FieldBound& bound);

// The decimals a number is written with (trailing zeros of the fraction
// do not count, an exponent shifts them: "12.50" has 1, "1.5e1" none);
// none for a text the reader refuses.
std::optional<int> writtenDecimals(std::string_view text, EntryRules rules);

}  // namespace bkf
