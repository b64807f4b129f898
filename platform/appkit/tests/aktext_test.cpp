#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "comma_locale.h"

#include "aktext.h"

using namespace appkit;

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
    EXPECT_DOUBLE_EQ(atofC("2.25"), 2.25);
    EXPECT_DOUBLE_EQ(atofC("2,25"), 2.0);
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

TEST(CParse, AtofTakesTheLeadingNumber) {
    EXPECT_DOUBLE_EQ(atofC("  12.5abc"), 12.5);
    EXPECT_DOUBLE_EQ(atofC("1e3"), 1000.0);
    EXPECT_DOUBLE_EQ(atofC("-.5"), -0.5);
    EXPECT_DOUBLE_EQ(atofC("abc"), 0.0);
    EXPECT_DOUBLE_EQ(atofC(""), 0.0);
    EXPECT_DOUBLE_EQ(atofC(static_cast<const char*>(nullptr)), 0.0);
    EXPECT_EQ(atolC(" 42 trees"), 42);
    EXPECT_EQ(atolC("x"), 0);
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
