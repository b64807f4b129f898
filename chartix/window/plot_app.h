// The plotting program Chartix: one copy per user and session, an MDI
// frame with a graph window per plot, and the plotting service "CHARTIX"
// served from the program's one thread.
//
// Start() builds the main window, then registers the service: when another
// copy already serves it, that copy is asked to come forward and Start
// answers 0 without showing anything. When the service cannot be had (its
// endpoint's lock held too long, the endpoint unusable), a box says why
// and the window opens without it; the program then tries again every
// kServiceRetryMs from its event loop, never waiting, and takes the
// service as soon as it can be had, closing the box if it is still up. A field of the status bar says
// whether this window receives plots. The caller runs the event loop when
// Start answers -1. Destruction releases the printer, then the service
// (ending its conversations), then the plots and windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "akdoc.h"
#include "akframe.h"
#include "chartix_dde.h"
#include "plot_app_rules.h"
#include "plot_protocol.h"

class QLabel;
class QTimer;
class TPlotView;
class TPlotDocument;

// Application commands.
enum : int {
    CmAlwaysOnTop = 3104,
    CmAboutPlot = 2009,
    CmHelpTopics = 2010,
    CmHelpContents = 2011,
    IdPlotToolBar = 32041,
};

// The status bar's field that says whether plots are received (its
// objectName), and its texts.
inline constexpr const char* kServiceStatusName = "serviceStatus";
inline constexpr const char* kReceivingPlots = "Receiving plots";
inline constexpr const char* kNotReceivingPlots = "Not receiving plots: the plotting service is held; trying again";
inline constexpr const char* kPlotsGoElsewhere = "Not receiving plots: another Chartix window receives them";

// The document manager of plots: an explicit Save always writes the file,
// even when nothing changed since the last save.
class PlotDocManager : public appkit::DocManager {
public:
    bool Save(appkit::Document& doc) override;
    // The question for a changed plot, captioned with the window's caption.
    int AskSave(appkit::Document& doc) override;
};

class TPlotApp : public appkit::Application, public plotproto::PlotDocumentRegistry {
public:
    // programDir: where the help pages are ("" = the program's folder).
    explicit TPlotApp(std::string programDir = std::string());
    ~TPlotApp() override;

    // Answers -1 when the program runs on, 0 when another copy was activated.
    int Start();
    // How often a copy without the service tries to take it.
    static constexpr int kServiceRetryMs = 500;

    appkit::Frame& frame() const { return *frame_; }
    PlotDocManager& manager() { return manager_; }
    appkit::DocTemplate& plotTemplate() const { return *template_; }
    // The service, or none when it could not be registered.
    CDDEPlotServer* server() const { return server_.get(); }
    TPlotView* activePlotView() const;
    TPlotDocument* document(const PlotDocument* core) const;
    bool alwaysOnTop() const { return alwaysOnTop_; }
    int activations() const { return activations_; }
    plotapp::VersionInfo versionInfo() const;

    // PlotDocumentRegistry: the plots in the order they were opened, and
    // File New for the service's DATA and TITLE topics.
    std::vector<PlotDocument*> Documents() const override;
    PlotDocument* CreateDocument() override;

private:
    void SetStrings();
    void InitMainWindow();
    void BuildMenus();
    void BuildToolBar();
    void BindCommands();
    bool InitInstance();
    // Serves the service just registered: activation, the status field.
    void ServeService();
    // One try of the retry timer to take the service.
    void RetryService();
    void Activate();
    void PrintPreview();
    bool PrinterUsable();

    std::string programDir_;
    PlotDocManager manager_;
    appkit::DocTemplate* template_ = nullptr;
    std::unique_ptr<appkit::Frame> frame_;
    std::unique_ptr<CDDEPlotServer> server_;
    QTimer* serviceRetry_ = nullptr;  // runs while there is no service
    QLabel* serviceStatus_ = nullptr;
    bool serviceBoxUp_ = false;  // the box saying the service is held is up
    bool alwaysOnTop_ = false;
    int activations_ = 0;
};
