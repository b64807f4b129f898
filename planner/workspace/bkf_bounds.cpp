#include "bkf_bounds.h"

#include <cmath>

#include "bkf_format.h"
#include "bkf_helpers.h"

namespace bkf {

std::optional<double> boundedNumber(std::string_view text, const FieldBound& bound) {
    double v = 0.0;
    if (!parseNumber(text, v)) return std::nullopt;
    if (!(v >= bound.low && v <= bound.high)) return std::nullopt;
    return v;
}

std::string boundMessage(const FieldBound& bound) {
    const std::string unit = *bound.unit ? std::string(" ") + bound.unit : std::string();
    return std::string(bound.what) + " must lie between " + formatNumber(bound.low, "#,##0") + " and " +
           formatNumber(bound.high, "#,##0") + unit;
}

std::string boundProblem(std::string_view text, const FieldBound& bound) {
    if (boundedNumber(text, bound)) return {};
    double v = 0.0;
    const bool number = parseNumber(text, v) && std::isfinite(v);
    return (number ? std::string() : std::string("Type a number: ")) + boundMessage(bound);
}

}  // namespace bkf
