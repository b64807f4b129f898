// The figures of the project's records that the forms hold to bounds, as
// one table per record: each lists the fields its form checks with the
// form's own bound (bkf_bounds.h), under the same conditions (a cost typed
// under its option, a product's amount typed at the custom level, the
// age of the polygon's own panel). The forms check their boxes against
// these bounds; opening a project file checks every record against these
// tables and names each figure a form would refuse (a file changed outside
// the program), which the views then hold out until a form mends it.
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

// One list choice of a record: the list index, option or check box a
// form shows, with the first and last entry its list holds. A choice
// outside its list would be valued as it stands while the form shows
// another entry (or none) and stores that at Done, so a file is refused
// instead, as for a figure outside its bound.
struct ListChoice {
    std::string field;   // as a message names it: "the logging option"
    double value = 0.0;  // the entry, held to first..last
    int first = 0, last = 0;
    double held = 0.0;  // the number the file holds (the management type's with its sign)
};

// The polygon form: the management type (1 to 4, negative when
// excluded), the area unit, Advanced, the age and site classes of every
// panel, the stocking class, the regeneration method and Thin; every
// polygon holds them, as the form loads them all.
std::vector<ListChoice> polygonChoices(const PolygonRec& poly, const CruiseRec& cruise);
// The harvesting-cost form's six options.
std::vector<ListChoice> harvestCostChoices(const HarvCostRec& h);
// The non-timber form: the product (0 for none, else a product of the
// catalogue of productCount) and, for a slot with a product, its levels
// and the per-unit marks of its costs.
std::vector<ListChoice> productSlotChoices(const PolyNTPRec& slot, int productCount);
// The location form: the zone (-1 for none, else a row 1.. of the zone
// table less one), interior (0 or 1; for a chosen zone its class, which the
// form sets from it) and Advanced.
std::vector<ListChoice> projectChoices(const ProjectInfoRec& project, const std::vector<FIZRec>& zones);
// The silviculture form: Advanced and every treatment's check box.
std::vector<ListChoice> silviChoices(const SilviRec& s);

// What holds a figure outside its bound or a choice outside its list: the
// project as a whole (its information, the species prices, the settings),
// one polygon (its own records, harvesting costs and product slots) or one
// or both silviculture cases.
enum class BreachHolder { Project, Polygon, Silviculture };

// One figure or choice outside its bound, in words as projectBoundsProblem
// gives them (section, record, field, value, bound).
struct BoundBreach {
    BreachHolder holder = BreachHolder::Project;
    int polygon = 0;     // the polygon 1..PolyCount that holds it
    int silviCase = -1;  // 0 base case, 1 alternative, -1 both
    std::string text;
};

// Every figure of the workspace's project outside its bound and every
// list choice outside its list, in the order projectBoundsProblem walks
// them. A project opened with such figures keeps them as the file holds
// them; the views hold their holders out until a form mends them.
std::vector<BoundBreach> projectBoundsBreaches(const Workspace& ws);

// The first figure of the workspace's project outside its bound, in
// words naming the section, the record and the field, with the figure and
// the bound, or the first list choice outside its list, with the choice
// and the list's ends; "" when every figure and choice holds. The project
// information comes first, then polygons 1..PolyCount (element 0 is never
// a polygon), the species, the silviculture case and the settings.
std::string projectBoundsProblem(const Workspace& ws);

}  // namespace bkf
