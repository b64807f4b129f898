// Number formatting of the table formatter: printf results in the C locale.
#include <gtest/gtest.h>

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
      {" %%4.0f", 2.5, "    2"},      // exact tie: printf rounds to even
      {"%%5.0f", 80.5, "   80"},
      {"%%5.0f", 199.5, "  200"},
      {"%%6.2f", -0.004, " -0.00"},   // the sign of a value that rounds to 0 stays
      {"%%5.0f", 123456.0, "123456"}, // wider than the field: no cut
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

TEST(CustomFormat, TextConversions) {
  FormatSpec a = ParseFormat(UndoublePercent("%%10.10s"));
  EXPECT_EQ(FormatText(a, "ABCDEFGHIJKL"), "ABCDEFGHIJ");
  EXPECT_EQ(FormatText(a, "AB"), "        AB");
  FormatSpec b = ParseFormat(UndoublePercent("%%5.4s"));
  EXPECT_EQ(FormatText(b, "SW"), "   SW");
  EXPECT_EQ(FormatText(b, "FDCX9"), " FDCX");
}

TEST(CustomFormat, FormatsThatCannotBeUsedSafelyAreRefused) {
  for (const char* bad : {"%5.1f%d", "%*d", "%n", "%100.1f", "%5.100f", "no conversion", "%5.1",
                          "%p", "%5.1f %s", "%"}) {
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
      {"7.5", true, true, 7.5f},     {"12.5", true, true, 12.5f}, {"10.0", true, false, 0},
      {"32.5", true, true, 32.5f},   {"32.6", true, false, 0},    {"-1", true, false, 0},
      {"0", true, true, 0.0f},       {" 15.00 +", true, true, 15.0f},
      {"abc", true, false, 0},       {"", true, false, 0},        {"7.5x", true, false, 0},
      {"3.5", false, false, 0},      {"4.9", false, true, 4.9f / 0.3937f},
      {"2.9", false, true, 2.9f / 0.3937f}, {"12.9", false, false, 0},
  };
  for (const Case& c : cases) {
    UtilLimitResult r = ParseUtilLimit(c.text, c.metric);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_FLOAT_EQ(r.limit_cm, c.limit) << c.text;
    } else {
      EXPECT_EQ(r.message, c.metric
                               ? "Other Utilization must be between 0 and 7.5, or between 12.5 and 32.5."
                               : "Other Utilization must be between 0 and 2.9, or between 4.9 and 12.8.")
          << c.text;
    }
  }
}

}  // namespace
