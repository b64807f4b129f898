// Number formatting of the table formatter: printf results in the C locale.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include "custom.h"
#include "custom_format.h"

using namespace custom_detail;

namespace {

struct NumberCase {
    const char* doubled;  // catalogue format
    double value;
    const char* expected;
};

TEST(CustomFormat, NumbersAsPrintfWritesThem) {
    const NumberCase cases[] = {
        {"%%5.1f", 12.34, " 12.3"},
        {" %%4.0f", 2.5, "    2"},  // exact tie: printf rounds to even
        {"%%5.0f", 80.5, "   80"},
        {"%%5.0f", 199.5, "  200"},
        {"%%6.2f", -0.004, " -0.00"},    // the sign of a value that rounds to 0 stays
        {"%%5.0f", 123456.0, "123456"},  // wider than the field: no cut
        {"  %%5.0f   ", 45.0, "     45   "},
        {"%%-6.1f", 3.0, "3.0   "},
        {"%%+5.0f", 3.0, "   +3"},
        {"%%05.1f", -2.0, "-02.0"},
        {"%%10.3e", 12345.678, " 1.235e+04"},
        {"%%g", 0.0001, "0.0001"},
        {"%%6.2f%%%%", 5.0, "  5.00%"},
        {"%%4d", 17.9, "  17"},
        {"%%8.3f", 1.0 / 3.0, "   0.333"},
    };
    for (const NumberCase& c : cases) {
        FormatSpec f = ParseFormat(UndoublePercent(c.doubled));
        ASSERT_TRUE(f.valid) << c.doubled;
        EXPECT_EQ(FormatNumber(f, c.value), c.expected) << c.doubled;
    }
}

// The table's own fixed notation gives printf's digits: exact ties round to
// even (by hand below), and for a spread of floats and doubles at every
// precision it matches the library's correctly rounded conversion.
TEST(CustomFormat, FixedDigitsRoundTheExactValue) {
    auto fixed = [](double a, int p) {
        char out[64];
        size_t n = 0;
        return FixedDigits(a, p, out, n) ? std::string(out, n) : std::string("refused");
    };
    EXPECT_EQ(fixed(2.5, 0), "2");
    EXPECT_EQ(fixed(3.5, 0), "4");
    EXPECT_EQ(fixed(0.125, 2), "0.12");  // 0.125 is exact: a tie
    EXPECT_EQ(fixed(0.375, 2), "0.38");
    EXPECT_EQ(fixed(0.15, 1), "0.1");           // 0.1499999999999999944...
    EXPECT_EQ(fixed(double(0.15f), 1), "0.2");  // 0.1500000059604644775...
    EXPECT_EQ(fixed(0.0, 3), "0.000");
    EXPECT_EQ(fixed(0.0005, 3), "0.001");  // 0.000500000000000000010...
    EXPECT_EQ(fixed(1e-300, 4), "0.0000");
    EXPECT_EQ(fixed(1234567.0, 8), "1234567.00000000");
    EXPECT_EQ(fixed(99.996, 2), "100.00");
    EXPECT_EQ(fixed(-1.0, 1), "refused");
    EXPECT_EQ(fixed(2147483648.0, 1), "refused");
    EXPECT_EQ(fixed(1.0, 9), "refused");

    uint64_t state = 88172645463325252ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int mismatches = 0;
    for (int i = 0; i < 60000; ++i) {
        const uint64_t r = next();
        double a;
        if (i % 3 == 0) {
            a = static_cast<double>(static_cast<float>(static_cast<double>(r % 100000000) / 1000.0));
        } else if (i % 3 == 1) {
            a = static_cast<double>(r % 2000000000) / static_cast<double>(1 + next() % 100000);
        } else {
            a = static_cast<double>(r % 1000) + 0.5 / static_cast<double>(uint64_t(1) << (next() % 30));  // near ties
        }
        for (int p = 0; p <= 8; ++p) {
            char want[128];
            auto w = std::to_chars(want, want + sizeof want, a, std::chars_format::fixed, p);
            if (fixed(a, p) != std::string(want, w.ptr)) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CustomFormat, TextConversions) {
    FormatSpec a = ParseFormat(UndoublePercent("%%10.10s"));
    EXPECT_EQ(FormatText(a, "ABCDEFGHIJKL"), "ABCDEFGHIJ");
    EXPECT_EQ(FormatText(a, "AB"), "        AB");
    FormatSpec b = ParseFormat(UndoublePercent("%%5.4s"));
    EXPECT_EQ(FormatText(b, "SW"), "   SW");
    EXPECT_EQ(FormatText(b, "FDCX9"), " FDCX");
}

TEST(CustomFormat, FormatsThatCannotBeUsedSafelyAreRefused) {
    for (const char* bad :
         {"%5.1f%d", "%*d", "%n", "%100.1f", "%5.100f", "no conversion", "%5.1", "%p", "%5.1f %s", "%"}) {
        EXPECT_FALSE(ParseFormat(bad).valid) << bad;
    }
}

TEST(CustomFormat, PrecisionMovesTheWidthWithIt) {
    FormatSpec f = ParseFormat("%5.1f");
    EXPECT_EQ(FormatNumber(WithPrecision(f, 2), 10.0), " 10.00");
    EXPECT_EQ(FormatNumber(WithPrecision(f, 0), 10.0), "  10");
    FormatSpec g = ParseFormat(" %5.1f");
    EXPECT_EQ(FormatNumber(WithPrecision(g, 3), 3.14159), "   3.142");
}

// Every limit typed in inches lies in a metric band, and a limit left as
// shown is kept as stored: 4.9 in typed by an older version is 12.446 cm,
// shown "12.45" in metric, and OK with no edit keeps it.
TEST(UtilLimit, AnUneditedLimitIsKeptAndEveryImperialEndMapsIntoAMetricBand) {
    const float older = 4.9f / 0.3937f;
    EXPECT_EQ(UtilLimitText(older, true), "12.45 +");
    const UtilLimitResult kept = TakeUtilLimit(UtilLimitText(older, true), true, false, older);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.limit_cm, older);
    EXPECT_FALSE(TakeUtilLimit(UtilLimitText(older, true), true, true, older).ok);  // typed: checked
    EXPECT_EQ(UtilLimitUnitText(false), "in (0 - 2.95 or 4.93 - 12.79)");
    const UtilLimitBands in = UtilLimitBandsShown(false);
    auto hundredths = [](double v) {
        char t[32];
        std::snprintf(t, sizeof t, "%.2f", v);
        return std::string(t);
    };
    for (double end : {in.low1, in.high1, in.low2, in.high2}) {
        const UtilLimitResult r = ParseUtilLimit(hundredths(end), false);
        ASSERT_TRUE(r.ok) << end;
        const UtilLimitResult back = ParseUtilLimit(hundredths(r.limit_cm), true);
        EXPECT_TRUE(back.ok) << end << " in is " << r.limit_cm << " cm";
    }
}

TEST(UtilLimit, EditTextAndChecks) {
    EXPECT_EQ(UtilLimitText(12.5f, true), "12.50 +");
    EXPECT_EQ(UtilLimitText(7.5f, true), " 7.50 +");
    EXPECT_EQ(UtilLimitText(12.5f, false), " 4.92 +");  // 12.5 x 0.3937 = 4.92125

    struct Case {
        const char* text;
        bool metric;
        bool ok;
        float limit;
    };
    const Case cases[] = {
        {"7.5", true, true, 7.5f},
        {"12.5", true, true, 12.5f},
        {"10.0", true, false, 0},
        {"32.5", true, true, 32.5f},
        {"32.6", true, false, 0},
        {"-1", true, false, 0},
        {"0", true, true, 0.0f},
        {" 15.00 +", true, true, 15.0f},
        {"abc", true, false, 0},
        {"", true, false, 0},
        {"7.5x", true, false, 0},
        {"3.5", false, false, 0},
        // Per inch the metric bands rounded inward to the hundredth:
        // 7.5 x 0.3937 = 2.95275, 12.5 x 0.3937 = 4.92125, 32.5 x 0.3937 = 12.79525.
        {"4.93", false, true, 4.93f / 0.3937f},
        {"4.92", false, false, 0},  // 12.497 cm: no metric band holds it
        {"4.9", false, false, 0},
        {"2.95", false, true, 2.95f / 0.3937f},
        {"2.96", false, false, 0},
        {"12.79", false, true, 12.79f / 0.3937f},
        {"12.8", false, false, 0},  // 32.51 cm
        {"12.9", false, false, 0},
        {"12.55", true, true, 12.55f},
        {"12.555", true, false, 0},  // the edit shows hundredths
        {"12.550", true, true, 12.55f},
        {"12,5", true, false, 0},
        {"7.5 + +", true, false, 0},
    };
    for (const Case& c : cases) {
        UtilLimitResult r = ParseUtilLimit(c.text, c.metric);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(r.limit_cm, c.limit) << c.text;
        } else {
            const std::string range = c.metric
                                          ? "Other Utilization must be between 0 and 7.5, or between 12.5 and 32.5."
                                          : "Other Utilization must be between 0 and 2.95, or between 4.93 and 12.79.";
            // A text that is no number says why before the range.
            EXPECT_EQ(r.message.substr(r.message.size() - range.size()), range) << c.text;
            const std::string t = c.text;
            const bool number = t != "abc" && t != "" && t != "7.5x" && t != "12,5" && t != "7.5 + +" && t != "12.555";
            EXPECT_EQ(r.message == range, number) << c.text;
        }
    }
}

}  // namespace
