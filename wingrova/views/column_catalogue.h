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

// Rows 0-105 are offered by the chooser, row 106 is "<end>", rows 107-109
// lie behind it and are selected by number by the fixed views (the table
// registers its 110 rows with the formatter at start-up).
constexpr int kMainChooserRows = 106;
constexpr int kMainEndRow = 106;
constexpr int kMainColumnRows = 110;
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

// Relabels the user-limit rows (8, 19, 43, 51, 61) for a limit in cm; with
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
