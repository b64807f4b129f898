/*
 * Checks typed figures against a field's bound in three ways: the typed-number reader gives the
 * value, withinBound checks the range, and writtenDecimals counts the decimals as written. A text
 * with too many decimals is refused rather than rounded. boundedNumber and boundedMoney accept a
 * text only when all three checks pass. entryProblem and boundProblem build the matching refusal
 * from the same checks, entryProblem without the range. heldFigure rounds figures the program
 * works out to what a field stores.
 */
#include "bkf_bounds.h"

#include <algorithm>
#include <cmath>

#include "aktext.h"
#include "bkf_format.h"
#include "bkf_helpers.h"

namespace bkf {

std::optional<int> writtenDecimals(std::string_view text, EntryRules rules) {
    const appkit::TypedNumber n = appkit::ReadTypedNumber(text, appkit::TypedNumberRules{rules == EntryRules::Amounts});
    if (!n.Ok()) return std::nullopt;
    const std::size_t last = n.FractionDigits().find_last_not_of('0');
    const long digits = last == std::string::npos ? 0 : static_cast<long>(last + 1);
    // Trailing zeros count for nothing and the exponent shifts the count: "1.250e-1" has
    // significant fraction "25", 2 digits, minus exponent -1 gives 3 (0.125); the clamp stops a
    // large positive exponent from going below 0.
    return static_cast<int>(std::clamp<long>(digits - n.Exponent(), 0, 1000));
}

namespace {

// Whether the number is written with no more decimals than the field holds.
bool decimalsHeld(std::string_view text, const FieldBound& bound) {
    if (bound.decimals == kAnyDecimals) return true;
    const auto d = writtenDecimals(text, bound.rules);
    return d && *d <= bound.decimals;
}

// The reason names the figure as typed: "Type at most 2 decimals (0.004
// has 3): ...", "Type a whole number (40.4 has 1 decimal): ...".
std::string decimalsProblem(std::string_view text, const FieldBound& bound) {
    const auto d = writtenDecimals(text, bound.rules);
    const std::string figure = " (" + TrimFixStr(text) + " has ";
    if (bound.decimals == kWhole)
        return "Type a whole number" +
               (d ? figure + std::to_string(*d) + (*d == 1 ? " decimal)" : " decimals)") : std::string()) + ": ";
    const std::string most = bound.decimals == 1 ? std::string("one decimal")
                                                 : std::to_string(bound.decimals) + " decimals";
    return "Type at most " + most + (d ? figure + std::to_string(*d) + ")" : std::string()) + ": ";
}

}  // namespace

std::optional<double> boundedNumber(std::string_view text, const FieldBound& bound) {
    const auto v = typedNumber(text, bound.rules);
    if (!v || !withinBound(*v, bound) || !decimalsHeld(text, bound)) return std::nullopt;
    return v;
}

std::optional<Money> boundedMoney(std::string_view text, const FieldBound& bound) {
    // The double only decides acceptance; the money returned is read again from the text by
    // typedMoney.
    if (!boundedNumber(text, bound)) return std::nullopt;
    return typedMoney(text, bound.rules);
}

double heldFigure(double v, const FieldBound& bound) {
    if (!std::isfinite(v)) return v;
    // std::round takes halves away from zero: 2.5 gives 3, -2.5 gives -3.
    if (bound.decimals == kWhole) return std::round(v);
    // A round trip through Money gives the figure as a money field would store it.
    if (bound.decimals == kMoneyDecimals) return Money::fromDouble(v).asDouble();
    return v;
}

std::string boundMessage(const FieldBound& bound) {
    const std::string unit = *bound.unit ? std::string(" ") + bound.unit : std::string();
    // The ends are shown as whole numbers with thousands commas: 100000000 prints as 100,000,000.
    const std::string low = formatNumber(bound.low, "#,##0"), high = formatNumber(bound.high, "#,##0");
    switch (bound.ends) {
        case BoundEnds::High:
            return std::string(bound.what) + " must be greater than " + low + " and at most " + high + unit;
        case BoundEnds::Neither:
            return std::string(bound.what) + " must be greater than " + low + " and less than " + high + unit;
        default: return std::string(bound.what) + " must lie between " + low + " and " + high + unit;
    }
}

std::string entryProblem(std::string_view text, const FieldBound& bound) {
    // Blank is no problem here; boundProblem reports blank itself.
    if (TrimFixStr(text).empty()) return {};
    std::string reason;
    const auto v = typedNumber(text, bound.rules, &reason);
    // Only readability and decimals are judged here; the range is left to boundProblem.
    if (v && decimalsHeld(text, bound)) return {};
    if (v) return decimalsProblem(text, bound) + boundMessage(bound);
    // The reader refused the text; with a comma, its reason (how to write the number) leads the
    // message, otherwise a plain "Type a number: " does.
    if (text.find(',') != std::string_view::npos) {
        // A comma in a whole number is no decimal mark to be written as a
        // point: the whole-number reader says how to write it ("with no
        // commas, like 12").
        if (bound.decimals == kWhole)
            reason = appkit::ReadTypedWholeNumber(text, 0, 0,
                                                  appkit::TypedNumberRules{bound.rules == EntryRules::Amounts})
                         .Reason();
        return reason + " " + boundMessage(bound);
    }
    return "Type a number: " + boundMessage(bound);
}

std::string boundProblem(std::string_view text, const FieldBound& bound) {
    if (TrimFixStr(text).empty()) return "Type a number: " + boundMessage(bound);
    if (std::string why = entryProblem(text, bound); !why.empty()) return why;
    // entryProblem has already shown that the text reads as a number with allowed decimals, so
    // only the range is left to test.
    const auto v = typedNumber(text, bound.rules);
    if (v && withinBound(*v, bound)) return {};
    return boundMessage(bound);
}

}  // namespace bkf
