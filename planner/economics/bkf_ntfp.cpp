/*
 * Works out the figures of a polygon's three non-timber product slots: which catalogue levels a
 * product offers, the step that stores a chosen level and the amount it stands for, and each
 * slot's value, cost and net. costFields and slotLevel hand out references into a slot's fields
 * for each list, so applyLevel and calcSlotTotals read and write one place. catalogueCosts does
 * the same for a catalogue product. valueProductSlots replays every stored level of a slot with a
 * known product through applyLevel against today's catalogue, then runs calcSlotTotals and
 * sumSlotNets, and writes the three slots back.
 */
#include "bkf_ntfp.h"

#include <utility>

#include "bkf_format.h"

namespace bkf {

namespace {

// Gives the catalogue's three-level cost array for a cost list and, when perUnit is passed, copies
// that list's per-unit flag into it. Price, Units and Cycle give nullptr.
const std::array<Money, 3>* catalogueCosts(const NTPProductRec& p, NtpList l, int16_t* perUnit = nullptr) {
    switch (l) {
        case NtpList::Cult:
            if (perUnit) *perUnit = p.CultPerUnit;
            return &p.CultCost;
        case NtpList::Harv:
            if (perUnit) *perUnit = p.HarvPerUnit;
            return &p.HarvCost;
        case NtpList::Tran:
            if (perUnit) *perUnit = p.TranPerUnit;
            return &p.TranCost;
        case NtpList::Proc:
            if (perUnit) *perUnit = p.ProcPerUnit;
            return &p.ProcCost;
        case NtpList::Other:
            if (perUnit) *perUnit = p.OtherPerUnit;
            return &p.OtherCost;
        default: return nullptr;
    }
}

// Whether the catalogue holds a value for level 1..3 of a list.
bool levelHasValue(const NTPProductRec& p, NtpList l, int level) {
    // The only caller passes levels 1..3, so i is 0..2. The default branch is reached only by the
    // cost lists, because Price, Units and Cycle have their own cases, so catalogueCosts never
    // returns nullptr here.
    const auto i = static_cast<std::size_t>(level - 1);
    switch (l) {
        case NtpList::Price: return p.Price[i] != Money();
        case NtpList::Units: return p.UnitsPerHa[i] != 0.0;
        case NtpList::Cycle: return p.Cycle[i] != 0.0;
        default: return (*catalogueCosts(p, l))[i] != Money();
    }
}

}  // namespace

// The struct holds references, so writing through it changes the slot itself. Every list that is
// not Cult, Harv, Tran or Proc maps to the Other fields.
NtpCostFields costFields(PolyNTPRec& s, NtpList l) {
    switch (l) {
        case NtpList::Cult: return {s.CultCustom, s.CultCost, s.CultPerUnit, s.CultLevel};
        case NtpList::Harv: return {s.HarvCustom, s.HarvCost, s.HarvPerUnit, s.HarvLevel};
        case NtpList::Tran: return {s.TranCustom, s.TranCost, s.TranPerUnit, s.TranLevel};
        case NtpList::Proc: return {s.ProcCustom, s.ProcCost, s.ProcPerUnit, s.ProcLevel};
        default: return {s.OtherCustom, s.OtherCost, s.OtherPerUnit, s.OtherLevel};
    }
}

// Price, Units and Cycle keep their own level field. Each cost list's level is reached through
// costFields.
int16_t& slotLevel(PolyNTPRec& s, NtpList l) {
    switch (l) {
        case NtpList::Price: return s.PriceLevel;
        case NtpList::Units: return s.UnitsLevel;
        case NtpList::Cycle: return s.CycleLevel;
        default: return costFields(s, l).level;
    }
}

const NTPProductRec* slotProduct(const PolyNTPRec& slot, const std::vector<NTPProductRec>& catalogue) {
    // Position 0 means no product. A non-zero position is turned into a 0-based index only after
    // slotProductMissing has checked it against the catalogue's size.
    if (slot.Product == 0 || slotProductMissing(slot, static_cast<int>(catalogue.size()))) return nullptr;
    return &catalogue[static_cast<std::size_t>(slot.Product - 1)];
}

bool productMissing(const PolyNTPRec& slot, const std::vector<NTPProductRec>& catalogue) {
    return slot.Product != 0 && !slotProduct(slot, catalogue);
}

std::vector<std::pair<std::string, int>> levelsOffered(const NTPProductRec* product, NtpList list) {
    // The blank entry with code 0 always comes first, so the list is never empty, even without a
    // product. For example, Price {0, 3.50, 5} gives "", Moderate 2, High 3, then $ 4.
    std::vector<std::pair<std::string, int>> out{{"", 0}};
    if (!product) return out;
    const char* names[] = {"Low", "Moderate", "High"};
    for (int k = 1; k <= 3; ++k)
        if (levelHasValue(*product, list, k)) out.emplace_back(names[k - 1], k);
    switch (list) {
        case NtpList::Price: out.emplace_back("$", 4); break;
        case NtpList::Units: out.emplace_back("Unit", 4); break;
        case NtpList::Cycle: out.emplace_back("Years", 4); break;
        default: out.emplace_back("$/ha", 4); out.emplace_back("$/unit", 5);
    }
    return out;
}

// For example, level 1 for a product whose Low figure is 0 is not offered, so this gives 0.
int offeredLevel(const NTPProductRec* product, NtpList list, int level) {
    for (const auto& [text, code] : levelsOffered(product, list))
        if (code == level) return level;
    return 0;
}

void applyLevel(PolyNTPRec& slot, const NTPProductRec* product, NtpList list, int level) {
    // A stored level the product no longer offers is stored as 0 and counts nothing.
    level = offeredLevel(product, list, level);
    const auto lv = static_cast<int16_t>(level);
    switch (list) {
        case NtpList::Price: slot.PriceLevel = lv; return;
        case NtpList::Cycle: slot.CycleLevel = lv; return;
        case NtpList::Units:
            slot.UnitsLevel = lv;
            // Only the units copy the catalogue figure into the slot. The price and the cycle keep
            // just the level and are read from the catalogue when shown.
            if (level >= 1 && level <= 3) slot.Units = product->UnitsPerHa[static_cast<std::size_t>(level - 1)];
            return;
        default: break;
    }
    NtpCostFields c = costFields(slot, list);
    c.level = lv;
    // Level 4 is a typed amount per hectare (perUnit 0) and level 5 a typed amount per unit
    // (perUnit 1); the typed amount becomes the cost. Level 0 leaves the cost as it was, which
    // calcSlotTotals then skips.
    if (level >= 4) {
        c.perUnit = static_cast<int16_t>(level - 4);
        c.cost = c.custom;
    } else if (level >= 1) {
        int16_t perUnit = 0;
        c.cost = (*catalogueCosts(*product, list, &perUnit))[static_cast<std::size_t>(level - 1)];
        c.perUnit = perUnit;
        // For Other, the catalogue's description, trimmed and cut to 64 characters, replaces the
        // slot's own.
        if (list == NtpList::Other)
            slot.OtherDesc.assign(appkit::cp1252FromFile(product->OtherDesc.trimmed().substr(0, 64)));
    }
}

Money shownPrice(const PolyNTPRec& slot, const NTPProductRec* product) {
    if (!product) return Money();
    if (slot.PriceLevel == 4) return shownMoney(slot.PriceCustom, kTypedDecimals);
    if (slot.PriceLevel >= 1 && slot.PriceLevel <= 3)
        return shownMoney(product->Price[static_cast<std::size_t>(slot.PriceLevel - 1)], kLevelPriceDecimals);
    return Money();
}

double shownUnits(const PolyNTPRec& slot, const NTPProductRec* product) {
    if (!product) return 0.0;
    if (slot.UnitsLevel == 4) return shownAsMoney(slot.UnitsCustom, kTypedDecimals).asDouble();
    if (slot.UnitsLevel >= 1 && slot.UnitsLevel <= 3)
        return shownAsMoney(product->UnitsPerHa[static_cast<std::size_t>(slot.UnitsLevel - 1)], kLevelUnitsDecimals)
            .asDouble();
    return 0.0;
}

Money shownCost(const PolyNTPRec& s, NtpList list) {
    const auto [cost, level] = list == NtpList::Cult   ? std::pair{s.CultCost, s.CultLevel}
                               : list == NtpList::Harv ? std::pair{s.HarvCost, s.HarvLevel}
                               : list == NtpList::Tran ? std::pair{s.TranCost, s.TranLevel}
                               : list == NtpList::Proc ? std::pair{s.ProcCost, s.ProcLevel}
                                                       : std::pair{s.OtherCost, s.OtherLevel};
    // A catalogue level is rounded to kLevelCostDecimals, and a typed amount to 4 decimals.
    return shownMoney(cost, level >= 1 && level <= 3 ? kLevelCostDecimals : kTypedDecimals);
}

void calcSlotTotals(PolyNTPRec& slot, const std::vector<NTPProductRec>& catalogue) {
    const NTPProductRec* p = slotProduct(slot, catalogue);
    const Money price = shownPrice(slot, p);
    // The units as their field shows them, for the value and the costs per
    // unit alike.
    const double units = shownUnits(slot, p);
    // Example: price $2.50 and 40 units give $100/ha, and on 3 ha $300. A $0.50 per-unit cost adds
    // $20/ha, while a $15/ha cost adds 15.
    slot.ValuePerHa = money(price.asDouble() * units);
    slot.ValueTotal = money(slot.ValuePerHa.asDouble() * slot.Area);
    Money cost;
    // Without a product the cost stays 0, and so does the value, because shownPrice gives 0.
    if (p)
        for (NtpList l : {NtpList::Cult, NtpList::Harv, NtpList::Tran, NtpList::Proc, NtpList::Other}) {
            const NtpCostFields c = costFields(slot, l);
            if (c.level == 0) continue;  // a blank level counts nothing
            const Money shown = shownCost(slot, l);
            cost += c.perUnit != 0 ? money(shown.asDouble() * units) : shown;
        }
    slot.CostPerHa = cost;
    slot.CostTotal = money(cost.asDouble() * slot.Area);
    slot.NetPerHa = slot.ValuePerHa - slot.CostPerHa;
    slot.NetTotal = slot.ValueTotal - slot.CostTotal;
}

// Only slot 0 holds the sums. Every slot with Product > 0 adds in, including one whose product is
// missing, through the nets it holds as stored.
void sumSlotNets(std::array<PolyNTPRec, 3>& slots) {
    Money perHa, total;
    for (const auto& s : slots)
        if (s.Product > 0) {
            perHa += s.NetPerHa;
            total += s.NetTotal;
        }
    slots[0].SumNetPerHa = perHa;
    slots[0].SumNetTotal = total;
}

void valueProductSlots(Workspace& ws, int p) {
    // Needs at least 3(p + 1) records in PolyNTP (p = 2 needs 9). Otherwise nothing changes.
    if (p < 0 || ws.PolyNTP.size() < 3 * (static_cast<std::size_t>(p) + 1)) return;
    // sumSlotNets takes a three-slot array, so the slots are copied out, worked on together, and
    // written back at the end.
    std::array<PolyNTPRec, 3> slots{ws.ntpSlot(p, 0), ws.ntpSlot(p, 1), ws.ntpSlot(p, 2)};
    for (PolyNTPRec& s : slots) {
        const NTPProductRec* product = slotProduct(s, ws.NTPCatalogue);
        // A slot without a known product keeps its stored figures untouched.
        if (!product) continue;
        // The levels replayed as the form replays them when it shows the
        // slot: a catalogue level takes today's figure of the catalogue
        // (units, costs), a level the product no longer offers counts
        // nothing.
        for (NtpList l : {NtpList::Price, NtpList::Units, NtpList::Cycle, NtpList::Cult, NtpList::Harv, NtpList::Tran,
                          NtpList::Proc, NtpList::Other})
            applyLevel(s, product, l, slotLevel(s, l));
        calcSlotTotals(s, ws.NTPCatalogue);
    }
    sumSlotNets(slots);
    for (int s = 0; s < 3; ++s) ws.ntpSlot(p, s) = slots[static_cast<std::size_t>(s)];
}

}  // namespace bkf
