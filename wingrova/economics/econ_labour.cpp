// The labour model and the pruning jobs (person-days per hectare).
#include <cmath>

#include "econ_internal.h"

using namespace wgecon;

namespace {

// Regional tables, regions 0..9 (6..9 hold 0).
constexpr float kSurvey[10] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
constexpr float kSitePrep[10] = {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f};
constexpr float kPlanting[10] = {2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f};
// The regional term added to the brushing regression when the source is 0.
constexpr float kBrushConstant[10] = {-0.307f, -0.902f, 2.99f, 0.869f, -0.696f, 0.0f};
// The per-hectare manual brushing rate used when the source is 1 and brush_method is 0.
constexpr float kBrushManual[10] = {1.11f, 1.37f, 3.67f, 2.11f, 1.22f, 2.63f};

// name is what ChemicalBrushingName returns, and value holds one rate per region.
struct ChemicalRow {
    char name[30];
    float value[10];
};
// Indexed by lr_chemical_method, from 0 to 2.
constexpr ChemicalRow kChemical[3] = {
    {"Aerial", {0.069f, 0.058f, 0.356f, 0.061f, 0.069f, 0.238f}},
    {"Foliar Spray (Ground)", {0.96f, 0.43f, 0.46f, 1.25f, 0.68f, 0.68f}},
    {"Hack and Squirt", {1.51f, 1.51f, 1.51f, 1.51f, 2.72f, 1.48f}},
};
// The regional term of the pre-commercial thinning regression.
constexpr float kPctConstant[10] = {2.12f, 0.652f, 2.97f, 1.64f, 2.55f, 0.0f};
// Used when the source is 1 and pct_method is 0. kPctMechanical is used when pct_method is 1.
constexpr float kPctManual[10] = {3.39f, 5.42f, 5.36f, 2.54f, 2.97f, 2.74f};
constexpr float kPctMechanical[10] = {0.87f, 0.87f, 0.87f, 0.87f, 0.87f, 0.87f};
// Person-years per 1000 m3, [interior, coast].
constexpr float kHarvesting[2] = {0.17f, 0.41f};
constexpr float kManufacturing[2] = {0.51f, 0.96f};

// A region outside 0..9 gives 0, so an unknown region yields zero rates rather than reading past
// the table.
float At(const float (&table)[10], int region) { return (region >= 0 && region < 10) ? table[region] : 0.0f; }

// Rounds to the nearest hundredth by adding half and then truncating. For example, 0.1955 gives
// 19.55 + 0.5 = 20.05, which becomes 20.
int Hundredths(float v) { return static_cast<int>(v * 100.0f + 0.5f); }

}  // namespace

float LabourSurveyDefault(int region) { return At(kSurvey, region); }
float LabourSitePrepDefault(int region) { return At(kSitePrep, region); }
float LabourPlantingAverage(int region) { return At(kPlanting, region); }
// A method outside 0..2 yields an empty name.
const char* ChemicalBrushingName(int method) { return (method >= 0 && method < 3) ? kChemical[method].name : ""; }

// Source 0 is the regression, source 1 the regional average, and any other source keeps stored.
// For example, density 1600 and slope 20 give 1.230579 + 0.4336 + 0.4375 ≈ 2.10.
float PlantingLabourRate(short region, float density, float slope, short source, float stored) {
    if (source == 0) return static_cast<float>(1.230579 + 0.000271 * density + 0.021875 * slope);
    if (source == 1) return At(kPlanting, region);
    return stored;
}

// Source 0 needs the stem count at the brushing age. With no record, or a negative count, the rate
// is 0. For example, in region 0 with an area of 50, slope 20 and 2000 stems, the rate is 2.86 −
// 1.335 + 0.32 + 0.0814 − 0.307 ≈ 1.62.
float BrushingLabourRate(const Document_Output_Tables* rec, short region, short brush_method, float site_area,
                         float slope, float brush_age, short chemical_method, short source, float stored) {
    if (source == 0) {
        const float trees = rec ? TreesInStand(rec, brush_age) : -1.0f;
        if (trees < 0.0f) return 0.0f;
        return static_cast<float>(2.86 - 0.0267 * site_area + 0.016 * slope + 0.0000407 * trees +
                                  At(kBrushConstant, region));
    }
    // Any brush_method other than 0 is treated as chemical and looked up by chemical_method. A
    // chemical method outside 0..2 gives 0.
    if (source == 1) {
        if (brush_method == 0) return At(kBrushManual, region);
        if (chemical_method < 0 || chemical_method > 2) return 0.0f;
        return At(kChemical[chemical_method].value, region);
    }
    return stored;
}

// The regression result is held within [1, 6]. For example, region 0 with an area of 50, slope 20,
// thin_to 1000 and a fourth input of 5 gives −1.3215 − 1.2 + 1.756 + 0.126 + 0.71 + 2.12 ≈ 2.19,
// which is returned unchanged.
float PCTLabourRate(short region, float site_area, float slope, float thin_to, float fourth_input, short pct_method,
                    short source, float stored) {
    if (source == 0) {
        const double v = -1.3215 - 0.024 * site_area + 0.0878 * slope + 0.000126 * thin_to + 0.142 * fourth_input +
                         At(kPctConstant, region);
        if (!(v >= 1.0)) return 1.0f;  // also a result that is not a number
        if (v > 6.0) return 6.0f;
        return static_cast<float>(v);
    }
    if (source == 1) {
        if (pct_method == 0) return At(kPctManual, region);
        if (pct_method == 1) return At(kPctMechanical, region);
        // Under the regional source, a pct_method other than 0 or 1 has no table and gives 0.
        return 0.0f;
    }
    return stored;
}

float GetPCTLabourRate(short region, float site_area, float slope, float thin_to, float fourth_input, short pct_method,
                       short source, float stored) {
    return PCTLabourRate(region, site_area, slope, thin_to, fourth_input, pct_method, source, stored);
}

// (harvest + manufacturing rate) × 200 × volume / 1000. For example, on the interior 0.17 + 0.51 =
// 0.68, and with 400 m3 this gives 0.68 × 200 × 0.4 = 54.4.
float HarvestJobsAtAge(float harvest_rate, float manufacturing_rate, float volume) {
    return static_cast<float>((static_cast<double>(harvest_rate) + manufacturing_rate) * 200.0 * volume * 0.001);
}

// ---------------------------------------------------------------------------
// Defaults

void SetSurveyLabourDefaults(EconomicSpecs* es, const SiteGeography* geo, float density) {
    es->lr_survey = At(kSurvey, geo->region);
    es->lr_site_prep = At(kSitePrep, geo->region);
    SetPlantingLabourDefault(es, geo, density);
}

// Source 1 is forced, so the result is the regional average, and density and slope are not used on
// this path.
void SetPlantingLabourDefault(EconomicSpecs* es, const SiteGeography* geo, float density) {
    es->lr_planting_use = 1;
    es->lr_planting = PlantingLabourRate(geo->region, density, geo->slope, 1, es->lr_planting);
}

// Type 0 and source 1 select the manual regional rate kPctManual.
void SetPCTLabourDefault(EconomicSpecs* es, const SiteGeography* geo) {
    es->lr_pct_type = 0;
    es->lr_pct_use = 1;
    es->lr_pct = PCTLabourRate(geo->region, es->total_area, geo->slope, es->thin_to, es->labour_rates[LABOUR_PCT_INPUT],
                               0, 1, es->lr_pct);
}

// The brushing age is set before the rate. With source 1 and chemical method 0, the result is the
// manual table when brush_method is 0 and the Aerial row otherwise.
void SetBrushingLabourDefault(const Document_Output_Tables* rec, EconomicSpecs* es, const SiteGeography* geo) {
    DefaultBrushAge(es);
    es->lr_chemical_method = 0;
    es->lr_brush_use = 1;
    es->lr_brushing = BrushingLabourRate(rec, geo->region, es->brush_method, es->total_area, geo->slope, es->brush_age,
                                         0, 1, es->lr_brushing);
}

void SetHarvestLabourDefaults(EconomicSpecs* es, const SiteGeography* geo) {
    // Index 0 is interior and index 1 is coast, for both two-element tables.
    const int c = IsCoastal(*geo) ? 1 : 0;
    es->labour_rates[LABOUR_HARVESTING] = kHarvesting[c];
    // The thinning companions are set at 1.15 times their rates. ResetRegionalLabourRates relies
    // on this ratio to recognise companions that have not been changed.
    es->labour_rates[LABOUR_CT] = 1.15f * kHarvesting[c];
    es->labour_rates[LABOUR_MANUFACTURING] = kManufacturing[c];
    es->labour_rates[LABOUR_CT_MANUFACTURING] = 1.15f * kManufacturing[c];
}

// Only this entry point checks for null, and the helpers it calls dereference es and geo directly.
// total_area is assigned before the PCT and brushing defaults, which read it.
void SetLabourDefaults(const Document_Output_Tables* rec, EconomicSpecs* es, const SiteGeography* geo, float density) {
    if (!es || !geo) return;
    es->total_area = 50.0f;
    es->labour_rates[LABOUR_OTHER] = 0.0f;
    es->labour_rates[LABOUR_OTHER_AGE] = 10.0f;
    es->prune_flag[0] = 0;
    es->brush_flag = 0;
    SetSurveyLabourDefaults(es, geo, density);
    SetPCTLabourDefault(es, geo);
    SetBrushingLabourDefault(rec, es, geo);
    SetPruningJobsDefaults(es, geo);
    SetHarvestLabourDefaults(es, geo);
}

// Rates that still equal the old region's defaults are moved to the new region. The estimated
// rates are recomputed under their stored source, so a source other than 0 or 1 keeps the stored
// value.
void ResetRegionalLabourRates(const Document_Output_Tables* rec, EconomicSpecs* es, const SiteGeography* new_geo,
                              short old_region, short old_district, float density) {
    if (!es || !new_geo) return;
    const short region = new_geo->region;
    // Survey and site preparation: a rate that is still the old region's
    // default takes the new one (float against float).
    if (es->lr_survey == At(kSurvey, old_region)) es->lr_survey = At(kSurvey, region);
    if (es->lr_site_prep == At(kSitePrep, old_region)) es->lr_site_prep = At(kSitePrep, region);
    // Planting, pre-commercial thinning and brushing by their estimates.
    es->lr_planting = PlantingLabourRate(region, density, new_geo->slope, es->lr_planting_use, es->lr_planting);
    es->lr_pct = PCTLabourRate(region, es->total_area, new_geo->slope, es->thin_to, es->labour_rates[LABOUR_PCT_INPUT],
                               es->lr_pct_type, es->lr_pct_use, es->lr_pct);
    es->lr_brushing = BrushingLabourRate(rec, region, es->brush_method, es->total_area, new_geo->slope, es->brush_age,
                                         es->lr_chemical_method, es->lr_brush_use, es->lr_brushing);
    // The pruning lifts.
    for (int k = 0; k < 3; ++k) {
        // Each pruning lift is recomputed with its own source flag, keeping its stored rate when
        // that source selects it.
        es->labour_rates[LABOUR_PRUNE_JOBS + k] = PruningLabourRate(
            es->silv_costs[SILV_PRUNE_TREES_HA + k], es->silv_costs[SILV_PRUNE_TREES_HR + k],
            es->labour_rates[LABOUR_PRUNE_HOURS + k], region, es->prune_labour_use[k],
            es->labour_rates[LABOUR_PRUNE_JOBS + k]);
    }
    // Harvesting and manufacturing: a rate that is still the old location's
    // coastal or interior default takes the new one, and its thinning
    // companion, while it is 1.15 times the rate, follows.
    const int cOld = IsCoastal(old_region, old_district) ? 1 : 0;
    const int cNew = IsCoastal(*new_geo) ? 1 : 0;
    // If the main rate was edited, neither rate is moved. The companion is compared to the nearest
    // hundredth because 1.15f × v can differ in its last bits. For example, 0.17 × 1.15 = 0.1955
    // rounds to 20, matching a stored 0.1955, while an edited 0.25 rounds to 25 and is left alone.
    auto move = [&](int rate, int companion, const float(&table)[2]) {
        const float v = es->labour_rates[rate];
        if (v != table[cOld]) return;
        const float ct = es->labour_rates[companion];
        if (Hundredths(ct) == Hundredths(1.15f * v)) es->labour_rates[companion] = 1.15f * table[cNew];
        es->labour_rates[rate] = table[cNew];
    };
    move(LABOUR_HARVESTING, LABOUR_CT, kHarvesting);
    move(LABOUR_MANUFACTURING, LABOUR_CT_MANUFACTURING, kManufacturing);
}

// ---------------------------------------------------------------------------
// Jobs tables

void CalcJobsTables(Document_Output_Tables* rec) {
    // Nothing is written unless a jobs result table exists.
    if (!rec || !rec->jobs_results) return;
    const int n = EconRowCount(*rec);
    if (n <= 0) return;  // no rows: results untouched, no warning
    EconomicSpecs* es = &rec->input.econ;
    FindPriceIncreaseRange(es);
    // The base age, lowered with a warning to the table's last age (the
    // labour figures themselves do not use it).
    ResolveBaseAge(rec, es, nullptr, nullptr, nullptr, nullptr);
    // Every row, and the thinning's removal row after them.
    const int N = EconHasCtRow(*rec) ? n : n - 1;
    // Read once and passed to every row.
    const float pctAge = es->pct_age;
    for (int row = 0; row <= N; ++row) CalcJobsAtAge(row, rec, pctAge);
}

void CalcJobsAtAge(int row, Document_Output_Tables* rec, float pct_age) {
    // A row outside the result table is ignored.
    if (!rec || !rec->jobs_results || row < 0 || row >= JOBS_RESULT_ROWS) return;
    const InRcd& in = rec->input;
    const EconomicSpecs& es = in.econ;
    const SiteGeography& geo = in.geo;
    JobsResults& out = *rec->jobs_results;
    // Treatment ages are shifted by the delay d before being compared with the row age t.
    const float t = RowAge(*rec, row);
    const float d = in.delay;
    // The thinning row is the one after the ordinary rows, only when it exists.
    const bool ctRow = EconHasCtRow(*rec) && row == EconRowCount(*rec);

    float sum = 0.0f;
    // The thinning row's silviculture sum stays 0.
    if (!ctRow) {
        sum += es.lr_survey;
        sum += es.lr_site_prep;
        if (es.planted) sum += PlantingLabourRate(geo.region, in.Est, geo.slope, es.lr_planting_use, es.lr_planting);
        // For example, with a brushing age of 5 and a delay of 2, brushing is counted in rows aged
        // 7 or more.
        if (es.brush_flag && es.brush_age + d <= t) {
            sum += BrushingLabourRate(rec, geo.region, es.brush_method, es.total_area, geo.slope, es.brush_age,
                                      es.lr_chemical_method, es.lr_brush_use, es.lr_brushing);
        }
        // The thinning age is compared without the delay.
        if (es.thinning && t >= pct_age) {
            sum += PCTLabourRate(geo.region, es.total_area, geo.slope, es.thin_to, es.labour_rates[LABOUR_PCT_INPUT],
                                 es.lr_pct_type, es.lr_pct_use, es.lr_pct);
        }
        // Lift 1 counts only when lift 0 is flagged, and lift 2 only when both earlier lifts are.
        if (es.prune_flag[0]) {
            if (es.prune_age[0] + d <= t) sum += PruningJobsOfLift(&es, &geo, rec, 0);
            if (es.prune_flag[1]) {
                if (es.prune_age[1] + d <= t) sum += PruningJobsOfLift(&es, &geo, rec, 1);
                if (es.prune_flag[2] && es.prune_age[2] + d <= t) sum += PruningJobsOfLift(&es, &geo, rec, 2);
            }
        }
        const int nfert = FertApplicationCount(in);
        for (int k = 0; k < nfert; ++k) {
            // Each fertilization counts once its start plus the delay is reached, and only while
            // fert_status is set.
            if (in.fert_status && in.fert[k].Fert_Start + d <= t) sum += es.labour_rates[LABOUR_FERT + k];
        }
        // Other treatments are counted without the delay.
        if (t >= es.other_treat_age) sum += es.labour_rates[LABOUR_OTHER];
    }
    out.series[JOBS_SILVICULTURE][row] = sum;
    // The harvest jobs use the row's merchantable volume. The thinning row uses the thinning rates
    // only when CTrt is nonzero.
    const float V = RowMerchVolume(*rec, row);
    out.series[JOBS_HARVEST][row] =
        (ctRow && in.CTrt != 0.0f)
            ? HarvestJobsAtAge(es.labour_rates[LABOUR_CT], es.labour_rates[LABOUR_CT_MANUFACTURING], V)
            : HarvestJobsAtAge(es.labour_rates[LABOUR_HARVESTING], es.labour_rates[LABOUR_MANUFACTURING], V);
}

// ---------------------------------------------------------------------------
// Pruning jobs

float PruningLabourRate(float trees_ha, float trees_hr, float work_hours, short region, short source, float stored) {
    // The argument order changes here: the library function takes the region first.
    return ECON_CalculatePruneLR(region, trees_ha, trees_hr, work_hours, source, stored);
}

// A lift index outside 0..2 is ignored.
void SetPruningLiftDefaults(EconomicSpecs* es, int k) {
    if (!es || k < 0 || k > 2) return;
    es->prune_age[k] = 10.0f;
    es->silv_costs[SILV_PRUNE_TREES_HA + k] = 1000.0f;
    es->silv_costs[SILV_PRUNE_TREES_HR + k] = ECON_def_pruning_hr[k];
}

// Lifts 1 and 2 are unflagged, while lift 0's flag is left to the caller.
void ResetPruningLifts(EconomicSpecs* es) {
    if (!es) return;
    es->prune_flag[1] = 0;
    es->prune_flag[2] = 0;
    for (int k = 0; k < 3; ++k) SetPruningLiftDefaults(es, k);
}

// Sets the hours to 7 and the rate from the regional source 1.
void SetPruningJobsDefault(EconomicSpecs* es, const SiteGeography* geo, int k) {
    if (!es || !geo || k < 0 || k > 2) return;
    es->prune_labour_use[k] = 1;
    es->labour_rates[LABOUR_PRUNE_HOURS + k] = 7.0f;
    es->labour_rates[LABOUR_PRUNE_JOBS + k] = PruningLabourRate(
        es->silv_costs[SILV_PRUNE_TREES_HA + k], es->silv_costs[SILV_PRUNE_TREES_HR + k], 7.0f, geo->region, 1,
        es->labour_rates[LABOUR_PRUNE_JOBS + k]);
}

void SetPruningJobsDefaults(EconomicSpecs* es, const SiteGeography* geo) {
    // Runs first so that the trees per hectare and trees per hour are set before the jobs defaults
    // read them.
    ResetPruningLifts(es);
    for (int k = 0; k < 3; ++k) SetPruningJobsDefault(es, geo, k);
}

// The number of trees pruned is capped at the stand count. For example, with 800 stems and 1000
// wanted, 800 is used.
float PruningJobsOfLift(const EconomicSpecs* es, const SiteGeography* geo, const Document_Output_Tables* rec, int k) {
    if (!es || !geo || k < 0 || k > 2) return 0.0f;
    const float stored = es->labour_rates[LABOUR_PRUNE_JOBS + k];
    const float trees = rec ? TreesInStand(rec, es->prune_age[k]) : -1.0f;
    // With no record the count is −1, and the stored rate is returned unchanged.
    if (trees == -1.0f) return stored;
    const float wanted = es->silv_costs[SILV_PRUNE_TREES_HA + k];
    const float pruned = trees < wanted ? trees : wanted;
    return PruningLabourRate(pruned, es->silv_costs[SILV_PRUNE_TREES_HR + k], es->labour_rates[LABOUR_PRUNE_HOURS + k],
                             geo->region, es->prune_labour_use[k], stored);
}
