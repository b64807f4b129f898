// The yield curve form frmYield without Qt: the table of one polygon's
// curve (ages 0..300, total, mean annual increment and up to six species)
// written into a forms::FlexGridData, the highlighted age, and the graph's
// polylines. The window (bkf_yieldwindow.h) shows them.
//
// The caller passes the working copies CurPolyRec, CurCruise and CurCurve;
// nothing here changes them.
#pragma once

#include <vector>

#include "bkf_records.h"
#include "flexgrid_data.h"

namespace bkf {

// Colours of the curves, which their table headings share as the key:
// species columns 0..5, the total, the mean annual increment (also the
// culmination line and the highlighted row). The bright colours of the
// 16-colour palette, but for the palette's blue and dark cyan, which read
// at 2.4:1 and 4.4:1 on the black headings and graph: a lighter blue and
// a lighter cyan read at 5.7:1 and 5.1:1 (the highlighted row's black
// text too).
constexpr forms::Colour kSpeciesCurveColours[6] = {
    forms::rgb(64, 128, 255), forms::rgb(0, 255, 0),   forms::rgb(0, 255, 255),
    forms::rgb(255, 0, 0),    forms::rgb(255, 0, 255), forms::rgb(255, 255, 0),
};
constexpr forms::Colour kTotalCurveColour = forms::rgb(255, 255, 255);
constexpr forms::Colour kMaiCurveColour = forms::rgb(0, 140, 140);
constexpr forms::Colour kHeadingBack = forms::rgb(1, 0, 0);

struct YieldSummary {
    int highlightAge = 0;  // the culmination age, or 120 for an included cruised polygon
    int culmAge = 0;
    double culmMai = 0.0;
    double maxTotal = 0.0;
};

// Fills the table (302 rows, 9 columns) and answers the summary.
YieldSummary fillYieldTable(forms::FlexGridData& grid, const PolygonRec& poly, const CruiseRec& cruise,
                            const YieldCurveRec& curve);

struct Polyline {
    forms::Colour colour;
    std::vector<std::pair<int, int>> points;  // pixels
};
// The graph: the seven volume curves, the increment curve and the
// culmination line; empty when the curve has no volume (the form then
// prints kNoYieldCurve).
std::vector<Polyline> yieldGraph(const YieldCurveRec& curve, const YieldSummary& summary);
constexpr const char* kNoYieldCurve = "No Yield Curve associated with this polygon";

}  // namespace bkf
