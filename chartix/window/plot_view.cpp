/*
 * Joins the headless PlotDocument to the framework. TPlotDocument forwards loading, saving and the
 * changed flag to the core and shows its failures in a warning box. TPlotView keeps backing_, an
 * image that paintEvent copies from. The image is rendered in full whenever stale_ is set or its
 * size no longer matches the window. Core redraw notifications instead draw onto it from one curve
 * on. The commands are bound once, in the constructor. The exports check the target before they
 * write. APXPrintOut draws the graph at the page's size in screen pixels, scaled onto the page.
 */
#include "plot_view.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QPrinter>
#include <QFileInfo>
#include <QScreen>
#include <QStatusBar>

#include <sys/stat.h>

#include "akframe.h"
#include "aksystem.h"
#include "akui.h"
#include "fileio.h"
#include "plot_app_rules.h"
#include "plot_bitmap.h"
#include "plot_edit_dialogs.h"
#include "plot_file.h"
#include "plot_icons.h"

using namespace appkit;

namespace {

// Returns the frame, or null when no application exists; it serves as the message boxes' parent.
QWidget* MainWindow() {
    Application* app = Application::instance();
    return app ? app->frame() : nullptr;
}

// One counter shared by every document. A document takes the next number only when it first needs
// an "Untitled n" caption, so no two documents get the same number.
int g_untitled = 0;

}  // namespace

// --- document -------------------------------------------------------------------------

bool TPlotDocument::InitDoc() {
    core_.InitDoc();
    return true;
}

bool TPlotDocument::Open(int) {
    // The core reads from its own path, so that path is set from the framework's before each load.
    core_.SetPath(path());
    std::string message;
    // A large plot holds the window and the service while it is read: said.
    Application* app = Application::instance();
    QStatusBar* status = app && app->frame() ? app->frame()->statusBar() : nullptr;
    const QFileInfo file(QString::fromStdString(path()));
    const std::string reading = plotapp::LargePlotReadingText(file.fileName().toStdString(),
                                                              static_cast<unsigned long long>(file.size()));
    // An empty text shows no message. repaint draws the status bar at once, because Load does not
    // return until reading is done.
    if (status && !reading.empty()) {
        status->showMessage(QString::fromStdString(reading));
        status->repaint();
    }
    const bool loaded = core_.Load(&message);
    // The message is cleared whether or not the load succeeded.
    if (status && !reading.empty()) status->clearMessage();
    if (!loaded) {
        MessageBox(MainWindow(), message, kPlotErrorCaption, Icon::Warning);
        return false;
    }
    SyncDirty();
    return true;
}

bool TPlotDocument::Commit(bool force) {
    core_.SetPath(path());
    std::string message;
    // The core is told to write when the caller forces it or when the framework's changed flag is
    // set.
    if (!core_.Commit(force || isDirty(), &message)) {
        MessageBox(MainWindow(), message, kPlotErrorCaption, Icon::Warning);
        return false;
    }
    SyncDirty();
    return true;
}

// Reverting does nothing here and reports success.
bool TPlotDocument::Revert(bool) { return true; }

bool TPlotDocument::CanClose() {
    // The core's changed flag is copied first, so the framework's close question sees changes made
    // through the core, such as a cleared graph.
    SyncDirty();
    return Document::CanClose();
}

void TPlotDocument::MarkChanged() {
    // Both flags are set, so a later SyncDirty keeps the document marked as changed.
    core_.SetDirty(true);
    setDirty(true);
}

int TPlotDocument::UntitledNumber() {
    if (untitled_ == 0) untitled_ = ++g_untitled;
    return untitled_;
}

// --- view ----------------------------------------------------------------------------------

TPlotView::TPlotView(TPlotDocument& doc) : View(doc), doc_(doc) {
    setMinimumSize(graph::kMinWidth, graph::kMinHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
    doc_.core().AddObserver(this);
    BindCommands();
}

TPlotView::~TPlotView() { doc_.core().RemoveObserver(this); }

bool TPlotView::SetDocTitle(const std::string& docTitle, int index) {
    // The child window is set up on first use. If child() is still null, childReady_ stays false
    // and the next call tries again.
    if (!childReady_) SetUpChild();
    return View::SetDocTitle(docTitle.empty() ? plotapp::UntitledCaption(doc_.UntitledNumber()) : docTitle, index);
}

void TPlotView::SetUpChild() {
    MdiChild* c = child();
    if (!c) return;
    childReady_ = true;
    c->setWindowIcon(ChartixChildIcon());
    // The child's size limits follow the view's, plus the child's frame.
    const int dx = c->width() - width(), dy = c->height() - height();
    const plotapp::SizeLimits limits = plotapp::ChildSizeLimits(
        {c->minimumWidth(), c->minimumHeight(), c->maximumWidth(), c->maximumHeight()},
        {minimumWidth(), minimumHeight(), maximumWidth(), maximumHeight()}, dx, dy);
    c->setMinimumSize(limits.minWidth, limits.minHeight);
    c->setMaximumSize(limits.maxWidth, limits.maxHeight);
}

void TPlotView::BindCommands() {
    onCommand(CmPlotProperties, [this] {
        Plot& plot = doc_.plot();
        // The dialog edits liveAxes in place; only OK repaints and marks the document changed.
        PlotPropertiesDialog dlg(this, plot, plot.liveAxes);
        if (dlg.Execute() == IDOK) {
            Invalidate();
            doc_.MarkChanged();
        }
    });
    onCommand(CmCurveList, [this] {
        DrawOrderDialog dlg(this, doc_.plot());
        if (dlg.Execute() == IDOK) {
            Invalidate();
            doc_.MarkChanged();
        }
    });
    onCommand(CmClearGraph, [this] {
        doc_.core().ClearAllCurves();
        // ClearAllCurves goes through the core, so the changed flag is copied from it rather than
        // forced on.
        doc_.SyncDirty();
        Invalidate();
    });
    onCommand(CmRedrawGraph, [this] { Invalidate(); });
    // The pointer to member lets one loop bind all four options. AutoClear changes no picture, so
    // it does not repaint.
    struct Toggle {
        int id;
        int16_t PlotOptionsBlock::*option;
        bool repaint;
    };
    for (const Toggle& t : {Toggle{CmShowGridlines, &PlotOptionsBlock::showGridlines, true},
                            Toggle{CmForceScales, &PlotOptionsBlock::forceScales, true},
                            Toggle{CmAutoRange, &PlotOptionsBlock::autoRange, true},
                            Toggle{CmAutoClear, &PlotOptionsBlock::autoClear, false}}) {
        // this-> is needed because the local struct Toggle hides the member function's name.
        onCommand(t.id, [this, t] { this->Toggle(doc_.plot().options.*(t.option), t.repaint); });
        onEnable(t.id, [this, t](CommandState& s) { s.checked = doc_.plot().options.*(t.option) != 0; });
    }
    onCommand(CmPrint, [this] { Print(); });
    onCommand(CmExportBmp, [this] { ExportBmp(); });
    onCommand(CmExportCsv, [this] { ExportCsv(); });
    onCommand(CmHelpF1, [] { ShowHelp(kHelpGraph); });
}

void TPlotView::Toggle(int16_t& option, bool repaint) {
    // Any nonzero value becomes 0 and zero becomes 1, so the stored option stays 0 or 1 after the
    // first toggle.
    option = option ? 0 : 1;
    if (repaint) Invalidate();
}

void TPlotView::Invalidate() {
    // stale_ makes the next paint render the whole graph instead of only copying the backing
    // image.
    stale_ = true;
    update();
}

void TPlotView::RenderFull() {
    // The image is reallocated only when the size differs. RGB32 has no alpha, which fits the
    // opaque paint attribute set in the constructor.
    if (backing_.size() != size()) backing_ = QImage(size(), QImage::Format_RGB32);
    backing_.fill(Qt::white);
    // stale_ is cleared before drawing, so a true result from DrawGraph can set it again through
    // Invalidate.
    stale_ = false;
    QPainter p(&backing_);
    GraphPainter painter(p, doc_.plot(), {width(), height(), false, true});
    // The first point curve changed the scales: draw again with them.
    if (painter.DrawGraph(0, true)) Invalidate();
}

void TPlotView::PlotRedraw(const PlotCurve* fromCurve, bool allRuns) {
    // position is -1 when no curve is given or when the curve is not found in the draw order.
    const int position = fromCurve ? doc_.plot().DrawPositionOf(fromCurve) : -1;
    // Drawing onto the image is skipped when a full render is pending or the image no longer
    // matches the window, since that work would be replaced or misplaced.
    if (position < 0 || stale_ || backing_.size() != size()) {
        Invalidate();
        return;
    }
    {
        // The painter closes at the end of this block, before update(), so the image is no longer
        // being painted on when paintEvent reads it.
        QPainter p(&backing_);
        GraphPainter painter(p, doc_.plot(), {width(), height(), false, true});
        if (painter.DrawGraph(position, doc_.plot().CurveCount() == 1, allRuns)) stale_ = true;
    }
    update();
}

const QImage& TPlotView::Picture() {
    // Exports get the same picture as the window shows, rendered first if it is pending.
    if (stale_ || backing_.size() != size()) RenderFull();
    return backing_;
}

void TPlotView::paintEvent(QPaintEvent* event) {
    if (stale_ || backing_.size() != size()) RenderFull();
    QPainter p(this);
    // Only the exposed rectangle is copied from the image.
    p.drawImage(event->rect(), backing_, event->rect());
}

void TPlotView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // stale_ alone is set here; the next paint renders at the new size.
    stale_ = true;
}

void TPlotView::Print() {
    Application* app = Application::instance();
    if (!app) return;
    // The printer is made on first need, here too, so Print never looks dead.
    Printer& printer = app->printer();
    APXPrintOut printout(*this, printer, doc_.title().empty() ? "Chartix" : doc_.title());
    ++app->printingCount;
    printer.Print(this, printout, true, "Print Error");
    --app->printingCount;
    // With no curve given, the redraw covers everything, per the view's own notification comment.
    doc_.core().RedrawFromCurve(nullptr);
}

void TPlotView::ExportBmp() {
    FileDialogSpec spec;
    spec.title = "Export As BMP";
    spec.save = true;
    spec.overwritePrompt = false;  // asked after the record (ExportMayWrite)
    spec.filters = {{"Bitmap Files (*.BMP)", BothCasePatterns("*.bmp")}};
    spec.defaultExt = "bmp";
    spec.fileName = DefaultExportName(doc_.path(), "bmp");
    // A cancelled dialog or an empty name returns without a word; ExportMayWrite shows its own
    // refusal.
    if (!ui().fileDialog(this, spec) || spec.fileName.empty() || !ExportMayWrite(spec, "the bitmap")) return;
    std::string error;
    if (!ExportBitmap(Picture(), spec.fileName, &error))
        MessageBox(this, UnableToOpenMessage(spec.fileName, error), kPlotErrorCaption, Icon::Warning);
}

void TPlotView::ExportCsv() {
    FileDialogSpec spec;
    spec.title = "Export As Ascii";
    spec.save = true;
    spec.overwritePrompt = false;  // asked after the record (ExportMayWrite)
    spec.filters = {{"CSV Files (Comma Delimited) (*.CSV)", BothCasePatterns("*.csv")}};
    spec.defaultExt = "csv";
    spec.fileName = DefaultExportName(doc_.path(), "csv");
    if (!ui().fileDialog(this, spec) || spec.fileName.empty() || !ExportMayWrite(spec, "the CSV file")) return;
    std::string error;
    if (!doc_.plot().ExportCsv(spec.fileName, &error))
        MessageBox(this, UnableToOpenMessage(spec.fileName, error), kPlotErrorCaption, Icon::Warning);
}

bool TPlotView::ExportMayWrite(const FileDialogSpec& spec, const std::string& role) {
    const std::string& path = spec.fileName;
    // The plot open in this window is listed as a file the export must not overwrite.
    const fileio::WriteResult clash = fileio::OutputClash(path, role, {{doc_.path(), "the plot open in this window"}});
    if (!clash.ok()) {
        MessageBox(this, fileio::SaveFailureText("Nothing was exported.", clash.message), kPlotErrorCaption,
                   Icon::Warning);
        return false;
    }
    // A name the save may not follow (another user's link) is refused by
    // the save itself, without a question first.
    int error = 0;
    const std::string target = fileio::ResolveSaveTarget(path, &error);
    struct stat st {};
    // A failed resolution, or no file at the target, means there is nothing to ask about, so the
    // export goes ahead.
    if (error != 0 || ::stat(target.c_str(), &st) != 0) return true;
    return MessageBox(this,
                      QFileInfo(QString::fromStdString(path)).fileName().toStdString() +
                          " already exists.\nDo you want to replace it?",
                      spec.title, Icon::Warning, Buttons::YesNo) == IDYES;
}

// --- print-out ---------------------------------------------------------------------------

APXPrintOut::APXPrintOut(TPlotView& view, Printer& printer, const std::string& title)
    : Printout(title), view_(view), printer_(printer) {}

void APXPrintOut::PrintPage(int, QPainter& painter, const QRect& pageRect, int dpi) {
    // 96 is used when there is no primary screen.
    int screenX = 96, screenY = 96;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        screenX = static_cast<int>(s->logicalDotsPerInchX());
        screenY = static_cast<int>(s->logicalDotsPerInchY());
    }
    const plotapp::PageFit fit = plotapp::PageInScreenPixels(pageRect.width(), pageRect.height(), screenX, screenY, dpi,
                                                             dpi);
    // A zero size would divide by zero in the scale below.
    if (fit.width <= 0 || fit.height <= 0) return;
    painter.save();
    painter.translate(pageRect.topLeft());
    // This maps the screen-pixel drawing back onto the page. For example, a page 4800 device
    // pixels wide drawn at fit.width 768 scales by 6.25.
    painter.scale(double(pageRect.width()) / fit.width, double(pageRect.height()) / fit.height);
    // Any colour mode but greyscale is printed in colour.
    const bool colour = printer_.qprinter().colorMode() != QPrinter::GrayScale;
    GraphPainter graph(painter, view_.PlotDoc().plot(), {fit.width, fit.height, true, colour});
    // A true result repaints the window; the printed page is not drawn again.
    if (graph.DrawGraph(0, true)) view_.Invalidate();
    painter.restore();
}
