/*
 * Formats numbers, money and dates for display. formatNumber and formatMoney reduce their value to
 * a string of decimal digits and a point position; render then applies a pattern parsed from a
 * mask such as "$#,##0.00" or "0.0%", rounding half away from zero on the digits themselves.
 * shownAsMoney and shownMoney round a double or a Money to the decimals it is shown with, using
 * exact 128-bit whole-number arithmetic so the stored value matches the shown text. The date
 * functions pass an OLE date through civilFromOle and write it in long, short or general form.
 */
#include "bkf_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bkf {
namespace {

// What a mask asks for: minInt counts the '0's before the point (integer digits always shown),
// fixedDec the '0's after it (decimals always shown), and optDec the '#'s after it (decimals shown
// only when not zero).
struct Pattern {
    bool dollar = false;
    bool group = false;
    bool percent = false;
    int minInt = 0;
    int fixedDec = 0;
    int optDec = 0;
};

// The mask is read in one fixed order: optional '$', integer characters, optional '.' with
// decimals, optional '%'. Any other character ends the parse, so "$#,##0.00" gives dollar, group,
// minInt 1 and fixedDec 2.
Pattern parsePattern(std::string_view p) {
    Pattern r;
    std::size_t i = 0;
    if (i < p.size() && p[i] == '$') {
        r.dollar = true;
        ++i;
    }
    for (; i < p.size() && (p[i] == '#' || p[i] == '0' || p[i] == ','); ++i) {
        if (p[i] == ',') r.group = true;
        if (p[i] == '0') ++r.minInt;
    }
    if (i < p.size() && p[i] == '.') {
        for (++i; i < p.size() && (p[i] == '0' || p[i] == '#'); ++i) {
            if (p[i] == '0')
                ++r.fixedDec;
            else
                ++r.optDec;
        }
    }
    if (i < p.size() && p[i] == '%') r.percent = true;
    return r;
}

// Formats the decimal number 0.digits x 10^pointPos (digits without sign,
// most significant first) by the pattern, rounding half away from zero.
std::string render(std::string digits, int pointPos, bool negative, const Pattern& pat) {
    const int decimals = pat.fixedDec + pat.optDec;
    // keep is the number of digits up to the last decimal asked for: digits "12345" with pointPos
    // 2 (12.345) and 2 decimals give keep 4, and the dropped '5' rounds the result up to 12.35.
    int keep = pointPos + decimals;
    // The whole value lies at least two places below the last decimal, so nothing can round up;
    // the point is set so that the fraction comes out as zeros.
    if (keep < 0) {
        digits.clear();
        pointPos = -decimals;
    } else if (keep < static_cast<int>(digits.size())) {
        bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int k = keep - 1;
            while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9') {
                digits[static_cast<std::size_t>(k)] = '0';
                --k;
            }
            if (k >= 0)
                ++digits[static_cast<std::size_t>(k)];
            else {
                // A carry past the first digit, as when 9.96 is shown to one decimal, makes digits
                // "100" and moves the point right: 10.0.
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }
    // Split into integer and fraction digits.
    std::string intPart, frac;
    // Positions past the kept digits are zeros: digits "12" with pointPos 4 give the integer part
    // "1200".
    for (int pos = 0; pos < pointPos; ++pos)
        intPart += pos < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(pos)] : '0';
    for (int k = 0; k < decimals; ++k) {
        int pos = pointPos + k;
        frac += (pos >= 0 && pos < static_cast<int>(digits.size())) ? digits[static_cast<std::size_t>(pos)] : '0';
    }
    std::size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
    // zero decides the sign below: a negative value that rounds to all zeros prints with no '-'.
    bool zero = intPart.empty() && frac.find_first_not_of('0') == std::string::npos;
    while (static_cast<int>(intPart.size()) < pat.minInt) intPart.insert(intPart.begin(), '0');
    while (static_cast<int>(frac.size()) > pat.fixedDec && !frac.empty() && frac.back() == '0') frac.pop_back();
    // A comma goes before each group of three counted from the right: "1234567" becomes
    // "1,234,567".
    if (pat.group && intPart.size() > 3) {
        std::string g;
        int n = static_cast<int>(intPart.size());
        for (int k = 0; k < n; ++k) {
            if (k > 0 && (n - k) % 3 == 0) g += ',';
            g += intPart[static_cast<std::size_t>(k)];
        }
        intPart = g;
    }
    std::string out;
    if (negative && !zero) out += '-';
    if (pat.dollar) out += '$';
    out += intPart;
    if (!frac.empty()) {
        out += '.';
        out += frac;
    }
    if (pat.percent) out += '%';
    return out;
}

}  // namespace

std::string formatNumber(double value, std::string_view pattern) {
    Pattern pat = parsePattern(pattern);
    // NaN and infinities print as 0.
    if (!std::isfinite(value)) value = 0.0;
    // A '%' scales the value by 100 before rounding: 0.125 with "0.0%" gives 12.5%.
    if (pat.percent) value *= 100.0;
    bool negative = value < 0;
    double a = std::fabs(value);
    if (a == 0.0) return render("", 1, false, pat);
    char buf[40];
    // Fifteen significant digits in scientific form. The digits and the exponent are read back for
    // render: 1234.5 has exponent 3, so pointPos is 4.
    std::snprintf(buf, sizeof buf, "%.14e", a);  // d.dddddddddddddde+XX
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exp = *p == 'e' ? std::atoi(p + 1) : 0;  // number-reader: own text, the exponent snprintf wrote just above
    return render(digits, exp + 1, negative, pat);
}

std::string floatText(float value, int minDecimals) {
    if (!std::isfinite(value)) value = 0.0f;
    if (value == 0.0f) value = 0.0f;  // no "-0"
    char buf[64];
    // Without a precision, to_chars writes the shortest fixed text that reads back as the same
    // float; on failure t is empty.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string t(buf, r.ec == std::errc() ? r.ptr : buf);
    std::size_t point = t.find('.');
    // Padding to minDecimals: 3.0f with 2 goes from "3" to "3." to "3.00".
    if (point == std::string::npos && minDecimals > 0) {
        point = t.size();
        t += '.';
    }
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
    if (decimals < minDecimals) t.append(static_cast<std::size_t>(minDecimals - decimals), '0');
    return t;
}

std::string formatMoney(Money value, std::string_view pattern) {
    Pattern pat = parsePattern(pattern);
    int64_t raw = value.raw();
    bool negative = raw < 0;
    // Magnitude as unsigned to cope with the most negative value.
    uint64_t mag = negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    std::string digits = std::to_string(mag);
    // Money counts ten-thousandths, so the point sits four digits from the right: raw 12345 is
    // digits "12345" with pointPos 1, that is 1.2345. A percent moves the point two places right
    // instead of multiplying.
    int pointPos = static_cast<int>(digits.size()) - 4;
    if (pat.percent) pointPos += 2;
    return render(digits, pointPos, negative, pat);
}

namespace {

using Wide = unsigned __int128;

Wide powerOf(unsigned base, int n) {
    Wide r = 1;
    for (int i = 0; i < n; ++i) r *= base;
    return r;
}

// m x 2^shift for m < 2^102, rounded to a whole number: down, or to the
// nearest with halves to even.
Wide shifted(Wide m, int shift, bool nearest) {
    if (shift >= 0) return m << shift;
    const int s = -shift;
    if (s >= 127) return 0;
    const Wide whole = m >> s;
    if (!nearest) return whole;
    // rest holds the bits shifted out and half is one half unit: 5 shifted by -1 (2.5) gives 2 and
    // 7 (3.5) gives 4, halves going to the even neighbour.
    const Wide rest = m & ((Wide(1) << s) - 1), half = Wide(1) << (s - 1);
    return rest > half || (rest == half && (whole & 1) != 0) ? whole + 1 : whole;
}

// n / d rounded half away from zero (n, d > 0).
Wide dividedHalfUp(Wide n, Wide d) {
    const Wide q = n / d;
    // Twice the remainder is compared with the divisor: 25 / 10 leaves 5, 10 >= 10, so the result
    // is 3.
    return (n % d) * 2 >= d ? q + 1 : q;
}

}  // namespace

Money shownAsMoney(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 4);
    const double a = std::fabs(value);
    // Below 1e-6 nothing shows within 4 decimals; from 1e15 on a figure lies
    // beyond money (and beyond the exact arithmetic below).
    if (!std::isfinite(value) || a < 1e-6 || a >= 1e15) return Money();
    // a = m x 2^q exactly, m a whole number of at most 53 bits.
    int e = 0;
    const double f = std::frexp(a, &e);
    const Wide m = static_cast<Wide>(std::ldexp(f, 53));
    const int q = e - 53;
    // k such that a x 10^k has 15 digits before the point: exact tests on
    // the whole part mend the logarithm's estimate.
    auto times10 = [&](int k, bool nearest) { return shifted(m * powerOf(5, k), q + k, nearest); };
    int k = 14 - static_cast<int>(std::floor(std::log10(a)));
    const Wide low = powerOf(10, 14), high = powerOf(10, 15);
    while (k > 0 && times10(k, false) >= high) --k;
    while (times10(k, false) < low) ++k;
    const Wide digits = times10(k, true);  // the 15 significant digits: a = digits x 10^-k
    // With k at or below the decimals wanted, the 15 digits are exact and get zeros appended.
    // Otherwise they are divided down: 1.23456 with 2 decimals has digits 123456000000000 and k
    // 14, and dividing by 10^12 gives 123, raw 12300.
    const Wide shown = decimals >= k ? digits * powerOf(10, decimals - k)
                                     : dividedHalfUp(digits, powerOf(10, k - decimals));
    const Wide raw = shown * powerOf(10, 4 - decimals);
    // A raw value that would not fit in 63 bits gives a default-constructed Money instead of
    // wrapping.
    if (raw >= (Wide(1) << 63)) return Money();
    const auto r = static_cast<int64_t>(raw);
    return Money::fromRaw(value < 0 ? -r : r);
}

Money shownMoney(Money value, int decimals) {
    decimals = std::clamp(decimals, 0, 4);
    const __int128 raw = value.raw();
    // The work is done in 128 bits so that negating the most negative raw value cannot overflow.
    const Wide magnitude = static_cast<Wide>(raw < 0 ? -raw : raw);
    const Wide step = powerOf(10, 4 - decimals);
    // step is the raw units one shown decimal covers: with 2 decimals it is 100, so raw 12350
    // (1.235) becomes 124 x 100 = 12400.
    const Wide shown = dividedHalfUp(magnitude, step) * step;
    const __int128 r = raw < 0 ? -static_cast<__int128>(shown) : static_cast<__int128>(shown);
    // Rounding up near either end of the range can pass the 64-bit limits, so the result is held
    // at Money's ends.
    if (r > INT64_MAX) return Money::max();
    if (r < INT64_MIN) return Money::min();
    return Money::fromRaw(static_cast<int64_t>(r));
}

namespace {
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
}

std::string formatLongDate(double oleDate) {
    CivilDateTime t = civilFromOle(oleDate);
    char buf[64];
    // Month name, unpadded day, comma, four-digit year.
    std::snprintf(buf, sizeof buf, "%s %d, %04d", kMonths[(t.month - 1) % 12], t.day, t.year);
    return buf;
}

std::string formatShortDate(double oleDate) {
    CivilDateTime t = civilFromOle(oleDate);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

std::string formatGeneralDate(double oleDate) {
    CivilDateTime t = civilFromOle(oleDate);
    char tm[16];
    std::snprintf(tm, sizeof tm, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    bool noTime = t.hour == 0 && t.minute == 0 && t.second == 0;
    // A value with no whole part is a time alone and shows only the time; midnight on any day
    // shows only the date; otherwise the date comes first, then the time.
    if (std::trunc(oleDate) == 0.0 && !noTime) return tm;
    if (noTime) return formatShortDate(oleDate);
    return formatShortDate(oleDate) + " " + tm;
}

}  // namespace bkf
