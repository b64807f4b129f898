// The wingrova application: start-up (settings file, species database,
// site-index engine, command line, start-up prompts), the MDI frame with
// its menus, tool bar and status bar, the program-wide commands, and
// shut-down (settings written, libraries released).
#pragma once

#include <QFont>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "akframe.h"
#include "akui.h"
#include "grova_context.h"
#include "grova_docmanager.h"
#include "grova_prefs.h"
#include "stand_economics.h"

class Vexlor_Engine;
class WinGrovaDocument;
namespace appkit {
class SingleInstance;
}

// Program-wide commands.
enum : int {
    CmMakeDefault = 207,
    CmStartBatch = 228,
    CmMetric = 212,
    CmImperial = 213,
    CmToggleToolBar = 203,
    CmToggleStatusBar = 204,
    CmFont = 222,
    CmSingleView = 223,
    CmSkipPreface = 224,
    CmPlotPrefs = 225,
    CmCollapseViews = 226,
    CmDisplayCT = 229,
    CmPctPrePost = 232,
    CmCtPrePost = 233,
    CmTableSpecPrefs = 236,
    CmCloseAllViews = 10414,
    CmHelpTopics = 3011,
    CmHelpContents = 3010,
    CmAbout = 3009,
    CmYieldTable = 501,
    CmStandDescription = 409,
    // The other tables of the Tables menu.
    CmLogTable = 503,
    CmEconomicsTable = 505,
    CmMortalityTable = 506,
    CmSnagsTable = 507,
    CmDebrisTable = 511,
    CmLumberTable = 512,
    CmStandStockVptTable = 513,
    CmJobsTable = 514,
    CmCustomTable = 517,
    CmMorvTable = 600,
    CmTimberSupplyTable = 601,
    CmHarvestSummaryTable = 602,
    CmSilvicultureTable = 604,
};

// Where the program runs; empty fields take the real values.
struct GrovaEnvironment {
    std::string programDir;
    std::string cwd;
    std::string userIni;  // the per-user settings file
    std::vector<std::string> pathFolders;
    bool usePath = true;                   // search PATH (false: only pathFolders)
    std::optional<bool> printerInstalled;  // unset: the system is asked
};

// The program is the context of its documents and views (grova_context.h):
// each document it makes is given it.
class GrovaApp : public appkit::Application, public GrovaContext {
public:
    using Environment = GrovaEnvironment;

    explicit GrovaApp(Environment env = Environment());
    ~GrovaApp() override;

    // Start-up with the arguments after the program name. Answers -1 when
    // the program runs on (the frame is shown), else its exit code.
    int Start(const std::vector<std::string>& args);
    // Writes the settings and releases the libraries (once; nothing after a
    // failed start-up).
    void Shutdown();

    // Lets the user choose another database folder (command 227). A
    // database that does not load is reported with the start-up question
    // ("Select another database?"): Yes chooses again, No keeps the database
    // in use active. False when the database did not change.
    bool ChangeDatabaseDirectory();

    appkit::Frame* frame() const override { return Application::frame(); }
    Vexlor_Engine* engine() const override { return engine_; }
    appkit::Printer& printer() override { return Application::printer(); }
    int& printsInProgress() override { return printingCount; }
    GrovaDocManager& manager() { return manager_; }
    WinGrovaDocument* currentDocument() const;
    std::vector<WinGrovaDocument*> documents() const;
    void NotifyAll(int event);

    // The preferences, settings and program files, display font and the
    // views' choices are the context's (GrovaContext).
    std::string databaseDir;
    std::string displayFontName;  // the family as the settings file names it
    bool started = false;
    // Program started for command 228 (the batch program).
    std::string batchProgram() const;

private:
    bool LoadDatabase(const std::string& folder);
    // One choice of a database folder; *unreadable is set when the chosen
    // database did not load (the previous one is then still active).
    bool PickDatabase(bool* unreadable);
    void BuildFrame();
    void BuildMenus(appkit::View* view);
    void BindCommands();
    void SetUnits(bool metric);
    void ToggleSingleView();
    void StartBatch();
    void RerunWhere(const std::function<bool(WinGrovaDocument&)>& which);
    // Print mode: the yield table and the stand description of `path`, to
    // the printer, or into one PDF file: `output` when given, else beside
    // the project when no printer is installed (said on the error stream).
    int PrintFile(const std::string& path, const std::string& output);
    void Fatal(const std::string& text);

    Environment env_;
    GrovaDocManager manager_;
    std::unique_ptr<appkit::Frame> frame_;
    std::vector<std::string> earlySettingsNotices_;  // told before the window was made
    GrovaPreferences prefsAsRead_;                   // as the settings file gave them: unchanged ones keep its text
    // Shows the economic analysis' warnings over the frame.
    std::unique_ptr<IWarningSink> econWarnings_;
    // Serves "wingrova", so that the batch program's Start GROVA reaches
    // this copy (the first copy of the user only).
    std::unique_ptr<appkit::SingleInstance> instance_;
    Vexlor_Engine* engine_ = nullptr;
    // The view's own Edit items of the last menu merge (their keys are
    // taken back when another view becomes active).
    std::vector<int> mergedItems_;
    // Print mode answers every box and dialog itself (see Start).
    std::unique_ptr<appkit::UiServices> unattended_;
    appkit::UiServices* previousUi_ = nullptr;
    int exitCode_ = -1;
    bool shutDown_ = false;
};
