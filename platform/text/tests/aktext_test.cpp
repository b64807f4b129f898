#include <gtest/gtest.h>

#include <clocale>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "comma_locale.h"

#include "aktext.h"

using namespace appkit;

namespace {

// What a file reader's result gives with its outcome, as a case table
// writes it: the leading number, the number beyond the limits, else 0.
template <typename Result> auto Given(const Result& r) { return r.Leading().value_or(r.Beyond().value_or(0)); }

}  // namespace

TEST(CFormat, PrintfPatternsGiveExactTexts) {
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {cfmt("%3.0f", 7.5), "  8"},       {cfmt("%5.2f", 3.14159), " 3.14"}, {cfmt("%-5.2f|", 1.5), "1.50 |"},
        {cfmt("%1.0f", 12.4), "12"},       {cfmt("%.2lf", -0.005), "-0.01"},  {cfmt("%ld", 123456789L), "123456789"},
        {cfmt("to %1.0f", 99.0), "to 99"}, {cfmt("%%.%dlf", 3), "%.3lf"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CFormat, LongResultsAreNotCut) {
    std::string big(1000, 'x');
    EXPECT_EQ(cfmt("%s%d", big.c_str(), 7), big + "7");
}

TEST(CFormat, IgnoresTheProcessLocale) {
    // A decimal-comma locale must not leak in.
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.2f", 1.5);
    ASSERT_STREQ(plain, "1,50") << "the process is not in the decimal-comma locale";
    EXPECT_EQ(cfmt("%.2f", 1.5), "1.50");
    EXPECT_EQ(cfmt("%8.3f|%-6.1f|%e", 1234.5678, -0.25, 2.5), "1234.568|-0.2  |2.500000e+00");
    EXPECT_DOUBLE_EQ(Given(ReadFileNumber("2.25")), 2.25);
    EXPECT_EQ(ReadFileNumber("2,25").outcome, FileRead::MoreAfter);
    EXPECT_DOUBLE_EQ(Given(ReadFileNumber("2,25")), 2.0);
}

TEST(CNumbers, StartUpPutsTheNumbersBackInTheCForm) {
    // What a program with a window does after Qt set the user's locale.
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    ASSERT_TRUE(UseCNumbers());
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    EXPECT_STREQ(printed, "1.50");
    EXPECT_DOUBLE_EQ(std::strtod("12.5", nullptr), 12.5);
    float a = 0;
    EXPECT_EQ(std::sscanf("7.25", "%f", &a), 1);
    EXPECT_FLOAT_EQ(a, 7.25f);
    // The user's other categories stay.
    EXPECT_EQ(std::string(std::setlocale(LC_MONETARY, nullptr)), appkit::testing::DecimalCommaLocale().name);
}

// Numbers in files: the C form, and what followed the number.
struct FileCase {
    const char* text;
    FileRead outcome;
    double value;
    std::size_t end;  // where the number ends (Whole, MoreAfter)
};

constexpr FileRead W = FileRead::Whole, M = FileRead::MoreAfter, N = FileRead::NoNumber, R = FileRead::OutOfRange;

const FileCase kFileCases[] = {
    {"12.5", W, 12.5, 4},    {"  12.5 \t\r\n", W, 12.5, 6},
    {"\t-.5", W, -0.5, 4},   {"+7.", W, 7, 3},
    {"1e3", W, 1000, 3},     {"-2.5E-3", W, -0.0025, 7},
    {"0.1", W, 0.1, 3},      {"1234567.1234567891", W, 1234567.1234567891, 18},
    {"12.5xyz", M, 12.5, 4}, {"32.5xyz", M, 32.5, 4},
    {"  12 3.5x", M, 12, 4}, {"12,5", M, 12, 2},
    {"32,5", M, 32, 2},      {"1500.7", W, 1500.7, 6},
    {"1e", M, 1, 1},         {"1e+x", M, 1, 1},
    {"0x1A", M, 0, 1},       {"nan", N, 0, 0},
    {"inf", N, 0, 0},        {"-infinity", N, 0, 0},
    {"--5", N, 0, 0},        {"+-5", N, 0, 0},
    {".", N, 0, 0},          {"-.e5", N, 0, 0},
    {",5", N, 0, 0},         {"", N, 0, 0},
    {"   ", N, 0, 0},        {"abc", N, 0, 0},
    {"\xd9\xa3", N, 0, 0},  // an Arabic-Indic digit is no digit of the C form
    {"1e400", R, 0, 0},      {"-1e400 ha", R, 0, 0},
    {"0e400", W, 0, 5},      {"1e39", W, 1e39, 4},
    {"-5", W, -5, 2},
};

void ExpectFileCases() {
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const FileNumber n = ReadFileNumber(c.text);
        EXPECT_EQ(n.outcome, c.outcome);
        EXPECT_EQ(Given(n), c.value);
        EXPECT_EQ(n.end, c.end);
    }
}

TEST(FileNumbers, ReadInTheCFormWithWhatFollowed) { ExpectFileCases(); }

// A result gives its number only where its outcome says there is one.
TEST(NumberReaders, GiveTheNumberOnlyWithItsOutcome) {
    EXPECT_EQ(ReadFileNumber(" 12.5 ").Whole(), 12.5);
    EXPECT_EQ(ReadFileNumber("12.5 ha").Whole(), std::nullopt);
    EXPECT_EQ(ReadFileNumber("12.5 ha").Leading(), 12.5);
    EXPECT_EQ(ReadFileNumber("ha").Leading(), std::nullopt);
    EXPECT_EQ(ReadFileNumber("150", 0.0, 100.0).Leading(), std::nullopt);
    EXPECT_EQ(ReadFileNumber("150", 0.0, 100.0).Beyond(), 150.0);
    EXPECT_EQ(ReadFileNumber("12").Beyond(), std::nullopt);
    EXPECT_EQ(ReadFileWholeNumber("7x").Whole(), std::nullopt);
    EXPECT_EQ(ReadFileWholeNumber("7x").Leading(), 7);
    EXPECT_EQ(ReadTypedNumber("12.5").Number(), 12.5);
    EXPECT_EQ(ReadTypedNumber("12,5").Number(), std::nullopt);
    EXPECT_EQ(ReadTypedWholeNumber("12.5", 0, 100).Number(), std::nullopt);
    // A refusal given after the reading takes the number away.
    TypedNumber n = ReadTypedNumber("12.5");
    n.Refuse("Type at most one decimal.");
    EXPECT_EQ(n.Number(), std::nullopt);
    EXPECT_EQ(n.Reason(), "Type at most one decimal.");
}

// Limits the caller gives: a float field refuses what a float cannot hold,
// and the value is still there for the message.
TEST(FileNumbers, BeyondTheCallersLimitsIsOutOfRange) {
    const FileNumber f = ReadFileNumber("1e39", -3.4e38, 3.4e38);
    EXPECT_EQ(f.outcome, FileRead::OutOfRange);
    EXPECT_EQ(f.Beyond(), 1e39);
    EXPECT_EQ(ReadFileNumber("-5", 0.0, 100.0).outcome, FileRead::OutOfRange);
    // The limits themselves are within.
    EXPECT_EQ(ReadFileNumber("0", 0.0, 100.0).outcome, FileRead::Whole);
    EXPECT_EQ(ReadFileNumber("100", 0.0, 100.0).outcome, FileRead::Whole);
    EXPECT_EQ(ReadFileNumber("-0.5e1", -5.0, 5.0).outcome, FileRead::Whole);
    EXPECT_EQ(ReadFileNumber("100 ha", 0.0, 100.0).outcome, FileRead::MoreAfter);
    EXPECT_EQ(ReadFileNumber("nan", 0.0, 100.0).outcome, FileRead::NoNumber);
    const FileWholeNumber w = ReadFileWholeNumber("4294967298", -2147483648LL, 2147483647LL);
    EXPECT_EQ(w.outcome, FileRead::OutOfRange);
    EXPECT_EQ(w.Beyond(), 4294967298LL);
    EXPECT_EQ(ReadFileWholeNumber("2147483647", -2147483648LL, 2147483647LL).outcome, FileRead::Whole);
    EXPECT_EQ(ReadFileWholeNumber("-2147483648", -2147483648LL, 2147483647LL).outcome, FileRead::Whole);
    EXPECT_EQ(ReadFileWholeNumber("-2147483649", -2147483648LL, 2147483647LL).outcome, FileRead::OutOfRange);
    EXPECT_EQ(FileReadProblem(FileRead::Whole), "");
    EXPECT_NE(FileReadProblem(FileRead::MoreAfter).find("after the number"), std::string::npos);
}

TEST(FileNumbers, ReadTheSameUnderADecimalCommaLocale) {
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    ExpectFileCases();
}

// The quick way for plain decimals gives the value of the general
// conversion, and a minus sign gives the negative zero of "-0".
TEST(FileNumbers, PlainDecimalsAsTheGeneralConversion) {
    for (const char* t :
         {"0.3", "2.675", "9007199254740.993", "123456789012345", "0.000000000000000000001", "1234567890123456",
          "99999.99999", "1.0000000000000002", "6.5778491027943236", "6336830840615796.5", ".123456789012345"}) {
        double general = 0;
        std::from_chars(t, t + std::strlen(t), general);
        EXPECT_EQ(Given(ReadFileNumber(t)), general) << t;
    }
    EXPECT_TRUE(std::signbit(Given(ReadFileNumber("-0"))));
}

// Every length of fraction the quick way takes (0 to 15 digits), and the
// 16 digits it leaves to the general way: 12.5 written with trailing zeros
// is 12.5 at every length, and 0.5 over 10^k too.
TEST(FileNumbers, EveryFractionLengthReadsItsValue) {
    std::string text = "12.";
    for (int length = 1; length <= 20; ++length) {
        text += length == 1 ? "5" : "0";
        SCOPED_TRACE(text);
        const FileNumber n = ReadFileNumber(text);
        EXPECT_EQ(n.outcome, FileRead::Whole);
        EXPECT_EQ(Given(n), 12.5);
    }
    const double halves[] = {0.5,   0.05,  0.005, 5e-4,  5e-5,  5e-6,  5e-7,  5e-8,  5e-9, 5e-10,
                             5e-11, 5e-12, 5e-13, 5e-14, 5e-15, 5e-16, 5e-17, 5e-18, 5e-19};
    std::string small = ".";
    for (const double half : halves) {
        const std::string t = small + "5";
        SCOPED_TRACE(t);
        EXPECT_EQ(Given(ReadFileNumber(t)), half);
        small += "0";
    }
}

// Decimals of 16 digits, the point anywhere: a double cannot hold every
// such whole number of digits exactly, nor is there a power of ten for a
// fraction of 16 digits in the quick way's table, so they must read as
// the general conversion reads them. A fixed series, the same every run.
TEST(FileNumbers, SixteenDigitDecimalsAsTheGeneralConversion) {
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    int differ = 0;
    for (int k = 0; k < 20000; ++k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        std::string digits = std::to_string(1000000000000000ULL + (state >> 11) % 9000000000000000ULL);
        const std::size_t point = static_cast<std::size_t>(k % 17);
        digits.insert(point, ".");
        double general = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), general);
        const FileNumber n = ReadFileNumber(digits);
        if (n.outcome != FileRead::Whole || Given(n) != general) {
            if (++differ <= 5) ADD_FAILURE() << digits << " reads " << Given(n) << ", not " << general;
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(Given(ReadFileNumber(".1234567890123456")), 0.1234567890123456);
}

TEST(FileNumbers, WholeNumbersAreDigitsAlone) {
    struct Case {
        const char* text;
        FileRead outcome;
        long long value;
    };
    const Case cases[] = {
        {" 42 trees", M, 42},
        {"42\r\n", W, 42},
        {"+42", W, 42},
        {"-42", W, -42},
        {"010", W, 10},  // no octal mark
        {"0x1A", M, 0},
        {"12.5", M, 12},
        {"2.5", M, 2},
        {"1500,5", M, 1500},
        {"1e3", M, 1},
        {"x", N, 0},
        {"-", N, 0},
        {"+-1", N, 0},
        {"", N, 0},
        {"9223372036854775807", W, 9223372036854775807LL},
        {"-9223372036854775808", W, -9223372036854775807LL - 1},
        {"9223372036854775808", R, 0},
        {"-99999999999999999999 x", R, 0},
    };
    for (const Case& c : cases) {
        const FileWholeNumber n = ReadFileWholeNumber(c.text);
        EXPECT_EQ(n.outcome, c.outcome) << c.text;
        EXPECT_EQ(Given(n), c.value) << c.text;
    }
    EXPECT_EQ(ReadFileWholeNumber("  -7 trees").end, 4u);
}

// What a user may type, read as written or refused: the same under C and
// under a decimal-comma locale.
struct TypedCase {
    const char* text;
    bool amounts;
    bool ok;
    double value;
    const char* reasonPart;  // a word the refusal's reason holds
};

const TypedCase kTypedCases[] = {
    {"12,5", false, false, 0, "point as the decimal mark"},
    {"12,5", true, false, 0, "only separate thousands"},
    {"0,15", false, false, 0, "point"},
    {"1,500", false, false, 0, "no commas"},
    {"1,500", true, true, 1500, ""},
    {"$1,000", true, true, 1000, ""},
    {"$12,345.67", true, true, 12345.67, ""},
    {"-$1,234.50", true, true, -1234.5, ""},
    {"$-5", true, true, -5, ""},
    {"$1,000", false, false, 0, "Enter a number"},
    {"1,2,3", true, false, 0, "thousands"},
    {"12,34", true, false, 0, "thousands"},
    {"1234,567", true, false, 0, "thousands"},
    {"1,234,5678", true, false, 0, "thousands"},
    {",500", true, false, 0, "thousands"},
    {"1,500,", true, false, 0, "thousands"},
    // A first group of zeros before a comma makes it a decimal comma.
    {"0,500", true, false, 0, "only separate thousands"},
    {"00,500", true, false, 0, "only separate thousands"},
    {"0,050", true, false, 0, "only separate thousands"},
    {"-0,750", true, false, 0, "only separate thousands"},
    {"$0,500", true, false, 0, "only separate thousands"},
    {"10,500", true, true, 10500, ""},
    {"123,456", true, true, 123456, ""},
    {"123,456,789.5", true, true, 123456789.5, ""},
    {"1234,567", true, false, 0, "only separate thousands"},
    {"1.5,25", true, false, 0, "only separate thousands"},
    {"1.5,25", false, false, 0, "no commas"},
    {"1,2345,678", true, false, 0, "only separate thousands"},
    {"-$+5", true, false, 0, "Enter a number"},
    {"-$-5", true, false, 0, "Enter a number"},
    {"+$5", true, true, 5, ""},
    {" 12.5 ", false, true, 12.5, ""},
    {"\t-.5\t", false, true, -0.5, ""},
    {"+7.", false, true, 7, ""},
    {"12.5xyz", false, false, 0, "Enter a number"},
    {"abc", false, false, 0, "Enter a number"},
    {"1e30", false, true, 1e30, ""},
    {"2.5E-3", false, true, 0.0025, ""},
    {"1e", false, false, 0, "Enter a number"},
    {"1e400", false, false, 0, "too large"},
    {"1e-400", false, false, 0, "too small"},
    {"-1e-400", false, false, 0, "too small"},
    {"0.00001e-320", false, false, 0, "too small"},
    {"0.0001e313", false, false, 0, "too large"},
    {"1000e-330", false, false, 0, "too small"},
    {"0e400", false, true, 0, ""},
    {"nan", false, false, 0, "Enter a number"},
    {"inf", false, false, 0, "Enter a number"},
    {"-infinity", false, false, 0, "Enter a number"},
    {"0x10", false, false, 0, "Enter a number"},
    {"\xE2\x88\x92"
     "5",
     false, false, 0, "Enter a number"},  // U+2212 minus sign
    {"--5", false, false, 0, "Enter a number"},
    {"1 000", false, false, 0, "Enter a number"},
    {"", false, false, 0, "Enter a number"},
    {"   ", false, false, 0, "Enter a number"},
    {".", false, false, 0, "Enter a number"},
    // A comma where the number starts or ends gets the comma's reason.
    {",5", false, false, 0, "no commas"},
    {".,5", false, false, 0, "no commas"},
    {"-.,", true, false, 0, "only separate thousands"},
    {",5", true, false, 0, "only separate thousands"},
    {"12.5,", false, false, 0, "no commas"},
    // Exponents beyond a double's reach, however many digits they have.
    {"1e1000", false, false, 0, "too large"},
    {"1e-1000", false, false, 0, "too small"},
    {"1e99999999999", false, false, 0, "too large"},
};

void ExpectTypedCases() {
    for (const TypedCase& c : kTypedCases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"" + (c.amounts ? " (amounts)" : ""));
        TypedNumber n = ReadTypedNumber(c.text, TypedNumberRules{c.amounts});
        EXPECT_EQ(n.Ok(), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(n.Number().value_or(std::nan("")), c.value);
            EXPECT_EQ(n.Reason(), "");
        } else {
            EXPECT_EQ(n.Number(), std::nullopt);
            EXPECT_NE(n.Reason().find(c.reasonPart), std::string::npos) << n.Reason();
        }
    }
}

TEST(TypedNumbers, ReadWholeOrRefusedWithTheReason) { ExpectTypedCases(); }

// A field is often a view into a longer line (fixed columns, a box's text
// in a larger buffer): a reader looks at no character past the view's end,
// whatever stands there. Every row read again from a view whose next
// characters would extend or change the number.
TEST(NumberReaders, LookAtNothingPastTheTextTheyAreGiven) {
    for (const char* after : {"9", "e5", ".5", ",500", "x", "-", " "}) {
        for (const FileCase& c : kFileCases) {
            const std::string line = std::string(c.text) + after;
            const std::string_view field(line.data(), std::strlen(c.text));
            SCOPED_TRACE(std::string("\"") + c.text + "\" before \"" + after + "\"");
            const FileNumber n = ReadFileNumber(field);
            EXPECT_EQ(n.outcome, c.outcome);
            EXPECT_EQ(Given(n), c.value);
            EXPECT_EQ(n.end, c.end);
            const FileWholeNumber w = ReadFileWholeNumber(field), alone = ReadFileWholeNumber(c.text);
            EXPECT_EQ(w.outcome, alone.outcome);
            EXPECT_EQ(Given(w), Given(alone));
            EXPECT_EQ(w.end, alone.end);
        }
        for (const TypedCase& c : kTypedCases) {
            const std::string text = std::string(c.text) + after;
            const std::string_view typed(text.data(), std::strlen(c.text));
            SCOPED_TRACE(std::string("\"") + c.text + "\" before \"" + after + "\"");
            const TypedNumber n = ReadTypedNumber(typed, TypedNumberRules{c.amounts});
            EXPECT_EQ(n.Ok(), c.ok);
            if (c.ok) {
                EXPECT_DOUBLE_EQ(n.Number().value_or(std::nan("")), c.value);
            }
        }
    }
}

TEST(TypedNumbers, ReadTheSameUnderADecimalCommaLocale) {
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    ExpectTypedCases();
}

// Without an exponent the size of a number is in its digits: a long run of
// zeros after the point makes it too small, a long whole part too large.
TEST(TypedNumbers, TooSmallOrTooLargeByTheDigits) {
    const std::string tiny = "0." + std::string(330, '0') + "1";
    EXPECT_EQ(ReadTypedNumber(tiny).Reason(), "The number is too small to be held.");
    EXPECT_EQ(ReadTypedNumber("-" + tiny).Reason(), "The number is too small to be held.");
    const std::string huge = "1" + std::string(330, '0');
    EXPECT_EQ(ReadTypedNumber(huge).Reason(), "The number is too large to be held.");
    EXPECT_EQ(ReadTypedNumber(huge + "e-20").Reason(), "The number is too large to be held.");
    EXPECT_TRUE(ReadTypedNumber(huge + "e-40").Ok());
}

TEST(TypedNumbers, KeepTheDigitsAsWritten) {
    TypedNumber n = ReadTypedNumber("-$12,345.6700", TypedNumberRules{true});
    ASSERT_TRUE(n.Ok());
    EXPECT_TRUE(n.Negative());
    EXPECT_EQ(n.WholeDigits(), "12345");
    EXPECT_EQ(n.FractionDigits(), "6700");
    EXPECT_EQ(n.Exponent(), 0);
    EXPECT_TRUE(ReadTypedNumber("  ").Blank());
    EXPECT_FALSE(ReadTypedNumber("x").Blank());
    // A number taken in place of the text keeps none of the text's digits,
    // so they never say another number than Number().
    TypedNumber kept = ReadTypedNumber("-12.345e1");
    kept.Take(7.0);
    EXPECT_FALSE(kept.Negative());
    EXPECT_EQ(kept.WholeDigits() + kept.FractionDigits(), "");
    EXPECT_EQ(kept.Exponent(), 0);
    EXPECT_EQ(WrittenDecimals(kept), 0);
    EXPECT_FALSE(std::signbit(ReadTypedNumber("-0").Number().value_or(std::nan(""))));
}

TEST(TypedNumbers, WholeNumbersWithinTheirRange) {
    EXPECT_TRUE(ReadTypedWholeNumber("1,500", 0, 2000, TypedNumberRules{true}).Ok());
    EXPECT_EQ(ReadTypedWholeNumber(" 30 ", 0, 100).Number(), 30.0);
    EXPECT_TRUE(ReadTypedWholeNumber("-5", -5, 5).Ok());
    EXPECT_TRUE(ReadTypedWholeNumber("1e2", 0, 100).Ok());
    EXPECT_EQ(ReadTypedWholeNumber("12.5", 0, 100).Reason(), "Enter a whole number.");
    EXPECT_EQ(ReadTypedWholeNumber("101", 0, 100).Reason(), "Enter a whole number from 0 to 100.");
    EXPECT_EQ(ReadTypedWholeNumber("-6", -5, 5).Reason(), "Enter a whole number from -5 to 5.");
    EXPECT_EQ(ReadTypedWholeNumber("4294967298", 0, 100).Reason(), "Enter a whole number from 0 to 100.");
    EXPECT_EQ(ReadTypedWholeNumber("1e400", 0, 100).Reason(), "Enter a whole number from 0 to 100.");
    EXPECT_FALSE(ReadTypedWholeNumber("12,5", 0, 100).Ok());
}

// A box that holds a whole number gives a whole number's reason for every
// refusal: it never asks for a number written like 12.5.
TEST(TypedNumbers, WholeNumberReasonsSayAWholeNumber) {
    struct Case {
        const char* text;
        bool amounts;
        const char* reason;
    };
    const Case cases[] = {
        {"", false, "Enter a whole number."},
        {"abc", false, "Enter a whole number, written like 12 or -3."},
        {"12,5", false, "Enter a whole number with no commas, like 12."},
        {"12,5", true, "Enter a whole number; a comma may only separate thousands, like 1,500."},
        {"0,500", true, "Enter a whole number; a comma may only separate thousands, like 1,500."},
        {"1e-400", false, "Enter a whole number."},
        {"2.5", true, "Enter a whole number."},
    };
    for (const Case& c : cases) {
        const TypedNumber n = ReadTypedWholeNumber(c.text, -100, 100, TypedNumberRules{c.amounts});
        EXPECT_FALSE(n.Ok()) << c.text;
        EXPECT_EQ(n.Reason(), c.reason) << c.text;
        EXPECT_EQ(n.Reason().find("12.5"), std::string::npos) << c.text;
    }
}

TEST(Cp1252, RoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

TEST(Cp1252, MapsTheSpecialRangeAndReplacesTheRest) {
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(cp1252ToUtf8("\xE9"), "\xC3\xA9");      // e acute
    EXPECT_EQ(utf8ToCp1252("\xE2\x80\x93"), "\x96");  // en dash
    EXPECT_EQ(utf8ToCp1252("a\xE4\xB8\xAD"
                           "b"),
              "a?b");                      // CJK: not in the code page
    EXPECT_EQ(utf8ToCp1252("\xC3"), "?");  // cut sequence
}

// Typed texts for a field a file keeps: each character one byte, or the
// text refused with the reason naming the character, the file, or the limit.
TEST(Cp1252, TypedTextIsStoredByteForByteOrRefusedWithItsReason) {
    const struct {
        const char* typed;
        std::size_t limit;
        const char* bytes;
        const char* refusal;
    } cases[] = {
        {"\xC3\xA9", 0, "\xE9", ""},
        {"\xC5\x92uvre", 0, "\x8Cuvre", ""},
        {"\xE2\x82\xAC", 0, "\x80", ""},
        {"?", 0, "?", ""},
        // 4 characters, 5 bytes of UTF-8, in a box of 4; one past it.
        {"abc\xC3\xA9", 4, "abc\xE9", ""},
        {"abcd\xC3\xA9", 4, "", "The text is 5 characters long: this box holds at most 4."},
        {"x\xC5\x81y", 0, "",
         "The character \"\xC5\x81\" cannot be stored: the plot file holds only the characters of Windows-1252 "
         "(Western European)."},
        {"\xF0\x9F\x8C\xB2", 0, "",
         "The character \"\xF0\x9F\x8C\xB2\" cannot be stored: the plot file holds only the characters of "
         "Windows-1252 (Western European)."},
        // U+0081 is one of the five code points the code page leaves undefined.
        {"\xC2\x81", 0, "",
         "The character \"\xC2\x81\" cannot be stored: the plot file holds only the characters of Windows-1252 "
         "(Western European)."},
        {"a\xC3", 0, "",
         "A byte that is no character cannot be stored: the plot file holds only the characters of Windows-1252 "
         "(Western European)."},
        {"a\tb", 0, "",
         "A line break, tab or other control character cannot be stored: this box holds one line of text."},
    };
    for (const auto& c : cases) {
        const TypedCp1252 t = cp1252FromTyped(c.typed, "the plot file", c.limit);
        EXPECT_EQ(t.bytes(), c.bytes) << c.typed;
        EXPECT_EQ(t.refusal, c.refusal) << c.typed;
        EXPECT_EQ(t.taken(), std::string(c.refusal).empty()) << c.typed;
    }
    EXPECT_TRUE(cp1252FromTyped("a\r\nb\tc", "the plot file", 0, TypedLines::Many).taken());
    EXPECT_FALSE(cp1252FromTyped("a\x01", "the plot file", 0, TypedLines::Many).taken());
}

TEST(Cp1252, CountsCharactersNotBytes) {
    EXPECT_EQ(utf8Characters(""), 0u);
    EXPECT_EQ(utf8Characters("x\xC3\xA9pinette"), 9u);
    EXPECT_EQ(utf8Characters("\xF0\x9F\x8C\xB2\xE2\x82\xAC"), 2u);
}

// A float written as a user types it, with as many decimals as it takes to
// read back as the same float, shown as it is or times a scale (a fraction
// shown as a percent).
TEST(FloatFigure, WritesTheFewestDecimalsThatGiveTheFloatBack) {
    const struct {
        float value;
        double scale;
        int least;
        const char* figure;
    } cases[] = {
        {52.55f, 1.0, 0, "52.55"},    // "%.1f" gives 52.5
        {25.0f, 1.0, 1, "25.0"},      // one decimal at least
        {-0.0f, 1.0, 0, "0"},         // never "-0"
        {0.0405f, 100.0, 1, "4.05"},  // 4.05 %
        {0.05f, 100.0, 1, "5.0"},     // 5.0000000745 %: the float's own noise
        {0.00875f, 100.0, 1, "0.875"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.figure);
        EXPECT_EQ(FloatFigure(c.value, c.scale, c.least), c.figure);
        if (c.scale == 1.0) {
            EXPECT_EQ(FloatFigure(c.value, c.least), c.figure);
        }
    }
}

// A message's figure in the message's own form wherever that form shows
// the figure used; else as many decimals as it takes (in the form's
// width), the same under a decimal-comma locale.
TEST(StatedFigure, UsesTheFormWhereItShowsTheFigureAndAsManyFiguresWhereNot) {
    const struct {
        const char* form;
        float value;
        const char* figure;
    } floats[] = {
        {"%.2f", 10.0f, "10.00"},     // the form's own text
        {"%.2lf", 80.0f, "80.00"},    //
        {"%3.1f", 35.0f, "35.0"},     //
        {"%.01f", 30.0f, "30.0"},     //
        {"%.0lf", 1200.0f, "1200"},   //
        {"%lf", 0.5f, "0.500000"},    // six decimals, as printf
        {"%.2f", 80.1f, "80.10"},     // 80.1 as a float reads back
        {"%.1f", 100.05f, "100.05"},  // "%.1f" says 100.1
        {"%.2f", 7.501f, "7.501"},    // "%.2f" says 7.50
        {"%.1f", 0.04f, "0.04"},      // "%.1f" says 0.0
        {"%3.1f", 7.05f, "7.05"},     //
        {"%.0f", 100.4f, "100.4"},    // "%.0f" says 100
        {"%.1f", -0.04f, "-0.04"},    // "%.1f" says -0.0
        {"%.2f", -0.0f, "0.00"},      // never "-0"
        {"%6.1f", 7.25f, "  7.25"},   // the form's width
        {"%-6.1f", 7.25f, "7.25  "},  //
        {"%6.1f", 7.5f, "   7.5"},    //
        {"%.2f", 1e30f, "1e+30"},     // not 31 figures
        {"%.0f", 4294967296.0f, "4294967296"},
    };
    const struct {
        const char* form;
        double value;
        const char* figure;
    } doubles[] = {
        {"%.1f", 100.5, "100.5"},
        {"%.1f", 100.51, "100.51"},
        {"%.1f", 0.1 + 0.2, "0.30000000000000004"},  // the double as it is
        {"%.1f", 1e39, "1e+39"},
    };
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    for (const auto& c : floats) {
        SCOPED_TRACE(std::string(c.form) + " " + c.figure);
        EXPECT_EQ(StatedFigure(c.form, c.value), c.figure);
    }
    for (const auto& c : doubles) {
        SCOPED_TRACE(std::string(c.form) + " " + c.figure);
        EXPECT_EQ(StatedFigure(c.form, c.value), c.figure);
    }
}

// A figure beside another is never rounded onto it nor across it: the
// figures are compared as values, never as texts, floats as floats.
TEST(FigureApartFrom, NeverRoundsAFigureOntoOrAcrossTheOther) {
    const struct {
        float value, other;
        const char* figure;
    } floats[] = {
        {19.0f, 20.0f, "19.0"},
        {16.04f, 16.0f, "16.04"},
        {18.999f, 19.0f, "18.999"},  // never "19.00" beside 19
        {19.001f, 19.0f, "19.001"},
        {18.999f * 3.28f, 19.0f * 3.28f, "62.3"},  // beside 62.32ft (62.3167), never "62.32"
        {62.3201f, 19.0f * 3.28f, "62.3201"},      // 62.32 as a float is 19 m's
        {62.26f, 62.27f, "62.26"},                 // "62.3" would cross it
        {20.0f, 20.0f, "20.0"},
        {1e30f, 1.0f, "1e+30"},
        // A figure that is not 0 never reads as 0.
        {0.04f, 16.0f, "0.04"},
        {1e-7f, 14.0f, "0.0000001"},
        {-0.04f, 16.0f, "-0.04"},
        {0.0f, 16.0f, "0.0"},
    };
    const struct {
        double value, other;
        const char* figure;
    } doubles[] = {
        {100.51, 100.5, "100.51"},  // "100.5" would be the bound itself
        {99.49, 99.5, "99.49"},    {90.0, 99.5, "90.0"}, {100.50000000000001, 100.5, "100.50000000000001"},
        {1e39, 100.5, "1e+39"},
    };
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    for (const auto& c : floats) {
        SCOPED_TRACE(c.figure);
        EXPECT_EQ(FigureApartFrom(c.value, c.other), c.figure);
    }
    for (const auto& c : doubles) {
        SCOPED_TRACE(c.figure);
        EXPECT_EQ(FigureApartFrom(c.value, c.other), c.figure);
    }
}

// A figure beside one said elsewhere to a tenth: the other to a tenth, the
// figure on its own side of the other and never reading as that tenth;
// where the figure is the tenth itself, the other as it is.
TEST(FiguresApartInTenths, SaysTheOtherAsATenthWhereTheTwoStillReadApart) {
    const struct {
        float value, other;
        const char* value_text;
        const char* other_text;
        bool tenths;
    } cases[] = {
        {13.99f * 3.28f, 14.0f * 3.28f, "45.89", "45.9", true},  // 45.8872 beside 45.92
        {5.0f, 14.0f, "5.0", "14.0", true},
        {24.01f * 3.28f, 24.0f * 3.28f, "78.8", "78.7", true},  // 78.7528 beside 78.72
        {0.04f, 14.0f, "0.04", "14.0", true},
        {0.04f * 3.28f, 14.0f * 3.28f, "0.1", "45.9", true},
        // The tenth of 45.92 lies below 45.91: the value takes the decimals
        // that keep it below 45.92 and apart from "45.9".
        {45.91f, 14.0f * 3.28f, "45.91", "45.9", true},
        {18.999f * 3.28f, 19.0f * 3.28f, "62.317", "62.3", true},  // 62.31672 beside 62.32
        {19.001f * 3.28f, 19.0f * 3.28f, "62.323", "62.3", true},  // 62.32328 beside 62.32
        {45.9f, 14.0f * 3.28f, "45.9", "45.92", false},            // "45.9" would be the figure itself
        {14.0f, 14.0f, "14.0", "14.0", true},
    };
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value_text);
        const appkit::FiguresApart texts = appkit::FiguresApartInTenths(c.value, c.other);
        EXPECT_EQ(texts.value, c.value_text);
        EXPECT_EQ(texts.other, c.other_text);
        EXPECT_EQ(texts.tenths, c.tenths);
    }
}

// A message's form with its figures: each floating-point figure through
// StatedFigure, a float's as a float; every other conversion as printf's.
TEST(StatedText, WritesEachFigureOfTheFormAsStatedFigureDoes) {
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    EXPECT_EQ(StatedText("Merch. Limit of %.2f is out (%d%%, %s, %5ld)", 10.0f, 7, "x", 12L),
              "Merch. Limit of 10.00 is out (7%, x,    12)");
    EXPECT_EQ(StatedText("Merch. Limit of %.2f", 7.501f), "Merch. Limit of 7.501");
    EXPECT_EQ(StatedText("gain of %3.1f ( %3.1f, %3.1f )", 35.0f, 0.0, 30.0), "gain of 35.0 ( 0.0, 30.0 )");
    EXPECT_EQ(StatedText("Site Index out of range: %.2lf ", 80.1f), "Site Index out of range: 80.10 ");
    EXPECT_EQ(StatedText("Height of %.1fm at age %.1f", 0.04f, 50.0f), "Height of 0.04m at age 50.0");
    EXPECT_EQ(StatedText("sum %.1f", 0.1 + 0.2), "sum 0.30000000000000004");  // a double as a double
}

// A record's text field is filled from the type only: a text that fits is
// stored with NULs after it; one past the field (a NUL kept, or none) is
// refused with the limit in characters and the field keeps every byte.
TEST(Cp1252, AFieldTakesATextWholeOrRefusesItWithItsLimit) {
    const Cp1252Text fits = *cp1252FromTyped("abcd\xC3\xA9", "the stand file").text;  // 5 characters
    const Cp1252Text past = *cp1252FromTyped("abcde\xC3\xA9", "the stand file").text;
    char field[6];
    std::memcpy(field, "zzzzzz", 6);
    EXPECT_EQ(putCp1252Field(field, past), "The text is 6 characters long: this box holds at most 5.");
    EXPECT_EQ(std::string(field, 6), "zzzzzz");
    EXPECT_EQ(putCp1252Field(field, fits), "");
    EXPECT_EQ(std::string(field, 6), std::string("abcd\xE9\0", 6));
    EXPECT_EQ(cp1252FromField(field), fits);
    // A field without a NUL of its own holds one more.
    EXPECT_EQ(putCp1252Field(field, past, false), "");
    EXPECT_EQ(std::string(field, 6), "abcde\xE9");
    EXPECT_EQ(cp1252FromField(field).bytes(), "abcde\xE9");
    // A file's bytes are handed on as they stand, undefined ones too.
    EXPECT_EQ(cp1252FromFile("a\x81z").bytes(), "a\x81z");
    EXPECT_FALSE(cp1252FromTyped("x\xC5\x81", "the stand file").text.has_value());
}
