/*
 * Draws the cells of a FlexGridData with heading rows and leading columns that stay put, scrolls
 * the remaining columns by whole column and rows by pixel, and turns mouse events into cell
 * positions and twip coordinates. Sizes come from the data in twips and are converted on each use,
 * so every change to the data reaches the widget through the onChanged callback, which calls
 * refresh. Painting, hit tests, cellRect and tool tips all share columnLefts, rowPx and the scroll
 * bar values, so they agree on where each cell lies.
 */
#include "flexgrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace forms {

// onChanged is bound to refresh so that any change made through the data recomputes the scroll
// ranges and repaints; the destructor clears it so the data never calls into a destroyed widget.
FlexGrid::FlexGrid(FlexGridData& data, QWidget* parent) : QAbstractScrollArea(parent), data_(data) {
    data_.onChanged = [this] { refresh(); };
    setFocusPolicy(Qt::StrongFocus);
    // The horizontal value counts scrolled-away columns, not pixels, so one arrow step moves one
    // column; the vertical value is in pixels.
    horizontalScrollBar()->setSingleStep(1);  // one column a step
    verticalScrollBar()->setSingleStep(16);
    refresh();
}

FlexGrid::~FlexGrid() { data_.onChanged = nullptr; }

// Cells name pictures by id through cell.picture; setting an id again replaces its pixmap and
// repaints.
void FlexGrid::setPicture(int id, const QPixmap& pixmap) {
    pictures_[id] = pixmap;
    viewport()->update();
}

// Row and column sizes stay as the data gives them in twips; a new font size changes only how text
// is drawn and whether it fits.
void FlexGrid::setFontSize(double points) {
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
    viewport()->update();
}

// A row whose height converts to zero or less counts as hidden: painting and hit testing skip it.
int FlexGrid::colPx(int c) const { return pixelsFromTwips(data_.colWidth(c)); }
int FlexGrid::rowPx(int r) const { return pixelsFromTwips(data_.rowHeight(r)); }

int FlexGrid::fixedWidthPx() const {
    int w = 0;
    for (int c = 0; c < data_.fixedCols(); ++c) w += colPx(c);
    return w;
}
int FlexGrid::fixedHeightPx() const {
    int h = 0;
    for (int r = 0; r < data_.fixedRows(); ++r) h += rowPx(r);
    return h;
}

// Scroll ranges are brought up to date first, so the value is set against the current sizes. The
// value is r's top among the scrolling rows: with one fixed row and scrolling rows 1 and 2 of 20
// and 0 pixels, setTopRow(3) gives 20.
void FlexGrid::setTopRow(int r) {
    updateScrollBars();
    int y = 0;
    for (int k = data_.fixedRows(); k < r && k < data_.rows(); ++k) y += rowPx(k);
    verticalScrollBar()->setValue(y);
}

// Returns the first visible scrolling row whose top is at or below the scroll value. With 20-pixel
// rows and a value of 25, the partly hidden row at 20 is passed over and the row at 40 is
// returned; when no row qualifies, the first scrolling row is returned.
int FlexGrid::topRow() const {
    int y = 0;
    const int v = verticalScrollBar()->value();
    for (int k = data_.fixedRows(); k < data_.rows(); ++k) {
        if (y >= v && rowPx(k) > 0) return k;
        y += rowPx(k);
    }
    return data_.fixedRows();
}

void FlexGrid::refresh() {
    updateScrollBars();
    viewport()->update();
}

void FlexGrid::updateScrollBars() {
    // Horizontal: by scrollable column; vertical: by pixel.
    const int movable = data_.cols() - data_.fixedCols();
    // Column widths are subtracted from the right end until the width beside the fixed part runs
    // out. With a 300-pixel view, 100 pixels of fixed columns, one fixed column, five columns and
    // the last three 80 wide: 120, 40, then -40 stops the walk, lastFirst is 3 and the maximum
    // value is 2.
    int widthLeft = viewport()->width() - fixedWidthPx();
    int lastFirst = data_.cols() - 1;  // the first column that still fills the view from the right
    for (int c = data_.cols() - 1; c >= data_.fixedCols(); --c) {
        widthLeft -= colPx(c);
        if (widthLeft < 0) break;
        lastFirst = c;
    }
    horizontalScrollBar()->setRange(0, movable > 0 ? std::max(0, lastFirst - data_.fixedCols()) : 0);
    // Hidden rows add nothing to the total. The page is the height below the heading rows, so the
    // last pixel of the last row can reach the bottom.
    int total = 0;
    for (int r = data_.fixedRows(); r < data_.rows(); ++r) total += rowPx(r);
    const int page = std::max(0, viewport()->height() - fixedHeightPx());
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, total - page));
}

// Every column, including the scrolled-away ones, gets an entry at its own index, because cellRect
// indexes the result by column. With a 50-pixel fixed column and a scroll value of 2, columns 1
// and 2 get 49 and column 3 starts at 50.
std::vector<int> FlexGrid::columnLefts() const {
    std::vector<int> lefts;
    int x = 0;
    for (int c = 0; c < data_.fixedCols(); ++c) {
        lefts.push_back(x);
        x += colPx(c);
    }
    const int first = data_.fixedCols() + horizontalScrollBar()->value();
    // Scrolled-away columns sit left of the fixed part (never under the pointer).
    for (int c = data_.fixedCols(); c < first && c < data_.cols(); ++c) lefts.push_back(x - 1);
    for (int c = std::max(first, data_.fixedCols()); c < data_.cols(); ++c) {
        lefts.push_back(x);
        x += colPx(c);
    }
    return lefts;
}

int FlexGrid::colAtPixel(int x) const { return columnAt(columnLefts(), x); }

// Heading rows are tested unscrolled because they never move; scrolling rows are shifted up by the
// scroll value and hidden ones are skipped.
int FlexGrid::rowAtPixel(int y) const {
    int top = 0;
    for (int r = 0; r < data_.fixedRows(); ++r) {
        if (y < top + rowPx(r)) return r;
        top += rowPx(r);
    }
    top -= verticalScrollBar()->value();
    for (int r = data_.fixedRows(); r < data_.rows(); ++r) {
        const int h = rowPx(r);
        if (h > 0 && y < top + h && y >= top) return r;
        top += h;
    }
    return -1;
}

// The default colour uses the palette's button roles for fixed cells and its base and text roles
// for the rest. Unlisted system colours fall back to Base. Any other value is read as red in bits
// 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x102030 gives 16, 32 and 48.
QColor FlexGrid::colour(Colour c, bool fixed, bool back) const {
    const QPalette& pal = palette();
    if (c == kDefaultColour) {
        if (back) return fixed ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
        return fixed ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Text);
    }
    if (isSysColour(c)) {
        switch (sysColourIndex(c)) {
            case kColorInfoBk: return pal.color(QPalette::ToolTipBase);
            case kColorBtnFace: return pal.color(QPalette::Button);
            case kColorWindow:
            default: return pal.color(QPalette::Base);
        }
    }
    return QColor((c >> 16) & 255, (c >> 8) & 255, c & 255);
}

void FlexGrid::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    // This fill shows wherever no cell is drawn, such as right of the last column or below the
    // last row.
    p.fillRect(viewport()->rect(), palette().color(QPalette::Dark).lighter(150));
    const QFont normal = font();
    QFont bold = normal;
    bold.setBold(true);
    const QColor lines = palette().color(QPalette::Mid);
    const int fixedW = fixedWidthPx(), fixedH = fixedHeightPx();
    const int firstCol = data_.fixedCols() + horizontalScrollBar()->value();
    const int yScroll = verticalScrollBar()->value();

    // Only the right and bottom lines are drawn; the left and top lines come from the neighbouring
    // cells. A picture is scaled down only when it is larger than the inset, keeping its aspect
    // ratio, and is centred vertically at the left. The cell's own alignment overrides its
    // column's.
    auto drawCell = [&](int r, int c, const QRect& rect) {
        const GridCell& cell = data_.cell(r, c);
        const bool fixed = r < data_.fixedRows() || c < data_.fixedCols();
        p.fillRect(rect, colour(cell.back, fixed, true));
        p.setPen(lines);
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        const QRect inner = rect.adjusted(2, 1, -3, -1);
        if (cell.picture >= 0) {
            auto it = pictures_.find(cell.picture);
            if (it != pictures_.end()) {
                QPixmap pm = it->second;
                if (pm.height() > inner.height() || pm.width() > inner.width())
                    pm = pm.scaled(inner.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                p.drawPixmap(inner.left(), inner.top() + (inner.height() - pm.height()) / 2, pm);
            }
        }
        if (cell.text.empty()) return;
        p.setFont(cell.bold ? bold : normal);
        p.setPen(colour(cell.fore, fixed, false));
        Align a = cell.align != Align::Default ? cell.align : data_.colAlign(c);
        int flags = Qt::AlignVCenter;
        flags |= a == Align::Right ? Qt::AlignRight : a == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
        const QString text = QString::fromStdString(cell.text);
        // A text that does not fit the cell, wrapped or not, is cut with an
        // ellipsis on one line (its tool tip shows it whole).
        if (!fits(r, c, inner))
            p.drawText(inner, flags, p.fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
        else
            p.drawText(inner, flags | (data_.wordWrap() ? Qt::TextWordWrap : 0), text);
    };

    // Rows start at yStart and are drawn only where they overlap the band from clipTop to the
    // bottom. Scrolling columns are clipped to the right of the fixed columns and below clipTop,
    // so they never cover fixed cells, and the loop stops once a row reaches the bottom.
    auto paintRows = [&](int r0, int r1, int yStart, int clipTop) {
        int y = yStart;
        for (int r = r0; r < r1; ++r) {
            const int h = rowPx(r);
            if (h <= 0) continue;
            if (y + h > clipTop && y < viewport()->height()) {
                int x = 0;
                for (int c = 0; c < data_.fixedCols(); ++c) {
                    drawCell(r, c, QRect(x, y, colPx(c), h));
                    x += colPx(c);
                }
                p.save();
                p.setClipRect(QRect(fixedW, clipTop, viewport()->width() - fixedW, viewport()->height() - clipTop));
                for (int c = firstCol; c < data_.cols() && x < viewport()->width(); ++c) {
                    drawCell(r, c, QRect(x, y, colPx(c), h));
                    x += colPx(c);
                }
                p.restore();
            }
            y += h;
            if (y >= viewport()->height()) break;
        }
    };
    // Scrolling rows go first, clipped below the heading, then the heading rows paint over
    // everything at y 0. With 40 pixels of headings and a scroll of 25, the first scrolling row
    // starts at 15 but shows only from 40 down.
    p.save();
    p.setClipRect(QRect(0, fixedH, viewport()->width(), viewport()->height() - fixedH));
    paintRows(data_.fixedRows(), data_.rows(), fixedH - yScroll, fixedH);
    p.restore();
    paintRows(0, data_.fixedRows(), 0, 0);
}

// Out-of-range cells give an empty QRect, so a miss under the tool tip never indexes columnLefts.
// Scrolled-away columns get rectangles left of the fixed part.
QRect FlexGrid::cellRect(int r, int c) const {
    if (r < 0 || c < 0 || r >= data_.rows() || c >= data_.cols()) return QRect();
    int y = 0;
    for (int k = 0; k < r; ++k) y += rowPx(k);
    if (r >= data_.fixedRows()) y -= verticalScrollBar()->value();
    return QRect(columnLefts()[static_cast<std::size_t>(c)], y, colPx(c), rowPx(r));
}

// Measuring with the cell's own boldness matches drawCell, so a tool tip appears exactly for texts
// that are drawn cut off.
bool FlexGrid::fits(int r, int c, const QRect& inner) const {
    const GridCell& cell = data_.cell(r, c);
    QFont f = font();
    f.setBold(cell.bold);
    const QFontMetrics fm(f);
    const QString text = QString::fromStdString(cell.text);
    if (!data_.wordWrap()) return fm.horizontalAdvance(text) <= inner.width();
    return fm.boundingRect(inner, Qt::TextWordWrap, text).height() <= inner.height();
}

// Returning true keeps the base class from showing a tool tip of its own; the whole text is shown
// only for a cut-off text in a real cell.
bool FlexGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int r = rowAtPixel(help->pos().y()), c = colAtPixel(help->pos().x());
        const QRect inner = cellRect(r, c).adjusted(2, 1, -3, -1);
        if (r >= 0 && c >= 0 && !data_.text(r, c).empty() && !fits(r, c, inner))
            QToolTip::showText(help->globalPos(), QString::fromStdString(data_.text(r, c)), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// The viewport's new size changes both the page and how many columns fit.
void FlexGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Painting reads the scroll values directly, so nothing is moved here; a repaint is enough.
void FlexGrid::scrollContentsBy(int, int) { viewport()->update(); }

// These are the codes the mouseDown and mouseUp signals carry; any other button is 0.
static int buttonValue(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}

// A press below the last row keeps the current row, while the column is always replaced by what
// colAtPixel finds.
void FlexGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int r = rowAtPixel(pos.y());
    if (r >= 0) row_ = r;
    col_ = colAtPixel(pos.x());
    emit mouseDown(buttonValue(event->button()), twipsFromPixels(pos.x()), twipsFromPixels(pos.y()));
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit mouseUp(buttonValue(event->button()), twipsFromPixels(pos.x()), twipsFromPixels(pos.y()));
}

// Only a left double click emits dblClick; other buttons do nothing.
void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit dblClick();
}

}  // namespace forms
