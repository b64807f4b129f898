/*
 * Writes the text of the column tables (custom, yield and other fixed lists, MORV and timber
 * supply), builds their column lists and fills the MORV and timber supply catalogues, and gives
 * the points of their plots. Each writer takes a ColumnSelection and a record. It relabels or
 * reshapes columns from the record's input, writes notes and the header when column headings are
 * on, and then writes the rows through ViewOutputTable. The catalogues main_columns, morv_columns
 * and qts_columns are global arrays edited in place from the user's limit, so relabelling must
 * come before the header and rows that read it. The timber supply writer reruns the simulation on
 * a private copy under temporary settings and puts them back on exit.
 */
#include "column_views_model.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "aktext.h"
#include "column_entry.h"
#include "standsim.h"
#include "plot_curve_data.h"
#include "units.h"

using appkit::cfmt;

namespace {

// A null line end falls back to CRLF and a null delimiter to the empty string, so callers may pass
// null for either.
const char* End(const char* lineEnd) { return lineEnd ? lineEnd : "\r\n"; }
const char* Delim(const char* delimiter) { return delimiter ? delimiter : ""; }

// A null count pointer counts as zero, and a stored count is clamped to 0..kMaxSelectedColumns, so
// a damaged count cannot send the loops past the list.
int Count(const ColumnSelection& sel) { return sel.count ? std::clamp<int>(*sel.count, 0, kMaxSelectedColumns) : 0; }

// Gives the first position of `row` in the list, or -1 when it is absent.
int Find(const ColumnSelection& sel, int row) {
    for (int i = 0; i < Count(sel); ++i)
        if (sel.list[i] == row) return i;
    return -1;
}

// Centres a title over the table (no blanks when it is as wide or wider).
void WriteTitle(std::ostream& os, ColumnSelection& sel, const std::string& title, const char* eol) {
    // Dashes, then the title, then a blank line. For example, a table 40 wide with a 20-character
    // title gets a pad of 10.
    sel.PrintDashes(os, eol);
    const int pad = (sel.GetWidth() - static_cast<int>(title.size())) / 2;
    if (pad > 0) os << std::string(pad, ' ');
    os << title << eol << eol;
}

}  // namespace

namespace {
// The note above a table that shows a volume rise at a thinning, with a
// blank line after it as after the log-grade warnings.
void WriteThinningRiseNote(std::ostream& os, ColumnSelection& sel, Document_Output_Tables& rec, const char* eol) {
    // Each note is written only when its text is non-empty, so a table with no thinning effects
    // gets no extra lines.
    const std::string note = ThinningRiseNote(sel, rec);
    if (!note.empty()) os << note << eol << eol;
    const std::string removal = ThinningRemovalNote(sel, rec);
    if (!removal.empty()) os << removal << eol << eol;
}
}  // namespace

// --- the custom table ----------------------------------------------------------

void AdjustAgeColumns(ColumnSelection& sel, char regenType) {
    // Under natural regeneration ('N') there is no planting age, so that column becomes the
    // disturbance age and the total age becomes the germination age. 'P' turns germination back
    // into total age. Other types leave the list as it is.
    if (regenType == 'N') {
        const int planting = Find(sel, MainRow::AgePlanting);
        if (planting >= 0) {
            // When the disturbance age is already listed, the planting column is removed rather
            // than renamed, so the disturbance age never appears twice.
            if (Find(sel, MainRow::AgeDisturbance) >= 0)
                sel.RemoveColumn(static_cast<short>(planting));
            else
                sel.list[planting] = MainRow::AgeDisturbance;
        }
        const int total = Find(sel, MainRow::AgeTotal);
        if (total >= 0) sel.list[total] = MainRow::AgeGermination;
    } else if (regenType == 'P') {
        const int germination = Find(sel, MainRow::AgeGermination);
        if (germination >= 0) sel.list[germination] = MainRow::AgeTotal;
    }
}

void DropSpeciesHeightColumns(ColumnSelection& sel) {
    // Walks from the last entry down, so the positions still to visit all lie before any entry
    // removed. It drops the five rows WellSpacedTall..WellSpacedTall+4.
    for (int i = Count(sel) - 1; i >= 0; --i)
        if (sel.list[i] >= MainRow::WellSpacedTall && sel.list[i] <= MainRow::WellSpacedTall + 4)
            sel.RemoveColumn(static_cast<short>(i));
}

// The column width is the digit count of the largest finite crop-tree count plus 8, and a
// five-character number is centred in it. For example, a largest count of 250 gives 3 digits and w
// = 11, so left = 3 and right = 3. A count of 1000 gives w = 12, left = 4 and right = 3. Returns
// false and leaves `out` untouched when there are no crop trees.
bool CropTreeLayout(const InRcd& in, CropLayout* out) {
    // A damaged project can hold any count or value: at most five trees, and
    // counts of at most seven digits.
    const int n = std::min<int>(in.num_crop_trees, MAX_CROP_TREES);
    if (n <= 0) return false;
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const float v = in.crop_trees[i];
        if (!std::isfinite(v)) continue;
        // Capping at 9999999 keeps the cast within int and the width at no more than 15. When
        // every entry is non-finite, m stays 0 and the width is 9.
        const int t = v >= 9999999.0f ? 9999999 : static_cast<int>(v);
        m = std::max(m, t);
    }
    const int digits = static_cast<int>(cfmt("%d", m).size());
    const int w = digits + 8;
    const int left = (w - 5 + 1) / 2, right = (w - 5) / 2;
    out->width = w;
    out->basalFormat = std::string(left, ' ') + "%%5.0f" + std::string(right, ' ');
    out->dbhFormat = std::string(left, ' ') + "%%5.1f" + std::string(right, ' ');
    return true;
}

// Rewrites the global main_columns entries, so the new widths and formats stay in place for every
// later write until called again. The DBHg column takes one decimal; basal area and volume take
// none.
void ApplyCropTreeLayout(const InRcd& in) {
    CropLayout c;
    if (!CropTreeLayout(in, &c)) return;
    for (int r : {MainRow::BasalAreaCrop, MainRow::DbhgCrop, MainRow::VolumeCrop}) {
        main_columns[r].width = c.width;
        (void)SetColumnText(main_columns[r].format,
                            appkit::cp1252FromFile(r == MainRow::DbhgCrop ? c.dbhFormat : c.basalFormat));
    }
}

// A function object kept in a static and returned by reference, so callers can replace the warning
// lookup. By default it asks GetLogWarning.
LogWarningFn& LogWarningSource() {
    static LogWarningFn fn = [](const char* code, int si) { return GetLogWarning(code, si); };
    return fn;
}

// True when any selected column's row number lies in first..last, both ends included.
bool SelectionHolds(ColumnSelection& sel, int first, int last) {
    for (int i = 0; i < Count(sel); ++i) {
        const int row = sel.GetColumnNumber(static_cast<short>(i));
        if (row >= first && row <= last) return true;
    }
    return false;
}

// The log-grade warnings are looked up only when some selected column has source 82 or 83 and a
// record is given. Each species is checked, and each kind of warning is printed once at most.
void WriteColumnHeader(std::ostream& os, ColumnSelection& sel, const char* lineEnd, bool withTitle, InRcd* record,
                       const char* title, bool headerFlag) {
    const char* eol = End(lineEnd);
    bool logGrades = false;
    for (int i = 0; i < Count(sel); ++i) {
        const int source = sel.GetIndex(static_cast<short>(i));
        if (source == 82 || source == 83) logGrades = true;
    }
    if (logGrades && record) {
        bool iAsH = false, hAsI = false;
        const int n = std::clamp<int>(record->num_species, 0, MAX_SPECIES);
        for (int s = 0; s < n; ++s) {
            // The species code field need not end in a zero byte. It is copied into a zeroed
            // buffer one byte longer so the lookup gets a terminated string.
            char code[sizeof record->species[s].code + 1] = {};
            std::memcpy(code, record->species[s].code, sizeof record->species[s].code);
            const float si = record->species[s].site_index;
            // A non-finite site index is passed as 0. Result 1 sets the I-as-H message and result
            // 2 the H-as-I message, as the lines below print them.
            const short w = LogWarningSource()(code, std::isfinite(si) ? static_cast<int>(si) : 0);
            iAsH = iAsH || w == 1;
            hAsI = hAsI || w == 2;
        }
        if (iAsH) os << "Some I grade logs are incorrectly graded as H grade.  See Help." << eol;
        if (hAsI) os << "Some H grade logs are incorrectly graded as I grade.  See Help." << eol;
        // The blank line separating warnings from the title appears only when a warning was
        // printed.
        if (iAsH || hAsI) os << eol;
    }
    // A null title gives "CUSTOM TABLE".
    if (withTitle) WriteTitle(os, sel, title ? title : "CUSTOM TABLE", eol);
    sel.Header(os, eol, record, headerFlag);
}

namespace {

// A column's name as one line of words (the catalogue pads some to line up
// their limits: "Vol. Total  7.5+").
std::string NameInWords(const std::string& padded) {
    // Drops leading blanks and keeps one blank of each run between words. For example, "Vol. Total
    // 7.5+" becomes "Vol. Total 7.5+".
    std::string name;
    for (char ch : padded) {
        if (ch != ' ' || (!name.empty() && name.back() != ' ')) name += ch;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// "A", "A and B", "A, B and C".
std::string NameList(const std::vector<std::string>& names) {
    // An empty list gives the empty string; the last pair is joined by " and ", the others by ",
    // ".
    std::string list = names.empty() ? std::string() : names[0];
    for (size_t k = 1; k < names.size(); ++k) list += (k + 1 == names.size() ? " and " : ", ") + names[k];
    return list;
}

}  // namespace

// For each row marked as after a thinning, each column of the volume or MAI group is compared with
// the row before. A column counts as rising only when its two printed figures differ, so a gain
// lost to rounding (100.02 to 100.04 printed "%.1f" as 100.0 both times) is not reported. The
// pre-commercial and commercial rises are kept apart to phrase the note.
std::string ThinningRiseNote(ColumnSelection& sel, Document_Output_Tables& rec) {
    constexpr int kVolumeGroup = 0, kMaiGroup = 1;  // main catalogue groups
    const int rows = std::min<int>(rec.num_rows, OUTPUT_ROWS);
    const int columns = std::max(Count(sel), 0);
    // The columns that rise, by thinning: [0] pre-commercial, [1] commercial.
    std::vector<bool> rose[2] = {std::vector<bool>(static_cast<size_t>(columns), false),
                                 std::vector<bool>(static_cast<size_t>(columns), false)};
    // Starts at 1 because an after row needs the row before it.
    for (int after = 1; after < rows; ++after) {
        const std::string mark = ThinningRowMark(rec, after);
        if (mark != "after CT" && mark != "after PCT") continue;
        std::vector<bool>& at = rose[mark == "after CT" ? 1 : 0];
        for (int i = 0; i < columns; ++i) {
            const int group = sel.Row(sel.GetColumnNumber(static_cast<short>(i))).group;
            if (group != kVolumeGroup && group != kMaiGroup) continue;
            float was = 0, is = 0;
            // A column with no value in either row is skipped.
            if (!sel.ProcessValueFloat(&rec, after - 1, i, &was) || !sel.ProcessValueFloat(&rec, after, i, &is))
                continue;
            // Written as a negation so that a NaN on either side also counts as no rise.
            if (!(is > was)) continue;
            // A rise the table shows: the two figures as printed differ.
            std::ostringstream before, now;
            sel.PrintValue(static_cast<short>(i), before, was);
            sel.PrintValue(static_cast<short>(i), now, is);
            if (before.str() != now.str()) at[static_cast<size_t>(i)] = true;
        }
    }
    // The first species is passed as raw bytes for GetName's species-dependent names.
    const char* species = reinterpret_cast<const char*>(&rec.input.species[0]);
    std::vector<std::string> names[2];
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < columns; ++i) {
            if (rose[k][static_cast<size_t>(i)])
                names[k].push_back(NameInWords(sel.GetName(static_cast<short>(i), species)));
        }
    }
    if (names[0].empty() && names[1].empty()) return {};
    auto rise = [](const std::vector<std::string>& n) { return NameList(n) + (n.size() == 1 ? " rises" : " rise"); };
    std::string said;
    // Both lists equal, which means both are non-empty given the return above, gives one sentence
    // for both thinnings.
    if (names[0] == names[1]) {
        said = rise(names[1]) + " at the thinnings";
    } else if (names[0].empty()) {
        said = rise(names[1]) + " at the commercial thinning";
    } else if (names[1].empty()) {
        said = rise(names[0]) + " at the pre-commercial thinning";
    } else {
        said = rise(names[0]) + " at the pre-commercial thinning and " + NameList(names[1]) +
               " at the commercial thinning";
    }
    return "Note: " + said + ": the thinned stand's table holds larger trees.";
}

namespace {

// A volume of the stand at a utilisation level: total 0.0+ and 7.5+,
// merchantable 7.5+, 12.5+ to 32.5+ and the user's limit (the yield,
// custom, MORV and timber supply tables' sources).
bool LevelVolume(int source) {
    // The 12.5+ to 32.5+ merchantable sources run downward from MerchVolume125 to MerchVolume325,
    // hence the reversed comparison.
    return source == 2 || source == 3 || source == 4 ||
           (source <= CustomSource::MerchVolume125 && source >= CustomSource::MerchVolume325) ||
           source == CustomSource::UserVolume || source == CustomSource::MorvUserVolume ||
           source == CustomSource::QtsUserVolume;
}

// A figure as column i prints it, read back (C form, whatever the locale).
double Printed(ColumnSelection& sel, int i, float v) {
    // Prints v as column i would, skips leading blanks and parses the rest. An all-blank or
    // unparsable text gives 0.0.
    std::ostringstream os;
    sel.PrintValue(static_cast<short>(i), os, v);
    const std::string text = os.str();
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) return 0.0;
    double d = 0.0;
    const char* end = text.data() + text.size();
    std::from_chars(text.data() + from, end, d);  // number-reader: the column's own printed figure read back
    return d;
}

}  // namespace

// Returns empty when the commercial-thinning display switch is off (a null switch counts as on),
// when ct_row does not hold the removal row, or when no after-CT row exists. For each level volume
// it compares the printed removal with the printed drop (before less after, floored at 0). For
// example, printed rows 120 and 80 give a drop of 40, and a removal printed as 41 names the
// column.
std::string ThinningRemovalNote(ColumnSelection& sel, Document_Output_Tables& rec) {
    const CustomEngineLink& link = GetCustomEngineLink();
    if (link.display_ct && *link.display_ct == 0) return {};
    if (ThinningRowMark(rec, rec.ct_row) != "removed by CT") return {};
    const int rows = std::min<int>(rec.num_rows, OUTPUT_ROWS);
    int after = -1;
    // The last after-CT row wins when there is more than one.
    for (int r = 1; r < rows; ++r)
        if (ThinningRowMark(rec, r) == "after CT") after = r;
    if (after < 1) return {};
    const char* species = reinterpret_cast<const char*>(&rec.input.species[0]);
    std::vector<std::string> names;
    for (int i = 0; i < std::max(Count(sel), 0); ++i) {
        if (!LevelVolume(sel.Row(sel.GetColumnNumber(static_cast<short>(i))).source)) continue;
        float was = 0, is = 0, taken = 0;
        if (!sel.ProcessValueFloat(&rec, after - 1, i, &was) || !sel.ProcessValueFloat(&rec, after, i, &is) ||
            !sel.ProcessValueFloat(&rec, rec.ct_row, i, &taken))
            continue;
        // A level the stand after holds more of shows 0 removed: the rise
        // note says why.
        const double lost = std::max(Printed(sel, i, was) - Printed(sel, i, is), 0.0);
        if (Printed(sel, i, taken) != lost) names.push_back(NameInWords(sel.GetName(static_cast<short>(i), species)));
    }
    if (names.empty()) return {};
    return "Note: the commercial thinning's removal shows " + NameList(names) +
           " in whole units, as the yield table prints the rows, and at each level no more than at the level below "
           "it: so it can differ from the row before the thinning less the row after it. See Help.";
}

// The order matters. The age and species steps edit sel's list before the catalogue is prepared
// and the precision reset, and the crop-tree layout is applied before the header, so the header
// and rows use the same widths. Without column headings only the rows are written.
void WriteCustomTable(std::ostream& os, ColumnSelection& sel, Document_Output_Tables* rec, const char* delimiter,
                      const char* lineEnd, bool withTitle) {
    const char* delim = Delim(delimiter);
    const char* eol = End(lineEnd);
    InRcd& in = rec->input;
    AdjustAgeColumns(sel, in.regen_type);
    // Only a single-species stand keeps the five well-spaced tall-tree columns.
    if (in.num_species > 1) DropSpeciesHeightColumns(sel);
    PrepareColumnCatalogue(&in);
    sel.ResetPrecision(in.report_type);
    ApplyCropTreeLayout(in);
    if (in.column_headings) {
        WriteThinningRiseNote(os, sel, *rec, eol);
        WriteColumnHeader(os, sel, eol, withTitle, &in, nullptr, true);
    }
    sel.ViewOutputTable(os, rec, delim, eol, 0);
    if (in.column_headings) sel.PrintDashes(os, eol);
}

// Returns empty for a record without heights or a row outside the arrays. A commercial thinning
// counts only when CTHt is positive and its height did not overflow; then ct_row beyond the
// regular rows is the removal row. For example, rows 4 and 5 at height 12.0 and age 30 with CTHt
// 12.0 give "before CT" for row 4 and "after CT" for row 5.
std::string ThinningRowMark(const Document_Output_Tables& rec, int row) {
    const InRcd& in = rec.input;
    const int rows = std::min<int>(rec.num_rows, OUTPUT_ROWS);
    if (!rec.row_height || row < 0 || row >= OUTPUT_ROWS) return {};
    const bool ct = in.CTHt > 0.0f && !rec.ct_height_overflow;
    if (ct && row == rec.ct_row && row >= rows) return "removed by CT";
    if (row >= rows) return {};
    // The rows of a thinning stand at one height and age: the stand before
    // it, then after it. (Rows a step apart differ in age, however little
    // an old stand grows in height.)
    auto pairAt = [&](int first) {
        if (first < 0 || first + 1 >= rows) return false;
        // Without ages, the rows are paired by height alone.
        const bool ages = !rec.row_age || std::fabs(rec.row_age[first + 1] - rec.row_age[first]) < 0.01f;
        return ages && std::fabs(rec.row_height[first + 1] - rec.row_height[first]) < 0.001f;
    };
    auto kind = [&](int after) {
        // The thinning is commercial when the after row's height matches CTHt within 0.001. Any
        // other pair is taken as pre-commercial.
        return ct && std::fabs(rec.row_height[after] - in.CTHt) < 0.001f ? std::string("CT") : std::string("PCT");
    };
    // A row is tried as the first of a pair before as the second, so the middle of three equal
    // rows reads "before".
    if (pairAt(row)) return "before " + kind(row + 1);
    if (pairAt(row - 1)) return "after " + kind(row);
    return {};
}

// Marks are added only to plain text (empty delimiter), so delimited exports keep only their
// cells. The rows are written to a buffer and split at each line end so the mark can follow its
// line.
void WriteFixedTable(std::ostream& os, ColumnSelection& sel, Document_Output_Tables* rec, const char* delimiter,
                     const char* lineEnd, bool withTitle, const char* title, bool markThinnings) {
    const char* delim = Delim(delimiter);
    const char* eol = End(lineEnd);
    InRcd& in = rec->input;
    sel.ResetPrecision(in.report_type);
    if (in.column_headings) {
        WriteThinningRiseNote(os, sel, *rec, eol);
        WriteColumnHeader(os, sel, eol, withTitle, &in, title, true);
    }
    if (!markThinnings || *delim != '\0') {
        sel.ViewOutputTable(os, rec, delim, eol, 0);
    } else {
        // One line per row: the rows, then the removal row where it is shown.
        std::ostringstream rows;
        sel.ViewOutputTable(rows, rec, delim, eol, 0);
        const std::string text = rows.str();
        const size_t eolSize = std::strlen(eol);
        // Lines past the regular rows are taken to be the removal row ct_row.
        const int regular = std::clamp<int>(rec->num_rows, 0, OUTPUT_ROWS);
        size_t at = 0;
        for (int line = 0; at < text.size(); ++line) {
            // With an empty line end the whole text is one line.
            size_t end = eolSize ? text.find(eol, at) : std::string::npos;
            if (end == std::string::npos) end = text.size();
            os << text.substr(at, end - at);
            const int row = line < regular ? line : rec->ct_row;
            const std::string mark = ThinningRowMark(*rec, row);
            if (!mark.empty()) os << "  " << mark;
            // The line end goes back only where one was found, so the text keeps its own line
            // breaks, including a final one.
            if (end < text.size()) os << eol;
            at = end + eolSize;
        }
    }
    if (in.column_headings) sel.PrintDashes(os, eol);
}

// --- yield, lumber, log and jobs -------------------------------------------------

namespace R = MainRow;
namespace S = CustomSource;
// The full yield list; BuildYieldList leaves out the pairs of levels not chosen.
const short kYieldRows[kYieldListSize] = {
    R::AgeDisturbance,  R::TopHeight,          R::GrossVolume0,    R::TotalVolume0,
    R::MaiTotal0,       R::TotalVolume75,      R::MaiTotal75,      R::MerchVolume75,
    R::MaiMerch75,      R::MerchVolume125,     R::MaiMerch125,     R::MerchVolume125 + 1,
    R::MaiMerch125 + 1, R::MerchVolume125 + 2, R::MaiMerch125 + 2, R::MerchVolume125 + 3,
    R::MaiMerch125 + 3, R::MerchVolume125 + 4, R::MaiMerch125 + 4, R::VolumeUser,
    R::MaiUser,         R::BasalArea0,         R::Dbhg0,           R::Trees0,
    R::CrownCover,      R::VolumeCrop250,      R::DbhgCrop250,     R::CrownLength};
// The lumber and log lists hold nine rows each and the jobs list six, each opening with age and
// top height.
const short kLumberRows[9] = {R::AgeDisturbance, R::TopHeight,     R::LumberChips, R::Lumber2x4,     R::Lumber2x4 + 1,
                              R::Lumber2x4 + 2,  R::Lumber2x4 + 3, R::LumberAll,   R::LumberRecovery};
const short kLogRows[9] = {R::AgeDisturbance, R::TopHeight,     R::LogAll,        R::LogGradeH,    R::LogGradeH + 1,
                           R::LogGradeH + 2,  R::LogGradeH + 3, R::LogGradeH + 4, R::LogGradeH + 5};
const short kJobsRows[6] = {R::AgeDisturbance,   R::TopHeight,   R::MerchVolume125,
                            R::JobsSilviculture, R::JobsHarvest, R::JobsTotal};

// Rows outside kPairs are always kept. A pair is dropped when its util_flags entry is 'N', or when
// the user limit is off for level 8. The merchantable 7.5+ pair uses flag 7 and 12.5+ uses flag 2.
// `list` must hold kYieldListSize rows, and the count kept is returned.
int BuildYieldList(const InRcd& in, short* list) {
    // The rows each level (and the user limit) brings.
    struct Pair {
        int level;  // index into util_flags; 8: the user limit
        short a, b;
    };
    static const Pair kPairs[] = {{0, R::TotalVolume0, R::MaiTotal0},
                                  {1, R::TotalVolume75, R::MaiTotal75},
                                  {2, R::MerchVolume125, R::MaiMerch125},
                                  {3, R::MerchVolume125 + 1, R::MaiMerch125 + 1},
                                  {4, R::MerchVolume125 + 2, R::MaiMerch125 + 2},
                                  {5, R::MerchVolume125 + 3, R::MaiMerch125 + 3},
                                  {6, R::MerchVolume125 + 4, R::MaiMerch125 + 4},
                                  {7, R::MerchVolume75, R::MaiMerch75},
                                  {8, R::VolumeUser, R::MaiUser}};
    auto dropped = [&](short row) {
        for (const Pair& p : kPairs) {
            if (row != p.a && row != p.b) continue;
            if (p.level == 8) return in.util_other_on == 0;
            return in.util_flags[p.level] == 'N';
        }
        return false;
    };
    int n = 0;
    for (short row : kYieldRows)
        if (!dropped(row)) list[n++] = row;
    // The user columns' labels follow the limit each time the list is rebuilt.
    if (in.util_other_on != 0) LabelYieldUserColumns(in.util);
    return n;
}

// A limit of 12.5 or more is labelled "Merch", anything less "Total". For example, 15 gives "Vol.
// Merch 15.0+" and a header of "15.0+". The imperial texts convert the same limit by kCmToInF.
void LabelYieldUserColumns(float limitCm) {
    const float L = limitCm, LI = limitCm * units::kCmToInF;
    const char* word = L >= 12.5f ? "Merch" : "Total";
    column& vol = main_columns[MainRow::VolumeUser];
    (void)SetColumnText(vol.name, appkit::cp1252FromFile(cfmt("Vol. %s %.1f+", word, L)));
    (void)SetColumnText(vol.imperial_name, appkit::cp1252FromFile(cfmt("Vol. %s %.1f+", word, LI)));
    (void)SetColumnText(vol.header[1], appkit::cp1252FromFile(word));
    (void)SetColumnText(vol.header[2], appkit::cp1252FromFile(cfmt("%2.1f+", L)));
    (void)SetColumnText(vol.imperial_header[2], appkit::cp1252FromFile(cfmt("%2.1f+", LI)));
    column& mai = main_columns[MainRow::MaiUser];
    (void)SetColumnText(mai.name, appkit::cp1252FromFile(cfmt("MAI %s %.1f+", word, L)));
    (void)SetColumnText(mai.imperial_name, appkit::cp1252FromFile(cfmt("MAI %s %.1f+", word, LI)));
    (void)SetColumnText(mai.header[1], appkit::cp1252FromFile(cfmt(" %s", word)));
    (void)SetColumnText(mai.header[2], appkit::cp1252FromFile(cfmt("%3.1f+", L)));
    (void)SetColumnText(mai.imperial_header[2], appkit::cp1252FromFile(cfmt("%3.1f+", LI)));
}

// --- the utilisation-levels dialog -------------------------------------------------

UtilLevelsResult CheckUtilLevels(const UtilLevelsInput& in) {
    // The count includes the user limit. Too few or too many returns the message with ok still
    // false, and the limit text is parsed only after the count passes.
    UtilLevelsResult r;
    int ticked = in.user ? 1 : 0;
    for (bool b : in.level) ticked += b ? 1 : 0;
    if (ticked < in.least) {
        r.message = cfmt("You must select %d utilization level(s).", in.least);
        return r;
    }
    if (ticked > in.most) {
        r.message = cfmt("A maximum of %d volume(s) can be reported.  Please reduce the number you have selected.",
                         in.most);
        return r;
    }
    // The limit is checked before anything is stored: a refusal keeps the
    // record as it was.
    if (in.user) {
        const UtilLimitResult limit = TakeUtilLimit(in.limitText, in.metric, in.limitEdited, in.storedCm);
        if (!limit.ok) {
            r.message = limit.message;
            return r;
        }
        r.limitCm = limit.limit_cm;
    }
    // Levels are stored as 'Y'/'N' only once everything has passed, so a refusal fills none of
    // them.
    for (int j = 0; j < 8; ++j) r.levels[j] = in.level[j] ? 'Y' : 'N';
    r.userFlag = in.user ? 1 : 0;
    r.ok = true;
    return r;
}

// Captions exist for indices 0..6 only; any other index gives the empty string.
std::string UtilLevelCaption(int i, bool metric) {
    static const char* const kMetric[7] = {"Total Standing            0.0+", "Total Standing            7.5+",
                                           "Merchantable           12.5+",   "Merchantable           17.5+",
                                           "Merchantable           22.5+",   "Merchantable           27.5+",
                                           "Merchantable           32.5+"};
    static const char* const kImperial[7] = {"Total Standing            0.0+", "Total Standing            2.9+",
                                             "Merchantable             4.9+",  "Merchantable             6.9+",
                                             "Merchantable             8.9+",  "Merchantable           10.8+",
                                             "Merchantable           12.8+"};
    if (i < 0 || i > 6) return std::string();
    return metric ? kMetric[i] : kImperial[i];
}

// --- MORV ----------------------------------------------------------------------------

column morv_columns[kMorvRows];
// The MORV catalogue: 0 age, 1 top height, then for level j the diameter at 2+j, volume at 11+j
// and MAI at 20+j, and the end row at 29.
column_groups morv_column_groups[kColumnGroupCount];
column_set morv_column_sets[2];

namespace {

// Index 7 is the low merchantable 7.5+ and index 8 the user's limit. The 0.0+ and user levels have
// no imperial name, so Named gives them an empty one.
const char* const kLevelName[9] = {"0.0+", "7.5+", "12.5+", "17.5+", "22.5+", "27.5+", "32.5+", "7.5+", "USER"};
const char* const kLevelImperial[9] = {"", "2.9+", "4.9+", "6.9+", "8.9+", "10.8+", "12.8+", "2.9+", ""};

// Zeroes both sets, names the first "All Tables" and stores -1 as the first 32-bit value of its
// list through offsetof. The second set stays zeroed.
void OneEmptySet(column_set* sets) {
    std::memset(sets, 0, 2 * sizeof(column_set));
    (void)SetColumnText(sets[0].name, appkit::cp1252FromFile("All Tables"));
    const int32_t end = -1;
    std::memcpy(reinterpret_cast<char*>(&sets[0]) + offsetof(column_set, list), &end, sizeof end);
}

// The sources of a table's nine volume columns: the utilisation levels in
// the order of kLevelName, the last the user's limit (`user`).
std::array<int, 9> VolumeSources(int user) {
    // The 12.5+ to 27.5+ sources step down by one from MerchVolume125. Index 7 (low merchantable
    // 7.5+) uses source 4, and index 8 is whatever `user` is given.
    return {2,
            3,
            S::MerchVolume125,
            S::MerchVolume125 - 1,
            S::MerchVolume125 - 2,
            S::MerchVolume125 - 3,
            S::MerchVolume325,
            4,
            user};
}

// An empty imperial level name gives an empty column name rather than a bare family word.
std::string Named(const char* family, int level, bool imperial) {
    if (imperial) return kLevelImperial[level][0] ? std::string(family) + " " + kLevelImperial[level] : "";
    return std::string(family) + " " + kLevelName[level];
}

}  // namespace

// Rebuilds all thirty MORV rows, the nine group headings and the single set, then registers the
// catalogue.
void ResetMorvCatalogue() {
    FillColumn(morv_columns[0], {.name = "Age",
                                 .measure = measure::kYears,
                                 .format = "%%3.0f",
                                 .width = 3,
                                 .group = -1,
                                 .source = CustomSource::AgeTotal,
                                 .header = {"", "TOT", "AGE"}});
    FillColumn(morv_columns[1], {.name = "Top Ht",
                                 .measure = measure::kHeight,
                                 .format = " %%5.1f ",
                                 .width = 7,
                                 .group = -1,
                                 .source = CustomSource::TopHeight,
                                 .header = {"", "   HT  ", "   (m) "},
                                 .imperialHeader = {"", "", "  (ft) "}});
    // Index 7 reuses the 7.5+ diameter source of index 1.
    static const int kDia[9] = {S::MorvDbhg0,     S::MorvDbhg0 - 1, S::MorvDbhg0 - 2,
                                S::MorvDbhg0 - 3, S::MorvDbhg0 - 4, S::MorvDbhg0 - 5,
                                S::MorvDbhg325,   S::MorvDbhg0 - 1, S::MorvUserDbhg};
    static const std::array<int, 9> kVol = VolumeSources(S::MorvUserVolume);
    static const int kMai[9] = {S::MaiTotal0,     S::MaiTotal0 - 1, S::MaiTotal0 - 2,
                                S::MaiTotal0 - 3, S::MaiTotal0 - 4, S::MaiTotal0 - 5,
                                S::MaiMerch325,   S::Mai75,         S::MorvUserMai};
    for (int j = 0; j < 9; ++j) {
        FillColumn(morv_columns[2 + j], {.name = Named("Diameter", j, false),
                                         .imperialName = Named("Diameter", j, true),
                                         .measure = measure::kDiameter,
                                         .format = "%%6.1f",
                                         .width = 6,
                                         .group = j,
                                         .source = kDia[j],
                                         .header = {"", "  DIA ", "  (cm)"},
                                         .imperialHeader = {"", "", "  (in)"}});
        FillColumn(morv_columns[11 + j], {.name = Named("Volume", j, false),
                                          .imperialName = Named("Volume", j, true),
                                          .measure = measure::kVolume,
                                          .format = "%%8.1f ",
                                          .width = 9,
                                          .group = j,
                                          .source = kVol[j],
                                          .header = {"", "   VOL   ", "(m**3/ha)"},
                                          .imperialHeader = {"", "", "(ft**3/a)"}});
        // The increment is over the stand age, the age column the total age.
        FillColumn(morv_columns[20 + j], {.name = Named("MAI", j, false),
                                          .imperialName = Named("MAI", j, true),
                                          .measure = measure::kVolumeGrowth,
                                          .format = "%%9.2f   ",
                                          .width = 12,
                                          .group = j,
                                          .source = kMai[j],
                                          .header = {"(STAND AGE) ", "     MAI    ", "(m**3/ha/yr)"},
                                          .imperialHeader = {"", "", "(ft**3/a/yr)"}});
    }
    FillColumn(morv_columns[29], {.name = "<end>", .group = -1});
    std::memset(morv_column_groups, 0, sizeof morv_column_groups);
    struct G {
        const char *title, *unit, *imperialUnit;
    } groups[9] = {
        {"WHOLE STEM VOLUME", "( 0.0 cm+)", "( 0.0 in+)"},   {"WHOLE STEM VOLUME", "( 7.5 cm+)", "( 2.9 in+)"},
        {"MERCHANTABLE VOLUME", "(12.5 cm+)", "( 4.9 in+)"}, {"MERCHANTABLE VOLUME", "(17.5 cm+)", "( 6.9 in+)"},
        {"MERCHANTABLE VOLUME", "(22.5 cm+)", "( 8.9 in+)"}, {"MERCHANTABLE VOLUME", "(27.5 cm+)", "(10.8 in+)"},
        {"MERCHANTABLE VOLUME", "(32.5 cm+)", "(12.8 in+)"}, {"LOW MERCHANTABLE VOL", "( 7.5 cm+)", "( 2.9 in+)"},
        {"CUSTOM UTIL. HEADING", "(??.? cm+)", "(??.? in+)"}};
    // Group 8's texts are placeholders until LabelMorvUserColumns writes the user's limit into
    // them.
    for (int g = 0; g < 9; ++g) {
        (void)SetColumnText(morv_column_groups[g].title, appkit::cp1252FromFile(groups[g].title));
        (void)SetColumnText(morv_column_groups[g].unit_line, appkit::cp1252FromFile(groups[g].unit));
        (void)SetColumnText(morv_column_groups[g].imperial_unit_line, appkit::cp1252FromFile(groups[g].imperialUnit));
    }
    OneEmptySet(morv_column_sets);
    RegisterColumnCatalogue(morv_columns, kMorvRows);
}

// Levels 0..7 have fixed limits; any other level, such as 8, gives the user's limit. For example,
// level 8 with util 15 gives 15.
float MorvLevelLimit(int level, float util) {
    static const float kLimits[8] = {0.0f, 7.5f, 12.5f, 17.5f, 22.5f, 27.5f, 32.5f, 7.5f};
    return level >= 0 && level < 8 ? kLimits[level] : util;
}

// Columns 10, 19 and 28 are the user-limit diameter, volume and MAI (10 + 9k). Group 8 becomes
// merchantable from 12.5 up.
void LabelMorvUserColumns(float limitCm) {
    const float L = limitCm, LI = limitCm * units::kCmToInF;
    (void)SetColumnText(morv_column_groups[8].title,
                        appkit::cp1252FromFile(L >= 12.5f ? "MERCHANTABLE VOLUME" : "WHOLE STEM VOLUME"));
    (void)SetColumnText(morv_column_groups[8].unit_line, appkit::cp1252FromFile(cfmt("(%2.1f cm+)", L)));
    (void)SetColumnText(morv_column_groups[8].imperial_unit_line, appkit::cp1252FromFile(cfmt("(%2.1f in+)", LI)));
    const char* families[3] = {"Diameter", "Volume", "MAI"};
    for (int k = 0; k < 3; ++k) {
        column& c = morv_columns[10 + 9 * k];
        (void)SetColumnText(c.name, appkit::cp1252FromFile(cfmt("%s %2.1f+", families[k], L)));
        (void)SetColumnText(c.imperial_name, appkit::cp1252FromFile(cfmt("%s %2.1f+", families[k], LI)));
    }
}

// Age and top height come first, then three columns (diameter, volume, MAI) for each ticked level,
// at most two levels, with the user's limit counting as one. For example, flags at 2, 4 and 5 give
// 0,1,4,13,22,6,15,24 and levels {2, 4}. The count is at most 8.
int BuildMorvList(const InRcd& in, short list[8], int level[2]) {
    int n = 0;
    list[n++] = 0;
    list[n++] = 1;
    int found = 0;
    auto take = [&](int j) {
        if (found >= 2) return;
        list[n++] = static_cast<short>(j + 2);
        list[n++] = static_cast<short>(j + 11);
        list[n++] = static_cast<short>(j + 20);
        level[found++] = j;
    };
    for (int j = 0; j < 8; ++j)
        if (in.morv_util_flags[j] == 'Y') take(j);
    if (in.morv_util_other_on) {
        take(8);
        LabelMorvUserColumns(in.util);
    }
    // Empty level slots are -1, which WriteMorvTable skips.
    for (int k = found; k < 2; ++k) level[k] = -1;
    return n;
}

// A replaceable function object like LogWarningSource. By default it asks FindMaxMai with 0 as its
// last argument.
FindMaxMaiFn& MaxMaiSource() {
    static FindMaxMaiFn fn = [](int column, float* mai, float* age, float* volume, const Document_Output_Tables* rec) {
        return FindMaxMai(column, mai, age, volume, rec, 0);
    };
    return fn;
}

// Metric unless the link's metric flag is present and zero. The limit, volume and MAI are
// converted for imperial output; the culmination age is not. A line of culmination values is
// written for each shown level, followed by the removal note and header. The rows are written even
// without headings.
void WriteMorvTable(std::ostream& os, ColumnSelection& sel, Document_Output_Tables* rec, const char* delimiter,
                    const char* lineEnd, bool withTitle, const int level[2], int levels) {
    const char* delim = Delim(delimiter);
    const char* eol = End(lineEnd);
    InRcd& in = rec->input;
    const CustomEngineLink& link = GetCustomEngineLink();
    const bool metric = !link.metric || *link.metric != 0;
    if (in.column_headings) {
        if (withTitle) WriteTitle(os, sel, "MORV STAND VOLUME AND DIAMETER TABLE", eol);
        os << "                               CULMINATION VALUES" << eol << eol;
        for (int k = 0; k < levels && k < 2; ++k) {
            if (level[k] < 0) continue;
            float L = MorvLevelLimit(level[k], in.util);
            float mai = 0, age = 0, volume = 0;
            MaxMaiSource()(level[k], &mai, &age, &volume, rec);
            L = units::TimesInImperial(L, units::kCmToInF, metric);
            volume = units::TimesInImperial(volume, units::kM3PerHaToFt3PerAcreF, metric);
            mai = units::TimesInImperial(mai, units::kM3PerHaToFt3PerAcreF, metric);
            os << cfmt("          LIMIT:    %4.1f+    VOLUME:%7.1f    STAND AGE:%4.0f    MAI:%6.2f", L, volume, age,
                       mai)
               << eol;
        }
        os << eol;
        const std::string removal = ThinningRemovalNote(sel, *rec);
        if (!removal.empty()) os << removal << eol << eol;
        sel.Header(os, eol, &in, true);
    }
    sel.ViewOutputTable(os, rec, delim, eol, 0);
}

// --- QTS -----------------------------------------------------------------------------

column qts_columns[kQtsRows];
column_groups qts_column_groups[kColumnGroupCount];
column_set qts_column_sets[2];

void ResetQtsCatalogue() {
    FillColumn(qts_columns[0], {.name = "Age",
                                .measure = measure::kYears,
                                .format = " %%3.0f",
                                .width = 3,
                                .group = -1,
                                .source = CustomSource::TotalAgeBatch,
                                .header = {"", "TOT", "AGE"}});
    static const std::array<int, 9> kVol = VolumeSources(S::QtsUserVolume);
    for (int j = 0; j < 9; ++j) {
        FillColumn(qts_columns[1 + j], {.name = Named("Volume", j, false),
                                        .imperialName = Named("Volume", j, true),
                                        .measure = measure::kVolume,
                                        .format = "%%8.1f   ",
                                        .width = 9,
                                        .group = -1,
                                        .source = kVol[j],
                                        .header = {"", j == 7 ? " LOW VOL " : "   VOL   ", "(m**3/ha)"},
                                        .imperialHeader = {"", "", "(ft**3/a)"}});
    }
    FillColumn(qts_columns[10], {.name = "Diameter 0.0+",
                                 .measure = measure::kDiameter,
                                 .format = "%%5.1f",
                                 .width = 6,
                                 .group = -1,
                                 .source = CustomSource::Dbhg0,
                                 .header = {"  DIA ", "  (cm)", ""},
                                 .imperialHeader = {"", "  (in)", ""}});
    FillColumn(qts_columns[11], {.name = "<end>", .group = -1});
    std::memset(qts_column_groups, 0, sizeof qts_column_groups);
    OneEmptySet(qts_column_sets);
    RegisterColumnCatalogue(qts_columns, kQtsRows);
}

// The first ticked level wins, and the user's limit, when on, overrides it and relabels row 9. For
// example, flags at 3 and 5 give row 4.
int QtsVolumeRow(const InRcd& in) {
    int row = 1;  // nothing chosen: the whole stem 0.0+
    for (int j = 0; j < 8; ++j) {
        if (in.qts_util_flags[j] == 'Y') {
            row = 1 + j;
            break;
        }
    }
    if (in.qts_util_other_on) {
        row = 9;
        (void)SetColumnText(qts_columns[9].name, appkit::cp1252FromFile(cfmt("Volume %2.1f+", in.util)));
        (void)SetColumnText(qts_columns[9].imperial_name,
                            appkit::cp1252FromFile(cfmt("Volume %2.1f+", in.util * units::kCmToInF)));
    }
    return row;
}

namespace {

// One line of the timber supply table: age, volume, DBHg.
using QtsLine = std::array<float, 3>;

// The table's lines as it writes them: zeros before the copy's first row,
// then its rows, then the last row again with the age 10 years on, up to
// 350. Only the first `columns` values of a line are read.
std::vector<QtsLine> QtsTableLines(ColumnSelection& sel, Document_Output_Tables* copy, int columns) {
    // `first` is column 0 of the copy's first row. Until an age reaches it, the lines hold only
    // the age, so a first row at age 23 gives zero lines at 0, 10 and 20. The line at 30 then
    // holds row 0's own values, age 23 included. With no rows every line is zeros, 36 of them from
    // 0 to 350.
    std::vector<QtsLine> lines;
    const int rows = copy->num_rows > 0 ? std::min(copy->num_rows, OUTPUT_ROWS) : 0;
    float first = 0.0f;
    if (rows > 0) sel.ProcessValueFloat(copy, 0, 0, &first);
    QtsLine values{0, 0, 0};
    bool started = false;
    int next = 0;
    // 36 lines reach 350; the bound only guards against ages that do not grow.
    for (int line = 0, age = 0; line < 400; ++line, age += 10) {
        if (!started && rows > 0 && static_cast<float>(age) >= first) started = true;
        if (started && next < rows) {
            // Reads only the first `columns` values, which must be no more than the three a line
            // holds.
            for (int i = 0; i < columns; ++i) sel.ProcessValueFloat(copy, next, i, &values[i]);
            ++next;
        } else if (started) {
            values[0] += 10.0f;
        } else {
            values = {static_cast<float>(age), 0.0f, 0.0f};
        }
        lines.push_back(values);
        if (values[0] >= 350.0f || !std::isfinite(values[0])) break;
    }
    return lines;
}

}  // namespace

// The private copy takes the caller's input, then runs with ages 0 to 350 by 10, report type 1 and
// the pre/post thinning rows off. Restore returns the copy's range, report type and both global
// flags however the function leaves.
void WriteQtsTable(std::ostream& os, ColumnSelection& sel, Document_Output_Tables* copy, const InRcd& input,
                   const char* delimiter, const char* lineEnd, bool withTitle, const QuickRunFn& run) {
    const char* delim = Delim(delimiter);
    const char* eol = End(lineEnd);
    copy->input = input;
    InRcd& in = copy->input;
    const float from = in.range_from, to = in.range_to, step = in.range_step;
    const int16_t type = in.report_type;
    const int16_t ct = CT_PrePost, pct = PCT_PrePost;
    // Whatever happens below, the copy's settings and the flags go back.
    struct Restore {
        InRcd& in;
        float from, to, step;
        int16_t type, ct, pct;
        ~Restore() {
            in.range_from = from;
            in.range_to = to;
            in.range_step = step;
            in.report_type = type;
            CT_PrePost = ct;
            PCT_PrePost = pct;
        }
    } restore{in, from, to, step, type, ct, pct};
    // The table steps by 10 years of the age it shows (column 0, the total
    // age): no rows of a thinning between the steps.
    CT_PrePost = 0;
    PCT_PrePost = 0;
    in.range_from = 0.0f;
    in.range_to = 350.0f;
    in.range_step = 10.0f;
    in.report_type = 1;
    // Without a run function the copy's existing rows are used as they stand.
    if (run) {
        run(copy);
        // The age shown differs from the rows' stand age by the planting
        // stock's age and the regeneration delay: the rows are taken again
        // at the stand ages whose shown age lies on the 10-year steps.
        float shown = 0.0f;
        if (copy->num_rows > 0 && copy->row_age && sel.ProcessValueFloat(copy, 0, 0, &shown) && std::isfinite(shown)) {
            // For example, a first stand age of 0 shown as 3 gives fmod(-3, 10) = -3, then 7. The
            // second run covers 7 to 357, so the shown ages fall at 10, 20 and so on.
            float from = std::fmod(copy->row_age[0] - shown, 10.0f);
            if (from < 0.0f) from += 10.0f;
            // An offset within 0.001 of a whole step counts as aligned, and no second run is made.
            if (from > 0.001f && from < 9.999f) {
                in.range_from = from;
                in.range_to = 350.0f + from;
                run(copy);
            }
        }
    }

    if (in.column_headings) {
        if (withTitle) WriteTitle(os, sel, "TIMBER SUPPLY TABLE", eol);
        os << "<Start Record Marker>" << eol;
        os << cfmt("RECORD #:     1  TABLE #: 0 NET AREA:       0.0  SITE INDEX: %3.2f", in.species[0].site_index)
           << eol;
        // Each word over its column: age " %3.0f", volume "%8.1f   ", DBHg
        // "%5.1f".
        os << " Age  Volume     DBHg" << eol;
    }
    // At most age, volume and DBHg are written, matching the three values a line holds.
    const int columns = std::min(Count(sel), 3);
    for (const QtsLine& line : QtsTableLines(sel, copy, columns)) {
        for (int i = 0; i < columns; ++i) {
            sel.PrintValue(static_cast<short>(i), os, line[i]);
            os << delim;
            sel.PadforSpannedHeader(os, i, ' ');
        }
        os << eol;
    }
    os << "<End Record Marker>" << eol;
}

// --- plotting the MORV and timber supply tables ------------------------------

std::vector<std::string> TablePlotItems(ColumnSelection& sel, const InRcd& in, int first) {
    // Names start at column `first`. MORV passes 2 and timber supply 1, so a chosen item plus
    // `first` is its column, as in MorvPlotData and QtsPlotData.
    std::vector<std::string> names;
    const char* species = reinterpret_cast<const char*>(&in.species[0]);
    for (int i = first; i < Count(sel); ++i) names.push_back(sel.GetName(static_cast<short>(i), species));
    return names;
}

namespace {

// A step of the x axis: the table's own, or 2, 5, 10, 20 ... times it, so
// that at most 15 ticks share the axis and their labels stay apart.
float AxisStep(float span, float base) {
    // Tries 1, 2 and 5 times each power of ten of the base. For example, a span of 350 with base
    // 10 gives 35 and then 17.5 ticks, both too many, then 7 at step 50. A non-positive or NaN
    // base becomes 1.
    if (!(base > 0.0f)) base = 1.0f;
    const float factors[3] = {1.0f, 2.0f, 5.0f};
    for (float decade = 1.0f; decade < 1e6f; decade *= 10.0f)
        for (float f : factors)
            if (span / (base * f * decade) <= 15.0f) return base * f * decade;
    return base;
}

// Labels and units of column `col`, then the point count.
void FinishTablePlot(ColumnSelection& sel, const InRcd& in, int col, int n, PlotCurveData& data) {
    // The x axis is always age in years. The y label and unit come from the plotted column.
    data.count = static_cast<short>(n);
    data.xLabel = "Age";
    data.xUnits = "yr";
    data.yLabel = sel.GetName(static_cast<short>(col), reinterpret_cast<const char*>(&in.species[0]));
    data.yUnits = sel.GetUnit(static_cast<short>(col));
}

}  // namespace

bool MorvPlotData(ColumnSelection& sel, Document_Output_Tables* rec, int item, PlotCurveData& data,
                  TablePlotRange* range) {
    // Item 0 is the first diameter column (column 2). Returns false for a missing record, no rows
    // or an item past the list.
    const int col = item + 2;
    if (!rec || item < 0 || col >= Count(sel) || rec->num_rows <= 0) return false;
    const int rows = std::min(rec->num_rows, OUTPUT_ROWS);
    int n = 0;
    for (int j = 0; j < rows && n < kPlotMaxPoints; ++j) {
        float age = kCustomNoValue, v = kCustomNoValue;
        sel.ProcessValueFloat(rec, j, 0, &age);
        sel.ProcessValueFloat(rec, j, col, &v);
        // A value at or below -1e8 on either axis is skipped as missing. Points stop at
        // kPlotMaxPoints.
        if (v <= -1e8f || age <= -1e8f) continue;
        data.x[n] = age;
        data.y[n] = v;
        ++n;
    }
    if (n == 0) return false;
    // The axis runs over whole steps around the ages (a total age of 1.7
    // gives ticks at 0, 20, 40 rather than 1.7, 21.7, 41.7).
    const float base = rec->input.report_type == 1 && rec->input.range_step > 0 ? rec->input.range_step : 10.0f;
    const float step = AxisStep(static_cast<float>(data.x[n - 1] - data.x[0]), base);
    range->step = step;
    range->from = std::floor(static_cast<float>(data.x[0]) / step) * step;
    range->to = std::ceil(static_cast<float>(data.x[n - 1]) / step) * step;
    FinishTablePlot(sel, rec->input, col, n, data);
    return true;
}

bool QtsPlotData(ColumnSelection& sel, Document_Output_Tables* copy, int item, PlotCurveData& data,
                 TablePlotRange* range) {
    // Item 0 is the volume (column 1) and item 1 the DBHg (column 2); any later column is refused.
    // QtsTableLines always yields at least one line, so lines[k] exists.
    const int col = item + 1;
    if (!copy || item < 0 || col >= Count(sel) || col > 2) return false;
    std::vector<std::pair<float, float>> lines;
    for (const QtsLine& line : QtsTableLines(sel, copy, col + 1)) lines.emplace_back(line[0], line[col]);
    // One point per 10 years from 0 to 350: the table's value at that age
    // (between two lines on the straight line through them).
    size_t k = 0;
    for (int j = 0; j < 36; ++j) {
        const float x = 10.0f * static_cast<float>(j);
        while (k + 1 < lines.size() && lines[k + 1].first <= x) ++k;
        float y = lines[k].second;
        if (k + 1 < lines.size() && x > lines[k].first) {
            const auto [a0, v0] = lines[k];
            const auto [a1, v1] = lines[k + 1];
            // For example, lines at age 23 (5) and 33 (15) give 5 + 10 × 7/10 = 12 at x = 30.
            // Equal ages skip the division.
            if (a1 > a0) y = v0 + (v1 - v0) * (x - a0) / (a1 - a0);
        }
        data.x[j] = x;
        data.y[j] = y;
    }
    range->from = 0.0f;
    range->to = 350.0f;
    range->step = AxisStep(350.0f, 10.0f);  // 50: ticks of 10 years would run together
    FinishTablePlot(sel, copy->input, col, 36, data);
    return true;
}
