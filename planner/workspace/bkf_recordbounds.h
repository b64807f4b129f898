// The one table of bounds of the figures a project file holds: for each
// record the fields its form holds to bounds, each with the form's own
// bound (bkf_bounds.h), under the same conditions (a cost typed under its
// option, a product's amount typed at the custom level, the age of the
// polygon's own panel), and the figures the program works out itself and
// stores (an estimated increment, a haul cost worked from a distance, the
// years till harvest against the oldest age). The forms, the planner's own
// actions and the reader of project files all judge a figure here, so what
// one of them stores the others accept.
// Opening a project file checks every record against these tables and
// names each figure a form would refuse (a file changed outside the
// program), which the views then hold out until a form mends it.
//
// A check gives a plain value naming the record, the field, the figure and
// the bound (BoundViolation), for the caller to refuse on or to collect.
// A choice that names an entry of a reference table (a catalogue product,
// a zone) is never judged against the program's current table: the
// project is shown against it instead. Totals the valuation works out again and yield
// model inputs that only a yield run reads (VAF, crown closure, densities,
// site index) are not listed. Nothing here changes a record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bkf_bounds.h"
#include "bkf_workspace.h"

namespace bkf {

// One figure of a record and the bound its form holds it to.
struct BoundedFigure {
    std::string field;  // as a message names it: "the harvest percent"
    double value = 0.0;
    FieldBound bound{0, 0, "", ""};
};

// A figure or choice outside its bound, in words: "In the polygons,
// polygon 4 "Cruise Block"" (record), "the estimated MAI" (field), the
// figure as the file or record holds it, and the bound ("The estimated MAI
// must lie between 0 and 100 m3/ha/yr", "The form holds at most 4
// decimals", "which the form does not offer (its list runs from 0 to 10)").
struct BoundViolation {
    std::string record;
    std::string field;
    double value = 0.0;
    std::string valueText;  // the figure as written in the message
    std::string bound;
    std::string joint = ". ";  // between the figure and the bound
};
// "<record>, <field>: the file holds <value>. <bound>."
std::string violationText(const BoundViolation& v);

// The figure checked against its bound and the decimals its field holds.
std::optional<BoundViolation> figureViolation(const std::string& record, const BoundedFigure& f);
// The first figure of a list outside its bound.
std::optional<BoundViolation> firstFigureViolation(const std::string& record,
                                                   const std::vector<BoundedFigure>& figures);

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
// The non-timber form: the product (0 for none, else a position in a
// catalogue) and, for a slot with a product, its levels and the per-unit
// marks of its costs. A product is not judged against the program's
// catalogue: a project made with another catalogue (another machine, a
// product added or dropped since) opens, and a product the program's
// catalogue does not hold shows as missing and counts nothing.
std::vector<ListChoice> productSlotChoices(const PolyNTPRec& slot);
// The location form: the zone (-1 for none, else a row of the zone table
// less one), interior (0 or 1) and Advanced. The project carries its zone's
// class as its interior mark: a zone the current fiz.dat classes otherwise,
// or no longer holds, is shown against the current table by the location
// form and never refuses the project.
std::vector<ListChoice> projectChoices(const ProjectInfoRec& project);
// The silviculture form: Advanced and every treatment's check box.
std::vector<ListChoice> silviChoices(const SilviRec& s);

// The choice checked against its list.
std::optional<BoundViolation> choiceViolation(const std::string& record, const ListChoice& c);

// The polygon's hectares against its area in its unit, as the polygon
// form works them out at Done.
std::optional<BoundViolation> hectaresViolation(const std::string& record, const PolygonRec& p);

// The project's settings: the years till harvest, held to 0 up to
// maxYears (maxHarvestYears of the project's ages), and the price
// adjustment.
std::vector<BoundedFigure> settingsFigures(int16_t harvestYears, int16_t priceAdjPercent, int maxYears);

// A polygon as the messages name it: "polygon 2 \"Creek Bottom\"" (its
// number alone when it has no name).
std::string polygonLabel(const Workspace& ws, int i);

// What holds a figure outside its bound or a choice outside its list: the
// project as a whole (its information, the species prices, the settings),
// one polygon (its own records, harvesting costs and product slots) or one
// or both silviculture cases.
enum class BreachHolder { Project, Polygon, Silviculture };

// One figure or choice outside its bound, in words as projectBoundsProblem
// gives them (section, record, field, value, bound).
struct BoundBreach {
    BreachHolder holder = BreachHolder::Project;
    int polygon = 0;  // the polygon 1..PolyCount that holds it
    std::string text;
};

// Every figure of the workspace's project outside its bound and every
// list choice outside its list, in the order projectBoundsProblem walks
// them. A project opened with such figures keeps them as the file holds
// them; the views hold their holders out until a form mends them.
std::vector<BoundBreach> projectBoundsBreaches(const Workspace& ws);

// The figures and choices of polygon i outside their bounds but those of
// its harvesting costs (its own record, cruise and product slots): what
// holds it out of the totals whatever its harvesting-cost form stores.
std::vector<BoundBreach> polygonBreachesBesideCosts(const Workspace& ws, int i);

// The first figure of the workspace's project outside its bound, in
// words naming the section, the record and the field, with the figure and
// the bound, or the first list choice outside its list, with the choice
// and the list's ends; "" when every figure and choice holds. The project
// information comes first, then polygons 1..PolyCount (element 0 is never
// a polygon), the species, the silviculture case and the settings.
std::string projectBoundsProblem(const Workspace& ws);

}  // namespace bkf
