/*
 * Converts the stored table-row range to what the Table Specifications dialog shows and back.
 * ShowReportRange scales by the units factor and caps the result, CheckReportRange refuses bad
 * edits and divides by the same factor, and StoreReportRange writes what was checked. An unedited
 * range therefore round-trips: 10 m in an imperial height table shows as 32.8 ft and is stored as
 * 10 m again.
 */
#include "report_settings_model.h"
#include "units.h"

#include <algorithm>
#include <cmath>

namespace {}

ShownRange ShowReportRange(const InRcd& in, bool metric) {
    ShownRange s;
    s.byAge = in.report_type == 1;
    const double k = units::RowKeyFactor(s.byAge, metric);
    s.from = in.range_from * k;
    s.to = in.range_to * k;
    s.step = in.range_step * k;
    // The caps come after scaling, so they are in shown units: a step of 30 shows as 25, and an
    // end of 400 shows as 300.
    s.step = std::min(s.step, 25.0);
    s.to = std::min(s.to, 300.0);
    s.from = std::min(s.from, 300.0);
    return s;
}

double RoundedForSlider(double v) { return std::trunc(v + 0.5); }

StoredRange CheckReportRange(double from, double to, double step, bool byAge, bool metric) {
    StoredRange r;
    // The ends are compared at float precision, the width they are stored in, so ends that differ
    // only beyond a float's digits are not refused.
    if (static_cast<float>(from) > static_cast<float>(to)) {
        r.message = "Ranging 'From' must be less than Ranging 'To'.";
        return r;
    }
    if (step == 0.0 && from != to) {
        r.message = "The steps in the table must be larger than 0, unless 'From' and 'To' are the same number.";
        return r;
    }
    const double k = units::RowKeyFactor(byAge, metric);
    r.ok = true;
    r.reportType = byAge ? 1 : 0;
    r.from = static_cast<float>(from / k);
    r.to = static_cast<float>(to / k);
    r.step = static_cast<float>(step / k);
    return r;
}

void StoreReportRange(InRcd& in, const StoredRange& r) {
    in.report_type = r.reportType;
    in.range_from = r.from;
    in.range_to = r.to;
    in.range_step = r.step;
}
