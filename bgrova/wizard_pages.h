// The Qt-free rules of the settings wizard's pages: what each column page
// checks and stores (species, stand variables, thinning, fertilisation,
// retention), the stand page's zone chain, the retention page's method
// table, the custom layout page's flag words and enabling rules, the table
// range check, and the texts of the curve mapping pages.
//
// The pages hand their controls over as a PageControls (text and check
// state by control id); the rules read them, answer the first message of
// a failed check ("" when it passes) and store into the working settings
// only when everything passed, except where a page writes a value before
// its checks (said at the function). Nothing here shows anything.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "aktext.h"
#include "batch_record.h"
#include "conv_list.h"
#include "wizard_core.h"

// The controls of a page, read by id.
struct PageControls {
    std::function<std::string(int id)> text;
    std::function<bool(int id)> checked;
    // Whether a control is shown; none: every control is.
    std::function<bool(int id)> shown = nullptr;
};

// One row of a column page: its field, its start edit, its end edit (0: a
// one-column row, the end equals the start) and whether it takes part.
struct ColumnRow {
    int field = 0;
    int startId = 0;
    int endId = 0;
    bool active = true;
};

// The generic check of a column page: each active row's edits must be
// numbers (CheckColumnNumbers) and a range of 1..511 (CheckColumnRange).
// "" or the first failure.
std::string CheckColumnRows(const std::vector<ColumnRow>& rows, const PageControls& c,
                            const RetentionNames& names = RetentionNames());
// The stored form of a row's edits: shown value - 1 (an empty edit -1),
// used = the row's active flag.
ColumnRange ReadColumnRow(const ColumnRow& row, const PageControls& c);

// --- the species page (5002) --------------------------------------------------------

namespace species_ids {
inline constexpr int SiteIndexMode = 30102, HeightMode = 30103;
inline constexpr int SiteClass = 32209, AgeStart = 32206, AgeEnd = 32207;
inline constexpr int SiteClassLabel = 32208, AgeLabel = 177, PercentLabel = 23808, Species1Label = 23799;
inline constexpr int SiRowLabel = 17110;  // "Site Index" or "Height" by the mode
inline constexpr int SiBox(int k) { return 17100 + k; }
inline constexpr int SpeciesBox(int k) { return k == 0 ? 0 : 23800 + k - 1; }  // none for species 1
inline constexpr int CodeStart(int k) { return 3400 + 2 * k; }
inline constexpr int PercentStart(int k) { return 3430 + 2 * k; }
inline constexpr int SiStart(int k) { return 3410 + 2 * k; }
inline constexpr int GwBox(int k) { return 23902 + 3 * k; }
inline constexpr int GwStart(int k) { return 23900 + 3 * k; }
inline constexpr int StockBox(int k) { return 101 + 3 * k; }
inline constexpr int StockStart(int k) { return 102 + 3 * k; }
inline constexpr int HeaderStart(int k) { return 23810 + 2 * k; }
}  // namespace species_ids

inline constexpr const char* SPECIES_NONE_MESSAGE = "At least one Site Index or Height must be selected";
inline constexpr const char* SPECIES_NONE_CAPTION = "Invalid input";

// Checks and stores the species page (nothing stored on a failure). It
// stores only the rows it shows: the other mode's ranges, the total age and
// site index class while hidden, and an unused species' ranges keep what
// they held; a row switched off keeps its columns, unused. On a failure
// `caption` is the box's caption.
std::string SpeciesPageCheckAndStore(BatchRcd& s, const PageControls& c, bool finishing, std::string& caption);

// --- the stand-variables page (5003) --------------------------------------------------

struct StandRow {
    int field;
    int row;   // box (or label) id; start edit row + 1, end edit row + 2
    bool box;  // false: always active
    bool oneColumn;
    const char* label;
};
const std::vector<StandRow>& StandPageRows();
inline constexpr int STAND_CT_SWITCH = 101, STAND_FERT_SWITCH = 102, STAND_VR_SWITCH = 103;
inline constexpr int STAND_DECAY = 17039, STAND_WASTE = 17032, STAND_BREAKAGE = 17034, STAND_BEC = 17041,
                     STAND_ARMILLARIA = 104;

// The boxes a click on `box` (now `checked`) pulls along, with their new
// states, in order.
std::vector<std::pair<int, bool>> StandBoxCascade(int box, bool checked);

// The stand page's check: the three switches and the retention ranges'
// used flags are written first; then the completeness checks when
// finishing, the rows, and the store.
std::string StandPageCheckAndStore(BatchRcd& s, const PageControls& c, bool finishing);

// --- the thinning (8000) and fertilisation (7000) pages --------------------------------

inline constexpr int CT_HEIGHT_ROW = 17821, CT_DENSITY_ROW = 17824;
std::string ThinningPageCheckAndStore(BatchRcd& s, const PageControls& c);

// Application n (0..4): its box and first edit.
inline constexpr int FertBox(int n) { return n == 0 ? 115 : 103 + 3 * (n - 1); }
std::string FertPageCheckAndStore(BatchRcd& s, const PageControls& c);

// --- the retention page (5010) -----------------------------------------------------------

inline constexpr int VR_FORMULA = 109, VR_GEOMETRIC = 110, VR_USER = 111, VR_CC_DIRECT = 114, VR_CC_BASAL = 115;
inline constexpr int VrRow(int i) { return 17840 + 3 * i; }  // rows 0-2 edges, 3 crown cover, 4 height
inline constexpr int VrLabel(int i) { return 118 + i; }

struct RetentionLayout {
    std::array<std::string, 3> labels;  // rows 1-3 ("" where hidden)
    std::array<bool, 3> shown;
    bool row2OneColumn = false;
    std::array<int, 3> fieldOfRow;  // 55 VRAF_EDGE1, 56 VRAF_EDGE2, 57 VRAF_EDGE3
    std::string crownCoverLabel;
    bool crownCoverRadios = false;
};
// method: VRAF_EDGE_GEOMETRIC, VRAF_EDGE_FORMULA or anything else (user).
RetentionLayout RetentionMethodLayout(int method, bool fromBasalArea);
// The names of fields 55-58 as the page would show them for these settings.
RetentionNames RetentionNamesFor(int method, bool fromBasalArea);
RetentionNames RetentionNamesFor(const BatchRcd& s);

std::string RetentionPageCheckAndStore(BatchRcd& s, const PageControls& c);

// --- the custom layout page (5006) --------------------------------------------------------

namespace header_ids {
inline constexpr int TableSep = 107, ColumnHeaders = 105, Spanned = 102, Above = 103, InColumns = 104;
inline constexpr int Record = 200, TableId = 209, Stand = 115, StandSummary = 400, StandDetails = 503;
inline constexpr int Species = 101, SpeciesSummary = 502, SpeciesDetails = 504, Default = 109;
inline constexpr int StandItems[6] = {301, 302, 303, 304, 305, 306};
inline constexpr int SpeciesItems[5] = {401, 402, 403, 404, 405};
}  // namespace header_ids

struct HeaderFlags {
    std::uint16_t layout = 0, sinfo = 0, stand = 0, species = 0;
};
// The check states of the page for stored flags, by control id.
std::vector<std::pair<int, bool>> HeaderChecksFromFlags(const HeaderFlags& f);
// The flag words the page's controls make over the stored ones: each bit
// the page shows takes its control's state, every other bit stays as
// stored.
HeaderFlags HeaderFlagsFromControls(const HeaderFlags& stored, const std::function<bool(int id)>& checked);
// The enabling rules: the enabled state of each ruled control, and the
// check states forced by "In (left-hand) columns".
struct HeaderRules {
    std::vector<std::pair<int, bool>> enabled;
    std::vector<std::pair<int, bool>> forced;
};
HeaderRules HeaderEnablingRules(const std::function<bool(int id)>& checked);
// The Default button's check states.
std::vector<std::pair<int, bool>> HeaderDefaultChecks();

// --- the table range page (10190) -----------------------------------------------------------

inline constexpr const char* RANGE_ORDER_MESSAGE = "Ranging 'From' must be less than Ranging 'To'.";
inline constexpr const char* RANGE_STEP_MESSAGE =
    "The steps in the table must be larger than 0, unless 'From' and 'To' are the same number.";
inline constexpr const char* RANGE_CAPTION = "GROVA Error";

struct TableRangeShown {
    int from = 0, to = 350;
    double step = 10.0;
};
// The slider values for the stored range.
TableRangeShown TableRangeToShow(const BatchRcd& s);
// "" when from/to/step may be stored; else the message.
std::string CheckTableRange(float from, float to, float step);

// --- the curve mapping pages (5008, 5009) ------------------------------------------------------

struct VolumeSpecies {
    char region;
    const char* code;
    const char* name;
};
inline constexpr int VOLUME_SPECIES_COUNT = 12;
extern const VolumeSpecies kVolumeSpecies[VOLUME_SPECIES_COUNT];

// "Coastal  ", "Interior ", "Both     " of a region letter.
const char* MappingRegionText(char region);
// " %s\t%s\t->%s" of code, region text and target.
std::string MappingListLine(const std::string& code, char region, const std::string& target);
// A list line as shown in the fixed-pitch list: each tab padded with
// blanks to the next of the columns' character stops (MAPPING_LIST_STOPS,
// then every 8), so that the FIZ, the target and its name each start in
// one column whatever the code's length.
inline constexpr int MAPPING_LIST_STOPS[3] = {9, 20, 31};
std::string MappingListColumns(const std::string& line);
// " %s - \t%s" of the upper-cased code and the name, or `none`.
std::string MappingTarget(const std::string& code, const std::string& name, const char* none);
// The input code of the Add button: the first word of the first 9
// characters, upper-cased in ASCII, in Windows-1252 (cp1252FromTyped): a
// word longer than CONV_CODE_LIMIT characters, or with a character the
// code page cannot hold, is refused with the reason, never cut. An empty
// word is taken as an empty code.
appkit::TypedCp1252 MappingInputCode(const std::string& editText);
// "Coastal ", "Interior " or "" of a region letter (the Add messages).
const char* MappingRegionWord(char region);
