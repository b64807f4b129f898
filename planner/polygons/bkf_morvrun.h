// The pieces of a yield run through the unmanaged-stand model's batch
// program (morvbat) that need no window: the line-definition file, the
// fixed-column input line, the program's arguments and the import of its
// output into a yield curve. The run itself is bkf_yieldrun.h's.
//
// Nothing here starts programs or touches files.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bkf_linefield.h"
#include "bkf_records.h"

namespace bkf {

// linedef.txt: 48 lines, each ended by CR LF.
std::string lineDefText();

// The VAF as the input line carries it: two decimals in 4 columns
// ("0.01" for 0.006). The polygon form refuses a VAF this would change.
std::string morvVafText(float vaf);

// The input line of a polygon: 110 characters and CR LF; a figure wider
// than its field is never cut: the line names it (InputLine::unfit) and is
// not to be written. The fields of the figures the polygon form holds:
// species k's percent (k from 0), the crown closure, the VAF (two
// decimals) and the site index (one decimal).
constexpr LineField morvPercentField(std::size_t k) { return {20 + 9 * k, 3}; }
constexpr LineField kMorvCrownClosureField{70, 3};
constexpr LineField kMorvVafField{93, 4};
constexpr LineField kMorvSiteIndexField{99, 4};
InputLine buildMorvLine(const PolygonRec& poly, const ProjectInfoRec& project, int polygonIndex);

// The program's file name in MORV/ and its arguments, relative to the
// working folder it runs in.
constexpr const char* kMorvProgram = "morvbat";
std::vector<std::string> morvArgs();

// Reads the program's output into the curve: the title after the first
// line's colon, then each data line's age (columns 15-17) with its six
// species volumes (7 characters at column 20 + 9i) and their sum. Marker
// lines ("VVVVVV", "^^^^^^") and blank keys are passed over; an age outside
// 0..300 is reported through outOfRange ("out of range - age = 350") and
// passed over. Ages not given keep their values; then the culmination.
// A volume beyond what a curve's 32-bit cells hold (fitsVolume) reads as 0,
// as a text that is no number does; six volumes whose sum is beyond it
// leave the age all 0; either way the age goes into `unfitAges` (each age
// once). Answers the number of data lines imported.
int importMorvTable(std::string_view text, YieldCurveRec& curve, double importDate,
                    const std::function<void(const std::string&)>& outOfRange, std::vector<int>* unfitAges = nullptr);

}  // namespace bkf
