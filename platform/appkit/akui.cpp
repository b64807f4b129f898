/*
 * Routes every dialog and message box through one replaceable service object and gives the
 * Qt-backed versions of each. ui() returns the services installed by setUi or else a static
 * QtUiServices, and the free helpers (MessageBox, the save-note hook) always go through ui(), so a
 * test that installs its own services also catches them. File filters flow from ParseFilterList
 * into FileFilterText, and QtUiServices::fileDialog uses that same text both to fill the dialog
 * and to find the chosen filter's index again. The string table and the installed services pointer
 * are process-wide state shared by every caller.
 */
#include "akui.h"

#include <QApplication>
#include <algorithm>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>

#include <QThread>

#include "akdialog.h"
#include "fileio.h"
#include "akcase.h"

namespace appkit {

UiServices::~UiServices() = default;

namespace {
// QString::fromStdString reads the bytes as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

// A function-local static, so the Qt services are built on first use rather than at static
// initialisation.
QtUiServices& qtServices() {
    static QtUiServices services;
    return services;
}
// Null means the Qt services are in use; only setUi changes it.
UiServices* g_services = nullptr;

std::map<int, std::string>& stringTable() {
    static std::map<int, std::string> table;
    return table;
}

// Shows the arrow cursor while a box or dialog is up, whatever busy cursor
// the caller holds.
class ArrowWhileUp {
public:
    // Pushes onto Qt's override-cursor stack, and the destructor pops that one entry, so it nests
    // with BusyCursor; without an application object both do nothing.
    ArrowWhileUp() {
        if (qApp) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~ArrowWhileUp() {
        if (qApp) QApplication::restoreOverrideCursor();
    }
};
}  // namespace

UiServices& ui() { return g_services ? *g_services : qtServices(); }

// The first call answers the address of the static Qt services, not nullptr, so passing the answer
// back later installs them again.
UiServices* setUi(UiServices* services) {
    UiServices* previous = &ui();
    g_services = services;
    return previous;
}

// owner is called each time a note shows, not now, so the box sits over whatever window it names
// at that moment.
void ShowSaveNotes(std::function<QWidget*()> owner, const std::string& caption) {
    fileio::SetSaveNotice([owner = std::move(owner), caption](const std::string& note) {
        // Everything is captured by value, because a queued call runs after the notice callback
        // has returned.
        auto show = [owner, caption, note] {
            MessageBox(owner ? owner() : nullptr, fileio::SaveFailureText("The file was saved.", note), caption,
                       Icon::Warning);
        };
        // A save on another thread shows its note once the windows' thread
        // is free.
        if (QThread::currentThread() == qApp->thread())
            show();
        else
            QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
    });
}

void StopSaveNotes() { fileio::SetSaveNotice(nullptr); }

// The wrapper takes text before caption, and the service takes caption before text.
int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, Icon icon, Buttons buttons) {
    ArrowWhileUp arrow;
    return ui().messageBox(owner, caption, text, icon, buttons);
}

// A second call with the same id replaces the earlier text.
void SetString(int id, std::string text) { stringTable()[id] = std::move(text); }
bool HasString(int id) { return stringTable().count(id) != 0; }
// Uses find rather than operator[] so that asking for a missing id adds no empty entry.
std::string GetString(int id) {
    auto it = stringTable().find(id);
    return it == stringTable().end() ? std::string() : it->second;
}

BusyCursor::BusyCursor() {
    if (qApp) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
BusyCursor::~BusyCursor() {
    if (qApp) QApplication::restoreOverrideCursor();
}

// Example: "Text (*.txt)|*.txt;*.log|All|*.*|" gives the parts "Text (*.txt)", "*.txt;*.log",
// "All", "*.*" and the filters {"Text (*.txt)", "*.txt *.log"} and {"All", "*.*"}; with an odd
// count, the last description has no pattern and is dropped.
std::vector<FileFilter> ParseFilterList(const std::string& list) {
    std::vector<FileFilter> out;
    std::vector<std::string> parts;
    std::string cur;
    for (char c : list) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // A trailing '|' leaves cur empty, so it adds no empty last part; empty parts between two bars
    // are kept.
    if (!cur.empty()) parts.push_back(cur);
    // Written as i + 1 < size so that an empty list does not underflow the unsigned size.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string pats = parts[i + 1];
        for (char& c : pats)
            if (c == ';') c = ' ';
        out.push_back({parts[i], pats});
    }
    return out;
}

// Example: "*.grv  *.Dat" gives "*.grv *.GRV *.dat *.DAT"; extra blanks are skipped, and a pattern
// whose two forms match, such as "*.*", appears once.
std::string BothCasePatterns(const std::string& patterns) {
    QStringList result;
    for (const QString& p : q(patterns).split(' ', Qt::SkipEmptyParts)) {
        for (const QString& v : {q(AsciiLower(p.toStdString())), q(AsciiUpper(p.toStdString()))})
            if (!result.contains(v)) result << v;
    }
    return result.join(' ').toStdString();
}

// Example: "Report (final)" keeps its brackets because they hold no '*', giving "Report (final)
// (*.x *.X)" for the patterns "*.x".
std::string FileFilterText(const FileFilter& filter) {
    std::string name = filter.description;
    // A list in brackets at the end, of patterns only (a word in brackets
    // belongs to the name).
    if (!name.empty() && name.back() == ')') {
        const std::size_t open = name.rfind('(');
        // Takes the text between the last '(' and the closing ')', leaving out both brackets.
        const std::string inside = open == std::string::npos ? std::string()
                                                             : name.substr(open + 1, name.size() - open - 2);
        if (open != std::string::npos && inside.find('*') != std::string::npos) {
            name.erase(open);
            while (!name.empty() && name.back() == ' ') name.pop_back();
        }
    }
    return name + " (" + BothCasePatterns(filter.patterns) + ")";
}

// --- Qt services -----------------------------------------------------------

namespace {

// A message's text that wraps inside its box: a run of characters without
// a blank longer than the widest line a box takes (a pasted note, a long
// path) gets a zero-width break opportunity every 80 characters, which
// shows nothing. Shorter runs, most paths among them, are left as written.
constexpr QChar kShownBreak(0x200B);

// Example: 200 characters without a blank get a break before the 81st and the 161st; after each
// break the run counts from 1 again.
QString wrappable(const QString& text) {
    constexpr int kRun = 80;
    QString out;
    out.reserve(text.size());
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        // A break never goes between the two halves of a surrogate pair; it moves to the next
        // character instead.
        if (run > kRun && !c.isLowSurrogate()) {
            out += kShownBreak;
            run = 1;
        }
        out += c;
    }
    return out;
}

}  // namespace

int QtUiServices::messageBox(QWidget* owner, const std::string& caption, const std::string& text, Icon icon,
                             Buttons buttons) {
    QMessageBox box(owner);
    box.setWindowTitle(q(caption));
    box.setText(wrappable(q(text)));
    switch (icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // Pairs each Qt button with the program's answer; the first pair is the default button and the
    // last-resort answer.
    std::vector<std::pair<QMessageBox::StandardButton, int>> map;
    switch (buttons) {
        case Buttons::Ok: map = {{QMessageBox::Ok, IDOK}}; break;
        case Buttons::OkCancel: map = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case Buttons::YesNo: map = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case Buttons::YesNoCancel:
            map = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case Buttons::RetryCancel: map = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    }
    QMessageBox::StandardButtons set;
    for (auto& [b, id] : map) set |= b;
    box.setStandardButtons(set);
    box.setDefaultButton(map.front().first);
    int r = box.exec();
    // exec answers the StandardButton that was pressed, which is matched back to its id here.
    for (auto& [b, id] : map)
        if (r == b) return id;
    // Closed with Esc or the close box: Cancel when offered, else the only answer.
    for (auto& [b, id] : map)
        if (id == IDCANCEL || id == IDNO) return id;
    // Reached only for a box with a single button, Ok or Retry.
    return map.front().second;
}

int QtUiServices::runDialog(Dialog& dialog) {
    ArrowWhileUp arrow;
    return dialog.exec();
}

int QtUiServices::runModal(QDialog& window) {
    ArrowWhileUp arrow;
    return window.exec();
}

// spec is changed only when the dialog is accepted; a filterIndex out of range leaves Qt's own
// first filter selected.
bool QtUiServices::fileDialog(QWidget* owner, FileDialogSpec& spec) {
    QFileDialog dlg(owner, q(spec.title), q(spec.directory));
    QStringList filters;
    for (const FileFilter& f : spec.filters) filters << q(FileFilterText(f));
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        if (spec.filterIndex >= 0 && spec.filterIndex < filters.size()) dlg.selectNameFilter(filters[spec.filterIndex]);
    }
    if (!spec.defaultExt.empty()) dlg.setDefaultSuffix(q(spec.defaultExt));
    if (spec.save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        if (!spec.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(spec.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!spec.fileName.empty()) dlg.selectFile(q(spec.fileName));
    ArrowWhileUp arrow;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    spec.fileName = dlg.selectedFiles().front().toStdString();
    // The chosen filter's text is looked up in the same list; if it is not found, indexOf gives
    // -1, which becomes 0.
    spec.filterIndex = std::max(0, static_cast<int>(filters.indexOf(dlg.selectedNameFilter())));
    return true;
}

bool QtUiServices::printDialog(QWidget* owner, QPrinter& printer, int minPage, int maxPage) {
    QPrintDialog dlg(&printer, owner);
    // A range is offered only when maxPage is positive; otherwise the page-range option is
    // switched off.
    if (maxPage > 0) {
        dlg.setMinMax(minPage, maxPage);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    } else {
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    }
    ArrowWhileUp arrow;
    return dlg.exec() == QDialog::Accepted;
}

bool QtUiServices::pageSetupDialog(QWidget* owner, QPrinter& printer) {
    QPageSetupDialog dlg(&printer, owner);
    ArrowWhileUp arrow;
    return dlg.exec() == QDialog::Accepted;
}

// font is left as it was when the dialog is cancelled.
bool QtUiServices::fontDialog(QWidget* owner, QFont& font, bool fixedPitchOnly) {
    bool ok = false;
    ArrowWhileUp arrow;
    QFontDialog::FontDialogOptions options;
    if (fixedPitchOnly) options |= QFontDialog::MonospacedFonts;
    QFont chosen = QFontDialog::getFont(&ok, font, owner, QString(), options);
    if (ok) font = chosen;
    return ok;
}

bool QtUiServices::inputText(QWidget* owner, const std::string& title, const std::string& prompt, std::string& text) {
    ArrowWhileUp arrow;
    QInputDialog dlg(owner);
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(q(title));
    dlg.setLabelText(q(prompt));
    dlg.setTextValue(q(text));
    // Wide enough for its title beside the title bar's icon and buttons,
    // also when the prompt is shorter than the title.
    QFont titleFont = dlg.font();
    titleFont.setBold(true);
    // Example: a title 200 px wide in the bold font with the fallback margins of 11 gives 200 +
    // 160 - 22 = 338 px as the entry line's least width.
    const int titleRoom = QFontMetrics(titleFont).horizontalAdvance(q(title)) + kTitleBarRoom;
    // The box's layout fixes its size to its contents: widen the entry line.
    if (auto* edit = dlg.findChild<QLineEdit*>()) {
        // The margins of 11 are used only when the dialog has no layout.
        const QMargins m = dlg.layout() ? dlg.layout()->contentsMargins() : QMargins(11, 11, 11, 11);
        edit->setMinimumWidth(titleRoom - m.left() - m.right());
    }
    if (dlg.exec() != QDialog::Accepted) return false;
    text = dlg.textValue().toStdString();
    return true;
}

// Answers what QDesktopServices reports.
bool QtUiServices::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace appkit
