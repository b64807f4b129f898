// Selling prices and harvesting costs: the figures, worked by hand.
#include "bkf_harvest.h"
#include "bkf_prices.h"
#include "comma_locale.h"

// Every test of this program runs in a user's locale that writes decimal
// commas, as the planner's process is once Qt has set it.
const auto* const kCommaLocale = ::testing::AddGlobalTestEnvironment(new appkit::testing::CommaLocaleEnvironment);

#include <gtest/gtest.h>

#include <algorithm>

using namespace bkf;

namespace {

Money M(double x) { return money(x); }

SpeciesPriceRec lines(std::initializer_list<std::pair<int32_t, double>> l) {
    SpeciesPriceRec r;
    std::size_t i = 0;
    for (auto [p, v] : l) {
        r.Percent[i] = p;
        r.Value[i] = money(v);
        ++i;
    }
    return r;
}

}  // namespace

TEST(SellingPrices, SliderRangeAndLabels) {
    EXPECT_EQ(clampAdj(0), 75);
    EXPECT_EQ(clampAdj(74), 75);
    EXPECT_EQ(clampAdj(120), 120);
    EXPECT_EQ(clampAdj(151), 150);
    EXPECT_EQ(highlightFor(75), 0);
    EXPECT_EQ(highlightFor(100), 2);
    EXPECT_EQ(highlightFor(150), 1);
    EXPECT_EQ(highlightFor(125), -1);
}

TEST(SellingPrices, ListSkipsUnpricedSpeciesAndScales) {
    Workspace ws;
    ws.SpeciesCount = 3;
    ws.SpeciesTable.resize(4);
    ws.SpeciesTable[1].Name = "Douglas-fir ";
    ws.SpeciesTable[1].Price = {M(10.01), M(0)};
    ws.SpeciesTable[2].Name = "Alder";
    ws.SpeciesTable[2].Price = {M(0), M(40)};
    ws.SpeciesTable[3].Name = "Cedar";
    ws.SpeciesTable[3].Price = {M(80), M(30)};
    const auto coast = priceListLines(ws, 0, 75);
    ASSERT_EQ(coast.size(), 2u);
    // 10.01 x 75 / 100 = 7.5075 -> "$7.51"; 80 x 0.75 = 60.
    EXPECT_EQ(coast[0].text, "$7.51\tDouglas-fir");
    EXPECT_EQ(coast[0].species, 1);
    EXPECT_EQ(coast[1].text, "$60.00\tCedar");
    EXPECT_EQ(coast[1].species, 3);
    const auto interior = priceListLines(ws, 1, 150);
    ASSERT_EQ(interior.size(), 2u);
    EXPECT_EQ(interior[0].text, "$60.00\tAlder");
    EXPECT_EQ(interior[0].species, 2);
}

TEST(SellingPrices, WeightedAverage) {
    struct Case {
        SpeciesPriceRec rec;
        double avg;
        double total;
    } cases[] = {
        {lines({{100, 50}, {50, 80}}), 60.0, 150.0},     // (5000 + 4000) / 150
        {lines({{0, 50}, {0, 80}}), 0.0, 0.0},           // nothing weighs
        {lines({{1, 1}, {1, 0}, {1, 0}}), 0.3333, 3.0},  // 1 / 3 rounded to money
        {lines({{-10, 5}}), -50.0, -10.0},               // no positive weight: the sum itself
        // The largest price money holds, at 100 %: the sum is wider than
        // money, so the average is the price itself.
        {lines({{100, 922337203685477.0}}), 922337203685477.0, 100.0},
        {lines({{50, 900000000000000.0}, {50, 800000000000000.0}}), 850000000000000.0, 100.0},
        {lines({{1, 0.0001}, {1, 0}}), 0.0, 2.0},     // 0.00005: the half goes to even
        {lines({{1, 0.0003}, {1, 0}}), 0.0002, 2.0},  // 0.00015: the half goes to even
    };
    for (const auto& c : cases) {
        const auto a = calcAverage(c.rec);
        EXPECT_EQ(a.average, money(c.avg)) << c.avg;
        EXPECT_DOUBLE_EQ(a.total, c.total);
    }
    EXPECT_EQ(plainNumber(60.0), "60");
    EXPECT_EQ(plainNumber(62.5), "62.5");
    EXPECT_EQ(plainNumber(150.0), "150");
}

TEST(SellingPrices, LinesAreStoredAsTyped) {
    SpeciesPriceRec r;
    r.ProductName[0] = "Average All Products";
    r.Value[0] = M(12.345);
    r.Percent[0] = 100;
    PriceLineSet t = showPriceLines(r);
    EXPECT_EQ(t[0].product, "Average All Products");
    EXPECT_EQ(t[0].value, "12.345");
    EXPECT_EQ(t[0].percent, "100");
    EXPECT_EQ(t[1].value, "0.00");
    t[1] = {"  Peeler ", "$1,000", "2"};
    t[2] = {"Pulp", "20", "abc"};  // not a number: weighs nothing
    savePriceLines(r, t);
    EXPECT_EQ(r.ProductName[1], "Peeler");
    EXPECT_EQ(r.Value[1], M(1000));
    EXPECT_EQ(r.Percent[1], 2);
    EXPECT_EQ(r.Percent[2], 0);
    EXPECT_EQ(r.Value[0], M(12.345));  // shown with the decimals it holds, so kept
    // (100 x 12.345 + 2 x 1000) / 102 = 3234.5 / 102 = 31.710784... -> 31.7108
    EXPECT_EQ(calcAverage(r).average, M(31.7108));
}

namespace {

// The calculator's lines with nothing typed ("", "0.00", "0"), but for
// `typed` from the first line down.
PriceLineSet priceLines(std::initializer_list<PriceLineTexts> typed) {
    PriceLineSet t;
    for (auto& l : t) l = {"", "0.00", "0"};
    std::copy(typed.begin(), typed.end(), t.begin());
    return t;
}

}  // namespace

// A percent is a whole number: "12.5" and "87.5" are refused with a reason,
// never stored as 12 and 88 (which gave $268 for the $275 of the shares
// typed); the form's own texts read back.
TEST(SellingPrices, AFractionOfAPercentIsRefused) {
    PriceLineSet t = priceLines({{"Peeler", "1,500", "12.5"}, {"Pulp", "100", "87.5"}});
    const PriceLineErrors e = checkPriceLines(t);
    EXPECT_EQ(e.percent[0], "Type a whole number (12.5 has 1 decimal): The percent must lie between 0 and 100 %");
    EXPECT_EQ(e.percent[1], "Type a whole number (87.5 has 1 decimal): The percent must lie between 0 and 100 %");
    SpeciesPriceRec refused;
    savePriceLines(refused, t);  // a refused percent weighs nothing, as "abc" does: never 12 or 88
    EXPECT_EQ(refused.Percent[0], 0);
    EXPECT_EQ(refused.Percent[1], 0);
    t[0].percent = "13";
    t[1].percent = " 87 ";
    EXPECT_FALSE(checkPriceLines(t).any());
    SpeciesPriceRec r;
    savePriceLines(r, t);
    EXPECT_EQ(r.Percent[0], 13);
    EXPECT_EQ(r.Percent[1], 87);
    EXPECT_EQ(showPriceLines(r)[0].percent, "13");
}

// A line whose text the reader refuses is marked with the reason and
// weighs nothing.
TEST(SellingPrices, ARefusedLineIsNeverReadAsAnotherNumber) {
    PriceLineSet t = priceLines({{"Peeler", "40.00", "60"}, {"Pulp", "20.00", "50"}});
    t[2] = {"Poles", "30.00", "12,5"};
    PriceLineErrors e = checkPriceLines(t);
    EXPECT_EQ(e.percent[2], "Enter a whole number with no commas, like 12. The percent must lie between 0 and 100 %");
    EXPECT_TRUE(e.any());
    // A value: refused, never 125 (the average of 12,5 at 100 % was 125);
    // the form's own texts read back.
    t = priceLines({{"Peeler", "12,5", "100"}});
    e = checkPriceLines(t);
    EXPECT_NE(e.value[0].find("a comma may only separate thousands"), std::string::npos) << e.value[0];
    SpeciesPriceRec r;
    savePriceLines(r, t);
    EXPECT_EQ(r.Value[0], Money());
    t[0] = {"Peeler", "$1,500.25", "1,0"};
    e = checkPriceLines(t);
    EXPECT_EQ(e.value[0], "");
    EXPECT_NE(e.percent[0], "");
    savePriceLines(r, t);
    EXPECT_EQ(r.Value[0], M(1500.25));
    EXPECT_EQ(r.Percent[0], 0);
}

// The percents are relative weights: any total is taken and the average
// weighs each line by its percent; a line's own percent stays within 0 to
// 100. Worked by hand: (100 x 50 + 50 x 80) / 150 = 60; Douglas-fir at
// $95.00 / 100 and $80 / 50 gives (9,500 + 4,000) / 150 = 90; 1 % at
// $10 and 2 % at $20 gives 50 / 3 = 16.6667 (rounded once, to money).
TEST(SellingPrices, PercentsAreRelativeWeights) {
    struct Case {
        std::initializer_list<PriceLineTexts> typed;
        const char* average;
        const char* total;
    };
    const Case cases[] = {
        {{{"Peeler", "50", "100"}, {"Pulp", "80", "50"}}, "60", "150"},
        {{{"Select", "95.00", "100"}, {"Peeler", "$80", "50"}}, "90", "150"},
        {{{"Select", "10", "1"}, {"Peeler", "20", "2"}}, "16.6667", "3"},
        {{{"Select", "10", "100"}, {"Peeler", "20", "100"}, {"Pulp", "30", "100"}}, "20", "300"},
        {{{"Select", "10", "0"}}, "0", "0"},
    };
    for (const Case& c : cases) {
        const PriceLineSet t = priceLines(c.typed);
        EXPECT_FALSE(checkPriceLines(t).any()) << c.average;
        SpeciesPriceRec r;
        savePriceLines(r, t);
        const PriceAverage a = calcAverage(r);
        EXPECT_EQ(plainNumber(a.average.asDouble()), c.average);
        EXPECT_EQ(plainNumber(a.total), c.total);
    }
    // A line's percent beyond 0..100 is still refused.
    for (const char* p : {"101", "-1", "150"}) {
        const PriceLineErrors e = checkPriceLines(priceLines({{"Peeler", "50", p}}));
        EXPECT_EQ(e.percent[0], "The percent must lie between 0 and 100 %") << p;
    }
}

TEST(SellingPrices, AverageBecomesTheZonePrice) {
    Workspace ws;
    ws.SpeciesCount = 1;
    ws.SpeciesTable.resize(2);
    ws.SpeciesPrices.resize(4);
    speciesPriceRec(ws, 1, 1) = lines({{100, 50}, {50, 80}});
    storeAverage(ws, 1, 1);
    EXPECT_EQ(ws.SpeciesTable[1].Price[1], M(60));
    EXPECT_EQ(ws.SpeciesTable[1].Price[0], M(0));
}

namespace {

ReferenceTables costTables() {
    ReferenceTables r;
    r.LogCosts = {{{M(12.345), M(14)}, {M(16), M(18)}, {M(20), M(22)}}};
    r.SilvSystemCosts = {{{M(4), M(5)}, {M(7), M(8)}}};
    r.RoadCosts = {{{M(0), M(0)}, {M(2.5), M(3)}, {M(4), M(5)}, {M(6), M(7)}}};
    r.HaulRates = {{{M(3), M(4)}, {M(0.0725), M(0.1)}}};
    return r;
}

HarvCostRec newPolygon() {
    HarvCostRec d;
    d.RoadOption = 1;
    d.HaulDistance = 30.0;
    d.ReforestPerHa = M(800);
    return d;
}

using H = HarvestCostModel;

}  // namespace

TEST(HarvestCosts, NewPolygonOpensWithTheTableCosts) {
    const ReferenceTables ref = costTables();
    H m(newPolygon(), ref, 0, 200.0, 2.5);
    m.load();
    const HarvCostRec& r = m.rec();
    EXPECT_EQ(r.LogCost, M(12.35));  // a 3-decimal table value is stored as shown
    EXPECT_EQ(r.SilvSystemCost, M(4));
    EXPECT_EQ(r.RoadCost, M(2.5));
    // 3 + 30 x 0.0725 = 5.175, shown and stored as 5.18.
    EXPECT_EQ(r.HaulCost, M(5.18));
    EXPECT_EQ(r.ReforestCost, M(4));  // 800 / 200
    EXPECT_EQ(r.OtherCost, M(0));
    // 12.35 + 4 + 2.5 + 5.18 + 4 = 28.03 per m3; x 200 = 5,606 per ha; x 2.5 ha.
    EXPECT_EQ(r.TotalPerM3, M(28.03));
    EXPECT_EQ(r.TotalPerHa, M(5606));
    EXPECT_EQ(r.Total, M(14015));
    EXPECT_EQ(m.text(H::DolM6), "28.03");
    EXPECT_EQ(m.text(H::DolM7), "5,606");
    EXPECT_EQ(m.text(H::DolM8), "14,015");
    EXPECT_EQ(m.text(H::DolM9), "500");
    EXPECT_EQ(m.text(H::Dist), "30.0");
    EXPECT_EQ(m.text(H::Basic), "800.00");
    EXPECT_TRUE(m.locked(H::Field(0)));
    EXPECT_FALSE(m.locked(H::Dist));
    EXPECT_TRUE(m.locked(H::Field(3)));
    // The interior zone reads the other column.
    H in(newPolygon(), ref, 1, 200.0, 2.5);
    in.load();
    EXPECT_EQ(in.rec().LogCost, M(14));
    EXPECT_EQ(in.rec().HaulCost, M(7));  // 4 + 30 x 0.1
}

TEST(HarvestCosts, OptionsAndTypedAmounts) {
    const ReferenceTables ref = costTables();
    H m(newPolygon(), ref, 0, 200.0, 2.5);
    m.load();
    m.type(H::Dist, "0");
    EXPECT_EQ(m.rec().HaulCost, M(0));
    m.type(H::Dist, "12,5");  // refused: never 125 km (a haul cost of $12.06)
    EXPECT_EQ(m.rec().HaulDistance, 0.0);
    EXPECT_EQ(m.rec().HaulCost, M(0));
    EXPECT_FALSE(m.validate());
    m.type(H::Dist, "12.34");  // stored as typed; the cost from the rates
    EXPECT_DOUBLE_EQ(m.rec().HaulDistance, 12.34);
    EXPECT_EQ(m.rec().HaulCost, M(3.89));  // 3 + 0.89465 = 3.89465 -> "3.89"
    m.choose(H::Log, 3);                   // custom: the box opens, keeps the cost
    EXPECT_FALSE(m.locked(H::Field(0)));
    m.type(H::Field(0), "10");
    EXPECT_EQ(m.rec().LogCost, M(10));
    m.choose(H::Log, 2);
    EXPECT_EQ(m.rec().LogCost, M(20));
    m.type(H::Field(0), "1");  // locked: ignored
    EXPECT_EQ(m.rec().LogCost, M(20));
    m.choose(H::Haul, 1);
    EXPECT_EQ(m.text(H::Dist), "n/a");
    m.type(H::Field(3), "6.5");
    EXPECT_EQ(m.rec().HaulCost, M(6.5));
    EXPECT_DOUBLE_EQ(m.rec().HaulDistance, 12.34);

    // Other costs: "$/ha" then Custom fill the other two.
    m.choose(H::Other, 1);
    m.type(H::Other1, "30");
    EXPECT_EQ(m.rec().OtherAmount, M(75));  // 30 x 2.5
    EXPECT_EQ(m.rec().OtherCost, M(0.15));  // 30 / 200
    m.choose(H::Other, 2);
    m.type(H::Field(5), "1.25");
    EXPECT_EQ(m.rec().OtherPerHa, M(250));
    EXPECT_EQ(m.rec().OtherAmount, M(625));
    EXPECT_EQ(m.text(H::Other0), "625.00");
    EXPECT_EQ(m.text(H::Other1), "250.00");
    m.choose(H::Other, 0);
    m.type(H::Other0, "100");
    EXPECT_EQ(m.rec().OtherPerHa, M(40));
    EXPECT_EQ(m.rec().OtherCost, M(0.2));

    // Reforestation typed per m3.
    m.choose(H::Reforest, 1);
    m.type(H::Field(4), "3");
    EXPECT_EQ(m.rec().ReforestPerHa, M(600));
    EXPECT_EQ(m.text(H::Basic), "600.00");
    // A description longer than the field's 32 characters is refused whole,
    // never cut: the field keeps what it held; one that fits is stored.
    m.type(H::Desc, "  Stumpage and permits for the whole year ");
    EXPECT_EQ(m.rec().OtherDesc.raw(), std::string(32, '\0'));
    m.type(H::Desc, "  Stumpage and permits, the year ");
    EXPECT_EQ(m.rec().OtherDesc.raw(), "Stumpage and permits, the year  ");
    // 20 + 4 + 2.5 + 6.5 + 3 + 0.2 = 36.2; x 200 = 7,240; x 2.5 = 18,100.
    EXPECT_EQ(m.rec().TotalPerM3, M(36.2));
    EXPECT_EQ(m.rec().Total, M(18100));
}

// A figure is shown with the decimals it is stored with: the haul distance
// 12.55 (not "12.6") and a logging cost typed 12.345 (not "12.35"), so
// reopening the form and pressing Done with no change keeps every figure.
// While a typed text cannot be read, no total is shown.
TEST(HarvestCosts, AReopenedFormKeepsTheFiguresAsTyped) {
    const ReferenceTables ref = costTables();
    H m(newPolygon(), ref, 0, 200.0, 2.5);
    m.load();
    m.type(H::Dist, "12.55");
    m.choose(H::Log, 3);
    m.type(H::Field(0), "12.345");
    ASSERT_TRUE(m.validate());
    const HarvCostRec stored = m.rec();
    EXPECT_DOUBLE_EQ(stored.HaulDistance, 12.55);
    EXPECT_EQ(stored.LogCost, M(12.345));
    EXPECT_EQ(stored.HaulCost, M(3.91));  // 3 + 12.55 x 0.0725 = 3.909875, to the cent
    // 12.345 + 4 + 2.5 + 3.91 + 4 = 26.755 per m3; x 200 = 5,351 per ha; x 2.5 ha = 13,377.50.
    EXPECT_EQ(stored.TotalPerM3, M(26.755));
    EXPECT_EQ(stored.Total, M(13377.5));
    for (int round = 0; round < 2; ++round) {
        H again(stored, ref, 0, 200.0, 2.5);
        again.load();
        EXPECT_EQ(again.text(H::Dist), "12.55");
        EXPECT_EQ(again.text(H::Field(0)), "12.345");
        EXPECT_TRUE(again.validate());
        EXPECT_DOUBLE_EQ(again.rec().HaulDistance, stored.HaulDistance);
        EXPECT_EQ(again.rec().LogCost, stored.LogCost);
        EXPECT_EQ(again.rec().HaulCost, stored.HaulCost);
        EXPECT_EQ(again.rec().TotalPerM3, stored.TotalPerM3);
        EXPECT_EQ(again.rec().Total, stored.Total);
    }
    // A text Done refuses shows no total; read again, the totals come back.
    m.type(H::Field(0), "12,5");
    EXPECT_EQ(m.text(H::DolM6), "");
    EXPECT_EQ(m.text(H::DolM7), "");
    EXPECT_EQ(m.text(H::DolM8), "");
    m.type(H::Field(0), "12.5");
    EXPECT_EQ(m.text(H::DolM6), "26.91");  // 12.5 + 4 + 2.5 + 3.91 + 4
    m.type(H::Dist, "12.55555");           // more decimals than held: refused, no haul cost
    EXPECT_EQ(m.text(H::Field(3)), "");
    EXPECT_EQ(m.text(H::DolM6), "");
    EXPECT_FALSE(m.validate());
    EXPECT_EQ(m.error(H::Dist),
              "Type at most 4 decimals (12.55555 has 5): The haul distance must lie between 0 and 2,000 km");
}

// Done refuses what a woodlot cannot hold: negative or absurd costs,
// distances and amounts in the fields the user types into.
constexpr const char* kDistanceComma =
    "Write the number with a point as the decimal mark and no commas, like 12.5. The haul distance must lie "
    "between 0 and 2,000 km";
constexpr const char* kCostComma =
    "Write the number with a point as the decimal mark, like 12.5; a comma may only separate thousands, like "
    "1,500. A cost must lie between 0 and 10,000 $/m\u00b3";

TEST(HarvestCosts, DoneRefusesFiguresBeyondAWoodlot) {
    const ReferenceTables ref = costTables();
    const std::string perM3 = "A cost must lie between 0 and 10,000 $/m\u00b3";
    const std::string perM3Empty = "Type a number: " + perM3;
    struct Case {
        H::Group group;
        int option;
        H::Field field;
        const char* text;
        const char* error;  // "" when valid
    };
    const Case cases[] = {
        {H::Haul, 0, H::Dist, "-100", "The haul distance must lie between 0 and 2,000 km"},
        {H::Haul, 0, H::Dist, "2000", ""},
        {H::Haul, 0, H::Dist, "2000.5", "The haul distance must lie between 0 and 2,000 km"},
        {H::Haul, 0, H::Dist, "far", "Type a number: The haul distance must lie between 0 and 2,000 km"},
        // Empty is no 0: where 0 is meant, the user types 0.
        {H::Haul, 0, H::Dist, "", "Type a number: The haul distance must lie between 0 and 2,000 km"},
        {H::Haul, 0, H::Dist, "0", ""},
        {H::Log, 3, H::Field(0), "", perM3Empty.c_str()},
        {H::Reforest, 0, H::Basic, "", "Type a number: A cost must lie between 0 and 1,000,000 $/ha"},
        {H::Other, 0, H::Other0, "", "Type a number: The other costs must lie between 0 and 1,000,000,000 $"},
        {H::Haul, 1, H::Field(3), "-8", perM3.c_str()},
        {H::Log, 3, H::Field(0), "-5", perM3.c_str()},
        {H::Log, 3, H::Field(0), "10,000", ""},
        {H::Log, 3, H::Field(0), "10000.01", perM3.c_str()},
        {H::Road, 4, H::Field(2), "0", ""},
        {H::Reforest, 0, H::Basic, "-1", "A cost must lie between 0 and 1,000,000 $/ha"},
        {H::Reforest, 1, H::Field(4), "1e30", perM3.c_str()},
        {H::Other, 0, H::Other0, "1e30", "The other costs must lie between 0 and 1,000,000,000 $"},
        {H::Other, 0, H::Other0, "$1,000", ""},
        {H::Other, 1, H::Other1, "2,000,000", "A cost must lie between 0 and 1,000,000 $/ha"},
        {H::Other, 2, H::Field(5), "-0.01", perM3.c_str()},
        // A comma that is no thousands mark: how to write the number.
        {H::Haul, 0, H::Dist, "12,5",
         "Write the number with a point as the decimal mark and no commas, like 12.5. The haul distance must lie "
         "between 0 and 2,000 km"},
        {H::Haul, 0, H::Dist, "1,500", kDistanceComma},
        {H::Haul, 0, H::Dist, "12.5km", "Type a number: The haul distance must lie between 0 and 2,000 km"},
        {H::Log, 3, H::Field(0), "3,5", kCostComma},
        {H::Log, 3, H::Field(0), "1,2,3", kCostComma},
        {H::Log, 3, H::Field(0), "$1,000.50", ""},
    };
    for (const Case& c : cases) {
        H m(newPolygon(), ref, 0, 200.0, 2.5);
        m.load();
        m.choose(c.group, c.option);
        m.type(c.field, c.text);
        EXPECT_EQ(m.validate(), *c.error == '\0') << c.text;
        EXPECT_EQ(m.error(c.field), c.error) << c.text;
    }
    // Only what the user types is checked: the locked custom box of a
    // table choice is not, whatever it shows.
    H m(newPolygon(), ref, 0, 200.0, 2.5);
    m.load();
    m.choose(H::Log, 3);
    m.type(H::Field(0), "-5");
    m.choose(H::Log, 0);
    EXPECT_TRUE(m.validate());
    EXPECT_EQ(m.error(H::Field(0)), "");
}

// A haul cost worked out from a distance within its own bound is held to
// the bound of a cost, which a project file is read with: at $3 + $6 a km
// (a rate a harvest.dat may hold) 2,000 km cost $12,003 a m3. Done refuses
// it on the distance, which gives it, and stores nothing.
TEST(HarvestCosts, AHaulCostWorkedFromTheDistanceIsHeldToTheCostsBound) {
    ReferenceTables ref = costTables();
    ref.HaulRates[1][0] = M(6);
    struct Case {
        const char* km;
        const char* error;  // on the distance, "" when taken
    };
    const Case cases[] = {
        {"2000",
         "The haul cost this distance gives, $12,003.00, is refused: A cost must lie between 0 and 10,000 $/m³"},
        {"1666.5",
         "The haul cost this distance gives, $10,002.00, is refused: A cost must lie between 0 and 10,000 $/m³"},
        {"1666", ""},  // $9,999
    };
    for (const Case& c : cases) {
        H m(newPolygon(), ref, 0, 200.0, 2.5);
        m.load();
        m.type(H::Dist, c.km);
        EXPECT_EQ(m.validate(), *c.error == '\0') << c.km;
        EXPECT_EQ(m.error(H::Dist), c.error) << c.km;
        EXPECT_EQ(m.error(H::Field(3)), "") << c.km;
    }
}

TEST(HarvestCosts, NoVolumeOrNoArea) {
    const ReferenceTables ref = costTables();
    HarvCostRec r = newPolygon();
    r.OtherAmount = M(100);
    H noV(r, ref, 0, 0.0, 2.5);
    noV.load();
    EXPECT_EQ(noV.rec().ReforestCost, M(0));
    EXPECT_EQ(noV.rec().OtherPerHa, M(40));
    EXPECT_EQ(noV.rec().OtherCost, M(0));
    EXPECT_EQ(noV.rec().TotalPerHa, M(0));
    H noArea(r, ref, 0, 200.0, 0.0);
    noArea.load();
    EXPECT_EQ(noArea.rec().OtherPerHa, M(0));
    EXPECT_EQ(noArea.rec().Total, M(0));
}

TEST(HarvestCosts, HarvestedVolume) {
    YieldCurveRec c;
    for (int a = 0; a <= 300; ++a) c.Volume[static_cast<std::size_t>(a)][6] = static_cast<float>(a);
    PolygonRec p;
    p.HarvestPercent = 50;
    p.MORVAge = 40;
    p.GROVAAge = 60;
    CruiseRec cr;
    cr.Age = 280;
    p.ManagementType = managementKind(LandKind::Unmanaged);
    EXPECT_DOUBLE_EQ(computeV(p, cr, c, 10), 25.0);  // age 50 x 50 %
    p.ManagementType = managementKind(LandKind::Managed, true);
    EXPECT_DOUBLE_EQ(computeV(p, cr, c, 10), 35.0);
    p.ManagementType = managementKind(LandKind::Cruised);
    EXPECT_DOUBLE_EQ(computeV(p, cr, c, 30), 150.0);  // beyond 300 reads row 300
    p.ManagementType = managementKind(LandKind::NoTimber);
    EXPECT_DOUBLE_EQ(computeV(p, cr, c, 10), 0.0);
}
