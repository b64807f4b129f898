/*
 * Builds the yield table and graph for one polygon's curve without any widgets. fillYieldTable
 * writes a heading row and then one row per age 0..300: total volume, mean annual increment and
 * the six species volumes. It labels the species columns from the polygon or cruise record
 * according to the land kind, and returns the culmination and maximum that yieldGraph then needs.
 * yieldGraph scales the curves to pixels: two per year across, and from 250 at zero up to 10 at
 * the top value.
 */
#include "bkf_yieldform.h"

#include <cstdlib>

#include "bkf_format.h"
#include "bkf_valuation.h"

namespace bkf {

namespace {

const std::string kM3 = "m\xC2\xB3";

// Columns 0..5 of the curve are the species and column 6 is the total; age is used unchecked as
// the row index.
double volume(const YieldCurveRec& c, int age, int column) {
    return static_cast<double>(c.Volume[static_cast<std::size_t>(age)][static_cast<std::size_t>(column)]);
}

}  // namespace

YieldSummary fillYieldTable(forms::FlexGridData& grid, const PolygonRec& poly, const CruiseRec& cruise,
                            const YieldCurveRec& curve) {
    forms::RedrawOff off(grid);
    grid.clear();
    grid.setCols(9);
    // One heading row plus one row per age 0..300.
    grid.setRows(302);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setWordWrap(true);
    for (int c = 0; c < 9; ++c) {
        grid.setColWidth(c, 1200);
        forms::GridCell* h = grid.editCell(0, c);
        h->bold = true;
        h->align = forms::Align::Centre;
    }
    grid.setRowHeight(0, 600);
    grid.setText(0, 0, "Age (yr)");
    grid.setText(0, 1, "Net Vol (" + kM3 + "/ha)");
    grid.setText(0, 2, "MAI (" + kM3 + "/ha/yr)");
    grid.editCell(0, 1)->fore = kTotalCurveColour;
    grid.editCell(0, 2)->fore = kMaiCurveColour;
    grid.editCell(0, 1)->back = grid.editCell(0, 2)->back = kHeadingBack;

    const LandKind type = landKind(poly.ManagementType);
    for (int i = 0; i < 6; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        std::string code, amount;
        bool shown = false;
        // Managed land has only five species, so its sixth column is hidden. A land kind other
        // than managed, unmanaged or cruised hides all six.
        if (type == LandKind::Managed && i < 5) {
            shown = poly.GROVAPercent[ii] != 0;
            code = poly.GROVASpecies[ii].trimmed();
            amount = formatNumber(poly.GROVAPercent[ii], "0") + "% (" + kM3 + "/ha)";
        } else if (type == LandKind::Unmanaged) {
            shown = poly.MORVPercent[ii] != 0;
            code = poly.MORVSpecies[ii].trimmed();
            amount = formatNumber(poly.MORVPercent[ii], "0") + "% (" + kM3 + "/ha)";
        } else if (type == LandKind::Cruised) {
            shown = cruise.Volume[ii] != 0;
            code = cruise.Species[ii].trimmed();
            amount = formatNumber(cruise.Volume[ii], "#,##0") + kM3 + " (" + kM3 + "/ha)";
        }
        // Empty species columns are hidden by a zero width rather than removed, so column c+3
        // always holds species c.
        if (shown)
            grid.setText(0, i + 3, code + "  " + amount);
        else
            grid.setColWidth(i + 3, 0);
        grid.editCell(0, i + 3)->back = kHeadingBack;
        grid.editCell(0, i + 3)->fore = kSpeciesCurveColours[i];
    }

    YieldSummary s;
    for (int a = 0; a <= 300; ++a) {
        const int r = a + 1;
        const double total = volume(curve, a, 6);
        // MAI is total volume over age; for example, 240 at age 80 gives 3.000. Age 0 has no MAI.
        const double mai = a > 0 ? total / a : 0.0;
        grid.setText(r, 0, std::to_string(a));
        grid.setText(r, 1, formatNumber(total, "0.0"));
        grid.setText(r, 2, formatNumber(mai, "0.000"));
        for (int c = 0; c < 6; ++c) grid.setText(r, c + 3, formatNumber(volume(curve, a, c), "0.0"));
        // The strict comparison keeps the earliest age on a tie, and a curve with no positive MAI
        // leaves culmAge at 0.
        if (mai > 0 && mai > s.culmMai) {
            s.culmMai = mai;
            s.culmAge = a;
        }
        if (total > s.maxTotal) s.maxTotal = total;
    }
    // Cruised polygons highlight the fixed kCruisedCulminationAge instead of the computed
    // culmination; age a sits in grid row a + 1.
    s.highlightAge = poly.ManagementType == managementKind(LandKind::Cruised) ? kCruisedCulminationAge : s.culmAge;
    for (int c = 0; c < 9; ++c) grid.editCell(s.highlightAge + 1, c)->back = kMaiCurveColour;
    return s;
}

std::vector<Polyline> yieldGraph(const YieldCurveRec& curve, const YieldSummary& s) {
    std::vector<Polyline> lines;
    // A curve with no positive maximum gives no lines.
    if (!(s.maxTotal > 0)) return lines;
    // Maps a value to a pixel row: 0 goes to 250 and top goes to 10. Half of top gives 250 - 120 =
    // 130.
    auto y = [](double v, double top) { return static_cast<int>(250 - v * 240 / top); };
    for (int c = 0; c <= 6; ++c) {
        // Each volume curve starts at (0, 250) and then has one point per age at x = 2a.
        Polyline p{c == 6 ? kTotalCurveColour : kSpeciesCurveColours[c], {{0, 250}}};
        for (int a = 0; a <= 300; ++a) p.points.emplace_back(2 * a, y(volume(curve, a, c), s.maxTotal));
        lines.push_back(std::move(p));
    }
    // The MAI curve is scaled to its own peak rather than to the volume maximum, and starts at age
    // 1.
    if (s.culmMai > 0) {
        Polyline m{kMaiCurveColour, {{1, y(volume(curve, 1, 6), s.culmMai)}}};
        for (int a = 2; a <= 300; ++a) m.points.emplace_back(2 * a, y(volume(curve, a, 6) / a, s.culmMai));
        lines.push_back(std::move(m));
    }
    // A vertical line at the highlighted age, over the full height.
    lines.push_back({kMaiCurveColour, {{2 * s.highlightAge, 0}, {2 * s.highlightAge, 250}}});
    return lines;
}

}  // namespace bkf
