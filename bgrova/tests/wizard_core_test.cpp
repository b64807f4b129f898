// The settings wizard's Qt-free logic: page order and conditions, number
// fields and column ranges, the whole-record overlap check from a table of
// layouts, the input file preview and its ruler, and the comparison that
// decides whether Finish changed anything.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "wizard_core.h"

namespace fs = std::filesystem;

namespace {

// Turns 1-based inclusive columns into the stored form: a used flag of 1 and 0-based start and
// end. For example, R(1, 8) gives {1, 0, 7}, which the overlap messages print back as "1 - 8".
ColumnRange R(int start1, int end1) {
    return ColumnRange{1, static_cast<std::int16_t>(start1 - 1), static_cast<std::int16_t>(end1 - 1)};
}

// Starts from the default record and switches every input field off as (0, -1, -1), so a test's
// layout holds only the fields it sets itself.
BatchRcd Blank() {
    BatchRcd s = MakeDefaultBatchRcd();
    for (int f = 0; f < INPUT_FIELD_COUNT; ++f) SetInputFieldRange(s, f, ColumnRange{0, -1, -1});
    return s;
}

TEST(WizardPages, OrderAndConditions) {
    BatchRcd s = Blank();
    s.output_format = OUTPUT_FORMAT_STANDARD;
    // Only the pages always shown.
    std::vector<int> ids;
    // Walks the pages that are shown, from index 0 until the last index is reached. The loop stops
    // before recording the last page, so its id is pushed separately afterwards.
    for (int i = 0; i != WIZARD_PAGE_COUNT - 1; i = NextShownPage(i, s)) ids.push_back(WizardPageId(i));
    ids.push_back(WizardPageId(WIZARD_PAGE_COUNT - 1));
    EXPECT_EQ(ids, (std::vector<int>{5001, 5002, 5003, 5007, 5004, 5008, 5009}));
    // An index past the pages comes back unchanged, and the page before the first one is -1, which
    // marks that there is none.
    EXPECT_EQ(NextShownPage(12, s), 12);
    EXPECT_EQ(PreviousShownPage(0, s), -1);
    // Stepping back from 5008 lands on 5004, so the step-back passes over pages that are not
    // shown.
    EXPECT_EQ(WizardPageId(PreviousShownPage(WizardPageIndex(5008), s)), 5004);

    // Custom format, thinning, fertiliser and retention switched on.
    s.output_format = OUTPUT_FORMAT_CUSTOM;
    s.CT_DENSITY.used = 1;
    s.FERT_STARTAGE[0].used = 1;
    s.VRAF_EDGE1.used = 1;
    ids.clear();
    for (int i = 0; i != WIZARD_PAGE_COUNT - 1; i = NextShownPage(i, s)) ids.push_back(WizardPageId(i));
    // With custom output and all three groups switched on, five more pages appear in the sequence
    // ahead of the last. These are 8000, 7000, 5010, 12140 and 10190 by the ids below; 5006 also
    // appears.
    EXPECT_EQ(ids, (std::vector<int>{5001, 5002, 5003, 8000, 7000, 5010, 5007, 5004, 12140, 10190, 5006, 5008}));
    EXPECT_EQ(WizardPageIndex(12140), 8);
    // An id the wizard does not know maps to index 0.
    EXPECT_EQ(WizardPageIndex(4711), 0);
    for (int id : {5002, 5003, 8000, 7000, 5010}) EXPECT_TRUE(IsColumnPage(id)) << id;
    for (int id : {5001, 5007, 5004, 12140, 5008}) EXPECT_FALSE(IsColumnPage(id)) << id;
}

// The preview of a newly chosen input opens at the begin line the input
// page's box holds (lines passed over: the line less one), else at the
// stored one.
TEST(WizardPreviewStart, AChosenInputOpensAtTheBeginLine) {
    // Each case gives the box text, the stored skip and the expected skip. For example, "3" gives
    // 2 lines skipped whatever is stored, and "1" gives 0 even over a stored 5. An empty box,
    // "12a", "0" and "-3" all fall back to the stored value.
    const struct {
        const char* box;
        int stored;
        int skip;
    } cases[] = {{"3", 0, 2}, {" 7 ", 2, 6}, {"1", 5, 0}, {"", 2, 2}, {"12a", 4, 4}, {"0", 2, 2}, {"-3", 1, 1}};
    for (const auto& c : cases) EXPECT_EQ(PreviewSkipFor(c.box, c.stored), c.skip) << '"' << c.box << '"';
}

TEST(WizardFields, ReadWriteAndCheck) {
    // Each read starts its value at 99, so a reader that left the value untouched would be caught.
    // Empty and refused texts must write 0.
    struct Read {
        const char* text;
        int result, value;
    } reads[] = {{"", FIELD_EMPTY, 0},
                 {"12", FIELD_NUMBER, 12},
                 {" 12", FIELD_NUMBER, 12},
                 {"12a", FIELD_OTHER, 0},
                 {"x", FIELD_OTHER, 0},
                 {"-3", FIELD_NUMBER, -3},
                 // Whole or refused: never a leading part, never wrapped.
                 {" 12 ", FIELD_NUMBER, 12},
                 {"12.5", FIELD_OTHER, 0},
                 {"12,5", FIELD_OTHER, 0},
                 {"1,500", FIELD_OTHER, 0},
                 // A whole number beyond 32 bits is a number at the end on
                 // its side, which every column range refuses with its range.
                 {"4294967308", FIELD_NUMBER, INT_MAX},
                 {"-99999999999", FIELD_NUMBER, INT_MIN},
                 {"1e12", FIELD_NUMBER, INT_MAX},
                 {"1e12.5", FIELD_OTHER, 0},
                 {"   ", FIELD_EMPTY, 0}};
    // Numbers beyond 32 bits saturate to INT_MAX or INT_MIN rather than wrapping. The column check
    // then refuses them as above 511 or below 1.
    for (const Read& r : reads) {
        int v = 99;
        EXPECT_EQ(ReadIntField(r.text, v), r.result) << r.text;
        EXPECT_EQ(v, r.value) << r.text;
    }
    // Zero and negative columns are written as an empty box, so an unset range reopens blank
    // rather than as "0" or "-1".
    EXPECT_EQ(WriteIntField(0), "");
    EXPECT_EQ(WriteIntField(-1), "");
    EXPECT_EQ(WriteIntField(17), "17");

    // The checks run in a fixed order: start too low, start too high, end too low, end too high,
    // then end before start. For example, {5, 0} passes its start and fails on its end. 511 is the
    // largest column accepted.
    struct Range {
        int start, end;
        const char* message;
    } ranges[] = {
        {0, 0, "Start column value for FIZ cannot be less than 1"},
        {512, 512, "Start column value for FIZ cannot be greater than 511"},
        {5, 0, "End column value for FIZ cannot be less than 1"},
        {5, 512, "End column value for FIZ cannot be greater than 511"},
        {6, 5, "Invalid column range for FIZ: its end column (5) comes before its start column (6)"},
        {511, 511, ""},
        {1, 1, ""},
    };
    for (const Range& r : ranges)
        EXPECT_EQ(CheckColumnRange(r.start, r.end, "FIZ"), r.message) << r.start << "-" << r.end;
    // The start field is reported before the end field. An empty start is not a non-number here;
    // it is left for the range check to refuse.
    EXPECT_EQ(CheckColumnNumbers(FIELD_OTHER, FIELD_OTHER, "Area"),
              "Non-number in start column field of Area: a column is a whole number from 1 to 511");
    EXPECT_EQ(CheckColumnNumbers(FIELD_NUMBER, FIELD_OTHER, "Area"),
              "Non-number in end column field of Area: a column is a whole number from 1 to 511");
    EXPECT_EQ(CheckColumnNumbers(FIELD_EMPTY, FIELD_NUMBER, "Area"), "");
}

TEST(WizardFields, NamesAndRanges) {
    EXPECT_EQ(InputFieldName(0), "Species Code 1");
    EXPECT_EQ(InputFieldName(9), "Percent Composition 5");
    EXPECT_EQ(InputFieldName(24), "Genetic Worth 5");
    EXPECT_EQ(InputFieldName(25), "Breast Height Age");
    EXPECT_EQ(InputFieldName(32), "Stock Height 5");
    EXPECT_EQ(InputFieldName(33), "Table Number");
    EXPECT_EQ(InputFieldName(46), "Util. (DBH) Limit");  // as its page shows it
    EXPECT_EQ(InputFieldName(49), "Commercial Thinning Density");
    EXPECT_EQ(InputFieldName(54), "Fertilization Application 5 Stand Age");
    EXPECT_EQ(InputFieldName(57), "edge var. 3");
    EXPECT_EQ(InputFieldName(58), "CC% var.");
    EXPECT_EQ(InputFieldName(59), "Retained height");
    // Every field reaches its own range and no other.
    for (int f = 0; f < INPUT_FIELD_COUNT; ++f) {
        BatchRcd s = Blank();
        SetInputFieldRange(s, f, R(100 + f, 101 + f));
        for (int g = 0; g < INPUT_FIELD_COUNT; ++g) {
            const ColumnRange r = InputFieldRange(s, g);
            EXPECT_EQ(r.used != 0, g == f) << f << " " << g;
        }
    }
}

TEST(WizardOverlaps, FromATableOfLayouts) {
    struct Layout {
        const char* what;
        std::vector<std::pair<int, ColumnRange>> fields;
        bool ct, fert, vr;
        std::string message;  // "" passes
    } layouts[] = {
        {"apart", {{33, R(1, 8)}, {0, R(10, 12)}, {5, R(14, 16)}}, false, false, false, ""},
        {"species code over table number",
         {{33, R(1, 8)}, {0, R(8, 10)}},
         false,
         false,
         false,
         "The column ranges for 'Table Number' (1 - 8) and 'Species Code 1' (8 - 10) overlap"},
        {"the owner's run around the column",
         {{5, R(14, 16)}, {35, R(15, 20)}},
         false,
         false,
         false,
         "The column ranges for 'Initial Density' (15 - 20) and 'Percent Composition 1' (14 - 16) overlap"},
        {"each field with its own columns, though later fields took some of the owner's",
         {{44, R(5, 71)}, {0, R(10, 12)}, {46, R(61, 64)}},
         false,
         false,
         false,
         "The column ranges for 'Area' (5 - 71) and 'Species Code 1' (10 - 12) overlap"},
        {"the Util. field by its page's name",
         {{46, R(61, 64)}, {47, R(64, 65)}},
         false,
         false,
         false,
         "The column ranges for 'Regeneration Delay' (64 - 65) and 'Util. (DBH) Limit' (61 - 64) overlap"},
        {"thinning switched off", {{35, R(50, 54)}, {48, R(52, 53)}}, false, false, false, ""},
        {"thinning switched on",
         {{35, R(50, 54)}, {48, R(52, 53)}},
         true,
         false,
         false,
         "The column ranges for 'Commercial Thinning Height' (52 - 53) and 'Initial Density' (50 - 54) overlap"},
        {"retention named by its row",
         {{44, R(66, 71)}, {56, R(70, 72)}},
         false,
         false,
         true,
         "The column ranges for 'edge var. 2' (70 - 72) and 'Area' (66 - 71) overlap"},
        {"column 511", {{33, R(1, 8)}, {43, R(505, 511)}}, false, false, false, ""},
    };
    // For each layout, the thinning switch gets CT_DENSITY at 200-203 if it has no columns, and
    // retention gets VRAF_EDGE1 at 300-302 if it is unused. Those fixed columns keep the groups'
    // own fields away from the columns under test.
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        BatchRcd s = Blank();
        for (const auto& [f, r] : l.fields) SetInputFieldRange(s, f, r);
        s.CT_DENSITY.used = l.ct ? 1 : s.CT_DENSITY.used;
        if (l.ct && s.CT_DENSITY.start < 0) s.CT_DENSITY = R(200, 203);
        s.FERT_STARTAGE[0].used = l.fert ? 1 : 0;
        if (l.vr && !s.VRAF_EDGE1.used) s.VRAF_EDGE1 = R(300, 302);
        // The map must be filled from the record before the check. CheckAllOverlaps returns true
        // and leaves the message empty when no two active ranges share a column.
        ColumnMap map;
        map.Fill(s);
        std::string message;
        EXPECT_EQ(map.CheckAllOverlaps(s, message), l.message.empty());
        EXPECT_EQ(message, l.message);
    }
    // Ranges from a file beyond the map are clamped, never written past it.
    BatchRcd s = Blank();
    // A start of -5 and an end of 900 lie outside columns 0 to 511. Owner(0) and Owner(511) still
    // name the fields whose ranges were clamped onto those edges.
    s.TABLENUM = ColumnRange{1, -5, 3};
    s.BEC = ColumnRange{1, 500, 900};
    ColumnMap map;
    map.Fill(s);
    EXPECT_EQ(map.Owner(0), 33);
    EXPECT_EQ(map.Owner(511), 43);
    std::string message;
    EXPECT_TRUE(map.CheckAllOverlaps(s, message)) << message;
}

class WizardPreview : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep each test's directory apart from other runs.
        // TearDown removes the directory with everything in it.
        dir = fs::temp_directory_path() / ("bgrova_wiz_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& bytes) {
        const std::string p = (dir / "in.dat").string();
        // Binary mode writes "\r\n" and the mark bytes exactly as given, with no newline
        // translation.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path dir;
};

TEST_F(WizardPreview, LinesTabsAndLimits) {
    // A tab becomes a single space, and every line ends in " \r\n" whatever its own ending was,
    // including a last line that had none.
    FilePreview p = LoadFilePreview(Write("ab\tc\r\nline2\nlast"));
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.text, "ab c \r\nline2 \r\nlast \r\n");
    // A last line longer than 511 characters without a line end.
    p = LoadFilePreview(Write("x\n" + std::string(600, 'y')));
    EXPECT_EQ(p.text, "x \r\n" + std::string(511, 'y') + " \r\n");
    // The limit: the line that would reach it is replaced by the notice.
    p = LoadFilePreview(Write("12345678\n12345678\n12345678\n"), 25);
    EXPECT_EQ(p.text, "12345678 \r\n12345678 \r\n \r\nFile is too large to view completely. \r\n");
    // A line of carriage returns: each gets its blank, nothing overflows.
    p = LoadFilePreview(Write(std::string(3000, '\r') + "\n"));
    std::string expected;
    for (int i = 0; i < 511; ++i) expected += " \r";
    EXPECT_EQ(p.text, expected + "\n");
    // A byte-order mark is passed over, as the run passes it; a file that
    // merely starts like one keeps its bytes.
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_EQ(LoadFilePreview(Write(mark + "FDC1 30\n")).text, "FDC1 30 \r\n");
    EXPECT_EQ(LoadFilePreview(Write(mark.substr(0, 2) + "x\n")).text, mark.substr(0, 2) + "x \r\n");
    EXPECT_EQ(LoadFilePreview(Write("ab")).text, "ab \r\n");
    // A missing file reports not found and gives empty text.
    EXPECT_FALSE(LoadFilePreview((dir / "none").string()).found);
    EXPECT_EQ(LoadFilePreview((dir / "none").string()).text, "");
}

TEST(WizardRuler, ColumnsAndLineLabels) {
    // Columns 96 to 112 are shown, one character each. A '0' marks every tenth column and a '|'
    // every fifth. The tens and hundreds rows hold digits only over the tenths: column 100 shows
    // tens 0 and hundreds 1, and column 110 shows tens 1 and hundreds 1. Line labels count from
    // the first line plus one.
    const ColumnRuler r = DrawColumnRuler(95, 112, 0);
    EXPECT_EQ(r.hundreds, "    1         1  ");
    EXPECT_EQ(r.tens, "    0         1  ");
    EXPECT_EQ(r.marks, "....0....|....0..");
    EXPECT_EQ(r.lineLabels[0], "1");
    EXPECT_EQ(r.lineLabels[3], "4");
    const ColumnRuler first = DrawColumnRuler(0, 10, 3);
    EXPECT_EQ(first.marks, "....|....0");
    EXPECT_EQ(first.tens, "         1");
    EXPECT_EQ(first.hundreds, "          ");
    EXPECT_EQ(first.lineLabels[0], "4");

    // Ten lines of which the longest is 30 characters, 20 columns in view.
    std::string text;
    // Each line is stored with its trailing blank, so the 30-character line spans 31 columns. That
    // is 11 more than the 20 in view, which matches the expected maxFirstColumn.
    for (int i = 0; i < 10; ++i) text += std::string(i == 5 ? 30 : 10, 'a') + " \r\n";
    const PreviewRanges pr = PreviewScrollRanges(text, 20);
    EXPECT_EQ(pr.maxFirstLine, 6);
    EXPECT_EQ(pr.maxFirstColumn, 11);
}

TEST(WizardFinish, CompletenessOfSwitchedOnGroups) {
    BatchRcd s = Blank();
    // The groups are keyed by CT_DENSITY, FERT_STARTAGE[0] and VRAF_EDGE1. A group counts as
    // switched on by its used flag and as incomplete when a start or end is -1.
    EXPECT_EQ(CompletenessMessage(s), "");
    s.CT_DENSITY = ColumnRange{1, -1, -1};
    EXPECT_EQ(CompletenessMessage(s), "Value(s) missing for commercial thinning");
    // Stored 0 to 2 is columns 1 to 3.
    s.CT_DENSITY = ColumnRange{1, 0, 2};  // columns 1-3 are set
    EXPECT_EQ(CompletenessMessage(s), "");
    s.FERT_STARTAGE[0] = ColumnRange{1, 4, -1};
    EXPECT_EQ(CompletenessMessage(s), "Value(s) missing for fertilization");
    s.FERT_STARTAGE[0] = ColumnRange{0, -1, -1};
    s.VRAF_EDGE1 = ColumnRange{1, -1, 5};
    EXPECT_EQ(CompletenessMessage(s), "Value(s) missing for variable retention");
}

TEST(WizardFinish, ComparisonAndDefaultColumns) {
    const BatchRcd a = MakeDefaultBatchRcd();
    BatchRcd b = a;
    EXPECT_TRUE(SameWizardSettings(a, b));
    // Fields outside the comparison do not count.
    std::strcpy(b.error_path, "other.err");
    b.table_start = 7;
    b.snag_coefs[0].coef[0] = 3;
    EXPECT_TRUE(SameWizardSettings(a, b));
    // Copies the default record, applies one change and expects the comparison to notice it.
    auto differs = [&](auto change) {
        BatchRcd c = a;
        change(c);
        return !SameWizardSettings(a, c);
    };
    EXPECT_TRUE(differs([](BatchRcd& c) { c.SKIP = 4; }));
    EXPECT_TRUE(differs([](BatchRcd& c) { c.AREA.end += 1; }));
    EXPECT_TRUE(differs([](BatchRcd& c) { c.SPECIES[7].used = 1; }));
    EXPECT_TRUE(differs([](BatchRcd& c) { c.VRAF_CC_TPYE = 1; }));
    // The species page switched to the other mode, its ranges as they were.
    EXPECT_TRUE(differs([](BatchRcd& c) { c.site_index_given = c.site_index_given == 1 ? 0 : 1; }));
    EXPECT_TRUE(differs([](BatchRcd& c) { std::strcpy(c.output_path, "new.out"); }));
    EXPECT_TRUE(differs([](BatchRcd& c) { c.sinfo_species_flags ^= 1; }));
    EXPECT_TRUE(differs([](BatchRcd& c) {
        c.mapping_count = 1;
        c.mappings[0].region = 'C';
    }));

    // Default columns are filled only for custom output with no columns. Here that gives four ids
    // in a fixed order, while standard output is left at zero columns.
    BatchRcd custom = a;
    custom.output_format = OUTPUT_FORMAT_CUSTOM;
    custom.column_count = 0;
    SetDefaultCustomColumns(custom);
    ASSERT_EQ(custom.column_count, 4);
    EXPECT_EQ(custom.column_ids[0], 0);
    EXPECT_EQ(custom.column_ids[1], 51);
    EXPECT_EQ(custom.column_ids[2], 18);
    EXPECT_EQ(custom.column_ids[3], 1);
    BatchRcd standard = a;
    standard.output_format = OUTPUT_FORMAT_STANDARD;
    standard.column_count = 0;
    SetDefaultCustomColumns(standard);
    EXPECT_EQ(standard.column_count, 0);
}

}  // namespace
