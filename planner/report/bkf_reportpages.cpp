/*
 * Lays out the planner's three report pages on a PageRecorder: the summary grid, the input data of
 * each polygon and the silviculture investment page, each drawn inside the frame from
 * drawPageFrame. The summary and input pages spread polygon columns over as many sheets as
 * columnsPerPage and pageCount give, and the recorder starts each further sheet with newPage
 * before its frame is drawn. Label wrapping and cell breaking measure text with the recorder's
 * current font, so every measurement follows a prnFont call for the font the text will be printed
 * in. Each Print function returns a PageResult with its sheet count and whether the paper was too
 * narrow or too short.
 */
#include "bkf_reportpages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bkf_format.h"
#include "bkf_helpers.h"
#include "bkf_mainmodel.h"

namespace bkf {

const char* const kTooLargeTitle = "Print too large for paper size.";
const char* const kTooLargeText =
    "Your report is too big for the selected paper size.  Please select a longer paper size under "
    "\"Printer Setup\" from the main screen or turn off some rows.";
const char* const kTooNarrowText =
    "The selected paper is too narrow for the report's columns.  Please select a wider paper size under "
    "\"Printer Setup\" from the main screen.";

namespace {

// Line pitch in page units: 125 is an eighth of an inch.
constexpr int kLine = 125;
// The least room between a label and the value beside it.
constexpr int kLabelGap = 60;

// Rounds via roundHalfEven, then clamps the result to the 16-bit range the drawing operations
// take.
int roundUnits(double v) { return clampCoord(static_cast<long long>(roundHalfEven(v))); }

// Record fields hold CP1252 bytes; the recorder's texts are UTF-8, so every field passes through
// here before it is drawn.
std::string fixed(std::string_view raw) { return utf8FromCp1252(raw); }

// Only polygons 1 to Polygons.size()-1 can be excluded; index 0 and out-of-range indices count as
// included, so their columns stay black.
bool excluded(const Workspace& ws, int polygon) {
    return polygon >= 1 && static_cast<std::size_t>(polygon) < ws.Polygons.size() &&
           isExcluded(ws.Polygons[static_cast<std::size_t>(polygon)].ManagementType);
}

std::string pageOf(int p, int n) { return "Page " + std::to_string(p) + " of " + std::to_string(n); }

// Pages of the polygon columns: n = PolyCount \ h + 1, in the preview as in
// print, so that every polygon is on a sheet the preview can show.
int pageCount(int polygons, int h) { return std::max(0, polygons) / h + 1; }

}  // namespace

// Room left after the origin, a 1750-unit label strip and a 500-unit right margin, in 1100-unit
// value columns. Default geometry: (8500 - 500 - 1750 - 500) / 1100 = 5.23, so 5 columns. A result
// of 0 means not even one column fits, and callers report that as too narrow.
int columnsPerPage(const PageGeometry& g) {
    const double h = std::floor((g.width - g.x0 - 1750.0 - 500.0) / 1100.0);
    return h < 1 ? 0 : static_cast<int>(h);
}

// Drops only the first '$'; "$1,234" becomes "1,234", and a text without one comes back unchanged.
std::string withoutDollar(const std::string& text) {
    std::string t = text;
    const auto d = t.find('$');
    if (d != std::string::npos) t.erase(d, 1);
    return t;
}

// Draws the header every report page shares: the product picture at the origin, the maker picture
// at the bottom right, titles on the left, right-aligned details ending at width - 500, and a
// thick rule under all of them.
void drawPageFrame(PageRecorder& pr, const ReportPage& page, const std::string& header1, const std::string& header2) {
    const PageGeometry& g = page.geom;
    const Workspace& ws = page.ws;
    const int x0 = g.x0, y0 = g.y0;
    pr.drawPicture(Picture::Product, x0, y0, 700, 700);
    // With the default 8500 x 11000 page this places the 603 x 480 picture at (7397, 10020), so it
    // ends at width - 500 and height - 500.
    pr.drawPicture(Picture::Maker, roundUnits(g.width - 1103), roundUnits(g.height - 980), 603, 480);
    pr.setForeColour(kBlack);
    // Punch-hole marks appear only in the preview: three grey circles of radius 80, 4500 units
    // apart around the middle of the gutter edge, 250 units in from it.
    if (pr.preview()) {
        if (page.gutter == Gutter::Top)
            for (int d : {-4500, 0, 4500}) pr.filledCircle(roundUnits(g.width / 2 + d), 250, 80, kPunchGrey);
        else if (page.gutter == Gutter::Left)
            for (int d : {-4500, 0, 4500}) pr.filledCircle(250, roundUnits(g.height / 2 + d), 80, kPunchGrey);
    }
    pr.prnFont("Arial", 14, true, false);
    pr.prnText(x0 + 800, y0, 0,
               std::string(kProgramTitle) + " (Version: " + formatNumber(kProgramVersion, "0.00#") + ") ");
    pr.prnFont("Arial", 8, true, false);
    const ProjectInfoRec& info = ws.CurProject;
    pr.prnText(x0 + 800, y0 + 300, 0, "User: " + fixed(info.UserName.trimmed()));
    pr.prnText(x0 + 800, y0 + 450, 0, "Location: " + fixed(info.LocationDesc.trimmed()));
    pr.prnText(x0 + 800, y0 + 600, 0, "Date: " + page.today);

    const int right = roundUnits(g.width - 500);
    pr.prnText(right, y0, 1, header1);
    pr.prnText(right, y0 + 150, 1, header2);
    // Region and district come from the project file: outside the tables
    // their names are blank.
    const bool regionOk = info.Region >= 0 && info.Region < kRegions;
    // The region index is checked before RegionNames is read, so an out-of-range project value
    // prints an empty line.
    pr.prnText(right, y0 + 300, 1,
               regionOk ? fixed(ws.ref.RegionNames[static_cast<std::size_t>(info.Region)].trimmed()) : "");
    const std::string district = districtShown(ws);
    pr.prnText(right, y0 + 450, 1, district + " (FIZ: " + fixed(info.FIZ.trimmed()) + ")");
    pr.prnText(right, y0 + 600, 1, "Filename: " + fixed(FileFromPath(TrimFixStr(ws.ProjectFileTitle))));
    pr.prnWidth(3);
    // Pen code 3 is set first so the rule is drawn thick; the rule runs from x0 to the same right
    // edge the header texts end at.
    pr.prnHline(x0, y0 + 800, roundUnits(g.width - 500 - x0));
}

// ---------------------------------------------------------------- page 1

namespace {

// A label's lines in the current font, broken at blanks so that none is
// wider than `width` (a single word wider stays whole); the label's indent
// starts every line.
std::vector<std::string> labelLines(const PageRecorder& pr, const std::string& label, double width) {
    // An empty label gives start 0, one empty line and no indent; an all-blank label keeps its
    // blanks as the indent of a single line.
    const std::size_t start = std::min(label.find_first_not_of(' '), label.size());
    const std::string indent = label.substr(0, start);
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = start;
    while (at < label.size()) {
        std::size_t end = label.find(' ', at);
        if (end == std::string::npos) end = label.size();
        const std::string word = label.substr(at, end - at);
        at = end + 1;
        // Runs of blanks give empty words, which are skipped, so words are rejoined with single
        // blanks.
        if (word.empty()) continue;
        const std::string longer = line.empty() ? word : line + " " + word;
        // The width is checked with the indent included; a word only moves to a new line when the
        // current line already holds something, so a lone over-wide word is never split.
        if (!line.empty() && pr.textWidth(indent + longer) > width) {
            lines.push_back(indent + line);
            line = word;
        } else {
            line = longer;
        }
    }
    lines.push_back(indent + line);
    return lines;
}

// The room of a value cell: its column less the gap to the one before.
constexpr double kCellRoom = 1100 - kLabelGap;

// The longest start of `line` that is no wider than `width`, cut between
// characters; at least one character.
std::size_t fittingCut(const PageRecorder& pr, const std::string& line, double width) {
    std::size_t cut = 0;
    for (std::size_t at = 1; at <= line.size(); ++at) {
        // UTF-8 continuation bytes (10xxxxxx) are never cut positions, so a cut never splits a
        // multi-byte character.
        if (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) continue;  // inside a character
        // The first whole character is taken even when it alone is wider than width, so the
        // caller's breaking loop always advances.
        if (cut != 0 && pr.textWidth(line.substr(0, at)) > width) break;
        cut = at;
    }
    return cut;
}

// A value cell's lines as printed: its first word, then the rest below it
// (" Slope"), broken at blanks so that no line is wider than `width`, and a
// word wider than that broken between characters.
std::vector<std::string> cellLines(const PageRecorder& pr, const std::string& text, double width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        // The first word decides the break below: with nothing on the first line yet, the next
        // word always starts a new line.
        const bool firstWord = lines.empty() && line.empty();
        std::string longer = firstWord ? word : line + " " + word;
        // The first word stands alone on the first line.
        if (!line.empty() && (lines.empty() || pr.textWidth(longer) > width)) {
            lines.push_back(line);
            // Continuation lines begin with a blank, so "Spruce Slope" becomes "Spruce" and "
            // Slope".
            longer = " " + word;
        }
        line = longer;
        // A line still too wide is cut between characters until the rest fits; each cut piece
        // becomes a line of its own.
        while (pr.textWidth(line) > width) {
            const std::size_t cut = fittingCut(pr, line, width);
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut);
        }
    }
    // Empty or all-blank text still yields one empty line, so every cell takes at least one row.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// The widest line of a value cell as printed.
double cellWidth(const PageRecorder& pr, const std::string& text) {
    double widest = 0;
    for (const std::string& line : cellLines(pr, text, kCellRoom)) widest = std::max(widest, pr.textWidth(line));
    return widest;
}

}  // namespace

// Returns after the frame when no column fits, with tooNarrow set and no grid rows drawn.
PageResult PrintSummary(PageRecorder& pr, const ReportPage& page, const SummaryGrid& grid) {
    PageResult res;
    const PageGeometry& g = page.geom;
    const forms::FlexGridData& d = grid.data();
    const std::string title = std::string(grid.advanced ? "Long Report" : "Short Report") +
                              (grid.species ? " with Species Breakdown" : "");
    const int h = columnsPerPage(g);
    if (h < 1) {
        drawPageFrame(pr, page, pageOf(1, 1), title);
        res.pages = 1;
        res.tooNarrow = true;
        return res;
    }
    const int lastCol = d.cols() - 1;
    // The first three grid columns are not counted as polygon columns; sheet p shows columns
    // (p-1)*h+2 to p*h+1. With h = 5 and 8 columns: 2 sheets, columns 2-6 and then column 7.
    const int n = pageCount(d.cols() - 3, h);
    for (int p = 1; p <= n; ++p) {
        if (p > 1) pr.newPage();
        ++res.pages;
        drawPageFrame(pr, page, pageOf(p, n), title);
        const int first = (p - 1) * h + 2;
        const int last = std::min(p * h + 1, lastCol);
        int L = 0, E = 0;
        for (int r = 0; r < d.rows(); ++r) {
            // Rows of height 0 are hidden in the grid and take no line in the report.
            if (d.rowHeight(r) == 0) continue;
            const bool heading = grid.rowCode(r) <= 0;
            if (heading) {
                pr.prnFontTitle();
                // E collects 50 extra units before every heading row and shifts every later row
                // down by that amount.
                E += 50;
            } else {
                pr.prnFontText();
            }
            ++L;
            const int y = g.y0 + 900 + kLine * L;
            // Once a row would start within 500 units of the paper's bottom, the remaining rows of
            // that sheet are dropped and tooShort is set; the following sheets are still laid out.
            if (y >= g.height - 500) {
                res.tooShort = true;
                break;
            }
            // The label keeps clear of the first value column: the room up
            // to that column's text, less a gap.
            pr.prnFont("Arial", 7, heading || first == 2, false);
            const double valueWidth = cellWidth(pr, d.text(r, first));
            if (heading)
                pr.prnFontTitle();
            else
                pr.prnFontText();
            // The label is wrapped to the room left between the origin and the first value column
            // after that cell's widest line and kLabelGap.
            const double room = valueColumnX(g, 0) - g.x0 - valueWidth - kLabelGap;
            const std::vector<std::string> lines = labelLines(pr, d.text(r, 1), room);
            for (std::size_t k = 0; k < lines.size(); ++k)
                pr.prnText(g.x0, y + E + kLine * static_cast<int>(k), 0, lines[k]);
            std::size_t cellRows = 1;
            for (int c = first; c <= last; ++c) {
                const int x = valueColumnX(g, c - first);
                pr.prnFont("Arial", 7, heading || c == 2, false);
                // Column c holds polygon c - 2, and only its column turns grey when that polygon
                // is excluded; the colour goes back to black after each cell.
                if (c > 2 && excluded(page.ws, c - 2)) pr.setForeColour(kGrey);
                // Every line of the cell inside its column.
                const std::vector<std::string> cell = cellLines(pr, d.text(r, c), kCellRoom);
                for (std::size_t k = 0; k < cell.size(); ++k)
                    pr.prnText(x, y + E + kLine * static_cast<int>(k), 1, cell[k]);
                cellRows = std::max(cellRows, cell.size());
                pr.setForeColour(kBlack);
            }
            // The next row starts below the tallest of this row's wrapped cells and label lines.
            L += static_cast<int>(std::max(cellRows, lines.size())) - 1;
        }
    }
    // The preview never reports tooShort; it shows the truncated sheets instead.
    if (pr.preview()) res.tooShort = false;
    return res;
}

// ---------------------------------------------------------------- page 2

namespace {

const char* siteClassName(int c) {
    static const char* const names[] = {"GOOD", "MEDIUM", "POOR", "LOW", "Custom Site Index"};
    // Codes 1 to 5 name site classes; any other code prints nothing.
    return c >= 1 && c <= 5 ? names[c - 1] : "";
}

const char* yieldTypeName(LandKind t) {
    static const char* const names[] = {"None", "MORV", "GROVA", "Cruise"};
    // Values between NoTimber and Cruised index the names by the enum's value less one; other
    // values print nothing.
    return t >= LandKind::NoTimber && t <= LandKind::Cruised ? names[static_cast<int>(t) - 1] : "";
}

// The species rows from line 10 on, each its code and amount ("FD (70%)");
// a row without a code (blank or never assigned) prints nothing.
template <std::size_t N, class Amount> void speciesCells(PageRecorder& pr, const std::array<FixedText<2>, N>& codes,
                                                         std::size_t rows, int x, int top, Amount amount) {
    for (std::size_t j = 0; j < rows; ++j) {
        const std::string code = TrimFixStr(codes[j].raw());
        if (code.empty() || code[0] == '\0') continue;
        pr.prnCell(fixed(code) + " (" + amount(j) + ")", 10 + static_cast<int>(j), x, top, kLine);
    }
}

template <std::size_t N> auto percentOf(const std::array<int16_t, N>& pct) {
    // The lambda keeps a reference to pct, so it is only good while the polygon record it came
    // from exists; speciesCells calls it at once.
    return [&pct](std::size_t j) { return formatNumber(pct[j], "0") + "%"; };
}

// Prints polygon i's column at x, using the same line numbers as the labels of PrintInputData.
void inputColumn(PageRecorder& pr, const Workspace& ws, int i, int x, int top) {
    const PolygonRec& P = ws.Polygons[static_cast<std::size_t>(i)];
    auto cell = [&](const std::string& text, int line) { pr.prnCell(text, line, x, top, kLine); };
    const std::string name = P.Name.raw();
    const auto q = name.find(' ');
    if (q != std::string::npos) {
        cell(fixed(name.substr(0, q + 1)), 1);
        cell(fixed(name.substr(q + 1)), 2);
    } else {
        cell(fixed(name), 1);
    }
    const LandKind t = landKind(P.ManagementType);
    cell(yieldTypeName(t), 4);
    cell(formatNumber(P.AreaHa, "0.0#") + "ha", 5);
    const std::string na = "--";
    // Each land kind fills its own lines and prints "--" on the lines of the other kinds; any
    // other kind shows only name, yield type and area.
    switch (t) {
        case LandKind::Unmanaged:
            cell(formatNumber(P.MORVAge, "0"), 6);
            cell(siteClassName(P.MORVSiteClass), 7);
            cell(floatText(P.MORVSiteIndex, 0), 8);  // as the polygon form shows it and the run takes it: 24.5
            speciesCells(pr, P.MORVSpecies, 6, x, top, percentOf(P.MORVPercent));
            cell(formatNumber(P.StockingClass, "0"), 17);
            cell(formatNumber(P.CrownClosure, "0"), 18);
            cell(formatNumber(P.VAF, "0%"), 19);
            for (int line : {21, 22, 23, 24, 25}) cell(na, line);
            break;
        case LandKind::Managed:
            cell(formatNumber(P.GROVAAge, "0"), 6);
            cell(siteClassName(P.GROVASiteClass), 7);
            cell(floatText(P.GROVASiteIndex, 0), 8);
            speciesCells(pr, P.GROVASpecies, 5, x, top, percentOf(P.GROVAPercent));
            for (int line : {17, 18, 19}) cell(na, line);
            cell(formatNumber(P.InitialDensity, "0"), 21);
            cell(P.Thin == 1 ? formatNumber(P.ThinToDensity, "0") : na, 22);
            cell(formatNumber(P.OAF1, "0"), 23);
            cell(formatNumber(P.OAF2, "0"), 24);
            cell(P.Regeneration == 1 ? "Natural" : "Planted", 25);
            break;
        case LandKind::Cruised: {
            const auto ci = static_cast<std::size_t>(i);
            // A polygon without a cruise record prints the values of a default CruiseRec.
            const CruiseRec cruise = ci < ws.PolyCruise.size() ? ws.PolyCruise[ci] : CruiseRec{};
            cell(formatNumber(cruise.Age, "0"), 6);
            cell(na, 7);
            cell(na, 8);
            // The cruised species with their volumes for the whole polygon.
            speciesCells(pr, cruise.Species, 6, x, top,
                         [&cruise](std::size_t j) { return formatNumber(cruise.Volume[j], "#,##0") + "m\u00B3"; });
            for (int line : {17, 18, 19, 21, 22, 23, 24, 25}) cell(na, line);
            break;
        }
        default: break;
    }
}

}  // namespace

PageResult PrintInputData(PageRecorder& pr, const ReportPage& page) {
    PageResult res;
    const PageGeometry& g = page.geom;
    const Workspace& ws = page.ws;
    const int h = columnsPerPage(g);
    if (h < 1) {
        drawPageFrame(pr, page, pageOf(1, 1), "Input Data");
        res.pages = 1;
        res.tooNarrow = true;
        return res;
    }
    // Only polygons that have a record are printed, so PolyCount cannot index past Polygons.
    const int polygons = std::min<int>(ws.PolyCount, static_cast<int>(ws.Polygons.size()) - 1);
    const int n = pageCount(polygons, h);
    // Line numbers of the labels; they match the lines inputColumn fills.
    static const std::pair<int, const char*> labels[] = {{1, "Location"},
                                                         {4, "Yield Type"},
                                                         {5, "Area (ha)"},
                                                         {6, "Age (yrs)"},
                                                         {7, "Site Class"},
                                                         {8, "Site Index (m @ 50yrs)"},
                                                         {10, "Species Code / Percent Composition (%)"},
                                                         {17, "Stocking Class"},
                                                         {18, "Crown Closure (%)"},
                                                         {19, "VAF (%)"},
                                                         {21, "Initial Density (Stems/ha)"},
                                                         {22, "Thin to Density (Stems/ha)"},
                                                         {23, "OAF1"},
                                                         {24, "OAF2"},
                                                         {25, "Regen Type"}};
    const int top = g.y0 + 1300;
    for (int p = 1; p <= n; ++p) {
        if (p > 1) pr.newPage();
        ++res.pages;
        drawPageFrame(pr, page, pageOf(p, n), "Input Data");
        pr.prnFont("Arial", 10, true, false);
        pr.prnText(g.x0, g.y0 + 1100, 0, "Forest Information");
        pr.prnFont("Arial", 7, true, false);
        for (const auto& [line, text] : labels) pr.prnText(g.x0, top + kLine * line, 0, text);
        pr.prnFont("Arial", 7, false, false);
        // Sheet p covers polygon indices (p-1)*h to p*h-1; index 0 is skipped, so the first sheet
        // leaves column 0 empty. With h = 5 and 7 polygons: polygons 1-4 at columns 1-4, then 5-7
        // at columns 0-2.
        for (int s = (p - 1) * h; s <= std::min(p * h - 1, polygons); ++s) {
            if (s == 0) continue;
            if (excluded(ws, s)) pr.setForeColour(kGrey);
            inputColumn(pr, ws, s, valueColumnX(g, s % h), top);
            pr.setForeColour(kBlack);
        }
    }
    return res;
}

// ---------------------------------------------------------------- page 3

PageResult PrintSilviculture(PageRecorder& pr, const ReportPage& page, const SilviView& v) {
    // Always one sheet; no size check is made here, so tooNarrow and tooShort stay as PageResult
    // sets them.
    PageResult res;
    res.pages = 1;
    const int x0 = page.geom.x0, y0 = page.geom.y0;
    // Values are right-aligned at kBase and kAlt, and their units start 50 units to the right of
    // them.
    constexpr int kBase = 4500, kAlt = 6000, kBaseUnit = 4550, kAltUnit = 6050;
    drawPageFrame(pr, page, "Silviculture Investment", "");
    auto title = [&](int t, int y) {
        pr.prnFont("Arial", 10, true, false);
        pr.prnText(x0, y0 + y, 0, kSilviStepTitles[static_cast<std::size_t>(t)]);
    };
    auto plain = [&] { pr.prnFont("Arial", 8, false, false); };
    // Result row r: caption, both values, both units.
    auto resultRow = [&](int r, int y, bool npv) {
        const auto ri = static_cast<std::size_t>(r);
        pr.prnText(x0, y0 + y, 0, kSilviRowCaptions[ri]);
        pr.prnText(kBase, y0 + y, 1, npv ? withoutDollar(v.nat[ri].text) : v.nat[ri].text);
        pr.prnText(kAlt, y0 + y, 1, npv ? withoutDollar(v.man[ri].text) : v.man[ri].text);
        const std::string unit = npv ? "($)" : kSilviRowUnits[ri];
        pr.prnText(kBaseUnit, y0 + y, 0, unit);
        pr.prnText(kAltUnit, y0 + y, 0, unit);
    };

    title(0, 1200);
    pr.prnText(kBase, y0 + 1200, 1, "Base Case");
    pr.prnText(kAlt, y0 + 1200, 1, "Alternative");
    plain();
    pr.prnText(x0, y0 + 1525, 0, "Forest Polygon Name");
    for (int c = 0; c < 2; ++c) {
        const int x = c == 0 ? kBase : kAlt;
        const std::string name = TrimFixStr(v.yieldText(c));
        const auto q = name.find(' ');
        // A name with a blank takes two lines, 1525 and 1650; a name without one is printed on the
        // second line only.
        if (q != std::string::npos) {
            pr.prnText(x, y0 + 1525, 1, name.substr(0, q + 1));
            pr.prnText(x, y0 + 1650, 1, name.substr(q + 1));
        } else {
            pr.prnText(x, y0 + 1650, 1, name);
        }
    }
    for (int j = 1; j <= 5; ++j) resultRow(j - 1, 1775 + kLine * (j - 1), false);

    title(1, 2575);
    pr.prnFont("Arial", 8, true, false);
    pr.prnText(x0, y0 + 2900, 0, kSilviColumnHeadings[0]);
    // The last column ends with its unit "(%)" at the rule's right end, on
    // every paper; its figures end room enough for the unit before it.
    const int ruleEnd = roundUnits(page.geom.width - 500);
    // The unit "(%)" ends at the rule's right end, and the figures before it end 300 units
    // earlier, but never to the right of 7750. Default width 8500 gives a rule end of 8000 and
    // figures at 7700; width 12000 gives 7750.
    const int valueX = std::min(7750, ruleEnd - 300);
    const int headingX[] = {3000, 4500, 6000, 7000, valueX};
    for (int k = 1; k <= 5; ++k)
        pr.prnText(headingX[k - 1], y0 + 2900, 1, kSilviColumnHeadings[static_cast<std::size_t>(k)]);
    plain();
    int k = 0;
    for (int i = 0; i < kSilviTreatments; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        // Treatments without a time are left out, and k counts only the rows printed.
        if (TrimFixStr(v.whenM[ii].text).empty()) continue;
        const int y = y0 + 3025 + kLine * k;
        pr.prnText(x0, y, 0, kSilviTreatmentCaptions[ii]);
        pr.prnText(3000, y, 1, v.whenM[ii].text);
        pr.prnText(3050, y, 0, "(yrs)");
        pr.prnText(4500, y, 1, withoutDollar(v.interest[ii].text));
        pr.prnText(4550, y, 0, "($)");
        pr.prnText(6000, y, 1, v.si[ii].text);
        pr.prnText(6050, y, 0, "($/ha)");
        pr.prnText(7000, y, 1, v.vol[ii].text);
        pr.prnText(valueX, y, 1, v.val[ii].text);
        pr.prnText(ruleEnd, y, 1, "(%)");
        ++k;
    }

    // Every printed treatment row moves the later sections down by one line pitch.
    const int dk = kLine * k;
    title(2, 3200 + dk);
    plain();
    static const char* const rateLines[] = {"Annual Log Price Increase (Net of Inflation)",
                                            "Interest Rate (Net of Inflation)"};
    for (int r = 0; r < 2; ++r) {
        const int y = y0 + 3525 + dk + kLine * r;
        pr.prnText(x0, y, 0, rateLines[r]);
        // Both columns show the same rate text.
        pr.prnText(kBase, y, 1, v.rateText(r));
        pr.prnText(kAlt, y, 1, v.rateText(r));
        pr.prnText(kBaseUnit, y, 0, "(%/yr)");
        pr.prnText(kAltUnit, y, 0, "(%/yr)");
    }
    for (int j = 6; j <= 15; ++j) resultRow(j - 1, 3775 + dk + kLine * (j - 6), false);

    title(3, 5200 + dk);
    plain();
    // Rows 16-18 are the NPV rows: their values lose the '$' and their unit is "($)".
    for (int j = 16; j <= 18; ++j) resultRow(j - 1, 5525 + dk + kLine * (j - 16), true);
    return res;
}

}  // namespace bkf
