// Utilisation, volume and increment summaries of the output rows, and the
// searches for the maxima of mean annual increment and of site value.

#include <cmath>

#include "engine_context.h"
#include "engine_internal.h"
#include "standsim.h"
#include "units.h"

using namespace standsim;

namespace {

const float* RowOf(const Document_Output_Tables* rec, int row) {
    if (!rec || !rec->rows || row < 0 || row >= kMaxRows) return nullptr;
    return rec->rows[row];
}

bool ThinningInForce(const Document_Output_Tables* rec) {
    return rec->input.CTHt > 0.0f && !rec->ct_height_overflow && rec->ct_row >= 0 && rec->ct_row < kMaxRows;
}

// The quantity of a row that goes with mai_rows column k.
float IncrementVolume(const Document_Output_Tables* rec, int row, int k) {
    if (k < 2) return rec->rows[row][k + 2];
    if (k == 7) return rec->rows[row][kColMerchVol75];
    if (k == 8) return rec->merch_rows[row][MERCH_USER];
    return rec->merch_rows[row][k - 2];
}

}  // namespace

namespace standsim {

float LineVolume(int line, float limit) {
    if (line < 0 || line >= kMidLines) return 0.0f;
    return RowVolume(Context().mid[line], limit);
}

float LineStemCount(int line, float limit) {
    if (line < 0 || line >= kMidLines) return 0.0f;
    return RowStemCount(Context().mid[line], limit);
}

float LineBasalArea(int line, float limit) {
    if (line < 0 || line >= kMidLines) return 0.0f;
    return RowBasalArea(Context().mid[line], limit);
}

float ShownWhole(float m3) {
    // To the nearest whole unit, a half to the even one: as the tables
    // print a figure without decimals.
    if (Metric != 0) return std::nearbyint(m3);
    constexpr float k = units::kM3PerHaToFt3PerAcreF;
    return std::nearbyint(m3 * k) / k;
}

// What the thinning adds to the increments of a row from its height on: the
// removal row's volume of the level in the whole units shown (ShownWhole:
// whole m3, or whole ft3/a in imperial), the figure the harvest
// summary shows for the thinning at that level, never below 0 (the reduced
// builder's plain difference may be). The removal row itself adds nothing:
// its increment is what the thinning took over the stand's age, not twice
// that.
float ThinningAddBack(const Document_Output_Tables* rec, int row, int k) {
    if (!ThinningInForce(rec) || row == rec->ct_row || rec->row_height[row] < rec->input.CTHt) return 0.0f;
    const float back = ShownWhole(IncrementVolume(rec, rec->ct_row, k));
    return back > 0.0f ? back : 0.0f;
}

void FillRowSummaries(Document_Output_Tables* rec, int n, int m) {
    if (n > kMaxRows) n = kMaxRows;
    if (m > kMaxRows) m = kMaxRows;
    const bool replaceLast = rec->input.CTHt > 0.0f && Display_CT == 1 && !rec->ct_height_overflow;
    auto rowAt = [&](int idx, int count) {
        return (replaceLast && idx == count - 1 && rec->ct_row >= 0 && rec->ct_row < kMaxRows) ? rec->ct_row : idx;
    };
    static const float kLimits[6] = {12.5f, 17.5f, 22.5f, 27.5f, 32.5f, 37.5f};
    UtilClass classes[MERCH_COLUMNS];
    for (int c = 0; c < 6; ++c) classes[c] = UtilClassOf(kLimits[c]);
    classes[MERCH_USER] = UtilClassOf(rec->input.util);

    for (int idx = 0; idx < n; ++idx) {
        const int r = rowAt(idx, n);
        float* row = rec->rows[r];
        const float q = (row[kColTrees] != 0.0f && row[kColBasalArea] >= 0.0f)
                            ? units::kDbhSquaredPerBasalAreaF * row[kColBasalArea] / row[kColTrees]
                            : 0.0f;
        row[kColDbhg] = q > 0.0f ? std::sqrt(q) : 0.0f;
        float* merch = rec->merch_rows[r];
        if (rec->row_age[r] <= 0.0f) {
            for (int c = 0; c < MERCH_COLUMNS; ++c) merch[c] = 0.0f;
            continue;
        }
        for (int c = 0; c < 6; ++c) merch[c] = RowVolume(row, classes[c]);
        // The removal row's user level is the stand before less after as
        // shown, as its other levels are (a limit inside a class is not
        // the share of that class's removal).
        const bool removal = r == rec->ct_row && ThinningInForce(rec) && Context().removalUser;
        merch[MERCH_USER] = removal ? *Context().removalUser : RowVolume(row, classes[MERCH_USER]);
    }

    for (int idx = 0; idx < m; ++idx) {
        const int r = rowAt(idx, m);
        const float* row = rec->rows[r];
        const float* merch = rec->merch_rows[r];
        float* mai = rec->mai_rows[r];
        const float age = rec->row_age[r];
        if (age <= 0.0f) {
            for (int c = 0; c < MAI_COLUMNS; ++c) mai[c] = 0.0f;
        } else {
            mai[0] = std::fabs((RoundWhole(row[kColTotalVol]) + ThinningAddBack(rec, r, 0)) / age);
            mai[1] = std::fabs((RoundWhole(row[kColTotalVol75]) + ThinningAddBack(rec, r, 1)) / age);
            for (int k = 2; k <= 6; ++k) {
                mai[k] = std::fabs((merch[k - 2] + ThinningAddBack(rec, r, k)) / age);
            }
            mai[7] = std::fabs((RoundWhole(row[kColMerchVol75]) + ThinningAddBack(rec, r, 7)) / age);
            mai[8] = std::fabs((merch[MERCH_USER] + ThinningAddBack(rec, r, 8)) / age);
        }
        rec->lumber_recovery[r] = (row[kColLumberAll] != 0.0f && merch[0] != 0.0f) ? row[kColLumberAll] / merch[0]
                                                                                   : 0.0f;
    }
}

}  // namespace standsim

short DetermineFirstCol(float limit, float* fraction) { return FirstClass(limit, fraction); }

float Calc_StemCount(const Document_Output_Tables* rec, int row, float limit) {
    const float* r = RowOf(rec, row);
    return r ? RowStemCount(r, limit) : 0.0f;
}

float Calc_BA(const Document_Output_Tables* rec, int row, int cls) {
    const float* r = RowOf(rec, row);
    return r ? RowClassBasalArea(r, cls) : 0.0f;
}

float Calc_BasalArea(const Document_Output_Tables* rec, int row, float limit) {
    const float* r = RowOf(rec, row);
    return r ? RowBasalArea(r, limit) : 0.0f;
}

float Calc_UtilDBH(const Document_Output_Tables* rec, int row, float limit) {
    const float* r = RowOf(rec, row);
    return r ? RowUtilDbh(r, limit) : 0.0f;
}

float Calc_Volume(const Document_Output_Tables* rec, int row, float limit) {
    const float* r = RowOf(rec, row);
    return r ? RowVolume(r, limit) : 0.0f;
}

float CalcTreesInStand(const Document_Output_Tables* rec, float age) {
    if (!rec || !rec->rows || !rec->row_age) return -1.0f;
    const int n = rec->num_rows < kMaxRows ? rec->num_rows : kMaxRows;
    int i = 1;
    while (i < n && !(rec->row_age[i] > age)) ++i;
    if (i >= n) return -1.0f;
    const float a0 = rec->row_age[i - 1], a1 = rec->row_age[i];
    if (a1 == a0) return -1.0f;
    const float t0 = rec->rows[i - 1][kColTrees], t1 = rec->rows[i][kColTrees];
    return t1 - (a1 - age) * (t1 - t0) / (a1 - a0);
}

int FindMaxMai(int column, float* mai, float* age, float* volume, const Document_Output_Tables* rec, char flags) {
    int best = -1;
    float bestMai = 0.0f, bestAge = 0.0f, bestVolume = 0.0f;
    if (rec && rec->rows && rec->row_age && rec->merch_rows && column >= 0 && column < MAI_COLUMNS) {
        const bool thinning = ThinningInForce(rec);
        const int n = rec->ct_row < kMaxRows ? rec->ct_row : kMaxRows;
        for (int r = 0; r < n; ++r) {
            const float a = rec->row_age[r];
            if (a <= 0.0f) continue;
            if ((flags & 1) && thinning && rec->row_height[r] < rec->input.CTHt) continue;
            const float v = ThinningAddBack(rec, r, column) + IncrementVolume(rec, r, column);
            const float inc = v / a;
            if (best < 0 || inc > bestMai) {
                best = r;
                bestMai = inc;
                bestAge = a;
                bestVolume = v;
            }
        }
    }
    if (mai) *mai = bestMai;
    if (age) *age = bestAge;
    if (volume) *volume = bestVolume;
    return best;
}

short FindMaxSV(const Document_Output_Tables* rec, short series, float* sv, float* age, float* volume, float* mai) {
    if (!rec || !rec->economic_results || !rec->rows || !rec->row_age || series < 0 || series >= ECON_SV_SERIES)
        return -1;
    int count = rec->ct_row + (ThinningInForce(rec) ? 1 : 0);
    if (count > kMaxRows) count = kMaxRows;
    const float* values = rec->economic_results->site_value[series];
    int best = -1;
    for (int r = count - 1; r >= 1; --r) {
        if (rec->row_age[r] < 0.0f) continue;
        if (rec->input.CTHt != 0.0f && rec->row_height[r] <= rec->input.CTHt) continue;
        if (best < 0 || values[r] > values[best]) best = r;
    }
    if (best < 0) return -1;
    const float v = ThinningAddBack(rec, best, MAI_MERCH_125) + rec->merch_rows[best][0];
    const float a = rec->row_age[best];
    if (sv) *sv = values[best];
    if (age) *age = a;
    if (volume) *volume = v;
    if (mai) *mai = a != 0.0f ? v / a : 0.0f;
    return static_cast<short>(best);
}
