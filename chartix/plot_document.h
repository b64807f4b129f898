// A plot document without windows: the plot, its file, the redraw
// bookkeeping and the operations that the plotting service and the dialogs
// carry out on it. The windowed program's document wraps one of these.
#pragma once

#include "plot_model.h"

#include <string>
#include <vector>

// Receives the document's redraw notification (the views' message 10005).
class PlotDocumentObserver {
public:
    virtual ~PlotDocumentObserver() = default;
    // Redraw from the curve's draw position on, or everything for none. With
    // allRuns set, every run of those curves is to be drawn again, not only
    // their newest run.
    virtual void PlotRedraw(const PlotCurve* fromCurve, bool allRuns) = 0;
};

// A conversation bound to a document: told when the document goes.
class PlotConversationLink {
public:
    virtual ~PlotConversationLink() = default;
    virtual void DocumentGone() = 0;
};

class PlotDocument {
public:
    static constexpr int kRedrawNotification = 10005;
    static constexpr int kPendingNothing = -2;
    static constexpr int kPendingEverything = -1;

    PlotDocument() = default;
    // Ends every conversation bound to the document.
    virtual ~PlotDocument();
    PlotDocument(const PlotDocument&) = delete;
    PlotDocument& operator=(const PlotDocument&) = delete;

    Plot& GetPlot() { return plot_; }
    const Plot& GetPlot() const { return plot_; }

    bool IsDirty() const { return dirty_; }
    void SetDirty(bool dirty) { dirty_ = dirty; }
    const std::string& Path() const { return path_; }
    void SetPath(const std::string& path) { path_ = path; }
    bool AutoRedraw() const { return autoRedraw_; }
    int PendingRedraw() const { return pendingRedraw_; }
    const PlotText& GraphXUnits() const { return graphXUnits_; }
    const PlotText& GraphYUnits() const { return graphYUnits_; }

    void AddObserver(PlotDocumentObserver* o);
    void RemoveObserver(PlotDocumentObserver* o);

    void AttachConversation(PlotConversationLink* link);
    void DetachConversation(PlotConversationLink* link);
    std::size_t ConversationCount() const { return conversations_.size(); }

    // A fresh plot with the default axes and options.
    void InitDoc();
    // Loads the plot file at Path(); on failure the empty plot stays and
    // *message holds "Unable to open '<path>'" with the reason beneath it
    // (*reason the cause alone).
    bool Load(std::string* message = nullptr, std::string* reason = nullptr);
    // Saves to Path() when changed, or always with force (an explicit Save);
    // on failure *message holds "Unable to open '<path>'" with the cause
    // beneath it (*reason the cause alone).
    bool Commit(bool force, std::string* message = nullptr, std::string* reason = nullptr);

    void CheckGraphUnits(const PlotText& xUnits, const PlotText& yUnits);
    // False only when no curve could be made. Tells the views only when the
    // new curve removed the oldest one (a graph of eight): then everything is
    // redrawn.
    bool DefineCurve(const std::string& name, const PlotText& title, const PlotText& xUnits, const PlotText& yUnits,
                     const PlotText& xLabel, const PlotText& yLabel, uint16_t style, bool updateExisting);
    bool AppendCurveRun(const std::string& name, std::size_t n, const double* x, const double* y);
    // name and title are none for points that continue the newest curve.
    bool DefineLegacyCurve(const PlotText& name, const PlotText& title, const PlotText& xUnits, const PlotText& yUnits,
                           const PlotText& xLabel, const PlotText& yLabel, std::size_t n, const double* x,
                           const double* y);
    bool ClearCurveData(const std::string& name);
    bool RemoveCurve(const std::string& name);
    bool ClearAllCurves();
    bool CurveToStart(const std::string& name);
    bool CurveToEnd(const std::string& name);
    bool ApplyGraphControl(const PlotText& title, double xFrom, double xTo, double xStep, double yFrom, double yTo,
                           double yStep, double xAxisAtY, double yAxisAtX, int16_t xDecimals, int16_t yDecimals);
    // Answers the previous setting. Switching on always redraws.
    bool SetAutoRedraw(bool on);
    void RedrawFromCurve(const PlotCurve* curve, bool allRuns = false);

private:
    Plot plot_;
    bool dirty_ = false;
    std::string path_;
    bool autoRedraw_ = true;
    int pendingRedraw_ = kPendingNothing;
    PlotText graphXUnits_;
    PlotText graphYUnits_;
    std::vector<PlotDocumentObserver*> observers_;
    std::vector<PlotConversationLink*> conversations_;
};
