// The plot model of Chartix: a graph (`Plot`) with up to eight logical
// curves (`PlotCurve`), each holding runs of points (`Curve`), the order in
// which the curves are drawn, two sets of axes and four option flags.
//
// Texts are bytes (Windows-1252) as they arrive from the plotting service or
// the plot file; a text that was not given is std::nullopt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using PlotText = std::optional<std::string>;

// Receives the model's error messages (out of memory). The windowed program
// shows them in a message box; the default writes them to stderr.
using PlotErrorReporter = std::function<void(const std::string& text, const std::string& caption)>;
void SetPlotErrorReporter(PlotErrorReporter reporter);
void ReportPlotError(const std::string& text, const std::string& caption);

constexpr const char* kOutOfMemoryData = "Out of Memory: Cannot add data to Plot";
constexpr const char* kOutOfMemoryCurve = "Out of Memory:  Cannot create new Plot Curve";
constexpr const char* kOutOfMemoryCaption = "Error!";

struct PlotPoint {
    double x;
    double y;
};

// One run of points, drawn by itself. Never empty; at most 65535 points.
// A curve holds at most 65535 runs (the plot file counts them in 16 bits).
constexpr std::size_t kMaxRunPoints = 0xFFFF;
constexpr std::size_t kMaxCurveRuns = 0xFFFF;
struct Curve {
    std::vector<PlotPoint> points;
    uint16_t Count() const { return static_cast<uint16_t>(points.size()); }
};

// Curve style: low 15 bits 1 line, 2 bar, 3 point; this bit = hidden.
constexpr uint16_t kStyleLine = 1;
constexpr uint16_t kStyleBar = 2;
constexpr uint16_t kStylePoint = 3;
constexpr uint16_t kStyleHidden = 0x8000;
constexpr int kPlotColours = 8;

class PlotCurve {
public:
    PlotCurve();

    PlotText name;   // the key, set once; compared case-sensitively
    PlotText title;  // legend text
    PlotText xUnits;
    PlotText yUnits;
    PlotText xLabel;
    PlotText yLabel;
    std::vector<Curve> runs;
    int16_t colour = 0;  // 0..7
    uint16_t style = kStyleLine;

    // A process-unique identity, stable while the curve lives (dialogs hold
    // curves by it, as slots and names can change under them).
    uint64_t Id() const { return id_; }

    // Takes the name only when the curve has none; a title that is not given
    // keeps the old one, or gives "Curve %d (no name)" with the process-wide
    // counter; given units and labels replace; style 0 keeps the style.
    void Set(const PlotText& newName, const PlotText& newTitle, const PlotText& newXUnits, const PlotText& newYUnits,
             const PlotText& newXLabel, const PlotText& newYLabel, uint16_t newStyle);
    // Appends a run of n points; false for n = 0, n > 65535, a curve that
    // already holds 65535 runs, or no memory.
    bool AddRun(std::size_t n, const double* x, const double* y);
    void ClearRuns() { runs.clear(); }

private:
    uint64_t id_;
};

struct PlotAxisBlock {
    double xFrom = 0;
    double xTo = 250;
    double xStep = 25;
    double yFrom = 0;
    double yTo = 1000;
    double yStep = 100;
    double xAxisAtY = 0;
    double yAxisAtX = 0;
    int16_t xDecimals = 0;
    int16_t yDecimals = 0;
    int16_t xShowJoinLabel = 0;
    int16_t yShowJoinLabel = 0;
    bool operator==(const PlotAxisBlock&) const = default;
};

struct PlotOptionsBlock {
    int16_t showGridlines = 1;
    int16_t autoClear = 1;
    int16_t forceScales = 0;
    int16_t autoRange = 1;
    bool operator==(const PlotOptionsBlock&) const = default;
};

class Plot {
public:
    static constexpr int kSlots = 8;

    Plot() = default;
    Plot(Plot&&) = default;
    Plot& operator=(Plot&&) = default;

    PlotText title;
    PlotOptionsBlock options;
    PlotAxisBlock liveAxes;       // drawn, saved, edited
    PlotAxisBlock requestedAxes;  // last requested by a control packet
    int16_t pointCurveSeen = 0;   // not saved

    void SetTitle(const PlotText& t) { title = t; }

    int CurveCount() const { return count_; }
    // Name lookups walk the draw order; a curve without a name never matches.
    PlotCurve* FindCurve(const std::string& name) const;
    bool HasCurve(const std::string& name) const { return FindCurve(name) != nullptr; }

    // A new curve in the next free slot, drawn last. With all slots full the
    // curve of slot 0 is removed first. None when memory runs out (reported).
    PlotCurve* NewCurve();
    bool RemoveCurveAt(int slot);
    // Removes the first slot whose curve has the name.
    bool RemoveCurve(const std::string& name);
    bool RemoveAllCurves();
    bool ClearCurveRuns(const std::string& name);
    bool MoveCurveToStart(const std::string& name);
    bool MoveCurveToEnd(const std::string& name);

    PlotCurve* CurveInSlot(int slot) const;
    int SlotOf(const PlotCurve* curve) const;
    int DrawPositionOf(const PlotCurve* curve) const;
    PlotCurve* CurveAtDrawPosition(int position) const;
    PlotCurve* LastCurve() const;  // the newest (highest used slot)
    const std::vector<PlotCurve*>& DrawOrder() const { return drawOrder_; }
    // Replaces the draw order by a permutation of the plot's curves; false
    // (and nothing changed) when it is not one.
    bool SetDrawOrder(const std::vector<PlotCurve*>& order);
    // The lowest colour index no curve has (0 when all are taken).
    int16_t FreeColour(const PlotCurve* except = nullptr) const;

    // Stores requestedAxes, with xAxisAtY = yFrom and yAxisAtX = xFrom.
    void SetRequestedAxes(double xFrom, double xTo, double xStep, double yFrom, double yTo, double yStep,
                          int16_t xDecimals, int16_t yDecimals);
    // Stores liveAxes (show-join flags kept) only while autoRange is on.
    void SetLiveAxes(double xFrom, double xTo, double xStep, double yFrom, double yTo, double yStep, double xAxisAtY,
                     double yAxisAtX, int16_t xDecimals, int16_t yDecimals);

    // The plot file (*.plt) and the CSV export; see plot_file.h. On failure
    // the reason is put into *error and nothing on disk has changed.
    bool SaveToFile(const std::string& path, std::string* error = nullptr) const;
    bool LoadFromFile(const std::string& path, std::string* error = nullptr);
    bool ExportCsv(const std::string& path, std::string* error = nullptr) const;

private:
    friend struct PlotFileAccess;
    std::array<std::unique_ptr<PlotCurve>, kSlots> slots_;
    int count_ = 0;
    std::vector<PlotCurve*> drawOrder_;
};
