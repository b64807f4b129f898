// Filling catalogue records from entries: every field where the record
// layout keeps it, the rest zero, texts cut to their fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "column_entry.h"

namespace {

// True when every byte of the field from `from` on is zero.
template <size_t N> bool ZeroFrom(const char (&field)[N], size_t from) {
    for (size_t i = from; i < N; ++i)
        if (field[i] != 0) return false;
    return true;
}

TEST(ColumnEntry, FillsWingrovasRecordAndClearsWhatIsLeftOut) {
    column row;
    std::memset(&row, 0x5A, sizeof row);  // an earlier row's leftovers
    FillColumn(row, {.name = "Site Index",
                     .imperialName = "SI (ft)",
                     .measure = {"m", "ft", 3.28f},
                     .format = "%%6.2f",
                     .width = 6,
                     .group = -1,
                     .source = -2011,
                     .header = {"", "SI", "(m)"},
                     .imperialHeader = {"", "", "(ft)"}});
    EXPECT_STREQ(row.name, "Site Index");
    EXPECT_TRUE(ZeroFrom(row.name, 10));
    EXPECT_STREQ(row.imperial_name, "SI (ft)");
    EXPECT_STREQ(row.unit, "m");
    EXPECT_STREQ(row.imperial_unit, "ft");
    EXPECT_STREQ(row.format, "%%6.2f");
    EXPECT_EQ(row.factor, 3.28f);
    EXPECT_EQ(row.width, 6);
    EXPECT_EQ(row.group, -1);
    EXPECT_EQ(row.source, -2011);
    EXPECT_TRUE(ZeroFrom(row.header[0], 0));
    EXPECT_STREQ(row.header[1], "SI");
    EXPECT_STREQ(row.header[2], "(m)");
    EXPECT_TRUE(ZeroFrom(row.imperial_header[0], 0));
    EXPECT_TRUE(ZeroFrom(row.imperial_header[1], 0));
    EXPECT_STREQ(row.imperial_header[2], "(ft)");

    // An entry with a name alone: a factor of 1 and nothing else.
    FillColumn(row, {.name = "<end>"});
    column end;
    std::memset(&end, 0, sizeof end);
    std::strcpy(end.name, "<end>");
    end.factor = 1.0f;
    EXPECT_EQ(std::memcmp(&row, &end, sizeof row), 0);
}

TEST(ColumnEntry, BatchRecordsTakeTheGroupAsCategoryWithItsLevel) {
    struct Case {
        int group;
        int16_t level;
    } cases[] = {{-10, -1}, {-1, -1}, {0, 0}, {21, 0}};
    for (const Case& c : cases) {
        batch_column row;
        std::memset(&row, 0x5A, sizeof row);
        FillColumn(row, {.name = "Trees",
                         .imperialName = "ignored",
                         .measure = {"#/ha", "", 0.4046945f},
                         .format = "%%7.0f",
                         .width = 7,
                         .group = c.group,
                         .source = 41,
                         .header = {"", "Trees", "All"}});
        SCOPED_TRACE(c.group);
        EXPECT_STREQ(row.name, "Trees");
        EXPECT_TRUE(ZeroFrom(row.name, 5));  // the record has no imperial name
        EXPECT_STREQ(row.unit, "#/ha");
        EXPECT_TRUE(ZeroFrom(row.imperial_unit, 0));
        EXPECT_EQ(row.factor, 0.4046945f);
        EXPECT_STREQ(row.header[1], "Trees");
        EXPECT_EQ(row.width, 7);
        EXPECT_EQ(row.reserved, 0);
        EXPECT_EQ(row.category, c.group);
        EXPECT_EQ(row.level, c.level);
        EXPECT_EQ(row.source, 41);
    }
}

// A text keeps the end mark of its field: one that fits is kept whole, one
// past the field is refused with its limit, never cut.
TEST(ColumnEntry, TextsPastTheirFieldAreRefusedNeverCut) {
    column row;
    const std::string longName(80, 'N');  // the field holds 59 and the end mark
    const std::string exact(9, 'u');      // the unit field holds 10: fits whole
    FillColumn(row, {.name = longName, .measure = {.unit = exact}, .format = std::string(25, 'f')});
    EXPECT_EQ(std::string(row.name), "");
    EXPECT_EQ(std::string(row.unit), exact);
    EXPECT_EQ(std::string(row.format), "");
    EXPECT_EQ(SetColumnText(row.name, appkit::cp1252FromFile(longName)),
              "The text is 80 characters long: this box holds at most 59.");
    EXPECT_EQ(SetColumnText(row.name, appkit::cp1252FromFile(std::string(59, 'N'))), "");
    EXPECT_EQ(std::string(row.name), std::string(59, 'N'));
}

}  // namespace
