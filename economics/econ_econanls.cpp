// Net present value, site value, harvest revenue and harvest costs.
//
// Sums are formed in double precision and the results rounded to float at
// the points the valuation rules fix; the fertiliser terms are subtracted
// after that rounding, one float step each, which decides the last digits
// of the published figures.

#include "economics.h"

#include <cmath>

namespace {

// Number of fertiliser applications that the arrays can be read for.
int fertCount(short num_fert_apps, const float* fert_age, const float* fert_cost) {
    if (!fert_age || !fert_cost || num_fert_apps <= 0) return 0;
    return num_fert_apps > ECON_MAX_FERT_APPS ? ECON_MAX_FERT_APPS : num_fert_apps;
}

int speciesCount(short num_species) {
    if (num_species <= 0) return 0;
    return num_species > ECON_MAX_SPECIES ? ECON_MAX_SPECIES : num_species;
}

// Compounding with a rate r (fraction): P(x) = (1 + r)^x.
struct Compound {
    double r;
    double base;
    explicit Compound(float rate) : r(rate), base(1.0 + static_cast<double>(rate)) {}
    bool valid() const { return base > 0.0; }
    double operator()(double x) const { return std::pow(base, x); }
    // Present value factor of a yearly amount over n years,
    // (P(n) - 1) / (r P(n)); without discounting it is n itself.
    double annuity(double n) const {
        if (r == 0.0) return n;
        const double p = (*this)(n);
        return (p - 1.0) / (r * p);
    }
};

// Divisor used for the perpetual terms when the rate is 0; the analysis
// applies the same floor before it calls in.
constexpr double kZeroRate = 1e-10;
// Compounding divisor used when (1 + r)^AGE - 1 is 0.
constexpr double kZeroTemp = 1e-12;

}  // namespace

extern "C" {

ECON_API float ECON_CalculateNPV(float r, float hnr, float aby, float AGE, float CT_H, float CT_Age, float plant_cost,
                                 float prep_cost, float survey_costs, float space_age, float pct_cost, float brush_age,
                                 float brush_cost, float prune1_age, float prune1_cost, float prune2_age,
                                 float prune2_cost, float prune3_age, float prune3_cost, short num_fert_apps,
                                 const float* fert_age, const float* fert_cost, float other_treat_age,
                                 float other_treat_cost, float annual_cost, short financial, float mill_rate,
                                 float property_value, float regen_mod, float silvic_mod) {
    const Compound P(r);
    // A rate of -100 % or below has no present value.
    if (!P.valid()) return 0.0f;

    // A treatment before the base age is already paid for; one at exactly
    // the base age still counts. Establishment counts only from age 0.
    const bool keepEstablishment = aby <= 0.0f;
    const bool keepPct = aby <= space_age;
    const bool keepBrush = aby <= brush_age;
    const bool keepPrune1 = aby <= prune1_age;
    const bool keepPrune2 = aby <= prune2_age;
    const bool keepPrune3 = aby <= prune3_age;
    const bool keepOther = aby <= other_treat_age;
    const bool keepCt = aby <= CT_Age;

    if (AGE < aby) return 0.0f;

    const double base = aby;
    const double n = static_cast<double>(AGE) - base;

    // Establishment is not discounted: it lies at the base age 0.
    double V = hnr / P(n);
    if (keepEstablishment) V -= regen_mod * (static_cast<double>(plant_cost) + prep_cost + survey_costs);
    if (keepPct) V -= silvic_mod * static_cast<double>(pct_cost) / P(space_age - base);
    if (keepBrush) V -= regen_mod * static_cast<double>(brush_cost) / P(brush_age - base);
    double prune = 0.0;
    if (keepPrune1) prune += prune1_cost / P(prune1_age - base);
    if (keepPrune2) prune += prune2_cost / P(prune2_age - base);
    if (keepPrune3) prune += prune3_cost / P(prune3_age - base);
    V -= silvic_mod * prune;
    // The other treatment takes no silviculture multiplier here.
    if (keepOther) V -= other_treat_cost / P(other_treat_age - base);
    V -= annual_cost * P.annuity(n);
    if (keepCt) V += CT_H / P(CT_Age - base);

    float npv = static_cast<float>(V);
    const int nfert = fertCount(num_fert_apps, fert_age, fert_cost);
    for (int i = 0; i < nfert; ++i) {
        if (aby <= fert_age[i])
            npv = static_cast<float>(npv - silvic_mod * static_cast<double>(fert_cost[i]) / P(fert_age[i] - base));
    }

    if (financial != 0 && AGE != aby) {
        const double tax = 0.01 * mill_rate * property_value;
        npv = static_cast<float>(npv - tax * P.annuity(n));
    }
    return npv;
}

ECON_API float ECON_CalculateSV(float r, float hnr, float aby, float AGE, float CT_H, float CT_Age, float plant_cost,
                                float prep_cost, float survey_costs, float space_age, float pct_cost, float brush_age,
                                float brush_cost, float prune1_age, float prune1_cost, float prune2_age,
                                float prune2_cost, float prune3_age, float prune3_cost, short num_fert_apps,
                                const float* fert_age, const float* fert_cost, float other_treat_age,
                                float other_treat_cost, float annual_cost, short financial, float mill_rate,
                                float property_value, float temp, float npv, float regen_mod, float silvic_mod) {
    const Compound P(r);
    if (!P.valid()) return 0.0f;

    // Every cash flow of the rotation, compounded to the harvest age.
    const double age = AGE;
    double W = hnr;
    W -= P(age) * (static_cast<double>(plant_cost) + prep_cost + survey_costs) * regen_mod;
    W -= P(age - space_age) * pct_cost * silvic_mod;
    W -= P(age - brush_age) * brush_cost * regen_mod;
    W -= silvic_mod *
         (P(age - prune1_age) * prune1_cost + P(age - prune2_age) * prune2_cost + P(age - prune3_age) * prune3_cost);
    W -= P(age - other_treat_age) * other_treat_cost * silvic_mod;
    W += P(age - CT_Age) * CT_H;

    float w = static_cast<float>(W);
    const int nfert = fertCount(num_fert_apps, fert_age, fert_cost);
    for (int i = 0; i < nfert; ++i) w = static_cast<float>(w - P(age - fert_age[i]) * fert_cost[i] * silvic_mod);

    const double divisor = temp == 0.0f ? kZeroTemp : static_cast<double>(temp);
    const double rate = r == 0.0f ? kZeroRate : static_cast<double>(r);
    float sv = static_cast<float>(w / divisor - annual_cost / rate);
    if (financial != 0) sv = static_cast<float>(sv - 0.01 * mill_rate * property_value / rate);

    if (aby > 0.0f) {
        if (AGE < aby) return 0.0f;
        return static_cast<float>(npv + sv / P(age - aby));
    }
    return sv;
}

ECON_API float ECON_CalculateHarvestRevenue(short use_range, short num_species,
                                            const ECON_HarvestLumberParms* lumber_parms,
                                            const ECON_HarvestLogParms* log_parms, float price_increase,
                                            float revenue_age) {
    const double common = std::pow(1.0 + static_cast<double>(price_increase), revenue_age);
    auto growth = [&](float increase_pct) {
        return use_range != 0 ? std::pow(1.0 + 0.01 * increase_pct, revenue_age) : common;
    };

    const int ns = speciesCount(num_species);
    float revenue = 0.0f;
    if (lumber_parms) {
        const ECON_HarvestLumberParms& p = *lumber_parms;
        for (int s = 0; s < ns; ++s) {
            // Volumes hold chips first; Prices and Increases hold them last.
            for (int k = 1; k <= 4; ++k)
                revenue = static_cast<float>(revenue + growth(p.Increases[s][k - 1]) * 0.001 * p.Volumes[s][k] *
                                                           p.Prices[s][k - 1]);
            revenue = static_cast<float>(revenue + growth(p.Increases[s][4]) * p.Volumes[s][0] * p.Prices[s][4]);
        }
    }
    if (log_parms) {
        const ECON_HarvestLogParms& p = *log_parms;
        for (int s = 0; s < ns; ++s) {
            // Grades D and F (0 and 1) earn nothing.
            for (int j = 2; j < ECON_LOG_GRADES; ++j)
                revenue = static_cast<float>(revenue + growth(p.Increases[s][j]) * p.Volumes[s][j] * p.Prices[s][j]);
        }
    }
    return revenue;
}

ECON_API float ECON_CalculateCommercialThinningHarvestCosts(float ct_adjust, float devel_cost, float ctdevel_percent,
                                                            float truck_cost, float haul_cost, float mill_cost,
                                                            float merch_vol_value, float cost_inc, float revenue_age) {
    const double grow = std::pow(1.0 + static_cast<double>(cost_inc), revenue_age);
    const double cost = static_cast<double>(ct_adjust) * merch_vol_value + truck_cost + haul_cost + mill_cost +
                        static_cast<double>(devel_cost) * ctdevel_percent;
    return static_cast<float>(grow * cost);
}

ECON_API float ECON_CalculateTotalHarvestCosts(float ct_height, float devel_cost, float ctdevel_percent,
                                               float other_cost, float truck_cost, float haul_cost, float mill_cost,
                                               float other_harvest_cost, float merch_vol_value, float cost_inc,
                                               float revenue_age) {
    // A commercial thinning paid its share of the road already.
    const double development = ct_height > 0.0f ? devel_cost * (1.0 - static_cast<double>(ctdevel_percent))
                                                : static_cast<double>(devel_cost);
    const double grow = std::pow(1.0 + static_cast<double>(cost_inc), revenue_age);
    const double cost = development + other_cost + truck_cost + haul_cost + mill_cost +
                        static_cast<double>(other_harvest_cost) * merch_vol_value;
    return static_cast<float>(grow * cost);
}

}  // extern "C"
