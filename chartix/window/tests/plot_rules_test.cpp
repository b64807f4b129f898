// The plot dialogs' rules (checks, join clamp, decimals, curve list, style
// bits) and the shell's decisions (page fit, print enabling, size limits,
// captions, about texts).
#include <gtest/gtest.h>

#include <cmath>

#include "plot_app_rules.h"
#include "plot_dialog_rules.h"

using namespace plotdlg;

namespace {

AxesEntry Entry(double xFrom, double xTo, double xStep, double yFrom, double yTo, double yStep) {
    AxesEntry e;
    e.xFrom = xFrom, e.xTo = xTo, e.xStep = xStep, e.yFrom = yFrom, e.yTo = yTo, e.yStep = yStep;
    return e;
}

}  // namespace

TEST(AxesChecks, FirstFailingCheckInOrder) {
    struct Case {
        AxesEntry e;
        int failed;
    } cases[] = {
        {Entry(0, 250, 25, 0, 1000, 100), 0},
        {Entry(0, 250, 0, 0, 1000, 0), 1},  // both steps 0: only the Y message
        {Entry(0, 250, 0, 0, 1000, 100), 2},
        {Entry(5, 5, 25, 10, 0, 100), 3},       // both ranges wrong: only Y
        {Entry(0, 250, 25, 0, 1000, 0.04), 0},  // 25000 Y steps are allowed
        {Entry(0, 250, 25, 0, 1000, 0.0399), 4},
        {Entry(0, 250, 25, 0, 10, 0.5), 0},  // a Y step below 1 is taken
        {Entry(250, 0, 25, 0, 1000, 100), 5},
        {Entry(0, 250, 0.5, 0, 1000, 100), 6},  // an X step below 1 is not
        {Entry(0, 500000, 250001, 0, 1000, 100), 6},
        {Entry(0, 250000, 10, 0, 1000, 100), 0},
        {Entry(0, 250001, 10, 0, 1000, 100), 7},
        {Entry(0, 999999, 1, 0, 1000, 100), 7},
    };
    for (const Case& c : cases) {
        AxesCheck r = CheckAxesEntry(c.e);
        EXPECT_EQ(r.failed, c.failed) << c.e.xFrom << " " << c.e.xTo << " " << c.e.xStep << " / " << c.e.yFrom << " "
                                      << c.e.yTo << " " << c.e.yStep;
    }
    EXPECT_EQ(CheckAxesEntry(Entry(0, 250, 0, 0, 1000, 0)).message, "   'Y-Axis Step:' must be greater than zero   ");
    EXPECT_EQ(CheckAxesEntry(Entry(0, 250, 0.5, 0, 1000, 100)).message,
              "   'X-Axis Step:' must be between 1 and 250000.    ");
    EXPECT_EQ(CheckAxesEntry(Entry(0, 250, 25, 0, 1000, 0.0399)).message,
              "   There are too many steps on the Y-Axis.  Raise 'Y-Axis Step:'.    ");
    EXPECT_EQ(CheckAxesEntry(Entry(250, 0, 25, 0, 1000, 100)).message,
              "   'X-Axis From:' must be less than 'X-Axis To:'   ");
}

TEST(AxesChecks, JoinsAreClampedIntoTheOtherAxis) {
    AxesEntry e = Entry(0, 250, 25, 100, 1000, 100);
    e.yAxisAtX = 300;  // an X value
    e.xAxisAtY = 50;   // a Y value
    ClampJoins(e);
    EXPECT_DOUBLE_EQ(e.yAxisAtX, 250);
    EXPECT_DOUBLE_EQ(e.xAxisAtY, 100);
    e.yAxisAtX = 10;
    e.xAxisAtY = 500;
    ClampJoins(e);
    EXPECT_DOUBLE_EQ(e.yAxisAtX, 10);
    EXPECT_DOUBLE_EQ(e.xAxisAtY, 500);
}

// An entry is read whole or refused, never as another number: not its
// leading part, not 0 for a text that is no number, not a decimals count
// clamped into range.
TEST(AxesChecks, NumbersAndDecimalsAsTheDialogReadsThem) {
    struct Case {
        const char* text;
        bool number;
        double value;
        bool decimals;
    } cases[] = {
        {" 12.5 ", true, 12.5, false}, {"  12.5abc", false, 0, false},    {"abc", false, 0, false},
        {"12,5", false, 0, false},     {"-999999", true, -999999, false}, {"2", true, 2, true},
        {"x", false, 0, false},        {"-4", true, -4, false},           {"32767", true, 32767, false},
        {"2.0", true, 2, true},        {"2.5", true, 2.5, false},         {"", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const appkit::TypedNumber n = ReadNumber(c.text);
        EXPECT_EQ(n.Ok(), c.number);
        if (c.number) {
            EXPECT_DOUBLE_EQ(n.Number().value_or(std::nan("")), c.value);
        }
        const appkit::TypedNumber d = ReadDecimals(c.text);
        EXPECT_EQ(d.Ok(), c.decimals);
        if (c.decimals) {
            EXPECT_DOUBLE_EQ(d.Number().value_or(std::nan("")), c.value);
        }
        EXPECT_EQ(d.Reason().empty(), c.decimals);
    }
    EXPECT_EQ(ReadDecimals("5").Reason(), "");
    EXPECT_EQ(ReadDecimals("32767").Reason(), appkit::cfmt("Enter a whole number from 0 to %d.", kMaxDecimals));
    EXPECT_EQ(FormatFixed(1000, 2), "1000.00");
    EXPECT_EQ(FormatFixed(0.125, 0), "0");
}

// A join or decimals box keeps the stored value the program wrote it for
// until the user edits it; any edit, even to the same characters, and any
// text put in by other means is read as typed. A typed join takes at most
// the decimals of the axis whose values it holds, and the refusal names
// that axis's decimals box.
TEST(AxesEntries, JoinsKeepTheirStoredValueUntilEdited) {
    const std::string raiseX = "  For more, raise the X-Axis's \"Decimals of precision\" first.";
    struct Case {
        const char* shown;
        double stored;
        bool edited;
        const char* text;
        int decimals;
        const char* axis;
        bool ok;
        double value;
        std::string reason;
    } cases[] = {
        {"7.2", 7.25, false, "7.2", 1, "X-Axis", true, 7.25, ""},  // untouched: the stored value
        {"7.2", 7.25, true, "7.2", 1, "X-Axis", true, 7.2, ""},    // the same characters typed back
        {"7.2", 7.25, false, "7.3", 1, "X-Axis", true, 7.3, ""},   // a text put in behind the box's back
        {"12", 12.5, true, "12", 0, "X-Axis", true, 12, ""},
        {"12", 12.5, true, "12.5", 0, "X-Axis", false, 0, "Enter a whole number." + raiseX},
        {"12.6", 12.55, true, "12.55", 1, "X-Axis", false, 0, "Type at most one decimal." + raiseX},
        {"0.13", 0.125, true, "0.125", 2, "Y-Axis", false, 0,
         "Type at most two decimals.  For more, raise the Y-Axis's \"Decimals of precision\" first."},
        {"12.6", 12.55, true, "12.50", 1, "X-Axis", true, 12.5, ""},  // trailing zeros are no decimals
        {"12.6", 12.55, true, "1.25e1", 1, "X-Axis", true, 12.5, ""},
        {"12.6", 12.55, true, "1250e-2", 1, "X-Axis", true, 12.5, ""},
        {"12.6", 12.55, true, "1255e-2", 1, "X-Axis", false, 0, "Type at most one decimal." + raiseX},
        {"0", 0, true, "-999999", 0, "X-Axis", true, -999999, ""},
        {"0", 0, true, "12,5", 2, "X-Axis", false, 0,
         "Write the number with a point as the decimal mark and no commas, like 12.5."},
        {"0", 0, true, "abc", 2, "X-Axis", false, 0, "Enter a number, written like 12.5 or -3."},
        {"0", 0, true, "", 2, "X-Axis", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.edited ? ", edited to " : ", holding ") + c.text);
        ShownEntry entry;
        entry.Show(c.shown, c.stored);
        if (c.edited) entry.MarkEdited();
        const appkit::TypedNumber n = ReadJoinEntry(entry, c.text, c.decimals, c.axis);
        EXPECT_EQ(n.Ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(n.Number(), c.value);
        } else if (!c.reason.empty()) {
            EXPECT_EQ(n.Reason(), c.reason);
        }
    }
    // The program's text makes the box untouched again.
    ShownEntry entry;
    entry.Show("7.2", 7.25);
    entry.MarkEdited();
    entry.Show("7.25", 7.25);
    EXPECT_TRUE(entry.Untouched("7.25"));
    EXPECT_EQ(ReadJoinEntry(entry, "7.25", 0, "X-Axis").Number(), 7.25);
}

TEST(AxesEntries, DecimalsKeepTheirStoredCountUntilEdited) {
    const std::string range = appkit::cfmt("Enter a whole number from 0 to %d.", kMaxDecimals);
    struct Case {
        int stored;
        bool edited;
        const char* text;
        bool ok;
        double value;
        std::string reason;
        std::string note;
    } cases[] = {
        {12, false, "12", true, 12, "", "keeps 12, which cannot be typed here"},  // from a file
        {12, true, "12", false, 0, range, ""},
        {-1, false, "-1", true, -1, "", "keeps -1, which cannot be typed here"},
        {3, false, "3", true, 3, "", ""},
        {3, true, "3", true, 3, "", ""},
        {3, true, "9", true, 9, "", ""},
        {3, true, "10", false, 0, range, ""},
        {3, true, "1.5", false, 0, "Enter a whole number.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.edited ? ", edited to " : ", holding ") + c.text);
        ShownEntry entry;
        entry.Show(std::to_string(c.stored), c.stored);
        if (c.edited) entry.MarkEdited();
        const appkit::TypedNumber n = ReadDecimalsEntry(entry, c.text);
        EXPECT_EQ(n.Ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(n.Number(), c.value);
        }
        EXPECT_EQ(n.Reason(), c.reason);
        EXPECT_EQ(DecimalsNote(entry, c.text), c.note);
    }
}

// Beside an untouched join whose stored value lies off its axis's decimals
// or beyond the axis, the dialog says what it keeps; an edited box says
// nothing.
TEST(AxesEntries, JoinNotes) {
    struct Case {
        const char* shown;
        double stored;
        int decimals;
        bool edited;
        std::string note;
    } cases[] = {
        {"7.2", 7.25, 1, false, "keeps 7.25, which cannot be typed here"},
        {"7.3", 7.3, 1, false, ""},
        {"7.30", 7.3, 2, false, ""},
        {"12", 12.5, 0, false, "keeps 12.5, which cannot be typed here"},
        {"0.1", 0.1, 1, false, ""},
        {"7.2", 7.25, 1, true, ""},
        {"0", 0, 0, false, ""},  // the axis's ends, 0 to 250
        {"250", 250, 0, false, ""},
        {"251", 251, 0, false, "keeps 251, which cannot be typed here"},  // typed, it is placed at 250
        {"-1", -1, 0, false, "keeps -1, which cannot be typed here"},
        {"-1", -1, 0, true, ""},
        {"1500", 1500, 0, false, "keeps 1500, which cannot be typed here"},  // written as the boxes write it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ShownEntry entry;
        entry.Show(c.shown, c.stored);
        if (c.edited) entry.MarkEdited();
        EXPECT_EQ(JoinNote(entry, c.shown, c.decimals, 0, 250), c.note);
    }
}

// OK clamps the joins it reads anew; a kept join stays as stored.
TEST(AxesChecks, KeptJoinsAreNotClamped) {
    struct Case {
        bool yKept, xKept;
        double yAxisAtX, xAxisAtY;
    } cases[] = {
        {false, false, 250, 100},
        {true, false, 300, 100},
        {false, true, 250, 50},
        {true, true, 300, 50},
    };
    for (const Case& c : cases) {
        AxesEntry e = Entry(0, 250, 25, 100, 1000, 100);
        e.yAxisAtX = 300;
        e.xAxisAtY = 50;
        ClampJoinsNotKept(e, c.yKept, c.xKept);
        EXPECT_EQ(e.yAxisAtX, c.yAxisAtX) << c.yKept << c.xKept;
        EXPECT_EQ(e.xAxisAtY, c.xAxisAtY) << c.yKept << c.xKept;
    }
}

TEST(CurveList, ButtonsUpDownDelete) {
    CurveListState s({11, 22, 33});
    using B = CurveListState::Buttons;
    EXPECT_EQ(s.Enabling(-1), (B{false, false, false, false}));
    EXPECT_EQ(s.Enabling(0), (B{false, true, true, true}));  // first line: no Up
    EXPECT_EQ(s.Enabling(1), (B{true, true, true, true}));
    EXPECT_EQ(s.Enabling(2), (B{true, false, true, true}));  // last line: no Down
    EXPECT_EQ(s.Up(0), 0);                                   // not enabled: nothing
    EXPECT_EQ(s.Down(0), 1);
    EXPECT_EQ(s.Listed(), (std::vector<uint64_t>{22, 11, 33}));
    EXPECT_EQ(s.Up(2), 1);
    EXPECT_EQ(s.Listed(), (std::vector<uint64_t>{22, 33, 11}));
    EXPECT_EQ(s.Delete(0), -1);
    EXPECT_EQ(s.Listed(), (std::vector<uint64_t>{33, 11}));
    EXPECT_EQ(s.Deleted(), (std::vector<uint64_t>{22}));
    EXPECT_EQ(s.Enabling(-1), (B{false, false, false, false}));
}

namespace {

PlotCurve* AddCurve(Plot& plot, const std::string& name) {
    PlotCurve* c = plot.NewCurve();
    c->name = name;
    c->title = name;
    return c;
}

std::vector<std::string> Names(const Plot& plot) {
    std::vector<std::string> n;
    for (PlotCurve* c : plot.DrawOrder()) n.push_back(*c->name);
    return n;
}

}  // namespace

TEST(CurveList, OkWorksOnCurvesNotNames) {
    Plot plot;
    PlotCurve* a = AddCurve(plot, "a");
    PlotCurve* b1 = AddCurve(plot, "b");
    PlotCurve* b2 = AddCurve(plot, "b");  // a repeated name, as legacy packets make
    b2->title = "second b";
    CurveListState s(DrawOrderIds(plot));
    s.Down(s.Up(2));  // no net change
    s.Up(2);          // a, b2, b1
    s.Delete(2);      // delete b1, the first "b"
    const uint64_t b1Id = b1->Id();
    EXPECT_TRUE(ApplyCurveList(plot, s));
    ASSERT_EQ(plot.CurveCount(), 2);
    EXPECT_EQ(plot.DrawOrder(), (std::vector<PlotCurve*>{a, b2}));
    EXPECT_EQ(FindCurveById(plot, b1Id), nullptr);
}

TEST(CurveList, CurvesRemovedOrAddedMeanwhileAreSkipped) {
    Plot plot;
    AddCurve(plot, "a");
    PlotCurve* b = AddCurve(plot, "b");
    AddCurve(plot, "c");
    CurveListState s(DrawOrderIds(plot));
    s.Down(0);    // b, a, c
    s.Delete(2);  // c
    // Through the service meanwhile: b goes, d arrives.
    const uint64_t bId = b->Id();
    plot.RemoveCurve("b");
    AddCurve(plot, "d");
    EXPECT_EQ(FindCurveById(plot, bId), nullptr);
    ApplyCurveList(plot, s);
    EXPECT_EQ(Names(plot), (std::vector<std::string>{"d", "a"}));
}

TEST(CurveStyle, BitsOfTheCurveDialog) {
    EXPECT_EQ(StyleRadio(1), IdLine);
    EXPECT_EQ(StyleRadio(3 | kStyleHidden), IdPoint);
    EXPECT_EQ(StyleRadio(0), 0);
    EXPECT_EQ(StyleRadio(7), 0);
    EXPECT_TRUE(StyleDisplayed(2));
    EXPECT_FALSE(StyleDisplayed(2 | kStyleHidden));
    // Hiding keeps the style; a radio sets the low bits and keeps bit 15.
    EXPECT_EQ(StyleFromEntry(2, false, IdBar), 2 | kStyleHidden);
    EXPECT_EQ(StyleFromEntry(2 | kStyleHidden, true, IdBar), 2);
    EXPECT_EQ(StyleFromEntry(1 | kStyleHidden, false, IdPoint), 3 | kStyleHidden);
    EXPECT_EQ(StyleFromEntry(7, true, 0), 7);
}

TEST(ShellRules, PageFitPrintEnablingSizesCaptionsAbout) {
    using namespace plotapp;
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(7, 96, 600), 1);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    // A letter page's printable 4800 x 6300 device pixels at 600 dpi on a
    // 96-dpi screen.
    PageFit f = PageInScreenPixels(4800, 6300, 96, 96, 600, 600);
    EXPECT_EQ(f.width, 768);
    EXPECT_EQ(f.height, 1008);

    EXPECT_FALSE(PrintCommandsEnabled(false, true));
    EXPECT_FALSE(PrintCommandsEnabled(true, false));
    EXPECT_TRUE(PrintCommandsEnabled(true, true));

    SizeLimits child{100, 100, 5000, 5000}, view{300, 250, 16000, 4000};
    EXPECT_EQ(ChildSizeLimits(child, view, 10, 30), (SizeLimits{310, 280, 5000, 4030}));

    EXPECT_EQ(UntitledCaption(3), "Untitled 3");

    VersionInfo v;
    EXPECT_EQ(DecideAboutTexts(v).versionLine, "Version");
    EXPECT_EQ(DecideAboutTexts(v).specialBuild, "");
    v.productName = "anything";
    EXPECT_EQ(DecideAboutTexts(v).versionLine, "Version");
    v.productVersion = "whatever it says";
    EXPECT_EQ(DecideAboutTexts(v).versionLine, "Version 3.1 Alpha 7  September 4, 2003");
    v.specialBuild = "test build";
    EXPECT_EQ(DecideAboutTexts(v).specialBuild, "test build");
}

// A plot of 64 MiB or more is said while it is read; a smaller one is not.
TEST(ShellRules, ALargePlotIsSaidWhileItIsRead) {
    EXPECT_EQ(plotapp::LargePlotReadingText("big.plt", (64ull << 20) - 1), "");
    EXPECT_EQ(plotapp::LargePlotReadingText("big.plt", 64ull << 20),
              "Reading big.plt (64 MB); plots sent meanwhile wait for it.");
    EXPECT_EQ(plotapp::LargePlotReadingText("d\xC3\xA9.plt", 440401920ull),
              "Reading d\xC3\xA9.plt (420 MB); plots sent meanwhile wait for it.");
}
