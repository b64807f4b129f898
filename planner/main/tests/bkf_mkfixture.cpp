// Writes the planner tests' project (testdata/planner/Hand Worked.BKF): a woodlot in
// the Ashcombe district (coast) with four polygons: managed timber land
// (Douglas-fir and hemlock), unmanaged timber land (redcedar, partial cut),
// land without timber with a non-timber product, and an excluded cruised
// block. The yield curves are straight lines, so every figure of the
// summary can be worked out by hand (see the planner's window tests).
//
// Its records are set directly, not through the forms: the managed and
// unmanaged curves are straight lines that no yield run gives. The shipped
// sample is made through the forms by planner/sample.
//
// Usage: bkf_mkfixture <reference data folder> <project file>
#include <cstdio>
#include <string>

#include "bkf_projectfile.h"
#include "bkf_refdata.h"
#include "bkf_workspace.h"

using namespace bkf;

namespace {

// Volume per hectare = slope x age in the given column and in the total.
void linearCurve(YieldCurveRec& c, int column, float slope, int culmAge, float culmMai) {
    for (int a = 0; a < YieldCurveRec::kAges; ++a) {
        c.Volume[static_cast<std::size_t>(a)][static_cast<std::size_t>(column)] += slope * static_cast<float>(a);
        c.Volume[static_cast<std::size_t>(a)][6] += slope * static_cast<float>(a);
    }
    c.CulmAge = static_cast<int16_t>(culmAge);
    c.CulmMAI = culmMai;
    c.Title = "Sample curve";
}

// A product slot of typed figures: one unit a hectare at value / area, a
// harvesting cost of cost / area a hectare; the totals as the form works
// them out (the grid values the slot again from these figures).
void product(Workspace& ws, int polygon, int slot, int p, float area, int value, int cost) {
    PolyNTPRec& s = ws.ntpSlot(polygon, slot);
    s.Product = static_cast<int16_t>(p);
    s.Area = area;
    s.PriceLevel = 4;
    s.PriceCustom = Money::fromDouble(value / static_cast<double>(area));
    s.UnitsLevel = 4;
    s.UnitsCustom = 1.0;
    s.HarvLevel = 4;
    s.HarvCustom = s.HarvCost = Money::fromDouble(cost / static_cast<double>(area));
    s.ValuePerHa = s.PriceCustom;
    s.CostPerHa = s.HarvCost;
    s.NetPerHa = s.ValuePerHa - s.CostPerHa;
    s.ValueTotal = Money::fromUnits(value);
    s.CostTotal = Money::fromUnits(cost);
    s.NetTotal = Money::fromUnits(value - cost);
    ws.ntpSlot(polygon, 0).SumNetPerHa = s.NetPerHa;
    ws.ntpSlot(polygon, 0).SumNetTotal = s.NetTotal;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bkf_mkfixture <data folder> <project file>\n");
        return 2;
    }
    const std::string data = std::string(argv[1]) + "/";
    Workspace ws;
    CollectingSink sink;
    loadReferenceData(ws, {data, data + "ntp.dat"}, sink);
    NewProject(ws, data + "species.dat", sink);

    ProjectInfoRec& p = ws.CurProject;
    p.UserName = "Pat Forester";
    p.LocationDesc = "Ashcombe";
    p.ProjectDate = oleFromCivil({2007, 5, 15, 0, 0, 0});
    p.Region = 0;
    p.District = 0;
    p.FIZIndex = 0;
    p.FIZ = "A";
    p.Interior = 0;
    p.MapX = 58;  // the cut-out around Ashcombe (118, 402)
    p.MapY = 342;
    ws.CurLocation = ws.ref.LocationTable[0][0];
    UpdateLocationDefaults(ws);
    ws.HarvestYears = 10;
    ws.PriceAdjPercent = 100;

    // 1: managed, 10 ha, age 40; FD 3.5 and HW 1.5 m3/ha a year.
    int i = ws.addPolygon();
    PolygonRec* poly = &ws.Polygons[static_cast<std::size_t>(i)];
    poly->Name = "North Slope";
    poly->ManagementType = managementKind(LandKind::Managed);
    poly->Area = poly->AreaHa = 10.0f;
    poly->AreaUnit = 0.0f;  // hectares
    poly->GROVAAge = 40;
    poly->GROVASpecies[0] = "FD";
    poly->GROVAPercent[0] = 70;
    poly->GROVASpecies[1] = "HW";
    poly->GROVAPercent[1] = 30;
    poly->HarvestPercent = 100;
    linearCurve(ws.PolyCurve[static_cast<std::size_t>(i)], 0, 3.5f, 80, 5.0f);
    linearCurve(ws.PolyCurve[static_cast<std::size_t>(i)], 1, 1.5f, 80, 5.0f);
    HarvCostRec* h = &ws.PolyHarvCost[static_cast<std::size_t>(i)];
    h->LogCost = Money::fromUnits(20);
    h->RoadCost = Money::fromUnits(3);
    h->HaulCost = Money::fromUnits(5);
    h->ReforestOption = 0;
    h->ReforestPerHa = Money::fromUnits(900);
    product(ws, i, 0, 1, 10.0f, 5000, 1000);

    // 2: unmanaged, 5 ha, age 60; CW 2 m3/ha a year; partial cut 40 %.
    i = ws.addPolygon();
    poly = &ws.Polygons[static_cast<std::size_t>(i)];
    poly->Name = "Creek Bottom";
    poly->ManagementType = managementKind(LandKind::Unmanaged);
    poly->Area = poly->AreaHa = 5.0f;
    poly->AreaUnit = 0.0f;  // hectares
    poly->MORVAge = 60;
    poly->MORVSpecies[0] = "CW";
    poly->MORVPercent[0] = 100;
    poly->HarvestPercent = 40;
    linearCurve(ws.PolyCurve[static_cast<std::size_t>(i)], 0, 2.0f, 100, 2.0f);
    h = &ws.PolyHarvCost[static_cast<std::size_t>(i)];
    h->LogCost = Money::fromUnits(25);
    // Reforestation and other costs typed per m3, as none: 0 $/m3.
    h->ReforestOption = 1;
    h->OtherOption = 2;

    // 3: no timber, 2.5 ha, with chanterelles.
    i = ws.addPolygon();
    poly = &ws.Polygons[static_cast<std::size_t>(i)];
    poly->Name = "Old Field";
    poly->ManagementType = managementKind(LandKind::NoTimber);
    poly->Area = poly->AreaHa = 2.5f;
    poly->AreaUnit = 0.0f;  // hectares
    poly->HarvestPercent = 100;
    product(ws, i, 0, 2, 2.5f, 800, 300);

    // 4: cruised, 3 ha, age 30, excluded from the totals.
    i = ws.addPolygon();
    poly = &ws.Polygons[static_cast<std::size_t>(i)];
    poly->Name = "Cruise Block";
    poly->ManagementType = managementKind(LandKind::Cruised, true);
    poly->Area = poly->AreaHa = 3.0f;
    poly->AreaUnit = 0.0f;  // hectares
    poly->HarvestPercent = 100;
    CruiseRec& c = ws.PolyCruise[static_cast<std::size_t>(i)];
    c.Age = 30;
    c.Species[0] = "PL";
    c.TotalVolume = 360.0;
    c.MAI = 4.0;
    linearCurve(ws.PolyCurve[static_cast<std::size_t>(i)], 0, 4.0f, 0, 4.0f);

    const std::string err = saveProjectFile(ws, argv[2]);
    if (!err.empty()) {
        std::fprintf(stderr, "bkf_mkfixture: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
