// The economic analysis by row: revenue, harvest costs, net present value,
// site value and its sensitivity variants.
#include <cmath>
#include <cstring>

#include "econ_internal.h"

using namespace wgecon;

BaseAgeInfo PeekBaseAge(const Document_Output_Tables& rec, const EconomicSpecs& es) {
    BaseAgeInfo info;
    const InRcd& in = rec.input;
    // 1 (a natural stand has no improved-seed cost)
    if (es.planted) {
        info.seed_cost = es.silv_costs[SILV_TREE_IMPROVEMENT] * in.Est;
        info.plant_cost = es.plant_cost + info.seed_cost;
    }
    // 2, 3
    info.pct_age = es.pct_age;
    info.base_age = ChosenBaseAge(in, es);
    // 4 (a table without rows has no last age to hold to)
    const int n = EconRowCount(rec);
    if (n > 0) {
        const float last = RowAge(rec, n - 1);
        if (info.base_age > last) {
            info.base_age = last;
            info.lowered = true;
        }
    }
    return info;
}

void ResolveBaseAge(const Document_Output_Tables* rec, EconomicSpecs* es, float* base_age,
                    float* pct_age, float* seed_cost, float* plant_cost) {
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

float Npv(const Regime& g, float r, float h, float a, float t, float ct_age, float brush,
          const float* fert_cost, float regen_mod, float silvic_mod) {
    return ECON_CalculateNPV(r, h, g.base, a, t, ct_age, g.plant, g.prep, g.survey, g.pct_age, g.pct_cost,
                             g.brush_age, brush, g.prune_age[0], 0.0f, g.prune_age[1], 0.0f,
                             g.prune_age[2], 0.0f, g.nfert, g.fert_age, fert_cost, g.other_age,
                             g.other_cost, g.annual, g.financial, g.mill_rate, g.property, regen_mod,
                             silvic_mod);
}

float Sv(const Regime& g, float r, float h, float a, float t, float ct_age, float brush,
         const float* fert_cost, float temp, float npv, float regen_mod, float silvic_mod) {
    return ECON_CalculateSV(r, h, g.base, a, t, ct_age, g.plant, g.prep, g.survey, g.pct_age, g.pct_cost,
                            g.brush_age, brush, g.prune_age[0], 0.0f, g.prune_age[1], 0.0f,
                            g.prune_age[2], 0.0f, g.nfert, g.fert_age, fert_cost, g.other_age,
                            g.other_cost, g.annual, g.financial, g.mill_rate, g.property, temp, npv,
                            regen_mod, silvic_mod);
}

// (1 + r)^a - 1 in double, floored at 1e-12 as a divisor.
float Temp(float r, float a) {
    const double temp = std::pow(1.0 + static_cast<double>(r), static_cast<double>(a)) - 1.0;
    if (temp == 0.0 || !std::isfinite(temp)) return 1e-12f;
    return static_cast<float>(temp);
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

// Step 2: the regime of treatments and costs from the base age and the
// economics.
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

// Steps 4.1 - 4.3: the brushing cost, and each fertiliser application's,
// once the row's age has reached it.
float TreatmentCostsAt(const Analysis& an, const EconomicSpecs* es, float a, float* fertCost) {
    const Regime& g = an.g;
    const float brush = (es->brush_flag && a >= g.brush_age) ? an.brushCost : 0.0f;
    for (int i = 0; i < g.nfert; ++i) {
        fertCost[i] = (an.fertilised && a >= g.fert_age[i]) ? es->silv_costs[SILV_FERT_COST + i] : 0.0f;
    }
    return brush;
}

// Step 4.5: the row's harvest revenue from its lumber or its logs.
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
        return ECON_CalculateHarvestRevenue(es->use_range, static_cast<short>(species), &p, nullptr,
                                            es->price_increase, revenueAge);
    }
    ECON_HarvestLogParms p{};
    for (int s = 0; s < species; ++s) {
        for (int k = 0; k < ECON_LOG_GRADES; ++k) {
            p.Volumes[s][k] = LogCell(rec, s, row, k);
            p.Prices[s][k] = es->log_prices[s].price[k];
            p.Increases[s][k] = es->log_increases[s].price[k];
        }
    }
    return ECON_CalculateHarvestRevenue(es->use_range, static_cast<short>(species), nullptr, &p,
                                        es->price_increase, revenueAge);
}

// Step 4.8: the milling cost of the row's lumber (none when valued by logs).
float MillingCost(const Document_Output_Tables& rec, const EconomicSpecs* es, int row, float V) {
    const float lumber = RowCell(rec, row, COL_LUMBER_TOTAL);
    if (lumber != 0.0f && V != 0.0f && es->use_lumber) {
        const float cost = MillingCostEstimate(es->mill_method, lumber / V, es->mill_cap_cost, es->milling_const,
                                               es->milling_exp, static_cast<int>(es->mill_add_check),
                                               es->mill_add_cost, es->mill_constant_cost);
        return 0.001f * lumber * cost;
    }
    return 0.0f;
}

// The commercial thinning's revenue and cost, which every rotation row
// carries at the thinning's age.
struct Thinning {
    float age = 0.0f, revenue = 0.0f, cost = 0.0f;
};

// Steps 4.11 - 4.12: the rotation at the row's age: its net present value,
// its site value and the site value's sensitivity variants.
void ValueRotation(EconomicResults& out, int row, const Analysis& an, const EconomicSpecs* es, float a,
                   float revenue, const Thinning& ct, float brush, const float* fertCost) {
    const Regime& g = an.g;
    const float r = Rate(es->discount_rate);
    const float cost = out.harvest_cost[row];
    auto netOf = [&](float revenueFactor, float costFactor, float& h, float& t) {
        h = revenueFactor * revenue - costFactor * cost;
        t = an.ctHeight > 0.0f ? revenueFactor * ct.revenue - costFactor * ct.cost : 0.0f;
        if (an.taxed) {
            h *= an.tax;
            t *= an.tax;
        }
    };
    float h, t;
    netOf(1.0f, 1.0f, h, t);
    // 4.12
    if (a < 0.0f) {
        out.npv[row] = 0.0f;
        for (int k = 0; k < ECON_SV_SERIES; ++k) out.site_value[k][row] = 0.0f;
        return;
    }
    const float ctAge = ct.age;
    const float npv = Npv(g, r, h, a, t, ctAge, brush, fertCost, 1.0f, 1.0f);
    out.npv[row] = npv;
    out.site_value[SV_BASE][row] = Sv(g, r, h, a, t, ctAge, brush, fertCost, Temp(r, a), npv, 1.0f, 1.0f);
    // Discount rate one point up and down.
    const double pct = es->discount_rate;
    const float rUp = Rate(pct + 1.0);
    const double down = (pct - 1.0) * 0.01;
    const float rDown = down <= 0.0 ? 1e-10f : static_cast<float>(down);
    for (const auto& [k, rk] : {std::pair{SV_DISCOUNT_UP, rUp}, std::pair{SV_DISCOUNT_DOWN, rDown}}) {
        const float nk = Npv(g, rk, h, a, t, ctAge, brush, fertCost, 1.0f, 1.0f);
        out.site_value[k][row] = Sv(g, rk, h, a, t, ctAge, brush, fertCost, Temp(rk, a), nk, 1.0f, 1.0f);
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
    const float temp = Temp(r, a);
    for (const Change& c : kChanges) {
        float hk, tk;
        netOf(c.revenue, c.cost, hk, tk);
        const float nk = Npv(g, r, hk, a, tk, ctAge, brush, fertCost, c.regen, c.silvic);
        out.site_value[c.series][row] = Sv(g, r, hk, a, tk, ctAge, brush, fertCost, temp, nk, c.regen, c.silvic);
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

    // 1
    FindPriceIncreaseRange(es);
    BaseAgeInfo base;
    ResolveBaseAge(rec, es, &base.base_age, &base.pct_age, &base.seed_cost, &base.plant_cost);

    // 2
    const Analysis an = AnalysisOf(in, es, base);

    // 3 The rows from the last, the thinning's removal row first.
    const bool ctRow = EconHasCtRow(*rec);
    Thinning ct;

    for (int row = ctRow ? n : n - 1; row >= 0; --row) {
        const float a = RowAge(*rec, row);
        const float V = RowMerchVolume(*rec, row);
        float fertCost[MAX_FERT_APPLICATIONS] = {};
        const float brush = TreatmentCostsAt(an, es, a, fertCost);
        // 4.4
        float revenueAge = a - an.g.base;
        if (revenueAge > es->inc_duration) revenueAge = es->inc_duration;
        const float revenue = HarvestRevenue(*rec, es, an.species, row, revenueAge);
        out.revenue[row] = revenue;
        // 4.6, 4.7
        const float S = RowStems(*rec, row, 44, 57);
        const float treeVolume = S != 0.0f ? V / S : 0.0f;
        const float truckPerM3 = TruckCostEstimate(es, geo, V, treeVolume, S);
        out.t2t_cost[row] = truckPerM3 * V;
        out.haul_cost[row] = es->haul_cost * V;
        out.milling_cost[row] = MillingCost(*rec, es, row, V);

        if (ctRow && row == n) {
            // 4.9 The thinning: its revenue and cost serve every other row.
            out.harvest_cost[row] = ECON_CalculateCommercialThinningHarvestCosts(
                CommercialThinningCostAdjustment(rec, es, geo), es->devel_cost, es->ctdevel_percent,
                out.t2t_cost[row], out.haul_cost[row], out.milling_cost[row], V, es->cost_increase,
                revenueAge);
            ct = {a, out.revenue[row], out.harvest_cost[row]};
            out.npv[row] = 0.0f;
            for (int k = 0; k < ECON_SV_SERIES; ++k) out.site_value[k][row] = 0.0f;
        } else {
            // 4.10
            out.harvest_cost[row] = ECON_CalculateTotalHarvestCosts(
                an.ctHeight, es->devel_cost, es->ctdevel_percent, es->other_cost, out.t2t_cost[row],
                out.haul_cost[row], out.milling_cost[row], es->other_harvest_cost, V, es->cost_increase,
                revenueAge);
            ValueRotation(out, row, an, es, a, revenue, ct, brush, fertCost);
        }
        // 4.13
        if (V > 0.0f) {
            out.revenue_per_m3[row] = out.revenue[row] / V;
            out.harvest_cost[row] = out.harvest_cost[row] / V;
        } else {
            out.harvest_cost[row] = 0.0f;
            out.revenue_per_m3[row] = 0.0f;
        }
    }
}
