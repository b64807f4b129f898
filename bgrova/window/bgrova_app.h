// The batch program with its main window: TBGrovaApp (start-up, command
// line, preferences, the program-wide commands), the MDI frame with menu
// 100, its tool bar and status bar, the key tables of the frame and of the
// output view, and the single-instance channel.
//
// The windowless road (command_line.h) never comes here: main() decides
// from the arguments, before any window-system object exists, whether the
// program has a window.
//
// Start() answers -1 when the program runs on with its window, else the
// exit code (a fatal start-up check shows its box and gives 1; a command
// line handed over to a running copy gives 0). Shutdown() writes the
// preferences to the settings file found at start-up.
#pragma once

#include <QFont>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "akdoc.h"
#include "akframe.h"
#include "preferences.h"

class Vexlor_Engine;
class TBGrovaDocument;
class BusyDialog;
struct CommandLine;
namespace appkit {
class SingleInstance;
}

// Program-wide commands.
enum : int {
    CmStartGrova = 32515,
    CmBatchFont = 222,
    CmBatchHelpContents = 3010,
    CmBatchHelpTopics = 3011,
    CmBatchAbout = 3009,
};

inline constexpr const char* BGROVA_TITLE = "BatchGROVA Version 3.2m";

struct BGrovaEnvironment {
    std::string programDir;              // "" : the program's own folder
    std::string cwd;                     // "" : the current folder
    std::string userIni;                 // "" : the per-user settings file (UserSettingsPath)
    std::string searchPath;              // used when usePath is false
    bool usePath = true;                 // search $PATH for the database
    std::string instanceKey = "bgrova";  // "" : no single-instance channel
};

class TBGrovaApp : public QObject, public appkit::Application {
    Q_OBJECT
public:
    using Environment = BGrovaEnvironment;

    explicit TBGrovaApp(Environment env = Environment());
    ~TBGrovaApp() override;
    static TBGrovaApp* bgrova();

    int Start(const std::vector<std::string>& args);
    void Shutdown();

    // A command line handed over by a second start (relative paths are
    // taken from `folder`): the same as at start-up, but nothing quits.
    void HandleCommandLine(const std::string& folder, const std::vector<std::string>& args);
    // The same, once no run and no modal window is in the way: until then it
    // is tried again every 200 ms.
    void HandleCommandLineWhenFree(const std::string& folder, const std::vector<std::string>& args);

    appkit::DocManager& manager() { return manager_; }
    TBGrovaDocument* currentDocument() const;
    std::vector<TBGrovaDocument*> documents() const;
    void NotifyAll(int event);
    Vexlor_Engine* engine() const { return engine_; }

    // The interactive program, started by "Start GROVA".
    std::string grovaProgram() const { return programFolder + "/wingrova"; }

    std::string iniPath;
    std::string programFolder;
    std::string databaseDir;
    BatchPreferences prefs;
    // The preferences as read at start: a key whose setting is still the
    // one read keeps the user's text at exit.
    BatchPreferences prefsAsRead;
    QFont font;
    int untitledCounter = 1;
    bool started = false;

private:
    void BuildFrame();
    void BuildMenus();
    void BindCommands();
    void InstallKeyTables();
    int Dispatch(const CommandLine& cl, bool atStart);
    void RunFromCommandLine(const CommandLine& cl);
    bool WhileWaitingOnAFile();
    void StartGrova();
    void ShowAbout();
    int Fatal(const std::string& text);

    Environment env_;
    appkit::DocManager manager_;
    std::unique_ptr<appkit::Frame> frame_;
    std::unique_ptr<appkit::SingleInstance> instance_;
    Vexlor_Engine* engine_ = nullptr;
    QObject* keyTables_ = nullptr;
    bool parameterDocument_ = false;  // the next document is a parameter-mode one
    std::string mappingFolder_;
    std::string formatPath_;                // the next parameter-mode document's format file
    std::function<bool()> mappingWait_;     // the next parameter-mode document's mapping-file wait
    std::unique_ptr<BusyDialog> fileWait_;  // shown while a parameter run waits on a file
    bool shutDown_ = false;
};

// The program with its window: makes the Qt application, runs the program
// and answers its exit code.
int RunWindowed(int argc, char** argv);

// The display font of the preferences ("Courier New" is served by an
// installed metric-compatible fixed-pitch face; failing that, the
// system's fixed font).
QFont BatchFontFromPreferences(const BatchPreferences& prefs);
