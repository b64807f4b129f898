// Non-timber product slots of a polygon, without Qt: the levels a product
// offers, the level steps of a slot and its totals. A polygon has three
// slots; each names a product of the program's catalogue by position
// (1..NTPCount; 0 none) and chooses, for the price, the units per hectare,
// the cycle and the five costs, a level: 0 none, 1..3 the catalogue's Low,
// Moderate and High, 4 a typed amount, 5 (costs only) a typed amount per
// unit.
//
// The value and the costs are worked from the price, the units and the
// costs as their fields show them: a catalogue level with 2, 1 and 2
// decimals (the catalogue editor takes no more), a typed amount with the
// decimals it holds. A level of 0 counts nothing. A product position
// beyond the catalogue is missing: the slot keeps its figures as stored
// and counts nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bkf_bounds.h"
#include "bkf_workspace.h"

namespace bkf {

// What a figure worked without a product the catalogue does not hold
// reads, in the form, the grid and the report.
inline constexpr const char* kProductMissingText = "missing";

// The lists of the form, in the order of the fields of a slot.
enum class NtpList { Price, Units, Cycle, Cult, Harv, Tran, Proc, Other };

// The product of a slot, or nullptr (none, or beyond the catalogue).
const NTPProductRec* slotProduct(const PolyNTPRec& slot, const std::vector<NTPProductRec>& catalogue);
// Whether a slot names a product the catalogue does not hold.
bool productMissing(const PolyNTPRec& slot, const std::vector<NTPProductRec>& catalogue);

// The items of a list for a product: "" (0), the catalogue levels with a
// value other than 0 ("Low" 1, "Moderate" 2, "High" 3), then the typed
// entries ("$", "Unit" or "Years" = 4; for costs "$/ha" = 4, "$/unit" = 5).
std::vector<std::pair<std::string, int>> levelsOffered(const NTPProductRec* product, NtpList list);

// The level code a slot stores for a list.
int16_t& slotLevel(PolyNTPRec& slot, NtpList list);
// The fields of one cost category of a slot (Cult .. Other).
struct NtpCostFields {
    Money& custom;
    Money& cost;
    int16_t& perUnit;
    int16_t& level;
};
NtpCostFields costFields(PolyNTPRec& slot, NtpList list);

// A level the product does not offer falls back to 0.
int offeredLevel(const NTPProductRec* product, NtpList list, int level);

// The level step of a list: stores the level (0 when not offered) and, for
// units and costs, the amount it stands for.
void applyLevel(PolyNTPRec& slot, const NTPProductRec* product, NtpList list, int level);

// How the form shows the price and the units per hectare: a catalogue
// level's figure and a typed amount (with the decimals it holds, so that
// reading the field back keeps it), and the decimals each format shows.
inline constexpr const char* kLevelPriceFormat = "$0.00";
inline constexpr const char* kLevelUnitsFormat = "0.0";
inline constexpr const char* kTypedPriceFormat = "$0.00##";
inline constexpr const char* kTypedUnitsFormat = "0.0###";
inline constexpr const char* kLevelCostFormat = "$0.00";
inline constexpr const char* kTypedCostFormat = "$0.00##";
inline constexpr int kLevelPriceDecimals = kCataloguePriceBound.decimals;
inline constexpr int kLevelUnitsDecimals = kCatalogueUnitsBound.decimals;
inline constexpr int kLevelCostDecimals = kCatalogueCostBound.decimals;
inline constexpr int kTypedDecimals = 4;

// The price, the units and a cost category's amount as the form shows
// them: rounded in numbers to the decimals of the formats above
// (shownMoney, shownAsMoney).
Money shownPrice(const PolyNTPRec& slot, const NTPProductRec* product);
double shownUnits(const PolyNTPRec& slot, const NTPProductRec* product);
Money shownCost(const PolyNTPRec& slot, NtpList list);

// CalcSlotTotals of one slot: value, cost and net per hectare and in total.
void calcSlotTotals(PolyNTPRec& slot, const std::vector<NTPProductRec>& catalogue);
// The nets of all slots with a product, kept in slot 0. A slot whose
// product is missing adds the nets it holds, worked while its product was
// known: the sum stored stays the polygon's whole, never one without that
// product (the screens read "missing" while it is).
void sumSlotNets(std::array<PolyNTPRec, 3>& slots);
// Values polygon p's slots with a product against the program's catalogue
// as the form does (each level replayed with applyLevel, calcSlotTotals,
// then sumSlotNets), so that the
// figures stored and summed are those the form shows; a slot whose product
// the catalogue does not hold keeps its figures as stored and counts
// nothing.
void valueProductSlots(Workspace& ws, int p);

}  // namespace bkf
