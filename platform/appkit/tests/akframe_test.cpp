/*
 * Tests the window frame, the application object and file saving together. FrameFixture builds a
 * Frame and a DocManager that know each other, registers the manager with an Application, and adds
 * one template for "*.p" files; tests then drive it through actions, routeCommand, posted commands
 * and processEvents. ScriptedUi records every message box and file dialog and gives the scripted
 * answers. The settings tests act as other users and need root. A replacement for fsetxattr,
 * switched on through gAclSetError, makes the copying of a file's access control list fail so the
 * warning box after a save can be checked.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <dlfcn.h>
#include <grp.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "as_user.h"
#include "fileio.h"
#include "aktesting.h"
#include "appkit.h"
#include "inifile.h"

using namespace appkit;
using namespace appkit::testing;

namespace {

// A view with no behaviour of its own, so each plain document gets a window that reacts to no
// events.
class PlainView : public View {
public:
    using View::View;
};

// The manager is given the frame and the application the manager before any test runs; TearDown
// destroys every document before unhooking the manager, so closing windows still finds it.
struct FrameFixture : ::testing::Test {
    void SetUp() override {
        frame = std::make_unique<Frame>(app);
        dm.setFrame(frame.get());
        app.setDocManager(&dm);
        auto t = std::make_unique<DocTemplate>();
        t->description = "Plain";
        t->filter = "*.p";
        // Plain base documents: nothing is read or written by them.
        t->createDocument = [] { return std::make_unique<Document>(); };
        t->createView = [](Document& d) { return new PlainView(d); };
        dm.addTemplate(std::move(t));
        frame->show();
    }
    void TearDown() override {
        dm.DestroyAll();
        app.setDocManager(nullptr);
    }
    // Declared first, so it is built before, and destroyed after, the application, manager and
    // frame that show boxes through it.
    ScriptedUi ui;
    Application app{"GROVA"};
    DocManager dm;
    std::unique_ptr<Frame> frame;
};

}  // namespace

TEST_F(FrameFixture, MenusFromCommandIds) {
    SetString(24331, "Creates a new stand");
    QMenu* file = frame->addMenu("&File");
    // The text is split at the tab: "&New" becomes the item's text and "Ctrl+N" its shortcut.
    QAction* nw = frame->addItem(file, CmFileNew, "&New\tCtrl+N");
    frame->addSeparator(file);
    frame->addItem(file, CmExit, "E&xit");
    EXPECT_EQ(file->objectName(), "menuFile");
    EXPECT_EQ(nw->objectName(), "cmd24331");
    EXPECT_EQ(nw->text(), "&New");
    EXPECT_EQ(nw->shortcut(), QKeySequence("Ctrl+N"));
    // The status tip is the string registered under the number the action's name carries, 24331.
    EXPECT_EQ(nw->statusTip(), "Creates a new stand");
    EXPECT_EQ(frame->action(CmFileNew), nw);
    // The tool bar shares the menu's action.
    EXPECT_EQ(frame->addToolButton(CmFileNew, QIcon()), nw);
    EXPECT_EQ(frame->toolBar()->objectName(), "id220");
    frame->setStatusText("Ready");
    EXPECT_EQ(frame->findChild<QLabel*>("statusField")->text(), "Ready");
    // A tool button made before its menu item shares the action, and the
    // menu item still gets its text.
    QAction* open = frame->addToolButton(CmFileOpen, QIcon(), "Open");
    EXPECT_EQ(frame->addItem(file, CmFileOpen, "&Open...\tCtrl+O"), open);
    EXPECT_EQ(open->text(), "&Open...");
    EXPECT_EQ(open->toolTip(), "Open");
    // Triggering the action runs the manager's New.
    nw->trigger();
    EXPECT_EQ(dm.documents().size(), 1u);
}

// Whether an action is enabled comes from a handler somewhere along the chain from the active view
// to the application; an enabler can override that state without taking the handler away.
TEST_F(FrameFixture, RoutingAlongTheChainWithEnablers) {
    QMenu* m = frame->addMenu("&Test");
    QAction* a = frame->addItem(m, 500, "Five hundred");
    QAction* b = frame->addItem(m, 501, "Five hundred one");
    QAction* orphan = frame->addItem(m, 502, "Nobody");
    std::vector<std::string> log;
    frame->onCommand(500, [&] { log.push_back("frame"); });
    app.onCommand(501, [&] { log.push_back("app"); });
    // Refreshes every action's state by querying the chain; before this, the actions keep whatever
    // state they were made with.
    frame->updateCommands();
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(orphan->isEnabled());  // no handler in the chain
    // Window arrangement needs a child.
    EXPECT_FALSE(frame->queryCommand(CmTile).enabled);

    Document* doc = dm.FileNew();
    View* v = doc->views()[0];
    v->onCommand(500, [&] { log.push_back("view"); });
    // This enabler only changes the action's state: routeCommand(501) below still reaches the
    // application's handler.
    v->onEnable(501, [](CommandState& s) {
        s.enabled = false;
        s.checked = true;
    });
    frame->updateCommands();
    EXPECT_TRUE(frame->queryCommand(CmTile).enabled);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(frame->routeCommand(500));  // the view comes first
    EXPECT_TRUE(frame->routeCommand(501));  // passed on to the application
    EXPECT_FALSE(frame->routeCommand(502));
    EXPECT_EQ(log, (std::vector<std::string>{"view", "app"}));
}

TEST_F(FrameFixture, MenusRebuiltForTheActiveView) {
    std::vector<bool> calls;
    // Called when the active view changes, with null when there is none; the menus it adds make up
    // the whole bar.
    frame->menuBuilder = [&](Frame& f, View* v) {
        calls.push_back(v != nullptr);
        QMenu* m = f.addMenu("&File");
        if (v) f.addMenu("&Tables");
        (void)m;
    };
    dm.FileNew();
    processEvents();
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls.back());
    // Two menus, File and Tables, as the last build, made with a view, adds them.
    EXPECT_EQ(frame->menuBar()->actions().size(), 2);
    // Cleared because the builder captures the local vector by reference, and TearDown's closing
    // can make the frame rebuild its menus.
    frame->menuBuilder = nullptr;
}

TEST_F(FrameFixture, RecentFilesInTheMenuAndQueuedCommands) {
    QTemporaryDir dir;
    QString path = dir.filePath("r.p");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QMenu* file = frame->addMenu("&File");
    QAction* exit = frame->addItem(file, CmExit, "E&xit");
    // The recent entries are put into the menu before Exit each time it is about to show.
    frame->attachRecentFiles(file, exit);
    dm.addRecent(path.toStdString());
    // No menu pops up in the test, so the signal is emitted by hand to make the entries.
    emit file->aboutToShow();
    auto* r = file->findChild<QAction*>("recent0");
    ASSERT_NE(r, nullptr);
    // Entry 0 is shown with the mnemonic 1 before its full path.
    EXPECT_EQ(r->text(), "&1 " + path);
    r->trigger();
    ASSERT_EQ(dm.documents().size(), 1u);
    EXPECT_EQ(dm.documents()[0]->path(), path.toStdString());

    // A posted command waits in the event queue: nothing happens until processEvents runs it.
    frame->postCommand(CmFileNew);
    EXPECT_EQ(dm.documents().size(), 1u);
    processEvents();
    EXPECT_EQ(dm.documents().size(), 2u);
}

TEST_F(FrameFixture, DroppedFilesOpenWhenATemplateMatches) {
    QTemporaryDir dir;
    std::vector<std::string> paths;
    // "one.P" matches "*.p" despite its case, "two.txt" matches nothing and is skipped, so two
    // documents open.
    for (const char* n : {"one.P", "two.txt", "three.p"}) {
        QFile f(dir.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        paths.push_back(dir.filePath(n).toStdString());
    }
    frame->openDroppedFiles(paths);
    ASSERT_EQ(dm.documents().size(), 2u);
    EXPECT_EQ(dm.documents()[0]->path(), paths[0]);
    EXPECT_EQ(dm.documents()[1]->path(), paths[2]);
    // Dropping a file that is already open adds no document.
    frame->openDroppedFiles({paths[2]});
    EXPECT_EQ(dm.documents().size(), 2u);
}

TEST(Application, FatalErrorShowsTheBoxAndExitsWithOne) {
    ScriptedUi ui;
    Application app("GROVA");
    int code = -1;
    // Replaces the process exit, so the test survives and sees the code.
    app.setExitHandler([&](int c) { code = c; });
    app.FatalError("Cannot find YieldTbl.Dbf");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "GROVA: FATAL ERROR");
    EXPECT_EQ(ui.messages[0].text, "Cannot find YieldTbl.Dbf");
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_EQ(code, 1);
}

TEST(Application, SettingsFileIsPerUserAndSeededFromTheProgramFolder) {
    QTemporaryDir home;
    QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // Points the per-user folder at a temporary one so no real settings are touched.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QString seedName = "appkit_test_seed.ini";
    QString seed = QDir(QString::fromStdString(Application::programDir())).filePath(seedName);
    {
        QFile f(seed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Preferences]\nMetric=1\n");
    }
    Application app("GROVA");
    std::string path = app.settingsFile("grova", seedName.toStdString());
    QFile::remove(seed);
    // The environment and the seed are restored before any assertion, so a failing ASSERT cannot
    // leave them changed for later tests.
    if (old.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old);
    EXPECT_EQ(path, (home.path() + "/grova/" + seedName).toStdString());
    QFile copy(QString::fromStdString(path));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "[Preferences]\nMetric=1\n");
    // An explicit file wins.
    Application other("GROVA");
    // An explicit file is returned as it is, whatever name and folder are asked for.
    other.setSettingsFile("/tmp/x.ini");
    EXPECT_EQ(other.settingsFile("grova", "y.ini"), "/tmp/x.ini");
}

namespace {

// Runs `act` as the user `uid` with its own group alone, every id switched.
int AsUser(uid_t uid, const std::function<int()>& act) { return appkit::testing::AsUser(uid, {uid}, act); }

// Whether a user other than root can pass through every folder above `path`.
bool OthersCanPassAbove(const std::string& path) {
    // Walks up one folder at a time: for "/tmp/x", rfind gives 4 and p becomes "/tmp", then rfind
    // gives 0, max makes it 1 and p becomes "/", where the loop stops after checking it.
    for (std::string p = path; p.size() > 1;) {
        p = p.substr(0, std::max<std::size_t>(1, p.rfind('/')));
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    }
    return true;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The user's settings file starts as a copy of the installed one only when
// that file would be read as a settings file: not another user's file in a
// folder of theirs, not one larger than a settings file can be. A refused
// file is not copied, and the user's own settings can still be saved.
TEST(Application, SettingsAreSeededOnlyFromAnInstalledFileThatMayBeRead) {
    // Switching to other users and chown need root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString();
    if (!OthersCanPassAbove(dir)) GTEST_SKIP() << "another user cannot reach " << dir << " (TMPDIR)";
    // Lets the other users enter the folder the cases are made in.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    const uid_t user = 60431, other = 60432;
    const std::string imperial = "[Preferences]\nUnits=IMPERIAL\n";
    const struct {
        const char* what;
        uid_t installer;
        std::string text;
        bool seeded;
    } cases[] = {
        {"installed by root", 0, imperial, true},
        {"installed by another user in a folder of theirs", other, imperial, false},
        {"larger than a settings file", 0, imperial + std::string(kMaxSettingsFileSize, ';'), false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own program and home folders, numbered by n, so no case sees
        // another's files.
        const std::string program = dir + "/program" + std::to_string(n);
        const std::string home = dir + "/home" + std::to_string(n++);
        const std::string installed = program + "/wingrova.ini", own = home + "/wingrova.ini";
        ASSERT_EQ(::mkdir(program.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
        std::ofstream(installed, std::ios::binary) << c.text;
        ASSERT_EQ(::chmod(installed.c_str(), 0644), 0);
        // The installer owns both the folder and the file, so in the second case they are entirely
        // another user's.
        ASSERT_EQ(::chown(program.c_str(), c.installer, c.installer), 0);
        ASSERT_EQ(::chown(installed.c_str(), c.installer, c.installer), 0);
        ASSERT_EQ(::chown(home.c_str(), user, user), 0);

        // SeedUserSettings reports whether it copied; run as the user, so the copy is made with
        // the user's rights.
        EXPECT_EQ(AsUser(user, [&] { return SeedUserSettings(installed, own) ? 0 : 1; }), c.seeded ? 0 : 1);
        if (c.seeded) {
            EXPECT_EQ(Slurp(own), c.text);
            struct stat st {};
            ASSERT_EQ(::stat(own.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, user);
        } else {
            EXPECT_FALSE(QFile::exists(QString::fromStdString(own)));
        }
        // The user's own choice is saved, and read back as saved.
        EXPECT_EQ(AsUser(user,
                         [&] {
                             // A notice that does nothing, so no box is shown while the profile is
                             // flushed.
                             SetSettingsNotice([](const std::string&, const std::string&) {});
                             {
                                 Profile p("Preferences", own.c_str());
                                 p.WriteString("Units", "METRIC");
                                 if (!p.Flush()) return 1;
                             }
                             return Profile("Preferences", own.c_str()).GetString("Units") == "METRIC" ? 0 : 2;
                         }),
                  0);
        // A second start copies nothing over the user's file.
        EXPECT_EQ(AsUser(user, [&] { return SeedUserSettings(installed, own) ? 0 : 1; }), 1);
        EXPECT_NE(Slurp(own).find("Units=METRIC"), std::string::npos);
    }
}

TEST(Application, VersionTexts) {
    Application app("Chartix");
    app.setVersion("product", "5.5");
    EXPECT_EQ(app.version("product"), "5.5");
    EXPECT_EQ(app.version("none"), "");
    EXPECT_EQ(Application::instance(), &app);
}

TEST_F(FrameFixture, ClosingTheFrameRunsTheClosingRound) {
    Document* doc = dm.FileNew();
    doc->setDirty();
    // Cancel stops the closing round, so the frame stays shown and the document open; No then lets
    // it close without saving.
    ui.answerMessages({IDCANCEL});
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(dm.documents().size(), 1u);
    ui.answerMessages({IDNO});
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(dm.documents().empty());
    EXPECT_EQ(ui.messages.size(), 2u);
}

namespace {
// The error that setting a file's access control list fails with (0: it
// is set).
int gAclSetError = 0;
}  // namespace

// Defined here, this replaces the library's fsetxattr for the whole test program; RTLD_NEXT finds
// the next definition, looked up once and kept in the static.
extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    static auto real = reinterpret_cast<int (*)(int, const char*, const void*, size_t, int)>(
        ::dlsym(RTLD_NEXT, "fsetxattr"));
    // Only the access control list attribute fails; every other attribute is still set through the
    // real call.
    if (gAclSetError != 0 && std::string(name) == "system.posix_acl_access") {
        errno = gAclSetError;
        return -1;
    }
    return real(fd, name, value, size, flags);
}

// A save that could not keep the file's access control list tells the
// user in a box of the program's windows, whichever part of it saved; one
// that kept everything, or one after the notes stopped, shows none.
TEST(SaveNotes, ASaveThatLostTheNamedUsersRightsIsToldInABox) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/plan.bkf";
    std::ofstream(path) << "old";
    // Its owner rw, user 4321 rw, its group r, mask rw, everyone r.
    const unsigned char acl[] = {2, 0,    0,    0,    1,    0,    6,    0, 0xff, 0xff, 0xff, 0xff, 2,    0,    6,
                                 0, 0xe1, 0x10, 0,    0,    4,    0,    4, 0,    0xff, 0xff, 0xff, 0xff, 0x10, 0,
                                 6, 0,    0xff, 0xff, 0xff, 0xff, 0x20, 0, 4,    0,    0xff, 0xff, 0xff, 0xff};
    // Skipped where the file system refuses access control lists.
    if (::setxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) != 0)
        GTEST_SKIP() << "the temporary folder keeps no access control lists";
    ScriptedUi ui;
    // Save notes are shown from here on, in a box with this caption and a null parent.
    appkit::ShowSaveNotes([] { return nullptr; }, "Program Warning");
    // The list is kept, so the write leaves no note and no box.
    EXPECT_TRUE(fileio::WriteFileAtomically(path, "kept").ok());
    EXPECT_TRUE(ui.messages.empty());
    gAclSetError = EOPNOTSUPP;
    // The write itself still succeeds: losing the list is reported as a note, not a failure.
    const fileio::WriteResult lost = fileio::WriteFileAtomically(path, "new");
    EXPECT_TRUE(lost.ok());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Program Warning");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    EXPECT_EQ(ui.messages[0].text, "The file was saved.\n\nThe access control list of " + path +
                                       " could not be kept (Operation not supported): only its owner, its group and "
                                       "everyone keep their rights");
    // From here on notes are still made but no box shows them.
    appkit::StopSaveNotes();
    // Set again because the last write left the file without its list, and the next write must
    // have one to lose.
    ASSERT_EQ(::setxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl, 0), 0);
    EXPECT_FALSE(fileio::WriteFileAtomically(path, "newer").note.empty());
    // Reset so later writes in the process set their lists normally.
    gAclSetError = 0;
    EXPECT_EQ(ui.messages.size(), 1u);
}
