/*
 * Implements the settings wizard's page rules. Each page's check-and-store function reads controls
 * through PageControls and builds ColumnRow lists. It checks them with CheckColumnRows, where
 * numbers come first, then the range, and the first failure wins; only then does it write
 * ColumnRange values into the BatchRcd through ReadColumnRow and Off. Columns are stored as the
 * shown value minus one, and a row switched off keeps its columns with its used flag cleared. The
 * stand page writes used flags from its switches before any check, while the thinning and
 * retention stores keep the record's used flags. The layout page maps check boxes to bits of four
 * flag words through one table; the table-range and curve-mapping helpers compute checks and list
 * texts.
 */
#include "wizard_pages.h"

#include <algorithm>
#include <cctype>

#include "batch_text.h"
#include "akcase.h"

// --- column rows ------------------------------------------------------------------------

namespace {

// The value starts at 0 and whatever ReadIntField leaves in it is returned with its status
// dropped, so the shown callers use this only after the rows passed CheckColumnRows.
int FieldValue(const PageControls& c, int id) {
    int value = 0;
    ReadIntField(c.text(id), value);
    return value;
}

// Converts a shown 1-based column to the stored 0-based form, clamped to -1..32766: shown 12
// stores 11, shown 0 or anything below stores -1, and shown 40000 stores 32766.
std::int16_t Stored(int shown) { return static_cast<std::int16_t>(std::clamp(shown - 1, -1, 32766)); }

// The rows' check: numbers first, then the range.
std::string CheckRow(const ColumnRow& row, const PageControls& c, const RetentionNames& names) {
    int start = 0, end = 0;
    const int startStatus = ReadIntField(c.text(row.startId), start);
    // A one-column row (endId 0) takes its start as its end and passes FIELD_EMPTY as the end
    // status, so only the start edit is parsed.
    int endStatus = FIELD_EMPTY;
    if (row.endId == 0)
        end = start;
    else
        endStatus = ReadIntField(c.text(row.endId), end);
    const std::string name = InputFieldName(row.field, names);
    std::string message = CheckColumnNumbers(startStatus, endStatus, name);
    // The range is checked only when both numbers parsed, so a message names one problem at most.
    if (message.empty()) message = CheckColumnRange(start, end, name);
    return message;
}

}  // namespace

// Inactive rows are skipped; the first active row with a message ends the scan, so rows after it
// are not checked.
std::string CheckColumnRows(const std::vector<ColumnRow>& rows, const PageControls& c, const RetentionNames& names) {
    for (const ColumnRow& row : rows) {
        if (!row.active) continue;
        std::string message = CheckRow(row, c, names);
        if (!message.empty()) return message;
    }
    return {};
}

ColumnRange ReadColumnRow(const ColumnRow& row, const PageControls& c) {
    const int start = FieldValue(c, row.startId);
    const int end = row.endId == 0 ? start : FieldValue(c, row.endId);
    // The used flag follows the active flag even for an inactive row; callers that must keep an
    // inactive row's columns use Off instead of this result.
    return ColumnRange{static_cast<std::int16_t>(row.active ? 1 : 0), Stored(start), Stored(end)};
}

// --- the species page ---------------------------------------------------------------------

namespace {

// Whether a control is shown (every control when the page does not say).
bool Shown(const PageControls& c, int id) { return !c.shown || c.shown(id); }

// A row switched off: unused, its columns kept for when it is switched on
// again (and byte for byte when it was off already).
ColumnRange Off(const ColumnRange& r) { return ColumnRange{0, r.start, r.end}; }

}  // namespace

std::string SpeciesPageCheckAndStore(BatchRcd& s, const PageControls& c, bool finishing, std::string& caption) {
    using namespace species_ids;
    // Set up front so every failure except the no-site-index one reports under the column caption.
    caption = COLUMN_CAPTION;
    bool anySi = false;
    // At least one of the five site index or height boxes must be on, whatever the species boxes
    // say.
    for (int k = 0; k < 5; ++k) anySi = anySi || c.checked(SiBox(k));
    if (!anySi) {
        caption = SPECIES_NONE_CAPTION;
        return SPECIES_NONE_MESSAGE;
    }
    const bool heightMode = c.checked(HeightMode);
    // The total age and the site index class take part where they are
    // shown (Height mode; each shown by its used flag or the mode's click).
    const bool ageShown = heightMode && Shown(c, AgeStart);
    const bool siteShown = heightMode && Shown(c, SiteClass);

    // Each field read whole, as the column pages read theirs: "14x" is no
    // column number, never 14.
    auto check = [&](int field, int startId, int endId) {
        int start = 0, end = 0;
        const int startStatus = ReadIntField(c.text(startId), start);
        int endStatus = FIELD_EMPTY;
        if (endId == startId)
            end = start;
        else
            endStatus = ReadIntField(c.text(endId), end);
        const std::string name = InputFieldName(field);
        const std::string message = CheckColumnNumbers(startStatus, endStatus, name);
        return message.empty() ? CheckColumnRange(start, end, name) : message;
    };
    // Percentages are checked and stored for the species in use only when the second species' box
    // is on, so a single species takes none.
    const bool percent = c.checked(SpeciesBox(1));
    std::string message;
    for (int k = 0; k < 5 && message.empty(); ++k) {
        // Species 1 has no box and is always checked; for later species the first unchecked box
        // ends the check loop, so species after it are not checked.
        if (k > 0 && !c.checked(SpeciesBox(k))) break;
        message = check(k, CodeStart(k), CodeStart(k) + 1);
        if (message.empty() && percent) message = check(5 + k, PercentStart(k), PercentStart(k) + 1);
        if (message.empty() && c.checked(SiBox(k)))
            message = check((heightMode ? 15 : 10) + k, SiStart(k), SiStart(k) + 1);
        if (message.empty() && c.checked(GwBox(k))) message = check(20 + k, GwStart(k), GwStart(k) + 1);
        if (message.empty() && c.checked(StockBox(k))) message = check(28 + k, StockStart(k), StockStart(k) + 1);
    }
    if (message.empty() && siteShown) message = check(27, SiteClass, SiteClass);
    if (message.empty() && ageShown) message = check(26, AgeStart, AgeEnd);
    // Completeness is checked last, only when finishing, and only after every row passed.
    if (message.empty() && finishing) message = CompletenessMessage(s);
    if (!message.empty()) return message;

    // Store what the page shows. The other mode's row (heights in Site
    // Index mode, site indices in Height mode), the total age and site
    // index class where not shown, and every range of an unused species
    // keep what they held: a file that reads site index, height and age
    // together keeps all three.
    s.site_index_given = c.checked(SiteIndexMode) ? 1 : 0;
    // Reads a two-edit row whose end edit is the id after its start edit, marked used.
    auto read = [&](int startId) {
        return ColumnRange{1, Stored(FieldValue(c, startId)), Stored(FieldValue(c, startId + 1))};
    };
    for (int k = 0; k < 5; ++k) {
        // Unlike the check loop, this loop does not stop at the first unchecked species box; each
        // k is judged by its own box.
        const bool used = k == 0 || c.checked(SpeciesBox(k));
        if (!used) {
            // An unused species only switches its code row off; its percent, GW, stock and site
            // rows are left untouched.
            s.SPECIES[k] = Off(s.SPECIES[k]);
            continue;
        }
        s.SPECIES[k] = read(CodeStart(k));
        s.SPECCOMP[k] = percent ? read(PercentStart(k)) : Off(s.SPECCOMP[k]);
        s.GW_EXGAIN[k] = c.checked(GwBox(k)) ? read(GwStart(k)) : Off(s.GW_EXGAIN[k]);
        s.STOCK_HT[k] = c.checked(StockBox(k)) ? read(StockStart(k)) : Off(s.STOCK_HT[k]);
        // Height mode writes HEIGHT[k] and Site Index mode writes SITE_INDEX[k]; the other array
        // keeps its values.
        ColumnRange& si = heightMode ? s.HEIGHT[k] : s.SITE_INDEX[k];
        si = c.checked(SiBox(k)) ? read(SiStart(k)) : Off(si);
    }
    if (ageShown) s.AGE = ColumnRange{1, Stored(FieldValue(c, AgeStart)), Stored(FieldValue(c, AgeEnd))};
    if (siteShown) {
        // The site class is one column, so its start and end hold the same stored value.
        const std::int16_t site = Stored(FieldValue(c, SiteClass));
        s.SITE = ColumnRange{1, site, site};
    }
    return {};
}

// --- the stand-variables page ---------------------------------------------------------------

const std::vector<StandRow>& StandPageRows() {
    // Each entry holds the field, the row id (start edit row+1, end edit row+2), whether a box
    // gates it, whether it is one column, and its label. The function-local static builds the
    // table once, on the first call.
    static const std::vector<StandRow> rows = {
        {33, 17000, true, false, "Table Number"},
        {34, 17003, true, true, "FIZ"},
        {35, 17006, false, false, " Initial Density"},
        {36, 17009, false, true, "Regeneration Method"},
        {37, 17012, true, false, "PCT Density"},
        {38, 17015, true, false, "OAF 1"},
        {39, 17018, true, false, "OAF 2"},
        {40, STAND_DECAY, true, true, "Decay"},
        {41, STAND_WASTE, true, true, "Waste"},
        {42, STAND_BREAKAGE, true, true, "Breakage"},
        {43, STAND_BEC, true, false, "BEC zone"},
        {44, 17021, true, false, "Area"},
        {45, STAND_ARMILLARIA, true, true, "Armillaria in ICH"},
        {46, 17036, true, false, "Util. (DBH) Limit"},
        {47, 17027, true, false, "Custom Regen. Delay"},
    };
    return rows;
}

// Keeps the chain BEC <- Decay <- Waste <- Breakage and BEC <- Armillaria. Checking a box pulls
// its prerequisites on, and unchecking it pulls its dependants off; unchecking Decay, for example,
// unchecks Waste and Breakage but leaves BEC on.
std::vector<std::pair<int, bool>> StandBoxCascade(int box, bool on) {
    switch (box) {
        case STAND_DECAY:
            if (on) return {{STAND_BEC, true}};
            return {{STAND_WASTE, false}, {STAND_BREAKAGE, false}};
        case STAND_WASTE:
            if (on) return {{STAND_DECAY, true}, {STAND_BEC, true}};
            return {{STAND_BREAKAGE, false}};
        case STAND_BREAKAGE:
            if (on) return {{STAND_DECAY, true}, {STAND_WASTE, true}, {STAND_BEC, true}};
            return {};
        case STAND_ARMILLARIA:
            if (on) return {{STAND_BEC, true}};
            return {};
        case STAND_BEC:
            // Turning BEC on pulls nothing along, while turning it off clears all four boxes that
            // depend on it.
            if (on) return {};
            return {{STAND_DECAY, false}, {STAND_WASTE, false}, {STAND_BREAKAGE, false}, {STAND_ARMILLARIA, false}};
        default: return {};
    }
}

namespace {

std::vector<ColumnRow> StandColumnRows(const PageControls& c) {
    std::vector<ColumnRow> rows;
    for (const StandRow& r : StandPageRows())
        rows.push_back({r.field, r.row + 1, r.oneColumn ? 0 : r.row + 2, !r.box || c.checked(r.row)});
    return rows;
}

}  // namespace

std::string StandPageCheckAndStore(BatchRcd& s, const PageControls& c, bool finishing) {
    // A switch the user turned writes the used flags that come with it; a
    // switch left as it was leaves them as they are.
    const bool ct = c.checked(STAND_CT_SWITCH);
    // A flag is written only when the switch differs from the stored flag. These writes happen
    // before any check, so they persist even when this function returns a message.
    if (ct != (s.CT_DENSITY.used != 0)) {
        s.CT_DENSITY.used = ct ? 1 : 0;
        s.CT_HEIGHT.used = s.CT_DENSITY.used;  // the thinning height comes with the density
    }
    if (c.checked(STAND_FERT_SWITCH) != (s.FERT_STARTAGE[0].used != 0))
        s.FERT_STARTAGE[0].used = c.checked(STAND_FERT_SWITCH) ? 1 : 0;
    const bool vr = c.checked(STAND_VR_SWITCH);
    if (vr != (s.VRAF_EDGE1.used != 0)) {
        s.VRAF_EDGE1.used = vr ? 1 : 0;
        // Edge 2 is used for every method but the user one, and edge 3 only for the formula, the
        // same rule the retention page applies on a method change.
        s.VRAF_EDGE2.used = vr && s.VRAF_EDGE_TPYE != VRAF_EDGE_USER ? 1 : 0;
        s.VRAF_EDGE3.used = vr && s.VRAF_EDGE_TPYE == VRAF_EDGE_FORMULA ? 1 : 0;
        s.VRAF_PERC.used = vr ? 1 : 0;
        s.VRAF_HT.used = vr ? 1 : 0;
    }
    if (finishing) {
        // Completeness is judged on the record with the switches' flags just written, before the
        // rows are stored.
        std::string missing = CompletenessMessage(s);
        if (!missing.empty()) return missing;
    }
    const std::vector<ColumnRow> rows = StandColumnRows(c);
    std::string message = CheckColumnRows(rows, c);
    if (!message.empty()) return message;
    for (const ColumnRow& row : rows) {
        const ColumnRange r = ReadColumnRow(row, c);
        // Inactive rows keep their stored columns with the used flag cleared.
        SetInputFieldRange(s, row.field, row.active ? r : Off(InputFieldRange(s, row.field)));
    }
    return {};
}

// --- thinning and fertilisation ----------------------------------------------------------------

std::string ThinningPageCheckAndStore(BatchRcd& s, const PageControls& c) {
    // Fields 48 (height) and 49 (density) are both always checked.
    const std::vector<ColumnRow> rows = {{48, CT_HEIGHT_ROW + 1, CT_HEIGHT_ROW + 2, true},
                                         {49, CT_DENSITY_ROW + 1, CT_DENSITY_ROW + 2, true}};
    std::string message = CheckColumnRows(rows, c);
    if (!message.empty()) return message;
    const ColumnRange h = ReadColumnRow(rows[0], c), d = ReadColumnRow(rows[1], c);
    // Only start and end are written; the used flags stay as the stand page's switch set them.
    s.CT_HEIGHT.start = h.start;
    s.CT_HEIGHT.end = h.end;
    s.CT_DENSITY.start = d.start;
    s.CT_DENSITY.end = d.end;
    return {};
}

std::string FertPageCheckAndStore(BatchRcd& s, const PageControls& c) {
    std::vector<ColumnRow> rows;
    // Fields 50-54, each active only while its application's box is checked.
    for (int n = 0; n < 5; ++n) rows.push_back({50 + n, FertBox(n) + 1, FertBox(n) + 2, c.checked(FertBox(n))});
    std::string message = CheckColumnRows(rows, c);
    if (!message.empty()) return message;
    for (int n = 0; n < 5; ++n)
        s.FERT_STARTAGE[n] = rows[n].active ? ReadColumnRow(rows[n], c) : Off(s.FERT_STARTAGE[n]);
    return {};
}

// --- retention ----------------------------------------------------------------------------------

RetentionLayout RetentionMethodLayout(int method, bool fromBasalArea) {
    // fieldOfRow maps each shown row to its field: the formula method shows field 57 first, and
    // the others keep 55, 56, 57 in order.
    RetentionLayout l;
    l.crownCoverLabel = "Crown Cover %";
    if (method == VRAF_EDGE_GEOMETRIC) {
        l.labels = {"Average group size", "Group shape", ""};
        l.shown = {true, true, false};
        // Group shape is one column, so the retention page gives row 2 no end edit.
        l.row2OneColumn = true;
        l.fieldOfRow = {55, 56, 57};
    } else if (method == VRAF_EDGE_FORMULA) {
        l.labels = {"% aggregate area", "Avg. area of aggregated groups", "Avg. crown area of dispersed trees"};
        l.shown = {true, true, true};
        l.fieldOfRow = {57, 55, 56};
        // Only the formula method relabels crown cover by the basal-area choice.
        if (fromBasalArea) l.crownCoverLabel = "Basal area";
        l.crownCoverRadios = true;
    } else {
        l.labels = {"Initial edge length", "", ""};
        l.shown = {true, false, false};
        l.fieldOfRow = {55, 56, 57};
    }
    return l;
}

RetentionNames RetentionNamesFor(int method, bool fromBasalArea) {
    const RetentionLayout l = RetentionMethodLayout(method, fromBasalArea);
    RetentionNames names;
    for (int i = 0; i < 3; ++i)
        if (l.shown[i]) names.names[static_cast<std::size_t>(l.fieldOfRow[i] - 55)] = l.labels[i];
    // Index 3 is field 58, the crown cover row, named for every method.
    names.names[3] = l.crownCoverLabel;
    return names;
}

RetentionNames RetentionNamesFor(const BatchRcd& s) { return RetentionNamesFor(s.VRAF_EDGE_TPYE, s.VRAF_CC_TPYE != 0); }

std::string RetentionPageCheckAndStore(BatchRcd& s, const PageControls& c) {
    // Formula wins over geometric when both report checked; with neither checked the user method
    // is taken.
    const int method = c.checked(VR_FORMULA)     ? VRAF_EDGE_FORMULA
                       : c.checked(VR_GEOMETRIC) ? VRAF_EDGE_GEOMETRIC
                                                 : VRAF_EDGE_USER;
    const bool basal = c.checked(VR_CC_BASAL);
    const RetentionLayout l = RetentionMethodLayout(method, basal);
    std::vector<ColumnRow> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back({l.fieldOfRow[i], VrRow(i) + 1, i == 1 && l.row2OneColumn ? 0 : VrRow(i) + 2, l.shown[i]});
    // The crown cover (58) and height (59) rows are always checked.
    rows.push_back({58, VrRow(3) + 1, VrRow(3) + 2, true});
    rows.push_back({59, VrRow(4) + 1, VrRow(4) + 2, true});
    std::string message = CheckColumnRows(rows, c, RetentionNamesFor(method, basal));
    if (!message.empty()) return message;
    // The method as it was leaves every flag and every hidden row as it is;
    // a new method stores its hidden rows too, under its own ranges (the
    // used flags stay).
    const bool sameMethod = method == s.VRAF_EDGE_TPYE &&
                            (method != VRAF_EDGE_FORMULA || basal == (s.VRAF_CC_TPYE != 0));
    if (!sameMethod) {
        s.VRAF_EDGE_TPYE = static_cast<std::int16_t>(method);
        // VRAF_CC_TPYE is written only for the formula method, so the other methods keep the
        // stored choice.
        if (method == VRAF_EDGE_FORMULA) s.VRAF_CC_TPYE = basal ? 1 : 0;
        s.VRAF_EDGE2.used = method != VRAF_EDGE_USER ? 1 : 0;
        s.VRAF_EDGE3.used = method == VRAF_EDGE_FORMULA ? 1 : 0;
    }
    for (const ColumnRow& row : rows) {
        // With the method unchanged, hidden rows are neither read nor stored.
        if (sameMethod && !row.active) continue;
        ColumnRange r = ReadColumnRow(row, c);
        // Each range keeps the record's used flag, including the EDGE2 and EDGE3 flags just set
        // above, so this loop never changes a used flag.
        r.used = InputFieldRange(s, row.field).used;
        SetInputFieldRange(s, row.field, r);
    }
    return {};
}

// --- the custom layout page ------------------------------------------------------------------------

namespace {

using namespace header_ids;

// Holds a box's control id, which of the four words holds its bit, the bit itself, and whether the
// box shows the bit's complement.
struct FlagBox {
    int id;
    int word;  // 0 layout, 1 sinfo, 2 stand, 3 species
    std::uint16_t bit;
    bool inverted;
};

// Above, StandDetails and SpeciesDetails share bits with InColumns, StandSummary and
// SpeciesSummary as their inverted partners; only the non-inverted entries ever write bits.
constexpr FlagBox kFlagBoxes[] = {
    {TableSep, 0, OUTPUT_TABLE_SEP, false},
    {ColumnHeaders, 0, OUTPUT_COLUMN_HEADERS, false},
    {Spanned, 0, OUTPUT_GHEAD, false},
    {InColumns, 0, OUTPUT_SINFO_COLUMNS, false},
    {Above, 0, OUTPUT_SINFO_COLUMNS, true},
    {Record, 1, OUTPUT_SINFO_RECORD, false},
    {TableId, 1, OUTPUT_SINFO_TABLEID, false},
    {Stand, 2, OUTPUT_SINFO_STAND, false},
    {StandSummary, 2, OUTPUT_SINFO_STANDSUMMARY, false},
    {StandDetails, 2, OUTPUT_SINFO_STANDSUMMARY, true},
    {301, 2, OUTPUT_SINFO_DENSITY, false},
    {302, 2, OUTPUT_SINFO_REGENTYPE, false},
    {303, 2, OUTPUT_SINFO_REGENDLY, false},
    {304, 2, OUTPUT_SINFO_TREAT, false},
    {305, 2, OUTPUT_SINFO_OAFS, false},
    {306, 2, OUTPUT_SINFO_AREA, false},
    {Species, 3, OUTPUT_SINFO_SPECIES, false},
    {SpeciesSummary, 3, OUTPUT_SINFO_SPECIESSUMMARY, false},
    {SpeciesDetails, 3, OUTPUT_SINFO_SPECIESSUMMARY, true},
    {401, 3, OUTPUT_SINFO_CURVE, false},
    {402, 3, OUTPUT_SINFO_SI, false},
    {403, 3, OUTPUT_SINFO_STOCKHT, false},
    {404, 3, OUTPUT_SINFO_GW, false},
    {405, 3, OUTPUT_SINFO_FERTRESP, false},
};

// Any word index other than 0-2 selects the species word.
std::uint16_t& Word(HeaderFlags& f, int word) {
    switch (word) {
        case 0: return f.layout;
        case 1: return f.sinfo;
        case 2: return f.stand;
        default: return f.species;
    }
}

}  // namespace

std::vector<std::pair<int, bool>> HeaderChecksFromFlags(const HeaderFlags& f) {
    // The copy is needed because Word takes a non-const reference.
    HeaderFlags copy = f;
    std::vector<std::pair<int, bool>> checks;
    for (const FlagBox& b : kFlagBoxes) {
        const bool set = (Word(copy, b.word) & b.bit) != 0;
        checks.emplace_back(b.id, b.inverted ? !set : set);
    }
    return checks;
}

HeaderFlags HeaderFlagsFromControls(const HeaderFlags& stored, const std::function<bool(int id)>& checked) {
    HeaderFlags f = stored;
    // Every bit the table owns is cleared first and then set from its box, so bits absent from the
    // table stay as stored.
    for (const FlagBox& b : kFlagBoxes)
        if (!b.inverted) Word(f, b.word) = static_cast<std::uint16_t>(Word(f, b.word) & ~b.bit);
    for (const FlagBox& b : kFlagBoxes)
        if (!b.inverted && checked(b.id)) Word(f, b.word) |= b.bit;
    return f;
}

HeaderRules HeaderEnablingRules(const std::function<bool(int id)>& checked) {
    HeaderRules r;
    const bool stand = checked(Stand), species = checked(Species), above = checked(Above);
    // Spanned needs column headers, and each summary needs its section and Above; each details box
    // needs only its section.
    r.enabled = {{Spanned, checked(ColumnHeaders)},
                 {StandSummary, stand && above},
                 {StandDetails, stand},
                 {SpeciesSummary, species && above},
                 {SpeciesDetails, species}};
    bool standDetails = checked(StandDetails), speciesDetails = checked(SpeciesDetails);
    // When InColumns is on, forced lists the states the details and summary boxes must take. The
    // item rules below then treat details as on, since checked() still gives the boxes' old state.
    if (checked(InColumns)) {
        r.forced = {{StandDetails, true}, {SpeciesDetails, true}, {StandSummary, false}, {SpeciesSummary, false}};
        standDetails = speciesDetails = true;
    }
    for (int id : StandItems) r.enabled.emplace_back(id, stand && standDetails);
    for (int id : SpeciesItems) r.enabled.emplace_back(id, species && speciesDetails);
    return r;
}

std::vector<std::pair<int, bool>> HeaderDefaultChecks() {
    std::vector<std::pair<int, bool>> c = {{ColumnHeaders, false}, {Spanned, false},   {TableSep, true},
                                           {Above, true},          {InColumns, false}, {Record, true},
                                           {TableId, true},        {Stand, true},      {StandDetails, true},
                                           {StandSummary, false},  {Species, true},    {SpeciesDetails, true},
                                           {SpeciesSummary, false}};
    // Every stand and species item starts checked.
    for (int id : StandItems) c.emplace_back(id, true);
    for (int id : SpeciesItems) c.emplace_back(id, true);
    return c;
}

// --- the table range page -----------------------------------------------------------------------------

TableRangeShown TableRangeToShow(const BatchRcd& s) {
    TableRangeShown r;
    // The stored float is clamped into -1..351 before the int conversion, then a start outside
    // 0..350 becomes 0 and an end above 350 becomes 350. For example, a stored 400 clamps to 351,
    // so it shows as 0 for the start and as 350 for the end.
    r.from = static_cast<int>(std::clamp(s.table_start, -1.0f, 351.0f));
    if (r.from < 0 || r.from > 350) r.from = 0;
    r.to = static_cast<int>(std::clamp(s.table_end, -1.0f, 351.0f));
    if (r.to > 350) r.to = 350;
    // step == step is false only for NaN, so a NaN step or a step above 25 shows as 10.
    r.step = s.table_step > 25.0f || !(s.table_step == s.table_step) ? 10.0 : s.table_step;
    return r;
}

std::string CheckTableRange(float from, float to, float step) {
    if (from > to) return RANGE_ORDER_MESSAGE;
    // A zero step is accepted only for a single-value range: 20, 20, 0 passes, while 20, 30, 0
    // fails.
    if (step == 0.0f && from != to) return RANGE_STEP_MESSAGE;
    return {};
}

// --- the curve mapping pages -----------------------------------------------------------------------------

const VolumeSpecies kVolumeSpecies[VOLUME_SPECIES_COUNT] = {
    {'C', "AT", "Trembling Aspen"},
    {'C', "CWC ", "Coastal Western Redcedar"},
    {'I', "CWI ", "Interior Western Redcedar"},
    {'C', "DR", "Red Alder"},
    {'C', "EP", "Paper Birch"},
    {'C', "FDC", "Coastal Douglas-fir"},
    {'I', "FDI", "Interior Douglas-fir"},
    {'C', "HWC", "Coastal Western Hemlock"},
    {'I', "HWI", "Interior Western Hemlock"},
    {'I', "PLI", "Lodgepole Pine"},
    {'C', "SS", "Sitka Spruce"},
    {'I', "SW", "White Spruce"},
};

const char* MappingRegionText(char region) {
    return region == 'C' ? "Coastal  " : region == 'I' ? "Interior " : "Both     ";
}

const char* MappingRegionWord(char region) { return region == 'C' ? "Coastal " : region == 'I' ? "Interior " : ""; }

std::string MappingListLine(const std::string& code, char region, const std::string& target) {
    return " " + code + "\t" + MappingRegionText(region) + "\t->" + target;
}

// A tab before column 9, 20 or 31 pads to the next of those stops; past the last stop, each tab
// goes to the next multiple of 8 after 31. For example, " AT" (3 characters) gets 6 blanks to
// reach column 9, and a tab at column 33 pads to 33+8-2 = 39.
std::string MappingListColumns(const std::string& line) {
    std::string out;
    int stop = 0;
    for (char c : line) {
        if (c != '\t') {
            out += c;
            continue;
        }
        const int at = static_cast<int>(out.size());
        while (stop < 3 && MAPPING_LIST_STOPS[stop] <= at) ++stop;
        const int to = stop < 3 ? MAPPING_LIST_STOPS[stop] : at + 8 - (at - MAPPING_LIST_STOPS[2]) % 8;
        out.append(static_cast<std::size_t>(to - at), ' ');
    }
    return out;
}

namespace {
std::string Upper(const std::string& s) { return appkit::AsciiUpper(s); }
}  // namespace

std::string MappingTarget(const std::string& code, const std::string& name, const char* none) {
    // An empty code gives `none` unchanged.
    if (code.empty()) return none;
    return " " + Upper(code) + " - \t" + name;
}

appkit::TypedCp1252 MappingInputCode(const std::string& editText) {
    // The first 9 characters: up to the 10th byte that starts one.
    std::size_t end = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx) as a character start and
    // stops at the tenth, so end lands on the first byte of character 10 and no character is
    // split; "abcdefghijk" keeps "abcdefghi".
    for (int started = 0; end < editText.size(); ++end)
        if ((static_cast<unsigned char>(editText[end]) & 0xC0) != 0x80 && ++started > 9) break;
    std::string word = editText.substr(0, end);
    // Leading blanks are dropped and the word ends at the next blank: "  ab cd" gives "ab", and
    // all blanks give an empty word.
    const std::size_t b = word.find_first_not_of(' ');
    word = b == std::string::npos ? std::string() : word.substr(b);
    word = word.substr(0, word.find(' '));
    // Folded before the conversion: only the bytes a-z change, never a
    // byte of a character beyond ASCII.
    return appkit::cp1252FromTyped(Upper(word), "the batch file", CONV_CODE_LIMIT);
}
