/*
 * Provides the application object, the MDI child window and the main frame. The frame shows each
 * view in its own MdiChild inside a QMdiArea and builds menus and tool buttons as actions keyed by
 * command id. It routes each command along a chain: active view, its child window, client_, frame,
 * application, document manager. Enabled states are recomputed when a window is activated, focus
 * changes, a menu opens, a command is handled, and on a half-second timer. Closing the frame asks
 * the application, which by default runs the document manager's closing round, then deletes every
 * document.
 */
#include "akframe.h"

#include <QPointer>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

#include "akdoc.h"
#include "akprint.h"
#include "akui.h"
#include "fileio.h"
#include "inifile.h"

namespace appkit {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
// The registered instance, set by each constructor and returned by Application::instance().
Application* g_app = nullptr;
}  // namespace

// --- Application ------------------------------------------------------------------

Application::Application(const std::string& name) : name_(name) {
    g_app = this;
    // FatalError ends the program through exit_ once its box is dismissed; this default ends the
    // process.
    exit_ = [](int code) { std::exit(code); };
}

Application::~Application() {
    // Clears only when this is still the registered instance, so deleting an older one leaves a
    // newer one registered.
    if (g_app == this) g_app = nullptr;
}

Application* Application::instance() { return g_app; }

std::string Application::programDir() {
    // Without a QCoreApplication there is no executable path, so the current directory is answered
    // instead.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
    return QDir::currentPath().toStdString();
}

std::string Application::version(const std::string& key) const {
    auto it = versions_.find(key);
    // An unknown key gives an empty string.
    return it == versions_.end() ? std::string() : it->second;
}

std::string Application::settingsFile(const std::string& folder, const std::string& fileName) {
    // Cached after the first call: later calls return the same path and ignore `folder` and
    // `fileName`.
    if (!settingsFile_.empty()) return settingsFile_;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir dir(base + "/" + q(folder));
    dir.mkpath(".");
    settingsFile_ = dir.filePath(q(fileName)).toStdString();
    // The seeding result is ignored; the user path is answered whether or not a copy was made.
    SeedUserSettings(programDir() + "/" + fileName, settingsFile_);
    return settingsFile_;
}

bool SeedUserSettings(const std::string& installed, const std::string& user) {
    struct stat st {};
    // lstat counts a dangling link at the user path as present, and any error other than ENOENT
    // also declines, so an existing or unreadable user file is never replaced.
    if (::lstat(user.c_str(), &st) == 0 || errno != ENOENT) return false;
    const SettingsFileRead seed = ReadSettingsFile(installed);
    // Only a completely read installed file is copied.
    if (seed.state != SettingsFileRead::Read) return false;
    return fileio::WriteFileAtomically(user, seed.text).ok();
}

void Application::FatalError(const std::string& text) {
    MessageBox(frame_, text, name_ + ": FATAL ERROR", Icon::Error, Buttons::Ok);
    exit_(1);
}

Printer& Application::printer() {
    // Made on first use; resetPrinter drops it so the next call builds a new one.
    if (!printer_) printer_ = std::make_unique<Printer>();
    return *printer_;
}

void Application::resetPrinter() { printer_.reset(); }

bool Application::CanClose() {
    // A set canClose hook replaces the document manager's round entirely.
    if (canClose) return canClose();
    return docManager_ ? docManager_->CloseAllRound() : true;
}

// --- MdiChild ----------------------------------------------------------------------

MdiChild::MdiChild(View* view, QWidget* parent) : QMdiSubWindow(parent), view_(view) {
    // The window, and with it the view it holds as its widget, is deleted once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view);
    setObjectName("mdiChild");
}

void MdiChild::closeEvent(QCloseEvent* event) {
    // A view that refuses keeps the window open; without a view the window closes without asking.
    if (view_ && !view_->CanClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

// --- Frame ---------------------------------------------------------------------------

Frame::Frame(Application& app, QWidget* parent) : QMainWindow(parent), app_(app) {
    setObjectName("frame");
    app.setFrame(this);
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("mdiClient");
    setCentralWidget(mdi_);
    statusField_ = new QLabel(this);
    statusField_->setObjectName("statusField");
    statusField_->setAlignment(Qt::AlignCenter);
    statusField_->setFrameShape(QFrame::Panel);
    statusField_->setFrameShadow(QFrame::Sunken);
    // Wide enough for ten 'M' characters in the label's font.
    statusField_->setMinimumWidth(statusField_->fontMetrics().horizontalAdvance(QString(10, 'M')));
    statusBar()->addPermanentWidget(statusField_);

    onCommand(CmCascade, [this] { mdi_->cascadeSubWindows(); });
    onCommand(CmTile, [this] { mdi_->tileSubWindows(); });
    // Horizontal tiling and arranging icons reuse the plain tile and cascade of QMdiArea.
    onCommand(CmTileHorizontal, [this] { mdi_->tileSubWindows(); });
    onCommand(CmArrangeIcons, [this] { mdi_->cascadeSubWindows(); });
    onCommand(CmCloseChildren, [this] { mdi_->closeAllSubWindows(); });
    onCommand(CmExit, [this] { close(); });
    // The window commands are enabled only while at least one subwindow exists.
    auto needChild = [this](CommandState& s) { s.enabled = !mdi_->subWindowList().isEmpty(); };
    for (int id : {CmCascade, CmTile, CmTileHorizontal, CmArrangeIcons, CmCloseChildren}) onEnable(id, needChild);

    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
        // Clearing the menu bar removes the menus; the actions in actions_ belong to the frame and
        // are added again by the builder.
        if (menuBuilder) {
            clearMenus();
            menuBuilder(*this, activeView());
        }
        updateCommands();
    });
    connect(qApp, &QApplication::focusChanged, this, [this] { updateCommands(); });
    idleTimer_ = new QTimer(this);
    idleTimer_->setInterval(500);
    // Polls every 500 ms but skips the update while the frame is hidden.
    connect(idleTimer_, &QTimer::timeout, this, [this] {
        if (isVisible()) updateCommands();
    });
    idleTimer_->start();
}

Frame::~Frame() {
    // The children go after this body; they must not reach the frame's parts.
    mdi_->disconnect(this);
    // focusChanged from qApp would otherwise still reach updateCommands during teardown.
    disconnect(qApp, nullptr, this, nullptr);
    idleTimer_->stop();
    // Unregisters only if the application still names this frame.
    if (app_.frame() == this) app_.setFrame(nullptr);
}

QMenu* Frame::addMenu(const std::string& title, QMenu* parentMenu) {
    QMenu* m = parentMenu ? parentMenu->addMenu(q(title)) : menuBar()->addMenu(q(title));
    // Mnemonic ampersands are dropped from the name: "&File" gives "menuFile".
    m->setObjectName("menu" + q(title).remove('&'));
    connect(m, &QMenu::aboutToShow, this, [this] { updateCommands(); });
    return m;
}

void Frame::addWindowList(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Entries from the previous opening carry the windowListItem property and are removed;
        // deleteLater defers deleting them.
        for (QAction* a : menu->actions())
            if (a->property("windowListItem").toBool()) {
                menu->removeAction(a);
                a->deleteLater();
            }
        const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
        if (windows.isEmpty()) return;
        menu->addSeparator()->setProperty("windowListItem", true);
        int n = 0;
        for (QMdiSubWindow* w : windows) {
            ++n;
            // Only the first nine get a mnemonic: the 3rd window reads "&3 Title", the 12th "12
            // Title".
            const QString text = n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle())
                                        : QStringLiteral("%1 %2").arg(n).arg(w->windowTitle());
            QAction* a = menu->addAction(text);
            a->setProperty("windowListItem", true);
            a->setCheckable(true);
            a->setChecked(w == mdi_->activeSubWindow());
            // A window closed after the menu was built is skipped instead of activated.
            QPointer<QMdiSubWindow> target(w);
            connect(a, &QAction::triggered, this, [this, target] {
                if (target) mdi_->setActiveSubWindow(target);
            });
        }
    });
}

QAction* Frame::addItem(QMenu* menu, int id, const std::string& text) {
    QString t = q(text);
    QString keys;
    // Text after a tab is the shortcut: "&Save\tCtrl+S" gives the label "&Save" and the keys
    // "Ctrl+S".
    int tab = t.indexOf('\t');
    if (tab >= 0) {
        keys = t.mid(tab + 1);
        t = t.left(tab);
    }
    QAction* a = action(id);
    // A frame-owned action already made for this id is reused, so every menu item and tool button
    // of one command shares one enabled state.
    if (!a || a->parent() != this) {
        a = new QAction(t, this);
        a->setObjectName(QStringLiteral("cmd%1").arg(id));
        a->setProperty("cmdId", id);
        if (HasString(id)) a->setStatusTip(q(GetString(id)));
        connect(a, &QAction::triggered, this, [this, id] { routeCommand(id); });
        actions_.emplace(id, a);
    } else if (!t.isEmpty()) {
        // A tool button may have made the action first, without a text.
        a->setText(t);
    }
    if (!keys.isEmpty()) {
        a->setShortcut(QKeySequence(keys));
        // The shortcut fires whichever window of the application has the focus.
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    menu->addAction(a);
    return a;
}

void Frame::addSeparator(QMenu* menu) { menu->addSeparator(); }

QAction* Frame::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void Frame::clearMenus() { menuBar()->clear(); }

QToolBar* Frame::toolBar(int id) {
    // One tool bar is made on the first call; the id names it only then and is ignored later.
    if (!toolBar_) {
        toolBar_ = addToolBar("Tools");
        toolBar_->setObjectName(QStringLiteral("id%1").arg(id));
    }
    return toolBar_;
}

QAction* Frame::addToolButton(int id, const QIcon& icon, const std::string& tip) {
    QAction* a = action(id);
    // An action made earlier by addItem keeps its text and only gains the icon and tip.
    if (!a) {
        a = new QAction(this);
        a->setObjectName(QStringLiteral("cmd%1").arg(id));
        a->setProperty("cmdId", id);
        if (HasString(id)) a->setStatusTip(q(GetString(id)));
        connect(a, &QAction::triggered, this, [this, id] { routeCommand(id); });
        actions_.emplace(id, a);
    }
    a->setIcon(icon);
    if (!tip.empty()) a->setToolTip(q(tip));
    toolBar()->addAction(a);
    return a;
}

void Frame::addToolSeparator() { toolBar()->addSeparator(); }

void Frame::setStatusText(const std::string& text) { statusField_->setText(q(text)); }
std::string Frame::statusText() const { return statusField_->text().toStdString(); }

void Frame::attachRecentFiles(QMenu* menu, QAction* before) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu, before] {
        // The recent entries are rebuilt on each opening, so the menu shows the list as it is
        // then.
        for (QAction* a : recentActions_) {
            menu->removeAction(a);
            a->deleteLater();
        }
        recentActions_.clear();
        DocManager* dm = app_.docManager();
        if (!dm || dm->recentFiles().empty()) return;
        const auto files = dm->recentFiles();
        for (size_t i = 0; i < files.size(); ++i) {
            // Numbered from &1 in list order, most recent first.
            auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(q(files[i])), menu);
            a->setObjectName(QStringLiteral("recent%1").arg(i));
            std::string path = files[i];
            // The path is captured by value, so the entry opens the name it showed even after the
            // list changes.
            connect(a, &QAction::triggered, this, [this, path] {
                if (DocManager* m = app_.docManager()) m->OpenPath(path);
            });
            menu->insertAction(before, a);
            recentActions_.push_back(a);
        }
        auto* sep = new QAction(menu);
        sep->setSeparator(true);
        // A separator closes the entries, just above `before`.
        menu->insertAction(before, sep);
        recentActions_.push_back(sep);
    });
}

void Frame::addAccelerator(const QKeySequence& keys, int id) {
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::ApplicationShortcut);
    connect(s, &QShortcut::activated, this, [this, id] {
        // The shortcut has no enabled state of its own, so it checks the command before routing
        // it.
        if (queryCommand(id).enabled) routeCommand(id);
    });
}

MdiChild* Frame::addView(View* view, const QIcon& icon) {
    // The child takes the view as its widget and so owns it.
    auto* child = new MdiChild(view);
    if (!icon.isNull()) child->setWindowIcon(icon);
    mdi_->addSubWindow(child);
    child->show();
    mdi_->setActiveSubWindow(child);
    return child;
}

View* Frame::activeView() const {
    auto* c = qobject_cast<MdiChild*>(mdi_->activeSubWindow());
    // Falls back to the current subwindow when none is active, e.g. while another application has
    // the focus.
    if (!c) c = qobject_cast<MdiChild*>(mdi_->currentSubWindow());
    return c ? c->view() : nullptr;
}

std::vector<MdiChild*> Frame::children() const {
    std::vector<MdiChild*> out;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (auto* c = qobject_cast<MdiChild*>(w)) out.push_back(c);
    return out;
}

std::vector<CommandTarget*> Frame::commandChain() const {
    // Order matters: the first target that handles a command wins, so a view overrides its window,
    // the frame, the application and the manager.
    std::vector<CommandTarget*> chain;
    if (View* v = activeView()) {
        chain.push_back(v);
        if (MdiChild* c = v->child()) chain.push_back(c);
    }
    chain.push_back(const_cast<CommandTarget*>(&client_));
    chain.push_back(const_cast<Frame*>(this));
    chain.push_back(&app_);
    if (app_.docManager()) chain.push_back(app_.docManager());
    return chain;
}

bool Frame::routeCommand(int id) {
    for (CommandTarget* t : commandChain())
        if (t->handleCommand(id)) {
            // A handled command may change what is enabled, so states are refreshed at once.
            updateCommands();
            return true;
        }
    return false;
}

void Frame::postCommand(int id) {
    // Queued, so the command runs only after the current event has returned.
    QMetaObject::invokeMethod(
        this, [this, id] { routeCommand(id); }, Qt::QueuedConnection);
}

CommandState Frame::queryCommand(int id) const {
    CommandState s;
    auto chain = commandChain();
    // The first target with an enabler decides; otherwise the command is enabled if any target has
    // a handler for it, and disabled if none has.
    for (CommandTarget* t : chain)
        if (t->enableCommand(id, s)) return s;
    s.enabled = false;
    for (CommandTarget* t : chain)
        if (t->hasCommand(id)) {
            s.enabled = true;
            break;
        }
    return s;
}

void Frame::updateCommands() {
    for (auto& [id, a] : actions_) {
        CommandState s = queryCommand(id);
        a->setEnabled(s.enabled);
        // The check mark is set only when a target reported one; otherwise the action's checkable
        // state stays as it was.
        if (s.checked) {
            a->setCheckable(true);
            a->setChecked(*s.checked);
        }
    }
}

void Frame::acceptFileDrops(bool on) {
    setAcceptDrops(on);
    mdi_->setAcceptDrops(on);
}

void Frame::openDroppedFiles(const std::vector<std::string>& paths) {
    DocManager* dm = app_.docManager();
    if (!dm) return;
    for (const std::string& p : paths)
        if (DocTemplate* t = dm->MatchTemplate(p)) {
            if (dm->FindByPath(p))
                dm->OpenPath(p);  // already open: raised
            else
                dm->CreateDoc(*t, p);
        }
}

void Frame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Frame::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& u : event->mimeData()->urls())
        if (u.isLocalFile()) paths.push_back(u.toLocalFile().toStdString());
    event->acceptProposedAction();
    openDroppedFiles(paths);
}

void Frame::closeEvent(QCloseEvent* event) {
    // A refusal keeps the frame open; after consent DestroyAll deletes documents and views without
    // asking again.
    if (!app_.CanClose()) {
        event->ignore();
        return;
    }
    if (app_.docManager()) app_.docManager()->DestroyAll();
    QMainWindow::closeEvent(event);
}

}  // namespace appkit
