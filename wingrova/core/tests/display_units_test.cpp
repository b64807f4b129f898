#include <gtest/gtest.h>

#include "display_units.h"

using namespace grova_units;

TEST(DisplayUnits, UntouchedTextsKeepTheStoredValue) {
    struct Case {
        float stored;
        double divisor;
        const char* format;
        const char* text;  // what the user left in the field
        float expected;
        bool edited = true;  // the user edited the field
    };
    const Case cases[] = {
        // 0.1 PD/ha shows as "0.0" per acre: left alone it stays 0.1.
        {0.1f, 2.471, "%.1f", "0.0", 0.1f, false},
        // 500 $/ha shows as "202" per acre: left alone it stays 500 (not 499.1).
        {500.0f, 2.471, "%.0f", "202", 500.0f, false},
        // The same characters typed are read as typed.
        {500.0f, 2.471, "%.0f", "202", static_cast<float>(202 * 2.471)},
        // Changed texts are taken back per hectare.
        {500.0f, 2.471, "%.0f", "203", static_cast<float>(203 * 2.471)},
        {0.1f, 2.471, "%.1f", "0.5", static_cast<float>(0.5 * 2.471)},
        // Metric: the text is the value.
        {12.5f, 1.0, "%.1f", "12.5", 12.5f, false},
        {12.5f, 1.0, "%.1f", "13", 13.0f},
        // A thousands mark, which only a slider of amounts lets through, is
        // read; a decimal comma is no number and keeps the stored value.
        {500.0f, 2.471, "%.0f", "1,000", static_cast<float>(1000 * 2.471)},
        {500.0f, 1.0, "%.0f", "12,5", 500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(TakeBackShown(c.stored, c.divisor, c.format, c.text, c.edited), c.expected);
    }
    EXPECT_EQ(ShowStored(500.0, 2.471, "%.0f"), "202");
    EXPECT_EQ(ShowStored(0.1, 2.471, "%.1f"), "0.0");
    EXPECT_EQ(PerAreaDivisor(true), 1.0);
    EXPECT_EQ(PerAreaDivisor(false), 2.471);
}
