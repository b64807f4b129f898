// The formatter over small hand-made catalogues and tables: the text is
// compared byte for byte with text written out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "custom.h"
#include "document_tables.h"

namespace {

template <size_t N> void Put(char (&dst)[N], const char* s) {
    std::memset(dst, 0, N);
    std::strncpy(dst, s, N - 1);
}

column Col(const char* name, const char* format, float factor, int width, int group, int source, const char* h1,
           const char* h2, const char* h3, const char* i3 = "") {
    column c;
    std::memset(&c, 0, sizeof c);
    Put(c.name, name);
    Put(c.format, format);
    c.factor = factor;
    c.width = width;
    c.group = group;
    c.source = source;
    Put(c.header[0], h1);
    Put(c.header[1], h2);
    Put(c.header[2], h3);
    Put(c.imperial_header[2], i3);
    return c;
}

class Formatter : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rec_ = new Document_Output_Tables();
        ASSERT_TRUE(allocate_output_tables(*rec_, true));
    }
    static void TearDownTestSuite() {
        release_output_tables(*rec_);
        delete rec_;
    }

    void SetUp() override {
        cols_[0] = Col("Age", "%%5.1f", 1.0f, 5, -3, -1, "", "Age", "(yr)");
        cols_[1] = Col("Height, Top", " %%5.1f", 3.28f, 6, -2, -10, "Top", "Ht", "(m)", "(ft)");
        cols_[2] = Col("Vol. Total  0.0+", "%%5.0f", 14.293808f, 5, 0, 2, "", "Total", "0.0+");
        cols_[3] = Col("Vol. Merch 12.5+", "%%5.0f", 14.293808f, 5, 0, -53, "", "Merch", "12.5+", "4.9+");
        cols_[4] = Col("Trees  0.0+", "%%6.0f", 0.4046945f, 6, 1, -29, "", "", "0.0+");
        cols_[5] = Col("Crop", "%%5.0f", 1.0f, 10, -1, 9, "Crop   ", "Max 250/ha", "12.5+  ");
        cols_[6] = Col("<end>", "", 1.0f, 0, 0, 0, "", "", "");
        cols_[7] = Col("Behind", "%%7.0f", 1.0f, 7, -1, -60, "", "Vol.", "(m3/ha)");
        Put(cols_[1].imperial_unit, "ft");
        Put(cols_[1].unit, "m");
        Put(cols_[2].imperial_name, "Vol. Total  0.0+ (imp)");
        std::memset(groups_, 0, sizeof groups_);
        Put(groups_[0].title, "Volume");
        Put(groups_[0].unit_line, "(m3/ha)");
        Put(groups_[0].imperial_unit_line, "(ft3/a)");
        Put(groups_[1].title, "Stems (all trees)");
        Put(groups_[1].unit_line, "(#/ha)");
        std::memset(sets_, 0, sizeof sets_);

        metric_ = 1;
        display_ct_ = 1;
        precision_ = 1;
        CustomEngineLink link;
        link.metric = &metric_;
        link.display_ct = &display_ct_;
        link.table_precision = &precision_;
        SetCustomEngineLink(link);

        // Three rows by age: 10, 20, 30 years.
        Document_Output_Tables& r = *rec_;
        r.num_rows = 3;
        r.ct_row = 3;
        r.ct_height_overflow = 0;
        r.input.CTHt = 0.0f;
        r.input.util = 12.5f;
        r.input.regen_type = 'N';
        r.input.delay = 0.0f;
        const float age[4] = {10, 20, 30, 25}, height[4] = {3.0f, 7.5f, 12.25f, 12.0f},
                    total[4] = {5.0f, 123.4f, 250.6f, 40.0f}, merch[4] = {0.0f, 80.5f, 199.5f, 30.0f},
                    trees[4] = {1500.0f, 1480.0f, 1234.4f, 100.0f}, crop[4] = {0, 45, 120, 0};
        for (int i = 0; i < 4; ++i) {
            std::fill(r.rows[i], r.rows[i] + OUTPUT_COLUMNS, 0.0f);
            r.rows[i][COL_KEY] = age[i];
            r.rows[i][COL_TOTAL_VOLUME] = total[i];
            r.rows[i][COL_TREES] = trees[i];
            r.rows[i][COL_PRIME_VOLUME] = crop[i];
            r.row_age[i] = age[i];
            r.row_height[i] = height[i];
            r.merch_rows[i][0] = merch[i];
        }
    }
    void TearDown() override { SetCustomEngineLink(CustomEngineLink{}); }

    std::string HeaderText(ColumnSelection& s, bool groups = true) {
        std::ostringstream os;
        s.Header(os, "\n", &rec_->input, groups);
        return os.str();
    }
    std::string Rows(ColumnSelection& s, const char* delim = "", short mode = 0) {
        std::ostringstream os;
        s.ViewOutputTable(os, rec_, delim, "\n", mode);
        return os.str();
    }

    static Document_Output_Tables* rec_;
    column cols_[8];
    column_groups groups_[kColumnGroupCount];
    column_set sets_[2];
    int16_t metric_, display_ct_, precision_;
};
Document_Output_Tables* Formatter::rec_ = nullptr;

TEST_F(Formatter, PaddedTableWithGroupedHeader) {
    short list[4] = {0, 1, 2, 3}, count = 4;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    EXPECT_EQ(s.GetWidth(), 21);
    EXPECT_EQ(HeaderText(s),
              "             Volume  \n"
              "            (m3/ha)  \n"
              "        Top          \n"
              "  Age    HtTotalMerch\n"
              " (yr)   (m) 0.0+12.5+\n");
    EXPECT_EQ(Rows(s),
              " 10.0   3.0    5    0\n"
              " 20.0   7.5  123   80\n"
              " 30.0  12.2  251  200\n");
    std::ostringstream dashes;
    s.PrintDashes(dashes, "\r\n");
    EXPECT_EQ(dashes.str(), std::string(21, '-') + "\r\n");
}

TEST_F(Formatter, ImperialUsesFactorsAndImperialTexts) {
    metric_ = 0;
    short list[4] = {0, 1, 2, 3}, count = 4;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    EXPECT_EQ(HeaderText(s),
              "             Volume  \n"
              "            (ft3/a)  \n"
              "        Top          \n"
              "  Age    HtTotalMerch\n"
              " (yr)  (ft) 0.0+ 4.9+\n");
    // 3.0 m x 3.28 = 9.84 ft; 123.4 m3/ha x 14.293808 = 1763.9 ft3/a.
    EXPECT_EQ(Rows(s),
              " 10.0   9.8   71    0\n"
              " 20.0  24.6 1764 1151\n"
              " 30.0  40.2 3582 2852\n");
    EXPECT_EQ(s.GetName(2, nullptr), "Vol. Total  0.0+ (imp)");
    EXPECT_EQ(s.GetName(3, nullptr), "Vol. Merch 12.5+");  // no imperial name: the metric one
    EXPECT_STREQ(s.GetUnit(1), "ft");
    float v;
    ASSERT_TRUE(s.ProcessValueFloat(rec_, 1, 2, &v));
    EXPECT_FLOAT_EQ(v, 123.4f * 14.293808f);
}

TEST_F(Formatter, DelimitedRowsKeepEachValueAsFormatted) {
    short list[3] = {0, 5, 2}, count = 3;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    EXPECT_EQ(Rows(s, ","), " 10.0,    0,    5\n 20.0,   45,  123\n 30.0,  120,  251\n");
    // Padded, the crop column fills its catalogue width of 10, and the
    // volume group's unit line "(m3/ha)" widens its one-column span by 2.
    EXPECT_EQ(Rows(s), " 10.0         0    5  \n 20.0        45  123  \n 30.0       120  251  \n");
    EXPECT_EQ(s.GetWidth(), 22);
}

TEST_F(Formatter, WithoutGroupLinesWhenNotAsked) {
    short list[2] = {0, 1}, count = 2;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    // No selected column belongs to a group: no group lines.
    EXPECT_EQ(HeaderText(s), "        Top\n  Age    Ht\n (yr)   (m)\n");
    short list2[2] = {2, 3}, count2 = 2;
    ColumnSelection t(list2, &count2, cols_, groups_, sets_);
    EXPECT_EQ(HeaderText(t, false), "          \nTotalMerch\n 0.0+12.5+\n");
}

TEST_F(Formatter, WideGroupTitleWidensTheSpan) {
    short list[2] = {0, 4}, count = 2;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    // "Stems (all trees)" is 17 wide over a column of 6: 11 blanks follow it.
    EXPECT_EQ(s.GetWidth(), 5 + 17);
    EXPECT_EQ(HeaderText(s),
              "     Stems (all trees)\n"
              "          (#/ha)      \n"
              "                      \n"
              "  Age                 \n"
              " (yr)  0.0+           \n");
    EXPECT_EQ(Rows(s).substr(0, 23), " 10.0  1500           \n");
    std::ostringstream pad;
    s.PadforSpannedHeader(pad, 0, '.');
    s.PadforSpannedHeader(pad, 1, '.');
    EXPECT_EQ(pad.str(), std::string(11, '.'));

    // Group headings switched off: no widening; a title cut to the span.
    s.group_headings = 0;
    EXPECT_EQ(s.GetWidth(), 11);
    EXPECT_EQ(HeaderText(s).substr(0, 12), "     Stems \n");
}

// With the views' column gap a blank always stands between two columns:
// an age of 106.9 fills "%5.1f" and a volume of 12345 fills "%5.0f", so each
// column is one wider than its field; a value wider still is set apart.
TEST_F(Formatter, ColumnGapKeepsABlankBetweenFullColumns) {
    short list[2] = {0, 2}, count = 2;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    rec_->rows[0][COL_KEY] = 106.9f;
    rec_->row_age[0] = 106.9f;
    rec_->rows[0][COL_TOTAL_VOLUME] = 12345.0f;
    rec_->rows[1][COL_TOTAL_VOLUME] = 1234567.0f;
    EXPECT_EQ(Rows(s).substr(0, 10), "106.912345");  // the files' plain widths
    s.column_gap = 1;
    const std::string rows = Rows(s);
    EXPECT_EQ(rows.substr(0, 12), " 106.9 12345");
    EXPECT_EQ(rows.substr(rows.find('\n') + 1, 14), "  20.0 1234567");
}

// A file's layout (fit_cells, bgrova's Custom output): every row is as wide
// as the header. A table id that fills its format keeps a blank before it;
// a value with no room is written with fewer decimals, else as stars, and
// each column's first such cell is noted. The record number is whole past
// a float's figures, and the column that starts the line may fill it.
TEST_F(Formatter, FileLayoutRowsAreAsWideAsTheHeader) {
    column c[4] = {
        Col("Record Number", "%%7.0f", 1.0f, 7, -1, CustomSource::StandRecordNumber, "", " Record", " Number"),
        Col("Table ID", "%%10.10s", 1.0f, 10, -1, CustomSource::StandTableId, "", "Table", "ID"),
        Col("Area", "%%8.1f", 1.0f, 8, -1, CustomSource::StandArea, "", "    Area", "    (ha)"),
        Col("<end>", "", 1.0f, 0, 0, 0, "", "", ""),
    };
    short list[3] = {0, 1, 2}, count = 3;
    ColumnSelection s(list, &count, c, groups_, sets_);
    s.column_gap = 1;
    s.fit_cells = 1;
    // 8 (the heading fills the record's 7), 11 and 9 characters.
    EXPECT_EQ(HeaderText(s), std::string(28, ' ') + "\n  Record      Table     Area\n  Number         ID     (ha)\n");
    struct Case {
        std::uint32_t record;
        const char* table;
        float area;
        const char* row;
        std::vector<std::tuple<short, std::string, std::string>> unfit;  // column, whole, shown
    };
    const Case cases[] = {
        {7, "S00000001", 10.5f, "       7  S00000001     10.5", {}},
        {7, "S000000001", 999999.9f, "       7 S000000001 999999.9", {}},
        {7, "S0000000001", 1000000.0f, "       7 S000000000  1000000", {{2, "1000000.0", "1000000"}}},
        {7, "S1", 12345678.9f, "       7         S1 12345679", {{2, "12345679.0", "12345679"}}},
        {7, "S1", 123456789.0f, "       7         S1 ********", {{2, "123456792.0", "********"}}},
        {16777217, "S1", 1.0f, "16777217         S1      1.0", {}},
        {100000000, "S1", 1.0f, "********         S1      1.0", {{0, "100000000", "********"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        rec_->record_number = k.record;
        Put(rec_->input.project_description, k.table);
        rec_->input.area = k.area;
        const std::string rows = Rows(s);
        EXPECT_EQ(rows.substr(0, rows.find('\n')), k.row);
        std::vector<std::tuple<short, std::string, std::string>> unfit;
        for (const ColumnSelection::UnfitCell& u : s.unfit_cells) {
            EXPECT_EQ(u.row, 0);  // each column's first
            unfit.emplace_back(u.column, u.whole, u.shown);
        }
        EXPECT_EQ(unfit, k.unfit);
    }
    // The room of a column: the first may fill its width, the others keep
    // their blank; a text no more than its format's precision.
    EXPECT_TRUE(s.ValueFits(0, 99999999.0));
    EXPECT_FALSE(s.ValueFits(0, 100000000.0));
    EXPECT_EQ(s.TextRoom(1), 10);
    list[0] = 1;
    list[1] = 0;
    EXPECT_TRUE(s.ValueFits(1, 9999999.0));
    EXPECT_FALSE(s.ValueFits(1, 10000000.0));
    EXPECT_EQ(s.TextRoom(0), 10);
    rec_->record_number = 0;
    Put(rec_->input.project_description, "");
    rec_->input.area = 0.0f;
}

TEST_F(Formatter, ThinningRemovalRowFollowsWhenDisplayed) {
    rec_->input.CTHt = 12.0f;
    short list[2] = {0, 1}, count = 2;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    Put(cols_[1].format, "%%5.0f");
    cols_[1].source = 2;
    EXPECT_EQ(Rows(s), " 10.0     5\n 20.0   123\n 30.0   251\n 25.0    40\n");
    EXPECT_EQ(Rows(s, "", 1), " 10.0     5\n 20.0   123\n 30.0   251\n");
    display_ct_ = 0;
    EXPECT_EQ(Rows(s), " 10.0     5\n 20.0   123\n 30.0   251\n");
    display_ct_ = 1;
    rec_->ct_height_overflow = 1;
    EXPECT_EQ(Rows(s), " 10.0     5\n 20.0   123\n 30.0   251\n");
}

TEST_F(Formatter, NeverRunRecordWritesNothing) {
    rec_->num_rows = -1;
    short list[1] = {0}, count = 1;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    EXPECT_EQ(Rows(s), "");
}

TEST_F(Formatter, UnusableListEntriesAreSkippedThenCleaned) {
    short list[6] = {0, 99, -5, 6, 7, 1}, count = 6;
    ColumnSelection s(list, &count, cols_, groups_, sets_);  // rows up to <end>
    EXPECT_EQ(s.CatalogueRows(), 7);
    EXPECT_EQ(s.GetWidth(), 11);
    EXPECT_EQ(Rows(s), " 10.0   3.0\n 20.0   7.5\n 30.0  12.2\n");
    EXPECT_EQ(s.GetColumnNumber(1), -1);
    EXPECT_EQ(s.GetName(1, nullptr), "");
    float v;
    EXPECT_FALSE(s.ProcessValueFloat(rec_, 0, 1, &v));
    EXPECT_LE(v, kCustomNoValue);
    EXPECT_EQ(s.Clean(), 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 1);

    // A count beyond any list or below zero is never followed.
    short neg = -3;
    ColumnSelection b(list, &neg, cols_, groups_, sets_);
    EXPECT_EQ(b.GetWidth(), 0);
}

TEST_F(Formatter, RowsBehindTheEndRowWhenTheCatalogueSizeIsGiven) {
    short list[2] = {0, 7}, count = 2;
    ColumnSelection s(list, &count, cols_, groups_, sets_, 8);
    EXPECT_EQ(s.GetColumnNumber(1), 7);
    EXPECT_EQ(s.GetIndex(1), -60);
    EXPECT_EQ(HeaderText(s), "            \n  Age   Vol.\n (yr)(m3/ha)\n");
}

TEST_F(Formatter, ListAndCatalogueAreReadInPlace) {
    short list[4] = {0, 2}, count = 2;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    EXPECT_EQ(s.list, list);
    EXPECT_EQ(s.count, &count);
    // A view relabels a row and edits the list between two writes.
    Put(cols_[2].header[1], "Gross");
    list[2] = 1;
    count = 3;
    // (The volume group's unit line widens the one-column span by 2.)
    EXPECT_EQ(HeaderText(s, false), "               Top\n  AgeGross      Ht\n (yr) 0.0+     (m)\n");
    s.RemoveColumn(0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(list[1], 1);
    s.RemoveColumn(5);  // out of range: nothing happens
    EXPECT_EQ(count, 2);
}

TEST_F(Formatter, PrecisionOfKeyColumns) {
    short list[2] = {0, 1}, count = 2;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    precision_ = 2;
    s.ResetPrecision(1);  // by age: the age takes the precision
    EXPECT_EQ(Rows(s).substr(0, 13), " 10.00   3.0\n");
    s.ResetPrecision(0);  // by height: the top height takes it
    EXPECT_EQ(Rows(s).substr(0, 13), " 10.0   3.00\n");
    EXPECT_EQ(s.GetWidth(), 12);
    precision_ = 0;
    s.ResetPrecision(1);
    EXPECT_EQ(Rows(s).substr(0, 12), "   10   3.0\n");
}

TEST_F(Formatter, ValuesOfSourceCodes) {
    Document_Output_Tables& r = *rec_;
    short list[1] = {0}, count = 1;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    float v;
    // Stand table: 100 trees in the 10 cm class, 200 in 15 cm, 50 in 20 cm.
    r.rows[1][COL_STAND_TABLE + 2] = 100.0f;
    r.rows[1][COL_STAND_TABLE + 3] = 200.0f;
    r.rows[1][COL_STAND_TABLE + 4] = 50.0f;
    ASSERT_TRUE(s.LookupColumnValue(rec_, 1, CustomSource::TreesUser, &v, 12.5f));
    EXPECT_FLOAT_EQ(v, 250.0f);  // the 10 cm class ends at 12.5: none of it counts
    ASSERT_TRUE(s.LookupColumnValue(rec_, 1, CustomSource::TreesUser, &v, 10.0f));
    EXPECT_FLOAT_EQ(v, 300.0f);  // half of the 10 cm class lies above 10 cm
    ASSERT_TRUE(s.LookupColumnValue(rec_, 1, CustomSource::BasalAreaUser, &v, 12.5f));
    EXPECT_NEAR(v, 200 * 3.1415925 * 0.005625 + 50 * 3.1415925 * 0.01, 1e-4);
    ASSERT_TRUE(s.LookupColumnValue(rec_, 1, CustomSource::DbhgUser, &v, 12.5f));
    EXPECT_NEAR(v, 16.12, 0.01);
    ASSERT_TRUE(s.LookupColumnValue(rec_, 1, CustomSource::TreesAbove0, &v, 0.0f));
    EXPECT_FLOAT_EQ(v, 1480.0f);  // 0.0+ is the row's own tree count
    ASSERT_TRUE(s.LookupColumnValue(rec_, 1, CustomSource::MerchVolume125, &v, 0.0f));
    EXPECT_FLOAT_EQ(v, 80.5f);

    // Ages of a planted stand: delay 2 years, planting stock 3 years old.
    r.input.regen_type = 'P';
    r.input.delay = 2.0f;
    r.stock_age_shift[0] = 3.0f;
    ASSERT_TRUE(s.LookupColumnValue(rec_, 0, CustomSource::AgeDisturbance, &v, 250.0f));
    EXPECT_FLOAT_EQ(v, 10.0f);
    ASSERT_TRUE(s.LookupColumnValue(rec_, 0, CustomSource::MorvPlotAge, &v, 250.0f));
    EXPECT_FLOAT_EQ(v, 11.0f);
    ASSERT_TRUE(s.LookupColumnValue(rec_, 0, CustomSource::AgePlanting, &v, 250.0f));
    EXPECT_FLOAT_EQ(v, 8.0f);
    r.row_age[2] = -1.0f;  // a height row the tables give no age
    EXPECT_FALSE(s.LookupColumnValue(rec_, 2, CustomSource::AgeTotal, &v, 250.0f));
    EXPECT_LE(v, kCustomNoValue);
    EXPECT_FALSE(s.LookupColumnValue(rec_, 0, CustomSource::AgeBreastHeight, &v, 250.0f));
    r.row_age[2] = 30.0f;
    r.input.regen_type = 'N';
    r.input.delay = 0.0f;

    // Economics and jobs by row, of a stand discounted at 4 %.
    r.input.econ.discount_rate = 4.0f;
    r.economic_results->revenue[1] = 1234.0f;
    r.economic_results->site_value[SV_REVENUE_UP][1] = 777.0f;
    r.economic_results->harvest_cost[1] = 21.5f;
    r.jobs_results->series[JOBS_SILVICULTURE][1] = 1.5f;
    r.jobs_results->series[JOBS_HARVEST][1] = 2.25f;
    const struct {
        int source;
        float value;
    } econ[] = {{-61, 1234.0f}, {-71, 777.0f}, {-66, 21.5f}, {-97, 1.5f}, {-98, 2.25f}, {-99, 3.75f}};
    for (auto e : econ) {
        ASSERT_TRUE(s.LookupColumnValue(rec_, 1, e.source, &v, 12.5f)) << e.source;
        EXPECT_FLOAT_EQ(v, e.value) << e.source;
    }

    // No value where the figure means nothing: a site value at age 0 (the
    // analysis divides by 1 - 1.04^-0 = 0), a cost or revenue per m3 of a row
    // with 0.3 m3/ha of 12.5+ volume (0 when shown).
    const float age1 = r.row_age[1];
    r.row_age[1] = 0.0f;
    r.economic_results->site_value[0][1] = -1.6e16f;
    for (int sv : {-68, -71, -78}) EXPECT_FALSE(s.LookupColumnValue(rec_, 1, sv, &v, 12.5f)) << sv;
    ASSERT_TRUE(s.LookupColumnValue(rec_, 1, -67, &v, 12.5f));  // the NPV has its meaning
    r.row_age[1] = age1;
    ASSERT_TRUE(s.LookupColumnValue(rec_, 1, -68, &v, 12.5f));
    // Nor has a site value worked at a discount rate not above 0: series 0
    // and 3-10 at the stand's rate, series 1 at one point more (-69),
    // series 2 at one point less (-70).
    const struct {
        float rate;
        bool base, up, down;  // -68 and -71..-78, -69, -70 have a value
    } rates[] = {{4.0f, true, true, true},  {1.5f, true, true, true},   {1.0f, true, true, false},
                 {0.5f, true, true, false}, {0.0f, false, true, false}, {-1.0f, false, false, false}};
    for (const auto& c : rates) {
        r.input.econ.discount_rate = c.rate;
        for (int sv = -68; sv >= -78; --sv) {
            const bool expected = sv == -69 ? c.up : sv == -70 ? c.down : c.base;
            EXPECT_EQ(s.LookupColumnValue(rec_, 1, sv, &v, 12.5f), expected) << c.rate << " " << sv;
        }
    }
    r.input.econ.discount_rate = 4.0f;
    const float merch1 = r.merch_rows[1][0];
    r.merch_rows[1][0] = 0.3f;
    r.economic_results->harvest_cost[1] = 56788.0f;
    EXPECT_FALSE(s.LookupColumnValue(rec_, 1, -66, &v, 12.5f));
    EXPECT_FALSE(s.LookupColumnValue(rec_, 1, -65, &v, 12.5f));
    ASSERT_TRUE(s.LookupColumnValue(rec_, 1, -61, &v, 12.5f));  // revenue per ha stays
    r.merch_rows[1][0] = 0.5f;
    ASSERT_TRUE(s.LookupColumnValue(rec_, 1, -66, &v, 12.5f));
    r.merch_rows[1][0] = merch1;
    // The thinning's removal row (row 3, after the 3 rows): a harvest with a
    // revenue, but no net present value or site value of its own.
    r.input.CTHt = 16.0f;
    r.economic_results->revenue[3] = 500.0f;
    EXPECT_FALSE(s.LookupColumnValue(rec_, 3, -67, &v, 12.5f));
    EXPECT_FALSE(s.LookupColumnValue(rec_, 3, -68, &v, 12.5f));
    ASSERT_TRUE(s.LookupColumnValue(rec_, 3, -61, &v, 12.5f));
    EXPECT_FLOAT_EQ(v, 500.0f);
    ASSERT_TRUE(s.LookupColumnValue(rec_, 2, -67, &v, 12.5f));  // a row of the table keeps its NPV
    r.input.CTHt = 0.0f;

    // Rows outside the tables and codes nobody defined give none.
    EXPECT_FALSE(s.LookupColumnValue(rec_, 300, 2, &v, 12.5f));
    EXPECT_FALSE(s.LookupColumnValue(rec_, -1, 2, &v, 12.5f));
    EXPECT_FALSE(s.LookupColumnValue(rec_, 0, -23, &v, 12.5f));
    EXPECT_FALSE(s.LookupColumnValue(rec_, 0, 100, &v, 12.5f));
    EXPECT_FALSE(s.LookupColumnValue(nullptr, 0, 2, &v, 12.5f));
    EXPECT_EQ(ClassifySource(-23), CustomSourceKind::kNone);
    // The engine link, when bound, supplies what needs the engine.
    CustomEngineLink link = GetCustomEngineLink();
    link.oaf_factor = [](Document_Output_Tables*, char, float x) { return x / 100.0f; };
    SetCustomEngineLink(link);
    ASSERT_TRUE(s.LookupColumnValue(rec_, 2, CustomSource::OafImpact, &v, 12.5f));
    EXPECT_FLOAT_EQ(v, 0.3f);
}

// "Avg. Vol./Tree" is the total volume over whole trees, as the table
// shows the trees: 5.2 m3 on 10.4 trees is 5.2 / 10 = 0.52 (over the
// fraction, 0.5); 10.5 trees count 11; under half a tree is none.
TEST_F(Formatter, TotalVolumePerTreeCountsWholeTrees) {
    short list[1] = {0}, count = 1;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    const struct {
        float volume, trees, perTree;
    } cases[] = {{5.2f, 10.4f, 0.52f}, {5.5f, 10.5f, 0.5f}, {250.6f, 1234.4f, 250.6f / 1234.0f}, {0.3f, 0.4f, 0.0f}};
    for (const auto& c : cases) {
        rec_->rows[1][COL_TOTAL_VOLUME] = c.volume;
        rec_->rows[1][COL_TREES] = c.trees;
        float v = -1.0f;
        ASSERT_TRUE(s.LookupColumnValue(rec_, 1, CustomSource::VolumePerTree, &v, 12.5f)) << c.trees;
        EXPECT_FLOAT_EQ(v, c.perTree) << c.volume << " m3 on " << c.trees << " trees";
    }
}

// A breast-height age below 0 (a stand not yet at breast height) has no
// meaning: no value, a blank cell; from breast height on it is shown.
TEST_F(Formatter, BreastHeightAgeIsBlankBeforeBreastHeight) {
    Document_Output_Tables& r = *rec_;
    CustomEngineLink link = GetCustomEngineLink();
    link.bh_age = [](Document_Output_Tables*, float age) { return age - 20.0f; };  // 20 years to breast height
    SetCustomEngineLink(link);
    // Rows at stand ages 10, 20, 30: breast-height ages -10, 0, 10.
    const struct {
        int row;
        bool has;
        float bh;
    } cases[] = {{0, false, 0.0f}, {1, true, 0.0f}, {2, true, 10.0f}};
    short list[1] = {0}, count = 1;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    for (int kind : {-1, 2}) {  // the named entry, and "Age" shown as breast-height age
        r.input.age_output_type = static_cast<int16_t>(kind < 0 ? 0 : kind);
        const int source = kind < 0 ? CustomSource::AgeBreastHeight : CustomSource::Age;
        for (const auto& c : cases) {
            float v = 0.0f;
            EXPECT_EQ(s.LookupColumnValue(rec_, c.row, source, &v, 12.5f), c.has) << kind << " row " << c.row;
            if (c.has) {
                EXPECT_FLOAT_EQ(v, c.bh);
            }
        }
    }
    // In the table: a blank cell of the column's width, then the ages.
    r.input.age_output_type = 2;
    std::ostringstream out;
    s.ViewOutputTable(out, rec_, nullptr, "\n", 0);
    EXPECT_EQ(out.str(), "     \n  0.0\n 10.0\n");
    link.bh_age = nullptr;
    SetCustomEngineLink(link);
    r.input.age_output_type = 0;
}

// The general age entries ("Age": -1 in wingrova, -58 in bgrova) show the
// kind of the record's age_output_type; the named ones keep their own.
TEST_F(Formatter, AgeEntriesFollowTheRecordsAgeKind) {
    Document_Output_Tables& r = *rec_;
    short list[1] = {0}, count = 1;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    // Row 0: stand age 10 (years since disturbance); planted, delay 2 years,
    // planting stock 3 years old: 8 years since planting, total age 11.
    r.input.regen_type = 'P';
    r.input.delay = 2.0f;
    r.stock_age_shift[0] = 3.0f;
    CustomEngineLink link = GetCustomEngineLink();
    link.bh_age = [](Document_Output_Tables*, float age) { return age - 5.0f; };
    SetCustomEngineLink(link);
    const struct {
        int kind;
        float general, batch;  // source -1, source -58
    } cases[] = {{0, 10.0f, 11.0f}, {1, 10.0f, 10.0f}, {2, 5.0f, 5.0f},
                 {4, 8.0f, 8.0f},   {8, 11.0f, 11.0f}, {3, 10.0f, 11.0f}};
    float v;
    for (const auto& c : cases) {
        r.input.age_output_type = static_cast<int16_t>(c.kind);
        ASSERT_TRUE(s.LookupColumnValue(rec_, 0, CustomSource::Age, &v, 12.5f)) << c.kind;
        EXPECT_FLOAT_EQ(v, c.general) << "kind " << c.kind;
        ASSERT_TRUE(s.LookupColumnValue(rec_, 0, CustomSource::TotalAgeBatch, &v, 12.5f)) << c.kind;
        EXPECT_FLOAT_EQ(v, c.batch) << "kind " << c.kind;
        // The named entries do not move.
        ASSERT_TRUE(s.LookupColumnValue(rec_, 0, CustomSource::AgeTotal, &v, 12.5f));
        EXPECT_FLOAT_EQ(v, 11.0f);
        ASSERT_TRUE(s.LookupColumnValue(rec_, 0, CustomSource::AgeDisturbance, &v, 12.5f));
        EXPECT_FLOAT_EQ(v, 10.0f);
    }
    link.bh_age = nullptr;
    SetCustomEngineLink(link);
    r.input.age_output_type = 0;
    r.input.regen_type = 'N';
    r.input.delay = 0.0f;
    r.stock_age_shift[0] = 0.0f;
}

TEST_F(Formatter, PrintValueAndNoneValues) {
    short list[2] = {0, 5}, count = 2;
    ColumnSelection s(list, &count, cols_, groups_, sets_);
    std::ostringstream os;
    s.PrintValue(0, os, 7.25f);
    s.PrintValue(1, os, 12.0f);
    s.PrintValue(0, os, kCustomNoValue);
    EXPECT_EQ(os.str(), "  7.2        12     ");
}

// bgrova's layout over the same bytes, and its standard rows.
TEST(BatchLayout, StandardRowsPutTheUserVolumeInColumns7To13) {
    batch_column cat[5];
    std::memset(cat, 0, sizeof cat);
    auto e = [&](int i, const char* name, const char* fmt, int w, int cat16, int src) {
        Put(cat[i].name, name);
        Put(cat[i].format, fmt);
        cat[i].width = static_cast<int16_t>(w);
        cat[i].category = static_cast<int16_t>(cat16);
        cat[i].level = cat16 < 0 ? -1 : 0;
        cat[i].factor = 1.0f;
        cat[i].source = src;
    };
    e(0, "Age", "%%5.0f", 5, -10, -58);
    e(1, "Util. (DBH) Limit", " %%5.0f ", 7, 0, -27);
    e(2, "All Trees 0.0+ DBHg", "%%5.1f", 5, 2, -45);
    e(3, "Top Height", " %%5.1f", 6, -2, -10);
    e(4, "<end>", "", 0, 0, 0);
    Put(cat[1].header[2], "12.5+");

    auto rec = std::make_unique<Document_Output_Tables>();
    ASSERT_TRUE(allocate_output_tables(*rec, false));
    rec->num_rows = 2;
    rec->input.regen_type = 'N';
    for (int i = 0; i < 2; ++i) {
        rec->row_age[i] = 10.0f * (i + 1);
        rec->row_height[i] = 4.5f + i;
        rec->merch_rows[i][MERCH_USER] = 250.0f * i;
        rec->rows[i][COL_DBHG] = 12.34f + i;
        rec->rows[i][COL_TREES] = 1000.0f;
    }
    short ids[4] = {0, 1, 2, 3}, count = 4;
    ColumnSelection s(ids, &count, cat, nullptr, nullptr);
    s.group_headings = 0;
    EXPECT_TRUE(s.IsBatchLayout());
    std::ostringstream os;
    s.ViewOutputTable(os, rec.get(), " ", "\n", 1);
    EXPECT_EQ(os.str(), "   10      0   12.3    4.5\n   20    250   13.3    5.5\n");
    std::string line2 = os.str().substr(os.str().find('\n') + 1);
    EXPECT_EQ(line2.substr(0, 5), "   20");
    EXPECT_EQ(line2.substr(6, 7), "   250 ");

    // A batch name longer than 60 characters is one name, in every unit system.
    Put(cat[3].name, "A batch column name that runs well past the sixtieth character of its field");
    int16_t imperial = 0;
    CustomEngineLink link;
    link.metric = &imperial;
    SetCustomEngineLink(link);
    EXPECT_EQ(s.GetName(3, nullptr), "A batch column name that runs well past the sixtieth character of its field");
    SetCustomEngineLink(CustomEngineLink{});
    release_output_tables(*rec);
}

}  // namespace
