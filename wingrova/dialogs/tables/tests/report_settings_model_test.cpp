// The Table Specifications dialog's numbers: what it shows, what it
// refuses and what OK stores.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "report_settings_model.h"
#include "unaligned.h"

namespace {

std::unique_ptr<InRcd> Record(int16_t type, float from, float to, float step) {
    auto in = std::make_unique<InRcd>();
    in->report_type = type;
    in->range_from = from;
    in->range_to = to;
    in->range_step = step;
    return in;
}

TEST(ReportSettingsModel, ShowsFeetForImperialHeightTablesAndCapsTheRange) {
    // Imperial height table 10 / 40 / 5 m shows 32.8 / 131.2 / 16.4 ft ...
    auto in = Record(0, 10, 40, 5);
    ShownRange s = ShowReportRange(*in, false);
    EXPECT_FALSE(s.byAge);
    EXPECT_NEAR(s.from, 32.8, 1e-5);
    EXPECT_NEAR(s.to, 131.2, 1e-5);
    EXPECT_NEAR(s.step, 16.4, 1e-5);
    // ... and confirming it unchanged stores 10 / 40 / 5 m again.
    StoredRange r = CheckReportRange(32.8, 131.2, 16.4, false, false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.reportType, 0);
    EXPECT_FLOAT_EQ(r.from, 10.0f);
    EXPECT_FLOAT_EQ(r.to, 40.0f);
    EXPECT_FLOAT_EQ(r.step, 5.0f);
    // Metric heights and ages are shown as stored; a step of 30 shows 25,
    // a range end beyond 300 shows 300.
    s = ShowReportRange(*Record(1, 10, 400, 30), false);
    EXPECT_TRUE(s.byAge);
    EXPECT_EQ(s.from, 10.0);
    EXPECT_EQ(s.to, 300.0);
    EXPECT_EQ(s.step, 25.0);
    EXPECT_NEAR(ShowReportRange(*Record(0, 10, 40, 5), true).from, 10.0, 1e-6);
    // Without decimals 12.6 shows as 13.
    EXPECT_EQ(RoundedForSlider(12.6), 13.0);
    EXPECT_EQ(RoundedForSlider(12.4), 12.0);
}

TEST(ReportSettingsModel, RefusesAnInvertedRangeAndAZeroStep) {
    struct Case {
        double from, to, step;
        bool ok;
        const char* message;
    } cases[] = {
        {50, 50, 0, true, ""},
        {60, 40, 5, false, "Ranging 'From' must be less than Ranging 'To'."},
        {60, 40, 0, false, "Ranging 'From' must be less than Ranging 'To'."},
        {10, 40, 0, false, "The steps in the table must be larger than 0, unless 'From' and 'To' are the same number."},
        {10, 40, 5, true, ""},
    };
    for (const Case& c : cases) {
        StoredRange r = CheckReportRange(c.from, c.to, c.step, true, true);
        EXPECT_EQ(r.ok, c.ok) << c.from << " " << c.to << " " << c.step;
        EXPECT_EQ(r.message, c.message);
    }
    auto in = Record(0, 1, 2, 3);
    StoreReportRange(*in, CheckReportRange(50, 50, 0, true, true));
    EXPECT_EQ(records::ValueOf(in->report_type), 1);
    EXPECT_EQ(records::ValueOf(in->range_from), 50.0f);
    EXPECT_EQ(records::ValueOf(in->range_step), 0.0f);
}

}  // namespace
