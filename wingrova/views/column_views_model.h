// What wingrova's column-formatted views write, free of windows: the
// custom table's list edits and crop-tree widths, the common header, the
// fixed lists of the yield, lumber, log and jobs tables, the other yield
// model's (MORV) and the timber supply (QTS) tables with their own
// catalogues, and the checks of the utilisation-levels dialog.
//
// Every writer relabels the process-wide catalogue rows it relabels before
// it writes (the last writer's labels stand). The caller binds the
// formatter's engine link first (the program does it at start-up; tests do
// it themselves). Nothing here runs a window or marks a document changed.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "column_catalogue.h"
#include "custom.h"
#include "document_tables.h"

// --- the custom table -------------------------------------------------------

// Natural stands: row 94 goes (or becomes 91 when 91 is not selected), the
// first 93 becomes 92; planted stands: the first 92 becomes 93. Edits the
// selection's (the record's) list.
void AdjustAgeColumns(ColumnSelection& sel, char regenType);
// Removes every selected row 86-90 (well-spaced by one species' height).
void DropSpeciesHeightColumns(ColumnSelection& sel);

// Widths and formats of the crop-tree rows 9, 20 and 62 for the largest
// crop-tree count of the record; false when the record has none.
struct CropLayout {
    int width = 0;
    std::string basalFormat;  // rows 9 and 62: L blanks, "%%5.0f", R blanks
    std::string dbhFormat;    // row 20: with "%%5.1f"
};
bool CropTreeLayout(const InRcd& in, CropLayout* out);
// Sets rows 9, 20 and 62 of the main catalogue from CropTreeLayout.
void ApplyCropTreeLayout(const InRcd& in);

// The log-grade warning of the engine (1: I graded as H, 2: H graded as I).
using LogWarningFn = std::function<short(const char* code, int siteIndex)>;
LogWarningFn& LogWarningSource();  // the engine's GetLogWarning by default

// The header of every custom-formatted table: the log-grade warnings (only
// when a selected column has source 82 or 83), with withTitle the dashes
// and the centred title ("CUSTOM TABLE" when null), then the formatter's
// header lines.
void WriteColumnHeader(std::ostream& os, ColumnSelection& sel, const char* lineEnd, bool withTitle, InRcd* record,
                       const char* title, bool headerFlag);

// The CUSTOM view's writer (list edits, catalogue labels, precision, crop
// widths, header, rows, dashes).
void WriteCustomTable(std::ostream& os, ColumnSelection& sel, Document_Output_Tables* rec, const char* delimiter,
                      const char* lineEnd, bool withTitle);
// The writer of the fixed views: precision, header with the title, rows,
// dashes. With markThinnings (the yield table), a laid-out table (no
// delimiter) names the rows of a thinning after the row's last column
// (ThinningRowMark); delimited text stays as the columns are.
void WriteFixedTable(std::ostream& os, ColumnSelection& sel, Document_Output_Tables* rec, const char* delimiter,
                     const char* lineEnd, bool withTitle, const char* title, bool markThinnings = false);
// What a row of a thinned stand shows: "before PCT" / "after PCT",
// "before CT" / "after CT" for the two rows of a thinning (one height, the
// stand before and after it), "removed by CT" for the removal row after
// the rows; empty for any other row.
std::string ThinningRowMark(const Document_Output_Tables& rec, int row);

// The note of a table that shows a volume or increment rising at a
// thinning (the database's table after a thinning is a thinned stand's,
// with larger trees than the unthinned stand before it): one line naming
// the volume and MAI columns shown that rise from the row before to the
// row after it as printed ("Note: Vol. Merch 17.5+ and MAI Merch 17.5+ rise
// at the commercial thinning: ..."), and the thinning, or the thinnings;
// empty when none does. The custom and fixed writers put it above the title, with the
// log-grade warnings, when the table has headings.
std::string ThinningRiseNote(ColumnSelection& sel, Document_Output_Tables& rec);
// The note of a table whose commercial-thinning removal row, where it is
// shown, prints a volume by utilisation level other than the row before the
// thinning less the row after it as printed (a level the stand after holds
// more of excepted: the rise note says that one). The engine keeps the
// removal whole in the units shown and each level within the level below it,
// so a table with decimals (MORV) or a level whose loss the rounding puts a
// unit above the level below it says why, naming the columns; empty when
// every level agrees. Written with the rise note, and above MORV's heading.
std::string ThinningRemovalNote(ColumnSelection& sel, Document_Output_Tables& rec);

// True when the selection holds a row in [first, last].
bool SelectionHolds(ColumnSelection& sel, int first, int last);

// --- yield, lumber, log and jobs --------------------------------------------

constexpr int kYieldListSize = 28;
extern const short kYieldRows[kYieldListSize];
extern const short kLumberRows[9];
extern const short kLogRows[9];
extern const short kJobsRows[6];

// The yield table's list for the record's levels (at most 28 rows);
// relabels rows 61 and 43 from `util` when they stay. Answers the count.
int BuildYieldList(const InRcd& in, short* list);
void LabelYieldUserColumns(float limitCm);

// --- the utilisation-levels dialog (Merchantability Limits) ------------------

struct UtilLevelsInput {
    bool level[8] = {};       // boxes 2453-2460 (the eighth, close utilisation, hidden) ...
    bool user = false;        // ... and 2041
    std::string limitText;    // edit 2060
    bool limitEdited = true;  // the user edited it; else the stored limit is kept
    float storedCm = 0.0f;    // the limit stored (cm)
    bool metric = true;
    int least = 0, most = 9;
};
struct UtilLevelsResult {
    bool ok = false;
    std::string message;  // the refusal (caption "GROVA Error")
    char levels[8] = {};  // 'Y' / 'N'
    int16_t userFlag = 0;
    float limitCm = 0.0f;  // set when userFlag
};
// Counts the nine boxes against least and most, then checks the user
// limit; nothing is to be stored unless ok.
UtilLevelsResult CheckUtilLevels(const UtilLevelsInput& in);
// Caption of level box i (0-6) in the current units.
std::string UtilLevelCaption(int i, bool metric);

// --- the other yield model's table (MORV) ------------------------------------

constexpr int kMorvRows = 30;  // 29 rows and "<end>"
extern column morv_columns[kMorvRows];
extern column_groups morv_column_groups[kColumnGroupCount];
extern column_set morv_column_sets[2];
void ResetMorvCatalogue();

// The list (age, top height, then the triples of the first two chosen
// levels) and their level indexes; fewer than two levels give fewer
// triples. Relabels the user level when it is on. Answers the count.
int BuildMorvList(const InRcd& in, short list[8], int level[2]);
void LabelMorvUserColumns(float limitCm);
// The utilisation limit of a level (cm): 0, 7.5, 12.5 ... 32.5, 7.5, util.
float MorvLevelLimit(int level, float util);

using FindMaxMaiFn =
    std::function<int(int column, float* mai, float* age, float* volume, const Document_Output_Tables* rec)>;
FindMaxMaiFn& MaxMaiSource();  // the engine's FindMaxMai by default
void WriteMorvTable(std::ostream& os, ColumnSelection& sel, Document_Output_Tables* rec, const char* delimiter,
                    const char* lineEnd, bool withTitle, const int level[2], int levels);

// --- the timber supply table (QTS) ------------------------------------------

constexpr int kQtsRows = 12;  // 11 rows and "<end>"
extern column qts_columns[kQtsRows];
extern column_groups qts_column_groups[kColumnGroupCount];
extern column_set qts_column_sets[2];
void ResetQtsCatalogue();

// The volume row: 1 + the first 'Y' level, row 9 (relabelled) with the user
// level on; row 1 (0.0+) when nothing is chosen.
int QtsVolumeRow(const InRcd& in);

// Writes the table of a private copy: copies `input` over the copy, runs it
// with `run` over 0-350 by 10 by age (the thinning display flags forced to
// 0, so that no thinning rows fall between the steps), and once more from
// the stand age whose shown age (column 0: planting stock and regeneration
// delay counted) lies on the 10-year steps when the first run's does not;
// writes, and puts the copy's range, type and the flags back.
using QuickRunFn = std::function<void(Document_Output_Tables* copy)>;
void WriteQtsTable(std::ostream& os, ColumnSelection& sel, Document_Output_Tables* copy, const InRcd& input,
                   const char* delimiter, const char* lineEnd, bool withTitle, const QuickRunFn& run);

// --- plotting the MORV and timber supply tables ------------------------------

struct PlotCurveData;
// Where a plotted table's x axis runs.
struct TablePlotRange {
    float from = 0, to = 0, step = 10;
};
// The variables offered: the view's columns from `first` on (the columns
// before it are the x axis: age, and for MORV the top height), by name.
std::vector<std::string> TablePlotItems(ColumnSelection& sel, const InRcd& in, int first);
// MORV: item `item` (of TablePlotItems with first 2) over every row of the
// record, x = the table's own total age (its first column), y the value as
// the table shows it; rows without a value are left out. Labels, units and
// the count are set; the title is the caller's. False: nothing to plot.
// The x axis of both runs over whole steps of the table's own step (or 2,
// 5, 10 ... times it, so that at most 15 ticks share it).
bool MorvPlotData(ColumnSelection& sel, Document_Output_Tables* rec, int item, PlotCurveData& data,
                  TablePlotRange* range);
// Timber supply: item `item` (first 1) at the ages 0 to 350 by 10 (36
// points), the values of the table's lines as written from the private copy
// (zeros before its first row, its last row repeated past its end); an age
// between two lines takes the straight line through them.
bool QtsPlotData(ColumnSelection& sel, Document_Output_Tables* copy, int item, PlotCurveData& data,
                 TablePlotRange* range);
