// The plotting client library: the calls through which a program sends
// graphs and curves to the plotting program Chartix (service "CHARTIX").
//
// Graph handles are indexes into this library's table of conversations;
// the table only grows. A handle whose graph the user has closed in Chartix
// stays valid but dead: every call on it fails at once.
//
// Texts are single-byte (Windows-1252) strings. Calls are meant for one
// thread (the program's user-interface thread).
#pragma once

// The calling program's instance (opaque; not looked at).
typedef void* PlotAppContext;

#ifdef __cplusplus
extern "C" {
#endif

// Opens the link (a conversation on the topic APPLICATION). When Chartix is
// not running and `directory` is given, starts `<directory>/Chartix`
// directly (no shell, no search path) and waits up to 15 seconds for its
// service. May be called again at any time, also after Chartix has ended.
// Nonzero when the link is open.
int InitializePlotDDE(PlotAppContext app, const char* directory, int flags);
// Ends every conversation; graph handles stay valid but dead.
void CleanupPlotDDE(PlotAppContext app);
// Nonzero between a successful InitializePlotDDE and CleanupPlotDDE.
int Plot_IsOpen(void);
// Nonzero when Chartix answers (asks for its version).
int Plot_GetVersion(PlotAppContext app);
// The titles of Chartix's graphs, each ended by "\n" ("" when none), or
// null. Valid until the next call of this function.
const char* Plot_GetGraphTitles(PlotAppContext app);
// The handle (0 or more) of the graph with this title, made when Chartix has
// none; negative on failure. A title holding a double quote or too long for
// a topic (TITLE("t") holds 246 bytes of it) is reached by its place among
// Chartix's titles (topic GRAPH(n)) and never made: negative when no open
// graph has it.
int Plot_GetGraphWithTitle(PlotAppContext app, const char* title);
// The graph's title, or null for a dead or unknown handle. Valid until the
// next call of this function.
const char* Plot_GetGraphTitle(int graph);
// Title (empty keeps the title), axes and tick-label decimals. 0 = done.
int Plot_SetGraphAttributes(int graph, const char* title, double xFrom, double xTo, double xStep, double yFrom,
                            double yTo, double yStep, double xAxisAtY, double yAxisAtX, short xDecimals,
                            short yDecimals);
// Defines (or updates) the curve `name`. Null or empty texts are not given;
// style 1 line, 2 bar, 3 point, 0 unchanged. 0 = done.
int Plot_AddLogicalCurve(int graph, const char* name, const char* title, const char* xUnits, const char* yUnits,
                         const char* xLabel, const char* yLabel, short style);
// Appends a run of count points to the curve. 0 = done; nonzero also for
// count 0 and for a curve the graph does not hold.
int Plot_AddData(int graph, const char* name, short count, const double* x, const double* y);
// Removes the curve's points, keeping its definition. 0 = done.
int Plot_ClearLogicalCurveData(int graph, const char* name);
// 0 exactly when the graph holds a curve of that name; nonzero otherwise,
// also when the graph or the link is gone.
int Plot_LogicalCurveExists(int graph, const char* name);
// Switches automatic redrawing on (nonzero) or off (0) and answers the
// previous setting (1 on, 0 off), which restores it when passed back. 1 on
// failure, so that a restore switches redrawing back on.
short Plot_AllowAutoRedraw(int graph, int allow);

#ifdef __cplusplus
}

#include <functional>
#include <memory>

// The same calls behind an interface, so that the views can be tested with
// a recording stand-in.
class PlotLink {
public:
    virtual ~PlotLink() = default;
    virtual int InitializePlotDDE(PlotAppContext app, const char* directory, int flags) = 0;
    virtual void CleanupPlotDDE(PlotAppContext app) = 0;
    virtual int Plot_IsOpen() = 0;
    virtual int Plot_GetVersion(PlotAppContext app) = 0;
    virtual const char* Plot_GetGraphTitles(PlotAppContext app) = 0;
    virtual int Plot_GetGraphWithTitle(PlotAppContext app, const char* title) = 0;
    virtual const char* Plot_GetGraphTitle(int graph) = 0;
    virtual int Plot_SetGraphAttributes(int graph, const char* title, double xFrom, double xTo, double xStep,
                                        double yFrom, double yTo, double yStep, double xAxisAtY, double yAxisAtX,
                                        short xDecimals, short yDecimals) = 0;
    virtual int Plot_AddLogicalCurve(int graph, const char* name, const char* title, const char* xUnits,
                                     const char* yUnits, const char* xLabel, const char* yLabel, short style) = 0;
    virtual int Plot_AddData(int graph, const char* name, short count, const double* x, const double* y) = 0;
    virtual int Plot_ClearLogicalCurveData(int graph, const char* name) = 0;
    virtual int Plot_LogicalCurveExists(int graph, const char* name) = 0;
    virtual short Plot_AllowAutoRedraw(int graph, int allow) = 0;
};

// The link to the real Chartix (forwards to the calls above).
PlotLink& ChartixPlotLink();

namespace dde {
class ClientWaitScope;
}

// While it lives, the calls above of this thread ask `whileWaiting` before
// they send (waitedMs 0) and every few tens of milliseconds while they wait
// for Chartix (the milliseconds that call has waited); false makes the call
// fail at once, sending nothing more. Starting Chartix asks it too, with -1
// (the start keeps its own time) every few tens of milliseconds.
class PlotWaitScope {
public:
    explicit PlotWaitScope(std::function<bool(int waitedMs)> whileWaiting);
    ~PlotWaitScope();
    PlotWaitScope(const PlotWaitScope&) = delete;
    PlotWaitScope& operator=(const PlotWaitScope&) = delete;

private:
    std::unique_ptr<dde::ClientWaitScope> scope_;
};
#endif
