#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>

#include "bkf_format.h"
#include "bkf_helpers.h"
#include "bkf_types.h"

using namespace bkf;

TEST(Money, RoundsHalvesToEvenAtTheFourthDecimal) {
    struct Case {
        double in;
        int64_t raw;
    };
    const Case cases[] = {
        {0.00125, 12},    {0.00135, 14},      {0.00375, 38}, {-0.00125, -12},    {-0.00135, -14},
        {1.23456, 12346}, {-1.23454, -12345}, {0.0, 0},      {1000.0, 10000000},
    };
    for (const Case& c : cases) EXPECT_EQ(money(c.in).raw(), c.raw) << c.in;
    EXPECT_EQ(money(std::nan("")).raw(), 0);
    EXPECT_EQ(money(1e300).raw(), INT64_MAX);
    EXPECT_EQ(money(-1e300).raw(), INT64_MIN);
}

TEST(Money, SumsAreExactWhereDoublesAreNot) {
    Money a = Money::fromRaw(1000), b = Money::fromRaw(2000);  // 0.1 and 0.2
    EXPECT_EQ((a + b).raw(), 3000);
    EXPECT_EQ((a - b).raw(), -1000);
    EXPECT_EQ(Money::fromRaw(12345).timesInt(3).raw(), 37035);
    EXPECT_NE(0.1 + 0.2, 0.3);
}

TEST(Money, SumsAndProductsSaturateInsteadOfWrapping) {
    const Money top = Money::max(), bottom = Money::min(), one = Money::fromRaw(1);
    struct Case {
        const char* what;
        Money got;
        int64_t want;
    };
    const Case cases[] = {
        {"max + 1", top + one, INT64_MAX},
        {"max + max", top + top, INT64_MAX},
        {"min + -1", bottom + Money::fromRaw(-1), INT64_MIN},
        {"min - 1", bottom - one, INT64_MIN},
        {"max - -1", top - Money::fromRaw(-1), INT64_MAX},
        {"0 - min", Money() - bottom, INT64_MAX},
        {"-min", -bottom, INT64_MAX},
        {"-max", -top, -INT64_MAX},
        {"max - 1", top - one, INT64_MAX - 1},
        {"max x 2", top.timesInt(2), INT64_MAX},
        {"max x -2", top.timesInt(-2), INT64_MIN},
        {"min x -1", bottom.timesInt(-1), INT64_MAX},
        {"-5 x 3", Money::fromRaw(-5).timesInt(3), -15},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got.raw(), c.want) << c.what;
    Money acc = top;
    acc += top;
    EXPECT_EQ(acc.raw(), INT64_MAX);
    acc = bottom;
    acc -= top;
    EXPECT_EQ(acc.raw(), INT64_MIN);
}

TEST(RoundHalfEven, Table) {
    EXPECT_EQ(roundHalfEven(2.5), 2.0);
    EXPECT_EQ(roundHalfEven(3.5), 4.0);
    EXPECT_EQ(roundHalfEven(-2.5), -2.0);
    EXPECT_EQ(roundHalfEven(2.6), 3.0);
}

TEST(Format, NumberPatterns) {
    struct Case {
        double v;
        const char* pattern;
        const char* want;
    };
    const Case cases[] = {
        {2.5, "0", "3"},  // display rounding is half away from zero
        {-2.5, "0", "-3"},
        {0.4, "0", "0"},
        {-0.4, "0", "0"},  // no sign on a value that shows as zero
        {0.05, "0.0", "0.1"},
        {1.005, "0.00", "1.01"},  // taken at 15 digits first
        {3.14159, "0.000", "3.142"},
        {1.5, "0.0#", "1.5"},
        {1.25, "0.0#", "1.25"},
        {1.0, "0.0#", "1.0"},
        {1.999, "0.0#", "2.0"},
        {2.1234, "0.00#", "2.123"},
        {1234567.4, "#,##0", "1,234,567"},
        {999.5, "#,##0", "1,000"},
        {-1234.4, "#,##0", "-1,234"},
        {12.0, "#,##0", "12"},
        {1234.5, "#,##0.00", "1,234.50"},
        {1234.56, "#,##0.0", "1,234.6"},
        {3.14159, "$0.00", "$3.14"},
        {-1234.4, "$#,##0", "-$1,234"},
        {1234567.891, "$#,##0.00", "$1,234,567.89"},
        {0.4, "$0", "$0"},
        {0.1234, "0.0%", "12.3%"},
        {-0.25, "0.0%", "-25.0%"},
        {-0.0004, "0.0%", "0.0%"},
        {0.125, "0%", "13%"},
        {0.0, "0.00", "0.00"},
        {1e-7, "0.00", "0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatNumber(c.v, c.pattern), c.want) << c.v << " " << c.pattern;
}

// A float as an entry shows it: the shortest text that reads back as the
// same float, with at least the decimals asked for.
TEST(Format, FloatTextReadsBackAsTheSameFloat) {
    struct Case {
        float v;
        int decimals;
        const char* want;
    };
    const Case cases[] = {
        {12.0f, 1, "12.0"},   {12.25f, 1, "12.25"}, {12.34567f, 1, "12.34567"}, {0.05f, 1, "0.05"},
        {1.234f, 2, "1.234"}, {2.5f, 2, "2.50"},    {100000.0f, 1, "100000.0"}, {-3.0f, 0, "-3"},
        {0.0f, 1, "0.0"},     {-0.0f, 1, "0.0"},    {0.1f, 1, "0.1"},
    };
    for (const Case& c : cases) EXPECT_EQ(floatText(c.v, c.decimals), c.want) << c.v;
    for (float v : {1.234567f, 9.999999f, 0.1f, 1234.5678f, 98765.43f, 3.0e-5f})
        EXPECT_EQ(std::strtof(floatText(v, 1).c_str(), nullptr), v) << floatText(v, 1);
}

TEST(Format, MoneyPatternsUseTheExactDecimal) {
    EXPECT_EQ(formatMoney(Money::fromRaw(12345), "0.00"), "1.23");
    EXPECT_EQ(formatMoney(Money::fromRaw(12350), "0.00"), "1.24");
    EXPECT_EQ(formatMoney(Money::fromRaw(12250), "0.00"), "1.23");  // not to even
    EXPECT_EQ(formatMoney(Money::fromRaw(-12350), "$0.00"), "-$1.24");
    EXPECT_EQ(formatMoney(Money::fromRaw(12345675000), "$#,##0"), "$1,234,568");
    EXPECT_EQ(formatMoney(Money::fromRaw(2500), "0.0%"), "25.0%");
    EXPECT_EQ(formatMoney(Money(), "$#,##0"), "$0");
    EXPECT_EQ(formatMoney(Money::fromRaw(INT64_MIN), "#,##0"), "-922,337,203,685,478");
}

// The figure a box shows, worked in numbers: the value of its text.
TEST(Format, ShownFiguresAreWhatTheBoxShows) {
    const struct {
        double v;
        int decimals;
        int64_t raw;  // money x 10,000
    } cases[] = {
        {2.24, 1, 22000},           // "2.2"
        {2.25, 1, 23000},           // an exact half: away from zero, "2.3"
        {-2.25, 1, -23000},         // "-2.3"
        {0.15, 1, 2000},            // 0.1499999999999999944 reads "0.2": 15 digits first
        {1.005, 2, 10100},          // "1.01"
        {2.2345, 4, 22345},         // "2.2345"
        {12.34565, 4, 123457},      // "12.3457"
        {99999.95, 1, 1000000000},  // a carry into a new digit: "100000.0"
        {0.00004, 4, 0},            // "0.0"
        {0.00005, 4, 1},            // "0.0001"
        {4e-7, 4, 0},
        {922337203685477.0, 1, 9223372036854770000},  // the last whole figure money holds
        {922337203685478.0, 1, 0},                    // beyond money: its text reads as 0
        {1e300, 1, 0},
        {std::numeric_limits<double>::quiet_NaN(), 1, 0},
        {std::numeric_limits<double>::infinity(), 4, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(shownAsMoney(c.v, c.decimals).raw(), c.raw) << c.v << " / " << c.decimals;

    const struct {
        int64_t raw, decimals, want;
    } money[] = {{12345, 2, 12300},
                 {12350, 2, 12400},
                 {12250, 2, 12300},
                 {-12350, 2, -12400},
                 {12349, 2, 12300},
                 {12345, 4, 12345},
                 {INT64_MAX, 2, 9223372036854775800}};
    for (const auto& c : money)
        EXPECT_EQ(shownMoney(Money::fromRaw(c.raw), static_cast<int>(c.decimals)).raw(), c.want) << c.raw;
}

// Against the text the box shows, read back as the forms read it: random
// figures of every size a double of up to 11 whole digits holds (the range
// in which reading a text of 4 decimals back through a double is exact),
// and the halves of each decimal place.
TEST(Format, ShownFiguresAgreeWithTheShownTextOverRandomFigures) {
    const char* patterns[] = {"0", "0.0", "0.00", "0.000", "0.0###"};
    std::mt19937_64 rng(1952);
    std::uniform_real_distribution<double> exponent(-7.0, 11.0);
    std::uniform_int_distribution<int> digits(0, 99999);
    for (int n = 0; n < 200000; ++n) {
        const int d = n % 5;
        double v = std::pow(10.0, exponent(rng));
        if (n % 3 == 0) v = (digits(rng) + 0.5) / std::pow(10.0, d);  // a half of the last place
        if (n % 7 == 0) v = -v;
        const Money text = SafeCurViaDbl(formatNumber(v, patterns[d]), EntryRules::Plain);
        ASSERT_EQ(shownAsMoney(v, d).raw(), text.raw()) << v << " shown " << formatNumber(v, patterns[d]);
    }
}

TEST(OleDate, CivilConversions) {
    EXPECT_EQ(oleFromCivil({1899, 12, 30}), 0.0);
    EXPECT_EQ(oleFromCivil({1900, 1, 1}), 2.0);
    EXPECT_EQ(oleFromCivil({2007, 5, 5, 12, 0, 0}), 39207.5);
    EXPECT_EQ(oleFromCivil({1899, 12, 29, 6, 0, 0}), -1.25);
    EXPECT_EQ(civilFromOle(-1.25), (CivilDateTime{1899, 12, 29, 6, 0, 0}));
    EXPECT_EQ(civilFromOle(39207.75), (CivilDateTime{2007, 5, 5, 18, 0, 0}));
    CivilDateTime leap{2024, 2, 29, 23, 59, 59};
    EXPECT_EQ(civilFromOle(oleFromCivil(leap)), leap);
}

TEST(OleDate, Formats) {
    EXPECT_EQ(formatLongDate(39207.5), "May 5, 2007");
    EXPECT_EQ(formatLongDate(oleFromCivil({2026, 12, 14})), "December 14, 2026");
    EXPECT_EQ(formatShortDate(39207.5), "2007-05-05");
    EXPECT_EQ(formatGeneralDate(oleFromCivil({2007, 5, 5, 14, 3, 9})), "2007-05-05 14:03:09");
    EXPECT_EQ(formatGeneralDate(39207.0), "2007-05-05");
    EXPECT_EQ(formatGeneralDate(0.5), "12:00:00");
}

TEST(FixedText, NulWhenNeverAssignedBlanksWhenShorter) {
    FixedText<4> t;
    EXPECT_EQ(t.raw(), std::string(4, '\0'));
    EXPECT_EQ(t.trimmed(), "");
    t.assign("ab");
    EXPECT_EQ(t.raw(), "ab  ");
    t.assign("abcdef");
    EXPECT_EQ(t.raw(), "abcd");
    t.assign("");
    EXPECT_EQ(t.raw(), "    ");
    t.clear();
    EXPECT_EQ(t.raw(), std::string(4, '\0'));
}

// A field takes a converted text (appkit::Cp1252Text) or the program's own
// constant text (ProgramText, made by the compiler from a literal) and no
// other bytes: a box's or a file's text, as a string or a string_view, does
// not compile, so none reaches a field unconverted past the type.
static_assert(!std::is_assignable_v<FixedText<4>&, std::string>);
static_assert(!std::is_assignable_v<FixedText<4>&, std::string_view>);
static_assert(!std::is_constructible_v<FixedText<4>, std::string>);
static_assert(!std::is_constructible_v<FixedText<4>, std::string_view>);
static_assert(!std::is_constructible_v<ProgramText, std::string>);
TEST(FixedText, TakesAConvertedTextOrTheProgramsOwn) {
    FixedText<4> t;
    t.assign(appkit::cp1252FromFile("a\xE9"));
    EXPECT_EQ(t.raw(), "a\xE9  ");
    t = "Zone";
    EXPECT_EQ(t.raw(), "Zone");
    t.handOn(FixedText<2>("HW"));
    EXPECT_EQ(t.raw(), "HW  ");
}

TEST(TrimFixStr, Table) {
    EXPECT_EQ(TrimFixStr(""), "");
    EXPECT_EQ(TrimFixStr(std::string("\0ab", 3)), "");
    EXPECT_EQ(TrimFixStr("  word  "), "word");
    EXPECT_EQ(TrimFixStr("\tword "), "\tword");  // only blanks are removed
    EXPECT_EQ(TrimFixStr("    "), "");
}

TEST(Codepage, Windows1252RoundTrip) {
    const std::string cp = "Caf\xE9 \x80\x93";
    const std::string utf = utf8FromCp1252(cp);
    EXPECT_EQ(utf, "Caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x9C");
    EXPECT_EQ(fileTextFromTyped(utf, 64).bytes(), cp);
    EXPECT_EQ(utf8FromCp1252("\x81"), "?");  // a byte the code page leaves undefined
}

// A typed text for a field of the project file: one byte a character, at
// most the field's width in characters (one more is refused with the
// limit, never cut); a character Windows-1252 cannot hold refuses the text
// with the reason naming it.
TEST(Codepage, TypedTextsForTheProjectFile) {
    const std::string e32 = "0123456789012345678901234567890\xC3\xA9";  // "...0é": 32 characters, 33 bytes
    struct Case {
        std::string typed;
        std::size_t width;
        std::string bytes;
        std::string refused;      // the character named, "" when taken
        std::string reason = {};  // any other reason
    } cases[] = {
        {e32, 32, "0123456789012345678901234567890\xE9", ""},
        {"x" + e32, 32, "", "", "The text is 33 characters long: this box holds at most 32."},
        {"\xE2\x82\xAC", 64, "\x80", ""},  // the euro sign is one byte
        {"Caf\xC3\xA9 \xE2\x80\x9C?\xE2\x80\x9D", kCountedTextMax, "Caf\xE9 \x93?\x94", ""},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         64, "", "\xC5\x81"},  // "Łódź": Ł has no place
        {"ok \xE4\xB8\xAD", 64, "", "\xE4\xB8\xAD"},
        {"\xF0\x9F\x8C\xB2 tree", 64, "", "\xF0\x9F\x8C\xB2"},
        {"\xC2\x81", 64, "", "\xC2\x81"},  // U+0081: a code point Windows-1252 leaves undefined
        {"", 64, "", ""},
    };
    for (const Case& c : cases) {
        const FileText t = fileTextFromTyped(c.typed, c.width);
        EXPECT_EQ(t.bytes(), c.bytes) << c.typed;
        if (!c.reason.empty()) {
            EXPECT_EQ(t.refusal, c.reason) << c.typed;
        } else if (c.refused.empty()) {
            EXPECT_TRUE(t.taken()) << c.typed << ": " << t.refusal;
        } else {
            EXPECT_EQ(t.refusal, "The character \"" + c.refused +
                                     "\" cannot be stored: the project file holds only the characters of "
                                     "Windows-1252 (Western European).")
                << c.typed;
        }
    }
}

// A typed text goes into a fixed field only when taken: a refused one ("Ł",
// an emoji, one character past the field) leaves the field's bytes as they
// were, never empties or cuts it, and says why; a text left as the field
// shows it keeps the stored bytes, one the code page leaves undefined too.
TEST(Codepage, AFixedFieldTakesOnlyATakenText) {
    FixedText<8> field("Caf\xE9\x81");
    const std::string stored = field.raw();
    const struct {
        const char* typed;
        const char* reason;
    } refused[] = {
        {"\xC5\x81", "The character \"\xC5\x81\" cannot be stored"},
        {"x\xF0\x9F\x98\x80y", "The character \"\xF0\x9F\x98\x80\" cannot be stored"},
        {"a\tb", "A line break, tab or other control character cannot be stored"},
        {"12345678\xC3\xA9", "The text is 9 characters long: this box holds at most 8."},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(typedTextProblem(field, r.typed).rfind(r.reason, 0), 0u) << r.typed;
        EXPECT_EQ(storeTypedText(field, r.typed).rfind(r.reason, 0), 0u) << r.typed;
        EXPECT_EQ(field.raw(), stored) << r.typed;
    }
    EXPECT_EQ(storeTypedText(field, "Caf\xC3\xA9?"), "");  // as shown: the undefined byte as "?"
    EXPECT_EQ(field.raw(), stored);
    EXPECT_EQ(storeTypedText(field, "\xC5\x92uvre \xC3\xA9"), "");
    EXPECT_EQ(field.raw(), "\x8Cuvre \xE9 ");                 // padded with a blank
    EXPECT_EQ(storeTypedText(field, "1234567\xC3\xA9"), "");  // the field's 8 characters, the last "é"
    EXPECT_EQ(field.raw(), "1234567\xE9");
}

// A field refuses a Windows-1252 text longer than itself with its limit in
// characters, whatever made the text, and keeps its bytes; one that fits
// is padded with blanks.
TEST(Codepage, AFieldRefusesATextPastItsWidth) {
    FixedText<4> field("Kept");
    const FileText five = fileTextFromTyped("abcd\xC3\xA9", kCountedTextMax);
    ASSERT_TRUE(five.text);
    EXPECT_EQ(field.put(*five.text), "The text is 5 characters long: this box holds at most 4.");
    EXPECT_EQ(field.raw(), "Kept");
    EXPECT_EQ(field.put(appkit::cp1252FromFile("a\xE9")), "");
    EXPECT_EQ(field.raw(), "a\xE9  ");
}

// A counted text takes up to the 32,767 characters its 16-bit length
// counts, and refuses one more, the text left as it was.
TEST(Codepage, ACountedTextTakesItsLimitAndRefusesOneMore) {
    std::string field = "Kept";
    const std::string full = std::string(kCountedTextMax - 1, 'a') + "\xC3\xA9";
    EXPECT_EQ(storeTypedText(field, "a" + full), "The text is 32768 characters long: this box holds at most 32767.");
    EXPECT_EQ(field, "Kept");
    EXPECT_EQ(storeTypedText(field, full), "");
    EXPECT_EQ(field, std::string(kCountedTextMax - 1, 'a') + "\xE9");
}

// A one-line text (a name, a unit, a location) refuses a pasted line break,
// a tab or any other control character with the reason; a multi-line one
// (a product's notes) takes line breaks and tabs only.
TEST(Codepage, AOneLineTextRefusesControlCharacters) {
    const std::string oneLine =
        "A line break, tab or other control character cannot be stored: this box holds one line of text.";
    const std::string lines = "A control character other than a line break or tab cannot be stored.";
    const struct {
        const char* typed;
        TextLines kind;
        const char* bytes;
        std::string refused;
    } cases[] = {
        {"North\nSlope", TextLines::One, "", oneLine},
        {"North\r\nSlope", TextLines::One, "", oneLine},
        {"Creek\tBottom", TextLines::One, "", oneLine},
        {"Bell\x07", TextLines::One, "", oneLine},
        {"Del\x7F", TextLines::One, "", oneLine},
        {"North Slope", TextLines::One, "North Slope", ""},
        {"Line 1\r\nLine 2\tend", TextLines::Many, "Line 1\r\nLine 2\tend", ""},
        {"Bell\x07", TextLines::Many, "", lines},
        {"Esc\x1B", TextLines::Many, "", lines},
    };
    for (const auto& c : cases) {
        const FileText t = fileTextFromTyped(c.typed, kCountedTextMax, c.kind);
        EXPECT_EQ(t.bytes(), c.bytes) << c.typed;
        EXPECT_EQ(t.refusal, c.refused) << c.typed;
    }
}
