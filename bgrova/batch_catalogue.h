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
