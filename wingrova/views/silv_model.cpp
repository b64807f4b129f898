// The silvicultural events table.
#include "silv_model.h"

#include <cmath>

#include "aktext.h"
#include "economics.h"
#include "stand_economics.h"
#include "standsim.h"
#include "units.h"

using appkit::cfmt;

namespace {

// The heading rows, written only when the input asks for column headings; the units row is picked
// by metric to match how WriteSilvTable turns costs and jobs into per-acre figures.
const char* const kHead1 =
    "                     GROVA   Top                                                       Cost    Jobs";
const char* const kHead2 =
    " Event                 Age    Ht         Supporting Information                                    ";
const char* const kHeadUnitsMetric =
    "                      (yr)   (m)                                                     ($/ha) (PD/ha)";
const char* const kHeadUnitsImperial =
    "                      (yr)  (ft)                                                      ($/a)  (PD/a)";

// Height comes from q.height_at at the event's age, or 0 when that hook is null; cost and jobs
// stay kSilvNone, so the table leaves those cells blank unless the caller sets them.
SilvEvent Made(std::string name, std::string description, float age, const Document_Output_Tables& rec,
               const SilvQueries& q) {
    SilvEvent e;
    e.name = std::move(name);
    e.description = std::move(description);
    e.age = age;
    e.height = q.height_at ? q.height_at(&rec, age) : 0.0f;
    e.written = true;
    return e;
}

// Cut to `width` characters or padded with blanks to it.
std::string Fit(const std::string& s, size_t width) {
    // For example "Brushing" fitted to 20 gives its 8 letters and 12 blanks, and a 60-character
    // description fitted to 50 loses its last 10.
    std::string r = s.substr(0, width);
    r.resize(width, ' ');
    return r;
}

// Rounds half up by adding 0.5 before flooring: 1234.5 gives 1235 and 1234.4 gives 1234.
float Floor(float v) { return std::floor(v + 0.5f); }

// Fills the thinning event's description, height, age, cost and jobs; the height is the input's
// thinning height and the age is worked back from it through q.age_at.
void CommercialThinning(Document_Output_Tables& rec, bool metric, const SilvQueries& q, SilvEvent& e) {
    const InRcd& in = rec.input;
    const EconomicSpecs& es = in.econ;
    const int ct = rec.ct_row;
    // A thinning height beyond the tables leaves no removal row: nothing of
    // an earlier run is read.
    const bool rowOk = !rec.ct_height_overflow && rec.merch_rows && ct >= 0 && ct < OUTPUT_ROWS && rec.merch_rows[ct];
    // Without a usable row both V (removed) and W (left) are 0, so the text reads "Remove 0 ...
    // leave 0" and the cost and jobs are worked on no volume.
    const float V = rowOk ? rec.merch_rows[ct][0] : 0.0f;
    const float W = rowOk ? rec.ct_merch_volume : 0.0f;
    // The volumes removed and left (converted with the tables' one factor,
    // so that each rounds as they show it).
    e.description = cfmt("Remove %.0f %s/%s leave %.0f %s/%s (merch. %.1f+)",
                         static_cast<double>(units::TimesInImperial(V, units::kM3PerHaToFt3PerAcreF, metric)),
                         metric ? "m3" : "ft3", metric ? "ha" : "a",
                         static_cast<double>(units::TimesInImperial(W, units::kM3PerHaToFt3PerAcreF, metric)),
                         metric ? "m3" : "ft3", metric ? "ha" : "a",
                         static_cast<double>(units::TimesInImperial(12.5f, units::kCmToInF, metric)));
    e.height = in.CTHt;
    e.age = q.age_at ? q.age_at(&rec, in.CTHt) : 0.0f;
    // The cost the economic analysis charges for the thinning: its
    // tree-to-truck, haul and milling costs, its extra tree-to-truck cost
    // per m3 on the volume removed and its share of the development cost
    // (the percent a factor as stored), all grown by the cost increase over
    // the years to the thinning.
    if (q.economic_analysis) q.economic_analysis(&rec);
    // Each cost hook gets the thinning row as both the row and the volume row, per hectare; a
    // missing hook counts as 0.
    const float t2t = q.t2t_cost ? q.t2t_cost(&rec, ct, true, ct) : 0.0f;
    const float haul = q.haul_cost ? q.haul_cost(&rec, ct, true, ct) : 0.0f;
    const float mill = q.mill_cost ? q.mill_cost(&rec, ct, true, ct) : 0.0f;
    const float years = q.revenue_age ? q.revenue_age(&rec, ct) : 0.0f;
    const float adjust = q.ct_adjust ? q.ct_adjust(&rec) : 0.0f;
    e.cost = ECON_CalculateCommercialThinningHarvestCosts(adjust, es.devel_cost, es.ctdevel_percent, t2t, haul, mill, V,
                                                          es.cost_increase, years);
    // The jobs: person-years per 1000 m3 as person-days (200 a year) per hectare.
    e.jobs = 0.001f * (es.labour_rates[LABOUR_CT] + es.labour_rates[LABOUR_CT_MANUFACTURING]) * 200.0f * V;
}

}  // namespace

// Captureless lambdas bind the engine calls' extra arguments and still convert to the plain
// function pointers SilvQueries holds; ct_adjust passes the record's own econ and geo blocks.
SilvQueries SilvQueries::Engine() {
    SilvQueries q;
    q.height_at = [](const Document_Output_Tables* rec, float age) { return ST_calcHeight_Stand(rec, age, 0, 1); };
    q.age_at = [](const Document_Output_Tables* rec, float height) { return ST_calcAge_Stand(rec, height, 0, 1, 0); };
    q.economic_analysis = [](Document_Output_Tables* rec) { CalcEconomicAnalysis(rec, 0); };
    q.t2t_cost = Econ_CalcT2TCostsOutput;
    q.haul_cost = Econ_CalcHaulCostsOutput;
    q.mill_cost = Econ_CalcMillCostsOutput;
    q.revenue_age = Econ_CalcRevenueAge;
    q.ct_adjust = [](const Document_Output_Tables* rec) {
        return CommercialThinningCostAdjustment(rec, &rec->input.econ, &rec->input.geo);
    };
    return q;
}

// Only a strictly larger comp moves the lead, so the first wins ties: comps 40, 60, 60 give 1.
// With fewer than two species the answer is 0.
int SilvLeadingSpecies(const InRcd& in) {
    const int n = StandSpeciesCount(in);
    int l = 0;
    for (int i = 1; i < n; ++i)
        if (in.species[i].comp > in.species[l].comp) l = i;
    return l;
}

// The search starts at species 0 whether or not it is planted, so 0 comes back when no later
// planted species beats its comp: comps 50 (natural) and 30 (planted) give 0.
int SilvLeadingPlantedSpecies(const InRcd& in) {
    const int n = StandSpeciesCount(in);
    int l = 0;
    for (int i = 1; i < n; ++i)
        if (in.species[i].regen == 'P' && in.species[i].comp > in.species[l].comp) l = i;
    return l;
}

// The first eight events are always made and their written flag decides whether they print;
// thinnings, the other treatment, fertiliser applications and prunings are added only when the
// input calls for them. Densities are shown per display area by dividing by f.
std::vector<SilvEvent> BuildSilvEvents(Document_Output_Tables& rec, bool metric, const SilvQueries& q) {
    const InRcd& in = rec.input;
    const EconomicSpecs& es = in.econ;
    const int L = SilvLeadingSpecies(in);
    const int LP = SilvLeadingPlantedSpecies(in);
    const float f = units::AreaFactorF(metric);
    const char* area = metric ? "ha" : "a";
    const bool planted = in.regen_type == 'P';
    const float delay = in.delay;
    std::vector<SilvEvent> ev;

    // Site disturbance.
    ev.push_back(Made("Site Disturbance", "Logging, fire etc.", 0.0f, rec, q));
    // Analysis base year.
    const float baseAge = es.use_pct_age == 0   ? es.base_age
                          : es.use_pct_age == 1 ? econ_species_pct_age(es, L)
                                                : in.ct_age;
    ev.push_back(Made("Analysis Base Year", "Discount costs and revenue to this age", baseAge, rec, q));
    // Sowing year (written for a planted stand).
    ev.push_back(
        Made("Sowing Year", "Sow seeds in nursery", planted ? in.species[LP].regen_delay - 1.0f : 0.0f, rec, q));
    ev.back().written = planted;
    // Surveys.
    SilvEvent e = Made("Surveys", "Assess survival, free-growing status, etc.", delay, rec, q);
    e.cost = es.survey_cost;
    e.jobs = es.lr_survey;
    ev.push_back(e);
    // Site preparation.
    e = Made("Site Preparation",
             planted ? "Prepare sites for planting seedlings" : "Prepare sites for natural regeneration", delay, rec,
             q);
    e.cost = es.prep_cost;
    e.jobs = es.lr_site_prep;
    ev.push_back(e);
    // Tree improvement (written when a species has genetic worth).
    const int n = StandSpeciesCount(in);
    e = Made("Tree Improvement",
             n == 1 ? cfmt("Buy genetically improved stock (GW = %4.1f%%)", static_cast<double>(in.species[L].gw_gain))
                    : std::string("Buy genetically improved stock"),
             delay, rec, q);
    // The cost scales with the establishment density Est; jobs stay blank.
    e.cost = es.silv_costs[SILV_TREE_IMPROVEMENT] * in.Est;
    bool gw = false;
    // Written when any species has gw_flag 1; the GW percent is printed only for a one-species
    // stand.
    for (int i = 0; i < n; ++i) gw = gw || in.species[i].gw_flag == 1;
    e.written = gw;
    ev.push_back(e);
    // Stand establishment.
    e = Made("Stand Establishment",
             cfmt("Target density = %.0f trees/%s (%s)", static_cast<double>(Floor(in.Est / f)), area,
                  planted                ? "Planted"
                  : in.regen_type == 'N' ? "Natural"
                                         : "Clumped"),
             delay, rec, q);
    // Natural and clumped stands get no cost or jobs, so those cells print blank.
    if (planted) {
        e.cost = es.plant_cost;
        e.jobs = es.lr_planting;
    }
    ev.push_back(e);
    // Brushing.
    e = Made("Brushing", "Remove competing vegetation", es.brush_age + delay, rec, q);
    // Method 0 takes the manual cost, 1 the chemical cost and any other value chema_brush_cost;
    // the event prints only when brush_flag is 1.
    e.cost = es.brush_method == 0 ? es.man_brush_cost : es.brush_method == 1 ? es.chem_brush_cost : es.chema_brush_cost;
    e.jobs = es.lr_brushing;
    e.written = es.brush_flag == 1;
    ev.push_back(e);
    // Pre-commercial thinning.
    if (in.Trt > 0.0f) {
        // Its age is the leading species' pct age with no regeneration delay added, unlike
        // brushing's.
        e = Made("Pre-Commercial Thin",
                 cfmt("Target residual density = %.0f trees/%s", static_cast<double>(Floor(in.Trt / f)), area),
                 econ_species_pct_age(es, L), rec, q);
        e.cost = es.pct_cost;
        e.jobs = es.lr_pct;
        ev.push_back(e);
    }
    // Commercial thinning.
    if (in.CTHt > 0.0f) {
        // Name and written are set here; CommercialThinning fills every other field.
        e = SilvEvent{};
        e.name = "Commercial Thin";
        e.written = true;
        CommercialThinning(rec, metric, q, e);
        ev.push_back(e);
    }
    // Other treatment (its age takes no delay).
    const float otherJobs = es.labour_rates[LABOUR_OTHER];
    // Listed when either its cost or its labour rate is positive.
    if (es.other_treat_cost > 0.0f || otherJobs > 0.0f) {
        e = Made("Other Silv. Treatment", OtherTreatmentName(es), es.other_treat_age, rec, q);
        e.cost = es.other_treat_cost;
        e.jobs = otherJobs;
        ev.push_back(e);
    }
    // Fertiliser applications.
    if (in.fert_status != 0) {
        const int nf = FertApplicationCount(in);
        for (int j = 0; j < nf; ++j) {
            const float start = in.fert[j].Fert_Start;
            // Each application j takes the next slot of silv_costs and labour_rates: a start of 10
            // with a delay of 2 puts Fertilization 1 at age 12, described as 10 years after.
            e = Made(cfmt("Fertilization %d", j + 1),
                     cfmt("%.0f years after %s", static_cast<double>(start), planted ? "planting" : "germination"),
                     start + delay, rec, q);
            e.cost = es.silv_costs[SILV_FERT_COST + j];
            e.jobs = es.labour_rates[LABOUR_FERT + j];
            ev.push_back(e);
        }
    }
    // Prunings, up to the first lift that is off.
    for (int j = 0; j < 3 && es.prune_flag[j] != 0; ++j) {
        e = Made(cfmt("Pruning %d", j + 1), "Remove lower branches of crop trees", es.prune_age[j] + delay, rec, q);
        e.jobs = es.labour_rates[LABOUR_PRUNE_JOBS + j];
        ev.push_back(e);
    }
    return ev;
}

// A selection sort: strict < keeps the first of equal ages as the pick, yet the swaps can reorder
// equal ages, so ages 5 (A), 5 (B), 3 (C) come out C, B, A.
void OrderSilvEvents(std::vector<SilvEvent>& events) {
    const size_t n = events.size();
    for (size_t i = 0; i < n; ++i) {
        size_t best = i;
        for (size_t k = i + 1; k < n; ++k)
            if (events[k].age < events[best].age) best = k;
        if (best != i) std::swap(events[i], events[best]);
    }
}

// Each event line is 99 columns: name 20, age 5, height 5, description 50, cost 6 and jobs 7, with
// their separating blanks; the 104-dash rule frames the table.
void WriteSilvTable(std::ostream& out, Document_Output_Tables& rec, bool metric, const char* lineEnd, bool withTitle,
                    const SilvQueries& q) {
    const std::string eol = lineEnd ? lineEnd : "\r\n";
    const std::string rule(104, '-');
    std::vector<SilvEvent> events = BuildSilvEvents(rec, metric, q);
    OrderSilvEvents(events);
    const bool headings = rec.input.column_headings != 0;
    // The title block and the heading block are chosen separately: withTitle for the first, the
    // input's column_headings for the second.
    if (withTitle) out << rule << eol << std::string(44, ' ') << "EVENT TABLE" << eol << eol;
    if (headings)
        out << kHead1 << eol << kHead2 << eol << (metric ? kHeadUnitsMetric : kHeadUnitsImperial) << eol << rule << eol;
    // The events written, in age order, with their costs and jobs summed.
    float totalCost = 0.0f, totalJobs = 0.0f;
    for (const SilvEvent& e : events) {
        // Events not written are left out of both the lines and the totals.
        if (!e.written) continue;
        out << Fit(e.name, 20) << ' ' << cfmt("%5.1f", static_cast<double>(e.age)) << ' '
            << cfmt("%5.1f", static_cast<double>(units::TimesInImperial(e.height, units::kMToFtF, metric))) << "  "
            << Fit(e.description, 50) << ' ';
        if (e.cost != kSilvNone) {
            // Per-hectare cost becomes per acre outside metric, and the total sums the converted
            // figures, so it is in the display units.
            const float c = units::OverInImperial(e.cost, units::kHaToAcresF, metric);
            out << cfmt("%6.0f", static_cast<double>(c));
            totalCost += c;
        } else {
            out << std::string(6, ' ');
        }
        out << ' ';
        if (e.jobs != kSilvNone) {
            const float j = units::OverInImperial(e.jobs, units::kHaToAcresF, metric);
            out << cfmt("%7.1f", static_cast<double>(j));
            totalJobs += j;
        } else {
            out << std::string(7, ' ');
        }
        out << eol;
    }
    // The 14 dashes start at column 85 and cover the 6-wide cost, its blank and the 7-wide jobs
    // column; the TOTAL label also ends at column 85.
    out << std::string(85, ' ') << std::string(14, '-') << eol;
    out << std::string(78, ' ') << "TOTAL  " << cfmt("%6.0f", static_cast<double>(totalCost)) << ' '
        << cfmt("%7.1f", static_cast<double>(totalJobs)) << eol;
    // The closing rule comes only with headings.
    if (headings) out << rule << eol;
    out << eol;
}
