/*
 * Exercises the desktop-facing helpers: OpenDocument's filtering, context help through a help
 * folder, RunAndWait's exit codes, timeouts and cancel, FindOnPath's case-blind lookup, and the
 * SingleInstance channel that lets a second copy activate or pass its command line to the first. A
 * file-scope object points XDG_RUNTIME_DIR at a private folder before any test runs, so channel
 * sockets are made there. The channel is served only while the owning thread processes Qt events,
 * so the helpers send from another thread or a nonblocking socket while PumpUntil keeps the event
 * loop turning.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <functional>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "as_user.h"
#include "endpoint.h"

#include "aktesting.h"
#include "appkit.h"

using namespace appkit;
using namespace appkit::testing;

TEST(OpenDocument, OnlyPlainFilesAndWebAddresses) {
    ScriptedUi ui;
    QTemporaryDir dir;
    QString file = dir.filePath("guide.pdf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // An existing empty regular file is accepted and goes to the desktop viewer as a file: URL.
    EXPECT_TRUE(OpenDocument(file.toStdString()));
    EXPECT_TRUE(OpenDocument("https://example.org/page?a=1"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(OpenDocument("HTTP://example.org/"));
    // Refused: other schemes, file: URLs given as text, paths not on disk, the empty string and an
    // http address without a host.
    for (const char* bad :
         {"ftp://example.org/x", "file:///etc/passwd", "javascript:alert(1)", "/nonexistent/file.pdf", "", "http://"}) {
        EXPECT_FALSE(OpenDocument(bad)) << bad;
    }
    EXPECT_FALSE(OpenDocument(dir.path().toStdString()));  // a folder
    // Only the three accepted documents reached the desktop viewer.
    ASSERT_EQ(ui.urls.size(), 3u);
    EXPECT_EQ(ui.urls[0], QUrl::fromLocalFile(file).toString().toStdString());
}

TEST(Help, ContextPageOrItsAbsenceSaid) {
    ScriptedUi ui;
    // With no help folder set, both calls fail and each says so: the first two messages.
    EXPECT_FALSE(ShowHelp(1105));  // no help set
    EXPECT_FALSE(ShowHelpContents());
    QTemporaryDir dir;
    // Context pages are named by their number plus ".html"; the contents page is index.html.
    for (const char* name : {"30157.html", "index.html"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SetHelpFolder(dir.path().toStdString());
    EXPECT_TRUE(ShowHelp(30157));
    ASSERT_NE(HelpWindow::current(), nullptr);
    EXPECT_EQ(HelpWindow::current()->page(), QUrl::fromLocalFile(dir.filePath("30157.html")));
    EXPECT_TRUE(ShowHelpContents());
    EXPECT_EQ(HelpWindow::current()->page(), QUrl::fromLocalFile(dir.filePath("index.html")));
    // A page absent from the folder is reported and the window keeps its page.
    EXPECT_FALSE(ShowHelp(1));  // missing page: said, nothing opened
    EXPECT_EQ(HelpWindow::current()->page(), QUrl::fromLocalFile(dir.filePath("index.html")));
    // Cleared so later tests start with no help folder.
    SetHelpFolder("");
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "There is no help page for this window.\n\nNo help folder is set.");
    EXPECT_EQ(ui.messages[2].text,
              "There is no help page for this window.\n\n" + dir.filePath("1.html").toStdString() + " is missing.");
    EXPECT_TRUE(ui.urls.empty());  // never the desktop's viewer
}

TEST(RunAndWait, ExitCodesArgumentsTimeOutAndCancel) {
    EXPECT_EQ(RunAndWait("/bin/sh", {"-c", "exit 3"}, "", 10000), 3);
    // Arguments reach the program as they are: no shell in between.
    EXPECT_EQ(RunAndWait("/bin/sh", {"-c", "test \"$1\" = 'a;b $(x) *'", "sh", "a;b $(x) *"}, "", 10000), 0);
    QTemporaryDir dir;
    // The third argument is the child's working folder, compared with what pwd prints there.
    EXPECT_EQ(RunAndWait("/bin/sh", {"-c", "test \"$(pwd)\" = \"$1\"", "sh", dir.path().toStdString()},
                         dir.path().toStdString(), 10000),
              0);
    EXPECT_EQ(RunAndWait("/nonexistent/program", {}, "", 1000), -1);
    // A 200 ms limit against a 10 s sleep ends the wait with -1.
    EXPECT_EQ(RunAndWait("/bin/sleep", {"10"}, "", 200), -1);
    int polls = 0;
    // Here the poll callback ends the wait: it answers true from its third call and the result is
    // -1.
    EXPECT_EQ(RunAndWait("/bin/sleep", {"10"}, "", 0, [&] { return ++polls > 2; }), -1);
}

TEST(FindOnPath, MatchesNamesWithoutRegardToCase) {
    QTemporaryDir dir;
    QFile f(dir.filePath("YieldTbl.Dbf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QByteArray old = qgetenv("PATH");
    // The first PATH entry does not exist and must be passed over.
    qputenv("PATH", "/nonexistent:" + dir.path().toUtf8());
    // An upper-case name finds the mixed-case file, and the path returned keeps the name as it is
    // on disk.
    std::string found = FindOnPath("YIELDTBL.DBF");
    std::string none = FindOnPath("SpecTrt.Dbf");
    // PATH is restored before the checks.
    qputenv("PATH", old);
    EXPECT_EQ(found, dir.filePath("YieldTbl.Dbf").toStdString());
    EXPECT_EQ(none, "");
}

TEST(SingleInstance, ASecondCopyActivatesTheFirst) {
    // The process id in the key keeps concurrent runs apart.
    const std::string key = "appkit-test-" + std::to_string(QCoreApplication::applicationPid());
    SingleInstance first(key);
    QWidget window;
    first.setWindow(&window);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activated, [&] { ++activations; });
    ASSERT_TRUE(first.listen());

    SingleInstance second(key);
    // A second listener on the same key is refused while the first serves.
    EXPECT_FALSE(second.listen());  // someone serves already

    std::atomic<int> answer{-1};
    // The sender runs on another thread so this one can turn the event loop and serve the request.
    std::thread other([&] { answer = SingleInstance::sendActivate(key, 3000) ? 1 : 0; });
    while (answer < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    other.join();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(activations, 1);
    // The activation also showed the window given by setWindow.
    EXPECT_TRUE(window.isVisible());
    // With nobody listening on the key the send fails within its 200 ms.
    EXPECT_FALSE(SingleInstance::sendActivate(key + "-none", 200));
}

namespace {

// The channels of these tests live in a runtime folder of their own, so
// that they never meet a real program's or another test run's.
struct PrivateRuntimeDir {
    std::string path;
    // The single global instance below is constructed before main, so the variable is set before
    // any test makes a channel.
    PrivateRuntimeDir() {
        std::error_code ec;
        // The error_code overload does not throw; on error no folder is made and the environment
        // is left as it was.
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::string tmpl = (base / "aksystest-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in tmpl's own buffer and returns it, or null on failure.
        if (const char* d = ec ? nullptr : ::mkdtemp(tmpl.data())) path = d;
        if (!path.empty()) ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~PrivateRuntimeDir() {
        // Removes the folder together with any sockets the tests left in it.
        if (!path.empty()) QDir(QString::fromStdString(path)).removeRecursively();
    }
} privateRuntimeDir;

std::string InstanceKey(const char* what) {
    return std::string("appkit-") + what + "-" + std::to_string(QCoreApplication::applicationPid());
}

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // Copying at most size-1 bytes into the zeroed struct keeps sun_path terminated even for an
    // over-long path.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
}

// Runs the event loop until `done` or the time is up.
bool PumpUntil(const std::function<bool()>& done, int ms = 300000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Sends from another thread while this one serves the channel.
bool ActivateFromThread(const std::string& key) {
    std::atomic<int> answer{-1};
    // The answer stays -1 until sendActivate returns, which is what the pump below waits for.
    std::thread other([&] { answer = SingleInstance::sendActivate(key, 3000) ? 1 : 0; });
    PumpUntil([&] { return answer >= 0; }, 300000);
    other.join();
    return answer == 1;
}

}  // namespace

TEST(SingleInstance, ChannelInTheUsersPrivateFolderOnePerDisplay) {
    const std::string key = InstanceKey("where");
    // serverName depends on DISPLAY, so two displays give two channels; DISPLAY is restored at
    // once.
    QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":1");
    const std::string one = SingleInstance::serverName(key);
    qputenv("DISPLAY", ":2");
    const std::string two = SingleInstance::serverName(key);
    qputenv("DISPLAY", display);
    EXPECT_NE(one, two);
    const std::string dir = endpoint::Directory();
    ASSERT_FALSE(dir.empty());
    // rfind at position 0 is a prefix test: the channel lies in endpoint::Directory.
    EXPECT_EQ(one.rfind(dir + "/", 0), 0u) << one;
    EXPECT_EQ(one.find("/tmp/" + key), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The folder must be a real folder, not a link (lstat), mode 0700 and owned by the effective
    // user.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    SingleInstance first(key);
    ASSERT_TRUE(first.listen());
    // listen makes the socket, readable and writable by its owner only.
    ASSERT_EQ(::lstat(SingleInstance::serverName(key).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SingleInstance, AnEndedCopysEndpointIsTakenOverABusyCopysIsNot) {
    // Left by a copy that ended: a socket nobody listens on.
    const std::string gone = InstanceKey("gone");
    {
        // Binding makes the socket file; closing without listening leaves a socket nobody serves,
        // as an ended copy would.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a = AddressOf(SingleInstance::serverName(gone));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    SingleInstance heir(gone);
    // The stale socket is taken over, and the heir serves activations.
    EXPECT_TRUE(heir.listen());
    EXPECT_TRUE(ActivateFromThread(gone));

    // A live copy too busy to accept: its queue is full.
    const std::string busy = InstanceKey("busy");
    const std::string path = SingleInstance::serverName(busy);
    int owner = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = AddressOf(path);
    ASSERT_EQ(::bind(owner, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // A backlog of 0 so a few unaccepted connections fill the queue.
    ASSERT_EQ(::listen(owner, 0), 0);
    std::vector<int> queued;
    for (int i = 0; i < 8; ++i) {
        // Nonblocking connects are queued until one is refused, at most 8.
        int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(c);
            break;
        }
        queued.push_back(c);
    }
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    SingleInstance second(busy);
    // A full queue still means a live owner, so listen is refused.
    EXPECT_FALSE(second.listen());
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    // The same inode shows the busy copy's socket was neither removed nor replaced.
    EXPECT_EQ(after.st_ino, before.st_ino);  // still the busy copy's
    for (int c : queued) ::close(c);
    ::close(owner);
    ::unlink(path.c_str());
}

TEST(SingleInstance, ALineBeyondTheBoundEndsTheConnectionUnanswered) {
    const std::string key = InstanceKey("long");
    SingleInstance first(key);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activated, [&] { ++activations; });
    ASSERT_TRUE(first.listen());
    // Nonblocking, so send and recv return EAGAIN instead of holding up the thread that serves the
    // channel.
    int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un a = AddressOf(SingleInstance::serverName(key));
    ASSERT_EQ(::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // 4 MB without a line end, sent while the channel is served.
    const std::string chunk(64 * 1024, 'a');
    std::size_t sent = 0;
    bool closed = false;
    QElapsedTimer t;
    t.start();
    while (!closed && t.elapsed() < 300000) {
        if (sent < 4u * 1024 * 1024) {
            // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE.
            ssize_t k = ::send(c, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (k > 0) sent += static_cast<std::size_t>(k);
            if (k < 0 && errno != EAGAIN) closed = true;
        }
        char b[16];
        ssize_t r = ::recv(c, b, sizeof b, 0);
        // recv returning 0 is the peer's orderly close; any error but EAGAIN counts as closed too.
        if (r == 0 || (r < 0 && errno != EAGAIN)) closed = true;
        // Any byte received is a failure: an over-long line must get no answer.
        ASSERT_LE(r, 0) << "the channel answered";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ::close(c);
    EXPECT_TRUE(closed);
    // The channel closed before taking the whole 4 MB.
    EXPECT_LT(sent, 4u * 1024 * 1024);
    // The dropped connection is counted once as refused, and nothing activated.
    EXPECT_EQ(first.refused(), 1);
    EXPECT_EQ(activations, 0);
    // The longest line taken is exactly the bound, its newline included.
    QByteArray payload(SingleInstance::kMaxLine, '\0');
    // kMaxLine bytes of folder alone leave the line past the bound, so the send fails.
    EXPECT_FALSE(SingleInstance::sendCommandLine(key, payload.toStdString(), {}, 200));
    // The channel goes on serving after the refusal.
    EXPECT_TRUE(ActivateFromThread(key));
    EXPECT_EQ(activations, 1);
}

// The answer to one line sent on a fresh connection, read until the channel
// answers or closes: "closed" when it closed unanswered.
std::string AnswerTo(const std::string& key, const std::string& line) {
    int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un a = AddressOf(SingleInstance::serverName(key));
    if (::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return "no connection";
    ::send(c, line.data(), line.size(), MSG_NOSIGNAL);
    std::string answer;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        char b[16];
        ssize_t r = ::recv(c, b, sizeof b, 0);
        if (r > 0) answer.append(b, static_cast<std::size_t>(r));
        // "closed" is appended to whatever came before, so an answer followed by a close shows
        // both.
        if (r == 0 || (r < 0 && errno != EAGAIN)) {
            answer += "closed";
            break;
        }
        // Reading stops at the first newline, so "ok\n" comes back whole.
        if (answer.find('\n') != std::string::npos) break;
        // Turns the event loop so a channel served on this thread can read and answer.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ::close(c);
    return answer;
}

// A line the channel cannot read closes the connection unanswered and is
// counted; the channel goes on serving.
TEST(SingleInstance, ALineItCannotReadEndsTheConnectionUnanswered) {
    const std::string key = InstanceKey("unread");
    SingleInstance first(key);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activated, [&] { ++activations; });
    ASSERT_TRUE(first.listen());
    struct Case {
        const char* line;
        const char* answer;
        int activations;
        int refused;
    };
    // activations and refused are running totals, so each row gives the counts after its line;
    // "activatex" shows the word must end at a space or the newline.
    const Case cases[] = {
        {"activate !!!notbase64\n", "closed", 0, 1},
        {"activate YWJj*\n", "closed", 0, 2},
        {"hello\n", "closed", 0, 3},
        {"activatex\n", "closed", 0, 4},
        {"activate\n", "ok\n", 1, 4},
        {"activate YWJjAGQA\n", "ok\n", 2, 4},  // "abc", then "d": a folder and one argument
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(AnswerTo(key, c.line), c.answer);
        EXPECT_EQ(activations, c.activations);
        EXPECT_EQ(first.refused(), c.refused);
    }
}

TEST(SingleInstance, KeepsListeningAfterAFailedAccept) {
    const std::string key = InstanceKey("fds");
    SingleInstance first(key);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activated, [&] { ++activations; });
    ASSERT_TRUE(first.listen());
    sockaddr_un a = AddressOf(SingleInstance::serverName(key));
    // The sanitizer build checks an event's type by reading its table through
    // a pipe the first time it meets that type; with no descriptor left that
    // check fails. The kinds of event the wait below delivers (a socket's
    // activity, a single-shot timer made, fired and deleted) pass once first.
    {
        QObject target;
        QEvent activity(QEvent::SockAct);
        QCoreApplication::sendEvent(&target, &activity);
        bool fired = false;
        QTimer::singleShot(1, &target, [&] { fired = true; });
        ASSERT_TRUE(PumpUntil([&] { return fired; }));
        // Delivers the timer's deferred deletion, the last event type the wait below meets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // A soft limit of 256 keeps the filling short; saved restores it.
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    // Opens /dev/null until open fails, using up every descriptor.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
    ::close(fillers.back());
    fillers.pop_back();
    // The last descriptor is the caller's; the channel has none to accept with.
    int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(c, 0);
    ASSERT_EQ(::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::send(c, "activate\n", 9, MSG_NOSIGNAL), 9);
    // 300 ms of serving with no descriptor: the accept fails and nothing activates.
    PumpUntil([] { return false; }, 300);
    // Descriptors and limit are given back before the checks.
    for (int fd : fillers) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(activations, 0);

    // Descriptors are back: the waiting caller is served.
    std::string answer;
    // The connection still waits in the queue; once accepted it is answered, and recv returns
    // EAGAIN until then.
    PumpUntil([&] {
        char b[8];
        ssize_t r = ::recv(c, b, sizeof b, 0);
        if (r > 0) answer.append(b, static_cast<std::size_t>(r));
        return answer.find('\n') != std::string::npos;
    });
    ::close(c);
    EXPECT_EQ(answer, "ok\n");
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(ActivateFromThread(key));
}

TEST(SingleInstance, AnotherUserIsNeitherLetInNorServed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const std::string key = InstanceKey("foreign");
    SingleInstance first(key);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activated, [&] { ++activations; });
    ASSERT_TRUE(first.listen());
    const std::string path = SingleInstance::serverName(key);
    // dir is the folder holding the socket; base is the folder above it.
    const std::string dir = path.substr(0, path.rfind('/'));
    const std::string base = dir.substr(0, dir.rfind('/'));
    // Another user must be able to pass through the temporary folder the
    // test's runtime folder lies in (a private TMPDIR keeps it out).
    for (std::filesystem::path p = std::filesystem::path(base).parent_path(); !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            GTEST_SKIP() << "another user cannot reach " << base << " (TMPDIR)";
        // Stops at the root, whose parent is itself.
        if (p == p.root_path()) break;
    }
    sockaddr_un a = AddressOf(path);
    // The child asks as nobody while this thread serves: connected and
    // answered 0, refused at the connect 1, closed unanswered 3.
    auto tryAsNobody = [&] {
        std::atomic<bool> done{false};
        int result = -1;
        std::thread asker([&] {
            result = appkit::testing::AsUser(65534, {65534}, [&] {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 1;
                if (::send(fd, "activate\n", 9, MSG_NOSIGNAL) < 0) return 3;
                // A 3 s receive limit makes a silent channel give 3 instead of a hang.
                timeval tv{3, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                char b[8];
                return ::read(fd, b, sizeof b) > 0 ? 0 : 3;
            });
            done = true;
        });
        PumpUntil([&] { return done.load(); }, 300000);
        asker.join();
        return result;
    };
    // With the folder at 0700, the connect itself fails.
    EXPECT_EQ(tryAsNobody(), 1);  // the private folder keeps it out
    struct stat baseSt {};
    ::stat(base.c_str(), &baseSt);
    ::chmod(base.c_str(), baseSt.st_mode | 0005);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    EXPECT_EQ(tryAsNobody(), 3);  // connected, but closed unanswered
    ::chmod(path.c_str(), 0600);
    ::chmod(dir.c_str(), 0700);
    ::chmod(base.c_str(), baseSt.st_mode & 07777);
    // Only the second try reached the channel, refused once.
    EXPECT_EQ(first.refused(), 1);
    EXPECT_EQ(activations, 0);
}

TEST(SingleInstance, ABusyCopyTakesTheLineWhenItServesAgain) {
    const std::string key = InstanceKey("slow");
    SingleInstance first(key);
    std::vector<std::string> got;
    QObject::connect(&first, &SingleInstance::commandLine,
                     [&](const std::string&, const std::vector<std::string>& a) { got = a; });
    ASSERT_TRUE(first.listen());
    // This thread is busy (serves nothing) while the other one sends.
    std::atomic<int> answer{-1};
    // This thread does not turn the event loop while the other sends with a 300 ms limit.
    std::thread other([&] { answer = SingleInstance::sendCommandLine(key, "/work", {"a.gvx"}, 300) ? 1 : 0; });
    other.join();
    // The send counts as handed over though nothing has served it yet.
    EXPECT_EQ(answer, 1);  // handed over: no second copy is started
    EXPECT_TRUE(got.empty());
    // The line is delivered only once this thread serves again.
    PumpUntil([&] { return !got.empty(); });
    EXPECT_EQ(got, std::vector<std::string>{"a.gvx"});
}

TEST(SingleInstance, ACommandLineArrivesAsTheBytesItWasStartedWith) {
    const std::string key = InstanceKey("bytes");
    SingleInstance first(key);
    std::string folder;
    std::vector<std::string> got;
    QObject::connect(&first, &SingleInstance::commandLine,
                     [&](const std::string& f, const std::vector<std::string>& a) {
                         folder = f;
                         got = a;
                     });
    ASSERT_TRUE(first.listen());
    // 0xE9 alone is no UTF-8: a Latin-1 name on disk.
    const std::string name = "caf\xe9.gvx";
    const std::string dir = "/work/d\xe9p\xf4t";
    std::atomic<int> answer{-1};
    std::thread other([&] { answer = SingleInstance::sendCommandLine(key, dir, {name, "/NO_UI"}, 3000) ? 1 : 0; });
    // Waits for both the sender's result and the delivery.
    PumpUntil([&] { return answer >= 0 && !got.empty(); });
    other.join();
    EXPECT_EQ(answer, 1);
    // Folder and arguments arrive byte for byte, though they are not UTF-8.
    EXPECT_EQ(folder, dir);
    EXPECT_EQ(got, (std::vector<std::string>{name, "/NO_UI"}));
}
