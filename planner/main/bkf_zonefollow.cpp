/*
 * Works out, for each timber polygon, the harvest costs and site index its forms would store in a
 * given zone, and compares them with the stored ones. Costs are rebuilt through HarvestCostModel
 * and compared as written byte images. The site index comes from the polygon's site class and its
 * first species, found through the alias list. zoneFollowers keeps the polygons that differ, plus
 * every managed polygon when the zone changed, and zoneChangeText turns that list into the notice.
 * The workspace is only read.
 */
#include "bkf_zonefollow.h"

#include <algorithm>
#include <array>
#include <optional>

#include "akcase.h"
#include "bkf_binio.h"
#include "bkf_format.h"
#include "bkf_harvest.h"
#include "bkf_helpers.h"
#include "bkf_records.h"

namespace bkf {

namespace {

constexpr const char* kCRLF = "\r\n";
constexpr std::array<const char*, 5> kSiteClassNames = {"", "GOOD", "MEDIUM", "POOR", "LOW"};

// Any nonzero zone reads as the interior.
const char* zoneName(int zone) { return zone != 0 ? "interior" : "coast"; }

// The species the polygon form finds for a stored code in its list of the
// zone: the first alias with the code, when the zone's list holds it (a
// price in the zone; for a managed row a managed-stand model too); else 0.
int formSpecies(const Workspace& ws, std::string_view code, int zone, bool managed) {
    // Trimmed and upper-cased, so a stored code matches an alias whatever its case or padding; a
    // blank code finds nothing.
    const std::string typed = appkit::AsciiUpper(TrimFixStr(std::string(code)));
    if (typed.empty()) return 0;
    for (const SpeciesAliasRec& a : ws.SpeciesAlias) {
        // Only the first alias with the code decides: if its species is refused below, no later
        // alias with the same code is tried.
        if (a.Code.trimmed() != typed) continue;
        const int s = a.SpeciesNo;
        if (s < 1 || s > ws.SpeciesCount || static_cast<std::size_t>(s) >= ws.SpeciesTable.size()) return 0;
        const SpeciesRec& sp = ws.SpeciesTable[static_cast<std::size_t>(s)];
        // A zero price in the zone means the zone's list lacks the species.
        if (sp.Price[static_cast<std::size_t>(zone)].raw() == 0) return 0;
        // A managed-stand model code of "-" means the species has no model, so managed land finds
        // no species.
        if (managed && TrimFixStr(sp.GROVACode) == "-") return 0;
        return s;
    }
    return 0;
}

// The harvest costs the form gives polygon p in zone, as its Done stores them.
HarvCostRec costsInZone(const Workspace& ws, int p, int zone) {
    const auto i = static_cast<std::size_t>(p);
    const PolygonRec& poly = ws.Polygons[i];
    // The model works from the volume computeV gives at HarvestYears and from the area; load then
    // rec yields the record the form's Done would store.
    HarvestCostModel m(ws.PolyHarvCost[i], ws.ref, zone,
                       computeV(poly, ws.PolyCruise[i], ws.PolyCurve[i], ws.HarvestYears), poly.AreaHa);
    m.load();
    return m.rec();
}

// Comparing written images compares every written field at once.
std::string image(const HarvCostRec& r) {
    ByteWriter w;
    write(w, r);
    return w.data();
}

std::string dollarsPerM3(Money m) { return formatMoney(m, "$#,##0.00") + "/m\u00b3"; }

}  // namespace

std::optional<int> siteIndexInZone(const Workspace& ws, int p, int zone) {
    const PolygonRec& poly = ws.Polygons[static_cast<std::size_t>(p)];
    const LandKind kind = landKind(poly.ManagementType);
    if (kind != LandKind::Unmanaged && kind != LandKind::Managed) return std::nullopt;
    const bool managed = kind == LandKind::Managed;
    const int c = managed ? poly.GROVASiteClass : poly.MORVSiteClass;
    if (c < 1 || c > 4) return std::nullopt;
    const int s = formSpecies(ws, managed ? poly.GROVASpecies[0].raw() : poly.MORVSpecies[0].raw(), zone, managed);
    // No species of the zone's list (no price there, or no managed-stand
    // model for managed land): the form gives no site index.
    if (s < 1 || static_cast<std::size_t>(s) >= ws.SpeciesTable.size()) return std::nullopt;
    return ws.SpeciesTable[static_cast<std::size_t>(s)].siteIndex(c, zone);
}

std::vector<ZoneFollower> zoneFollowers(const Workspace& ws, int zone, int was) {
    // Both zones become 0 or 1, so that zone != was tests coast against interior.
    zone = zone != 0 ? 1 : 0;
    was = was != 0 ? 1 : 0;
    std::vector<ZoneFollower> out;
    // Element 0 of Polygons is unused, so at most size - 1 polygons exist.
    const int n = std::min<int>(ws.PolyCount, static_cast<int>(ws.Polygons.size()) - 1);
    for (int p = 1; p <= n; ++p) {
        const auto i = static_cast<std::size_t>(p);
        // Stops at the first polygon whose parallel records are missing.
        if (i >= ws.PolyHarvCost.size() || i >= ws.PolyCruise.size() || i >= ws.PolyCurve.size()) break;
        const PolygonRec& poly = ws.Polygons[i];
        // Kinds ordered at or before NoTimber have no timber to follow.
        if (landKind(poly.ManagementType) <= LandKind::NoTimber) continue;
        ZoneFollower f;
        f.polygon = p;
        f.name = utf8FromCp1252(poly.Name.trimmed());
        const HarvCostRec costs = costsInZone(ws, p, zone);
        f.costs = image(costs) != image(ws.PolyHarvCost[i]);
        f.costStored = ws.PolyHarvCost[i].TotalPerM3;
        f.costInZone = costs.TotalPerM3;
        if (const std::optional<int> si = siteIndexInZone(ws, p, zone)) {
            const bool managed = landKind(poly.ManagementType) == LandKind::Managed;
            f.siteIndexStored = managed ? poly.GROVASiteIndex : poly.MORVSiteIndex;
            f.siteIndexInZone = *si;
            // An exact comparison: a stored 28.0 equals 28, while 28.5 differs.
            f.siteIndex = f.siteIndexStored != static_cast<float>(*si);
            f.siteClass = kSiteClassNames[static_cast<std::size_t>(managed ? poly.GROVASiteClass : poly.MORVSiteClass)];
        }
        // A changed zone moves managed land onto other yield tables even when its costs and site
        // index match.
        f.managedTables = zone != was && landKind(poly.ManagementType) == LandKind::Managed;
        if (f.costs || f.siteIndex || f.managedTables) out.push_back(f);
    }
    return out;
}

std::string zoneChangeText(int was, int now, const std::vector<ZoneFollower>& followers) {
    std::string s = std::string("The project's zone is now the ") + zoneName(now) + " (it was the " + zoneName(was) +
                    "). The grid and the report value the timber at the " + zoneName(now) + "'s selling prices.";
    // With no followers, only the first paragraph is shown.
    if (followers.empty()) return s;
    s += std::string(kCRLF) + kCRLF + "These polygons keep the figures worked out for the " + zoneName(was) +
         " until their forms are next confirmed with Done; until then the grid and the report value them as "
         "stored:";
    for (const ZoneFollower& f : followers) {
        s += std::string(kCRLF) + kCRLF + "Polygon " + std::to_string(f.polygon) + " \"" + f.name + "\":";
        if (f.costs)
            s += " harvest costs " + dollarsPerM3(f.costStored) + ", the " + zoneName(now) + "'s cost tables give " +
                 dollarsPerM3(f.costInZone) + " (Harvest Costs).";
        if (f.siteIndex)
            s += " Site index " + floatText(f.siteIndexStored, 0) + ", " + f.siteClass + " gives " +
                 std::to_string(f.siteIndexInZone) + " in the " + zoneName(now) + ";";
        // With both flags: "… in the coast; its yield is worked out again on it and on the coast's
        // yield tables (Timber Land)." With managedTables alone the sentence starts " Its yield is
        // worked out again on the …".
        if (f.siteIndex || f.managedTables)
            s += std::string(f.siteIndex ? " its" : " Its") + " yield is worked out again" +
                 (f.siteIndex ? " on it" : "") +
                 (f.managedTables
                      ? std::string(f.siteIndex ? " and" : "") + " on the " + zoneName(now) + "'s yield tables"
                      : "") +
                 " (Timber Land).";
    }
    return s;
}

}  // namespace bkf
