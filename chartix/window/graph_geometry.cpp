/*
 * Holds the graph renderer's arithmetic in user units and pixels. Scales come from the box
 * margins, then ToPixel maps points through them, with y flipped so that it grows upward. Ticks,
 * label thinning, segment clipping, bar and point rectangles, legend places and curve looks are
 * each computed from plain values and drawn by the caller. One process-wide record of the last
 * drawn axes and labels is read and overwritten by AxesOrLabelsChanged on every call and
 * invalidated by ForgetLastDrawn. PointBatch gathers polyline pixels and passes each batch to a
 * sink callback.
 */
#include "graph_geometry.h"

#include <algorithm>
#include <cmath>

#include "aktext.h"

namespace graph {

const Rgb kColours[9] = {{0, 0, 0},     {0, 0, 255},  {255, 0, 0},     {0, 127, 0},    {255, 0, 255},
                         {128, 64, 64}, {96, 96, 96}, {192, 192, 192}, {255, 255, 255}};

namespace {

// On monochrome devices the pen style is picked by index % 5 and the hatch by index % 6, so curves
// sharing a grey level still differ.
constexpr PenStyle kMonoPens[5] = {PenStyle::Solid, PenStyle::DashDot, PenStyle::DashDotDot, PenStyle::Dot,
                                   PenStyle::Dash};
constexpr BrushStyle kHatches[6] = {BrushStyle::Cross,      BrushStyle::BDiag,    BrushStyle::FDiag,
                                    BrushStyle::Horizontal, BrushStyle::Vertical, BrushStyle::DiagCross};

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// The second modulo brings negative stored colours into range. With n = kPlotColours, -1 % n is
// -1, then -1 + n = n - 1, and (n - 1) % n = n - 1.
int ColourIndex(int colour) { return ((colour % kPlotColours) + kPlotColours) % kPlotColours; }

// On colour devices the table entry serves as pen, brush and legend text. On monochrome devices
// index 0 is solid black, and index 1 is grey only for bars and points, otherwise a black dash-dot
// line. From index 2 up everything is black with a hatch: for example, index 3 gets a Dot pen and
// a Horizontal hatch.
CurveLook ChooseCurveLook(int colour, bool colourDevice, bool barOrPoint) {
    const int c = ColourIndex(colour);
    CurveLook look;
    if (colourDevice) {
        look.pen = look.brush = look.text = kColours[c];
        return look;
    }
    look.text = kBlack;
    look.penStyle = kMonoPens[c % 5];
    if (c >= 2) {
        look.pen = look.brush = kBlack;
        look.brushStyle = kHatches[c % 6];
    } else {
        look.pen = look.brush = (c == 1 && barOrPoint) ? kGrey : kBlack;
    }
    return look;
}

Rgb AxesColour(bool colourDevice) { return colourDevice ? kColours[2] : kBlack; }

Scales ComputeScales(const PlotAxisBlock& a, bool forceScales, int width, int height) {
    Scales s;
    // 70 is kBoxLeft + kBoxRight and 180 is kBoxTop + kBoxBottom. Example: width 1920 over the
    // range 0..300 gives 1850 / 300 ≈ 6.17 pixels per unit. Height 1080 over 0..1000 gives 900 /
    // 1000 = 0.9. A zero range leaves the scale at 0.
    if (a.xTo != a.xFrom) s.x = static_cast<float>((width - 70) / (a.xTo - a.xFrom));
    if (a.yTo != a.yFrom) s.y = static_cast<float>((height - 180) / (a.yTo - a.yFrom));
    // Forcing takes the smaller scale for both axes so that both ranges still fit. In the example
    // above, both scales become 0.9.
    if (forceScales) s.x = s.y = std::min(s.x, s.y);
    return s;
}

bool AxesDrawable(const PlotAxisBlock& a) { return AxesProblem(a).empty(); }

// The checks go X then Y, and From before To on each axis. The `why.empty()` guards keep the first
// problem found and ignore later ones. An axis is only checked for running backwards when no
// earlier problem was found.
std::string AxesProblem(const PlotAxisBlock& a) {
    struct Axis {
        const char* name;
        double from, to;
        int decimals;
    };
    std::string why;
    for (const Axis& axis :
         {Axis{"X-Axis", a.xFrom, a.xTo, a.xDecimals}, Axis{"Y-Axis", a.yFrom, a.yTo, a.yDecimals}}) {
        for (const auto& [end, v] : {std::pair{"From", axis.from}, std::pair{"To", axis.to}})
            if (!Finite(v) && why.empty())
                why = std::string("the ") + axis.name + " " + end + " is " +
                      (std::isnan(v) ? "not a number" : "infinite");
        // Equal ends pass this check; such an axis gets scale 0 and is not clipped.
        if (why.empty() && axis.to < axis.from)
            why = std::string("the ") + axis.name + " runs backwards, from " + TickLabel(axis.from, axis.decimals) +
                  " to " + TickLabel(axis.to, axis.decimals);
    }
    if (why.empty()) return why;
    return "Nothing is drawn: " + why + ". Set the axes with Options, Set Title and Axes.";
}

int PixelCoord(double v) {
    // Positive infinity maps to the upper bound. Negative infinity and NaN map to the lower bound,
    // because NaN > 0 is false. Finite values are clamped and then truncated toward zero.
    if (!Finite(v)) return v > 0 ? 100000000 : -100000000;
    return static_cast<int>(std::clamp(v, -1e8, 1e8));
}

Pixel ToPixel(double ux, double uy, Scales s, int height) {
    // Pixel y counts down from the drawing's bottom edge, so uy = 0 lands kBoxBottom pixels above
    // it. Example: height 1080, uy 500, s.y 0.9 gives 1080 - (450 + 130) = 500. For x, ux 150 at
    // 6.17 gives 975.5, which truncates to 975.
    return {PixelCoord(ux * s.x + kBoxLeft), PixelCoord(height - (uy * s.y + kBoxBottom))};
}

// Adding 0.5 rounds to the nearest step, so 0..1000 by 100 gives 10, that is 11 ticks. A range
// running against the step gives a negative count, which is reported as -1. A zero step gives 0, a
// single tick at `from`.
int TickCount(double from, double to, double step) {
    if (!Finite(from) || !Finite(to) || !Finite(step)) return -1;
    if (step == 0) return 0;
    const double steps = (to - from) / step;
    if (!Finite(steps) || steps < 0 || steps > kMaxTicks) return -1;
    return static_cast<int>(steps + 0.5);
}

std::vector<Tick> AxisTicks(double from, double to, double step, double join, bool showJoinLabel) {
    std::vector<Tick> ticks;
    const int n = TickCount(from, to, step);
    if (n < 0) return ticks;
    ticks.reserve(static_cast<std::size_t>(n) + 1);
    // Each tick is placed at i * step rather than by adding step repeatedly, so rounding errors do
    // not accumulate along the axis.
    for (int i = 0; i <= n; ++i) {
        Tick t;
        t.at = i * step;
        t.value = from + t.at;
        if (std::fabs(t.value - join) < step / 2) {
            t.mark = false;
            t.label = showJoinLabel;
        }
        ticks.push_back(t);
    }
    return ticks;
}

std::string TickLabel(double value, int decimals) {
    return appkit::cfmt("%1.*f", std::clamp(decimals, 0, kMaxDecimals), value);
}

// Tries strides k = 1, 2, ... below n, walking indices 0, k, 2k and comparing each shown label
// with the previous shown one in either direction. Example: labels 30 pixels wide with centres 20
// pixels apart overlap at k = 1. At k = 2 the centres are 40 apart, leaving 10 ≥ 4, so 2 is
// returned. When no stride fits, n is returned, so only label 0 is drawn. An empty list gives 1.
int LabelStride(const std::vector<LabelExtent>& labels, double gap) {
    const int n = static_cast<int>(labels.size());
    for (int k = 1; k < n; ++k) {
        bool fits = true;
        const LabelExtent* previous = nullptr;
        for (int i = 0; i < n && fits; i += k) {
            const LabelExtent& l = labels[static_cast<std::size_t>(i)];
            if (!l.shown) continue;
            // Neighbours in either direction along the axis.
            if (previous && !(l.from >= previous->to + gap || previous->from >= l.to + gap)) fits = false;
            previous = &l;
        }
        if (fits) return k;
    }
    return std::max(n, 1);
}

// Example: width 1920, centre 960 and text 200 give left 860. Centre 50 in a width of 300 would
// give -50, which is clamped to the margin, 5. The upper clamp bound is at least margin, because
// the text fits the room.
TextPlace CentredText(double centre, int textWidth, int width, int margin) {
    TextPlace t;
    const int room = std::max(0, width - 2 * margin);
    if (textWidth > room) {
        t.left = margin;
        t.maxWidth = room;
        t.elided = true;
        return t;
    }
    t.maxWidth = textWidth;
    t.left = PixelCoord(centre - textWidth / 2.0);
    t.left = std::clamp(t.left, margin, width - margin - textWidth);
    return t;
}

namespace {

// Bounds of one direction; a zero extent does not clip.
bool WithinExtent(double v, double extent) { return extent == 0 || (v >= 0 && v <= extent); }

// Moves the outside end q of a segment from the inside end p onto the box.
void MoveOntoBox(double px, double py, double& qx, double& qy, double w, double h) {
    // x is settled first, then y is checked on the moved point. A near-vertical or near-horizontal
    // segment (extent below 0.01) keeps its other coordinate rather than dividing by almost
    // nothing.
    if (!WithinExtent(qx, w)) {
        const double edge = qx < 0 ? 0 : w;
        const double dx = qx - px;
        if (std::fabs(dx) >= 0.01) qy = py + (edge - px) * (qy - py) / dx;
        qx = edge;
    }
    if (!WithinExtent(qy, h)) {
        const double edge = qy < 0 ? 0 : h;
        const double dy = qy - py;
        if (std::fabs(dy) >= 0.01) qx = px + (edge - py) * (qx - px) / dy;
        qy = edge;
    }
}

// Liang-Barsky: the part of the segment inside the box, for a segment whose
// ends both lie outside.
bool CutBothEnds(Segment& s, double w, double h) {
    // t0 and t1 bound the part of the segment inside the box, as fractions along it from end 0. A
    // p of 0 means the segment is parallel to that edge, and it survives only if it lies on the
    // inner side (q >= 0). A zero extent skips its pair of edges, as WithinExtent does.
    double t0 = 0, t1 = 1;
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (w != 0 && !(edge(-dx, s.x0) && edge(dx, w - s.x0))) return false;
    if (h != 0 && !(edge(-dy, s.y0) && edge(dy, h - s.y0))) return false;
    if (t0 > t1) return false;
    // Keeps the original start, because s.x0 and s.y0 are overwritten before the second end is
    // computed from them.
    const Segment in = s;
    s.x0 = in.x0 + t0 * dx;
    s.y0 = in.y0 + t0 * dy;
    s.x1 = in.x0 + t1 * dx;
    s.y1 = in.y0 + t1 * dy;
    return true;
}

}  // namespace

bool InsideBox(double ux, double uy, double w, double h) { return WithinExtent(ux, w) && WithinExtent(uy, h); }

bool ClipSegment(Segment& s, double w, double h) {
    // A segment with any non-finite end is dropped rather than clipped.
    if (!Finite(s.x0) || !Finite(s.y0) || !Finite(s.x1) || !Finite(s.y1)) return false;
    const bool in0 = InsideBox(s.x0, s.y0, w, h);
    const bool in1 = InsideBox(s.x1, s.y1, w, h);
    if (in0 && in1) return true;
    if (in0) {
        MoveOntoBox(s.x0, s.y0, s.x1, s.y1, w, h);
        return true;
    }
    if (in1) {
        MoveOntoBox(s.x1, s.y1, s.x0, s.y0, w, h);
        return true;
    }
    return CutBothEnds(s, w, h);
}

// Example: one bar curve gets 0, so it is centred; three get -12, 0 and 12. Bars are 12 pixels
// wide, so neighbouring bars touch.
int BarShift(int k, int n) { return 12 * k - 6 * n + 6; }

std::optional<PixRect> BarRect(double ux, double uy, double w, double h, Scales s, int height, int shift) {
    if (!Finite(ux) || !Finite(uy) || !WithinExtent(ux, w)) return std::nullopt;
    // A zero y range does not cut the bar. A value at or below the base, once clamped, gives a tip
    // not above the base, and no rectangle is returned.
    const double top = h == 0 ? uy : std::clamp(uy, 0.0, h);
    const Pixel base = ToPixel(ux, 0, s, height);
    const Pixel tip = ToPixel(ux, top, s, height);
    if (tip.y >= base.y) return std::nullopt;
    // The bar spans base.x + shift - 6 to base.x + shift + 6, with the right end exclusive.
    const int left = base.x + shift - 6;
    return PixRect{left, tip.y, left + 12, base.y};
}

std::optional<PixRect> PointRect(double ux, double uy, double w, double h, Scales s, int height) {
    if (!Finite(ux) || !Finite(uy) || !InsideBox(ux, uy, w, h)) return std::nullopt;
    const Pixel p = ToPixel(ux, uy, s, height);
    return PixRect{p.x - 1, p.y - 1, p.x + 2, p.y + 2};
}

LegendPlace LegendPlacement(int place, int width, int height) {
    // Example: place 5 at 1920 x 1080 is column 1, row 1. That gives B = 3 × 20 + 10 = 70, so
    // rowTop is 1010 and cx is 1900 / 2 + 10 = 960. Place 0 gives rowTop 990 and cx 10.
    const int column = place / 4;
    const int row = place % 4;
    const int b = (4 - row) * 20 + 10;
    return {column * (width - 20) / 2 + 10, height - b};
}

// Centres the text height in the 20-pixel row: rowTop + 10 + textHeight / 2 - 1 in integer steps.
// Example: rowTop 990 and height 19 give (990 + 1010 + 19) / 2 - 1 = 1008.
int LegendBaseline(const LegendPlace& p, int textHeight) { return (p.rowTop + (p.rowTop + 20) + textHeight) / 2 - 1; }

namespace {

// A single function-local static shared by every painter in the process. It starts invalid, so the
// first drawing is full.
struct LastDrawn {
    bool valid = false;
    double axes[6] = {};
    std::string xLabel, yLabel;
};
LastDrawn& lastDrawn() {
    static LastDrawn record;
    return record;
}
// A null label compares as empty, the same as an empty one.
std::string First49(const PlotText& t) { return t ? t->substr(0, 49) : std::string(); }

}  // namespace

bool AxesOrLabelsChanged(const PlotAxisBlock& a, const PlotText& xLabel, const PlotText& yLabel) {
    LastDrawn& r = lastDrawn();
    const double now[6] = {a.xFrom, a.xTo, a.xStep, a.yFrom, a.yTo, a.yStep};
    const std::string xl = First49(xLabel), yl = First49(yLabel);
    // The new values are recorded whether or not they changed, so the next call compares against
    // this drawing.
    bool changed = !r.valid || xl != r.xLabel || yl != r.yLabel;
    for (int i = 0; i < 6; ++i) changed = changed || now[i] != r.axes[i];
    r.valid = true;
    std::copy(now, now + 6, r.axes);
    r.xLabel = xl;
    r.yLabel = yl;
    return changed;
}

void ForgetLastDrawn() { lastDrawn().valid = false; }

// A batch of one point is not a line, so it is not passed on. An empty sink is also skipped.
void PointBatch::Draw() {
    if (points_.size() > 1 && sink_) sink_(points_);
}

void PointBatch::MoveTo(Pixel p) {
    Draw();
    points_.clear();
    points_.push_back(p);
}

// The first point of an empty batch only starts it. When the batch is full, capacity grows by
// kGrowth up to kMaxCapacity. After that, each full batch is drawn and restarted from its last
// pixel, so consecutive batches join without a gap.
void PointBatch::LineTo(Pixel p) {
    if (points_.empty()) {
        points_.push_back(p);
        return;
    }
    if (points_.back() == p) return;
    if (points_.size() >= capacity_) {
        if (capacity_ < kMaxCapacity) {
            capacity_ += kGrowth;
        } else {
            Draw();
            const Pixel last = points_.back();
            points_.clear();
            points_.push_back(last);
        }
    }
    points_.push_back(p);
}

// Keeping the last point lets a following LineTo continue the same line.
void PointBatch::Flush() {
    if (points_.empty()) return;
    Draw();
    const Pixel last = points_.back();
    points_.clear();
    points_.push_back(last);
}

}  // namespace graph
