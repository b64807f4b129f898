// What follows the project's zone (coast or interior) beside the selling
// prices: a timber polygon's harvest costs taken from the zone's cost
// tables, and the site index its site class gives for its first species in
// the zone (with it the yield worked out from it). Each polygon keeps the
// figures stored with it, which the grid and the report value, until its
// form is next confirmed; when Project Info changes the zone these name the
// polygons that will then change, and how.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bkf_workspace.h"

namespace bkf {

struct ZoneFollower {
    int polygon = 0;
    std::string name;  // UTF-8, trimmed
    // Harvest costs: the total per m3 stored and the one the harvest-cost
    // form gives in the zone (its Done stores it).
    bool costs = false;
    Money costStored, costInZone;
    // Site index: the one stored and the one the site class gives in the
    // zone (the polygon form shows it, and its Done runs the yield on it).
    bool siteIndex = false;
    float siteIndexStored = 0.0f;
    int siteIndexInZone = 0;
    std::string siteClass;  // "GOOD", "MEDIUM", ...
    // Managed land whose yield bgrova works out on the yield tables of
    // another zone than the one it was worked out in.
    bool managedTables = false;
};

// The timber polygons whose harvest costs or site index differ from what
// their forms give in zone (0 coast, 1 interior), and, when the zone is not
// was, every managed polygon; in polygon order.
std::vector<ZoneFollower> zoneFollowers(const Workspace& ws, int zone, int was);

// The site index the polygon form's site class gives polygon p's panel
// (unmanaged: its first species, managed: its first managed species) in
// zone; none for a custom or no site class, or land without one.
std::optional<int> siteIndexInZone(const Workspace& ws, int p, int zone);

// The box shown when the zone changed from `was` to the project's zone:
// the prices followed at once; then each follower, if any.
std::string zoneChangeText(int was, int now, const std::vector<ZoneFollower>& followers);

constexpr const char* kZoneChangeTitle = "Zone Changed";

}  // namespace bkf
