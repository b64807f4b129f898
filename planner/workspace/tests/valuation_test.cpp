#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "bkf_refdata.h"
#include "bkf_valuation.h"
#include "comma_locale.h"

using namespace bkf;

namespace {

// Species FD (100 $/m3 coast, 80 interior) and HW (50, 40); aliases FD, HW,
// DOUG (FD), and XY on both (first wins).
Workspace valuationWorkspace() {
    Workspace ws;
    CollectingSink sink;
    parseSpeciesFile(
        "h\r\n"
        "FD\tFD\tDouglas-fir\t\t\t\t100\t\t80\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\tdouglas\tXY\r\n"
        "HW\tHW\tHemlock\t\t\t\t50\t\t40\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\tXY\r\n",
        ws, sink);
    ws.addPolygon();
    PolygonRec& p = ws.Polygons[1];
    p.ManagementType = managementKind(LandKind::Managed);
    p.AreaHa = 2.0f;
    p.HarvestPercent = 100;
    p.GROVAAge = 40;
    p.GROVASpecies[0].assign("fd");
    p.GROVASpecies[1].assign("HW");
    p.GROVASpecies[2].assign(" ");
    YieldCurveRec& c = ws.PolyCurve[1];
    for (int a = 0; a <= 300; ++a) {
        c.Volume[static_cast<std::size_t>(a)][0] = 2.0f * a;
        c.Volume[static_cast<std::size_t>(a)][1] = 1.0f * a;
        c.Volume[static_cast<std::size_t>(a)][6] = 3.0f * a;
    }
    c.CulmAge = 60;
    c.CulmMAI = 3.0f;
    HarvCostRec& h = ws.PolyHarvCost[1];
    h.LogCost = Money::fromUnits(10);
    h.RoadCost = Money::fromUnits(2);
    h.HaulCost = Money::fromUnits(3);
    h.ReforestOption = 0;
    h.ReforestPerHa = Money::fromUnits(800);
    h.OtherOption = 0;
    h.OtherAmount = Money::fromUnits(600);
    ws.NTPCatalogue.resize(3);
    ws.ntpSlot(1, 0).Product = 3;
    ws.ntpSlot(1, 0).NetTotal = Money::fromUnits(150);
    ws.ntpSlot(1, 1).NetTotal = Money::fromUnits(999);  // empty slot: not counted
    ws.ntpSlot(1, 2).Product = 12;                      // beyond the catalogue: missing, not counted
    ws.ntpSlot(1, 2).NetTotal = Money::fromUnits(50);
    ws.HarvestYears = 10;
    ws.PriceAdjPercent = 100;
    return ws;
}

int64_t units(Money m) { return m.raw(); }
constexpr int64_t U = 10000;

}  // namespace

TEST(Yield, LookupBounds) {
    Workspace ws = valuationWorkspace();
    EXPECT_EQ(YieldAtAge(ws, 1, 6, -1), 0.0);
    EXPECT_EQ(YieldAtAge(ws, 1, 6, 0), 0.0);
    EXPECT_EQ(YieldAtAge(ws, 1, 6, 40), 120.0);
    EXPECT_EQ(YieldAtAge(ws, 1, 6, 300), 900.0);
    EXPECT_EQ(YieldAtAge(ws, 1, 6, 350), 900.0);
    EXPECT_EQ(YieldAtAge(ws, 1, 7, 40), 0.0);
    EXPECT_EQ(YieldAtAge(ws, 5, 6, 40), 0.0);
}

TEST(Valuation, ManagedPolygonByHand) {
    Workspace ws = valuationWorkspace();
    PolyValueRec v = CalcPolygonValues(ws, 1, -1);
    EXPECT_EQ(v.Area, 2.0f);
    EXPECT_EQ(v.HarvestAge, 50);
    EXPECT_EQ(v.SpeciesNo, (std::array<int16_t, 6>{1, 2, 0, 0, 0, 0}));
    // Now (age 40): FD 2 ha x 80 = 160 m3 at 100 = 16,000; HW 80 m3 at 50 = 4,000.
    EXPECT_EQ(v.SpeciesVolumeNow[0], 160.0);
    EXPECT_EQ(units(v.SpeciesValueNow[1]), 4000 * U);
    EXPECT_EQ(v.VolumeNow, 240.0);
    EXPECT_EQ(units(v.ValueNow), 20000 * U);
    EXPECT_EQ(v.VolumePerHaNow, 120.0);
    EXPECT_EQ(units(v.PriceNow), 833333);  // 83.3333
    // Harvest (age 50): 200 + 100 m3, 20,000 + 5,000.
    EXPECT_EQ(v.HarvestVolume, 300.0);
    EXPECT_EQ(units(v.HarvestValue), 25000 * U);
    EXPECT_EQ(v.HarvestVolumePerHa, 150.0);
    EXPECT_EQ(units(v.HarvestPrice), 833333);
    // Culmination (age 60): 240 + 120 m3, 24,000 + 6,000, per year / 60.
    EXPECT_EQ(units(v.CulmValuePerYear), 500 * U);
    EXPECT_EQ(v.CulmVolumePerYear, 6.0);
    EXPECT_EQ(v.CulmMAI, 3.0);
    EXPECT_EQ(v.CutVolume, 300.0);
    EXPECT_EQ(units(v.CutValue), 25000 * U);
    // Costs on 150 m3/ha: reforestation 800 / 150 = 5.3333, other 600 $ on
    // 2 ha = 300 $/ha and 600 / 300 m3 = 2 $/m3; total 22.3333 $/m3,
    // 150 x 22.3333 = 3,349.995 $/ha, x 2 ha = 6,699.99 $.
    const HarvCostRec& h = ws.PolyHarvCost[1];
    EXPECT_EQ(units(h.ReforestCost), 53333);
    EXPECT_EQ(units(h.OtherPerHa), 300 * U);
    EXPECT_EQ(units(h.OtherCost), 2 * U);
    EXPECT_EQ(units(h.TotalPerM3), 223333);
    EXPECT_EQ(units(h.TotalPerHa), 33499950);
    EXPECT_EQ(units(h.Total), 66999900);
    EXPECT_EQ(units(v.HarvestCost), 66999900);
    EXPECT_EQ(units(v.TimberProfit), 250000000 - 66999900);
    EXPECT_EQ(units(v.NTPValue), 150 * U);
    EXPECT_EQ(units(v.TotalValue), 250000000 - 66999900 + 150 * U);
    EXPECT_TRUE(v.ProductMissing);
    ws.ntpSlot(1, 2).Product = 2;  // in the catalogue: counted
    v = CalcPolygonValues(ws, 1, -1);
    EXPECT_EQ(units(v.NTPValue), 200 * U);
    EXPECT_FALSE(v.ProductMissing);
    EXPECT_EQ(v.Spare, (std::array<uint8_t, 8>{}));
}

TEST(Valuation, Variations) {
    {  // Interior prices and a price adjustment of 150 %.
        Workspace ws = valuationWorkspace();
        ws.CurProject.Interior = 1;
        ws.PriceAdjPercent = 150;
        PolyValueRec v = CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(units(v.ValueNow), (160 * 80 + 80 * 40) * 3 / 2 * U);
    }
    {  // Half cut: half the volume and value, costs on 75 m3/ha.
        Workspace ws = valuationWorkspace();
        ws.Polygons[1].HarvestPercent = 50;
        PolyValueRec v = CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(v.CutVolume, 150.0);
        EXPECT_EQ(units(v.CutValue), 12500 * U);
        EXPECT_EQ(units(ws.PolyHarvCost[1].ReforestCost), 106667);  // 800 / 75
        EXPECT_EQ(units(ws.PolyHarvCost[1].OtherCost), 4 * U);      // 600 / 150 m3
    }
    {  // Harvest age 0 values the harvest at age 0; the costs per m3 vanish.
        Workspace ws = valuationWorkspace();
        PolyValueRec v = CalcPolygonValues(ws, 1, 0);
        EXPECT_EQ(v.HarvestAge, 0);
        EXPECT_EQ(v.HarvestVolume, 0.0);
        EXPECT_EQ(units(v.HarvestPrice), 0);
        EXPECT_EQ(units(ws.PolyHarvCost[1].ReforestCost), 0);
        EXPECT_EQ(units(ws.PolyHarvCost[1].OtherCost), 0);
        EXPECT_EQ(units(ws.PolyHarvCost[1].TotalPerM3), 15 * U);
        EXPECT_EQ(units(v.HarvestCost), 0);
    }
    {  // No years to harvest: the harvest equals now. Excluded: same block.
        Workspace ws = valuationWorkspace();
        ws.HarvestYears = 0;
        PolyValueRec v = CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(v.HarvestVolume, v.VolumeNow);
        EXPECT_EQ(v.HarvestValue, v.ValueNow);
        ws.Polygons[1].ManagementType = managementKind(LandKind::Managed, true);
        PolyValueRec x = CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(x.TotalValue, v.TotalValue);
        EXPECT_EQ(x.HarvestCost, v.HarvestCost);
    }
    {  // Beyond 300 years the curve is flat; a huge number of years does not wrap.
        Workspace ws = valuationWorkspace();
        ws.HarvestYears = 32767;
        PolyValueRec v = CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(v.HarvestAge, 32767);
        EXPECT_EQ(v.HarvestVolume, 2.0 * 900);
    }
    {  // Codes that match no alias; a long alias never matches a 2-character code.
        Workspace ws = valuationWorkspace();
        ws.Polygons[1].GROVASpecies[0].assign("ZZ");
        ws.Polygons[1].GROVASpecies[1].assign("DO");
        PolyValueRec v = CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(v.VolumeNow, 0.0);
        EXPECT_EQ(v.SpeciesNo, (std::array<int16_t, 6>{}));
        EXPECT_EQ(units(v.NTPValue), 150 * U);
        EXPECT_EQ(units(v.TotalValue), units(v.TimberProfit) + 150 * U);
    }
    {  // A shared alias resolves to the earlier species.
        Workspace ws = valuationWorkspace();
        ws.Polygons[1].GROVASpecies[0].assign("xy");
        EXPECT_EQ(CalcPolygonValues(ws, 1, -1).SpeciesNo[0], 1);
    }
}

// A species code typed in small letters finds its price row in every
// locale: under Turkish the C library's toupper leaves 'i' alone, so "fi"
// would not be the alias "FI". The codes of all three kinds of polygon.
TEST(Valuation, SmallLetterCodesFindTheirPricesUnderTheTurkishLocale) {
    appkit::testing::TurkishLocaleScope turkish;
    if (!turkish.active()) GTEST_SKIP() << appkit::testing::TurkishLocale().missing;
    for (int type : {2, 3, 4}) {
        SCOPED_TRACE(type);
        Workspace ws = valuationWorkspace();
        SpeciesAliasRec fi;
        fi.Code.assign("FI");  // interior Douglas-fir, species 1
        fi.SpeciesNo = 1;
        ws.SpeciesAlias.push_back(fi);
        PolygonRec& p = ws.Polygons[1];
        p.ManagementType = managementKind(static_cast<LandKind>(type));
        p.MORVAge = p.GROVAAge = 40;
        ws.PolyCruise[1].Age = 40;
        for (const char* code : {"fi", "Fi", "fI"}) {
            SCOPED_TRACE(code);
            p.MORVSpecies[0].assign(appkit::cp1252FromFile(code));
            p.GROVASpecies[0].assign(appkit::cp1252FromFile(code));
            ws.PolyCruise[1].Species[0].assign(appkit::cp1252FromFile(code));
            const PolyValueRec v = CalcPolygonValues(ws, 1, -1);
            EXPECT_EQ(v.SpeciesNo[0], 1);
            EXPECT_EQ(units(v.SpeciesValueNow[0]), 16000 * U);  // 160 m3 at 100 $/m3
        }
    }
}

TEST(Valuation, NoTimberCruisedAndUnmanaged) {
    {  // Type 1: area, products and total only; the cost record is left alone.
        Workspace ws = valuationWorkspace();
        ws.Polygons[1].ManagementType = managementKind(LandKind::NoTimber);
        ws.PolyHarvCost[1].Total = Money::fromUnits(7);
        PolyValueRec v = CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(v.Area, 2.0f);
        EXPECT_EQ(v.VolumeNow, 0.0);
        EXPECT_EQ(v.HarvestAge, 0);
        EXPECT_EQ(units(v.HarvestCost), 0);
        EXPECT_EQ(units(v.TotalValue), 150 * U);
        EXPECT_EQ(units(ws.PolyHarvCost[1].Total), 7 * U);
    }
    {  // Type 4: cruise age and species; value per year from the price now.
        Workspace ws = valuationWorkspace();
        ws.Polygons[1].ManagementType = managementKind(LandKind::Cruised);
        ws.PolyCruise[1].Age = 40;
        ws.PolyCruise[1].Species[0].assign("FD");
        PolyValueRec v = CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(units(v.PriceNow), 100 * U);
        EXPECT_EQ(units(v.CulmValuePerYear), 600 * U);  // 100 x 3 x 2
        EXPECT_EQ(v.CulmVolumePerYear, 6.0);
    }
    {  // Type 2 with no culmination: no value per year instead of a division by 0.
        Workspace ws = valuationWorkspace();
        ws.Polygons[1].ManagementType = managementKind(LandKind::Unmanaged);
        ws.Polygons[1].MORVAge = 40;
        ws.Polygons[1].MORVSpecies[0].assign("FD");
        ws.PolyCurve[1].CulmAge = 0;
        PolyValueRec v = CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(units(v.ValueNow), 16000 * U);
        EXPECT_EQ(units(v.CulmValuePerYear), 0);
        EXPECT_EQ(v.CulmVolumePerYear, 0.0);
    }
    {  // Zero area: ratios and per-ha costs stay 0.
        Workspace ws = valuationWorkspace();
        ws.Polygons[1].AreaHa = 0.0f;
        PolyValueRec v = CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(v.VolumePerHaNow, 0.0);
        EXPECT_EQ(units(v.PriceNow), 0);
        EXPECT_EQ(units(ws.PolyHarvCost[1].OtherPerHa), 0);
        EXPECT_EQ(units(ws.PolyHarvCost[1].Total), 0);
    }
    Workspace ws = valuationWorkspace();
    EXPECT_EQ(CalcPolygonValues(ws, 0, -1).Area, 0.0f);
    EXPECT_EQ(CalcPolygonValues(ws, 2, -1).Area, 0.0f);
}

TEST(Valuation, OtherCostOptions) {
    struct Case {
        int16_t option;
        int64_t amount, perHa, cost;
        double perHaVolume;
        int64_t wantAmount, wantPerHa, wantCost;
    };
    // Other $1,000 on 2 ha at 100 m3/ha: 500 $/ha and 5 $/m3.
    const Case cases[] = {
        {0, 1000 * U, 0, 0, 100, 1000 * U, 500 * U, 5 * U},
        {1, 0, 500 * U, 0, 150, 1000 * U, 500 * U, 33333},  // 500 / 150
        {2, 0, 0, 4 * U, 150, 1200 * U, 600 * U, 4 * U},    // 4 x 150; 4 x 300
    };
    for (const Case& c : cases) {
        Workspace ws = valuationWorkspace();
        for (int a = 0; a <= 300; ++a) {
            ws.PolyCurve[1].Volume[static_cast<std::size_t>(a)][0] = static_cast<float>(c.perHaVolume);
            ws.PolyCurve[1].Volume[static_cast<std::size_t>(a)][1] = 0.0f;
        }
        HarvCostRec& h = ws.PolyHarvCost[1];
        h.OtherOption = c.option;
        h.OtherAmount = Money::fromRaw(c.amount);
        h.OtherPerHa = Money::fromRaw(c.perHa);
        h.OtherCost = Money::fromRaw(c.cost);
        h.ReforestOption = 1;
        h.ReforestCost = Money::fromUnits(2);
        CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(units(h.OtherAmount), c.wantAmount) << c.option;
        EXPECT_EQ(units(h.OtherPerHa), c.wantPerHa) << c.option;
        EXPECT_EQ(units(h.OtherCost), c.wantCost) << c.option;
        EXPECT_EQ(units(h.ReforestPerHa), static_cast<int64_t>(2 * c.perHaVolume) * U);
    }
}

TEST(CarbonDioxide, UptakeNowAndAtHarvest) {
    Workspace ws = valuationWorkspace();  // polygon 1: type 3, age 40, 2 ha, total column 3a
    ws.addPolygon();                      // polygon 2: type 2, age 10, 1.5 ha, total a^2
    ws.Polygons[2].ManagementType = managementKind(LandKind::Unmanaged);
    ws.Polygons[2].MORVAge = 10;
    ws.Polygons[2].AreaHa = 1.5f;
    for (int a = 0; a <= 300; ++a) ws.PolyCurve[2].Volume[static_cast<std::size_t>(a)][6] = static_cast<float>(a * a);
    ws.addPolygon();  // polygon 3: excluded
    ws.Polygons[3] = ws.Polygons[1];
    ws.Polygons[3].ManagementType = managementKind(LandKind::Managed, true);
    ws.PolyCurve[3] = ws.PolyCurve[1];
    ws.addPolygon();  // polygon 4: cruised, age 0
    ws.Polygons[4].ManagementType = managementKind(LandKind::Cruised);
    ws.Polygons[4].AreaHa = 9.0f;
    ws.PolyCurve[4] = ws.PolyCurve[1];

    std::array<double, 2> co2 = CalcCO2(ws);
    EXPECT_EQ(co2[0], 2.0 * 3 + 1.5 * (100 - 81));
    EXPECT_EQ(co2[1], 2.0 * 3 + 1.5 * (400 - 361));  // b = 50 and 20
    EXPECT_EQ(ws.CO2Totals, co2);
    ws.HarvestYears = 0;
    co2 = CalcCO2(ws);
    EXPECT_EQ(co2[1], co2[0]);
    ws.Polygons[1].GROVAAge = 350;  // flat beyond 300
    ws.Polygons[2].ManagementType = managementKind(LandKind::NoTimber);
    EXPECT_EQ(CalcCO2(ws)[0], 0.0);
}

TEST(Valuation, HarvestYearsLimitKeepsAgesIn16Bits) {
    Workspace ws = valuationWorkspace();
    EXPECT_EQ(maxHarvestYears(ws), 32767 - 40);
    ws.Polygons[1].ManagementType = managementKind(LandKind::NoTimber);
    EXPECT_EQ(maxHarvestYears(ws), 32767);
}

TEST(Valuation, RoundingFollowsTheOrderOfAssignments) {
    {  // Type 4: the value per year uses the rounded price now
        // (83.3333 x 3 x 2 = 499.9998, not 500).
        Workspace ws = valuationWorkspace();
        ws.Polygons[1].ManagementType = managementKind(LandKind::Cruised);
        ws.PolyCruise[1].Age = 40;
        ws.PolyCruise[1].Species[0].assign("FD");
        ws.PolyCruise[1].Species[1].assign("HW");
        PolyValueRec v = CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(units(v.PriceNow), 833333);
        EXPECT_EQ(units(v.CulmValuePerYear), 4999998);
    }
    {  // The total uses the rounded total per ha: 0.25 m3/ha x 1.0001 $/m3
        // = 0.2500 $/ha, x 4 ha = 1.0000 $ (not 1.0001).
        Workspace ws = valuationWorkspace();
        ws.Polygons[1].AreaHa = 4.0f;
        ws.Polygons[1].GROVASpecies[1].assign("");
        for (auto& row : ws.PolyCurve[1].Volume) row[0] = 0.25f;
        HarvCostRec& h = ws.PolyHarvCost[1];
        h = HarvCostRec{};
        h.LogCost = Money::fromRaw(10001);
        h.ReforestOption = 1;
        h.OtherOption = 2;
        CalcPolygonValues(ws, 1, -1);
        EXPECT_EQ(units(h.TotalPerM3), 10001);
        EXPECT_EQ(units(h.TotalPerHa), 2500);
        EXPECT_EQ(units(h.Total), 10000);
    }
}

// A figure that leaves the range of money marks the valuation Unvalued (its
// figures read n/a), also when every figure the block keeps is in range:
// one species' value at culmination beyond money while the sum with the
// other's falls back in range (the value per year is that sum over 60
// years), two in range whose sum is not, a timber
// profit at money's lowest end, a product loss that takes the total
// there, and a curve figure that is no number.
TEST(Valuation, AFigureBeyondMoneyLeavesThePolygonUnvalued) {
    struct Case {
        const char* name;
        std::function<void(Workspace&)> change;
    };
    // Money ends near 9.22e14 $; FD is worth 100 $/m3 on 2 ha.
    const Case cases[] = {
        {"one conversion at culmination",
         [](Workspace& ws) {
             ws.PolyCurve[1].Volume[60][0] = -1e12f;  // -2e12 m3 x 100 $ = -2e14 $
             ws.PolyCurve[1].Volume[60][1] = 1e13f;   // 2e13 m3 x 50 $ = 1e15 $: beyond money, but the
                                                      // sum falls back in range
         }},
        {"a sum at culmination",
         [](Workspace& ws) {
             ws.PolyCurve[1].Volume[60][0] = 3e12f;  // 6e14 $, in range
             ws.Polygons[1].GROVASpecies[1].assign("FD");
             ws.PolyCurve[1].Volume[60][1] = 3e12f;  // and again: 1.2e15 $ together
         }},
        {"a timber profit at money's lowest end",
         [](Workspace& ws) {
             // A curve no run gives, -1e12 m3/ha: a cut worth -2e14 $ and,
             // at -400 $/m3, a cost of 8e14 $; each in range, the profit
             // of -1e15 $ is not.
             ws.Polygons[1].GROVASpecies[1].assign("");
             for (auto& row : ws.PolyCurve[1].Volume) row[0] = -1e12f;
             ws.PolyHarvCost[1] = HarvCostRec{};
             ws.PolyHarvCost[1].LogCost = Money::fromUnits(-400);
             ws.PolyHarvCost[1].ReforestOption = 1;
             ws.PolyHarvCost[1].OtherOption = 2;
         }},
        {"a product loss at money's lowest end",
         [](Workspace& ws) {
             ws.ntpSlot(1, 0).NetTotal = Money::fromRaw(INT64_MIN / 2 - 1);
             ws.ntpSlot(1, 2).Product = 2;
             ws.ntpSlot(1, 2).NetTotal = Money::fromRaw(INT64_MIN / 2 - 1);
         }},
        {"a curve figure that is no number",
         [](Workspace& ws) { ws.PolyCurve[1].Volume[60][1] = std::numeric_limits<float>::quiet_NaN(); }},
    };
    {
        Workspace ws = valuationWorkspace();
        EXPECT_FALSE(CalcPolygonValues(ws, 1, -1).Unvalued);
    }
    for (const Case& c : cases) {
        Workspace ws = valuationWorkspace();
        c.change(ws);
        const PolyValueRec v = CalcPolygonValues(ws, 1, -1);
        EXPECT_TRUE(v.Unvalued) << c.name;
    }
}

// A cruised polygon's volume is its cruise's where the curve's row holds
// the cruise as the cruised curve stores it (each volume over the area in
// 32-bit floats): 1,500 + 800 + 420.5 m3 is 2,720.5, where the curve gives
// back 2,720.4999 (42.05 m3/ha is no float). A row that has grown, a curve
// that does not hold its cruise (as one converted from an older file) and a
// polygon of another type take the curve.
TEST(Valuation, ACruisedPolygonsVolumeIsItsCruiseWhereTheCurveHoldsIt) {
    struct Case {
        const char* what;
        LandKind type;
        float areaHa;
        bool curveHoldsCruise;  // row 40 holds the cruise over the area
        int age;
        int column;
        double volume;  // m3 over the area (within 1e-3 when not exact)
        bool exact;
    };
    const float acres7 = static_cast<float>(7 * 0.404686);
    const Case cases[] = {
        {"at the cruise's age", LandKind::Cruised, 10.0f, true, 40, 6, 2720.5, true},
        {"one species", LandKind::Cruised, 10.0f, true, 40, 2, 420.5, true},
        {"an area typed in acres", LandKind::Cruised, acres7, true, 40, 6, 2720.5, true},
        {"a grown row: 1 m3/ha more of each species", LandKind::Cruised, 10.0f, true, 41, 6, 2750.5, false},
        {"a curve without its cruise", LandKind::Cruised, 10.0f, false, 40, 6, 1200.0, false},
        {"managed land", LandKind::Managed, 10.0f, true, 40, 6, 2720.5, false},
    };
    const double cruise[3] = {1500.0, 800.0, 420.5};
    for (const Case& c : cases) {
        PolygonRec p;
        p.ManagementType = managementKind(c.type);
        p.AreaHa = c.areaHa;
        CruiseRec cr;
        cr.Age = 40;
        for (std::size_t j = 0; j < 3; ++j) cr.Volume[j] = cruise[j];
        YieldCurveRec curve;
        auto& now = curve.Volume[40];
        auto& next = curve.Volume[41];
        for (std::size_t j = 0; j < 3; ++j) {
            now[j] = c.curveHoldsCruise ? static_cast<float>(cruise[j] * (1.0 / c.areaHa)) : 40.0f;
            next[j] = now[j] + 1.0f;
        }
        now[6] = now[0] + now[1] + now[2];
        next[6] = next[0] + next[1] + next[2];
        const double v = PolygonVolume(p, cr, curve, c.column, c.age);
        if (c.exact) {
            EXPECT_EQ(v, c.volume) << c.what;
        } else {
            EXPECT_NEAR(v, c.volume, 1e-3 * c.areaHa) << c.what;
        }
        if (!c.exact && c.type == LandKind::Managed) {
            EXPECT_NE(v, c.volume) << c.what;
        }
    }
}
