/*
 * Checks the fertilizer helpers that move data between stored records and the dialogs' text
 * columns, plus the rules those dialogs apply. Response steps and applications are drawn into
 * StepColumns as texts. A response column keeps its stored step in its extras, so writing back
 * reuses it unless the extras were dropped. An application column keeps cost and labour in its
 * extras, while start and effect are read from its texts. The rule helpers covered are the add and
 * delete button states, tenth rounding, the default start age by species code, the nine-year
 * spacing of applications, the default cost by location and per-acre cost and labour.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "economics.h"
#include "fert_model.h"

using appkit::StepColumns;
using namespace treatments;

TEST(FertModel, ResponseStepsGoThroughTheirTexts) {
    FertResponseMix mix{};
    mix.response_type = 7;
    mix.num_rows = 2;
    // 10.04 and 0.1234 carry more digits than the one-decimal columns show, so a write-back that
    // read the texts would change them.
    mix.set_age(0, 10.04f);
    mix.set_increase(0, 0.1234f);
    mix.set_age(1, 30.0f);
    mix.set_increase(1, 0.05f);
    StepColumns cols(kMaxResponseSteps, 2);
    FillResponseColumns(cols, mix);
    ASSERT_EQ(cols.count(), 2);
    EXPECT_EQ(cols.Text(0, 0), "10.0");
    // The increase is shown as a percentage: 0.1234 x 100 = 12.34, which one decimal turns into
    // "12.3".
    EXPECT_EQ(cols.Text(0, 1), "12.3");
    EXPECT_EQ(cols.Text(1, 1), "5.0");

    FertResponseMix out{};
    out.response_type = 7;
    WriteResponseMix(out, cols);
    EXPECT_EQ(out.num_rows, 2);
    EXPECT_EQ(out.age(0), 10.04f) << "a step not edited keeps what is stored, not the shown 10.0";
    EXPECT_EQ(out.increase(0), 0.1234f);
    EXPECT_EQ(out.response_type, 7) << "only count, ages and responses are written";
    // A step edited (its texts rewritten, its stored values dropped) is
    // stored as its texts read.
    cols.SetColumn(0, {"10.0", "12.3"});
    // Dropping the extras makes WriteResponseMix parse this column's texts, so "12.3" becomes 12.3
    // / 100 = 0.123, while step 1 still has its extras and keeps 30.0.
    cols.Extras(0).clear();
    WriteResponseMix(out, cols);
    EXPECT_FLOAT_EQ(out.age(0), 10.0f);
    EXPECT_FLOAT_EQ(out.increase(0), 0.123f);
    EXPECT_EQ(out.age(1), 30.0f);

    // Nine steps fit although the ninth row's tail lies beyond the mix.
    FertResponseMix full{};
    full.num_rows = 12;  // held to 9
    for (int i = 0; i < 9; ++i) full.set_age(i, 5.0f * i);
    FillResponseColumns(cols, full);
    EXPECT_EQ(cols.count(), 9);
    FertResponseMix copy{};
    // The copy holds to the same nine-step limit as the fill, so the count becomes 9 and the ninth
    // age, 5 x 8 = 40, comes across.
    CopyResponseSteps(copy, full);
    EXPECT_EQ(copy.num_rows, 9);
    EXPECT_FLOAT_EQ(copy.age(8), 40.0f);
}

TEST(FertModel, ResponseButtonRules) {
    struct Case {
        int count, selected;
        bool add, del, fixed;
    };
    // Delete is offered only for an interior step, so two or fewer steps never delete, and those
    // same interior steps are the ones whose edit fixes the age; add is refused at nine.
    const Case cases[] = {
        {2, 0, true, false, false},  // exactly two: no delete; first: age editable
        {3, 1, true, true, true},    // interior
        {3, 0, true, false, false},  // first never deleted
        {3, 2, true, false, false},  // last never deleted
        {9, 4, false, true, true},   // full
        {1, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << "/" << c.selected);
        EXPECT_EQ(ResponseCanAdd(c.count), c.add);
        EXPECT_EQ(ResponseCanDelete(c.count, c.selected), c.del);
        EXPECT_EQ(ResponseEditFixesAge(c.count, c.selected), c.fixed);
    }
    // Halves round up: 12.35 gives 12.4, 12.349 gives 12.3, and 0.04 drops to 0.
    EXPECT_DOUBLE_EQ(RoundTenth(12.349), 12.3);
    EXPECT_DOUBLE_EQ(RoundTenth(12.35), 12.4);
    EXPECT_DOUBLE_EQ(RoundTenth(0.04), 0.0);
}

TEST(FertModel, DefaultStartAgeBySpecies) {
    struct Case {
        const char* code;
        float age;
    };
    // Case and trailing spaces are ignored, so "fdc  " gives 55 like FDC; HWC, hm and BA give 0,
    // while other codes, the empty one and a bare "H" fall back to 25.
    const Case cases[] = {{"FDC", 55}, {"fdc  ", 55}, {"HWC", 0}, {"hm", 0}, {"BA", 0},
                          {"FD", 25},  {"SW", 25},    {"", 25},   {"H", 25}};
    for (const Case& c : cases) {
        char code[5] = {};
        // At most five bytes are copied into the zero-filled buffer, so "fdc  " fills all five and
        // arrives without a terminator, as the next case does.
        std::memcpy(code, c.code, std::min<size_t>(5, std::strlen(c.code)));
        EXPECT_EQ(FertDefaultStartAge(code, sizeof code), c.age) << c.code;
    }
    char unterminated[5] = {'F', 'D', 'C', 'X', 'Y'};
    // No NUL in the five bytes: the size argument bounds the read, and the code still yields 55,
    // as FDC does.
    EXPECT_EQ(FertDefaultStartAge(unterminated, sizeof unterminated), 55.0f);
}

TEST(FertModel, ApplicationsMoreThanNineYearsApart) {
    struct Case {
        double x, v;
        bool conflict;
    };
    // Ages conflict when at most nine years apart: 29 and 11 against 20 conflict, 30 and 10 (ten
    // apart) do not, and neither does 29.5 (9.5 apart).
    const Case cases[] = {{30, 20, false}, {29, 20, true}, {11, 20, true},
                          {10, 20, false}, {20, 20, true}, {29.5, 20, false}};
    for (const Case& c : cases) EXPECT_EQ(FertAgesConflict(c.x, c.v), c.conflict) << c.x << " vs " << c.v;

    StepColumns cols(kMaxApplications, 2);
    cols.Append(ApplicationTexts(20, 80));
    cols.Append(ApplicationTexts(40, 80));
    // 45 lies within nine years of column 1 (age 40) and 25 years from column 0, so index 1 is
    // returned; 30 is ten years from both.
    EXPECT_EQ(FertConflictingColumn(cols, 45), 1);
    EXPECT_EQ(FertConflictingColumn(cols, 45, 1), -1) << "the edited column itself does not count";
    EXPECT_EQ(FertConflictingColumn(cols, 30), -1);
}

TEST(FertModel, OkWritesApplicationsFromTheColumnTexts) {
    auto rec = std::make_unique<InRcd>();
    // A byte WriteApplications does not set, so a whole-record overwrite would show up here.
    rec->fert[0].unused_8[0] = 0x5A;
    rec->num_fert = 3;
    StepColumns cols(kMaxApplications, 2);
    // The extras carry cost and labour; start and effect come from the texts, which hold 25.04 and
    // 79.6 without rounding.
    cols.Append(ApplicationTexts(25.04, 79.6), {500.0, 0.1});
    cols.Append(ApplicationTexts(40, 100), {600.0, 0.2});
    WriteApplications(*rec, cols);
    EXPECT_EQ(rec->num_fert, 2);
    EXPECT_EQ(rec->fert[0].Fert_Start, 25.04f);
    // Each application ends ten years after its start: 25.04 + 10 = 35.04 and 40 + 10 = 50.
    EXPECT_EQ(rec->fert[0].fert_end, 35.04f);
    EXPECT_EQ(rec->fert[0].fert_effect, 79.6f) << "the texts show the figures as they are";
    EXPECT_FLOAT_EQ(rec->fert[1].fert_end, 50.0f);
    EXPECT_EQ(rec->fert[0].unused_8[0], 0x5A) << "other bytes stay";

    float costs[5] = {}, labour[5] = {};
    // Each column's first extra goes to costs and its second to labour, at that column's index.
    StoreCostLabour(cols, costs, labour);
    EXPECT_FLOAT_EQ(costs[1], 600.0f);
    EXPECT_FLOAT_EQ(labour[0], 0.1f);
}

TEST(FertModel, DefaultCostFollowsTheLocation) {
    SiteGeography geo{};
    geo.region = 1;
    geo.district = 2;
    EXPECT_EQ(DefaultFertCost(geo), ECON_def_fert_costs[1][2]);
    // Region 12 is answered with 0, not read from the table.
    geo.region = 12;
    EXPECT_EQ(DefaultFertCost(geo), 0.0f);
}

TEST(FertModel, CostAndLabourPerAcreKeepUntouchedValues) {
    const double u = 2.471;
    // 500 $/ha is shown as 202 per acre (500 / 2.471 = 202.35).
    EXPECT_EQ(CostLabShown(CostLabKind::Cost, 500.0f, u), "202");
    // Untouched, the stored 500 comes back rather than 202 x 2.471; only a typed text is converted
    // back.
    EXPECT_FLOAT_EQ(CostLabTakeBack(CostLabKind::Cost, 500.0f, u, "202", false), 500.0f);
    EXPECT_NEAR(CostLabTakeBack(CostLabKind::Cost, 500.0f, u, "202", true), 499.142, 1e-3);  // typed: 202 x 2.471
    // Typed 300 gives 300 x 2.471 = 741.3 per hectare.
    EXPECT_NEAR(CostLabTakeBack(CostLabKind::Cost, 500.0f, u, "300", true), 741.3, 1e-3);
    // 0.1 PD/ha shows "0.04" per acre (0.1 / 2.471 = 0.0405), the box's two
    // decimals, and keeps every digit while untouched.
    EXPECT_EQ(CostLabShown(CostLabKind::Labour, 0.1f, u), "0.04");
    EXPECT_FLOAT_EQ(CostLabTakeBack(CostLabKind::Labour, 0.1f, u, "0.04", false), 0.1f);
    // Entries number from 1, and the age drops trailing zeros: 40 rather than 40.0.
    EXPECT_EQ(ApplicationEntry(0, 24.6), "Application #1 (age 24.6)");
    EXPECT_EQ(ApplicationEntry(1, 40), "Application #2 (age 40)");
}

// The list shows each application as stored: the start with one decimal
// at least, the effectiveness with none at least, and as many more as the
// stored figure holds (52.55 is not "52.5", 80.55 not "81").
TEST(FertModel, TheApplicationsListShowsTheStoredFigures) {
    auto rec = std::make_unique<InRcd>();
    rec->num_fert = 2;
    rec->fert[0].Fert_Start = 52.55f;
    rec->fert[0].fert_effect = 80.55f;
    rec->fert[1].Fert_Start = 25.0f;
    rec->fert[1].fert_effect = 80.0f;
    const float costs[5] = {}, labour[5] = {};
    StepColumns cols(kMaxApplications, 2);
    FillApplicationColumns(cols, *rec, costs, labour);
    ASSERT_EQ(cols.count(), 2);
    EXPECT_EQ(cols.Text(0, 0), "52.55");
    EXPECT_EQ(cols.Text(0, 1), "80.55");
    EXPECT_EQ(cols.Text(1, 0), "25.0");
    EXPECT_EQ(cols.Text(1, 1), "80");
}
