/*
 * Blends two database tables, fits a natural cubic spline, and works out one row's stem count,
 * basal area, quadratic DBH and volume above a DBH limit. FirstClass finds the class where the
 * limit falls and the share of that class that still counts. UtilClassOf stores that result so
 * many rows can reuse it. The Row functions sum the stand or stock table columns from that class
 * up, taking only that share of the first class. The functions keep no state and write only
 * through their pointer arguments.
 */
#include "table_math.h"
#include "units.h"

#include <cmath>

namespace standsim {

void BlendTables(float x0, float x1, float x, const float (*a)[kColumns], const float (*b)[kColumns],
                 float (*d)[kColumns]) {
    // For example, x0 = 10, x1 = 20 and x = 15 give t = 0.5. Equal x0 and x1 give t = 0, so D gets
    // A's line.
    const float t = (x1 == x0) ? 0.0f : (x - x0) / (x1 - x0);
    float maxA = a[0][kColKey];
    float maxB = b[0][kColKey];
    for (int i = 1; i < kDbLines; ++i) {
        if (a[i][kColKey] > maxA) maxA = a[i][kColKey];
        if (b[i][kColKey] > maxB) maxB = b[i][kColKey];
    }
    // The cap is the lower of the two tables' highest keys. Lines above the shorter table's top
    // are zeroed instead of blended with a missing line.
    const float cap = maxA < maxB ? maxA : maxB;
    for (int i = 0; i < kDbLines; ++i) {
        // Decide on the line before writing it: D may be A or B.
        const bool keep = a[i][kColKey] <= cap && b[i][kColKey] <= cap;
        const float* la = a[i];
        const float* lb = b[i];
        float* ld = d[i];
        if (!keep) {
            for (int c = 0; c < kColumns; ++c) ld[c] = 0.0f;
            continue;
        }
        // Element by element: D's line is A's or B's line or apart from both.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep
#endif
        // Each element is read before it is written, so the blend stays correct when D is the same
        // table as A or B.
        for (int c = 0; c < kColumns; ++c) ld[c] = la[c] + (lb[c] - la[c]) * t;
    }
}

void NaturalSpline(const double* x, const double* y, int n, double* b, double* c, double* d) {
    // Small fixed work arrays: the row builder fits four points.
    constexpr int kMax = 8;
    // A call with n outside 1..7 returns without writing b, c or d, which keep whatever they held.
    if (n < 1 || n >= kMax) return;
    double h[kMax], alpha[kMax], l[kMax], mu[kMax], z[kMax];
    for (int i = 0; i < n; ++i) h[i] = x[i + 1] - x[i];
    for (int i = 1; i < n; ++i) {
        // This equals 3((y[i+1]-y[i])/h[i] - (y[i]-y[i-1])/h[i-1]) written over one common
        // divisor.
        alpha[i] = 3.0 * (y[i + 1] * h[i - 1] - (x[i + 1] - x[i - 1]) * y[i] + y[i - 1] * h[i]) / (h[i - 1] * h[i]);
    }
    // l[0] = 1 and z[0] = 0 force c[0] = 0, and c[n] = 0 below. These zero second derivatives at
    // both ends make the spline natural.
    l[0] = 1.0;
    mu[0] = 0.0;
    z[0] = 0.0;
    for (int i = 1; i < n; ++i) {
        l[i] = 2.0 * (x[i + 1] - x[i - 1]) - h[i - 1] * mu[i - 1];
        mu[i] = h[i] / l[i];
        z[i] = (alpha[i] - h[i - 1] * z[i - 1]) / l[i];
    }
    c[n] = 0.0;
    // Back substitution runs from the right end, so each c[j] needs c[j+1] already solved.
    for (int j = n - 1; j >= 0; --j) {
        c[j] = z[j] - mu[j] * c[j + 1];
        b[j] = (y[j + 1] - y[j]) / h[j] - h[j] * (c[j + 1] + 2.0 * c[j]) / 3.0;
        d[j] = (c[j + 1] - c[j]) / (3.0 * h[j]);
    }
}

// Class edges are 2.5, 7.5, 12.5 and so on. A limit of 10 gives class 2 (edge 12.5) with share
// (12.5-10)/5 = 0.5. A limit of 12.5 gives class 2 with share 0. A limit of 1 gives class 0 with
// share 1.5/2.5 = 0.6. A limit above 92.5 returns kDbhClasses.
short FirstClass(float limit, float* fraction) {
    short i = 0;
    while (i < kDbhClasses && 2.5f + 5.0f * i < limit) ++i;
    const float edge = 2.5f + 5.0f * i;
    const float width = i == 0 ? 2.5f : 5.0f;
    const float f = (limit == edge) ? 0.0f : (edge - limit) / width;
    if (fraction) *fraction = f;
    return i;
}

float RowStemCount(const float* row, float limit) {
    float f = 0.0f;
    const int first = FirstClass(limit, &f);
    // A limit above the last class edge leaves no class to count.
    if (first >= kDbhClasses) return 0.0f;
    float sum = f * row[kColStandTable + first];
    for (int i = first + 1; i < kDbhClasses; ++i) sum += row[kColStandTable + i];
    return sum;
}

float RowClassBasalArea(const float* row, int cls) {
    if (cls < 0 || cls >= kDbhClasses) return 0.0f;
    const float r = 2.5f * static_cast<float>(cls);
    // The area is pi times r squared, with r = 2.5·cls, scaled by 0.0001. Class 0 therefore adds
    // nothing.
    return row[kColStandTable + cls] * 3.1415925f * r * r * 0.0001f;
}

float RowBasalArea(const float* row, float limit) {
    float f = 0.0f;
    const int first = FirstClass(limit, &f);
    if (first >= kDbhClasses) return 0.0f;
    float sum = f * RowClassBasalArea(row, first);
    for (int i = first + 1; i < kDbhClasses; ++i) sum += RowClassBasalArea(row, i);
    return sum;
}

float RowUtilDbh(const float* row, float limit) {
    const float trees = RowStemCount(row, limit);
    if (trees == 0.0f) return 0.0f;
    const float ba = RowBasalArea(row, limit);
    // A zero basal area gives q = 0, so the result is 0 rather than the square root of 0.
    const float q = units::kDbhSquaredPerBasalAreaF * ba / trees;
    return q > 0.0f ? std::sqrt(q) : 0.0f;
}

UtilClass UtilClassOf(float limit) {
    UtilClass u{limit, 0, 0.0f};
    u.first = FirstClass(limit, &u.fraction);
    return u;
}

float RowVolume(const float* row, const UtilClass& u) {
    const float limit = u.limit;
    // At or below 7.5 the stock table is not used. The result is linear between the 7.5+ and 0.0+
    // totals. A limit of 0 gives the total volume, and a limit of 3.75 gives the midpoint of the
    // two totals.
    if (limit <= 7.5f) {
        return row[kColTotalVol75] + (row[kColTotalVol] - row[kColTotalVol75]) * (7.5f - limit) / 7.5f;
    }
    const int first = u.first;
    if (first >= kDbhClasses) return 0.0f;
    // Only the first class's share of its stock volume counts. Every higher class counts in full.
    float sum = u.fraction * row[kColStockTable + first];
    for (int i = first + 1; i < kDbhClasses; ++i) sum += row[kColStockTable + i];
    return sum;
}

float RowVolume(const float* row, float limit) { return RowVolume(row, UtilClassOf(limit)); }

}  // namespace standsim
