/*
 * Exercises the Qt-side helpers. GIFs written by encodeGif are loaded back through PictureBox and
 * compared pixel by pixel, and blitting copies rectangles between boxes. FlexGrid clicks map to
 * rows and columns. The formkit menu items, input box, timer and control array are checked against
 * their headers. Dialog answers come from appkit's ScriptedUi, so no test waits on a user.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "aktesting.h"
#include "flexgrid.h"
#include "formkit.h"
#include "gifwrite.h"
#include "picturebox.h"

using namespace forms;

namespace {

std::string writeGif(const QTemporaryDir& dir, const std::string& name, int w, int h, const std::vector<uint32_t>& pal,
                     const std::vector<uint8_t>& px) {
    const std::string path = dir.path().toStdString() + "/" + name;
    // The temporary stream is destroyed, and so flushed and closed, at the end of this statement,
    // so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << encodeGif(w, h, pal, px);
    return path;
}

}  // namespace

TEST(Gif, WrittenPicturesReadBackPixelForPixel) {
    QTemporaryDir dir;
    // A picture large enough to fill the LZW table several times (clear codes).
    const int w = 300, h = 200;
    std::vector<uint32_t> pal;
    for (int i = 0; i < 200; ++i) pal.push_back(rgb(i, 255 - i, (i * 7) & 255));
    std::vector<uint8_t> px(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y * w + x)] = static_cast<uint8_t>((x * 13 + y * 7 + (x * y) % 11) % 200);
    PictureBox box;
    box.setAutoSize(true);
    ASSERT_TRUE(box.loadPicture(writeGif(dir, "a.gif", w, h, pal, px)));
    EXPECT_EQ(box.pictureWidth(), w);
    // autoSize gave the widget the picture's exact size.
    EXPECT_EQ(box.size(), QSize(w, h));
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (box.point(x, y) != static_cast<long>(pal[px[static_cast<std::size_t>(y * w + x)]])) ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(box.point(-1, 0), -1);
    EXPECT_EQ(box.point(w, 0), -1);
    EXPECT_TRUE(encodeGif(2, 2, pal, {0, 1, 2}).empty());  // pixel count wrong
}

TEST(PictureBox, BlitCopiesARectangleAndAMissingFileEmptiesTheBox) {
    QTemporaryDir dir;
    std::vector<uint8_t> px(16 * 16, 0);
    px[5 * 16 + 6] = 1;
    PictureBox big;
    ASSERT_TRUE(big.loadPicture(writeGif(dir, "b.gif", 16, 16, {rgb(0, 0, 255), rgb(255, 0, 0)}, px)));
    PictureBox small;
    small.resize(4, 4);
    small.setBackColour(Qt::white);
    small.cls();
    small.blitFrom(big, 4, 4, 4, 4, 0, 0);
    // Source pixel (6, 5), the only red one, lands at (2, 1) after the 4 x 4 block at (4, 4) is
    // copied to the origin.
    EXPECT_EQ(small.point(2, 1), static_cast<long>(rgb(255, 0, 0)));
    EXPECT_EQ(small.point(0, 0), static_cast<long>(rgb(0, 0, 255)));
    EXPECT_FALSE(big.loadPicture(dir.path().toStdString() + "/missing.gif"));
    EXPECT_EQ(big.point(0, 0), -1);
}

TEST(FlexGrid, ClicksReportTheCellAndHiddenRowsAreSkipped) {
    FlexGridData data;
    data.setRows(4);
    data.setCols(4);
    data.setFixedRows(1);
    data.setFixedCols(2);
    for (int c = 0; c < 4; ++c) data.setColWidth(c, 1500);  // 100 px
    for (int r = 0; r < 4; ++r) data.setRowHeight(r, 300);  // 20 px
    data.setRowHeight(1, 0);
    FlexGrid grid(data);
    grid.resize(500, 200);
    grid.show();
    std::vector<int> downs;
    QObject::connect(&grid, &FlexGrid::mouseDown, [&](int b, int x, int) { downs = {b, x}; });
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, QPoint(250, 30));
    // The right button is reported as 2 and x in twips: pixel 250 times 15 is 3750.
    EXPECT_EQ(downs, (std::vector<int>{2, 250 * 15}));
    // Columns are 1500 twips, 100 pixels, wide, so x 250 falls in column 2, which spans 200 to
    // 299.
    EXPECT_EQ(grid.col(), 2);
    EXPECT_EQ(grid.row(), 2);  // row 1 is hidden: y 20..39 is row 2
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(450, 5));
    EXPECT_EQ(grid.col(), 3);  // right of the last column
    EXPECT_EQ(grid.row(), 0);
    // Rows 0, 2 and 3 cover pixels 0 to 59, so y 199 hits no row.
    EXPECT_EQ(grid.rowAtPixel(199), -1);
}

TEST(Formkit, MenuItemsInputBoxAndTimer) {
    appkit::testing::ScriptedUi ui;
    QWidget w;
    QMenu menu(&w);
    int hits = 0;
    QAction* a = menuItem(&menu, "mnuOpen", "&Open", "Ctrl+O", [&] { ++hits; });
    EXPECT_EQ(findAction(&w, "mnuOpen"), a);
    EXPECT_EQ(a->shortcut(), QKeySequence("Ctrl+O"));
    a->trigger();
    EXPECT_EQ(hits, 1);

    // ScriptedUi answers the first input box with 12 and cancels the second with nullopt.
    ui.inputAnswers = {std::string("12"), std::nullopt};
    EXPECT_EQ(InputBox(&w, "How many?", "Count", "3"), "12");
    EXPECT_EQ(InputBox(&w, "How many?", "Count", "3"), "");  // cancel
    EXPECT_EQ(ui.inputPrompts.size(), 2u);

    FormTimer t;
    int ticks = 0;
    t.onTimer = [&] { ++ticks; };
    t.setInterval(10);
    t.setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 300000));
    // An interval of 0 stops the timer through apply().
    t.setInterval(0);
    const int seen = ticks;
    // A timer of the same interval ticks three times: one still running
    // would have ticked meanwhile.
    QTimer beside;
    int besideTicks = 0;
    QObject::connect(&beside, &QTimer::timeout, [&] { ++besideTicks; });
    beside.start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return besideTicks >= 3; }, 300000));
    EXPECT_EQ(ticks, seen);

    ControlArray<QPushButton> buttons("cmdLaunch");
    // makeButton gets no name here; ControlArray::add replaces it with cmdLaunch_ and the index.
    buttons.add(makeButton(&w, "", "PDF", 0, 0, 900, 300));
    buttons.add(makeButton(&w, "", "Website", 900, 0, 900, 300));
    EXPECT_EQ(buttons(1)->objectName(), "cmdLaunch_1");
    // 900 and 300 twips become 60 and 20 pixels, and the second button's left edge of 900 twips
    // becomes 60.
    EXPECT_EQ(buttons(1)->geometry(), QRect(60, 0, 60, 20));
}
