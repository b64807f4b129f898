// How a view plots. The machinery is in wingrova/plotting: plot_client.h
// (Qt-free: the staging record ThePlotCurveData(), SendTableToPlot,
// SendCurveToPlot, SentCurve and SentCurveCollection, PlotStemMap) and
// plot_dialogs.h (the plot dialogs, ChoosePlotVariable, PlotTable, the
// stem map with its refusal box).
//
// A column view (TCustomView and its subclasses) needs nothing: command 208
// (Ctrl+L) runs TCustomView::CmPlotCurve, and every WriteTable ends with
// UpdateSentCurves(), which re-sends the curves marked "Update graph if data
// changes".
//
// A view with its own layout wires its 208 like this (one variable into the
// standard graph):
//
//   onCommand(CmPlot, [this] {
//       std::vector<std::string> names = ...;          // the variables offered
//       short index = 0; std::string name, curveName;
//       if (!ChoosePlotVariable(this, doc(), names, &index, &name, &curveName)) return;
//       PlotCurveData& data = ThePlotCurveData();
//       data.title = curveName;                          // a new title: a new curve
//       data.xLabel = ...; data.xUnits = ...;            // e.g. "Height", "m"/"ft"
//       data.yLabel = name; data.yUnits = ...;
//       ApplyAxisLabelMode(data, PlotPreferences().plotAxis1);
//       data.count = 0;                                  // at most kPlotMaxPoints
//       for (...) { data.x[data.count] = ...; data.y[data.count] = ...; ++data.count; }
//       PlotTable(this, data, xFrom, xTo, xStep, PlotPreferences().plotType);
//   });
//
// More than 300 points go in runs: after the first run set data.title to
// kSameCurveMarker and send the next run the same way. With no rows, send
// nothing. The stand dialogs' stem-map button calls
// PlotStemMap(parent, record, curve) with a SentCurve of their own
// (name "UnNamed", styleFlags 1, position -1, graph -1).
#pragma once

#include "plot_client.h"
#include "plot_dialogs.h"

// Command 208 of the views ("P&lot...\tCtrl+L").
inline constexpr int kPlotCommand = 208;
