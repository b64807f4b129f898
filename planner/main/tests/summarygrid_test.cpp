// The summary grid: layout, codes, colours, fills and totals, worked out
// by hand.
#include <gtest/gtest.h>

#include "fake_ui.h"

using namespace bkf;
using bkftest::Planner;

namespace {

// A timber polygon with a flat curve: vol/ha m3 of species code at every age.
int addTimber(Workspace& ws, const char* name, int type, float area, const char* code, float volPerHa, float mai,
              int culmAge = 50) {
    const int i = ws.addPolygon();
    PolygonRec& p = ws.Polygons[static_cast<std::size_t>(i)];
    p.Name.assign(appkit::cp1252FromFile(name));
    p.ManagementType = managementKindFromStored(static_cast<int16_t>(type));
    p.Area = p.AreaHa = area;
    p.HarvestPercent = 100;
    p.GROVAAge = 30;
    p.GROVASpecies[0].assign(appkit::cp1252FromFile(code));
    YieldCurveRec& c = ws.PolyCurve[static_cast<std::size_t>(i)];
    for (auto& row : c.Volume) {
        row[0] = volPerHa;
        row[6] = volPerHa;
    }
    c.CulmMAI = mai;
    c.CulmAge = static_cast<int16_t>(culmAge);
    return i;
}

int addBare(Workspace& ws, float area) {
    const int i = ws.addPolygon();
    ws.Polygons[static_cast<std::size_t>(i)].ManagementType = managementKind(LandKind::NoTimber);
    ws.Polygons[static_cast<std::size_t>(i)].Area = ws.Polygons[static_cast<std::size_t>(i)].AreaHa = area;
    return i;
}

}  // namespace

TEST(SummaryGrid, EmptyProjectLayout) {
    Planner pl;
    ASSERT_TRUE(pl.start());
    const int S = pl.ws.SpeciesCount, N = pl.ws.NTPCount();
    ASSERT_GT(S, 3);
    ASSERT_GT(N, 2);
    EXPECT_EQ(pl.grid.rows(), 2 * S + 4 * N + 38);
    EXPECT_EQ(pl.grid.cols(), 3);
    EXPECT_EQ(pl.grid.fixedCols(), 3);
    EXPECT_EQ(pl.grid.colWidth(1), kLabelColumnWidth);
    EXPECT_EQ(pl.grid.colWidth(2), 1200);
    // Labels, indents and codes.
    EXPECT_EQ(pl.cell(1, 1), "TIMBER PRODUCTS");
    EXPECT_EQ(pl.cell(2, 1), "    Forest Management Type");
    EXPECT_EQ(pl.cell(15, 1), "    Harvest Age (in 0 years)");
    EXPECT_EQ(pl.cell(20, 1), "        Douglas-fir (m\xC2\xB3)");
    EXPECT_EQ(pl.cell(2 * S + 20, 1), "    % to Harvest");
    EXPECT_EQ(pl.cell(2 * S + 34, 1), "Total Timber Profit ($)");
    EXPECT_EQ(pl.cell(2 * S + 36, 1), "    Pine mushrooms - Area (ha)");
    EXPECT_EQ(pl.cell(2 * S + 4 * N + 37, 1), "TOTAL PROFIT ($)");
    const struct {
        int row;
        const char* code;
    } codes[] = {
        {0, "1"},
        {1, "0"},
        {8, "2"},
        {9, "0"},
        {19, "2"},
        {20, "4"},
        {2 * S + 24, "0"},
        {2 * S + 25, "2"},
        {2 * S + 35, "-1"},
        {2 * S + 36, "4"},
        {2 * S + 4 * N + 36, "-1"},
        {2 * S + 4 * N + 37, "-2"},
    };
    for (const auto& c : codes) EXPECT_EQ(pl.cell(c.row, 0), c.code) << c.row;
    // TOTAL column reads zero in each format.
    EXPECT_EQ(pl.cell(0, 2), "TOTAL");
    EXPECT_EQ(pl.cell(3, 2), "0.0");
    EXPECT_EQ(pl.cell(5, 2), "0");
    EXPECT_EQ(pl.cell(8, 2), "$0");
    EXPECT_EQ(pl.cell(11, 2), "0.00");
    EXPECT_EQ(pl.cell(20, 2), "0");            // hidden species row
    EXPECT_EQ(pl.cell(2 * S + 36, 2), "0.0");  // hidden product row
    // Colours and visibility by code.
    EXPECT_EQ(pl.grid.cell(1, 2).back, kTimberRowColour);
    EXPECT_TRUE(pl.grid.cell(1, 1).bold);
    EXPECT_EQ(pl.grid.cell(2 * S + 35, 1).back, kNTPRowColour);
    EXPECT_EQ(pl.grid.cell(2 * S + 4 * N + 37, 2).back, kTotalRowColour);
    EXPECT_EQ(pl.grid.cell(2, 1).back, forms::kDefaultColour);
    EXPECT_FALSE(pl.grid.cell(2, 1).bold);
    EXPECT_EQ(pl.grid.rowHeight(2), 240);
    EXPECT_EQ(pl.grid.rowHeight(8), 0);   // detail, Advanced not ticked
    EXPECT_EQ(pl.grid.rowHeight(20), 0);  // unused species
    pl.main.AdvancedClick(true);
    EXPECT_EQ(pl.grid.rowHeight(8), 240);
    // The polygon commands wait for a polygon.
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(pl.main.state.polygonCmd[static_cast<std::size_t>(i)]);
}

TEST(SummaryGrid, CutTypesNamesAndExclusion) {
    Planner pl;
    pl.start();
    Workspace& ws = pl.ws;
    const int a = addTimber(ws, "", 3, 10.0f, "FD", 100.0f, 4.0f);
    const int b = addTimber(ws, "Ridge", 3, 30.0f, "FD", 100.0f, 8.0f);
    ws.Polygons[static_cast<std::size_t>(b)].HarvestPercent = 40;
    pl.main.RebuildGrid();
    EXPECT_EQ(pl.cell(0, a + 2), "Unnamed 1");
    EXPECT_EQ(pl.cell(0, b + 2), "Ridge");
    const int S = pl.main.grid.layoutS();
    EXPECT_EQ(pl.cell(2 * S + 20, a + 2), "CC 100");
    EXPECT_EQ(pl.cell(2 * S + 20, b + 2), "PC 40");
    // 10 ha @ 4 and 30 ha @ 8: (40 + 240) / 40 = 7.00.
    EXPECT_EQ(pl.cell(11, 2), "7.00");
    const int bare = addBare(ws, 40.0f);
    pl.main.RebuildGrid();
    EXPECT_EQ(pl.cell(11, 2), "3.50");  // no timber dilutes the mean
    EXPECT_EQ(pl.cell(3, 2), "80.0");
    EXPECT_EQ(pl.cell(4, bare + 2), "");  // no timber rows

    // Double click on row 1 of polygon b excludes it: grey, picture, totals.
    pl.main.GridMouseDown(b + 2);
    EXPECT_EQ(ws.CurPolyIndex, b);
    pl.main.GridDblClick(1);
    EXPECT_EQ(ws.Polygons[static_cast<std::size_t>(b)].ManagementType, managementKind(LandKind::Managed, true));
    EXPECT_EQ(pl.grid.cell(1, b + 2).picture, kPictureExcluded);
    EXPECT_EQ(pl.grid.cell(5, b + 2).fore, kExcludedTextColour);
    EXPECT_EQ(pl.grid.cell(5, a + 2).fore, forms::kDefaultColour);
    EXPECT_EQ(pl.cell(3, 2), "50.0");
    EXPECT_EQ(pl.cell(11, 2), "0.80");      // 10 ha @ 4 over 50 ha
    EXPECT_EQ(pl.cell(5, b + 2), "3,000");  // its figures stay
    pl.main.GridDblClick(1);
    EXPECT_EQ(pl.grid.cell(1, b + 2).picture, kPictureIncluded);
    EXPECT_EQ(pl.cell(3, 2), "80.0");
}

TEST(SummaryGrid, CurrentColumnMarkFollowsTheSelection) {
    Planner pl;
    pl.start();
    addTimber(pl.ws, "A", 3, 1.0f, "FD", 10.0f, 1.0f);
    addBare(pl.ws, 1.0f);
    pl.main.RebuildGrid();
    const forms::Colour info = forms::sysColour(forms::kColorInfoBk), window = forms::sysColour(forms::kColorWindow);
    pl.main.GridMouseDown(3);
    EXPECT_EQ(pl.grid.cell(2, 3).back, info);
    EXPECT_EQ(pl.grid.cell(1, 3).back, kTimberRowColour);  // code 0: not marked
    EXPECT_TRUE(pl.main.state.polygonCmd[4]);              // timber: harvest costs
    pl.main.GridMouseDown(4);
    EXPECT_EQ(pl.grid.cell(2, 3).back, window);
    EXPECT_EQ(pl.grid.cell(2, 4).back, info);
    EXPECT_FALSE(pl.main.state.polygonCmd[4]);  // no timber
    EXPECT_FALSE(pl.main.state.yieldCmd[0]);
    pl.main.GridMouseDown(1);  // the label column changes nothing
    EXPECT_EQ(pl.ws.CurPolyIndex, 2);
    pl.main.RebuildGrid();  // the mark is lost, the index stays
    EXPECT_EQ(pl.grid.cell(2, 4).back, forms::kDefaultColour);
    EXPECT_EQ(pl.ws.CurPolyIndex, 2);
}

// Each figure is shown with its own decimals and marks: the volumes per
// hectare with thousands marks as the volumes are, a cost per m3 of
// $4,349.10 with its mark and cents, a product's area of 4.25 ha with both
// decimals (it read "4.3").
TEST(SummaryGrid, FiguresShowTheirOwnDecimalsAndMarks) {
    Planner pl;
    pl.start();
    const int t = addTimber(pl.ws, "T", 3, 2.0f, "FD", 200000.0f, 1.0f);
    pl.ws.PolyHarvCost[static_cast<std::size_t>(t)].LogCost = money(4349.10);
    const int n = addBare(pl.ws, 5.0f);
    PolyNTPRec& slot = pl.ws.ntpSlot(n, 0);
    slot.Product = 1;
    slot.Area = 4.25f;
    slot.ValueTotal = Money::fromUnits(100);
    pl.main.AdvancedClick(true);
    pl.main.RebuildGrid();
    const int S = pl.main.grid.layoutS(), c = t + 2;
    EXPECT_EQ(pl.cell(5, c), "400,000");
    EXPECT_EQ(pl.cell(6, c), "200,000");
    EXPECT_EQ(pl.cell(17, c), "200,000");
    EXPECT_EQ(pl.cell(7, c), "$95.00");
    EXPECT_EQ(pl.cell(2 * S + 25, c), "$4,349.10");
    EXPECT_EQ(pl.cell(2 * S + 31, c), "$4,349.10");
    const int area = 2 * S + 4 + 32;
    EXPECT_EQ(pl.cell(area, n + 2), "4.25");
    EXPECT_EQ(pl.cell(area, 2), "4.25");
}

TEST(SummaryGrid, ProductSlotsSumPerProductAndRowsShowOnceUsed) {
    Planner pl;
    pl.start();
    Workspace& ws = pl.ws;
    const int i = addBare(ws, 5.0f);
    // Typed figures: one unit a hectare at value / area, a cultivation cost
    // of cost / area a hectare; the grid values the slots from them.
    auto slot = [&](int s, int p, int value, int cost, float area) {
        PolyNTPRec& r = ws.ntpSlot(i, s);
        r.Product = static_cast<int16_t>(p);
        r.Area = area;
        r.PriceLevel = 4;
        r.PriceCustom = Money::fromDouble(value / static_cast<double>(area));
        r.UnitsLevel = 4;
        r.UnitsCustom = 1.0;
        r.CultLevel = 4;
        r.CultCustom = r.CultCost = Money::fromDouble(cost / static_cast<double>(area));
    };
    slot(0, 2, 1000, 400, 2.0f);
    slot(1, 2, 500, 100, 2.5f);
    slot(2, 1, 300, 300, 1.0f);  // profit 0
    pl.main.RebuildGrid();
    const int S = pl.main.grid.layoutS(), N = pl.main.grid.GridNTPCount, c = i + 2;
    const int r2 = 2 * S + 4 * 2 + 32, r1 = 2 * S + 4 + 32;
    EXPECT_EQ(pl.cell(r2, c), "4.5");
    EXPECT_EQ(pl.cell(r2 + 1, c), "$1,500");
    EXPECT_EQ(pl.cell(r2 + 2, c), "$500");
    EXPECT_EQ(pl.cell(r2 + 3, c), "$1,000");
    EXPECT_EQ(pl.cell(r1 + 3, c), "");    // a zero sum stays empty
    EXPECT_EQ(pl.cell(r1 + 3, 2), "$0");  // the TOTAL shows it
    EXPECT_EQ(pl.cell(2 * S + 4 * N + 36, c), "$1,000");
    EXPECT_EQ(ws.ntpSlot(i, 0).SumNetTotal, Money::fromUnits(1000));
    EXPECT_EQ(pl.cell(r2, 0), "1");
    EXPECT_EQ(pl.cell(r2 + 1, 0), "2");
    EXPECT_EQ(pl.grid.rowHeight(r2), 240);
    EXPECT_EQ(pl.grid.rowHeight(r2 + 1), 0);              // detail
    EXPECT_EQ(pl.grid.rowHeight(2 * S + 4 * 3 + 32), 0);  // an unused product

    // The "A" key shows every row at 240 twips; a click restores.
    pl.main.SpeciesKey('a');
    EXPECT_EQ(pl.grid.rowHeight(2 * S + 4 * 3 + 32), 240);
    pl.main.SpeciesClick(false);
    EXPECT_EQ(pl.grid.rowHeight(2 * S + 4 * 3 + 32), 0);

    // A product appended to the catalogue: the next fill lays out four more rows.
    const int rows = pl.grid.rows();
    NTPProductRec extra;
    extra.Name = "Cones";
    ws.NTPCatalogue.push_back(extra);
    pl.main.grid.FillPolygonColumn(i);
    EXPECT_EQ(pl.grid.rows(), rows + 4);
    EXPECT_EQ(pl.cell(2 * S + 4 * (N + 1) + 32, 1), "    Cones - Area (ha)");
    EXPECT_EQ(pl.cell(2 * S + 4 * (N + 1) + 37, 1), "TOTAL PROFIT ($)");
    EXPECT_EQ(pl.cell(r2 + 1, c), "$1,500");  // refilled
}

TEST(SummaryGrid, IndexesBeyondTheLayoutNeverWriteIntoOtherRows) {
    Planner pl;
    pl.start();
    Workspace& ws = pl.ws;
    const int S = pl.main.grid.layoutS(), N = pl.main.grid.GridNTPCount;
    const int i = addTimber(ws, "A", 3, 2.0f, "FD", 50.0f, 1.0f);
    ws.ntpSlot(i, 0).Product = static_cast<int16_t>(N + 3);  // not in the catalogue: counts nothing
    ws.ntpSlot(i, 0).NetTotal = Money::fromUnits(70);
    ws.ntpSlot(i, 0).Area = 2.0f;
    // The same species twice: one cell with the sum, as the TOTAL adds both.
    ws.Polygons[static_cast<std::size_t>(i)].GROVASpecies[1] = "FD";
    for (auto& row : ws.PolyCurve[static_cast<std::size_t>(i)].Volume) row[1] = 25.0f;
    // A product slot naming no product of the catalogue: it has no row.
    const int j = addBare(ws, 2.0f);
    ws.ntpSlot(j, 0).Product = static_cast<int16_t>(N + 3);
    ws.ntpSlot(j, 0).NetTotal = Money::fromUnits(70);
    ws.ntpSlot(j, 0).Area = 2.0f;
    pl.main.RebuildGrid();
    EXPECT_EQ(pl.cell(2 * S + 20, i + 2), "CC 100");
    // Worked without the product, the polygon's non-timber and total
    // profits read missing, in its column and the TOTAL's; the slot keeps
    // its figures.
    EXPECT_EQ(pl.cell(2 * S + 4 * N + 37, i + 2), "missing");
    EXPECT_EQ(pl.cell(2 * S + 4 * N + 36, i + 2), "missing");
    EXPECT_EQ(pl.cell(2 * S + 4 * N + 36, j + 2), "missing");
    EXPECT_EQ(pl.cell(2 * S + 4 * N + 36, 2), "missing");
    EXPECT_EQ(pl.cell(2 * S + 4 * N + 37, 2), "missing");
    EXPECT_EQ(ws.ntpSlot(i, 0).NetTotal, Money::fromUnits(70));
    EXPECT_EQ(pl.cell(2 * S + 34, i + 2), "$14,250");  // the timber profit stands: 150 m3 x $95
    EXPECT_EQ(pl.cell(20, i + 2), "150");              // 2 ha x (50 + 25)
    EXPECT_EQ(pl.cell(20, 2), "150");
    EXPECT_EQ(pl.grid.rows(), 2 * S + 4 * N + 38);
}

// Areas carry the thousands mark, in a polygon's column and the TOTAL, as
// the volumes do.
TEST(SummaryGrid, AreasCarryTheThousandsMark) {
    Planner pl;
    pl.start();
    addBare(pl.ws, 1500.25f);
    addBare(pl.ws, 80000.0f);
    pl.main.RebuildGrid();
    EXPECT_EQ(pl.cell(3, 3), "1,500.25");
    EXPECT_EQ(pl.cell(3, 4), "80,000.0");
    EXPECT_EQ(pl.cell(3, 2), "81,500.25");
}

TEST(SummaryGrid, PriceLabelsFollowTheZoneAndAdjustment) {
    Planner pl;
    pl.start();
    pl.ws.CurProject.FIZIndex = 0;
    pl.ws.CurProject.Interior = 1;
    pl.ws.PriceAdjPercent = 110;
    pl.main.ShowProjectInfo();
    EXPECT_EQ(pl.cell(21, 1), "        Douglas-fir ($77.00/m\xC2\xB3)");  // 70.00 x 110 %
    pl.main.grid.LayoutGrid();
    EXPECT_EQ(pl.cell(21, 1), "        Douglas-fir ($/m\xC2\xB3)");
}

// A project file may hold figures no form accepts: money sums then stop at
// the largest amount instead of wrapping round to a loss.
// A polygon whose figures leave the range of money (where money saturates)
// shows n/a for them, and so do the totals worked from them; its inputs and
// the other polygons' figures stay.
TEST(SummaryGrid, FiguresBeyondTheRangeOfMoneyReadNA) {
    Planner pl;
    pl.start();
    // A: a curve no yield run gives, beyond money only at its culmination
    // (age 50): only the value per year overflows, the sums stay in range.
    const int a = addTimber(pl.ws, "A", 3, 10.0f, "FD", 100.0f, 1.0f);
    pl.ws.PolyCurve[static_cast<std::size_t>(a)].Volume[50][0] = 1e30f;
    const int b = addTimber(pl.ws, "B", 3, 1e30f, "FD", 100.0f, 1.0f);  // an area no form accepts
    const int c = addTimber(pl.ws, "C", 3, 2.0f, "FD", 100.0f, 1.0f);
    pl.ws.PolyHarvCost[static_cast<std::size_t>(c)].LogCost = Money::fromUnits(20);
    pl.main.AdvancedClick(true);
    pl.main.RebuildGrid();
    const int S = pl.main.grid.layoutS(), N = pl.main.grid.GridNTPCount;
    const std::vector<int> figures = {5,          8,          16,         19,         2 * S + 21,
                                      2 * S + 23, 2 * S + 25, 2 * S + 33, 2 * S + 34, 2 * S + 4 * N + 37};
    for (int col : {a + 2, 2})
        for (int r : figures)
            if (col != 2 || r != 2 * S + 25) {
                EXPECT_EQ(pl.cell(r, col), kNotValued) << r << " " << col;
            }
    // B's area lies outside its bound: B is held out, not valued.
    for (int r : figures) EXPECT_EQ(pl.cell(r, b + 2), kHeldOut) << r;
    EXPECT_EQ(pl.cell(2 * S + 25, 2), "");  // no total of a cost per m3
    // The inputs stay: area, age, harvest age and percent.
    EXPECT_EQ(pl.cell(3, a + 2), "10.0");
    EXPECT_EQ(pl.cell(4, a + 2), "30");
    EXPECT_EQ(pl.cell(2 * S + 20, a + 2), "CC 100");
    // C is valued as ever: 200 m3 of Douglas-fir at $95 (coast), logging
    // $20/m3.
    ASSERT_EQ(pl.ws.SpeciesTable[1].Price[0], Money::fromUnits(95));
    EXPECT_EQ(pl.cell(16, c + 2), "200");
    EXPECT_EQ(pl.cell(19, c + 2), "$19,000");
    EXPECT_EQ(pl.cell(2 * S + 33, c + 2), "$4,000");
    EXPECT_EQ(pl.cell(2 * S + 34, c + 2), "$15,000");
    // Without B the totals still hold A's figures, which are no figures.
    pl.ws.Polygons[static_cast<std::size_t>(b)].ManagementType = managementKind(LandKind::Managed, true);
    pl.main.RebuildGrid();
    EXPECT_EQ(pl.cell(16, 2), kNotValued);
    EXPECT_EQ(pl.cell(2 * S + 34, 2), kNotValued);
    EXPECT_EQ(pl.cell(2 * S + 4 * N + 37, 2), kNotValued);
    // Without A and B they are figures again.
    pl.ws.Polygons[static_cast<std::size_t>(a)].ManagementType = managementKind(LandKind::Managed, true);
    pl.main.RebuildGrid();
    EXPECT_EQ(pl.cell(16, 2), "200");
    EXPECT_EQ(pl.cell(2 * S + 34, 2), "$15,000");
    EXPECT_EQ(pl.cell(8, a + 2), kNotValued);
}

// Opening a project lays the rows out again: the species and product rows
// the previous project used do not stay shown in the next one.
TEST(SummaryGrid, RowsOfThePreviousProjectGoWhenAProjectIsLoaded) {
    Planner pl;
    pl.start();
    const std::string plain = pl.home.file("plain.BKF");
    const int bare = addBare(pl.ws, 3.0f);
    ASSERT_EQ(saveProjectFile(pl.ws, plain), "");
    // The first project: a product on the bare polygon, Douglas-fir on a
    // timber polygon.
    pl.ws.ntpSlot(bare, 0).Product = 1;
    pl.ws.ntpSlot(bare, 0).Area = 2.0f;
    pl.ws.ntpSlot(bare, 0).NetTotal = Money::fromUnits(100);
    addTimber(pl.ws, "A", 3, 1.0f, "FD", 10.0f, 1.0f);
    const std::string used = pl.home.file("used.BKF");
    ASSERT_EQ(saveProjectFile(pl.ws, used), "");
    ASSERT_TRUE(pl.main.LoadFile(used, "used.BKF"));
    pl.main.SpeciesClick(true);
    const int S = pl.main.grid.layoutS();
    const int product = 2 * S + 36, species = 20;  // Pine mushrooms - Area, Douglas-fir (m3)
    EXPECT_EQ(pl.cell(product, 0), "1");
    EXPECT_EQ(pl.grid.rowHeight(product), 240);
    EXPECT_EQ(pl.cell(species, 0), "3");
    EXPECT_EQ(pl.grid.rowHeight(species), 240);

    ASSERT_TRUE(pl.main.LoadFile(plain, "plain.BKF"));
    EXPECT_EQ(pl.cell(product, 0), "4");
    EXPECT_EQ(pl.grid.rowHeight(product), 0);
    EXPECT_EQ(pl.cell(species, 0), "4");
    EXPECT_EQ(pl.grid.rowHeight(species), 0);
    EXPECT_EQ(pl.cell(product, 2), "0.0");  // the TOTAL of an unused product
}

// A cruised polygon culminates at 120 years, where its straight-line curve
// stops rising (the yield form marks that row and the silviculture form
// harvests there); its record holds no culmination age of its own.
TEST(SummaryGrid, CruisedPolygonsCulminateAtTheAgeTheOtherViewsUse) {
    Planner pl;
    pl.start();
    const int managed = addTimber(pl.ws, "Managed", 3, 2.0f, "FD", 100.0f, 2.0f, 70);
    const int cruised = addTimber(pl.ws, "Cruised", 4, 2.0f, "FD", 100.0f, 2.0f, 0);
    const int excluded = addTimber(pl.ws, "Left out", -4, 2.0f, "FD", 100.0f, 2.0f, 0);
    pl.main.RebuildGrid();
    EXPECT_EQ(pl.cell(10, managed + 2), "70");
    EXPECT_EQ(pl.cell(10, cruised + 2), "120");
    EXPECT_EQ(pl.cell(10, excluded + 2), "120");
}

// A harvest age beyond the yield curve's last age (300) is valued with the
// curve's last row, and its cell says so; 300 itself is a row of the curve.
TEST(SummaryGrid, AHarvestAgeBeyondTheCurveIsMarked) {
    struct Case {
        int years;  // till harvest, at a current age of 30
        const char* age;
        const char* volume;  // harvest volume, 2 ha at 1 m3/ha a year of age
    };
    const Case cases[] = {
        {270, "300", "600"},
        {271, "301 (at 300)", "600"},
        {30010, "30040 (at 300)", "600"},
        {10, "40", "80"},
    };
    for (const Case& c : cases) {
        Planner pl;
        pl.start();
        const int i = addTimber(pl.ws, "A", 3, 2.0f, "FD", 0.0f, 1.0f);
        auto& curve = pl.ws.PolyCurve[static_cast<std::size_t>(i)];
        for (int a = 0; a <= 300; ++a) curve.Volume[static_cast<std::size_t>(a)][0] = static_cast<float>(a);
        pl.ws.HarvestYears = static_cast<int16_t>(c.years);
        pl.main.RebuildGrid();
        EXPECT_EQ(pl.cell(SummaryGrid::kRowHarvestAge, i + 2), c.age) << c.years;
        EXPECT_EQ(pl.cell(16, i + 2), c.volume) << c.years;
    }
}

TEST(SummaryGrid, ACurrentAgeBeyondTheCurveIsMarked) {
    struct Case {
        int16_t age;
        const char* shown;
        const char* volume;  // now, 2 ha at 1 m3/ha a year of age
    };
    const Case cases[] = {
        {300, "300", "600"},
        {301, "301 (at 300)", "600"},
        {1000, "1000 (at 300)", "600"},
    };
    for (const Case& c : cases) {
        Planner pl;
        pl.start();
        const int i = addTimber(pl.ws, "A", 3, 2.0f, "FD", 0.0f, 1.0f);
        pl.ws.Polygons[static_cast<std::size_t>(i)].GROVAAge = c.age;
        auto& curve = pl.ws.PolyCurve[static_cast<std::size_t>(i)];
        for (int a = 0; a <= 300; ++a) curve.Volume[static_cast<std::size_t>(a)][0] = static_cast<float>(a);
        pl.main.RebuildGrid();
        EXPECT_EQ(pl.cell(4, i + 2), c.shown) << c.age;
        EXPECT_EQ(pl.cell(5, i + 2), c.volume) << c.age;
    }
}

// Two products of one name (a project's entry taken beside the program's)
// tell their rows apart by their numbers; a slot whose product is not the
// program's at its number (kept so on opening) counts in no product row
// and reads missing.
TEST(SummaryGrid, ProductsOfOneNameAndSlotsOfAnotherProduct) {
    Planner pl;
    pl.start();
    Workspace& ws = pl.ws;
    const int N = ws.NTPCount();
    ASSERT_GT(N, 2);
    NTPProductRec twin = ws.NTPCatalogue[1];
    ws.NTPCatalogue.push_back(twin);
    const int i = addBare(ws, 5.0f);
    PolyNTPRec& r = ws.ntpSlot(i, 0);
    r.Product = 2;
    r.Area = 1.0f;
    r.PriceLevel = 4;
    r.PriceCustom = Money::fromUnits(100);
    r.UnitsLevel = 4;
    r.UnitsCustom = 1.0;
    pl.main.RebuildGrid();
    const int c = i + 2;
    const std::string name = TrimFixStr(twin.Name);
    EXPECT_EQ(pl.cell(pl.main.grid.rowProduct(2), 1), "    " + name + " (product 2) - Area (ha)");
    EXPECT_EQ(pl.cell(pl.main.grid.rowProduct(N + 1) + 3, 1),
              "    " + name + " (product " + std::to_string(N + 1) + ") - Profit ($)");
    EXPECT_EQ(pl.cell(pl.main.grid.rowProduct(1), 1).find("(product"), std::string::npos);
    EXPECT_EQ(pl.cell(pl.main.grid.rowProduct(2) + 1, c), "$100");
    r.ProductForeign = true;
    pl.main.RebuildGrid();
    EXPECT_EQ(pl.cell(pl.main.grid.rowProduct(2) + 1, c), "");
    EXPECT_EQ(pl.cell(pl.main.grid.rowProduct(2) + 1, 2), "$0");  // the TOTAL counts it nowhere
    EXPECT_EQ(pl.cell(pl.main.grid.rowNTPTotal(), c), "missing");
    EXPECT_EQ(pl.cell(pl.main.grid.rowTotalProfit(), 2), "missing");
}
