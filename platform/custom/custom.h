// The table formatter shared by wingrova and bgrova.
//
// A program describes every column it can show in a column catalogue: a
// table of `column` records (wingrova) or `batch_column` records (bgrova),
// a table of 22 `column_groups` whose lines span adjacent columns, and a
// table of named `column_set` lists for the column chooser.  A
// `ColumnSelection` is a list of catalogue rows that lives in the caller's
// storage (a record's saved custom list, a view's own list); it turns that
// list into table text: header lines, one line per output row, dash lines.
//
// The formatter never copies the catalogue.  Every call reads the rows in
// place, so a view may relabel or reformat rows between two writes and the
// next write shows the change.
//
// The library is free of Qt and of the engine: the units flag, the
// commercial-thinning display flag, the table precision and the few values
// that need the engine's conversions reach it through `CustomEngineLink`,
// which each program binds once at start-up.  See docs/table-formatter.md.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "document_tables.h"
#include "inrcd.h"

// ---------------------------------------------------------------------------
// Catalogue records (exchange layout: packed, little-endian, 356 / 200 /
// 4146 bytes).  Texts are single-byte and NUL-terminated.
// ---------------------------------------------------------------------------
#pragma pack(push, 1)

// wingrova's column record.
struct column {
    char name[60];                // metric name; "<end>" ends the chooser rows
    char imperial_name[60];       // empty: the metric name
    char unit[10];                // metric unit
    char imperial_unit[10];       // empty: the metric unit
    char format[20];              // printf format with every '%' doubled
    float factor;                 // metric value x factor = imperial value
    char header[3][30];           // column header lines 1-3 (metric)
    char imperial_header[3][30];  // empty line: the metric line
    int32_t width;                // width of the column in characters
    int32_t group;                // index into the group table; negative: none
    int32_t source;               // >= 0: output-row column; < 0: CustomSource
};

// bgrova's column record: the same 356 bytes, laid out by bgrova.
struct batch_column {
    char name[120];
    char unit[10];
    char imperial_unit[10];
    char format[20];
    float factor;
    char header[3][30];
    char imperial_header[3][30];
    int16_t width;
    int16_t reserved;  // 0
    int16_t category;  // group index; negative: a stand-level value
    int16_t level;     // -1 when category is negative, else 0
    int32_t source;
};

struct column_groups {
    char title[50];
    char unit_line[50];
    char imperial_title[50];      // empty: the metric title
    char imperial_unit_line[50];  // empty: the metric unit line
};

struct column_set {
    char name[50];       // an empty name ends the set table
    int32_t list[1024];  // catalogue rows, ended by -1
};

#pragma pack(pop)

static_assert(sizeof(column) == 356);
static_assert(offsetof(column, imperial_name) == 60);
static_assert(offsetof(column, unit) == 120);
static_assert(offsetof(column, imperial_unit) == 130);
static_assert(offsetof(column, format) == 140);
static_assert(offsetof(column, factor) == 160);
static_assert(offsetof(column, header) == 164);
static_assert(offsetof(column, imperial_header) == 254);
static_assert(offsetof(column, width) == 344);
static_assert(offsetof(column, group) == 348);
static_assert(offsetof(column, source) == 352);
static_assert(sizeof(batch_column) == 356);
static_assert(offsetof(batch_column, unit) == 120);
static_assert(offsetof(batch_column, format) == 140);
static_assert(offsetof(batch_column, factor) == 160);
static_assert(offsetof(batch_column, header) == 164);
static_assert(offsetof(batch_column, imperial_header) == 254);
static_assert(offsetof(batch_column, width) == 344);
static_assert(offsetof(batch_column, reserved) == 346);
static_assert(offsetof(batch_column, category) == 348);
static_assert(offsetof(batch_column, level) == 350);
static_assert(offsetof(batch_column, source) == 352);
static_assert(sizeof(column_groups) == 200);
static_assert(sizeof(column_set) == 4146);
static_assert(offsetof(column_set, list) == 50);

// Number of entries of every group table.
constexpr int kColumnGroupCount = 22;
// Capacity of a set list and of a selection list.
constexpr int kColumnSetListSize = 1024;
constexpr int kMaxSelectedColumns = 1024;
// A value at or below this means "none" (nothing to show at that row).
constexpr float kCustomNoValue = -1.0e8f;

// ---------------------------------------------------------------------------
// Source codes.  A source of 0 to 99 is that column of the 100-float output
// row; the negative codes below are values the formatter derives from the
// record.  docs/table-formatter.md gives each code's rule.
// ---------------------------------------------------------------------------
namespace CustomSource {
enum : int {
    Age = -1,        // stand age of the row (row_age)
    MaiTotal0 = -2,  // -2..-8: mai_rows cells 0..6
    MaiMerch325 = -8,
    LogVolumeAll = -9,     // sum of the eight log grades (columns 80-87)
    TopHeight = -10,       // row_height
    LumberRecovery = -11,  // lumber_recovery
    MorvDbhg0 = -12,       // -12..-18: DBHg above 0, 7.5, 12.5 .. 32.5
    MorvDbhg325 = -18,
    MorvUserVolume = -19,  // merch_rows cell 6
    MorvUserMai = -20,     // mai_rows cell 8
    MorvUserDbhg = -21,    // DBHg above the user limit
    QtsUserVolume = -22,   // merch_rows cell 6
    CropVolume = -24,      // column 9
    CropDbhg = -25,        // column 10
    UserVolume = -27,      // merch_rows cell 6
    UserMai = -28,         // mai_rows cell 8
    TreesAbove0 = -29,     // -29..-35: trees above 0, 7.5, 12.5 .. 32.5
    TreesAbove325 = -35,
    TreesUser = -36,
    BasalArea0 = -37,  // -37..-43: basal area above the limits
    BasalArea325 = -43,
    BasalAreaUser = -44,
    Dbhg0 = -45,  // -45..-51: DBHg above the limits
    Dbhg325 = -51,
    DbhgUser = -52,
    MerchVolume125 = -53,  // -53..-57: merch_rows cells 0..4
    MerchVolume325 = -57,
    TotalAgeBatch = -58,  // total age (years since germination)
    CropBasalArea = -59,
    MerchPlusCt125 = -60,  // 12.5+ volume with the thinning added back
    HarvestRevenue = -61,  // -61..-68: economic results, see docs
    TreeToTruckCost = -62,
    HaulCost = -63,
    MillingCost = -64,
    RevenuePerM3 = -65,
    HarvestCostPerM3 = -66,
    NetPresentValue = -67,
    SiteValue = -68,
    SiteValueVariant1 = -69,  // -69..-78: site value variants 1..10
    SiteValueVariant10 = -78,
    MorvPlotAge = -84,      // total age (x axis of the other model's plots)
    VolumePerTree = -85,    // total volume 0.0+ / whole trees
    WellSpacedAll10 = -86,  // -86..-90: well-spaced trees, all heights
    WellSpacedAll20 = -90,
    WellSpacedTall10 = -91,  // -91..-95: well-spaced trees above the height
    WellSpacedTall20 = -95,
    OafImpact = -96,
    JobsSilviculture = -97,
    JobsHarvest = -98,
    JobsTotal = -99,
    AgeDisturbance = -100,   // GROVA age (row_age)
    AgeGermination = -101,   // total age
    AgeTotal = -102,         // total age
    AgePlanting = -103,      // years since planting
    AgeBreastHeight = -104,  // breast-height age (engine link)
    Crop250Volume = -105,
    Crop250Dbhg = -106,
    VrafImpact = -107,
    Mai75 = -200,  // mai_rows cell 7
    // Per-diameter-class tables of the batch catalogue.
    VolumePerTreeMerch = -239,   // stock volume 12.5+ / whole trees 12.5+
    VolumePerTreeClass0 = -240,  // -240..-258: column 61+i / column 41+i
    MortalityMeanHeight = -259,  // -259..-263: cumulative mortality
    MortalityVolume = -260,
    MortalityBasalArea = -261,
    MortalityDbhg = -262,
    MortalityTrees = -263,
    PeriodicMortality0 = -264,  // -264..-270: mort_rows cells 5..11
    SnagsAll = -271,
    Snags0 = -272,  // -272..-278: snag_rows cells 0..6
    CwdTreesAll = -279,
    CwdTrees0 = -280,  // -280..-286: cwd_periodic_number
    CwdVolumeAll = -287,
    CwdVolume0 = -288,  // -288..-294: cwd_periodic_volume
    CwdCumulativeAll = -295,
    CwdCumulative0 = -296,  // -296..-302: cwd_cum_volume
    // Stand information of the batch catalogue: -2000..-2088.
    StandTableId = -2000,
    StandSpeciesCode1 = -2001,  // ..-2005
    StandComposition1 = -2006,  // ..-2010
    StandSiteIndex1 = -2011,    // ..-2015
    StandInitialDensity = -2016,
    StandPctDensity = -2017,
    StandCtHeight = -2018,
    StandCtDensity = -2019,
    StandUserMerch = -2020,
    StandOaf1 = -2021,
    StandOaf2 = -2022,
    StandRecordNumber = -2023,
    StandArea = -2024,
    StandRegenType = -2025,
    StandRegenDelay = -2026,
    StandFertStart1 = -2027,  // ..-2031
    StandDwb100 = -2032,
    StandBecZone = -2033,
    StandSiteCurve1 = -2034,        // ..-2038
    StandBaseTopHeight1 = -2039,    // ..-2043
    StandActualTopHeight1 = -2044,  // ..-2048
    StandStockHeight1 = -2049,      // ..-2053
    StandGeneticWorth1 = -2054,     // ..-2058
    StandGwVolumeGain1 = -2059,     // ..-2063
    StandFertResponse11 = -2064,    // ..-2088: species s, application a at
                                    // -2064 - 5 s - a
    StandLast = -2088,
};
}  // namespace CustomSource

// What a source code stands for; kNone for a code the formatter does not
// know (such a column shows nothing).
enum class CustomSourceKind { kNone, kRowColumn, kNumber, kText };
CustomSourceKind ClassifySource(int source);
// Whether a source reads the dead-wood tables of a full engine run (periodic
// mortality by class, snags, debris): a table without such a column is
// served as well by a run that builds none.
bool SourceReadsDeadWood(int source);

// ---------------------------------------------------------------------------
// The engine flags and engine conversions the formatter reads.  Each
// program binds them once; unbound flags read as the engine's initial
// values (1), unbound functions give "none".
// ---------------------------------------------------------------------------
struct CustomEngineLink {
    const int16_t* metric = nullptr;           // 1 metric, 0 imperial
    const int16_t* display_ct = nullptr;       // list the thinning removal row
    const int16_t* table_precision = nullptr;  // decimals of the key columns
    // Ratio of adjusted to unadjusted volume at age x (operational
    // adjustments, variable retention); the engine's GetOAFFactor / GetVRAF.
    float (*oaf_factor)(Document_Output_Tables*, char byHeight, float x) = nullptr;
    float (*vraf_factor)(Document_Output_Tables*, char byHeight, float x) = nullptr;
    float (*dwb_factor)(Document_Output_Tables*, char byHeight, float x) = nullptr;
    // Breast-height age of the first species at a stand age.
    float (*bh_age)(Document_Output_Tables*, float standAge) = nullptr;
    // Top height of species i at breast-height age 50, without (gain 0) or
    // with (gain 1) fertiliser and genetic gain.
    float (*top_height_50)(Document_Output_Tables*, int species, int gain) = nullptr;
    // Name of a site curve.
    const char* (*curve_name)(int curve) = nullptr;
    // Height (m) a well-spaced tree of the stand must pass (wingrova: its
    // well-spaced height table for the first species); unbound: 2.0.
    float (*well_spaced_height)(Document_Output_Tables*) = nullptr;
};
void SetCustomEngineLink(const CustomEngineLink& link);
const CustomEngineLink& GetCustomEngineLink();

// The volume-per-tree figures of a row of the main table (metric), the same
// in every table and plot that shows them. A volume is divided by the trees
// of its own utilisation limit counted in whole trees, and a row without a
// whole tree has 0 (a count of a thousandth of a tree made trees of
// thousands of m3).
// - The stock table's merchantable volume of 12.5 cm and over (its classes
//   from 15 cm up).
float StockVolume125(const float* row);
// - The trees of 12.5 cm and over as whole trees: all trees (column 7) less
//   the 0, 5 and 10 cm classes, each rounded to a whole tree; never below 0.
float WholeTrees125(const float* row);
// - StockVolume125 per tree of WholeTrees125; 0 without a whole tree.
float StockVolumePerTree125(const float* row);
// - A volume per tree of a count rounded to whole trees; 0 without one.
float VolumePerWholeTree(float volume, float trees);

// A program's catalogue may register its number of rows, so that every
// selection over it knows the rows behind the end row without being told.
void RegisterColumnCatalogue(const void* catalogue, int rows);
int RegisteredCatalogueRows(const void* catalogue);  // 0 when unknown

// ---------------------------------------------------------------------------
// The formatter.
// ---------------------------------------------------------------------------
class ColumnSelection {
public:
    // list / count: the caller's storage, edited in place; they are only read
    // when a call needs them, so a view may fill them after construction.
    // catalogueRows: the number of rows of the catalogue table; 0 means the
    // registered number, else "up to and including the row named <end>".
    ColumnSelection(short* list, short* count, column* columns, column_groups* groups, column_set* sets,
                    int catalogueRows = 0);
    ColumnSelection(short* list, short* count, batch_column* columns, column_groups* groups, column_set* sets,
                    int catalogueRows = 0);

    // The caller's list and count; views read and write them directly.
    short* list;
    short* count;
    // Table number (the economics view: 0 analysis, 1 sensitivity).
    short table_number = 0;
    // Group headings: when set, a group line wider than the columns it spans
    // widens the table after the span's last column (PadforSpannedHeader).
    short group_headings = 1;
    // Screen and print layout (off by default): a column whose header line
    // fills it gets one more blank on its left, and a group line that fills
    // its span one more after the span, so that neighbouring headings never
    // run together; so does a column whose value can fill its format's
    // field (a number whose format does not begin with a blank, a text
    // whose format has no precision below its width).  Values keep their
    // formats, right-aligned.
    short column_gap = 0;
    // With column_gap, a file's layout (bgrova's Custom output): every row
    // is exactly as wide as the header.  A value that would fill its column
    // to the left edge, or be wider, is written to fit with its blank: a
    // number with fewer decimals, else as stars; a text cut.  The first
    // such cell of each column in a ViewOutputTable call is noted in
    // `unfit_cells` (cleared by each call).  Off: such a value is written
    // whole after one blank, the line wider than the header.
    short fit_cells = 0;
    struct UnfitCell {
        short column = 0;   // position in the selection
        int row = 0;        // output row
        std::string whole;  // the value as its format writes it
        std::string shown;  // what the cell holds (no blanks around it)
    };
    std::vector<UnfitCell> unfit_cells;

    // Header lines: the two group lines (when groupHeadings and a selected
    // column belongs to a group) and the three column header lines, each
    // ended by lineEnd.
    void Header(std::ostream& os, const char* lineEnd, InRcd* record, bool groupHeadings);
    // One line per output row.  delimiter "" (or null): padded columns;
    // otherwise the values as formatted, joined by the delimiter.  mode 0:
    // the rows of the table, and the thinning removal row when the engine's
    // Display_CT is set; mode 1 (batch): the rows of the table only.
    void ViewOutputTable(std::ostream& os, Document_Output_Tables* record, const char* delimiter, const char* lineEnd,
                         short mode);
    void PrintDashes(std::ostream& os, const char* lineEnd);
    short GetWidth();
    short GetIndex(short i);         // source code of selected column i
    short GetColumnNumber(short i);  // catalogue row of selected column i
    // Display name in the current units.  species: the first species'
    // descriptor (its code comes first) or null; a name holding "%s" shows
    // the species code there.
    std::string GetName(short i, const char* species);
    const char* GetUnit(short i);  // read in place, in the current units
    // The displayed (converted) value of column i at a row; false and
    // kCustomNoValue when there is none.
    bool ProcessValueFloat(Document_Output_Tables* record, int row, int i, float* out);
    // The metric value of any source code at a row; limit is the
    // utilisation limit of the codes that take one (user columns).
    bool LookupColumnValue(Document_Output_Tables* record, int row, int source, float* out, float limit);
    void PrintValue(short i, std::ostream& os, float value);
    void PadforSpannedHeader(std::ostream& os, int i, char fill);
    void RemoveColumn(short i);
    // Decimals of the key columns from the engine's Table_Precision: in a
    // table by age (reportType 1) the age columns take Table_Precision and
    // the top height 1; otherwise the top height takes it and ages 1.
    void ResetPrecision(short reportType);
    // Decimals of the age columns (0 to 4) in a field of `width` characters
    // (-1: the format's width moved by the decimals, as ResetPrecision
    // moves it); lasts until the next call of this or ResetPrecision.
    void SetAgeDecimals(int decimals, int width = -1);
    // Whether `value` written as column i fits it in a file's layout
    // (fit_cells): a blank left on its left, unless the column starts the
    // line.
    bool ValueFits(short i, double value);
    // The characters of a text that column i shows whole in a file's
    // layout: its width less the blank kept on its left (none where the
    // column starts the line) and its format's own text, no more than the
    // format's precision.
    int TextRoom(short i);

    // Removes list entries that name no catalogue row (and the end row) and
    // brings the count into 0..kMaxSelectedColumns.  Returns the number of
    // entries removed.
    int Clean();
    int CatalogueRows() const { return rows_; }
    bool IsBatchLayout() const { return batch_; }

    // Read access to a catalogue row in the caller's layout (row < 0 or
    // beyond the catalogue: empty texts, zeros).
    struct RowView {
        std::string name, imperial_name, unit, imperial_unit, format;
        std::string header[3], imperial_header[3];
        float factor = 1.0f;
        int width = 0, group = -1, source = 0;
    };
    RowView Row(int row) const;
    const column_set* Sets() const { return sets_; }
    const column_groups* Groups() const { return groups_; }

private:
    struct Cell;  // one formatted column of a line
    const unsigned char* base_;
    column_groups* groups_;
    column_set* sets_;
    bool batch_;
    int rows_;
    int age_decimals_ = -1;  // -1: as the format says
    int height_decimals_ = -1;
    int age_width_ = -1;  // -1: the format's, moved by the decimals

    void Init(int catalogueRows);
    int SelectedCount() const;
    int SelectedRow(int i) const;  // -1 when entry i is not a usable row
    bool Metric() const;
    int ColumnWidth(const RowView& r) const;
    std::vector<int> SpanPads() const;
    std::string FormatValue(const RowView& r, bool has, double v, const std::string& text) const;
    bool Resolve(Document_Output_Tables* rec, int row, int source, float limit, double* out, std::string* text) const;
};

// ---------------------------------------------------------------------------
// The column chooser's logic (the window is the program's): a working copy
// of the selection that the dialog edits and writes back on OK.
// ---------------------------------------------------------------------------
class ColumnChooserModel {
public:
    // capacity: room of the caller's list (1024 for a stand's custom list).
    ColumnChooserModel(ColumnSelection* selection, int capacity);

    std::vector<std::string> SetNames() const;  // for the set combo box
    int CurrentSet() const { return set_; }
    bool ChooseSet(int set);
    // Rows of the current set that are not selected, in set order.
    std::vector<int> Available() const;
    const std::vector<int>& Selected() const { return selected_; }
    std::string NameOf(int row) const;  // display name in the current units

    bool Add(int row);  // false: unknown, already selected or full
    int AddAll();       // adds every available row; returns how many
    bool Remove(int position);
    void RemoveAll();
    bool MoveUp(int position);
    bool MoveDown(int position);
    // Writes the working list through the selection's list and count.
    void Commit();

private:
    ColumnSelection* sel_;
    int capacity_;
    int set_ = 0;
    std::vector<int> selected_;
    bool Known(int row) const;
};

// The utilisation limit dialog's logic.
struct UtilLimitResult {
    bool ok = false;
    float limit_cm = 0.0f;  // metric limit to store when ok
    std::string message;    // the refusal text when not ok
};
// The edit text for a limit in cm ("%5.2f +", converted to inches when
// metric is false).
std::string UtilLimitText(float limitCm, bool metric);
// The bands a limit is typed in: metric 0-7.5 or 12.5-32.5 cm; per inch
// those converted and rounded inward to the hundredth (0-2.95 or
// 4.93-12.79 in), so that a limit typed in inches is one the metric bands
// hold.
struct UtilLimitBands {
    double low1 = 0, high1 = 0, low2 = 0, high2 = 0;
};
UtilLimitBands UtilLimitBandsShown(bool metric);
// "Other Utilization must be between 0 and 7.5, or between 12.5 and 32.5.",
// naming the box as its dialog does ("User Utilization").
std::string UtilLimitRangeText(bool metric, const std::string& name = "Other Utilization");
// The label beside the edit: "cm (0 - 7.5 or 12.5 - 32.5)".
std::string UtilLimitUnitText(bool metric);
// Reads and checks an edited limit within UtilLimitBandsShown (bounds
// included), with at most two decimals (the edit shows hundredths). The
// number is read whole by appkit::ReadTypedNumber (the "+" the edit shows
// may follow it); a text that is no number is refused with the reader's
// reason before the range.
UtilLimitResult ParseUtilLimit(const std::string& text, bool metric, const std::string& name = "Other Utilization");
// The limit a dialog takes at OK: ParseUtilLimit's when the user edited the
// box or it holds another text than UtilLimitText's for the stored limit,
// else the stored one bit for bit (an older limit outside today's bands
// included).
UtilLimitResult TakeUtilLimit(const std::string& text, bool metric, bool edited, float storedCm,
                              const std::string& name = "Other Utilization");
// What the box says beside a stored limit its text cannot stand for (typed
// back, UtilLimitText's text is refused or is another limit: 17.175 cm
// shown "17.18 +", 999999 past the bands): "keeps 17.175, which cannot be
// typed here", the limit in the units shown to the precision it is held
// with; empty for a limit the text stands for.
std::string UtilLimitNote(float storedCm, bool metric);
