#include "aktesting.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <QWidget>
#include <cstdint>
#include <map>

namespace appkit::testing {

// It must be constructed before the code under test calls ui(); its answers must be queued before
// the dialogs they answer run.
ScriptedUi::ScriptedUi() : previous_(setUi(this)) {}

// Each instance puts back the services it replaced, so nested instances must be destroyed in the
// reverse order of construction.
ScriptedUi::~ScriptedUi() { setUi(previous_ == this ? nullptr : previous_); }

// Appends, so the answers are used after any already queued, across every later message box.
void ScriptedUi::answerMessages(std::initializer_list<int> answers) {
    messageAnswers_.insert(messageAnswers_.end(), answers.begin(), answers.end());
}

void ScriptedUi::answerDialog(std::function<int(Dialog&)> script) { dialogScripts_.push_back(std::move(script)); }

// Each id becomes a script that returns it without touching the dialog.
void ScriptedUi::answerDialogs(std::initializer_list<int> ids) {
    for (int id : ids) dialogScripts_.push_back([id](Dialog&) { return id; });
}

void ScriptedUi::answerModal(std::function<int(QDialog&)> script) { modalScripts_.push_back(std::move(script)); }

// A nullopt path answers as a cancelled dialog, and a negative filterIndex leaves the spec's index
// as the caller set it.
void ScriptedUi::answerFile(std::optional<std::string> path, int filterIndex) {
    fileAnswers_.emplace_back(std::move(path), filterIndex);
}

// Without a queued answer a box is accepted: IDYES for the Yes/No kinds, IDRETRY for RetryCancel,
// otherwise IDOK; the answer given is recorded with the box.
int ScriptedUi::messageBox(QWidget*, const std::string& caption, const std::string& text, Icon icon, Buttons buttons) {
    int answer;
    if (!messageAnswers_.empty()) {
        answer = messageAnswers_.front();
        messageAnswers_.pop_front();
    } else {
        switch (buttons) {
            case Buttons::YesNo:
            case Buttons::YesNoCancel: answer = IDYES; break;
            case Buttons::RetryCancel: answer = IDRETRY; break;
            default: answer = IDOK; break;
        }
    }
    messages.push_back({caption, text, icon, buttons, answer});
    return answer;
}

// The name and title are recorded even when no script is queued, in which case the answer is
// IDCANCEL.
int ScriptedUi::runDialog(Dialog& dialog) {
    dialogs.push_back(dialog.objectName().toStdString());
    dialogCaptions.push_back(dialog.windowTitle().toStdString());
    if (dialogScripts_.empty()) return IDCANCEL;
    // The script is taken off the queue before it runs, so a dialog that it opens from inside
    // takes the next script.
    auto script = std::move(dialogScripts_.front());
    dialogScripts_.pop_front();
    return script(dialog);
}

int ScriptedUi::runModal(QDialog& window) {
    modals.push_back(window.objectName().toStdString());
    if (modalScripts_.empty()) return IDCANCEL;
    auto script = std::move(modalScripts_.front());
    modalScripts_.pop_front();
    return script(window);
}

// Records the spec as the caller passed it, before any answer changes it.
bool ScriptedUi::fileDialog(QWidget*, FileDialogSpec& spec) {
    fileDialogs.push_back(spec);
    if (fileAnswers_.empty()) return false;
    auto [path, filter] = fileAnswers_.front();
    fileAnswers_.pop_front();
    if (!path) return false;
    spec.fileName = *path;
    if (filter >= 0) spec.filterIndex = filter;
    return true;
}

// An empty queue accepts the print dialog, and pageSetupDialog does the same; an empty font or
// input queue cancels instead.
bool ScriptedUi::printDialog(QWidget*, QPrinter&, int, int) {
    ++printDialogs;
    if (printAnswers.empty()) return true;
    bool a = printAnswers.front();
    printAnswers.pop_front();
    return a;
}

bool ScriptedUi::pageSetupDialog(QWidget*, QPrinter&) {
    ++pageSetupDialogs;
    if (pageSetupAnswers.empty()) return true;
    bool a = pageSetupAnswers.front();
    pageSetupAnswers.pop_front();
    return a;
}

bool ScriptedUi::fontDialog(QWidget*, QFont& font, bool fixedPitchOnly) {
    ++fontDialogs;
    fontFixedPitchOnly.push_back(fixedPitchOnly);
    if (fontAnswers.empty()) return false;
    font = fontAnswers.front();
    fontAnswers.pop_front();
    return true;
}

// A queued nullopt cancels the box and leaves text unchanged.
bool ScriptedUi::inputText(QWidget*, const std::string&, const std::string& prompt, std::string& text) {
    inputPrompts.push_back(prompt);
    if (inputAnswers.empty()) return false;
    auto a = inputAnswers.front();
    inputAnswers.pop_front();
    if (!a) return false;
    text = *a;
    return true;
}

// Every URL is recorded, whether or not urlsOpen lets the open succeed.
bool ScriptedUi::openUrl(const QUrl& url) {
    urls.push_back(url.toString().toStdString());
    if (!urlsOpen) return false;
    return true;
}

// Example: id 1001 looks for the object name "id1001"; root is checked itself first because
// findChild searches only its children.
QWidget* findCtl(QWidget* root, int id) {
    if (!root) return nullptr;
    QString name = QStringLiteral("id%1").arg(id);
    if (root->objectName() == name) return root;
    return root->findChild<QWidget*>(name);
}

// The limit is 120000 ms.
bool activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Returns as soon as the window is active: the limit only ends a hang.
    return QTest::qWaitForWindowActive(window, 120000);
}

void focusCtl(QWidget* root, int id) {
    if (QWidget* w = findCtl(root, id)) {
        w->setFocus(Qt::TabFocusReason);
        processEvents();
    }
}

// If the control is not yet focused, it is focused with a Tab reason first; a QLineEdit selects
// all its text on such a focus, so the typed text then replaces it, while a control that is
// already focused gets the text at its cursor.
void typeInto(QWidget* root, int id, const std::string& text) {
    QWidget* w = findCtl(root, id);
    if (!w) return;
    if (!w->hasFocus()) focusCtl(root, id);
    QTest::keyClicks(w, QString::fromStdString(text));
    processEvents();
}

// Ctrl+A then Backspace go through the control's own key handling, so it reacts as it does to a
// user's edit.
void clearByKeys(QWidget* root, int id) {
    QWidget* w = findCtl(root, id);
    if (!w) return;
    if (!w->hasFocus()) focusCtl(root, id);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Backspace);
    processEvents();
}

// The typed keys overwrite the selection that Ctrl+A made.
void replaceText(QWidget* root, int id, const std::string& text) {
    QWidget* w = findCtl(root, id);
    if (!w) return;
    if (!w->hasFocus()) focusCtl(root, id);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, QString::fromStdString(text));
    processEvents();
}

// Sets the text directly, without focus or keys, and only on a QLineEdit; setText emits
// textChanged but not textEdited.
void enterText(QWidget* root, int id, const std::string& text) {
    if (auto* e = findCtl<QLineEdit>(root, id)) e->setText(QString::fromStdString(text));
}

// Example: a check box 200 by 20 px is clicked at (8, 10), on its indicator, instead of at its
// centre (100, 10).
void clickCtl(QWidget* root, int id) {
    if (QWidget* w = findCtl(root, id)) {
        QPoint at = w->rect().center();
        // Check boxes and radio buttons react on their indicator and text only.
        if (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QPushButton*>(w))
            at = QPoint(std::min(w->width() / 2, 8), w->height() / 2);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        processEvents();
    }
}

namespace {
// The middle of a view's top-level line, in its viewport (scrolled to show
// it); nullptr when there is no such line on screen.
QWidget* LinePoint(QAbstractItemView* view, int line, QPoint* at) {
    // Scrolling before visualRect keeps the rectangle inside the viewport; the viewport is
    // returned because an item view takes its mouse events there.
    if (!view || !view->model() || !view->isVisible()) return nullptr;
    const QModelIndex index = view->model()->index(line, 0);
    if (!index.isValid()) return nullptr;
    view->scrollTo(index);
    const QRect r = view->visualRect(index);
    if (!r.isValid()) return nullptr;
    *at = r.center();
    return view->viewport();
}
// Finds only QListWidget controls; any other kind of widget yields nullptr.
QWidget* LinePoint(QWidget* root, int id, int line, QPoint* at) {
    return LinePoint(findCtl<QListWidget>(root, id), line, at);
}
}  // namespace

namespace {
// false when the line is not on screen, so no click is sent.
bool ClickLineWith(QAbstractItemView* view, int line, Qt::KeyboardModifiers modifiers) {
    QPoint at;
    QWidget* viewport = LinePoint(view, line, &at);
    if (!viewport) return false;
    QTest::mouseClick(viewport, Qt::LeftButton, modifiers, at);
    processEvents();
    return true;
}
}  // namespace

bool clickLine(QAbstractItemView* view, int line) { return ClickLineWith(view, line, Qt::NoModifier); }
// The id forms find a QListWidget under root and pass it on.
bool clickLine(QWidget* root, int id, int line) { return clickLine(findCtl<QListWidget>(root, id), line); }
bool ctrlClickLine(QAbstractItemView* view, int line) { return ClickLineWith(view, line, Qt::ControlModifier); }
bool ctrlClickLine(QWidget* root, int id, int line) { return ctrlClickLine(findCtl<QListWidget>(root, id), line); }

// Example: a viewport 200 px high whose last line ends at pixel row 59 has room = 200 - 1 - 59 =
// 140 and is clicked at y = 59 + 1 + 70 = 130; an empty list has bottom -1 and is clicked halfway
// down.
bool clickBelowLines(QAbstractItemView* view) {
    if (!view || !view->model() || !view->isVisible()) return false;
    QWidget* viewport = view->viewport();
    const int rows = view->model()->rowCount();
    int bottom = -1;  // the last pixel row of the last line
    if (rows > 0) {
        const QModelIndex last = view->model()->index(rows - 1, 0);
        view->scrollTo(last);
        const QRect r = view->visualRect(last);
        if (!r.isValid()) return false;
        bottom = r.bottom();
    }
    // The middle of the room below, at least two pixels clear of the line.
    const int room = viewport->height() - 1 - bottom;
    // With less than 3 px below the last line there is no point that is clear of it.
    if (room < 3) return false;
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(viewport->width() / 2, bottom + 1 + room / 2));
    processEvents();
    return true;
}

bool clickBelowLines(QWidget* root, int id) { return clickBelowLines(findCtl<QListWidget>(root, id)); }

// A single click comes first so that the line is selected, as it would be under a real double
// click.
bool doubleClickLine(QWidget* root, int id, int line) {
    QPoint at;
    QWidget* viewport = LinePoint(root, id, line, &at);
    if (!viewport) return false;
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    processEvents();
    return true;
}

void processEvents() {
    // Windows closed with delete-on-close go at the deferred-delete pass.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Answers the object names of the windows it closed, so that a test can report them.
std::vector<std::string> closeWindowsLeftOpen() {
    std::vector<std::string> closed;
    // Modal ones first, innermost first: a window under a modal one may not
    // close while it is up.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        closed.push_back(modal->objectName().toStdString());
        modal->close();
        // Stops if the modal window stays up, because otherwise the loop would never end.
        if (QApplication::activeModalWidget() == modal) break;  // it would not close
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        closed.push_back(w->objectName().toStdString());
        w->close();
    }
    processEvents();
    return closed;
}

namespace {
// Every command item of `menu` and its submenus.
void CollectMenuItems(const QList<QAction*>& actions, std::vector<const QAction*>& items) {
    for (const QAction* a : actions) {
        if (a->isSeparator()) continue;
        if (a->menu()) {
            CollectMenuItems(a->menu()->actions(), items);
            continue;
        }
        items.push_back(a);
    }
}
}  // namespace

// Example: Save with Ctrl+S and Save As with a text ending in "\tCtrl+S" give the line "Ctrl+S:
// Save | Save As".
std::vector<std::string> sharedMenuKeys(const QMenuBar* bar) {
    std::vector<const QAction*> items;
    CollectMenuItems(bar->actions(), items);
    // key -> command -> the item's text
    std::map<std::string, std::map<std::string, std::string>> commands;
    for (const QAction* a : items) {
        const QString text = a->text();
        const int tab = text.indexOf('\t');
        const QList<QKeySequence> shortcuts = a->shortcuts();
        std::vector<QKeySequence> keys(shortcuts.begin(), shortcuts.end());
        // A key written after a tab in the item's text counts like a real shortcut.
        if (tab >= 0) keys.push_back(QKeySequence::fromString(text.mid(tab + 1), QKeySequence::PortableText));
        const QVariant id = a->property("cmdId");
        // Items with the same cmdId count as one command, so the same command in two menus is not
        // reported; an item without one is told apart by its address.
        const std::string command = id.isValid() ? "id " + id.toString().toStdString()
                                                 : "item " + std::to_string(reinterpret_cast<std::uintptr_t>(a));
        for (const QKeySequence& key : keys) {
            if (key.isEmpty()) continue;
            commands[key.toString(QKeySequence::PortableText).toStdString()][command] =
                (tab >= 0 ? text.left(tab) : text).toStdString();
        }
    }
    std::vector<std::string> shared;
    for (const auto& [key, byCommand] : commands) {
        if (byCommand.size() < 2) continue;
        std::string line = key + ":";
        const char* sep = " ";
        for (const auto& [command, text] : byCommand) {
            line += sep + text;
            sep = " | ";
        }
        shared.push_back(line);
    }
    return shared;
}

namespace {

// Answers an empty string when the file cannot be read.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Read for owner, group and others, with no write or execute bits.
constexpr std::filesystem::perms kReadOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read;

}  // namespace

// The bytes are read before the file is made read-only; permissions throws std::filesystem::error
// when it fails.
ReadOnlySettings::ReadOnlySettings(std::string path) : path_(std::move(path)), text_(FileText(path_)) {
    std::filesystem::permissions(path_, kReadOnly);
}

// Answers "" when all is well, or one line for each fault; the message must match its text exactly
// and appear exactly once.
std::string ReadOnlySettings::KeptAndToldOnce(const ScriptedUi& ui, const std::string& caption) const {
    std::string faults;
    if (FileText(path_) != text_) faults += "the settings file's bytes changed\n";
    if ((std::filesystem::status(path_).permissions() & std::filesystem::perms::all) != kReadOnly)
        faults += "the settings file is no longer read-only\n";
    const std::string told = "The settings file " + path_ + " is read-only: changed settings are not saved.";
    int times = 0;
    for (const MessageRecord& m : ui.messages) {
        if (m.text != told) continue;
        ++times;
        if (m.caption != caption) faults += "told under \"" + m.caption + "\", not \"" + caption + "\"\n";
    }
    if (times != 1) faults += "told " + std::to_string(times) + " times, not once\n";
    return faults;
}

}  // namespace appkit::testing
