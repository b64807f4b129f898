// Times a full drawing of a plot of 8 curves of 300 points each into a
// full-screen picture (1920 x 1080 and 1280 x 1024), and a partial drawing
// after a run was appended to the first curve. Prints the median of the
// repetitions in milliseconds. Runs on the offscreen platform.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "akbenchargs.h"
#include "aktext.h"
#include "graph_painter.h"

namespace {

// Builds a plot with axes 0..300 by 25 and 0..1000 by 100, and eight one-run curves of 300 points:
// curves 0 to 4 are lines, 5 and 6 are points, and 7 is a bar curve. pointCurveSeen is set to 1 so
// that DrawGraph never toggles forceScales when it meets the first point curve. Every repetition
// therefore draws with the same scales.
Plot MakePlot() {
    Plot plot;
    plot.title = "Eight curves of 300 points";
    plot.liveAxes.xTo = 300;
    plot.liveAxes.xStep = 25;
    plot.liveAxes.yTo = 1000;
    plot.liveAxes.yStep = 100;
    plot.pointCurveSeen = 1;
    for (int c = 0; c < 8; ++c) {
        PlotCurve* curve = plot.NewCurve();
        curve->name = "c" + std::to_string(c);
        curve->title = "Curve " + std::to_string(c + 1);
        curve->colour = static_cast<int16_t>(c);
        curve->style = c < 5 ? kStyleLine : (c < 7 ? kStylePoint : kStyleBar);
        std::vector<double> x(300), y(300);
        for (int i = 0; i < 300; ++i) {
            x[i] = i;
            // The values stay within 100..900, inside the y axis, so the curves are not clipped.
            // The phase c offsets each curve from the others.
            y[i] = 500 + 400 * std::sin(i / 30.0 + c);
        }
        curve->AddRun(300, x.data(), y.data());
    }
    return plot;
}

// Each call is timed on its own and the times are sorted. Element size/2 is returned, which for an
// even count is the upper of the two middle times. reps must be at least 1, or t[0] would be read
// from an empty vector.
template <class F> double MedianMs(int reps, F f) {
    std::vector<double> t;
    for (int i = 0; i < reps; ++i) {
        auto a = std::chrono::steady_clock::now();
        f();
        auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QGuiApplication is built, so the offscreen default must be set
    // before that. A platform already given in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const int reps = static_cast<int>(appkit::WholeArgument(argc, argv, 1, 21, 1, 100000));
    Plot plot = MakePlot();
    for (QSize size : {QSize(1920, 1080), QSize(1280, 1024)}) {
        QImage image(size, QImage::Format_RGB32);
        const DrawSurface surface{size.width(), size.height(), false, true};
        const double full = MedianMs(reps, [&] {
            // Clearing the record makes each repetition also pay for recording the axes, as a
            // first drawing does. The last full repetition leaves the record matching the plot, so
            // the partial timings below are not promoted to full drawings.
            graph::ForgetLastDrawn();
            QPainter p(&image);
            GraphPainter(p, plot, surface).DrawGraph(0, true);
        });
        const double partial = MedianMs(reps, [&] {
            QPainter p(&image);
            // With full false, nothing is cleared and the title, labels, grid and axes are not
            // drawn again. The curves are drawn over the picture left by the full drawings.
            GraphPainter(p, plot, surface).DrawGraph(0, false);
        });
        std::printf("%dx%d: full drawing %.2f ms, partial drawing (newest runs) %.2f ms\n", size.width(), size.height(),
                    full, partial);
    }
    return 0;
}
