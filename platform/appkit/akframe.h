// Application object and MDI frame: menus, tool bar and status bar built
// from numeric command ids, accelerators, status hints, check marks,
// window arrangement, and command routing with enablers.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "akcommand.h"

class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

namespace appkit {

class DocManager;
class Frame;
class Printer;
class View;

// Window arrangement commands of the frame.
enum : int {
    CmExit = 24310,
    CmCascade = 24361,
    CmTile = 24362,
    CmTileHorizontal = 24363,
    CmArrangeIcons = 24364,
    CmCloseChildren = 24365,
};

class Application : public CommandTarget {
public:
    // name: the program's name in message captions ("GROVA").
    explicit Application(const std::string& name);
    ~Application() override;
    static Application* instance();

    const std::string& name() const { return name_; }
    // The folder of the program file.
    static std::string programDir();

    // Compiled-in version texts by key ("product", "file", ...).
    void setVersion(const std::string& key, const std::string& text) { versions_[key] = text; }
    std::string version(const std::string& key) const;

    // The settings file: set explicitly, else per user
    // $XDG_CONFIG_HOME/<folder>/<fileName>, first seeded from the program
    // folder's file of that name when the user has none yet
    // (SeedUserSettings).
    void setSettingsFile(const std::string& path) { settingsFile_ = path; }
    std::string settingsFile(const std::string& folder, const std::string& fileName);
    const std::string& settingsFile() const { return settingsFile_; }

    // Message box "<name>: FATAL ERROR" with the text, then ends the program
    // with exit code 1 (through the exit handler, replaceable for tests).
    void FatalError(const std::string& text);
    void setExitHandler(std::function<void(int)> handler) { exit_ = std::move(handler); }

    void setFrame(Frame* frame) { frame_ = frame; }
    Frame* frame() const { return frame_; }
    void setDocManager(DocManager* dm) { docManager_ = dm; }
    DocManager* docManager() const { return docManager_; }

    // The program's printer, made on first use.
    Printer& printer();
    bool hasPrinter() const { return printer_ != nullptr; }
    void resetPrinter();
    // Raised while a print or a preview is in progress.
    int printingCount = 0;

    // Asked before the frame closes; default: the document manager's
    // closing round.
    std::function<bool()> canClose;
    bool CanClose();

private:
    std::string name_;
    std::map<std::string, std::string> versions_;
    std::string settingsFile_;
    std::function<void(int)> exit_;
    Frame* frame_ = nullptr;
    DocManager* docManager_ = nullptr;
    std::unique_ptr<Printer> printer_;
};

// Makes the user's own settings file `user` a copy of the installed file
// `installed`, when no entry (not even a link) is at `user`. The installed
// file is read as every settings file is read (inifile's
// ReadSettingsFile: never another user's file where other users may
// write, never one above kMaxSettingsFileSize) and the copy is saved with
// fileio::WriteFileAtomically. True when the copy was made; a refused,
// missing or unreadable installed file makes none, so the user's settings
// start empty and can be saved. Says nothing; never creates folders.
bool SeedUserSettings(const std::string& installed, const std::string& user);

// The window that hosts one view in the MDI area.
class MdiChild : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT
public:
    MdiChild(View* view, QWidget* parent = nullptr);
    View* view() const { return view_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    View* view_;
};

class Frame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit Frame(Application& app, QWidget* parent = nullptr);
    ~Frame() override;

    Application& app() const { return app_; }
    QMdiArea* mdiArea() const { return mdi_; }
    // The MDI client's own command target (print set-up, preview, ...).
    CommandTarget& client() { return client_; }

    // --- menus and bars ------------------------------------------------------
    // "&File" -> a top-level menu (objectName "menu&File" without '&').
    QMenu* addMenu(const std::string& title, QMenu* parentMenu = nullptr);
    // An item for command `id`; "text\tCtrl+N" gives the shortcut. The status
    // hint is string `id` of the string table. objectName "cmd<id>".
    QAction* addItem(QMenu* menu, int id, const std::string& text);
    void addSeparator(QMenu* menu);
    // Lists the open child windows at the end of `menu` whenever it opens
    // ("&1 title", the active one checked); choosing one activates it.
    void addWindowList(QMenu* menu);
    QAction* action(int id) const;
    // Removes all menus (for rebuilding on child activation).
    void clearMenus();
    // Called with the active view (or nullptr) to rebuild the menu bar when
    // the active child changes.
    std::function<void(Frame&, View*)> menuBuilder;

    // Tool bar with an id (objectName "id<N>"); buttons share the menu's action.
    QToolBar* toolBar(int id = 220);
    QAction* addToolButton(int id, const QIcon& icon, const std::string& tip = std::string());
    void addToolSeparator();
    // The status bar's centred text field (10 characters wide).
    void setStatusText(const std::string& text);
    std::string statusText() const;
    QLabel* statusField() const { return statusField_; }
    // Shows the document manager's recent files in `menu` before `before`
    // (nullptr: at the end) as "&1 path" ... (objectNames "recent0".."recent3");
    // choosing one opens it through the manager.
    void attachRecentFiles(QMenu* menu, QAction* before = nullptr);
    // An accelerator not shown in a menu.
    void addAccelerator(const QKeySequence& keys, int id);

    // Files dropped on the frame or its client: each file that a template
    // matches is opened through the document manager, others are ignored.
    void acceptFileDrops(bool on = true);
    void openDroppedFiles(const std::vector<std::string>& paths);

    // --- views -----------------------------------------------------------------
    // Shows `view` in a new MDI child window, which takes the view over: the
    // view becomes the child's widget and is deleted with it (the child
    // deletes itself when it closes; the MDI area deletes children that are
    // left when the frame goes). The caller keeps no ownership; the returned
    // child belongs to the MDI area. The view's document must outlive it.
    MdiChild* addView(View* view, const QIcon& icon = QIcon());
    View* activeView() const;
    std::vector<MdiChild*> children() const;

    // --- routing ---------------------------------------------------------------
    std::vector<CommandTarget*> commandChain() const;
    bool routeCommand(int id);
    // Routes a command after the current event (e.g. start-up's New or Open).
    void postCommand(int id);
    CommandState queryCommand(int id) const;
    // Re-evaluates enablers and check marks of every action.
    void updateCommands();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Application& app_;
    QMdiArea* mdi_;
    CommandTarget client_;
    QToolBar* toolBar_ = nullptr;
    QLabel* statusField_ = nullptr;
    std::multimap<int, QAction*> actions_;
    std::vector<QAction*> recentActions_;
    QTimer* idleTimer_ = nullptr;
};

}  // namespace appkit
