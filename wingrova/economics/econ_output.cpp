// Output figures of one row: tree-to-truck, haul and milling costs and the
// years of cost increase, as the silvicultural events view shows them.
#include "econ_internal.h"

using namespace wgecon;

namespace {

// A computed row: an ordinary row, or the commercial-thinning row when the
// stand has one.
bool IsComputedRow(const Document_Output_Tables& rec, int row) {
    const int n = EconRowCount(rec);
    if (row < 0) return false;
    if (row < n) return true;
    return row == n && EconHasCtRow(rec);
}

float CostOutput(const Document_Output_Tables* rec, int row, bool per_hectare, int volume_row,
                 float (EconomicResults::*series)[ECON_RESULT_ROWS]) {
    if (!rec || !rec->economic_results || !IsComputedRow(*rec, row)) return 0.0f;
    const float perHa = (rec->economic_results->*series)[row];
    if (per_hectare) return perHa;
    if (!IsComputedRow(*rec, volume_row)) return 0.0f;
    const float v = RowMerchVolume(*rec, volume_row);
    return v > 0.0f ? perHa / v : 0.0f;
}

}  // namespace

float Econ_CalcT2TCostsOutput(const Document_Output_Tables* rec, int row, bool per_hectare, int volume_row) {
    return CostOutput(rec, row, per_hectare, volume_row, &EconomicResults::t2t_cost);
}

float Econ_CalcHaulCostsOutput(const Document_Output_Tables* rec, int row, bool per_hectare, int volume_row) {
    return CostOutput(rec, row, per_hectare, volume_row, &EconomicResults::haul_cost);
}

float Econ_CalcMillCostsOutput(const Document_Output_Tables* rec, int row, bool per_hectare, int volume_row) {
    return CostOutput(rec, row, per_hectare, volume_row, &EconomicResults::milling_cost);
}

float Econ_CalcRevenueAge(const Document_Output_Tables* rec, int row) {
    if (!rec || !IsComputedRow(*rec, row)) return 0.0f;
    const BaseAgeInfo base = PeekBaseAge(*rec, rec->input.econ);
    float years = RowAge(*rec, row) - base.base_age;
    const float duration = rec->input.econ.inc_duration;
    if (years > duration) years = duration;
    return years;
}
