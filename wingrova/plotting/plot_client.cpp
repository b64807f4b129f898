/*
 * Drives the plotting program Chartix through a PlotLink. It sets up graph axes, sends curves and
 * tables as runs of points, packs a column view's variable into points, times the waits for
 * Chartix to answer, and lays out and sends stem maps. One hidden ClientState is shared by every
 * send. It holds the graphs made, the counters behind new titles, the curve each kind of send last
 * created, and the y extent sent into each graph, so each axis is rebuilt to cover every curve
 * sent into that graph. A run titled kSameCurveMarker continues the curve last created.
 * PlotStemMap lays out species and feeds them through StemMapSender, which batches points, pauses
 * auto redraw and records refused species.
 */
#include "plot_client.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "aktext.h"
#include "standsim.h"
#include "stem_map.h"
#include "units.h"

// When a run's title equals this text, SendCurveToPlot and SendTableToPlot add its points to the
// curve they last created instead of starting a new one.
const std::string kSameCurveMarker = "\t\t\t\t\t\t                  \nsame\n";

namespace {

struct ClientState {
    std::vector<int> graphs;  // PlotGraphTable
    int graphCounter = 0;     // "%s (%d)" of new graphs
    int curveCounter = 0;     // "%s(%d)" of new curves
    // Set by the first send whose attributes are accepted, which seeds lastGraph.
    bool graphRemembered = false;
    std::string lastName;
    int lastGraph = -1;
    // SendTableToPlot's own.
    bool noTableYet = true;
    std::string tableLastName;
    int tableLastGraph = -1;
    int tableNameCounter = 0;
    int tableGraphCounter = 0;
    std::vector<int> tableGraphs;  // the graphs tables were sent to
    // The y values each graph's curves span, as sent from here: a graph's
    // axis always covers every curve sent into it.
    std::map<int, PlotYExtent> extents;
};

// A function-local static shared by every send; ResetPlotClientState replaces it with a
// default-built one.
ClientState& TheClientState() {
    static ClientState s;
    return s;
}

const char* Str(const std::string& s) { return s.c_str(); }

// The folder Chartix is started from, or none.
const char* ProgramFolder(const PlotClientSettings& st) {
    // nullptr when starting is off or no folder is set, so InitializePlotDDE gets no folder.
    return st.startPlotProgram && !st.programFolder.empty() ? st.programFolder.c_str() : nullptr;
}

// Bit 1 wins over bit 2: flags 3 give style 3, flags 2 give 2, flags 0 give 1.
int StyleOf(int styleFlags) {
    if (styleFlags & 1) return 3;
    if (styleFlags & 2) return 2;
    return 1;
}

// Integer division truncates toward zero, so the quotient is lowered when a remainder exists and
// the signs differ: -7 / 2 gives -3, corrected to -4.
long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
// Ceiling through floor of the negation: CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

// The link's result is returned as is; callers treat 0 as accepted.
int SetAttributes(PlotLink& link, int graph, const PlotControlPacket& p) {
    return link.Plot_SetGraphAttributes(graph, p.title.c_str(), p.xFrom, p.xTo, p.xStep, p.yFrom, p.yTo, p.yStep,
                                        p.xAxisAtY, p.yAxisAtX, static_cast<short>(p.xDecimals),
                                        static_cast<short>(p.yDecimals));
}

// Numbered("Vol", 3, "(%d)") gives "Vol(3)".
std::string Numbered(const std::string& text, int n, const char* form) { return text + appkit::cfmt(form, n); }

// The title of a new graph: the window title and the next number of
// `counter` that no graph open in the plotting program has, whoever sent
// it (another copy of this program plots into the same graphs).
std::string UnusedGraphTitle(PlotLink& link, const PlotClientSettings& st, int& counter) {
    // The leading "\n" lets the first title match the "\n title \n" pattern. With "Stand (1)" open
    // and the counter at 0, the next title is "Stand (2)"; the counter keeps its value between
    // calls.
    const char* answer = link.Plot_GetGraphTitles(st.app);
    // Each title is ended by a line break.
    const std::string open = "\n" + std::string(answer ? answer : "");
    for (;;) {
        const std::string title = st.windowTitle + appkit::cfmt(" (%d)", ++counter);
        if (open.find("\n" + title + "\n") == std::string::npos) return title;
    }
}

// The data title as a curve title: cut before its last "(".
std::string DisplayTitle(const std::string& title) {
    // "Height (m)" gives "Height " with its trailing space; a title without "(" is kept whole.
    size_t at = title.rfind('(');
    return at == std::string::npos ? title : title.substr(0, at);
}

std::string SpeciesCode(const SPECIES_DESC& s) {
    // strnlen bounds the fixed-size code field, which may have no terminator, before trailing
    // spaces are dropped.
    std::string code(s.code, strnlen(s.code, sizeof s.code));
    while (!code.empty() && code.back() == ' ') code.pop_back();
    return code;
}

}  // namespace

PlotCurveData& ThePlotCurveData() {
    static PlotCurveData data;
    return data;
}

PlotClientSettings& PlotSettings() {
    static PlotClientSettings settings;
    return settings;
}

PlotLink& ActivePlotLink() {
    PlotLink* link = PlotSettings().link;
    // A link set in the settings replaces the Chartix link, so another PlotLink can be put in its
    // place.
    return link ? *link : ChartixPlotLink();
}

void ResetPlotClientState() { TheClientState() = ClientState(); }

const std::vector<int>& PlotGraphTable() { return TheClientState().graphs; }

// --- graph set-up ------------------------------------------------------------------

PlotYExtent PlotYExtentOf(const PlotCurveData& data) {
    // The y range always reaches 0.
    PlotYExtent e;
    // Only the first count points, at most kPlotMaxPoints, are read. Values at or below -25000
    // never lower lo, and values at or above 500000 never raise hi: y = {-30000, 5, 600000} raises
    // hi to 5 at most.
    for (int i = 0; i < data.count && i < kPlotMaxPoints; ++i) {
        if (data.y[i] > -25000 && data.y[i] < e.lo) e.lo = data.y[i];
        if (data.y[i] < 500000 && data.y[i] > e.hi) e.hi = data.y[i];
    }
    return e;
}

static PlotYExtent Union(PlotYExtent a, PlotYExtent b) { return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)}; }

// Each span is at least 1, and the scales match when the larger span is at most ten times the
// smaller: {0, 50} and {0, 400} match, {0, 50} and {0, 600} do not.
bool SameYScale(PlotYExtent a, PlotYExtent b) {
    auto span = [](PlotYExtent e) { return std::max(std::max(std::fabs(e.lo), std::fabs(e.hi)), 1.0); };
    const double sa = span(a), sb = span(b);
    return std::max(sa, sb) <= 10.0 * std::min(sa, sb);
}

void BuildPlotControlPacket(PlotControlPacket& packet, const PlotCurveData& data, float xFrom, float xTo, float xStep) {
    BuildPlotControlPacket(packet, PlotYExtentOf(data), xFrom, xTo, xStep);
}

// Range r picks the step: below 0.5 it is 0.01, below 3 it is 0.1, otherwise 1, 2 or 5 times a
// power of ten. For r = 37, w = 1 gives 5; for r = 120, w = 10 gives 20.
void BuildPlotControlPacket(PlotControlPacket& packet, PlotYExtent extent, float xFrom, float xTo, float xStep) {
    // A flat curve gets a range of 1.
    double yMin = extent.lo, yMax = extent.hi;
    // yMin 7 gives the range 7 to 8.
    if (yMin == yMax) yMax = yMin + 1;
    // The step.
    const double r = yMax - yMin;
    long long stepK;  // the step in thousandths
    if (r < 0.5) {
        stepK = 10;
        packet.yDecimals = 2;
    } else if (r < 3) {
        stepK = 100;
        packet.yDecimals = 1;
    } else {
        packet.yDecimals = 0;
        long long w = 1;
        for (;;) {
            if (r <= 10.0 * w) {
                stepK = 1000 * w;
                break;
            }
            if (r <= 20.0 * w) {
                stepK = 2000 * w;
                break;
            }
            if (r <= 50.0 * w) {
                stepK = 5000 * w;
                break;
            }
            w *= 10;
        }
    }
    // The ends on whole steps, worked in thousandths.
    const long long lo = static_cast<long long>(std::floor(yMin)) * 1000;
    const long long hi = static_cast<long long>(std::ceil(yMax)) * 1000;
    packet.yStep = static_cast<double>(stepK) / 1000.0;
    packet.yFrom = static_cast<double>(FloorDiv(lo, stepK) * stepK) / 1000.0;
    packet.yTo = static_cast<double>(CeilDiv(hi, stepK) * stepK) / 1000.0;
    // A single x value is widened to a range.
    double x0 = xFrom, x1 = xTo, step = xStep;
    // h grows by tens until it reaches |x|: x = 250 becomes -750 to 1250 with step 1000, and x = 0
    // becomes -10 to 10.
    if (xFrom == xTo) {
        double h = 10;
        while (h < std::fabs(x0)) h *= 10;
        x0 -= h;
        x1 += h;
        step = h;
    }
    packet.xFrom = x0;
    packet.xTo = x1;
    packet.xStep = step;
    packet.tag = "**CONTROL PACKET**";
    // The axes cross at the lower-left corner, and the title goes out empty.
    packet.xAxisAtY = packet.yFrom;
    packet.yAxisAtX = packet.xFrom;
    packet.xDecimals = Table_Precision;
    packet.title.clear();
}

// Mode 0 clears both labels, mode 2 uses the units alone, and mode 3 adds "(units)" unless the
// units are empty or already in the label; "Height" with "m" becomes "Height (m)". Other modes
// leave the labels.
void ApplyAxisLabelMode(PlotCurveData& data, int mode, size_t cut) {
    auto both = [cut](std::string& label, const std::string& units) {
        if (units.empty() || label.find(units) != std::string::npos) return;
        label = label + " (" + units + ")";
        if (label.size() > cut) label.resize(cut);
    };
    switch (mode) {
        case 0:
            data.xLabel.clear();
            data.yLabel.clear();
            break;
        case 2:
            data.xLabel = data.xUnits.substr(0, cut);
            data.yLabel = data.yUnits.substr(0, cut);
            break;
        case 3:
            both(data.xLabel, data.xUnits);
            both(data.yLabel, data.yUnits);
            break;
        default: break;
    }
}

// --- the collection ------------------------------------------------------------------

SentCurve& SentCurveCollection::AppendSentCurve(std::unique_ptr<SentCurve> curve) {
    // The unique_ptr owns the curve on the heap, so the returned reference stays valid when the
    // vector grows.
    curves_.push_back(std::move(curve));
    return *curves_.back();
}

// --- sending ---------------------------------------------------------------------------

int EnsurePlotConnection() {
    PlotLink& link = ActivePlotLink();
    const PlotClientSettings& st = PlotSettings();
    // A non-zero version answer is taken as connected and returns 0 without initialising.
    if (link.Plot_GetVersion(st.app) != 0) return 0;
    return link.InitializePlotDDE(st.app, ProgramFolder(st), 0);
}

// An update clears the curve's points and re-adds it under its stored name with no axis change. A
// new send connects, makes a graph if needed, widens the axis and adds a curve unless continuing.
// The result is true only when every link call returned 0.
bool SendCurveToPlot(PlotCurveData& data, float xFrom, float xTo, float xStep, int styleFlags, SentCurve* curve,
                     bool update) {
    if (!curve) return false;
    PlotLink& link = ActivePlotLink();
    ClientState& s = TheClientState();
    const short style = static_cast<short>(StyleOf(styleFlags));
    const int count = std::clamp<int>(data.count, 0, kPlotMaxPoints);
    int result;
    std::string name;
    if (update) {
        link.Plot_ClearLogicalCurveData(curve->graph, curve->name.c_str());
        result = link.Plot_AddLogicalCurve(curve->graph, curve->name.c_str(), nullptr, nullptr, nullptr,
                                           Str(data.xLabel), Str(data.yLabel), style);
        name = curve->name;
    } else {
        EnsurePlotConnection();
        PlotControlPacket packet;
        // A curve without a graph gets a new one under an unused numbered title, recorded in the
        // graph table.
        if (curve->graph < 0) {
            const std::string title = UnusedGraphTitle(link, PlotSettings(), s.graphCounter);
            const int graph = link.Plot_GetGraphWithTitle(PlotSettings().app, title.c_str());
            s.graphs.push_back(graph);
            curve->graph = graph;
        }
        // The axis covers this curve and every one sent into the graph before.
        PlotYExtent extent = PlotYExtentOf(data);
        if (auto it = s.extents.find(curve->graph); it != s.extents.end()) extent = Union(extent, it->second);
        BuildPlotControlPacket(packet, extent, xFrom, xTo, xStep);
        result = SetAttributes(link, curve->graph, packet);
        // The extent is stored only after the link accepts the axis, so a refused send leaves the
        // stored axis as it was.
        if (result == 0) {
            s.extents[curve->graph] = extent;
            if (!s.graphRemembered) {
                s.graphRemembered = true;
                s.lastGraph = curve->graph;
            }
            const std::string& title = data.title;
            // A marker run never creates a curve. Any other run creates one under curve->name when
            // the existence check on the title is non-zero, or when the title or graph differs
            // from the last ones stored.
            if (title != kSameCurveMarker && (link.Plot_LogicalCurveExists(curve->graph, title.c_str()) != 0 ||
                                              title != s.lastName || curve->graph != s.lastGraph)) {
                s.lastName = curve->name;
                s.lastGraph = curve->graph;
                result = link.Plot_AddLogicalCurve(curve->graph, curve->name.c_str(), DisplayTitle(title).c_str(),
                                                   Str(data.xUnits), Str(data.yUnits), Str(data.xLabel),
                                                   Str(data.yLabel), style);
            }
        }
        // The data goes to the curve last created, which is how marker runs reach the curve that
        // opened them.
        name = s.lastName;
    }
    if (result == 0) result = link.Plot_AddData(curve->graph, name.c_str(), static_cast<short>(count), data.x, data.y);
    return result == 0;
}

// Returns 1 when the points were taken and 0 otherwise, the reverse of the link's convention. The
// graph is the one titled with the window title, else a new numbered one from tableGraphCounter.
int SendTableToPlot(PlotCurveData& data, float xFrom, float xTo, float xStep, int styleFlags) {
    PlotLink& link = ActivePlotLink();
    ClientState& s = TheClientState();
    const PlotClientSettings& st = PlotSettings();
    PlotControlPacket packet;
    int graph = -1;
    bool found = false;
    if (s.noTableYet) {
        s.noTableYet = false;
        link.InitializePlotDDE(st.app, ProgramFolder(st), 0);
        graph = link.Plot_GetGraphWithTitle(st.app, st.windowTitle.c_str());
    } else {
        for (int g : s.graphs) {
            const char* t = link.Plot_GetGraphTitle(g);
            if (t && st.windowTitle == t) {
                graph = g;
                found = true;
                break;
            }
        }
        if (!found) graph = link.Plot_GetGraphWithTitle(st.app, st.windowTitle.c_str());
    }
    if (!found) {
        if (graph < 0) {
            graph = link.Plot_GetGraphWithTitle(st.app, UnusedGraphTitle(link, st, s.tableGraphCounter).c_str());
        }
        s.graphs.push_back(graph);
    }
    PlotYExtent extent = PlotYExtentOf(data);
    // A continuation is never moved to another graph by its scale.
    if (data.title == kSameCurveMarker && s.tableLastGraph >= 0) {
        // The rest of a curve goes where its start went.
        graph = s.tableLastGraph;
    } else if (auto it = s.extents.find(graph); it != s.extents.end() && !SameYScale(it->second, extent)) {
        // A table of another scale gets a graph of its own: another one of
        // the tables' graphs that holds its scale, else a new one.
        int other = -1;
        // Only graphs that tables were sent to and that carry a "window title (" prefix are
        // reused.
        for (int g : s.tableGraphs) {
            auto e = s.extents.find(g);
            const char* t = link.Plot_GetGraphTitle(g);
            if (g != graph && e != s.extents.end() && SameYScale(e->second, extent) && t &&
                std::string(t).rfind(st.windowTitle + " (", 0) == 0) {
                other = g;
                break;
            }
        }
        // A new title from the counter of new graphs, past any graph that
        // holds curves of another scale.
        for (int tries = 0; other < 0 && tries < 100; ++tries) {
            // Up to 100 new titles are tried, skipping graphs already holding curves of another
            // scale; a graph id below 0 ends the search.
            const int g = link.Plot_GetGraphWithTitle(st.app, UnusedGraphTitle(link, st, s.graphCounter).c_str());
            if (g < 0) break;
            auto e = s.extents.find(g);
            if (e == s.extents.end() || SameYScale(e->second, extent)) other = g;
        }
        // Where no graph can be made, the table joins the first graph (its
        // axis still covers every point).
        if (other >= 0) {
            if (std::find(s.graphs.begin(), s.graphs.end(), other) == s.graphs.end()) s.graphs.push_back(other);
            graph = other;
        }
    }
    if (std::find(s.tableGraphs.begin(), s.tableGraphs.end(), graph) == s.tableGraphs.end())
        s.tableGraphs.push_back(graph);
    // The axis covers this table and every one sent into the graph before.
    if (auto it = s.extents.find(graph); it != s.extents.end()) extent = Union(extent, it->second);
    BuildPlotControlPacket(packet, extent, xFrom, xTo, xStep);
    // A refused axis returns 0 before any extent or curve is recorded.
    if (SetAttributes(link, graph, packet) != 0) return 0;
    s.extents[graph] = extent;
    if (data.title != kSameCurveMarker && (data.title != s.tableLastName || graph != s.tableLastGraph)) {
        // The counter makes each table curve's name unique: "Volume" with the counter at 4 becomes
        // "Volume4", while the shown title stays "Volume".
        const std::string name = Numbered(data.title, s.tableNameCounter++, "%d");
        s.tableLastName = name;
        s.tableLastGraph = graph;
        link.Plot_AddLogicalCurve(graph, name.c_str(), data.title.c_str(), Str(data.xUnits), Str(data.yUnits),
                                  Str(data.xLabel), Str(data.yLabel), static_cast<short>(StyleOf(styleFlags)));
    }
    const int taken = link.Plot_AddData(graph, s.tableLastName.c_str(),
                                        static_cast<short>(std::clamp<int>(data.count, 0, 300)), data.x, data.y);
    return taken == 0 ? 1 : 0;
}

// Counts from 0 on every call, "Vol(0)", "Vol(1)" and so on, until ResetPlotClientState rewinds
// it.
std::string NextCurveName(const std::string& name) { return Numbered(name, TheClientState().curveCounter++, "(%d)"); }

void ShutdownPlotLink() { ActivePlotLink().CleanupPlotDDE(PlotSettings().app); }

// --- packing a column view's variable --------------------------------------------------

bool IsPlotXAxisColumn(ColumnSelection& sel, int i, bool byAge) {
    const int row = sel.GetColumnNumber(static_cast<short>(i));
    // Age reports treat column numbers 0 and 91 to 95 as the x axis; height reports treat only
    // column 21 that way. Such columns are never offered as variables.
    if (byAge) return row == 0 || (row >= 91 && row <= 95);
    return row == 21;
}

// The list index is the position PackPlotCurve takes, since both skip the same x-axis columns;
// "Stem Map" is always last.
std::vector<std::string> PlotVariableNames(ColumnSelection& sel, Document_Output_Tables* rec) {
    std::vector<std::string> names;
    const bool byAge = rec->input.report_type == 1;
    const int count = sel.count ? *sel.count : 0;
    const char* species = reinterpret_cast<const char*>(&rec->input.species[0]);
    for (int i = 0; i < count; ++i) {
        if (IsPlotXAxisColumn(sel, i, byAge)) continue;
        const int row = sel.GetColumnNumber(static_cast<short>(i));
        std::string name = sel.GetName(static_cast<short>(i), species);
        // Height reports keep columns 91 to 95 as variables, under fixed age names.
        if (!byAge) {
            if (row == 91)
                name = "GROVA Age";
            else if (row == 92 || row == 93)
                name = "Total Age";
            else if (row == 94)
                name = "Stand Age";
            else if (row == 95)
                name = "BH Age";
        }
        names.push_back(name);
    }
    names.push_back("Stem Map");
    return names;
}

float PlotTableXTo(Document_Output_Tables* rec) {
    // A null record, no rows or no row table give 0.
    if (!rec || rec->num_rows <= 0 || !rec->rows) return 0;
    float x = rec->rows[rec->num_rows - 1][0];
    // Height reports pass the first column of the last row through the metre-to-foot factor, as
    // PackPlotCurve does with x.
    if (rec->input.report_type != 1) x = units::TimesInImperial(x, units::kMToFtF, Metric != 0);
    return x;
}

bool PackPlotCurve(ColumnSelection& sel, Document_Output_Tables* rec, short position, PlotCurveData& data, float* xFrom,
                   int axisLabelMode) {
    // Sets the record's age output type as a side effect.
    rec->input.age_output_type = 1;
    // The plottable position as a column of the selection.
    const bool byAge = rec->input.report_type == 1;
    const int count = sel.count ? *sel.count : 0;
    if (position < 0) return false;
    int p = position;
    // Each x-axis column at or before p pushes p one further, and the bound moves with p: with x
    // columns at 0 and 1, position 0 becomes column 2.
    for (int i = 0; i <= p && i < count; ++i)
        if (IsPlotXAxisColumn(sel, i, byAge)) ++p;
    if (p >= count || rec->num_rows <= 0 || !rec->rows) return false;
    // Lumber columns are plotted in thousands.
    const int source = sel.GetIndex(static_cast<short>(p));
    // Sources 13 to 20 are divided by 1000: 8000 plots as 8.
    const float divisor = source >= 13 && source <= 20 ? 1000.0f : 1.0f;
    // The x axis: age or height.
    if (byAge) {
        char buf[40] = {};
        GetAgeTypeName(1, buf, sizeof buf);
        data.xLabel = buf;
        data.xUnits = "yr";
    } else {
        data.xLabel = "Height";
        data.xUnits = Metric ? "m" : "ft";
    }
    // The points of the rows that have a value.
    int n = 0;
    bool first = true;
    for (int j = 0; j < rec->num_rows && n < kPlotMaxPoints; ++j) {
        float v = kCustomNoValue;
        sel.ProcessValueFloat(rec, j, static_cast<short>(p), &v);
        // A value at or below -1e8 counts as no value, so the row gives no point.
        if (v <= -1e8f) continue;
        float x = 0;
        if (byAge) {
            sel.LookupColumnValue(rec, j, -100, &x, 250.0f);
        } else {
            x = rec->rows[j][0];
            x = units::TimesInImperial(x, units::kMToFtF, Metric != 0);
        }
        // The first plotted row sets xFrom, from row_age in age reports when it exists; with no
        // points xFrom is 0.
        if (first) {
            first = false;
            *xFrom = byAge && rec->row_age ? rec->row_age[j] : x;
        }
        data.x[n] = x;
        data.y[n] = v / divisor;
        ++n;
    }
    if (first) *xFrom = 0;
    data.count = static_cast<short>(n);
    data.yLabel = sel.GetName(static_cast<short>(p), reinterpret_cast<const char*>(&rec->input.species[0]));
    data.yUnits = sel.GetUnit(static_cast<short>(p));
    ApplyAxisLabelMode(data, axisLabelMode);
    return true;
}

// --- waiting for Chartix ---------------------------------------------------------------

PlotWaitRule::Step PlotWaitRule::Next(int waitedMs, bool cancelled, long long nowMs) {
    if (end_ != PlotWaitEnd::Answered) return Step::Stop;
    if (cancelled) {
        end_ = PlotWaitEnd::Cancelled;
        return Step::Stop;
    }
    // A negative wait marks a start, timed from the first such call's nowMs; it can show the box
    // but never ends with NoAnswer.
    if (waitedMs < 0) {
        // A start keeps its own time: only the box is timed here.
        if (startSince_ < 0) startSince_ = nowMs;
        return nowMs - startSince_ >= boxAfterMs_ ? Step::ShowBox : Step::Wait;
    }
    if (waitedMs >= limitMs_) {
        end_ = PlotWaitEnd::NoAnswer;
        return Step::Stop;
    }
    return waitedMs >= boxAfterMs_ ? Step::ShowBox : Step::Wait;
}

std::string PlotAnswerLimitText() {
    // Milliseconds rounded up, at least 1: 2500 gives "3 seconds" and 0 gives "1 second".
    const int seconds = std::max(1, (PlotSettings().answerLimitMs + 999) / 1000);
    return appkit::StatedText("%d second%s", seconds, seconds == 1 ? "" : "s");
}

std::string PlotNoAnswerReason(PlotWaitEnd end) {
    switch (end) {
        case PlotWaitEnd::NoAnswer:
            return "it is running but did not answer within " + PlotAnswerLimitText() + " (it is busy or stopped)";
        case PlotWaitEnd::Cancelled: return "you stopped waiting for it to answer";
        case PlotWaitEnd::Answered: break;
    }
    return std::string();
}

// --- the stem map ---------------------------------------------------------------------

double StemMapMostTrees() {
    // c = ceil(127.67 × 0.0625) = 8, so the limit is 0.88 × 163000000 / 64 = 2241250 trees per
    // hectare.
    const double c = std::ceil(std::sqrt(16300.0) * 0.0625);
    return 0.88 * 163000000.0 / (c * c);
}

std::string StemMapTooDenseText() {
    return appkit::StatedText("GROVA cannot plot more than %.0f trees.", StemMapMostTrees());
}

std::string StemMapNotDeliveredText(const std::vector<std::string>& names, PlotWaitEnd end) {
    std::string list;
    // Each name is quoted and converted to UTF-8, separated by commas.
    for (const std::string& n : names) list += (list.empty() ? "\"" : ", \"") + appkit::cp1252ToUtf8(n) + "\"";
    const std::string curves = std::string(names.size() == 1 ? "curve " : "curves ") + list;
    // An Answered end means the wait itself finished, so the failure is put down to Chartix not
    // running or refusing points.
    const std::string why = end == PlotWaitEnd::Answered
                                ? "it is not running and could not be started, or it refused points of the " + curves
                                : PlotNoAnswerReason(end) + "; points of the " + curves + " did not arrive";
    return "The stem map could not be delivered whole to Chartix: " + why + ". " +
           (names.size() == 1 ? "Its" : "Their") + " trees are not all plotted.";
}

void StemMapSide(float est, int* side, float* trees) {
    *side = 100;
    *trees = est;
    // Above 16299 the side shrinks to keep the density with 16299 trees: 65200 trees give
    // sqrt(10000 / 4) = 50.
    if (est > 16299) {
        *side = static_cast<int>(std::sqrt(10000.0f / (est / 16300.0f)));
        *trees = 16299;
    }
}

namespace {

char SpeciesRegen(const InRcd& in, int i) {
    const char r = in.species[i].regen;
    // A species' own P, C or N wins; anything else takes the stand's regen_type.
    if (r == 'P' || r == 'C' || r == 'N') return r;
    return in.regen_type;
}

// Sends the species' points in runs of 300; auto redraw off from the first
// full run to the end of the species.
class StemMapSender {
public:
    StemMapSender(PlotCurveData& data, SentCurve& curve, float side, float step, float unit)
        : data_(data), curve_(curve), side_(side), step_(step), unit_(unit) {}

    // Resets the buffer and the redraw state for the next species; a curve of that name already in
    // the graph (check returns 0) loses its points, so a redraw replaces them.
    void Begin(const std::string& name, const std::string& title) {
        curve_.name = name;
        data_.title = title;
        data_.count = 0;
        redrawOff_ = false;
        PlotLink& link = ActivePlotLink();
        // A map drawn again into the same graph replaces the species' points.
        if (curve_.graph >= 0 && link.Plot_LogicalCurveExists(curve_.graph, name.c_str()) == 0)
            link.Plot_ClearLogicalCurveData(curve_.graph, name.c_str());
    }
    // Grid positions are scaled by 0.0625 and the display unit. A full buffer is sent and the
    // title becomes the marker, so later runs extend the species' curve; redraw is paused once,
    // keeping the previous setting.
    void Add(const StemMapTree& t) {
        data_.x[data_.count] = t.row * 0.0625 * unit_;
        data_.y[data_.count] = t.column * 0.0625 * unit_;
        if (++data_.count == kPlotMaxPoints) {
            Send();
            data_.title = kSameCurveMarker;
            if (!redrawOff_) {
                redrawOff_ = true;
                kept_ = ActivePlotLink().Plot_AllowAutoRedraw(curve_.graph, 0);
            }
        }
    }
    // Sends what is left, restores the redraw setting and records the species when any run was
    // refused.
    void End() {
        if (data_.count > 0) Send();
        if (redrawOff_) ActivePlotLink().Plot_AllowAutoRedraw(curve_.graph, kept_);
        redrawOff_ = false;
        if (refused_) notDelivered_.push_back(curve_.name);
        refused_ = false;
    }
    // The species' curves a run of points did not reach, in order.
    const std::vector<std::string>& NotDelivered() const { return notDelivered_; }

private:
    void Send() {
        // The x axis is 0 to side_ in display units with step_ ticks.
        if (!SendCurveToPlot(data_, 0, side_, step_, curve_.styleFlags, &curve_, false)) refused_ = true;
        data_.count = 0;
    }
    PlotCurveData& data_;
    SentCurve& curve_;
    float side_, step_, unit_;
    bool redrawOff_ = false;
    short kept_ = 1;
    bool refused_ = false;
    std::vector<std::string> notDelivered_;
};

std::string StemMapTitle(const std::string& code, const char* method, float density) {
    // "%0.f" prints no decimals: 812.4 gives "812".
    return "Stem Map " + code + appkit::cfmt("  Regen. Method: %s  Initial Density: %0.f", method, density);
}

}  // namespace

StemMapOutcome PlotStemMap(Document_Output_Tables& rec, SentCurve& curve, PlotCurveData& data, std::string* message,
                           std::vector<std::string>* notDelivered) {
    InRcd& in = rec.input;
    // The curve's name and title are the caller's again afterwards.
    const std::string keptName = curve.name;
    const std::string keptTitle = data.title;
    // Too dense is decided before any point is sent.
    if (in.Est > StemMapMostTrees()) {
        if (message) *message = StemMapTooDenseText();
        return StemMapOutcome::TooDense;
    }
    // The plot's side and the trees on it.
    int side = 100;
    float q = in.Est;
    StemMapSide(in.Est, &side, &q);
    const float s = static_cast<float>(side);
    StemMapSetDistribution(in.delay, 0, 0, 0, 0);
    // The planted trees and their spacing.
    const int species = std::clamp<int>(in.num_species, 0, MAX_SPECIES);
    float planted = 0;
    for (int i = 0; i < species; ++i)
        if (SpeciesRegen(in, i) == 'P') planted += in.species[i].comp;
    // Est 1000 with 60% planted gives o = 600 and spacing d = 100 / sqrt(600) = 4.08; with nothing
    // planted, d stays 0 and no regular layout is made.
    const float o = in.Est * planted * 0.01f;
    const float d = o != 0 ? 100.0f / std::sqrt(o) : 0.0f;
    // The axes (coordinates in feet where the axes say ft).
    const float unit = units::LengthFactorF(Metric);
    const float shown = s * unit;
    // The tick step is a multiple of 5: shown 100 gives (9 / 5 + 1) × 5 = 10, and shown 50 gives
    // 5.
    const float t = static_cast<float>((static_cast<int>(shown / 10 - 0.6f) / 5 + 1) * 5);
    StemMapSetPlot(0, 0, o, s, s, 0.0625f);
    data.xLabel = "x";
    data.yLabel = "y";
    data.xUnits = data.yUnits = Metric ? "m" : "ft";
    ApplyAxisLabelMode(data, PlotSettings().axisLabelMode);
    StemMapSender sender(data, curve, shown, t, unit);
    // Planted species on the regular spacing.
    bool anyPlanted = false;
    if (planted > 0 && d > 0) {
        int available = StemMapRegularLayout(d, d, 0.1f * d, 0.1f * d, 0.5f * d, 0.5f * d, 0, 0, 0, 1.0f, 1)
                            ? StemMapTreeCount()
                            : 0;
        std::vector<StemMapTree>& trees = StemMapTrees();
        const int laid = static_cast<int>(trees.size());
        // available never exceeds the positions actually laid.
        if (available > laid) available = laid;
        for (int i = 0; i < species; ++i) {
            if (SpeciesRegen(in, i) != 'P') continue;
            // Trees on the plot times the species' percent: q 1000 at 60% asks for 600.
            const float wanted = q * in.species[i].comp * 0.01f;
            int n = static_cast<int>(wanted);
            if (n > available) n = available;
            if (n < 0) n = 0;
            const std::string code = SpeciesCode(in.species[i]);
            sender.Begin("Stem Plot [" + code + "]", StemMapTitle(code, "Planted", wanted));
            for (int k = 0; k < n; ++k) {
                int pick;
                // Taken positions are marked row -1 so none is picked twice, and available drops
                // by n so later species ask only for what remains.
                do {
                    pick = laid > 0 ? std::rand() % laid : 0;
                } while (trees[static_cast<size_t>(pick)].row == -1);
                sender.Add(trees[static_cast<size_t>(pick)]);
                trees[static_cast<size_t>(pick)].row = -1;
            }
            sender.End();
            available -= n;
            anyPlanted = true;
        }
    }
    // The planted trees released, the plot set up again for the others.
    if (anyPlanted) {
        // The planted layout is released before the others are laid, with the plot set again using
        // 2 where the first set-up used 0.
        StemMapRelease();
        StemMapSetPlot(0, 2, o, s, s, 0.0625f);
    }
    // Natural and clumped species.
    bool first = true, anyOther = false;
    for (int i = 0; i < species; ++i) {
        const char regen = SpeciesRegen(in, i);
        if (regen == 'P') continue;
        const float wanted = q * in.species[i].comp * 0.01f;
        const int n = static_cast<int>(wanted);
        const std::string code = SpeciesCode(in.species[i]);
        int ok;
        if (regen == 'C') {
            // A species of fewer than ten trees still gets one clump.
            const int clumps = n > 0 ? std::max(1, n / 10) : 0;
            ok = StemMapClumpedLayout(3.0f, 3.0f, static_cast<float>(n), static_cast<float>(clumps), 0, 1.0f,
                                      first ? 1 : 0);
        } else {
            // Only the first non-planted species passes 1 as the last argument, whether or not its
            // layout succeeds.
            ok = StemMapRandomLayout(static_cast<float>(n), 0, 1.0f, first ? 1 : 0);
        }
        first = false;
        // A failed layout sends no curve and is not counted as undelivered.
        if (!ok) continue;
        anyOther = true;
        sender.Begin("Stem Plot [" + code + "]", StemMapTitle(code, regen == 'C' ? "Clumped" : "Natural", wanted));
        const std::vector<StemMapTree>& trees = StemMapTrees();
        const size_t total = std::min(trees.size(), static_cast<size_t>(std::max(0, StemMapTreeCount())));
        for (size_t k = 0; k < total; ++k) sender.Add(trees[k]);
        sender.End();
    }
    if (anyOther) StemMapRelease();
    // The caller's name and title come back whatever the outcome.
    curve.name = keptName;
    data.title = keptTitle;
    if (sender.NotDelivered().empty()) return StemMapOutcome::Drawn;
    if (message) *message = StemMapNotDeliveredText(sender.NotDelivered());
    if (notDelivered) *notDelivered = sender.NotDelivered();
    return StemMapOutcome::NotDelivered;
}

// --- what the plot dialogs work out ---------------------------------------------------

void DecorateCropNames(std::vector<std::string>& names, const InRcd& in) {
    // The k-th occurrence of each crop name gets the value at crop_tree_columns[r][k], held to
    // 0..99999, with NaN read as 0; occurrences past num_crop_trees keep their names. A value of
    // 17.8 appends " 17".
    static const char* const kCropNames[3] = {"Basal Area 12.5+ Crop", "DBHg 12.5+ Crop", "Vol. Merch 12.5+ Crop"};
    const int counts = std::clamp<int>(in.num_crop_trees, 0, MAX_CROP_TREES);
    int seen[3] = {0, 0, 0};
    for (std::string& name : names) {
        for (int r = 0; r < 3; ++r) {
            if (name != kCropNames[r]) continue;
            const int n = seen[r]++;
            if (n >= counts) break;
            const int index = std::clamp<int>(in.crop_tree_columns[r][n], 0, MAX_CROP_TREES - 1);
            float value = in.crop_trees[index];
            if (!(value >= 0)) value = 0;
            if (value > 99999) value = 99999;
            name += appkit::cfmt(" %d", static_cast<int>(value));
            break;
        }
    }
}

std::string StemMapCurveName(const std::string& name, char regenType, float density) {
    // Planted and Natural are padded to the width of Clumped.
    const char* method = regenType == 'P' ? "Planted  " : regenType == 'C' ? "Clumped" : "Natural  ";
    return name + appkit::cfmt("    Regen. Method: %s      Initial Density: %0.f", method, density);
}

// k counts matches from 0: k = 1 gives the index of the second match, and fewer matches give -1.
int NameIndexForOccurrence(const std::vector<std::string>& names, const std::string& text, int k) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == text && k-- == 0) return static_cast<int>(i);
    return -1;
}

// An exact match wins; otherwise the first entry the text begins. With {"Volume Merch", "Volume"},
// "Volume" gives 1 and "Vol" gives 0. Empty text matches only an empty entry.
int FindTypedVariable(const std::vector<std::string>& entries, const std::string& typed) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == typed) return static_cast<int>(i);
    if (typed.empty()) return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].compare(0, typed.size(), typed) == 0) return static_cast<int>(i);
    return -1;
}
