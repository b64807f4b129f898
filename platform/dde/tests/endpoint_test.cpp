// Private endpoints: the folder they live in and its fallbacks, the names
// and socket addresses they take, taking one over, ending one without
// touching a successor's, and the shared accept loop.
#include "endpoint.h"
#include "listener.h"

#include "server_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What the removal of one watched endpoint found: whether its socket still
// took connections and its lock was held at that moment.
struct Watch {
    std::string path;
    int removals = 0;
    bool listening = false;
    bool locked = false;
};
Watch gWatch;

}  // namespace

extern "C" int unlink(const char* path) {
    static auto real = reinterpret_cast<int (*)(const char*)>(::dlsym(RTLD_NEXT, "unlink"));
    if (!gWatch.path.empty() && gWatch.path == path) {
        ++gWatch.removals;
        endpoint::Owner owner = endpoint::Owner::Failed;
        const int fd = endpoint::Connect(path, &owner);
        if (fd >= 0) ::close(fd);
        gWatch.listening = owner == endpoint::Owner::Live;
        const int lock = ::open((gWatch.path + ".lock").c_str(), O_RDWR | O_CLOEXEC);
        gWatch.locked = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (lock >= 0) ::close(lock);
    }
    return real(path);
}

namespace {

// A folder of the test's own, removed with it.
class EndpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = (fs::temp_directory_path() / ("endpoint_test_" + std::to_string(::getpid()))).string();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ::chmod(dir_.c_str(), 0700);
        gWatch = Watch{};
    }
    void TearDown() override {
        gWatch = Watch{};
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static mode_t ModeOf(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
    // A socket bound at `path` that nobody listens on: what an ended copy
    // leaves.
    static void LeftBehind(const std::string& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    std::string dir_;
};

TEST_F(EndpointTest, TheCandidateFoldersInOrder) {
    const uid_t me = ::geteuid();
    const std::string tmp = "/tmp/grova-dde-" + std::to_string(me);
    std::ofstream(dir_ + "/file") << "x";
    // A relative runtime folder that exists where the test runs: still not
    // used (it names another folder wherever the program's folder changes).
    fs::create_directories(dir_ + "/run/user");
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    // Two machines of one deployment (the names differ only at the end), and
    // what a 64-bit FNV-1a hash of each name gives.
    const std::string worker = "analysis-worker-deployment-7d4b9c8f5d-";
    struct Case {
        const char* what;
        std::string xdg;  // "-": not set
        uid_t user;
        std::string home, host;
        std::vector<std::string> dirs;
    } cases[] = {
        {"the runtime folder first",
         dir_,
         me,
         "/home/u",
         "grove1",
         {dir_ + "/grova-dde", tmp, "/home/u/.grova-dde-grove1"}},
        {"no runtime folder", "-", me, "/home/u", "grove1", {tmp, "/home/u/.grova-dde-grove1"}},
        {"a runtime folder of another user",
         dir_,
         me + 1,
         "/home/u",
         "h",
         {"/tmp/grova-dde-" + std::to_string(me + 1), "/home/u/.grova-dde-h"}},
        {"a relative runtime folder", "run/user", me, "/home/u", "h", {tmp, "/home/u/.grova-dde-h"}},
        {"a runtime 'folder' that is a file", dir_ + "/file", me, "/home/u", "h", {tmp, "/home/u/.grova-dde-h"}},
        {"a missing runtime folder", dir_ + "/none", me, "/home/u", "h", {tmp, "/home/u/.grova-dde-h"}},
        {"no home", "-", me, "", "h", {tmp}},
        {"a relative home", "-", me, "home/u", "h", {tmp}},
        {"the root folder as home", "-", me, "/", "h", {tmp, "/.grova-dde-h"}},
        {"a host name with odd characters", "-", me, "/home/u", "a b/c\xe9", {tmp, "/home/u/.grova-dde-a_b_c_"}},
        {"no host name", "-", me, "/home/u", "", {tmp, "/home/u/.grova-dde"}},
        {"a host name of 32 characters",
         "-",
         me,
         "/home/u",
         std::string(32, 'h'),
         {tmp, "/home/u/.grova-dde-" + std::string(32, 'h')}},
        {"a long host name",
         "-",
         me,
         "/home/u",
         std::string(40, 'h'),
         {tmp, "/home/u/.grova-dde-" + std::string(15, 'h') + "-6ce64c57652218c5"}},
        {"one machine of a deployment",
         "-",
         me,
         "/home/u",
         worker + "x2k9p",
         {tmp, "/home/u/.grova-dde-analysis-worker-d296d62805f35d06"}},
        {"another machine of it",
         "-",
         me,
         "/home/u",
         worker + "q7m3z",
         {tmp, "/home/u/.grova-dde-analysis-worker-4a60a9dcfd074e7e"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(endpoint::DirectoryCandidates(c.xdg == "-" ? nullptr : c.xdg.c_str(), c.user, c.home, c.host), c.dirs)
            << c.what;
    fs::current_path(before);
}

// What a failed connect says of the endpoint's owner.
TEST_F(EndpointTest, WhatAFailedConnectSays) {
    struct Case {
        int error;
        endpoint::Owner owner;
    } cases[] = {
        {ENOENT, endpoint::Owner::None},      {ECONNREFUSED, endpoint::Owner::Gone}, {EAGAIN, endpoint::Owner::Busy},
        {EWOULDBLOCK, endpoint::Owner::Busy}, {EINPROGRESS, endpoint::Owner::Busy},  {EACCES, endpoint::Owner::Failed},
        {EMFILE, endpoint::Owner::Failed},
    };
    for (const Case& c : cases) EXPECT_EQ(endpoint::OwnerOfConnectError(c.error), c.owner) << std::strerror(c.error);
}

// A copy stopped while it holds the endpoint's lock holds up neither a new
// start (which gives up after the wait, saying why) nor a copy that ends.
TEST_F(EndpointTest, ALockHeldTooLongIsNotWaitedFor) {
    const std::string path = dir_ + "/svc";
    const endpoint::ListenResult first = endpoint::Listen(path);
    ASSERT_EQ(first.state, endpoint::Listening::Listening) << first.reason;
    const int held = ::open((path + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    QElapsedTimer t;
    t.start();
    const endpoint::ListenResult second = endpoint::Listen(path, 300);
    const qint64 waited = t.elapsed();
    EXPECT_EQ(second.state, endpoint::Listening::Failed);
    EXPECT_EQ(second.reason, "another process of this user has held " + path +
                                 ".lock for over 300 ms (a copy that is stopped or does not respond)");
    EXPECT_GE(waited, 300);
    // The wait asked for, not the default one (or none).
    EXPECT_LT(waited, endpoint::kLockWaitMs);
    // Ending without the lock still removes the copy's own endpoint.
    t.restart();
    endpoint::Release(path, first.fd, first.inode, first.device, 300);
    EXPECT_LT(t.elapsed(), endpoint::kLockWaitMs);
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    // Let go of, the lock is taken again at once.
    ::close(held);
    const endpoint::ListenResult third = endpoint::Listen(path, 300);
    ASSERT_EQ(third.state, endpoint::Listening::Listening) << third.reason;
    endpoint::Release(path, third.fd, third.inode, third.device);
}

// A folder someone else made first, or that is no real folder, is passed
// over for the next; the one taken is this user's alone.
TEST_F(EndpointTest, TheFirstFolderThatCanBeMadePrivateIsTaken) {
    const std::string link = dir_ + "/linked", target = dir_ + "/target", file = dir_ + "/file";
    const std::string home = dir_ + "/home/.grova-dde-h";
    fs::create_directories(dir_ + "/home");
    fs::create_directory(target);
    ::chmod(target.c_str(), 0755);
    fs::create_directory_symlink(target, link);
    std::ofstream(file) << "x";
    std::vector<std::string> candidates = {link, file, home};
    std::string planted;
    if (::geteuid() == 0) {
        // Another user's folder open to all, where this user's should be.
        planted = dir_ + "/planted";
        fs::create_directory(planted);
        ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
        ASSERT_EQ(::chown(planted.c_str(), 4321, 4321), 0);
        candidates.insert(candidates.begin(), planted);
    }
    std::string error;
    EXPECT_EQ(endpoint::FirstPrivateDirectory(candidates, &error), home) << error;
    EXPECT_EQ(ModeOf(home), 0700u);
    EXPECT_EQ(ModeOf(target), 0755u);  // the link was not followed
    if (!planted.empty()) {
        EXPECT_EQ(ModeOf(planted), 0777u);
    }

    // None can be had: each reason is told.
    candidates.back() = dir_ + "/missing/deeper";
    EXPECT_EQ(endpoint::FirstPrivateDirectory(candidates, &error), "");
    std::string said = (planted.empty() ? "" : planted + " belongs to another user\n") + link + " is not a folder\n" +
                       file + " is not a folder\ncannot create " + dir_ + "/missing/deeper: " + std::strerror(ENOENT);
    EXPECT_EQ(error, said);

    // The user's own folder loses what others may do in it.
    for (mode_t mode : {0700, 0750, 0705, 0770, 0707, 0777, 0710, 0701}) {
        const std::string own = dir_ + "/own";
        fs::create_directory(own);
        ASSERT_EQ(::chmod(own.c_str(), mode), 0);
        EXPECT_EQ(endpoint::FirstPrivateDirectory({own}), own);
        EXPECT_EQ(ModeOf(own), 0700u) << std::oct << mode;
    }
}

TEST_F(EndpointTest, NamesThatMayNameAnEndpoint) {
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {"CHARTIX", true},
        {"bgrova-instance-_0", true},
        {"a.b_c-d", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {".hidden", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"", false},
        {"x y", false},
        {"caf\xe9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(endpoint::NameValid(c.name), c.valid) << c.name;
}

// A socket address holds at most 107 bytes of path and its ending NUL.
TEST_F(EndpointTest, ASocketPathFitsTheAddressWithItsNul) {
    auto pathOf = [&](std::size_t length) {
        std::string p = dir_ + "/";
        return p + std::string(length - p.size(), 'e');
    };
    const std::string fits = pathOf(107), over = pathOf(108);
    endpoint::ListenResult r = endpoint::Listen(fits);
    ASSERT_EQ(r.state, endpoint::Listening::Listening) << r.reason;
    endpoint::Release(fits, r.fd, r.inode, r.device);

    r = endpoint::Listen(over);
    EXPECT_EQ(r.state, endpoint::Listening::Failed);
    EXPECT_EQ(r.fd, -1);
    EXPECT_EQ(r.reason, "cannot use " + over + ": " + std::strerror(ENAMETOOLONG));
    EXPECT_FALSE(fs::exists(fs::symlink_status(over)));
    endpoint::Owner owner = endpoint::Owner::Live;
    EXPECT_EQ(endpoint::Connect(over, &owner), -1);
    EXPECT_EQ(owner, endpoint::Owner::Failed);
}

// Only a socket nobody listens on is taken over; anything else at the
// endpoint's path stays.
TEST_F(EndpointTest, TakingOverRemovesOnlyASocketNobodyListensOn) {
    const std::string stale = dir_ + "/stale";
    LeftBehind(stale);
    endpoint::ListenResult r = endpoint::Listen(stale);
    ASSERT_EQ(r.state, endpoint::Listening::Listening) << r.reason;
    endpoint::Release(stale, r.fd, r.inode, r.device);

    const std::string file = dir_ + "/file", fifo = dir_ + "/fifo";
    std::ofstream(file) << "someone's data";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {file, fifo}) {
        r = endpoint::Listen(path);
        EXPECT_EQ(r.state, endpoint::Listening::Failed) << path;
        EXPECT_EQ(r.reason, path + " is not a socket");
    }
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "someone's data");
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A copy that ends removes its endpoint while it still listens, under the
// lock: a successor that starts meanwhile waits, then finds no endpoint and
// makes its own, which nobody removes.
TEST_F(EndpointTest, EndingRemovesTheEndpointWhileItStillListensUnderItsLock) {
    const std::string path = dir_ + "/svc";
    endpoint::ListenResult r = endpoint::Listen(path);
    ASSERT_EQ(r.state, endpoint::Listening::Listening) << r.reason;
    gWatch.path = path;
    endpoint::Release(path, r.fd, r.inode, r.device);
    EXPECT_EQ(gWatch.removals, 1);
    EXPECT_TRUE(gWatch.listening) << "the socket was closed before its file was removed";
    EXPECT_TRUE(gWatch.locked) << "removed without the endpoint's lock";
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));

    // An endpoint that is another's by now is left alone.
    gWatch = Watch{};
    r = endpoint::Listen(path);
    ASSERT_EQ(r.state, endpoint::Listening::Listening);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    endpoint::ListenResult successor = endpoint::Listen(path);
    ASSERT_EQ(successor.state, endpoint::Listening::Listening) << successor.reason;
    endpoint::Release(path, r.fd, r.inode, r.device);
    endpoint::Owner owner = endpoint::Owner::Failed;
    const int fd = endpoint::Connect(path, &owner);
    EXPECT_EQ(owner, endpoint::Owner::Live);
    if (fd >= 0) ::close(fd);
    endpoint::Release(path, successor.fd, successor.inode, successor.device);
}

bool PumpUntil(const std::function<bool()>& done, int ms = 300000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST_F(EndpointTest, TheListenerHandsCallersOverAndEndsCleanly) {
    ddetest::App();
    const std::string path = dir_ + "/svc";
    std::vector<QLocalSocket*> callers;
    auto listener = std::make_unique<EndpointListener>([&](QLocalSocket* s) { callers.push_back(s); });
    std::string reason;
    ASSERT_EQ(listener->Listen(path, &reason), endpoint::Listening::Listening) << reason;
    EXPECT_EQ(listener->Listen(path, &reason), endpoint::Listening::Failed);

    endpoint::Owner owner = endpoint::Owner::Failed;
    const int fd = endpoint::Connect(path, &owner);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(PumpUntil([&] { return !callers.empty(); }));
    ASSERT_EQ(callers.size(), 1u);
    EXPECT_EQ(callers[0]->state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(callers[0]->write("ok", 2), 2);
    EXPECT_TRUE(callers[0]->waitForBytesWritten(300000));
    char got[2] = {};
    EXPECT_EQ(::read(fd, got, 2), 2);
    EXPECT_EQ(std::string(got, 2), "ok");
    ::close(fd);
    delete callers[0];
    EXPECT_EQ(listener->ForeignCallers(), 0);
    // A second copy finds it live (its probe is a caller too).
    EXPECT_EQ(EndpointListener([](QLocalSocket* s) { delete s; }).Listen(path), endpoint::Listening::Taken);
    EXPECT_TRUE(PumpUntil([&] { return callers.size() == 2; }));
    for (std::size_t i = 1; i < callers.size(); ++i) delete callers[i];

    gWatch.path = path;
    listener.reset();
    EXPECT_EQ(gWatch.removals, 1);
    EXPECT_TRUE(gWatch.listening) << "the socket was closed before its file was removed";
    EXPECT_TRUE(gWatch.locked) << "removed without the endpoint's lock";
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

}  // namespace
