/*
 * Keeps one plot, its file path and change flag, and applies the service's and dialogs' curve and
 * axis operations to it, setting dirty_ and asking for a redraw whenever an operation changes what
 * is shown. While automatic redrawing is on, redraw requests go straight to every observer. While
 * it is off, the earliest draw position asked for is kept in pendingRedraw_ and drawn when
 * redrawing is switched back on. Bound conversations are held as raw links and told when the
 * document is destroyed.
 */
#include "plot_document.h"

#include "plot_file.h"

#include <algorithm>

PlotDocument::~PlotDocument() {
    // Each link detaches itself (or is forgotten) as it is told.
    std::vector<PlotConversationLink*> links;
    // Emptying conversations_ before the calls means a link that calls DetachConversation from
    // DocumentGone erases nothing, and the loop never runs over a vector being changed.
    links.swap(conversations_);
    for (PlotConversationLink* link : links) link->DocumentGone();
}

void PlotDocument::AddObserver(PlotDocumentObserver* o) {
    // Null and already registered observers are ignored, so each observer is told at most once per
    // redraw.
    if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void PlotDocument::RemoveObserver(PlotDocumentObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void PlotDocument::AttachConversation(PlotConversationLink* link) {
    if (link && std::find(conversations_.begin(), conversations_.end(), link) == conversations_.end())
        conversations_.push_back(link);
}

void PlotDocument::DetachConversation(PlotConversationLink* link) {
    conversations_.erase(std::remove(conversations_.begin(), conversations_.end(), link), conversations_.end());
}

void PlotDocument::InitDoc() { plot_ = Plot(); }

bool PlotDocument::Load(std::string* message, std::string* reason) {
    // The plot is reset and the file decoded into a separate Plot, so a failed load leaves an
    // empty, unchanged-flagged document, never a partly read one.
    InitDoc();
    dirty_ = false;
    Plot loaded;
    std::string why;
    if (!loaded.LoadFromFile(path_, &why)) {
        if (message) *message = UnableToOpenMessage(path_, why);
        if (reason) *reason = why;
        return false;
    }
    plot_ = std::move(loaded);
    return true;
}

bool PlotDocument::Commit(bool force, std::string* message, std::string* reason) {
    // dirty_ is cleared only after a successful save, so a failed save keeps the document marked
    // as changed.
    if (!dirty_ && !force) return true;
    std::string why;
    if (!plot_.SaveToFile(path_, &why)) {
        if (message) *message = UnableToOpenMessage(path_, why);
        if (reason) *reason = why;
        return false;
    }
    dirty_ = false;
    return true;
}

void PlotDocument::CheckGraphUnits(const PlotText& xUnits, const PlotText& yUnits) {
    // Units are compared only where both the new and the remembered unit are given. Example:
    // remembered X units "s", a curve arriving with "ms", autoClear on and three curves: all three
    // are removed and redrawn away, and "ms" becomes the remembered unit. A unit given as none
    // leaves the remembered one.
    bool differ = (xUnits && graphXUnits_ && *xUnits != *graphXUnits_) ||
                  (yUnits && graphYUnits_ && *yUnits != *graphYUnits_);
    if (differ && plot_.options.autoClear && plot_.CurveCount() > 0) {
        plot_.RemoveAllCurves();
        // The removed curves must leave the screen too.
        RedrawFromCurve(nullptr);
    }
    if (xUnits) graphXUnits_ = xUnits;
    if (yUnits) graphYUnits_ = yUnits;
}

bool PlotDocument::DefineCurve(const std::string& name, const PlotText& title, const PlotText& xUnits,
                               const PlotText& yUnits, const PlotText& xLabel, const PlotText& yLabel, uint16_t style,
                               bool updateExisting) {
    CheckGraphUnits(xUnits, yUnits);
    // An existing curve of that name is rewritten in place: it keeps its colour, runs and draw
    // position, and no redraw is asked for.
    if (updateExisting) {
        if (PlotCurve* c = plot_.FindCurve(name)) {
            dirty_ = true;
            c->Set(name, title, xUnits, yUnits, xLabel, yLabel, style);
            return true;
        }
    }
    dirty_ = true;
    // A ninth curve takes the place of the oldest (slot 0).
    const bool evicts = plot_.CurveCount() == Plot::kSlots;
    PlotCurve* c = plot_.NewCurve();
    if (!c) return false;
    c->Set(name, title, xUnits, yUnits, xLabel, yLabel, style);
    c->colour = plot_.FreeColour(c);
    // The curve that made room must leave the screen, its legend place too.
    if (evicts) RedrawFromCurve(nullptr);
    return true;
}

bool PlotDocument::AppendCurveRun(const std::string& name, std::size_t n, const double* x, const double* y) {
    PlotCurve* c = plot_.FindCurve(name);
    if (!c) return false;
    dirty_ = true;
    bool stored = c->AddRun(n, x, y);
    RedrawFromCurve(c);
    return stored;
}

bool PlotDocument::DefineLegacyCurve(const PlotText& name, const PlotText& title, const PlotText& xUnits,
                                     const PlotText& yUnits, const PlotText& xLabel, const PlotText& yLabel,
                                     std::size_t n, const double* x, const double* y) {
    // A named call always makes a new curve with style 0, never updating one of the same name, and
    // its points then go into it below.
    if (name) {
        if (!DefineCurve(*name, title, xUnits, yUnits, xLabel, yLabel, 0, false)) return false;
    }
    // Points go to the newest curve: the one just made or, without a name, the one left by earlier
    // calls. With no curve at all nothing is stored and the call still succeeds.
    PlotCurve* c = plot_.LastCurve();
    if (!c) return true;
    dirty_ = true;
    // An unnamed call continues the newest curve but gives it the new units and labels, passing
    // none for its name and title.
    if (!name) c->Set(std::nullopt, std::nullopt, xUnits, yUnits, xLabel, yLabel, 0);
    bool stored = c->AddRun(n, x, y);
    RedrawFromCurve(c);
    return stored;
}

bool PlotDocument::ClearCurveData(const std::string& name) {
    if (!plot_.ClearCurveRuns(name)) return false;
    dirty_ = true;
    RedrawFromCurve(nullptr);
    return true;
}

bool PlotDocument::RemoveCurve(const std::string& name) {
    if (!plot_.RemoveCurve(name)) return false;
    dirty_ = true;
    RedrawFromCurve(nullptr);
    return true;
}

bool PlotDocument::ClearAllCurves() {
    // An empty graph is neither marked changed nor redrawn; the call succeeds either way.
    if (plot_.CurveCount() > 0) {
        plot_.RemoveAllCurves();
        dirty_ = true;
        RedrawFromCurve(nullptr);
    }
    return true;
}

bool PlotDocument::CurveToStart(const std::string& name) {
    PlotCurve* c = plot_.FindCurve(name);
    if (!c) return false;
    int before = plot_.DrawPositionOf(c);
    plot_.MoveCurveToStart(name);
    // Only an actual move marks the document and redraws; a curve already first succeeds without
    // either.
    if (plot_.DrawPositionOf(c) != before) {
        dirty_ = true;
        RedrawFromCurve(nullptr);
    }
    return true;
}

bool PlotDocument::CurveToEnd(const std::string& name) {
    PlotCurve* c = plot_.FindCurve(name);
    if (!c) return false;
    int before = plot_.DrawPositionOf(c);
    plot_.MoveCurveToEnd(name);
    // Only an actual move marks the document and redraws; a curve already last succeeds without
    // either.
    if (plot_.DrawPositionOf(c) != before) {
        dirty_ = true;
        RedrawFromCurve(nullptr);
    }
    return true;
}

bool PlotDocument::ApplyGraphControl(const PlotText& title, double xFrom, double xTo, double xStep, double yFrom,
                                     double yTo, double yStep, double xAxisAtY, double yAxisAtX, int16_t xDecimals,
                                     int16_t yDecimals) {
    dirty_ = true;
    // An absent or empty title keeps the current one. Requested and live axes both take the new
    // values, and views are told only when there are curves to draw.
    if (title && !title->empty()) plot_.SetTitle(title);
    plot_.SetRequestedAxes(xFrom, xTo, xStep, yFrom, yTo, yStep, xDecimals, yDecimals);
    plot_.SetLiveAxes(xFrom, xTo, xStep, yFrom, yTo, yStep, xAxisAtY, yAxisAtX, xDecimals, yDecimals);
    if (plot_.CurveCount() > 0) RedrawFromCurve(nullptr);
    return true;
}

bool PlotDocument::SetAutoRedraw(bool on) {
    bool previous = autoRedraw_;
    // Positions accumulate only while redrawing is off, so when it was on any stored value is
    // discarded.
    if (previous) pendingRedraw_ = kPendingNothing;
    autoRedraw_ = on;
    if (on) {
        // Runs that arrived while redrawing was off are drawn in full: a
        // partial redraw would show only the newest run of each curve.
        if (pendingRedraw_ >= 0) {
            RedrawFromCurve(plot_.CurveAtDrawPosition(pendingRedraw_), true);
        } else {
            RedrawFromCurve(nullptr);
        }
        pendingRedraw_ = kPendingNothing;
    }
    return previous;
}

void PlotDocument::RedrawFromCurve(const PlotCurve* curve, bool allRuns) {
    if (autoRedraw_) {
        // Observers are told from a copy, so one that adds or removes observers while handling
        // PlotRedraw does not disturb the loop.
        std::vector<PlotDocumentObserver*> observers = observers_;
        for (PlotDocumentObserver* o : observers) o->PlotRedraw(curve, allRuns);
        return;
    }
    // The smallest position asked for is kept: requests at 3, then 1, then 5 leave 1. The first
    // request after kPendingNothing always replaces it.
    int s = plot_.DrawPositionOf(curve);
    if (pendingRedraw_ == kPendingNothing || s < pendingRedraw_) pendingRedraw_ = s;
}
