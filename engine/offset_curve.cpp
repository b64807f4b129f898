// Response offset curves: per species a list of points (table height x,
// offset d) meaning that where the database table reaches x the treated
// stand stands at x + d. The builders seed a curve from each species'
// interpolated table; the genetic gain and the fertiliser responses shape
// it; the conversions map heights through it once offsets_applied is 1.

#include "engine_context.h"
#include "engine_internal.h"

namespace standsim {

void SeedOffsetCurve(Document_Output_Tables* rec, int s, float upper) {
    if (!ValidSpecies(rec, s)) return;
    const EngineContext& cx = Context();
    FertOffsetCurve& curve = rec->fert_offset_curve[s];
    int n = 0;
    for (int j = 0; j < kMidLines && n < FERT_OFFSET_POINTS; ++j) {
        const float h = cx.mid[j][kColKey];
        if (j > 0 && h == 0.0f) break;  // end of the table
        curve.height[n] = h;
        curve.offset[n] = 0.0f;
        ++n;
        if (h >= upper) break;
    }
    rec->fert_offset_count[s] = static_cast<int16_t>(n);
    rec->offsets_applied = 0;
}

int InsertOffsetPoint(Document_Output_Tables* rec, int s, float h) {
    if (!ValidSpecies(rec, s)) return -1;
    FertOffsetCurve& curve = rec->fert_offset_curve[s];
    int n = rec->fert_offset_count[s];
    if (n < 0) n = 0;
    if (n > FERT_OFFSET_POINTS) n = FERT_OFFSET_POINTS;
    int j = 0;
    while (j < n && curve.height[j] < h) ++j;
    if (j == n || curve.height[j] == h) return -1;
    if (n >= FERT_OFFSET_POINTS) return -1;  // the record holds no more points
    for (int k = n; k > j; --k) {
        curve.height[k] = curve.height[k - 1];
        curve.offset[k] = curve.offset[k - 1];
    }
    float d = 0.0f;
    if (j == 0) {
        // Below the first point there is no lower neighbour: take the first
        // point's offset.
        d = curve.offset[1];
    } else {
        const float x0 = curve.height[j - 1], x1 = curve.height[j + 1];
        const float d0 = curve.offset[j - 1], d1 = curve.offset[j + 1];
        if (d0 == 0.0f && d1 == 0.0f) {
            d = 0.0f;
        } else if (x1 == x0) {
            d = d0;
        } else {
            d = d0 + (d1 - d0) * (h - x0) / (x1 - x0);
        }
    }
    curve.height[j] = h;
    curve.offset[j] = d;
    rec->fert_offset_count[s] = static_cast<int16_t>(n + 1);
    return j;
}

namespace {

int CurveCount(const Document_Output_Tables* rec, int s) {
    int n = rec->fert_offset_count[s];
    if (n < 0) n = 0;
    if (n > FERT_OFFSET_POINTS) n = FERT_OFFSET_POINTS;
    return n;
}

}  // namespace

float TableToTreated(const Document_Output_Tables* rec, int s, float h) {
    if (!ValidSpecies(rec, s) || rec->offsets_applied != 1) return h;
    const FertOffsetCurve& c = rec->fert_offset_curve[s];
    const int n = CurveCount(rec, s);
    if (n == 0) return h;
    if (n == 1) return h + c.offset[0];
    int j = 0;
    while (j < n && c.height[j] < h) ++j;
    int lo, hi;
    if (j == 0) {
        lo = 0;
        hi = 1;
    } else if (j == n) {
        lo = n - 2;
        hi = n - 1;
    } else {
        lo = j - 1;
        hi = j;
    }
    const float x0 = c.height[lo], x1 = c.height[hi];
    const float d0 = c.offset[lo], d1 = c.offset[hi];
    const float d = (x1 == x0) ? d0 : d0 + (d1 - d0) * (h - x0) / (x1 - x0);
    return h + d;
}

float TreatedToTable(const Document_Output_Tables* rec, int s, float h) {
    if (!ValidSpecies(rec, s) || rec->offsets_applied != 1) return h;
    const FertOffsetCurve& c = rec->fert_offset_curve[s];
    const int n = CurveCount(rec, s);
    if (n == 0) return h;
    if (n == 1) return h - c.offset[0];
    auto y = [&c](int k) { return c.height[k] + c.offset[k]; };
    int lo, hi;
    if (h <= y(0)) {
        lo = 0;
        hi = 1;
    } else {
        int j = 1;
        while (j < n && y(j) < h) ++j;
        if (j == n) {
            lo = n - 2;
            hi = n - 1;
        } else {
            lo = j - 1;
            hi = j;
        }
    }
    const float y0 = y(lo), y1 = y(hi);
    const float d0 = c.offset[lo], d1 = c.offset[hi];
    const float d = (y1 == y0) ? d0 : d0 + (d1 - d0) / (y1 - y0) * (h - y0);
    return h - d;
}

}  // namespace standsim
