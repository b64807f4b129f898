// wingrova's plotting client, free of windows: the staging record of one
// curve, the axis settings of a graph, the curves a view has sent, and the
// calls that send curves, whole tables and the stem map of a stand to the
// plotting program Chartix through the client library (chartlink.h).
//
// Process-wide state, one thread (the program's user-interface thread):
// the graph table (append-only), the graph-title and curve-name counters,
// the last curve sent and its graph (kept apart for SendCurveToPlot and
// SendTableToPlot). PlotSettings() says which link to use and the texts
// the program gives (window title, program folder, axis-label mode); the
// program sets it at start-up, tests point `link` at a recording stand-in
// or at the real client talking to a service on another thread.
//
// Every call into the link blocks; the link fails at once when Chartix is
// gone or a graph was closed, so no call here waits on a dead peer, and a
// Chartix that is there but does not answer is waited for only as long as
// the caller's PlotWaitScope lets it (the windows' ChartixWait, with
// PlotWaitRule below). A graph that cannot be set up gets no curve and no
// data, and nothing is reported here.
//
// The windows over this (plot dialogs, the plot command of the column views,
// the stem-map box) are in plot_dialogs.h; plot_seam.h tells a view how to
// wire its own plot command.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "chartlink.h"
#include "custom.h"
#include "document_tables.h"
#include "plot_curve_data.h"

// --- the staging record and the graph set-up ---------------------------------

// A data title that means "append to the curve sent last".
extern const std::string kSameCurveMarker;

// The process-wide staging record the senders fill.
PlotCurveData& ThePlotCurveData();

struct PlotControlPacket {
    std::string tag = "**CONTROL PACKET**";  // kept, never sent
    double xFrom = 0, xTo = 0, xStep = 0;
    double yFrom = 0, yTo = 0, yStep = 0;
    double xAxisAtY = 0, yAxisAtX = 0;
    int xDecimals = 0, yDecimals = 0;
    std::string title;  // empty: the graph keeps its title
};
// The y values a curve spans for its axis: from 0 (or the least value above
// -25000) to the greatest below 500000 (or 0).
struct PlotYExtent {
    double lo = 0, hi = 0;
};
PlotYExtent PlotYExtentOf(const PlotCurveData& data);
// Whether two curves can share a y axis: neither reaches more than ten
// times as far from 0 as the other (a volume and an MAI cannot).
bool SameYScale(PlotYExtent a, PlotYExtent b);
// The y axis from the points (always reaching 0, steps 0.01 / 0.1 / 1-2-5
// decades, ends on whole steps), the x axis as given (a single x value is
// widened by a decade either side), xDecimals = the engine's Table_Precision.
void BuildPlotControlPacket(PlotControlPacket& packet, const PlotCurveData& data, float xFrom, float xTo, float xStep);
// The same over a given y extent.
void BuildPlotControlPacket(PlotControlPacket& packet, PlotYExtent extent, float xFrom, float xTo, float xStep);
// Axis-label mode of the preferences: 0 no labels, 1 data names, 2 units,
// 3 "name (units)" (unless the name already holds them); cut to `cut`
// (28 in the column views, 30 in the own-layout views).
void ApplyAxisLabelMode(PlotCurveData& data, int mode, size_t cut = 28);

// --- the curves a view has sent ------------------------------------------------

struct SentCurve {
    int graph = -1;        // -1: a new graph on the first send
    std::string name;      // the logical curve's name in the graph
    short styleFlags = 0;  // 0 lines, 1 points, 2 bars
    short autoUpdate = 0;  // re-sent when the table is rewritten
    short position = 0;    // index among the plottable columns; -1 the stem map
};

class SentCurveCollection {
public:
    virtual ~SentCurveCollection() = default;
    // Adds at the end; the collection owns the curve from then on.
    SentCurve& AppendSentCurve(std::unique_ptr<SentCurve> curve);
    size_t Count() const { return curves_.size(); }
    std::list<std::unique_ptr<SentCurve>>& Curves() { return curves_; }

private:
    std::list<std::unique_ptr<SentCurve>> curves_;
};

// --- the link and the client state ----------------------------------------------

struct PlotClientSettings {
    PlotLink* link = nullptr;  // null: ChartixPlotLink()
    PlotAppContext app = nullptr;
    std::string programFolder;     // where Chartix may be started from ("" never)
    bool startPlotProgram = true;  // false: never start Chartix (tests)
    std::string windowTitle = "GROVA Version 3.2";
    int axisLabelMode = 3;  // the preference (0-3)
    // A plot's wait for Chartix (PlotWaitRule): the waiting box comes up
    // when an answer is this late, and a call unanswered this long ends.
    int answerBoxAfterMs = 400;
    int answerLimitMs = 4000;
};
PlotClientSettings& PlotSettings();
PlotLink& ActivePlotLink();
// Forgets the graph table, the counters and the last curves (tests).
void ResetPlotClientState();
// The graph handles made so far, in order (never shrinks).
const std::vector<int>& PlotGraphTable();

// 0 when Chartix answers, else the result of a new InitializePlotDDE.
int EnsurePlotConnection();
// Sends one curve (a new graph when the curve's graph is -1). styleFlags
// bit 0 points, bit 1 bars, else lines. update: the curve's points are
// replaced. The graph's y axis covers this curve and every curve sent into
// it before. A new graph's title is the window title and the next number
// that no open graph has, whoever sent it. True when sent.
bool SendCurveToPlot(PlotCurveData& data, float xFrom, float xTo, float xStep, int styleFlags, SentCurve* curve,
                     bool update);
// Plots a whole table's variable into the graph named after the window
// title (made when missing), a new curve per new data title ("%s%d"), or
// appended when the title is kSameCurveMarker. A table whose scale differs
// from that graph's curves (SameYScale) goes into another tables' graph of
// its scale, else a new "title (n)". The graph's y axis covers every table
// sent into it. Answers 1 when the plotting program took the points, 0
// when it did not (not running, or the graph refused them).
int SendTableToPlot(PlotCurveData& data, float xFrom, float xTo, float xStep, int styleFlags);
// --- waiting for Chartix ----------------------------------------------------------

// How a plot's wait for Chartix ended: every call answered (or failed at
// once), a call Chartix did not answer within the limit, or the user's
// Cancel.
enum class PlotWaitEnd { Answered, NoAnswer, Cancelled };
// The rule of one plot's wait (one command of the user), free of windows.
// Each question of the client calls (PlotWaitScope) comes with the
// milliseconds its call has waited (0 before it sends; -1 while Chartix
// starts, which keeps its own time), whether the user has cancelled and a
// steady clock's milliseconds. The box comes up once a call has waited
// `boxAfterMs` (a start: from its first question); a call that has waited
// `limitMs` ends the wait as NoAnswer, a Cancel as Cancelled; once ended,
// every later call stops before it sends.
class PlotWaitRule {
public:
    enum class Step { Wait, ShowBox, Stop };
    PlotWaitRule(int boxAfterMs, int limitMs) : boxAfterMs_(boxAfterMs), limitMs_(limitMs) {}
    Step Next(int waitedMs, bool cancelled, long long nowMs);
    PlotWaitEnd End() const { return end_; }

private:
    int boxAfterMs_, limitMs_;
    PlotWaitEnd end_ = PlotWaitEnd::Answered;
    long long startSince_ = -1;  // the first question of a start
};
// Why Chartix took nothing more, for a wait that ended before its answer:
// "it is running but did not answer within 4 seconds (it is busy or
// stopped)" or "you stopped waiting for it to answer"; "" for Answered.
std::string PlotNoAnswerReason(PlotWaitEnd end);
// The wait's limit in whole seconds, rounded up: "4 seconds", "1 second".
std::string PlotAnswerLimitText();

// "%s(%d)": a curve name with the next number of the curve-name counter
// (process-wide, from 0).
std::string NextCurveName(const std::string& name);
// Ends the link (once, at exit).
void ShutdownPlotLink();

// --- the column views' packing ----------------------------------------------------

// True when the selected column i is the x axis of the table (rows 0 and
// 91-95 by age, row 21 by height).
bool IsPlotXAxisColumn(ColumnSelection& sel, int i, bool byAge);
// The plottable variables of a view: its columns without the x-axis ones
// (rows 91-95 renamed in tables by height), then "Stem Map".
std::vector<std::string> PlotVariableNames(ColumnSelection& sel, Document_Output_Tables* rec);
// Packs plottable variable `position` into data; sets the record's
// age_output_type to 1. False (nothing packed) when the position no longer
// maps onto a column or the table has no rows.
bool PackPlotCurve(ColumnSelection& sel, Document_Output_Tables* rec, short position, PlotCurveData& data, float* xFrom,
                   int axisLabelMode);
// The x end of a column view's plot: the key of the last row (in feet for
// rows by height in imperial units).
float PlotTableXTo(Document_Output_Tables* rec);

// --- the stem map ---------------------------------------------------------------

// The most trees per hectare a stem map can draw (2,241,250).
double StemMapMostTrees();
// "GROVA cannot plot more than %.0f trees."
std::string StemMapTooDenseText();
// The side (m) of the square drawn for a density and the trees laid on it.
void StemMapSide(float est, int* side, float* trees);
// The box's text for a stem map whose curves (their Windows-1252 names)
// the plotting program did not take whole, by how the wait ended.
std::string StemMapNotDeliveredText(const std::vector<std::string>& names, PlotWaitEnd end = PlotWaitEnd::Answered);
// What became of a stem map.
enum class StemMapOutcome {
    Drawn,         // every species' points taken
    TooDense,      // nothing sent: the stand is too dense to draw
    NotDelivered,  // sent, but not all taken (no plotting program, or refused)
};
// Draws the stand's trees, one curve "Stem Plot [code]" per species, into the
// curve's graph (a new one when -1). *message is set when the map is not
// drawn: StemMapTooDenseText(), or StemMapNotDeliveredText() naming the
// species' curves a run of points did not reach (those are also put in
// *notDelivered when given). The curve's name and the data title are
// restored.
StemMapOutcome PlotStemMap(Document_Output_Tables& rec, SentCurve& curve, PlotCurveData& data, std::string* message,
                           std::vector<std::string>* notDelivered = nullptr);

// --- what the plot dialogs work out ---------------------------------------------

// Appends " %d" crop-tree counts to the three crop columns' names ("Basal
// Area 12.5+ Crop", "DBHg 12.5+ Crop", "Vol. Merch 12.5+ Crop"): the n-th
// occurrence takes crop_trees[crop_tree_columns[name][n]]. Counts, indexes
// and values from a damaged record are held to their ranges.
void DecorateCropNames(std::vector<std::string>& names, const InRcd& in);
// "Stem Map" as a curve name: the name with the regeneration method and
// the initial density.
std::string StemMapCurveName(const std::string& name, char regenType, float density);
// The index in `names` of the k-th (0-based) occurrence of text; -1 none.
int NameIndexForOccurrence(const std::vector<std::string>& names, const std::string& text, int k);
// The entry a typed text selects: the exact match, else the first entry
// that begins with it; -1 none.
int FindTypedVariable(const std::vector<std::string>& entries, const std::string& typed);
// Axis-label mode from the two boxes (data name, data units).
inline int AxisLabelModeOf(bool name, bool units) { return (name ? 1 : 0) + (units ? 2 : 0); }
