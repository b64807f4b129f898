/*
 * Builds and resets the planner's workspace. The constructors seed entry 0 of the reference and
 * species tables, and resizePolygons and addPolygon keep the per-polygon arrays in step with
 * PolyCount. NewProject and NewProjectFromTables share one sequence of reset steps and differ only
 * in where the species tables come from. In that sequence the silviculture record is zeroed before
 * its defaults are applied. CurLocation is cleared before UpdateLocationDefaults copies it, so a
 * new project carries nothing of the previous location.
 */
#include "bkf_workspace.h"

#include "bkf_refdata.h"

namespace bkf {

// Entry 0 of each table is a single-space placeholder, so FIZCount and PlaceCount, which are size
// minus 1, start at 0.
ReferenceTables::ReferenceTables() {
    FIZTable.resize(1);
    FIZTable[0].Zone.assign(" ");
    PlaceTable.resize(1);
    PlaceTable[0].Name.assign(" ");
}

Workspace::Workspace() {
    // No location has been chosen before the user picks one.
    CurProject.FIZIndex = -1;
    SpeciesTable.resize(1);
    SpeciesTable[0].Name = "- None -";
    // Two prices, zone 0 and zone 1, for the single entry 0, keeping the 2 x (SpeciesCount + 1)
    // layout.
    SpeciesPrices.resize(2);
    SpeciesAlias.resize(1);
    SpeciesAlias[0].Code.assign("");
    resizePolygons(0);
}

void Workspace::resizePolygons(int n) {
    // Each array holds elements 0..n. For example, n = 2 gives 3 records per array and 9 PolyNTP
    // slots, and ntpSlot(2, 2) reaches index 8.
    const auto count = static_cast<std::size_t>(n + 1);
    PolyCount = static_cast<int16_t>(n);
    // assign discards every existing record and leaves value-initialised ones.
    Polygons.assign(count, PolygonRec{});
    PolyCruise.assign(count, CruiseRec{});
    PolyHarvCost.assign(count, HarvCostRec{});
    PolyCurve.assign(count, YieldCurveRec{});
    PolyValue.assign(count, PolyValueRec{});
    PolyNTP.assign(3 * count, PolyNTPRec{});
}

int Workspace::addPolygon() {
    // At kMaxPolygons (50) nothing is appended. The 0 returned cannot be a new index, because a
    // new index is PolyCount after the increment and so at least 1.
    if (PolyCount >= kMaxPolygons) return 0;
    ++PolyCount;
    Polygons.emplace_back();
    PolyCruise.emplace_back();
    PolyHarvCost.emplace_back();
    PolyCurve.emplace_back();
    PolyValue.emplace_back();
    // Three zeroed slots for the new polygon keep PolyNTP at 3 x (PolyCount + 1).
    PolyNTP.resize(PolyNTP.size() + 3);
    return PolyCount;
}

void UpdateLocationDefaults(Workspace& ws) {
    const LocationRec& l = ws.CurLocation;
    // A zeroed location's Planted of 0 gives Regeneration 1.
    ws.BlankPolyRec.Regeneration = static_cast<int16_t>(l.Planted + 1);
    ws.BlankPolyRec.InitialDensity = l.InitialDensity;
    ws.BlankPolyRec.ThinToDensity = l.ThinToDensity;
    ws.BlankPolyRec.Thin = l.Thin;
    // Rows 0..7 take the location's costs in this fixed order; reordering them would put costs on
    // other treatments.
    auto& c = ws.SilviInfo.TreatmentCost;
    c[0] = l.SurveyCost;
    c[1] = l.SitePrepCost;
    c[2] = l.PlantCost;
    c[3] = l.ManualBrushCost;
    c[4] = l.ChemicalBrushCost;
    c[5] = l.SpacingCost;
    c[6] = l.PruningCost;
    c[7] = l.FertilizeCost;
}

// Only these indexes are written, so the record must already be zeroed. Money raw units are
// ten-thousandths, so fromRaw(2500) is 0.25 and fromRaw(4000) is 0.4.
void applySilviDefaults(SilviRec& s) {
    s.TreatmentYear[3] = 4;
    s.TreatmentYear[4] = 4;
    s.TreatmentYear[5] = 20;
    s.TreatmentYear[6] = 20;
    s.TreatmentYear[7] = 60;
    s.InterestIndex = 30;
    s.PriceIncreaseIndex = 10;
    s.ValueGain[5] = Money::fromUnits(10);
    s.ValueGain[6] = Money::fromUnits(22);
    s.ValueGain[7] = Money::fromUnits(3);
    s.MAIGain[3] = Money::fromRaw(2500);
    s.MAIGain[4] = Money::fromRaw(2500);
    s.MAIGain[7] = Money::fromRaw(4000);
}

namespace {

void newProjectSteps(Workspace& ws, const std::function<void()>& loadSpecies) {
    ws.PriceAdjPercent = 100;
    ws.HarvestYears = 0;
    ws.PolyValueTotal = PolyValueRec{};
    ws.SilviInfo = SilviRec{};
    loadSpecies();
    // Treatment years, interest and price increase first; the value and
    // MAI gains come after the location defaults, as the two never overlap.
    applySilviDefaults(ws.SilviInfo);
    // A new project has no location until the user chooses one: nothing of
    // the previous project's zone, district or their defaults stays.
    ws.CurProject = ProjectInfoRec{};
    // The value -1 marks that no zone has been chosen, the same as the constructor sets.
    ws.CurProject.FIZIndex = -1;
    ws.CurLocation = LocationRec{};
    ws.CurProject.UserName.assign("");
    ws.CurProject.LocationDesc.assign("");
    ws.CurProject.MapX = 0;
    ws.CurProject.MapY = 0;
    ws.CurProject.FIZ.assign("");
    ws.CurProject.ProjectDate = oleNow();
    ws.BlankPolyRec.HarvestPercent = 100;
    ws.BlankPolyRec.VAF = 1.0f;
    ws.BlankPolyRec.ManagementType = managementKind(LandKind::NoTimber);
    // This runs after CurLocation is zeroed, so the template and the treatment costs take the
    // empty location's values.
    UpdateLocationDefaults(ws);
    ws.BlankPolyRec.StockingClass = 1;
    ws.BlankPolyRec.OAF1 = 15;
    ws.BlankPolyRec.OAF2 = 5;
    ws.BlankCruise.MAI = kMaiUnknown;
    ws.DefaultHarvCost.LogOption = 0;
    ws.DefaultHarvCost.RoadOption = 1;
    ws.DefaultHarvCost.ReforestOption = 0;
    ws.DefaultHarvCost.HaulDistance = 30.0;
    ws.DefaultHarvCost.ReforestPerHa = Money::fromUnits(800);
    ws.ProjectFileName.clear();
    ws.ProjectFileTitle.clear();
    // Leaves only polygon element 0 and its three NTP slots.
    ws.resizePolygons(0);
    ws.CO2Totals = {0.0, 0.0};
    // The polygon commands act on no polygon until one is chosen.
    ws.CurPolyIndex = 0;
}

}  // namespace

void NewProject(Workspace& ws, const std::string& speciesFile, MessageSink& sink) {
    newProjectSteps(ws, [&] { LoadSpeciesFile(speciesFile, ws, sink); });
}

void NewProjectFromTables(Workspace& ws) {
    newProjectSteps(ws, [&] {
        const SpeciesFileTables& f = ws.ref.speciesFile;
        // When species.dat was never loaded, the workspace's species tables stay as they were.
        if (!f.loaded) return;
        ws.SpeciesCount = f.SpeciesCount;
        ws.SpeciesTable = f.SpeciesTable;
        // Entry 0 of the price table keeps what it held.
        std::vector<SpeciesPriceRec> prices = f.SpeciesPrices;
        // Species 0's two zone prices are kept from the workspace over the file's copy. The copy
        // is skipped when either table holds fewer than two entries.
        if (ws.SpeciesPrices.size() >= 2 && prices.size() >= 2) {
            prices[0] = ws.SpeciesPrices[0];
            prices[1] = ws.SpeciesPrices[1];
        }
        ws.SpeciesPrices = prices;
        ws.SpeciesAlias = f.SpeciesAlias;
    });
}

}  // namespace bkf
