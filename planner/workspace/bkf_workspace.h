// The planner's workspace: the open project, the reference tables loaded
// from the program's data files, the working copies of the current polygon
// and the templates of a new polygon. One Workspace object is owned by the
// application and passed by reference; tests build their own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bkf_records.h"

namespace bkf {

constexpr int kMaxPolygons = 50;
constexpr int kRegions = 3;
constexpr int kDistricts = 12;
constexpr const char* kProgramTitle = "Brackenfold Planner";

// The tables of species.dat as the last load left them. The project's own
// species tables start as a copy and are replaced by a project file's copy;
// the aliases always refer to this table's order.
struct SpeciesFileTables {
    bool loaded = false;
    int16_t SpeciesCount = 0;
    std::vector<SpeciesRec> SpeciesTable;        // 0..SpeciesCount
    std::vector<SpeciesPriceRec> SpeciesPrices;  // 2 per species, zone 0 then 1
    std::vector<SpeciesAliasRec> SpeciesAlias;   // 0..SpeciesAliasCount
};

// Reference tables from the program's data files (species.dat aside).
struct ReferenceTables {
    std::array<std::array<LocationRec, kDistricts>, kRegions> LocationTable{};
    std::array<FixedText<50>, kRegions> RegionNames{};
    std::vector<DistConvertRec> DistConvert;                // rows 1..n stored from index 0
    std::vector<FIZRec> FIZTable;                           // 0..FIZCount; entry 0 zone " "
    std::vector<PlaceRec> PlaceTable;                       // 0..PlaceCount; entry 0 name " "
    std::array<std::array<Money, 2>, 3> LogCosts{};         // EASY, MOD, DIFF by zone
    std::array<std::array<Money, 2>, 2> SilvSystemCosts{};  // CLEAR, PARTIAL
    std::array<std::array<Money, 2>, 4> RoadCosts{};        // NONE, EASY, MOD, DIFF
    std::array<std::array<Money, 2>, 2> HaulRates{};        // BASE, KM
    SpeciesFileTables speciesFile;
    // The product catalogue as the program's defaults hold it: ntp.dat as
    // read at start-up, or as last saved as program defaults. The
    // workspace's catalogue differs from it while it holds edits not saved.
    std::vector<NTPProductRec> NTPDefaults;

    ReferenceTables();
    int FIZCount() const { return static_cast<int>(FIZTable.size()) - 1; }
    int PlaceCount() const { return static_cast<int>(PlaceTable.size()) - 1; }
};

struct Workspace {
    Workspace();

    // Project data.
    int16_t PolyCount = 0;
    int16_t CurPolyIndex = 0;
    std::vector<PolygonRec> Polygons;       // 0..PolyCount
    std::vector<CruiseRec> PolyCruise;      // 0..PolyCount
    std::vector<HarvCostRec> PolyHarvCost;  // 0..PolyCount
    std::vector<YieldCurveRec> PolyCurve;   // 0..PolyCount
    std::vector<PolyNTPRec> PolyNTP;        // 3 x (PolyCount + 1)
    std::vector<PolyValueRec> PolyValue;    // 0..PolyCount, never saved
    ProjectInfoRec CurProject;
    LocationRec CurLocation;
    int16_t SpeciesCount = 0;
    std::vector<SpeciesRec> SpeciesTable;        // 0..SpeciesCount
    std::vector<SpeciesPriceRec> SpeciesPrices;  // 2 x (SpeciesCount + 1)
    // The alias table in effect: species.dat's aliases, renumbered to the
    // project's species table when a project brings its own.
    std::vector<SpeciesAliasRec> SpeciesAlias;  // 0..SpeciesAliasCount
    SilviRec SilviInfo;
    std::array<PolyValueRec, 2> SilviValues{};
    PolyValueRec PolyValueTotal;
    std::array<double, 2> CO2Totals{};
    int16_t HarvestYears = 0;
    int16_t PriceAdjPercent = 100;
    std::vector<NTPProductRec> NTPCatalogue;  // entries 1..NTPCount stored from index 0
    // Memory only: the catalogue the project file held when it was opened,
    // kept for the slots whose product it names is not the program's
    // (PolyNTPRec::ProductForeign): a save writes the project's entry of
    // such a product at its number, so that the slot names it again.
    std::vector<NTPProductRec> NTPProjectCopy;
    FileHeaderRec FileHeader;
    std::string ProjectFileName;
    std::string ProjectFileTitle;

    // Working copies of the current polygon and templates of a new one.
    PolygonRec CurPolyRec;
    CruiseRec CurCruise;
    HarvCostRec CurHarvCost;
    YieldCurveRec CurCurve;
    std::array<PolyNTPRec, 3> CurPolyNTP{};
    PolygonRec BlankPolyRec;
    CruiseRec BlankCruise;
    YieldCurveRec BlankCurve;
    HarvCostRec DefaultHarvCost;

    // Reference tables.
    ReferenceTables ref;

    int16_t NTPCount() const { return static_cast<int16_t>(NTPCatalogue.size()); }
    int SpeciesAliasCount() const { return static_cast<int>(SpeciesAlias.size()) - 1; }
    // Element i of PolyNTP for polygon p, slot s.
    PolyNTPRec& ntpSlot(int p, int s) { return PolyNTP[static_cast<std::size_t>(3 * p + s)]; }
    const PolyNTPRec& ntpSlot(int p, int s) const { return PolyNTP[static_cast<std::size_t>(3 * p + s)]; }

    // Re-creates every per-polygon array with elements 0..n, all zero.
    void resizePolygons(int n);
    // Appends polygon PolyCount + 1 (zero records) and returns its index;
    // 0 when the project is full.
    int addPolygon();
};

// The program's version as major + minor / 10 + revision / 1000.
constexpr double kProgramVersion = 2.0;

// Copies the defaults of CurLocation into the new-polygon template and into
// the silviculture case's treatment costs (rows 0..7).
void UpdateLocationDefaults(Workspace& ws);

// The silviculture defaults of a new project on a zeroed SilviRec (treatment
// years, interest and price-increase indexes, value and MAI gains). The
// location's treatment costs are added by UpdateLocationDefaults.
void applySilviDefaults(SilviRec& s);

// Resets the workspace to an empty project. speciesFile is the path of
// species.dat; the species tables are rebuilt from it (see
// LoadSpeciesFile). The window's own refresh (map, labels, grid) is the
// caller's. CurPolyIndex is reset to 0.
class MessageSink;
void NewProject(Workspace& ws, const std::string& speciesFile, MessageSink& sink);
// The same, with species tables taken from the last load of species.dat
// (no file access).
void NewProjectFromTables(Workspace& ws);

}  // namespace bkf
