/*
 * The windowed program: it builds the main frame with its menus, tool bar and key handling, finds
 * the species database and settings file, reads the preferences, and acts on the command line. The
 * order of calls matters. The constructor registers the program as the global one. Start parses
 * the arguments and may hand them to a copy that is already running. Otherwise it builds the
 * frame, loads the database and engine, and calls Dispatch, which opens a file, starts a parameter
 * run or shows About. Command lines that another copy forwards later go through
 * HandleCommandLineWhenFree. Shutdown writes the preferences back, but only when Start reached the
 * event loop.
 */
#include "bgrova_app.h"

#include <iostream>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "akdialog.h"
#include "akprint.h"
#include "aksystem.h"
#include "aktext.h"
#include "akui.h"
#include "bgrova_doc.h"
#include "bgrova_view.h"
#include "busy_dialog.h"
#include "wizard.h"
#include "command_line.h"
#include "inifile.h"
#include "input_record.h"
#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"
#include "akcase.h"

using namespace appkit;

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that program;
// TBGrovaApp::bgrova() answers null outside that span.
TBGrovaApp* gApp = nullptr;

constexpr const char* kFatalCaption = BGROVA_FATAL_CAPTION;

// --- tool-bar pictures ----------------------------------------------------------

QPixmap Canvas() {
    // A transparent 24 by 24 picture, so only the shapes drawn on it show in the tool button.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    return pm;
}

void Page(QPainter& p, QRectF r) {
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (qreal y = r.top() + 4; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// A lens with a handle that starts at 0.72 of the radius along the down-right diagonal and runs 6
// px further on each axis. For centre (10, 10) and radius 6 the handle goes from (14.32, 14.32) to
// (20.32, 20.32), inside the 24 px canvas.
void Magnifier(QPainter& p, QPointF centre, qreal radius) {
    p.setPen(QPen(QColor(40, 40, 40), 2.2));
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(QColor(90, 60, 30), 3.2, Qt::SolidLine, Qt::RoundCap));
    const qreal d = radius * 0.72;
    p.drawLine(centre + QPointF(d, d), centre + QPointF(d + 6, d + 6));
}

// A trunk 3 px wide in the last 5 px of `r`, under three green tiers, each one lower and wider.
// For QRectF(3, 1, 18, 22) the tiers start at y 1, 5.25 and 9.5, each half of 17 px tall, with
// half-widths 4.5, 6.66 and 8.82. The lowest base lands at y 18, where the trunk begins.
void Tree(QPainter& p, QRectF r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 70, 30));
    p.drawRect(QRectF(r.center().x() - 1.5, r.bottom() - 5, 3, 5));
    p.setBrush(QColor(30, 120, 50));
    for (int k = 0; k < 3; ++k) {
        const qreal top = r.top() + k * (r.height() - 5) / 4.0;
        const qreal base = top + (r.height() - 5) / 2.0;
        const qreal half = r.width() * (0.25 + 0.12 * k);
        QPolygonF tri;
        tri << QPointF(r.center().x(), top) << QPointF(r.center().x() - half, base)
            << QPointF(r.center().x() + half, base);
        p.drawPolygon(tri);
    }
}

// The tool-bar picture of a command drawn in code; a command with no case here gets the empty
// transparent canvas.
QIcon Picture(int command, QStyle* style) {
    QPixmap pm = Canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (command) {
        case CmFileSaveAs: {
            // Save As is the style's save icon at 18 px, with a pencil stroke across its lower
            // right corner.
            p.drawPixmap(0, 0, style->standardIcon(QStyle::SP_DialogSaveButton).pixmap(18, 18));
            p.setPen(QPen(QColor(200, 120, 20), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(13, 22), QPointF(22, 13));
            p.setPen(QPen(QColor(40, 40, 40), 1));
            p.drawLine(QPointF(11.5, 23), QPointF(13, 21.5));
            break;
        }
        case TextView::CmEditCopy:
            Page(p, QRectF(2.5, 2.5, 12, 15));
            Page(p, QRectF(9.5, 7.5, 12, 15));
            break;
        case CmFind: Magnifier(p, QPointF(10, 10), 6); break;
        case CmFindNext: {
            Magnifier(p, QPointF(9, 9), 5.5);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 110, 200));
            QPolygonF arrow;
            arrow << QPointF(15, 16) << QPointF(23, 19.5) << QPointF(15, 23);
            p.drawPolygon(arrow);
            break;
        }
        case CmBatchFont: {
            QFont f("Liberation Serif");
            f.setPixelSize(20);
            f.setBold(true);
            p.setFont(f);
            p.setPen(QColor(30, 30, 30));
            p.drawText(QRectF(0, 0, 15, 24), Qt::AlignCenter, "A");
            f.setPixelSize(13);
            p.setFont(f);
            p.setPen(QColor(30, 90, 170));
            p.drawText(QRectF(12, 6, 12, 18), Qt::AlignCenter, "a");
            break;
        }
        case CmStartGrova: Tree(p, QRectF(3, 1, 18, 22)); break;
        case CmBatchRun: {
            p.setPen(QPen(QColor(20, 100, 30), 1));
            p.setBrush(QColor(40, 170, 60));
            QPolygonF play;
            play << QPointF(6, 3) << QPointF(21, 12) << QPointF(6, 21);
            p.drawPolygon(play);
            break;
        }
        default: break;
    }
    return QIcon(pm);
}

// The 32 px program icon, a sheet with the tree over its right side. The frame and every output
// sub-window carry it.
QIcon ProgramIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    Page(p, QRectF(1.5, 5.5, 20, 25));
    Tree(p, QRectF(13, 1, 18, 30));
    return QIcon(pm);
}

// --- key tables -----------------------------------------------------------------

int KeyCode(Qt::KeyboardModifier modifier, Qt::Key key) { return QKeyCombination(modifier, key).toCombined(); }

// The frame's table (15) and the output view's (2); the view's comes first
// while a view has the focus. One filter decides. Each key is one command's:
// Ctrl+S and Ctrl+A are the view's (the snag coefficients, the retention
// page), which they reach whenever a batch is open, so Save and Save As
// have no key; Ctrl+O is Open's, with or without a batch, so the custom
// table's format has none.
class KeyTables : public QObject {
public:
    // Both maps go from QKeyCombination::toCombined values to command ids, so CommandFor can look
    // up a key press directly.
    KeyTables(Frame& frame, QObject* parent) : QObject(parent), frame_(frame) {
        frameKeys_ = {{KeyCode(Qt::ControlModifier, Qt::Key_N), CmFileNew},
                      {KeyCode(Qt::ControlModifier, Qt::Key_O), CmFileOpen},
                      {KeyCode(Qt::ControlModifier, Qt::Key_P), CmPrint}};
        viewKeys_ = {{KeyCode(Qt::ControlModifier, Qt::Key_L), CmInputFile},
                     {KeyCode(Qt::ControlModifier, Qt::Key_U), CmInputSpecies},
                     {KeyCode(Qt::ControlModifier, Qt::Key_R), CmInputVariables},
                     {KeyCode(Qt::ControlModifier, Qt::Key_G), CmInputThinning},
                     {KeyCode(Qt::ControlModifier, Qt::Key_A), CmInputRetention},
                     {KeyCode(Qt::ControlModifier, Qt::Key_F), CmInputFertiliser},
                     {KeyCode(Qt::ControlModifier, Qt::Key_M), CmOutputFormat},
                     {KeyCode(Qt::ControlModifier, Qt::Key_V), CmOutputValues},
                     {KeyCode(Qt::ControlModifier, Qt::Key_B), CmTableSpecs},
                     {KeyCode(Qt::ControlModifier, Qt::Key_D), CmOutputFile},
                     {KeyCode(Qt::ControlModifier, Qt::Key_I), CmSiMappings},
                     {KeyCode(Qt::ControlModifier, Qt::Key_T), CmVolumeMappings},
                     {KeyCode(Qt::ControlModifier, Qt::Key_S), CmSnagCoefs},
                     {KeyCode(Qt::ControlModifier, Qt::Key_W), CmCwdCoefs},
                     {KeyCode(Qt::NoModifier, Qt::Key_F1), IdHelp},
                     {KeyCode(Qt::NoModifier, Qt::Key_F3), CmFindNext}};
    }

    // The command a key gives where the focus is; 0 for none.
    int CommandFor(QKeyCombination key, QWidget* focus) const {
        // The view's table counts only when the focus is the active view or lies inside it. A key
        // it lacks still falls to the frame's table. Ctrl+S in the view gives CmSnagCoefs; with
        // the focus elsewhere it finds nothing in the frame's table and gives 0.
        View* view = frame_.activeView();
        if (view && focus && (focus == view || view->isAncestorOf(focus))) {
            auto it = viewKeys_.find(key.toCombined());
            if (it != viewKeys_.end()) return it->second;
        }
        auto it = frameKeys_.find(key.toCombined());
        return it == frameKeys_.end() ? 0 : it->second;
    }

protected:
    // Installed on the whole application, so it sees every widget's keys. Only key presses and
    // shortcut overrides count, and only in the frame's window while no modal dialog is open, so
    // dialogs keep their own keys.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != &frame_ || QApplication::activeModalWidget()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int id = CommandFor(key->keyCombination(), QApplication::focusWidget());
        if (!id) return false;
        // Accepting the override makes Qt deliver the key as a key press to the widget instead of
        // firing any shortcut, so every table key reaches this filter once.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // comes back as a key press, below
            return true;
        }
        // Print is in no menu and always disabled there; its key reaches it.
        if (id == CmPrint || frame_.queryCommand(id).enabled) frame_.routeCommand(id);
        // The key is taken even when its command is disabled, so a table key never reaches the
        // focused widget. Ctrl+V in the view is Output values, not a paste.
        return true;
    }

private:
    Frame& frame_;
    // Looked up after viewKeys_, and the only table that counts when the focus is outside the
    // active view.
    std::map<int, int> frameKeys_;
    std::map<int, int> viewKeys_;
};

// The document manager's messages (the save-changes question and the
// others it shows about a batch parameter file).
void SetManagerStrings() {
    SetString(DocManager::IdsUnableOpen, "Unable to open the batch parameter file.");
    SetString(DocManager::IdsUnableClose, "Unable to close the batch parameter file.");
    SetString(DocManager::IdsSaveChanges,
              "The batch parameters have been changed.\n\nDo you want to save the changes?");
    SetString(DocManager::IdsNotChanged, "The batch parameters have not been changed.");
    SetString(DocManager::IdsDuplicateName,
              "BatchGROVA can't give this document the same name as another document that is currently open.");
}

// Status-bar hints: string n describes command n.
void SetCommandHints() {
    // Pairs of string number and hint text, each stored with SetString. BuildFrame loads them
    // before adding the tool buttons, whose tips come from GetString of the command id.
    const std::pair<int, const char*> hints[] = {
        {24331, "Create a new batch parameter file"},
        {24332, "Open a batch parameter file"},
        {24339, "Close the batch parameter file"},
        {18100, "Run the batch over the whole input file"},
        {24333, "Save the batch parameter file"},
        {24334, "Save the batch parameter file under a new name"},
        {32515, "Start the interactive GROVA program"},
        {24310, "Quit BatchGROVA"},
        {18001, "Choose the input data file and its layout"},
        {18002, "Set the columns of the species variables"},
        {18003, "Set the columns of the stand variables"},
        {18875, "Set the commercial thinning variables"},
        {18873, "Set the fertilization variables"},
        {18876, "Set the variable retention variables"},
        {18007, "Choose the output and error files"},
        {18004, "Choose the output table format"},
        {18005, "Choose the values of the custom table"},
        {9070, "Set the table specifications"},
        {18006, "Format the custom table"},
        {18008, "Edit the site index curve mappings"},
        {18009, "Edit the GROVA volume curve mappings"},
        {18010, "Edit the snag coefficients"},
        {18011, "Edit the coarse woody debris decay rates"},
        {24323, "Copy the selection"},
        {24351, "Find a text in the output"},
        {24352, "Replace a text"},
        {24353, "Find the text again"},
        {24361, "Cascade the windows"},
        {24362, "Tile the windows"},
        {24364, "Arrange the icons"},
        {24365, "Close every window"},
        {222, "Choose the font of the output view"},
        {3011, "Show the help topics"},
        {3009, "Show the program's version"},
    };
    for (const auto& [id, text] : hints) SetString(id, text);
}

// An empty path, one starting with '/', or an empty folder comes back unchanged. Anything else is
// joined to the folder and normalised lexically: folder "/home/a/run" and "../in.dat" give
// "/home/a/in.dat".
std::string AbsoluteFrom(const std::string& folder, const std::string& path) {
    if (path.empty() || path.front() == '/' || folder.empty()) return path;
    return (std::filesystem::path(folder) / path).lexically_normal().string();
}

}  // namespace

// The view font from the preferences: fixed pitch, their pixel size, their weight held within the
// lightest and boldest allowed, and their italic. The Courier names are compared without regard to
// case.
QFont BatchFontFromPreferences(const BatchPreferences& prefs) {
    // "Courier New" (and "Courier") is served by Liberation Mono, which has
    // the same metrics.
    QString family = QString::fromStdString(prefs.font_name);
    if (appkit::EqualNoCase(prefs.font_name, "Courier New") || appkit::EqualNoCase(prefs.font_name, "Courier"))
        family = "Liberation Mono";
    QFont f(family);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(prefs.PixelSize());
    f.setWeight(static_cast<QFont::Weight>(
        std::clamp(prefs.font_weight, BGROVA_LIGHTEST_FONT_WEIGHT, BGROVA_BOLDEST_FONT_WEIGHT)));
    f.setItalic(prefs.font_italic);
    // QFontInfo tells what the font system actually matched. When that is not fixed pitch, the
    // system's fixed font is used instead, with the same size, weight and italic.
    if (!QFontInfo(f).fixedPitch()) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPixelSize(prefs.PixelSize());
        fixed.setWeight(f.weight());
        fixed.setItalic(prefs.font_italic);
        return fixed;
    }
    return f;
}

TBGrovaApp* TBGrovaApp::bgrova() { return gApp; }

// The doc manager and its strings are set before any document can exist. canClose lets the manager
// close every document, with its save-changes question, before the program may end.
TBGrovaApp::TBGrovaApp(Environment env) : Application("BatchGROVA"), env_(std::move(env)) {
    gApp = this;
    InstallBatchWizard();
    Metric = 1;
    setVersion("product", "3.2m");
    setDocManager(&manager_);
    SetManagerStrings();
    manager_.setRecentLimit(BGROVA_RECENT_FILES);
    canClose = [this] { return manager_.CloseAllRound(); };
}

// Teardown order: Shutdown (nothing more if already called), the settings and save-note callbacks
// dropped, the documents destroyed while the frame still exists, then the key filter, the frame
// and the single-instance channel.
TBGrovaApp::~TBGrovaApp() {
    Shutdown();
    SetSettingsNotice(nullptr);
    StopSaveNotes();
    manager_.DestroyAll();
    manager_.setFrame(nullptr);
    // The key filter has no parent, so it is deleted here; deleting a Qt event filter also removes
    // it from the application.
    delete keyTables_;
    frame_.reset();
    instance_.reset();
    if (gApp == this) gApp = nullptr;
}

// Null when no document is current or the current one is not a batch document.
TBGrovaDocument* TBGrovaApp::currentDocument() const { return dynamic_cast<TBGrovaDocument*>(manager_.current()); }

// Documents of any other type are left out.
std::vector<TBGrovaDocument*> TBGrovaApp::documents() const {
    std::vector<TBGrovaDocument*> out;
    for (const auto& d : manager_.documents())
        if (auto* b = dynamic_cast<TBGrovaDocument*>(d.get())) out.push_back(b);
    return out;
}

void TBGrovaApp::NotifyAll(int event) {
    for (TBGrovaDocument* d : documents()) d->NotifyViews(event);
}

// Shows the error box over the frame (which may not exist yet) and returns 1, the exit code Start
// passes on.
int TBGrovaApp::Fatal(const std::string& text) {
    MessageBox(frame_.get(), text, kFatalCaption, Icon::Error);
    return 1;
}

// Returns 0 when a running copy took the command line, a positive code when start-up failed, and
// -1 when the event loop must run; RunWindowed runs it only then.
int TBGrovaApp::Start(const std::vector<std::string>& args) {
    const CommandLine cl = ParseCommandLine(args);
    const std::string cwd = env_.cwd.empty() ? QDir::currentPath().toStdString() : env_.cwd;

    // A copy serves already: it takes the command line and comes forward.
    if (!env_.instanceKey.empty()) {
        instance_ = std::make_unique<SingleInstance>(env_.instanceKey);
        // When listening fails, another copy holds the key and is sent the arguments with this
        // folder. If that send fails too, this copy drops the channel and goes on by itself.
        if (!instance_->listen()) {
            if (SingleInstance::sendCommandLine(env_.instanceKey, cwd, args)) return 0;
            instance_.reset();
        }
    }

    Metric = 1;
    programFolder = env_.programDir.empty() ? Application::programDir() : env_.programDir;
    // The frame is built before the database is looked for, so even the fatal boxes of a failed
    // start have it as their parent.
    BuildFrame();
    // A settings file not used, read-only or not saved: the user hears of it
    // once.
    SetSettingsNotice([this](const std::string&, const std::string& text) {
        MessageBox(frame_.get(), text, "BatchGROVA Warning", Icon::Warning);
    });
    // A save that could not keep a file's access control list says so.
    ShowSaveNotes([] { return QApplication::activeWindow(); }, "BatchGROVA Warning");

    StartupEnv se;
    se.program_folder = programFolder;
    se.work_folder = cwd;
    se.user_settings = env_.userIni;
    if (env_.usePath) {
        if (const char* path = std::getenv("PATH")) se.search_path = path;
    } else {
        se.search_path = env_.searchPath;
    }
    std::string message;
    databaseDir = FindDatabaseFolder(se, message);
    if (databaseDir.empty()) return Fatal(message);
    // The fixed-size buffer is zeroed first and copied with one byte to spare, so it stays
    // zero-terminated; a longer path is cut.
    std::memset(SpeciesDbFolder, 0, sizeof SpeciesDbFolder);
    // cp1252: a folder path of the program, never in a file
    std::strncpy(SpeciesDbFolder, databaseDir.c_str(), sizeof SpeciesDbFolder - 1);
    // cp1252: a file path of the program, never in a file
    std::strncpy(HelpFilePath, (databaseDir + "/grova32.hlp").c_str(), sizeof HelpFilePath - 1);
    SetHelpFolder(programFolder + "/help/bgrova");
    iniPath = FindIniPath(se, databaseDir);
    // The failing file is named when the species reader reports one, otherwise "SpecTrt.Dbf".
    if (!GetSpecies(SpeciesDbFolder)) {
        const char* file = SpecLastErrorFile();
        return Fatal(BatchFormat(BGROVA_MSG_UNREADABLE, file && *file ? file : "SpecTrt.Dbf"));
    }

    // Any engine left from an earlier start is deleted before the new one is bound to the batch
    // catalogue.
    delete engine_;
    engine_ = new Vexlor_Engine(iniPath.c_str(), BGROVA_INI_SECTION, nullptr, 0);
    BindBatchCatalogue(engine_);

    prefs = ReadBatchPreferences(iniPath);
    // The preferences as read are kept, and Shutdown hands both sets to WriteBatchPreferences.
    prefsAsRead = prefs;
    // Numbers of the settings file not read as written (the curve choices,
    // the preferences), in one box.
    const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
    if (!notes.empty()) MessageBox(frame_.get(), SettingsValueNotesText(notes), "BatchGROVA Warning", Icon::Warning);
    font = BatchFontFromPreferences(prefs);
    SetBatchViewFont(font);
    manager_.setRecentFiles(ReadBatchRecentFiles(iniPath));
    manager_.onRecentChanged = [this](const std::vector<std::string>& files) { WriteBatchRecentFiles(iniPath, files); };

    // Only a copy that listens successfully gets here with a channel. A forwarded command line is
    // put off to the event loop and then to HandleCommandLineWhenFree.
    if (instance_) {
        instance_->setWindow(frame_.get());
        connect(instance_.get(), &SingleInstance::commandLine, this,
                [this](const std::string& f, const std::vector<std::string>& a) {
                    // After the channel's own work, never inside a run.
                    QTimer::singleShot(0, this, [this, f, a] { HandleCommandLineWhenFree(f, a); });
                });
    }
    const int code = Dispatch(cl, true);
    // Only a start that reaches the event loop (code -1) sets `started`, and Shutdown writes the
    // preferences only then.
    started = code < 0;  // nothing is written after a failed start-up
    return code;
}

// While a batch run or any modal dialog is busy, it tries again every 200 ms. The lambda keeps its
// own copies of the folder and arguments.
void TBGrovaApp::HandleCommandLineWhenFree(const std::string& folder, const std::vector<std::string>& args) {
    if (BatchRunInProgress() || QApplication::activeModalWidget())
        QTimer::singleShot(200, this, [this, folder, args] { HandleCommandLineWhenFree(folder, args); });
    else
        HandleCommandLine(folder, args);
}

// Parameter mode, or a print request without a batch file, checks the files first. A failure shows
// its box, and outside print also goes to stderr. It returns 1 at start so the program ends, or -1
// later so the running window stays. A print request with a batch file opens it and returns the
// same way. Any other command line shows the frame and opens the first file, or shows About when
// starting with none.
int TBGrovaApp::Dispatch(const CommandLine& cl, bool atStart) {
    if (cl.ParameterMode() || (cl.print && !cl.BatchFileMode())) {
        CommandLineFault fault = CommandLineFault::Parameters;
        const std::string why = cl.print ? std::string("no batch parameter file")
                                         : CheckCommandLineFiles(cl, databaseDir, &fault);
        if (!why.empty()) {
            // A file that may not be written or read is named with its
            // reason, in the box and on stderr; no file is written.
            if (!cl.print) ReportCouldNotRun(std::cerr, CommandLineFailureText(why, fault));
            Fatal(CommandLineFailureBox(why, fault));
            return atStart ? 1 : -1;
        }
        frame_->show();
        RunFromCommandLine(cl);
        return -1;
    }
    if (cl.print) {
        // Opens the file (with its questions) and quits.
        BusyCursor busy;
        manager_.OpenPath(cl.positional.front());
        return atStart ? 1 : -1;
    }
    frame_->show();
    if (!cl.positional.empty())
        manager_.OpenPath(cl.positional.front());
    else if (atStart)
        ShowAbout();
    return -1;
}

// A /NO_UI command line is ignored by a running window. File names are made absolute from the
// sending copy's folder, since this process's own folder may differ.
void TBGrovaApp::HandleCommandLine(const std::string& folder, const std::vector<std::string>& args) {
    CommandLine cl = ParseCommandLine(args);
    if (cl.no_ui) return;
    for (std::string& p : cl.positional) p = AbsoluteFrom(folder, p);
    Dispatch(cl, false);
}

// The four members set around CreateDoc are what the template's createDocument copies into the
// document's context. Clearing them right after keeps later New and Open documents plain. A
// cancelled mapping file is taken first; the format file is opened only when none was cancelled.
// The wait dialog is closed once both are read, and any cancellation ends in a box naming the file
// and the output file, before anything is written.
void TBGrovaApp::RunFromCommandLine(const CommandLine& cl) {
    BusyCursor busy;
    // (The document keeps the wait: it captures only the program, which
    // outlives its documents.)
    const std::function<bool()> whileWaiting = [this] { return WhileWaitingOnAFile(); };
    parameterDocument_ = true;
    mappingFolder_ = ParameterMappingFolder(cl, databaseDir);
    const std::string formatPath = cl.positional.size() > 2 ? cl.positional[2] : std::string();
    formatPath_ = formatPath;
    mappingWait_ = whileWaiting;
    Document* d = manager_.CreateDoc(*manager_.templates().front(), std::string());
    parameterDocument_ = false;
    formatPath_.clear();
    mappingWait_ = nullptr;
    auto* doc = dynamic_cast<TBGrovaDocument*>(d);
    if (!doc) return;
    std::string cancelled = doc->core().MappingFileReport().cancelled;
    std::unique_ptr<FormatFileSource> format;
    if (cancelled.empty()) {
        format = std::make_unique<FormatFileSource>(formatPath, whileWaiting);
        if (format->Cancelled()) cancelled = format->Path();
    }
    if (fileWait_) fileWait_->CloseWindow(IDCANCEL);
    fileWait_.reset();
    if (!cancelled.empty()) {
        MessageBox(frame_.get(), CancelledWaitBox(cancelled, cl.positional[1]), "BatchGROVA");
        return;
    }
    std::string messages, why;
    // The format file's messages are shown, and the title updated, even when the run is not ready;
    // only a ready run starts.
    const ParameterRunSetUp r = PrepareParameterRun(doc->core(), cl, *format, ParameterErrorPath(cl), true, &messages,
                                                    why);
    ShowFormatFileMessages(messages);
    doc->NotifyViews(vnTitleChanged);
    if (r != ParameterRunSetUp::Ready) {
        MessageBox(frame_.get(), why, "ERROR", Icon::Error);
        return;
    }
    doc->Run();
}

// A mapping file or format file that keeps a parameter run waiting (a FIFO
// no program writes to yet, a stalled pipe) shows the busy dialog, whose
// Cancel ends the wait before any file is written.
bool TBGrovaApp::WhileWaitingOnAFile() {
    // The dialog is created on the first wait and reused by later ones until RunFromCommandLine
    // closes it. Answering false once Cancel is pressed makes the waiting reader stop.
    if (!fileWait_) {
        fileWait_ = std::make_unique<BusyDialog>(frame_.get());
        fileWait_->Create();
    }
    fileWait_->SetProgress(0);
    return !fileWait_->IsCancelled();
}

// A running interactive GROVA is brought forward first. Only without one is the program started
// detached, in the program folder.
void TBGrovaApp::StartGrova() {
    if (SingleInstance::sendActivate("wingrova")) return;
    if (!StartDetached(grovaProgram(), {}, programFolder))
        MessageBox(frame_.get(), "BatchGROVA cannot find the GROVA executable!", "GROVA Error", Icon::Error);
}

// The title line is drawn bold at 1.4 times the dialog's font size.
void TBGrovaApp::ShowAbout() {
    Dialog about(frame_.get(), 10011, "About BatchGROVA");
    QLabel* title = about.addStatic(-1, BGROVA_TITLE);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    about.addStatic(-1, "Batch yield tables for forest stands, from files of stand records.");
    std::string madeBy = "Made by the ";
    madeBy.append(BATCH_AGENCY_TEXT).append(".");
    about.addStatic(-1, madeBy);
    about.addRowButton(IdOk, "OK", true);
    about.Execute();
}

// It runs once, guarded by shutDown_, whether RunWindowed or the destructor calls it first. The
// font height is saved as a negative pixel size, taken from the preferences when the font has no
// pixel size. Documents are destroyed before the engine they may use is detached and deleted.
void TBGrovaApp::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (!started) return;
    prefs.font_height = -(font.pixelSize() > 0 ? font.pixelSize() : prefs.PixelSize());
    prefs.font_weight = font.weight();
    prefs.font_italic = font.italic();
    WriteBatchPreferences(iniPath, prefs, prefsAsRead);
    manager_.DestroyAll();
    resetPrinter();
    setActiveVexlorEngine(nullptr);
    delete engine_;
    engine_ = nullptr;
}

// --- frame ----------------------------------------------------------------------

void TBGrovaApp::BuildFrame() {
    // Hints come first, because the tool buttons below take their tips from these strings.
    SetCommandHints();
    frame_ = std::make_unique<Frame>(*this);
    setFrame(frame_.get());
    manager_.setFrame(frame_.get());
    frame_->setWindowTitle(BGROVA_TITLE);
    frame_->setWindowIcon(ProgramIcon());

    // One template serves both New/Open and parameter runs. createDocument reads
    // parameterDocument_, mappingFolder_, formatPath_ and mappingWait_ at the moment the document
    // is made.
    auto t = std::make_unique<DocTemplate>();
    t->description = "BGROVA Files (*.GVX)";
    t->filter = "*.gvx";
    t->defaultExt = "gvx";
    t->flags = dtAutoDelete | dtAutoOpen | dtUpdateDir | dtOverwritePrompt;
    t->createDocument = [this] {
        BatchDocContext c;
        c.parameter_mode = parameterDocument_;
        c.mapping_folder = mappingFolder_;
        c.format_path = formatPath_;
        c.while_waiting = mappingWait_;
        c.app_engine = engine_;
        c.untitled_counter = &untitledCounter;
        return std::make_unique<TBGrovaDocument>(c);
    };
    t->createView = [](Document& d) -> View* { return new TCustomView(static_cast<TBGrovaDocument&>(d)); };
    manager_.addTemplate(std::move(t));

    BindCommands();
    BuildMenus();

    QStyle* st = frame_->style();
    auto tool = [&](int id, QIcon icon) { frame_->addToolButton(id, icon, GetString(id)); };
    frame_->toolBar(220)->setWindowTitle("Toolbar");
    tool(CmFileNew, st->standardIcon(QStyle::SP_FileIcon));
    tool(CmFileOpen, st->standardIcon(QStyle::SP_DialogOpenButton));
    tool(CmFileSave, st->standardIcon(QStyle::SP_DialogSaveButton));
    tool(CmFileSaveAs, Picture(CmFileSaveAs, st));
    frame_->addToolSeparator();
    tool(TextView::CmEditCopy, Picture(TextView::CmEditCopy, st));
    frame_->addToolSeparator();
    tool(CmFind, Picture(CmFind, st));
    tool(CmFindNext, Picture(CmFindNext, st));
    frame_->addToolSeparator();
    tool(CmBatchFont, Picture(CmBatchFont, st));
    frame_->addToolSeparator();
    tool(CmStartGrova, Picture(CmStartGrova, st));
    frame_->addToolSeparator();
    tool(CmBatchRun, Picture(CmBatchRun, st));
    frame_->statusBar()->setVisible(true);
    // The status bar shows the menu hints only: the framework's text pane
    // would stand there empty.
    frame_->statusBar()->removeWidget(frame_->statusField());
    frame_->statusField()->hide();
    frame_->acceptFileDrops();
    // A new output window takes the client area (less a step per window
    // already open), so that a table's columns are readable at once.
    QMdiArea* area = frame_->mdiArea();
    // Each sub-window is sized once, marked by its "bgrovaSized" property. The step is 24 px per
    // window already open, wrapping at 240: with three windows it is 48, and with eleven it is
    // back to 0. Sizes never go below 320 by 240.
    QObject::connect(area, &QMdiArea::subWindowActivated, frame_.get(), [area](QMdiSubWindow* w) {
        if (!w || w->property("bgrovaSized").toBool()) return;
        w->setProperty("bgrovaSized", true);
        w->setWindowIcon(ProgramIcon());
        const int step = 24 * (static_cast<int>(area->subWindowList().size()) - 1) % 240;
        const QSize room = area->viewport()->size();
        w->setGeometry(step, step, std::max(320, room.width() - step), std::max(240, room.height() - step));
    });
    frame_->resize(1000, 700);

    // Installed on the whole application, so it sees the keys of every widget before they are
    // delivered.
    keyTables_ = new KeyTables(*frame_, nullptr);
    qApp->installEventFilter(keyTables_);
    // Sets the first enabled states of the items and buttons just made.
    frame_->updateCommands();
}

void TBGrovaApp::BuildMenus() {
    Frame& f = *frame_;
    // Items show their keys; the keys themselves go through the key tables.
    auto item = [&f](QMenu* menu, int id, const std::string& text) {
        const std::size_t tab = text.find('\t');
        QAction* a = f.addItem(menu, id, text.substr(0, tab));
        a->setText(QString::fromStdString(text));
        return a;
    };
    QMenu* file = f.addMenu("&File");
    item(file, CmFileNew, "&New\tCtrl+N");
    item(file, CmFileOpen, "&Open...\tCtrl+O");
    item(file, CmFileClose, "&Close");
    f.addSeparator(file);
    item(file, CmBatchRun, "&Run");
    f.addSeparator(file);
    item(file, CmFileSave, "&Save Batch Processing");
    item(file, CmFileSaveAs, "Save Batch Processing &As...");
    f.addSeparator(file);
    item(file, CmStartGrova, "S&tart GROVA");
    f.addSeparator(file);
    QAction* exitItem = item(file, CmExit, "E&xit\tAlt+F4");
    // The recent-files list goes into the File menu, placed by the Exit item.
    f.attachRecentFiles(file, exitItem);

    QMenu* edit = f.addMenu("&Edit");
    item(edit, TextView::CmEditCopy, "&Copy...\tCtrl+C");
    f.addSeparator(edit);
    item(edit, CmFind, "&Find...");
    item(edit, CmReplace, "&Replace...");
    item(edit, CmFindNext, "&Next\tF3");

    QMenu* input = f.addMenu("&Input");
    item(input, CmInputFile, "Input data fi&le...\tCtrl+L");
    item(input, CmInputSpecies, "Inp&ut species variables...\tCtrl+U");
    item(input, CmInputVariables, "Input va&riables...\tCtrl+R");
    item(input, CmInputThinning, "Input Commercial Thinnin&g variables...\tCtrl+G");
    item(input, CmInputFertiliser, "Input &Fertilization variables...\tCtrl+F");
    item(input, CmInputRetention, "Input V&ar. Reten. variables...\tCtrl+A");

    QMenu* output = f.addMenu("&Output");
    item(output, CmOutputFile, "Output &data file...\tCtrl+D");
    item(output, CmOutputFormat, "Output table for&mat...\tCtrl+M");
    item(output, CmOutputValues, "Output &values...\tCtrl+V");
    item(output, CmTableSpecs, "Ta&ble Specifications...\tCtrl+B");
    item(output, CmFormatCustom, "F&ormat Custom Table...");

    QMenu* species = f.addMenu("&Species");
    item(species, CmSiMappings, "S&ite Index curve mappings...\tCtrl+I");
    item(species, CmVolumeMappings, "&GROVA Volume curve mappings...\tCtrl+T");
    f.addSeparator(species);
    item(species, CmSnagCoefs, "&Snag Coefficients...\tCtrl+S");
    item(species, CmCwdCoefs, "C&WD Coefficients...\tCtrl+W");

    QMenu* window = f.addMenu("&Window");
    item(window, CmCascade, "&Cascade");
    item(window, CmTile, "&Tile");
    item(window, CmArrangeIcons, "Arrange &Icons");
    item(window, CmCloseChildren, "C&lose All");

    QMenu* help = f.addMenu("&Help");
    item(help, CmBatchHelpTopics, "&Help Topics");
    item(help, CmBatchAbout, "&About BatchGROVA...");
}

void TBGrovaApp::BindCommands() {
    Frame& f = *frame_;
    // New opens the settings wizard; without one there is nothing to fill in.
    onEnable(CmFileNew, [](CommandState& s) { s.enabled = TBGrovaDocument::CanMakeNew(); });
    onCommand(CmStartGrova, [this] { StartGrova(); });
    onCommand(CmBatchAbout, [this] { ShowAbout(); });
    onCommand(CmBatchHelpContents, [] { ShowHelpContents(); });
    onCommand(CmBatchHelpTopics, [] { ShowHelpContents(); });
    // A font chosen by point size gets the pixel size that was matched, or the preference's size,
    // so Shutdown always has a pixel size to save. Only the family goes into the preferences here;
    // size, weight and italic are written at shutdown.
    onCommand(CmBatchFont, [this] {
        QFont chosen = font;
        if (!ui().fontDialog(frame_.get(), chosen)) return;
        if (chosen.pixelSize() <= 0) {
            const QFontInfo info(chosen);
            chosen.setPixelSize(info.pixelSize() > 0 ? info.pixelSize() : prefs.PixelSize());
        }
        font = chosen;
        prefs.font_name = chosen.family().toStdString();
        SetBatchViewFont(font);
        NotifyAll(vnFontChanged);
    });

    // The client's print commands: in no menu and always disabled there;
    // print is reached through its key (Ctrl+P).
    CommandTarget& client = f.client();
    // Prints the active output view's text in the batch font, titled "Document" when the batch has
    // no title.
    client.onCommand(CmPrint, [this] {
        auto* view = dynamic_cast<TBGrovaView*>(frame_->activeView());
        if (!view) return;
        const std::string title = view->Doc().title().empty() ? "Document" : view->Doc().title();
        BatchTextPrintout printout(title, view->GetText(), font);
        printer().Print(frame_.get(), printout, true, "BatchGROVA");
    });
    client.onCommand(CmPrintSetup, [this] { printer().Setup(frame_.get()); });
    client.onCommand(CmPrintPreview, [this] {
        auto* view = dynamic_cast<TBGrovaView*>(frame_->activeView());
        if (!view) return;
        BatchTextPrintout printout(view->Doc().title().empty() ? "Document" : view->Doc().title(), view->GetText(),
                                   font);
        PreviewWindow preview(frame_.get(), printer(), printout);
        preview.Execute();
    });
    // All three print commands stay disabled in the interface. The key filter lets CmPrint through
    // anyway, and the other two have no key.
    for (int id : {CmPrint, CmPrintSetup, CmPrintPreview})
        client.onEnable(id, [](CommandState& s) { s.enabled = false; });
}

// --- the program ----------------------------------------------------------------

int RunWindowed(int argc, char** argv) {
    // The QApplication is made before the program object. The program lives in an inner block, so
    // its destructor runs while Qt still exists. Shutdown is called directly after the event loop,
    // so the destructor's own call then does nothing more.
    QApplication qt(argc, argv);
    UseCNumbers();
    KeyboardFilter::install();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    int code = 0;
    {
        TBGrovaApp app;
        code = app.Start(args);
        if (code < 0) code = qt.exec();
        app.Shutdown();
    }
    return code;
}
