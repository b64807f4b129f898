#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "akcolumns.h"

using appkit::StepColumns;

namespace {

// Columns of two lines ("key", "value") from keys.
StepColumns Make(std::vector<std::string> keys, int capacity = 5) {
    // Column i gets value "v<i>" and extra i, so after a move both show where it came from: for
    // keys {"10","20","30","5"}, "5" holds "v3" and extra 3.
    StepColumns c(capacity, 2);
    for (size_t i = 0; i < keys.size(); ++i) c.Append({keys[i], "v" + std::to_string(i)}, {static_cast<double>(i)});
    return c;
}

// Spaces go only between keys, so no columns yields "", as the "none left" case expects.
std::string Keys(const StepColumns& c) {
    std::string s;
    for (int i = 0; i < c.count(); ++i) s += (i ? " " : "") + c.Text(i, 0);
    return s;
}

}  // namespace

TEST(StepColumns, MoveIntoPlaceSortsByKeyWithExtras) {
    struct Case {
        std::vector<std::string> keys;
        int moved;
        int target;
        const char* after;
    };
    // Keys are ordered as numbers: "3" lands before "10", which a text comparison would put after
    // it.
    const Case cases[] = {
        {{"10", "20", "30", "5"}, 3, 0, "5 10 20 30"},        // new youngest goes first
        {{"10", "20", "30", "25"}, 3, 2, "10 20 25 30"},      // into the middle
        {{"10", "20", "30", "40"}, 3, 3, "10 20 30 40"},      // already last
        {{"10", "35", "30", "40"}, 1, 2, "10 30 35 40"},      // an edit moved right
        {{"10", "20", "3", "40"}, 2, 0, "3 10 20 40"},        // an edit moved left
        {{"10", "20", "20.0", "40"}, 2, 2, "10 20 20.0 40"},  // equal keys stay after
        {{"7"}, 0, 0, "7"},                                   // one column: nothing moves
    };
    for (const Case& c : cases) {
        StepColumns cols = Make(c.keys);
        // Both are read before the move, because afterwards the index c.moved may hold another
        // column.
        const double extra = cols.Extras(c.moved)[0];
        const std::string value = cols.Text(c.moved, 1);
        EXPECT_EQ(cols.MoveIntoPlace(c.moved), c.target) << c.after;
        EXPECT_EQ(Keys(cols), c.after);
        EXPECT_EQ(cols.Text(c.target, 1), value) << "lines move together";
        EXPECT_EQ(cols.Extras(c.target)[0], extra) << "extras move with their column";
    }
}

TEST(StepColumns, AppendStopsAtCapacityAndPadsLines) {
    // Capacity 2 with 3 lines each: a short column is padded to 3 lines, the fourth line of the
    // second is dropped, and a third Append returns -1.
    StepColumns c(2, 3);
    EXPECT_EQ(c.Append({"1"}), 0);
    EXPECT_EQ(c.Column(0).size(), 3u);
    EXPECT_EQ(c.Append({"2", "a", "b", "extra"}), 1);
    EXPECT_EQ(c.Column(1).size(), 3u);
    EXPECT_TRUE(c.Full());
    EXPECT_EQ(c.Append({"3"}), -1);
    EXPECT_EQ(c.count(), 2);
}

TEST(StepColumns, FindLineSkipsTheEditedColumn) {
    StepColumns c = Make({"10.0", "20.0"});
    EXPECT_EQ(c.FindLine(0, "20.0"), 1);
    // The third argument skips column 1, the only one holding "20.0".
    EXPECT_EQ(c.FindLine(0, "20.0", 1), -1);
    EXPECT_EQ(c.FindLine(0, "20"), -1) << "texts are compared as shown";
}

TEST(StepColumns, RemoveKeepsTheSelectionInRange) {
    struct Case {
        int count, selected, removed;
        int selectedAfter;
        const char* keys;
    };
    const Case cases[] = {
        {3, 1, 1, 1, "10 30"},  // stays at its index
        {3, 2, 2, 1, "10 20"},  // fell off the end: new last column
        {3, 0, 2, 0, "10 20"},  // another column removed
        {1, 0, 0, -1, ""},      // none left
    };
    for (const Case& c : cases) {
        std::vector<std::string> keys = {"10", "20", "30"};
        // Trims the three keys to the case's count, so count 1 leaves only "10".
        keys.resize(static_cast<size_t>(c.count));
        StepColumns cols = Make(keys);
        // Row 1 is set here, and every case expects it to survive the Remove, even when no column
        // is left.
        cols.Select(c.selected, 1);
        cols.Remove(c.removed);
        EXPECT_EQ(cols.selected(), c.selectedAfter) << c.keys;
        EXPECT_EQ(cols.currentRow(), 1);
        EXPECT_EQ(Keys(cols), c.keys);
    }
}

TEST(StepColumns, LeftRightWrapAndCarryTheRow) {
    StepColumns c = Make({"10", "20", "30"});
    // Without the third argument a click leaves the carried row at its start value, 0.
    c.UserSelect(0, 1);  // a click on line 1 ...
    EXPECT_EQ(c.carriedRow(), 0) << "... does not carry without clickCarries";
    c.UpDown();  // Up/Down carry the current row
    EXPECT_EQ(c.carriedRow(), 1);
    // Left from column 0 of 3 wraps to column 2 and applies the carried row 1.
    ASSERT_TRUE(c.LeftRight(-1));
    EXPECT_EQ(c.selected(), 2) << "Left from the first wraps to the last";
    EXPECT_EQ(c.currentRow(), 1);
    ASSERT_TRUE(c.LeftRight(+1));
    EXPECT_EQ(c.selected(), 0) << "Right from the last wraps to the first";
    // With true the click carries its row 0, so the Right below takes column 2 at row 0.
    c.UserSelect(1, 0, true);
    EXPECT_EQ(c.carriedRow(), 0);
    c.LeftRight(+1);
    EXPECT_EQ(c.selected(), 2);
    EXPECT_EQ(c.currentRow(), 0);

    // An empty store refuses LeftRight; a store with columns but none selected takes column 0 on
    // Right.
    StepColumns none(5, 2);
    EXPECT_FALSE(none.LeftRight(1));
    EXPECT_EQ(none.selected(), -1);
    StepColumns unselected = Make({"1", "2"});
    unselected.LeftRight(+1);
    EXPECT_EQ(unselected.selected(), 0);
}
