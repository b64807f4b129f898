// A picture box: a widget over a backing image that keeps what is drawn on
// it (persistent drawing), loads pictures from files (GIF among them),
// sizes itself to its picture when asked, reads single pixels and copies
// rectangles from another picture box. Coordinates are pixels.
//
// The caller loads or draws before reading pixels; a box without a picture
// reads every pixel as -1. Nothing here touches files except loadPicture.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

class QPainter;

namespace forms {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Loads a picture file; on failure the box is emptied and false comes
    // back. With autoSize the widget takes the picture's size.
    bool loadPicture(const std::string& path);
    void setAutoSize(bool on) { autoSize_ = on; }
    // The backing image (size 0 x 0 before anything is loaded or drawn).
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    int pictureWidth() const { return image_.width(); }
    int pictureHeight() const { return image_.height(); }

    // Clears the drawing to the back colour (the size stays; a box never
    // drawn on gets the widget's size).
    void cls();
    void setBackColour(const QColor& c);
    // Colour of one pixel as 0x00RRGGBB, -1 outside the picture.
    long point(int x, int y) const;
    // Copies w x h pixels from (sx, sy) of source to (dx, dy) of this box
    // (BitBlt); parts outside the source stay as they were.
    void blitFrom(const PictureBox& source, int sx, int sy, int w, int h, int dx, int dy);
    // Copies a rectangle of source scaled into a rectangle of this box.
    void stretchFrom(const PictureBox& source, const QRect& from, const QRect& to);
    // Drawing on the backing image.
    void drawLine(const QPoint& a, const QPoint& b, const QColor& c);
    void drawBox(const QRect& r, const QColor& c, bool filled);
    void drawText(const QPoint& topLeft, const QString& text, const QColor& c);

    // Drawing that is not kept (repainted over the picture on every paint;
    // cleared by setting an empty function).
    std::function<void(QPainter&)> overlay;

signals:
    void mouseMoved(int x, int y);
    void mouseDown(int button, int x, int y);
    void dblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ensureImage();
    QImage image_;
    QColor back_;
    bool autoSize_ = false;
};

}  // namespace forms
