// Replaceable user-interface services: message boxes, modal dialogs, file,
// print, page-setup, font and input dialogs, and opening URLs. Windows call
// these instead of Qt's static dialogs, so a test installs a scripted
// stand-in (aktesting.h) that answers them and records what was asked.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QDialog;
class QFont;
class QPrinter;
class QUrl;
class QWidget;

namespace appkit {

class Dialog;

enum class Icon { None, Error, Warning, Information, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

// Answers of message boxes, also the usual ids that end a dialog.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct FileFilter {
    std::string description;  // "GROVA Files (*.GRV)"
    std::string patterns;     // "*.grv"; blank-separated
};

struct FileDialogSpec {
    std::string title;
    std::vector<FileFilter> filters;
    int filterIndex = 0;     // in: preselected filter; out: the one chosen
    std::string directory;   // start folder
    std::string fileName;    // in: start name or path; out: the chosen path
    std::string defaultExt;  // without the dot; added when the name has none
    bool save = false;
    bool mustExist = true;         // open only
    bool overwritePrompt = false;  // save only
};

class UiServices {
public:
    virtual ~UiServices();
    // Shows a message box; answers IDOK, IDCANCEL, IDYES, IDNO or IDRETRY.
    virtual int messageBox(QWidget* owner, const std::string& caption, const std::string& text, Icon icon,
                           Buttons buttons) = 0;
    // Runs an appkit dialog modally; answers the id that ended it.
    virtual int runDialog(Dialog& dialog) = 0;
    // Runs any other modal window (the print preview); answers its result.
    virtual int runModal(QDialog& window) = 0;
    virtual bool fileDialog(QWidget* owner, FileDialogSpec& spec) = 0;
    // Print dialog with a page range minPage..maxPage (0, 0: no range).
    virtual bool printDialog(QWidget* owner, QPrinter& printer, int minPage, int maxPage) = 0;
    virtual bool pageSetupDialog(QWidget* owner, QPrinter& printer) = 0;
    // fixedPitchOnly: the dialog offers fixed-pitch faces only.
    virtual bool fontDialog(QWidget* owner, QFont& font, bool fixedPitchOnly = false) = 0;
    // Input box; false (and the text unchanged) when cancelled.
    virtual bool inputText(QWidget* owner, const std::string& title, const std::string& prompt, std::string& text) = 0;
    virtual bool openUrl(const QUrl& url) = 0;
};

// Room an input box keeps beside its title for the title bar's icon and
// buttons (pixels).
constexpr int kTitleBarRoom = 160;

// The real dialogs of Qt.
class QtUiServices : public UiServices {
public:
    int messageBox(QWidget* owner, const std::string& caption, const std::string& text, Icon icon,
                   Buttons buttons) override;
    int runDialog(Dialog& dialog) override;
    int runModal(QDialog& window) override;
    bool fileDialog(QWidget* owner, FileDialogSpec& spec) override;
    bool printDialog(QWidget* owner, QPrinter& printer, int minPage, int maxPage) override;
    bool pageSetupDialog(QWidget* owner, QPrinter& printer) override;
    bool fontDialog(QWidget* owner, QFont& font, bool fixedPitchOnly) override;
    bool inputText(QWidget* owner, const std::string& title, const std::string& prompt, std::string& text) override;
    bool openUrl(const QUrl& url) override;
};

// The services in use (the Qt ones unless replaced).
UiServices& ui();
// Installs services (nullptr: the Qt ones again); answers the previous ones.
UiServices* setUi(UiServices* services);

// A message box through ui(); the cursor shows as an arrow while it is up.
int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, Icon icon = Icon::None,
               Buttons buttons = Buttons::Ok);

// Every note of a save for the rest of the program's life (an access
// control list that could not be kept, a file that became the user's:
// fileio's SetSaveNotice) shows in a
// warning box over `owner()` with `caption`, on the thread of the
// windows; nullptr: the notes go to the error stream again.
void ShowSaveNotes(std::function<QWidget*()> owner, const std::string& caption);
void StopSaveNotes();

// Program-wide string table (string resources by number).
void SetString(int id, std::string text);
bool HasString(int id);
std::string GetString(int id);  // "" when missing

// Hourglass for the guard's lifetime; nests (a stack of overrides).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Turns a "desc|pattern|desc|pattern|" filter list into filters.
std::vector<FileFilter> ParseFilterList(const std::string& list);
// "*.grv" -> "*.grv *.GRV" (each pattern in its lower- and upper-case form).
std::string BothCasePatterns(const std::string& patterns);
// The text a file dialog shows for the filter: its description, without a
// pattern list in brackets at its end, then its patterns in both cases in
// brackets ("Data Files (*.DAT)", "*.dat" -> "Data Files (*.dat *.DAT)"), so
// that the text holds one list, the one the dialog matches with.
std::string FileFilterText(const FileFilter& filter);

}  // namespace appkit
