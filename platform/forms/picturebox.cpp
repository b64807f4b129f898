/*
 * Keeps drawing in an RGB32 QImage that outlives repaints. Each drawing call first lets
 * ensureImage create a widget-sized image filled with the back colour when none exists. It then
 * paints into that image and schedules a repaint. paintEvent fills the widget with the back
 * colour, draws the image at the origin and then runs the overlay, so overlay drawing is never
 * stored. Mouse input is re-emitted as signals in pixels.
 */
#include "picturebox.h"

#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace forms {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), back_(palette().color(QPalette::Window)) {}

bool PictureBox::loadPicture(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    QImage img = reader.read();
    if (img.isNull()) {
        image_ = QImage();
        update();
        return false;
    }
    setImage(img);
    return true;
}

void PictureBox::setImage(const QImage& image) {
    // RGB32 holds pixels as 0xFFRRGGBB, which point() masks to 0x00RRGGBB; under autoSize,
    // setFixedSize also stops later resizing.
    image_ = image.convertToFormat(QImage::Format_RGB32);
    if (autoSize_) setFixedSize(image_.size());
    update();
}

void PictureBox::ensureImage() {
    // A widget of zero width or height gets no image, so the copy calls below return without
    // drawing.
    if (image_.isNull() && width() > 0 && height() > 0) {
        image_ = QImage(size(), QImage::Format_RGB32);
        image_.fill(back_);
    }
}

void PictureBox::cls() {
    if (image_.isNull())
        ensureImage();
    else
        image_.fill(back_);
    update();
}

void PictureBox::setBackColour(const QColor& c) {
    back_ = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    setPalette(pal);
}

long PictureBox::point(int x, int y) const {
    if (image_.isNull() || x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return -1;
    return static_cast<long>(image_.pixel(x, y) & 0xFFFFFFu);
}

void PictureBox::blitFrom(const PictureBox& source, int sx, int sy, int w, int h, int dx, int dy) {
    ensureImage();
    // Example: copying 4 x 4 from (4, 4) to (0, 0) puts source pixel (6, 5) at (2, 1).
    if (image_.isNull() || source.image_.isNull()) return;
    QPainter p(&image_);
    p.drawImage(QPoint(dx, dy), source.image_, QRect(sx, sy, w, h));
    update();
}

void PictureBox::stretchFrom(const PictureBox& source, const QRect& from, const QRect& to) {
    ensureImage();
    if (image_.isNull() || source.image_.isNull()) return;
    QPainter p(&image_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(to, source.image_, from);
    update();
}

void PictureBox::drawLine(const QPoint& a, const QPoint& b, const QColor& c) {
    ensureImage();
    QPainter p(&image_);
    p.setPen(c);
    p.drawLine(a, b);
    update();
}

void PictureBox::drawBox(const QRect& r, const QColor& c, bool filled) {
    ensureImage();
    QPainter p(&image_);
    if (filled)
        p.fillRect(r, c);
    else {
        p.setPen(c);
        // Shrunk by one pixel because a one-pixel pen reaches one pixel past the right and bottom;
        // this way the outline covers the same pixels as a fill of r.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    update();
}

void PictureBox::drawText(const QPoint& topLeft, const QString& text, const QColor& c) {
    ensureImage();
    QPainter p(&image_);
    p.setFont(font());
    p.setPen(c);
    p.drawText(QRect(topLeft, QSize(10000, 10000)), Qt::AlignLeft | Qt::AlignTop, text);
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), back_);
    if (!image_.isNull()) p.drawImage(QPoint(0, 0), image_);
    if (overlay) overlay(p);
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    emit mouseMoved(pos.x(), pos.y());
}
void PictureBox::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // Right is 2; every other button, middle included, is 1.
    emit mouseDown(e->button() == Qt::RightButton ? 2 : 1, pos.x(), pos.y());
}
void PictureBox::mouseDoubleClickEvent(QMouseEvent*) { emit dblClick(); }

}  // namespace forms
