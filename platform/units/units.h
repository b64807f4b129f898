// The unit factors of the suite. Stored values are metric (m, cm, ha, m2,
// m3, per hectare); the tables, the windows and the planner show them in
// feet, inches, acres, square and cubic feet with these factors and no
// others. Each factor is named once, with its unit and where its value
// comes from. The values are the ones the yield tables have always used
// (rounded, not the exact conversions): every figure of the tables, and
// their reference checksums, depend on each bit, so none may be "improved".
// A factor multiplied into float arithmetic is given as a float literal
// (F), because float(3.28) of a double is not always the float literal's
// value and because a double factor would widen the arithmetic.
//
// The choice between metric and imperial is made by the small functions at
// the end: some return 1 for a metric session and the factor otherwise, in
// double and, where float arithmetic uses it, float form; others take the
// value and return it unchanged, or times or over the factors named by the
// caller (TimesInImperial). Either way the caller keeps its own arithmetic
// (type and order of operations), so its figures keep every bit.
//
// Free of Qt; constants and small inline functions only.
#pragma once

#include <algorithm>
#include <cmath>

namespace units {

// Length: metres to feet, 3.28 ft/m (3.2808 rounded to three figures, as
// the yield tables print it).
inline constexpr double kMToFt = 3.28;
inline constexpr float kMToFtF = 3.28f;

// Length: centimetres to inches, 0.3937 in/cm (1 / 2.54 to four digits).
inline constexpr double kCmToIn = 0.3937;
inline constexpr float kCmToInF = 0.3937f;

// Length: inches to millimetres, 25.4 mm/in exactly (a printed page's
// margins against the printer's dots per inch).
inline constexpr double kInToMm = 25.4;

// Distance: kilometres to miles, 0.6 mile/km: the haul and support-centre
// distances of the economics tables and dialogs (the mile holds 1.609344
// km, 0.621371 mile/km, which the tables round to 0.6).
inline constexpr double kKmToMile = 0.6;
inline constexpr float kKmToMileF = 0.6f;

// Area: hectares to acres, 2.471 acres/ha (2.4711 to four figures). A
// value per hectare is divided by it for the value per acre.
inline constexpr double kHaToAcres = 2.471;
inline constexpr float kHaToAcresF = 2.471f;

// Per hectare to per acre: 1 / 2.471, the same factor as a multiplier.
inline constexpr double kPerHaToPerAcre = 1.0 / 2.471;
inline constexpr float kPerHaToPerAcreF = 0.40469447f;
static_assert(kPerHaToPerAcre == 0.4046944556859571);
static_assert(kPerHaToPerAcreF == static_cast<float>(1.0 / 2.471));
// wingrova's column tables multiply by 1 / 2.471 rounded to seven digits,
// one float step above kPerHaToPerAcreF; their figures are kept as they are.
inline constexpr float kPerHaToPerAcreSevenDigitsF = 0.4046945f;

// Area: acres to hectares, 0.404686 ha/acre (the acre, 0.40468564 ha, to
// six digits): the planner's polygon areas entered in acres.
inline constexpr double kAcresToHa = 0.404686;

// Area: square metres to square feet, 10.764 ft2/m2 (10.7639 to five
// figures).
inline constexpr double kM2ToFt2 = 10.764;
inline constexpr float kM2ToFt2F = 10.764f;

// Volume: cubic metres to cubic feet, 35.32 ft3/m3: the yield tables'
// factor (the cubic metre holds 35.3147 ft3).
inline constexpr double kM3ToFt3 = 35.32;
inline constexpr float kM3ToFt3F = 35.32f;

// Per cubic metre to per cubic foot: 1 / 35.32 to seven digits (one float
// step below float(1 / 35.32)).
inline constexpr float kPerM3ToPerFt3F = 0.02831257f;

// Basal area: m2/ha to ft2/acre, 10.764 / 2.471.
inline constexpr float kM2PerHaToFt2PerAcreF = 4.356131f;
static_assert(kM2PerHaToFt2PerAcreF == static_cast<float>(10.764 / 2.471));

// Volume per area: m3/ha to ft3/acre, 35.32 / 2.471.
inline constexpr float kM3PerHaToFt3PerAcreF = 14.293808f;
static_assert(kM3PerHaToFt3PerAcreF == static_cast<float>(35.32 / 2.471));
static_assert(kM3PerHaToFt3PerAcreF == kM3ToFt3F / kHaToAcresF);

// Basal area per tree (m2) to the square of the trees' quadratic mean
// diameter (cm2): a tree of d cm holds pi/4 (d/100)^2 m2, so d^2 is the
// basal area times 40000 / pi, 12732.4 to six figures as every table of
// the suite (the engine's, the species database's, the formatter's and
// the dead-wood figures) has always used. Not a metric-imperial factor.
inline constexpr double kDbhSquaredPerBasalArea = 12732.4;
inline constexpr float kDbhSquaredPerBasalAreaF = 12732.4f;

// The factor of a session: 1 when `metric`, else the imperial factor.
// Lengths and heights: metres to feet.
constexpr double LengthFactor(bool metric) { return metric ? 1.0 : kMToFt; }
// Diameters: centimetres to inches.
constexpr float DiameterFactorF(bool metric) { return metric ? 1.0f : kCmToInF; }
// Areas: hectares to acres (a value per hectare is divided by it).
constexpr double AreaFactor(bool metric) { return metric ? 1.0 : kHaToAcres; }
constexpr float AreaFactorF(bool metric) { return metric ? 1.0f : kHaToAcresF; }
// Per hectare to per acre as a multiplier: 1.0f / kHaToAcresF, the float
// quotient (not kPerHaToPerAcreF, which is one float step away).
constexpr float PerAreaFactorF(bool metric) { return metric ? 1.0f : 1.0f / kHaToAcresF; }
// Volumes: cubic metres to cubic feet (a value per m3 is divided by it).
constexpr double VolumeFactor(bool metric) { return metric ? 1.0 : kM3ToFt3; }
constexpr float VolumeFactorF(bool metric) { return metric ? 1.0f : kM3ToFt3F; }
// Volumes per area: m3/ha to ft3/acre, the float quotient kM3ToFt3F /
// kHaToAcresF.
constexpr float VolumePerAreaFactorF(bool metric) { return metric ? 1.0f : kM3ToFt3F / kHaToAcresF; }
// Distances: kilometres to miles.
constexpr double DistanceFactor(bool metric) { return metric ? 1.0 : kKmToMile; }
constexpr float DistanceFactorF(bool metric) { return metric ? 1.0f : kKmToMileF; }
static_assert(PerAreaFactorF(false) == 1.0f / 2.471f);

// Lengths and heights in float arithmetic: metres to feet.
constexpr float LengthFactorF(bool metric) { return metric ? 1.0f : kMToFtF; }
// The key of a table's rows: an age (no unit) when the table is by age,
// else a top height (metres to feet).
constexpr double RowKeyFactor(bool byAge, bool metric) { return byAge ? 1.0 : LengthFactor(metric); }
constexpr float RowKeyFactorF(bool byAge, bool metric) { return byAge ? 1.0f : LengthFactorF(metric); }

// A value of a session: unchanged when `metric`, else converted with the
// named factor(s) given. The arithmetic is the caller's own, as if written
// out: v * k (or v / k, v * k / d) in the type C++ gives that expression, so
// a float value times a float factor stays float and a double factor makes
// it double; the metric value is returned in that same type.
template <typename V, typename K> constexpr auto TimesInImperial(V v, K k, bool metric) -> decltype(v * k) {
    return metric ? v : v * k;
}
template <typename V, typename K> constexpr auto OverInImperial(V v, K k, bool metric) -> decltype(v / k) {
    return metric ? v : v / k;
}
template <typename V, typename K, typename D> constexpr auto TimesOverInImperial(V v, K k, D d, bool metric)
    -> decltype(v * k / d) {
    return metric ? v : v * k / d;
}

// Limits and defaults, given in metric units, as a session shows them.
// A length in centimetres: in inches for an imperial session.
constexpr double CmShown(double cm, bool metric) { return metric ? cm : cm * kCmToIn; }
// A utilisation limit as the tables' labels name it, printed to one
// decimal: in inches every imperial label of the 7.5 cm limit reads 2.9
// (7.5 x 0.3937 = 2.953 would print 3.0); the other limits (12.5 cm: 4.9,
// 17.5: 6.9, ...) print their inches.
constexpr double UtilisationLimitLabelShown(double cm, bool metric) {
    if (!metric && cm == 7.5) return 2.9;
    return CmShown(cm, metric);
}
// A volume per hectare: in cubic feet per acre for an imperial session.
constexpr double VolumePerAreaShown(double m3PerHa, bool metric) {
    return metric ? m3PerHa : m3PerHa * kM3ToFt3 / kHaToAcres;
}
// An upper limit per cubic metre; per cubic foot, cut to a whole number
// ($1000/m3: $28/ft3).
constexpr double WholeLimitPerVolume(double perM3, bool metric) {
    return metric ? perM3 : static_cast<double>(static_cast<long long>(perM3 / kM3ToFt3));
}
// The dead-wood windows' examples: the diameter of a snag, 25 cm, and the
// old volume of coarse woody debris, 50 m3/ha.
inline constexpr double kSnagExampleDbhCm = 25.0;
inline constexpr double kDebrisExampleVolumeM3PerHa = 50.0;
// The ends of a box of whole numbers per area unit for a range stored per
// hectare, rounded inward so that every whole number the box offers lies
// within the stored range (400 trees/ha is 161.88 trees/a: the lowest
// offered is 162).
inline double PerAreaWholeMinimum(double perHa, bool metric) { return std::ceil(perHa / AreaFactor(metric)); }
inline double PerAreaWholeMaximum(double perHa, bool metric) { return std::floor(perHa / AreaFactor(metric)); }
// A distance limit in km as the whole number of display units within it
// (500 km: 500 km, or 300 mi), so that an end typed in miles is a distance
// the metric box accepts too.
inline double WholeDistanceShown(double km, bool metric) {
    const double x = km * DistanceFactor(metric);
    return std::floor(x + 1e-9 * std::max(1.0, x));
}

}  // namespace units
