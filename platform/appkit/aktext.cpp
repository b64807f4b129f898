/*
 * Formats and reads numbers in the "C" locale, strictly reads numbers that users type and gives a
 * message for each refusal, and converts between Windows-1252 and UTF-8. vcfmt switches the
 * calling thread to a shared "C" locale object through CLocaleScope, while atofC and atolC pass
 * that same object to the _l parsers. ReadTypedNumber trims the text, then reads a sign, an
 * optional '$', the whole digits (through readWholeDigits), a fraction and an exponent. It then
 * rebuilds a plain string and converts it with from_chars, and ReadTypedWholeNumber adds
 * whole-number and range checks on top. Both code-page conversions share one 32-entry table, and
 * the UTF-8 side is written by putUtf8.
 */
#include "aktext.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace appkit {
namespace {

// One "C" locale object for the process, created on first use.
locale_t cLocale() {
    // A static local is initialised once even when several threads call this at the same time, and
    // it is never freed.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the "C" locale for its lifetime.
class CLocaleScope {
public:
    // uselocale affects only the calling thread, so other threads keep their own locale. It
    // returns the previous locale, which the destructor puts back.
    CLocaleScope() : previous_(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

}  // namespace

std::string vcfmt(const char* format, va_list args) {
    CLocaleScope scope;
    char small[256];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it works on a copy, and args stays
    // unused for the second attempt.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // For example, a result of 300 characters gives n = 300, which does not fit in 256, so a
    // buffer of 301 bytes is allocated and the text is formatted again.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

std::string cfmt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vcfmt(format, args);
    va_end(args);
    return s;
}

// This changes the numeric locale of the whole process, not only one thread. It answers whether
// the switch succeeded.
bool UseCNumbers() { return std::setlocale(LC_NUMERIC, "C") != nullptr; }

double atofC(const char* text) {
    if (!text) return 0.0;
    // The decimal mark is always '.' whatever the user's locale is. Text that cannot be read gives
    // 0.
    return strtod_l(text, nullptr, cLocale());
}

double atofC(const std::string& text) { return atofC(text.c_str()); }

long atolC(const char* text) {
    if (!text) return 0;
    return strtol_l(text, nullptr, 10, cLocale());
}

namespace {

constexpr const char* kNotANumber = "Enter a number, written like 12.5 or -3.";
constexpr const char* kCommaInNumber = "Write the number with a point as the decimal mark and no commas, like 12.5.";
constexpr const char* kCommaInAmount =
    "Write the number with a point as the decimal mark, like 12.5; a comma may only "
    "separate thousands, like 1,500.";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

TypedNumber refused(const char* reason) {
    TypedNumber n;
    n.reason = reason;
    return n;
}

// Reads the whole part's digits at text[i...], with thousands marks where
// allowed: groups of exactly three digits after the first of one to three.
// commaMisused is set when a comma stands anywhere else.
void readWholeDigits(std::string_view t, std::size_t& i, bool marks, std::string& digits, bool& commaMisused) {
    // For example, with marks "12,345,678" is accepted. "1234,567" is refused because the first
    // group has 4 digits, and "1,50" is refused at the end because the last group has 2.
    std::size_t groupLength = 0;
    bool grouped = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (isDigit(c)) {
            digits += c;
            ++groupLength;
        } else if (c == ',') {
            bool firstGroupFits = !grouped && groupLength >= 1 && groupLength <= 3;
            bool laterGroupFits = grouped && groupLength == 3;
            // Without thousands marks, any comma at all is misused.
            if (!marks || !(firstGroupFits || laterGroupFits)) {
                commaMisused = true;
                return;
            }
            grouped = true;
            groupLength = 0;
        } else {
            break;
        }
    }
    if (grouped && groupLength != 3) commaMisused = true;
}

}  // namespace

TypedNumber ReadTypedNumber(std::string_view text, TypedNumberRules rules) {
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    std::string_view t = text.substr(b, e - b);
    if (t.empty()) {
        TypedNumber n = refused("Enter a number.");
        n.blank = true;
        return n;
    }
    const char* commaReason = rules.amounts ? kCommaInAmount : kCommaInNumber;
    TypedNumber n;
    std::size_t i = 0;
    bool signSeen = false;
    // Only one sign is taken. With amounts the sign may stand before or after the '$', so "-$5"
    // and "$-5" are both negative, while in "-$-5" the second '-' stops the digits and the text is
    // refused as not a number.
    auto readSign = [&] {
        if (!signSeen && i < t.size() && (t[i] == '-' || t[i] == '+')) {
            n.negative = t[i] == '-';
            signSeen = true;
            ++i;
        }
    };
    readSign();
    if (rules.amounts && i < t.size() && t[i] == '$') {
        ++i;
        readSign();
    }
    bool commaMisused = false;
    readWholeDigits(t, i, rules.amounts, n.wholeDigits, commaMisused);
    if (commaMisused) return refused(commaReason);
    // A fraction with no whole digits is accepted, as in ".5", and so is a point with nothing
    // after it, as in "5.".
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && isDigit(t[i]); ++i) n.fractionDigits += t[i];
    }
    if (n.wholeDigits.empty() && n.fractionDigits.empty()) {
        return refused(i < t.size() && t[i] == ',' ? commaReason : kNotANumber);
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) negativeExponent = t[i++] == '-';
        std::size_t start = i;
        long magnitude = 0;
        for (; i < t.size() && isDigit(t[i]); ++i)
            if (magnitude < 100000) magnitude = magnitude * 10 + (t[i] - '0');
        // An 'e' that is not followed by digits, as in "1e" or "1e-", is refused.
        if (i == start) return refused(kNotANumber);
        n.exponent = negativeExponent ? -magnitude : magnitude;
    }
    // A comma after the number, as in "12.5,3", gets the comma message rather than the general
    // one.
    if (i != t.size()) return refused(t[i] == ',' ? commaReason : kNotANumber);

    // The sign, '$' and commas are left out, so "$1,500.25" becomes "1500.25" for from_chars.
    std::string plain = n.wholeDigits.empty() ? std::string("0") : n.wholeDigits;
    if (!n.fractionDigits.empty()) plain += "." + n.fractionDigits;
    if (n.exponent != 0) plain += "e" + std::to_string(n.exponent);
    double value = 0.0;
    auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // When all the digits are zero, a range error is not reported as too large or too small; the
    // value goes on to the later checks.
    bool allZero = (n.wholeDigits + n.fractionDigits).find_first_not_of('0') == std::string::npos;
    if (res.ec == std::errc::result_out_of_range && !allZero) {
        return refused(n.exponent < 0 ? "The number is too small to be held." : "The number is too large to be held.");
    }
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size() || !std::isfinite(value)) {
        return refused(kNotANumber);
    }
    n.ok = true;
    n.value = n.negative ? -value : value;
    // "-0" would give -0.0. Because -0.0 == 0.0, assigning 0.0 here turns it into positive zero.
    if (n.value == 0.0) n.value = 0.0;  // no negative zero
    return n;
}

TypedNumber ReadTypedWholeNumber(std::string_view text, long long lowest, long long highest, TypedNumberRules rules) {
    TypedNumber n = ReadTypedNumber(text, rules);
    if (!n.ok) return n;
    auto outOfRange = [&] {
        TypedNumber r;
        r.reason = cfmt("Enter a whole number from %lld to %lld.", lowest, highest);
        return r;
    };
    // "2.5" is refused, while "12.0" and "1e3" pass as 12 and 1000.
    if (n.value != std::floor(n.value)) {
        TypedNumber r;
        r.reason = "Enter a whole number.";
        return r;
    }
    if (n.value < static_cast<double>(lowest) || n.value > static_cast<double>(highest)) return outOfRange();
    return n;
}

namespace {
// Unicode code points of Windows-1252 bytes 0x80..0x9F.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// For example, 0xE9 needs two bytes: 0xC0|0x03 and 0x80|0x29, which is C3 A9.
void putUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
}  // namespace

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        char32_t c = b;
        // Only bytes 0x80 to 0x9F go through the table, at index b-0x80. Every other byte keeps
        // its own value as its code point.
        if (b >= 0x80 && b < 0xA0) c = kHigh[b - 0x80];
        putUtf8(out, c);
    }
    return out;
}

std::string utf8ToCp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c;
        size_t len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            len = 4;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // A sequence cut off at the end of the text gives one '?' and ends the conversion.
        if (i + len > s.size()) {
            out += '?';
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        // When a continuation byte is bad, only the lead byte is skipped, so the bytes after it
        // are read again as possible starts of characters.
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        i += len;
        // For example, "é" arrives as C3 A9, decodes to 0xE9 and is written as that one byte.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        // Any other code point is looked up in the table, and its position gives byte 0x80+k. One
        // that is not found becomes '?'.
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == c) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        out += mapped;
    }
    return out;
}

}  // namespace appkit
