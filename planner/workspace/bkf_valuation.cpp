/*
 * Values a polygon's timber and non-timber products from its yield curve, cruise, species prices
 * and harvest-cost record. CalcPolygonValues looks up each species code through the alias table
 * and values its volume now and at harvest. It then rewrites the derived fields of the polygon's
 * cost record. It sums its three product slots into one PolyValueRec. CheckedMoney and
 * beyondFigures mark the block Unvalued when a figure saturates or is not finite. maxHarvestYears
 * bounds the project's years to harvest, and CalcCO2 sums one year's growth of the stand-total
 * column, now and at harvest.
 */
#include "bkf_valuation.h"

#include "akcase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace bkf {

double YieldAtAge(const YieldCurveRec& curve, int column, int age) {
    // A column outside the curve or a negative age gives 0 instead of indexing out of range.
    if (column < 0 || column >= YieldCurveRec::kColumns || age < 0) return 0.0;
    if (beyondCurve(age)) age = kLastCurveAge;
    // Rows are indexed by age, then by column; ages above 300 read row 300, so the curve is flat
    // there.
    return static_cast<double>(curve.Volume[static_cast<std::size_t>(age)][static_cast<std::size_t>(column)]);
}

double YieldAtAge(const Workspace& ws, int polygon, int column, int age) {
    if (polygon < 0 || static_cast<std::size_t>(polygon) >= ws.PolyCurve.size()) return 0.0;
    return YieldAtAge(ws.PolyCurve[static_cast<std::size_t>(polygon)], column, age);
}

namespace {

// Whether a curve's row holds the cruise as the cruised curve stores it
// where it has not grown: each volume over the area, as a 32-bit float.
bool rowHoldsCruise(const CruiseRec& cruise, const YieldCurveRec& curve, int age, double area) {
    // Only the six species columns are compared, each against its cruise volume divided by the
    // area, as a 32-bit float.
    const auto& row = curve.Volume[static_cast<std::size_t>(beyondCurve(age) ? kLastCurveAge : age)];
    const double perHa = 1.0 / area;
    for (std::size_t j = 0; j < 6; ++j)
        if (row[j] != static_cast<float>(cruise.Volume[j] * perHa)) return false;
    return true;
}

}  // namespace

double PolygonVolume(const PolygonRec& poly, const CruiseRec& cruise, const YieldCurveRec& curve, int column, int age) {
    const double area = static_cast<double>(poly.AreaHa);
    if (landKind(poly.ManagementType) == LandKind::Cruised && area > 0 && age >= 0 && column >= 0 &&
        column < YieldCurveRec::kColumns && rowHoldsCruise(cruise, curve, age, area)) {
        // A species column returns the cruise figure itself; the stand-total column sums all six
        // cruise volumes rather than reading the curve.
        if (column < 6) return cruise.Volume[static_cast<std::size_t>(column)];
        double sum = 0.0;
        for (double v : cruise.Volume) sum += v;
        return sum;
    }
    // Otherwise the volume is the area times the per-hectare curve value: 2 ha at 150 m3/ha gives
    // 300 m3.
    return area * YieldAtAge(curve, column, age);
}

namespace {

bool validPolygon(const Workspace& ws, int p) {
    const auto i = static_cast<std::size_t>(p);
    // Each parallel table must reach the polygon's index. PolyNTP holds three product slots per
    // polygon, so its last slot, at 3i + 2, must exist too.
    return p >= 1 && p <= ws.PolyCount && i < ws.Polygons.size() && i < ws.PolyCruise.size() &&
           i < ws.PolyCurve.size() && i < ws.PolyHarvCost.size() && 3 * i + 2 < ws.PolyNTP.size();
}

// Saturates an int at the 16-bit limits instead of letting the narrowing cast wrap.
int16_t clamp16(int v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// Codes are compared trimmed and in ASCII upper case, so " df " matches "DF".
std::string rowCode(const std::string& raw) { return appkit::AsciiUpper(TrimFixStr(raw)); }

}  // namespace

int currentAge(const Workspace& ws, int polygon) {
    if (!validPolygon(ws, polygon)) return 0;
    const PolygonRec& p = ws.Polygons[static_cast<std::size_t>(polygon)];
    switch (landKind(p.ManagementType)) {
        case LandKind::Unmanaged: return p.MORVAge;
        case LandKind::Managed: return p.GROVAAge;
        case LandKind::Cruised: return ws.PolyCruise[static_cast<std::size_t>(polygon)].Age;
        default: return 0;
    }
}

int culminationAge(const PolygonRec& poly, const YieldCurveRec& curve) {
    return landKind(poly.ManagementType) == LandKind::Cruised ? kCruisedCulminationAge : curve.CulmAge;
}

bool atMoneyEnd(Money m) { return m == Money::max() || m == Money::min(); }

namespace {

// Money conversions and sums that note when a figure leaves the range of
// money (where the money type saturates and a figure would be false).
class CheckedMoney {
public:
    Money of(double amount) {
        const Money m = money(amount);
        // An infinite amount saturates and a NaN becomes 0 in fromDouble, so both are caught here
        // and set lost, which stays set for the rest of the valuation.
        if (!std::isfinite(amount) || atMoneyEnd(m)) lost = true;
        return m;
    }
    Money sum(Money a, Money b) { return check(a + b); }
    Money difference(Money a, Money b) { return check(a - b); }
    Money check(Money m) {
        if (atMoneyEnd(m)) lost = true;
        return m;
    }
    bool lost = false;
};

// A final check over the finished block and, for timber polygons, the cost record. It catches a
// non-finite volume and any money figure at an end of the range, including sums formed with plain
// saturating operators.
bool beyondFigures(const PolyValueRec& v, const HarvCostRec* h) {
    const double volumes[] = {v.VolumeNow,          v.VolumePerHaNow, v.CulmMAI,  v.CulmVolumePerYear,
                              v.HarvestVolumePerHa, v.HarvestVolume,  v.CutVolume};
    for (double x : volumes)
        if (!std::isfinite(x)) return true;
    for (std::size_t j = 0; j < 6; ++j)
        if (!std::isfinite(v.SpeciesVolumeNow[j]) || !std::isfinite(v.SpeciesHarvestVolume[j]) ||
            atMoneyEnd(v.SpeciesValueNow[j]) || atMoneyEnd(v.SpeciesHarvestValue[j]))
            return true;
    const Money sums[] = {v.ValueNow, v.PriceNow,    v.CulmValuePerYear, v.HarvestPrice, v.HarvestValue,
                          v.CutValue, v.HarvestCost, v.NTPValue,         v.TimberProfit, v.TotalValue};
    for (Money m : sums)
        if (atMoneyEnd(m)) return true;
    if (h) {
        const Money costs[] = {h->LogCost,      h->SilvSystemCost, h->RoadCost,      h->HaulCost,
                               h->ReforestCost, h->OtherCost,      h->ReforestPerHa, h->OtherPerHa,
                               h->OtherAmount,  h->TotalPerM3,     h->TotalPerHa,    h->Total};
        for (Money m : costs)
            if (atMoneyEnd(m)) return true;
    }
    return false;
}

}  // namespace

PolyValueRec CalcPolygonValues(Workspace& ws, int polygon, int harvestAge) {
    PolyValueRec v;
    if (!validPolygon(ws, polygon)) return v;
    CheckedMoney cm;
    const HarvCostRec* costs = nullptr;
    const auto pi = static_cast<std::size_t>(polygon);
    const PolygonRec& poly = ws.Polygons[pi];
    const YieldCurveRec& curve = ws.PolyCurve[pi];
    const CruiseRec& cruise = ws.PolyCruise[pi];
    v.Area = poly.AreaHa;
    const double area = static_cast<double>(v.Area);
    const LandKind t = landKind(poly.ManagementType);

    if (hasTimber(t)) {
        const int age = currentAge(ws, polygon);
        std::vector<std::string> codes;
        // Species codes come from the record that matches the land kind: the unmanaged or managed
        // inventory, or the polygon's cruise.
        if (t == LandKind::Unmanaged)
            for (const auto& c : poly.MORVSpecies) codes.push_back(c.raw());
        else if (t == LandKind::Managed)
            for (const auto& c : poly.GROVASpecies) codes.push_back(c.raw());
        else
            for (const auto& c : ws.PolyCruise[pi].Species) codes.push_back(c.raw());

        // Worked out in int, so a large number of years cannot wrap; the
        // curve is flat beyond 300 anyway.
        const int hAge = harvestAge != -1 ? harvestAge : age + ws.HarvestYears;
        // The harvest age is computed in int and stored clamped: age 200 with 32,700 years to
        // harvest gives 32,900, stored as 32,767.
        v.HarvestAge = clamp16(hAge);
        // Prices hold one figure per zone: index 1 for an interior project, index 0 otherwise.
        const std::size_t zone = ws.CurProject.Interior != 0 ? 1 : 0;
        const double adj = ws.PriceAdjPercent;
        Money culmValue;
        double culmVolume = 0.0;

        for (std::size_t r = 0; r < codes.size(); ++r) {
            const std::string code = rowCode(codes[r]);
            if (code.empty()) continue;
            int s = 0;
            // The alias search is linear and stops at the first alias whose code matches.
            for (int i = 1; i <= ws.SpeciesAliasCount(); ++i) {
                const SpeciesAliasRec& a = ws.SpeciesAlias[static_cast<std::size_t>(i)];
                if (a.Code.trimmed() == code) {
                    s = a.SpeciesNo;
                    break;
                }
            }
            if (s < 1 || s > ws.SpeciesCount || static_cast<std::size_t>(s) >= ws.SpeciesTable.size()) {
                // A code the program cannot price: the stand's figures are
                // not to be shown as a smaller total.
                v.SpeciesMissing = true;
                // The missing species' table index is noted for display; if several entries share
                // the code, the last one found is kept. The row adds nothing to the totals.
                for (std::size_t k = 1; k < ws.SpeciesTable.size(); ++k)
                    if (rowCode(ws.SpeciesTable[k].Code) == code) v.SpeciesMissingNo[r] = static_cast<int16_t>(k);
                continue;
            }
            v.SpeciesNo[r] = static_cast<int16_t>(s);
            const double p = ws.SpeciesTable[static_cast<std::size_t>(s)].Price[zone].asDouble();
            const int col = static_cast<int>(r);
            v.SpeciesVolumeNow[r] = PolygonVolume(poly, cruise, curve, col, age);
            // Value is price times volume times the price adjustment percent: price 50, 200 m3 and
            // 90 % give 9,000.
            v.SpeciesValueNow[r] = cm.of(p * v.SpeciesVolumeNow[r] * adj / 100.0);
            v.SpeciesHarvestVolume[r] = PolygonVolume(poly, cruise, curve, col, hAge);
            v.SpeciesHarvestValue[r] = cm.of(p * v.SpeciesHarvestVolume[r] * adj / 100.0);
            // Only curves grown by the yield model are valued at their culmination age; other
            // kinds use the culmination MAI below.
            if (grownByYieldModel(t)) {
                const double vc = area * YieldAtAge(curve, col, curve.CulmAge);
                culmValue = cm.sum(culmValue, cm.of(p * vc * adj / 100.0));
                culmVolume += vc;
            }
            v.VolumeNow += v.SpeciesVolumeNow[r];
            v.ValueNow = cm.sum(v.ValueNow, v.SpeciesValueNow[r]);
            v.HarvestVolume += v.SpeciesHarvestVolume[r];
            v.HarvestValue = cm.sum(v.HarvestValue, v.SpeciesHarvestValue[r]);
        }

        // Per-hectare and per-m3 figures are left at zero when the area or the volume is zero, so
        // there is no division by zero.
        if (area > 0) {
            v.VolumePerHaNow = v.VolumeNow / area;
            if (v.VolumeNow > 0) v.PriceNow = cm.of(v.ValueNow.asDouble() / v.VolumeNow);
            v.HarvestVolumePerHa = v.HarvestVolume / area;
            if (v.HarvestVolume > 0) v.HarvestPrice = cm.of(v.HarvestValue.asDouble() / v.HarvestVolume);
        }

        const int pct = poly.HarvestPercent;
        // The harvest percent scales the harvest to the cut: raw 90,000,000 (9,000.0000) at 50 %
        // gives 4,500,000,000 in 128 bits, then 4,500 after dividing by the scale and by 100.
        v.CutVolume = pct * v.HarvestVolume / 100.0;
        // The product with the percent is formed in money (exactly, in 128
        // bits, as no money sum may wrap), then divided.
        v.CutValue = cm.of(static_cast<double>(static_cast<__int128>(v.HarvestValue.raw()) * pct) /
                           static_cast<double>(Money::kScale) / 100.0);
        v.CulmMAI = static_cast<double>(curve.CulmMAI);
        if (grownByYieldModel(t)) {
            // A curve without culmination (age 0) has no value per year.
            if (curve.CulmAge != 0) {
                v.CulmValuePerYear = cm.of(culmValue.asDouble() / curve.CulmAge);
                v.CulmVolumePerYear = culmVolume / curve.CulmAge;
            }
        } else {
            // Without a yield model, the yearly figures come from the curve's culmination MAI over
            // the whole area, valued at today's price per m3.
            v.CulmValuePerYear = cm.of(v.PriceNow.asDouble() * v.CulmMAI * area);
            v.CulmVolumePerYear = area * v.CulmMAI;
        }

        HarvCostRec& h = ws.PolyHarvCost[pi];
        // vha is the cut volume per hectare and vtot is the cut volume over the area; every
        // per-m3, per-ha and total cost is converted through them.
        const double vha = pct * v.HarvestVolumePerHa / 100.0;
        const double vtot = area * vha;
        // The option names the figure the user entered, and the other figure is derived. Option 0
        // keeps the per-hectare reforestation cost, so 1,000 per ha over 200 m3/ha gives 5 per m3;
        // option 1 keeps the per-m3 cost.
        if (h.ReforestOption == 0)
            h.ReforestCost = vha != 0 ? cm.of(h.ReforestPerHa.asDouble() / vha) : Money();
        else if (h.ReforestOption == 1)
            h.ReforestPerHa = cm.of(vha * h.ReforestCost.asDouble());
        // The other costs take an amount (option 0), a per-hectare figure (1) or a per-m3 figure
        // (2); the remaining two are derived. Any other option value leaves them as stored.
        if (h.OtherOption == 0) {
            h.OtherPerHa = area != 0 ? cm.of(h.OtherAmount.asDouble() / area) : Money();
            h.OtherCost = (vha != 0 && vtot != 0) ? cm.of(h.OtherAmount.asDouble() / vtot) : Money();
        } else if (h.OtherOption == 1) {
            h.OtherCost = vha != 0 ? cm.of(h.OtherPerHa.asDouble() / vha) : Money();
            h.OtherAmount = cm.of(h.OtherPerHa.asDouble() * area);
        } else if (h.OtherOption == 2) {
            h.OtherPerHa = cm.of(vha * h.OtherCost.asDouble());
            h.OtherAmount = cm.of(vtot * h.OtherCost.asDouble());
        }
        // The chained + operators saturate individually, and check then flags the sum if it
        // reached an end of the range.
        h.TotalPerM3 = cm.check(h.LogCost + h.SilvSystemCost + h.RoadCost + h.HaulCost + h.ReforestCost + h.OtherCost);
        h.TotalPerHa = cm.of(vha * h.TotalPerM3.asDouble());
        h.Total = cm.of(h.TotalPerHa.asDouble() * area);
        v.HarvestCost = h.Total;
        // Profit is the cut's value less the full harvest cost; costs is recorded so that
        // beyondFigures also checks the rewritten cost record.
        v.TimberProfit = cm.difference(v.CutValue, v.HarvestCost);
        costs = &h;
    }

    for (int s = 0; s < 3; ++s) {
        const PolyNTPRec& slot = ws.ntpSlot(polygon, s);
        // Product 0 marks an empty slot; a slot whose product is missing from the table sets
        // ProductMissing and adds nothing.
        if (slot.Product == 0) continue;
        if (slotProductMissing(slot, ws.NTPCount())) {
            v.ProductMissing = true;  // counts nothing
            continue;
        }
        v.NTPValue = cm.sum(v.NTPValue, slot.NetTotal);
    }
    // For a polygon without timber, TimberProfit stays zero, so the total is its product value
    // alone.
    v.TotalValue = cm.sum(v.TimberProfit, v.NTPValue);
    v.Unvalued = cm.lost || beyondFigures(v, costs);
    return v;
}

int maxHarvestYears(const Workspace& ws) { return maxHarvestYears(ws, 0, 0); }

int maxHarvestYears(const Workspace& ws, int polygon, int age) {
    // The polygon being edited counts at the given age instead of its stored one; polygon 0
    // matches no polygon, so the one-argument form counts every polygon.
    int oldest = std::max(0, age);
    for (int p = 1; p <= ws.PolyCount; ++p)
        if (p != polygon) oldest = std::max(oldest, currentAge(ws, p));
    // The oldest age counted is at least 0, so 250 as the oldest gives 32,517.
    return 32767 - oldest;
}

std::array<double, 2> CalcCO2(Workspace& ws, const std::vector<bool>& heldOut) {
    std::array<double, 2> co2{0.0, 0.0};
    for (int p = 1; p <= ws.PolyCount; ++p) {
        // The loop stops at the first polygon that fails validPolygon, so later polygons are not
        // summed.
        if (!validPolygon(ws, p)) break;
        const PolygonRec& poly = ws.Polygons[static_cast<std::size_t>(p)];
        if (!isIncluded(poly.ManagementType) || !hasTimber(landKind(poly.ManagementType))) continue;
        // A heldOut vector shorter than the polygon number counts that polygon as not held out.
        if (static_cast<std::size_t>(p) < heldOut.size() && heldOut[static_cast<std::size_t>(p)]) continue;
        const int a = currentAge(ws, p);
        if (a <= 0) continue;
        const double area = static_cast<double>(poly.AreaHa);
        // One year's growth of the stand-total column (6), from age a - 1 to a, over the area;
        // beyond age 300 both rows are equal and add nothing.
        co2[0] += area * (YieldAtAge(ws, p, 6, a) - YieldAtAge(ws, p, 6, a - 1));
        // At harvest the same growth is taken at the current age plus the project's years to
        // harvest.
        const int b = a + ws.HarvestYears;
        co2[1] += area * (YieldAtAge(ws, p, 6, b) - YieldAtAge(ws, p, 6, b - 1));
    }
    ws.CO2Totals = co2;
    return co2;
}

}  // namespace bkf
