/*
 * Builds the text side of an unmanaged-stand yield run: the line-definition file, one fixed-column
 * input line per polygon, the batch program's arguments, a check of its output, and the import of
 * that output into a yield curve. The columns `buildMorvLine` writes follow the InLineDef rows of
 * `lineDefText`: species k's code goes at 16 + 9k and its percent at 20 + 9k. `importMorvTable`
 * reads the OutLineDef columns: the age at 15 and volume s at 20 + 9s. A column moved on one side
 * must move on the other. `morvTableCut` answers whether an output text is whole before it is
 * imported.
 */
#include "bkf_morvrun.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "bkf_format.h"
#include "bkf_grovarun.h"
#include "bkf_refdata.h"
#include "akcase.h"

namespace bkf {

namespace {

// Takes `width` characters from the 1-based column `first`. A column past the line's end gives an
// empty text, and substr clips a field the line ends inside: columns 15 to 17 of a 16-character
// line give its last two characters.
std::string columns(const std::string& line, std::size_t first, std::size_t width) {
    if (first > line.size()) return "";
    return line.substr(first - 1, width);
}

}  // namespace

std::string lineDefText() {
    static const char* const kLines[] = {
        "InLineDef",
        "       MapSheet                Character            1     7",
        "       PolygonNumber           Integer              10    4",
        "       Species1                Character            16    2",
        "       Species1Percent         Float                20    3   0",
        "       Species2                Character            25    2",
        "       Species2Percent         Float                29    3   0",
        "       Species3                Character            34    2",
        "       Species3Percent         Float                38    3   0",
        "       Species4                Character            43    2",
        "       Species4Percent         Float                47    3   0",
        "       Species5                Character            52    2",
        "       Species5Percent         Float                56    3   0",
        "       Species6                Character            61    2",
        "       Species6Percent         Float                65    3   0",
        "       CrownClosure            Float                70    3   0",
        "       Fiz                     Character            75    1",
        "       StockingClass           Character            78    1",
        "       PSYU                    Integer              81    4",
        "       Utilizationlevel        Float                87    4   1",
        "       VolumeAdjustmentFactor  Float                93    4   2",
        "       SiteIndex               Float                99    4   1",
        "       StartAge                ConstantInteger      0",
        "       FinishAge               ConstantInteger      300",
        "       AgeIncrement            ConstantInteger      1",
        "EndLineDef",
        "",
        "",
        "OutLineDef",
        "       MapSheet                Character            1     7",
        "       PolygonNumber           Integer              9     4",
        "       CurrentAge              Integer              15    3",
        "       NetAirVolSpc1           Float                20    7    1",
        "       NetAirVolSpc2           Float                29    7    1",
        "       NetAirVolSpc3           Float                38    7    1",
        "       NetAirVolSpc4           Float                47    7    1",
        "       NetAirVolSpc5           Float                56    7    1",
        "       NetAirVolSpc6           Float                65    7    1",
        "EndLineDef",
        "",
        "",
        "ErrorLineDef",
        "       ErrorMsgType            Character            1     -11",
        "       MapSheet                Character            14      7",
        "       PolygonNumber           Integer              23     04",
        "       LrecordNumber           Integer              29      3",
        "       ErrorMsg                Character            34   -150",
        "ErrorLineDef",
    };
    std::string text;
    // Every line gets CR LF, the empty separators too, so each blank line between definitions is a
    // bare CR LF.
    for (const char* l : kLines) text += std::string(l) + "\r\n";
    return text;
}

// Always two decimals, as the 4-column field takes them: 0.85 gives "0.85".
std::string morvVafText(float vaf) { return formatNumber(vaf, "0.00"); }

InputLine buildMorvLine(const PolygonRec& p, const ProjectInfoRec& project, int index) {
    // The line is 110 characters wide. Fields are put by 1-based column and width, each with the
    // words that name it if its figure is too wide.
    InputLine line(110);
    line.put({1, 7}, "BKF    ", "the map sheet");
    line.put({10, 4}, formatNumber(index, "0"), "this polygon's number");
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string row = std::to_string(i + 1);
        // A species code goes out only for a row with a nonzero percent. The percent is written
        // for every row, so an unused row carries "0" and a blank code.
        if (p.MORVPercent[i] != 0)
            line.put({16 + 9 * i, 2}, p.MORVSpecies[i].raw(), "this polygon's species code of row " + row);
        line.put(morvPercentField(i), formatNumber(p.MORVPercent[i], "0"),
                 "this polygon's species percent of row " + row);
    }
    line.put(kMorvCrownClosureField, formatNumber(p.CrownClosure, "0"), "this polygon's crown closure");
    line.put({75, 1}, TrimFixStr(project.FIZ.raw()), "the project's zone letter");
    // A stocking class of 2 goes out as "R"; any other value goes out as "0".
    line.put({78, 1}, p.StockingClass == 2 ? "R" : "0", "this polygon's stocking class");
    line.put({81, 4}, TrimFixStr(project.PSYU.raw()), "the project's PSYU");
    line.put({87, 4}, formatNumber(project.Utilization, "0.0"), "the project's utilization");
    line.put(kMorvVafField, morvVafText(p.VAF), "this polygon's VAF");
    line.put(kMorvSiteIndexField, formatNumber(p.MORVSiteIndex, "0.0"), "this polygon's site index");
    line.finish();
    return line;
}

// The fixed names are the input, output and error files, then the batch flag and the
// line-definition file, all relative to the working folder.
std::vector<std::string> morvArgs() {
    return {"-I", "morvin.dat", "-O", "morvout.dat", "-E", "ERROR.TXT", "-BATCHPROCESS", "linedef.txt"};
}

std::string morvTableCut(std::string_view text) {
    if (text.empty()) return std::string();
    // Without a final line end, the last line may have been cut off while it was being written.
    if (text.back() != '\n' && text.back() != '\r') return "its last line ends without a line end";
    std::string open;  // the "VVVVVV" line of a block not closed yet
    for (const std::string& l : splitLines(text)) {
        // The key is the first seven columns, trimmed and upper-cased, so the markers match in any
        // case and with padding. A second "VVVVVV" before a close replaces the open block, and
        // only the last unclosed block is named.
        const std::string key = appkit::AsciiUpper(TrimFixStr(columns(l, 1, 7)));
        if (key == "VVVVVV")
            open = TrimFixStr(l);
        else if (key == "^^^^^^")
            open.clear();
    }
    if (!open.empty()) return "the block \"" + open + "\" has no \"^^^^^^\" line closing it";
    return std::string();
}

int importMorvTable(std::string_view text, YieldCurveRec& c, double importDate,
                    const std::function<void(const std::string&)>& outOfRange, std::vector<int>* unfitAges) {
    const std::vector<std::string> lines = splitLines(text);
    if (!lines.empty()) {
        const auto colon = lines[0].find(':');
        // With no colon on the first line, the curve keeps its title.
        if (colon != std::string::npos) c.Title.assign(appkit::cp1252FromFile(TrimFixStr(lines[0].substr(colon + 1))));
    }
    c.ImportDate = importDate;
    int rows = 0;
    // Data starts at the second line; the first holds only the title.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const std::string key = appkit::AsciiUpper(TrimFixStr(columns(l, 1, 7)));
        if (key.empty() || key == "VVVVVV" || key == "^^^^^^") continue;
        // The age is rounded with std::nearbyint before the range check, so a fractional age falls
        // on a whole row index.
        const double age = std::nearbyint(leadingValue(columns(l, 15, 3)));
        if (age < 0 || age > 300) {
            if (outOfRange)
                outOfRange("out of range - age =" + std::string(age >= 0 ? " " : "") + formatNumber(age, "0"));
            continue;
        }
        // Each age indexes the curve's Volume row directly (0 to 300). A later line for the same
        // age overwrites the earlier one.
        auto& row = c.Volume[static_cast<std::size_t>(age)];
        // Cell 6 holds the sum of the six species cells, so it is reset before they are added.
        row[6] = 0.0f;
        bool fits = true;
        for (std::size_t s = 0; s < 6; ++s) {
            const double v = leadingValue(columns(l, 20 + 9 * s, 7));
            fits = fits && fitsVolume(v);
            // One unfit volume counts as 0, but the other species on that line still go in.
            row[s] = fitsVolume(v) ? static_cast<float>(v) : 0.0f;
            row[6] += row[s];
        }
        // Six volumes that each fit can add up beyond a curve's range; the
        // age then has no usable figures at all.
        if (!std::isfinite(row[6])) {
            row.fill(0.0f);
            fits = false;
        }
        // The age is listed once, even when several lines for it are unfit.
        if (!fits && unfitAges &&
            std::find(unfitAges->begin(), unfitAges->end(), static_cast<int>(age)) == unfitAges->end())
            unfitAges->push_back(static_cast<int>(age));
        // The count covers every in-range data line, including unfit lines and repeated ages.
        ++rows;
    }
    // The culmination is worked out once, after every row is in.
    setCulmination(c);
    return rows;
}

}  // namespace bkf
