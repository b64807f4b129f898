// The stand, stock and volume-per-tree table of wingrova (view kind 12),
// free of Qt: the text the view shows, prints and exports.
//
// The caller has run the model on the record (num_rows >= 0) and passes
// the display flags of the engine (SsvptFlags::FromEngine() takes them
// from Metric, Display_CT and Table_Precision). The writer reads the record
// only; it never changes it and never runs the model. Rows beyond the
// record's tables are not read.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "document_tables.h"

// Bits of ssvpt_option.
enum : int { kSsvptStand = 1, kSsvptStock = 2, kSsvptVpt = 4 };

struct SsvptFlags {
    bool metric = true;
    bool display_ct = true;
    int precision = 1;  // Table_Precision
    static SsvptFlags FromEngine();
};

// Writes the table for the options (bits above). delimiter: null or "" for
// none; lineEnd: null for CR LF.
//
// A class with fewer than half a tree but half a cubic metre (or foot) or
// more of volume shows its tree count (0) in the stand text, its volume in
// the stock text and blanks in the volume-per-tree text.
void WriteSsvptTable(std::ostream& out, const Document_Output_Tables& rec, int options, const SsvptFlags& flags,
                     const char* delimiter, const char* lineEnd, bool withTitle);

// The note above the table (when it has headings, before the title): the
// database's table after a thinning is a thinned stand's, with larger trees
// than the unthinned stand before it, so a class may hold more after the
// thinning than before it, and the removal row's small classes then take
// more trees than they lost. One line naming the thinning, or the
// thinnings, where a class of a table shown prints a larger figure in the
// row after it than in the row before; empty when none does.
std::string SsvptThinningNote(const Document_Output_Tables& rec, int options, const SsvptFlags& flags);

// The dialog's check: at least one of the three bits.
inline bool SsvptOptionsValid(int options) { return (options & 7) != 0; }
inline constexpr const char* kSsvptNoneText = "At least one view must be checked";

// --- the plot (command 208) ------------------------------------------------------

// The variables offered: one total per table shown (stand, stock, vpt
// order), then, per table shown, one per row (by the row's age, or top
// height in the display unit). Empty when the record has no rows.
std::vector<std::string> SsvptPlotChoices(const Document_Output_Tables& rec, int options, bool metric);

// What choice c picks: a table (kSsvptStand, kSsvptStock or kSsvptVpt) and
// its total curve (row -1) or one row; table 0 for a choice out of range.
struct SsvptPlotPick {
    int table = 0;
    int row = -1;
};
SsvptPlotPick SsvptPickChoice(int choice, int options, int numRows);

// The curve of a choice in the display units: the totals over the rows
// (x the row key, line style 0), or one row over the 19 diameter classes
// (bar style 2). No points when the choice is out of range or the record
// has no rows.
struct SsvptCurve {
    std::vector<float> x, y;
    std::string xLabel, xUnits, yLabel, yUnits;
    float xFrom = 0.0f, xTo = 0.0f, xStep = 1.0f;
    int style = 0;
};
SsvptCurve SsvptPlotCurve(const Document_Output_Tables& rec, int options, int choice, bool metric);
