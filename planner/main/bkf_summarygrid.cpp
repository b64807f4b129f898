/*
 * Fills a summary grid with one column per polygon (polygon i in column i + 2), a TOTAL column 2,
 * row labels in column 1 and a zero-width column 0 that holds each row's code. The codes set row
 * colour and row height: 0, -1 and -2 mark headings, 1 rows always show, 2 rows show in advanced
 * mode, 3 rows show with species, and 4 rows stay hidden. LayoutGrid must run first: it fixes the
 * species count (layoutS_) and the product count (GridNTPCount) that all row arithmetic uses.
 * RefreshGrid, RefreshColumn and RefreshProducts then run MarkBreaches, the column fills, the row
 * heights, CalcGridTotals and ShowGridTotals in that order. Results are written back into the
 * workspace (PolyValue, PolyValueTotal, SumNetTotal, CurPolyIndex).
 */
#include "bkf_summarygrid.h"

#include <algorithm>
#include <cstdlib>

#include "aktext.h"
#include "bkf_format.h"
#include "bkf_ntfp.h"
#include "bkf_recordbounds.h"
#include "bkf_valuation.h"

namespace bkf {

using forms::Align;
using forms::kDefaultColour;
using forms::RedrawOff;

namespace {

const std::string kM3 = "m\xC2\xB3";  // m³ in UTF-8

// The fixed rows of the row table: row, code, indent, label. Species rows
// and the rows from 2S + 20 are laid out from their own tables.
struct RowSpec {
    int row;
    // Code string written into column 0; ColourGridRow and SetGridRowHeights read it ("0" heading,
    // "1" always shown, "2" advanced only).
    const char* code;
    int indent;
    std::string label;
};

// Rows 0 to 19 do not move. Row 0 is the fixed header that carries polygon names, and row 15's
// label is written by SetHarvestAgeLabel.
std::vector<RowSpec> headRows() {
    return {
        {0, "1", 0, ""},
        {1, "0", 0, "TIMBER PRODUCTS"},
        {2, "1", 4, "Forest Management Type"},
        {3, "1", 4, "Total Area (ha)"},
        {4, "1", 4, "Current Age"},
        {5, "1", 4, "Current Volume (" + kM3 + ")"},
        {6, "1", 4, "Vol/ha (" + kM3 + "/ha)"},
        {7, "1", 4, "Value ($/" + kM3 + ")"},
        {8, "2", 4, "Total Value ($)"},
        {9, "0", 0, "INGROWTH"},
        {10, "1", 4, "Age at Culmination"},
        {11, "1", 4, "MAI at Culmination (" + kM3 + "/ha/yr)"},
        {12, "1", 4, "Average Value/year if harvested at culmination ($/yr)"},
        {13, "1", 4, "Average Volume/year if harvested at culmination (" + kM3 + "/yr)"},
        {14, "0", 0, "HARVEST INFORMATION"},
        {15, "1", 4, ""},  // the harvest-age label
        {16, "2", 4, "Total Volume (" + kM3 + ")"},
        {17, "2", 4, "Vol/ha (" + kM3 + "/ha)"},
        {18, "1", 4, "Value ($/" + kM3 + ")"},
        {19, "2", 4, "Total Value ($)"},
    };
}

// Rows 2S + 20 + offset.
std::vector<RowSpec> harvestRows() {
    // Offsets from b = 2S + 20. With S = 3 species, b = 26, so these rows run from 26 ("% to
    // Harvest") to 40 (timber profit).
    return {
        {0, "1", 4, "% to Harvest"},
        {1, "1", 4, "Harvest Volume (" + kM3 + ")"},
        {2, "1", 4, "Value/Hectare of Harvest ($/ha)"},
        {3, "1", 4, "Value of Harvest ($)"},
        {4, "0", 0, "COSTS"},
        {5, "2", 4, "Logging Costs ($/" + kM3 + ")"},
        {6, "2", 4, "Silviculture System ($/" + kM3 + ")"},
        {7, "2", 4, "Road Construction ($/" + kM3 + ")"},
        {8, "2", 4, "Truck Hauling ($/" + kM3 + ")"},
        {9, "2", 4, "Basic Silviculture ($/" + kM3 + ")"},
        {10, "2", 4, "Other Costs ($/" + kM3 + ")"},
        {11, "1", 4, "Total Costs per Cubic Meter ($/" + kM3 + ")"},
        {12, "1", 4, "Total Costs ($/ha)"},
        {13, "1", 4, "Total Costs ($)"},
        {14, "0", 0, "Total Timber Profit ($)"},
    };
}

// Thin wrapper so every figure goes through formatNumber with a pattern such as "#,##0" or "0.00".
std::string num(double v, const char* pattern) { return formatNumber(v, pattern); }
// A sum at an end of the range of money stands for no true figure.
std::string cash(Money v, const char* pattern) { return atMoneyEnd(v) ? kNotValued : formatMoney(v, pattern); }

}  // namespace

// An age past the yield curve keeps its own number and adds the curve's last age. For example, 250
// beyond the curve reads "250 (at " plus kLastCurveAge plus ")".
std::string curveAgeText(int age) {
    const std::string text = num(age, "0");
    return beyondCurve(age) ? text + " (at " + num(kLastCurveAge, "0") + ")" : text;
}

// Any other kind yields an empty string. FillPolygonColumn only calls this for NoTimber through
// Cruised, and showHeldOut compares row 2 against the NoTimber text.
std::string managementTypeText(LandKind type) {
    switch (type) {
        case LandKind::NoTimber: return "Non Timber";
        case LandKind::Unmanaged: return "Unmanaged Timberland";
        case LandKind::Managed: return "Managed Timberland";
        case LandKind::Cruised: return "Cruise Timberland";
        default: return "";
    }
}

// Keeps references only. The workspace and the grid data must outlive this object.
SummaryGrid::SummaryGrid(Workspace& ws, forms::FlexGridData& grid) : ws_(ws), grid_(grid) {}

// SetGridRowHeights and SwitchCurPoly read codes through here, while ColourGridRow and
// ResetGridTotals compare the trimmed text of column 0 directly.
int SummaryGrid::rowCode(int row) const {
    // The code setCode wrote into the grid; a row without one has code 0.
    const appkit::FileWholeNumber code = appkit::ReadFileWholeNumber(TrimFixStr(grid_.text(row, 0)), 0, 2147483647);
    return static_cast<int>(code.Whole().value_or(0));  // number-reader: the grid's own row code, none on plain rows
}

void SummaryGrid::setCode(int row, const std::string& code) { grid_.setText(row, 0, code); }

// Indent is a count of leading spaces: 0 for headings, 4 for items, 8 for species rows.
void SummaryGrid::setLabel(int row, int indent, const std::string& text) {
    grid_.setText(row, 1, std::string(static_cast<std::size_t>(indent), ' ') + text);
}

// k indexes SpeciesTable directly. An index outside the table gives an empty name, so the label
// shrinks to " (m³)". Names are converted from CP1252 to UTF-8 for display.
std::string SummaryGrid::speciesName(int k) const {
    if (k < 0 || static_cast<std::size_t>(k) >= ws_.SpeciesTable.size()) return "";
    return utf8FromCp1252(TrimFixStr(ws_.SpeciesTable[static_cast<std::size_t>(k)].Name));
}

// p is 1-based against the catalogue, so entry p - 1 is read. If products 3 and 5 are both named
// "Bark", their labels read "Bark (product 3)" and "Bark (product 5)". The whole catalogue is
// scanned on each call.
std::string SummaryGrid::productName(int p) const {
    if (p < 1 || p > ws_.NTPCount()) return "";
    const std::string name = TrimFixStr(ws_.NTPCatalogue[static_cast<std::size_t>(p - 1)].Name);
    // Two products of one name tell their rows apart by their numbers.
    const bool shared = std::count_if(ws_.NTPCatalogue.begin(), ws_.NTPCatalogue.end(),
                                      [&](const NTPProductRec& r) { return TrimFixStr(r.Name) == name; }) > 1;
    return utf8FromCp1252(name) + (shared ? " (product " + std::to_string(p) + ")" : "");
}

// For example, HarvestYears of 40 gives "Harvest Age (in 40 years)". This must be called again
// when HarvestYears changes; LayoutGrid calls it on each layout.
void SummaryGrid::SetHarvestAgeLabel() {
    setLabel(kRowHarvestAge, 4, "Harvest Age (in " + num(ws_.HarvestYears, "0") + " years)");
}

// Rebuilds rows and the three fixed columns from scratch. SpeciesCount is cached in layoutS_, so
// later fills keep using this layout's species rows until the next LayoutGrid, even if the
// workspace count changes.
void SummaryGrid::LayoutGrid() {
    RedrawOff off(grid_);
    layoutS_ = ws_.SpeciesCount;
    const int S = layoutS_, N = ws_.NTPCount();
    grid_.clear();
    grid_.setCols(4);
    grid_.setColAlign(2, Align::Right);
    grid_.setFixedCols(3);
    grid_.setCols(3);
    // The row count is 20 head rows, plus 2S species rows, plus 15 harvest rows, plus the product
    // heading, 4N product rows, product total and grand total. For S = 3 and N = 2 that is 6 + 8 +
    // 38 = 52 rows.
    grid_.setRows(2 * S + 4 * N + 38);
    grid_.setFixedRows(1);
    grid_.setWordWrap(true);
    // Width 0 hides the code column from the user while it still drives colours and heights.
    grid_.setColWidth(0, 0);
    grid_.setColWidth(1, kLabelColumnWidth);
    grid_.setColWidth(2, kTotalColumnWidth);
    // At this point cols() is 3, so only the TOTAL header cell is centred. RebuildGrid adds the
    // polygon columns later.
    for (int c = 2; c < grid_.cols(); ++c) grid_.editCell(0, c)->align = Align::Centre;
    // Codes are written before the colouring at the end, because ColourGridRow picks each row's
    // colour from its code.
    for (const auto& r : headRows()) setCode(r.row, r.code);
    for (const auto& r : harvestRows()) setCode(2 * S + 20 + r.row, r.code);
    // Species rows start at code 4, which keeps them hidden. A polygon fill raises a species to 3
    // only when that species appears in a polygon.
    for (int k = 1; k <= S; ++k) {
        setCode(rowSpeciesVolume(k), "4");
        setCode(rowSpeciesValue(k), "4");
    }
    for (const auto& r : headRows()) setLabel(r.row, r.indent, r.label);
    SetHarvestAgeLabel();
    for (int k = 1; k <= S; ++k) {
        setLabel(rowSpeciesVolume(k), 8, speciesName(k) + " (" + kM3 + ")");
        setLabel(rowSpeciesValue(k), 8, speciesName(k) + " ($/" + kM3 + ")");
    }
    for (const auto& r : harvestRows()) setLabel(2 * S + 20 + r.row, r.indent, r.label);
    for (int row = 0; row < grid_.rows(); ++row) ColourGridRow(row, -1);
    LayoutNTPRows();
}

// Lays out rows from the product heading down for the current catalogue size, keeping the cached
// species count. GridNTPCount records N so that FillPolygonColumn and RefreshProducts can detect a
// change. A smaller N cuts the trailing rows away.
void SummaryGrid::LayoutNTPRows() {
    RedrawOff off(grid_);
    const int S = layoutS_, N = ws_.NTPCount();
    grid_.setRows(2 * S + 4 * N + 38);
    GridNTPCount = static_cast<int16_t>(N);
    setCode(rowNTPHeading(), "-1");
    setLabel(rowNTPHeading(), 0, "NON TIMBER PRODUCTS");
    for (int p = 1; p <= N; ++p) {
        const int r = rowProduct(p);
        const std::string name = productName(p);
        // Product rows start hidden (code 4). FillPolygonNTPColumn raises them to 1/2/2/1 only for
        // products a polygon uses.
        for (int j = 0; j < 4; ++j) setCode(r + j, "4");
        setLabel(r, 4, name + " - Area (ha)");
        setLabel(r + 1, 4, name + " - Value ($)");
        setLabel(r + 2, 4, name + " - Cost ($)");
        setLabel(r + 3, 4, name + " - Profit ($)");
    }
    setLabel(rowNTPTotal(), 0, "Total Non Timber Profit ($)");
    setCode(rowNTPTotal(), "-1");
    setLabel(rowTotalProfit(), 0, "TOTAL PROFIT ($)");
    setCode(rowTotalProfit(), "-2");
    for (int row = rowNTPHeading(); row < grid_.rows(); ++row) ColourGridRow(row, -1);
}

// A negative column colours every column of the row. Heading codes "0", "-1" and "-2" give a bold
// band colour, and every other code falls back to the default background.
void SummaryGrid::ColourGridRow(int row, int column) {
    const int c0 = column < 0 ? 0 : column;
    const int c1 = column < 0 ? grid_.cols() - 1 : column;
    const std::string code = TrimFixStr(grid_.text(row, 0));
    forms::Colour back = kDefaultColour;
    bool bold = false;
    if (code == "0") {
        back = kTimberRowColour;
        bold = true;
    } else if (code == "-1") {
        back = kNTPRowColour;
        bold = true;
    } else if (code == "-2") {
        back = kTotalRowColour;
        bold = true;
    }
    for (int c = c0; c <= c1; ++c) {
        forms::GridCell* cell = grid_.editCell(row, c);
        if (!cell) continue;
        cell->back = back;
        cell->bold = bold;
        // Polygon columns start at 3, so p is the polygon number. An excluded management type
        // greys the text, and a held-out polygon's background overrides any band colour.
        if (c > 2) {
            const int p = c - 2;
            const bool excluded = p <= ws_.PolyCount && static_cast<std::size_t>(p) < ws_.Polygons.size() &&
                                  isExcluded(ws_.Polygons[static_cast<std::size_t>(p)].ManagementType);
            cell->fore = excluded ? kExcludedTextColour : kDefaultColour;
            if (heldOut(p)) cell->back = kHeldOutColour;
        }
    }
}

// Code 4, and any code not listed, collapses the row to height 0. Code 2 rows follow the advanced
// flag and code 3 rows follow the species flag.
void SummaryGrid::SetGridRowHeights() {
    RedrawOff off(grid_);
    for (int row = 0; row < grid_.rows(); ++row) {
        const int code = rowCode(row);
        int h = 0;
        if (code == 0 || code == -1 || code == -2 || code == 1)
            h = GridRowHeight;
        else if (code == 2)
            h = advanced ? GridRowHeight : 0;
        else if (code == 3)
            h = species ? GridRowHeight : 0;
        grid_.setRowHeight(row, h);
    }
}

// Every row, hidden code-4 rows included, gets a fixed height of 240.
void SummaryGrid::ShowAllRows() {
    RedrawOff off(grid_);
    for (int row = 0; row < grid_.rows(); ++row) grid_.setRowHeight(row, 240);
}

// If the catalogue has grown since the last layout, the product rows are laid out again before
// filling. Only growth triggers this, because the test is "<".
void SummaryGrid::FillPolygonColumn(int i) {
    if (GridNTPCount < ws_.NTPCount()) {
        LayoutNTPRows();
        RefreshNTPColumns();
    }
    if (i < 1 || i > ws_.PolyCount) return;
    // The commands fill a column straight after a form's store: the marks
    // follow what it mended.
    MarkBreaches();
    const auto pi = static_cast<std::size_t>(i);
    // A polygon held out is not valued: its figures are not to be trusted,
    // and its product slots keep what the file holds. Any other polygon's
    // slots are valued as their form shows them, against the program's
    // catalogue (a project opened after the catalogue changed shows the
    // figures its form shows, never totals stored before).
    if (!heldOut(i)) valueProductSlots(ws_, i);
    // A held-out polygon gets an empty value record. CalcGridTotals also skips it, so it adds
    // nothing to the totals.
    ws_.PolyValue[pi] = heldOut(i) ? PolyValueRec{} : CalcPolygonValues(ws_, i, -1);
    const PolyValueRec& v = ws_.PolyValue[pi];
    const PolygonRec& poly = ws_.Polygons[pi];
    const HarvCostRec& h = ws_.PolyHarvCost[pi];
    const int c = i + 2;
    const int S = layoutS_;
    RedrawOff off(grid_);

    const std::string name = utf8FromCp1252(poly.Name.trimmed());
    // A blank name shows as, for example, "Unnamed 2" for polygon 2.
    grid_.setText(0, c, name.empty() ? "Unnamed " + std::to_string(i) : name);
    const LandKind type = landKind(poly.ManagementType);
    if (type >= LandKind::NoTimber && type <= LandKind::Cruised) grid_.setText(2, c, managementTypeText(type));
    // Row 1 carries the include/exclude picture, which shows whether the polygon counts in the
    // totals.
    grid_.editCell(1, c)->picture = isExcluded(poly.ManagementType) ? kPictureExcluded : kPictureIncluded;
    for (int row = 0; row < grid_.rows(); ++row) ColourGridRow(row, c);

    // Non-timber polygons, and any kind ordered before NoTimber, have rows 3 through timber profit
    // blanked. Row 3 is refilled with the area further down.
    if (type <= LandKind::NoTimber) {
        for (int row = 3; row <= rowTimberProfit(); ++row) grid_.setText(row, c, "");
    } else {
        const double area = static_cast<double>(v.Area);
        grid_.setText(4, c, curveAgeText(currentAge(ws_, i)));
        grid_.setText(5, c, num(v.VolumeNow, "#,##0"));
        grid_.setText(6, c, num(v.VolumePerHaNow, "#,##0"));
        grid_.setText(7, c, cash(v.PriceNow, "$#,##0.00"));
        grid_.setText(10, c, num(culminationAge(poly, ws_.PolyCurve[pi]), "0"));
        grid_.setText(11, c, num(v.CulmMAI, "0.00"));
        grid_.setText(12, c, cash(v.CulmValuePerYear, "$#,##0"));
        grid_.setText(13, c, num(v.CulmVolumePerYear, "#,##0"));
        grid_.setText(15, c, curveAgeText(v.HarvestAge));
        grid_.setText(16, c, num(v.HarvestVolume, "#,##0"));
        grid_.setText(17, c, num(v.HarvestVolumePerHa, "#,##0"));
        grid_.setText(18, c, cash(v.HarvestPrice, "$#,##0.00"));
        // All species rows of this column are blanked first, so that a species dropped from the
        // polygon does not keep an old figure. Codes are never lowered here; ResetGridTotals
        // returns 3 to 4.
        for (int k = 1; k <= S; ++k) {
            grid_.setText(rowSpeciesVolume(k), c, "");
            grid_.setText(rowSpeciesValue(k), c, "");
        }
        // Two slots of one species show their sum, as the TOTAL column
        // adds them both.
        std::vector<double> vol(static_cast<std::size_t>(S) + 1, 0.0);
        std::vector<Money> val(static_cast<std::size_t>(S) + 1);
        std::vector<bool> used(static_cast<std::size_t>(S) + 1, false);
        // There are six species slots. If slots 0 and 3 both hold species 2, with 100 and 50 m³,
        // the species-2 row shows 150.
        for (std::size_t j = 0; j < 6; ++j) {
            const int k = v.SpeciesNo[j];
            if (k < 1 || k > S) continue;
            const auto kk = static_cast<std::size_t>(k);
            used[kk] = true;
            vol[kk] += v.SpeciesHarvestVolume[j];
            val[kk] += v.SpeciesHarvestValue[j];
        }
        for (int k = 1; k <= S; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            if (!used[kk]) continue;
            setCode(rowSpeciesVolume(k), "3");
            setCode(rowSpeciesValue(k), "3");
            grid_.setText(rowSpeciesVolume(k), c, num(vol[kk], "#,##0"));
            grid_.setText(rowSpeciesValue(k), c, cash(val[kk], "$#,##0"));
        }
        const int b = 2 * S + 20;
        grid_.setText(b + 1, c, num(v.CutVolume, "#,##0"));
        grid_.setText(b + 5, c, cash(h.LogCost, "$#,##0.00"));
        grid_.setText(b + 6, c, cash(h.SilvSystemCost, "$#,##0.00"));
        grid_.setText(b + 7, c, cash(h.RoadCost, "$#,##0.00"));
        grid_.setText(b + 8, c, cash(h.HaulCost, "$#,##0.00"));
        grid_.setText(b + 9, c, cash(h.ReforestCost, "$#,##0.00"));
        grid_.setText(b + 10, c, cash(h.OtherCost, "$#,##0.00"));
        grid_.setText(b + 11, c, cash(h.TotalPerM3, "$#,##0.00"));
        grid_.setText(8, c, cash(v.ValueNow, "$#,##0"));
        grid_.setText(19, c, cash(v.HarvestValue, "$#,##0"));
        // 100 percent reads "CC 100" and anything else reads "PC" with the percent, for example
        // "PC 60".
        grid_.setText(b, c, (poly.HarvestPercent == 100 ? "CC " : "PC ") + num(poly.HarvestPercent, "0"));
        // A polygon without area (only from a damaged file) has no value per hectare.
        grid_.setText(b + 2, c, area > 0 ? num(v.CutValue.asDouble() / area, "$#,##0") : "");
        grid_.setText(b + 3, c, cash(v.CutValue, "$#,##0"));
        grid_.setText(b + 12, c, cash(h.TotalPerHa, "$#,##0"));
        grid_.setText(b + 13, c, cash(v.HarvestCost, "$#,##0"));
        grid_.setText(b + 14, c, cash(v.TimberProfit, "$#,##0"));
    }
    // The area is written for every management type, including non-timber polygons.
    grid_.setText(3, c, num(static_cast<double>(v.Area), "#,##0.0#"));
    grid_.setText(rowTotalProfit(), c, cash(v.TotalValue, "$#,##0"));
    // The status rules override one another in this order: unvalued, then species missing, then
    // product missing. For a missing product, only the total profit cell changes.
    if (v.Unvalued) {
        showUnvalued(c);
    } else if (v.SpeciesMissing) {
        showUnvalued(c, kSpeciesMissing);
        showMissingSpecies(c, v);
    } else if (v.ProductMissing) {
        grid_.setText(rowTotalProfit(), c, kProductMissingText);
    }
    // Applied last, so the held-out marks overwrite whatever the valuation wrote.
    if (heldOut(i)) showHeldOut(c);
}

// Rows 9, 14 and b + 4 are headings and are skipped. Species rows are blanked. A non-timber column
// marks only row 3 (area) and blanks the rows below it.
void SummaryGrid::showHeldOut(int c) {
    const int b = 2 * layoutS_ + 20;
    const bool timber = grid_.text(2, c) != managementTypeText(LandKind::NoTimber);
    for (int row = 3; row <= rowTimberProfit(); ++row) {
        const int code = rowCode(row);
        const bool heading = row == 9 || row == 14 || row == b + 4;
        const bool species = code == 3 || code == 4;
        if (heading) continue;
        grid_.setText(row, c, species || (!timber && row > 3) ? "" : kHeldOut);
    }
    showHeldOutNTP(c);
}

// Product cells are blanked, while the two profit rows show the held-out mark.
void SummaryGrid::showHeldOutNTP(int c) {
    for (int p = 1; p <= GridNTPCount; ++p)
        for (int j = 0; j < 4; ++j) grid_.setText(rowProduct(p) + j, c, "");
    grid_.setText(rowNTPTotal(), c, kHeldOut);
    grid_.setText(rowTotalProfit(), c, kHeldOut);
}

// heldOut_ gets PolyCount + 1 entries, with slot 0 unused. A negative PolyCount gives a single
// slot. Breaches naming a polygon outside 1..PolyCount are ignored, and any project-level breach
// sets totalsHeld_.
void SummaryGrid::MarkBreaches() {
    heldOut_.assign(static_cast<std::size_t>(std::max<int>(ws_.PolyCount, 0)) + 1, false);
    totalsHeld_ = false;
    for (const BoundBreach& b : projectBoundsBreaches(ws_)) {
        if (b.holder == BreachHolder::Project) totalsHeld_ = true;
        if (b.holder == BreachHolder::Polygon && b.polygon >= 1 && b.polygon <= ws_.PolyCount)
            heldOut_[static_cast<std::size_t>(b.polygon)] = true;
    }
}

void SummaryGrid::showUnvalued(int c, const char* text) {
    // The figures of the valuation; the inputs (area, ages, harvest
    // percent) stay as they are.
    const int b = 2 * layoutS_ + 20;
    // Cells left empty stay empty, so blanked non-timber rows and heading rows are not filled with
    // the status text. Row 10 and the harvest-percent row b are input rows and are left alone.
    for (int row = 5; row <= rowTimberProfit(); ++row) {
        if (row == 10 || row == kRowHarvestAge || row == b || grid_.text(row, c).empty()) continue;
        grid_.setText(row, c, text);
    }
    grid_.setText(rowTotalProfit(), c, text);
}

// Entries outside 1..layoutS_ are ignored. Each listed species has its rows raised to code 3, so
// the status text is visible when species rows are shown.
void SummaryGrid::showMissingSpecies(int c, const PolyValueRec& v) {
    for (int16_t k : v.SpeciesMissingNo) {
        if (k < 1 || k > layoutS_) continue;
        setCode(rowSpeciesVolume(k), "3");
        setCode(rowSpeciesValue(k), "3");
        grid_.setText(rowSpeciesVolume(k), c, kSpeciesMissing);
        grid_.setText(rowSpeciesValue(k), c, kSpeciesMissing);
    }
}

// Sums the polygon's three product slots per product. Product 0 or a negative product marks an
// empty slot. The total-profit cell is read from PolyValue, so FillPolygonColumn must already have
// valued the polygon.
void SummaryGrid::FillPolygonNTPColumn(int i) {
    if (i < 1 || i > ws_.PolyCount) return;
    RedrawOff off(grid_);
    const int N = GridNTPCount;
    const auto n = static_cast<std::size_t>(N) + 1;
    std::vector<double> area(n, 0.0);
    std::vector<Money> value(n), cost(n), profit(n);
    Money net, whole;
    bool missing = false;
    for (int s = 0; s < 3; ++s) {
        const PolyNTPRec& slot = ws_.ntpSlot(i, s);
        const int p = slot.Product;
        if (p <= 0) continue;
        // whole counts every used slot, known or missing, while net counts only products the
        // catalogue holds. For example, product 2 with net 500 and a missing product with net 200
        // give whole 700 and net 500, and the product total reads the missing text.
        whole += slot.NetTotal;
        // A product the catalogue does not hold counts nothing: the sums
        // worked without it read missing.
        if (slotProductMissing(slot, ws_.NTPCount())) {
            missing = true;
            continue;
        }
        // Every product of the catalogue counts in the polygon's profit;
        // only laid-out ones have rows.
        net += slot.NetTotal;
        // A catalogue product beyond the laid-out count still adds to net, but it has no row to
        // show in.
        if (p > N) continue;
        const int r = rowProduct(p);
        setCode(r, "1");
        setCode(r + 1, "2");
        setCode(r + 2, "2");
        setCode(r + 3, "1");
        const auto pp = static_cast<std::size_t>(p);
        cost[pp] += slot.CostTotal;
        value[pp] += slot.ValueTotal;
        profit[pp] += slot.NetTotal;
        area[pp] += static_cast<double>(slot.Area);
    }
    // A polygon held out keeps its slots as the file holds them. The sum
    // stored is the polygon's whole: a missing product adds the net it
    // held while it was known, never a total without it that no screen
    // shows.
    if (!heldOut(i)) ws_.ntpSlot(i, 0).SumNetTotal = whole;
    const int c = i + 2;
    for (int p = 1; p <= N; ++p) {
        const auto pp = static_cast<std::size_t>(p);
        const int r = rowProduct(p);
        // A zero sum shows as an empty cell rather than 0.
        grid_.setText(r, c, area[pp] != 0 ? num(area[pp], "0.0#") : "");
        grid_.setText(r + 1, c, value[pp] != Money() ? cash(value[pp], "$#,##0") : "");
        grid_.setText(r + 2, c, cost[pp] != Money() ? cash(cost[pp], "$#,##0") : "");
        grid_.setText(r + 3, c, profit[pp] != Money() ? cash(profit[pp], "$#,##0") : "");
    }
    grid_.setText(rowNTPTotal(), c, missing ? kProductMissingText : cash(net, "$#,##0"));
    const PolyValueRec& v = ws_.PolyValue[static_cast<std::size_t>(i)];
    grid_.setText(rowTotalProfit(), c,
                  v.Unvalued         ? kNotValued
                  : v.SpeciesMissing ? kSpeciesMissing
                  : v.ProductMissing ? kProductMissingText
                                     : cash(v.TotalValue, "$#,##0"));
    if (heldOut(i)) showHeldOutNTP(c);
}

// Row codes may have been raised by the fills, so the heights are recomputed afterwards.
void SummaryGrid::RefreshNTPColumns() {
    RedrawOff off(grid_);
    for (int i = 1; i <= ws_.PolyCount; ++i) FillPolygonNTPColumn(i);
    SetGridRowHeights();
}

// Vectors are sized to the layout counts plus one and indexed from 1. Only included, non-held-out
// polygons are added. Each status flag is set if any one polygon has it.
void SummaryGrid::CalcGridTotals() {
    const auto s = static_cast<std::size_t>(layoutS_) + 1;
    const auto n = static_cast<std::size_t>(GridNTPCount) + 1;
    SpeciesTotVolume.assign(s, 0.0);
    SpeciesTotValue.assign(s, Money());
    NTPTotArea.assign(n, 0.0);
    NTPTotValue.assign(n, Money());
    NTPTotCost.assign(n, Money());
    NTPTotProfit.assign(n, Money());
    PolyValueRec& t = ws_.PolyValueTotal;
    t = PolyValueRec{};
    double areaMai = 0.0;
    for (int i = 1; i <= ws_.PolyCount; ++i) {
        const auto pi = static_cast<std::size_t>(i);
        if (!isIncluded(ws_.Polygons[pi].ManagementType) || heldOut(i)) continue;
        const PolyValueRec& v = ws_.PolyValue[pi];
        if (v.Unvalued) t.Unvalued = true;
        if (v.SpeciesMissing) t.SpeciesMissing = true;
        if (v.ProductMissing) t.ProductMissing = true;
        t.Area += v.Area;
        t.VolumeNow += v.VolumeNow;
        t.HarvestVolume += v.HarvestVolume;
        t.CulmValuePerYear += v.CulmValuePerYear;
        t.CulmVolumePerYear += v.CulmVolumePerYear;
        t.CutVolume += v.CutVolume;
        t.ValueNow += v.ValueNow;
        t.HarvestValue += v.HarvestValue;
        t.CutValue += v.CutValue;
        t.HarvestCost += v.HarvestCost;
        t.TimberProfit += v.TimberProfit;
        t.NTPValue += v.NTPValue;
        t.TotalValue += v.TotalValue;
        // The MAI total is weighted by area. For 10 ha at MAI 2 and 30 ha at MAI 4, (20 + 120) /
        // 40 = 3.5.
        areaMai += static_cast<double>(v.Area) * v.CulmMAI;
        for (std::size_t j = 0; j < 6; ++j) {
            const int k = v.SpeciesNo[j];
            if (k < 1 || k > layoutS_) continue;
            SpeciesTotVolume[static_cast<std::size_t>(k)] += v.SpeciesHarvestVolume[j];
            SpeciesTotValue[static_cast<std::size_t>(k)] += v.SpeciesHarvestValue[j];
        }
        for (int sl = 0; sl < 3; ++sl) {
            const PolyNTPRec& slot = ws_.ntpSlot(i, sl);
            const int p = slot.Product;
            // Foreign products and products beyond the laid-out rows are left out of the
            // per-product totals. Their net still reaches the totals through v.NTPValue and
            // v.TotalValue.
            if (p < 1 || p > GridNTPCount || slot.ProductForeign) continue;
            const auto pp = static_cast<std::size_t>(p);
            NTPTotCost[pp] += slot.CostTotal;
            NTPTotValue[pp] += slot.ValueTotal;
            NTPTotProfit[pp] += slot.NetTotal;
            NTPTotArea[pp] += static_cast<double>(slot.Area);
        }
    }
    t.CulmMAI = t.Area > 0 ? areaMai / static_cast<double>(t.Area) : 0.0;
    // A total that saturated is no figure either.
    const Money sums[] = {t.ValueNow,    t.CulmValuePerYear, t.HarvestValue, t.CutValue,
                          t.HarvestCost, t.TimberProfit,     t.NTPValue,     t.TotalValue};
    for (Money m : sums)
        if (atMoneyEnd(m)) t.Unvalued = true;
    for (Money m : SpeciesTotValue)
        if (atMoneyEnd(m)) t.Unvalued = true;
}

// Writes column 2 from CalcGridTotals' results, so CalcGridTotals must run first. The size checks
// cover vectors left from before a layout with more species or products.
void SummaryGrid::ShowGridTotals() {
    RedrawOff off(grid_);
    const PolyValueRec& t = ws_.PolyValueTotal;
    const int S = layoutS_, b = 2 * S + 20;
    grid_.setText(0, 2, "TOTAL");
    grid_.setText(3, 2, num(static_cast<double>(t.Area), "#,##0.0#"));
    grid_.setText(5, 2, num(t.VolumeNow, "#,##0"));
    grid_.setText(8, 2, cash(t.ValueNow, "$#,##0"));
    grid_.setText(11, 2, num(t.CulmMAI, "0.00"));
    grid_.setText(12, 2, cash(t.CulmValuePerYear, "$#,##0"));
    grid_.setText(13, 2, num(t.CulmVolumePerYear, "#,##0"));
    grid_.setText(16, 2, num(t.HarvestVolume, "#,##0"));
    grid_.setText(19, 2, cash(t.HarvestValue, "$#,##0"));
    for (int k = 1; k <= S; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        grid_.setText(rowSpeciesVolume(k), 2, num(kk < SpeciesTotVolume.size() ? SpeciesTotVolume[kk] : 0.0, "#,##0"));
        grid_.setText(rowSpeciesValue(k), 2,
                      cash(kk < SpeciesTotValue.size() ? SpeciesTotValue[kk] : Money(), "$#,##0"));
    }
    grid_.setText(b + 1, 2, num(t.CutVolume, "#,##0"));
    grid_.setText(b + 3, 2, cash(t.CutValue, "$#,##0"));
    grid_.setText(b + 13, 2, cash(t.HarvestCost, "$#,##0"));
    grid_.setText(b + 14, 2, cash(t.TimberProfit, "$#,##0"));
    for (int p = 1; p <= GridNTPCount; ++p) {
        const auto pp = static_cast<std::size_t>(p);
        const bool have = pp < NTPTotArea.size();
        const int r = rowProduct(p);
        grid_.setText(r, 2, num(have ? NTPTotArea[pp] : 0.0, "0.0#"));
        grid_.setText(r + 1, 2, cash(have ? NTPTotValue[pp] : Money(), "$#,##0"));
        grid_.setText(r + 2, 2, cash(have ? NTPTotCost[pp] : Money(), "$#,##0"));
        grid_.setText(r + 3, 2, cash(have ? NTPTotProfit[pp] : Money(), "$#,##0"));
    }
    grid_.setText(rowNTPTotal(), 2, cash(t.NTPValue, "$#,##0"));
    grid_.setText(rowTotalProfit(), 2, cash(t.TotalValue, "$#,##0"));
    // The "TOTAL" header in row 0 stays, but every figure below it is blanked.
    if (totalsHeld_) {
        // A figure of the whole project outside its bound: no total is
        // shown until a form mends it.
        for (int row = 1; row < grid_.rows(); ++row) grid_.setText(row, 2, "");
        return;
    }
    if (t.ProductMissing && !t.Unvalued) {
        // Worked without a product the catalogue does not hold.
        grid_.setText(rowNTPTotal(), 2, kProductMissingText);
        grid_.setText(rowTotalProfit(), 2, kProductMissingText);
    }
    if (!t.Unvalued && !t.SpeciesMissing) return;
    // Worked from a figure that could not be worked out: the timber totals
    // and the profits read n/a (the area and the products' own rows stay);
    // worked without a species that could not be priced, they read missing.
    const char* text = t.Unvalued ? kNotValued : kSpeciesMissing;
    // Only cells that already hold a figure are replaced. The cost rows and other cells the total
    // column never fills stay empty.
    for (int row = 5; row <= rowTimberProfit(); ++row)
        if (row != kRowHarvestAge && !grid_.text(row, 2).empty()) grid_.setText(row, 2, text);
    grid_.setText(rowNTPTotal(), 2, text);
    grid_.setText(rowTotalProfit(), 2, text);
    if (t.Unvalued) return;
    // With species missing but the project otherwise valued, each counted polygon's missing
    // species rows in the total column show the missing text.
    for (int i = 1; i <= ws_.PolyCount; ++i) {
        const auto pi = static_cast<std::size_t>(i);
        if (pi < ws_.PolyValue.size() && isIncluded(ws_.Polygons[pi].ManagementType) && !heldOut(i))
            showMissingSpecies(2, ws_.PolyValue[pi]);
    }
}

// The price column is chosen by zone: index 1 when Interior is non-zero, otherwise 0. The price is
// scaled by PriceAdjPercent. For example, price 80 at 110 percent gives the label "($88.00/m³)".
// This overwrites the value labels written by LayoutGrid.
void SummaryGrid::ShowPriceLabels() {
    RedrawOff off(grid_);
    const std::size_t zone = ws_.CurProject.Interior != 0 ? 1 : 0;
    for (int k = 1; k <= layoutS_ && static_cast<std::size_t>(k) < ws_.SpeciesTable.size(); ++k) {
        const Money price = ws_.SpeciesTable[static_cast<std::size_t>(k)].Price[zone];
        const double adjusted = price.asDouble() * ws_.PriceAdjPercent / 100.0;
        setLabel(rowSpeciesValue(k), 8, speciesName(k) + " ($" + num(adjusted, "0.00") + "/" + kM3 + ")");
    }
}

namespace {

// The catalogue as a project file holds it: what its products are valued with.
std::string catalogueImage(const std::vector<NTPProductRec>& catalogue) {
    // The serialised bytes of the catalogue are stored and compared, so any change to any product
    // record makes RefreshProducts re-lay and refill the grid.
    ByteWriter w;
    try {
        for (const NTPProductRec& r : catalogue) write(w, r);
    } catch (const std::exception&) {
        return "\x01";  // a text too long for a file (a save refuses it): one image for all such
    }
    return w.data();
}

}  // namespace

void SummaryGrid::RefreshGrid() {
    RedrawOff off(grid_);
    // The image taken here is the one RefreshProducts compares against to detect a change to the
    // catalogue.
    valuedCatalogue_ = catalogueImage(ws_.NTPCatalogue);
    MarkBreaches();
    // The product fill for each polygon follows its timber fill, because it reads the PolyValue
    // record that the timber fill stored.
    for (int i = 1; i <= ws_.PolyCount; ++i) {
        FillPolygonColumn(i);
        FillPolygonNTPColumn(i);
        grid_.setColAlign(i + 2, Align::Right);
    }
    SetGridRowHeights();
    CalcGridTotals();
    ShowGridTotals();
}

// Sets one column per polygon after the three fixed ones, then colours every row again so the new
// columns pick up their codes' colours.
void SummaryGrid::RebuildGrid() {
    RedrawOff off(grid_);
    grid_.setCols(ws_.PolyCount + 3);
    for (int c = 3; c < grid_.cols(); ++c) grid_.setColWidth(c, kPolygonColumnWidth);
    RefreshGrid();
    for (int row = 0; row < grid_.rows(); ++row) ColourGridRow(row, -1);
}

// Species rows that a fill raised to code 3 go back to 4, which hides them until a later fill
// raises them again.
void SummaryGrid::ResetGridTotals() {
    RedrawOff off(grid_);
    for (int row = 0; row < grid_.rows(); ++row) {
        grid_.setText(row, 2, "");
        if (TrimFixStr(grid_.text(row, 0)) == "3") setCode(row, "4");
    }
}

// A number of 0 or below is ignored. Only rows with a positive code are painted, so row 0 and the
// heading bands keep their colours. A column past the grid's end is skipped.
void SummaryGrid::SwitchCurPoly(int newPoly) {
    if (newPoly <= 0) return;
    {
        RedrawOff off(grid_);
        auto paint = [&](int col, forms::Colour colour) {
            if (col >= grid_.cols()) return;
            for (int row = 1; row < grid_.rows(); ++row)
                if (rowCode(row) > 0) grid_.editCell(row, col)->back = colour;
        };
        if (ws_.CurPolyIndex > 0)
            paint(ws_.CurPolyIndex + 2,
                  heldOut(ws_.CurPolyIndex) ? kHeldOutColour : forms::sysColour(forms::kColorWindow));
        paint(newPoly + 2, forms::sysColour(forms::kColorInfoBk));
    }
    // The new current polygon is recorded after the repaint, because the old value picks which
    // column to restore.
    ws_.CurPolyIndex = static_cast<int16_t>(newPoly);
}

// Recomputes breaches, refills one polygon in full, then updates heights and totals, since a
// change to one column can move the totals.
void SummaryGrid::RefreshColumn(int i) {
    MarkBreaches();
    FillPolygonColumn(i);
    // The whole column: a polygon mended back into the totals shows its
    // products again, not the marks it was held out with.
    FillPolygonNTPColumn(i);
    SetGridRowHeights();
    CalcGridTotals();
    ShowGridTotals();
}

void SummaryGrid::RefreshProducts(int i) {
    MarkBreaches();
    // Any change to the catalogue makes every polygon's product values stale, so the whole grid is
    // laid out and refilled.
    if (catalogueImage(ws_.NTPCatalogue) != valuedCatalogue_) {
        LayoutNTPRows();
        RefreshGrid();
        return;
    }
    if (GridNTPCount != ws_.NTPCount()) {
        LayoutNTPRows();
        RefreshNTPColumns();
    }
    FillPolygonNTPColumn(i);
    CalcGridTotals();
    ShowGridTotals();
    SetGridRowHeights();
}

}  // namespace bkf
