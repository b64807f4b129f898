/*
 * Holds the Qt-free arithmetic behind the jobs, pruning, silviculture-cost and tree-to-truck
 * dialogs. Most functions pass the stored specs and site geography straight to the labour and cost
 * models, or sum over lifts, fertiliser applications or species rows. The tree-to-truck functions
 * work on a heap copy of EconomicSpecs, so the caller's record is never changed by a sample.
 * ShownValue::Show must run before Take, because Take compares the field's text with the text Show
 * last produced.
 */
#include "labour_ui_model.h"

#include <cmath>
#include <memory>

#include "aktext.h"
#include "display_units.h"

using appkit::cfmt;

std::string RatePerArea(double perHa, EconUnits u) { return cfmt("%.2f", perHa / u.areaFactor()); }

const std::string& ShownValue::Show(double storedValue, double div, const char* format) {
    // Keeps the value and its divisor so Take can either hand back the exact stored value or scale
    // a typed number back to per-hectare storage.
    stored = storedValue;
    divisor = div;
    text = grova_units::ShowStored(storedValue, div, format);
    return text;
}

float ShownValue::Take(const std::string& now, bool edited) const {
    // Comparing against the last shown text means any later Show call moves the reference point.
    if (!edited && now == text) return static_cast<float>(stored);
    // Thousands marks are read: a slider of money or of trees passes them
    // on, the others refuse them before the text is taken.
    appkit::TypedNumberRules amounts;
    amounts.amounts = true;
    const std::optional<double> n = appkit::ReadTypedNumber(now, amounts).Number();
    // A typed number is scaled back by the divisor, e.g. 400 trees typed per acre with divisor
    // 2.471 store 988.4 per ha; text that reads as no number keeps the stored value rather than
    // writing zero.
    return static_cast<float>(n ? *n * divisor : stored);
}

// --- jobs dialog ------------------------------------------------------------------------

float PlantingJobs(const EconomicSpecs& es, const SiteGeography& geo, float density) {
    return PlantingLabourRate(geo.region, density, geo.slope, es.lr_planting_use, es.lr_planting);
}

float PCTJobs(const EconomicSpecs& es, const SiteGeography& geo, float areaHa) {
    return PCTLabourRate(geo.region, areaHa, geo.slope, es.thin_to, es.labour_rates[LABOUR_PCT_INPUT], es.lr_pct_type,
                         es.lr_pct_use, es.lr_pct);
}

float BrushingJobs(const Document_Output_Tables& rec, const EconomicSpecs& es, const SiteGeography& geo, float areaHa) {
    return BrushingLabourRate(&rec, geo.region, es.brush_method, areaHa, geo.slope, es.brush_age, es.lr_chemical_method,
                              es.lr_brush_use, es.lr_brushing);
}

float PruningJobsSum(const EconomicSpecs& es) {
    float sum = es.labour_rates[LABOUR_PRUNE_JOBS];
    // Lifts stack in order: lift 3's rate is added only inside lift 2's branch, so prune_flag
    // {1,0,1} gives lift 1's rate alone.
    if (es.prune_flag[1]) {
        sum += es.labour_rates[LABOUR_PRUNE_JOBS + 1];
        if (es.prune_flag[2]) sum += es.labour_rates[LABOUR_PRUNE_JOBS + 2];
    }
    return sum;
}

float FertilisationJobsSum(const EconomicSpecs& es, const InRcd& in) {
    float sum = 0.0f;
    // FertApplicationCount bounds the loop; with no applications the sum stays 0.
    for (int k = 0; k < FertApplicationCount(in); ++k) sum += es.labour_rates[LABOUR_FERT + k];
    return sum;
}

bool SiteAreaEnabled(const EconomicSpecs& es, bool brushTicked) { return es.thinning != 0 || brushTicked; }

bool CtRatesEnabled(const InRcd& in) {
    const float ct = in.CTrt;
    // The finite and magnitude checks run before the truncating cast, so NaN or huge values read
    // as off instead of overflowing long; a fraction such as 0.7 truncates to 0 and also counts as
    // off.
    return std::isfinite(ct) && std::fabs(ct) < 1e9f && static_cast<long>(ct) != 0;
}

unsigned HarvestRateDecimals(EconUnits u) {
    // A volume factor of 1 gives log10 1 = 0, so two decimals; 35.32 gives ceil(1.55) = 2, so four
    // decimals.
    return 2u + static_cast<unsigned>(std::ceil(std::log10(u.volumeFactor())));
}

// --- brushing -----------------------------------------------------------------------------

int BrushMethodOfJobs(bool chemical, int chemicalRow) {
    if (!chemical) return 0;
    // Only the aerial row, index 0, maps to method 2.
    return chemicalRow == 0 ? 2 : 1;
}

int ChemicalMethodAfterCostChoice(int oldBrushMethod, int oldChemical, int newMethod) {
    if (newMethod == 1) return (oldBrushMethod == 0 || oldChemical == 0) ? 1 : oldChemical;
    if (newMethod == 2) return 0;
    return oldChemical;
}

float BrushCostOfMethod(const EconomicSpecs& es, int method) {
    if (method == 1) return es.chem_brush_cost;
    if (method == 2) return es.chema_brush_cost;
    // Any method other than 1 or 2, including out-of-range values, falls back to the manual cost.
    return es.man_brush_cost;
}

int BrushAgeLimit(const Document_Output_Tables& rec) {
    const float age = EconStandAgeAtHeight(&rec, 5.0f);
    // A NaN, infinite or negative age gives 0, and ages past 300 are capped at 300 before the
    // floor.
    if (!std::isfinite(age) || age < 0.0f) return 0;
    if (age > 300.0f) return 300;
    return static_cast<int>(std::floor(age));
}

// --- pruning ----------------------------------------------------------------------------------

std::string PruneLiftSummary(const EconomicSpecs& es, int k, bool on, EconUnits u) {
    if (!on || k < 0 || k > 2) return "";
    return cfmt("%.2f PD/%s", es.labour_rates[LABOUR_PRUNE_JOBS + k] / u.areaFactor(), u.area());
}

// --- silviculture costs -----------------------------------------------------------------------

int TreeImprovementRows(const EconomicSpecs& es) { return EconSpeciesCount(es); }

double TreesPerShownArea(const EconomicSpecs& es, int row, float density, EconUnits u) {
    // Rows outside the species array give 0 instead of reading past species_comp; e.g. comp 40 at
    // density 1500 is 600 per ha.
    if (row < 0 || row >= ECON_MAX_SPECIES) return 0.0;
    const double n = static_cast<double>(es.species_comp[row]) * 0.01 * density;
    return n / u.areaFactor();
}

float TreeImprovementAverage(const EconomicSpecs& es) {
    float sum = 0.0f;
    for (int i = 0; i < TreeImprovementRows(es); ++i)
        if (es.ti_species[i].flag) sum += static_cast<float>(es.ti_species[i].cost * es.species_comp[i] * 0.01);
    return sum;
}

float FertilisationCostSum(const EconomicSpecs& es, const InRcd& in) {
    float sum = 0.0f;
    for (int k = 0; k < FertApplicationCount(in); ++k) sum += es.silv_costs[SILV_FERT_COST + k];
    return sum;
}

float Silv2ComputedCost(const EconomicSpecs& es, const SiteGeography& geo, float density, int mode, int source) {
    if (mode == 0) {
        // Planting sources 0 and 1 are passed to the estimate as its method; 2 and above are the
        // user's stored cost.
        if (source >= 2) return es.plant_cost;
        return PlantingCostEstimate(source, density, geo.slope, geo.region, geo.district, es.plant_cost);
    }
    // PCT keeps three computed sources (0..2), so only source 3 and above return the stored cost.
    if (source >= 3) return es.pct_cost;
    return PCTCostEstimate(static_cast<float>(source), geo.slope, es.thin_to, IsCoastal(geo) ? 1 : 0, es.thinning,
                           geo.region, geo.district, 0.0f);
}

// --- tree-to-truck --------------------------------------------------------------------------------

void PutTruckCoefficients(EconomicSpecs& es, int method, const double shown[6]) {
    // An out-of-range method leaves es untouched, harvest_method included; methods 2 to 4 take
    // only the intercept and ignore shown[1..5].
    if (method < 0 || method > 4) return;
    es.harvest_method = static_cast<int16_t>(method);
    es.t2t_coefs[method][0] = static_cast<float>(shown[0]);
    if (method <= 1)
        for (int j = 1; j < 6; ++j) es.t2t_coefs[method][j] = static_cast<float>(shown[j]);
}

float TruckSampleCost(const EconomicSpecs& es, const SiteGeography& geo, int method, const double shown[6]) {
    // Method 4's sample is the intercept itself, with no model call.
    if (method == 4) return static_cast<float>(shown[0]);
    auto copy = std::make_unique<EconomicSpecs>(es);
    PutTruckCoefficients(*copy, method, shown);
    return TruckCostEstimate(copy.get(), &geo, es.tot_volume, es.tree_volume, es.merch);
}

float AdditiveAdjustment(const Document_Output_Tables& rec, const EconomicSpecs& es, const SiteGeography& geo,
                         double constant, double volrem, double vpt) {
    auto copy = std::make_unique<EconomicSpecs>(es);
    // The copy is forced to type 0 along with the three shown inputs, whatever type es holds.
    copy->t2tct_type = 0;
    copy->t2tct_constant = static_cast<float>(constant);
    copy->t2tct_volrem = static_cast<float>(volrem);
    copy->t2tct_vpt = static_cast<float>(vpt);
    return CommercialThinningCostAdjustment(&rec, copy.get(), &geo);
}
