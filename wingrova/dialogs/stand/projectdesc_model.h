// The geography of the project description dialog (10180), free of Qt:
// the districts of each forest region and each region's biogeoclimatic
// zones, the default zone of a location and the rule that moves a zone
// with its location, and the re-derivation of the economics inputs after
// the location or slope changed.
//
// The coastal and interior states are not stored in the economics record:
// they follow from the geography (IsCoastal) wherever they are needed, so
// the record's layout stays as it is. Never runs the model.
#pragma once

#include <vector>

#include "document_tables.h"

// Districts of a forest region (0 for a region that does not exist).
int DistrictCount(int region);
// The region's zones (indexes of the 14 zone codes), in code order.
const std::vector<int>& RegionalZones(int region);
// The default zone of a location (ECON_def_bgcz); 0 outside the tables.
int DefaultZone(int region, int district);
// The zone after a move from (oldRegion, oldDistrict): it follows the new
// location's default only while it is the old location's default.
int ZoneAfterMove(int zone, int oldRegion, int oldDistrict, int newRegion, int newDistrict);
// A cost still holds the default of a location: both per acre
// (x 0.4046944556859571) and rounded to whole numbers are equal.
bool StillDefaultCost(float cost, float defaultCost);

// What the dialog remembered when it opened: the geography and, for
// harvest methods 0 and 1, whether the truck constant was the regional one.
struct GeographyAtSetup {
    SiteGeography geo{};
    bool truckWasDefault[2] = {false, false};
};
GeographyAtSetup RememberGeography(const EconomicSpecs& es, const SiteGeography& geo);

// Re-derives the economics inputs `es` after OK (nothing when region,
// district, zone and slope are all unchanged). `rec` is the stand (its
// Est, num_fert and species are read); `geo` the new geography.
void RederiveEconomics(const Document_Output_Tables& rec, EconomicSpecs& es, const GeographyAtSetup& before,
                       const SiteGeography& geo);
