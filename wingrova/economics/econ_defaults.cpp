// Cost-estimate wrappers, the economics defaults, the table-derived harvest
// inputs and the species rows of the economics.
#include <cctype>
#include <cmath>
#include <cstring>

#include "econ_internal.h"
#include "akcase.h"

using namespace wgecon;

namespace {

// Default per-species tree-improvement cost. It is set for every slot by DefaultTreeImprovement
// and for each new row by DefaultNewRow.
constexpr float kTreeImprovementCost = 0.03f;

template <typename Row> int FindPriceRow(const Row (&table)[ECON_PRICE_ROWS], std::string_view code) {
    // The code is cut at its first NUL. If nothing matches, one character is dropped from the end
    // and the search is repeated, so the longest matching prefix wins. For example, "ABC" with no
    // row tries "AB", then "A". An empty or unmatched code gives ECON_PRICE_ROWS. The table's last
    // row is never searched.
    std::string c(code.substr(0, code.find('\0')));
    while (!c.empty()) {
        for (int r = 0; r < ECON_PRICE_ROWS - 1; ++r) {
            const size_t width = sizeof(table[r].code);
            size_t len = 0;
            while (len < width && table[r].code[len] != '\0') ++len;
            // The length must match first, so the row "ABC" is not taken for the shorter code
            // "AB".
            if (len != c.size()) continue;
            if (appkit::EqualNoCase(c, std::string_view(table[r].code, len))) return r;
        }
        c.pop_back();
    }
    return ECON_PRICE_ROWS;
}

std::string CodeOfSpecies(const InRcd& in, int i) {
    // An index out of range gives an empty code, which finds no price row.
    return (i >= 0 && i < MAX_SPECIES) ? SpeciesCode(in.species[i]) : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------
// Wrappers

float RegionalInteriorHaulConst(const SiteGeography* geo, short on_highway) {
    // A null geography gives 0 instead of a library call.
    return geo ? ECON_InteriorHaulConst(geo->region, geo->district, on_highway) : 0.0f;
}

float RegionalTruckConstant(const SiteGeography* geo, short method) {
    return geo ? ECON_GetTruckConstant(geo->region, geo->district, geo->bgc_zone, method) : 0.0f;
}

float RegionalCoastalHaulTow(const SiteGeography* geo) {
    return geo ? ECON_CoastalHaulTow(geo->region, geo->district) : 0.0f;
}

float PCTCostEstimate(float equation, float slope, float stems_removed, short coastal, short thinning, short region,
                      short district, float old_cost) {
    // The library takes region and district first, so the arguments are reordered here.
    return ECON_CalculatePCT(region, district, equation, slope, stems_removed, coastal, thinning, old_cost);
}

float PlantingCostEstimate(int method, float density, float slope, short region, short district, float old_cost) {
    return ECON_CalculatePlant(region, district, method, density, slope, old_cost);
}

float TruckCostEstimate(const EconomicSpecs* es, const SiteGeography* geo, float tot_volume, float tree_volume,
                        float merch) {
    if (!es || !geo) return 0.0f;
    // The coefficients come from the specs, so the call uses the same harvest method the user set
    // in t2t_coefs.
    const ECON_t2t_coefs c = CoefsOf(*es);
    return ECON_CalculateTruckCost(&c, es->harvest_method, geo->slope, es->dist_ss, tot_volume, tree_volume, merch);
}

float HaulCostEstimate(int method, float distance, float tow_cost, int tow_flag, int on_highway, float constant,
                       float time) {
    return ECON_CalculateHaulCost(method, distance, tow_cost, tow_flag, on_highway, constant, time);
}

float MillingCostEstimate(int method, float lrf, float cap_cost, float milling_const, float milling_exp, int add_check,
                          float add_cost, float constant_cost) {
    return ECON_CalcMill(method, lrf, cap_cost, milling_const, milling_exp, add_check, add_cost, constant_cost);
}

// ---------------------------------------------------------------------------
// Price rows

int FindLumberPriceRow(std::string_view code) { return FindPriceRow(ECON_def_lumberprices, code); }
int FindLogPriceRow(std::string_view code) { return FindPriceRow(ECON_def_logprices, code); }
int FindLumberIncreaseRow(std::string_view code) { return FindPriceRow(ECON_def_lumberincrease, code); }
int FindLogIncreaseRow(std::string_view code) { return FindPriceRow(ECON_def_logincrease, code); }

namespace {

template <typename Dest, typename Row> void DefaultRow(EconomicSpecs* es, const InRcd& in, int i,
                                                       Dest (EconomicSpecs::*block)[8],
                                                       const Row (&table)[ECON_PRICE_ROWS]) {
    // Slots beyond the eight-entry blocks, and a null specs, are ignored.
    if (!es || i < 0 || i >= ECON_MAX_SPECIES) return;
    Dest& row = (es->*block)[i];
    // The column count comes from the price array itself, so one template serves lumber and log
    // rows of different widths.
    constexpr int kCols = sizeof(row.price) / sizeof(float);
    // This reads num_species from the specs, so that count must be set before the defaults are
    // applied.
    if (i < EconSpeciesCount(*es)) {
        const int r = FindPriceRow(table, CodeOfSpecies(in, i));
        // A species with no matching table row keeps its current prices and row field.
        if (r >= ECON_PRICE_ROWS) return;
        row.row = static_cast<int16_t>(i);
        for (int k = 0; k < kCols; ++k) row.price[k] = table[r].price[k];
    } else {
        row.row = static_cast<int16_t>(i);
        // Slots beyond the species count are zeroed, so no prices of a removed species stay
        // behind.
        for (int k = 0; k < kCols; ++k) row.price[k] = 0.0f;
    }
}

}  // namespace

void DefaultLumberPrices(EconomicSpecs* es, const InRcd& in, int i) {
    DefaultRow(es, in, i, &EconomicSpecs::lumber_prices, ECON_def_lumberprices);
}
void DefaultLogPrices(EconomicSpecs* es, const InRcd& in, int i) {
    DefaultRow(es, in, i, &EconomicSpecs::log_prices, ECON_def_logprices);
}
void DefaultLumberIncreases(EconomicSpecs* es, const InRcd& in, int i) {
    DefaultRow(es, in, i, &EconomicSpecs::lumber_increases, ECON_def_lumberincrease);
}
void DefaultLogIncreases(EconomicSpecs* es, const InRcd& in, int i) {
    DefaultRow(es, in, i, &EconomicSpecs::log_increases, ECON_def_logincrease);
}

void DefaultAllPriceRows(EconomicSpecs* es, const InRcd& in) {
    // Every slot is visited, so slots past the species count are cleared as well as the used ones
    // filled.
    for (int i = 0; i < ECON_MAX_SPECIES; ++i) {
        DefaultLumberPrices(es, in, i);
        DefaultLogPrices(es, in, i);
        DefaultLumberIncreases(es, in, i);
        DefaultLogIncreases(es, in, i);
    }
}

// A null specs, an index out of range or a copy onto itself does nothing.
void CopyEconomicsRow(EconomicSpecs* es, int to, int from) {
    if (!es || to < 0 || to >= ECON_MAX_SPECIES || from < 0 || from >= ECON_MAX_SPECIES || to == from) return;
    std::memcpy(es->lumber_prices[to].price, es->lumber_prices[from].price, sizeof(es->lumber_prices[to].price));
    std::memcpy(es->lumber_increases[to].price, es->lumber_increases[from].price,
                sizeof(es->lumber_increases[to].price));
    std::memcpy(es->log_prices[to].price, es->log_prices[from].price, sizeof(es->log_prices[to].price));
    std::memcpy(es->log_increases[to].price, es->log_increases[from].price, sizeof(es->log_increases[to].price));
    // The row field and the tree-improvement flag stay with the destination. Only the price
    // blocks, the composition and the improvement cost move.
    es->species_comp[to] = es->species_comp[from];
    es->ti_species[to].cost = es->ti_species[from].cost;
}

namespace {

void DefaultNewRow(EconomicSpecs* es, const InRcd& in, int i) {
    DefaultLumberPrices(es, in, i);
    DefaultLogPrices(es, in, i);
    DefaultLumberIncreases(es, in, i);
    DefaultLogIncreases(es, in, i);
    es->ti_species[i].cost = kTreeImprovementCost;
}

}  // namespace

void ShiftEconomicsRows(EconomicSpecs* es, const InRcd& in, int first, int count) {
    // A zero count, an out-of-range first or a null specs does nothing.
    if (!es || first < 0 || first >= ECON_MAX_SPECIES || count == 0) return;
    if (count > 0) {
        // Inserting works from the top down, so each source is read before it is overwritten. With
        // first 2 and count 1, each slot from the last down to 3 takes the slot below it, then
        // slot 2 gets defaults. Rows pushed past the end are lost.
        for (int i = ECON_MAX_SPECIES - 1; i >= first + count; --i) CopyEconomicsRow(es, i, i - count);
        for (int i = first; i < first + count && i < ECON_MAX_SPECIES; ++i) DefaultNewRow(es, in, i);
    } else {
        // Deleting copies upward from first + |count|. With first 2 and count -1, slots 2 onward
        // take the next slot. The last |count| slots keep their old contents.
        for (int i = first; i < ECON_MAX_SPECIES + count; ++i) CopyEconomicsRow(es, i, i - count);
    }
}

// ---------------------------------------------------------------------------
// Group defaults

void DefaultDiscounting(EconomicSpecs* es) {
    es->discount_rate = 4.0f;
    es->price_increase = 0.0f;
    es->cost_increase = 0.0f;
    es->inc_duration = 25.0f;
    es->base_age = 0.0f;
    // Resetting use_pct_age to 0 makes ChosenBaseAge return base_age.
    es->use_pct_age = 0;
    es->use_range = 0;
}

void DefaultPlantingCost(EconomicSpecs* es, const SiteGeography* geo, float density) {
    es->regen_distavg = 0.0f;
    // The geography is dereferenced, so it must not be null. The cost is computed only for a
    // planted stand, with planting method 0, and the previous plant_cost is passed as the old
    // cost.
    es->plant_cost = es->planted
                         ? PlantingCostEstimate(0, density, geo->slope, geo->region, geo->district, es->plant_cost)
                         : 0.0f;
}

void DefaultPCTCost(EconomicSpecs* es, const SiteGeography* geo) {
    // Thinning 2 selects equation 2, and any other thinning value selects 0. A stand with no
    // thinning gets a cost of 0.
    es->pct_equation = es->thinning == 2 ? 2.0f : 0.0f;
    es->pct_cost = es->thinning ? PCTCostEstimate(es->pct_equation, geo->slope, es->thin_to, IsCoastal(*geo) ? 1 : 0,
                                                  es->thinning, geo->region, geo->district, es->pct_cost)
                                : 0.0f;
}

namespace {

void SumTreeImprovement(EconomicSpecs* es) {
    // Adds cost × composition% / 100 for each flagged species within the count. For example, cost
    // 0.03 at 60% composition adds 0.018.
    double sum = 0.0;
    const int n = EconSpeciesCount(*es);
    for (int j = 0; j < n; ++j) {
        if (es->ti_species[j].flag) {
            const float cost = es->ti_species[j].cost;
            const float comp = es->species_comp[j];
            sum += cost * comp * 0.01;
        }
    }
    es->silv_costs[SILV_TREE_IMPROVEMENT] = static_cast<float>(sum);
}

}  // namespace

void DefaultTreeImprovement(EconomicSpecs* es) {
    // Every slot's cost is reset before the sum is taken, so the total uses the default cost
    // whatever the earlier values were.
    for (int j = 0; j < ECON_MAX_SPECIES; ++j) es->ti_species[j].cost = kTreeImprovementCost;
    SumTreeImprovement(es);
}

void DefaultBrushAge(EconomicSpecs* es) {
    es->brush_age = 10.0f;
    es->brush_method = 0;
}

void DefaultBrushCosts(EconomicSpecs* es, const SiteGeography* geo) {
    DefaultBrushAge(es);
    es->man_brush_cost = RegionalCell(ECON_def_man_brush_cost, geo->region, geo->district);
    es->chem_brush_cost = RegionalCell(ECON_def_chem_brush_cost, geo->region, geo->district);
    es->chema_brush_cost = RegionalCell(ECON_def_chema_brush_cost, geo->region, geo->district);
}

void DefaultSilvicultureCosts(EconomicSpecs* es, const SiteGeography* geo, float density) {
    es->prep_cost = RegionalCell(ECON_def_prep_cost, geo->region, geo->district);
    const int region = geo->region;
    // Survey cost is set by region only. An unknown region gives 0.
    es->survey_cost = (region >= 0 && region < ECON_REGIONS) ? ECON_def_survey_costs[region] : 0.0f;
    DefaultPlantingCost(es, geo, density);
    DefaultPCTCost(es, geo);
    es->prune_flag[0] = 0;
    es->brush_flag = 0;
    DefaultBrushCosts(es, geo);
    // This reads species_comp and the improvement flags, so the compositions must already be
    // filled in.
    DefaultTreeImprovement(es);
    es->ti_current_species = 0;
    es->other_treat_cost = 0.0f;
    es->other_treat_age = 0.0f;
    std::memset(es->other_treat_name, 0, sizeof es->other_treat_name);
}

void DefaultCTAdjustment(EconomicSpecs* es) {
    es->t2tct_type = 0;
    es->t2tct_constant = 6.14f;
    es->t2tct_volrem = 5.46f;
    es->t2tct_vpt = 1.0f;
    es->t2tct_multiplier = 1.0f;
}

void DefaultTreeToTruck(EconomicSpecs* es, const SiteGeography* geo) {
    es->harvest_method = 0;
    for (int m = 0; m < ECON_HARVEST_METHODS; ++m) {
        // For each method, coefficient 0 is the regional truck constant and coefficients 1 to 5
        // come from the default table.
        es->t2t_coefs[m][0] = RegionalTruckConstant(geo, static_cast<short>(m));
        for (int k = 0; k < 5; ++k) es->t2t_coefs[m][k + 1] = ECON_def_t2t_coefs[m][k];
    }
    es->dist_ss = 100.0f;
    // Runs after the coefficients and dist_ss are set, because TruckCostEstimate reads both from
    // the specs.
    es->t2t_cost = TruckCostEstimate(es, geo, es->tot_volume, es->tree_volume, es->merch);
    DefaultCTAdjustment(es);
}

namespace {

float HaulCostOf(const EconomicSpecs* es, const SiteGeography* geo) {
    const int method = es->hcost_method;
    // Method 1 uses the interior towing cost and flag. Any other method uses the tow-barge cost
    // and flag.
    const bool interior = method == 1;
    return HaulCostEstimate(method, es->haul_distance, interior ? es->interior_tow_cost : es->tb_cost,
                            interior ? es->interior_towing : es->use_towbarge, es->on_highway,
                            RegionalInteriorHaulConst(geo, es->on_highway), es->haul_time);
}

}  // namespace

void DefaultHaul(EconomicSpecs* es, const SiteGeography* geo) {
    // Coastal sites start on method 0 and other sites on method 1.
    es->hcost_method = IsCoastal(*geo) ? 0 : 1;
    es->haul_distance = 100.0f;
    es->haul_time = 3.0f;
    es->on_highway = 1;
    es->haul_constant = 10.0f;
    es->use_towbarge = 1;
    // tb_cost must be set before HaulCostOf reads it for method 0.
    es->tb_cost = RegionalCoastalHaulTow(geo);
    es->interior_towing = 0;
    es->interior_tow_cost = 0.0f;
    if (es->hcost_method != 2) es->haul_cost = HaulCostOf(es, geo);
}

void DefaultOtherCosts(EconomicSpecs* es, const SiteGeography* geo) {
    es->other_cost = RegionalCell(ECON_def_other_cost, geo->region, geo->district);
    es->other_harvest_cost = 0.0f;
    es->annual_cost = 0.0f;
}

void DefaultDevelopment(EconomicSpecs* es, const SiteGeography* geo) {
    es->devel_cost = RegionalCell(ECON_def_devel_cost, geo->region, geo->district);
    es->ctdevel_percent = 1.0f;
}

void DefaultMilling(EconomicSpecs* es) {
    es->mill_method = 1;
    es->mill_constant_cost = 150.0f;
    es->mill_cap_cost = 8.85f;
    es->mill_add_cost = 75.0f;
    es->mill_add_check = 0.0f;
    es->milling_const = 2234.31f;
    es->milling_exp = -0.5199f;
    // Uses the same literal values just stored in the fields, with the current lrf. In
    // SetEconomicDefaults that lrf has been reset to 0.
    es->mill_cost = MillingCostEstimate(1, es->lrf, 8.85f, 2234.31f, -0.5199f, 0, 75.0f, 150.0f);
}

void DefaultProductChoice(EconomicSpecs* es, const SiteGeography* geo) {
    // Coastal sites start on log products and other sites on lumber.
    es->use_lumber = IsCoastal(*geo) ? 0 : 1;
    es->use_range = 0;
    es->min_increase = 0.0f;
    es->max_increase = 0.0f;
}

void DefaultFinancial(EconomicSpecs* es) {
    es->property_value = 0.0f;
    es->mill_rate = 0.05f;
    es->include_tax = 1;
}

SiteGeography* ResetSiteGeography(SiteGeography* geo) {
    // A null geography is returned as given.
    if (!geo) return geo;
    geo->region = 0;
    geo->district = 0;
    geo->bgc_zone = static_cast<int16_t>(ECON_def_bgcz[0][0]);
    geo->slope = 10.0f;
    return geo;
}

void SetEconomicDefaults(EconomicSpecs* es, SiteGeography* geo, Document_Output_Tables* rec, int) {
    // The trailing int is not read. A null specs, geography or record leaves everything unchanged.
    if (!es || !geo || !rec) return;
    const InRcd& in = rec->input;
    const int n = StandSpeciesCount(in);
    // The haul and truck estimates below read the stand's composition.
    PublishSpeciesComposition(in);
    // The species and the figures taken from the table start empty.
    es->num_species = static_cast<int16_t>(n);
    es->lrf = 0.0f;
    es->lrf_row = 0;
    es->tot_volume = 0.0f;
    es->tree_volume = 0.0f;
    es->merch = 0.0f;
    es->labour_rates[LABOUR_PCT_INPUT] = 0.0f;
    es->thin_to = 0.0f;
    for (int i = 0; i < 8; ++i) {
        es->identity_slots[i] = 0;
        es->code_slots[i] = 0;
        es->scd_slots[i] = 0;
    }
    // Only the first n compositions are set here. Later slots keep whatever they held.
    for (int i = 0; i < n; ++i) es->species_comp[i] = in.species[i].comp;
    es->planted = in.regen_type == 'P' ? 1 : 0;
    // A positive Trt marks a pre-commercial thinning.
    es->thinning = in.Trt > 0.0f ? 1 : 0;
    DefaultDiscounting(es);
    // A repressed stand's thinning is costed by its own equation.
    if (in.ThinStand) {
        es->thinning = 2;
        // DefaultPCTCost below sets pct_equation to 2 again for thinning 2, so the cost uses
        // equation 2 either way.
        if (!(es->pct_equation > 1.0f)) es->pct_equation = 2.0f;
    }
    // The costs, by the stand's location and density.
    const float density = in.Est;
    DefaultSilvicultureCosts(es, geo, density);
    DefaultTreeToTruck(es, geo);
    DefaultHaul(es, geo);
    DefaultOtherCosts(es, geo);
    DefaultMilling(es);
    DefaultDevelopment(es, geo);
    // The financial analysis and the labour.
    es->financial = 0;
    DefaultFinancial(es);
    es->labour_flag = 1;
    // Called after the cost groups, using the same geography and density.
    SetLabourDefaults(rec, es, geo, density);
    // The report's choices.
    es->price_species = 0;
    es->sensitivity = 0;
    rec->econ_user_input = 1;
    es->summaries = 1;
    // The products and their prices.
    DefaultProductChoice(es, geo);
    // Price rows come last, after num_species and the product choice are set.
    DefaultAllPriceRows(es, in);
}

// ---------------------------------------------------------------------------
// After each model run

void PublishSpeciesComposition(const InRcd& in) {
    const int n = StandSpeciesCount(in);
    // Library globals: slots past the species count are zeroed, and each code is uppercased and
    // cut to the size of the slot's code field.
    ECON_numspec = n;
    for (int i = 0; i < ECON_MAX_SPECIES; ++i) {
        ECON_species_composition c{};
        if (i < n) {
            const std::string code = SpeciesCode(in.species[i]);
            for (size_t k = 0; k < code.size() && k < sizeof(c.code); ++k) c.code[k] = appkit::AsciiUpper(code[k]);
            c.comp = in.species[i].comp;
        }
        std::memcpy(&ECON_species_comp[i], &c, sizeof(c));
    }
}

void UpdateHarvestInputsFromTable(Document_Output_Tables* rec) {
    if (!rec) return;
    InRcd& in = rec->input;
    EconomicSpecs* es = &in.econ;
    const SiteGeography* geo = &in.geo;
    PublishSpeciesComposition(in);

    // Saved so the truck cost is recomputed only when the table-derived figures change.
    const float oldTot = es->tot_volume, oldTree = es->tree_volume, oldMerch = es->merch;
    // The figures of the row whose age lies nearest 80 years (none without
    // rows).
    const int n = EconRowCount(*rec);
    if (n <= 0) {
        es->lrf = 0.0f;
        es->lrf_row = 0;
        es->tot_volume = 0.0f;
        es->tree_volume = 0.0f;
        es->merch = 0.0f;
    } else {
        int best = 0;
        // Picks the row whose age is nearest 80. A tie keeps the earlier row. For example, ages
        // 70, 85 and 90 give distances 10, 5 and 10, so row 1 is chosen.
        float bestDist = std::fabs(RowAge(*rec, 0) - 80.0f);
        for (int r = 1; r < n; ++r) {
            const float d = std::fabs(RowAge(*rec, r) - 80.0f);
            if (d < bestDist) {
                best = r;
                bestDist = d;
            }
        }
        const float lumber = RowCell(*rec, best, COL_LUMBER_TOTAL);
        const float volume = RowMerchVolume(*rec, best);
        // The ratio of lumber to merchantable volume, or 0 if either is 0. For example, 400 / 500
        // = 0.8.
        es->lrf = (lumber != 0.0f && volume != 0.0f) ? lumber / volume : 0.0f;
        es->lrf_row = static_cast<int16_t>(best);
        es->tot_volume = volume;
        // The sum of columns 44 through 59. The tree volume is the volume divided by this sum, for
        // example 500 / 250 = 2, or 0 when the sum is 0.
        const float merch = RowStems(*rec, best, 44, 59);
        es->merch = merch;
        es->tree_volume = merch != 0.0f ? volume / merch : 0.0f;
    }
    // The tree-to-truck cost, when those figures changed.
    if (es->tot_volume != oldTot || es->tree_volume != oldTree || es->merch != oldMerch) {
        es->t2t_cost = TruckCostEstimate(es, geo, es->tot_volume, es->tree_volume, es->merch);
    }
    // The pre-commercial thinning and the base age that needs a thinning.
    es->thinning = in.Trt > 0.0f ? 1 : 0;
    es->thin_to = es->thinning ? rec->pct_removed_stems : 0.0f;
    // Base-age choice 2 needs a commercial-thinning height, so without one it falls back to
    // base_age.
    if (in.CTHt == 0.0f && es->use_pct_age == 2) es->use_pct_age = 0;
    // The pre-commercial thinning's cost.
    if (es->thinning) {
        if (in.ThinStand) {
            es->thinning = 2;
            // For a repressed stand, equation 0 or 1 becomes 2. Other equations are kept.
            if (es->pct_equation == 0.0f || es->pct_equation == 1.0f) es->pct_equation = 2.0f;
        }
        es->pct_cost = PCTCostEstimate(es->pct_equation, geo->slope, es->thin_to, IsCoastal(*geo) ? 1 : 0, es->thinning,
                                       geo->region, geo->district, es->pct_cost);
    } else {
        es->pct_cost = 0.0f;
        // Without a thinning, base-age choice 1 falls back to base_age.
        if (es->use_pct_age == 1) es->use_pct_age = 0;
    }
    // The planting cost.
    const bool planted = in.regen_type == 'P';
    if (planted) {
        // regen_distavg is truncated to an int and passed as the planting method. A stand that is
        // not planted keeps its plant_cost.
        es->plant_cost = PlantingCostEstimate(static_cast<int>(es->regen_distavg), in.Est, geo->slope, geo->region,
                                              geo->district, es->plant_cost);
    }
    es->planted = planted ? 1 : 0;
    // Recomputed on every call so that it follows the new lrf.
    es->mill_cost = MillingCostEstimate(es->mill_method, es->lrf, es->mill_cap_cost, es->milling_const, es->milling_exp,
                                        static_cast<int>(es->mill_add_check), es->mill_add_cost,
                                        es->mill_constant_cost);
    // Brushing no later than the age at 5 m.
    const float age5 = StandAgeAtHeight(rec, 5.0f);
    // Brushing is capped at the age at which the stand reaches 5 m.
    if (es->brush_age > age5) es->brush_age = age5;
    // The development cost of the final harvest held to $20,000.
    const float devel = es->devel_cost;
    // With a commercial thinning, the final harvest's share is devel × (1 − ctdevel_percent). For
    // example, 30000 at 0.5 gives 15000, so there is no cap. Without one, 30000 is capped to
    // 20000. The cap is applied to devel_cost itself.
    const float finalShare = in.CTHt > 0.0f ? devel - devel * es->ctdevel_percent : devel;
    if (finalShare > 20000.0f) es->devel_cost = 20000.0f;
}

void SyncEconomicsSpecies(Document_Output_Tables* rec, bool force) {
    if (!rec) return;
    InRcd& in = rec->input;
    EconomicSpecs* es = &in.econ;
    const int n = StandSpeciesCount(in);
    const int kept = in.econ_num_species < 0 ? 0
                                             : (in.econ_num_species > MAX_SPECIES ? MAX_SPECIES : in.econ_num_species);

    // Whether the species list differs from the copy kept for the economics.
    bool changed = in.econ_num_species != in.num_species;
    for (int j = 0; j < n && !changed; ++j) {
        changed = SpeciesTableCode(in.species[j]) != SpeciesTableCode(in.econ_species[j]);
    }
    // The library's globals always follow the stand being computed.
    PublishSpeciesComposition(in);

    if (changed || force) {
        // Each species takes the row that belonged to its table code.
        const EconomicSpecs before = *es;
        bool used[MAX_SPECIES] = {};
        bool fresh[MAX_SPECIES] = {};
        int from[MAX_SPECIES];
        // Each species takes the first unused kept slot with the same table code. Duplicate codes
        // pair off in order, and a species with no match is marked fresh.
        for (int j = 0; j < n; ++j) {
            from[j] = -1;
            const std::string code = SpeciesTableCode(in.species[j]);
            for (int k = 0; k < kept; ++k) {
                if (!used[k] && SpeciesTableCode(in.econ_species[k]) == code) {
                    from[j] = k;
                    used[k] = true;
                    break;
                }
            }
            fresh[j] = from[j] < 0;
        }
        for (int j = 0; j < n; ++j) {
            const int k = from[j];
            // A species that stays in its slot needs no copy.
            if (k < 0 || k == j) continue;
            std::memcpy(es->lumber_prices[j].price, before.lumber_prices[k].price, sizeof(es->lumber_prices[j].price));
            std::memcpy(es->lumber_increases[j].price, before.lumber_increases[k].price,
                        sizeof(es->lumber_increases[j].price));
            std::memcpy(es->log_prices[j].price, before.log_prices[k].price, sizeof(es->log_prices[j].price));
            std::memcpy(es->log_increases[j].price, before.log_increases[k].price, sizeof(es->log_increases[j].price));
            es->species_comp[j] = before.species_comp[k];
            es->ti_species[j].cost = before.ti_species[k].cost;
        }
        // The species count and the choices that index the species.
        es->num_species = static_cast<int16_t>(n);
        // price_species is clamped to 0 through n - 1.
        if (es->price_species > n - 1) es->price_species = static_cast<int16_t>(n > 0 ? n - 1 : 0);
        if (es->price_species < 0) es->price_species = 0;
        in.econ_num_species = static_cast<int16_t>(n);
        // The kept copy, and defaults for a new species. A copy that holds
        // the list already keeps its bytes (its other fields are of the
        // time the list last changed): a stand opened and saved unchanged
        // writes the file it was read from.
        for (int j = 0; j < n; ++j) {
            // A forced sync of an unchanged list leaves the kept species bytes as they are.
            if (changed) std::memcpy(&in.econ_species[j], &in.species[j], sizeof(SPECIES_DESC));
            es->species_comp[j] = in.species[j].comp;
            if (fresh[j]) DefaultNewRow(es, in, j);
        }
        for (int i = 0; i < 8; ++i) {
            es->identity_slots[i] = 0;
            es->code_slots[i] = 0;
            es->scd_slots[i] = 0;
        }
    }
    // Always: the compositions follow the stand even when only a
    // percent changed, so that the improved-seed cost is not left stale.
    for (int j = 0; j < n; ++j) {
        es->species_comp[j] = in.species[j].comp;
        es->ti_species[j].flag = in.species[j].gw_flag;
    }
    SumTreeImprovement(es);
    // The tree-improvement species shown: one with genetic worth.
    if (es->ti_current_species > n - 1 || es->ti_current_species < 0)
        es->ti_current_species = static_cast<int16_t>(n > 0 ? n - 1 : 0);
    while (es->ti_current_species > 0 && !in.species[es->ti_current_species].gw_flag) --es->ti_current_species;
    // The interior haul cost by equation follows the location.
    if (es->hcost_method == 1) {
        es->haul_cost = HaulCostEstimate(1, es->haul_distance, es->interior_tow_cost, es->interior_towing,
                                         es->on_highway, RegionalInteriorHaulConst(&in.geo, es->on_highway),
                                         es->haul_time);
    }
}

void FindPriceIncreaseRange(EconomicSpecs* es) {
    if (!es) return;
    // Starting at 5 and -2, the result always has min_increase ≤ 5 and max_increase ≥ -2. With no
    // species it stays at 5 and -2.
    float lo = 5.0f, hi = -2.0f;
    const int n = EconSpeciesCount(*es);
    for (int j = 0; j < n; ++j) {
        // Only the columns of the product in use are scanned, lumber or logs.
        if (es->use_lumber) {
            for (int k = 0; k < ECON_LUMBER_COLS; ++k) {
                const float v = es->lumber_increases[j].price[k];
                if (v > hi) hi = v;
                if (v < lo) lo = v;
            }
        } else {
            for (int k = 0; k < ECON_LOG_GRADES; ++k) {
                const float v = es->log_increases[j].price[k];
                if (v > hi) hi = v;
                if (v < lo) lo = v;
            }
        }
    }
    es->min_increase = lo;
    es->max_increase = hi;
}

// ---------------------------------------------------------------------------
// Commercial thinning

float CommercialThinningTreeToTruckCost(const Document_Output_Tables* rec, const EconomicSpecs* es,
                                        const SiteGeography* geo) {
    if (!rec || !es || !geo) return 0.0f;
    const int n = EconRowCount(*rec);
    // Reads row n, one past the last counted row. The cap in EconRowCount keeps n inside the
    // arrays.
    if (n <= 0) return 0.0f;
    const float removed = RowMerchVolume(*rec, n);
    // Columns 44 through 57 here, narrower than the 44 through 59 used for the harvest inputs.
    const float stems = RowStems(*rec, n, 44, 57);
    const float age = RowAge(*rec, n);
    const float base = ChosenBaseAge(rec->input, *es);
    const ECON_t2t_coefs c = CoefsOf(*es);
    return ECON_CalcT2TCT(&c, es->harvest_method, geo->slope, es->dist_ss, removed, stems, age, base, es->inc_duration,
                          es->cost_increase);
}

float CommercialThinningCostAdjustment(const Document_Output_Tables* rec, const EconomicSpecs* es,
                                       const SiteGeography* geo) {
    // A commercial-thinning height overflow gives no adjustment.
    if (!rec || !es || !geo || rec->ct_height_overflow) return 0.0f;
    const int n = EconRowCount(*rec);
    if (n <= 0) return 0.0f;
    const float removed = RowMerchVolume(*rec, n);
    const float stems = RowStems(*rec, n, 44, 57);
    // The total volume passed is the thinning's merchantable volume plus the volume removed at row
    // n.
    return ECON_CalcCTAdjust(CommercialThinningTreeToTruckCost(rec, es, geo), removed, stems,
                             rec->ct_merch_volume + removed, es->t2tct_type, es->t2tct_constant, es->t2tct_volrem,
                             es->t2tct_vpt, es->t2tct_multiplier);
}
