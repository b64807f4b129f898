// The stand, stock and volume-per-tree table against hand-made text.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ssvpt_model.h"
#include "comma_locale.h"

// Every test of this program runs as wingrova's process does once Qt has put
// it in a user's locale that writes decimal commas.
const auto* const kCommaLocale = ::testing::AddGlobalTestEnvironment(new appkit::testing::CommaLocaleEnvironment);

namespace {

std::string B(int n) { return std::string(n, ' '); }

class SsvptTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec.reset(new Document_Output_Tables());
        ASSERT_TRUE(allocate_output_tables(*rec, false));
        rec->input.report_type = 1;
        rec->input.column_headings = 0;
        rec->num_rows = 1;
        rec->ct_row = 1;
        // Row 0: age 20, 12.34 m; 100 trees in the 0 cm class, 200 trees and
        // 30.4 m3 in the 15 cm class, 0.3 trees without volume at 20 cm,
        // 0.1 trees with 2.6 m3 at 25 cm.
        Fill(0, 20.0f, 12.34f);
    }
    void TearDown() override { release_output_tables(*rec); }
    void Fill(int r, float age, float ht) {
        rec->row_age[r] = age;
        rec->row_height[r] = ht;
        rec->rows[r][41] = 100.0f;
        rec->rows[r][44] = 200.0f;
        rec->rows[r][64] = 30.4f;
        rec->rows[r][45] = 0.3f;
        rec->rows[r][46] = 0.1f;
        rec->rows[r][66] = 2.6f;
    }
    std::string Write(int options, bool withTitle = false) {
        std::ostringstream o;
        WriteSsvptTable(o, *rec, options, flags, nullptr, "\n", withTitle);
        return o.str();
    }
    std::unique_ptr<Document_Output_Tables> rec;
    SsvptFlags flags;
};

const std::string kKey = " 20.0  12.3";  // "%5.1f " age, "%5.1f" height

TEST_F(SsvptTest, StandTableRow) {
    const std::string want = kKey + "     300" + "    100" + B(14) + "    200" + B(7) + "      0" + B(13 * 7) + "\n";
    EXPECT_EQ(Write(kSsvptStand), want);
}

TEST_F(SsvptTest, ThreeTablesInterleaveAndIndent) {
    // V = 30.4 + 2.6 = 33 m3; N(12.5+) = 200.4; T = 0.16467.
    const std::string stand = kKey + "     300" + B(16) + "    100" + B(14) + "    200" + B(7) + "      0" + B(91);
    const std::string stock = B(11) + B(8) + "      33" + B(8) + "      0" + B(14) + "     30" + B(7) + "      3" +
                              B(91);
    // The 15 cm class: 30.4 m3 / 200 trees = 0.152 (not the rounded 30 / 200).
    const std::string vpt = B(11) + B(16) + "   0.165" + "  0.000" + B(14) + "  0.152" + B(7) + B(7) + B(91);
    EXPECT_EQ(Write(kSsvptStand | kSsvptStock | kSsvptVpt), stand + "\n" + stock + "\n" + vpt + "\n\n");
    // Stock and vpt alone: the stock line comes first, unindented.
    const std::string two = Write(kSsvptStock | kSsvptVpt);
    EXPECT_EQ(two.substr(0, two.find('\n')),
              kKey + "      33" + B(8) + "      0" + B(14) + "     30" + B(7) + "      3" + B(91));
}

TEST_F(SsvptTest, ImperialAndPrecision) {
    flags.metric = false;
    flags.precision = 2;
    rec->input.report_type = 2;  // by height: P = 1, Q = 2
    // 300.4 / 2.471 = 121.57; 12.34 x 3.28 = 40.4752; 200 / 2.471 = 80.94
    const std::string out = Write(kSsvptStand);
    EXPECT_EQ(out.substr(0, 12 + 8 + 7), " 20.0  40.48     122     40");
    EXPECT_EQ(out.substr(27 + 14, 7), "     81");
}

TEST_F(SsvptTest, HeadingOneTableImperialLabels) {
    rec->input.column_headings = 1;
    rec->num_rows = 0;
    flags.metric = false;
    const std::string R = std::string(8 + 126, '-') + "\n";
    std::string want = R + B(76) + "STOCK TABLE\n\n";
    want += B(1) + "       Top|                               " +
            "                 Merch Vol 2.9+ (ft3/a) by DBH Class (in)\n";
    want += " Age    Ht |" + R;
    want += " (yr)  (ft)|  4.9+ |";
    // The class lower bounds 0, 5, ... 85 cm x 0.3937, one decimal, four wide.
    for (const char* d : {" 0.0", " 2.0", " 3.9", " 5.9", " 7.9", " 9.8", "11.8", "13.8", "15.7", "17.7", "19.7",
                          "21.7", "23.6", "25.6", "27.6", "29.5", "31.5", "33.5"})
        want += std::string("  ") + d + "|";
    want += " 35.4+|\n------------" + R + "------------" + R;
    EXPECT_EQ(Write(kSsvptStock, true), want);
}

// A class's volume per tree is worked from its unrounded volume; only the
// stock line rounds it.
TEST_F(SsvptTest, VolumePerTreeFromTheUnroundedClassVolume) {
    struct Case {
        float trees, volume;
        const char* stock;  // "%6.0f" of the rounded volume
        const char* vpt;    // "%6.3f" of volume / trees
    } cases[] = {
        {7.2f, 0.525f, "      1", "  0.073"},   // 0.525 / 7.2 = 0.0729 (rounded first: 1 / 7.2 = 0.139)
        {1.46f, 0.494f, "      0", "  0.338"},  // 0.494 / 1.46 = 0.3384 (rounded first: 0.000)
        {200.0f, 30.4f, "     30", "  0.152"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vpt);
        rec->rows[0][44] = c.trees;
        rec->rows[0][64] = c.volume;
        const std::string stock = Write(kSsvptStock);
        const std::string vpt = Write(kSsvptVpt);
        // The 15 cm class is the fourth after the row's column: key, 8, then 7 a class.
        EXPECT_EQ(stock.substr(kKey.size() + 8 + 3 * 7, 7), c.stock);
        EXPECT_EQ(vpt.substr(kKey.size() + 8 + 3 * 7, 7), c.vpt);
    }
}

// The headings say which volume the classes hold: the merchantable volume
// at the 7.5 cm limit, beside the row's 12.5 cm column.
TEST_F(SsvptTest, HeadingsNameTheClassesVolume) {
    rec->input.column_headings = 1;
    rec->num_rows = 0;
    const std::string all = Write(kSsvptStand | kSsvptStock | kSsvptVpt, true);
    EXPECT_NE(all.find("Trees (#/ha), Merch Vol 7.5+ (m3/ha) & Merch Vol 7.5+ Per Tree (m3/Tree) by DBH Class (cm)"),
              std::string::npos);
    EXPECT_NE(all.find("  0.0+ | 12.5+ | 12.5+ |"), std::string::npos);
    EXPECT_NE(Write(kSsvptVpt, true).find("Merch Vol 7.5+ Per Tree (m3/Tree) by DBH Class (cm)"), std::string::npos);
}

TEST_F(SsvptTest, CommercialThinningRowAndOverflow) {
    rec->input.CTHt = 10.0f;
    rec->input.ThinStand = 1;
    rec->num_rows = 2;
    rec->ct_row = 2;
    Fill(1, 3.0f, 3.5f);    // below 4 m with ThinStand: not written
    Fill(2, 25.0f, 10.0f);  // the removal
    const std::string R = std::string(8 + 126, '-') + "\n";
    std::string out = Write(kSsvptStand);
    ASSERT_NE(out.find(kKey), std::string::npos);
    EXPECT_EQ(out.find("  3.0  "), std::string::npos);
    const size_t ct = out.find("------------" + R + " Commercial Thinning Harvest\n 25.0  10.0");
    EXPECT_NE(ct, std::string::npos);
    // Without Display_CT the last row is an ordinary one (here skipped).
    flags.display_ct = false;
    EXPECT_EQ(Write(kSsvptStand).find("Commercial"), std::string::npos);
    flags.display_ct = true;
    rec->ct_height_overflow = 1;
    out = Write(kSsvptStand);
    EXPECT_NE(out.find(" Commercial Thinning Harvest\n           Commercial thinning height of "), std::string::npos);
    EXPECT_EQ(out.find(" 25.0  10.0"), std::string::npos);
}

TEST_F(SsvptTest, OutsideDatabaseAndNoRows) {
    rec->input.column_headings = 1;
    rec->num_rows = 0;
    rec->range_outside_db = 1;
    rec->rows_below_db = 1;
    const std::string line = "           User request is outside database limitations\n";
    const std::string out = Write(kSsvptStand);
    size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(out.find(line, first + 1), std::string::npos);
    EXPECT_EQ(out.find("  20.0"), std::string::npos);  // no stale row
    // Negative age: blanks in the age cell.
    rec->input.column_headings = 0;
    rec->num_rows = 1;
    rec->range_outside_db = rec->rows_below_db = 0;
    rec->row_age[0] = -1.0f;
    EXPECT_EQ(Write(kSsvptStand).substr(0, 11), B(6) + " 12.3");
}

// The rows of a thinning (one age and height, the stand before and after
// it) may show a class holding more after it than before: the database's
// table after a thinning is a thinned stand's, with larger trees. The table
// then says so above its heading, as the yield tables do, and names the
// thinning; a figure that rises by less than the table prints, or in a
// table not shown, says nothing.
TEST_F(SsvptTest, ANoteWhereAClassRisesAtAThinning) {
    const std::string ct =
        "Note: some classes rise at the commercial thinning: the thinned stand's table holds larger trees. See Help.";
    const std::string pct =
        "Note: some classes rise at the pre-commercial thinning: the thinned stand's table holds larger trees. See "
        "Help.";
    struct Case {
        const char* what;
        int options;
        float ctHt;   // 0: the pair is a pre-commercial thinning's
        int column;   // of the row after the thinning, changed to `value`
        float value;  // (before: 0.1 trees and 2.6 m3 at 25 cm, 200 trees
        bool metric;  // and 30.4 m3 at 15 cm)
        std::string note;
    } cases[] = {
        {"the 15 cm class loses trees", kSsvptStand | kSsvptStock, 16, 44, 150, true, ""},
        {"the 25 cm class gains 13 trees", kSsvptStand, 16, 46, 13.1f, true, ct},
        {"...the same in trees per acre", kSsvptStand, 16, 46, 13.1f, false, ct},
        {"...a pre-commercial thinning", kSsvptStand, 0, 46, 13.1f, true, pct},
        {"...not shown in the stock table", kSsvptStock, 16, 46, 13.1f, true, ""},
        {"...and its volume per tree, blank before (0.1 trees)", kSsvptVpt, 16, 46, 13.1f, true, ct},
        {"the 15 cm class gains 3 m3", kSsvptStock, 16, 64, 33.4f, true, ct},
        {"...and its volume per tree", kSsvptVpt, 16, 64, 33.4f, true, ct},
        {"...not shown in the stand table", kSsvptStand, 16, 64, 33.4f, true, ""},
        {"a rise the table does not print (200 to 200.4 trees)", kSsvptStand, 16, 44, 200.4f, true, ""},
        {"...nor in trees per acre (200 to 201 trees/ha: 81/a either way)", kSsvptStand, 16, 44, 201, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec->input.column_headings = 1;
        rec->input.CTHt = c.ctHt;
        rec->num_rows = 3;
        rec->ct_row = 3;
        Fill(1, 25.0f, 16.0f);  // the stand before the thinning
        Fill(2, 25.0f, 16.0f);  // and after it
        rec->rows[2][c.column] = c.value;
        flags.metric = c.metric;
        const std::string out = Write(c.options, true);
        if (c.note.empty()) {
            EXPECT_EQ(out.find("Note:"), std::string::npos) << out;
        } else {
            EXPECT_EQ(out.substr(0, c.note.size() + 2), c.note + "\n\n") << out;
            EXPECT_EQ(out.find("Note:", 1), std::string::npos);
        }
        EXPECT_EQ(SsvptThinningNote(*rec, c.options, flags), c.note);
    }
    // A thinning whose rows the table leaves out (below 4 m in a stand to
    // be thinned) is not noted.
    flags.metric = true;
    rec->input.CTHt = 0;
    rec->input.ThinStand = 1;
    Fill(1, 12.0f, 3.5f);
    Fill(2, 12.0f, 3.5f);
    rec->rows[2][46] = 13.1f;
    EXPECT_EQ(SsvptThinningNote(*rec, kSsvptStand, flags), "");
    Fill(1, 12.0f, 4.5f);
    Fill(2, 12.0f, 4.5f);
    rec->rows[2][46] = 13.1f;
    EXPECT_EQ(SsvptThinningNote(*rec, kSsvptStand, flags), pct);
    // Without headings the table is its rows alone.
    rec->input.column_headings = 0;
    EXPECT_EQ(Write(kSsvptStand).find("Note:"), std::string::npos);
}

TEST(SsvptOptions, AtLeastOneTable) {
    EXPECT_FALSE(SsvptOptionsValid(0));
    EXPECT_FALSE(SsvptOptionsValid(8));
    for (int o = 1; o <= 7; ++o) EXPECT_TRUE(SsvptOptionsValid(o));
}

// --- the plot -------------------------------------------------------------------

TEST_F(SsvptTest, PlotChoicesAndPicks) {
    const std::vector<std::string> all = {"Total Tree Count",     "Merchantable Volume", "Merch Vol Per Tree",
                                          "# Stems at Age  20.0", "m3/ha at Age  20.0",  "m3/Tree at Age  20.0"};
    EXPECT_EQ(SsvptPlotChoices(*rec, 7, true), all);
    rec->input.report_type = 2;  // by height: 12.34 m = 40.5 ft
    EXPECT_EQ(SsvptPlotChoices(*rec, kSsvptStock, false),
              (std::vector<std::string>{"Merchantable Volume", "ft3/a at Height  40.5"}));
    rec->num_rows = 0;
    EXPECT_TRUE(SsvptPlotChoices(*rec, 7, true).empty());

    // Stock and vpt shown over three rows: totals, then the stock rows, then the vpt rows.
    struct Case {
        int choice, table, row;
    } cases[] = {{0, kSsvptStock, -1}, {1, kSsvptVpt, -1}, {2, kSsvptStock, 0}, {4, kSsvptStock, 2},
                 {3, kSsvptStock, 1},  {5, kSsvptVpt, 0},  {6, kSsvptVpt, 1},   {7, kSsvptVpt, 2},
                 {8, 0, -1},           {-1, 0, -1}};
    for (const Case& c : cases) {
        const SsvptPlotPick p = SsvptPickChoice(c.choice, kSsvptStock | kSsvptVpt, 3);
        EXPECT_EQ(p.table, c.table) << c.choice;
        EXPECT_EQ(p.row, c.row) << c.choice;
    }
    EXPECT_EQ(SsvptPickChoice(0, 7, 0).table, 0);  // no rows: nothing to plot
}

// The totals' x range follows the rows' key: ages as they are, heights in
// feet in imperial (5 by 10 m: 16.4 by 32.8 ft).
TEST_F(SsvptTest, PlotRangeInFeetOnlyForHeightsInImperial) {
    rec->input.range_from = 5.0f;
    rec->input.range_step = 10.0f;
    struct Case {
        int16_t reportType;
        bool metric;
        float from, step;
    };
    const Case cases[] = {{1, true, 5, 10}, {1, false, 5, 10}, {2, true, 5, 10}, {2, false, 16.4f, 32.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "report type " << c.reportType << " metric " << c.metric);
        rec->input.report_type = c.reportType;
        const SsvptCurve k = SsvptPlotCurve(*rec, 7, 0, c.metric);
        ASSERT_EQ(k.x.size(), 1u);
        EXPECT_NEAR(k.xFrom, c.from, 1e-4);
        EXPECT_NEAR(k.xStep, c.step, 1e-4);
    }
}

TEST_F(SsvptTest, PlotCurves) {
    rec->rows[0][7] = 300.4f;  // all trees
    rec->rows[0][43] = 4.6f;   // 10 cm class, counted as 5 whole trees
    rec->rows[0][63] = 7.0f;   // with 7 m3 of the 7.5 cm limit
    rec->rows[0][60] = 40.0f;  // the stock table's total, the 10 cm class in it
    rec->input.range_from = 0.0f;
    rec->input.range_step = 10.0f;
    // The volume of 12.5 cm and over (the 15 and 25 cm classes: 30.4 + 2.6 =
    // 33 m3) per whole tree of 12.5 cm and over: 300 - 100 - 0 - 5 = 195,
    // 33 / 195 = 0.169231.
    SsvptCurve c = SsvptPlotCurve(*rec, 7, 2, true);
    ASSERT_EQ(c.x.size(), 1u);
    EXPECT_FLOAT_EQ(c.x[0], 20.0f);
    EXPECT_NEAR(c.y[0], 0.169231f, 1e-5);
    EXPECT_EQ(c.xLabel, "Age ");
    EXPECT_EQ(c.xUnits, "yr");
    EXPECT_EQ(c.yUnits, "m3/tree");
    EXPECT_FLOAT_EQ(c.xTo, 20.0f);
    EXPECT_FLOAT_EQ(c.xStep, 10.0f);
    EXPECT_EQ(c.style, 0);
    EXPECT_NEAR(SsvptPlotCurve(*rec, 7, 2, false).y[0], 0.169231f * 35.32f, 1e-4);
    // Stock totals of 12.5 cm and over per acre, as the table's first
    // column: 33 x 35.32 / 2.471 = 471.7 ft3/a.
    EXPECT_NEAR(SsvptPlotCurve(*rec, 7, 1, false).y[0], 471.70f, 0.01);

    // One row over the classes: stand per acre, vpt per tree.
    c = SsvptPlotCurve(*rec, 7, 3, false);
    ASSERT_EQ(c.x.size(), 19u);
    EXPECT_NEAR(c.x[18], 35.433f, 1e-3);
    EXPECT_NEAR(c.xTo, 35.433f, 1e-3);
    EXPECT_NEAR(c.xStep, 1.9685f, 1e-4);
    EXPECT_NEAR(c.y[3], 200.0f / 2.471f, 1e-3);
    EXPECT_EQ(c.xUnits, "in - 2");
    EXPECT_EQ(c.yLabel, "Tree Count");
    EXPECT_EQ(c.yUnits, "trees/a");
    EXPECT_EQ(c.style, 2);
    c = SsvptPlotCurve(*rec, 7, 5, true);
    EXPECT_EQ(c.yLabel, "M Vol / Tree");
    EXPECT_NEAR(c.y[3], 0.152f, 1e-6);  // 30.4 m3 / 200 trees
    EXPECT_FLOAT_EQ(c.y[4], 0.0f);      // 0.3 trees, no volume
    EXPECT_NEAR(c.y[5], 26.0f, 1e-4);   // 2.6 m3 / 0.1 trees
    EXPECT_FLOAT_EQ(c.y[6], 0.0f);      // no trees
    // Nothing to send without rows.
    rec->num_rows = 0;
    EXPECT_TRUE(SsvptPlotCurve(*rec, 7, 0, true).x.empty());
}

}  // namespace
