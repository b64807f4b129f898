// The pieces of a yield run through bgrova that need no window: the batch
// parameter file made from its template, the fixed-column input line, the
// import of the standard output table into a yield curve, and the reading
// of the error file. The run form (frmCalc) strings them together around
// the program's start.
//
// Nothing here starts programs or touches files; callers pass bytes and
// texts in and write what comes out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bkf_linefield.h"
#include "bkf_records.h"

namespace bkf {

// The batch parameter file: bytes 0-31 of the template, four 256-byte path
// slots (slot 0 empty, then the input, output and error paths, each trimmed,
// one byte per character, zero-filled), then the template from byte 1056 to
// its end. Empty with a reason when the template is shorter than 1056 bytes
// or a path does not fit its slot with a terminating zero.
struct GvxOutcome {
    std::string bytes;
    std::string error;
};
GvxOutcome patchGvx(std::string_view templateBytes, const std::string& inputPath, const std::string& outputPath,
                    const std::string& errorPath);

// The input line of a polygon: 110 characters and CR LF. The rows with a
// percent other than 0 fill the species slots in order, without gaps. The
// site index goes in as whole metres (grovaSiteIndex), as the form and the
// printed input data show it. A figure wider than its field is never cut:
// the line names it (InputLine::unfit) and is not to be written. The
// fields of the figures the polygon form holds: the site index (again in
// columns 74-76), the initial and thin-to densities, the two adjustment
// factors and the percent of the species in slot k (from 0).
constexpr LineField kGrovaSiteIndexField{5, 3};
constexpr LineField kGrovaDensityField{17, 5};
constexpr LineField kGrovaThinToField{23, 5};
constexpr LineField kGrovaOaf1Field{31, 2};
constexpr LineField kGrovaOaf2Field{35, 2};
constexpr LineField grovaPercentField(std::size_t k) { return {54 + 4 * k, 3}; }
InputLine buildGrovaLine(const PolygonRec& poly, const ProjectInfoRec& project, int polygonIndex);

// The site index a run takes: whole metres, halves rounded up.
int grovaSiteIndex(float siteIndex);

// Whether bgrova reads a zone letter as interior: every letter but A, B, C
// (the coast) and X (either, the coastal curves first).
bool grovaZoneIsInterior(std::string_view fiz);

// The zone letter the input line carries: the project's zone letter when
// bgrova reads it as the project's zone (ProjectInfoRec.Interior, which
// also chooses the prices and the site classes' site indices), else C for a
// coastal project and I for an interior one. So the blank zone letter of a
// project priced on the coast runs on the coast's curves, not bgrova's
// interior ones.
std::string grovaZoneLetter(const ProjectInfoRec& project);

// The yield tables bgrova runs a species on through the template's curve
// mappings, by its code (as the line carries it: the first two characters
// count) and zone; none for a code the tables do not hold. The ranges
// follow the template's mappings and the sample species database
// (docs/planner.md); the GrovaSweep tests run their ends, and one past
// them, through the real bgrova.
struct TableRange {
    int low = 0, high = 0;
    bool holds(int v) const { return v >= low && v <= high; }
};
using SiteIndexRange = TableRange;
struct GrovaTables {
    const char* volumeCode = "";        // the species database's tables ("FDC")
    TableRange siteIndex;               // the site indices
    TableRange planted;                 // planting densities, stems/ha
    std::optional<TableRange> natural;  // natural densities; none without natural tables
    TableRange thinTo;                  // the densities after a pre-commercial thinning
    bool broadleaf = false;             // bgrova mixes no broadleaf with conifers
    // The initial densities of a regeneration method (1 natural, 2
    // planted); none when the tables hold no such stand.
    std::optional<TableRange> densities(int regeneration) const {
        if (regeneration == 1) return natural;
        if (regeneration == 2) return planted;
        return std::nullopt;
    }
};
std::optional<GrovaTables> grovaTables(std::string_view code, bool interior);
// The site indices of grovaTables: those of the leading species, whose
// site index the line carries.
std::optional<SiteIndexRange> grovaSiteIndexRange(std::string_view code, bool interior);

// Reads the standard output table into the curve: the title from the third
// line, the totals of the ages the table gives (0..300), the decade
// interpolation, the species split by percent and the culmination. Cells
// the import does not write keep their values. A volume beyond what a
// curve's 32-bit cells hold (fitsVolume) reads as 0, as a text that is no
// number does, and its age goes into `unfitAges` (each age once). Answers
// the number of table rows read.
int importGrovaTable(std::string_view text, YieldCurveRec& curve, const PolygonRec& poly, double importDate,
                     std::vector<int>* unfitAges = nullptr);

// The culmination of a curve's totals (column 6) over ages 1..300 in single
// precision, the first greatest increment winning: CulmMAI and CulmAge.
void setCulmination(YieldCurveRec& curve);

// What bgrova's error file says of a run, the whole file looked at (the
// error form shows at most kErrorReportLimit characters of it):
// - Clean: empty, or a line of its own reading "No errors" (blanks and
//   asterisks aside, any case) and no message;
// - Warnings: the stand ran and its table stands, but bgrova said something:
//   every message is a warning ("Warning: ...", with or without the line
//   prefix "Line n - Table Number t - ", and the indented lines that go on
//   from it, such as a converted site index's "It has been changed to
//   30.0"), or "No errors" stands with messages beside it;
// - Errors: any other message ("Error: ..." or a line bgrova's report does
//   not hold), or a report with neither messages nor "No errors" (a run
//   that stopped): the run failed.
// The banner (the batch file, the input, output, format and error files)
// is no message, whatever its paths hold.
enum class ReportVerdict { Clean, Warnings, Errors };
ReportVerdict judgeErrorReport(std::string_view report);
constexpr std::size_t kErrorReportLimit = 32000;
// The run went: judgeErrorReport says Clean or Warnings.
bool errorReportIsSuccess(std::string_view report);

// The number at the start of a text (blanks before it skipped; what
// follows it, blanks included, is not read: "  12 3.5x" is 12), 0 when
// there is none or when it is no finite number ("nan", "inf").
double leadingValue(std::string_view text);

// Whether a volume fits a curve's cell, a 32-bit float: 1.0e300, 9e39 and
// -1e300 do not.
bool fitsVolume(double volume);

// The message of an import that read volumes beyond a curve's range as 0:
// the ages (at most ten named) and the file.
std::string unfitVolumesText(const std::vector<int>& ages, const std::string& path);

}  // namespace bkf
