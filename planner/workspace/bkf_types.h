// Value types of the planner's records and project file: money as a
// fixed-point number with four decimals, OLE Automation dates, 16-bit flags
// and single-byte fixed texts.
#pragma once

#include <array>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "aktext.h"

namespace bkf {

// Money: a 64-bit signed integer holding amount x 10,000. Sums and
// differences are exact; a product or quotient with a floating value is
// computed in double precision and rounded back with fromDouble (nearest
// 1/10,000, halves to even). Beyond the range of money every result
// saturates at its ends, as fromDouble does, so no sum or product wraps
// round to a figure of the other sign.
class Money {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t raw) {
        Money m;
        m.raw_ = raw;
        return m;
    }
    static constexpr Money fromUnits(int64_t whole) { return fromRaw(whole * kScale); }
    // Rounds amount x 10,000 to the nearest integer, halves to even. Values
    // outside the range of money saturate at its ends; NaN gives 0.
    static Money fromDouble(double amount);

    constexpr int64_t raw() const { return raw_; }
    double asDouble() const { return static_cast<double>(raw_) / kScale; }

    constexpr Money operator+(Money o) const {
        int64_t r = 0;
        if (__builtin_add_overflow(raw_, o.raw_, &r)) return o.raw_ > 0 ? max() : min();
        return fromRaw(r);
    }
    constexpr Money operator-(Money o) const {
        int64_t r = 0;
        if (__builtin_sub_overflow(raw_, o.raw_, &r)) return o.raw_ < 0 ? max() : min();
        return fromRaw(r);
    }
    constexpr Money operator-() const { return Money() - *this; }
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    // Money times a whole number stays money, exactly (saturating).
    constexpr Money timesInt(int64_t k) const {
        int64_t r = 0;
        if (__builtin_mul_overflow(raw_, k, &r)) return (raw_ < 0) == (k < 0) ? max() : min();
        return fromRaw(r);
    }
    static constexpr Money max() { return fromRaw(INT64_MAX); }
    static constexpr Money min() { return fromRaw(INT64_MIN); }

    constexpr auto operator<=>(const Money&) const = default;

private:
    int64_t raw_ = 0;
};

// money(x): the rounding used at every money assignment from a float.
inline Money money(double amount) { return Money::fromDouble(amount); }

// Rounds to the nearest integer, halves to even (the rounding of the
// conversions to 16-bit integers).
double roundHalfEven(double x);

// A 16-bit flag: true is -1, false 0.
using Flag = int16_t;
constexpr Flag kTrue = -1;
constexpr Flag kFalse = 0;

// Dates are OLE Automation dates: days since 30 December 1899 as a double,
// the fraction being the time of day (for days before the epoch the
// fraction still counts forwards from midnight).
struct CivilDateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    bool operator==(const CivilDateTime&) const = default;
};
double oleFromCivil(const CivilDateTime& t);
CivilDateTime civilFromOle(double ole);
// The current local date and time, naive (no time zone arithmetic).
double oleNow();

// A text the program writes itself, as its source spells it: a string
// literal or a constexpr text, which the compiler reads where it is made,
// so never a text made as the program runs (a box's, a file's). The
// program's texts are ASCII and need no conversion.
class ProgramText {
public:
    consteval ProgramText(const char* text) : text_(text) {}
    std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

// A fixed text of N single-byte characters. A field never assigned holds
// NULs; a text put in is padded with blanks.
//
// A text goes in as appkit::Cp1252Text or as the program's own ProgramText,
// never as bytes of any kind, so no text reaches a field unconverted: a
// text the user typed only through put (fileTextFromTyped,
// storeTypedText), which refuses a text longer than the field. handOn
// gives one field's text to another at least as wide. assign takes the
// program's own texts and the reference files' bytes
// (appkit::cp1252FromFile), cut to N characters as the reference files
// have always been read.
template <std::size_t N> class FixedText {
public:
    FixedText() { bytes_.fill('\0'); }
    explicit FixedText(ProgramText text) { assign(text); }

    // The program's own texts and the reference files' bytes, cut to N.
    void assign(ProgramText text) { assignBytes(text.text()); }
    void assign(const appkit::Cp1252Text& text) { assignBytes(text.bytes()); }
    FixedText& operator=(ProgramText text) {
        assign(text);
        return *this;
    }
    // Puts a Windows-1252 text into the field, blanks after it. A text of
    // more than N characters is refused, never cut: the field is left as it
    // was and the reason, which says the limit in characters, is answered;
    // "" when stored.
    [[nodiscard]] std::string put(const appkit::Cp1252Text& text) {
        if (text.characters() > N) return appkit::tooManyCharacters(text.characters(), N);
        assign(text);
        return {};
    }
    // The text of another field, its blanks trimmed (trimmed()), as its
    // bytes stand: no narrower field can take one, so nothing is cut.
    template <std::size_t M>
    requires(M <= N) void handOn(const FixedText<M>& from) { assignBytes(from.trimmed()); }
    void clear() { bytes_.fill('\0'); }

    // All N bytes as they stand (NULs and blanks included).
    std::string raw() const { return std::string(bytes_.data(), N); }
    // The text as shown: TrimFixStr of the raw bytes.
    std::string trimmed() const;

    std::array<char, N>& bytes() { return bytes_; }
    const std::array<char, N>& bytes() const { return bytes_; }
    static constexpr std::size_t size() { return N; }
    bool operator==(const FixedText&) const = default;

private:
    // The bytes of a Cp1252Text, a ProgramText or another field, cut to N.
    void assignBytes(std::string_view s) {
        std::size_t n = s.size() < N ? s.size() : N;
        // cp1252: the bytes of a Cp1252Text, a ProgramText or another FixedText
        std::memcpy(bytes_.data(), s.data(), n);
        for (std::size_t i = n; i < N; ++i) bytes_[i] = ' ';
    }

    std::array<char, N> bytes_;
};

// TrimFixStr: empty when the text is empty or starts with NUL (a fixed
// text never assigned); otherwise the text without leading and trailing
// blanks (only the blank character is removed).
std::string TrimFixStr(std::string_view s);

template <std::size_t N> std::string FixedText<N>::trimmed() const {
    return TrimFixStr(std::string_view(bytes_.data(), N));
}

// Texts in the planner's files are single-byte (Windows-1252). This shows
// one in UTF-8; the five bytes the code page leaves undefined show as '?'.
// A typed text goes the other way only through fileTextFromTyped.
std::string utf8FromCp1252(std::string_view s);

// The most characters a counted text of the files holds (its 16-bit length).
constexpr std::size_t kCountedTextMax = 32767;

// A text the user typed (UTF-8) for a text field of the project file: the
// Windows-1252 text the field stores, one byte a character, or the reason
// it is refused. A character Windows-1252 cannot hold refuses the whole
// text, with the reason naming it: it is never turned into "?" or dropped.
// A text of more than `limit` characters (a fixed field's width, or
// kCountedTextMax for a counted text) is refused with the limit, in
// characters: it is never cut. A one-line text refuses control characters
// (a pasted line break or tab); a multi-line one takes line breaks and
// tabs, no other control character.
enum class TextLines { One, Many };
struct FileText {
    std::optional<appkit::Cp1252Text> text;  // when taken
    std::string refusal;                     // why the text is refused; "" when taken
    bool taken() const { return refusal.empty(); }
    // The Windows-1252 bytes when taken; "" when refused.
    std::string bytes() const { return text ? text->bytes() : std::string(); }
};
FileText fileTextFromTyped(std::string_view utf8, std::size_t limit, TextLines lines = TextLines::One);

// Why a typed text cannot go into a fixed field of the files ("" when it
// can): a text left as the field shows it (utf8FromCp1252 of its trimmed
// bytes) keeps the stored bytes; else fileTextFromTyped of its trimmed
// text, at most N characters.
template <std::size_t N> std::string typedTextProblem(const FixedText<N>& field, const std::string& utf8) {
    if (utf8 == utf8FromCp1252(field.trimmed())) return {};
    return fileTextFromTyped(TrimFixStr(utf8), N).refusal;
}

// A typed text into a fixed field of the files: a text left as the field
// shows it keeps the stored bytes; else its Windows-1252 text. A text
// refused (a character Windows-1252 cannot hold, more than N characters)
// leaves the field as it was, and the reason is answered; "" when stored.
template <std::size_t N> [[nodiscard]] std::string storeTypedText(FixedText<N>& field, const std::string& utf8) {
    if (utf8 == utf8FromCp1252(field.trimmed())) return {};
    const FileText t = fileTextFromTyped(TrimFixStr(utf8), N);
    if (!t.text) return t.refusal;
    return field.put(*t.text);
}

// The same for a counted text of the files (kCountedTextMax characters at
// most): a text left as the field shows it, trimmed or whole, keeps the
// stored bytes.
std::string typedTextProblem(const std::string& field, const std::string& utf8, TextLines lines = TextLines::One);
[[nodiscard]] std::string storeTypedText(std::string& field, const std::string& utf8, TextLines lines = TextLines::One);

}  // namespace bkf
