// Test support for windows built on appkit: a scripted stand-in for the
// user-interface services that answers message boxes, dialogs, file and
// print dialogs from scripts and records exactly what was asked, and
// helpers that find controls by id, type into them, click them and move
// the focus. Link appkit_testmain for a main() that runs Qt offscreen.
#pragma once

#include <deque>

#include <QFont>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "akdialog.h"
#include "akui.h"
#include "file_size_limit.h"

class QAbstractItemView;
class QMenuBar;
class QUrl;

namespace appkit::testing {

struct MessageRecord {
    std::string caption;
    std::string text;
    Icon icon;
    Buttons buttons;
    int answer;
};

// Installs itself for its lifetime (restoring the previous services).
class ScriptedUi : public UiServices {
public:
    ScriptedUi();
    ~ScriptedUi() override;

    // --- message boxes: answered in order; then the first button's answer
    // (IDOK, IDYES or IDRETRY).
    void answerMessages(std::initializer_list<int> answers);
    std::vector<MessageRecord> messages;
    // --- dialogs run through Dialog::Execute: each script gets the dialog
    // (set up, not shown) and answers the ending id; without a script the
    // dialog is answered IDCANCEL. Scripts may drive controls and call
    // dlg.command(1), then answer dlg.result().
    void answerDialog(std::function<int(Dialog&)> script);
    void answerDialogs(std::initializer_list<int> ids);
    std::vector<std::string> dialogs;  // objectNames of the dialogs run
    std::vector<std::string> dialogCaptions;
    // --- other modal windows (the print preview).
    void answerModal(std::function<int(QDialog&)> script);
    std::vector<std::string> modals;
    // --- file dialogs: a path, or cancel (nullopt).
    void answerFile(std::optional<std::string> path, int filterIndex = -1);
    std::vector<FileDialogSpec> fileDialogs;
    // --- print, page-setup, font and input dialogs: accepted unless told.
    std::deque<bool> printAnswers, pageSetupAnswers;
    int printDialogs = 0, pageSetupDialogs = 0, fontDialogs = 0;
    // The font dialog answers the next of these fonts (cancelled when none)
    // and records whether it was asked for fixed-pitch faces only.
    std::deque<QFont> fontAnswers;
    std::vector<bool> fontFixedPitchOnly;
    std::deque<std::optional<std::string>> inputAnswers;
    std::vector<std::string> inputPrompts;
    // --- URLs opened (not opened for real).
    std::vector<std::string> urls;
    bool urlsOpen = true;  // what openUrl answers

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

private:
    UiServices* previous_;
    std::deque<int> messageAnswers_;
    std::deque<std::function<int(Dialog&)>> dialogScripts_;
    std::deque<std::function<int(QDialog&)>> modalScripts_;
    std::deque<std::pair<std::optional<std::string>, int>> fileAnswers_;
};

// Finds a control by id (objectName "id<N>") under a window.
QWidget* findCtl(QWidget* root, int id);
template <class T> T* findCtl(QWidget* root, int id) { return qobject_cast<T*>(findCtl(root, id)); }

// Shows the window and makes it the active window, so that focus events
// arrive; false when it did not become active.
bool activate(QWidget* window);
// Moves the keyboard focus to a control, as a click or Tab would.
void focusCtl(QWidget* root, int id);
// Focuses a control and types the text key by key.
void typeInto(QWidget* root, int id, const std::string& text);
// Clears an edit control by keystrokes (select all, backspace).
void clearByKeys(QWidget* root, int id);
// Focuses an edit, selects all and types the text over it.
void replaceText(QWidget* root, int id, const std::string& text);
// Leaves a text in an edit control as the user's entry would, without
// keystrokes or focus (no window needed): a text no program wrote.
void enterText(QWidget* root, int id, const std::string& text);
// Clicks a control (a mouse click in its middle).
void clickCtl(QWidget* root, int id);
// Clicks line `line` of a list box with the mouse, in the middle of the
// line's rectangle (the list is scrolled to show it first); false when the
// control is no list box, has no such line or is not shown.
bool clickLine(QWidget* root, int id, int line);
// The same for any list or tree view (its top-level line `line`).
bool clickLine(QAbstractItemView* view, int line);
// The same click with Ctrl held (the click that takes a chosen line out of
// the choice of a list that lets it).
bool ctrlClickLine(QWidget* root, int id, int line);
bool ctrlClickLine(QAbstractItemView* view, int line);
// Clicks the empty room of a list box below its last line; false when the
// control is no list box, is not shown or has no room below its lines.
bool clickBelowLines(QWidget* root, int id);
bool clickBelowLines(QAbstractItemView* view);
// Double-clicks that line as the mouse does: press, release, double click,
// release.
bool doubleClickLine(QWidget* root, int id, int line);
// Lets queued events (posted commands, notifications) run.
void processEvents();
// Closes every top-level window still shown (a help window a test opened,
// a box it left up) and lets the deferred deletes run, so that the next
// test starts without them; answers the objectNames of those it closed.
std::vector<std::string> closeWindowsLeftOpen();

// The keys that more than one command of the menu bar's menus (and their
// submenus) shows, each as "Ctrl+S: &Save | &Snag Coefficients..."; empty
// when every key is one command's. A command's keys are its shortcuts and
// the key its text shows after a tab; two items of one command (the same
// command id) are one command.
std::vector<std::string> sharedMenuKeys(const QMenuBar* bar);

// A write that fails as on a full disk (file_size_limit.h, free of Qt).
using fileio::testing::FileSizeLimit;

// A program's settings file made read-only (read for everyone, written by
// no one) for a test, with its bytes as they were. After the program ran
// and ended, KeptAndToldOnce says what went wrong: "" when the file holds
// the same bytes and stays read-only and the user was told once, in a box
// captioned `caption`, "The settings file <path> is read-only: changed
// settings are not saved."; else each fault, a line each.
class ReadOnlySettings {
public:
    explicit ReadOnlySettings(std::string path);
    std::string KeptAndToldOnce(const ScriptedUi& ui, const std::string& caption) const;

private:
    std::string path_;
    std::string text_;
};

}  // namespace appkit::testing
