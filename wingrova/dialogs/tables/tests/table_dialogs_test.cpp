// The Table Specifications dialog as a window under the offscreen platform:
// a stored range left as written is kept by OK; a typed end is stored as
// typed. Likewise the Preferences' count of decimals.
#include <gtest/gtest.h>

#include <memory>

#include "aktesting.h"
#include "document_tables.h"
#include "standsim.h"
#include "table_dialogs.h"
#include "tessslider.h"
#include "unaligned.h"

using namespace appkit;

namespace {

class ReportSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<Document_Output_Tables>();
        rec->input.num_species = 1;
    }
    void TearDown() override {
        Metric = 1;
        Table_Precision = 0;
    }
    std::unique_ptr<Document_Output_Tables> rec;
    appkit::testing::ScriptedUi ui;
};

// Ends and steps stored with more digits than shown (or in metres shown in
// feet) are kept bit for bit by OK with nothing typed.
TEST_F(ReportSettingsDialogTest, AStoredRangeLeftAsWrittenIsKept) {
    const struct {
        int16_t metric, precision, reportType;
        float from, to, step;
        const char *shownFrom, *shownTo, *shownStep;
    } cases[] = {
        {1, 0, 1, 12.5f, 80.25f, 2.5f, "13", "80", "3"},        // by age
        {0, 0, 0, 10.0f, 30.5f, 2.5f, "33", "100", "8"},        // by height, in feet
        {0, 1, 0, 10.0f, 30.5f, 2.5f, "32.8", "100.0", "8.2"},  // to the tenth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownFrom);
        Metric = c.metric;
        Table_Precision = c.precision;
        InRcd& in = rec->input;
        in.report_type = c.reportType;
        in.range_from = c.from;
        in.range_to = c.to;
        in.range_step = c.step;
        ReportSettingsDialog d(nullptr, rec.get());
        EXPECT_EQ(d.text(IdRangeFrom), c.shownFrom);
        EXPECT_EQ(d.text(IdRangeTo), c.shownTo);
        EXPECT_EQ(d.text(IdRangeStep), c.shownStep);
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
        EXPECT_EQ(records::ValueOf(in.report_type), c.reportType);
        EXPECT_EQ(records::ValueOf(in.range_from), c.from);
        EXPECT_EQ(records::ValueOf(in.range_to), c.to);
        EXPECT_EQ(records::ValueOf(in.range_step), c.step);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A typed end is stored as typed (feet back in metres); the others keep
// their stored values.
TEST_F(ReportSettingsDialogTest, ATypedEndIsStoredAsTyped) {
    Metric = 0;
    InRcd& in = rec->input;
    in.report_type = 0;
    in.range_from = 10.0f;
    in.range_to = 30.5f;
    in.range_step = 2.5f;
    ReportSettingsDialog d(nullptr, rec.get());
    appkit::testing::enterText(&d, IdRangeFrom, "50");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(records::ValueOf(in.range_from), static_cast<float>(50 / 3.28));
    EXPECT_EQ(records::ValueOf(in.range_to), 30.5f);
    EXPECT_EQ(records::ValueOf(in.range_step), 2.5f);
}

// The decimals of the range: a stored count the box cannot take (6, from
// an older settings file) is kept by OK with nothing typed and said so
// beside the box; Use Defaults and a typed count are stored.
TEST(TableSpecPrefsDialogTest, AStoredCountLeftAsWrittenIsKept) {
    appkit::testing::ScriptedUi ui;
    const struct {
        const char* what;
        int16_t stored;
        const char* typed;  // null: nothing typed
        bool defaults;
        int16_t kept;
    } cases[] = {
        {"nothing typed, outside the box", 6, nullptr, false, 6},
        {"nothing typed, inside", 3, nullptr, false, 3},
        {"use defaults", 6, nullptr, true, 0},
        {"typed", 6, "2", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table_Precision = c.stored;
        TableSpecPrefsDialog d(nullptr);
        if (c.stored > 4) {
            EXPECT_NE(d.findChild<TessSlider*>()->UntypableNote(), "");
        }
        if (c.defaults) d.command(IdUseDefaults);
        if (c.typed) appkit::testing::enterText(&d, IdPrecision, c.typed);
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
        EXPECT_EQ(Table_Precision, c.kept);
    }
    Table_Precision = 0;
}

}  // namespace
