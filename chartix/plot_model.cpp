/*
 * Keeps a plot's curves in eight owning slots, used from slot 0 without gaps, beside a draw order
 * of the same curves held as raw pointers; adding, removing and reordering keep the two in step,
 * so each curve in a slot appears exactly once in the draw order. Two atomic counters give curves
 * process-wide ids and default titles, and out-of-memory failures go to a reporter that can be
 * replaced.
 */
#include "plot_model.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>

namespace {

// Built on first use, so setting or calling the reporter does not depend on the order in which
// globals are initialised.
PlotErrorReporter& Reporter() {
    static PlotErrorReporter reporter;
    return reporter;
}

// Starts at 1 and is post-incremented per curve, so no curve's id is 0 and no two curves in the
// process share one.
std::atomic<uint64_t> g_nextCurveId{1};
// Counts the default titles "Curve %d (no name)" across all plots.
std::atomic<int> g_unnamedCurves{0};

}  // namespace

void SetPlotErrorReporter(PlotErrorReporter reporter) { Reporter() = std::move(reporter); }

void ReportPlotError(const std::string& text, const std::string& caption) {
    if (Reporter()) {
        Reporter()(text, caption);
    } else {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
}

PlotCurve::PlotCurve() : id_(g_nextCurveId++) {}

void PlotCurve::Set(const PlotText& newName, const PlotText& newTitle, const PlotText& newXUnits,
                    const PlotText& newYUnits, const PlotText& newXLabel, const PlotText& newYLabel,
                    uint16_t newStyle) {
    // The name is the lookup key, so once set it stays; a later Set with another name leaves it as
    // is.
    if (!name && newName) name = newName;
    if (newTitle) {
        title = newTitle;
    } else if (!title) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "Curve %d (no name)", ++g_unnamedCurves);
        title = std::string(buf);
    }
    if (newXUnits) xUnits = newXUnits;
    if (newYUnits) yUnits = newYUnits;
    if (newXLabel) xLabel = newXLabel;
    if (newYLabel) yLabel = newYLabel;
    if (newStyle != 0) style = newStyle;
}

bool PlotCurve::AddRun(std::size_t n, const double* x, const double* y) {
    if (n == 0 || n > kMaxRunPoints || runs.size() >= kMaxCurveRuns || !x || !y) return false;
    try {
        // The run is built in full before push_back, so on bad_alloc the existing runs are left as
        // they were.
        Curve run;
        run.points.resize(n);
        for (std::size_t i = 0; i < n; ++i) run.points[i] = PlotPoint{x[i], y[i]};
        runs.push_back(std::move(run));
    } catch (const std::bad_alloc&) {
        ReportPlotError(kOutOfMemoryData, kOutOfMemoryCaption);
        return false;
    }
    return true;
}

PlotCurve* Plot::FindCurve(const std::string& name) const {
    for (PlotCurve* c : drawOrder_)
        if (c->name && *c->name == name) return c;
    return nullptr;
}

PlotCurve* Plot::NewCurve() {
    try {
        // Allocating first means a failure leaves the plot untouched; reserving kSlots entries
        // lets the later push_back not reallocate, so it cannot throw once the slot owns the
        // curve.
        auto curve = std::make_unique<PlotCurve>();
        drawOrder_.reserve(kSlots);
        // With eight curves the oldest, in slot 0, goes and the rest shift down, so the new curve
        // lands in slot 7.
        if (count_ == kSlots) RemoveCurveAt(0);
        PlotCurve* raw = curve.get();
        slots_[static_cast<std::size_t>(count_++)] = std::move(curve);
        drawOrder_.push_back(raw);
        return raw;
    } catch (const std::bad_alloc&) {
        ReportPlotError(kOutOfMemoryCurve, kOutOfMemoryCaption);
        return nullptr;
    }
}

bool Plot::RemoveCurveAt(int slot) {
    if (slot < 0 || slot >= count_) return false;
    PlotCurve* c = slots_[static_cast<std::size_t>(slot)].get();
    // The pointer leaves the draw order before its owner is reset, so drawOrder_ never holds a
    // destroyed curve.
    drawOrder_.erase(std::find(drawOrder_.begin(), drawOrder_.end(), c));
    // Later slots move down to keep used slots contiguous: removing slot 0 of three moves slots 1
    // and 2 to 0 and 1 and resets slot 2.
    for (int i = slot; i + 1 < count_; ++i)
        slots_[static_cast<std::size_t>(i)] = std::move(slots_[static_cast<std::size_t>(i + 1)]);
    slots_[static_cast<std::size_t>(--count_)].reset();
    return true;
}

bool Plot::RemoveCurve(const std::string& name) {
    if (!HasCurve(name)) return false;
    // This loop takes the lowest slot with the name, which need not be the curve FindCurve returns
    // when names repeat.
    for (int i = 0; i < count_; ++i) {
        const PlotCurve* c = slots_[static_cast<std::size_t>(i)].get();
        if (c->name && *c->name == name) return RemoveCurveAt(i);
    }
    return false;
}

bool Plot::RemoveAllCurves() {
    while (count_ > 0) RemoveCurveAt(0);
    return true;
}

bool Plot::ClearCurveRuns(const std::string& name) {
    PlotCurve* c = FindCurve(name);
    if (!c) return false;
    c->ClearRuns();
    return true;
}

bool Plot::MoveCurveToStart(const std::string& name) {
    PlotCurve* c = FindCurve(name);
    if (!c) return false;
    // This find cannot miss, as FindCurve took the pointer from drawOrder_ itself.
    drawOrder_.erase(std::find(drawOrder_.begin(), drawOrder_.end(), c));
    drawOrder_.insert(drawOrder_.begin(), c);
    return true;
}

bool Plot::MoveCurveToEnd(const std::string& name) {
    PlotCurve* c = FindCurve(name);
    if (!c) return false;
    drawOrder_.erase(std::find(drawOrder_.begin(), drawOrder_.end(), c));
    drawOrder_.push_back(c);
    return true;
}

PlotCurve* Plot::CurveInSlot(int slot) const {
    if (slot < 0 || slot >= kSlots) return nullptr;
    return slots_[static_cast<std::size_t>(slot)].get();
}

int Plot::SlotOf(const PlotCurve* curve) const {
    for (int i = 0; i < count_; ++i)
        if (slots_[static_cast<std::size_t>(i)].get() == curve && curve) return i;
    return -1;
}

int Plot::DrawPositionOf(const PlotCurve* curve) const {
    if (!curve) return -1;
    auto it = std::find(drawOrder_.begin(), drawOrder_.end(), curve);
    return it == drawOrder_.end() ? -1 : static_cast<int>(it - drawOrder_.begin());
}

PlotCurve* Plot::CurveAtDrawPosition(int position) const {
    if (position < 0 || position >= static_cast<int>(drawOrder_.size())) return nullptr;
    return drawOrder_[static_cast<std::size_t>(position)];
}

PlotCurve* Plot::LastCurve() const {
    return count_ == 0 ? nullptr : slots_[static_cast<std::size_t>(count_ - 1)].get();
}

bool Plot::SetDrawOrder(const std::vector<PlotCurve*>& order) {
    if (static_cast<int>(order.size()) != count_) return false;
    // For curves A, B, C the order {A, A, C} has the right size, but B occurs zero times, so it is
    // refused and the old order kept.
    for (int i = 0; i < count_; ++i)
        if (std::count(order.begin(), order.end(), slots_[static_cast<std::size_t>(i)].get()) != 1) return false;
    drawOrder_ = order;
    return true;
}

int16_t Plot::FreeColour(const PlotCurve* except) const {
    // Skipping except lets a curve being recoloured keep its own colour free; with all eight taken
    // the answer falls back to 0.
    for (int16_t colour = 0; colour < kPlotColours; ++colour) {
        bool used = false;
        for (int i = 0; i < count_; ++i) {
            const PlotCurve* c = slots_[static_cast<std::size_t>(i)].get();
            if (c != except && c->colour == colour) used = true;
        }
        if (!used) return colour;
    }
    return 0;
}

void Plot::SetRequestedAxes(double xFrom, double xTo, double xStep, double yFrom, double yTo, double yStep,
                            int16_t xDecimals, int16_t yDecimals) {
    PlotAxisBlock& a = requestedAxes;
    a.xFrom = xFrom;
    a.xTo = xTo;
    a.xStep = xStep;
    a.yFrom = yFrom;
    a.yTo = yTo;
    a.yStep = yStep;
    a.xAxisAtY = yFrom;
    a.yAxisAtX = xFrom;
    a.xDecimals = xDecimals;
    a.yDecimals = yDecimals;
}

void Plot::SetLiveAxes(double xFrom, double xTo, double xStep, double yFrom, double yTo, double yStep, double xAxisAtY,
                       double yAxisAtX, int16_t xDecimals, int16_t yDecimals) {
    // With autoRange off the user's axes win and the call changes nothing.
    if (!options.autoRange) return;
    PlotAxisBlock& a = liveAxes;
    a.xFrom = xFrom;
    a.xTo = xTo;
    a.xStep = xStep;
    a.yFrom = yFrom;
    a.yTo = yTo;
    a.yStep = yStep;
    a.xAxisAtY = xAxisAtY;
    a.yAxisAtX = yAxisAtX;
    a.xDecimals = xDecimals;
    a.yDecimals = yDecimals;
}
