#include "aktext.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

namespace appkit {
namespace {

// One "C" locale object for the process, created on first use.
locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the "C" locale for its lifetime.
class CLocaleScope {
public:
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
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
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

bool UseCNumbers() { return std::setlocale(LC_NUMERIC, "C") != nullptr; }

namespace {

// The reasons of a refusal: those of a number, and those of a box that
// holds a whole number (which never suggests writing "12.5").
struct Reasons {
    const char* blank;
    const char* notANumber;
    const char* comma;
    const char* commaInAmount;
    const char* tooLarge;
    const char* tooSmall;
};

constexpr Reasons kNumberReasons{
    "Enter a number.",
    "Enter a number, written like 12.5 or -3.",
    "Write the number with a point as the decimal mark and no commas, like 12.5.",
    "Write the number with a point as the decimal mark, like 12.5; a comma may only separate thousands, like 1,500.",
    "The number is too large to be held.",
    "The number is too small to be held.",
};

constexpr Reasons kWholeNumberReasons{
    "Enter a whole number.",
    "Enter a whole number, written like 12 or -3.",
    "Enter a whole number with no commas, like 12.",
    "Enter a whole number; a comma may only separate thousands, like 1,500.",
    "Enter a whole number small enough to be held.",
    "Enter a whole number.",
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

TypedNumber refused(const char* reason) {
    TypedNumber n;
    n.Refuse(reason);
    return n;
}

// Reads the whole part's digits at text[i...], with thousands marks where
// allowed: groups of exactly three digits after a first group of one to
// three that is not zero (no thousands mark follows a leading zero, so
// "0,500" is a decimal comma). commaMisused is set when a comma stands
// anywhere else.
void readWholeDigits(std::string_view t, std::size_t& i, bool marks, std::string& digits, bool& commaMisused) {
    std::size_t groupLength = 0;
    bool grouped = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (isDigit(c)) {
            digits += c;
            ++groupLength;
        } else if (c == ',') {
            bool firstGroupFits = !grouped && groupLength >= 1 && groupLength <= 3 &&
                                  digits.find_first_not_of('0') != std::string::npos;
            bool laterGroupFits = grouped && groupLength == 3;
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

// Whether a number whose double cannot hold it lies below the smallest
// one (rather than above the largest): the power of ten of its first
// significant digit is negative.
bool beyondTheSmallest(const TypedNumber& n) {
    const std::size_t whole = n.WholeDigits().find_first_not_of('0');
    long long power = n.Exponent();
    if (whole != std::string::npos) {
        power += static_cast<long long>(n.WholeDigits().size() - whole) - 1;
    } else {
        const std::size_t first = n.FractionDigits().find_first_not_of('0');
        power -= static_cast<long long>(first == std::string::npos ? 0 : first + 1);
    }
    return power < 0;
}

}  // namespace

// The one writer of a TypedNumber's digits: they are the text's own.
struct TypedNumberReader {
    static TypedNumber Read(std::string_view text, TypedNumberRules rules, const Reasons& why);
};

TypedNumber TypedNumberReader::Read(std::string_view text, TypedNumberRules rules, const Reasons& why) {
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    std::string_view t = text.substr(b, e - b);
    if (t.empty()) {
        TypedNumber n = refused(why.blank);
        n.blank_ = true;
        return n;
    }
    const char* commaReason = rules.amounts ? why.commaInAmount : why.comma;
    TypedNumber n;
    std::size_t i = 0;
    bool signSeen = false;
    auto readSign = [&] {
        if (!signSeen && i < t.size() && (t[i] == '-' || t[i] == '+')) {
            n.negative_ = t[i] == '-';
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
    readWholeDigits(t, i, rules.amounts, n.wholeDigits_, commaMisused);
    if (commaMisused) return refused(commaReason);
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && isDigit(t[i]); ++i) n.fractionDigits_ += t[i];
    }
    if (n.wholeDigits_.empty() && n.fractionDigits_.empty()) {
        return refused(i < t.size() && t[i] == ',' ? commaReason : why.notANumber);
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) negativeExponent = t[i++] == '-';
        std::size_t start = i;
        long magnitude = 0;
        for (; i < t.size() && isDigit(t[i]); ++i)
            if (magnitude < 100000) magnitude = magnitude * 10 + (t[i] - '0');
        if (i == start) return refused(why.notANumber);
        n.exponent_ = negativeExponent ? -magnitude : magnitude;
    }
    if (i != t.size()) return refused(t[i] == ',' ? commaReason : why.notANumber);

    std::string plain = n.wholeDigits_.empty() ? std::string("0") : n.wholeDigits_;
    if (!n.fractionDigits_.empty()) plain += "." + n.fractionDigits_;
    if (n.exponent_ != 0) plain += "e" + std::to_string(n.exponent_);
    double value = 0.0;
    auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    bool allZero = (n.wholeDigits_ + n.fractionDigits_).find_first_not_of('0') == std::string::npos;
    if (res.ec == std::errc::result_out_of_range && !allZero) {
        return refused(beyondTheSmallest(n) ? why.tooSmall : why.tooLarge);
    }
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size() || !std::isfinite(value)) {
        return refused(why.notANumber);
    }
    value = n.negative_ ? -value : value;
    n.ok_ = true;
    n.number_ = value == 0.0 ? 0.0 : value;  // no negative zero
    return n;
}

TypedNumber ReadTypedNumber(std::string_view text, TypedNumberRules rules) {
    return TypedNumberReader::Read(text, rules, kNumberReasons);
}

std::string FloatFigure(double value, int least) { return FloatFigure(value, 1.0, least); }

std::string FloatFigure(double value, double scale, int least) {
    const double shown = value * scale;
    for (int d = std::max(least, 0); d <= 20; ++d) {
        const std::string t = cfmt("%.*f", d, shown + 0.0);  // + 0.0: never "-0"
        const std::optional<double> back = ReadFileNumber(t).Whole();
        if (back && static_cast<float>(*back / scale) == static_cast<float>(value)) return t;
    }
    return cfmt("%.9g", shown);
}

namespace {

// The parts of a printf form of one floating-point figure that shape its
// text: "%-8.2lf" is left-aligned, 8 wide, 2 decimals.
struct FigureForm {
    bool left = false;
    int width = 0;
    int decimals = 6;
};

FigureForm ReadFigureForm(const char* form) {
    FigureForm f;
    const char* p = form ? std::strchr(form, '%') : nullptr;
    if (!p) return f;
    for (++p; *p == '-' || *p == '+' || *p == ' ' || *p == '0' || *p == '#'; ++p)
        if (*p == '-') f.left = true;
    for (; isDigit(*p); ++p) f.width = std::min(f.width * 10 + (*p - '0'), 64);
    if (*p == '.') {
        f.decimals = 0;
        for (++p; isDigit(*p); ++p) f.decimals = std::min(f.decimals * 10 + (*p - '0'), 30);
    }
    return f;
}

std::string InWidth(std::string text, const FigureForm& f) {
    const std::size_t width = static_cast<std::size_t>(f.width);
    if (text.size() < width) text.insert(f.left ? text.end() : text.begin(), width - text.size(), ' ');
    return text;
}

// Figures past this are written in the exponent form where a form would
// need more figures than a figure holds.
constexpr double kLargestFixed = 1e15;

// The fewest figures that read back as `value` (never "-0"): fixed below
// kLargestFixed, else in the exponent form.
template <typename T> std::string ShortestFigure(T value) {
    value = value + T(0);
    if (!std::isfinite(value)) return cfmt("%g", static_cast<double>(value));
    char text[96];
    const auto fixed = std::fabs(value) < kLargestFixed ? std::chars_format::fixed : std::chars_format::scientific;
    const auto r = std::to_chars(text, text + sizeof text, value, fixed);
    return r.ec == std::errc() ? std::string(text, r.ptr) : cfmt("%.17g", static_cast<double>(value));
}

// The figure a text reads back as, held as the program holds it.
template <typename T> std::optional<T> ReadBack(const std::string& text) {
    const std::optional<double> back = ReadFileNumber(text).Whole();
    if (!back) return std::nullopt;
    return static_cast<T>(*back);
}

template <typename T> std::string StatedFigureOf(const char* form, T value) {
    value = value + T(0);  // never "-0"
    const FigureForm f = ReadFigureForm(form);
    if (std::isfinite(value) && std::fabs(value) < kLargestFixed) {
        const std::string text = cfmt("%.*f", f.decimals, static_cast<double>(value));
        if (ReadBack<T>(text) == value) return InWidth(text, f);
    }
    return InWidth(ShortestFigure(value), f);
}

template <typename T> int SideOf(T figure, T mark) { return (figure > mark) - (figure < mark); }

template <typename T> std::string FigureApartFromOf(T value, T other) {
    value = value + T(0);
    if (!std::isfinite(value) || std::fabs(value) >= kLargestFixed) return ShortestFigure(value);
    const int wanted = SideOf(value, other);
    const int sign = SideOf(value, T(0));
    if (wanted == 0 && sign == 0) return cfmt("%.1f", static_cast<double>(value));
    for (int decimals = 1; decimals <= 20; ++decimals) {
        const std::string text = cfmt("%.*f", decimals, static_cast<double>(value));
        const std::optional<T> back = ReadBack<T>(text);
        // On the value's side of the other figure, and never "0.0" for a
        // figure that is not 0.
        if (back && SideOf(*back, other) == wanted && SideOf(*back, T(0)) == sign) return text;
    }
    return ShortestFigure(value);
}

}  // namespace

std::string StatedFigure(const char* form, float value) { return StatedFigureOf(form, value); }
std::string StatedFigure(const char* form, double value) { return StatedFigureOf(form, value); }

std::string StatedText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out;
    const char* p = format;
    while (*p) {
        const char* sign = std::strchr(p, '%');
        if (!sign) {
            out += p;
            break;
        }
        out.append(p, sign);
        // One conversion: flags, width, precision, length, and its letter.
        const char* q = sign + 1;
        while (*q && std::strchr("-+ #0", *q)) ++q;
        while (isDigit(*q)) ++q;
        if (*q == '.')
            for (++q; isDigit(*q);) ++q;
        while (*q && std::strchr("hlLqjzt", *q)) ++q;
        if (!*q) {
            out += sign;
            break;
        }
        const std::string spec(sign, q + 1);
        const bool isLong = spec.find('l') != std::string::npos;
        const bool isLongLong = spec.find("ll") != std::string::npos;
        switch (*q) {
            case '%': out += '%'; break;
            case 'e':
            case 'E':
            case 'g':
            case 'G': out += cfmt(spec.c_str(), va_arg(args, double)); break;
            case 'f':
            case 'F': {
                const double v = va_arg(args, double);
                const float held = static_cast<float>(v);
                out += static_cast<double>(held) == v ? StatedFigure(spec.c_str(), held)
                                                      : StatedFigure(spec.c_str(), v);
                break;
            }
            case 'd':
            case 'i':
                out += isLongLong ? cfmt(spec.c_str(), va_arg(args, long long))
                       : isLong   ? cfmt(spec.c_str(), va_arg(args, long))
                                  : cfmt(spec.c_str(), va_arg(args, int));
                break;
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                out += isLongLong ? cfmt(spec.c_str(), va_arg(args, unsigned long long))
                       : isLong   ? cfmt(spec.c_str(), va_arg(args, unsigned long))
                                  : cfmt(spec.c_str(), va_arg(args, unsigned));
                break;
            case 'c': out += cfmt(spec.c_str(), va_arg(args, int)); break;
            case 's': out += cfmt(spec.c_str(), va_arg(args, const char*)); break;
            default: out += spec; break;
        }
        p = q + 1;
    }
    va_end(args);
    return out;
}

std::string FigureApartFrom(float value, float other) { return FigureApartFromOf(value, other); }
std::string FigureApartFrom(double value, double other) { return FigureApartFromOf(value, other); }

FiguresApart FiguresApartInTenths(float value, float other) {
    FiguresApart texts;
    texts.other = cfmt("%.1f", static_cast<double>(other + 0.0f));
    const std::optional<float> shown = ReadBack<float>(texts.other);
    const int side = SideOf(value, other);
    if (std::isfinite(other) && shown && SideOf(*shown, 0.0f) == SideOf(other, 0.0f)) {
        texts.tenths = true;
        if (!std::isfinite(value) || std::fabs(value) >= kLargestFixed) {
            texts.value = FigureApartFromOf(value, *shown);  // in the exponent form, or "inf"
            return texts;
        }
        if (side == 0) {
            texts.value = texts.other;
            return texts;
        }
        // On the value's side of the other figure, never reading as the
        // tenth the other is said as, and never "0.0" for a figure that is
        // not 0.
        for (int decimals = 1; decimals <= 20; ++decimals) {
            const std::string text = cfmt("%.*f", decimals, static_cast<double>(value + 0.0f));
            const std::optional<float> back = ReadBack<float>(text);
            if (back && SideOf(*back, other) == side && *back != *shown && SideOf(*back, 0.0f) == SideOf(value, 0.0f)) {
                texts.value = text;
                return texts;
            }
        }
        texts.tenths = false;  // the value is the tenth itself
    }
    texts.other = StatedFigureOf("%.1f", other);
    texts.value = FigureApartFromOf(value, other);
    return texts;
}

long WrittenDecimals(const TypedNumber& n) {
    const std::string digits = n.WholeDigits() + n.FractionDigits();
    const std::size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos) return 0;
    const long point = static_cast<long>(n.WholeDigits().size()) + n.Exponent();
    return std::max(0L, static_cast<long>(last) + 1 - point);
}

TypedNumber ReadTypedWholeNumber(std::string_view text, long long lowest, long long highest, TypedNumberRules rules) {
    const std::string range = cfmt("Enter a whole number from %lld to %lld.", lowest, highest);
    TypedNumber n = TypedNumberReader::Read(text, rules, kWholeNumberReasons);
    const std::optional<double> value = n.Number();
    if (!value) {
        // A number too large or too small for a double is outside the range.
        if (n.Reason() == kWholeNumberReasons.tooLarge) n.Refuse(range);
        return n;
    }
    if (*value != std::floor(*value)) return refused("Enter a whole number.");
    if (*value < static_cast<double>(lowest) || *value > static_cast<double>(highest)) return refused(range.c_str());
    return n;
}

namespace {

// The blanks before a number in a file (those the C library's scanf and
// atof pass over).
// Tab, line feed, vertical tab, form feed and carriage return are 9 to 13.
bool isFileBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::size_t skipFileBlanks(std::string_view t, std::size_t i) {
    while (i < t.size() && isFileBlank(t[i])) ++i;
    return i;
}

std::size_t skipDigits(std::string_view t, std::size_t i) {
    while (i < t.size() && isDigit(t[i])) ++i;
    return i;
}

// Where the number of the C form at t[i...] ends (digits with an optional
// point, at least one digit, then an optional exponent); i when none.
std::size_t numberEnd(std::string_view t, std::size_t i) {
    const std::size_t whole = skipDigits(t, i);
    std::size_t k = whole;
    if (k < t.size() && t[k] == '.') k = skipDigits(t, k + 1);
    if (k - i == 0 || (whole == i && k == i + 1)) return i;
    if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
        std::size_t x = k + 1;
        if (x < t.size() && (t[x] == '-' || t[x] == '+')) ++x;
        const std::size_t digits = skipDigits(t, x);
        if (digits > x) k = digits;
    }
    return k;
}

// Whole when only blanks follow the number that ends at `end`, else MoreAfter.
FileRead outcomeAfter(std::string_view t, std::size_t end) {
    return skipFileBlanks(t, end) == t.size() ? FileRead::Whole : FileRead::MoreAfter;
}

FileNumber noFileNumber() { return FileNumber{FileRead::NoNumber, 0.0, 0}; }

// A number read, checked against the caller's limits.
FileNumber fileNumberWithin(std::string_view t, double value, std::size_t end, double lowest, double highest) {
    if (!(value >= lowest && value <= highest)) return FileNumber{FileRead::OutOfRange, value, 0};
    return FileNumber{outcomeAfter(t, end), value, end};
}

// ReadFileNumber's general way, for the number whose sign (if any) ends at
// text[i]: finds where it ends, then has std::from_chars convert it.
FileNumber readFileNumberGeneral(std::string_view text, std::size_t i, bool negative, double lowest, double highest) {
    const std::size_t end = numberEnd(text, i);
    if (end == i) return noFileNumber();
    const std::string_view digits = text.substr(i, end - i);
    double value = 0.0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        const std::size_t mark = digits.find_first_of("eE");
        if (digits.substr(0, mark).find_first_not_of("0.") != std::string_view::npos)
            return FileNumber{FileRead::OutOfRange, 0.0, 0};
        value = 0.0;
    } else if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || !std::isfinite(value)) {
        return noFileNumber();
    }
    return fileNumberWithin(text, negative ? -value : value, end, lowest, highest);
}

}  // namespace

// A plain decimal ("12.345", "7", ".5", "5.") of at most 15 digits is read
// as its digits are found, in one pass: they make a whole number below 2^53
// and the fraction's power of ten is exact, so one division rounds correctly,
// to the value std::from_chars gives. Anything else (an exponent, more
// digits, no digits) is read the general way.
FileNumber ReadFileNumber(std::string_view text, double lowest, double highest) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text.data();
    const char* const last = p + text.size();
    while (p < last && isFileBlank(*p)) ++p;
    const bool negative = p < last && *p == '-';
    if (p < last && (*p == '-' || *p == '+')) ++p;
    const char* const from = p;
    std::uint64_t whole = 0;  // not the digits' value past 19 of them, and then unused
    for (unsigned d; p < last && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) whole = whole * 10 + d;
    std::size_t digits = static_cast<std::size_t>(p - from), fraction = 0;
    if (p < last && *p == '.') {
        const char* const point = ++p;
        for (unsigned d; p < last && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
            whole = whole * 10 + d;
        fraction = static_cast<std::size_t>(p - point);
        digits += fraction;
    }
    const std::size_t i = static_cast<std::size_t>(from - text.data());
    if (digits == 0 || digits > 15 || (p < last && (*p == 'e' || *p == 'E')))
        return readFileNumberGeneral(text, i, negative, lowest, highest);
    const double value = static_cast<double>(whole) / kPow10[fraction];
    return fileNumberWithin(text, negative ? -value : value, static_cast<std::size_t>(p - text.data()), lowest,
                            highest);
}

FileWholeNumber ReadFileWholeNumber(std::string_view text, long long lowest, long long highest) {
    std::size_t i = skipFileBlanks(text, 0);
    const std::size_t sign = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t end = skipDigits(text, i);
    if (end == i) return FileWholeNumber{FileRead::NoNumber, 0, 0};
    // The minus sign is the conversion's own, so the most negative number is
    // read too; a plus sign is not.
    const char* from = text[sign] == '-' ? text.data() + sign : text.data() + i;
    long long value = 0;
    const auto r = std::from_chars(from, text.data() + end, value);
    if (r.ec != std::errc()) return FileWholeNumber{FileRead::OutOfRange, 0, 0};
    if (value < lowest || value > highest) return FileWholeNumber{FileRead::OutOfRange, value, 0};
    return FileWholeNumber{outcomeAfter(text, end), value, end};
}

std::string FileReadProblem(FileRead outcome) {
    switch (outcome) {
        case FileRead::Whole: return "";
        case FileRead::MoreAfter: return "more text after the number";
        case FileRead::NoNumber: return "no number";
        case FileRead::OutOfRange: return "a number beyond what the field holds";
    }
    return "";
}

namespace {
// Unicode code points of Windows-1252 bytes 0x80..0x9F.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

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
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        i += len;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == c) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        out += mapped;
    }
    return out;
}

bool undefinedInCp1252(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

namespace {

// The length of the UTF-8 sequence its lead byte starts (1 for a byte that
// starts none, which the conversion then refuses).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// A control character the text cannot hold: any in one line; in several,
// all but the line breaks and the tab.
bool controlRefused(unsigned char b, TypedLines lines) {
    if (b >= 0x20 && b != 0x7F) return false;
    return lines == TypedLines::One || !(b == '\r' || b == '\n' || b == '\t');
}

// Why one character (its UTF-8 bytes) cannot be stored, or "" with its
// byte put in `byte`.
std::string characterRefusal(std::string_view ch, std::string_view holder, TypedLines lines, std::string& byte) {
    if (ch.size() == 1 && controlRefused(static_cast<unsigned char>(ch[0]), lines))
        return lines == TypedLines::One
                   ? "A line break, tab or other control character cannot be stored: this box holds one line of text."
                   : "A control character other than a line break or tab cannot be stored.";
    byte = utf8ToCp1252(ch);
    // One byte that stands for the character: '?' only for a '?', and none
    // of the five code points Windows-1252 leaves undefined.
    if (byte.size() == 1 && (byte != "?" || ch == "?") && !undefinedInCp1252(static_cast<unsigned char>(byte[0])))
        return {};
    const bool character = ch.size() > 1 || static_cast<unsigned char>(ch[0]) < 0x80;
    return (character ? "The character \"" + std::string(ch) + "\" cannot be stored"
                      : std::string("A byte that is no character cannot be stored")) +
           ": " + std::string(holder) + " holds only the characters of Windows-1252 (Western European).";
}

}  // namespace

std::size_t utf8Characters(std::string_view utf8) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++n)
        i += std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    return n;
}

TypedCp1252 cp1252FromTyped(std::string_view utf8, std::string_view holder, std::size_t limit, TypedLines lines) {
    TypedCp1252 out;
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        std::string byte;
        out.refusal = characterRefusal(utf8.substr(i, n), holder, lines, byte);
        if (!out.refusal.empty()) return out;
        bytes += byte;
        i += n;
    }
    if (limit != 0 && bytes.size() > limit) {
        out.refusal = tooManyCharacters(bytes.size(), limit);
        return out;
    }
    out.text = Cp1252Text(std::move(bytes));
    return out;
}

Cp1252Text cp1252FromFile(std::string_view fileBytes) { return Cp1252Text(std::string(fileBytes)); }

std::string tooManyCharacters(std::size_t characters, std::size_t limit) {
    return cfmt("The text is %zu characters long: this box holds at most %zu.", characters, limit);
}

std::string putCp1252Field(char* field, std::size_t size, const Cp1252Text& text, bool terminated) {
    const std::size_t room = terminated && size > 0 ? size - 1 : size;
    if (text.characters() > room) return tooManyCharacters(text.characters(), room);
    std::memset(field, 0, size);
    std::memcpy(field, text.bytes().data(), text.characters());
    return {};
}

Cp1252Text cp1252FromField(const char* field, std::size_t size) {
    std::size_t n = 0;
    while (n < size && field[n] != '\0') ++n;
    return cp1252FromFile(std::string_view(field, n));
}

}  // namespace appkit
