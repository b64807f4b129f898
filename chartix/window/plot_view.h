// The windowed plot document, its graph view and the graph's print-out.
//
// TPlotDocument wraps the headless PlotDocument (the plot, its file and its
// redraw bookkeeping) in the framework's file document. TPlotView shows the
// graph: it keeps a backing picture, so that the document's redraw
// notifications can draw only the newest runs onto it; a full paint renders
// the whole graph. APXPrintOut prints the graph stretched over the page.
#pragma once

#include <QImage>
#include <string>

#include "akdoc.h"
#include "akprint.h"
#include "graph_painter.h"
#include "plot_document.h"
#include "plot_file.h"

// Commands of the graph view.
enum : int {
    CmPlotProperties = 3100,
    CmShowGridlines = 3101,
    CmClearGraph = 3102,
    CmAutoClear = 3103,
    CmRedrawGraph = 3105,
    CmCurveList = 3106,
    CmForceScales = 9070,
    CmAutoRange = 9072,
    CmExportBmp = 24342,
    CmExportCsv = 24343,
    CmHelpF1 = 2012,
};
constexpr int kHelpGraph = 1001;

class TPlotDocument : public appkit::Document {
public:
    TPlotDocument() = default;
    PlotDocument& core() { return core_; }
    Plot& plot() { return core_.GetPlot(); }

    bool InitDoc() override;
    // Loads the file at path(); "Unable to open '...'" on failure.
    bool Open(int mode) override;
    // Writes when changed, or always when forced (Save and Save As).
    bool Commit(bool force) override;
    bool Revert(bool clear) override;
    bool CanClose() override;
    std::string fileRole() const override { return "a plot open in this program"; }

    // Takes the headless document's changed flag (set by the service).
    void SyncDirty() { setDirty(core_.IsDirty()); }
    void MarkChanged();
    // The number of its "Untitled n" caption, given on first use.
    int UntitledNumber();

private:
    PlotDocument core_;
    int untitled_ = 0;
};

class TPlotView : public appkit::View, public PlotDocumentObserver {
    Q_OBJECT
public:
    explicit TPlotView(TPlotDocument& doc);
    ~TPlotView() override;

    TPlotDocument& PlotDoc() const { return doc_; }
    std::string ViewName() const override { return "Plot"; }
    // The document's title, or "Untitled n" for a plot without a file.
    bool SetDocTitle(const std::string& docTitle, int index) override;

    // The document's notification: redraw from the curve on (VnRedrawFrom),
    // or everything for none.
    void PlotRedraw(const PlotCurve* fromCurve, bool allRuns) override;
    // Repaint with erasing: the next paint draws the whole graph.
    void Invalidate();
    // The picture as the window shows it.
    const QImage& Picture();

    void Print();
    // The exports ask the record before they ask whether to replace a
    // file: a file the program reads (the plot shown, another open plot)
    // is refused in the export's own words ("the bitmap", "the CSV file").
    void ExportBmp();
    void ExportCsv();
    // A new graph window's size.
    QSize sizeHint() const override { return QSize(640, 480); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RenderFull();
    void BindCommands();
    void SetUpChild();
    void Toggle(int16_t& option, bool repaint);
    // Whether the export chosen in `spec` may write its file (`role`: what
    // the export is): the record's refusal said first, then the question
    // whether to replace a file that is there.
    bool ExportMayWrite(const appkit::FileDialogSpec& spec, const std::string& role);

    TPlotDocument& doc_;
    QImage backing_;
    bool stale_ = true;
    bool childReady_ = false;
};

// One page: the graph stretched over the printable page. The view is not
// resized; the page is drawn at its size in screen pixels through the
// painter's transform.
class APXPrintOut : public appkit::Printout {
public:
    APXPrintOut(TPlotView& view, appkit::Printer& printer, const std::string& title);
    void PrintPage(int page, QPainter& painter, const QRect& pageRect, int dpi) override;

private:
    TPlotView& view_;
    appkit::Printer& printer_;
};
