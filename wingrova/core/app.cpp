/*
 * Runs the interactive program's application object. Start reads the settings file into the
 * preferences and the engine's global flags, builds the frame with its templates, menus, tool bar
 * and commands, then finds and loads the species database and creates the Vexlor engine. After
 * that it either prints a file named on the command line unattended or opens the frame for the
 * user. Commands change the global display flags and then rerun or notify the open documents
 * through RerunWhere and NotifyAll. Shutdown writes the preferences and the engine settings back,
 * but only after a start that got past the database.
 */
#include "app.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinterInfo>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "about_dialog.h"
#include "akprint.h"
#include "aksystem.h"
#include "aktext.h"
#include "akui.h"
#include "chartlink.h"
#include "column_catalogue.h"
#include "custom.h"
#include "desc_view.h"
#include "document.h"
#include "fileio.h"
#include "formatter_engine_link.h"
#include "ini_defaults.h"
#include "inifile.h"
#include "specbase.h"
#include "stand_desc.h"
#include "standsim.h"
#include "text_view.h"
#include "tool_icons.h"
#include "vexlor.h"

using namespace appkit;

namespace {

// The economic analysis reports its warnings through a sink; the program
// shows them in message boxes over the frame.
class FrameWarningSink : public IWarningSink {
public:
    // The sink does not own the widget it shows its boxes over.
    explicit FrameWarningSink(QWidget* owner) : owner_(owner) {}
    // Each warning is shown in its own warning box, with the title and text swapped into the box's
    // caption and body order.
    void Warning(std::string_view title, std::string_view text) override {
        appkit::MessageBox(owner_, std::string(text), std::string(title), appkit::Icon::Warning);
    }

private:
    QWidget* owner_;
};

}  // namespace

namespace {

// The program whose engine names the curves of the custom columns (the
// column link takes a plain function).
GrovaApp* g_curveNamer = nullptr;

// A font size of zero or less in the preferences falls back to 13; the weight and italic setting
// come straight from the preferences.
QFont MakeFont(const GrovaPreferences& p) {
    QFont f = GrovaFixedFont(p.fontName, p.fontSize > 0 ? p.fontSize : 13);
    f.setWeight(static_cast<QFont::Weight>(p.fontWeight));  // read within the weights a font has
    f.setItalic(p.fontItal);
    return f;
}

// Print mode runs unattended: boxes go to the error stream and take the
// answer that changes nothing (OK, No or Cancel); dialogs are not shown.
class UnattendedUi : public UiServices {
public:
    // Writes the caption and text as one line to stderr, then returns the answer that changes
    // nothing: OK for an OK box, No for a yes/no box, and Cancel for any other set of buttons.
    int messageBox(QWidget*, const std::string& caption, const std::string& text, Icon, Buttons buttons) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        switch (buttons) {
            case Buttons::Ok: return IDOK;
            case Buttons::YesNo: return IDNO;
            default: return IDCANCEL;
        }
    }
    // Dialogs are cancelled, and the file, font, text-input and page-setup dialogs report failure,
    // so a command reached in print mode changes nothing.
    int runDialog(Dialog&) override { return IDCANCEL; }
    int runModal(QDialog&) override { return 0; }
    bool fileDialog(QWidget*, FileDialogSpec&) override { return false; }
    // The print dialog alone reports success, so printing goes ahead with the printer as it is set
    // up, without asking.
    bool printDialog(QWidget*, QPrinter&, int, int) override { return true; }
    bool pageSetupDialog(QWidget*, QPrinter&) override { return false; }
    bool fontDialog(QWidget*, QFont&, bool) override { return false; }
    bool inputText(QWidget*, const std::string&, const std::string&, std::string&) override { return false; }
    bool openUrl(const QUrl&) override { return false; }
};

// The whole buffer is cleared first so that it always ends in zero bytes. strncpy copies at most
// size-1 bytes, so a longer folder path is cut short but stays terminated.
void SetDSpec(const std::string& folder) {
    std::memset(SpeciesDbFolder, 0, sizeof SpeciesDbFolder);
    // cp1252: a folder path of the program, never in a file
    std::strncpy(SpeciesDbFolder, folder.c_str(), sizeof SpeciesDbFolder - 1);
}

// A curve the engine cannot name shows as an empty text.
const char* CurveName(int curve) {
    // The column link takes a plain function with no context, so the app is reached through the
    // global the constructor sets. A missing app, engine or name gives an empty text.
    GrovaApp* app = g_curveNamer;
    const char* n = app && app->engine() ? app->engine()->SI_CurveName(curve) : nullptr;
    return n ? n : "";
}

}  // namespace

// Registers this object as the curve namer and sets the version strings that ProgramFileVersions
// reads back. An exit request stores its code in exitCode_, and closing is allowed only when the
// document manager closes every document.
GrovaApp::GrovaApp(Environment env) : Application("GROVA"), env_(std::move(env)) {
    g_curveNamer = this;
    setVersion("product", "3.2");
    setVersion("file", "3.2.0");
    setDocManager(&manager_);
    setExitHandler([this](int code) { exitCode_ = code; });
    canClose = [this] { return manager_.CloseAllRound(); };
}

// Shutdown returns at once if it already ran. The unattended UI is swapped back only while it is
// still the active one, documents go before the frame that hosts them, and each global pointing at
// this object is cleared only if it still does.
GrovaApp::~GrovaApp() {
    Shutdown();
    SetSettingsNotice(nullptr);
    StopSaveNotes();
    if (unattended_ && &ui() == unattended_.get()) setUi(previousUi_);
    manager_.DestroyAll();
    manager_.setFrame(nullptr);
    instance_.reset();
    frame_.reset();
    if (g_curveNamer == this) g_curveNamer = nullptr;
    if (econWarnings_ && EconomicsWarningSink() == econWarnings_.get()) SetEconomicsWarningSink(nullptr);
}

std::string GrovaApp::batchProgram() const { return programFolder + "/bgrova"; }

// Keeps an exit code already set; otherwise it marks the run as failed with 1, which Start then
// returns.
void GrovaApp::Fatal(const std::string& text) {
    FatalError(text);
    if (exitCode_ < 0) exitCode_ = 1;
}

WinGrovaDocument* GrovaApp::currentDocument() const { return dynamic_cast<WinGrovaDocument*>(manager_.current()); }

// Only stand documents are listed; any other document the manager holds is skipped.
std::vector<WinGrovaDocument*> GrovaApp::documents() const {
    std::vector<WinGrovaDocument*> out;
    for (const auto& d : manager_.documents())
        if (auto* g = dynamic_cast<WinGrovaDocument*>(d.get())) out.push_back(g);
    return out;
}

void GrovaApp::NotifyAll(int event) {
    for (WinGrovaDocument* d : documents()) d->NotifyViews(event);
}

// The folder goes into the global buffer first because GetSpecies reads from that buffer; a zero
// result means the database did not load.
bool GrovaApp::LoadDatabase(const std::string& folder) {
    SetDSpec(folder);
    return GetSpecies(SpeciesDbFolder) != 0;
}

// Returns a process exit code when start-up ends the run (a failure, a bad command line or print
// mode) and -1 when the event loop must run; main runs the loop only on a negative result.
int GrovaApp::Start(const std::vector<std::string>& args) {
    // Program folder and settings file first: the preferences need them.
    programFolder = env_.programDir.empty() ? Application::programDir() : env_.programDir;
    // Without a program folder neither the settings nor the database can be found, so start-up
    // stops with code 1.
    if (programFolder.empty()) {
        Fatal("Initialization error code: 1.  Contact your System Administrator for assistance");
        return exitCode_;
    }
    // File names are bytes: the working folder and the command line's name
    // are joined without a text conversion, so any name the system holds opens.
    std::error_code noCwd;
    // If current_path fails, the error code leaves cwd empty instead of throwing.
    const std::string cwd = env_.cwd.empty() ? std::filesystem::current_path(noCwd).string() : env_.cwd;
    // The settings notice (a file not used, read-only, a save that failed)
    // shows a box; what it tells before the window exists waits for it.
    SetSettingsNotice([this](const std::string&, const std::string& text) {
        // Before BuildFrame there is no window to own a box, so the text is queued and shown right
        // after the frame is built.
        if (frame_)
            MessageBox(frame_.get(), text, "GROVA Warning", Icon::Warning);
        else
            earlySettingsNotices_.push_back(text);
    });
    // A save that could not keep a file's access control list says so.
    ShowSaveNotes([] { return QApplication::activeWindow(); }, "GROVA Warning");
    const FileProbe probe = RealFileProbe();
    // The settings file is looked up from the working folder and the program folder; the per-user
    // file is given as a callback that the lookup can call when it needs it.
    iniPath = LocateIniFile(
        cwd, programFolder,
        [this] { return env_.userIni.empty() ? settingsFile("wingrova", kGrovaIniFileName) : env_.userIni; }, probe);
    setSettingsFile(iniPath);
    // A copy of the preferences as read is kept and passed to WritePreferences beside the current
    // ones at shutdown.
    prefs = ReadPreferences(iniPath);
    prefsAsRead_ = prefs;
    // The engine reads these display settings as globals, so they are copied out of the
    // preferences here and copied back in Shutdown.
    Metric = prefs.metric ? 1 : 0;
    Display_CT = prefs.displayCT ? 1 : 0;
    PCT_PrePost = prefs.pctPrePost ? 1 : 0;
    CT_PrePost = prefs.ctPrePost ? 1 : 0;
    Table_Precision = static_cast<int16_t>(prefs.tablePrecision);
    displayFont = MakeFont(prefs);
    displayFontName = prefs.fontName;
    // cp1252: a file path of the program, never in a file
    std::strncpy(HelpFilePath, (programFolder + "/grova32.hlp").c_str(), sizeof HelpFilePath - 1);
    SetHelpFolder(programFolder + "/help");

    const CommandLine cmd = ParseCommandLine(args);
    printMode = cmd.kind == CommandLine::PrintFile;
    // The silent UI goes in before the frame is built, so nothing that follows can show a box or
    // dialog in print mode. The previous UI is kept so the destructor can restore it.
    if (printMode && !unattended_) {
        unattended_ = std::make_unique<UnattendedUi>();
        previousUi_ = setUi(unattended_.get());
    }
    BuildFrame();
    // exchange empties the queue as the loop starts, so any later notice goes straight to a box
    // over the frame.
    for (const std::string& text : std::exchange(earlySettingsNotices_, {}))
        MessageBox(frame_.get(), text, "GROVA Warning", Icon::Warning);

    // The species database: the program folder, else a folder of PATH.
    std::vector<std::string> folders = env_.pathFolders;
    // The folders given by the environment come first, then each folder of PATH in order.
    if (env_.usePath) {
        const char* path = std::getenv("PATH");
        for (const std::string& f : SplitPathList(path ? path : "")) folders.push_back(f);
    }
    databaseDir = FindDatabaseFolder(programFolder, folders, probe);
    if (databaseDir.empty()) {
        Fatal(DatabaseNotFoundMessage(programFolder));
        return exitCode_;
    }
    // A folder found without the species file is reported as incomplete rather than as not found.
    if (probe.find(databaseDir, kSpeciesFile).empty()) {
        Fatal(DatabaseIncompleteMessage(databaseDir));
        return exitCode_;
    }
    // Each Yes opens the file dialog again, whether the last pick was cancelled or unreadable, and
    // No ends start-up with code 1 before the engine exists. In print mode the box always answers
    // No, so an unreadable database ends the run.
    if (!LoadDatabase(databaseDir)) {
        // Ask until a database loads or the user gives up.
        for (;;) {
            const int answer = MessageBox(frame_.get(), DatabaseUnreadableMessage(), "GROVA Error", Icon::Error,
                                          Buttons::YesNo);
            if (answer != IDYES) {
                exitCode_ = 1;
                return exitCode_;
            }
            bool unreadable = false;
            if (PickDatabase(&unreadable)) break;
        }
    }

    // Replaces any engine left from an earlier call.
    delete engine_;
    // The engine takes its settings from its own section of the settings file and is registered as
    // the active engine; a non-empty changes text is shown as a single warning.
    engine_ = new Vexlor_Engine(iniPath.c_str(), kVexlorSection, nullptr, VEXLOR_NUM_SPECIES);
    setActiveVexlorEngine(engine_);
    const std::string changes = engine_->SI_ChangesText(iniPath.c_str(), kVexlorSection);
    if (!changes.empty()) MessageBox(frame_.get(), changes, "GROVA Warning", Icon::Warning);
    // Numbers of the preferences and curve choices not read as written, in
    // one box.
    const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
    if (!notes.empty()) MessageBox(frame_.get(), SettingsValueNotesText(notes), "GROVA Warning", Icon::Warning);

    // The catalogue and the formatter link are set up only after the engine exists, because
    // CurveName asks the engine for its names.
    RegisterColumnCatalogue(main_columns, kMainColumnRows);
    LinkFormatterToEngine(&CurveName, &WellSpacedHeightOfTables);

    // The sink is made after the frame so that its boxes have an owner.
    econWarnings_ = std::make_unique<FrameWarningSink>(frame_.get());
    SetEconomicsWarningSink(econWarnings_.get());
    // From here on Shutdown writes the settings; every earlier return leaves this false, so
    // nothing is written.
    started = true;
    if (!printMode) {
        // Only interactive runs listen for other instances; if listening fails, the object is
        // dropped and the program runs without it.
        instance_ = std::make_unique<SingleInstance>("wingrova");
        if (instance_->listen())
            instance_->setWindow(frame_.get());
        else
            instance_.reset();
    }

    // A file named on the command line is known by its absolute path (the
    // recent-files list keeps it).
    const std::string filePath = cmd.path.empty() ? std::string() : (std::filesystem::path(cwd) / cmd.path).string();
    // Print mode returns its own exit code without showing the frame, and a bad command line
    // returns 1. The other kinds show the frame and fall through so that Start returns -1.
    switch (cmd.kind) {
        case CommandLine::PrintFile:
            exitCode_ = PrintFile(filePath, PrintOutputPath(cwd, cmd.output));
            return exitCode_;
        case CommandLine::Bad: exitCode_ = 1; return exitCode_;
        case CommandLine::OpenFile:
            frame_->show();
            // The first template is the stand-file one, added first in BuildFrame.
            manager_.CreateDoc(*manager_.templates().front(), filePath);
            break;
        case CommandLine::None: {
            frame_->show();
            AboutDialog about(frame_.get());
            about.Execute();
            // The prompt's answers go into prefs only on OK. The chosen command is posted rather
            // than run, so it is handled once the event loop is running.
            if (!prefs.skipPreface) {
                PrefaceChoice choice{prefs.prefaceDefault, prefs.skipPreface};
                if (RunPrefaceDialog(frame_.get(), choice)) {
                    prefs.prefaceDefault = choice.prefaceDefault;
                    prefs.skipPreface = choice.skipPreface;
                    frame_->postCommand(prefs.prefaceDefault == 1 ? CmFileOpen : CmFileNew);
                }
            }
            break;
        }
    }
    if (exitCode_ >= 0) return exitCode_;
    return -1;
}

namespace {
// The files of printing `project` that the PDF must never be, besides
// every file the program has read (fileio::OutputClash: the species
// database, another stand open): the stand and the settings file, written
// at the end whether or not it was there to be read.
std::vector<fileio::RunFile> PrintReadFiles(const std::string& project, const std::string& settings) {
    return {{project, "the stand being printed"}, {settings, "the settings file"}};
}
}  // namespace

// Opens the stand, prints its yield table (when that view kind is registered) and its stand
// description, and returns 0 on success or 1 after writing the reason to stderr.
int GrovaApp::PrintFile(const std::string& path, const std::string& output) {
    Document* d = manager_.CreateDoc(*manager_.templates().front(), path);
    auto* doc = dynamic_cast<WinGrovaDocument*>(d);
    // A num_rows of -1 is the mark that createView also treats as a stand with no table.
    if (!doc || doc->record().num_rows == -1) {
        std::fprintf(stderr, "GROVA: %s could not be opened\n", path.c_str());
        return 1;
    }
    // The yield table first (with the stand's stored settings: print mode
    // asks nothing), then the stand description.
    std::vector<WinGrovaView*> views;
    if (WinGrovaDocument::ViewMakers().count(1)) views.push_back(doc->ShowView(1));
    // If any wanted view is missing, ok becomes false and nothing is printed.
    views.push_back(dynamic_cast<WinGrovaView*>(doc->QueryViews(vnIsViewKind, 0)));
    bool ok = std::find(views.begin(), views.end(), nullptr) == views.end();
    // Where the pages go: the file named on the command line; else the
    // printer, or a PDF beside the project where none is installed.
    QPrinter& qp = printer().qprinter();
    std::string pdf = output;
    // An answer from the environment about installed printers takes the place of asking Qt.
    const bool installed = env_.printerInstalled ? *env_.printerInstalled
                                                 : !QPrinterInfo::availablePrinterNames().isEmpty();
    // A PDF beside the project is used only when no output was named, the printer has no output
    // file of its own and no printer is installed.
    const bool fallback = pdf.empty() && qp.outputFileName().isEmpty() && !installed;
    if (fallback) pdf = PdfBesideProject(path);
    // The PDF is never one of the files the printing reads, by any name.
    if (const fileio::WriteResult clash = fileio::OutputClash(pdf, "the PDF", PrintReadFiles(path, iniPath));
        !clash.ok()) {
        std::fprintf(stderr, "GROVA: %s\nGROVA: %s could not be printed\n", clash.message.c_str(), path.c_str());
        return 1;
    }
    // The PDF's name is kept as bytes (a project's name need not be UTF-8,
    // and a file name in Qt is text): the pages go to a file of our own,
    // whose bytes are then saved under that name. Its folder lies in the
    // temporary folder itself, never elsewhere in its place.
    std::optional<QTemporaryDir> pages;
    // The printer writes into a fresh private temporary folder, and the bytes are then saved under
    // the PDF's byte name through fileio.
    if (!pdf.empty()) {
        std::string noFolder;
        // An empty pattern comes with its reason in noFolder, and a folder that cannot be made
        // adds its own reason; either one ends the print with code 1.
        const QString pattern = appkit::PrivatePrintFolderTemplate(&noFolder);
        if (!pattern.isEmpty()) {
            pages.emplace(pattern);
            if (!pages->isValid())
                noFolder = "no private folder for the printed pages could be made in the temporary folder " +
                           QDir::tempPath().toStdString() + " (" + pages->errorString().toStdString() + ")";
        }
        if (!noFolder.empty()) {
            std::fprintf(stderr, "GROVA: %s could not be printed: %s\n", path.c_str(), noFolder.c_str());
            return 1;
        }
        qp.setOutputFormat(QPrinter::PdfFormat);
        // named-write: the pages in this process's own folder, saved through fileio
        qp.setOutputFileName(pages->filePath(QStringLiteral("pages.pdf")));
    }
    // With a file as output, all views go into one sequence so that the file holds them in order;
    // FillText is called on each view after printing.
    if (ok && !qp.outputFileName().isEmpty()) {
        // One file holds both, each from a page of its own.
        std::vector<std::unique_ptr<GrovaPrintout>> parts;
        for (WinGrovaView* v : views)
            parts.push_back(std::make_unique<GrovaPrintout>(v->PrintText(WinGrovaView::Clock()()), PrintingFont(this),
                                                            &printer().qprinter()));
        PrintoutSequence all(std::move(parts));
        ok = printer().Print(frame_.get(), all, false, "GROVA");
        for (WinGrovaView* v : views) v->FillText();
    } else if (ok) {
        // Without a file as output, each view prints itself. Every view is tried even after one
        // fails, and ok stays true only if all of them printed.
        for (WinGrovaView* v : views) ok = v->PrintView(false) && ok;
    }
    // The file name is read before it is cleared, so the temporary file can still be read back.
    // Clearing it keeps later prints from going into the temporary folder.
    const std::string printed = qp.outputFileName().toStdString();
    if (!pdf.empty()) qp.setOutputFileName(QString());
    if (ok && !pdf.empty()) {
        // The whole temporary PDF is read and handed to WriteFileAtomically; a failure to read it
        // or to save it sets ok to false.
        std::ifstream in(printed, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "GROVA: the printed pages of %s could not be read back\n", path.c_str());
            ok = false;
        } else {
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const fileio::WriteResult saved = fileio::WriteFileAtomically(pdf, bytes);
            if (!saved.ok()) {
                std::fprintf(stderr, "GROVA: %s\n", saved.message.c_str());
                ok = false;
            }
        }
    }
    if (!ok) {
        std::fprintf(stderr, "GROVA: %s could not be printed\n", path.c_str());
        return 1;
    }
    // The PDF's path is reported when it was chosen for the user or named on the command line;
    // printing to an installed printer reports nothing.
    if (fallback)
        std::fprintf(stderr, "GROVA: no printer is installed; %s was printed to %s\n", path.c_str(), pdf.c_str());
    else if (!output.empty())
        std::fprintf(stderr, "GROVA: %s was printed to %s\n", path.c_str(), pdf.c_str());
    return 0;
}

// Returns true once a database loads. A cancelled dialog returns false at once, and an unreadable
// choice asks whether to try again.
bool GrovaApp::ChangeDatabaseDirectory() {
    // A database that does not load is reported as at start-up; the one in
    // use stays active unless another one loads.
    for (;;) {
        bool unreadable = false;
        if (PickDatabase(&unreadable)) return true;
        if (!unreadable) return false;
        if (MessageBox(frame_.get(), DatabaseUnreadableMessage(), "GROVA Error", Icon::Error, Buttons::YesNo) != IDYES)
            return false;
    }
}

// Sets *unreadable only when a file was chosen but its folder did not load, so callers can tell
// that case from a cancelled dialog.
bool GrovaApp::PickDatabase(bool* unreadable) {
    *unreadable = false;
    FileDialogSpec spec;
    spec.title = "Get Database Directory";
    spec.filters = {{"Yield Table Database", "yieldtbl.dbf YieldTbl.Dbf YIELDTBL.DBF"}};
    spec.defaultExt = "DBF";
    spec.directory = SpeciesDbFolder;
    spec.fileName = kYieldTableFile;
    spec.mustExist = true;
    if (!ui().fileDialog(frame_.get(), spec) || spec.fileName.empty()) return false;
    // The database folder is the folder of the chosen file.
    const std::string folder = QFileInfo(QString::fromStdString(spec.fileName)).absolutePath().toStdString();
    // The old folder is kept so that a failed load can put the global buffer back.
    const std::string previous = SpeciesDbFolder;
    if (LoadDatabase(folder)) {
        databaseDir = folder;
        // Open stands are checked against the new database and run on it.
        for (WinGrovaDocument* d : documents()) {
            // A stand that does not fit the new database is reported and left unchanged; every
            // other stand reruns, refreshes its tables and is marked dirty.
            if (!d->CheckSpeciesDatabase()) {
                MessageBox(frame_.get(), "That database is not compatible with the current document", "GROVA Error",
                           Icon::Error);
                continue;
            }
            d->Run();
            d->NotifyViews(vnTablesChanged);
            d->setDirty(true);
        }
        return true;
    }
    // Puts the folder buffer back to the folder that was in use before.
    SetDSpec(previous);
    *unreadable = true;
    return false;
}

// Runs at most once, from main or from the destructor; after a failed start it only marks itself
// done.
void GrovaApp::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (!started) return;  // nothing is written after a failed start-up
    BusyCursor busy;
    // The engine settings and the preferences both go to the settings file.
    if (engine_) engine_->SI_saveToIniFile(iniPath.c_str(), kVexlorSection);
    // Commands may have changed the global flags since start-up, so they are copied back into
    // prefs before the write.
    prefs.metric = Metric != 0;
    prefs.displayCT = Display_CT != 0;
    prefs.pctPrePost = PCT_PrePost != 0;
    prefs.ctPrePost = CT_PrePost != 0;
    prefs.tablePrecision = Table_Precision;
    prefs.fontName = displayFontName;
    // A font sized in points has a pixelSize of -1, so the size read at start-up is kept in that
    // case.
    prefs.fontSize = displayFont.pixelSize() > 0 ? displayFont.pixelSize() : prefs.fontSize;
    prefs.fontWeight = displayFont.weight();
    prefs.fontItal = displayFont.italic();
    WritePreferences(iniPath, prefs, prefsAsRead_, true, databaseDir);
    // Documents are destroyed before the engine they run on is unregistered and deleted.
    manager_.DestroyAll();
    resetPrinter();
    setActiveVexlorEngine(nullptr);
    delete engine_;
    engine_ = nullptr;
    WEP(0);
    CleanupPlotDDE(this);
}

// --- frame -----------------------------------------------------------------------

// Status-bar hints: string n describes command n.
static void SetCommandHints() {
    // Each pair sets string id to its hint. BuildFrame runs this before adding the tool buttons,
    // whose texts are read back with GetString.
    const std::pair<int, const char*> hints[] = {
        {24331, "Create a new stand"},
        {24332, "Open an existing stand"},
        {24333, "Save the stand"},
        {24334, "Save the stand under a new name"},
        {24339, "Close the stand"},
        {207, "Make the current stand's settings the defaults of new stands"},
        {227, "Choose the folder of the species database"},
        {228, "Start the BatchGROVA Application"},
        {24337, "Print the table"},
        {24342, "Print the table without the print dialog"},
        {24338, "Change the page and printer settings"},
        {209, "Export the table to a text file"},
        {208, "Plot the table"},
        {212, "Show values in metric units"},
        {213, "Show values in imperial units"},
        {203, "Show or hide the tool bar"},
        {204, "Show or hide the status bar"},
        {222, "Choose the font of the tables"},
        {223, "Show one view per stand"},
        {224, "Do not show the start-up box"},
        {229, "Show the commercial thinning values"},
        {232, "Add table rows before and after the pre-commercial thinning"},
        {233, "Add table rows before and after the commercial thinning"},
        {236, "Set the precision of the table specifications"},
        {226, "Close every view of the stand but the active one"},
        {10414, "Close every stand"},
        {3011, "Show the help topics"},
        {3009, "Show the program's version"},
        {24323, "Copy the selection"},
        {410, "Edit the title and the geography"},
        {411, "Edit the species specifications"},
        {412, "Edit the stand"},
        {413, "Edit the table specifications"},
        {427, "Choose what the stand description shows"},
        {603, "Edit the options of this view"},
        {409, "Show the stand description"},
        {501, "Show the yield table"},
    };
    for (const auto& [id, text] : hints) SetString(id, text);
}

// Called once from Start, before the database is loaded, so notices and database prompts have a
// window to own them.
void GrovaApp::BuildFrame() {
    SetCommandHints();
    frame_ = std::make_unique<Frame>(*this);
    setFrame(frame_.get());
    manager_.setFrame(frame_.get());
    frame_->setWindowTitle(kGrovaTitle);
    frame_->setWindowIcon(frame_->style()->standardIcon(QStyle::SP_DesktopIcon));

    for (const char* desc : {"GROVA Files (*.GRV)", "All Files (*.*)"}) {
        auto t = std::make_unique<DocTemplate>();
        t->description = desc;
        // The all-files template matches any name, and both templates make stand documents with
        // the same view maker.
        t->filter = std::strcmp(desc, "All Files (*.*)") == 0 ? "*" : "*.grv";
        t->defaultExt = "grv";
        t->flags = dtAutoDelete | dtAutoOpen | dtUpdateDir | dtOverwritePrompt;
        t->createDocument = [this] { return std::make_unique<WinGrovaDocument>(this); };
        t->createView = [](Document& d) -> View* {
            auto& doc = static_cast<WinGrovaDocument&>(d);
            // A new stand whose input chain was cancelled gets no view and
            // goes again at once.
            if (doc.record().num_rows == -1) {
                doc.setDirty(false);
                return nullptr;
            }
            auto* v = new THeaderView(doc);
            // The first view opens its parameters editor; if that is cancelled, the view is
            // deleted and none is returned.
            if (!v->EditViewParameters(true)) {
                delete v;
                return nullptr;
            }
            return v;
        };
        manager_.addTemplate(std::move(t));
    }
    RegisterStandDescriptionView();

    // Recent files are read from the settings file and written back on each change, except in
    // print mode, so an unattended print leaves the list as it was.
    manager_.setRecentFiles(ReadRecentFiles(iniPath));
    manager_.onRecentChanged = [this](const std::vector<std::string>& files) {
        if (!printMode) WriteRecentFiles(iniPath, files);
    };

    BindCommands();
    // The frame rebuilds the menus through this callback, passing the active view or none.
    frame_->menuBuilder = [this](Frame&, View* view) { BuildMenus(view); };
    BuildMenus(nullptr);

    // Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+X and Ctrl+P come with their menu items
    // (the last three exist while a view is open, the only time their
    // commands are enabled); a second shortcut on one key would make both
    // ambiguous.
    frame_->addAccelerator(QKeySequence("Ctrl+L"), 208);

    // Toolbar 220 is the one the toolbar toggle command shows and hides.
    QToolBar* bar = frame_->toolBar(220);
    QFont gadget = bar->font();
    gadget.setPointSize(10);
    bar->setFont(gadget);
    QStyle* st = frame_->style();
    // Each button's text is the hint string set for its command id in SetCommandHints.
    auto tool = [&](int id, QIcon icon) { frame_->addToolButton(id, icon, GetString(id)); };
    tool(CmFileNew, st->standardIcon(QStyle::SP_FileIcon));
    tool(CmFileOpen, st->standardIcon(QStyle::SP_DialogOpenButton));
    tool(CmFileSave, st->standardIcon(QStyle::SP_DialogSaveButton));
    tool(CmFileSaveAs, ToolIcon(CmFileSaveAs));
    frame_->addToolSeparator();
    for (int id : {int(CmToolPlot), int(CmExport), int(CmToolPrint), int(CmFont)}) tool(id, ToolIcon(id));
    frame_->addToolSeparator();
    tool(CmEditSpecies, ToolIcon(CmEditSpecies));
    tool(CmEditStand, ToolIcon(CmEditStand));
    frame_->addToolSeparator();
    tool(CmEditViewParams, ToolIcon(CmEditViewParams));
    frame_->addToolSeparator();
    for (int id : {CmStandDescription, CmYieldTable, CmStandStockVptTable, CmLumberTable, CmLogTable, CmEconomicsTable,
                   CmJobsTable, CmMortalityTable, CmSnagsTable, CmDebrisTable, CmCustomTable, CmMorvTable,
                   CmTimberSupplyTable, CmHarvestSummaryTable, CmSilvicultureTable})
        tool(id, ToolIcon(id));
    frame_->addToolSeparator();
    tool(CmStartBatch, ToolIcon(CmStartBatch));
    // The bars start as the preferences left them.
    bar->setVisible(prefs.toolBar);
    frame_->statusBar()->setVisible(prefs.statusBar);
    frame_->setStatusText(prefs.metric ? "Metric" : "Imperial");
    frame_->acceptFileDrops();
    frame_->resize(900, 640);
}

// Rebuilds every menu from scratch. Items that need a view (save, close, print, export, and the
// Edit and Tables menus) are added only when a view is given.
void GrovaApp::BuildMenus(View* view) {
    // The frame reuses a command's action (the tool button's) for its menu
    // item; the item's text is set here so that it shows either way.
    struct Items {
        Frame& frame;
        QMenu* addMenu(const std::string& title) { return frame.addMenu(title); }
        QAction* addItem(QMenu* menu, int id, const std::string& text) {
            QAction* a = frame.addItem(menu, id, text);
            // The label stops at the tab, so a key name after it, such as Ctrl+N in
            // "&New\tCtrl+N", is not shown as part of a reused action's text.
            a->setText(QString::fromStdString(text.substr(0, text.find('\t'))));
            return a;
        }
        void addSeparator(QMenu* menu) { frame.addSeparator(menu); }
        void attachRecentFiles(QMenu* menu, QAction* before) { frame.attachRecentFiles(menu, before); }
        void updateCommands() { frame.updateCommands(); }
    };
    frame_->clearMenus();
    Items f{*frame_};
    QMenu* file = f.addMenu("&File");
    f.addItem(file, CmFileNew, "&New\tCtrl+N");
    f.addItem(file, CmFileOpen, "&Open...\tCtrl+O");
    if (view) {
        f.addItem(file, CmFileSave, "&Save\tCtrl+S");
        f.addItem(file, CmFileSaveAs, "Save &As...");
        f.addItem(file, CmFileClose, "&Close");
    }
    f.addSeparator(file);
    f.addItem(file, CmMakeDefault, "Make &Default");
    f.addItem(file, CmChangeDatabase, "C&hange Database Directory...");
    f.addItem(file, CmStartBatch, "S&tart BatchGROVA");
    f.addSeparator(file);
    if (view) {
        f.addItem(file, CmPrint, "&Print...\tCtrl+P");
        f.addItem(file, CmExport, "&Export...\tCtrl+X");
    }
    f.addItem(file, CmPrintSetup, "Pa&ge Setup...");
    f.addSeparator(file);
    QAction* exitItem = f.addItem(file, CmExit, "E&xit");
    // The recent files go just above Exit.
    f.attachRecentFiles(file, exitItem);

    if (view) {
        QMenu* edit = f.addMenu("&Edit");
        f.addItem(edit, TextView::CmEditCopy, "&Copy\tCtrl+C");
        f.addSeparator(edit);
        f.addItem(edit, CmEditTitle, "&Title && Geog...\tCtrl+T");
        f.addItem(edit, CmEditSpecies, "Spec&ies Specifications...\tCtrl+I");
        f.addItem(edit, CmEditStand, "Stan&d...\tCtrl+D");
        f.addItem(edit, CmEditTableSpecs, "Ta&ble Specs...\tCtrl+B");
        // Menu merge: the active view adds its own items (with their keys).
        for (int id : mergedItems_)
            if (QAction* a = frame_->action(id)) a->setShortcut(QKeySequence());
        // The previous view's items lost their shortcuts above, so only the active view's items
        // keep keys; the list then starts again for this view.
        mergedItems_.clear();
        if (auto* table = dynamic_cast<WinGrovaView*>(view)) {
            for (const ViewMenuItem& item : table->EditMenuItems()) {
                // An item id of 0 stands for a separator.
                if (item.id == 0) {
                    f.addSeparator(edit);
                    continue;
                }
                f.addItem(edit, item.id, item.text);
                mergedItems_.push_back(item.id);
            }
        }
        QMenu* tables = f.addMenu("&Tables");
        // These ids match the table commands in BindCommands, which maps each one to a view kind.
        const std::pair<int, const char*> items[] = {{409, "Stand &Description"},
                                                     {501, "&Yield"},
                                                     {512, "&Lumber"},
                                                     {503, "Lo&gs"},
                                                     {505, "&Economic Analysis"},
                                                     {506, "&Mortality"},
                                                     {507, "&Snags"},
                                                     {511, "Coarse &Woody Debris"},
                                                     {513, "Stand, Stoc&k or VPT"},
                                                     {514, "&Jobs"},
                                                     {517, "&Custom"},
                                                     {600, "&MORV"},
                                                     {601, "T&imber Supply"},
                                                     {602, "Harvest Summary"},
                                                     {604, "Silvicultural Events"}};
        for (const auto& [id, text] : items) f.addItem(tables, id, text);
    }

    QMenu* options = f.addMenu("&Options");
    f.addItem(options, CmMetric, "&Metric");
    f.addItem(options, CmImperial, "&Imperial");
    f.addSeparator(options);
    f.addItem(options, CmToggleToolBar, "&Toolbar");
    f.addItem(options, CmToggleStatusBar, "Status &Bar");
    f.addItem(options, CmFont, "&Font...");
    f.addItem(options, CmSingleView, "&Single View");
    f.addItem(options, CmSkipPreface, "&No Start-up Box");
    f.addSeparator(options);
    f.addItem(options, CmDisplayCT, "&Display CT Values");
    f.addItem(options, CmPctPrePost, "&PCT pre/post data");
    f.addItem(options, CmCtPrePost, "&CT pre/post data");
    f.addItem(options, CmTableSpecPrefs, "T&able Specs Precision...");

    QMenu* window = f.addMenu("&Window");
    f.addItem(window, CmCascade, "&Cascade");
    f.addItem(window, CmTile, "&Tile");
    f.addItem(window, CmArrangeIcons, "Arrange &Icons");
    f.addItem(window, CmCollapseViews, "Co&llapse Views");
    f.addItem(window, CmCloseAllViews, "Close &All Views");
    f.frame.addWindowList(window);

    QMenu* help = f.addMenu("&Help");
    f.addItem(help, CmHelpTopics, "&Help Topics");
    f.addItem(help, CmAbout, "&About GROVA...");
    f.updateCommands();
}

// Every stand reruns in the new units, then its views redraw and the status bar shows the unit
// name.
void GrovaApp::SetUnits(bool metric) {
    Metric = metric ? 1 : 0;
    prefs.metric = metric;
    // The thinning's removal is worked in the whole units the tables show.
    RerunWhere([](WinGrovaDocument&) { return true; });
    NotifyAll(vnDisplayChanged);
    frame_->setStatusText(metric ? "Metric" : "Imperial");
}

// Only the stands the predicate accepts are rerun and their views told that the display changed;
// the others are left alone.
void GrovaApp::RerunWhere(const std::function<bool(WinGrovaDocument&)>& which) {
    BusyCursor busy;
    for (WinGrovaDocument* d : documents()) {
        if (!which(*d)) continue;
        d->Run();
        d->NotifyViews(vnDisplayChanged);
    }
}

// Turning single view off only flips the flag. Turning it on with documents open asks first, and
// Cancel turns it off again.
void GrovaApp::ToggleSingleView() {
    prefs.singleView = !prefs.singleView;
    if (!prefs.singleView || documents().empty()) return;
    const int answer = MessageBox(frame_.get(),
                                  "Warning - all open documents will now display the Stand "
                                  "Description only.  Do you wish to continue?",
                                  "GROVA Warning", Icon::Warning, Buttons::OkCancel);
    if (answer != IDOK) {
        prefs.singleView = false;
        return;
    }
    WinGrovaDocument* current = currentDocument();
    // View kind 0 is the stand description, the kind that command 409 shows.
    for (WinGrovaDocument* d : documents()) d->ShowView(0);
    // The current stand's first view is raised and made active so that it stays in front.
    if (current && !current->views().empty()) {
        if (MdiChild* c = current->views().front()->child()) {
            c->raise();
            if (c->mdiArea()) c->mdiArea()->setActiveSubWindow(c);
        }
    }
}

void GrovaApp::StartBatch() {
    // If a running batch program answers the activation, no new one is started.
    if (SingleInstance::sendActivate("bgrova")) return;
    if (!StartDetached(batchProgram(), {}, programFolder))
        MessageBox(frame_.get(), "GROVA cannot find the BatchGROVA executable!", "GROVA Error", Icon::Error);
}

// Binds each command and its enable state: File New and Open go on the frame, page setup on the
// client area, and the rest on the application.
void GrovaApp::BindCommands() {
    Frame& f = *frame_;
    f.onCommand(CmFileNew, [this] { manager_.FileNew(); });
    f.onCommand(CmFileOpen, [this] { manager_.FileOpen(); });
    onCommand(CmMakeDefault, [this] {
        WinGrovaDocument* d = currentDocument();
        if (!d) return;
        BusyCursor busy;
        std::string reason;
        // A registered defaults writer takes precedence; otherwise the stand's settings go to the
        // settings file, and a failure shows its reason.
        if (Editors().writeDefaults)
            Editors().writeDefaults(d->record());
        else if (!WriteDefaultStandSettings(iniPath.c_str(), d->rec(), &reason))
            MessageBox(frame_.get(),
                       fileio::SaveFailureText("'" + iniPath + "'\n\nUnable to write the above file.", reason),
                       "GROVA Error", Icon::Warning);
    });
    onEnable(CmMakeDefault, [this](CommandState& s) { s.enabled = currentDocument() != nullptr; });
    onCommand(CmChangeDatabase, [this] { ChangeDatabaseDirectory(); });
    onCommand(CmStartBatch, [this] { StartBatch(); });
    f.client().onCommand(CmPrintSetup, [this] { printer().Setup(frame_.get()); });
    onCommand(CmMetric, [this] { SetUnits(true); });
    onEnable(CmMetric, [](CommandState& s) { s.checked = Metric != 0; });
    onCommand(CmImperial, [this] { SetUnits(false); });
    onEnable(CmImperial, [](CommandState& s) { s.checked = Metric == 0; });
    onCommand(CmToggleToolBar, [this] {
        prefs.toolBar = !prefs.toolBar;
        frame_->toolBar(220)->setVisible(prefs.toolBar);
    });
    onEnable(CmToggleToolBar, [this](CommandState& s) { s.checked = prefs.toolBar; });
    onCommand(CmToggleStatusBar, [this] {
        prefs.statusBar = !prefs.statusBar;
        frame_->statusBar()->setVisible(prefs.statusBar);
    });
    onEnable(CmToggleStatusBar, [this](CommandState& s) { s.checked = prefs.statusBar; });
    onCommand(CmFont, [this] {
        // The tables line up only in a fixed-pitch face: the dialog offers
        // no other, and a face that is not one leaves the face in use (at the
        // chosen size).
        QFont font = displayFont;
        if (!ui().fontDialog(frame_.get(), font, true)) return;
        // A font without a pixel size takes the size the system resolves for it, or 13 pixels if
        // none; for example, a 10-point face at 96 dpi resolves to about 13 pixels.
        int px = font.pixelSize();
        if (px <= 0) {
            QFontInfo info(font);
            px = info.pixelSize() > 0 ? info.pixelSize() : 13;
        }
        if (QFontInfo(font).fixedPitch()) {
            displayFont = font;
            displayFont.setPixelSize(px);
        } else {
            displayFont.setPixelSize(px);
        }
        // The family name is kept so that Shutdown writes it back, and every view is told that the
        // font changed.
        displayFontName = displayFont.family().toStdString();
        NotifyAll(vnFontChanged);
    });
    onCommand(CmSingleView, [this] { ToggleSingleView(); });
    onEnable(CmSingleView, [this](CommandState& s) { s.checked = prefs.singleView; });
    onCommand(CmSkipPreface, [this] { prefs.skipPreface = !prefs.skipPreface; });
    onEnable(CmSkipPreface, [this](CommandState& s) { s.checked = prefs.skipPreface; });
    onCommand(CmDisplayCT, [this] {
        Display_CT = Display_CT ? 0 : 1;
        NotifyAll(vnDisplayChanged);
    });
    onEnable(CmDisplayCT, [](CommandState& s) { s.checked = Display_CT != 0; });
    onCommand(CmPctPrePost, [this] {
        PCT_PrePost = PCT_PrePost ? 0 : 1;
        // The flag adds rows around the pre-commercial thinning, so only stands whose Trt is above
        // 0 rerun; the others keep their tables.
        RerunWhere([](WinGrovaDocument& d) { return d.record().input.Trt > 0; });
    });
    onEnable(CmPctPrePost, [](CommandState& s) { s.checked = PCT_PrePost != 0; });
    onCommand(CmCtPrePost, [this] {
        CT_PrePost = CT_PrePost ? 0 : 1;
        // The flag adds rows around the commercial thinning, so only stands whose CTHt is above 0
        // rerun.
        RerunWhere([](WinGrovaDocument& d) { return d.record().input.CTHt > 0; });
    });
    onEnable(CmCtPrePost, [](CommandState& s) { s.checked = CT_PrePost != 0; });
    onCommand(CmTableSpecPrefs, [this] {
        // Views are told only when the precision editor is registered and returns OK.
        if (Editors().tableSpecPrefs && Editors().tableSpecPrefs(frame_.get()) == IDOK) NotifyAll(vnDisplayChanged);
    });
    onEnable(CmTableSpecPrefs, [](CommandState& s) { s.enabled = static_cast<bool>(Editors().tableSpecPrefs); });
    onCommand(CmPlotPrefs, [this] {
        if (Editors().plotPrefs) Editors().plotPrefs(frame_.get());
    });
    // The active view is kept. The other views' windows are closed from a copy of the list,
    // because closing a window can change the document's list of views.
    onCommand(CmCollapseViews, [this] {
        WinGrovaDocument* d = currentDocument();
        View* keep = frame_->activeView();
        if (!d) return;
        std::vector<View*> others;
        for (View* v : d->views())
            if (v != keep) others.push_back(v);
        for (View* v : others)
            if (MdiChild* c = v->child()) c->close();
    });
    onEnable(CmCollapseViews, [this](CommandState& s) { s.enabled = currentDocument() != nullptr; });
    onCommand(CmCloseAllViews, [this] { manager_.CloseAllViews(); });
    onCommand(CmHelpTopics, [] { ShowHelpContents(); });
    onCommand(CmHelpContents, [] { ShowHelpContents(); });
    onCommand(CmAbout, [this] {
        AboutDialog about(frame_.get());
        about.Execute();
    });
    // The tables of the stand, through the document's views.
    const std::pair<int, int> kinds[] = {{409, 0},  {501, 1},  {512, 2},  {503, 3},  {505, 5},
                                         {506, 6},  {507, 7},  {511, 11}, {513, 12}, {514, 13},
                                         {517, 14}, {600, 15}, {601, 16}, {602, 17}, {604, 18}};
    // Each table command shows its view kind in the current stand and is enabled only while a
    // stand is open and that kind has a view maker; for example, 501 shows kind 1. k is copied so
    // that each lambda keeps its own kind.
    for (const auto& [id, kind] : kinds) {
        const int k = kind;
        onCommand(id, [this, k] {
            if (WinGrovaDocument* d = currentDocument()) d->ShowView(k);
        });
        onEnable(id, [this, k](CommandState& s) {
            s.enabled = currentDocument() != nullptr && WinGrovaDocument::ViewMakers().count(k) != 0;
        });
    }
}
