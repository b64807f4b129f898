// The two programs' column catalogues: their rows as the tables give them,
// the relabelling functions, and golden text written through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "batch_catalogue.h"   // bgrova's
#include "column_catalogue.h"  // wingrova's
#include "custom_format.h"
#include "document_tables.h"

namespace {

// Catalogue fields are fixed char arrays that may fill their whole size without a terminator;
// strnlen stops at n, so a full field yields n characters.
std::string S(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

class MainCatalogue : public ::testing::Test {
protected:
    // Tests relabel the global catalogue and install an engine link, so both are reset before and
    // after each test to keep the results independent of test order.
    void SetUp() override { ResetMainColumnCatalogue(); }
    void TearDown() override {
        ResetMainColumnCatalogue();
        // The link installed in the increment test points at a local variable; clearing it here
        // leaves no pointer to that variable behind.
        SetCustomEngineLink(CustomEngineLink{});
    }
};

// The end row is a marker with factor 1, width 0 and source 0. Every other row needs a name, a
// source ClassifySource recognises, a format that parses once its doubled percents are undone, a
// positive width, and a group that is negative or below kColumnGroupCount.
TEST_F(MainCatalogue, EveryRowResolvesAndFormats) {
    for (int r = 0; r < kMainColumnRows; ++r) {
        const column& c = main_columns[r];
        if (r == kMainEndRow) {
            EXPECT_EQ(S(c.name, 60), "<end>");
            EXPECT_EQ(c.factor, 1.0f);
            EXPECT_EQ(c.width, 0);
            EXPECT_EQ(c.source, 0);
            continue;
        }
        EXPECT_FALSE(S(c.name, 60).empty()) << r;
        EXPECT_NE(ClassifySource(c.source), CustomSourceKind::kNone) << r;
        EXPECT_TRUE(custom_detail::ParseFormat(custom_detail::UndoublePercent(S(c.format, 20))).valid) << r;
        EXPECT_GT(c.width, 0) << r;
        EXPECT_TRUE(c.group < 0 || c.group < kColumnGroupCount) << r;
    }
}

// The lambda gives the expected imperial factor of each row by range. The comparison is exact, so
// the catalogue's float literals must equal these literally.
TEST_F(MainCatalogue, FactorsByUnit) {
    auto factor = [](int r) -> float {
        if (r == 0 || r == 10 || r == 11 || (r >= 91 && r <= 95) || r == 97 || r == 105) return 1.0f;
        if (r >= 1 && r <= 9) return 4.356131f;
        if ((r >= 12 && r <= 20) || r == 108) return 0.3937f;
        if (r == 21 || r == 98 || r == 99) return 3.28f;
        if (r == 96) return 35.32f;  // a volume per tree: m3 -> ft3
        if ((r >= 22 && r <= 28) || (r >= 36 && r <= 43) || (r >= 52 && r <= 62) || r == 100 || r == 101 || r == 107 ||
            r == 109)
            return 14.293808f;
        if ((r >= 29 && r <= 33) || r == 35 || (r >= 44 && r <= 51) || (r >= 63 && r <= 66) || (r >= 69 && r <= 90) ||
            (r >= 102 && r <= 104))
            return 0.4046945f;
        // Any row not matched above falls here, so a row added outside the listed ranges fails
        // unless its factor equals this one.
        return 0.02831257f;  // 34, 67, 68
    };
    for (int r = 0; r < kMainColumnRows; ++r)
        if (r != kMainEndRow) {
            EXPECT_EQ(main_columns[r].factor, factor(r)) << r;
        }
}

// The lengths passed to S are the field sizes: 60 for names, 10 for units, 20 for formats and 30
// for heading lines.
TEST_F(MainCatalogue, RowSpotChecks) {
    struct Row {
        int r;
        const char *name, *imperial, *unit, *iunit, *format;
        int width, group, source;
    };
    // The order is row, name, imperial name, unit, imperial unit, format, width, group and source.
    // An empty imperial text means the row has no separate imperial label.
    const Row rows[] = {
        {0, "Age", "", "yrs", "", "%%5.1f", 5, -3, -1},
        {2, "Basal Area  7.5+", "Basal Area  2.9+", "m2/ha", "ft2/a", " %%4.0f", 5, 5, -38},
        {9, "Basal Area 12.5+ Crop", "Basal Area 4.9+ Crop", "m2/ha", "ft2/a", " %%4.0f", 10, 5, -59},
        {11, "Crown Length (LC)", "", "%", "", " %%5.0f  ", 8, 8, 11},
        {18, "DBHg 32.5+", "DBHg 12.8+", "cm", "in", "%%5.1f", 5, 6, -51},
        {20, "DBHg 12.5+ Crop", "DBHg 4.9+ Crop", "cm", "in", "  %%5.1f   ", 10, 6, -25},
        {27, "Log Vol. Grade Y", "", "m3/ha", "ft3/a", "%%5.0f", 5, 3, 87},
        {32, "Lumber Vol. 2 x 10", "", "Mbf/ha", "Mbf/a", " %%7.0f", 8, 2, 16},
        {34, "Lumber Recovery", "", "bd ft/m3", "bd ft/ft3", "%%8.1f", 8, -4, -11},
        {38, "MAI Merch 12.5+", "MAI Merch  4.9+", "m3/ha/yr", "ft3/a/yr", "%%6.2f", 6, 1, -4},
        {45, "Tree Count  7.5+", "Tree Count  2.9+", "#/ha", "#/a", "%%6.0f", 6, 4, -30},
        {54, "Vol. Total  7.5+", "Vol. Total  2.9+", "m3/ha", "ft3/a", "%%5.0f", 5, 0, 3},
        {60, "Vol. Merch 32.5+", "Vol. Merch 12.8+", "m3/ha", "ft3/a", "%%5.0f", 5, 0, -57},
        {64, "Tree-to-Truck Cost", "", "$/ha", "$/a", "%%7.0f   ", 10, 9, -62},
        {80, "SV Post-Regen. Cost -10%", "", "$/ha", "$/a", "  %%7.0f ", 10, 10, -78},
        {85, "W.S. All - 2.0m", "W.S. All - 6.6ft", "#/ha", "#/a", " %%10.0f", 11, 11, -90},
        {88, "W.S. > X.Xm - 1.6m", "W.S. > X.Xft - 5.2ft", "#/ha", "#/a", " %%12.0f", 13, 11, -93},
        {95, "Age, Breast Height (BH)", "", "yrs", "", "%%5.1f", 5, 16, -104},
        {99, "Height, Predominant", "", "m", "ft", " %%8.1f", 9, 14, 89},
        {105, "Var. Ret. Adjust.", "", "", "", " %%5.2f", 6, 13, -107},
        {108, "DBHg 12.5+ Crop 250", "DBHg 4.9+ Crop 250", "cm", "in", "  %%6.1f  ", 10, 6, -106},
        {109, "Vol. Merch + CT 12.5+", "", "m3/ha", "ft3/a", "%%7.0f", 7, 9, -60},
    };
    for (const Row& x : rows) {
        const column& c = main_columns[x.r];
        EXPECT_EQ(S(c.name, 60), x.name) << x.r;
        EXPECT_EQ(S(c.imperial_name, 60), x.imperial) << x.r;
        EXPECT_EQ(S(c.unit, 10), x.unit) << x.r;
        EXPECT_EQ(S(c.imperial_unit, 10), x.iunit) << x.r;
        EXPECT_EQ(S(c.format, 20), x.format) << x.r;
        EXPECT_EQ(c.width, x.width) << x.r;
        EXPECT_EQ(c.group, x.group) << x.r;
        EXPECT_EQ(c.source, x.source) << x.r;
    }
    // Heading index 1 is the second of the three heading lines. Trailing blanks are part of the
    // stored text and are compared with them.
    const column& crop = main_columns[62];
    EXPECT_EQ(S(crop.header[1], 30), "Max 250/ha");
    EXPECT_EQ(S(crop.imperial_header[1], 30), "Max 101/a");
    EXPECT_EQ(S(crop.imperial_header[2], 30), "4.9+   ");
    EXPECT_EQ(S(main_columns[11].imperial_header[2], 30), "trees/a ");
    EXPECT_EQ(S(main_columns[24].header[2], 30), "  J  ");
    EXPECT_EQ(S(main_columns[36].header[1], 30), " Total");
    EXPECT_EQ(S(main_columns[59].header[2], 30), "27.5+");
    EXPECT_EQ(S(main_columns[59].imperial_header[2], 30), "10.8+");
    EXPECT_EQ(S(main_columns[83].imperial_header[2], 30), "MITD 5.2ft");
    EXPECT_EQ(S(main_columns[66].imperial_header[2], 30), "     ($/a) ");
}

TEST_F(MainCatalogue, Groups) {
    EXPECT_EQ(S(main_column_groups[3].title, 50), "Log Vol. (m3/ha)");
    EXPECT_EQ(S(main_column_groups[3].imperial_title, 50), "Log Vol. (ft3/a)");
    EXPECT_EQ(S(main_column_groups[3].imperial_unit_line, 50), "[3.9 in top/4.9+]");
    EXPECT_EQ(S(main_column_groups[10].unit_line, 50), "Site Val ($/ha)");
    EXPECT_EQ(S(main_column_groups[10].imperial_unit_line, 50), "Site Val ($/a)");
    EXPECT_EQ(S(main_column_groups[16].title, 50), "Age");
    // Groups 13, 17 and 21 carry no title, so a selection of their rows prints no group heading
    // line of its own.
    for (int g : {13, 17, 21}) EXPECT_EQ(S(main_column_groups[g].title, 50), "") << g;
}

// A set's list ends at its first -1, or after kColumnSetListSize entries when it has none.
std::vector<int> SetRows(int set) {
    std::vector<int> rows;
    for (int k = 0; k < kColumnSetListSize; ++k) {
        int row = main_column_sets[set].list[k];  // a copy: the packed list is not aligned
        if (row == -1) break;
        rows.push_back(row);
    }
    return rows;
}
bool In(const std::vector<int>& v, int r) { return std::find(v.begin(), v.end(), r) != v.end(); }

// PrepareColumnCatalogue rebuilds sets 0 to 3 from the record. A plantation ('P') takes rows 93
// and 94 and drops 92; a natural stand ('N') does the reverse. Row 95 is in every set, and the
// listed rows are in none.
TEST_F(MainCatalogue, SetsFollowTheRegenerationType) {
    InRcd* rec = new InRcd();
    rec->num_species = 2;
    for (char regen : {'P', 'N'}) {
        rec->regen_type = regen;
        PrepareColumnCatalogue(rec);
        EXPECT_EQ(S(main_column_sets[0].name, 50), "All");
        EXPECT_EQ(S(main_column_sets[3].name, 50), "Econ. Analysis");
        EXPECT_EQ(S(main_column_sets[4].name, 50), "");
        for (int set = 0; set < 4; ++set) {
            std::vector<int> rows = SetRows(set);
            EXPECT_EQ(In(rows, 92), regen != 'P') << set;
            EXPECT_EQ(In(rows, 93), regen == 'P') << set;
            EXPECT_EQ(In(rows, 94), regen == 'P') << set;
            EXPECT_TRUE(In(rows, 95)) << set;
            for (int r : {0, 21, 55, 81, 91, 98, 100, 106, 107}) EXPECT_FALSE(In(rows, r)) << set << " " << r;
        }
    }
    // The loop ended with 'N', so these sets are a natural stand's.
    std::vector<int> product = SetRows(2), econ = SetRows(3), stand = SetRows(1), all = SetRows(0);
    EXPECT_TRUE(In(product, 22) && In(product, 35) && !In(product, 36));
    EXPECT_TRUE(In(econ, 63) && In(econ, 80) && !In(econ, 81));
    EXPECT_TRUE(In(stand, 1) && In(stand, 62) && In(stand, 96) && In(stand, 105) && !In(stand, 22));
    // 106 - 17 - 2 = 87.
    EXPECT_EQ(all.size(), 87u);  // 106 chooser rows, 17 in no set, 93 and 94 out for a natural stand
    delete rec;
}

// With the flag true, the limit enters the names and headings of rows 8, 19, 43, 51 and 61. A
// limit of 15.0 shows as 5.9 in imperial and labels row 61 Merch, while 7.5 labels it Total.
TEST_F(MainCatalogue, UserLimitLabels) {
    LabelUserColumns(15.0f, true);
    EXPECT_EQ(S(main_columns[61].name, 60), "Vol. User Merch 15.0+");
    EXPECT_EQ(S(main_columns[61].imperial_name, 60), "Vol. User Merch 5.9+");
    EXPECT_EQ(S(main_columns[61].header[1], 30), "Merch");
    EXPECT_EQ(S(main_columns[61].header[2], 30), "15.0+");
    EXPECT_EQ(S(main_columns[43].name, 60), "MAI Merch 15.0+");
    EXPECT_EQ(S(main_columns[43].header[1], 30), " Merch");
    EXPECT_EQ(S(main_columns[51].name, 60), "Tree Count User 15.0+");
    EXPECT_EQ(S(main_columns[8].name, 60), "Basal Area User 15.0+");
    EXPECT_EQ(S(main_columns[19].imperial_name, 60), "DBHg User 5.9+");
    LabelUserColumns(7.5f, true);
    EXPECT_EQ(S(main_columns[61].name, 60), "Vol. User Total 7.5+");
    EXPECT_EQ(S(main_columns[43].header[2], 30), "7.5+");  // "%3.1f+"

    // With the flag false, the rows take plain names, no imperial name, a "0.0+" heading and, for
    // row 61, the word Total.
    LabelUserColumns(15.0f, false);
    const struct {
        int r;
        const char* name;
    } plain[] = {
        {8, "Basal Area User"}, {19, "DBHg User"}, {43, "MAI User"}, {51, "Tree Count User"}, {61, "Vol. User"}};
    for (auto p : plain) {
        EXPECT_EQ(S(main_columns[p.r].name, 60), p.name);
        EXPECT_EQ(S(main_columns[p.r].imperial_name, 60), "");
        EXPECT_EQ(S(main_columns[p.r].header[2], 30), "0.0+");
    }
    EXPECT_EQ(S(main_columns[61].header[1], 30), "Total");
}

// Lookup ignores case and a trailing blank, but needs the whole code: a prefix of a listed code
// gives -1, as do an unknown code and an empty one.
TEST_F(MainCatalogue, WellSpacedHeights) {
    EXPECT_EQ(LookupWellSpacedHeight("CWI"), 5);  // shortened to "CW"
    EXPECT_EQ(LookupWellSpacedHeight("cwi"), 5);
    EXPECT_EQ(LookupWellSpacedHeight("SW "), 6);
    EXPECT_EQ(LookupWellSpacedHeight("HWC"), 2);
    EXPECT_EQ(LookupWellSpacedHeight("HW"), -1);  // whole codes only: "HW" is not "HWC"
    EXPECT_EQ(LookupWellSpacedHeight("XYZ"), -1);
    EXPECT_EQ(LookupWellSpacedHeight(""), -1);

    // The first species' code picks the well-spaced heights in the labels of rows 86 to 90. CWI
    // gives 1.5 m (4.9 ft); an unlisted code falls back to 2.0 m, which WellSpacedHeightOf also
    // returns.
    InRcd* rec = new InRcd();
    rec->num_species = 1;
    rec->regen_type = 'N';
    // Four bytes copy the code and its terminator into the species field.
    std::memcpy(rec->species[0].SCd, "CWI", 4);
    PrepareColumnCatalogue(rec);
    EXPECT_EQ(S(main_columns[86].name, 60), "W.S. > 1.5m - 1.0m");
    EXPECT_EQ(S(main_columns[86].imperial_name, 60), "W.S. > 4.9ft - 3.3ft");
    EXPECT_EQ(S(main_columns[90].header[1], 30), "Ht > 1.5m");
    EXPECT_EQ(S(main_columns[90].imperial_header[1], 30), "Ht > 4.9ft");
    std::memcpy(rec->species[0].SCd, "QQ", 3);
    PrepareColumnCatalogue(rec);
    EXPECT_EQ(S(main_columns[86].name, 60), "W.S. > 2.0m - 1.0m");
    EXPECT_EQ(S(main_columns[90].name, 60), "W.S. > 2.0m - 2.0m");
    EXPECT_FLOAT_EQ(WellSpacedHeightOf(rec), 2.0f);
    delete rec;
}

// The economics view's table over the main catalogue, header and one row.
TEST_F(MainCatalogue, EconomicAnalysisTableText) {
    // The widths of these rows add to 93: 5 + 6 + 7 + 10 + 10 + 7 + 11 + 9 + 10 + 8 + 10.
    short list[11] = {91, 21, 109, 63, 64, 65, 66, 67, 68, 69, 70}, count = 11;
    ColumnSelection s(list, &count, main_columns, main_column_groups, main_column_sets, kMainColumnRows);
    EXPECT_EQ(s.GetWidth(), 93);
    std::ostringstream os;
    s.Header(os, "\r\n", nullptr, true);
    // Age and height belong to no group, so their 11 columns stay blank. The group title is split
    // over two lines and centred in the remaining 82: 37 + 8 + 37.
    const std::string blank11(11, ' '), blank37(37, ' ');
    std::string expected = blank11 + blank37 + "Economic" + blank37 + "\r\n" + blank11 + blank37 + "Analysis" +
                           blank37 + "\r\n";
    expected += std::string("GROVA") + "   Top" + "  Merch" + "   Harvest" + " Tree-to- " + "   Haul" + "    Milling" +
                "  Average" + "Conversion" + "        " + "      Site" + "\r\n";
    expected += std::string(" Age ") + "    Ht" + "   + CT" + "   Revenue" + "Truck Cost" + "  Costs" + "      Cost " +
                "  Revenue" + "   Cost   " + "    NPV " + "     Value" + "\r\n";
    expected += std::string(" (yr)") + "   (m)" + "(m3/ha)" + "   ($/ha) " + "  ($/ha)  " + " ($/ha)" + "     ($/ha)" +
                "   ($/m3)" + "  ($/m3)  " + "  ($/ha)" + "    ($/ha)" + "\r\n";
    EXPECT_EQ(os.str(), expected);

    // The true flag is used where economic_results is read; the standard-format test passes false
    // and touches no economic data.
    auto rec = std::make_unique<Document_Output_Tables>();
    ASSERT_TRUE(allocate_output_tables(*rec, true));
    rec->num_rows = 1;
    rec->row_age[0] = 40.0f;
    rec->row_height[0] = 21.4f;
    rec->merch_rows[0][0] = 300.0f;
    rec->input.econ.discount_rate = 4.0f;  // a site value is worked at a rate above 0
    EconomicResults& e = *rec->economic_results;
    e.revenue[0] = 15000.4f;
    e.t2t_cost[0] = 4000.0f;
    e.haul_cost[0] = 1200.0f;
    e.milling_cost[0] = 3000.0f;
    e.revenue_per_m3[0] = 50.125f;  // a tie: printf rounds to even
    e.harvest_cost[0] = 27.5f;
    // With no decimals, 15000.4 prints as 15000 and -350.6 as -351.
    e.npv[0] = -350.6f;
    e.site_value[0][0] = 1234.5f;
    std::ostringstream rows;
    s.ResetPrecision(1);  // Table_Precision unbound: 1
    // Only row 0 exists, so one line is expected, ending in the given line end.
    s.ViewOutputTable(rows, rec.get(), "", "\r\n", 0);
    EXPECT_EQ(rows.str(), std::string(" 40.0") + "  21.4" + "    300" + "     15000" + "   4000   " + "   1200" +
                              "       3000" + "    50.12" + "     27.50" + "    -351" + "      1234" + "\r\n");
    release_output_tables(*rec);
}

// A plotted column carries its row's unit (ColumnSelection::GetUnit, in the
// units of the session). Every increment column of the main catalogue, the
// group the yield tables head "MAI (m3/ha/yr)" or "(ft3/a/yr)", has the
// unit the table gives it: a volume a year, not a volume.
TEST_F(MainCatalogue, EveryIncrementColumnPlotsInTheTablesUnit) {
    // Group 1 is the increment group, checked through its unit lines before its rows are gathered.
    constexpr int kMaiGroup = 1;
    ASSERT_EQ(S(main_column_groups[kMaiGroup].unit_line, 50), "(m3/ha/yr)");
    ASSERT_EQ(S(main_column_groups[kMaiGroup].imperial_unit_line, 50), "(ft3/a/yr)");
    std::vector<short> mai;
    for (int r = 0; r < kMainColumnRows; ++r)
        if (main_columns[r].group == kMaiGroup) mai.push_back(static_cast<short>(r));
    // MAI Total 0.0+ and 7.5+, MAI Merch 12.5+ to 37.5+, MAI User, MAI
    // Merch 7.5+.
    const std::vector<short> want = {36, 37, 38, 39, 40, 41, 42, 43, 100};
    // The scan must find exactly these rows in this order; a row moved into or out of the group
    // fails here first.
    ASSERT_EQ(mai, want);
    short count = static_cast<short>(mai.size());
    ColumnSelection s(mai.data(), &count, main_columns, main_column_groups, main_column_sets);
    // GetUnit reads the session's unit choice through the engine link, so each pass installs a
    // link pointing at this pass's flag.
    for (int16_t metric : {1, 0}) {
        CustomEngineLink link;
        link.metric = &metric;
        SetCustomEngineLink(link);
        for (short i = 0; i < count; ++i) EXPECT_STREQ(s.GetUnit(i), metric ? "m3/ha/yr" : "ft3/a/yr") << mai[i];
    }
}

// Views relabel rows between writes: the formatter shows the new labels.
TEST_F(MainCatalogue, RelabelledRowsShowInTheNextWrite) {
    // Group headings are off, so the three heading lines of row 61 print with "|" after each: a
    // blank line, then Total, then 0.0+.
    short list[1] = {61}, count = 1;
    ColumnSelection s(list, &count, main_columns, main_column_groups, main_column_sets);
    s.group_headings = 0;
    auto header = [&] {
        std::ostringstream os;
        s.Header(os, "|", nullptr, false);
        return os.str();
    };
    EXPECT_EQ(header(), "     |Total| 0.0+|");
    // The selection reads the catalogue at each write, so labels changed after its construction
    // appear in the next header and name.
    LabelUserColumns(17.5f, true);
    EXPECT_EQ(header(), "     |Merch|17.5+|");
    EXPECT_EQ(s.GetName(0, nullptr), "Vol. User Merch 17.5+");
}

// ---------------------------------------------------------------------------

class BatchCatalogue : public ::testing::Test {
protected:
    // Tests write into batch entries (entry 51's heading), so the batch catalogue is reset around
    // each one.
    void SetUp() override { ResetBatchColumnCatalogue(); }
    void TearDown() override { ResetBatchColumnCatalogue(); }
};

// Names stay below 60 characters, so wingrova's 60-byte read gives the same name. The level is -1
// for a negative category and 0 otherwise, and the reserved field is zero.
TEST_F(BatchCatalogue, EveryEntryResolvesInBothLayouts) {
    for (int i = 0; i < kBatchColumnCount; ++i) {
        const batch_column& c = batch_columns[i];
        std::string name = S(c.name, 120);
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_LT(name.size(), 60u) << i;  // so that wingrova's layout reads the same name
        EXPECT_EQ(name.find("<end>"), std::string::npos) << i;
        EXPECT_NE(ClassifySource(c.source), CustomSourceKind::kNone) << i;
        EXPECT_TRUE(custom_detail::ParseFormat(custom_detail::UndoublePercent(S(c.format, 20))).valid) << i;
        EXPECT_GT(c.width, 0) << i;
        EXPECT_EQ(c.reserved, 0) << i;
        EXPECT_EQ(c.level, c.category < 0 ? -1 : 0) << i;
        EXPECT_LT(c.category, kColumnGroupCount) << i;
        // The same bytes read as wingrova's record give the same width and a
        // group of the same sign.
        column as;
        std::memcpy(&as, &c, sizeof as);
        EXPECT_EQ(as.width, c.width) << i;
        EXPECT_EQ(as.group < 0, c.category < 0) << i;
    }
    EXPECT_EQ(S(batch_columns[kBatchEndEntry].name, 120), "<end>");
    EXPECT_EQ(batch_columns[kBatchEndEntry].factor, 1.0f);
}

// Entries 0 and 24 are alike, as are 25 and 48 except for their format and width; the test pins
// each copy separately.
TEST_F(BatchCatalogue, GivenEntries) {
    struct E {
        int i;
        const char *name, *unit, *iunit, *format;
        float factor;
        int width, category, source;
        const char *h1, *h2, *h3;
    };
    const E given[] = {
        {0, "Age", "yrs", "", "%%5.0f", 1.0f, 5, -10, -58, "", "  Age", " (yr)"},
        {1, "Top Height", "m", "ft", " %%5.1f", 3.28f, 6, -2, -10, "Top", "Ht", "   (m)"},
        {2, "Gross Vol 0.0+", "m3/ha", "ft3/a", "%%5.0f", 14.293808f, 5, 0, 1, "", "Gross", " 0.0+"},
        {5, "Merch Vol 12.5+", "m3/ha", "ft3/a", "%%5.0f", 14.293808f, 5, 0, -53, "", "Merch", "12.5+"},
        {18, "All Trees 0.0+ DBHg", "cm", "in", "%%5.1f", 0.3937f, 5, 2, -45, "", " DBHg", " (cm)"},
        {24, "Age", "yrs", "", "%%5.0f", 1.0f, 5, -10, -58, "", "  Age", " (yr)"},
        {25, "Table ID", "", "", "%%5s", 1.0f, 5, -10, -2000, "", "Table", "ID"},
        {48, "Table ID", "", "", "%%10.10s", 1.0f, 10, -10, -2000, "", "Table", "ID"},
        {51, "Util. (DBH) Limit", "m3/ha", "ft3/a", " %%5.0f ", 14.293808f, 7, 0, -27, " User ", " Util.", "______"},
        {136, "Lumber Recovery", "bd ft/m3", "bd ft/ft3", "%%8.1f", 0.02831257f, 8, -4, -11, "Lumber", "Recovery",
         "(bf/m3)"},
    };
    for (const E& x : given) {
        const batch_column& c = batch_columns[x.i];
        EXPECT_EQ(S(c.name, 120), x.name) << x.i;
        EXPECT_EQ(S(c.unit, 10), x.unit) << x.i;
        EXPECT_EQ(S(c.imperial_unit, 10), x.iunit) << x.i;
        EXPECT_EQ(S(c.format, 20), x.format) << x.i;
        EXPECT_EQ(c.factor, x.factor) << x.i;
        EXPECT_EQ(c.width, x.width) << x.i;
        EXPECT_EQ(c.category, x.category) << x.i;
        EXPECT_EQ(c.source, x.source) << x.i;
        EXPECT_EQ(S(c.header[0], 30), x.h1) << x.i;
        EXPECT_EQ(S(c.header[1], 30), x.h2) << x.i;
        EXPECT_EQ(S(c.header[2], 30), x.h3) << x.i;
    }
    EXPECT_EQ(S(batch_columns[1].imperial_header[2], 30), "  (ft)");
    EXPECT_EQ(S(batch_columns[5].imperial_header[2], 30), " 4.9+");
    EXPECT_EQ(S(batch_columns[136].imperial_header[2], 30), "(bf/ft3)");
}

// A spot check of name, source and category per index; a shifted entry changes all three at once.
TEST_F(BatchCatalogue, NamesAndSourcesByIndex) {
    const struct {
        int i;
        const char* name;
        int source;
        int category;
    } spots[] = {
        {4, "Total Vol 7.5+", 3, 0},
        {9, "Merch Vol 32.5+", -57, 0},
        {10, "MAI Total 0.0+", -2, 1},
        {16, "MAI Merch 32.5+", -8, 1},
        {23, "Prime 12.5+ LC", 11, 3},
        {30, "Species Code 5", -2005, 10},
        {31, "Species Composition 1", -2006, 6},
        {40, "Site Index 5", -2015, 10},
        {49, "Record Number", -2023, -10},
        {52, "Tree Count  0.0+", -29, 5},
        {58, "Tree Count 32.5+", -35, 5},
        {65, "Fert. App #5", -2031, -10},
        {67, "BEC zone", -2033, -10},
        {72, "Site curve 5", -2038, 10},
        {77, "Base top height @ 50  5", -2043, 10},
        {82, "Actual top height @ 50  5", -2048, 10},
        {87, "Planting stock ht. 5", -2053, 10},
        {92, "Genetic worth 5", -2058, 10},
        {97, "GW vol. gain 5", -2063, 10},
        {98, "Fert. Resp #1 Species 1", -2064, 6},
        {104, "Fert. Resp #2 Species 2", -2070, 7},
        {122, "Fert. Resp #5 Species 5", -2088, 10},
        {123, "Log Vol. All", -9, 12},
        {129, "Log Vol. Grade Y", 87, 12},
        {130, "Lumber: Chip Vol.", 12, -5},
        {134, "Lumber Vol. 2 x 10", 16, 11},
        {137, "Stand - All Trees 0.0+", 7, 13},
        {138, "Stand - DBH Class 0 cm", 41, 13},
        {139, "Stand - DBH Class 05 cm", 42, 13},
        {140, "Stand - DBH Class 10 cm", 43, 13},
        {156, "Stand - DBH Class 90+ cm", 59, 13},
        {157, "Stock - Merch Vol 12.5+", CustomSource::MerchVolume125, 14},
        {176, "Stock - DBH Class 90+ cm", 79, 14},
        {177, "Total Merch Vol/Tree", -239, 15},
        {178, "Vol/Tree - DBH Class 0 cm", -240, 15},
        {196, "Vol/Tree - DBH Class 90+ cm", -258, 15},
        {197, "Mortality - Mean Ht", -259, 16},
        {201, "Mortality - All Dead Trees", -263, 16},
        {202, "Periodic Mortality, DBH Class 05 cm", -264, 17},
        {203, "Periodic Mortality, DBH Class 15 cm", -265, 17},
        {208, "Periodic Mortality, DBH Class 65+ cm", -270, 17},
        {209, "Snag - All Snags", -271, 18},
        {216, "Snag - # Trees, DBH Class 65+ cm", -278, 18},
        {217, "CWD (Per. Recr.) - Total # Trees", -279, 19},
        {224, "CWD (Per. Recr.) - # Trees, DBH Class 65+ cm", -286, 19},
        {225, "CWD (Per. Recr.) - Total Volume", -287, 20},
        {232, "CWD (Per. Recr.) - Volume, DBH Class 65+ cm", -294, 20},
        {233, "CWD (Cum. Vol.) - Total Volume", -295, 21},
        {240, "CWD (Cum. Vol.) - DBH Class 65+ cm", -302, 21},
    };
    for (auto x : spots) {
        EXPECT_EQ(S(batch_columns[x.i].name, 120), x.name) << x.i;
        EXPECT_EQ(batch_columns[x.i].source, x.source) << x.i;
        EXPECT_EQ(batch_columns[x.i].category, x.category) << x.i;
    }
    // Diameter classes: empty first line, the class in the third, inches imperial.
    EXPECT_EQ(S(batch_columns[140].header[0], 30), "");
    EXPECT_EQ(S(batch_columns[140].header[2], 30), "10");
    EXPECT_EQ(S(batch_columns[140].imperial_header[2], 30), "3.9");
    EXPECT_EQ(S(batch_columns[156].imperial_header[2], 30), "35.4+");
    EXPECT_EQ(S(batch_columns[203].imperial_header[2], 30), "5.9");
}

// The sets are read as filled at start-up, with no record prepared. Set 19 holds only entries 0
// and 1.
TEST_F(BatchCatalogue, ColumnSetsBuiltAtStartUp) {
    auto rows = [](int set) {
        std::vector<int> v;
        for (int k = 0; k < kColumnSetListSize; ++k) {
            int row = batch_column_sets[set].list[k];  // a copy: the packed list is not aligned
            if (row == -1) break;
            v.push_back(row);
        }
        return v;
    };
    EXPECT_EQ(S(batch_column_sets[0].name, 50), "Standard BatchGROVA");
    EXPECT_EQ(rows(0), (std::vector<int>{0, 1, 18, 51}));
    EXPECT_EQ(rows(2), (std::vector<int>{0, 1, 123, 124, 125, 126, 127, 128, 129}));
    std::vector<int> stock = rows(5);
    EXPECT_EQ(stock.front(), 0);
    // Set 5 takes some stock entries and leaves out others next to them, so a full range would
    // fail here.
    EXPECT_TRUE(In(stock, 157) && In(stock, 161) && !In(stock, 158) && !In(stock, 160));
    std::vector<int> all = rows(1);
    for (int i : {24, 25, 50, 59, 122, 158, 178, 180}) EXPECT_FALSE(In(all, i)) << i;
    for (int i : {2, 17, 51, 52, 58, 123, 161, 181, 240}) EXPECT_TRUE(In(all, i)) << i;
    EXPECT_EQ(rows(19), (std::vector<int>{0, 1}));
}

// bgrova's formats over its own catalogue: the standard record's rows and
// the Custom format's stand information travelling as columns.
TEST_F(BatchCatalogue, StandardAndStandInformationColumns) {
    auto rec = std::make_unique<Document_Output_Tables>();
    ASSERT_TRUE(allocate_output_tables(*rec, false));
    rec->num_rows = 2;
    rec->input.regen_type = 'N';
    rec->input.num_species = 1;
    std::memcpy(rec->input.species[0].code, "FDC", 4);
    rec->input.species[0].comp = 100.0f;
    std::memcpy(rec->input.project_description, "TBL-0042", 9);
    for (int i = 0; i < 2; ++i) {
        rec->row_age[i] = 10.0f * i;
        rec->row_height[i] = 1.5f + 5.0f * i;
        rec->merch_rows[i][MERCH_USER] = 123.4f * i;
        rec->rows[i][COL_DBHG] = 8.25f + i;
    }
    // The writer puts the utilisation limit into entry 51's third heading.
    std::memcpy(batch_columns[51].header[2], "17.5+", 6);
    short ids[4] = {0, 51, 18, 1}, count = 4;
    ColumnSelection s(ids, &count, batch_columns, batch_column_groups, batch_column_sets);
    s.group_headings = 0;
    std::ostringstream os;
    // The space delimiter and these widths give the two lines expected below.
    s.ViewOutputTable(os, rec.get(), " ", "\n", 1);
    EXPECT_EQ(os.str(), "    0      0    8.2    1.5\n   10    123    9.2    6.5\n");
    std::ostringstream head;
    // Passing the record's input lets the header resolve headings that depend on the stand; group
    // headings stay off as for the rows.
    s.Header(head, "\n", &rec->input, false);
    EXPECT_EQ(head.str(), "       User         Top\n  Age  Util. DBHg    Ht\n (yr)  17.5+ (cm)   (m)\n");

    // These entries carry stand information, not table rows: the table ID printed with its
    // 10-character format, the first species' code and composition, then the age.
    short info[4] = {48, 26, 31, 24}, n = 4;
    ColumnSelection t(info, &n, batch_columns, batch_column_groups, batch_column_sets);
    t.group_headings = 0;
    std::ostringstream line;
    t.ViewOutputTable(line, rec.get(), "", "\n", 1);
    // Only the first 27 characters, the first row's line, are compared.
    EXPECT_EQ(line.str().substr(0, 27), "  TBL-0042  FDC 100.0    0\n");
    release_output_tables(*rec);
}

}  // namespace

namespace {

// Every row of both catalogues gives a value at a filled row (or, for the
// few that need the engine or a species the stand lacks, "none"), and a
// table of all of them is written without reading outside the record.
TEST(CatalogueValues, EveryRowHasAValueOrNone) {
    // This test has no fixture, so it resets both catalogues itself before reading them.
    ResetMainColumnCatalogue();
    ResetBatchColumnCatalogue();
    auto rec = std::make_unique<Document_Output_Tables>();
    ASSERT_TRUE(allocate_output_tables(*rec, true));
    rec->num_rows = 2;
    rec->input.num_species = 1;
    rec->input.num_fert = 1;
    rec->input.regen_type = 'N';
    rec->input.econ.discount_rate = 4.0f;  // site values are worked at a rate above 0
    std::memcpy(rec->input.species[0].code, "SW ", 4);
    for (int r = 0; r < 2; ++r) {
        rec->row_age[r] = 20.0f + r;
        rec->row_height[r] = 8.0f;
        // Every table column gets a different non-zero value, so a row reading the wrong column or
        // nothing is still given a number.
        for (int c = 0; c < OUTPUT_COLUMNS; ++c) rec->rows[r][c] = 1.0f + c;
        rec->merch_rows[r][0] = 50.0f;  // per-m3 figures need a volume to mean something
    }
    // Main-catalogue sources that give no value here; they need the engine or a species the stand
    // lacks.
    const std::vector<int> needEngine = {-104, -96, -107, -2032, -2034, -2039, -2044};
    {
        std::vector<short> all;
        for (int r = 0; r < kMainColumnRows; ++r)
            if (r != kMainEndRow) all.push_back(static_cast<short>(r));
        short count = static_cast<short>(all.size());
        // The catalogue registered its rows: those behind the end row are usable.
        ColumnSelection s(all.data(), &count, main_columns, main_column_groups, main_column_sets);
        // The count includes the rows behind the end row, and the last selected row is 109.
        EXPECT_EQ(s.CatalogueRows(), kMainColumnRows);
        EXPECT_EQ(s.GetColumnNumber(static_cast<short>(count - 1)), 109);
        for (int i = 0; i < count; ++i) {
            float v;
            // Row 1 is read. A source that gives no value must leave v at or below kCustomNoValue.
            bool has = s.ProcessValueFloat(rec.get(), 1, i, &v);
            bool engine = std::find(needEngine.begin(), needEngine.end(), s.GetIndex(i)) != needEngine.end();
            EXPECT_EQ(has, !engine) << "row " << s.GetColumnNumber(i);
            if (!has) {
                EXPECT_LE(v, kCustomNoValue);
            }
        }
        std::ostringstream os;
        s.Header(os, "\n", &rec->input, true);
        s.ViewOutputTable(os, rec.get(), "", "\n", 0);
        // The written text is longer than five full lines of the selection's width: the headings
        // plus two rows.
        EXPECT_GT(os.str().size(), 5u * s.GetWidth());
    }
    {
        std::vector<short> all;
        for (int i = 0; i < kBatchColumnCount; ++i) all.push_back(static_cast<short>(i));
        short count = static_cast<short>(all.size());
        ColumnSelection s(all.data(), &count, batch_columns, batch_column_groups, batch_column_sets);
        for (int i = 0; i < count; ++i) {
            int src = s.GetIndex(i);
            float v;
            bool number = s.ProcessValueFloat(rec.get(), 0, i, &v);
            bool text = ClassifySource(src) == CustomSourceKind::kText;
            // Stand information of species 2-5 and applications 2-5: none here.
            bool absent = (src <= -2002 && src >= -2005) || (src <= -2007 && src >= -2010) ||
                          (src <= -2012 && src >= -2015) || (src <= -2028 && src >= -2031) ||
                          (src <= -2035 && src >= -2038) || (src <= -2040 && src >= -2043) ||
                          (src <= -2045 && src >= -2048) || (src <= -2050 && src >= -2053) ||
                          (src <= -2055 && src >= -2058) || (src <= -2060 && src >= -2063) ||
                          (src <= -2065 && src >= -2088) || src == -2032 || src == -2034 || src == -2039 ||
                          src == -2044;
            EXPECT_EQ(number, !text && !absent) << "entry " << i << " source " << src;
        }
        std::ostringstream os;
        s.ViewOutputTable(os, rec.get(), ";", "\n", 1);
        // The species code reaches the output as text even though it gives no number.
        EXPECT_NE(os.str().find("SW"), std::string::npos);
    }
    release_output_tables(*rec);
}

}  // namespace
