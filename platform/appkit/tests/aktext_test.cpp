/*
 * Tests the text helpers from aktext.h: printf-style formatting (cfmt), C-form number parsing
 * (atofC, atolC), the start-up switch back to C numbers (UseCNumbers), reading numbers a user
 * typed, and conversion between Windows-1252 and UTF-8. Each locale test opens a CommaLocaleScope
 * and skips with the locale's `missing` message when that locale cannot be activated. Inside the
 * scope, some tests first check that plain snprintf really prints a comma, so that the later
 * checks show the helpers ignore the process locale. The typed-number table runs twice, once
 * outside and once inside the comma scope, and both runs must agree.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "comma_locale.h"

#include "aktext.h"

using namespace appkit;

TEST(CFormat, PrintfPatternsGiveExactTexts) {
    struct Case {
        std::string got, want;
    };
    // Each case is formatted up front. For example, "%3.0f" with 7.5 rounds to 8 and pads to width
    // 3, giving "  8". "%%.%dlf" with 3 turns %% into one percent sign, giving "%.3lf".
    const Case cases[] = {
        {cfmt("%3.0f", 7.5), "  8"},       {cfmt("%5.2f", 3.14159), " 3.14"}, {cfmt("%-5.2f|", 1.5), "1.50 |"},
        {cfmt("%1.0f", 12.4), "12"},       {cfmt("%.2lf", -0.005), "-0.01"},  {cfmt("%ld", 123456789L), "123456789"},
        {cfmt("to %1.0f", 99.0), "to 99"}, {cfmt("%%.%dlf", 3), "%.3lf"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CFormat, LongResultsAreNotCut) {
    std::string big(1000, 'x');
    // A 1000-character argument checks that the result grows to fit instead of being cut at some
    // fixed length.
    EXPECT_EQ(cfmt("%s%d", big.c_str(), 7), big + "7");
}

TEST(CFormat, IgnoresTheProcessLocale) {
    // A decimal-comma locale must not leak in.
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.2f", 1.5);
    // This is what the comma locale prints. Failing here means the scope did not switch
    // LC_NUMERIC, so the cfmt checks below would prove nothing.
    ASSERT_STREQ(plain, "1,50") << "the process is not in the decimal-comma locale";
    EXPECT_EQ(cfmt("%.2f", 1.5), "1.50");
    EXPECT_EQ(cfmt("%8.3f|%-6.1f|%e", 1234.5678, -0.25, 2.5), "1234.568|-0.2  |2.500000e+00");
    EXPECT_DOUBLE_EQ(atofC("2.25"), 2.25);
    // atofC stops at the comma, so "2,25" reads as 2.0 and not 2.25.
    EXPECT_DOUBLE_EQ(atofC("2,25"), 2.0);
}

TEST(CNumbers, StartUpPutsTheNumbersBackInTheCForm) {
    // What a program with a window does after Qt set the user's locale.
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    // UseCNumbers must report success and set LC_NUMERIC alone back to "C". After that, snprintf,
    // strtod and sscanf use the decimal point again.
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

TEST(CParse, AtofTakesTheLeadingNumber) {
    EXPECT_DOUBLE_EQ(atofC("  12.5abc"), 12.5);
    EXPECT_DOUBLE_EQ(atofC("1e3"), 1000.0);
    EXPECT_DOUBLE_EQ(atofC("-.5"), -0.5);
    // Text with no leading number, an empty text and a null pointer (below) all give 0.0.
    EXPECT_DOUBLE_EQ(atofC("abc"), 0.0);
    EXPECT_DOUBLE_EQ(atofC(""), 0.0);
    EXPECT_DOUBLE_EQ(atofC(static_cast<const char*>(nullptr)), 0.0);
    EXPECT_EQ(atolC(" 42 trees"), 42);
    EXPECT_EQ(atolC("x"), 0);
    // Base 10 always: a leading zero is no octal mark, "0x" no hex one.
    EXPECT_EQ(atolC("010"), 10);
    // Base 10 reads the leading 0 and stops at 'x', so the result is 0.
    EXPECT_EQ(atolC("0x1A"), 0);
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

// Each row is the typed text, whether amount rules apply, the expected outcome, the value and a
// word of the reason. With amount rules, a '$' and commas are allowed, and each group after a
// comma must hold exactly three digits, so "12,34" and "1,500," are refused. "1e400" overflows a
// double and is refused, while "0e400" is zero and is read.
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
};

void ExpectTypedCases() {
    for (const TypedCase& c : kTypedCases) {
        // Labels every failure with the quoted text and whether amount rules applied.
        SCOPED_TRACE(std::string("\"") + c.text + "\"" + (c.amounts ? " (amounts)" : ""));
        TypedNumber n = ReadTypedNumber(c.text, TypedNumberRules{c.amounts});
        EXPECT_EQ(n.ok, c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(n.value, c.value);
            EXPECT_EQ(n.reason, "");
        } else {
            // A refused read must leave the value at 0.0, and its reason must contain reasonPart.
            EXPECT_EQ(n.value, 0.0);
            EXPECT_NE(n.reason.find(c.reasonPart), std::string::npos) << n.reason;
        }
    }
}

TEST(TypedNumbers, ReadWholeOrRefusedWithTheReason) { ExpectTypedCases(); }

TEST(TypedNumbers, ReadTheSameUnderADecimalCommaLocale) {
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    ExpectTypedCases();
}

TEST(TypedNumbers, KeepTheDigitsAsWritten) {
    // The digits keep their written form, trailing zeros included. The sign is held apart, and the
    // '$' and commas are dropped, giving "12345" and "6700".
    TypedNumber n = ReadTypedNumber("-$12,345.6700", TypedNumberRules{true});
    ASSERT_TRUE(n.ok);
    EXPECT_TRUE(n.negative);
    EXPECT_EQ(n.wholeDigits, "12345");
    EXPECT_EQ(n.fractionDigits, "6700");
    EXPECT_EQ(n.exponent, 0);
    EXPECT_TRUE(ReadTypedNumber("  ").blank);
    EXPECT_FALSE(ReadTypedNumber("x").blank);
    // "-0" must read as a plain zero without its sign bit.
    EXPECT_FALSE(std::signbit(ReadTypedNumber("-0").value));
}

TEST(TypedNumbers, WholeNumbersWithinTheirRange) {
    EXPECT_TRUE(ReadTypedWholeNumber("1,500", 0, 2000, TypedNumberRules{true}).ok);
    EXPECT_DOUBLE_EQ(ReadTypedWholeNumber(" 30 ", 0, 100).value, 30);
    EXPECT_TRUE(ReadTypedWholeNumber("-5", -5, 5).ok);
    // "1e2" is 100, whole and at the top of the range, so the exponent form passes.
    EXPECT_TRUE(ReadTypedWholeNumber("1e2", 0, 100).ok);
    EXPECT_EQ(ReadTypedWholeNumber("12.5", 0, 100).reason, "Enter a whole number.");
    EXPECT_EQ(ReadTypedWholeNumber("101", 0, 100).reason, "Enter a whole number from 0 to 100.");
    EXPECT_EQ(ReadTypedWholeNumber("-6", -5, 5).reason, "Enter a whole number from -5 to 5.");
    // 2^32 + 2 lies far outside 0 to 100 and must get the range reason, not be wrapped into the
    // range.
    EXPECT_EQ(ReadTypedWholeNumber("4294967298", 0, 100).reason, "Enter a whole number from 0 to 100.");
    EXPECT_FALSE(ReadTypedWholeNumber("12,5", 0, 100).ok);
}

TEST(Cp1252, RoundTripsEveryByte) {
    std::string all;
    // Every byte value except zero.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    // Every byte must survive the round trip, including the five bytes that Windows-1252 leaves
    // undefined.
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

TEST(Cp1252, MapsTheSpecialRangeAndReplacesTheRest) {
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(cp1252ToUtf8("\xE9"), "\xC3\xA9");      // e acute
    EXPECT_EQ(utf8ToCp1252("\xE2\x80\x93"), "\x96");  // en dash
    // A character outside the code page becomes a single '?', and the bytes around it are kept.
    EXPECT_EQ(utf8ToCp1252("a\xE4\xB8\xAD"
                           "b"),
              "a?b");                      // CJK: not in the code page
    // A lead byte whose continuation bytes are missing also becomes '?'.
    EXPECT_EQ(utf8ToCp1252("\xC3"), "?");  // cut sequence
}
