/*
 * Checks FlexGridData with no widget: that resizing keeps surviving cells and ignores out-of-range
 * access, that change reports wait for the outermost RedrawOff, and that columnAt maps positions
 * to columns through colLeft edges.
 */
#include <gtest/gtest.h>

#include "flexgrid_data.h"

using namespace forms;

TEST(FlexGridData, ResizingKeepsTheCellsThatStayInside) {
    FlexGridData g;
    g.setRows(3);
    g.setCols(3);
    g.setText(1, 2, "b");
    g.editCell(2, 1)->bold = true;
    g.setCols(5);
    EXPECT_EQ(g.text(1, 2), "b");
    EXPECT_TRUE(g.cell(2, 1).bold);
    // Shrinking to 2 x 2 drops cell (1, 2) and row 2, so reads there are empty and editCell gives
    // nullptr.
    g.setCols(2);
    g.setRows(2);
    EXPECT_EQ(g.text(1, 2), "");  // outside reads empty
    g.setText(5, 5, "x");         // ignored
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.editCell(2, 0), nullptr);
}

TEST(FlexGridData, SuspensionReportsOnceAtTheOutermostResume) {
    FlexGridData g;
    int changes = 0;
    g.onChanged = [&] { ++changes; };
    g.setRows(2);
    g.setCols(2);
    EXPECT_EQ(changes, 2);
    changes = 0;
    {
        RedrawOff outer(g);
        g.setText(0, 0, "a");
        {
            RedrawOff inner(g);
            g.setText(1, 1, "b");
        }
        EXPECT_EQ(changes, 0);
    }
    EXPECT_EQ(changes, 1);
    { RedrawOff quiet(g); }
    EXPECT_EQ(changes, 1);  // nothing changed, nothing reported
}

TEST(FlexGridData, ColumnUnderThePointer) {
    // Columns 0 (width 0), 1 (2600), 2 (1200), 3 and 4 (960 each).
    FlexGridData g;
    g.setRows(1);
    g.setCols(5);
    g.setColWidth(0, 0);
    g.setColWidth(1, 2600);
    g.setColWidth(2, 1200);
    std::vector<int> lefts;
    for (int c = 0; c < 5; ++c) lefts.push_back(g.colLeft(c));
    // Columns 3 and 4 keep the default 960 twips, so the edges run 3800 then 4760.
    EXPECT_EQ(lefts, (std::vector<int>{0, 0, 2600, 3800, 4760}));
    struct Case {
        int x, col;
    } cases[] = {
        {0, 1},  // column 0 has no width: the label column
        {2599, 1}, {2600, 2}, {3799, 2},  {3800, 3},
        {4759, 3}, {4760, 4}, {99999, 4},  // right of the last column: the last
    };
    for (const auto& c : cases) EXPECT_EQ(columnAt(lefts, c.x), c.col) << c.x;
    EXPECT_EQ(columnAt({}, 5), -1);
}
