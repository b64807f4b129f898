// The Qt-free logic under the settings wizard of the window program: the
// page table and its conditions, the page base's number fields and column
// ranges, the 60 input fields with their ranges, the whole-record column
// overlap check, the input file preview and its column ruler, and the
// comparison of settings that decides whether Finish changed anything.
//
// Nothing here shows anything: checks answer the message text ("" when
// they pass), and the pages show it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "batch_record.h"

// --- pages ------------------------------------------------------------------------

inline constexpr int WIZARD_PAGE_COUNT = 13;
inline constexpr int WIZARD_FINISH = 129;
inline constexpr int WIZARD_NEXT = 126;
inline constexpr int WIZARD_BACK = 130;

// The page id of a table index (5001, 5002, 5003, 8000, 7000, 5010, 5007,
// 5004, 12140, 10190, 5006, 5008, 5009).
int WizardPageId(int index);
// The index of a page id; 0 when the id is not in the table.
int WizardPageIndex(int pageId);
// Whether the page of an index is shown for these (working) settings.
bool WizardPageShown(int index, const BatchRcd& settings);
// The next shown index after `index` (12 stays 12), the previous one
// before it (-1 before the first).
int NextShownPage(int index, const BatchRcd& settings);
int PreviousShownPage(int index, const BatchRcd& settings);
// The output file page, where the output and the error file named after
// it are chosen.
inline constexpr int WIZARD_OUTPUT_FILE_PAGE = 5007;
// Whether settings whose output or error file is a file the run reads (a
// stored clash) hold Next on the page of `index`: from the output file
// page on, which fixes it; the pages before it lead there. Finish is held
// on every page.
bool WizardNextHeldByClash(int index);
// The pages that place input columns: 5002, 5003, 8000, 7000, 5010.
bool IsColumnPage(int pageId);

// --- number fields and column ranges ------------------------------------------------

inline constexpr int COLUMN_LAST = 511;  // 1-based columns 1..511
inline constexpr const char* COLUMN_CAPTION = "Invalid value";
inline constexpr const char* OVERLAP_CAPTION = "Invalid values";

// ReadIntField's results.
inline constexpr int FIELD_OTHER = 0;   // no whole number: the value is 0
inline constexpr int FIELD_NUMBER = 1;  // the whole text is a number
inline constexpr int FIELD_EMPTY = 2;   // empty or blanks: the value is 0

// Reads a typed field as a whole decimal number, read whole by
// appkit::ReadTypedWholeNumber (blanks around it allowed; "12a", "12.5" and
// "12,5" are refused, never read as a part of them); `reason` (when given)
// says why a field was refused. A whole number beyond 32 bits reads as the
// 32-bit end on its side (FIELD_NUMBER), so that a range check refuses it
// with the field's own range rather than as no number; callers check a
// range before they store anything.
int ReadIntField(const std::string& text, int& value, std::string* reason = nullptr);
// "%d", or "" for 0 or less.
std::string WriteIntField(int value);
// The first failing rule of a 1-based range, else "".
std::string CheckColumnRange(int start, int end, const std::string& name);
// "Non-number in start/end column field of %s" when a status is FIELD_OTHER,
// followed by what a column box takes (a whole number from 1 to 511).
std::string CheckColumnNumbers(int startStatus, int endStatus, const std::string& name);

// --- input fields ------------------------------------------------------------------

inline constexpr int INPUT_FIELD_COUNT = 60;

// Names of the retention rows as the retention page shows them at present,
// by range: VRAF_EDGE1, VRAF_EDGE2, VRAF_EDGE3, VRAF_PERC.
struct RetentionNames {
    std::array<std::string, 4> names{"edge var. 1", "edge var. 2", "edge var. 3", "CC% var."};
};

std::string InputFieldName(int field, const RetentionNames& retention = RetentionNames());
ColumnRange InputFieldRange(const BatchRcd& settings, int field);
void SetInputFieldRange(BatchRcd& settings, int field, const ColumnRange& range);
// A field counts while its group is switched on (thinning, fertilisation,
// retention); every other field always.
bool InputFieldInForce(const BatchRcd& settings, int field);
// The order of the whole-record checks (the ages and site class only while
// HEIGHT1 is used).
std::vector<int> OverlapCheckOrder(const BatchRcd& settings);

// The owner of every 0-based column 0..511 (-1 none).
class ColumnMap {
public:
    ColumnMap() { Clear(); }
    void Clear();
    // Every used field's columns (clamped to 0..511), later fields over
    // earlier ones.
    void Fill(const BatchRcd& settings);
    // Whether no two fields in force claim one column; the first overlap
    // met is described in `message`.
    bool CheckAllOverlaps(const BatchRcd& settings, std::string& message,
                          const RetentionNames& retention = RetentionNames());
    int Owner(int column) const { return column >= 0 && column <= COLUMN_LAST ? owner_[column] : -1; }

private:
    std::array<int, COLUMN_LAST + 1> owner_;
};

// --- input file preview --------------------------------------------------------------

inline constexpr int PREVIEW_LIMIT = 10240;
inline constexpr const char* PREVIEW_CAPTION = "File Preview";

struct FilePreview {
    bool found = false;   // false: no such file (no message, empty preview)
    std::string text;     // lines end "\r\n", a blank before each CR, tabs as blanks
    std::string message;  // "Cannot read input file." when it could not be read
};

// The first lines of an input file, as the preview shows them: lines of at
// most 511 characters (the rest of a longer line is dropped), the notice
// "File is too large to view completely." when the next line would reach
// the limit.
FilePreview LoadFilePreview(const std::string& path, int limit = PREVIEW_LIMIT);

// The preview's line count and longest line, for the scroll ranges.
struct PreviewRanges {
    int maxFirstLine = 0;
    int maxFirstColumn = 0;
};
PreviewRanges PreviewScrollRanges(const std::string& previewText, int visibleColumns);

// The three ruler lines for the 1-based columns b+1..e and the four line
// numbers from firstLine.
struct ColumnRuler {
    std::string hundreds, tens, marks;
    std::array<std::string, 4> lineLabels;
};
ColumnRuler DrawColumnRuler(int b, int e, int firstLine);

// The lines the input preview passes over when a new input is chosen: the
// begin line the input page's box holds, read whole, less one ("3" opens
// the preview at line 3); else the stored count `storedSkip`.
int PreviewSkipFor(const std::string& beginLineText, int storedSkip);

// The completeness checks of Finish (input-file, species and stand pages):
// a switched-on group whose first range is unset (a range at column 1,
// stored 0, is set). "" or the first message.
std::string CompletenessMessage(const BatchRcd& settings);

// --- finish ------------------------------------------------------------------------------

// Whether Finish changed anything: the fields the wizard's pages edit.
bool SameWizardSettings(const BatchRcd& a, const BatchRcd& b);
// A Custom format without columns gets the default list: age, the volume
// at the user's utilisation, the mean diameter and top height (0, 51, 18, 1).
void SetDefaultCustomColumns(BatchRcd& settings);
