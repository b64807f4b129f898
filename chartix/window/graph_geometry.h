// The graph renderer's arithmetic, free of Qt: the graph box and scales,
// the pixel of a point, ticks with the join rule, clipping of segments to
// the box, bar and point rectangles, legend places, the colour, pen and
// brush of a curve on colour and monochrome devices, the point batch, and
// the process-wide record of the last drawn axes that decides between a
// full and a partial drawing.
//
// All positions are in the drawing's pixels (screen pixels; a print-out
// draws at the page's size in screen pixels and scales). Rectangles have
// exclusive right and bottom edges. Nothing here draws.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plot_model.h"

namespace graph {

// The graph box spans x kBoxLeft .. width-kBoxRight and y kBoxTop ..
// height-kBoxBottom.
constexpr int kBoxLeft = 50;
constexpr int kBoxRight = 20;
constexpr int kBoxTop = 50;
constexpr int kBoxBottom = 130;
// The smallest drawing size of a graph window.
constexpr int kMinWidth = 300;
constexpr int kMinHeight = 250;
// Tick and grid counts above this are not drawn (the dialog's own limit).
constexpr int kMaxTicks = 25000;
// Decimals of tick labels are kept within 0..kMaxDecimals.
constexpr int kMaxDecimals = 9;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
// The colour table: 0 black, 1 blue, 2 red, 3 dark green, 4 magenta,
// 5 brown, 6 dark grey, 7 light grey, 8 white.
extern const Rgb kColours[9];
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{128, 128, 128};

enum class PenStyle { Solid, DashDot, DashDotDot, Dot, Dash };
enum class BrushStyle { Solid, Cross, BDiag, FDiag, Horizontal, Vertical, DiagCross };

// What one curve is drawn with.
struct CurveLook {
    Rgb pen;
    PenStyle penStyle = PenStyle::Solid;
    Rgb brush;
    BrushStyle brushStyle = BrushStyle::Solid;
    Rgb text;  // the legend title
};
// A stored colour index taken into 0..7.
int ColourIndex(int colour);
// colourDevice: more than 8 colours. barOrPoint: the curve (or its legend
// sample) is a bar or point curve.
CurveLook ChooseCurveLook(int colour, bool colourDevice, bool barOrPoint);
// Axes and axis labels: red on colour devices, else black.
Rgb AxesColour(bool colourDevice);

// Pixels per user unit (32-bit floats, as drawn). Zero for an axis whose
// range is zero.
struct Scales {
    float x = 0;
    float y = 0;
};
Scales ComputeScales(const PlotAxisBlock& axes, bool forceScales, int width, int height);
// False when the axes cannot be drawn at all (a range or step that is not a
// finite number, or a range running backwards).
bool AxesDrawable(const PlotAxisBlock& axes);
// Why a graph whose axes cannot be drawn shows no curve, and what to do,
// for the window to say in its place ("Nothing is drawn: the X-Axis runs
// backwards, from 250 to 0. Set the axes with Options, Set Title and
// Axes."); "" where the axes can be drawn. A figure that is no number is
// said so, an infinite one as infinite; a range running backwards with
// its ends as the axis labels them (its decimals).
std::string AxesProblem(const PlotAxisBlock& axes);

struct Pixel {
    int x = 0;
    int y = 0;
    bool operator==(const Pixel&) const = default;
};
// ux, uy: user units from the axes' start (x - xFrom, y - yFrom).
Pixel ToPixel(double ux, double uy, Scales s, int height);
// A pixel coordinate from a value in pixels, truncated like an integer
// conversion and kept within the integer range.
int PixelCoord(double v);

struct PixRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool operator==(const PixRect&) const = default;
};

// One tick of an axis: its value, its distance from the axis start in user
// units, and whether its tick mark and its label are drawn.
struct Tick {
    double value = 0;
    double at = 0;
    bool mark = true;
    bool label = true;
};
// Number of steps n (ticks 0..n): (to - from) / step + 0.5 cut to a whole
// number, 0 when step is 0; -1 when the ticks are not drawn (more than
// kMaxTicks, or a step or range that is not a finite number).
int TickCount(double from, double to, double step);
// The ticks of an axis running from `from` by `step`; a tick within step/2
// of `join` (the other axis's position on this one) has no mark, and a
// label only when showJoinLabel is set.
std::vector<Tick> AxisTicks(double from, double to, double step, double join, bool showJoinLabel);
// The tick label text: "%1.*f" in the C locale, decimals kept in 0..9.
std::string TickLabel(double value, int decimals);

// Where one tick label lies along its axis, in pixels (from < to; for the
// Y axis the label's top and bottom), and whether the tick has a label.
struct LabelExtent {
    double from = 0;
    double to = 0;
    bool shown = true;
};
// Pixels kept free between two neighbouring tick labels.
constexpr double kLabelGap = 4;
// Thins tick labels that would run into each other: the smallest stride k
// (1, 2, 3, ...) for which the shown labels of the ticks i with i % k == 0
// keep at least `gap` pixels between neighbours. A label is drawn when it
// is shown and its index is a multiple of the stride. One label (or none)
// always fits.
int LabelStride(const std::vector<LabelExtent>& labels, double gap = kLabelGap);

// A text centred on `centre` within a drawing `width` pixels wide, kept
// `margin` pixels from both edges: its left end, and the width it may
// take. A text wider than the room is given the room (and elided by the
// caller); one that fits is moved inside when centring would cut it.
struct TextPlace {
    int left = 0;
    int maxWidth = 0;
    bool elided = false;
};
TextPlace CentredText(double centre, int textWidth, int width, int margin = 5);

// A segment in user units from the axes' start.
struct Segment {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Clips a segment to the box 0..w by 0..h. An end outside is moved along
// the segment onto the box edge, first for x, then for y; where the
// segment's extent in that direction is below 0.01 the coordinate is kept.
// A segment with both ends outside is drawn only when it crosses the box.
// A direction whose extent is 0 (a zero axis range) does not clip: every
// value lies on the base line. False: nothing to draw.
bool ClipSegment(Segment& s, double w, double h);
bool InsideBox(double ux, double uy, double w, double h);

// The shift of the k-th of n visible bar curves: 12k - 6n + 6 pixels.
int BarShift(int k, int n);
// The bar of a point: 12 pixels wide, centred on the point's x plus the
// shift, from the base (uy = 0) to the point, cut at the box; none when
// the point's x lies outside the box or the bar has no height.
std::optional<PixRect> BarRect(double ux, double uy, double w, double h, Scales s, int height, int shift);
// The 3 x 3 marker of a point inside the box; none outside.
std::optional<PixRect> PointRect(double ux, double uy, double w, double h, Scales s, int height);

// Legend place e: column e / 4, row e % 4. rowTop = height - B with
// B = (4 - row) x 20 + 10; cx = column x (width - 20) / 2 + 10.
struct LegendPlace {
    int cx = 0;
    int rowTop = 0;
};
LegendPlace LegendPlacement(int place, int width, int height);
// The legend title's baseline for a text height.
int LegendBaseline(const LegendPlace& p, int textHeight);

// Decides whether a drawing must be full: true when the six axis values or
// the first 49 characters of the newest curve's axis labels differ from
// those last drawn by any view of the process. Records the new ones.
bool AxesOrLabelsChanged(const PlotAxisBlock& axes, const PlotText& xLabel, const PlotText& yLabel);
// Forgets the record (the next drawing is full).
void ForgetLastDrawn();

// Collects the pixels of a polyline and hands them out in batches: a point
// equal to the last one is dropped; the batch grows by 10 points up to 2000,
// after which a full batch is drawn and restarted from its last point.
class PointBatch {
public:
    using Sink = std::function<void(const std::vector<Pixel>&)>;
    static constexpr std::size_t kFirstCapacity = 10;
    static constexpr std::size_t kGrowth = 10;
    static constexpr std::size_t kMaxCapacity = 2000;

    explicit PointBatch(Sink sink) : sink_(std::move(sink)) {}
    // Draws the batch so far and starts a new one at p.
    void MoveTo(Pixel p);
    void LineTo(Pixel p);
    // Draws the batch (two points or more) and keeps only its last point.
    void Flush();
    bool Empty() const { return points_.empty(); }
    Pixel Last() const { return points_.back(); }
    std::size_t Capacity() const { return capacity_; }

private:
    void Draw();
    Sink sink_;
    std::vector<Pixel> points_;
    std::size_t capacity_ = kFirstCapacity;
};

}  // namespace graph
