#include "bkf_types.h"

#include <cfenv>
#include <ctime>
#include <limits>

namespace bkf {

double roundHalfEven(double x) {
    // nearbyint rounds in the current mode; the program never changes it
    // from round-to-nearest-even, but say so explicitly.
    if (std::fegetround() != FE_TONEAREST) {
        double r = std::round(x);
        if (std::fabs(x - std::trunc(x)) == 0.5)
            r = 2.0 * std::round(x / 2.0);
        return r;
    }
    return std::nearbyint(x);
}

Money Money::fromDouble(double amount) {
    if (std::isnan(amount)) return Money();
    double scaled = roundHalfEven(amount * static_cast<double>(kScale));
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double lim = 9223372036854775808.0;
    if (scaled >= lim) return fromRaw(std::numeric_limits<int64_t>::max());
    if (scaled < -lim) return fromRaw(std::numeric_limits<int64_t>::min());
    return fromRaw(static_cast<int64_t>(scaled));
}

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}
const int64_t kOleEpoch = daysFromCivil(1899, 12, 30);
} // namespace

double oleFromCivil(const CivilDateTime& t) {
    int64_t days = daysFromCivil(t.year, static_cast<unsigned>(t.month),
                                 static_cast<unsigned>(t.day)) - kOleEpoch;
    double frac = (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
    // Before the epoch the integer part counts backwards and the fraction
    // forwards: 29 Dec 1899 06:00 is -1.25.
    return days >= 0 ? static_cast<double>(days) + frac
                     : static_cast<double>(days) - frac;
}

CivilDateTime civilFromOle(double ole) {
    CivilDateTime t;
    if (!std::isfinite(ole) || std::fabs(ole) > 3.0e6) return t;
    double whole = std::trunc(ole);
    double frac = std::fabs(ole - whole);
    long secs = std::lround(frac * 86400.0);
    int64_t days = static_cast<int64_t>(whole);
    if (secs >= 86400) { secs -= 86400; days += ole >= 0 ? 1 : -1; }
    civilFromDays(days + kOleEpoch, t.year, t.month, t.day);
    t.hour = static_cast<int>(secs / 3600);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    return t;
}

double oleNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return oleFromCivil({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                         tm.tm_hour, tm.tm_min, tm.tm_sec});
}

std::string TrimFixStr(std::string_view s) {
    if (s.empty() || s.front() == '\0') return {};
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five undefined positions.
const char32_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
} // namespace

std::string utf8FromCp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char b : s) {
        char32_t c = b;
        if (b >= 0x80 && b < 0xA0) c = kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : U'?';
        appendUtf8(out, c);
    }
    return out;
}

std::string cp1252FromUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c;
        std::size_t len;
        if (b < 0x80) { c = b; len = 1; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; len = 2; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; len = 3; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; len = 4; }
        else { out += '?'; ++i; continue; }
        if (i + len > s.size()) { out += '?'; break; }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) { out += '?'; ++i; continue; }
        i += len;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) { out += static_cast<char>(c); continue; }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] == c && c != 0) { mapped = static_cast<char>(0x80 + k); break; }
        out += mapped;
    }
    return out;
}

} // namespace bkf
