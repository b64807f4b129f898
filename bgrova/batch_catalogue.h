// bgrova's output column catalogue: every value the batch program can
// write in a table column, chosen by its index (the settings' column ids
// and the format file's OUTPUT_ keywords are such indexes).  Indexes are
// file data: entries are never reordered. The columns wingrova shows too
// come from the table of shared columns (shared_columns.h), the rest from
// this catalogue's own builders.
//
// The catalogue is mutable per process: the output writer rewrites the
// third metric heading of entry 51 with the record's utilisation limit.
#pragma once

#include "custom.h"

// The entries the batch program's own builders fill, by name (the shared
// columns' entries are rows of the shared table). A name with a range
// starts a run of entries, one per species, application or class.
namespace BatchEntry {
enum : int {
    Age = 0,
    AllTrees = 19,
    PrimeMerchVolume = 21,
    PrimeDbhg = 22,
    TotalAge = 24,
    TableId = 25,
    SpeciesCode = 26,         // 26..30: species 1 to 5
    SpeciesComposition = 31,  // 31..35
    SiteIndex = 36,           // 36..40
    InitialDensity = 41,
    PctDensity = 42,
    CtHeight = 43,
    CtDensity = 44,
    UserMerch = 45,
    Oaf1 = 46,
    Oaf2 = 47,
    InputTableId = 48,  // the table ID as the input gave it
    RecordNumber = 49,
    Area = 50,
    RegenType = 59,
    RegenDelay = 60,
    FertApplication = 61,  // 61..65: applications 1 to 5
    DwbAt100 = 66,
    BecZone = 67,
    SiteCurve = 68,            // 68..72: species 1 to 5
    BaseTopHeight50 = 73,      // 73..77
    ActualTopHeight50 = 78,    // 78..82
    PlantingStockHeight = 83,  // 83..87
    GeneticWorth = 88,         // 88..92
    GeneticVolumeGain = 93,    // 93..97
    FertResponse = 98,         // 98..122: 5 per species, one per application
    StandAllTrees = 137,
    StandDbhClass = 138,  // 138..156: classes 0, 5 .. 90+ cm
    StockMerchVolume = 157,
    StockDbhClass = 158,  // 158..176
    MerchVolumePerTree = 177,
    VolumePerTreeDbhClass = 178,  // 178..196
    MortalityMeanHeight = 197,
    MortalityVolume = 198,
    MortalityBasalArea = 199,
    MortalityDbhg = 200,
    MortalityDeadTrees = 201,
    PeriodicMortalityClass = 202,  // 202..208: classes 5, 15 .. 65+ cm
    SnagAll = 209,
    SnagClass = 210,  // 210..216
    CwdRecruitedTrees = 217,
    CwdRecruitedTreesClass = 218,  // 218..224
    CwdRecruitedVolume = 225,
    CwdRecruitedVolumeClass = 226,  // 226..232
    CwdCumulativeVolume = 233,
    CwdCumulativeClass = 234,  // 234..240
};
}  // namespace BatchEntry

constexpr int kBatchColumnCount = 241;  // entries 0-240
constexpr int kBatchEndEntry = 241;     // "<end>"
constexpr int kBatchCatalogueRows = 242;
constexpr int kBatchColumnSetCount = 20;    // lists built at start-up
constexpr int kBatchUserVolumeColumn = 51;  // "Util. (DBH) Limit"

extern batch_column batch_columns[kBatchCatalogueRows];
// Group lines by category (0-21).
extern column_groups batch_column_groups[kColumnGroupCount];
// The chooser's lists, the first named "Standard BatchGROVA"; an entry
// with an empty name ends the table.
extern column_set batch_column_sets[kBatchColumnSetCount + 1];

// Puts the catalogue, its groups and its sets back to their initial
// contents.
void ResetBatchColumnCatalogue();

// Builds the 20 lists of catalogue indexes (each ended by -1) by walking
// the catalogue up to the entry named "<end>": entries 0 and 1 go into
// every list; 24, 25-50, 59-122, 158-160 and 178-180 are left out; 18 and
// 51 also go into list 0; 123-129 list 2, 130-136 list 3, 137-156 list 4,
// 157-176 list 5, 177-196 list 6, 197-208 list 7, 209-216 list 8,
// 217-224 list 9, 225-232 list 10, 233-240 list 11; every entry not left
// out also into list 1.
void BuildBatchColumnSets(const batch_column* catalogue, column_set* sets);
