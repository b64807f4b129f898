/*
 * Tests SiteIndexModel and CurveButtonText alone, with no engine, record or dialog. Each model is
 * built from a SiteIndexInit, given its starting value by Setup, moved with SliderChanged, and
 * read back through its bounds, override box, summary texts and Commit.
 */
#include <gtest/gtest.h>

#include "inrcd.h"
#include "site_index_model.h"

namespace {

// The shared starting input is bounds 20 to 40, site index 30 and density 1200; each test edits
// its own copy.
SiteIndexInit base() {
    SiteIndexInit in;
    in.low = 20;
    in.high = 40;
    in.siteIndex = 30;
    in.density = 1200;
    return in;
}

// A repressed stand divides both bounds by the relative SI (20 / 0.8 = 25, 40 / 0.8 = 50) and
// starts from its base height. Here 24 is moved up to the new low of 25.
TEST(SiteIndexModel, StartValueBoundsAndRepression) {
    struct Case {
        const char* what;
        double si, baseHt;
        bool repressed;
        double rel;
        double low, high, start;
    } cases[] = {
        {"stored value", 30, 0, false, 1.0, 20, 40, 30},
        {"0 starts mid-range", 0, 0, false, 1.0, 20, 40, 30},
        {"clamped", 45, 0, false, 1.0, 20, 40, 40},
        {"repressed: base height, bounds / R", 30, 24, true, 0.8, 25, 50, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SiteIndexInit in = base();
        in.siteIndex = c.si;
        in.baseTopHeight = c.baseHt;
        in.repressed = c.repressed;
        in.relativeSI = c.rel;
        SiteIndexModel m(in);
        EXPECT_DOUBLE_EQ(m.low(), c.low);
        EXPECT_DOUBLE_EQ(m.high(), c.high);
        EXPECT_DOUBLE_EQ(m.startValue(), c.start);
    }
}

// Calling SliderChanged with the value Setup gave leaves the box unchecked. The first real move
// both enables and checks it. With siStatus 3 the box starts enabled and is never checked for the
// user.
TEST(SiteIndexModel, OverrideBoxChecksOnceWhenTheValueMovesUnlessUserControlled) {
    SiteIndexModel m(base());
    m.Setup(30.0);
    EXPECT_FALSE(m.overrideEnabled());
    m.SliderChanged(30.0);
    EXPECT_FALSE(m.overrideChecked());
    m.SliderChanged(31.0);
    EXPECT_TRUE(m.overrideEnabled());
    EXPECT_TRUE(m.overrideChecked());
    m.setOverrideChecked(false);
    m.SliderChanged(32.0);
    EXPECT_FALSE(m.overrideChecked()) << "only the first move checks it";

    SiteIndexInit in = base();
    in.siStatus = 3;
    in.siOverride = 0;
    SiteIndexModel u(in);
    u.Setup(30.0);
    EXPECT_TRUE(u.overrideEnabled());
    EXPECT_FALSE(u.overrideChecked());
    u.SliderChanged(35.0);
    EXPECT_FALSE(u.overrideChecked()) << "status 3: the user's box";
}

TEST(SiteIndexModel, RepressedSummaryInBothUnitsAndCommit) {
    SiteIndexInit in = base();
    in.repressed = true;
    in.relativeSI = 0.95;
    in.baseTopHeight = 20;
    in.density = 14826;
    SiteIndexModel m(in);
    m.Setup(20.0);
    // base = round2(21.337) = trunc(2134.2) / 100; actual = round2(0.95 x
    // 21.337) = round2(20.27015) = 20.27
    m.SliderChanged(21.337);
    EXPECT_DOUBLE_EQ(m.base(), 21.34);
    EXPECT_DOUBLE_EQ(m.actual(), 20.27);
    auto s = m.SummaryTexts();
    EXPECT_EQ(s.density, "14826 trees/ha");
    EXPECT_EQ(s.base, "21.34 m");
    EXPECT_EQ(s.actual, "20.27 m");
    EXPECT_EQ(s.loss, "1.07  m");  // "%-5.2f" pads to five

    in.metric = false;
    SiteIndexModel ft(in);
    ft.Setup(65.6);  // 20 m
    s = ft.SummaryTexts();
    EXPECT_EQ(s.density, "6000 trees/a");  // 14826 / 2.471
    EXPECT_EQ(s.base, "65.60 ft");
    EXPECT_EQ(s.actual, "62.32 ft");  // round2(19.0) x 3.28
    EXPECT_EQ(ft.Format(20.0), "65.60");

    // Commit stores the site index unrounded but the top heights rounded to hundredths.
    // si_override is 1 because the slider moved from 20.
    SPECIES_DESC sp{};
    m.Commit(21.337, sp);
    EXPECT_FLOAT_EQ(sp.site_index, 21.337f);
    EXPECT_FLOAT_EQ(sp.Potential_TopHt, 21.34f);
    EXPECT_FLOAT_EQ(sp.Actual_TopHt, 20.27f);
    EXPECT_EQ(sp.si_override, 1);

    // Without repression there is no density line, and both top heights equal the committed site
    // index.
    SiteIndexModel plain(base());
    plain.Setup(30.0);
    EXPECT_TRUE(plain.SummaryTexts().density.empty());
    plain.Commit(32.5, sp);
    EXPECT_FLOAT_EQ(sp.Actual_TopHt, 32.5f);
    EXPECT_FLOAT_EQ(sp.Potential_TopHt, 32.5f);
}

// A default curve gets a leading asterisk, only the first ampersand is doubled, and a null name
// gives empty text.
TEST(CurveButtonText, DefaultMarkAndFirstAmpersandDoubled) {
    EXPECT_EQ(CurveButtonText(true, "FDC Coastal"), "*FDC Coastal");
    EXPECT_EQ(CurveButtonText(false, "A & B & C"), "A && B & C");
    EXPECT_EQ(CurveButtonText(false, nullptr), "");
}

}  // namespace
