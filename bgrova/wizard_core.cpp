/*
 * Holds the settings wizard's page logic and field checks, with no display code: a table of
 * thirteen page ids sets the page order, and which pages Next and Back reach depends on the
 * switched-on groups and the output format in a BatchRcd. Sixty input fields are addressed by
 * number. InputFieldName, InputFieldRange and SetInputFieldRange map each number to a label and to
 * one ColumnRange of the record. ColumnMap walks OverlapCheckOrder to record which field owns each
 * column and to report the first clash. The preview functions turn an input file into display
 * text, which PreviewLines and PreviewScrollRanges split again, and the finish functions compare
 * two records and fill in defaults.
 */
#include "wizard_core.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "aktext.h"
#include "batch_text.h"

namespace {

// Indexed by wizard position. The shown, next and previous functions work on these indices, and
// WizardPageIndex maps an id back, so 5007 sits at index 6.
constexpr int kPageIds[WIZARD_PAGE_COUNT] = {5001, 5002,  5003,  8000, 7000, 5010, 5007,
                                             5004, 12140, 10190, 5006, 5008, 5009};

// Only the used flag decides; start and end are not looked at.
bool Used(const ColumnRange& r) { return r.used != 0; }

}  // namespace

// --- pages ------------------------------------------------------------------------------

int WizardPageId(int index) { return index >= 0 && index < WIZARD_PAGE_COUNT ? kPageIds[index] : 0; }

// A linear search. An unknown id falls back to index 0, the first page, rather than failing.
int WizardPageIndex(int pageId) {
    for (int i = 0; i < WIZARD_PAGE_COUNT; ++i)
        if (kPageIds[i] == pageId) return i;
    return 0;
}

// The output file page is index 6 in the table, so Next is held on indices 6 through 12.
bool WizardNextHeldByClash(int index) { return index >= WizardPageIndex(WIZARD_OUTPUT_FILE_PAGE); }

// Pages 3, 4 and 5 follow the used flag of their group's first range, the same fields
// InputFieldInForce keys on. Pages 8 to 10 appear only for the custom output format. Any other
// index inside the table is always shown, and one outside it never.
bool WizardPageShown(int index, const BatchRcd& s) {
    switch (index) {
        case 3: return Used(s.CT_DENSITY);
        case 4: return Used(s.FERT_STARTAGE[0]);
        case 5: return Used(s.VRAF_EDGE1);
        case 8:
        case 9:
        case 10: return s.output_format == OUTPUT_FORMAT_CUSTOM;
        default: return index >= 0 && index < WIZARD_PAGE_COUNT;
    }
}

int NextShownPage(int index, const BatchRcd& s) {
    // From the last page, or past it, the answer stays 12. Index 12 falls in the default case and
    // is always shown, so the loop always finds at least that page.
    if (index >= WIZARD_PAGE_COUNT - 1) return WIZARD_PAGE_COUNT - 1;
    for (int i = index + 1; i < WIZARD_PAGE_COUNT; ++i)
        if (WizardPageShown(i, s)) return i;
    return WIZARD_PAGE_COUNT - 1;
}

// Index 0 is always shown, so -1 comes back only for a start at 0 or below.
int PreviousShownPage(int index, const BatchRcd& s) {
    for (int i = index - 1; i >= 0; --i)
        if (WizardPageShown(i, s)) return i;
    return -1;
}

// These ids sit at table indices 1 to 5.
bool IsColumnPage(int pageId) {
    return pageId == 5002 || pageId == 5003 || pageId == 8000 || pageId == 7000 || pageId == 5010;
}

// --- number fields and column ranges ---------------------------------------------------

int ReadIntField(const std::string& text, int& value, std::string* reason) {
    // Text that is blank, is not a whole number, or lies beyond int all leave number empty.
    const appkit::TypedNumber n = appkit::ReadTypedWholeNumber(text, INT_MIN, INT_MAX);
    const std::optional<double> number = n.Number();
    // The value is written before any status is decided, so it is 0 for blank or refused text.
    value = number ? static_cast<int>(*number) : 0;
    if (n.Blank()) return FIELD_EMPTY;
    if (!number) {
        // A second read without bounds tells an out-of-range whole number from other text:
        // "5000000000" reads as integral and becomes INT_MAX with FIELD_NUMBER, and "-3000000000"
        // becomes INT_MIN, while a fractional value falls through to FIELD_OTHER.
        const std::optional<double> whole = appkit::ReadTypedNumber(text).Number();
        if (whole && *whole == std::floor(*whole)) {
            value = *whole < 0 ? INT_MIN : INT_MAX;
            return FIELD_NUMBER;
        }
    }
    // The caller's reason is written only for refused text and is left alone on success or blank.
    if (!n.Ok() && reason) *reason = n.Reason();
    return n.Ok() ? FIELD_NUMBER : FIELD_OTHER;
}

// Both the -1 of an unset range and 0 write as an empty box.
std::string WriteIntField(int value) { return value <= 0 ? std::string() : std::to_string(value); }

std::string CheckColumnRange(int start, int end, const std::string& name) {
    const char* n = name.c_str();
    // The rules are tried in order and the first failure wins: start 0 with end 600 reports only
    // the start.
    if (start < 1) return BatchFormat("Start column value for %s cannot be less than 1", n);
    if (start > COLUMN_LAST) return BatchFormat("Start column value for %s cannot be greater than %d", n, COLUMN_LAST);
    if (end < 1) return BatchFormat("End column value for %s cannot be less than 1", n);
    if (end > COLUMN_LAST) return BatchFormat("End column value for %s cannot be greater than %d", n, COLUMN_LAST);
    // A reversed range says which way round it is, with both columns.
    if (end < start)
        return BatchFormat("Invalid column range for %s: its end column (%d) comes before its start column (%d)", n,
                           end, start);
    return {};
}

// FIELD_EMPTY passes here. Only FIELD_OTHER fails, and the start box is reported before the end
// box.
std::string CheckColumnNumbers(int startStatus, int endStatus, const std::string& name) {
    // What a column box takes follows the stated text: a box that said only
    // "Non-number" left "8.5" or "12,5" a riddle.
    if (startStatus == FIELD_OTHER)
        return BatchFormat("Non-number in start column field of %s: a column is a whole number from 1 to %d",
                           name.c_str(), COLUMN_LAST);
    if (endStatus == FIELD_OTHER)
        return BatchFormat("Non-number in end column field of %s: a column is a whole number from 1 to %d",
                           name.c_str(), COLUMN_LAST);
    return {};
}

// --- input fields -------------------------------------------------------------------------

std::string InputFieldName(int f, const RetentionNames& retention) {
    // Labels for fields 25 to 49, looked up by f - 25. The five null slots belong to fields 28 to
    // 32, which are named before this table is reached.
    static const char* const kFixed[] = {"Breast Height Age",
                                         "Total Age",
                                         "Site Index Class",
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         "Table Number",
                                         "FIZ",
                                         "Initial Density",
                                         "Regeneration Method",
                                         "PCT Density",
                                         "OAF 1",
                                         "OAF 2",
                                         "Decay",
                                         "Waste",
                                         "Breakage",
                                         "BEC",
                                         "Area",
                                         "Armillaria",
                                         "Util. (DBH) Limit",
                                         "Regeneration Delay",
                                         "Commercial Thinning Height",
                                         "Commercial Thinning Density"};
    if (f >= 0 && f < 25) {
        static const char* const kGroups[] = {"Species Code", "Percent Composition", "Site Index", "Height",
                                              "Genetic Worth"};
        // Five groups of five slots: f = 12 gives group 2 and slot 3, so the name is "Site Index
        // 3".
        return std::string(kGroups[f / 5]) + " " + std::to_string(f % 5 + 1);
    }
    // This must come before the kFixed lookup, whose entries for these fields are null.
    if (f >= 28 && f <= 32) return "Stock Height " + std::to_string(f - 27);
    if (f >= 25 && f <= 49) return kFixed[f - 25];
    if (f >= 50 && f <= 54) return "Fertilization Application " + std::to_string(f - 49) + " Stand Age";
    // Fields 55 to 58 take the names the retention page shows now, so overlap messages match that
    // page's labels.
    if (f >= 55 && f <= 58) return retention.names[static_cast<std::size_t>(f - 55)];
    if (f == 59) return "Retained height";
    return {};
}

// Uses the same numbering as InputFieldName. The range comes back by value, so edits must go
// through SetInputFieldRange.
ColumnRange InputFieldRange(const BatchRcd& s, int f) {
    if (f >= 0 && f < 5) return s.SPECIES[f];
    if (f >= 5 && f < 10) return s.SPECCOMP[f - 5];
    if (f >= 10 && f < 15) return s.SITE_INDEX[f - 10];
    if (f >= 15 && f < 20) return s.HEIGHT[f - 15];
    if (f >= 20 && f < 25) return s.GW_EXGAIN[f - 20];
    if (f >= 28 && f <= 32) return s.STOCK_HT[f - 28];
    if (f >= 50 && f <= 54) return s.FERT_STARTAGE[f - 50];
    switch (f) {
        case 25: return s.breast_height_age;
        case 26: return s.AGE;
        case 27: return s.SITE;
        case 33: return s.TABLENUM;
        case 34: return s.FIZ;
        case 35: return s.DENSITY;
        case 36: return s.PN;
        case 37: return s.TRT;
        case 38: return s.OAF1;
        case 39: return s.OAF2;
        case 40: return s.DECAY;
        case 41: return s.WASTE;
        case 42: return s.BREAKAGE;
        case 43: return s.BEC;
        case 44: return s.AREA;
        case 45: return s.ARMILLARIA;
        case 46: return s.UTIL;
        case 47: return s.REGEN_DEL;
        case 48: return s.CT_HEIGHT;
        case 49: return s.CT_DENSITY;
        case 55: return s.VRAF_EDGE1;
        case 56: return s.VRAF_EDGE2;
        case 57: return s.VRAF_EDGE3;
        case 58: return s.VRAF_PERC;
        case 59: return s.VRAF_HT;
        // An unknown field reads as unused with both ends at -1, so the overlap loops skip it.
        default: return ColumnRange{0, -1, -1};
    }
}

// An unknown field number leaves the record unchanged.
void SetInputFieldRange(BatchRcd& s, int f, const ColumnRange& r) {
    if (f >= 0 && f < 5) {
        s.SPECIES[f] = r;
        return;
    }
    if (f >= 5 && f < 10) {
        s.SPECCOMP[f - 5] = r;
        return;
    }
    if (f >= 10 && f < 15) {
        s.SITE_INDEX[f - 10] = r;
        return;
    }
    if (f >= 15 && f < 20) {
        s.HEIGHT[f - 15] = r;
        return;
    }
    if (f >= 20 && f < 25) {
        s.GW_EXGAIN[f - 20] = r;
        return;
    }
    if (f >= 28 && f <= 32) {
        s.STOCK_HT[f - 28] = r;
        return;
    }
    if (f >= 50 && f <= 54) {
        s.FERT_STARTAGE[f - 50] = r;
        return;
    }
    switch (f) {
        case 25: s.breast_height_age = r; break;
        case 26: s.AGE = r; break;
        case 27: s.SITE = r; break;
        case 33: s.TABLENUM = r; break;
        case 34: s.FIZ = r; break;
        case 35: s.DENSITY = r; break;
        case 36: s.PN = r; break;
        case 37: s.TRT = r; break;
        case 38: s.OAF1 = r; break;
        case 39: s.OAF2 = r; break;
        case 40: s.DECAY = r; break;
        case 41: s.WASTE = r; break;
        case 42: s.BREAKAGE = r; break;
        case 43: s.BEC = r; break;
        case 44: s.AREA = r; break;
        case 45: s.ARMILLARIA = r; break;
        case 46: s.UTIL = r; break;
        case 47: s.REGEN_DEL = r; break;
        case 48: s.CT_HEIGHT = r; break;
        case 49: s.CT_DENSITY = r; break;
        case 55: s.VRAF_EDGE1 = r; break;
        case 56: s.VRAF_EDGE2 = r; break;
        case 57: s.VRAF_EDGE3 = r; break;
        case 58: s.VRAF_PERC = r; break;
        case 59: s.VRAF_HT = r; break;
        default: break;
    }
}

bool InputFieldInForce(const BatchRcd& s, int f) {
    // Both thinning fields hang on the density range's flag. Fertilisation and retention likewise
    // key on their first range, matching pages 3 to 5 in WizardPageShown.
    if (f == 48 || f == 49) return Used(s.CT_DENSITY);
    if (f >= 50 && f <= 54) return Used(s.FERT_STARTAGE[0]);
    if (f >= 55 && f <= 59) return Used(s.VRAF_EDGE1);
    return f >= 0 && f < INPUT_FIELD_COUNT;
}

// The order runs slot by slot: for n = 0 it is 0, 5, 10, 15, 20, 28 (species, percent, site index,
// height, genetic worth, stock height), then n = 1, and so on. An earlier field takes a column
// first, so in a clash the later field is named second.
std::vector<int> OverlapCheckOrder(const BatchRcd& s) {
    std::vector<int> order;
    for (int n = 0; n < 5; ++n)
        for (int first : {0, 5, 10, 15, 20, 28}) order.push_back(first + n);
    // The ages and the site class join only while the first height range is used.
    if (Used(s.HEIGHT[0]))
        for (int f : {25, 26, 27}) order.push_back(f);
    // Thinning density (49) is checked before thinning height (48).
    for (int f :
         {33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 49, 48, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59})
        order.push_back(f);
    return order;
}

void ColumnMap::Clear() { owner_.fill(-1); }

// Fill does not clear the map first and ignores whether a group is switched on. Each used field
// writes its number over its columns, so the last field in the check order wins a shared column.
void ColumnMap::Fill(const BatchRcd& s) {
    for (int f : OverlapCheckOrder(s)) {
        const ColumnRange r = InputFieldRange(s, f);
        if (!Used(r)) continue;
        // Stored columns are 0-based, and the clamp keeps every write inside owner_.
        const int from = std::max<int>(r.start, 0), to = std::min<int>(r.end, COLUMN_LAST);
        for (int c = from; c <= to; ++c) owner_[c] = f;
    }
}

// Works on the map as it stands: owners already present, from Fill or an earlier call, count as
// claims unless their field is out of force.
bool ColumnMap::CheckAllOverlaps(const BatchRcd& s, std::string& message, const RetentionNames& retention) {
    bool ok = true;
    for (int f : OverlapCheckOrder(s)) {
        const ColumnRange r = InputFieldRange(s, f);
        // Skips unused ranges, ranges with both ends at -1, and reversed ranges, since none of
        // these claim any columns.
        if (!Used(r) || (r.start + 1 == 0 && r.end + 1 == 0) || r.start > r.end) continue;
        if (!InputFieldInForce(s, f)) continue;
        const int from = std::max<int>(r.start, 0), to = std::min<int>(r.end, COLUMN_LAST);
        for (int c = from; c <= to; ++c) {
            const int owner = owner_[c];
            // A column held by a switched-off field is passed over and not taken, so that field
            // keeps it.
            if (owner != -1 && !InputFieldInForce(s, owner)) continue;
            if (owner == -1 || owner == f) {
                owner_[c] = f;
                continue;
            }
            // Only the first clash fills message. Later fields still run and may take free
            // columns, but ok stays false.
            if (ok) {
                // Each field with its own columns (a later field may have
                // taken some of the owner's columns in the map).
                const ColumnRange o = InputFieldRange(s, owner);
                // Stored 0-based ends are shown 1-based, so a stored range of 0 - 4 reads "1 - 5".
                message = BatchFormat("The column ranges for '%s' (%d - %d) and '%s' (%d - %d) overlap",
                                      InputFieldName(owner, retention).c_str(), o.start + 1, o.end + 1,
                                      InputFieldName(f, retention).c_str(), r.start + 1, r.end + 1);
            }
            ok = false;
            // One clash per field is enough; the rest of that field's columns are not claimed.
            break;
        }
    }
    return ok;
}

// --- input file preview ------------------------------------------------------------------

FilePreview LoadFilePreview(const std::string& path, int limit) {
    FilePreview p;
    std::error_code ec;
    // A missing path or a path that is not a regular file gives found false with no message. The
    // error-code overload keeps the check from throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return p;
    p.found = true;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        p.message = "Cannot read input file.";
        return p;
    }
    // A byte-order mark is no column of the records: the run passes it over.
    char mark[3] = {};
    // The read rewinds when the first three bytes are not a byte-order mark, which includes a file
    // shorter than three bytes.
    if (std::fread(mark, 1, 3, f) != 3 || std::memcmp(mark, "\xEF\xBB\xBF", 3) != 0) std::rewind(f);
    std::string text;
    std::string line;
    bool more = true;
    while (more) {
        line.clear();
        int c;
        bool ended = false;
        // The whole line is consumed up to its newline, even past 511 characters, so the next line
        // starts in the right place; only the kept part is capped.
        while ((c = std::fgetc(f)) != EOF) {
            if (c == '\n') {
                ended = true;
                break;
            }
            if (line.size() < static_cast<std::size_t>(COLUMN_LAST)) line += static_cast<char>(c);
        }
        // A last line without a newline is still kept when it has text. An empty read at the end
        // of the file adds nothing.
        if (c == EOF && !ended) {
            more = false;
            if (line.empty()) break;
        }
        // Both LF and CRLF files end up with CRLF lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line += "\r\n";
        // The line that would reach the limit is dropped and replaced by the notice: with limit
        // 10240, text at 10230 and a 12-byte line, 10242 >= 10240 stops the read.
        if (static_cast<long>(text.size() + line.size()) >= limit) {
            text += "\r\nFile is too large to view completely.\r\n";
            break;
        }
        text += line;
    }
    std::fclose(f);
    // A blank before every carriage return, blanks for tabs.
    for (char ch : text) {
        // Each CR gets a blank before it, which PreviewLines removes again.
        if (ch == '\r') p.text += ' ';
        p.text += ch == '\t' ? ' ' : ch;
    }
    return p;
}

namespace {

// Undoes the line ending LoadFilePreview writes: it cuts at LF, then drops the CR and the one
// blank before it. Text that ends in LF yields no empty last line.
std::vector<std::string> PreviewLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string l = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty() && l.back() == ' ') l.pop_back();  // the blank before the CR
        lines.push_back(l);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

}  // namespace

PreviewRanges PreviewScrollRanges(const std::string& previewText, int visibleColumns) {
    const std::vector<std::string> lines = PreviewLines(previewText);
    PreviewRanges r;
    // Four lines are visible, matching the ruler's four labels, so 10 lines give a maximum first
    // line of 6.
    r.maxFirstLine = static_cast<int>(lines.size()) - 4;
    // With four lines or fewer, only the first line is measured; otherwise n equals the line count
    // and every line counts. For example, three lines give maxFirstLine -1 and n = 1.
    const std::size_t n = r.maxFirstLine <= 0 ? std::min<std::size_t>(1, lines.size())
                                              : static_cast<std::size_t>(r.maxFirstLine + 4);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < n && i < lines.size(); ++i) longest = std::max(longest, lines[i].size());
    // This is the last first column that still shows the end of the longest line: longest 100 with
    // 80 visible gives 21. The value is zero or negative when everything fits.
    r.maxFirstColumn = static_cast<int>(longest) - visibleColumns + 1;
    return r;
}

// Adds one character per column to each ruler line, for 1-based columns b+1 to e. For b = 0 and e
// = 12, marks reads "....|....0..", tens has '1' under column 10, and hundreds stays blank until
// column 100.
ColumnRuler DrawColumnRuler(int b, int e, int firstLine) {
    ColumnRuler r;
    for (int d = b + 1; d <= e; ++d) {
        const bool ten = d % 10 == 0;
        r.hundreds += ten && d >= 100 ? static_cast<char>('0' + (d / 100) % 10) : ' ';
        r.tens += ten ? static_cast<char>('0' + (d / 10) % 10) : ' ';
        r.marks += ten ? '0' : (d % 5 == 0 ? '|' : '.');
    }
    // A negative first line labels from 1, the same as 0.
    const int base = firstLine > 0 ? firstLine : 0;
    for (int i = 0; i < 4; ++i) r.lineLabels[static_cast<std::size_t>(i)] = std::to_string(base + i + 1);
    return r;
}

// --- finish ---------------------------------------------------------------------------------

namespace {

bool SameRange(const ColumnRange& a, const ColumnRange& b) {
    return a.used == b.used && a.start == b.start && a.end == b.end;
}

// Compares at most BATCH_PATH_SIZE bytes, stopping at the first NUL.
bool SameText(const char* a, const char* b) { return std::strncmp(a, b, BATCH_PATH_SIZE) == 0; }

}  // namespace

// Returns false at the first difference found. Each count is compared before its list, so clamping
// a's count also bounds b's, and entries past the count may differ freely.
bool SameWizardSettings(const BatchRcd& a, const BatchRcd& b) {
    if (a.SKIP != b.SKIP || a.output_format != b.output_format || a.error_file_on != b.error_file_on) return false;
    if (!SameText(a.input_path, b.input_path) || !SameText(a.output_path, b.output_path)) return false;
    if (a.output_layout_flags != b.output_layout_flags || a.sinfo_flags != b.sinfo_flags ||
        a.sinfo_stand_flags != b.sinfo_stand_flags || a.sinfo_species_flags != b.sinfo_species_flags)
        return false;
    if (a.column_count != b.column_count) return false;
    // The species page's mode: which of the height and site-index rows a run reads.
    if (a.site_index_given != b.site_index_given) return false;
    const int n = std::clamp<int>(a.column_count, 0, BATCH_MAX_COLUMNS);
    for (int i = 0; i < n; ++i)
        if (a.column_ids[i] != b.column_ids[i]) return false;
    for (int i = 0; i < BATCH_SPECIES_SLOTS; ++i)
        if (!SameRange(a.SPECIES[i], b.SPECIES[i]) || !SameRange(a.HEIGHT[i], b.HEIGHT[i]) ||
            !SameRange(a.SITE_INDEX[i], b.SITE_INDEX[i]) || !SameRange(a.SPECCOMP[i], b.SPECCOMP[i]) ||
            !SameRange(a.STOCK_HT[i], b.STOCK_HT[i]) || !SameRange(a.GW_EXGAIN[i], b.GW_EXGAIN[i]))
            return false;
    for (int i = 0; i < BATCH_FERT_SLOTS; ++i)
        if (!SameRange(a.FERT_STARTAGE[i], b.FERT_STARTAGE[i])) return false;
    // The same 25 single ranges are listed in the same order for both records, so index i pairs
    // like fields.
    const ColumnRange ra[] = {a.TABLENUM,          a.FIZ,        a.DENSITY,    a.TRT,       a.CT_DENSITY,
                              a.CT_HEIGHT,         a.PN,         a.OAF1,       a.OAF2,      a.AGE,
                              a.breast_height_age, a.AREA,       a.ARMILLARIA, a.UTIL,      a.SITE,
                              a.REGEN_DEL,         a.DECAY,      a.WASTE,      a.BREAKAGE,  a.BEC,
                              a.VRAF_EDGE1,        a.VRAF_EDGE2, a.VRAF_EDGE3, a.VRAF_PERC, a.VRAF_HT};
    const ColumnRange rb[] = {b.TABLENUM,          b.FIZ,        b.DENSITY,    b.TRT,       b.CT_DENSITY,
                              b.CT_HEIGHT,         b.PN,         b.OAF1,       b.OAF2,      b.AGE,
                              b.breast_height_age, b.AREA,       b.ARMILLARIA, b.UTIL,      b.SITE,
                              b.REGEN_DEL,         b.DECAY,      b.WASTE,      b.BREAKAGE,  b.BEC,
                              b.VRAF_EDGE1,        b.VRAF_EDGE2, b.VRAF_EDGE3, b.VRAF_PERC, b.VRAF_HT};
    for (std::size_t i = 0; i < std::size(ra); ++i)
        if (!SameRange(ra[i], rb[i])) return false;
    if (a.VRAF_EDGE_TPYE != b.VRAF_EDGE_TPYE || a.VRAF_CC_TPYE != b.VRAF_CC_TPYE) return false;
    if (a.mapping_count != b.mapping_count) return false;
    const int m = std::clamp<int>(a.mapping_count, 0, BATCH_MAX_MAPPINGS);
    for (int i = 0; i < m; ++i)
        if (std::memcmp(&a.mappings[i], &b.mappings[i], sizeof a.mappings[i]) != 0) return false;
    return true;
}

void SetDefaultCustomColumns(BatchRcd& s) {
    // Only a custom format with an empty list is filled; an existing list is never replaced.
    if (s.output_format != OUTPUT_FORMAT_CUSTOM || s.column_count != 0) return;
    s.column_count = 4;
    s.column_ids[0] = 0;
    s.column_ids[1] = 51;
    s.column_ids[2] = 18;
    s.column_ids[3] = 1;
}

std::string CompletenessMessage(const BatchRcd& s) {
    auto missing = [](const ColumnRange& r) { return r.used && (r.start < 0 || r.end < 0); };  // column 1 is stored 0
    // The first switched-on group with an unset start or end wins, in the order thinning,
    // fertilisation, retention.
    if (missing(s.CT_DENSITY)) return "Value(s) missing for commercial thinning";
    if (missing(s.FERT_STARTAGE[0])) return "Value(s) missing for fertilization";
    if (missing(s.VRAF_EDGE1)) return "Value(s) missing for variable retention";
    return {};
}

int PreviewSkipFor(const std::string& beginLineText, int storedSkip) {
    // The begin line must be a whole number from 1 to INT16_MAX: "1" skips 0 lines and "3" skips
    // 2.
    const appkit::TypedNumber line = appkit::ReadTypedWholeNumber(beginLineText, 1, INT16_MAX);
    if (const std::optional<double> first = line.Number(); first && line.Ok()) return static_cast<int>(*first) - 1;
    // Blank, refused or out-of-range text such as "0" falls back to the stored count, and a
    // negative stored count becomes 0.
    return std::max(0, storedSkip);
}
