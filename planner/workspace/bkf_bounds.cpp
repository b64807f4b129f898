#include "bkf_bounds.h"

#include "bkf_format.h"
#include "bkf_helpers.h"

namespace bkf {

std::optional<double> boundedNumber(std::string_view text, const FieldBound& bound) {
    const auto v = typedNumber(text, bound.rules);
    if (!v || !(*v >= bound.low && *v <= bound.high)) return std::nullopt;
    return v;
}

std::optional<Money> boundedMoney(std::string_view text, const FieldBound& bound) {
    if (!boundedNumber(text, bound)) return std::nullopt;
    return typedMoney(text, bound.rules);
}

std::string boundMessage(const FieldBound& bound) {
    const std::string unit = *bound.unit ? std::string(" ") + bound.unit : std::string();
    return std::string(bound.what) + " must lie between " + formatNumber(bound.low, "#,##0") + " and " +
           formatNumber(bound.high, "#,##0") + unit;
}

std::string boundProblem(std::string_view text, const FieldBound& bound) {
    std::string reason;
    const auto v = typedNumber(text, bound.rules, &reason);
    if (v && *v >= bound.low && *v <= bound.high) return {};
    if (v) return boundMessage(bound);
    if (text.find(',') != std::string_view::npos) return reason + " " + boundMessage(bound);
    return "Type a number: " + boundMessage(bound);
}

}  // namespace bkf
