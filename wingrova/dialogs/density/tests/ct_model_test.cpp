/*
 * Tests CTModel on a stand built by `fdc`: thinning heights 16, 21 and 26 m with their ages, and a
 * residual of 500 trees/ha within 400 to 600. The tests check the candidate and unit texts in both
 * unit systems, preselection by height or by age, clamping of the density by a limits callback,
 * and `Ok`'s result.
 */
#include <gtest/gtest.h>

#include "ct_model.h"

namespace {

// By default no thinning height is set, so preselection has nothing to match.
CTInit fdc(double ctht = 0, double ctrt = 500) {
    CTInit in;
    in.ctrt = ctrt;
    in.ctht = ctht;
    in.ctAge = 0;
    const double h[3] = {16, 21, 26}, a[3] = {28.4, 36.75, 46};
    for (int i = 0; i < 3; ++i) {
        in.heights[i] = h[i];
        in.ages[i] = a[i];
    }
    in.low = 400;
    in.high = 600;
    return in;
}

TEST(CTModel, CandidatesAndPreselection) {
    CTModel m(fdc());
    EXPECT_EQ(m.Candidates(true), (std::vector<std::string>{"16.0", "21.0", "26.0"}));
    // 36.75 is shown to one decimal, as 36.8.
    EXPECT_EQ(m.Candidates(false), (std::vector<std::string>{"28.4", "36.8", "46.0"}));
    EXPECT_EQ(m.UnitText(false), "years");
    EXPECT_EQ(m.Preselect(true), 0) << "no height yet: the first";
    EXPECT_EQ(CTModel(fdc(21)).Preselect(true), 1);
    EXPECT_EQ(CTModel(fdc(23)).Preselect(true), 0) << "no match: the first, never none";
    CTInit byAge = fdc(26);
    byAge.ctAge = 46;
    EXPECT_EQ(CTModel(byAge).Preselect(false), 2);

    CTInit ft = fdc(21);
    ft.metric = false;
    CTModel f(ft);
    EXPECT_EQ(f.Candidates(true)[1], "68.9");  // 21 x 3.28
    EXPECT_EQ(f.UnitText(true), "ft");
    EXPECT_EQ(f.Preselect(true), 1);
}

TEST(CTModel, LimitsClampTheDensityAndReRangeTheSlider) {
    CTModel m(fdc());
    // Heights above 20 get 450.9 to 600.7, the others 400 to 550.2; the slider ends are the
    // integer parts.
    auto limits = [](double h, float* max, float* min) {
        *max = h > 20 ? 600.7f : 550.2f;
        *min = h > 20 ? 450.9f : 400.0f;
    };
    auto s = m.SelectCandidate(0, 700, limits);  // 700 above 550: clamped
    EXPECT_DOUBLE_EQ(m.ctrt(), 550);
    EXPECT_EQ(s.min, 400);
    EXPECT_EQ(s.max, 550);
    EXPECT_EQ(s.text, "550");
    // Candidate 2 (26 m) uses the upper range, so 420 is raised to 450.
    s = m.SelectCandidate(2, 420, limits);  // integer parts 450 .. 600
    EXPECT_DOUBLE_EQ(m.ctrt(), 450);
    EXPECT_EQ(s.lowText, "450");
    EXPECT_EQ(s.highText, "600");

    CTInit ft = fdc();
    ft.metric = false;
    CTModel f(ft);
    s = f.SelectCandidate(1, 200, limits);  // 200 per acre = 494.2 per ha
    EXPECT_NEAR(f.ctrt(), 494.2, 1e-9);
    EXPECT_EQ(s.min, 183);  // 450 / 2.471 = 182.1: 182 trees/a would be 449.7/ha
    EXPECT_EQ(s.max, 242);  // 600 / 2.471 = 242.8
    EXPECT_EQ(s.text, "200");
    auto r = f.Ok(1, 200, true);
    EXPECT_NEAR(r.ctrt, 494.2, 1e-9);
    EXPECT_DOUBLE_EQ(r.ctht, 21);
    EXPECT_DOUBLE_EQ(r.ctAge, 36.75);
    EXPECT_EQ(r.ctVariable, 1);
    // Index -1 means no selection, and the first height is read.
    EXPECT_EQ(f.Ok(-1, 200, false).ctht, 16) << "no selection reads the first";
}

}  // namespace
