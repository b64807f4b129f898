// The figures of the project's records that the forms hold to bounds, as
// one table per record: each lists the fields its form checks with the
// form's own bound (bkf_bounds.h), under the same conditions (a cost typed
// under its option, a product's amount typed at the custom level, the
// age of the polygon's own panel). The forms check their boxes against
// these bounds; opening a project file checks every record against these
// tables, so a file changed outside the program can bring in no figure a
// form would refuse.
//
// Figures a form works out from others (totals, a cost per m³ from a cost
// per hectare) are not listed: the valuation works them out again. Yield
// model inputs that only a yield run reads (VAF, crown closure, densities,
// site index) are the yield run's to check. Nothing here changes a record.
#pragma once

#include <string>
#include <vector>

#include "bkf_bounds.h"
#include "bkf_workspace.h"

namespace bkf {

// One figure of a record and the bound its form holds it to.
struct BoundedFigure {
    std::string field;  // as a message names it: "the harvest percent"
    double value = 0.0;
    const FieldBound* bound = nullptr;
};

// The polygon form: area (in hectares), harvest percent, the species'
// percents and the age of the polygon's panel, the cruised volumes and a
// typed increment. A polygon without timber holds none (its panels are
// hidden and never checked).
std::vector<BoundedFigure> polygonFigures(const PolygonRec& poly, const CruiseRec& cruise);
// The harvesting-cost form: the three table costs, the haul cost and the
// figures typed under the chosen options.
std::vector<BoundedFigure> harvestCostFigures(const HarvCostRec& h);
// The non-timber form: a slot with a product, its area and the amounts
// typed at the custom levels.
std::vector<BoundedFigure> productSlotFigures(const PolyNTPRec& slot);
// The selling-price form: a species' price in both zones and its price
// calculator's lines of both zones.
std::vector<BoundedFigure> speciesFigures(const SpeciesRec& species, const SpeciesPriceRec& coast,
                                          const SpeciesPriceRec& interior);
// The silviculture form: years, ages, the custom case's increment, the
// areas, the harvesting rate, the two rate lists and every treatment's
// year, cost and gains.
std::vector<BoundedFigure> silviFigures(const SilviRec& s);

// The first figure of the workspace's project outside its bound, in
// words naming the section, the record and the field, with the figure and
// the bound; "" when every figure holds. Polygons 1..PolyCount are
// checked (element 0 is never a polygon), then the species, the
// silviculture case and the settings.
std::string projectBoundsProblem(const Workspace& ws);

}  // namespace bkf
