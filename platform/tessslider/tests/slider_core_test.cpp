#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "comma_locale.h"
#include "slider_core.h"

namespace {

SliderRange dbl(double min, double max, double value, double step, unsigned dec) {
    SliderRange r;
    SliderSetDouble(r, min, max, value, step, dec);
    return r;
}
SliderRange integer(int min, int max, int value, unsigned step) {
    SliderRange r;
    SliderSetInt(r, min, max, value, step);
    return r;
}
SliderRange lng(long min, long max, long value, long step) {
    SliderRange r;
    SliderSetLong(r, min, max, value, step);
    return r;
}

struct Expect {
    const char* name;
    SliderRange r;
    int smin, smax, spos;
    unsigned step;
    float factor;
    int offset;
    double value;
};

}  // namespace

TEST(SliderRangeRule, KindsAndEdgeCases) {
    const Expect cases[] = {
        // Start values outside the range are clamped.
        {"int 0..10 value 12", integer(0, 10, 12, 1), 0, 10, 10, 1, 1.0f, 0, 10.0},
        {"int 0..10 value -3", integer(0, 10, -3, 1), 0, 10, 0, 1, 1.0f, 0, 0.0},
        // A double slider with decimals scales by 10^d.
        {"double 0..1 d2", dbl(0, 1, 0.5, 0.01, 2), 0, 100, 50, 1, 0.01f, 0, 0.5},
        // Four reductions, then the negative minimum is shifted to 0.
        {"double +-999999 step 100 d2", dbl(-999999, 999999, 0, 100, 2), 0, 20000, 10000, 1, 100.0f, 10000, 0.0},
        // The long kind always reduces; the int kind only with a negative minimum.
        {"long 0..100000 step 100", lng(0, 100000, 0, 100), 0, 10000, 0, 10, 10.0f, 0, 0.0},
        {"int 0..100000 step 100", integer(0, 100000, 0, 100), 0, 100000, 0, 100, 1.0f, 0, 0.0},
        {"int -50000..50000 step 100", integer(-50000, 50000, 1234, 100), 0, 10000, 5123, 10, 10.0f, 5000, 1234.0},
        {"long -5..5 (offset only)", lng(-5, 5, 2, 1), 0, 10, 7, 1, 1.0f, 5, 2.0},
        // Step 0 becomes 1; a step smaller than a scroll unit too.
        {"int step 0", integer(0, 10, 5, 0), 0, 10, 5, 1, 1.0f, 0, 5.0},
        {"double step below unit", dbl(0, 10, 1, 0.001, 1), 0, 100, 10, 1, 0.1f, 0, 1.0},
        // floor for the minimum, ceil for the maximum.
        {"double fractional bounds", dbl(-0.55, 0.55, 0, 0.1, 1), 0, 12, 6, 1, 0.1f, 6, 0.0},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.r.scrollMin, e.smin);
        EXPECT_EQ(e.r.scrollMax, e.smax);
        EXPECT_EQ(e.r.scrollPos, e.spos);
        EXPECT_EQ(e.r.scrollStep, e.step);
        EXPECT_FLOAT_EQ(e.r.factor, e.factor);
        EXPECT_EQ(e.r.offset, e.offset);
        EXPECT_DOUBLE_EQ(e.r.value, e.value);
    }
}

// A range as wide as a double holds, or one whose ends overflow at the
// box's decimals, still ends its reduction: the box is made at once (the
// child is stopped after two seconds rather than the suite waiting).
TEST(SliderRangeRule, TheWidestRangesAreReducedAndTheBoxIsMade) {
    struct Wide {
        const char* name;
        double min, max;
        unsigned decimals;
    };
    const Wide cases[] = {
        {"plus and minus the largest double", -DBL_MAX, DBL_MAX, 0},
        {"ends that overflow at two decimals", -DBL_MAX / 2, DBL_MAX / 2, 2},
        {"infinite ends", -HUGE_VAL, HUGE_VAL, 0},
    };
    for (const Wide& w : cases) {
        SCOPED_TRACE(w.name);
        EXPECT_EXIT(
            {
                alarm(2);
                SliderRange r = dbl(w.min, w.max, 0, 1, w.decimals);
                std::_Exit(r.scrollMax - r.scrollMin <= 32767 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(SliderRangeRule, ResetToANonNegativeMinimumDropsTheOffset) {
    SliderRange r = dbl(-5, 5, 0, 1, 0);
    ASSERT_EQ(r.offset, 5);
    SliderSetDouble(r, 0, 10, 0, 1, 0);
    EXPECT_EQ(r.offset, 0);
    EXPECT_EQ(r.scrollMin, 0);
    EXPECT_DOUBLE_EQ(SliderValueFromPos(r, 0), 0.0);  // the left end is the new minimum
}

TEST(SliderRangeRule, DecimalsAreBounded) {
    SliderRange r = dbl(0, 1, 0, 0.1, 40);
    EXPECT_EQ(r.decimals, kSliderMaxDecimals);
    EXPECT_LE(r.scrollMax - r.scrollMin, 32767);
    EXPECT_EQ(SliderFormatValue(r, 0.5), "0.500000000");
}

TEST(SliderMapping, PositionsAndValues) {
    SliderRange r = dbl(-999999, 999999, 0, 100, 2);
    EXPECT_EQ(SliderPosFromValue(r, 0), 10000);
    EXPECT_EQ(SliderPosFromValue(r, 149), 10001);  // rounds to the nearest unit of 100
    EXPECT_EQ(SliderPosFromValue(r, -999999), 0);
    EXPECT_NEAR(SliderValueFromPos(r, 10001), 100.0, 1e-3);
    EXPECT_DOUBLE_EQ(SliderValueFromPos(r, 20000), 999999.0);  // clamped to the maximum
    SliderRange u = dbl(0, 1, 0, 0.01, 2);
    EXPECT_EQ(SliderPosFromValue(u, 0.5), 50);
    EXPECT_DOUBLE_EQ(SliderValueFromPos(u, 200), 1.0);
}

TEST(SliderCheck, TextsAcceptedAndRejected) {
    SliderRange r = dbl(0, 1, 0, 0.01, 2);
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"0.5", true},
        {"1.004", false},  // beyond the maximum, by less than half a unit
        {"1.01", false},
        {"-0.005", false},
        {"-0.006", false},
        {"1e3", false},  // 1000: beyond the maximum
        {"5e-1", true},
        {"", false},
        {" 0.25 ", true},
        {"+0.5", true},
        {"0,5", false},
        {"abc", false},
        // Only digits, points, minus signs and blanks, yet no whole number:
        // never read as its leading part.
        {"0.5.1", false},
        {"0.5-1", false},
        {"0 5", false},
        {"-", false},
        {".", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SliderTextAcceptable(r, c.text), c.ok) << c.text;
}

TEST(SliderTexts, ValueAndRangeMessage) {
    SliderRange r = dbl(-2.5, 100, 3.14159, 1, 2);
    EXPECT_EQ(SliderFormatValue(r, 3.14159), "3.14");
    EXPECT_EQ(SliderRangeMessage(r),
              "The value you have entered is invalid or out of range.  Valid numbers are between "
              "-2.50 and 100.00.");
    SliderRange i;
    i.decimals = 0;
    SliderSetInt(i, 0, 500, 20, 1);
    EXPECT_EQ(SliderFormatValue(i, 20), "20");
    EXPECT_EQ(SliderRangeMessage(i),
              "The value you have entered is invalid or out of range.  Valid numbers are between 0 "
              "and 500.");
}

// The whole text is read or nothing: a refused text leaves the value as
// it was and says why.
TEST(SliderCheck, ReadsTheWholeTextAtSinglePrecision) {
    struct Case {
        std::string text;
        bool ok;
        double value;
    } cases[] = {
        {"0.1", true, static_cast<double>(0.1f)},
        {" 12.5 ", true, 12.5},
        {"12.5xyz", false, -1},
        {"12,5", false, -1},
        {"abc", false, -1},
        {"", false, -1},
        // Past 255 characters, still the whole text: never the 1 of the
        // first 255, nor 12.5 before the "x".
        {std::string(254, '0') + "12.5", true, 12.5},
        {"12.5" + std::string(252, ' ') + "x", false, -1},
    };
    for (const Case& c : cases) {
        double value = -1;
        std::string reason;
        EXPECT_EQ(SliderReadText(c.text, value, &reason), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(reason.empty(), c.ok) << c.text;
    }
    SliderRange r = dbl(0, 10, 2, 0.1, 1);
    EXPECT_EQ(SliderRefusalMessage(r, "2,5"),
              "Write the number with a point as the decimal mark and no commas, like 12.5.  Valid numbers are "
              "between 0.0 and 10.0.");
    EXPECT_EQ(SliderRefusalMessage(r, "12"), SliderRangeMessage(r));
}

// What a box accepts is exactly what its label shows: a whole-number box
// refuses a fraction, a value beyond either end by any amount is refused,
// and the ends of a converted range are rounded inward onto the box's
// decimals (400 and 600 trees/ha are 161.88 and 242.82 trees/a: the
// imperial box takes 162 to 242).
TEST(SliderCheck, ALabelsEndsAreExactlyTheValuesAccepted) {
    SliderRange regenDelay;  // an int box, as the stand's regeneration delay
    SliderSetInt(regenDelay, 0, 50, 5, 1);
    SliderRange trees;  // a box of trees that reads thousands marks
    SliderSetLong(trees, 0, 10000, 500, 10);
    trees.amounts = true;
    const SliderRange ctMetric = dbl(400, 600, 500, 1, 0);
    const SliderRange ctImperial = dbl(400 / 2.471, 600 / 2.471, 202, 1, 0);
    const SliderRange oaf = dbl(0.5, 1.5, 1.0, 0.01, 2);
    const SliderRange tenths = dbl(0.1, 0.3, 0.2, 0.1, 1);  // ends with binary noise
    SliderRange heights = dbl(0, 300, 50, 1, 0);            // written by its dialog to the tenth
    heights.fractions = true;
    struct Case {
        const char* name;
        const SliderRange& r;
        const char* text;
        bool ok;
        double value;        // what is stored when accepted
        const char* reason;  // a part of the reason when refused as no number
    };
    const Case cases[] = {
        {"whole box, a fraction", regenDelay, "12.5", false, 0, "whole number"},
        {"whole box, a fraction past the top", regenDelay, "50.5", false, 0, "whole number"},
        {"whole box, written with a zero fraction", regenDelay, "12.0", true, 12, nullptr},
        {"whole box, the top", regenDelay, "50", true, 50, nullptr},
        {"whole box, the bottom", regenDelay, "0", true, 0, nullptr},
        {"whole box, one past the top", regenDelay, "51", false, 0, nullptr},
        {"whole box, one below the bottom", regenDelay, "-1", false, 0, nullptr},
        {"metric CT, half a step below", ctMetric, "399.5", false, 0, "whole number"},
        {"metric CT, the bottom", ctMetric, "400", true, 400, nullptr},
        {"metric CT, the top", ctMetric, "600", true, 600, nullptr},
        {"metric CT, one past the top", ctMetric, "601", false, 0, nullptr},
        {"imperial CT, truncated bottom", ctImperial, "161", false, 0, nullptr},
        {"imperial CT, the bottom", ctImperial, "162", true, 162, nullptr},
        {"imperial CT, the top", ctImperial, "242", true, 242, nullptr},
        {"imperial CT, rounded top", ctImperial, "243", false, 0, nullptr},
        {"OAF, below the bottom", oaf, "0.4951", false, 0, nullptr},
        {"OAF, half a unit below", oaf, "0.495", false, 0, nullptr},
        {"OAF, above the top", oaf, "1.505", false, 0, nullptr},
        {"OAF, the bottom", oaf, "0.50", true, 0.5, nullptr},
        {"OAF, the top", oaf, "1.5", true, 1.5, nullptr},
        {"OAF, within, more decimals than shown", oaf, "1.4951", false, 0, "at most two decimals"},
        {"tenths, the top", tenths, "0.3", true, 0.3, nullptr},
        {"tenths, the bottom", tenths, "0.1", true, 0.1, nullptr},
        {"heights to the tenth", heights, "65.6", true, 65.6, nullptr},
        {"heights, past the top", heights, "300.04", false, 0, nullptr},
        {"trees, a thousands mark", trees, "1,000", true, 1000, nullptr},
        {"trees, the top with a mark", trees, "10,000", true, 10000, nullptr},
        {"trees, a decimal comma", trees, "1,5", false, 0, "comma"},
        {"CT reads no thousands mark", ctMetric, "1,000", false, 0, "comma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        EXPECT_EQ(SliderTextAcceptable(c.r, c.text), c.ok);
        double value = -1;
        std::string reason;
        const bool read = SliderReadTyped(c.r, c.text, value, &reason);
        if (c.ok) {
            EXPECT_TRUE(read);
            EXPECT_DOUBLE_EQ(value, c.value);
        }
        if (c.reason) {
            EXPECT_FALSE(read);
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
            EXPECT_EQ(value, -1);
        }
    }
}

TEST(SliderTexts, TheRangeMessageShowsTheEndsAccepted) {
    struct Case {
        const char* name;
        SliderRange r;
        const char* ends;
    } cases[] = {
        {"imperial CT", dbl(400 / 2.471, 600 / 2.471, 202, 1, 0), "between 162 and 242."},
        {"imperial density", dbl(0, 2500 / 2.471, 500, 10, 0), "between 0 and 1011."},
        {"OAF", dbl(0.5, 1.5, 1, 0.01, 2), "between 0.50 and 1.50."},
        {"inward onto two decimals", dbl(0.125, 0.875, 0.5, 0.01, 2), "between 0.13 and 0.87."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string m = SliderRangeMessage(c.r);
        EXPECT_NE(m.find(c.ends), std::string::npos) << m;
    }
    SliderRange delay;
    SliderSetInt(delay, 0, 50, 5, 1);
    const std::string m = SliderRefusalMessage(delay, "12.5");
    EXPECT_NE(m.find("whole number"), std::string::npos) << m;
    EXPECT_NE(m.find("between 0 and 50."), std::string::npos) << m;
}

// A box the user has not edited since the program wrote a stored value is
// untouched: that value is kept bit for bit, never re-read from the
// rounded text nor checked against the label (4000 $/ha is 1618.77 $/a,
// shown "1619" in a box that takes at most 1618). Any edit, even back to
// the characters shown, is read whole and checked as typed.
TEST(SliderUntouched, AnUneditedBoxKeepsTheStoredValueAndAnyEditIsReadAsTyped) {
    const double perAcre = 4000 / 2.471;                                       // 1618.7778...
    const SliderRange cost = dbl(0, perAcre, perAcre, 1, 0);                   // takes 0 to 1618
    const SliderRange height = dbl(14.7 * 3.2808, 65.4 * 3.2808, 20, 0.1, 1);  // 48.3 to 214.5 ft
    SliderRange delay;
    SliderSetInt(delay, 0, 50, 12, 1);  // a whole-number box holding a stored 12.5
    struct Case {
        const char* name;
        const SliderRange& r;
        const char* shown;  // what the program wrote, standing for `stands`
        double stands;
        bool edited;       // the user edited the box since
        const char* text;  // what the box holds at OK
        bool ok;
        double value;  // what is stored when accepted
    };
    const Case cases[] = {
        {"untouched at a converted top", cost, "1619", perAcre, false, "1619", true, perAcre},
        {"the shown text typed again", cost, "1619", perAcre, true, "1619", false, 0},
        {"edited to the top it takes", cost, "1619", perAcre, true, "1618", true, 1618},
        {"edited to another value", cost, "1619", perAcre, true, "1200", true, 1200},
        {"edited beyond the top", cost, "1619", perAcre, true, "1620", false, 0},
        {"untouched below a converted bottom", height, "48.2", 14.7 * 3.2808, false, "48.2", true, 14.7 * 3.2808},
        {"edited to the bottom it takes", height, "48.2", 14.7 * 3.2808, true, "48.3", true, 48.3},
        {"edited to a text that is no number", height, "48.2", 14.7 * 3.2808, true, "48,2", false, 0},
        {"a stored fraction untouched", delay, "12", 12.5, false, "12", true, 12.5},
        {"a stored fraction retyped as shown", delay, "12", 12.5, true, "12", true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        SliderRange r = c.r;
        SliderShow(r, c.shown, c.stands);
        if (c.edited) SliderMarkEdited(r);
        EXPECT_EQ(SliderTextAcceptable(r, c.text), c.ok);
        EXPECT_EQ(SliderUntouched(r, c.text), !c.edited);
        double value = -1;
        const bool read = SliderTextValue(r, c.text, value);
        if (c.ok) {
            EXPECT_TRUE(read);
            EXPECT_EQ(value, c.value);  // bit for bit
        }
    }
    // Once forgotten, the shown text is read as typed again.
    SliderRange r = cost;
    SliderShow(r, "1619", perAcre);
    SliderForgetShown(r);
    EXPECT_FALSE(SliderTextAcceptable(r, "1619"));
}

// An untouched box that holds a value the user could not type into it (off
// the label, or with more decimals than shown) says so, with the value as it
// is held; single-precision noise of a typable value is no extra decimal.
TEST(SliderUntypableNote, NamesTheHeldValueOffTheLabelOrTheDecimals) {
    SliderRange delay;
    SliderSetInt(delay, 0, 50, 12, 1);
    const SliderRange rate = dbl(0, 20, 4, 0.1, 1);
    const SliderRange oaf = dbl(0.5, 1.5, 1, 0.01, 2);
    struct Case {
        const char* name;
        const SliderRange& r;
        const char* shown;
        double held;
        const char* note;
    };
    const Case cases[] = {
        {"a fraction in a whole-number box", delay, "12", 12.5, "keeps 12.5, which cannot be typed here"},
        {"a whole number", delay, "12", 12, ""},
        {"two decimals in a one-decimal box", rate, "4.1", static_cast<float>(4.05),
         "keeps 4.05, which cannot be typed here"},
        {"one decimal held at single precision", rate, "4.1", static_cast<float>(4.1), ""},
        {"below the label", oaf, "0.40", static_cast<float>(0.4), "keeps 0.4, which cannot be typed here"},
        {"above the label", oaf, "1.70", 1.7, "keeps 1.7, which cannot be typed here"},
        {"at the label's end", oaf, "1.50", 1.5, ""},
        {"at the end but for single precision", rate, "20.0", 0.2f * 100.0, ""},
        // Written as typed, never with an exponent.
        {"a whole number past the label", rate, "20.0", 20000.0f, "keeps 20000, which cannot be typed here"},
        {"a small fraction", rate, "0.0", 0.0555f, "keeps 0.0555, which cannot be typed here"},
        {"a number below the label", rate, "0.0", -3000.0, "keeps -3000, which cannot be typed here"},
        // A stored float shown in other units, to a float's precision:
        // floats near 0.04 lie 2^-28 (3.7e-9) apart, so eight decimals do
        // not tell them apart and nine do.
        {"a converted rate", rate, "0.0", static_cast<double>(0.1f) / 2.471,
         "keeps 0.040469446, which cannot be typed here"},
        {"a whole number far above the label", delay, "50", 1500, "keeps 1500, which cannot be typed here"},
        {"a smaller fraction", rate, "0.0", 0.00012, "keeps 0.00012, which cannot be typed here"},
        {"a large figure", rate, "20.0", 1234567.3, "keeps 1234567.3, which cannot be typed here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderRange r = c.r;
        SliderShow(r, c.shown, c.held);
        EXPECT_EQ(SliderUntypableNote(r), c.note);
        SliderMarkEdited(r);
        EXPECT_EQ(SliderUntypableNote(r), "");  // an edit replaces the held value
    }
}

// A figure the dialog worked out (not stored) is noted as what it is, never
// as kept; the same box then handed a stored figure says it keeps that one,
// and a figure it can show needs no note either way.
TEST(SliderUntypableNote, AWorkedFigureIsNotSaidToBeKept) {
    SliderRange cover = dbl(0, 100, 35, 0.1, 1);
    SliderShowWorked(cover, "35.2", 35.25, "worked out from the basal area");
    EXPECT_EQ(SliderUntypableNote(cover), "35.25, worked out from the basal area");
    SliderShow(cover, "35.2", 35.25);
    EXPECT_EQ(SliderUntypableNote(cover), "keeps 35.25, which cannot be typed here");
    SliderShowWorked(cover, "35.2", 35.2, "worked out from the basal area");
    EXPECT_EQ(SliderUntypableNote(cover), "");
}

// The note writes its number in the C form under a decimal-comma locale
// too (the programs' own numbers never follow the user's).
TEST(SliderUntypableNote, WritesTheSameUnderADecimalCommaLocale) {
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    SliderRange rate = dbl(0, 20, 4, 0.1, 1);
    SliderShow(rate, "4.1", static_cast<float>(4.05));
    EXPECT_EQ(SliderUntypableNote(rate), "keeps 4.05, which cannot be typed here");
}

// A box stores what it shows: a text with more significant decimals than
// the box writes is refused with the number it takes (trailing zeros are
// no decimals); a box whose decimals another box sets names it.
TEST(SliderReadTyped, RefusesMoreDecimalsThanTheBoxShows) {
    const SliderRange rate = dbl(0, 20, 4, 0.1, 1);
    const SliderRange cost = dbl(0, 1000, 4, 0.01, 2);
    SliderRange age;
    SliderSetInt(age, 0, 200, 10, 1);
    age.fractions = true;  // written to the tenth by its dialog
    SliderRange axis = dbl(0, 100, 1, 1, 0);
    axis.decimalsHint = "Raise the axis's Decimals of precision first.";
    struct Case {
        const char* name;
        const SliderRange& r;
        const char* text;
        bool ok;
        double value;
        const char* reason;
    };
    // Past 255 characters the text is read whole: a 1 in the 254th decimal
    // is refused (never the 4.1 of the first 255 characters), 4.1 after 253
    // zeros is 4.1 (never 4).
    const std::string pastDecimal = "4.1" + std::string(253, '0') + "1";
    const std::string pastFigure = std::string(253, '0') + "4.1";
    const Case cases[] = {
        {"a 1 past the 255th character", rate, pastDecimal.c_str(), false, 0, "Type at most one decimal, like 12.5."},
        {"a figure past the 255th character", rate, pastFigure.c_str(), true, 4.1, ""},
        {"one decimal", rate, "4.1", true, 4.1, ""},
        {"a trailing zero", rate, "12.60", true, 12.6, ""},
        {"two decimals in a box of one", rate, "4.05", false, 0, "Type at most one decimal, like 12.5."},
        {"three decimals in a box of two", cost, "17.175", false, 0, "Type at most two decimals, like 12.55."},
        {"two decimals in a box of two", cost, "17.17", true, 17.17, ""},
        {"a tenth in a box of tenths", age, "12.5", true, 12.5, ""},
        {"a hundredth in a box of tenths", age, "12.55", false, 0, "Type at most one decimal, like 12.5."},
        {"a fraction on an axis of no decimals", axis, "0.5", false, 0,
         "Enter a whole number.  Raise the axis's Decimals of precision first."},
        // Decimals as written, the exponent moving the point.
        {"one decimal with an exponent", rate, "1.25e1", true, 12.5, ""},
        {"two decimals with an exponent", cost, "1725e-2", true, 17.25, ""},
        {"two decimals in a box of one, with an exponent", rate, "1.2e-1", false, 0,
         "Type at most one decimal, like 12.5."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        double value = -1;
        std::string reason;
        EXPECT_EQ(SliderReadTyped(c.r, c.text, value, &reason), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(reason, c.reason);
    }
}

// Every box reads a typed figure as every entry of the programs does: an
// exponent whose value lies within the range is taken; a refusal says the
// true reason (the range only for a number beyond it).
TEST(SliderCheck, AnExponentInsideTheRangeIsTakenAndARefusalSaysWhy) {
    const SliderRange coefficient = dbl(-3.4028234663852886e38, 3.4028234663852886e38, 0, 1, 4);
    const SliderRange fraction = dbl(0, 1, 0, 0.01, 2);
    const SliderRange trees = lng(0, 5000, 100, 10);
    const std::string floats = "Valid numbers are between -3.402823e+38 and 3.402823e+38.";
    const std::string outOfRange = "The value you have entered is invalid or out of range.  ";
    struct Case {
        const SliderRange& r;
        const char* text;
        double value;         // when taken
        std::string message;  // "" taken
    } cases[] = {
        {coefficient, "1e10", 1e10, ""},
        {coefficient, "99999999999999999999", 1e20, ""},
        {coefficient, "-2.5E-3", -0.0025, ""},
        {coefficient, "1e39", 0, outOfRange + floats},
        {coefficient, "12,5", 0,
         "Write the number with a point as the decimal mark and no commas, like 12.5.  " + floats},
        {coefficient, "1e", 0, "Enter a number, written like 12.5 or -3.  " + floats},
        {coefficient, "1.5e-4", 0, "Type at most four decimals, like 12.5555.  " + floats},
        {fraction, "5e-1", 0.5, ""},
        {fraction, "1e0", 1, ""},
        {fraction, "1.01e0", 0, outOfRange + "Valid numbers are between 0.00 and 1.00."},
        {trees, "4.5e3", 4500, ""},
        {trees, "5e3", 5000, ""},
        {trees, "4.5005e3", 0, "Enter a whole number.  Valid numbers are between 0 and 5000."},
        {trees, "5.01e3", 0, outOfRange + "Valid numbers are between 0 and 5000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const bool taken = c.message.empty();
        EXPECT_EQ(SliderTextAcceptable(c.r, c.text), taken);
        double value = -1;
        if (taken) {
            ASSERT_TRUE(SliderReadTyped(c.r, c.text, value));
            EXPECT_EQ(value, c.value);
        } else {
            EXPECT_EQ(SliderRefusalMessage(c.r, c.text), c.message);
        }
    }
}
