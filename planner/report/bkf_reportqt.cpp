/*
 * Turns recorded report pages into Qt drawing. reportFont sizes fonts in page units (1/1000 inch),
 * so QtFontMetrics measures recorder text with the same fonts the replay uses. replayPage scales a
 * painter by device pixels per unit and walks a page's commands onto it. printPages runs all pages
 * as one printer job through appkit::PrintThroughPrivateFile, which calls back into replayPages
 * with the device to draw on. renderPreview paints one page into a white image; both frame
 * pictures are redrawn by reportPicture on every replayPage call.
 */
#include "bkf_reportqt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "akprint.h"

namespace bkf {

QFont reportFont(const FontSpec& spec) {
    QFont f(QString::fromStdString(spec.family));
    // Points to page units is points x 1000 / 72: 10 pt gives 138.9, rounded to 139; the painter's
    // scale turns these units into device pixels. The floor of 1 keeps a tiny size from giving a
    // zero pixel size.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.points * 1000.0 / 72.0))));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    // Outline fonts are preferred because every glyph is resized by the painter's scale, not drawn
    // at a fixed bitmap size.
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

// The width is in page units because reportFont sizes the font in page units, which matches the
// coordinates the recorder lays out in.
double QtFontMetrics::textWidth(const FontSpec& font, std::string_view text) const {
    return QFontMetricsF(reportFont(font))
        .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QImage reportPicture(Picture p) {
    if (p == Picture::Product) {
        // Three conifers on a pale green square.
        QImage img(280, 280, QImage::Format_ARGB32);
        img.fill(QColor(236, 246, 232));
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(40, 90, 40), 6));
        g.setBrush(Qt::NoBrush);
        g.drawRect(3, 3, 274, 274);
        g.setPen(Qt::NoPen);
        // Each tree is a triangle of base w from top to top+h, with a 14 x 30 trunk standing
        // directly under its base.
        const struct { int cx, top, w, h; } trees[] = {{80, 70, 90, 150}, {150, 30, 120, 200}, {215, 90, 80, 130}};
        for (const auto& t : trees) {
            g.setBrush(QColor(110, 70, 30));
            g.drawRect(t.cx - 7, t.top + t.h, 14, 30);
            g.setBrush(QColor(30, 110, 50));
            QPolygon tri;
            tri << QPoint(t.cx, t.top) << QPoint(t.cx - t.w / 2, t.top + t.h) << QPoint(t.cx + t.w / 2, t.top + t.h);
            g.drawPolygon(tri);
        }
        return img;
    }
    // The maker's mark: a fern frond.
    QImage img(241, 192, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 110, 60), 4));
    g.drawLine(30, 170, 200, 20);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(70, 140, 70));
    // Seven leaflet pairs sit at k/8 of the stem from (30,170) to (200,20). The stem rises about
    // 41 degrees, so after the rotation the local y axis crosses the stem and the two ellipses
    // fall on either side. Their length shrinks from about 60 at k=1 to about 19 at k=7.
    for (int k = 1; k < 8; ++k) {
        const double t = k / 8.0;
        const QPointF at(30 + 170 * t, 170 - 150 * t);
        const double len = 55 * (1.0 - t) + 12;
        g.save();
        g.translate(at);
        g.rotate(-41);
        g.drawEllipse(QPointF(0, -len / 2), 7, len / 2);
        g.drawEllipse(QPointF(0, len / 2), 7, len / 2);
        g.restore();
    }
    return img;
}

namespace {

// The colour is read as 0xRRGGBB; the top byte is ignored.
QColor colour(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Line width in page units.
double lineWidth(int code, double pxPerUnit, bool printer) {
    // Codes are clamped to 1..4. On a printer, code 2 is 5 pixels of 600 dpi, which is 5 / 600 x
    // 1000 = 8.33 page units at any resolution. In the preview, code k is k device pixels, divided
    // by pxPerUnit because the painter is already scaled.
    static constexpr double printerPx[] = {1, 5, 10, 15};
    const int k = std::clamp(code, 1, 4);
    if (printer) return printerPx[k - 1] / 600.0 * 1000.0;
    return k / pxPerUnit;
}

}  // namespace

// The scale and render hints are set inside save/restore, so the caller's painter state comes back
// unchanged. Any translation the caller set beforehand therefore acts in device pixels.
void replayPage(QPainter& painter, const RecordedPage& page, double pxPerUnit, bool printer) {
    painter.save();
    painter.scale(pxPerUnit, pxPerUnit);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QImage product = reportPicture(Picture::Product);
    const QImage maker = reportPicture(Picture::Maker);
    for (const PageCommand& c : page) {
        switch (c.kind) {
            case PageCommand::Text: {
                const QFont f = reportFont(c.font);
                painter.setFont(f);
                painter.setPen(colour(c.colour));
                // A recorded y is the top of the text cell. The ascent is added to reach the
                // baseline QPainter expects, and it is already in page units because the font is.
                const double ascent = QFontMetricsF(f).ascent();
                painter.drawText(QPointF(c.x, c.y + ascent), QString::fromStdString(c.text));
                break;
            }
            case PageCommand::Line: {
                QPen pen(colour(c.colour));
                pen.setWidthF(lineWidth(c.penCode, pxPerUnit, printer));
                // Flat caps make a line end exactly at x and x+w instead of running half a pen
                // width past each end.
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
                painter.drawLine(QPointF(c.x, c.y), QPointF(c.x + c.w, c.y));
                break;
            }
            case PageCommand::Image:
                painter.drawImage(QRectF(c.x, c.y, c.w, c.h), c.picture == Picture::Product ? product : maker);
                break;
            case PageCommand::Circle:
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour(c.colour));
                // For a circle, w is the radius; it is filled with no outline, and the brush is
                // cleared so later commands are not filled.
                painter.drawEllipse(QPointF(c.x, c.y), c.w, c.w);
                painter.setBrush(Qt::NoBrush);
                break;
        }
    }
    painter.restore();
}

namespace {

// The pages as one job on the printer; "" or the reason. `file`: the file
// the user named, for the reason.
std::string replayPages(QPrinter& printer, const std::vector<RecordedPage>& pages, const QString& file) {
    // Full-page mode puts the origin at the paper's corner. The check further down covers a device
    // that still reports only its printable area.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return file.isEmpty() ? "The printer could not be started."
                              : "The file " + file.toStdString() + " could not be written.";
    }
    // Dots per inch divided by 1000 gives device pixels per page unit: 600 dpi gives 0.6.
    const double px = printer.resolution() / 1000.0;
    // A device that paints only its printable area: move the paper's
    // origin to its corner.
    QPointF offset;
    // The offset is in device pixels of the paint rectangle's top-left. It is applied before
    // replayPage scales, so it shifts the whole page back to the paper origin.
    if (!printer.fullPage()) offset = -QPointF(printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    for (std::size_t k = 0; k < pages.size(); ++k) {
        // newPage is called only between pages, never before the first. On refusal the painter is
        // ended first so the device is not left open.
        if (k > 0 && !printer.newPage()) {
            painter.end();
            // A PDF writer refuses a page once a write to its file failed.
            return file.isEmpty() ? "The printer refused a new page."
                                  : "The file " + file.toStdString() + " could not be written.";
        }
        painter.save();
        painter.translate(offset);
        replayPage(painter, pages[k], px, true);
        painter.restore();
    }
    // end() completes the job, so its failure is reported even after every page was drawn.
    if (!painter.end()) return "The print job could not be finished.";
    return "";
}

}  // namespace

std::string printPages(QPrinter& printer, const std::vector<RecordedPage>& pages) {
    // Empty pages are refused before the printer is checked or any file is touched.
    if (pages.empty()) return "There was nothing to print.";
    if (!printer.isValid()) return "No usable printer is set up.";
    // A file is printed aside and then saved whole, as every file is.
    const QString file = printer.outputFileName();
    std::string why, saveError;
    // The callback stores the print reason in why and reports success only when that reason is
    // empty. A save failure, when one is given, is returned in preference to it.
    const auto print = [&](QPrinter& on) {
        why = replayPages(on, pages, file);
        return why.empty();
    };
    if (appkit::PrintThroughPrivateFile(printer, print, &saveError)) return "";
    return saveError.empty() ? why : saveError;
}

QImage renderPreview(const RecordedPage& page, double pageWidth, int widthPx, int heightPx) {
    QImage img(std::max(1, widthPx), std::max(1, heightPx), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    // Page units map to preview pixels in proportion: an 8500-unit-wide page shown 850 pixels wide
    // gives 0.1. A non-positive pageWidth falls back to 1.
    const double px = pageWidth > 0 ? widthPx / pageWidth : 1.0;
    replayPage(painter, page, px, false);
    return img;
}

}  // namespace bkf
