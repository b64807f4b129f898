// The economic analysis by row: revenue, harvest costs, net present value,
// site value and its sensitivity variants.
#include <cmath>
#include <cstring>

#include "econ_internal.h"

using namespace wgecon;

BaseAgeInfo PeekBaseAge(const Document_Output_Tables& rec, const EconomicSpecs& es) {
    BaseAgeInfo info;
    const InRcd& in = rec.input;
    // The planting cost with the improved seed (a natural stand has no
    // improved-seed cost).
    if (es.planted) {
        info.seed_cost = es.silv_costs[SILV_TREE_IMPROVEMENT] * in.Est;
        info.plant_cost = es.plant_cost + info.seed_cost;
    }
    // The chosen base age.
    info.pct_age = es.pct_age;
    info.base_age = ChosenBaseAge(in, es);
    // Held to the last age of the table shown (a table without rows has no
    // last age to hold to).
    const int n = BaseAgeRowCount(rec);
    if (n > 0) {
        const float last = RowAge(rec, n - 1);
        if (info.base_age > last) {
            info.base_age = last;
            info.lowered = true;
        }
    }
    return info;
}

void ResolveBaseAge(const Document_Output_Tables* rec, EconomicSpecs* es, float* base_age, float* pct_age,
                    float* seed_cost, float* plant_cost) {
    BaseAgeInfo info;
    if (rec && es) {
        info = PeekBaseAge(*rec, *es);
        if (info.lowered) {
            Warn(kEconWarningTitle, kBaseAgeWarningText);
            if (es->use_pct_age == 0) es->base_age = info.base_age;
        }
    }
    if (base_age) *base_age = info.base_age;
    if (pct_age) *pct_age = info.pct_age;
    if (seed_cost) *seed_cost = info.seed_cost;
    if (plant_cost) *plant_cost = info.plant_cost;
}

namespace {

// Everything a row's valuation needs besides h and t.
struct Regime {
    float base = 0.0f;
    float plant = 0.0f, prep = 0.0f, survey = 0.0f;
    float pct_age = 0.0f, pct_cost = 0.0f;
    float brush_age = 0.0f;
    float prune_age[3] = {};
    short nfert = 0;
    float fert_age[MAX_FERT_APPLICATIONS] = {};
    float other_age = 0.0f, other_cost = 0.0f, annual = 0.0f;
    short financial = 0;
    float mill_rate = 0.0f, property = 0.0f;
};

// One rotation of the regime as the economics library values it: the
// discount rate (a fraction), the rotation's age, the net revenue of its
// harvest and of its commercial thinning with the thinning's age, the
// brushing cost and the fertiliser applications' costs once reached, and
// the factors of the regeneration and silviculture costs (1 unchanged).
struct Rotation {
    float rate = 0.0f;
    float age = 0.0f;
    float harvestNet = 0.0f;
    float thinningNet = 0.0f;
    float thinningAge = 0.0f;
    float brushCost = 0.0f;
    const float* fertCosts = nullptr;
    float regenFactor = 1.0f;
    float silvicFactor = 1.0f;
};

float NetPresentValue(const Regime& g, const Rotation& x) {
    return ECON_CalculateNPV(x.rate, x.harvestNet, g.base, x.age, x.thinningNet, x.thinningAge, g.plant, g.prep,
                             g.survey, g.pct_age, g.pct_cost, g.brush_age, x.brushCost, g.prune_age[0], 0.0f,
                             g.prune_age[1], 0.0f, g.prune_age[2], 0.0f, g.nfert, g.fert_age, x.fertCosts, g.other_age,
                             g.other_cost, g.annual, g.financial, g.mill_rate, g.property, x.regenFactor,
                             x.silvicFactor);
}

// The site value of an endless series of the rotation; `growth` is
// CompoundGrowth(rate, age) and `npv` the rotation's NetPresentValue.
float SiteValue(const Regime& g, const Rotation& x, float growth, float npv) {
    return ECON_CalculateSV(x.rate, x.harvestNet, g.base, x.age, x.thinningNet, x.thinningAge, g.plant, g.prep,
                            g.survey, g.pct_age, g.pct_cost, g.brush_age, x.brushCost, g.prune_age[0], 0.0f,
                            g.prune_age[1], 0.0f, g.prune_age[2], 0.0f, g.nfert, g.fert_age, x.fertCosts, g.other_age,
                            g.other_cost, g.annual, g.financial, g.mill_rate, g.property, growth, npv, x.regenFactor,
                            x.silvicFactor);
}

// The growth of money over the years at the rate, (1 + rate)^years - 1, in
// double; floored at 1e-12, as the site value divides by it.
float CompoundGrowth(float rate, float years) {
    const double growth = std::pow(1.0 + static_cast<double>(rate), static_cast<double>(years)) - 1.0;
    if (growth == 0.0 || !std::isfinite(growth)) return 1e-12f;
    return static_cast<float>(growth);
}

float Rate(double percent) {
    const double r = percent * 0.01;
    return r == 0.0 ? 1e-10f : static_cast<float>(r);
}

float BrushCostOf(const EconomicSpecs& es) {
    switch (es.brush_method) {
        case 0: return es.man_brush_cost;
        case 1: return es.chem_brush_cost;
        case 2: return es.chema_brush_cost;
        default: return 0.0f;
    }
}

// What every row's valuation shares: the regime and the stand's settings.
struct Analysis {
    Regime g;
    bool fertilised = false;
    float brushCost = 0.0f;
    int species = 0;
    bool taxed = false;
    float tax = 0.0f;
    float ctHeight = 0.0f;
};

// The regime of treatments and costs from the base age and the economics.
Analysis AnalysisOf(const InRcd& in, const EconomicSpecs* es, const BaseAgeInfo& base) {
    Analysis an;
    Regime& g = an.g;
    g.base = base.base_age;
    g.plant = base.plant_cost;
    g.prep = es->prep_cost;
    g.survey = es->survey_cost;
    g.pct_age = base.pct_age;
    g.pct_cost = es->thinning ? es->pct_cost : 0.0f;
    g.brush_age = es->brush_age + in.delay;
    for (int k = 0; k < 3; ++k) g.prune_age[k] = es->prune_age[k];
    g.nfert = static_cast<short>(FertApplicationCount(in));
    for (int i = 0; i < g.nfert; ++i) g.fert_age[i] = in.fert[i].Fert_Start + in.delay;
    g.other_age = es->other_treat_age;
    g.other_cost = es->other_treat_cost;
    g.annual = es->annual_cost;
    g.financial = es->financial;
    g.mill_rate = es->mill_rate;
    g.property = es->property_value;
    an.fertilised = in.fert_status != 0;
    an.brushCost = BrushCostOf(*es);
    an.species = EconSpeciesCount(*es);
    an.taxed = es->financial && es->include_tax;
    an.tax = 1.0f - 0.01f * es->mill_rate;
    an.ctHeight = in.CTHt;
    return an;
}

// The treatment costs at the row's age: the brushing cost, and each
// fertiliser application's, once the row's age has reached it.
float TreatmentCostsAt(const Analysis& an, const EconomicSpecs* es, float a, float* fertCost) {
    const Regime& g = an.g;
    const float brush = (es->brush_flag && a >= g.brush_age) ? an.brushCost : 0.0f;
    for (int i = 0; i < g.nfert; ++i) {
        fertCost[i] = (an.fertilised && a >= g.fert_age[i]) ? es->silv_costs[SILV_FERT_COST + i] : 0.0f;
    }
    return brush;
}

// The row's harvest revenue from its lumber or its logs.
float HarvestRevenue(const Document_Output_Tables& rec, const EconomicSpecs* es, int species, int row,
                     float revenueAge) {
    if (es->use_lumber) {
        ECON_HarvestLumberParms p{};
        for (int s = 0; s < species; ++s) {
            for (int k = 0; k < ECON_LUMBER_COLS; ++k) {
                p.Volumes[s][k] = LumberCell(rec, s, row, k);
                p.Prices[s][k] = es->lumber_prices[s].price[k];
                p.Increases[s][k] = es->lumber_increases[s].price[k];
            }
        }
        return ECON_CalculateHarvestRevenue(es->use_range, static_cast<short>(species), &p, nullptr, es->price_increase,
                                            revenueAge);
    }
    ECON_HarvestLogParms p{};
    for (int s = 0; s < species; ++s) {
        for (int k = 0; k < ECON_LOG_GRADES; ++k) {
            p.Volumes[s][k] = LogCell(rec, s, row, k);
            p.Prices[s][k] = es->log_prices[s].price[k];
            p.Increases[s][k] = es->log_increases[s].price[k];
        }
    }
    return ECON_CalculateHarvestRevenue(es->use_range, static_cast<short>(species), nullptr, &p, es->price_increase,
                                        revenueAge);
}

// The milling cost of the row's lumber (none when valued by logs).
float MillingCost(const Document_Output_Tables& rec, const EconomicSpecs* es, int row, float V) {
    const float lumber = RowCell(rec, row, COL_LUMBER_TOTAL);
    if (lumber != 0.0f && V != 0.0f && es->use_lumber) {
        const float cost = MillingCostEstimate(es->mill_method, lumber / V, es->mill_cap_cost, es->milling_const,
                                               es->milling_exp, static_cast<int>(es->mill_add_check), es->mill_add_cost,
                                               es->mill_constant_cost);
        return 0.001f * lumber * cost;
    }
    return 0.0f;
}

// The commercial thinning's revenue and cost, which every rotation row
// carries at the thinning's age.
struct Thinning {
    float age = 0.0f, revenue = 0.0f, cost = 0.0f;
};

// The rotation at the row's age: its net present value, its site value and
// the site value's sensitivity variants; a row before age 0 is worth 0.
void ValueRotation(EconomicResults& out, int row, const Analysis& an, const EconomicSpecs* es, float age, float revenue,
                   const Thinning& ct, float brush, const float* fertCost) {
    const Regime& g = an.g;
    const float cost = out.harvest_cost[row];
    // The net revenues of the harvest and of the thinning, with the revenue
    // and the costs changed by their factors.
    auto withNet = [&](Rotation x, float revenueFactor, float costFactor) {
        x.harvestNet = revenueFactor * revenue - costFactor * cost;
        x.thinningNet = an.ctHeight > 0.0f ? revenueFactor * ct.revenue - costFactor * ct.cost : 0.0f;
        if (an.taxed) {
            x.harvestNet *= an.tax;
            x.thinningNet *= an.tax;
        }
        return x;
    };
    if (age < 0.0f) {
        out.npv[row] = 0.0f;
        for (int k = 0; k < ECON_SV_SERIES; ++k) out.site_value[k][row] = 0.0f;
        return;
    }
    Rotation base;
    base.rate = Rate(es->discount_rate);
    base.age = age;
    base.thinningAge = ct.age;
    base.brushCost = brush;
    base.fertCosts = fertCost;
    base = withNet(base, 1.0f, 1.0f);
    const float npv = NetPresentValue(g, base);
    out.npv[row] = npv;
    out.site_value[SV_BASE][row] = SiteValue(g, base, CompoundGrowth(base.rate, age), npv);
    // Discount rate one point up and down.
    const double pct = es->discount_rate;
    const float rUp = Rate(pct + 1.0);
    const double down = (pct - 1.0) * 0.01;
    const float rDown = down <= 0.0 ? 1e-10f : static_cast<float>(down);
    for (const auto& [k, rk] : {std::pair{SV_DISCOUNT_UP, rUp}, std::pair{SV_DISCOUNT_DOWN, rDown}}) {
        Rotation x = base;
        x.rate = rk;
        const float npvAtRate = NetPresentValue(g, x);
        out.site_value[k][row] = SiteValue(g, x, CompoundGrowth(rk, age), npvAtRate);
    }
    // Revenue and costs 10 % up and down.
    struct Change {
        int series;
        float revenue, cost, regen, silvic;
    };
    static constexpr Change kChanges[] = {
        {SV_REVENUE_UP, 1.1f, 1.0f, 1.0f, 1.0f}, {SV_REVENUE_DOWN, 0.9f, 1.0f, 1.0f, 1.0f},
        {SV_COSTS_UP, 1.0f, 1.1f, 1.0f, 1.0f},   {SV_COSTS_DOWN, 1.0f, 0.9f, 1.0f, 1.0f},
        {SV_REGEN_UP, 1.0f, 1.0f, 1.1f, 1.0f},   {SV_REGEN_DOWN, 1.0f, 1.0f, 0.9f, 1.0f},
        {SV_SILV_UP, 1.0f, 1.0f, 1.0f, 1.1f},    {SV_SILV_DOWN, 1.0f, 1.0f, 1.0f, 0.9f},
    };
    const float growth = CompoundGrowth(base.rate, age);
    for (const Change& c : kChanges) {
        Rotation x = withNet(base, c.revenue, c.cost);
        x.regenFactor = c.regen;
        x.silvicFactor = c.silvic;
        const float npvChanged = NetPresentValue(g, x);
        out.site_value[c.series][row] = SiteValue(g, x, growth, npvChanged);
    }
}

}  // namespace

void CalcEconomicAnalysis(Document_Output_Tables* rec, int) {
    if (!rec || !rec->economic_results) return;
    const int n = EconRowCount(*rec);
    if (n <= 0) return;
    EconomicResults& out = *rec->economic_results;
    InRcd& in = rec->input;
    EconomicSpecs* es = &in.econ;
    const SiteGeography* geo = &in.geo;
    PublishSpeciesComposition(in);

    // The price-increase range and the base age.
    FindPriceIncreaseRange(es);
    BaseAgeInfo base;
    ResolveBaseAge(rec, es, &base.base_age, &base.pct_age, &base.seed_cost, &base.plant_cost);

    const Analysis an = AnalysisOf(in, es, base);

    // The rows from the last, the thinning's removal row first.
    const bool ctRow = EconHasCtRow(*rec);
    Thinning ct;

    for (int row = ctRow ? n : n - 1; row >= 0; --row) {
        const float a = RowAge(*rec, row);
        const float V = RowMerchVolume(*rec, row);
        float fertCost[MAX_FERT_APPLICATIONS] = {};
        const float brush = TreatmentCostsAt(an, es, a, fertCost);
        // The revenue, its prices raised over the years since the base age
        // (at most the increase's duration).
        float revenueAge = a - an.g.base;
        if (revenueAge > es->inc_duration) revenueAge = es->inc_duration;
        const float revenue = HarvestRevenue(*rec, es, an.species, row, revenueAge);
        out.revenue[row] = revenue;
        // Tree-to-truck, haul and milling costs.
        const float S = RowStems(*rec, row, 44, 57);
        const float treeVolume = S != 0.0f ? V / S : 0.0f;
        const float truckPerM3 = TruckCostEstimate(es, geo, V, treeVolume, S);
        out.t2t_cost[row] = truckPerM3 * V;
        out.haul_cost[row] = es->haul_cost * V;
        out.milling_cost[row] = MillingCost(*rec, es, row, V);

        if (ctRow && row == n) {
            // The thinning: its revenue and cost serve every other row.
            out.harvest_cost[row] = ECON_CalculateCommercialThinningHarvestCosts(
                CommercialThinningCostAdjustment(rec, es, geo), es->devel_cost, es->ctdevel_percent, out.t2t_cost[row],
                out.haul_cost[row], out.milling_cost[row], V, es->cost_increase, revenueAge);
            ct = {a, out.revenue[row], out.harvest_cost[row]};
            out.npv[row] = 0.0f;
            for (int k = 0; k < ECON_SV_SERIES; ++k) out.site_value[k][row] = 0.0f;
        } else {
            // A rotation row: its harvest cost, then its value.
            out.harvest_cost[row] = ECON_CalculateTotalHarvestCosts(
                an.ctHeight, es->devel_cost, es->ctdevel_percent, es->other_cost, out.t2t_cost[row], out.haul_cost[row],
                out.milling_cost[row], es->other_harvest_cost, V, es->cost_increase, revenueAge);
            ValueRotation(out, row, an, es, a, revenue, ct, brush, fertCost);
        }
        // Revenue and harvest cost per m3.
        if (V > 0.0f) {
            out.revenue_per_m3[row] = out.revenue[row] / V;
            out.harvest_cost[row] = out.harvest_cost[row] / V;
        } else {
            out.harvest_cost[row] = 0.0f;
            out.revenue_per_m3[row] = 0.0f;
        }
    }
}
