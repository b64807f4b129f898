#include "slider_core.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "aktext.h"

namespace {

constexpr double kSpan = 32767.0;

int toInt(double v) {
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// The shared tail of every rule: reduce the span (when asked), shift a
// negative minimum to 0, and store. Positions are worked in doubles that
// hold whole numbers.
void finish(SliderRange& r, double smin, double smax, double spos, double sstep, bool reduce, bool shiftNegative) {
    if (reduce) {
        // An end that overflowed (a range as wide as a double holds, at the
        // box's decimals) is taken as the largest value, so that each pass
        // shrinks the span and the reduction ends.
        smin = std::max(smin, -DBL_MAX);
        smax = std::min(smax, DBL_MAX);
        while (smax - smin > kSpan) {
            smin = std::floor(smin / 10.0);
            smax = std::ceil(smax / 10.0);
            spos = std::trunc(spos / 10.0);
            sstep = std::trunc(sstep / 10.0);
            r.factor = r.factor * 10.0f;
        }
    }
    r.offset = 0;
    if (shiftNegative && smin < 0) {
        r.offset = toInt(-smin);
        smax += -smin;
        spos += -smin;
        smin = 0;
    }
    r.scrollMin = toInt(smin);
    r.scrollMax = toInt(smax);
    r.scrollPos = toInt(spos);
    r.scrollStep = sstep < 1.0 ? 1u : (sstep > 4294967295.0 ? 4294967295u : static_cast<unsigned>(sstep));
}

}  // namespace

void SliderSetInt(SliderRange& r, int min, int max, int value, unsigned step) {
    r.kind = SliderKindInt;
    r.factor = 1.0f;
    r.minimum = min;
    r.maximum = max;
    r.value = std::clamp<double>(value, min, std::max(min, max));
    // The int kind reduces its span only when the minimum is negative.
    finish(r, min, max, r.value, step, min < 0, min < 0);
}

void SliderSetLong(SliderRange& r, long min, long max, long value, long step) {
    r.kind = SliderKindLong;
    r.factor = 1.0f;
    r.minimum = static_cast<double>(min);
    r.maximum = static_cast<double>(max);
    r.value = std::clamp<double>(static_cast<double>(value), r.minimum, std::max(r.minimum, r.maximum));
    finish(r, r.minimum, r.maximum, r.value, static_cast<double>(step < 0 ? 0 : step), true, min < 0);
}

void SliderSetDouble(SliderRange& r, double min, double max, double value, double step, unsigned decimals) {
    r.kind = SliderKindDouble;
    r.factor = 1.0f;
    r.minimum = min;
    r.maximum = max;
    r.value = std::clamp(value, min, std::max(min, max));
    r.decimals = std::min(decimals, kSliderMaxDecimals);
    double smin = min, smax = max, spos = r.value, sstep = step;
    if (r.decimals > 0) {
        double m = std::trunc(std::pow(10.0, r.decimals));
        smin *= m;
        smax *= m;
        spos *= m;
        sstep *= m;
        r.factor = static_cast<float>(1.0 / m);
    }
    finish(r, std::floor(smin), std::ceil(smax), std::floor(spos), std::trunc(sstep), true, true);
}

int SliderPosFromValue(const SliderRange& r, double value) {
    return toInt(std::floor(value / static_cast<double>(r.factor) + r.offset + 0.5));
}

double SliderValueFromPos(const SliderRange& r, int pos) {
    double v = (static_cast<double>(pos) - r.offset) * static_cast<double>(r.factor);
    return std::clamp(v, r.minimum, std::max(r.minimum, r.maximum));
}

int SliderClampPos(const SliderRange& r, int pos) {
    return std::clamp(pos, r.scrollMin, std::max(r.scrollMin, r.scrollMax));
}

bool SliderReadText(const std::string& text, double& value, std::string* reason) {
    const appkit::TypedNumber n = appkit::ReadTypedNumber(text);
    const std::optional<double> read = n.Number();
    if (!read) {
        if (reason) *reason = n.Reason();
        return false;
    }
    value = static_cast<double>(static_cast<float>(*read));
    return true;
}

bool SliderHoldsWholeNumbers(const SliderRange& r) { return r.decimals == 0 && !r.fractions; }

namespace {

// 10^decimals, a whole number.
double gridScale(const SliderRange& r) { return std::trunc(std::pow(10.0, r.decimals)); }

// Binary noise of a value on the grid (0.1 x 3 is 0.30000000000000004):
// far below any difference a user can type.
double noise(double x) { return 1e-9 * std::max(1.0, std::fabs(x)); }

}  // namespace

// Beyond 2^53 every double is a whole number: on every grid already.
constexpr double kWholeDoubles = 9007199254740992.0;

double SliderLowest(const SliderRange& r) {
    const double m = gridScale(r), x = r.minimum * m;
    if (std::fabs(x) >= kWholeDoubles) return r.minimum + 0.0;
    return std::ceil(x - noise(x)) / m + 0.0;  // + 0.0: never "-0"
}

double SliderHighest(const SliderRange& r) {
    const double m = gridScale(r), x = std::max(r.minimum, r.maximum) * m;
    if (std::fabs(x) >= kWholeDoubles) return std::max(r.minimum, r.maximum) + 0.0;
    return std::floor(x + noise(x)) / m + 0.0;
}

double SliderWithin(const SliderRange& r, double value) {
    return std::clamp(value, SliderLowest(r), std::max(SliderLowest(r), SliderHighest(r)));
}

unsigned SliderTypedDecimals(const SliderRange& r) {
    return r.fractions && r.decimals == 0 ? r.fractionDecimals : r.decimals;
}

namespace {

std::string tooManyDecimals(unsigned most) {
    static const char* const words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    const char* example[] = {"12", "12.5", "12.55", "12.555", "12.5555"};
    const std::string n = most < 10 ? words[most] : appkit::cfmt("%u", most);
    return appkit::cfmt("Type at most %s decimal%s%s%s.", n.c_str(), most == 1 ? "" : "s", most < 5 ? ", like " : "",
                        most < 5 ? example[most] : "");
}

}  // namespace

bool SliderReadTyped(const SliderRange& r, const std::string& text, double& value, std::string* reason) {
    // Every character of it, however long: never its first few as another number.
    const std::string& t = text;
    appkit::TypedNumberRules rules;
    rules.amounts = r.amounts;
    appkit::TypedNumber n = appkit::ReadTypedNumber(t, rules);
    // A whole number beyond the reader's bounds is no fraction: the range
    // check refuses it with the slider's own message.
    const std::optional<double> first = n.Number();
    if (SliderHoldsWholeNumbers(r) && !(first && *first == std::floor(*first))) {
        n = appkit::ReadTypedWholeNumber(t, LLONG_MIN, LLONG_MAX, rules);
        if (!n.Ok() && !r.decimalsHint.empty() && appkit::ReadTypedNumber(t, rules).Ok())
            n.Refuse(n.Reason() + "  " + r.decimalsHint);
    } else if (n.Ok() && !SliderHoldsWholeNumbers(r) &&
               appkit::WrittenDecimals(n) > static_cast<long>(SliderTypedDecimals(r))) {
        n.Refuse(tooManyDecimals(SliderTypedDecimals(r)));
        if (!r.decimalsHint.empty()) n.Refuse(n.Reason() + "  " + r.decimalsHint);
    }
    const std::optional<double> read = n.Number();
    if (!read) {
        if (reason) *reason = n.Reason();
        return false;
    }
    value = *read;
    return true;
}

bool SliderInBand(const SliderRange& r, double value) {
    const double lo = SliderLowest(r), hi = SliderHighest(r);
    return value >= lo - noise(lo) && value <= hi + noise(hi);
}

void SliderShow(SliderRange& r, const std::string& text, double value) {
    r.shownKnown = true;
    r.shownText = text.substr(0, 255);
    r.shownValue = value;
    r.shownWorked.clear();
    r.edited = false;
}

void SliderShowWorked(SliderRange& r, const std::string& text, double value, const std::string& what) {
    SliderShow(r, text, value);
    r.shownWorked = what;
}

void SliderForgetShown(SliderRange& r) {
    r.shownKnown = false;
    r.shownText.clear();
    r.shownValue = 0.0;
    r.shownWorked.clear();
}

void SliderMarkEdited(SliderRange& r) { r.edited = true; }

bool SliderUntouched(const SliderRange& r, const std::string& text) {
    return r.shownKnown && !r.edited && text == r.shownText;
}

namespace {

// On the grid of the slider's decimals, allowing for the noise of a value
// held at single precision (4.05f is 4.0500001907...).
bool onGrid(const SliderRange& r, double value) {
    // A box written with decimals of the dialog's own has no grid here.
    if (r.fractions && r.decimals == 0) return true;
    const double x = value * gridScale(r);
    return std::fabs(x - std::round(x)) <= 1e-6 * std::max(1.0, std::fabs(x));
}

}  // namespace

bool SliderHoldsUntypable(const SliderRange& r) {
    if (!SliderUntouched(r, r.shownText)) return false;
    // Within the ends but for single-precision noise (a rate of 5 % held as
    // the fraction 0.05f is 5.0000000745 %).
    const double lo = SliderLowest(r), hi = SliderHighest(r), v = r.shownValue;
    const bool inBand = v >= lo - 1e-6 * std::max(1.0, std::fabs(lo)) && v <= hi + 1e-6 * std::max(1.0, std::fabs(hi));
    return !inBand || !onGrid(r, v);
}

std::string SliderUntypableNote(const SliderRange& r) {
    if (!SliderHoldsUntypable(r)) return std::string();
    // The value to the precision a stored value has (a stored 0.1 PD/ha
    // shown per acre is 0.040469446, not its seventeen digits).
    if (!r.shownWorked.empty()) return appkit::FloatFigure(r.shownValue) + ", " + r.shownWorked;
    return "keeps " + appkit::FloatFigure(r.shownValue) + ", which cannot be typed here";
}

bool SliderTextValue(const SliderRange& r, const std::string& text, double& value, std::string* reason) {
    if (SliderUntouched(r, text)) {
        value = r.shownValue;
        return true;
    }
    return SliderReadTyped(r, text, value, reason);
}

bool SliderTextAcceptable(const SliderRange& r, const std::string& text) {
    if (SliderUntouched(r, text)) return true;
    double value = 0.0;
    if (!SliderReadTyped(r, text, value)) return false;
    return SliderInBand(r, value);
}

std::string SliderFormatValue(const SliderRange& r, double value) {
    std::string format = appkit::cfmt("%%.%dlf", static_cast<int>(r.decimals));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return appkit::cfmt(format.c_str(), value);
#pragma GCC diagnostic pop
}

namespace {

// An end of the range as the messages write it: with the slider's
// decimals, or, for an end as far out as a float reaches (a box whose
// only limit is what a float holds), to seven figures ("3.402823e+38").
std::string endText(const SliderRange& r, double end) {
    if (std::fabs(end) >= 1e15) return appkit::cfmt("%.7g", end);
    return SliderFormatValue(r, end);
}

}  // namespace

std::string SliderRangeMessage(const SliderRange& r) {
    return "The value you have entered is invalid or out of range.  Valid numbers are between " +
           endText(r, SliderLowest(r)) + " and " + endText(r, SliderHighest(r)) + ".";
}

std::string SliderRefusalMessage(const SliderRange& r, const std::string& text) {
    double value = 0.0;
    std::string reason;
    if (SliderReadTyped(r, text, value, &reason)) return SliderRangeMessage(r);
    return reason + "  Valid numbers are between " + endText(r, SliderLowest(r)) + " and " +
           endText(r, SliderHighest(r)) + ".";
}
