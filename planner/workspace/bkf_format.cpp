#include "bkf_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bkf {
namespace {

struct Pattern {
    bool dollar = false;
    bool group = false;
    bool percent = false;
    int minInt = 0;
    int fixedDec = 0;
    int optDec = 0;
};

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
    int keep = pointPos + decimals;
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
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }
    // Split into integer and fraction digits.
    std::string intPart, frac;
    for (int pos = 0; pos < pointPos; ++pos)
        intPart += pos < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(pos)] : '0';
    for (int k = 0; k < decimals; ++k) {
        int pos = pointPos + k;
        frac += (pos >= 0 && pos < static_cast<int>(digits.size())) ? digits[static_cast<std::size_t>(pos)] : '0';
    }
    std::size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
    bool zero = intPart.empty() && frac.find_first_not_of('0') == std::string::npos;
    while (static_cast<int>(intPart.size()) < pat.minInt) intPart.insert(intPart.begin(), '0');
    while (static_cast<int>(frac.size()) > pat.fixedDec && !frac.empty() && frac.back() == '0') frac.pop_back();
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
    if (!std::isfinite(value)) value = 0.0;
    if (pat.percent) value *= 100.0;
    bool negative = value < 0;
    double a = std::fabs(value);
    if (a == 0.0) return render("", 1, false, pat);
    char buf[40];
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
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string t(buf, r.ec == std::errc() ? r.ptr : buf);
    std::size_t point = t.find('.');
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
    int pointPos = static_cast<int>(digits.size()) - 4;
    if (pat.percent) pointPos += 2;
    return render(digits, pointPos, negative, pat);
}

namespace {
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
}

std::string formatLongDate(double oleDate) {
    CivilDateTime t = civilFromOle(oleDate);
    char buf[64];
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
    if (std::trunc(oleDate) == 0.0 && !noTime) return tm;
    if (noTime) return formatShortDate(oleDate);
    return formatShortDate(oleDate) + " " + tm;
}

}  // namespace bkf
