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
// printed input data show it.
std::string buildGrovaLine(const PolygonRec& poly, const ProjectInfoRec& project, int polygonIndex);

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

// The site indices the yield tables of bgrova's template hold for the
// leading species of a stand, by its code (as the line carries it: the
// first two characters count) and zone; none for a code the table does not
// know, which bgrova then judges alone. The ranges follow the template's
// curve mappings and the sample species database (docs/planner.md).
struct SiteIndexRange {
    int low = 0, high = 0;
};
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

// An error file counts as success when it is empty or one of its lines,
// blanks and asterisks trimmed, reads "No errors" (in any case). The whole
// file is looked at; the error form shows at most kErrorReportLimit
// characters of it.
constexpr std::size_t kErrorReportLimit = 32000;
bool errorReportIsSuccess(std::string_view report);

// The leading number of a text, blanks ignored, 0 when there is none or
// when it is no finite number ("nan", "inf").
double leadingValue(std::string_view text);

// Whether a volume fits a curve's cell, a 32-bit float: 1.0e300, 9e39 and
// -1e300 do not.
bool fitsVolume(double volume);

// The message of an import that read volumes beyond a curve's range as 0:
// the ages (at most ten named) and the file.
std::string unfitVolumesText(const std::vector<int>& ages, const std::string& path);

} // namespace bkf
