#include "projectdesc_model.h"

#include <cmath>

#include "economics.h"
#include "stand_economics.h"
#include "units.h"

namespace {

constexpr int kDistricts[6] = {5, 7, 7, 8, 7, 9};

// Zone indexes: 0 AT, 1 BG, 2 BWBS, 3 CDF, 4 CWH, 5 ESSF, 6 ICH, 7 IDF, 8 MH,
// 9 MS, 10 PP, 11 SBPS, 12 SBS, 13 SWB.
const std::vector<int> kRegionalZones[6] = {
    {0, 1, 5, 6, 7, 9, 10, 11},  // the southern interior
    {0, 5, 6, 7, 9, 10},         // the south-east
    {0, 5, 6, 7, 9},             // the Columbia mountains
    {0, 2, 5, 11, 12, 13},       // the north-east
    {0, 4, 5, 6, 8, 12, 13},     // the north-west, with its coastal district
    {0, 3, 4, 8},                // the coast
};

bool ValidLocation(int r, int d) { return r >= 0 && r < 6 && d >= 0 && d < ECON_DISTRICTS; }

float Cell(const float (&table)[ECON_REGIONS][ECON_DISTRICTS], int r, int d) {
    return ValidLocation(r, d) ? table[r][d] : 0.0f;
}

// Moves a cost that still holds the old location's default to the new one.
float Followed(float cost, float oldDefault, float newDefault) {
    return StillDefaultCost(cost, oldDefault) ? newDefault : cost;
}

}  // namespace

int DistrictCount(int region) { return region >= 0 && region < 6 ? kDistricts[region] : 0; }

const std::vector<int>& RegionalZones(int region) {
    static const std::vector<int> none;
    return region >= 0 && region < 6 ? kRegionalZones[region] : none;
}

int DefaultZone(int region, int district) {
    return ValidLocation(region, district) ? ECON_def_bgcz[region][district] : 0;
}

int ZoneAfterMove(int zone, int oldRegion, int oldDistrict, int newRegion, int newDistrict) {
    return zone == DefaultZone(oldRegion, oldDistrict) ? DefaultZone(newRegion, newDistrict) : zone;
}

bool StillDefaultCost(float cost, float defaultCost) {
    return std::lround(cost * units::kPerHaToPerAcre) == std::lround(defaultCost * units::kPerHaToPerAcre);
}

GeographyAtSetup RememberGeography(const EconomicSpecs& es, const SiteGeography& geo) {
    GeographyAtSetup g;
    g.geo = geo;
    for (int m = 0; m < 2; ++m)
        g.truckWasDefault[m] = es.t2t_coefs[m][0] == RegionalTruckConstant(&geo, static_cast<short>(m));
    return g;
}

void RederiveEconomics(const Document_Output_Tables& rec, EconomicSpecs& es, const GeographyAtSetup& before,
                       const SiteGeography& geo) {
    const SiteGeography& old = before.geo;
    if (old.region == geo.region && old.district == geo.district && old.bgc_zone == geo.bgc_zone &&
        old.slope == geo.slope)
        return;
    const InRcd& in = rec.input;
    // The truck and haul formulas read the stand's species from the
    // economics library: publish them first.
    PublishSpeciesComposition(in);
    const bool wasCoastal = IsCoastal(old), coastal = IsCoastal(geo);
    const int r0 = old.region, d0 = old.district, r = geo.region, d = geo.district;
    if (r0 != r || d0 != d) {
        // A new location: the haul method that suits the coast or the
        // interior.
        if (es.hcost_method == 1 && !wasCoastal && coastal)
            es.hcost_method = 0;
        else if (es.hcost_method == 0 && wasCoastal && !coastal)
            es.hcost_method = 1;
        // The haul cost at the new location.
        es.tb_cost = RegionalCoastalHaulTow(&geo);
        if (es.hcost_method != 2) {
            const bool interior = es.hcost_method == 1;
            es.haul_cost = HaulCostEstimate(es.hcost_method, es.haul_distance,
                                            interior ? es.interior_tow_cost : es.tb_cost,
                                            interior ? es.interior_towing : es.use_towbarge, es.on_highway,
                                            RegionalInteriorHaulConst(&geo, es.on_highway), es.haul_time);
        }
        // The interior state follows from the geography (IsCoastal); the
        // product does too: coastal stands are valued as logs, interior ones
        // as lumber.
        es.use_lumber = coastal ? 0 : 1;
        // The costs that were the old location's defaults take the new
        // location's.
        es.devel_cost = Followed(es.devel_cost, Cell(ECON_def_devel_cost, r0, d0), Cell(ECON_def_devel_cost, r, d));
        es.other_cost = Followed(es.other_cost, Cell(ECON_def_other_cost, r0, d0), Cell(ECON_def_other_cost, r, d));
        es.prep_cost = Followed(es.prep_cost, Cell(ECON_def_prep_cost, r0, d0), Cell(ECON_def_prep_cost, r, d));
        const float survey0 = r0 >= 0 && r0 < 6 ? ECON_def_survey_costs[r0] : 0.0f;
        const float survey1 = r >= 0 && r < 6 ? ECON_def_survey_costs[r] : 0.0f;
        es.survey_cost = Followed(es.survey_cost, survey0, survey1);
        es.man_brush_cost = Followed(es.man_brush_cost, Cell(ECON_def_man_brush_cost, r0, d0),
                                     Cell(ECON_def_man_brush_cost, r, d));
        es.chem_brush_cost = Followed(es.chem_brush_cost, Cell(ECON_def_chem_brush_cost, r0, d0),
                                      Cell(ECON_def_chem_brush_cost, r, d));
        for (int i = 0; i < FertApplicationCount(in); ++i)
            es.silv_costs[SILV_FERT_COST + i] = Followed(
                es.silv_costs[SILV_FERT_COST + i], Cell(ECON_def_fert_costs, r0, d0), Cell(ECON_def_fert_costs, r, d));
        if (es.pct_equation == 2.0f) es.pct_cost = Cell(ECON_def_pct_cost, r, d);
        ResetRegionalLabourRates(&rec, &es, &geo, static_cast<short>(r0), static_cast<short>(d0), in.Est);
    }
    // A new location or slope: the estimates that depend on them.
    if (es.planted)
        es.plant_cost = PlantingCostEstimate(static_cast<int>(es.regen_distavg), in.Est, geo.slope,
                                             static_cast<short>(r), static_cast<short>(d), es.plant_cost);
    const float pctOld = PCTCostEstimate(es.pct_equation, old.slope, es.thin_to, wasCoastal ? 1 : 0, es.thinning,
                                         static_cast<short>(r0), static_cast<short>(d0), es.pct_cost);
    if (es.pct_cost == pctOld)
        es.pct_cost = PCTCostEstimate(es.pct_equation, geo.slope, es.thin_to, coastal ? 1 : 0, es.thinning,
                                      static_cast<short>(r), static_cast<short>(d), es.pct_cost);
    for (int m = 0; m < 2; ++m)
        if (before.truckWasDefault[m]) es.t2t_coefs[m][0] = RegionalTruckConstant(&geo, static_cast<short>(m));
    es.t2t_cost = TruckCostEstimate(&es, &geo, es.tot_volume, es.tree_volume, es.merch);
    es.mill_cost = MillingCostEstimate(es.mill_method, es.lrf, es.mill_cap_cost, es.milling_const, es.milling_exp,
                                       static_cast<int>(es.mill_add_check), es.mill_add_cost, es.mill_constant_cost);
}
