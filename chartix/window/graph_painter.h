// Draws a plot's graph with a QPainter: the clear, axis labels, title,
// grid, axes, and the curves with their legend entries, in that order, on
// the screen's backing picture or on a printed page.
//
// The caller sets up the painter (for a page: a transform from the page's
// size in screen pixels to the device) and passes the drawing size in
// screen pixels. Drawing never shows a message and never changes the plot,
// except for the first point curve's toggle of forceScales, which the
// answer reports so that the caller can repaint.
#pragma once

#include "graph_geometry.h"
#include "plot_model.h"

#include <QPen>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

class QFontMetrics;
class QPainter;

// A text that a drawing put down, and the box it took (for tests).
struct DrawnText {
    enum Kind { Title, XLabel, YLabel, XTick, YTick, Legend, Note };
    Kind kind = Title;
    QString text;
    QRect box;
};

struct DrawSurface {
    int width = 0;
    int height = 0;
    bool printing = false;     // geometric 2-unit pens, legend underlines and bar outlines
    bool colourDevice = true;  // false: monochrome pens and hatches
};

class GraphPainter {
public:
    GraphPainter(QPainter& painter, Plot& plot, const DrawSurface& surface);

    // Draws from draw position `start`; a full drawing clears and draws the
    // frame of the graph first. Full drawings draw every run, partial ones the
    // newest run of each curve (every run with allRuns). A drawing becomes
    // full when the axes or the newest curve's labels differ from the last
    // drawn ones. Axes that cannot be drawn (graph::AxesProblem) give the
    // title, the legend and, where the graph would be, why nothing else is
    // drawn. Answers true when forceScales was toggled.
    bool DrawGraph(int start, bool full, bool allRuns = false);

    // Records every text drawn from now on into `log` (none: stop).
    void SetTextLog(std::vector<DrawnText>* log) { log_ = log; }

private:
    // Draws a text with its baseline at (x, baseline) and records it.
    void PutText(DrawnText::Kind kind, int x, int baseline, const QString& text, const QFontMetrics& fm);
    void Clear();
    void DrawWithoutAxes(const std::string& problem);
    void DrawAxisLabels();
    void DrawTitle();
    void DrawGrid();
    void DrawAxes();
    void DrawCurve(const PlotCurve& curve, int place, int barShift, bool allRuns);
    void DrawLegend(const PlotCurve& curve, int place, const graph::CurveLook& look);
    void DrawLineRun(const Curve& run);
    void DrawBarRun(const Curve& run, int barShift);
    void DrawPointRun(const Curve& run);
    void FillRect(const graph::PixRect& r, bool outline);
    void SetCurvePens(const graph::CurveLook& look);
    QPen Pen(graph::Rgb colour, int units, Qt::PenStyle style) const;
    double TitleCentre() const;

    QPainter& p_;
    Plot& plot_;
    DrawSurface s_;
    graph::Scales scales_;
    double w_ = 0;  // the box in user units
    double h_ = 0;
    std::vector<DrawnText>* log_ = nullptr;
    bool axesDrawn_ = true;
};
