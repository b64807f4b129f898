/*
 * Parses a printf-style format with a single conversion into a FormatSpec, then renders numbers
 * and texts with that spec without calling printf. ParseFormat splits the literal text around the
 * conversion into prefix and suffix and reads the flags, width, precision and conversion letter.
 * AppendNumber builds the digits in a local buffer, through FixedDigits for the usual fixed case
 * and std::to_chars otherwise. It then adds the sign and hands the result to AppendPadded between
 * the prefix and suffix. AppendText truncates and pads a %s value. An invalid spec makes both
 * Append functions write nothing, and WithPrecision derives a spec with a new precision.
 */
#include "custom_format.h"
#include "akcase.h"

#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace custom_detail {

// Each character is copied, and the second of a "%%" pair is skipped, so "a%%b" gives "a%b".
std::string UndoublePercent(const std::string& doubled) {
    std::string out;
    out.reserve(doubled.size());
    for (size_t i = 0; i < doubled.size(); ++i) {
        out += doubled[i];
        if (doubled[i] == '%' && i + 1 < doubled.size() && doubled[i + 1] == '%') ++i;
    }
    return out;
}

// Every refusal returns a default FormatSpec, so the prefix and suffix read so far are dropped.
// For example, "Vol %-8.2f m3" gives prefix "Vol ", left, width 8, precision 2, conv 'f' and
// suffix " m3".
FormatSpec ParseFormat(const std::string& f) {
    FormatSpec s;
    size_t i = 0;
    bool found = false;
    while (i < f.size()) {
        char c = f[i];
        if (c != '%') {
            (found ? s.suffix : s.prefix) += c;
            ++i;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {  // a literal percent sign
            (found ? s.suffix : s.prefix) += '%';
            i += 2;
            continue;
        }
        // Only one value can be formatted, so a format with two conversions is refused as a whole.
        if (found) return FormatSpec{};  // a second conversion
        found = true;
        ++i;
        for (; i < f.size(); ++i) {
            char g = f[i];
            if (g == '-')
                s.left = true;
            else if (g == '+')
                s.plus = true;
            else if (g == ' ')
                s.space = true;
            else if (g == '0')
                s.zero = true;
            else if (g == '#')
                s.alt = true;
            else
                break;
        }
        int w = 0, digits = 0;
        while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
            w = w * 10 + (f[i] - '0');  // number-reader: a column format's width digits, two at most
            ++i;
            // A third digit is refused here, so a width reaching the 64 check below is at most 99.
            if (++digits > 2) return FormatSpec{};
        }
        s.width = w;
        if (i < f.size() && f[i] == '.') {
            ++i;
            int p = 0;
            digits = 0;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
                p = p * 10 + (f[i] - '0');  // number-reader: a column format's precision digits, two at most
                ++i;
                if (++digits > 2) return FormatSpec{};
            }
            s.precision = p;
        }
        // Length modifiers that printf would accept for these conversions.
        while (i < f.size() && (f[i] == 'l' || f[i] == 'L' || f[i] == 'h')) ++i;
        // A format that ends after its flags, width or length letters has no conversion and is
        // refused.
        if (i >= f.size()) return FormatSpec{};
        char conv = f[i++];
        switch (conv) {
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 's':
            case 'd':
            case 'i': s.conv = conv; break;
            default: return FormatSpec{};
        }
        if (s.width > 64 || s.precision > 64) return FormatSpec{};
    }
    // A format with only literal text parses but stays invalid, so the Append functions write
    // nothing for it.
    s.valid = found;
    return s;
}

namespace {

// Appends `body` (n characters) padded to the format's width: blanks on the
// right for '-', zeros after the sign for '0' (numbers that are finite),
// else blanks on the left.
void AppendPadded(std::string& out, const FormatSpec& s, const char* body, size_t n, bool numeric) {
    // With width 6, the '0' flag and body "-1.5" (n 4), fill is 2, which gives "-" then "00" then
    // "1.5", that is "-001.5".
    const size_t w = s.width > 0 ? static_cast<size_t>(s.width) : 0;
    if (n >= w) {
        out.append(body, n);
        return;
    }
    const size_t fill = w - n;
    if (s.left) {
        out.append(body, n);
        out.append(fill, ' ');
        return;
    }
    if (numeric && s.zero) {
        // Zeros go between the sign and the digits; not for inf/nan.
        const std::string_view b(body, n);
        const size_t at = (n > 0 && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
        // A body with no digit, or one holding "inf" or "nan", gets blank padding even under the
        // '0' flag.
        const bool finite = b.find_first_of("0123456789") != std::string_view::npos &&
                            b.find("inf") == std::string_view::npos && b.find("nan") == std::string_view::npos;
        if (finite) {
            out.append(body, at);
            out.append(fill, '0');
            out.append(body + at, n - at);
            return;
        }
    }
    out.append(fill, ' ');
    out.append(body, n);
}

}  // namespace

bool FixedDigits(double a, int p, char* out, size_t& n) {
    constexpr int kMaxDecimals = 8;
    static const uint64_t kTens[kMaxDecimals + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    // The negated comparisons also reject NaN. Values of 2^31 or more, or precisions above 8,
    // return false so that the caller falls back to to_chars.
    if (!(a >= 0.0) || !(a < 2147483648.0) || p < 0 || p > kMaxDecimals) return false;
    // a = m 2^e exactly, m below 2^53; a 10^p = m 10^p 2^e, below 2^58.
    int exponent = 0;
    const double fraction = std::frexp(a, &exponent);
    // frexp gives a fraction in [0.5, 1), so scaling it by 2^53 gives the exact integer mantissa.
    const uint64_t m = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int e = exponent - 53;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kTens[p];
    uint64_t whole;
    if (e >= 0) {
        whole = static_cast<uint64_t>(scaled << e);
    } else if (-e >= 120) {
        whole = 0;  // below a half of the last decimal
    } else {
        // Divided by 2^-e, the remainder rounded half to even.
        const int shift = -e;
        const unsigned __int128 one = 1;
        whole = static_cast<uint64_t>(scaled >> shift);
        const unsigned __int128 rest = scaled & ((one << shift) - 1);
        const unsigned __int128 half = one << (shift - 1);
        // For a = 0.125 and p = 2, scaled / 2^55 is 12.5. The remainder equals half and 12 is
        // even, so whole stays 12 and the output is "0.12".
        if (rest > half || (rest == half && (whole & 1))) ++whole;
    }
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, whole);
    size_t d = static_cast<size_t>(r.ptr - digits);
    n = 0;
    if (p == 0) {
        std::memcpy(out, digits, d);
        n = d;
        return true;
    }
    const size_t decimals = static_cast<size_t>(p);
    // For whole 50 and p 3, d is 2, which gives "0." then one zero then "50", that is "0.050".
    if (d <= decimals) {  // "0." and the decimals, zeros first
        out[n++] = '0';
        out[n++] = '.';
        std::memset(out + n, '0', decimals - d);
        n += decimals - d;
        std::memcpy(out + n, digits, d);
        n += d;
        return true;
    }
    // Otherwise the point splits the digits, so whole 12345 with p 2 gives "123.45".
    std::memcpy(out, digits, d - decimals);
    n = d - decimals;
    out[n++] = '.';
    std::memcpy(out + n, digits + d - decimals, decimals);
    n += decimals;
    return true;
}

void AppendNumber(std::string& out, const FormatSpec& s, double v) {
    if (!s.valid) return;
    // A %s format given a number writes its prefix, the padding of an empty text, and its suffix.
    if (s.conv == 's') {
        AppendText(out, s, std::string_view());
        return;
    }
    // The body after one character kept for the sign.
    char buf[520];
    // buf[0] is kept free so that a sign can be put before the body without moving it.
    char* const body = buf + 1;
    char* const limit = buf + sizeof buf;
    size_t n = 0;
    // signbit keeps the sign of -0.0, so "%.2f" shows "-0.00" as printf does. Integer conversions
    // clear it below.
    bool neg = std::signbit(v);
    double a = std::fabs(v);
    auto put = [&](const char* t) {
        n = std::strlen(t);
        std::memcpy(body, t, n);
    };
    if (std::isnan(v)) {
        put((s.conv >= 'A' && s.conv <= 'Z') ? "NAN" : "nan");
    } else if (std::isinf(v)) {
        put((s.conv >= 'A' && s.conv <= 'Z') ? "INF" : "inf");
    } else if (s.conv == 'd' || s.conv == 'i') {
        // An integer conversion shows the value cut towards zero, as a cast
        // would; the digits are at least `precision` long.
        double t = std::trunc(a);
        // The clamp keeps the cast within the range of long long.
        if (t > 9.0e18) t = 9.0e18;
        long long k = static_cast<long long>(t);
        char digits[32];
        auto r = std::to_chars(digits, digits + sizeof digits, k);
        const size_t d = static_cast<size_t>(r.ptr - digits);
        const size_t zeros = s.precision >= 0 && d < static_cast<size_t>(s.precision) ? s.precision - d : 0;
        std::memset(body, '0', zeros);
        std::memcpy(body + zeros, digits, d);
        n = zeros + d;
        // As in printf, a zero value with precision 0 prints no digits.
        if (s.precision == 0 && k == 0) n = 0;
        if (k == 0) neg = false;
    } else {
        int p = s.precision < 0 ? 6 : s.precision;
        std::chars_format cf = std::chars_format::fixed;
        char c = s.conv;
        if (c == 'e' || c == 'E') cf = std::chars_format::scientific;
        if (c == 'g' || c == 'G') cf = std::chars_format::general;
        // C treats a %g precision of 0 as 1.
        if ((c == 'g' || c == 'G') && p == 0) p = 1;
        if (cf == std::chars_format::fixed && FixedDigits(a, p, body, n)) {
            // the table's usual case, done without the general conversion
        } else {
            // One byte before limit is left free for the point that '#' may insert.
            auto r = std::to_chars(body, limit - 1, a, cf, p);  // room for an added point
            if (r.ec != std::errc()) {
                // A conversion that fails writes width question marks, without the prefix or
                // suffix.
                out.append(static_cast<size_t>(s.width), '?');
                return;
            }
            n = static_cast<size_t>(r.ptr - body);
        }
        // The '#' flag forces a point, placed before any exponent, so "1e+05" becomes "1.e+05".
        if (s.alt && (c == 'f' || c == 'F' || c == 'e' || c == 'E') && !std::memchr(body, '.', n)) {
            size_t e = 0;
            while (e < n && body[e] != 'e' && body[e] != 'E') ++e;
            std::memmove(body + e + 1, body + e, n - e);
            body[e] = '.';
            ++n;
        }
        if (c == 'E' || c == 'G' || c == 'F')
            for (size_t i = 0; i < n; ++i) body[i] = appkit::AsciiUpper(body[i]);
    }
    const char* from = body;
    // A negative sign wins over '+', and '+' wins over ' '.
    const char sign = neg ? '-' : s.plus ? '+' : s.space ? ' ' : '\0';
    if (sign) {
        buf[0] = sign;
        from = buf;
        ++n;
    }
    out += s.prefix;
    AppendPadded(out, s, from, n, true);
    out += s.suffix;
}

std::string FormatNumber(const FormatSpec& s, double v) {
    std::string out;
    AppendNumber(out, s, v);
    return out;
}

void AppendText(std::string& out, const FormatSpec& s, std::string_view text) {
    if (!s.valid) return;
    out += s.prefix;
    // A number format takes the text unchanged, with no width or precision applied.
    if (s.conv != 's') {
        out += text;
    } else {
        // The precision caps the length, so "%.3s" turns "Douglas" into "Dou".
        if (s.precision >= 0 && text.size() > static_cast<size_t>(s.precision)) text = text.substr(0, s.precision);
        AppendPadded(out, s, text.data(), text.size(), false);
    }
    out += s.suffix;
}

std::string FormatText(const FormatSpec& s, const std::string& text) {
    std::string out;
    AppendText(out, s, text);
    return out;
}

FormatSpec WithPrecision(const FormatSpec& spec, int precision) {
    FormatSpec s = spec;
    if (!s.valid || s.conv == 's' || s.conv == 'd' || s.conv == 'i') return s;
    // A spec with no precision counts as 6, the printf default for these conversions.
    int old = s.precision < 0 ? 6 : s.precision;
    int w = s.width + (precision - old);
    // A value with decimals needs at least a digit, the point and the decimals.
    int least = precision > 0 ? precision + 2 : 1;
    // Changing "%8.2f" to precision 4 gives width 10. Changing "%4.2f" to precision 0 gives width
    // 2, with the floor of least keeping room for a digit, the point and the decimals.
    s.width = w < least ? least : w;
    s.precision = precision;
    return s;
}

}  // namespace custom_detail
