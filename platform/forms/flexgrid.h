// The flexible grid window: renders a FlexGridData (flexgrid_data.h) with
// its fixed heading rows and leading columns, per-cell colours, bold text,
// pictures and hidden rows, scrolls the other columns and rows, and reports
// the mouse by cell and position in twips. It owns no contents: the caller
// keeps the data alive for the widget's lifetime and changes it through the
// data, never through the widget.
#pragma once

#include <QAbstractScrollArea>
#include <QPixmap>
#include <map>

#include "flexgrid_data.h"

namespace forms {

class FlexGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit FlexGrid(FlexGridData& data, QWidget* parent = nullptr);
    ~FlexGrid() override;

    FlexGridData& data() { return data_; }
    // Pictures that cells show by id.
    void setPicture(int id, const QPixmap& pixmap);
    // Point size of the cell font.
    void setFontSize(double points);

    // The row and column at a position in the viewport (pixels); -1 when
    // below the last row. The column follows columnAt's rule.
    int rowAtPixel(int y) const;
    int colAtPixel(int x) const;
    // Left edges of the columns on screen (pixels, after scrolling).
    std::vector<int> columnLefts() const;
    // The grid's current cell (the last one clicked).
    int row() const { return row_; }
    int col() const { return col_; }
    void setRow(int r) { row_ = r; }
    // Scrolls so that row r is the first scrolling row shown (TopRow).
    void setTopRow(int r);
    int topRow() const;

    // Re-reads the sizes and repaints (called by the data's onChanged).
    void refresh();

signals:
    // button: 1 left, 2 right, 4 middle; x and y in twips from the grid's
    // top-left corner.
    void mouseDown(int button, int xTwips, int yTwips);
    void mouseUp(int button, int xTwips, int yTwips);
    void dblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    QRect cellRect(int r, int c) const;
    bool fits(int r, int c, const QRect& inner) const;
    int colPx(int c) const;
    int rowPx(int r) const;
    int fixedWidthPx() const;
    int fixedHeightPx() const;
    void updateScrollBars();
    QColor colour(Colour c, bool fixed, bool back) const;

    FlexGridData& data_;
    std::map<int, QPixmap> pictures_;
    int row_ = 0, col_ = 0;
};

}  // namespace forms
