// Selling prices of the planner, without Qt: the adjustment slider's range
// and highlighted label, the list of species prices by zone, and the
// product lines of one species' price calculator with their weighted
// average. The forms frmSpecCost and frmSpec (bkf_pricewindows.h) show
// these; they never touch a file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "bkf_bounds.h"
#include "bkf_workspace.h"

namespace bkf {

constexpr int kPriceAdjMin = static_cast<int>(kPriceAdjustBound.low);
constexpr int kPriceAdjMax = static_cast<int>(kPriceAdjustBound.high);
constexpr int kPriceAdjDefault = 100;

// The adjustment percent forced into 75..150.
int clampAdj(int v);

// The label shown in the highlight colour for slider value v: 0 "Low
// Quality" (75), 2 "Average" (100), 1 "High Quality" (150); -1 none.
int highlightFor(int v);

// One line of the selling price list: "$12.34" TAB species name (UTF-8),
// and the species number it stands for.
struct PriceListLine {
    std::string text;
    int species = 0;
};
// Species 1..SpeciesCount with a price in zone z, in table order, priced at
// money(price x v / 100).
std::vector<PriceListLine> priceListLines(const Workspace& ws, int zone, int v);

// The zone of the project (0 coast, 1 interior), as every table indexes it.
int projectZone(const Workspace& ws);

// The price record of species s in zone z (index 2s + z).
SpeciesPriceRec& speciesPriceRec(Workspace& ws, int species, int zone);

// The texts of one calculator line.
struct PriceLineTexts {
    std::string product;  // UTF-8
    std::string value;
    std::string percent;
};
constexpr int kPriceLines = 10;
using PriceLineSet = std::array<PriceLineTexts, kPriceLines>;

// The product names offered by the product list, in order.
const std::vector<std::string>& productChoices();

// ShowInfo: each line as the calculator shows it (value "0.00" and the
// further decimals it holds, percent as a whole number).
PriceLineSet showPriceLines(const SpeciesPriceRec& rec);
// SaveToMem: the typed lines into the record (names trimmed, whole
// percents and values as written; checkPriceLines refuses a fraction of a
// percent and a value of more than 4 decimals first).
void savePriceLines(SpeciesPriceRec& rec, const PriceLineSet& lines);

// Why each line of the calculator is refused ("" where it is taken): a
// product name of characters Windows-1252 holds, a value within the product
// form's price bound, a whole percent from 0 to 100. The percents are
// relative weights: their total is not bounded.
struct PriceLineErrors {
    std::array<std::string, kPriceLines> product, value, percent;
    bool any() const;
};
PriceLineErrors checkPriceLines(const PriceLineSet& lines);

// CalcAverage: T = the sum of the percents, S = the sum of percent x value
// (exact, wider than money); the average is S / T rounded to money, halves
// to even, when T > 0, else S (both held to the range of money). 100 % at
// 50 and 50 % at 80 give 60 with T = 150.
struct PriceAverage {
    Money average;
    double total = 0.0;
};
PriceAverage calcAverage(const SpeciesPriceRec& rec);
// The same, stored as species s's price in zone z; returns the figures.
PriceAverage storeAverage(Workspace& ws, int species, int zone);

// The totals line: plain number texts of the average and of T ("60", "150").
std::string plainNumber(double v);

}  // namespace bkf
