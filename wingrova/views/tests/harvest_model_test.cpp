// The harvest summary against hand-made text, and the row dialog's check
// and write-back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "harvest_model.h"
#include "comma_locale.h"

// Every test of this program runs as wingrova's process does once Qt has put
// it in a user's locale that writes decimal commas.
const auto* const kCommaLocale = ::testing::AddGlobalTestEnvironment(new appkit::testing::CommaLocaleEnvironment);

namespace {

std::string B(int n) { return std::string(n, ' '); }
std::string Pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

// Top height at an age: half the age (hand-checkable).
const HarvestQueries kHalfAge{[](const Document_Output_Tables*, float age) { return age * 0.5f; }};

class HarvestTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec.reset(new Document_Output_Tables());
        ASSERT_TRUE(allocate_output_tables(*rec, true));
        InRcd& in = rec->input;
        in.column_headings = 1;
        in.CTrt = 300.0f;
        in.CTHt = 12.0f;
        in.ct_age = 25.0f;
        in.Trt = 0.0f;
        in.util = 20.0f;
        in.util_other_on = 1;
        std::memcpy(in.util_flags, "YNYNNNNN", 8);
        std::memset(in.harvest_row_flags, 'N', NUM_HARVEST_ROW_FLAGS);
        for (int k : {0, 2, 7, 8, 40, 50, 58}) in.harvest_row_flags[k] = 'Y';
        in.harvest_options = HARVEST_INCLUDE_ECONOMICS | HARVEST_INCLUDE_JOBS;
        rec->num_rows = 1;
        rec->ct_row = 1;
        // The removal row: 200 trees at 10 cm and 100 at 20 cm; 10 and 50 m3
        // in those classes; total 70, total 7.5+ 65, close utilisation 60 m3.
        float* r = rec->rows[1];
        r[COL_STAND_TABLE + 2] = 200.0f;
        r[COL_STAND_TABLE + 4] = 100.0f;
        r[COL_STOCK_TABLE + 2] = 10.0f;
        r[COL_STOCK_TABLE + 4] = 50.0f;
        r[COL_TOTAL_VOLUME] = 70.0f;
        r[COL_TOTAL_VOLUME_75] = 65.0f;
        r[COL_MERCH_VOLUME_75] = 60.0f;
        // Its volume at the user's limit, as the engine works it: 25 m3
        // (here half the 20 cm class).
        rec->merch_rows[1][MERCH_USER] = 25.0f;
        rec->economic_results->revenue[1] = 1234.0f;
        rec->economic_results->harvest_cost[1] = 20.0f;  // $/m3 of the 50 m3
        rec->jobs_results->series[JOBS_HARVEST][1] = 7.5f;
        // Maximum MAI: 0.0+ (index 0), 12.5+ (2), user (8).
        rec->max_mai[0] = 5.5f, rec->max_mai_age[0] = 60.0f, rec->max_mai_volume[0] = 330.0f;
        rec->max_mai[2] = 4.25f, rec->max_mai_age[2] = 70.0f, rec->max_mai_volume[2] = 297.4f;
        rec->max_mai[8] = 4.0f, rec->max_mai_age[8] = 65.0f, rec->max_mai_volume[8] = 260.0f;
        const float mai[5] = {1500.0f, 800.0f, 9000.0f, 6000.0f, 12.3f};
        std::memcpy(rec->summary_mai, mai, sizeof mai);
        rec->max_sv[0] = 2000.0f, rec->max_sv_age[0] = 55.0f, rec->max_sv_volume[0] = 250.0f, rec->max_sv_mai[0] = 4.5f;
        rec->max_sv[1] = 1800.0f, rec->max_sv_age[1] = 50.0f, rec->max_sv_volume[1] = 240.0f, rec->max_sv_mai[1] = 4.8f;
        const float sv[4] = {900.0f, 8000.0f, 5000.0f, 10.5f};
        std::memcpy(rec->summary_sv, sv, sizeof sv);
    }
    void TearDown() override { release_output_tables(*rec); }
    std::string Write(bool metric = true, bool withTitle = false) {
        std::ostringstream o;
        shown = WriteHarvestSummary(o, *rec, metric, "\n", withTitle, kHalfAge);
        return o.str();
    }
    std::unique_ptr<Document_Output_Tables> rec;
    HarvestShown shown;
};

// The thinning's line at the user's limit shows the removal row's own
// figure there, the stand before less after as the yield table prints it,
// not the share of the class the limit lies in (half the 20 cm class's
// 50 m3 would show 25 where the stand lost 18 above 20 cm): 18 m3/ha, or
// 18 x 35.32 / 2.471 = 257.3 ft3/a.
TEST_F(HarvestTest, TheThinningsUserLevelIsTheRemovalRowsOwn) {
    rec->merch_rows[1][MERCH_USER] = 18.0f;
    for (const bool metric : {true, false}) {
        const std::string text = Write(metric);
        const size_t at = text.find(metric ? "  Harvest DBH 20.0+" : "  Harvest DBH 7.9+");
        ASSERT_NE(at, std::string::npos) << text;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        EXPECT_EQ(line.substr(line.size() - 8), metric ? "      18" : "     257") << line;
    }
}

TEST(HarvestRows, FlagPermutationLabelsAndMaiIndex) {
    const int flags[9] = {0, 1, 8, 2, 3, 4, 5, 6, 7};
    const int mai[9] = {0, 1, 7, 2, 3, 4, 5, 6, 8};
    for (int r = 0; r < 9; ++r) {
        EXPECT_EQ(HarvestRowFlag(r), flags[r]) << r;
        EXPECT_EQ(HarvestRowFlag(20 + r), 20 + flags[r]) << r;
        EXPECT_EQ(HarvestMaiIndex(20 + r), mai[r]) << r;
    }
    EXPECT_EQ(HarvestRowFlag(40), 40);
    EXPECT_EQ(HarvestRowFlag(59), 59);
    EXPECT_EQ(HarvestRowFlag(9), -1);
    EXPECT_EQ(HarvestRowFlag(45), -1);
    EXPECT_EQ(HarvestMaiIndex(8), -1);
    EXPECT_EQ(HarvestRowLabel(22, false, false, 0), "  Close Util. 2.9+");
    EXPECT_EQ(HarvestRowLabel(6, false, false, 0), "  Harvest DBH 10.8+");
    EXPECT_EQ(HarvestRowLabel(28, true, false, 20.0f), "  Harvest DBH USER");
    EXPECT_EQ(HarvestRowLabel(8, false, true, 20.0f), "  Harvest DBH 7.9+");
    // Rows 40 and 50-59 have no imperial labels.
    EXPECT_EQ(HarvestRowLabel(40, false, false, 0), "  Harvest DBH 12.5+");
    EXPECT_EQ(HarvestRowLabel(55, false, false, 0), "  Harvest Cost -10%");
}

TEST_F(HarvestTest, EconomicsAndJobsMetric) {
    const std::string R = std::string(95, '-') + "\n";
    std::string want;
    // The commercial-thinning section.
    want += "                       |           |               \n";
    want += "                       |GROVA  Top |                                Harvest  Conversion\n";
    want += "Commercial             | Age    Ht | #Trees    DBH      BA  Volume  Revenue        Cost    JOBS\n";
    want += "Thinning Harvest       | (yr)  (m) |  (/ha)   (cm) (m2/ha) (m3/ha)   ($/ha)      ($/ha) (PD/ha)\n";
    want += R;
    // 300 trees, DBHq sqrt(12732.4 x 4.712 / 300) = 14.1 cm, BA 4.71, 70 m3.
    want += Pad("  Standing 0.0+", 22) + "   25.0  12.0" + "     300" + "   14.1" + "       5" + "      70\n";
    // Close utilisation: trees from 7.5 cm, the merchantable 7.5+ volume.
    want += Pad("  Close Util. 7.5+", 22) + "   25.0  12.0" + "     300" + "   14.1" + "       5" + "      60\n";
    // 100 trees of 20 cm: BA 3.14, 50 m3; revenue 1234, cost 20 x 50; jobs 7.5.
    want += Pad("  Harvest DBH 12.5+", 22) + "   25.0  12.0" + "     100" + "   20.0" + "       3" + "      50" +
            "     1234        1000" + "     7.5\n";
    // User 20 cm: half the 20 cm class.
    want += Pad("  Harvest DBH 20.0+", 22) + "   25.0  12.0" + "      50" + "   20.0" + "       2" + "      25\n";
    want += R + "\n\n";
    // The main heading.
    want += "                       |           |               \n";
    want += "                       |GROVA  Top |          Site" + B(16) + "  Harvest  Conversion\n";
    want += "Total Harvest          | Age    Ht |   MAI   Value     NPV  Volume  Revenue        Cost    JOBS\n";
    want += "(Final harv. + CT vol.)| (yr)  (m) |(m3/ha) ($/ha)  ($/ha) (m3/ha)   ($/ha)      ($/ha) (PD/ha)\n";
    want += R;
    want += "\n@Max Mean An Inc (MAI)                  Physical Rotation: max MAI\n";
    want += Pad("  Standing 0.0+", 22) + "   60.0  30.0    5.50" + B(7) + B(8) + "     330\n";
    want += Pad("  Harvest DBH 12.5+", 22) + "   70.0  35.0    4.25" + "   1500" + "     800" + "     297" +
            "     9000        6000" + "    12.3\n";
    want += Pad("  Harvest DBH 20.0+", 22) + "   65.0  32.5    4.00" + B(7) + B(8) + "     260\n";
    want += "\n@Max Site Value (SV)                    Economic Rotation: max SV\n";
    want += Pad("  Harvest DBH 12.5+", 22) + "   55.0  27.5    4.50" + "   2000" + "     900" + "     250" +
            "     8000        5000" + "    10.5\n";
    want += "\nSensitivity Analysis (12.5+)            Economic Sensitivity\n";
    want += Pad("  Discount Rate +1%", 22) + "   50.0  25.0    4.80" + "   1800" + B(8) + "     240\n";
    want += R + "\n";
    EXPECT_EQ(Write(), want);
    EXPECT_TRUE(shown.economics);
    EXPECT_TRUE(shown.jobs);
    // Without a pre-commercial thinning flag 58 is cleared in the record.
    EXPECT_EQ(rec->input.harvest_row_flags[58], 'N');
    // The title comes first when asked for.
    EXPECT_EQ(Write(true, true), R + "                 HARVEST SUMMARY\n\n" + want);
}

TEST_F(HarvestTest, NeitherEconomicsNorJobsWithoutThinning) {
    rec->input.harvest_options = 0;
    rec->input.CTrt = 0.0f;
    const std::string R = std::string(69, '-') + "\n";
    std::string want;
    want += "                       |           |               \n";
    want += "                       |GROVA  Top |       " + B(8) + "\n";
    want += B(23) + "| Age    Ht |   MAI   Volume\n";
    want += B(23) + "| (yr)  (m) |(m3/ha) (m3/ha)\n";
    want += R;
    want += "\n@Max Mean An Inc (MAI)                  Physical Rotation: max MAI\n";
    want += Pad("  Standing 0.0+", 22) + "   60.0  30.0    5.50     330\n";
    want += Pad("  Harvest DBH 12.5+", 22) + "   70.0  35.0    4.25     297\n";
    want += Pad("  Harvest DBH 20.0+", 22) + "   65.0  32.5    4.00     260\n";
    want += R + "\n";
    // Rows 40 and 50 are flagged but need economics.
    EXPECT_EQ(Write(), want);
    EXPECT_FALSE(shown.economics);
    EXPECT_FALSE(shown.jobs);
}

TEST_F(HarvestTest, BlankCellsFollowTheThinningEvenWithoutHeadings) {
    rec->input.harvest_options = HARVEST_INCLUDE_JOBS;
    rec->input.column_headings = 0;
    const std::string out = Write();
    const std::string R = std::string(78, '-') + "\n";
    EXPECT_NE(out.find("      25\n" + R + "\n\n"), std::string::npos);
    // The thinning rows without heading lines, then the closing rule.
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              Pad("  Standing 0.0+", 22) + "   25.0  12.0     300   14.1       5      70\n");
    EXPECT_NE(out.find(Pad("  Harvest DBH 12.5+", 22) + "   25.0  12.0     100   20.0       3      50     7.5\n"),
              std::string::npos);
    // The main rows keep the value and NPV columns as blanks (CT), and only
    // row 23 carries jobs.
    EXPECT_NE(out.find(Pad("  Harvest DBH 12.5+", 22) + "   70.0  35.0    4.25" + B(15) + "     297    12.3\n"),
              std::string::npos);
    EXPECT_NE(out.find(Pad("  Standing 0.0+", 22) + "   60.0  30.0    5.50" + B(15) + "     330\n"), std::string::npos);
    EXPECT_EQ(out.find("Economic Rotation"), std::string::npos);
    // No closing rule without headings: the text ends with the last row and a blank line.
    EXPECT_EQ(out.substr(out.size() - 3), "0\n\n");
}

TEST_F(HarvestTest, SensitivityOnlyShowsTheValueColumn) {
    rec->input.CTrt = 0.0f;
    std::memcpy(rec->input.util_flags, "YNNNNNNN", 8);  // no 12.5+: G only from flag 40
    rec->input.harvest_row_flags[40] = 'N';
    rec->input.harvest_options = HARVEST_INCLUDE_ECONOMICS;
    const std::string out = Write();
    EXPECT_NE(out.find(B(23) + "| Age    Ht |   MAI   Value  Volume\n"), std::string::npos) << out;
    EXPECT_NE(out.find(B(23) + "| (yr)  (m) |(m3/ha) ($/ha) (m3/ha)\n"), std::string::npos);
    EXPECT_NE(out.find(Pad("  Standing 0.0+", 22) + "   60.0  30.0    5.50" + B(7) + "     330\n"), std::string::npos);
    EXPECT_NE(out.find(Pad("  Discount Rate +1%", 22) + "   50.0  25.0    4.80   1800     240\n"), std::string::npos);
    EXPECT_EQ(out.find("Economic Rotation"), std::string::npos);
}

TEST_F(HarvestTest, Imperial) {
    const std::string out = Write(false);
    // Thinning heading and 12.5+ row: 100/2.471 = 40 trees, 7.9 in, BA
    // 3.1416 x 10.764 / 2.471 = 13.7 ft2, 50 x 35.32 / 2.471 = 715 ft3, 12 m = 39.4 ft.
    EXPECT_NE(
        out.find("Thinning Harvest       | (yr)   (ft)|    (a)   (in) (ft2/a) (ft3/a)    ($/a)       ($/a)  (PD/a)\n"),
        std::string::npos);
    EXPECT_NE(out.find(Pad("  Harvest DBH 4.9+", 22) + "   25.0  39.4      40    7.9      14     715" +
                       "      499         405     3.0\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(Pad("  Close Util. 2.9+", 22)), std::string::npos);
    EXPECT_NE(
        out.find("(Final harv. + CT vol.)| (yr)  (ft)|(ft3/a)  ($/a)   ($/a) (ft3/a)    ($/a)       ($/a)  (PD/a)\n"),
        std::string::npos);
    // Row 23: 35 m = 114.8 ft; MAI 4.25 x 35.32 / 2.471 = 60.75; 297.4 m3 = 4251 ft3;
    // 1500, 800, 9000, 6000, 12.3 per acre = 607, 324, 3642, 2428, 5.0.
    EXPECT_NE(out.find(Pad("  Harvest DBH 4.9+", 22) + "   70.0 114.8   60.75    607     324    4251" +
                       "     3642        2428     5.0\n"),
              std::string::npos);
    // The user row shows the diameter in inches; row 40 keeps its metric label.
    EXPECT_NE(out.find(Pad("  Harvest DBH 7.9+", 22) + "   65.0 106.6"), std::string::npos);
    EXPECT_NE(out.find(Pad("  Harvest DBH 12.5+", 22) + "   55.0  90.2"), std::string::npos);
}

TEST_F(HarvestTest, WriterRefreshesFlagsFromTheYieldLevels) {
    rec->input.util_other_on = 0;
    rec->input.Trt = 500.0f;
    Write();
    EXPECT_EQ(std::string(rec->input.harvest_row_flags + 20, 9), "YNYNNNNNN");
    // Flags 0-8 are left alone: the thinning user row is still written.
    EXPECT_EQ(rec->input.harvest_row_flags[7], 'Y');
    EXPECT_EQ(rec->input.harvest_row_flags[58], 'Y');
    EXPECT_NE(Write().find("  Harvest DBH USER"), std::string::npos);
}

TEST_F(HarvestTest, NoResultBuffersGiveZeros) {
    // A record without result buffers, a thinning row beyond the tables.
    EconomicResults* e = rec->economic_results;
    JobsResults* j = rec->jobs_results;
    rec->economic_results = nullptr;
    rec->jobs_results = nullptr;
    rec->ct_row = OUTPUT_ROWS;
    const std::string out = Write();
    rec->economic_results = e;
    rec->jobs_results = j;
    const std::string zeros = Pad("  Harvest DBH 12.5+", 22) + "   25.0  12.0       0    0.0       0       0" +
                              "        0           0     0.0\n";
    EXPECT_NE(out.find(zeros), std::string::npos);
    // A thinning beyond the tables: the removal row holds an earlier run's
    // figures and is not read.
    rec->ct_row = 1;
    rec->ct_height_overflow = 1;
    EXPECT_NE(Write().find(zeros), std::string::npos);
}

// --- dialog -----------------------------------------------------------------------

TEST(AIDialog, Captions) {
    const char* metric[8] = {"Total Standing 0.0", "Total Standing 7.5", "Merchantable 12.5", "Merchantable 17.5",
                             "Merchantable 22.5",  "Merchantable 27.5",  "Merchantable 32.5", "Close Utilization 7.5"};
    const char* imperial[8] = {"Total Standing 0.0", "Total Standing 3.0",   "Merchantable 4.9",
                               "Merchantable 6.9",   "Merchantable 8.9",     "Merchantable 10.8",
                               "Merchantable 12.8",  "Close Utilization 3.0"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(AIRowCaption(i, true), metric[i]);
        EXPECT_EQ(AIRowCaption(i, false), imperial[i]);
    }
}

class AIDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        in.reset(new InRcd());
        std::memcpy(in->util_flags, "YNYNNNNY", 8);
        in->util_other_on = 1;
        in->util = 20.0f;
        in->Trt = 0.0f;
        std::memset(in->harvest_row_flags, 'N', NUM_HARVEST_ROW_FLAGS);
        in->harvest_row_flags[40] = 'Y';
        in->harvest_row_flags[51] = 'Y';
        in->harvest_row_flags[58] = 'Y';
        in->harvest_options = HARVEST_INCLUDE_ECONOMICS;
    }
    std::unique_ptr<InRcd> in;
};

TEST_F(AIDialogTest, StartFromTheYieldLevels) {
    AIDialogState s = AIDialogStart(*in, true);
    const bool rows[9] = {true, false, true, false, false, false, false, true, true};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(s.rows[k], rows[k]) << k;
    EXPECT_TRUE(s.economicRotation);
    EXPECT_TRUE(s.sensitivity[1]);
    EXPECT_FALSE(s.sensitivity[8]);  // no PCT: cleared
    EXPECT_FALSE(s.pct);
    EXPECT_TRUE(s.economics);
    EXPECT_FALSE(s.jobs);
    EXPECT_EQ(s.userText, "20.00 +");
    EXPECT_EQ(AIDialogStart(*in, false).userText, " 7.87 +");
    // Economics off: the eleven boxes are cleared, their states kept.
    in->harvest_options = 0;
    s = AIDialogStart(*in, true);
    EXPECT_FALSE(s.economicRotation);
    EXPECT_FALSE(s.sensitivity[1]);
    EXPECT_TRUE(s.saved[0]);
    EXPECT_TRUE(s.saved[2]);
    AIToggleEconomics(s, true);
    EXPECT_TRUE(s.economicRotation);
    EXPECT_TRUE(s.sensitivity[1]);
}

TEST_F(AIDialogTest, RefusalsLeaveTheRecord) {
    const InRcd before = *in;
    AIDialogState s = AIDialogStart(*in, true);
    for (bool& b : s.rows) b = false;
    s.economicRotation = false;
    for (bool& b : s.sensitivity) b = false;
    AIDialogResult r = AIDialogApply(s, true, *in);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "You must select at least one row.");
    EXPECT_EQ(std::memcmp(&before, in.get(), sizeof(InRcd)), 0);

    struct Case {
        bool metric;
        const char* text;
        bool ok;
        float cm;
    } cases[] = {
        {true, "10.0", false, 0},
        {true, "7.5", true, 7.5f},
        {true, "12.5", true, 12.5f},
        {true, "32.5", true, 32.5f},
        {true, "32.6", false, 0},
        {true, "abc", false, 0},
        {false, "3.5", false, 0},
        {false, "2.95", true, 2.95f / 0.3937f},
        {false, "12.79", true, 12.79f / 0.3937f},
        {false, "12.8", false, 0},  // 32.51 cm: past the metric band
    };
    for (const Case& c : cases) {
        *in = before;
        s = AIDialogStart(*in, c.metric);
        s.rows[0] = false;  // the user row alone
        s.rows[2] = false;
        s.rows[8] = false;
        s.userText = c.text;
        r = AIDialogApply(s, c.metric, *in);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(in->util, c.cm, 1e-4) << c.text;
        } else {
            // A text that is no number is told why before the range.
            const std::string range = c.metric
                                          ? "Other Utilization must be between 0 and 7.5, or between 12.5 and 32.5."
                                          : "Other Utilization must be between 0 and 2.95, or between 4.93 and 12.79.";
            const std::string why = std::string(c.text) == "abc" ? "Enter a number, written like 12.5 or -3.  " : "";
            EXPECT_EQ(r.message, why + range) << c.text;
            EXPECT_EQ(std::memcmp(&before, in.get(), sizeof(InRcd)), 0) << c.text;
        }
    }
}

TEST_F(AIDialogTest, OkWritesFlagsOptionsAndYieldLevels) {
    AIDialogState s = AIDialogStart(*in, true);
    s.rows[0] = false;  // 0.0+ off
    s.rows[4] = true;   // 22.5+ on
    s.rows[7] = false;  // user off
    s.jobs = true;
    s.sensitivity[3] = true;
    ASSERT_TRUE(AIDialogApply(s, true, *in).ok);
    EXPECT_EQ(std::string(in->harvest_row_flags + 20, 9), "NNYNYNNNY");
    EXPECT_EQ(std::string(in->harvest_row_flags, 9), "NNYNYNNNY");
    EXPECT_EQ(std::string(in->util_flags, 8), "NNYNYNNY");
    EXPECT_EQ(in->util_other_on, 0);
    EXPECT_FLOAT_EQ(in->util, 20.0f);
    EXPECT_EQ(in->harvest_row_flags[40], 'Y');
    EXPECT_EQ(in->harvest_row_flags[53], 'Y');
    EXPECT_EQ(in->harvest_options, HARVEST_INCLUDE_ECONOMICS | HARVEST_INCLUDE_JOBS);

    // Economics off: the economic rows keep their saved states.
    s = AIDialogStart(*in, true);
    AIToggleEconomics(s, false);
    s.economics = false;
    ASSERT_TRUE(AIDialogApply(s, true, *in).ok);
    EXPECT_EQ(in->harvest_row_flags[40], 'Y');
    EXPECT_EQ(in->harvest_row_flags[53], 'Y');
    EXPECT_EQ(in->harvest_options, HARVEST_INCLUDE_JOBS);
}

}  // namespace
