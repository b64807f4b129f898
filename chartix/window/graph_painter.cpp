/*
 * Draws a Plot onto a QPainter using the graph geometry helpers. DrawGraph is the entry point. It
 * either shows a message without axes, or stores the scales and the box size in members that every
 * later drawing method reads. It asks the shared record whether the drawing must be full. A full
 * drawing clears the picture and draws the labels, title, grid and axes; then the curves from
 * `start` onward in draw order are drawn, each with its legend entry. When log_ is set, every text
 * drawn is appended with its rectangle. Pens are one cosmetic pixel on screen and scaled when
 * printing.
 */
#include "graph_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

#include "aktext.h"

using namespace graph;

namespace {

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

// Solid, and any value not listed, falls through to a solid line. The brush mapping below works
// the same way.
Qt::PenStyle ToQt(PenStyle s) {
    switch (s) {
        case PenStyle::DashDot: return Qt::DashDotLine;
        case PenStyle::DashDotDot: return Qt::DashDotDotLine;
        case PenStyle::Dot: return Qt::DotLine;
        case PenStyle::Dash: return Qt::DashLine;
        case PenStyle::Solid: break;
    }
    return Qt::SolidLine;
}

Qt::BrushStyle ToQt(BrushStyle s) {
    switch (s) {
        case BrushStyle::Cross: return Qt::CrossPattern;
        case BrushStyle::BDiag: return Qt::BDiagPattern;
        case BrushStyle::FDiag: return Qt::FDiagPattern;
        case BrushStyle::Horizontal: return Qt::HorPattern;
        case BrushStyle::Vertical: return Qt::VerPattern;
        case BrushStyle::DiagCross: return Qt::DiagCrossPattern;
        case BrushStyle::Solid: break;
    }
    return Qt::SolidPattern;
}

// A null text becomes an empty QString. Stored text is converted from cp1252 to UTF-8 first.
QString Text(const PlotText& t) { return t ? QString::fromStdString(appkit::cp1252ToUtf8(*t)) : QString(); }

// Arial (or its metric twin) of a pixel height, bold.
QFont GraphFont(int pixelHeight, bool printing) {
    // The style hint lets a sans-serif font stand in where the named one is not installed.
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelHeight);
    f.setWeight(QFont::Bold);
    // Partial drawings draw text over itself: smoothed edges would thicken.
    if (!printing) f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// The kind is the style with bit 15 cleared, and it is compared with kStyleLine, kStyleBar and
// kStylePoint. Visibility is tested separately against kStyleHidden.
int CurveKind(const PlotCurve& c) { return c.style & 0x7FFF; }
bool Hidden(const PlotCurve& c) { return (c.style & kStyleHidden) != 0; }

}  // namespace

GraphPainter::GraphPainter(QPainter& painter, Plot& plot, const DrawSurface& surface)
    : p_(painter), plot_(plot), s_(surface) {}

// Returns true only when this drawing toggled forceScales on meeting the first point curve.
// Returns false when nothing was drawn or the axes could not be drawn.
bool GraphPainter::DrawGraph(int start, bool full, bool allRuns) {
    const PlotAxisBlock& a = plot_.liveAxes;
    // With no curves or an empty surface, the painter is left untouched and the shared record is
    // not updated.
    if (plot_.CurveCount() == 0 || s_.width <= 0 || s_.height <= 0) return false;
    if (const std::string problem = AxesProblem(a); !problem.empty()) {
        DrawWithoutAxes(problem);
        return false;
    }
    // scales_, w_ and h_ must be set before any method below reads them.
    scales_ = ComputeScales(a, plot_.options.forceScales != 0, s_.width, s_.height);
    w_ = a.xTo - a.xFrom;
    h_ = a.yTo - a.yFrom;
    const PlotCurve* newest = plot_.LastCurve();
    // Every drawing that gets this far updates the record. A change promotes a partial drawing to
    // a full one and starts it from the first curve.
    if (AxesOrLabelsChanged(a, newest ? newest->xLabel : PlotText(), newest ? newest->yLabel : PlotText())) full = true;
    if (full) start = 0;

    // Saving and restoring keeps the pens, brushes and fonts set below from reaching the caller's
    // painter.
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setBackgroundMode(Qt::TransparentMode);
    if (full) {
        Clear();
        DrawAxisLabels();
        DrawTitle();
        if (plot_.options.showGridlines) DrawGrid();
        DrawAxes();
    }

    const std::vector<PlotCurve*>& order = plot_.DrawOrder();
    // Bars are counted over every visible bar curve, including those before `start`. With place
    // and barPlace also counted for every visible curve, a partial drawing puts each legend and
    // bar shift where the full drawing did.
    int bars = 0;
    for (PlotCurve* c : order)
        if (!Hidden(*c) && CurveKind(*c) == kStyleBar) ++bars;
    int place = 0, barPlace = 0;
    bool toggled = false;
    for (int pos = 0; pos < static_cast<int>(order.size()); ++pos) {
        const PlotCurve& c = *order[pos];
        if (Hidden(c)) continue;
        const bool bar = CurveKind(c) == kStyleBar;
        if (pos >= start) {
            // The flag is flipped once per plot. scales_ was already computed above, so the new
            // setting only affects later drawings.
            if (CurveKind(c) == kStylePoint && plot_.pointCurveSeen == 0) {
                plot_.options.forceScales = plot_.options.forceScales ? 0 : 1;
                plot_.pointCurveSeen = 1;
                toggled = true;
            }
            DrawCurve(c, place, bar ? BarShift(barPlace, bars) : 0, full || allRuns);
        }
        ++place;
        if (bar) ++barPlace;
    }
    p_.restore();
    return toggled;
}

// Fills the picture with white and draws a one-pixel black frame. width - 1 and height - 1 keep
// the frame inside the picture.
void GraphPainter::Clear() {
    // The device's default pen and brush: white with a black frame.
    p_.fillRect(QRect(0, 0, s_.width, s_.height), Qt::white);
    p_.setPen(QPen(Qt::black, 0));
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(QRect(0, 0, s_.width - 1, s_.height - 1));
}

// With forced scales and axes drawn, texts are centred on the middle of 0 .. kBoxLeft + w_ * scale
// rather than on the window. Example: w_ 300 at 0.9 gives (50 + 270) / 2 = 160. DrawWithoutAxes
// clears axesDrawn_.
double GraphPainter::TitleCentre() const {
    const double a = plot_.options.forceScales && axesDrawn_ ? kBoxLeft + w_ * scales_.x : s_.width;
    return a / 2;
}

// Clears the picture and draws the title and the legend entries of curves that have runs, but no
// curve data. The message is placed in the box area.
void GraphPainter::DrawWithoutAxes(const std::string& problem) {
    axesDrawn_ = false;
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setBackgroundMode(Qt::TransparentMode);
    Clear();
    DrawTitle();
    int place = 0;
    for (const PlotCurve* c : plot_.DrawOrder()) {
        if (Hidden(*c)) continue;
        const int kind = CurveKind(*c);
        if (!c->runs.empty())
            DrawLegend(*c, place,
                       ChooseCurveLook(c->colour, s_.colourDevice, kind == kStyleBar || kind == kStylePoint));
        ++place;
    }
    // Said where the graph box would be, in lines that fit its width.
    const QFont f = GraphFont(12, s_.printing);
    const QFontMetrics fm(f);
    p_.setFont(f);
    p_.setPen(Qt::black);
    const int width = std::max(0, s_.width - kBoxLeft - kBoxRight);
    const QString text = QString::fromStdString(problem);
    const QRect box = fm.boundingRect(QRect(0, 0, width, s_.height), Qt::TextWordWrap | Qt::AlignHCenter, text);
    // Centres the wrapped message vertically in the box, but never above its top. Example: height
    // 1080 and a 30-pixel text give (50 + 1080 - 130 - 30) / 2 = 485.
    const int top = std::max(kBoxTop, (kBoxTop + s_.height - kBoxBottom - box.height()) / 2);
    const QRect at(kBoxLeft, top, width, box.height());
    p_.drawText(at, Qt::TextWordWrap | Qt::AlignHCenter, text);
    if (log_) log_->push_back({DrawnText::Note, text, at});
    p_.restore();
}

// Logs the text's rectangle from its baseline: the top is baseline - ascent, the width is the
// advance and the height is the font height.
void GraphPainter::PutText(DrawnText::Kind kind, int x, int baseline, const QString& text, const QFontMetrics& fm) {
    p_.drawText(x, baseline, text);
    if (log_) log_->push_back({kind, text, QRect(x, baseline - fm.ascent(), fm.horizontalAdvance(text), fm.height())});
}

// Both axis labels come from the newest curve. The X label's top is 110 pixels above the bottom
// edge, 20 below the box. The Y label sits at the top left, elided so that 5 pixels stay free on
// each side.
void GraphPainter::DrawAxisLabels() {
    const PlotCurve* newest = plot_.LastCurve();
    if (!newest) return;
    QFont f = GraphFont(12, s_.printing);
    p_.setFont(f);
    p_.setPen(ToQColor(AxesColour(s_.colourDevice)));
    QFontMetrics fm(f);
    if (newest->xLabel && !newest->xLabel->empty()) {
        // Centred under the graph, moved inside or elided when the window is
        // too narrow for it.
        QString t = Text(newest->xLabel);
        const TextPlace at = CentredText(TitleCentre(), fm.horizontalAdvance(t), s_.width);
        if (at.elided) t = fm.elidedText(t, Qt::ElideRight, at.maxWidth);
        PutText(DrawnText::XLabel, at.left, s_.height - 110 + fm.ascent(), t, fm);
    }
    if (newest->yLabel && !newest->yLabel->empty()) {
        QString t = Text(newest->yLabel);
        if (fm.horizontalAdvance(t) > s_.width - 10) t = fm.elidedText(t, Qt::ElideRight, std::max(0, s_.width - 10));
        PutText(DrawnText::YLabel, 5, 20 + fm.ascent(), t, fm);
    }
}

// The title is drawn in black, 14 pixels high, with its top 5 pixels below the drawing's top edge.
void GraphPainter::DrawTitle() {
    if (!plot_.title || plot_.title->empty()) return;
    QFont f = GraphFont(14, s_.printing);
    p_.setFont(f);
    p_.setPen(Qt::black);
    QFontMetrics fm(f);
    QString t = Text(plot_.title);
    const TextPlace at = CentredText(TitleCentre(), fm.horizontalAdvance(t), s_.width);
    if (at.elided) t = fm.elidedText(t, Qt::ElideRight, at.maxWidth);
    PutText(DrawnText::Title, at.left, 5 + fm.ascent(), t, fm);
}

// Grid lines run at i * step from the axis start across the whole box, dotted in light grey. A
// tick count of -1 skips the loop, and the join rule does not apply to the grid.
void GraphPainter::DrawGrid() {
    const PlotAxisBlock& a = plot_.liveAxes;
    p_.setPen(Pen(kColours[7], 1, Qt::DotLine));
    const int nx = TickCount(a.xFrom, a.xTo, a.xStep);
    for (int i = 0; i <= nx; ++i) {
        const Pixel b = ToPixel(i * a.xStep, 0, scales_, s_.height);
        const Pixel t = ToPixel(i * a.xStep, h_, scales_, s_.height);
        p_.drawLine(b.x, b.y, t.x, t.y);
    }
    const int ny = TickCount(a.yFrom, a.yTo, a.yStep);
    for (int j = 0; j <= ny; ++j) {
        const Pixel l = ToPixel(0, j * a.yStep, scales_, s_.height);
        const Pixel r = ToPixel(w_, j * a.yStep, scales_, s_.height);
        p_.drawLine(l.x, l.y, r.x, r.y);
    }
}

// Uses the same tick count as the grid. For each axis it draws the axis line, then the tick marks,
// then the thinned tick labels.
void GraphPainter::DrawAxes() {
    const PlotAxisBlock& a = plot_.liveAxes;
    const QPen axisPen = Pen(AxesColour(s_.colourDevice), 1, Qt::SolidLine);
    const QFont f = GraphFont(12, s_.printing);
    const QFontMetrics fm(f);
    p_.setFont(f);

    // X axis at y = xAxisAtY, ticks every xStep, labels centred below.
    const double uy = a.xAxisAtY - a.yFrom;
    // Four pixels expressed in user units, so that tick marks reach 4 pixels on each side of the
    // axis. Example: scale 0.9 gives about 4.44 units. A zero scale gives marks of no length.
    const double ty = scales_.y != 0 ? 4 / scales_.y : 0;
    p_.setPen(axisPen);
    Pixel l = ToPixel(0, uy, scales_, s_.height), r = ToPixel(w_, uy, scales_, s_.height);
    p_.drawLine(l.x, l.y, r.x, r.y);
    const std::vector<Tick> xTicks = AxisTicks(a.xFrom, a.xTo, a.xStep, a.yAxisAtX, a.xShowJoinLabel != 0);
    std::vector<QString> xTexts;
    std::vector<LabelExtent> xExtents;
    for (const Tick& t : xTicks) {
        xTexts.push_back(QString::fromStdString(TickLabel(t.value, a.xDecimals)));
        // A label is centred on its tick, with its top 4 pixels below the axis. Its extent along
        // the axis is its advance around that centre.
        const double centre = ToPixel(t.at, uy - ty, scales_, s_.height).x;
        const int adv = fm.horizontalAdvance(xTexts.back());
        xExtents.push_back({centre - adv / 2.0, centre + adv / 2.0, t.label});
    }
    // Labels that would run into each other are thinned out evenly.
    const int xStride = LabelStride(xExtents);
    for (std::size_t i = 0; i < xTicks.size(); ++i) {
        const Tick& t = xTicks[i];
        if (t.mark) {
            p_.setPen(axisPen);
            const Pixel t0 = ToPixel(t.at, uy + ty, scales_, s_.height);
            const Pixel t1 = ToPixel(t.at, uy - ty, scales_, s_.height);
            p_.drawLine(t0.x, t0.y, t1.x, t1.y);
        }
        // The stride counts every tick, including the join tick that may have no label, so
        // thinning stays evenly spaced.
        if (t.label && i % static_cast<std::size_t>(xStride) == 0) {
            p_.setPen(Qt::black);
            const Pixel at = ToPixel(t.at, uy - ty, scales_, s_.height);
            PutText(DrawnText::XTick, at.x - fm.horizontalAdvance(xTexts[i]) / 2, at.y + fm.ascent(), xTexts[i], fm);
        }
    }

    // Y axis at x = yAxisAtX, ticks every yStep, labels right-aligned.
    const double ux = a.yAxisAtX - a.xFrom;
    const double tx = scales_.x != 0 ? 4 / scales_.x : 0;
    p_.setPen(axisPen);
    Pixel b = ToPixel(ux, 0, scales_, s_.height), e = ToPixel(ux, h_, scales_, s_.height);
    p_.drawLine(b.x, b.y, e.x, e.y);
    const std::vector<Tick> yTicks = AxisTicks(a.yFrom, a.yTo, a.yStep, a.xAxisAtY, a.yShowJoinLabel != 0);
    std::vector<LabelExtent> yExtents;
    for (const Tick& t : yTicks) {
        // A Y label's right end meets the tick mark's left end, and its baseline is 5 pixels below
        // the tick. Its extent along the axis runs from ascent above to descent below that
        // baseline.
        const double baseline = ToPixel(ux - tx, t.at, scales_, s_.height).y + 5;
        yExtents.push_back({baseline - fm.ascent(), baseline + fm.descent(), t.label});
    }
    const int yStride = LabelStride(yExtents);
    for (std::size_t i = 0; i < yTicks.size(); ++i) {
        const Tick& t = yTicks[i];
        if (t.mark) {
            p_.setPen(axisPen);
            const Pixel t0 = ToPixel(ux + tx, t.at, scales_, s_.height);
            const Pixel t1 = ToPixel(ux - tx, t.at, scales_, s_.height);
            p_.drawLine(t0.x, t0.y, t1.x, t1.y);
        }
        if (t.label && i % static_cast<std::size_t>(yStride) == 0) {
            p_.setPen(Qt::black);
            const QString text = QString::fromStdString(TickLabel(t.value, a.yDecimals));
            const Pixel at = ToPixel(ux - tx, t.at, scales_, s_.height);
            PutText(DrawnText::YTick, at.x - fm.horizontalAdvance(text), at.y + 5, text, fm);
        }
    }
}

QPen GraphPainter::Pen(Rgb colour, int units, Qt::PenStyle style) const {
    // On screen every pen is one pixel. A printed pen is `units` wide, but
    // never thinner than a device pixel (a reduced page in the preview).
    double width = 0;
    if (s_.printing) {
        const QTransform& t = p_.deviceTransform();
        const double scale = std::min(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
        if (units * scale >= 1) width = units;
    }
    QPen pen(ToQColor(colour), width, style);
    pen.setCosmetic(width == 0);
    return pen;
}

void GraphPainter::SetCurvePens(const CurveLook& look) {
    // Curve pens are 2 units wide when printing.
    p_.setPen(Pen(look.pen, 2, ToQt(look.penStyle)));
    p_.setBrush(QBrush(ToQColor(look.brush), ToQt(look.brushStyle)));
}

// Fills with the current brush, which may be a hatch. The outline uses the current pen with the
// brush removed, so drawRect does not fill the area again.
void GraphPainter::FillRect(const PixRect& r, bool outline) {
    const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
    p_.fillRect(area, p_.brush());
    if (outline) {
        const QBrush keep = p_.brush();
        p_.setBrush(Qt::NoBrush);
        // A rectangle's outline lies inside its exclusive right and bottom ends.
        p_.drawRect(QRect(r.left, r.top, area.width() - 1, area.height() - 1));
        p_.setBrush(keep);
    }
}

// The legend entry is drawn again on every drawing, partial ones included. Without allRuns, only
// the newest run is drawn; the empty check above keeps size() - 1 valid.
void GraphPainter::DrawCurve(const PlotCurve& c, int place, int barShift, bool allRuns) {
    if (c.runs.empty()) return;
    const int kind = CurveKind(c);
    const CurveLook look = ChooseCurveLook(c.colour, s_.colourDevice, kind == kStyleBar || kind == kStylePoint);
    DrawLegend(c, place, look);
    SetCurvePens(look);
    const std::size_t first = allRuns ? 0 : c.runs.size() - 1;
    for (std::size_t i = first; i < c.runs.size(); ++i) {
        if (kind == kStyleBar)
            DrawBarRun(c.runs[i], barShift);
        else if (kind == kStylePoint)
            DrawPointRun(c.runs[i]);
        else
            DrawLineRun(c.runs[i]);
    }
}

// Each legend entry has a sample from cx + 5 to cx + 15 and a title starting at cx + 20. The title
// room is half the usable width less 25: for width 1920 that is 1900 / 2 - 25 = 925 pixels.
void GraphPainter::DrawLegend(const PlotCurve& c, int place, const CurveLook& look) {
    const QFont f = GraphFont(16, s_.printing);
    const QFontMetrics fm(f);
    const int th = fm.height();
    const LegendPlace lp = LegendPlacement(place, s_.width, s_.height);
    const int mid = lp.rowTop + 10;
    // A title longer than its legend column is elided.
    const int room = std::max(0, (s_.width - 20) / 2 - 25);
    QString title = Text(c.title);
    if (fm.horizontalAdvance(title) > room) title = fm.elidedText(title, Qt::ElideRight, room);
    p_.setFont(f);
    p_.setPen(ToQColor(look.text));
    PutText(DrawnText::Legend, lp.cx + 20, LegendBaseline(lp, th), title, fm);

    SetCurvePens(look);
    switch (CurveKind(c)) {
        case kStyleLine:
            p_.drawLine(lp.cx + 5, mid, lp.cx + 15, mid);
            // When printing, a line curve's title is also underlined in the curve's pen, three
            // quarters of the text height below the row's middle.
            if (s_.printing) {
                const int under = mid + th * 3 / 4;
                p_.drawLine(lp.cx + 20, under, lp.cx + 20 + fm.horizontalAdvance(title), under);
            }
            break;
        case kStyleBar:
            // The bar sample is 6 pixels wide, inset a quarter of the text height at top and
            // bottom. It is outlined only when printing; the point sample is always outlined.
            FillRect({lp.cx + 7, lp.rowTop + th / 4, lp.cx + 13, lp.rowTop + 20 - th / 4}, s_.printing);
            break;
        case kStylePoint: FillRect({lp.cx + 9, mid - 1, lp.cx + 12, mid + 2}, true); break;
        default: break;
    }
}

// Each pair of neighbouring points is made relative to the axes' start, clipped, and turned into
// pixels. A new polyline starts whenever a clipped segment does not begin at the batch's last
// pixel, as after the curve leaves the box and comes back. A run of fewer than two points draws
// nothing.
void GraphPainter::DrawLineRun(const Curve& run) {
    PointBatch batch([this](const std::vector<Pixel>& pts) {
        std::vector<QPoint> q;
        q.reserve(pts.size());
        for (const Pixel& px : pts) q.emplace_back(px.x, px.y);
        p_.drawPolyline(q.data(), static_cast<int>(q.size()));
    });
    const PlotAxisBlock& a = plot_.liveAxes;
    for (std::size_t i = 1; i < run.points.size(); ++i) {
        Segment s{run.points[i - 1].x - a.xFrom, run.points[i - 1].y - a.yFrom, run.points[i].x - a.xFrom,
                  run.points[i].y - a.yFrom};
        if (!ClipSegment(s, w_, h_)) continue;
        const Pixel from = ToPixel(s.x0, s.y0, scales_, s_.height);
        const Pixel to = ToPixel(s.x1, s.y1, scales_, s_.height);
        if (batch.Empty() || !(batch.Last() == from)) batch.MoveTo(from);
        batch.LineTo(to);
    }
    // Draws whatever remains in the batch.
    batch.Flush();
}

// Each point becomes one bar, filled with the curve's brush and outlined with its pen. Points
// whose x lies outside the box are skipped.
void GraphPainter::DrawBarRun(const Curve& run, int barShift) {
    const PlotAxisBlock& a = plot_.liveAxes;
    for (const PlotPoint& pt : run.points)
        if (auto r = BarRect(pt.x - a.xFrom, pt.y - a.yFrom, w_, h_, scales_, s_.height, barShift)) FillRect(*r, true);
}

// Each point inside the box becomes a filled and outlined 3 × 3 marker; points outside are
// skipped.
void GraphPainter::DrawPointRun(const Curve& run) {
    const PlotAxisBlock& a = plot_.liveAxes;
    for (const PlotPoint& pt : run.points)
        if (auto r = PointRect(pt.x - a.xFrom, pt.y - a.yFrom, w_, h_, scales_, s_.height)) FillRect(*r, true);
}
