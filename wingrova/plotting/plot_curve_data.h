// The staging record of one curve for the plotting program: up to 300
// points with the curve's title, units and axis labels. Plain data, free of
// Qt and of the plotting link: the table models fill it, the plotting
// client (plot_client.h) sends it.
#pragma once

#include <string>

inline constexpr int kPlotMaxPoints = 300;

struct PlotCurveData {
    short count = 0;  // points in use, 0..300
    std::string title, xUnits, yUnits, xLabel, yLabel;
    double x[kPlotMaxPoints] = {};
    double y[kPlotMaxPoints] = {};
};
