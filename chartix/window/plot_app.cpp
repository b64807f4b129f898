/*
 * Runs the Chartix application object and the document manager's save rules. The constructor
 * records version keys and status-bar strings. Start builds the frame, with its template,
 * commands, menus, toolbar and status field, before InitInstance registers the plotting service,
 * because the service's status label, the retry timer and any message box all need the frame. A
 * retry timer and a flag shared with ServeService let a later take of the service close a box that
 * is still on screen. The manager finds plot documents through the registry methods at the end,
 * which match each manager document to its core PlotDocument.
 */
#include "plot_app.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "akindicators.h"
#include "akprint.h"
#include "aksystem.h"
#include "akui.h"
#include "plot_about.h"
#include "plot_icons.h"
#include "plot_view.h"

using namespace appkit;

#ifndef CHARTIX_PRODUCT_NAME
// Build settings may define these names first; otherwise the shown defaults become the version
// keys that versionInfo reads back.
#define CHARTIX_PRODUCT_NAME "Chartix"
#endif
#ifndef CHARTIX_PRODUCT_VERSION
#define CHARTIX_PRODUCT_VERSION "3.1 Alpha 7"
#endif

// --- document manager ----------------------------------------------------------------

bool PlotDocManager::Save(Document& doc) {
    // A document with no path has no file to write yet, so Save goes through Save As to choose
    // one.
    if (doc.path().empty()) return SaveAs(doc);
    return CommitDoc(doc, true);
}

int PlotDocManager::AskSave(Document& doc) {
    std::string caption = doc.title();
    // An untitled plot's title is empty, so its question is captioned "Untitled N" from its own
    // number; a document that is not a TPlotDocument keeps the empty caption.
    if (caption.empty())
        if (auto* plot = dynamic_cast<TPlotDocument*>(&doc)) caption = plotapp::UntitledCaption(plot->UntitledNumber());
    return MessageBox(window(), GetString(IdsSaveChanges), caption, Icon::Question, Buttons::YesNoCancel);
}

// --- application -------------------------------------------------------------------------

TPlotApp::TPlotApp(std::string programDir)
    : Application("Chartix"), programDir_(programDir.empty() ? Application::programDir() : programDir) {
    setVersion("ProductName", CHARTIX_PRODUCT_NAME);
    setVersion("ProductVersion", CHARTIX_PRODUCT_VERSION);
#ifdef CHARTIX_SPECIAL_BUILD
    // SpecialBuild is set only in builds that define it, so otherwise versionInfo reports it
    // absent and the about box leaves that line empty.
    setVersion("SpecialBuild", CHARTIX_SPECIAL_BUILD);
#endif
    setDocManager(&manager_);
    SetStrings();
    SetHelpFolder(programDir_ + "/chartix-help");
    // Until InitMainWindow creates the frame, frame_.get() is null, so any error reported before
    // then gets a box with a null parent.
    SetPlotErrorReporter([this](const std::string& text, const std::string& caption) {
        MessageBox(frame_.get(), text, caption, Icon::Error);
    });
}

// The reporter captures this and goes before the documents are destroyed. The manager and the
// application hold raw frame pointers, so both are cleared before frame_ deletes the frame.
TPlotApp::~TPlotApp() {
    resetPrinter();
    if (serviceRetry_) serviceRetry_->stop();
    server_.reset();
    SetPlotErrorReporter(nullptr);
    manager_.DestroyAll();
    manager_.setFrame(nullptr);
    setFrame(nullptr);
    frame_.reset();
}

void TPlotApp::SetStrings() {
    const std::pair<int, const char*> strings[] = {
        {DocManager::IdsUnableOpen, "Unable to open document."},
        {DocManager::IdsUnableClose, "Unable to close document."},
        {DocManager::IdsSaveChanges, "The plot has been changed.\n\nDo you want to save the changes?"},
        {DocManager::IdsNotChanged, "The plot has not been changed."},
        {DocManager::IdsDuplicateName, "A plot of this name is already open."},
        // Status-bar hints of the commands.
        {CmFileNew, "Opens an empty graph window"},
        {CmFileOpen, "Opens a plot file"},
        {CmFileSave, "Saves the plot"},
        {CmFileSaveAs, "Saves the plot under a new name"},
        {CmFileClose, "Closes the graph window"},
        {CmExportBmp, "Writes the graph as a bitmap picture"},
        {CmExportCsv, "Writes the curves' points as comma-separated text"},
        {CmPrint, "Prints the graph"},
        {CmPrintPreview, "Shows the printed page"},
        {CmPrintSetup, "Chooses the paper and its orientation"},
        {CmPlotProperties, "Changes the title and the axes"},
        {CmCurveList, "Changes the order, names and styles of the curves"},
        {CmClearGraph, "Removes every curve"},
        {CmRedrawGraph, "Draws the graph again"},
        {CmShowGridlines, "Shows or hides the grid lines"},
        {CmForceScales, "Draws both axes at the same scale"},
        {CmAutoRange, "Lets the sending program set the axes"},
        {CmAutoClear, "Clears the graph when curves of other units arrive"},
        {CmAlwaysOnTop, "Keeps Chartix above other windows"},
        {CmHelpTopics, "Shows the help"},
        {CmAboutPlot, "Shows the version of Chartix"},
    };
    for (const auto& [id, text] : strings) SetString(id, text);
}

// A key whose value is empty counts as absent, so the about box cannot tell an empty setting from
// a missing one.
plotapp::VersionInfo TPlotApp::versionInfo() const {
    plotapp::VersionInfo info;
    auto present = [this](const char* key) -> std::optional<std::string> {
        std::string v = version(key);
        return v.empty() ? std::nullopt : std::optional<std::string>(v);
    };
    info.productName = present("ProductName");
    info.productVersion = present("ProductVersion");
    info.specialBuild = present("SpecialBuild");
    return info;
}

int TPlotApp::Start() {
    InitMainWindow();
    // InitInstance answers false only when another copy already serves the plots, so Start gives 0
    // there and -1 (run the event loop) in both other cases.
    return InitInstance() ? -1 : 0;
}

// The template goes in before the frame. Its createView casts without a check and relies on each
// document having come from createDocument above.
void TPlotApp::InitMainWindow() {
    auto t = std::make_unique<DocTemplate>();
    t->description = "Plot Documents (*.plt)";
    t->filter = "*.plt";
    t->defaultExt = "plt";
    // Save As asks before it replaces a file that is there (a file the
    // program has open is refused whatever the answer).
    t->flags = dtAutoDelete | dtUpdateDir | dtOverwritePrompt;
    t->createDocument = [] { return std::make_unique<TPlotDocument>(); };
    t->createView = [](Document& d) -> View* { return new TPlotView(static_cast<TPlotDocument&>(d)); };
    template_ = &manager_.addTemplate(std::move(t));

    frame_ = std::make_unique<Frame>(*this);
    frame_->setObjectName("Chartix");
    frame_->setWindowTitle("Chartix");
    frame_->setWindowIcon(ChartixProgramIcon());
    setFrame(frame_.get());
    manager_.setFrame(frame_.get());
    // BindCommands reaches frame_->client(), so it can run only after the frame exists and is set
    // on the manager.
    BindCommands();
    BuildMenus();
    BuildToolBar();
    frame_->statusBar()->setSizeGripEnabled(true);
    serviceStatus_ = new QLabel(frame_->statusBar());
    serviceStatus_->setObjectName(kServiceStatusName);
    // The label starts as not receiving; ServeService switches it once the service is registered.
    serviceStatus_->setText(kNotReceivingPlots);
    frame_->statusBar()->addPermanentWidget(serviceStatus_);
    AddKeyIndicators(frame_->statusBar());
    frame_->acceptFileDrops();
    frame_->resize(900, 680);
}

bool TPlotApp::InitInstance() {
    server_ = std::make_unique<CDDEPlotServer>(*this);
    std::string reason;
    switch (server_->Register(&reason)) {
        // Dropping the server leaves Start answering 0, with the frame never shown.
        case CDDEServer::Registration::AlreadyRunning: server_.reset(); return false;
        case CDDEServer::Registration::Failed:
            // The program runs on without its service and takes it once it
            // can be had (the timer runs under the box too); the box says why.
            server_.reset();
            // The timer is a child of the frame, so Qt deletes it along with the frame.
            serviceRetry_ = new QTimer(frame_.get());
            serviceRetry_->setInterval(kServiceRetryMs);
            QObject::connect(serviceRetry_, &QTimer::timeout, frame_.get(), [this] { RetryService(); });
            serviceRetry_->start();
            // The frame is shown first so that the box has a visible owner. The flag stays set for
            // as long as the modal box runs, and a timer tick that takes the service meanwhile can
            // find the box and close it.
            frame_->show();
            serviceBoxUp_ = true;
            MessageBox(frame_.get(), plotapp::ServiceHeldText(reason), dde::kErrorCaption, Icon::Information);
            serviceBoxUp_ = false;
            return true;
        case CDDEServer::Registration::Registered: break;
    }
    ServeService();
    frame_->show();
    return true;
}

void TPlotApp::ServeService() {
    server_->SetActivateHandler([this] { Activate(); });
    serviceStatus_->setText(kReceivingPlots);
    // The box that said the service was held is no longer true.
    if (serviceBoxUp_)
        for (auto* box : frame_->findChildren<QMessageBox*>())
            if (box->windowTitle() == QLatin1String(dde::kErrorCaption)) box->done(QMessageBox::Ok);
}

void TPlotApp::RetryService() {
    // A timeout already queued when the service was taken finds server_ set and does nothing.
    if (server_) return;
    // Each try uses a fresh server object; when the try fails it is destroyed at the end of this
    // method, and the timer keeps running.
    auto server = std::make_unique<CDDEPlotServer>(*this);
    switch (server->RetryService(plotproto::kService)) {
        case CDDEServer::Registration::Registered:
            server_ = std::move(server);
            serviceRetry_->stop();
            ServeService();
            break;
        // Another copy holds the service; the timer keeps trying, so this window takes the service
        // once that copy lets it go.
        case CDDEServer::Registration::AlreadyRunning: serviceStatus_->setText(kPlotsGoElsewhere); break;
        case CDDEServer::Registration::Failed: serviceStatus_->setText(kNotReceivingPlots); break;
    }
}

void TPlotApp::Activate() {
    ++activations_;
    // A minimized frame is first restored, because raising and activating it would leave it
    // minimized.
    if (frame_->isMinimized()) frame_->showNormal();
    frame_->show();
    frame_->raise();
    frame_->activateWindow();
}

void TPlotApp::BuildMenus() {
    Frame& f = *frame_;
    QMenu* file = f.addMenu("&File");
    f.addItem(file, CmFileNew, "&New\tCtrl+N");
    f.addItem(file, CmFileOpen, "&Open...\tCtrl+O");
    f.addItem(file, CmFileSave, "&Save\tCtrl+S");
    f.addItem(file, CmFileSaveAs, "Save &As...");
    f.addItem(file, CmFileClose, "&Close");
    f.addSeparator(file);
    f.addItem(file, CmExportBmp, "Export As &BMP...");
    f.addItem(file, CmExportCsv, "Export As A&scii...");
    f.addSeparator(file);
    f.addItem(file, CmPrint, "&Print...\tCtrl+P");
    f.addItem(file, CmPrintPreview, "Print Pre&view...");
    f.addItem(file, CmPrintSetup, "P&rint Setup...");
    f.addSeparator(file);
    f.addItem(file, CmExit, "E&xit");

    QMenu* options = f.addMenu("&Options");
    f.addItem(options, CmPlotProperties, "Set &Title and Axes...");
    f.addItem(options, CmCurveList, "Modify Curve Li&st...");
    f.addSeparator(options);
    f.addItem(options, CmClearGraph, "&Clear Graph");
    f.addItem(options, CmRedrawGraph, "&Redraw the Graph");
    f.addSeparator(options);
    f.addItem(options, CmShowGridlines, "Show &Gridlines");
    f.addItem(options, CmForceScales, "&Force Scales");
    f.addItem(options, CmAutoRange, "&Auto Range Graph");
    f.addItem(options, CmAutoClear, "A&uto Clear Graph");
    f.addSeparator(options);
    f.addItem(options, CmAlwaysOnTop, "&Always on Top");

    QMenu* window = f.addMenu("&Window");
    f.addItem(window, CmCascade, "&Cascade");
    f.addItem(window, CmTile, "&Tile");
    f.addItem(window, CmArrangeIcons, "Arrange &Icons");
    f.addItem(window, CmCloseChildren, "C&lose All");

    QMenu* help = f.addMenu("&Help");
    f.addItem(help, CmHelpTopics, "&Help Topics");
    f.addSeparator(help);
    f.addItem(help, CmAboutPlot, "&About Plot...");

    // F1 asks the graph window for its help; the editing keys of the
    // framework have no handler in Chartix and stay without effect.
    const std::pair<const char*, int> keys[] = {{"Del", 24325},       {"Shift+Del", 24322}, {"Ctrl+Ins", 24323},
                                                {"Shift+Ins", 24324}, {"Ctrl+Del", 24326},  {"Alt+Backspace", 24321},
                                                {"F3", 24353},        {"F1", CmHelpF1}};
    // Each key name is parsed as a QKeySequence from its Latin-1 text and bound to its command id
    // on the frame.
    for (const auto& [k, id] : keys) f.addAccelerator(QKeySequence(QString::fromLatin1(k)), id);
}

void TPlotApp::BuildToolBar() {
    Frame& f = *frame_;
    QToolBar* bar = f.toolBar(IdPlotToolBar);
    QFont gadget = bar->font();
    gadget.setPointSize(10);
    bar->setFont(gadget);
    QStyle* st = f.style();
    f.addToolButton(CmFileNew, st->standardIcon(QStyle::SP_FileIcon), "New");
    f.addToolButton(CmFileOpen, st->standardIcon(QStyle::SP_DialogOpenButton), "Open");
    f.addToolButton(CmFileSave, st->standardIcon(QStyle::SP_DialogSaveButton), "Save");
    f.addToolSeparator();
    f.addToolSeparator();
    f.addToolButton(CmPrint, ChartixPrintIcon(), "Print");
    f.addToolButton(CmPrintPreview, ChartixPreviewIcon(), "Print Preview");
    f.addToolSeparator();
    f.addToolSeparator();
    f.addToolButton(CmForceScales, ChartixForceScalesIcon(), "Force Scales");
}

// The printer counts as usable only while its QPrinter reports a valid setup.
bool TPlotApp::PrinterUsable() { return printer().qprinter().isValid(); }

void TPlotApp::BindCommands() {
    onCommand(CmAlwaysOnTop, [this] {
        alwaysOnTop_ = !alwaysOnTop_;
        // In Qt, changing a visible window's flags hides the window, so it is shown again straight
        // after.
        frame_->setWindowFlag(Qt::WindowStaysOnTopHint, alwaysOnTop_);
        frame_->show();
    });
    onEnable(CmAlwaysOnTop, [this](CommandState& s) { s.checked = alwaysOnTop_; });
    onCommand(CmAboutPlot, [this] {
        PlotAboutDialog dlg(frame_.get(), versionInfo());
        dlg.Execute();
    });
    onCommand(CmHelpTopics, [] { ShowHelpContents(); });
    onCommand(CmHelpContents, [] { ShowHelpContents(); });

    CommandTarget& client = frame_->client();
    for (int id : {CmPrintSetup, CmPrintPreview})
        client.onEnable(id, [this](CommandState& s) {
            const bool child = activePlotView() != nullptr;
            // The && test skips the printer check when no plot view is active, so printer validity
            // is read only while a plot window is active.
            s.enabled = plotapp::PrintCommandsEnabled(child, child && PrinterUsable());
        });
    client.onCommand(CmPrintSetup, [this] { printer().Setup(frame_.get()); });
    client.onCommand(CmPrintPreview, [this] { PrintPreview(); });
}

// Previews the active plot view's page, and does nothing when no plot view is active.
void TPlotApp::PrintPreview() {
    TPlotView* view = activePlotView();
    if (!view) return;
    Printer& p = printer();
    // printingCount rises for the preview's whole life. The inner block destroys the preview and
    // its printout before the count drops back.
    ++printingCount;
    {
        APXPrintOut printout(*view, p, "Print Preview");
        PreviewWindow preview(frame_.get(), p, printout, "Print Preview");
        // Printing from within the preview prints the same view as a normal print would.
        preview.onPrint = [view] { view->Print(); };
        // Over the frame's client area, one pixel higher at the top.
        QWidget* client = frame_->mdiArea();
        const QPoint origin = client->mapToGlobal(QPoint(0, -1));
        // For example, a client area of 800×600 at global (10, 100) gives a preview at (10, 99),
        // 800×601 in size.
        preview.setGeometry(origin.x(), origin.y(), client->width(), client->height() + 1);
        preview.Execute();
    }
    --printingCount;
}

TPlotView* TPlotApp::activePlotView() const {
    // Null when there is no frame yet or the active view is not a plot view.
    return frame_ ? dynamic_cast<TPlotView*>(frame_->activeView()) : nullptr;
}

TPlotDocument* TPlotApp::document(const PlotDocument* core) const {
    // The search compares core addresses across the open documents in turn; null means no open
    // document owns that core.
    for (const auto& d : manager_.documents())
        if (auto* pd = dynamic_cast<TPlotDocument*>(d.get()); pd && &pd->core() == core) return pd;
    return nullptr;
}

std::vector<PlotDocument*> TPlotApp::Documents() const {
    std::vector<PlotDocument*> out;
    for (const auto& d : manager_.documents())
        if (auto* pd = dynamic_cast<TPlotDocument*>(d.get())) out.push_back(&pd->core());
    return out;
}

PlotDocument* TPlotApp::CreateDocument() {
    // An empty path makes a new untitled document. The answer is null when the manager creates
    // nothing or creates a document that is not a plot.
    auto* doc = dynamic_cast<TPlotDocument*>(manager_.CreateDoc(*template_, std::string()));
    return doc ? &doc->core() : nullptr;
}
