// The column chooser's decisions: sets, available columns, list edits, and
// writing back through the selection only on OK.
#include <gtest/gtest.h>

#include <cstring>

#include "custom.h"

namespace {

class Chooser : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(cols_, 0, sizeof cols_);
        const char* names[6] = {"Age", "Volume", "Trees", "DBHg", "Revenue", "<end>"};
        for (int i = 0; i < 6; ++i) {
            std::strcpy(cols_[i].name, names[i]);
            std::strcpy(cols_[i].format, "%%5.0f");
            cols_[i].width = 5;
            cols_[i].group = -1;
            cols_[i].factor = 1.0f;
        }
        std::strcpy(cols_[1].imperial_name, "Volume (imp)");
        std::memset(sets_, 0, sizeof sets_);
        std::strcpy(sets_[0].name, "All");
        int all[] = {1, 2, 3, 4, -1};
        std::memcpy(sets_[0].list, all, sizeof all);
        std::strcpy(sets_[1].name, "Stand");
        int stand[] = {2, 77, 3, 5, 2, -9, -1};  // unknown rows, the end row, a repeat
        std::memcpy(sets_[1].list, stand, sizeof stand);
        sets_[2].list[0] = -1;  // empty name: the end of the table
        std::strcpy(sets_[3].name, "Beyond the end");
    }

    column cols_[6];
    column_groups groups_[kColumnGroupCount] = {};
    column_set sets_[4];
};

TEST_F(Chooser, SetsOfferOnlyKnownUnselectedColumns) {
    short list[8] = {1}, count = 1;
    ColumnSelection sel(list, &count, cols_, groups_, sets_);
    ColumnChooserModel m(&sel, 8);
    EXPECT_EQ(m.SetNames(), (std::vector<std::string>{"All", "Stand"}));
    EXPECT_EQ(m.Available(), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(m.ChooseSet(1));
    EXPECT_EQ(m.Available(), (std::vector<int>{2, 3}));
    EXPECT_FALSE(m.ChooseSet(2));
    EXPECT_EQ(m.CurrentSet(), 1);
    EXPECT_EQ(m.NameOf(1), "Volume");
}

TEST_F(Chooser, EditsReachTheCallersListOnlyOnCommit) {
    short list[8] = {3, 1}, count = 2;
    ColumnSelection sel(list, &count, cols_, groups_, sets_);
    ColumnChooserModel m(&sel, 4);
    EXPECT_TRUE(m.Add(4));
    EXPECT_FALSE(m.Add(4));   // already chosen
    EXPECT_FALSE(m.Add(5));   // the end row
    EXPECT_FALSE(m.Add(42));  // not in the catalogue
    EXPECT_TRUE(m.MoveUp(2));
    EXPECT_FALSE(m.MoveUp(0));
    EXPECT_TRUE(m.MoveDown(0));
    EXPECT_FALSE(m.MoveDown(2));
    EXPECT_EQ(m.Selected(), (std::vector<int>{4, 3, 1}));
    EXPECT_EQ(count, 2);  // nothing written yet: a cancelled dialog changes nothing
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(m.AddAll(), 1);  // room for one more of 2
    EXPECT_FALSE(m.Add(2));    // full
    m.Commit();
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::vector<short>(list, list + 4), (std::vector<short>{4, 3, 1, 2}));
    EXPECT_TRUE(m.Remove(1));
    EXPECT_FALSE(m.Remove(7));
    m.RemoveAll();
    EXPECT_TRUE(m.Selected().empty());
    m.Commit();
    EXPECT_EQ(count, 0);
}

TEST_F(Chooser, ListFromAFileIsCleanedInTheWorkingCopy) {
    short list[6] = {2, 900, 2, -4, 5, 3}, count = 6;
    ColumnSelection sel(list, &count, cols_, groups_, sets_);
    ColumnChooserModel m(&sel, 6);
    EXPECT_EQ(m.Selected(), (std::vector<int>{2, 3}));
    short huge = 32000;
    ColumnSelection big(list, &huge, cols_, groups_, sets_);
    ColumnChooserModel b(&big, 6);  // the count is cut to the list's room
    EXPECT_EQ(b.Selected(), (std::vector<int>{2, 3}));
}

}  // namespace
