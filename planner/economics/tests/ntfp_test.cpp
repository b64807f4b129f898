// Non-timber product slots: levels and totals, worked by hand.
#include "bkf_ntfp.h"

#include <gtest/gtest.h>

using namespace bkf;

namespace {

Money M(double x) { return money(x); }

std::vector<NTPProductRec> catalogue() {
    NTPProductRec p;
    p.Name = "Salal";
    p.Unit = "bunch";
    p.UnitsPerHa = {50.0, 100.04, 0.0};  // no High density
    p.Price = {M(0.25), M(0), M(0.45)};  // no Moderate price
    p.HarvCost = {M(1), M(2), M(3)};
    p.HarvPerUnit = 1;
    p.CultCost = {M(40), M(0), M(0)};
    p.OtherCost = {M(5), M(6), M(7)};
    p.OtherDesc = "Permit";
    return {p};
}

PolyNTPRec typed(double price, double units, float area) {
    PolyNTPRec s;
    s.Product = 1;
    s.PriceLevel = 4;
    s.PriceCustom = M(price);
    s.UnitsLevel = 4;
    s.UnitsCustom = units;
    s.Area = area;
    return s;
}

}  // namespace

TEST(NtpSlots, LevelsOffered) {
    const auto cat = catalogue();
    using L = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(levelsOffered(&cat[0], NtpList::Price), (L{{"", 0}, {"Low", 1}, {"High", 3}, {"$", 4}}));
    EXPECT_EQ(levelsOffered(&cat[0], NtpList::Units), (L{{"", 0}, {"Low", 1}, {"Moderate", 2}, {"Unit", 4}}));
    EXPECT_EQ(levelsOffered(&cat[0], NtpList::Cycle), (L{{"", 0}, {"Years", 4}}));
    EXPECT_EQ(levelsOffered(&cat[0], NtpList::Cult), (L{{"", 0}, {"Low", 1}, {"$/ha", 4}, {"$/unit", 5}}));
    EXPECT_EQ(levelsOffered(nullptr, NtpList::Harv), (L{{"", 0}}));
    // A level not offered is stored as none.
    PolyNTPRec s;
    s.Product = 1;
    applyLevel(s, &cat[0], NtpList::Price, 2);
    EXPECT_EQ(s.PriceLevel, 0);
    applyLevel(s, &cat[0], NtpList::Units, 3);
    EXPECT_EQ(s.UnitsLevel, 0);
    applyLevel(s, &cat[0], NtpList::Cycle, 5);
    EXPECT_EQ(s.CycleLevel, 0);
}

TEST(NtpSlots, TypedAmounts) {
    const auto cat = catalogue();
    // 0.40 a unit x 150 units = 60 per ha.
    PolyNTPRec a = typed(0.40, 150, 1.0f);
    calcSlotTotals(a, cat);
    EXPECT_EQ(a.ValuePerHa, M(60));
    // Typed amounts are shown with the decimals they hold, and valued so:
    // 12 x 2.24 = 26.88 a hectare, which a harvesting cost of 12 a unit
    // takes whole (it was valued at 12 x 2.2 = 26.40, a loss of 0.48/ha).
    PolyNTPRec b = typed(12, 2.24, 2.34f);
    b.HarvCustom = M(12);
    applyLevel(b, &cat[0], NtpList::Harv, 5);
    calcSlotTotals(b, cat);
    EXPECT_EQ(b.ValuePerHa, M(26.88));
    EXPECT_EQ(b.CostPerHa, M(26.88));
    EXPECT_EQ(b.NetPerHa, M(0));
    EXPECT_EQ(b.NetTotal, M(0));
    // On 2.5 ha: 600 and 250 per ha, 1,500 and 625 in all.
    PolyNTPRec c = typed(0.40, 1500, 2.5f);
    c.CultCustom = M(250);
    applyLevel(c, &cat[0], NtpList::Cult, 4);
    calcSlotTotals(c, cat);
    EXPECT_EQ(c.ValuePerHa, M(600));
    EXPECT_EQ(c.CostPerHa, M(250));
    EXPECT_EQ(c.ValueTotal, M(1500));
    EXPECT_EQ(c.CostTotal, M(625));
    EXPECT_EQ(c.NetPerHa, M(350));
    EXPECT_EQ(c.NetTotal, M(875));
    // A price typed with four decimals is shown and valued with them:
    // 12.3456 x 5 = 61.728 a hectare, x 10 ha = 617.28 (not 12.35 x 5 x 10
    // = 617.50); units typed 2.2345 likewise (0.125 x 2.2345 = 0.2793125,
    // rounded to money 0.2793).
    PolyNTPRec d = typed(12.3456, 5, 10.0f);
    calcSlotTotals(d, cat);
    EXPECT_EQ(d.ValuePerHa, M(61.728));
    EXPECT_EQ(d.ValueTotal, M(617.28));
    PolyNTPRec e = typed(0.125, 2.2345, 1.0f);
    calcSlotTotals(e, cat);
    EXPECT_EQ(e.ValuePerHa, M(0.2793));
    EXPECT_EQ(shownPrice(e, &cat[0]), M(0.125));
    EXPECT_DOUBLE_EQ(shownUnits(e, &cat[0]), 2.2345);
}

// A typed price or units (level 4) is valued as its box shows it, four
// decimals, whatever digits the record holds beyond them (a file written
// elsewhere): 2.23456789 units show as 2.2346, so 100 a unit is worth
// 223.46 a hectare, not 223.4568.
TEST(NtpSlots, ATypedAmountIsValuedAsItsBoxShowsIt) {
    const auto cat = catalogue();
    const struct {
        double price, units;
        double shownUnits;
        double perHa;
    } cases[] = {
        {100, 2.23456789, 2.2346, 223.46},
        {100, 0.00004, 0.0, 0.0},
        {12.3456, 5.00005, 5.0001, 61.7292},  // 12.3456 x 5.0001 = 61.72921...
    };
    for (const auto& c : cases) {
        PolyNTPRec s = typed(c.price, c.units, 1.0f);
        EXPECT_DOUBLE_EQ(shownUnits(s, &cat[0]), c.shownUnits) << c.units;
        EXPECT_EQ(shownPrice(s, &cat[0]), M(c.price));
        calcSlotTotals(s, cat);
        EXPECT_EQ(s.ValuePerHa, M(c.perHa)) << c.units;
    }
}

TEST(NtpSlots, CatalogueLevels) {
    const auto cat = catalogue();
    PolyNTPRec s;
    s.Product = 1;
    s.Area = 2.0f;
    applyLevel(s, &cat[0], NtpList::Price, 3);
    applyLevel(s, &cat[0], NtpList::Units, 2);
    EXPECT_DOUBLE_EQ(s.Units, 100.04);
    applyLevel(s, &cat[0], NtpList::Harv, 3);  // 3 a unit
    applyLevel(s, &cat[0], NtpList::Cult, 1);  // 40 a hectare
    applyLevel(s, &cat[0], NtpList::Other, 2);
    EXPECT_EQ(s.OtherDesc.trimmed(), "Permit");
    calcSlotTotals(s, cat);
    // The units as their box shows them (100.0) for the value and the cost
    // per unit alike: value 0.45 x 100.0 = 45; cost 3 x 100.0 + 40 + 6 = 346.
    EXPECT_EQ(s.ValuePerHa, M(45));
    EXPECT_EQ(s.CostPerHa, M(346));
    EXPECT_EQ(s.NetTotal, M(-602));  // 90 - 692
    // A blank level counts nothing, though its cost stays stored.
    applyLevel(s, &cat[0], NtpList::Cult, 0);
    applyLevel(s, &cat[0], NtpList::Price, 0);
    calcSlotTotals(s, cat);
    EXPECT_EQ(s.CultCost, M(40));
    EXPECT_EQ(s.ValuePerHa, M(0));
    EXPECT_EQ(s.CostPerHa, M(306));
}

TEST(NtpSlots, EmptyAndMissingProductsAndTheSum) {
    const auto cat = catalogue();
    std::array<PolyNTPRec, 3> slots{typed(1, 10, 1.0f), typed(1, 10, 1.0f), typed(1, 10, 1.0f)};
    for (auto& s : slots) calcSlotTotals(s, cat);
    EXPECT_EQ(slots[0].NetTotal, M(10));
    slots[1].Product = 7;  // beyond the catalogue: missing, its figures kept
    slots[1].NetPerHa = M(4);
    slots[1].NetTotal = M(5);
    EXPECT_TRUE(productMissing(slots[1], cat));
    EXPECT_FALSE(productMissing(slots[0], cat));
    slots[2].Product = 0;
    slots[2].NetTotal = M(99);  // no product: not summed
    EXPECT_FALSE(productMissing(slots[2], cat));
    sumSlotNets(slots);
    // The sum kept is the polygon's whole: the missing product adds the
    // nets it held while it was known (the screens read "missing").
    EXPECT_EQ(slots[0].SumNetTotal, M(15));
    EXPECT_EQ(slots[0].SumNetPerHa, M(14));
    EXPECT_EQ(slots[1].NetTotal, M(5));
    // So does a product of the catalogue's number kept missing on opening
    // (the project's is another).
    slots[1].Product = 1;
    slots[1].ProductForeign = true;
    sumSlotNets(slots);
    EXPECT_EQ(slots[0].SumNetTotal, M(15));
}

// A catalogue level's units are valued as their box shows them, to one
// decimal after the figure is taken to 15 digits: 0.15 (held as
// 0.1499999999999999944) shows and counts 0.2, 2.25 shows 2.3, 2.24 shows
// 2.2; the price to the cent its box shows ($0.45 for 0.4450).
TEST(NtpSlots, CatalogueUnitsCountAsTheirBoxShowsThem) {
    auto cat = catalogue();
    cat[0].Price[2] = M(0.445);
    const struct {
        double units;
        double perHa;  // 0.45 x the units shown
    } cases[] = {{0.15, 0.09}, {2.25, 1.035}, {2.24, 0.99}, {100.04, 45.0}};
    for (const auto& c : cases) {
        cat[0].UnitsPerHa[0] = c.units;
        PolyNTPRec s;
        s.Product = 1;
        s.Area = 1.0f;
        applyLevel(s, &cat[0], NtpList::Price, 3);
        applyLevel(s, &cat[0], NtpList::Units, 1);
        calcSlotTotals(s, cat);
        EXPECT_EQ(s.ValuePerHa, M(c.perHa)) << c.units;
    }
}
