// Numeric core of the stand model: the table blend, the natural cubic
// spline and the utilisation arithmetic of one output row or table line.
// Pure functions over plain arrays; the engine's run code and its tests use
// them directly.
#pragma once

#include <cmath>

#include <cstdint>

namespace standsim {

inline constexpr int kColumns = 100;     // columns of a row or table line
inline constexpr int kDbLines = 40;      // lines of one database table
inline constexpr int kMidLines = 200;    // lines of MidTable
inline constexpr int kMaxRows = 300;     // output rows
inline constexpr int kSnagClasses = 7;   // DBH classes of the snag/debris tables
inline constexpr int kMaxCohorts = 200;  // debris cohorts per row or line

// Row columns used by name.
inline constexpr int kColKey = 0;
inline constexpr int kColTotalVol = 2;    // total volume 0.0+
inline constexpr int kColTotalVol75 = 3;  // total volume 7.5+
inline constexpr int kColMerchVol75 = 4;  // merchantable volume 7.5+
inline constexpr int kColBasalArea = 5;
inline constexpr int kColDbhg = 6;
inline constexpr int kColTrees = 7;
inline constexpr int kColPrimeVol = 9;
inline constexpr int kColPrimeDbh = 10;
inline constexpr int kColPrimeCrown = 11;
inline constexpr int kColLumberFirst = 12;  // 12..16 lumber by size
inline constexpr int kColLumberAll = 17;
inline constexpr int kColDeadTrees = 22;      // cumulative dead trees
inline constexpr int kColDeadTreesDbhg = 23;  // dead trees times their DBHg
inline constexpr int kColDeadBasalArea = 25;  // their basal area
inline constexpr int kColStandTable = 41;     // 41..59 trees per DBH class
inline constexpr int kColStockTotal = 60;     // merchantable volume of the stock table
inline constexpr int kColStockTable = 61;     // 61..79 merchantable volume per DBH class
inline constexpr int kColLogsFirst = 80;      // 80..87 logs by grade
inline constexpr int kDbhClasses = 19;

using DbTable = float[kDbLines][kColumns];

// Blends tables A and B into D line by line with t = (x - x0) / (x1 - x0)
// (t = 0 when x1 == x0). Only the lines whose height (column 0) both tables
// reach are blended, every other line of D becomes 0. D may be A or B.
// Tables are given by their first line (40 lines each).
void BlendTables(float x0, float x1, float x, const float (*a)[kColumns], const float (*b)[kColumns],
                 float (*d)[kColumns]);

// Natural (free-end) cubic spline through x[0..n], y[0..n]: coefficients
// b, c, d of the n segments (c has n + 1 entries). Needs strictly
// increasing x.
void NaturalSpline(const double* x, const double* y, int n, double* b, double* c, double* d);

// Utilisation class of a DBH limit: the first class whose upper edge
// (2.5 + 5 i) reaches the limit, and the share of that class above it.
short FirstClass(float limit, float* fraction);

// A DBH limit with its first class and that class's share (FirstClass),
// worked out once for rows that share the limit.
struct UtilClass {
    float limit;
    short first;
    float fraction;
};
UtilClass UtilClassOf(float limit);

// Quantities of one row (100 columns) above a DBH limit.
float RowStemCount(const float* row, float limit);
float RowClassBasalArea(const float* row, int cls);
float RowBasalArea(const float* row, float limit);
float RowUtilDbh(const float* row, float limit);
float RowVolume(const float* row, float limit);
float RowVolume(const float* row, const UtilClass& u);

// Rounding of table values to whole numbers: to the nearest, halves away
// from zero.
inline float RoundWhole(float v) {
    // std::round (halves away from 0, the sign of a 0 kept), inline: the
    // whole part by conversion where it is exact.
    if (!(std::fabs(v) < 8388608.0f)) return std::round(v);
    const float t = std::copysign(static_cast<float>(static_cast<int>(v)), v);
    const float d = v - t;
    return d >= 0.5f ? t + 1.0f : (d <= -0.5f ? t - 1.0f : t);
}

}  // namespace standsim
