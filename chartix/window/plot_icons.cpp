/*
 * Draws the program's pictures with QPainter each time they are asked for, and keeps none of them.
 * Each public function passes a drawing lambda to Picture, which makes a transparent square pixmap
 * and scales the painter so that every drawing is written in a 24-unit square, whatever its pixel
 * size. The program icon and the child icon share DrawGraphPicture and differ only in the colour
 * of the rising line. Both add one pixmap per size, so QIcon can pick the nearest one. The three
 * tool-bar pictures are drawn once, at 24 pixels.
 */
#include "plot_icons.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A picture drawn on a transparent square of `size` pixels.
template <class Draw> QPixmap Picture(int size, Draw draw) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawings use 24 units per side, so at size 16 the scale is 16/24 ≈ 0.667 and the point (12,
    // 12) lands on pixel (8, 8).
    p.scale(size / 24.0, size / 24.0);
    draw(p);
    return pm;
}

// A small graph: axes, a rising line and a bar.
void DrawGraphPicture(QPainter& p, const QColor& line) {
    p.fillRect(QRectF(2, 2, 20, 20), Qt::white);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    // The half-unit offsets put a 1-wide outline on pixel centres at 24 pixels, so antialiasing
    // does not spread it over two rows.
    p.drawRect(QRectF(2.5, 2.5, 19, 19));
    p.setPen(QPen(QColor(200, 0, 0), 1.5));
    p.drawLine(QPointF(5, 4), QPointF(5, 19));
    p.drawLine(QPointF(5, 19), QPointF(20, 19));
    p.fillRect(QRectF(14, 11, 3, 8), QColor(0, 127, 0));
    p.setPen(QPen(line, 2));
    p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(10, 12), QPointF(14, 9), QPointF(19, 5)}));
}

}  // namespace

QIcon ChartixPrintIcon() {
    return QIcon(Picture(24, [](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 2.5, 10, 8));  // paper
        p.setBrush(QColor(150, 150, 160));
        p.drawRoundedRect(QRectF(2.5, 9.5, 19, 9), 2, 2);  // body
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 15.5, 11, 6));  // printed sheet
        p.setPen(QPen(QColor(0, 0, 200), 1));
        p.drawLine(QPointF(8.5, 18), QPointF(15.5, 18));
    }));
}

QIcon ChartixPreviewIcon() {
    return QIcon(Picture(24, [](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 2.5, 13, 17));  // page
        p.setPen(QPen(QColor(0, 0, 200), 1));
        for (int y = 6; y <= 12; y += 3) p.drawLine(QPointF(6, y), QPointF(14, y));
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.setBrush(QColor(220, 235, 255, 200));
        p.drawEllipse(QPointF(14, 14), 4.5, 4.5);  // magnifier
        p.drawLine(QPointF(17.5, 17.5), QPointF(22, 22));
    }));
}

QIcon ChartixForceScalesIcon() {
    return QIcon(Picture(24, [](QPainter& p) {
        p.setPen(QPen(QColor(200, 0, 0), 1.5));
        p.drawLine(QPointF(4, 3), QPointF(4, 20));
        p.drawLine(QPointF(4, 20), QPointF(21, 20));
        // Equal ticks on both axes and the square they span.
        for (int i = 8; i <= 20; i += 4) {
            p.drawLine(QPointF(i, 18.5), QPointF(i, 21.5));
            p.drawLine(QPointF(2.5, 20 - (i - 4)), QPointF(5.5, 20 - (i - 4)));
        }
        p.setPen(QPen(QColor(0, 0, 255), 1.2, Qt::DashLine));
        p.drawRect(QRectF(4, 8, 12, 12));
    }));
}

QIcon ChartixProgramIcon() {
    QIcon icon;
    // Four sizes are drawn, each separately at its own scale.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(Picture(size, [](QPainter& p) { DrawGraphPicture(p, QColor(0, 0, 255)); }));
    return icon;
}

QIcon ChartixChildIcon() {
    QIcon icon;
    for (int size : {16, 24})
        icon.addPixmap(Picture(size, [](QPainter& p) { DrawGraphPicture(p, QColor(255, 0, 255)); }));
    return icon;
}
