/*
 * Gathers, record by record, each figure a project form holds to a bound and each list choice it
 * offers, then judges them and turns every failure into a message. The builders (polygonFigures,
 * harvestCostFigures, productSlotFigures, speciesFigures, silviFigures, settingsFigures and the
 * *Choices functions) only collect values under the conditions their forms use, without judging
 * them. figureViolation and choiceViolation do the judging, and BreachWalk collects their
 * messages, each tagged with the record that holds it. projectBoundsBreaches walks the project
 * information, polygons 1..PolyCount with their costs and three product slots, every species'
 * prices, the silviculture record and the settings, in that order. Nothing here writes to the
 * workspace.
 */
#include "bkf_recordbounds.h"

#include <cmath>
#include <cstdlib>

#include "bkf_format.h"
#include "bkf_projectfile.h"
#include "bkf_valuation.h"
#include "units.h"

namespace bkf {

namespace {

// Turns a zero-based index into the number a message shows: index 0 gives "1".
std::string ordinal(std::size_t i) { return std::to_string(i + 1); }

// Appends a figure with its name and bound; judging is left to figureViolation.
void add(std::vector<BoundedFigure>& out, std::string field, double value, const FieldBound& bound) {
    out.push_back({std::move(field), value, bound});
}

}  // namespace

std::vector<BoundedFigure> polygonFigures(const PolygonRec& p, const CruiseRec& c) {
    std::vector<BoundedFigure> out;
    const LandKind t = landKind(p.ManagementType);
    // A polygon without timber yields an empty list, so none of its figures, including its area,
    // is ever judged.
    if (!hasTimber(t)) return out;
    // The hectares are judged here whatever unit was typed; whether they agree with the typed area
    // is left to hectaresViolation.
    add(out, "the area", static_cast<double>(p.AreaHa), kAreaBound);
    add(out, "the harvest percent", p.HarvestPercent, kHarvestPercentBound);
    // The age and species percents come from the panel of the polygon's own kind: unmanaged from
    // the MORV fields, managed from the GROVA fields, any other timber kind from the cruise
    // record.
    if (t == LandKind::Unmanaged) {
        add(out, "the age", p.MORVAge, kAgeBound);
        for (std::size_t i = 0; i < p.MORVPercent.size(); ++i)
            add(out, "the percent of species " + ordinal(i), p.MORVPercent[i], kSpeciesPercentBound);
    } else if (t == LandKind::Managed) {
        add(out, "the age", p.GROVAAge, kAgeBound);
        for (std::size_t i = 0; i < p.GROVAPercent.size(); ++i)
            add(out, "the percent of species " + ordinal(i), p.GROVAPercent[i], kSpeciesPercentBound);
    } else {
        add(out, "the age", c.Age, kAgeBound);
        for (std::size_t i = 0; i < c.Volume.size(); ++i)
            add(out, "the cruised volume of species " + ordinal(i), c.Volume[i], kCruisedVolumeBound);
        // A negative increment is the program's estimate, held negated
        // (-1 when it could not be estimated).
        if (c.MAI < 0)
            add(out, "the estimated MAI", -c.MAI, kMaiEstimateBound);
        else
            add(out, "the MAI", c.MAI, kMaiBound);
    }
    return out;
}

std::vector<BoundedFigure> harvestCostFigures(const HarvCostRec& h) {
    std::vector<BoundedFigure> out;
    add(out, "the logging cost", h.LogCost.asDouble(), kCostPerM3Bound);
    add(out, "the silviculture system cost", h.SilvSystemCost.asDouble(), kCostPerM3Bound);
    add(out, "the road cost", h.RoadCost.asDouble(), kCostPerM3Bound);
    // Typed, or worked out from the distance at the zone's rates.
    add(out, "the haul cost", h.HaulCost.asDouble(), kCostPerM3Bound);
    // Under haul option 1 the distance is not judged; every other option value has it checked.
    if (h.HaulOption != 1) add(out, "the haul distance", h.HaulDistance, kHaulDistanceBound);
    // Of each pair the valuation works out the one the option does not
    // type; an option outside the form's list types both.
    if (h.ReforestOption != 1) add(out, "the reforestation cost per ha", h.ReforestPerHa.asDouble(), kCostPerHaBound);
    if (h.ReforestOption != 0)
        add(out, "the reforestation cost per m\u00b3", h.ReforestCost.asDouble(), kCostPerM3Bound);
    // Option 0 judges only the amount, 1 only the per-hectare cost, 2 only the per-m³ cost; any
    // other value makes all three true, so all three are judged.
    const bool amount = h.OtherOption != 1 && h.OtherOption != 2;
    const bool perHa = h.OtherOption != 0 && h.OtherOption != 2;
    const bool perM3 = h.OtherOption != 0 && h.OtherOption != 1;
    if (amount) add(out, "the other costs", h.OtherAmount.asDouble(), kCostAmountBound);
    if (perHa) add(out, "the other costs per ha", h.OtherPerHa.asDouble(), kCostPerHaBound);
    if (perM3) add(out, "the other costs per m\u00b3", h.OtherCost.asDouble(), kCostPerM3Bound);
    return out;
}

std::vector<BoundedFigure> productSlotFigures(const PolyNTPRec& s) {
    std::vector<BoundedFigure> out;
    // An empty slot (product 0) has no figures to judge.
    if (s.Product == 0) return out;
    // Levels 1 to 3 are the catalogue's (the program's own); 4 and 5 typed.
    auto typed = [](int16_t level) { return level >= 4; };
    // The area is judged for every slot that names a product, whatever its levels.
    add(out, "the product's area", static_cast<double>(s.Area), kProductAreaBound);
    if (typed(s.PriceLevel)) add(out, "the price", s.PriceCustom.asDouble(), kProductPriceBound);
    if (typed(s.UnitsLevel)) add(out, "the units per hectare", s.UnitsCustom, kProductUnitsBound);
    if (typed(s.CycleLevel)) add(out, "the cycle", s.CycleCustom, kProductCycleBound);
    if (typed(s.CultLevel)) add(out, "the cultivation cost", s.CultCustom.asDouble(), kProductCostBound);
    if (typed(s.HarvLevel)) add(out, "the harvesting cost", s.HarvCustom.asDouble(), kProductCostBound);
    if (typed(s.TranLevel)) add(out, "the transportation cost", s.TranCustom.asDouble(), kProductCostBound);
    if (typed(s.ProcLevel)) add(out, "the processing cost", s.ProcCustom.asDouble(), kProductCostBound);
    if (typed(s.OtherLevel)) add(out, "the other cost", s.OtherCustom.asDouble(), kProductCostBound);
    return out;
}

std::vector<BoundedFigure> speciesFigures(const SpeciesRec& sp, const SpeciesPriceRec& coast,
                                          const SpeciesPriceRec& interior) {
    std::vector<BoundedFigure> out;
    const char* zones[] = {"coast", "interior"};
    // Zone 0 is the coast and 1 the interior, both for sp.Price and for which price record
    // supplies the lines.
    for (std::size_t z = 0; z < 2; ++z) {
        add(out, std::string("the ") + zones[z] + " price", sp.Price[z].asDouble(), kTimberPriceBound);
        // The percents are relative weights: each line's is bounded, their
        // total is not.
        const SpeciesPriceRec& lines = z == 0 ? coast : interior;
        for (std::size_t i = 0; i < lines.Value.size(); ++i) {
            const std::string line = std::string("the ") + zones[z] + " price line " + ordinal(i);
            add(out, line + "'s value", lines.Value[i].asDouble(), kTimberPriceBound);
            // The percent goes through percentAsWritten, so a line an earlier save wrote as a
            // float is judged and named by its decimal value, not by its raw bits read as an
            // integer.
            add(out, line + "'s percent", percentAsWritten(lines.Percent[i]), kPricePercentBound);
        }
    }
    return out;
}

std::vector<BoundedFigure> silviFigures(const SilviRec& s) {
    std::vector<BoundedFigure> out;
    const char* cases[] = {"base case", "alternative"};
    // Case 0 is the base case and 1 the alternative; both are judged alike.
    for (std::size_t c = 0; c < 2; ++c) {
        const std::string of = std::string(" of the ") + cases[c];
        add(out, "the regeneration delay" + of, s.RegenDelay[c], kSilviYearsBound);
        add(out, "the years to harvest" + of, s.YearsToHarvest[c], kSilviYearsBound);
        add(out, "the current age" + of, s.CurrentAge[c], kSilviAgeBound);
        add(out, "the area" + of, static_cast<double>(s.Area[c]), kAreaBound);
        // A case on a polygon takes the polygon's increment; a custom one
        // (no polygon) a typed one.
        if (s.PolyIndex[c] <= 0) add(out, "the MAI" + of, s.MAI[c], kMaiBound);
    }
    add(out, "the harvesting cost", s.HarvestCostRate.asDouble(), kCostPerM3Bound);
    add(out, "the interest rate", s.InterestIndex, kRateIndexBound);
    add(out, "the price increase", s.PriceIncreaseIndex, kRateIndexBound);
    // The loop runs over TreatmentYear's size and reads TreatmentCost, MAIGain and ValueGain at
    // the same index, so those must be at least as long.
    for (std::size_t i = 0; i < s.TreatmentYear.size(); ++i) {
        const std::string of = " of treatment " + ordinal(i);
        add(out, "the year" + of, s.TreatmentYear[i], kSilviYearsBound);
        add(out, "the cost" + of, s.TreatmentCost[i].asDouble(), kTreatmentCostBound);
        add(out, "the MAI gain" + of, s.MAIGain[i].asDouble(), kMaiGainBound);
        add(out, "the value gain" + of, s.ValueGain[i].asDouble(), kValueGainBound);
    }
    return out;
}

namespace {

// held starts equal to the judged value; a caller overwrites it when the file's number differs
// from the entry being judged.
void choice(std::vector<ListChoice>& out, std::string field, double value, int first, int last) {
    out.push_back({std::move(field), value, first, last, value});
}

// A check box: 0 or 1.
void mark(std::vector<ListChoice>& out, std::string field, int16_t value) {
    choice(out, std::move(field), value, 0, 1);
}

}  // namespace

std::vector<ListChoice> polygonChoices(const PolygonRec& p, const CruiseRec& c) {
    std::vector<ListChoice> out;
    // The kind is judged; the sign only marks an excluded polygon.
    choice(out, "the management type", static_cast<int>(landKind(p.ManagementType)), 1, 4);
    out.back().held = storedNumber(p.ManagementType);
    // The unit is a float, so a value such as 0.5 lies within 0..1 yet fails choiceViolation's
    // whole-number test.
    choice(out, "the area unit", static_cast<double>(p.AreaUnit), 0, 1);
    mark(out, "Advanced", p.Advanced);
    // The age classes: blank, nine classes and Custom; the site classes:
    // blank, four classes and Custom.
    const int lastAgeClass = 10;
    choice(out, "the age class of the unmanaged panel", p.MORVAgeClass, 0, lastAgeClass);
    choice(out, "the age class of the managed panel", p.GROVAAgeClass, 0, lastAgeClass);
    choice(out, "the age class of the cruised panel", c.AgeClass, 0, lastAgeClass);
    choice(out, "the site class of the unmanaged panel", p.MORVSiteClass, 0, 5);
    choice(out, "the site class of the managed panel", p.GROVASiteClass, 0, 5);
    choice(out, "the stocking class", p.StockingClass, 0, 2);
    choice(out, "the regeneration method", p.Regeneration, 0, 2);
    mark(out, "Thin", p.Thin);
    return out;
}

std::vector<ListChoice> harvestCostChoices(const HarvCostRec& h) {
    std::vector<ListChoice> out;
    choice(out, "the logging option", h.LogOption, 0, 3);
    choice(out, "the silviculture system option", h.SilvSystemOption, 0, 2);
    choice(out, "the road option", h.RoadOption, 0, 4);
    choice(out, "the haul option", h.HaulOption, 0, 1);
    choice(out, "the reforestation option", h.ReforestOption, 0, 1);
    choice(out, "the other costs option", h.OtherOption, 0, 2);
    return out;
}

std::vector<ListChoice> productSlotChoices(const PolyNTPRec& s) {
    std::vector<ListChoice> out;
    // Any non-negative 16-bit product number passes, so only a negative one is refused; the
    // catalogue itself is never consulted.
    choice(out, "the product", s.Product, 0, 32767);
    if (s.Product == 0) return out;
    // Levels 1 to 3 are the catalogue's, 4 typed; a cost has two typed
    // levels, per hectare (4) and per unit (5).
    choice(out, "the units level", s.UnitsLevel, 0, 4);
    choice(out, "the cycle level", s.CycleLevel, 0, 4);
    choice(out, "the price level", s.PriceLevel, 0, 4);
    const struct {
        const char* name;
        int16_t level, perUnit;
    } costs[] = {{"cultivation", s.CultLevel, s.CultPerUnit},
                 {"harvesting", s.HarvLevel, s.HarvPerUnit},
                 {"transportation", s.TranLevel, s.TranPerUnit},
                 {"processing", s.ProcLevel, s.ProcPerUnit},
                 {"other", s.OtherLevel, s.OtherPerUnit}};
    // Each cost gives two choices: its level in 0..5 and its per-unit mark in 0..1.
    for (const auto& c : costs) {
        choice(out, std::string("the ") + c.name + " cost level", c.level, 0, 5);
        mark(out, std::string("the ") + c.name + " cost's per-unit mark", c.perUnit);
    }
    return out;
}

std::vector<ListChoice> projectChoices(const ProjectInfoRec& p) {
    std::vector<ListChoice> out;
    // Any row of a zone table; one the current table does not hold shows
    // as no zone.
    choice(out, "the zone", p.FIZIndex, -1, 32767);
    mark(out, "the interior mark", p.Interior);
    mark(out, "Advanced", p.Advanced);
    return out;
}

std::vector<ListChoice> silviChoices(const SilviRec& s) {
    std::vector<ListChoice> out;
    mark(out, "Advanced", s.Advanced);
    for (std::size_t i = 0; i < s.TreatmentOn.size(); ++i)
        mark(out, "the check of treatment " + ordinal(i), s.TreatmentOn[i]);
    return out;
}

namespace {

std::string figureText(double v, const char* pattern = "#,##0.####") {
    // NaN and the infinities are named in words; any other value is formatted by the pattern,
    // which by default shows up to four decimals.
    if (std::isnan(v)) return "not a number";
    if (std::isinf(v)) return v > 0 ? "infinite" : "minus infinite";
    return formatNumber(v, pattern);
}

// Whether a form could have stored v in a field of these decimals: a
// whole number, or the figure of a text of at most 4 decimals (which the
// forms store through money).
bool heldDecimals(double v, int decimals) {
    // A whole-number field accepts 12 but refuses 12.5.
    if (decimals == kWhole) return v == std::floor(v);
    // A value that survives the round trip through Money unchanged has no more decimals than a
    // form could have stored.
    if (decimals == kMoneyDecimals) return Money::fromDouble(v).asDouble() == v;
    // Any other decimals setting accepts every value.
    return true;
}

std::string decimalsWords(int decimals) {
    return decimals == kWhole ? "The form holds a whole number" : "The form holds at most 4 decimals";
}

}  // namespace

std::string violationText(const BoundViolation& v) {
    // With the default joint this reads "…holds 5. The form…"; choices pass ", " to read "…holds
    // 12, which the form does not offer…".
    return v.record + ", " + v.field + ": the file holds " + v.valueText + v.joint + v.bound + ".";
}

std::optional<BoundViolation> figureViolation(const std::string& record, const BoundedFigure& f) {
    // The bound is tested first; only a figure inside it is then tested for its decimals, shown
    // with up to 14 decimals so the excess digits appear.
    if (!withinBound(f.value, f.bound))
        return BoundViolation{record, f.field, f.value, figureText(f.value), boundMessage(f.bound)};
    if (!heldDecimals(f.value, f.bound.decimals))
        return BoundViolation{record, f.field, f.value, figureText(f.value, "#,##0.##############"),
                              decimalsWords(f.bound.decimals)};
    return std::nullopt;
}

std::optional<BoundViolation> firstFigureViolation(const std::string& record,
                                                   const std::vector<BoundedFigure>& figures) {
    for (const BoundedFigure& f : figures)
        if (auto v = figureViolation(record, f)) return v;
    return std::nullopt;
}

std::optional<BoundViolation> choiceViolation(const std::string& record, const ListChoice& c) {
    // An entry of a list is a whole number (the area unit is held as a float).
    if (c.value >= c.first && c.value <= c.last && c.value == std::floor(c.value)) return std::nullopt;
    const std::string list = c.first == c.last
                                 ? "holds only " + std::to_string(c.first)
                                 : "runs from " + std::to_string(c.first) + " to " + std::to_string(c.last);
    // The message names held, not value, so an excluded polygon's management type is shown with
    // its sign.
    return BoundViolation{
        record, c.field, c.held, figureText(c.held), "which the form does not offer (its list " + list + ")", ", "};
}

std::optional<BoundViolation> hectaresViolation(const std::string& record, const PolygonRec& p) {
    // Only a unit of exactly 1.0 means acres; every other value is taken as hectares.
    const bool acres = p.AreaUnit == 1.0f;
    // The acres are converted in double and narrowed to float, and then compared exactly, so the
    // stored hectares must equal the float the same computation gives. With unit 0, Area 12.5 and
    // AreaHa 12.5 there is no violation.
    const float ha = acres ? static_cast<float>(p.Area * units::kAcresToHa) : p.Area;
    if (p.AreaHa == ha) return std::nullopt;
    auto shown = [](float v) { return std::isfinite(v) ? floatText(v, 0) : figureText(v); };
    return BoundViolation{
        record,
        "the hectares",
        static_cast<double>(p.AreaHa),
        shown(p.AreaHa),
        "where the area of " + shown(p.Area) + (acres ? " acre" : " ha") + " makes " + shown(ha) + " ha",
        ", "};
}

std::vector<BoundedFigure> settingsFigures(int16_t harvestYears, int16_t priceAdjPercent, int maxYears) {
    std::vector<BoundedFigure> out;
    // The upper bound depends on maxYears, which the caller derives from the project's ages.
    add(out, "the years till harvest", harvestYears, harvestYearsBound(maxYears));
    add(out, "the price adjustment", priceAdjPercent, kPriceAdjustBound);
    return out;
}

std::string polygonLabel(const Workspace& ws, int i) {
    // The name is trimmed, so a blank name leaves the number alone; a name is converted from
    // CP1252 to UTF-8 for the message.
    const std::string name = ws.Polygons[static_cast<std::size_t>(i)].Name.trimmed();
    return "polygon " + std::to_string(i) + (name.empty() ? "" : " \"" + utf8FromCp1252(name) + "\"");
}

namespace {

// Walks the project's records in order, adding a breach for each figure
// outside its bound and each choice outside its list.
class BreachWalk {
public:
    // Keeps a reference to the output vector, which must outlive the walk.
    explicit BreachWalk(std::vector<BoundBreach>& out) : out_(out) {}
    // Sets the holder and polygon that tag every later problem until the next call; polygon
    // defaults to 0 for holders other than a polygon.
    void holder(BreachHolder h, int polygon = 0) {
        holder_ = h;
        polygon_ = polygon;
    }
    void figures(const std::string& where, const std::vector<BoundedFigure>& figures) {
        for (const BoundedFigure& f : figures)
            if (const auto v = figureViolation(where, f)) problem(violationText(*v));
    }
    void choices(const std::string& where, const std::vector<ListChoice>& choices) {
        for (const ListChoice& c : choices)
            if (const auto v = choiceViolation(where, c)) problem(violationText(*v));
    }
    void problem(const std::string& text) {
        // An empty text adds nothing.
        if (!text.empty()) out_.push_back({holder_, polygon_, text});
    }

private:
    std::vector<BoundBreach>& out_;
    BreachHolder holder_ = BreachHolder::Project;
    int polygon_ = 0;
};

// Polygon i's records, with its harvesting costs or without them.
void walkPolygon(BreachWalk& walk, const Workspace& ws, std::size_t i, bool withCosts) {
    // The array index i is also the polygon number shown in messages, since polygons start at
    // element 1.
    walk.holder(BreachHolder::Polygon, static_cast<int>(i));
    const std::string name = polygonLabel(ws, static_cast<int>(i));
    const std::string polygon = "In the polygons, " + name;
    walk.choices(polygon, polygonChoices(ws.Polygons[i], ws.PolyCruise[i]));
    walk.figures(polygon, polygonFigures(ws.Polygons[i], ws.PolyCruise[i]));
    if (const auto v = hectaresViolation(polygon, ws.Polygons[i])) walk.problem(violationText(*v));
    // Only timber polygons have harvesting costs (the form opens for none other).
    if (withCosts && hasTimber(landKind(ws.Polygons[i].ManagementType))) {
        const std::string costs = "In the harvesting costs, " + name;
        walk.choices(costs, harvestCostChoices(ws.PolyHarvCost[i]));
        walk.figures(costs, harvestCostFigures(ws.PolyHarvCost[i]));
    }
    // Every polygon has three product slots, read through ntpSlot, and each is checked even when
    // it is empty.
    for (int s = 0; s < 3; ++s) {
        const std::string slot = "In the non-timber products, " + name + ", product " + std::to_string(s + 1);
        const PolyNTPRec& rec = ws.ntpSlot(static_cast<int>(i), s);
        walk.choices(slot, productSlotChoices(rec));
        walk.figures(slot, productSlotFigures(rec));
    }
}

bool polygonsMatchTheCount(const Workspace& ws) {
    const auto n = static_cast<std::size_t>(ws.PolyCount);
    // Each per-polygon array must reach index PolyCount, and PolyNTP must hold three slots for
    // each of the elements 0..PolyCount: with PolyCount 2 that means at least 3 elements each and
    // 9 slots.
    return ws.Polygons.size() > n && ws.PolyCruise.size() > n && ws.PolyHarvCost.size() > n &&
           ws.PolyNTP.size() >= 3 * (n + 1);
}

}  // namespace

std::vector<BoundBreach> polygonBreachesBesideCosts(const Workspace& ws, int i) {
    std::vector<BoundBreach> out;
    // A polygon number out of range, or arrays that do not match the count, give an empty list
    // rather than a message.
    if (i < 1 || i > ws.PolyCount || !polygonsMatchTheCount(ws)) return out;
    BreachWalk walk(out);
    walkPolygon(walk, ws, static_cast<std::size_t>(i), false);
    return out;
}

std::vector<BoundBreach> projectBoundsBreaches(const Workspace& ws) {
    std::vector<BoundBreach> out;
    BreachWalk walk(out);
    const auto n = static_cast<std::size_t>(ws.PolyCount);
    // On a mismatch the walk stops after one message, since walking the polygons would read past
    // the arrays.
    if (!polygonsMatchTheCount(ws)) {
        walk.problem("The polygons do not match the polygon count.");
        return out;
    }
    // The project information is tagged with the walker's default holder, Project.
    walk.choices("In the project information", projectChoices(ws.CurProject));
    for (std::size_t i = 1; i <= n; ++i) walkPolygon(walk, ws, i, true);
    walk.holder(BreachHolder::Project);
    // Species start at 1, and their prices come in pairs: species k uses element 2k for the coast
    // and 2k+1 for the interior (k = 3 uses 6 and 7). The loop stops at whichever table ends
    // first.
    for (std::size_t k = 1; k < ws.SpeciesTable.size() && 2 * k + 1 < ws.SpeciesPrices.size(); ++k) {
        const SpeciesRec& sp = ws.SpeciesTable[k];
        // A species with a blank name is named by its code.
        const std::string name = TrimFixStr(sp.Name).empty() ? TrimFixStr(sp.Code) : TrimFixStr(sp.Name);
        walk.figures("In the species prices, species " + std::to_string(k) + " \"" + utf8FromCp1252(name) + "\"",
                     speciesFigures(sp, ws.SpeciesPrices[2 * k], ws.SpeciesPrices[2 * k + 1]));
    }
    walk.holder(BreachHolder::Silviculture);
    walk.choices("In the silviculture investment", silviChoices(ws.SilviInfo));
    walk.figures("In the silviculture investment", silviFigures(ws.SilviInfo));
    // The settings go back to the Project holder after the silviculture record.
    walk.holder(BreachHolder::Project);
    walk.figures("In the settings", settingsFigures(ws.HarvestYears, ws.PriceAdjPercent, maxHarvestYears(ws)));
    return out;
}

std::string projectBoundsProblem(const Workspace& ws) {
    const std::vector<BoundBreach> all = projectBoundsBreaches(ws);
    // The first breach in walk order, which may be the count-mismatch message itself.
    return all.empty() ? std::string() : all.front().text;
}

}  // namespace bkf
