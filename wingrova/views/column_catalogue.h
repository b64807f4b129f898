// wingrova's main output column catalogue: the columns the CUSTOM view,
// the yield, lumber, log and jobs tables and the economics view choose
// from, their groups and the chooser's column sets, and the functions that
// relabel rows before a custom table is built, written or edited. The
// columns bgrova shows too come from the table of shared columns
// (shared_columns.h), the rest from this catalogue's own builders.
//
// The tables are process-wide and mutable: the views rewrite names, header
// lines, widths and formats of some rows before they write, and the last
// writer's labels stand until the next write.  The formatter
// (ColumnSelection, custom.h) reads them in place.
#pragma once

#include "custom.h"

// The rows of the catalogue. The chooser offers the rows before End, row
// End is "<end>", and the rows behind it are chosen by the fixed views
// alone (the table registers all its rows with the formatter at start-up).
// A stand file's custom column list stores these row numbers, so a row
// never moves: a new column takes a new row behind End (docs/table-formatter.md).
namespace MainRow {
enum : int {
    Age = 0,
    BasalArea0 = 1,  // 1..7: basal area above 0, 7.5, 12.5 .. 32.5 cm
    BasalAreaUser = 8,
    BasalAreaCrop = 9,
    CrownCover = 10,
    CrownLength = 11,
    Dbhg0 = 12,  // 12..18: DBHg above the limits
    DbhgUser = 19,
    DbhgCrop = 20,
    TopHeight = 21,
    LogGradeH = 22,  // 22..27: log grades H, I, J, U, X, Y
    LogAll = 28,
    Lumber2x4 = 29,  // 29..32: 2 x 4, 2 x 6, 2 x 8, 2 x 10
    LumberAll = 33,
    LumberRecovery = 34,
    LumberChips = 35,
    MaiTotal0 = 36,
    MaiTotal75 = 37,
    MaiMerch125 = 38,  // 38..42: MAI merchantable 12.5 .. 32.5
    MaiUser = 43,
    Trees0 = 44,  // 44..50: trees above the limits
    TreesUser = 51,
    GrossVolume0 = 52,
    TotalVolume0 = 53,
    TotalVolume75 = 54,
    MerchVolume75 = 55,
    MerchVolume125 = 56,  // 56..60: merchantable volume 12.5 .. 32.5
    VolumeUser = 61,
    VolumeCrop = 62,
    HarvestRevenue = 63,
    TreeToTruckCost = 64,
    HaulCost = 65,
    MillingCost = 66,
    AverageRevenue = 67,
    ConversionCost = 68,
    NetPresentValue = 69,
    SiteValue = 70,
    SiteValueVariant1 = 71,  // 71..80: site value variants 1..10
    WellSpacedAll = 81,      // 81..85: well-spaced trees at five spacings
    WellSpacedTall = 86,     // 86..90: the same above the well-spaced height
    AgeDisturbance = 91,
    AgeGermination = 92,
    AgeTotal = 93,
    AgePlanting = 94,
    AgeBreastHeight = 95,
    VolumePerTree = 96,
    OafImpact = 97,
    MeanHeight = 98,
    PredominantHeight = 99,
    MaiMerch75 = 100,
    MerchPlusCt = 101,
    JobsSilviculture = 102,
    JobsHarvest = 103,
    JobsTotal = 104,
    VrafImpact = 105,
    End = 106,  // "<end>"
    VolumeCrop250 = 107,
    DbhgCrop250 = 108,
    EconomicsVolume = 109,  // the economics table's merchantable volume with the thinning's
    Count = 110,
};
}  // namespace MainRow

constexpr int kMainChooserRows = MainRow::End;
constexpr int kMainEndRow = MainRow::End;
constexpr int kMainColumnRows = MainRow::Count;
constexpr int kMainColumnSets = 5;  // "All", "Stand", "Product", "Econ. Analysis", end

extern column main_columns[kMainColumnRows];
extern column_groups main_column_groups[kColumnGroupCount];
extern column_set main_column_sets[kMainColumnSets];

// Well-spaced tree heights by species: 39 slots, 18 used.
struct WellSpacedHeight {
    char code[10];
    float height;  // m
};
constexpr int kWellSpacedSlots = 39;
extern WellSpacedHeight WellSpacedHeightTable[kWellSpacedSlots];

// Puts every table back to its initial contents (start-up state).
void ResetMainColumnCatalogue();

// Relabels the user-limit rows (BasalAreaUser, DbhgUser, MaiUser,
// TreesUser, VolumeUser) for a limit in cm; with
// flag clear, their plain names and a limit of 0 in the header lines.
void LabelUserColumns(float limit, bool flag);

// Index of the slot matching the species code (case-insensitive, whole
// code; the code is shortened one character at a time down to two
// characters until a slot matches), or -1.
int LookupWellSpacedHeight(const char* code);

// The height a well-spaced tree of the stand must pass: the first
// species' slot height, 2.0 m when none matches.  Bound into the
// formatter's engine link by the program.
float WellSpacedHeightOf(const InRcd* record);
float WellSpacedHeightOfTables(Document_Output_Tables* record);

// Before a custom table is built, written or edited: user-limit labels,
// crop row names, well-spaced height labels for one species, set lists.
void PrepareColumnCatalogue(const InRcd* record);
