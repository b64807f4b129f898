// Test support: a PlotLink that records every call as a line of text and
// keeps graphs and curves the way Chartix answers for them.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chartlink.h"

// Every override except Plot_IsOpen and Plot_GetGraphTitles adds one text line to calls before it
// answers. Tests read those lines through Calls, and set answering or attributesResult to choose
// the replies.
class RecordingPlotLink : public PlotLink {
public:
    std::vector<std::string> calls;
    // A title's index in this vector is the graph handle returned for it. Titles are only ever
    // appended, so handles stay the same.
    std::vector<std::string> titles;  // by handle
    // Keys are (graph, curve name). Plot_AddData refuses any pair that Plot_AddLogicalCurve has
    // not inserted here.
    std::set<std::pair<int, std::string>> curves;
    std::map<std::pair<int, std::string>, std::vector<std::pair<double, double>>> points;
    bool open = true;
    bool answering = true;     // Plot_GetVersion
    int attributesResult = 0;  // Plot_SetGraphAttributes
    short redraw = 1;
    struct Attr {
        double xFrom, xTo, xStep, yFrom, yTo, yStep, xAxisAtY, yAxisAtX;
        short xDec, yDec;
    } lastAttr{};
    std::string lastTitles;

    // Null is logged as null, without quotes, so a missing argument can be told apart from an
    // empty one.
    static std::string S(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }
    void Log(const std::string& s) { calls.push_back(s); }
    // The calls whose text begins with prefix.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }

    int InitializePlotDDE(PlotAppContext, const char* dir, int) override {
        Log("Init " + S(dir));
        open = true;
        return 1;
    }
    void CleanupPlotDDE(PlotAppContext) override {
        Log("Cleanup");
        open = false;
    }
    int Plot_IsOpen() override { return open; }
    int Plot_GetVersion(PlotAppContext) override {
        Log("GetVersion");
        return answering;
    }
    const char* Plot_GetGraphTitles(PlotAppContext) override {
        // The returned pointer points into lastTitles and stays valid only until the next call.
        // For example, titles {"A","B"} give "A\nB\n".
        lastTitles.clear();
        for (const auto& t : titles) lastTitles += t + "\n";
        return lastTitles.c_str();
    }
    int Plot_GetGraphWithTitle(PlotAppContext, const char* title) override {
        Log("GraphWithTitle " + S(title));
        // While not answering, the lookup fails with -1 and adds no title.
        if (!answering) return -1;
        for (size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == title) return static_cast<int>(i);
        // An unknown title becomes a new graph, so asking again for the same title gives the same
        // handle.
        titles.push_back(title);
        return static_cast<int>(titles.size() - 1);
    }
    const char* Plot_GetGraphTitle(int graph) override {
        Log("GraphTitle " + std::to_string(graph));
        if (!answering || graph < 0 || graph >= static_cast<int>(titles.size())) return nullptr;
        return titles[static_cast<size_t>(graph)].c_str();
    }
    int Plot_SetGraphAttributes(int graph, const char* title, double xFrom, double xTo, double xStep, double yFrom,
                                double yTo, double yStep, double xAxisAtY, double yAxisAtX, short xDec,
                                short yDec) override {
        char buf[200];
        // The log line leaves out xAxisAtY and yAxisAtX; only lastAttr keeps them. Text longer
        // than the buffer is cut short.
        std::snprintf(buf, sizeof buf, "Attributes %d %s x %g..%g/%g y %g..%g/%g dec %d %d", graph, S(title).c_str(),
                      xFrom, xTo, xStep, yFrom, yTo, yStep, xDec, yDec);
        Log(buf);
        // This is stored before the checks, so lastAttr holds the arguments even when the call
        // fails.
        lastAttr = {xFrom, xTo, xStep, yFrom, yTo, yStep, xAxisAtY, yAxisAtX, xDec, yDec};
        if (graph < 0 || !answering) return 1;
        return attributesResult;
    }
    int Plot_AddLogicalCurve(int graph, const char* name, const char* title, const char* xUnits, const char* yUnits,
                             const char* xLabel, const char* yLabel, short style) override {
        Log("Curve " + std::to_string(graph) + " " + S(name) + " " + S(title) + " " + S(xUnits) + " " + S(yUnits) +
            " " + S(xLabel) + " " + S(yLabel) + " " + std::to_string(style));
        // A negative handle or not answering fails with 1. On success the pair goes into the set;
        // adding the same pair twice changes nothing.
        if (graph < 0 || !answering) return 1;
        curves.insert({graph, name});
        return 0;
    }
    int Plot_AddData(int graph, const char* name, short count, const double* x, const double* y) override {
        Log("Data " + std::to_string(graph) + " " + S(name) + " " + std::to_string(count));
        // Returns 1 and stores nothing for an unknown curve or a count of zero or less. Points
        // build up across calls: two calls of 3 give 6.
        if (!curves.count({graph, name}) || count <= 0) return 1;
        auto& p = points[{graph, name}];
        for (int i = 0; i < count; ++i) p.push_back({x[i], y[i]});
        return 0;
    }
    int Plot_ClearLogicalCurveData(int graph, const char* name) override {
        Log("Clear " + std::to_string(graph) + " " + S(name));
        // Only the points are erased and the curve stays in curves, so Exists still finds it.
        // Returns 0 even if nothing was stored.
        points.erase({graph, name});
        return 0;
    }
    int Plot_LogicalCurveExists(int graph, const char* name) override {
        Log("Exists " + std::to_string(graph) + " " + S(name));
        // Returns 0 when the curve exists, keeping the 0-means-success convention used by the
        // other calls.
        return curves.count({graph, name}) ? 0 : 1;
    }
    short Plot_AllowAutoRedraw(int graph, int allow) override {
        Log("Redraw " + std::to_string(graph) + " " + std::to_string(allow));
        // Returns the previous setting so a caller can put it back.
        short was = redraw;
        redraw = static_cast<short>(allow);
        return was;
    }
};
