#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "akcolumnlists.h"
#include "aktesting.h"
#include "appkit.h"

using namespace appkit;
using namespace appkit::testing;

namespace {

class ListsDialog : public Dialog {
public:
    explicit ListsDialog(bool needFocus) : Dialog(nullptr, 501, "Columns") {
        for (int i = 0; i < 3; ++i) addList(105 + i, false, {0, i});
        addOkCancelHelp();
        cols = new ColumnLists(*this, 105, 3, 2, {needFocus, false});
        cols->onSelect = [this] { ++selects; };
        cols->onEdit = [this] { ++edits; };
    }
    ColumnLists* cols;
    int selects = 0, edits = 0;
};

QListWidget* List(Dialog& d, int id) { return d.ctl<QListWidget>(id); }
int Highlighted(Dialog& d, int id) {
    auto items = List(d, id)->selectedItems();
    return items.empty() ? -1 : List(d, id)->row(items[0]);
}

}  // namespace

TEST(ColumnLists, ShowsUsedColumnsAndOneHighlight) {
    ScriptedUi ui;
    ListsDialog d(true);
    d.cols->model().Append({"10.0", "5.0"});
    d.cols->model().Append({"20.0", "7.0"});
    d.cols->model().Select(1, 1);
    d.cols->Show();
    d.show();
    EXPECT_TRUE(d.isShown(105));
    EXPECT_TRUE(d.isShown(106));
    EXPECT_FALSE(d.isShown(107));
    EXPECT_EQ(d.count(107), 0);
    EXPECT_EQ(d.itemText(106, 0), "20.0");
    EXPECT_EQ(d.itemText(106, 1), "7.0");
    EXPECT_EQ(Highlighted(d, 105), -1);
    EXPECT_EQ(Highlighted(d, 106), 1);
}

// One mouse click on a line chooses that column and line, in whichever
// column it lands; a double click asks for the edit of the clicked column.
TEST(ColumnLists, OneMouseClickChoosesTheColumnAndLine) {
    const struct { int column, line; } cases[] = {{1, 1}, {2, 0}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "column " << c.column << " line " << c.line);
        ScriptedUi ui;
        ListsDialog d(true);
        for (const char* k : {"1", "2", "3"}) d.cols->model().Append({k, "x"});
        d.cols->model().Select(0, 0);
        d.cols->Show();
        ASSERT_TRUE(activate(&d));
        ASSERT_TRUE(clickLine(&d, 105 + c.column, c.line));
        EXPECT_EQ(d.cols->model().selected(), c.column);
        EXPECT_EQ(d.cols->model().currentRow(), c.line);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(Highlighted(d, 105 + col), col == c.column ? c.line : -1) << "column " << col;
        EXPECT_EQ(d.selects, 1);
    }
    ScriptedUi ui;
    ListsDialog d(true);
    for (const char* k : {"1", "2", "3"}) d.cols->model().Append({k, "x"});
    d.cols->model().Select(0, 0);
    d.cols->Show();
    ASSERT_TRUE(activate(&d));
    ASSERT_TRUE(doubleClickLine(&d, 107, 1));
    EXPECT_EQ(d.cols->model().selected(), 2);
    EXPECT_EQ(d.edits, 1);
}

// The chosen step stays chosen, and shown, whatever the mouse does that
// would empty a list's choice: Ctrl on the chosen line, a click on the room
// below the lines of its column or of another. A Ctrl-click on another
// line chooses that line as a click does.
TEST(ColumnLists, TheChosenLineStaysChosenAndShown) {
    const struct {
        const char* what;
        std::function<bool(Dialog&)> act;
        int column, line;  // the choice after it
    } cases[] = {
        {"Ctrl-click on the chosen line", [](Dialog& d) { return ctrlClickLine(&d, 106, 1); }, 1, 1},
        {"click below the chosen column's lines", [](Dialog& d) { return clickBelowLines(&d, 106); }, 1, 1},
        {"click below another column's lines", [](Dialog& d) { return clickBelowLines(&d, 107); }, 1, 1},
        {"Ctrl-click on another line", [](Dialog& d) { return ctrlClickLine(&d, 107, 0); }, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUi ui;
        ListsDialog d(true);
        for (const char* k : {"1", "2", "3"}) d.cols->model().Append({k, "x"});
        d.cols->model().Select(0, 0);
        d.cols->Show();
        ASSERT_TRUE(activate(&d));
        ASSERT_TRUE(clickLine(&d, 106, 1));
        ASSERT_TRUE(c.act(d));
        EXPECT_EQ(d.cols->model().selected(), c.column);
        EXPECT_EQ(d.cols->model().currentRow(), c.line);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(Highlighted(d, 105 + col), col == c.column ? c.line : -1) << "column " << col;
    }
}

TEST(ColumnLists, ClicksAndArrowKeysMoveTheSelection) {
    ScriptedUi ui;
    ListsDialog d(true);
    d.setWindowModality(Qt::ApplicationModal);
    for (const char* k : {"1", "2", "3"}) d.cols->model().Append({k, "x"});
    d.cols->model().Select(0, 0);
    d.cols->Show();
    ASSERT_TRUE(activate(&d));

    List(d, 106)->setCurrentRow(1);  // as a click on line 1 of column 1
    EXPECT_EQ(d.cols->model().selected(), 1);
    EXPECT_EQ(d.cols->model().currentRow(), 1);
    EXPECT_EQ(Highlighted(d, 105), -1) << "other columns are deselected";
    EXPECT_EQ(d.selects, 1);

    // Down in column 0 then Right: the carried row follows into column 1.
    focusCtl(&d, 105);
    List(d, 105)->setCurrentRow(0);
    QTest::keyClick(List(d, 105), Qt::Key_Down);
    processEvents();
    EXPECT_EQ(d.cols->model().carriedRow(), 1);
    QTest::keyClick(List(d, 105), Qt::Key_Right);
    processEvents();
    EXPECT_EQ(d.cols->model().selected(), 1);
    EXPECT_EQ(Highlighted(d, 106), 1);
    EXPECT_TRUE(List(d, 106)->hasFocus());
    QTest::keyClick(List(d, 106), Qt::Key_Left);
    QTest::keyClick(List(d, 105), Qt::Key_Left);
    processEvents();
    EXPECT_EQ(d.cols->model().selected(), 2) << "Left from the first column wraps";

    // Without the focus in a list the keys do nothing (this dialog's rule).
    focusCtl(&d, IdOk);
    d.command(CmRightKey);
    EXPECT_EQ(d.cols->model().selected(), 2);

    // A double click selects and asks for the edit.
    emit List(d, 105)->itemDoubleClicked(List(d, 105)->item(0));
    EXPECT_EQ(d.edits, 1);
}
