// Timber valuation of a polygon, yield lookup and the project's carbon
// dioxide uptake.
#pragma once

#include <array>
#include <vector>

#include "bkf_workspace.h"

namespace bkf {

// The last age a yield curve holds: beyond it a curve stays flat.
constexpr int kLastCurveAge = 300;
// Whether an age lies beyond the curve's last age, so that its figures are
// the curve's last row's.
constexpr bool beyondCurve(int age) { return age > kLastCurveAge; }

// Volume per hectare of a curve column (0..6, 6 = stand total) at an age:
// 0 below age 0, row 300 above 300.
double YieldAtAge(const YieldCurveRec& curve, int column, int age);
double YieldAtAge(const Workspace& ws, int polygon, int column, int age);

// The volume of a curve column over the polygon's area at an age (m3): the
// area times the curve's volume per hectare. A cruised curve holds the
// cruise divided by the area in 32-bit floats; where its row still holds the
// cruise (at the cruise's own age, or wherever the curve has not grown from
// it) the volume is the cruise's own, so that 1,500 + 800 + 420.5 m3
// cruised is 2,720.5 m3 in every view and not 2,720.4999. A curve that does
// not hold its cruise (one read from a file) is taken as it stands.
double PolygonVolume(const PolygonRec& poly, const CruiseRec& cruise, const YieldCurveRec& curve, int column, int age);

// Values polygon (1..PolyCount) with harvest age harvestAge, or with its own
// (current age + HarvestYears) when harvestAge is -1. Rewrites the derived
// fields of PolyHarvCost(polygon) for timber polygons. A polygon number
// out of range gives an empty block. A figure beyond the range of money (or
// no finite number) marks the block Unvalued: its figures must not be
// shown or added up.
PolyValueRec CalcPolygonValues(Workspace& ws, int polygon, int harvestAge);

// Whether a money figure lies at an end of the range of money, where the
// money arithmetic saturates: it stands for no true figure.
bool atMoneyEnd(Money m);

// The current age of a polygon by its management type (0 for no timber).
int currentAge(const Workspace& ws, int polygon);

// A cruised curve rises by its increment up to this age and is flat beyond
// it: the age of its culmination, which the yield form marks and at which a
// cruised silviculture case is harvested.
constexpr int16_t kCruisedCulminationAge = 120;
// The age at culmination the views show for a polygon's curve: the cruised
// one's for cruised land (its record holds no age of its own), else the
// curve's.
int culminationAge(const PolygonRec& poly, const YieldCurveRec& curve);

// The largest number of years until harvest that keeps every polygon's
// harvest age within 16 bits: 32767 less the oldest current age. The
// harvest-year command accepts 0 up to this.
int maxHarvestYears(const Workspace& ws);
// The same with polygon `polygon` (PolyCount + 1 for a new one) at `age`:
// the bound a form that changes that polygon's age holds the project's
// years till harvest to.
int maxHarvestYears(const Workspace& ws, int polygon, int age);

// Carbon dioxide uptake per year now (element 0) and at harvest (1), over
// the included timber polygons but those marked in heldOut (by polygon
// number; the summary grid's polygons held out until mended); also stored
// in ws.CO2Totals.
std::array<double, 2> CalcCO2(Workspace& ws, const std::vector<bool>& heldOut = {});

}  // namespace bkf
