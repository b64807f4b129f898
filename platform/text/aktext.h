// C-locale number formatting and parsing, and Windows-1252 text conversion.
//
// Qt sets the process locale from the environment at start-up, so plain
// printf/atof could write "1,5" under a German locale. Every number that a
// window shows, a file stores or a dialog reads back goes through these
// helpers, which always use the "C" locale and never a fixed-size buffer.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace appkit {

// printf semantics ("%5.2f", "%-5.2f", "%ld", "%%", ...) into a std::string.
std::string cfmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vcfmt(const char* format, va_list args);

// A number a user typed, read whole or refused with its reason.
//
// Every entry of the programs reads what the user typed through
// ReadTypedNumber. Blanks (spaces, tabs) around the text are allowed; the
// rest must be one whole number in the C form: an optional sign, digits
// with an optional "." decimal point, and an optional exponent ("1e3").
// A comma is never a decimal mark, in any locale: the programs write
// numbers with a point everywhere, so "12,5" is refused with a reason that
// says how to write it, never read as 125 or 12. Entries that take amounts
// (money, volumes, counts of trees) also read the texts they show
// themselves: a "$" before the digits (after or before the sign) and
// commas between groups of exactly three digits in the whole part
// ("1,500", "$12,345.67"). Hexadecimal, "nan", "inf", a number too large
// for a double and an empty text are refused. Nothing here depends on the
// process locale.
struct TypedNumberRules {
    bool amounts = false;  // "$" and thousands marks accepted
};

// The result cannot be dropped, and it gives its number only with its
// outcome: Number() is empty when the text was refused, and the caller
// says what then happens (the reason shown, the old value kept).
class [[nodiscard]] TypedNumber {
public:
    // Whether the text was read whole (Take), and why it was refused
    // (Refuse), as a sentence; "" when read. Only Take and Refuse set
    // them, so a number and a reason never stand together.
    bool Ok() const { return ok_; }
    const std::string& Reason() const { return reason_; }
    // Whether the text held nothing but blanks.
    bool Blank() const { return blank_; }
    // The number as written, for readers that keep exact decimals (money):
    // the sign, the digits of the whole part (thousands marks dropped), of
    // the fraction, and the exponent (0 without one). Only the reader
    // writes them, from the text it read, so they never contradict
    // Number().
    bool Negative() const { return negative_; }
    const std::string& WholeDigits() const { return wholeDigits_; }
    const std::string& FractionDigits() const { return fractionDigits_; }
    long Exponent() const { return exponent_; }

    // The number when the text was read whole; nothing when refused.
    std::optional<double> Number() const { return ok_ ? std::optional<double>(number_) : std::nullopt; }
    // Takes `number` as kept (an entry that keeps its untouched value):
    // ok, with no reason and no digits written.
    void Take(double number) {
        *this = TypedNumber();
        ok_ = true;
        number_ = number;
    }
    // Refuses the text with `why`.
    void Refuse(std::string why) {
        ok_ = false;
        number_ = 0.0;
        reason_ = std::move(why);
    }

private:
    friend struct TypedNumberReader;  // aktext.cpp's reader, the only writer of the digits

    bool ok_ = false;
    std::string reason_;
    double number_ = 0.0;
    bool blank_ = false;
    bool negative_ = false;
    std::string wholeDigits_;
    std::string fractionDigits_;
    long exponent_ = 0;
};

TypedNumber ReadTypedNumber(std::string_view text, TypedNumberRules rules = {});

// A figure held as a float, written as a user types it (no exponent): at
// least `least` decimals, and as many more as it takes to read back as the
// same float ("52.55" for 52.55f, where "%.1f" gives "52.5"; "25.0" for 25
// with one decimal at least).
std::string FloatFigure(double value, int least = 0);
// The same of a float shown times `scale` (a fraction shown as a percent,
// x 100): value x scale with as many decimals as it takes for the text,
// divided by `scale`, to read back as the same float ("4.05" for 0.0405f).
std::string FloatFigure(double value, double scale, int least);

// A figure of a message in the message's own printf form for it ("%.2f",
// "%3.1f", "%.01f", "%.0lf", "%lf", "%-6.1f"): the form's text wherever it
// reads back as the figure the program used (10 under "%.2f" is "10.00", 35
// under "%3.1f" "35.0"); else the figure with as many decimals as it takes
// to read back as that figure, in the form's width (100.05 under "%.1f" is
// "100.05", never "100.1"; 7.501 under "%.2f" "7.501"; 0.04 under "%.1f"
// "0.04"). A float reads back as a float, a double as a double, so pass the
// figure as the program holds it. A figure of 1e15 or more that the form
// would not show in few figures is written in the exponent form ("1e+30");
// never "-0". Every message that states a figure writes it through this.
std::string StatedFigure(const char* form, float value);
std::string StatedFigure(const char* form, double value);

// A message whose printf form states figures: cfmt, each floating-point
// figure ("%.2f", "%3.1f", "%lf", ...) written by StatedFigure. A figure
// that a float holds exactly is read back as a float (the messages' figures
// are the floats of the records), any other as a double.
std::string StatedText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// `value` with one decimal, or with as many more as it takes for the figure
// shown to lie on the same side of `other` as `value` does: the figures are
// compared as values, never as texts, so a message never rounds one figure
// across the other (16.04 beside 16 is "16.04"; 18.999 beside 19 "18.999",
// never "19.00"; 100.51 beside a bound of 100.5 "100.51"). A figure that is
// not 0 never reads as 0 (0.04 beside 16 is "0.04", never "0.0"). Equal
// figures have one decimal. A float is compared as a float. The other figure of
// the message is written as it is (StatedFigure), so that the two read in
// the order of the figures. Past 1e15 in the exponent form ("1e+39").
std::string FigureApartFrom(float value, float other);
std::string FigureApartFrom(double value, double other);

// Two figures of one message where `other` is said elsewhere to one
// decimal (a table's column, a list): `other` to one decimal, as the rest
// of the program says it, and `value` with as many decimals as it takes to
// lie on its own side of `other` and never read as the tenth `other` is
// said as, so that one figure has one spelling and the two read apart, in
// the order of the figures (a stored 45.8872ft beside 45.92ft said
// "45.9ft" is "45.89ft"; 62.3167ft beside 62.32ft said "62.3ft" is
// "62.317ft", never "62.3ft"). Equal figures read alike. Only where
// `value` is that tenth itself (45.9 beside 45.92), or the tenth would
// read as 0, is `other` written as it is (StatedFigure) and `tenths`
// false.
struct FiguresApart {
    std::string value;
    std::string other;
    bool tenths = false;  // `other` is written to one decimal
};
FiguresApart FiguresApartInTenths(float value, float other);

// The decimals a number read by ReadTypedNumber is written with: its
// digits up to the last that is not 0, counted from the decimal point the
// exponent moved ("12.50", "1.25e1" and "1250e-2" have 1; "1e10" none).
long WrittenDecimals(const TypedNumber& n);

// A whole number a user typed: ReadTypedNumber's text whose value is a
// whole number within [lowest, highest]; otherwise refused with a reason
// ("Enter a whole number." or the range).
TypedNumber ReadTypedWholeNumber(std::string_view text, long long lowest, long long highest,
                                 TypedNumberRules rules = {});

// A number in a file, read in the C form under every locale.
//
// Every reader of numbers in files (settings, tables, fixed-column input
// lines, reference files, the batch programs' outputs) goes through these
// two, and nothing else in the programs turns text into a number. A number
// is written as the programs write it: blanks first (space, tab, line ends,
// vertical tab, form feed), an optional sign, then digits with an optional
// "." decimal point and an optional exponent ("1e3") for ReadFileNumber,
// digits alone for ReadFileWholeNumber. A comma, "nan", "inf", hexadecimal
// and an empty text hold no number; a number a double (or a long long)
// cannot hold, or one beyond the limits the caller gives, is out of range,
// never read as another.
//
// The reader always says what it found, and the result cannot be dropped:
// a format that takes only the number at the start of a field ("12.5 ha"
// gives 12.5) still learns that more followed, and must tell the user what
// it used. The value is the one std::from_chars gives for the digits, so
// every file reads the same as before for good input.
enum class FileRead {
    Whole,       // one number, with nothing but blanks around it
    MoreAfter,   // a number, then text that is not part of it ("32,5" is 32, then ",5")
    NoNumber,    // no number at the start ("", "nan", "abc", ",5")
    OutOfRange,  // a number beyond what a double (long long) holds or beyond the limits given
};

// Each result gives its number only with its outcome: Whole() when the
// text was one number, Leading() when a number starts it (the caller then
// reports what followed, from `end`), Beyond() for a message about a
// number beyond the limits; each is empty for any other outcome.
template <typename Number> class [[nodiscard]] FileNumberOf {
public:
    FileNumberOf(FileRead read, Number number, std::size_t at) : outcome(read), end(at), number_(number) {}

    FileRead outcome;
    std::size_t end;  // where the number ends in the text (Whole, MoreAfter); 0 otherwise

    // The number when the text held it with nothing but blanks around it.
    std::optional<Number> Whole() const {
        return outcome == FileRead::Whole ? std::optional<Number>(number_) : std::nullopt;
    }
    // The number at the start of the text: Whole or MoreAfter.
    std::optional<Number> Leading() const {
        return outcome == FileRead::Whole || outcome == FileRead::MoreAfter ? std::optional<Number>(number_)
                                                                            : std::nullopt;
    }
    // OutOfRange: the number beyond the limits given, for a message (0 when
    // the number's type cannot hold it).
    std::optional<Number> Beyond() const {
        return outcome == FileRead::OutOfRange ? std::optional<Number>(number_) : std::nullopt;
    }

private:
    Number number_;
};

using FileNumber = FileNumberOf<double>;
using FileWholeNumber = FileNumberOf<long long>;

[[nodiscard]] FileNumber ReadFileNumber(std::string_view text, double lowest = -1.7976931348623157e308,
                                        double highest = 1.7976931348623157e308);
[[nodiscard]] FileWholeNumber ReadFileWholeNumber(std::string_view text, long long lowest = -9223372036854775807LL - 1,
                                                  long long highest = 9223372036854775807LL);

// Whether a format that reads the number at the start of a field has one:
// Whole or MoreAfter (the caller then reports what followed).
inline bool HasLeadingNumber(FileRead outcome) { return outcome == FileRead::Whole || outcome == FileRead::MoreAfter; }

// What was wrong with a text not read whole, as words for a message:
// "more text after the number", "no number", "a number beyond what the
// field holds"; "" for Whole.
std::string FileReadProblem(FileRead outcome);

// Puts the C library's numbers back in the C form (LC_NUMERIC "C") for the
// whole process. Qt's application object sets every category of the C
// library to the user's locale; every program with a window calls this
// right after making its application object, so that printf, strtod and
// sscanf anywhere in the program write and read "12.5" in every locale.
// The other categories (texts, sorting, money) stay the user's. False when
// the C library refused (it never does for "C").
bool UseCNumbers();

// Windows-1252 <-> UTF-8. Characters that Windows-1252 cannot hold become '?'.
// The five undefined code points (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 controls of the same number, as Windows does, so every byte round-trips.
std::string cp1252ToUtf8(std::string_view bytes);
std::string utf8ToCp1252(std::string_view utf8);

// A text in Windows-1252, one byte a character, as a record, a file or a
// packet keeps it. Only two things make one: cp1252FromTyped, from a text
// the user typed that it took, and cp1252FromFile, from the bytes of a
// file (already Windows-1252). Every setter of a record's text field takes
// this type, so a text reaches a field only converted once, by the one
// writer. An empty text is the only one made from nothing.
class Cp1252Text;
enum class TypedLines { One, Many };
struct TypedCp1252;
TypedCp1252 cp1252FromTyped(std::string_view utf8, std::string_view holder, std::size_t limit = 0,
                            TypedLines lines = TypedLines::One);
Cp1252Text cp1252FromFile(std::string_view fileBytes);

class Cp1252Text {
public:
    Cp1252Text() = default;
    const std::string& bytes() const { return bytes_; }
    // One byte a character.
    std::size_t characters() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    bool operator==(const Cp1252Text&) const = default;

private:
    explicit Cp1252Text(std::string bytes) : bytes_(std::move(bytes)) {}
    friend TypedCp1252 cp1252FromTyped(std::string_view, std::string_view, std::size_t, TypedLines);
    friend Cp1252Text cp1252FromFile(std::string_view);

    std::string bytes_;
};

// A text the user typed (UTF-8) for a text a file or a packet keeps in
// Windows-1252: its bytes, one a character, or the reason it is refused.
// A character Windows-1252 cannot hold (or one of its five undefined code
// points) refuses the whole text, with the reason naming the character and
// `holder` ("the project file", "the plot file", ...): it is never turned
// into "?" or dropped. A text of more than `limit` characters (0: no limit)
// is refused with its limit, in characters, never cut. A one-line text
// refuses control characters; a text of several lines takes line breaks
// and tabs. Every box whose text a file or packet keeps reads it through
// this.
struct TypedCp1252 {
    std::optional<Cp1252Text> text;  // when taken
    std::string refusal;             // why the text is refused; "" when taken
    bool taken() const { return refusal.empty(); }
    // The Windows-1252 bytes when taken; "" when refused.
    std::string bytes() const { return text ? text->bytes() : std::string(); }
};

// The bytes of a file's text field, as they stand (Windows-1252 already):
// the text to hand on to another record or packet.
Cp1252Text cp1252FromFile(std::string_view fileBytes);

// Puts `text` into a record's text field of `size` bytes, the rest filled
// with NULs. With `terminated` the field keeps a NUL after the text, so it
// holds `size` - 1 characters; else `size`. A text longer than that is
// refused, never cut: the field is left as it was and the reason, which
// says the limit in characters, is answered; "" when stored.
[[nodiscard]] std::string putCp1252Field(char* field, std::size_t size, const Cp1252Text& text, bool terminated = true);
template <std::size_t N>
[[nodiscard]] std::string putCp1252Field(char (&field)[N], const Cp1252Text& text, bool terminated = true) {
    return putCp1252Field(field, N, text, terminated);
}
// The text a field of `size` bytes holds: up to its first NUL.
Cp1252Text cp1252FromField(const char* field, std::size_t size);
template <std::size_t N> Cp1252Text cp1252FromField(const char (&field)[N]) { return cp1252FromField(field, N); }
// The refusal of a text of `characters` characters in a box or field that
// holds at most `limit`.
std::string tooManyCharacters(std::size_t characters, std::size_t limit);

// The number of characters of a UTF-8 text (a byte that starts no
// character counts as one).
std::size_t utf8Characters(std::string_view utf8);
// True for the five byte values Windows-1252 leaves undefined.
bool undefinedInCp1252(unsigned char b);

}  // namespace appkit
