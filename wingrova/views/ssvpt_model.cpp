// The stand, stock and volume-per-tree table text.
#include "ssvpt_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "aktext.h"
#include "column_views_model.h"
#include "custom.h"
#include "standsim.h"
#include "units.h"

// Each flag is read from the engine globals Metric, Display_CT and Table_Precision; any nonzero
// value counts as on.
SsvptFlags SsvptFlags::FromEngine() {
    SsvptFlags f;
    f.metric = Metric != 0;
    f.display_ct = Display_CT != 0;
    f.precision = Table_Precision;
    return f;
}

namespace {

using appkit::cfmt;

// The settings one call of WriteSsvptTable passes to the heading and row writers; n, the count of
// tables shown (0 to 3), is filled in after the rest.
struct Ctx {
    const Document_Output_Tables& rec;
    bool stand, stock, vpt;
    int n;
    bool metric;
    int precision;       // decimals of the table's figures
    int ageDecimals;     // the key column's: the table's on an age table, else 1
    int heightDecimals;  // the key column's: the table's on a height table, else 1
    const char* delim;
    const char* eol;
    std::string rule;  // the dashed line across the table, with its line end
};

// Written before the rows when rows_below_db is set and as the last line when range_outside_db is,
// both only with headings.
const char* kOutside = "           User request is outside database limitations";

// Writes the title block, the line naming the tables, the key line and the units line with one
// header per diameter class. With no table bit set the title falls to the volume-per-tree one.
void WriteHeading(std::ostream& out, const Ctx& c, bool withTitle) {
    // The rule and the title.
    if (withTitle) out << c.rule;
    if (withTitle) {
        const char* title;
        if (c.stand && c.stock && c.vpt)
            title =
                "                                                               STAND, STOCK AND VOLUME PER TREE TABLE";
        else if (c.stand && c.stock)
            title = "                                                                       STAND AND STOCK TABLE";
        else if (c.stand && c.vpt)
            title = "                                                                  STAND AND VOLUME PER TREE TABLE";
        else if (c.stock && c.vpt)
            title = "                                                                     STOCK AND VOLUME PER TABLE";
        else if (c.stock)
            title = "                                                                            STOCK TABLE";
        else if (c.stand)
            title = "                                                                            STAND TABLE";
        else
            title = "                                                                       VOLUME PER TREE TABLE";
        out << title << c.eol << c.eol;
    }
    // The line naming the tables shown.
    const char* ha = c.metric ? "ha" : "a";
    const char* m3 = c.metric ? "m3" : "ft3";
    const char* cm = c.metric ? "cm" : "in";
    // The classes hold the merchantable volume at the 7.5 cm utilisation
    // limit (the row's first column, the 12.5 cm one, says its own).
    const std::string merch = cfmt("Merch Vol %.1f+", units::UtilisationLimitLabelShown(7.5, c.metric));
    const char* mv = merch.c_str();
    // Indented by the precision so it moves with the figure columns; the one-table form carries
    // "Top" here because no separate Top line is written.
    out << std::string(c.precision, ' ')
        << (c.n == 1 ? "       Top|                               " : "          |                            ");
    if (c.stand && c.stock && c.vpt)
        out << cfmt("Trees (#/%s), %s (%s/%s) & %s Per Tree (%s/Tree) by DBH Class (%s)", ha, mv, m3, ha, mv, m3, cm);
    else if (c.stand && c.stock)
        out << cfmt("               Trees (#/%s) & %s (%s/%s) by DBH Class (%s)", ha, mv, m3, ha, cm);
    else if (c.stand && c.vpt)
        out << cfmt("          Trees (#/%s) & %s Per Tree (%s/Tree) by DBH Class (%s)", ha, mv, m3, cm);
    else if (c.stock && c.vpt)
        out << cfmt("      %s (%s/%s) & %s Per Tree (%s/Tree) by DBH Class (%s)", mv, m3, ha, mv, m3, cm);
    else if (c.stock)
        out << cfmt("                 %s (%s/%s) by DBH Class (%s)", mv, m3, ha, cm);
    else if (c.stand)
        out << cfmt("                     Trees (#/%s) by DBH Class (%s)", ha, cm);
    else
        out << cfmt("           %s Per Tree (%s/Tree) by DBH Class (%s)", mv, m3, cm);
    out << c.eol;
    // The key line (age and height), with each table's column title when
    // more than one is shown.
    const std::string keyLine = std::string(c.ageDecimals, ' ') + "Age " + std::string(c.heightDecimals, ' ') +
                                "  Ht |";
    if (c.n == 1) {
        out << keyLine << c.rule;
    } else {
        out << std::string(c.precision, ' ') << "       Top|" << c.rule;
        out << keyLine;
        if (c.stand) out << " Trees |";
        if (c.stock) out << "  Vol  |";
        if (c.vpt) out << " Vol/T |";
        out << c.eol;
    }
    // The units line, with each table's utilisation level.
    out << std::string(c.ageDecimals, ' ') << "(yr)" << std::string(c.heightDecimals, ' ')
        << (c.metric ? "  (m)|" : " (ft)|");
    // L right-aligns the 12.5 cm label in 4 columns followed by "+ |", the utilisation heading of
    // the stock and per-tree columns.
    const std::string L = cfmt(" %4s+ |", cfmt("%.1f", units::UtilisationLimitLabelShown(12.5, c.metric)).c_str());
    if (c.n == 1) {
        // With one table the stand table's first column reads All; with several it reads 0.0+.
        out << (c.stand ? std::string("   All |") : L);
    } else {
        if (c.stand) out << "  0.0+ |";
        if (c.stock) out << L;
        if (c.vpt) out << L;
    }
    // The diameter classes.
    for (int d = 0; d <= 85; d += 5)
        out << cfmt(c.metric ? "   %2.0f |" : "  %4.1f|", units::TimesInImperial(d, units::kCmToIn, c.metric));
    out << cfmt(c.metric ? "   %2.0f+|" : " %4.1f+|", units::TimesInImperial(90, units::kCmToIn, c.metric)) << c.eol;
    out << "------------" << c.rule;
}

// Returns 0 for a missing table, an out-of-range row or a null row.
float Cell(const Document_Output_Tables& rec, int row, int col) {
    if (!rec.rows || row < 0 || row >= OUTPUT_ROWS || !rec.rows[row]) return 0.0f;
    return rec.rows[row][col];
}

// A null series or an out-of-range row reads 0.
float KeyOf(const float* series, int row) { return series && row >= 0 && row < OUTPUT_ROWS ? series[row] : 0.0f; }

// One diameter class of a row in the display units: its trees, its volume
// rounded to whole units as the stock table shows it, and the volume per
// tree worked from the unrounded volume (0 without trees).
struct ClassFigures {
    float trees, volume, perTree;
};
ClassFigures ClassOf(const Document_Output_Tables& rec, int row, int k, bool metric) {
    const float t = Cell(rec, row, 41 + k) * units::PerAreaFactorF(metric);
    const float exact = Cell(rec, row, 61 + k) * units::VolumePerAreaFactorF(metric);
    const float v = std::floor(exact + 0.5f);
    // The volume per tree from the class's volume as it is: rounding to
    // whole units belongs to the stock table's display only.
    return {t, v, std::fabs(t) <= 0.001f ? 0.0f : exact / t};
}

// Writes one row as up to three lines, one per table shown, after the age and height keys.
void WriteRow(std::ostream& out, const Ctx& c, int row) {
    const Document_Output_Tables& rec = c.rec;
    const float age = KeyOf(rec.row_age, row);
    // A negative age is written as blanks of the same width, ageDecimals + 4 plus the trailing
    // blank, so the columns stay aligned.
    if (age < 0.0f)
        out << std::string(c.ageDecimals + 5, ' ');
    else
        out << cfmt("%*.*f ", c.ageDecimals + 4, c.ageDecimals, static_cast<double>(age));
    out << c.delim;
    float ht = KeyOf(rec.row_height, row);
    ht = units::TimesInImperial(ht, units::kMToFtF, c.metric);
    out << cfmt("%*.*f", c.heightDecimals + 4, c.heightDecimals, static_cast<double>(ht)) << c.delim;

    const float treesF = units::PerAreaFactorF(c.metric);
    const float volF = units::VolumePerAreaFactorF(c.metric);
    const float vptF = units::VolumeFactorF(c.metric);
    const bool ok = row >= 0 && row < OUTPUT_ROWS;
    // Totals: A counts all stems, Vm and N are volume and stems at the 12.5 cm limit, and T is
    // their ratio, 0 when N is about 0; out-of-range rows give 0.
    const float A = (ok ? Calc_StemCount(&rec, row, 0.0f) : 0.0f) * treesF;
    const float Vm = ok ? Calc_Volume(&rec, row, 12.5f) : 0.0f;
    const float N = ok ? Calc_StemCount(&rec, row, 12.5f) : 0.0f;
    const float V = Vm * volF;
    const float T = std::fabs(N) <= 0.001f ? 0.0f : Vm / N * vptF;
    // Each line carries its total in its own column and 8 blanks for each other table's, so the
    // totals step across under the Trees, Vol and Vol/T headings.
    const std::string x = c.stand ? "        " : "", y = c.stock ? "        " : "", z = c.vpt ? "        " : "";
    std::string standT = cfmt("  %6.0f%s%s%s", static_cast<double>(A), y.c_str(), z.c_str(), c.delim);
    std::string stockT = cfmt("%s  %6.0f%s%s", x.c_str(), static_cast<double>(V), z.c_str(), c.delim);
    std::string vptT = cfmt("%s%s %7.3f%s", x.c_str(), y.c_str(), static_cast<double>(T), c.delim);
    for (int k = 0; k < 19; ++k) {
        const auto [t, v, w] = ClassOf(rec, row, k, c.metric);
        const std::string blank = cfmt("       %s", c.delim);
        // A class with 0.5 or more trees shows all three figures; with fewer trees but 0.5 or more
        // of volume it shows trees and volume with a blank per tree; otherwise all blank. Trees
        // 0.3 and volume 2 print 0, 2 and a blank.
        if (t >= 0.5f) {
            standT += cfmt(" %6.0f%s", static_cast<double>(t), c.delim);
            stockT += cfmt(" %6.0f%s", static_cast<double>(v), c.delim);
            vptT += cfmt(" %6.3f%s", static_cast<double>(w), c.delim);
        } else if (v < 0.5f) {
            standT += blank;
            stockT += blank;
            vptT += blank;
        } else {
            standT += cfmt(" %6.0f%s", static_cast<double>(t), c.delim);
            stockT += cfmt(" %6.0f%s", static_cast<double>(v), c.delim);
            vptT += blank;
        }
    }
    // Lines after the first start with precision + 10 blanks, the width of the age and height
    // fields when one key takes the precision's decimals, the other 1, and there is no delimiter.
    const std::string indent = std::string(c.precision + 10, ' ');
    bool written = false;
    if (c.stand) {
        out << standT << c.eol;
        written = true;
    }
    if (c.stock) {
        out << (written ? indent : "") << stockT << c.eol;
        written = true;
    }
    if (c.vpt) out << (written ? indent : "") << vptT << c.eol;
    // With several tables each row is followed by a blank line.
    if (c.n > 1) out << c.eol;
}

// A row the table leaves out: below 4 m when the stand is to be thinned.
bool Hidden(const Document_Output_Tables& rec, int row) {
    // A row with no height reads 0 and so is hidden too when the stand is thinned.
    return rec.input.ThinStand != 0 && KeyOf(rec.row_height, row) < 4.0f;
}
// The writer's test for a row, the same as Hidden.
bool Skipped(const Ctx& c, int row) { return Hidden(c.rec, row); }

// True when a class of a table shown prints a larger figure after the row
// before: trees and volume as whole units, volume per tree to 3 decimals
// (a blank cell reads 0).
bool ClassRises(const Document_Output_Tables& rec, int before, int after, int options, bool metric) {
    // Compares class by class as the table prints: trees of 10.4 before and 10.6 after read 10 and
    // 11, a rise; per-tree figures compare in thousandths, and a class with under 0.5 trees reads
    // 0 per tree.
    for (int k = 0; k < STAND_TABLE_CLASSES; ++k) {
        const ClassFigures was = ClassOf(rec, before, k, metric), is = ClassOf(rec, after, k, metric);
        auto shown = [](const ClassFigures& f) { return f.trees >= 0.5f || f.volume >= 0.5f; };
        auto trees = [&](const ClassFigures& f) { return shown(f) ? std::round(f.trees) : 0.0f; };
        auto perTree = [](const ClassFigures& f) { return f.trees >= 0.5f ? std::round(f.perTree * 1000.0f) : 0.0f; };
        if ((options & kSsvptStand) && trees(is) > trees(was)) return true;
        if ((options & kSsvptStock) && is.volume > was.volume) return true;
        if ((options & kSsvptVpt) && perTree(is) > perTree(was)) return true;
    }
    return false;
}

}  // namespace

// Checks each row marked "after CT" or "after PCT" against the row before, skipping pairs with a
// hidden row, and names the thinning kinds where a shown class rises; empty when none does.
std::string SsvptThinningNote(const Document_Output_Tables& rec, int options, const SsvptFlags& flags) {
    const int rows = std::clamp<int>(rec.num_rows, 0, OUTPUT_ROWS);
    bool pct = false, ct = false;
    for (int after = 1; after < rows; ++after) {
        const std::string mark = ThinningRowMark(rec, after);
        if (mark != "after CT" && mark != "after PCT") continue;
        if (Hidden(rec, after - 1) || Hidden(rec, after)) continue;
        if (ClassRises(rec, after - 1, after, options, flags.metric)) (mark == "after CT" ? ct : pct) = true;
    }
    if (!ct && !pct) return {};
    const char* which = ct && pct ? "thinnings" : ct ? "commercial thinning" : "pre-commercial thinning";
    return cfmt("Note: some classes rise at the %s: the thinned stand's table holds larger trees. See Help.", which);
}

void WriteSsvptTable(std::ostream& out, const Document_Output_Tables& rec, int options, const SsvptFlags& flags,
                     const char* delimiter, const char* lineEnd, bool withTitle) {
    // A negative precision counts as 0, a null delimiter as none and a null line end as CR LF.
    Ctx c{rec,
          (options & kSsvptStand) != 0,
          (options & kSsvptStock) != 0,
          (options & kSsvptVpt) != 0,
          0,
          flags.metric,
          flags.precision < 0 ? 0 : flags.precision,
          1,
          1,
          delimiter ? delimiter : "",
          lineEnd ? lineEnd : "\r\n",
          {}};
    c.n = int(c.stand) + int(c.stock) + int(c.vpt);
    const InRcd& in = rec.input;
    // On an age table (report_type 1) the age key takes the table's precision and height 1
    // decimal; on any other, the other way round.
    c.ageDecimals = in.report_type == 1 ? c.precision : 1;
    c.heightDecimals = in.report_type == 1 ? 1 : c.precision;
    // 8 dashes per table plus precision + 125: two tables at precision 2 give 143 dashes before
    // the line end.
    c.rule = std::string(static_cast<size_t>(c.n) * 8, '-') + std::string(c.precision + 125, '-') + c.eol;
    const bool headings = in.column_headings != 0;
    if (headings) {
        // The thinning note precedes the heading and, like it, is written only with headings.
        const std::string note = SsvptThinningNote(rec, options, flags);
        if (!note.empty()) out << note << c.eol << c.eol;
        WriteHeading(out, c, withTitle);
    }
    // The rows to write: one more for the note on the database's limits or
    // for the commercial thinning.
    int numRows = rec.num_rows < 0 ? 0 : rec.num_rows;
    if (numRows > OUTPUT_ROWS) numRows = OUTPUT_ROWS;
    const bool outside = headings && rec.range_outside_db;
    const bool ctShown = in.CTHt > 0.0f && flags.display_ct;
    const int toWrite = numRows + ((outside || ctShown) ? 1 : 0);
    if (headings && rec.rows_below_db) out << kOutside << c.eol;
    // The loop writes rows 0 to toWrite - 2 and stops after ct_row's row: with 10 rows, the
    // thinning shown and ct_row 6 it writes rows 0 to 6, then the harvest block writes row 6
    // again. Without the extra line, the last row waits for the final step.
    for (int j = 0; j < toWrite - 1; ++j) {
        if (!Skipped(c, j)) WriteRow(out, c, j);
        if (j == rec.ct_row) break;
    }
    // The last line: the note, the thinning's removal row, or the last row.
    if (toWrite > 0) {
        if (outside) out << kOutside << c.eol;
        // The thinning block writes either the overflow text or the removal row in place of a last
        // row.
        if (ctShown) {
            out << "------------" << c.rule << " Commercial Thinning Harvest" << c.eol;
            if (rec.ct_height_overflow) {
                // Sized by STANDSIM_CT_OVERFLOW_TEXT_SIZE for GetCTOverFlowError, whose returned
                // text is written.
                char buf[STANDSIM_CT_OVERFLOW_TEXT_SIZE];
                out << GetCTOverFlowError(buf, &rec) << c.eol;
            } else if (rec.ct_row >= 0 && rec.ct_row < OUTPUT_ROWS) {
                WriteRow(out, c, rec.ct_row);
            }
        } else if (!outside && !Skipped(c, toWrite - 1)) {
            WriteRow(out, c, toWrite - 1);
        }
    }
    // The closing rule comes only with headings.
    if (headings) out << "------------" << c.rule;
}

// --- the plot ---------------------------------------------------------------------

namespace {

// The tables shown, in stand, stock, vpt order.
std::vector<int> TablesShown(int options) {
    // Always stand, stock, vpt, whatever the order of the bits in options.
    std::vector<int> t;
    for (int bit : {kSsvptStand, kSsvptStock, kSsvptVpt})
        if (options & bit) t.push_back(bit);
    return t;
}

int RowCount(const Document_Output_Tables& rec) {
    // 0 rows when any of the three row arrays is null; otherwise num_rows clamped to
    // 0..OUTPUT_ROWS.
    if (!rec.rows || !rec.row_age || !rec.row_height) return 0;
    return rec.num_rows < 0 ? 0 : rec.num_rows > OUTPUT_ROWS ? OUTPUT_ROWS : rec.num_rows;
}

// The row key in the display unit.
float RowKey(const Document_Output_Tables& rec, int row, bool metric) {
    // The age of an age table as it is; otherwise the height, in feet outside metric. The row must
    // be below RowCount.
    if (rec.input.report_type == 1) return rec.row_age[row];
    return units::TimesInImperial(rec.row_height[row], units::kMToFtF, metric);
}

}  // namespace

// The list is one totals entry per table shown, then each table's rows in order; stand and stock
// over 3 rows give 8 entries: 0 and 1 the totals, 2 to 4 stand rows, 5 to 7 stock rows. Empty
// without rows.
std::vector<std::string> SsvptPlotChoices(const Document_Output_Tables& rec, int options, bool metric) {
    std::vector<std::string> list;
    const int n = RowCount(rec);
    if (n == 0) return list;
    const std::vector<int> tables = TablesShown(options);
    for (int t : tables)
        list.push_back(t == kSsvptStand   ? "Total Tree Count"
                       : t == kSsvptStock ? "Merchantable Volume"
                                          : "Merch Vol Per Tree");
    const bool byAge = rec.input.report_type == 1;
    const char* m3 = metric ? "m3" : "ft3";
    const char* area = metric ? "ha" : "a";
    for (int t : tables) {
        for (int r = 0; r < n; ++r) {
            const double key = RowKey(rec, r, metric);
            if (t == kSsvptStand)
                list.push_back(cfmt(byAge ? "# Stems at Age %5.1f" : "# Stems at Height %5.1f", key));
            else if (t == kSsvptStock)
                list.push_back(cfmt(byAge ? "%s/%s at Age %5.1f" : "%s/%s at Height %5.1f", m3, area, key));
            else
                list.push_back(cfmt(byAge ? "%s/Tree at Age %5.1f" : "%s/Tree at Height %5.1f", m3, key));
        }
    }
    return list;
}

// Reverses SsvptPlotChoices' layout: in that example choice 6 gives k 4, the stock table (4 / 3 =
// 1) and row 1 (4 % 3). A negative or too-large choice, or no rows, returns the pick untouched.
SsvptPlotPick SsvptPickChoice(int choice, int options, int numRows) {
    const std::vector<int> tables = TablesShown(options);
    const int n = static_cast<int>(tables.size());
    SsvptPlotPick pick;
    if (choice < 0 || numRows <= 0) return pick;
    if (choice < n) {
        pick.table = tables[choice];
        return pick;
    }
    const int k = choice - n;
    if (k >= n * numRows) return pick;
    pick.table = tables[k / numRows];
    pick.row = k % numRows;
    return pick;
}

// Builds a totals curve over the rows (style 0) or one row's curve over the diameter classes
// (style 2); a pick with table 0 gives an empty curve.
SsvptCurve SsvptPlotCurve(const Document_Output_Tables& rec, int options, int choice, bool metric) {
    SsvptCurve c;
    const int n = RowCount(rec);
    const SsvptPlotPick pick = SsvptPickChoice(choice, options, n);
    if (pick.table == 0) return c;
    const float treesF = units::PerAreaFactorF(metric);
    const float volF = units::VolumePerAreaFactorF(metric);
    const float vptF = units::VolumeFactorF(metric);
    const char* treesUnit = metric ? "trees/ha" : "trees/a";
    const char* volUnit = metric ? "m3/ha" : "ft3/a";
    const char* vptUnit = metric ? "m3/tree" : "ft3/tree";
    if (pick.row < 0) {
        // The totals over the rows.
        const bool byAge = rec.input.report_type == 1;
        c.xLabel = byAge ? "Age " : "Height";
        c.xUnits = byAge ? "yr" : metric ? "m" : "ft";
        c.yLabel = pick.table == kSsvptStand   ? "Total Tree Count"
                   : pick.table == kSsvptStock ? "Merchantable Volume"
                                               : "Merch Vol Per Tree";
        c.yUnits = pick.table == kSsvptStand ? treesUnit : pick.table == kSsvptStock ? volUnit : vptUnit;
        // Each x is the row key in display units and each y the row's figure times its factor.
        for (int r = 0; r < n; ++r) {
            const float* row = rec.rows[r];
            float y;
            if (pick.table == kSsvptStand) {
                y = row[COL_TREES] * treesF;
            } else if (pick.table == kSsvptStock) {
                // The table's first columns: the volume of 12.5 cm and over
                // and its volume per whole tree of 12.5 cm and over.
                y = StockVolume125(row) * volF;
            } else {
                y = StockVolumePerTree125(row) * vptF;
            }
            c.x.push_back(RowKey(rec, r, metric));
            c.y.push_back(y);
        }
        const float keyF = units::RowKeyFactorF(byAge, metric);
        c.xFrom = rec.input.range_from * keyF;
        // SsvptPickChoice sets a table only when there is a row, so x is not empty and xTo is the
        // last row's key; xFrom scales the input's range start the same way.
        c.xTo = c.x.back();
        // A step of 0 is read as 1 before scaling.
        c.xStep = (rec.input.range_step == 0.0f ? 1.0f : rec.input.range_step) * keyF;
        c.style = 0;
        return c;
    }
    // One row over the diameter classes.
    const float* row = rec.rows[pick.row];
    const float dF = units::DiameterFactorF(metric);
    c.xLabel = "Diameter Class";
    c.xUnits = metric ? "cm - 5" : "in - 2";
    c.yLabel = pick.table == kSsvptStand ? "Tree Count" : pick.table == kSsvptStock ? "Merch Vol" : "M Vol / Tree";
    c.yUnits = pick.table == kSsvptStand ? treesUnit : pick.table == kSsvptStock ? volUnit : vptUnit;
    for (int k = 0; k < STAND_TABLE_CLASSES; ++k) {
        const float trees = row[COL_STAND_TABLE + k];
        const float vol = row[COL_STOCK_TABLE + k];
        float y;
        if (pick.table == kSsvptStand)
            y = trees * treesF;
        else if (pick.table == kSsvptStock)
            y = vol * volF;
        else
            y = trees >= 0.01f ? vol / trees * vptF : 0.0f;
        // Class k sits at 5k cm times the diameter factor: class 3 at 15 in metric.
        c.x.push_back(5.0f * static_cast<float>(k) * dF);
        c.y.push_back(y);
    }
    // The axis runs from 0 to 90 cm in steps of 5 cm, converted the same way.
    c.xFrom = 0.0f;
    c.xTo = 90.0f * dF;
    c.xStep = 5.0f * dF;
    c.style = 2;
    return c;
}
