// What the column views write, over hand-made records: the custom list
// edits and crop widths, the header, the yield list and labels, the levels
// checks, the MORV list and culmination lines, and the timber supply
// table's padding and extension on a private copy.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "column_views_model.h"
#include "comma_locale.h"

// Every test of this program runs as wingrova's process does once Qt has put
// it in a user's locale that writes decimal commas.
const auto* const kCommaLocale = ::testing::AddGlobalTestEnvironment(new appkit::testing::CommaLocaleEnvironment);
#include "standsim.h"
#include "unaligned.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

struct Record {
    Record() {
        ResetMainColumnCatalogue();
        ResetMorvCatalogue();
        ResetQtsCatalogue();
        EXPECT_TRUE(allocate_output_tables(*rec, true));
        InRcd& in = rec->input;
        in.regen_type = 'N';
        in.num_species = 1;
        std::memcpy(in.species[0].code, "FD", 2);
        std::memcpy(in.species[0].SCd, "FD", 2);
        in.species[0].site_index = 25.0f;
        in.report_type = 1;
        in.column_headings = 1;
        std::memset(in.util_flags, 'N', 8);
        std::memset(in.morv_util_flags, 'N', 8);
        std::memset(in.qts_util_flags, 'N', 8);
        CustomEngineLink link;
        link.metric = &metric;
        link.display_ct = &displayCt;
        link.table_precision = &precision;
        SetCustomEngineLink(link);
    }
    ~Record() {
        release_output_tables(*rec);
        SetCustomEngineLink(CustomEngineLink{});
    }
    InRcd& in() { return rec->input; }
    std::unique_ptr<Document_Output_Tables> rec = std::make_unique<Document_Output_Tables>();
    int16_t metric = 1, displayCt = 0, precision = 1;
};

std::vector<short> List(const ColumnSelection& sel) { return std::vector<short>(sel.list, sel.list + *sel.count); }

TEST(CustomTable, AgeColumnsFollowTheRegenerationAndHeightColumnsGoWithSeveralSpecies) {
    struct Case {
        char regen;
        std::vector<short> before, after;
    } cases[] = {
        {'N', {91, 21, 94}, {91, 21}},      // 94 goes when 91 is there
        {'N', {21, 94, 5}, {21, 91, 5}},    // else it becomes 91 in place
        {'N', {93, 93, 21}, {92, 93, 21}},  // the first 93 becomes 92
        {'P', {92, 21, 92}, {93, 21, 92}},  // the first 92 becomes 93
        {'P', {94, 93}, {94, 93}},
    };
    Record r;
    for (const Case& c : cases) {
        short list[16] = {};
        short count = static_cast<short>(c.before.size());
        std::copy(c.before.begin(), c.before.end(), list);
        ColumnSelection sel(list, &count, main_columns, main_column_groups, main_column_sets);
        AdjustAgeColumns(sel, c.regen);
        EXPECT_EQ(List(sel), c.after) << c.regen << " " << c.before.size();
    }
    short list[16] = {86, 21, 87, 88, 5, 89, 90};
    short count = 7;
    ColumnSelection sel(list, &count, main_columns, main_column_groups, main_column_sets);
    DropSpeciesHeightColumns(sel);
    EXPECT_EQ(List(sel), (std::vector<short>{21, 5}));
}

TEST(CustomTable, CropTreeWidthsFollowTheLargestCount) {
    Record r;
    InRcd& in = r.in();
    CropLayout c;
    EXPECT_FALSE(CropTreeLayout(in, &c));  // no crop trees
    in.num_crop_trees = 2;
    in.crop_trees[0] = 250;
    in.crop_trees[1] = 1200;
    ASSERT_TRUE(CropTreeLayout(in, &c));
    EXPECT_EQ(c.width, 12);
    EXPECT_EQ(c.basalFormat, "    %%5.0f   ");
    EXPECT_EQ(c.dbhFormat, "    %%5.1f   ");
    ApplyCropTreeLayout(in);
    EXPECT_EQ(main_columns[62].width, 12);
    EXPECT_STREQ(main_columns[20].format, "    %%5.1f   ");
    // A damaged record: a count above five and a huge value stay bounded.
    in.num_crop_trees = 40;
    in.crop_trees[4] = 1e20f;
    ASSERT_TRUE(CropTreeLayout(in, &c));
    EXPECT_EQ(c.width, 15);
    EXPECT_LT(c.basalFormat.size(), sizeof main_columns[9].format);
}

TEST(CustomTable, WritesItsListWithHeadersAndDashes) {
    Record r;
    Document_Output_Tables& rec = *r.rec;
    rec.num_rows = 2;
    rec.row_age[0] = 10;
    rec.row_height[0] = 5.3f;
    rec.row_age[1] = 20;
    rec.row_height[1] = 10.4f;
    InRcd& in = rec.input;
    in.num_customcolumns = 2;
    in.custom_columns[0] = 94;  // natural stand: becomes 91 in the record
    in.custom_columns[1] = 21;
    short* list = reinterpret_cast<short*>(reinterpret_cast<char*>(&in) + offsetof(InRcd, custom_columns));
    short* count = reinterpret_cast<short*>(reinterpret_cast<char*>(&in) + offsetof(InRcd, num_customcolumns));
    ColumnSelection sel(list, count, main_columns, main_column_groups, main_column_sets);
    std::ostringstream out;
    WriteCustomTable(out, sel, &rec, nullptr, "\n", true);
    EXPECT_EQ(records::ValueOf(in.custom_columns[0]), 91);
    EXPECT_EQ(out.str(),
              "-----------\n"
              "CUSTOM TABLE\n"  // wider than the table: no blanks before it
              "\n"
              "GROVA   Top\n"
              " Age     Ht\n"
              " (yr)   (m)\n"
              " 10.0   5.3\n"
              " 20.0  10.4\n"
              "-----------\n");
    // Without headings: the rows only; a delimiter joins the values as
    // their formats ("%5.1f", " %5.1f") write them.
    in.column_headings = 0;
    std::ostringstream plain;
    WriteCustomTable(plain, sel, &rec, ",", "\r\n", false);
    EXPECT_EQ(plain.str(), " 10.0,   5.3\r\n 20.0,  10.4\r\n");
}

TEST(CustomTable, HeaderCentresTheTitleAndWarnsAboutLogGrades) {
    Record r;
    short list[4] = {91, 21};
    short count = 2;
    ColumnSelection sel(list, &count, main_columns, main_column_groups, main_column_sets);
    std::ostringstream out;
    WriteColumnHeader(out, sel, "\n", true, &r.in(), "AB", false);
    EXPECT_EQ(Lines(out.str())[1], "    AB");  // (11 - 2) / 2 blanks

    // A log-grade column (source 82 or 83) asks the engine about each species.
    std::vector<std::string> asked;
    LogWarningSource() = [&](const char* code, int si) -> short {
        asked.push_back(std::string(code) + "/" + std::to_string(si));
        return asked.size() == 1 ? 2 : 1;
    };
    r.in().num_species = 2;
    std::memcpy(r.in().species[1].code, "PL", 2);
    r.in().species[1].site_index = 18.9f;
    short logs[4] = {91, 22};  // row 22: grade H (source 82)
    ASSERT_TRUE(main_columns[22].source == 82);
    ColumnSelection withLogs(logs, &count, main_columns, main_column_groups, main_column_sets);
    std::ostringstream warned;
    WriteColumnHeader(warned, withLogs, "\n", false, &r.in(), nullptr, false);
    const std::vector<std::string> l = Lines(warned.str());
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], "Some I grade logs are incorrectly graded as H grade.  See Help.");
    EXPECT_EQ(l[1], "Some H grade logs are incorrectly graded as I grade.  See Help.");
    EXPECT_EQ(l[2], "");
    EXPECT_EQ(asked, (std::vector<std::string>{"FD/25", "PL/18"}));
    LogWarningSource() = [](const char* code, int si) { return GetLogWarning(code, si); };
}

TEST(CustomTable, TheColumnGapKeepsNeighbouringHeadingsApart) {
    Record r;
    short list[2] = {21, 52};  // "Ht" then "Gross" (width 5, group "Volume" "(m3/ha)")
    short count = 2;
    ColumnSelection sel(list, &count, main_columns, main_column_groups, main_column_sets);
    std::ostringstream plain;
    sel.Header(plain, "\n", &r.in(), true);
    EXPECT_EQ(Lines(plain.str())[3], "    HtGross  ");  // the span widened for "(m3/ha)"
    sel.column_gap = 1;
    std::ostringstream apart;
    sel.Header(apart, "\n", &r.in(), true);
    const std::vector<std::string> l = Lines(apart.str());
    EXPECT_EQ(l[3], "    Ht Gross  ");
    EXPECT_EQ(l[1], "      (m3/ha) ");
}

TEST(CustomTable, MaiIsHeadedPerYear) {
    Record r;
    short list[2] = {21, 36};  // "Ht" then "MAI Total 0.0+" (width 6, group "MAI")
    short count = 2;
    ColumnSelection sel(list, &count, main_columns, main_column_groups, main_column_sets);
    sel.column_gap = 1;
    std::ostringstream metric;
    sel.Header(metric, "\n", &r.in(), true);
    std::vector<std::string> l = Lines(metric.str());
    ASSERT_GE(l.size(), 2u);
    EXPECT_NE(l[0].find("MAI"), std::string::npos) << metric.str();
    EXPECT_NE(l[1].find("(m3/ha/yr)"), std::string::npos) << metric.str();
    r.metric = 0;
    std::ostringstream imperial;
    sel.Header(imperial, "\n", &r.in(), true);
    l = Lines(imperial.str());
    ASSERT_GE(l.size(), 2u);
    EXPECT_NE(l[1].find("(ft3/a/yr)"), std::string::npos) << imperial.str();
}

TEST(YieldTable, LevelsChooseTheColumnsAndTheUserLimitLabelsThem) {
    Record r;
    InRcd& in = r.in();
    short list[kYieldListSize];
    int n = BuildYieldList(in, list);
    EXPECT_EQ(std::vector<short>(list, list + n), (std::vector<short>{91, 21, 52, 1, 12, 44, 10, 107, 108, 11}));
    in.util_flags[2] = 'Y';
    in.util_flags[7] = 'Y';
    in.util_other_on = 1;
    in.util = 12.5f;
    n = BuildYieldList(in, list);
    EXPECT_EQ(std::vector<short>(list, list + n),
              (std::vector<short>{91, 21, 52, 55, 100, 56, 38, 61, 43, 1, 12, 44, 10, 107, 108, 11}));
    EXPECT_STREQ(main_columns[61].name, "Vol. Merch 12.5+");
    EXPECT_STREQ(main_columns[43].name, "MAI Merch 12.5+");
    EXPECT_STREQ(main_columns[61].header[2], "12.5+");
    EXPECT_STREQ(main_columns[43].header[1], " Merch");
    EXPECT_STREQ(main_columns[61].imperial_name, "Vol. Merch 4.9+");
    in.util = 7.5f;
    BuildYieldList(in, list);
    EXPECT_STREQ(main_columns[61].name, "Vol. Total 7.5+");
    EXPECT_STREQ(main_columns[43].name, "MAI Total 7.5+");
    EXPECT_STREQ(main_columns[43].imperial_header[2], "3.0+");
}

TEST(LevelsDialog, CountsTheNineBoxesAndChecksTheLimitBeforeStoring) {
    struct Case {
        int ticked;  // level boxes ticked from the first
        bool user;
        const char* limit;
        bool metric;
        int least, most;
        bool ok;
        const char* message;
    } cases[] = {
        {0, true, "10.0", true, 0, 9, false, "Other Utilization must be between 0 and 7.5, or between 12.5 and 32.5."},
        {0, true, "7.5", true, 0, 9, true, ""},
        {0, true, "12.5", true, 0, 9, true, ""},
        {0, true, "3.5", false, 0, 9, false,
         "Other Utilization must be between 0 and 2.95, or between 4.93 and 12.79."},
        {0, true, "4.93", false, 0, 9, true, ""},
        {8, true, "15", true, 0, 9, true, ""},  // nine boxes: allowed for the yield table
        {2, false, "", true, 1, 1, false,
         "A maximum of 1 volume(s) can be reported.  Please reduce the number you have selected."},
        {0, false, "", true, 2, 2, false, "You must select 2 utilization level(s)."},
        {1, true, "17.5", true, 2, 2, true, ""},
    };
    for (const Case& c : cases) {
        UtilLevelsInput in;
        for (int i = 0; i < c.ticked; ++i) in.level[i] = true;
        in.user = c.user;
        in.limitText = c.limit;
        in.metric = c.metric;
        in.least = c.least;
        in.most = c.most;
        const UtilLevelsResult r = CheckUtilLevels(in);
        EXPECT_EQ(r.ok, c.ok) << c.limit << " " << c.ticked;
        EXPECT_EQ(r.message, c.message);
        if (r.ok) {
            EXPECT_EQ(std::string(r.levels, 8), std::string(c.ticked, 'Y') + std::string(8 - c.ticked, 'N'));
            EXPECT_EQ(r.userFlag, c.user ? 1 : 0);
        }
    }
    UtilLevelsInput imperial;
    imperial.user = true;
    imperial.limitText = "4.93";
    imperial.metric = false;
    EXPECT_FLOAT_EQ(CheckUtilLevels(imperial).limitCm, 4.93f / 0.3937f);
    EXPECT_EQ(UtilLevelCaption(2, true), "Merchantable           12.5+");
    EXPECT_EQ(UtilLevelCaption(1, false), "Total Standing            2.9+");
}

TEST(MorvTable, TakesTheFirstTwoLevelsAndHeadsThemWithTheirCulmination) {
    Record r;
    InRcd& in = r.in();
    short list[8];
    int level[2];
    in.morv_util_flags[2] = 'Y';
    in.morv_util_flags[3] = 'Y';
    in.morv_util_flags[5] = 'Y';  // a third level is not shown
    int n = BuildMorvList(in, list, level);
    EXPECT_EQ(std::vector<short>(list, list + n), (std::vector<short>{0, 1, 4, 13, 22, 5, 14, 23}));
    EXPECT_EQ(level[0], 2);
    EXPECT_EQ(level[1], 3);

    // Fewer than two levels (an older project): only the triples found.
    std::memset(in.morv_util_flags, 'N', 8);
    in.morv_util_flags[2] = 'Y';
    EXPECT_EQ(BuildMorvList(in, list, level), 5);
    EXPECT_EQ(level[1], -1);

    // The user level with 0.0+: relabelled from the limit.
    in.morv_util_flags[2] = 'N';
    in.morv_util_flags[0] = 'Y';
    in.morv_util_other_on = 1;
    in.util = 15.0f;
    n = BuildMorvList(in, list, level);
    EXPECT_EQ(std::vector<short>(list, list + n), (std::vector<short>{0, 1, 2, 11, 20, 10, 19, 28}));
    EXPECT_STREQ(morv_column_groups[8].title, "MERCHANTABLE VOLUME");
    EXPECT_STREQ(morv_column_groups[8].unit_line, "(15.0 cm+)");
    EXPECT_STREQ(morv_columns[10].name, "Diameter 15.0+");
    EXPECT_STREQ(morv_columns[19].name, "Volume 15.0+");
    EXPECT_STREQ(morv_columns[28].name, "MAI 15.0+");
    // The increments plot in the unit their heading gives, "(m**3/ha/yr)".
    for (int c = 20; c <= 28; ++c) {
        EXPECT_STREQ(morv_columns[c].unit, "m3/ha/yr") << c;
        EXPECT_STREQ(morv_columns[c].imperial_unit, "ft3/a/yr") << c;
    }

    // Culmination lines, metric and imperial (300 m3/ha is 4288.1 ft3/a).
    std::memset(in.morv_util_flags, 'N', 8);
    in.morv_util_flags[2] = 'Y';
    in.morv_util_flags[3] = 'Y';
    in.morv_util_other_on = 0;
    short count = static_cast<short>(BuildMorvList(in, list, level));
    ColumnSelection sel(list, &count, morv_columns, morv_column_groups, morv_column_sets);
    std::vector<int> asked;
    MaxMaiSource() = [&](int column, float* mai, float* age, float* volume, const Document_Output_Tables*) {
        asked.push_back(column);
        *mai = 3.75f;
        *age = 80.0f;
        *volume = 300.0f;
        return 5;
    };
    std::ostringstream metric;
    WriteMorvTable(metric, sel, r.rec.get(), nullptr, "\n", false, level, 2);
    std::vector<std::string> l = Lines(metric.str());
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[0], "                               CULMINATION VALUES");
    EXPECT_EQ(l[1], "");
    // The culmination's age is the stand age, as the MAI's.
    EXPECT_EQ(l[2], "          LIMIT:    12.5+    VOLUME:  300.0    STAND AGE:  80    MAI:  3.75");
    EXPECT_EQ(l[3], "          LIMIT:    17.5+    VOLUME:  300.0    STAND AGE:  80    MAI:  3.75");
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(asked, (std::vector<int>{2, 3}));
    // The MAI columns say so in their heading, above "MAI".
    ASSERT_GE(l.size(), 10u) << metric.str();
    const size_t stand = l[7].find("(STAND AGE)");
    ASSERT_NE(stand, std::string::npos) << metric.str();
    EXPECT_EQ(l[8].find("MAI"), stand + 5) << metric.str();
    EXPECT_EQ(l[7].rfind("(STAND AGE)"), l[8].rfind("MAI") - 5) << metric.str();
    r.metric = 0;
    std::ostringstream imperial;
    WriteMorvTable(imperial, sel, r.rec.get(), nullptr, "\n", false, level, 2);
    l = Lines(imperial.str());
    EXPECT_EQ(l[2], "          LIMIT:     4.9+    VOLUME: 4288.1    STAND AGE:  80    MAI: 53.60");
    MaxMaiSource() = [](int column, float* mai, float* age, float* volume, const Document_Output_Tables* rec) {
        return FindMaxMai(column, mai, age, volume, rec, 0);
    };
}

// The yield table names the rows of a thinned stand: pre-commercial
// thinning at 6 m, commercial thinning at 16 m, and the removal row shown
// after the rows. Delimited text keeps its columns as they are.
TEST(YieldTable, NamesTheRowsOfTheThinnings) {
    Record r;
    Document_Output_Tables& rec = *r.rec;
    InRcd& in = r.in();
    in.column_headings = 0;
    in.CTHt = 16.0f;
    r.displayCt = 1;
    // The last two rows: an old stand a step apart, 0.5 mm taller.
    const float heights[8] = {3.0f, 6.0f - 1e-5f, 6.0f, 16.0f - 1e-5f, 16.0f, 20.0f, 45.0f, 45.0005f};
    const float ages[8] = {10.0f, 14.3f, 14.3f, 25.4f, 25.4f, 30.0f, 290.0f, 290.1f};
    rec.num_rows = 8;
    rec.ct_row = 8;
    for (int i = 0; i < 8; ++i) {
        rec.row_height[i] = heights[i];
        rec.row_age[i] = ages[i];
    }
    rec.row_height[8] = 16.0f;
    rec.row_age[8] = 25.4f;
    const char* const want[9] = {"", "before PCT", "after PCT", "before CT", "after CT", "", "", "", "removed by CT"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ThinningRowMark(rec, i), want[i]) << i;
    short list[1] = {91};
    short count = 1;
    ColumnSelection sel(list, &count, main_columns, main_column_groups, main_column_sets);
    std::ostringstream out;
    WriteFixedTable(out, sel, &rec, nullptr, "\n", false, "MANAGED STAND YIELD TABLE", true);
    const std::vector<std::string> l = Lines(out.str());
    ASSERT_EQ(l.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        const std::string mark = want[i];
        const std::string tail = mark.empty() ? "" : "  " + mark;
        EXPECT_EQ(l[i].substr(l[i].size() - tail.size()), tail) << l[i];
        EXPECT_EQ(l[i].find("CT") == std::string::npos, mark.empty()) << l[i];
    }
    std::ostringstream delimited;
    WriteFixedTable(delimited, sel, &rec, ",", "\n", false, "MANAGED STAND YIELD TABLE", true);
    EXPECT_EQ(delimited.str().find("CT"), std::string::npos);
    // The rows asked for end at row 5, those built on to the table's reach
    // (6 and 7) are not shown: the removal row (8) follows the sixth line and
    // is still the one marked.
    rec.num_rows = 6;
    std::ostringstream shorter;
    WriteFixedTable(shorter, sel, &rec, nullptr, "\n", false, "MANAGED STAND YIELD TABLE", true);
    const std::vector<std::string> s = Lines(shorter.str());
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[5].find("CT"), std::string::npos) << s[5];
    const std::string removed = "  removed by CT";
    EXPECT_TRUE(s[6].size() > removed.size() &&
                s[6].compare(s[6].size() - removed.size(), removed.size(), removed) == 0)
        << s[6];
    rec.num_rows = 8;
    // Without a commercial thinning a pair of rows is a pre-commercial
    // thinning's, and no removal row is shown.
    in.CTHt = 0.0f;
    EXPECT_EQ(ThinningRowMark(rec, 3), "before PCT");
    EXPECT_EQ(ThinningRowMark(rec, 8), "");
}

// A table that shows a volume rising at a thinning says so once, above the
// title, naming the columns that rise: rows at 10 years, before and after
// the pre-commercial thinning at 6 m, before and after the commercial
// thinning at 16 m, 30 years; columns age, total volume 0.0+ (falls at both
// thinnings but where it is made to rise), total volume 7.5+ and crown
// cover (which rises at both and is no volume).
TEST(YieldTable, ANoteSaysWhenAVolumeRisesAtAThinning) {
    struct Case {
        const char* what;
        float pct[2], ct[2];  // total 7.5+ before and after each thinning
        const char* note;
        float ctTotal[2] = {165, 132};  // total 0.0+ before and after the commercial thinning
    };
    const Case cases[] = {
        {"falls at both", {5.4f, 5.2f}, {149.4f, 149.2f}, ""},
        {"rises within what the table prints", {5.2f, 5.4f}, {149.2f, 149.4f}, ""},
        {"rises at the commercial thinning",
         {5.4f, 5.2f},
         {149.4f, 149.6f},
         "Note: Vol. Total 7.5+ rises at the commercial thinning: the thinned stand's table holds larger trees."},
        {"rises at the pre-commercial thinning",
         {5.4f, 5.6f},
         {149.4f, 149.2f},
         "Note: Vol. Total 7.5+ rises at the pre-commercial thinning: the thinned stand's table holds larger "
         "trees."},
        {"rises at both",
         {5.4f, 5.6f},
         {149.0f, 151.0f},
         "Note: Vol. Total 7.5+ rises at the thinnings: the thinned stand's table holds larger trees."},
        {"two columns rise at the commercial thinning",
         {5.4f, 5.2f},
         {149.4f, 149.6f},
         "Note: Vol. Total 0.0+ and Vol. Total 7.5+ rise at the commercial thinning: the thinned stand's table "
         "holds larger trees.",
         {150, 160}},
        {"one column at each thinning",
         {5.4f, 5.6f},
         {149.4f, 149.2f},
         "Note: Vol. Total 7.5+ rises at the pre-commercial thinning and Vol. Total 0.0+ at the commercial "
         "thinning: the thinned stand's table holds larger trees.",
         {150, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record r;
        Document_Output_Tables& rec = *r.rec;
        r.in().CTHt = 16.0f;
        const float heights[6] = {3.0f, 6.0f - 1e-5f, 6.0f, 16.0f - 1e-5f, 16.0f, 20.0f};
        const float ages[6] = {10.0f, 14.3f, 14.3f, 25.4f, 25.4f, 30.0f};
        const float total[6] = {10, 17, 14, c.ctTotal[0], c.ctTotal[1], 180};
        const float total75[6] = {1, c.pct[0], c.pct[1], c.ct[0], c.ct[1], 160};
        const float cover[6] = {10, 40, 42, 54, 64, 70};
        rec.num_rows = 6;
        rec.ct_row = 6;
        for (int i = 0; i < 6; ++i) {
            rec.row_height[i] = heights[i];
            rec.row_age[i] = ages[i];
            rec.rows[i][0] = ages[i];
            rec.rows[i][2] = total[i];
            rec.rows[i][3] = total75[i];
            rec.rows[i][8] = cover[i];
        }
        short list[4] = {91, 53, 54, 10};
        short count = 4;
        ColumnSelection sel(list, &count, main_columns, main_column_groups, main_column_sets);
        EXPECT_EQ(ThinningRiseNote(sel, rec), c.note);
        std::ostringstream out;
        WriteFixedTable(out, sel, &rec, nullptr, "\n", true, "MANAGED STAND YIELD TABLE", true);
        const std::vector<std::string> l = Lines(out.str());
        ASSERT_GE(l.size(), 3u);
        if (*c.note) {
            EXPECT_EQ(l[0], c.note);
            EXPECT_EQ(l[1], "");
            EXPECT_EQ(l[2].find_first_not_of('-'), std::string::npos) << "the title's dashes follow";
            EXPECT_EQ(out.str().find("Note:", 1), std::string::npos) << "once";
        } else {
            EXPECT_EQ(out.str().find("Note:"), std::string::npos);
        }
        // The custom table says so too; text without headings does not.
        std::ostringstream custom;
        WriteCustomTable(custom, sel, &rec, nullptr, "\n", true);
        EXPECT_EQ(custom.str().find("Note:") == 0, *c.note != 0);
        r.in().column_headings = 0;
        std::ostringstream bare;
        WriteFixedTable(bare, sel, &rec, nullptr, "\n", false, "MANAGED STAND YIELD TABLE", true);
        EXPECT_EQ(bare.str().find("Note:"), std::string::npos);
    }
}

// The tables show the commercial thinning's removal after the rows; where a
// volume level of it is not the row before the thinning less the row after
// it as printed, a note above the table names the columns and says why (a
// level the stand after holds more of shows 0: the rise note says that
// one). Rows at 10 years, before and after the thinning at 16 m, and the
// removal row; columns total volume 0.0+ (53) and 7.5+ (54), whole m3/ha or
// ft3/a (m3/ha x 14.293808); MORV's volume 7.5+ at tenths.
TEST(YieldTable, ANoteSaysWhereTheRemovalIsNotBeforeLessAfter) {
    const std::string why =
        " in whole units, as the yield table prints the rows, and at each level no more than at the level below "
        "it: so it can differ from the row before the thinning less the row after it. See Help.";
    struct Case {
        const char* what;
        bool metric;
        float total[3], total75[3];  // before, after, removed (m3/ha)
        const char* names;           // the columns the note names; empty: no note
    };
    const Case cases[] = {
        {"before less after", true, {165.4f, 132.2f, 33.0f}, {149.4f, 120.0f, 29.0f}, ""},
        // 149 - 120 = 29, held to the 28 removed at 0.0+ (165 - 137).
        {"held to the level below", true, {165.4f, 137.2f, 28.0f}, {149.4f, 120.0f, 28.0f}, "Vol. Total 7.5+"},
        {"the stand after holds more", true, {165.4f, 132.2f, 33.0f}, {149.4f, 150.0f, 0.0f}, ""},
        // 2,365 - 1,883 = 482 ft3/a (165.45 and 131.75 m3/ha): 33.721 m3/ha;
        // 2,133 - 1,715 = 418 (149.2 and 120.0).
        {"imperial", false, {165.45f, 131.75f, 482.0f / 14.293808f}, {149.2f, 120.0f, 418.0f / 14.293808f}, ""},
        // Whole cubic metres converted: 33 m3/ha shows 472.
        {"whole m3 in imperial",
         false,
         {165.45f, 131.75f, 33.0f},
         {149.2f, 120.0f, 418.0f / 14.293808f},
         "Vol. Total 0.0+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record r;
        r.displayCt = 1;
        r.metric = c.metric ? 1 : 0;
        Document_Output_Tables& rec = *r.rec;
        r.in().CTHt = 16.0f;
        const float heights[4] = {3.0f, 16.0f - 1e-5f, 16.0f, 16.0f};
        const float ages[4] = {10.0f, 25.4f, 25.4f, 25.4f};
        const float total[4] = {10.0f, c.total[0], c.total[1], c.total[2]};
        const float total75[4] = {1.0f, c.total75[0], c.total75[1], c.total75[2]};
        rec.num_rows = 3;
        rec.ct_row = 3;
        for (int i = 0; i < 4; ++i) {
            rec.row_height[i] = heights[i];
            rec.row_age[i] = ages[i];
            rec.rows[i][0] = ages[i];
            rec.rows[i][2] = total[i];
            rec.rows[i][3] = total75[i];
        }
        short list[3] = {91, 53, 54};
        short count = 3;
        ColumnSelection sel(list, &count, main_columns, main_column_groups, main_column_sets);
        const std::string note = *c.names
                                     ? "Note: the commercial thinning's removal shows " + std::string(c.names) + why
                                     : std::string();
        EXPECT_EQ(ThinningRemovalNote(sel, rec), note);
        std::ostringstream out;
        WriteFixedTable(out, sel, &rec, nullptr, "\n", true, "MANAGED STAND YIELD TABLE", true);
        EXPECT_EQ(out.str().find("removal shows") != std::string::npos, !note.empty()) << out.str();
        // Where the removal row is not shown, nothing is said of it.
        r.displayCt = 0;
        EXPECT_EQ(ThinningRemovalNote(sel, rec), "");
    }
    // MORV prints volumes at tenths: 149.4 - 120.1 = 29.3 where the removal
    // shows 29.0.
    Record r;
    r.displayCt = 1;
    Document_Output_Tables& rec = *r.rec;
    r.in().CTHt = 16.0f;
    const float heights[4] = {3.0f, 16.0f - 1e-5f, 16.0f, 16.0f};
    const float total75[4] = {1.0f, 149.44f, 120.07f, 29.0f};
    rec.num_rows = 3;
    rec.ct_row = 3;
    for (int i = 0; i < 4; ++i) {
        rec.row_height[i] = heights[i];
        rec.row_age[i] = 25.4f;
        rec.rows[i][3] = total75[i];
    }
    short list[3] = {0, 1, 12};
    short count = 3;
    ColumnSelection sel(list, &count, morv_columns, morv_column_groups, morv_column_sets);
    EXPECT_EQ(ThinningRemovalNote(sel, rec), "Note: the commercial thinning's removal shows Volume 7.5+" + why);
    const int level[2] = {1, -1};
    std::ostringstream morv;
    WriteMorvTable(morv, sel, &rec, nullptr, "\n", false, level, 1);
    EXPECT_NE(morv.str().find("Note: the commercial thinning's removal shows Volume 7.5+"), std::string::npos)
        << morv.str();
}

TEST(TimberSupply, PadsBeforeTheFirstRowRepeatsAfterTheLastAndRestoresTheCopy) {
    Record r;
    InRcd& in = r.in();
    in.range_from = 10;
    in.range_to = 120;
    in.range_step = 5;
    in.report_type = 0;  // the document's own table: by height
    in.qts_util_flags[0] = 'Y';
    Record copyRecord;
    Document_Output_Tables* copy = copyRecord.rec.get();
    CT_PrePost = 0;
    PCT_PrePost = 1;
    short list[3] = {0, static_cast<short>(QtsVolumeRow(in)), 10};
    short count = 3;
    ColumnSelection sel(list, &count, qts_columns, qts_column_groups, qts_column_sets);
    bool ran = false;
    auto run = [&](Document_Output_Tables* c) {
        ran = true;
        EXPECT_EQ(records::ValueOf(c->input.range_from), 0.0f);
        EXPECT_EQ(records::ValueOf(c->input.range_to), 350.0f);
        EXPECT_EQ(records::ValueOf(c->input.range_step), 10.0f);
        EXPECT_EQ(records::ValueOf(c->input.report_type), 1);
        EXPECT_EQ(CT_PrePost, 0);
        EXPECT_EQ(PCT_PrePost, 0);
        c->num_rows = 3;
        const float age[3] = {20, 30, 40}, vol[3] = {100, 150, 200}, dbh[3] = {12.5f, 15.5f, 18.0f};
        for (int i = 0; i < 3; ++i) {
            c->row_age[i] = age[i];
            c->rows[i][2] = vol[i];
            c->rows[i][6] = dbh[i];
        }
    };
    std::ostringstream out;
    WriteQtsTable(out, sel, copy, in, nullptr, "\n", false, run);
    ASSERT_TRUE(ran);
    const std::vector<std::string> l = Lines(out.str());
    ASSERT_EQ(l.size(), 3u + 36u + 1u);
    EXPECT_EQ(l[0], "<Start Record Marker>");
    EXPECT_EQ(l[1], "RECORD #:     1  TABLE #: 0 NET AREA:       0.0  SITE INDEX: 25.00");
    // The words over their columns: "Age" ends where the ages end, "Volume"
    // where the volumes end (8 places), "DBHg" where the diameters end.
    EXPECT_EQ(l[2], " Age  Volume     DBHg");
    EXPECT_EQ(l[3], "   0     0.0      0.0");
    EXPECT_EQ(l[4], "  10     0.0      0.0");
    EXPECT_EQ(l[5], "  20   100.0     12.5");
    EXPECT_EQ(l[7], "  40   200.0     18.0");
    EXPECT_EQ(l[8], "  50   200.0     18.0");
    EXPECT_EQ(l[38], " 350   200.0     18.0");
    EXPECT_EQ(l[39], "<End Record Marker>");
    // The copy's range and type and the flags are back.
    EXPECT_EQ(records::ValueOf(copy->input.range_from), 10.0f);
    EXPECT_EQ(records::ValueOf(copy->input.range_step), 5.0f);
    EXPECT_EQ(records::ValueOf(copy->input.report_type), 0);
    EXPECT_EQ(CT_PrePost, 0);
    EXPECT_EQ(PCT_PrePost, 1);

    // Headings off: only the end marker frames the lines; no rows (outside
    // the database) gives zero lines up to 350.
    in.column_headings = 0;
    std::ostringstream bare;
    WriteQtsTable(bare, sel, copy, in, nullptr, "\n", true, [](Document_Output_Tables* c) { c->num_rows = 0; });
    const std::vector<std::string> b = Lines(bare.str());
    ASSERT_EQ(b.size(), 37u);
    EXPECT_EQ(b[0], "   0     0.0      0.0");
    EXPECT_EQ(b[35], " 350     0.0      0.0");
    EXPECT_EQ(b[36], "<End Record Marker>");
}

// A natural stand regenerated 2 years after the disturbance: the shown
// (total) age is the stand age less 2, so the rows are taken at stand ages
// 2, 12, 22, ... and the table steps 0, 10, 20 ... in its own age.
TEST(TimberSupply, AgesStepByTenInTheAgeShown) {
    Record r;
    InRcd& in = r.in();
    in.regen_type = 'N';
    in.delay = 2.0f;
    in.qts_util_flags[0] = 'Y';
    Record copyRecord;
    Document_Output_Tables* copy = copyRecord.rec.get();
    short list[3] = {0, static_cast<short>(QtsVolumeRow(in)), 10};
    short count = 3;
    ColumnSelection sel(list, &count, qts_columns, qts_column_groups, qts_column_sets);
    // The engine's rows: stand ages from range_from by 10, none below the
    // delay; volume 10 per year of stand age.
    std::vector<float> starts;
    auto run = [&](Document_Output_Tables* c) {
        starts.push_back(records::ValueOf(c->input.range_from));
        c->num_rows = 0;
        for (float a = c->input.range_from; a <= c->input.range_to && c->num_rows < 30; a += 10.0f) {
            if (a < 2.0f) continue;
            const int i = c->num_rows++;
            c->row_age[i] = a;
            c->rows[i][2] = 10.0f * a;
            c->rows[i][6] = 0.1f * a;
        }
    };
    std::ostringstream out;
    WriteQtsTable(out, sel, copy, in, nullptr, "\n", false, run);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1], 2.0f);
    const std::vector<std::string> l = Lines(out.str());
    ASSERT_GT(l.size(), 6u);
    EXPECT_EQ(l[3], "   0    20.0      0.2");  // stand age 2
    EXPECT_EQ(l[4], "  10   120.0      1.2");  // stand age 12
    EXPECT_EQ(l[5], "  20   220.0      2.2");
    EXPECT_EQ(records::ValueOf(copy->input.range_from), 0.0f);  // the copy's own range is back
}

TEST(TimberSupply, TheVolumeColumnFollowsTheChosenLevel) {
    Record r;
    InRcd& in = r.in();
    EXPECT_EQ(QtsVolumeRow(in), 1);  // nothing chosen: the whole stem
    in.qts_util_flags[3] = 'Y';
    EXPECT_EQ(QtsVolumeRow(in), 4);
    in.qts_util_other_on = 1;
    in.util = 17.5f;
    EXPECT_EQ(QtsVolumeRow(in), 9);
    EXPECT_STREQ(qts_columns[9].name, "Volume 17.5+");
}

}  // namespace
