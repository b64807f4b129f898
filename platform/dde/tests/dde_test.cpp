#include "as_user.h"
#include "dde.h"
#include "endpoint.h"

#include "server_thread.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/sockios.h>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Conv = DdeClientConversation;

struct Log {
    std::vector<std::string> events;
    std::size_t lastExecuteSize = 0;
    int disconnects = 0;
    int activates = 0;
    bool inSlow = false;
    bool fastDuringSlow = false;
};

class EchoConnection : public CDDEConnection {
public:
    explicit EchoConnection(Log* log) : log_(log) {}
    bool HandleExecute(const uint8_t* data, std::size_t size, uint16_t) override {
        log_->lastExecuteSize = size;
        log_->events.push_back("X" + std::string(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 8)));
        return size > 0 && data[0] == 'Y';
    }
    std::optional<std::string> HandleRequest(const std::string& item, uint16_t) override {
        log_->events.push_back("R" + item);
        if (item == "NONE") return std::nullopt;
        if (item == "SLOW") {
            // A handler that runs a nested event loop, as a message box does.
            log_->inSlow = true;
            QEventLoop loop;
            QTimer::singleShot(150, &loop, &QEventLoop::quit);
            loop.exec();
            log_->inSlow = false;
            return std::string("slow");
        }
        if (item == "FAST") log_->fastDuringSlow = log_->inSlow;
        if (item == "BIG") {
            // A long answer that takes the server a moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::string(60000, 'b');
        }
        if (item == "CLOSE") {
            CloseConversation();
            return std::string("closing");
        }
        return "echo:" + item;
    }
    bool HandleDisconnect() override {
        ++log_->disconnects;
        return true;
    }

private:
    Log* log_;
};

class EchoServer : public CDDEServer {
public:
    explicit EchoServer(Log* log) : log_(log) {}
    std::unique_ptr<CDDEConnection> HandleConnect(const std::string& topic) override {
        if (topic == "NO") return nullptr;
        return std::make_unique<EchoConnection>(log_);
    }
    void HandleActivate() override { ++log_->activates; }
    CDDEConnection* First() { return conv_; }

private:
    Log* log_;
    CDDEConnection* conv_ = nullptr;
};

class DdeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ddetest::UsePrivateRuntimeDir();
        worker_ = std::make_unique<ddetest::ServerThread>();
        worker_->Run([this] {
            server_ = std::make_unique<EchoServer>(&log_);
            reg_ = server_->RegisterService("DDETEST");
        });
        ASSERT_EQ(reg_, CDDEServer::Registration::Registered);
    }
    void TearDown() override {
        worker_->Run([this] { server_.reset(); });
        worker_.reset();
    }
    template <class F> auto OnServer(F f) { return worker_->Call(f); }
    std::unique_ptr<Conv> Open(const std::string& topic = "T") {
        Conv::ConnectResult res;
        auto c = Conv::Connect("DDETEST", topic, &res);
        EXPECT_EQ(res, Conv::ConnectResult::Accepted);
        return c;
    }
    // Connects a raw socket to the service's endpoint.
    int RawSocket() {
        std::string path = dde::EndpointPath("DDETEST");
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, path.c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return fd;
    }

    Log log_;
    std::unique_ptr<ddetest::ServerThread> worker_;
    std::unique_ptr<EchoServer> server_;
    CDDEServer::Registration reg_ = CDDEServer::Registration::Failed;
};

TEST_F(DdeTest, EndpointLivesInPrivateFolder) {
    std::string path = dde::EndpointPath("DDETEST");
    ASSERT_FALSE(path.empty());
    struct stat st {};
    std::string dir = path.substr(0, path.rfind('/'));
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    // Names that could leave the folder are refused.
    EXPECT_TRUE(dde::EndpointPath("../x").empty());
    EXPECT_TRUE(dde::EndpointPath("a/b").empty());
    EXPECT_TRUE(dde::EndpointPath("").empty());
}

TEST_F(DdeTest, ConnectAcceptedOrRefused) {
    Conv::ConnectResult res;
    EXPECT_NE(Conv::Connect("DDETEST", "T", &res), nullptr);
    EXPECT_EQ(res, Conv::ConnectResult::Accepted);
    EXPECT_EQ(Conv::Connect("DDETEST", "NO", &res), nullptr);
    EXPECT_EQ(res, Conv::ConnectResult::Refused);
    EXPECT_EQ(Conv::Connect("DDETEST", "", &res), nullptr);  // wildcard topic
    EXPECT_EQ(res, Conv::ConnectResult::Refused);
    EXPECT_EQ(Conv::Connect("OTHER", "T", &res), nullptr);
    EXPECT_EQ(res, Conv::ConnectResult::NoServer);
    EXPECT_EQ(Conv::Connect("DDETEST", std::string(256, 'a'), &res), nullptr);
    EXPECT_EQ(res, Conv::ConnectResult::Refused);
    // Refused connections leave no conversation behind.
    EXPECT_EQ(OnServer([this] { return server_->ConversationCount(); }), 0u);
    auto longest = Conv::Connect("DDETEST", std::string(255, 'a'), &res);
    EXPECT_NE(longest, nullptr);
    EXPECT_EQ(OnServer([this] { return server_->ConversationCount(); }), 1u);
}

TEST_F(DdeTest, TransactionsAnsweredInOrder) {
    auto c = Open();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Execute("Yes", 3), dde::kFack);
    EXPECT_EQ(c->Execute("No", 2), dde::kNotProcessed);
    EXPECT_EQ(c->Execute(nullptr, 0), dde::kNotProcessed);
    EXPECT_EQ(c->Request("ITEM"), "echo:ITEM");
    EXPECT_EQ(c->Request("NONE"), std::nullopt);
    EXPECT_TRUE(c->IsAlive());  // no data is an answer, not a failure
    EXPECT_EQ(c->Poke("P", "abc", 3), dde::kFack);
    EXPECT_FALSE(c->AdviseStart("A"));
    EXPECT_EQ(c->Request(std::string(256, 'i')), std::nullopt);
    std::vector<std::string> expected{"XYes", "XNo", "X", "RITEM", "RNONE"};
    EXPECT_EQ(log_.events, expected);
}

TEST_F(DdeTest, ExecuteCutToReceiveBuffer) {
    auto c = Open();
    std::vector<uint8_t> big(70000, 'Y');
    EXPECT_EQ(c->Execute(big.data(), big.size()), dde::kFack);
    EXPECT_EQ(log_.lastExecuteSize, 65535u);
}

TEST_F(DdeTest, RequestAnswerCarriesTheFormatAndTheNul) {
    int fd = RawSocket();
    std::vector<uint8_t> out;
    std::vector<uint8_t> p{dde::kFrameConnect};
    dde::AppendString(p, "DDETEST");
    dde::AppendString(p, "T");
    dde::AppendFrame(out, p);
    p = {dde::kFrameRequest};
    dde::AppendString(p, "ab");
    dde::AppendU16(p, 7);
    dde::AppendFrame(out, p);
    ASSERT_EQ(::write(fd, out.data(), out.size()), static_cast<ssize_t>(out.size()));
    std::vector<uint8_t> in(5 + 4 + 3 + 7 + 1);
    std::size_t got = 0;
    while (got < in.size()) {
        ssize_t k = ::read(fd, in.data() + got, in.size() - got);
        if (k <= 0) break;
        got += static_cast<std::size_t>(k);
    }
    ::close(fd);
    std::vector<uint8_t> expected{
        1, 0, 0, 0, dde::kFrameAccepted, 11, 0, 0, 0, dde::kFrameData, 7, 0, 'e', 'c', 'h', 'o', ':', 'a', 'b', 0};
    EXPECT_EQ(in, expected);
}

TEST_F(DdeTest, NoTransactionStartsWhileAHandlerWaits) {
    auto slow = Open();
    auto fast = Open();
    std::thread t([&] { EXPECT_EQ(slow->Request("SLOW"), "slow"); });
    // The slow handler has begun (its nested loop runs what the server is
    // asked), within a minute.
    bool slowBegun = false;
    const auto begun = [this] {
        return std::find(log_.events.begin(), log_.events.end(), "RSLOW") != log_.events.end();
    };
    for (int i = 0; i < 30000 && !(slowBegun = OnServer(begun)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(slowBegun);
    EXPECT_EQ(fast->Request("FAST"), "echo:FAST");
    t.join();
    EXPECT_FALSE(log_.fastDuringSlow);
}

TEST_F(DdeTest, ClientDisconnectDeletesConversation) {
    auto c = Open();
    EXPECT_EQ(OnServer([this] { return server_->ConversationCount(); }), 1u);
    c.reset();
    for (int i = 0; i < 100 && OnServer([this] { return server_->ConversationCount(); }) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(OnServer([this] { return server_->ConversationCount(); }), 0u);
    EXPECT_EQ(log_.disconnects, 1);
}

TEST_F(DdeTest, ServerClosedConversationFailsFast) {
    auto c = Open();
    auto other = Open();
    EXPECT_EQ(c->Request("CLOSE"), "closing");
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(c->Request("ITEM"), std::nullopt);
    EXPECT_FALSE(c->IsAlive());
    EXPECT_EQ(c->Execute("Y", 1), std::nullopt);
    // Waiting for an answer would take the conversation's 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(other->Request("ITEM"), "echo:ITEM");
}

TEST_F(DdeTest, MalformedFramesCloseTheConnection) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases{
        {"length above the cap", {0x01, 0x00, 0x20, 0x00, 0x01}},
        {"zero length", {0x00, 0x00, 0x00, 0x00}},
        {"string past the frame", {0x04, 0, 0, 0, dde::kFrameConnect, 7, 'D', 'D'}},
        {"transaction before connect", {0x03, 0, 0, 0, dde::kFrameExecute, 1, 0}},
        {"unknown kind", {0x01, 0, 0, 0, 0x55}},
        {"trailing bytes", {0x0B, 0, 0, 0, dde::kFrameConnect, 7, 'D', 'D', 'E', 'T', 'E', 'S', 'T', 1, 'T'}},
    };
    cases.back().bytes[0] = 0x0C;
    cases.back().bytes.push_back('!');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = RawSocket();
        ASSERT_EQ(::write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        char buf[16];
        ssize_t n = ::read(fd, buf, sizeof buf);
        EXPECT_EQ(n, 0) << "the server should close without answering";
        ::close(fd);
    }
    // The service is unharmed.
    auto ok = Open();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Request("ITEM"), "echo:ITEM");
}

namespace {
// Waits until `ready` holds, asking every 2 ms, for `limit` at most;
// whether it came.
bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The bytes a socket has sent that its peer has not read yet.
int UnreadByPeer(int fd) {
    int queued = 0;
    return ::ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

// The descriptors a process holds open with numbers below `limit`: all of
// them once it has run out under a limit of `limit`.
int OpenDescriptorsBelow(pid_t pid, int limit) {
    std::error_code ec;
    int n = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end;
         it.increment(ec))
        if (std::atoi(it->path().filename().c_str()) < limit) ++n;  // number-reader: the kernel's own /proc fd names
    return n;
}

long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}
}  // namespace

// A client that pipelines long requests and never reads its answers: the
// others are served meanwhile, the server holds only a bounded part of the
// answers, and once the client reads it gets every answer in order.
TEST_F(DdeTest, AClientThatDoesNotReadStallsNoOneAndIsBounded) {
    auto other = Open();
    int fd = RawSocket();
    std::vector<uint8_t> out, p{dde::kFrameConnect};
    dde::AppendString(p, "DDETEST");
    dde::AppendString(p, "T");
    dde::AppendFrame(out, p);
    constexpr int kRequests = 1500;
    for (int i = 0; i < kRequests; ++i) {
        p = {dde::kFrameRequest};
        dde::AppendString(p, "BIG");
        dde::AppendU16(p, 1);
        dde::AppendFrame(out, p);
    }
    const long before = ResidentBytes();
    ASSERT_EQ(::write(fd, out.data(), out.size()), static_cast<ssize_t>(out.size()));
    // The server has begun on the pipelined requests.
    ASSERT_TRUE(WaitFor([&] {
        const int unread = UnreadByPeer(fd);
        return unread >= 0 && unread < static_cast<int>(out.size());
    }));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(other->Request("ITEM"), "echo:ITEM");
    // A server stalled by the reader would answer after the 10 s timeout, or never.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    // Unbounded, the answers would take some 90 MB.
    EXPECT_LT(ResidentBytes() - before, 30L << 20);

    // Reading now, the client gets the accept and every answer.
    std::size_t expected = 5 + static_cast<std::size_t>(kRequests) * (4 + 3 + 60000 + 1), got = 0;
    std::vector<uint8_t> buf(1 << 16);
    while (got < expected) {
        ssize_t k = ::read(fd, buf.data(), buf.size());
        if (k <= 0) break;
        got += static_cast<std::size_t>(k);
    }
    EXPECT_EQ(got, expected);
    ::close(fd);
}

// A client that sends megabytes of executes before reading: the server
// reads it only as fast as it serves it, and every execute is answered.
TEST_F(DdeTest, ALongPipelineOfExecutesIsServedWhole) {
    int fd = RawSocket();
    std::vector<uint8_t> out, p{dde::kFrameConnect};
    dde::AppendString(p, "DDETEST");
    dde::AppendString(p, "T");
    dde::AppendFrame(out, p);
    constexpr int kExecutes = 60;
    p = {dde::kFrameExecute};
    dde::AppendU16(p, 1);
    p.resize(p.size() + 60000, 'Y');
    for (int i = 0; i < kExecutes; ++i) dde::AppendFrame(out, p);
    std::thread writer([&] {
        std::size_t sent = 0;
        while (sent < out.size()) {
            ssize_t k = ::write(fd, out.data() + sent, out.size() - sent);
            if (k <= 0) break;
            sent += static_cast<std::size_t>(k);
        }
        EXPECT_EQ(sent, out.size());
    });
    writer.join();  // the server takes it all while nothing is read
    std::vector<uint8_t> in(5 + kExecutes * 7);
    std::size_t got = 0;
    while (got < in.size()) {
        ssize_t k = ::read(fd, in.data() + got, in.size() - got);
        if (k <= 0) break;
        got += static_cast<std::size_t>(k);
    }
    ::close(fd);
    ASSERT_EQ(got, in.size());
    EXPECT_EQ(in[9], dde::kFrameStatus);
    EXPECT_EQ(in.back(), 0x80);  // FACK, the last one too
}

TEST_F(DdeTest, SecondStartActivatesTheFirst) {
    EchoServer second(&log_);
    EXPECT_EQ(second.RegisterService("DDETEST"), CDDEServer::Registration::AlreadyRunning);
    EXPECT_EQ(OnServer([this] { return log_.activates; }), 1);
}

// Trying again for a service never waits: while another process holds the
// endpoint's lock it fails at once; a live server that holds the service
// is left alone (not asked to come forward); once that server ends, the
// service is taken.
TEST_F(DdeTest, ARetryNeverWaitsLeavesALiveServerAloneAndTakesTheServiceWhenFree) {
    EchoServer later(&log_);
    const std::string path = dde::EndpointPath("DDETEST");
    const int held = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(later.RetryService("DDETEST"), CDDEServer::Registration::Failed);
    // A retry that waited for the lock would take its 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(endpoint::kLockWaitMs / 2));
    ::close(held);

    EXPECT_EQ(later.RetryService("DDETEST"), CDDEServer::Registration::AlreadyRunning);
    EXPECT_EQ(OnServer([this] { return log_.activates; }), 0);
    worker_->Run([this] { server_.reset(); });
    EXPECT_EQ(later.RetryService("DDETEST"), CDDEServer::Registration::Registered);
    EXPECT_EQ(later.GetObjectName(), "DDETEST");
}

TEST(DdeEndpoint, StaleEndpointIsReplaced) {
    ddetest::UsePrivateRuntimeDir();
    ddetest::App();
    std::string path = dde::EndpointPath("DDESTALE");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);  // bound, never listened: nobody answers
    CDDEServer server;
    EXPECT_EQ(server.RegisterService("DDESTALE"), CDDEServer::Registration::Registered);
}

TEST(DdeEndpoint, FolderOfAnotherOwnerIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
    ddetest::UsePrivateRuntimeDir();
    const ddetest::TempFolder folder("ddeown");
    ASSERT_FALSE(folder.path().empty());
    const std::string base = folder.path();
    std::string dir = base + "/grova-dde";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    // Refused with its reason; the endpoints then go to the next candidate
    // (endpoint_test.cpp).
    const std::vector<std::string> candidates = endpoint::DirectoryCandidates(base.c_str(), ::geteuid(), "", "");
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates[0], dir);
    std::string error;
    EXPECT_TRUE(endpoint::FirstPrivateDirectory({dir}, &error).empty());
    EXPECT_EQ(error, dir + " belongs to another user");
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ::rmdir(dir.c_str());
    ::rmdir(base.c_str());
}

// Another user may neither reach the folder nor, when the folder is opened
// up, be served: the peer's user id is checked on accept.
TEST_F(DdeTest, OtherUserRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    std::string path = dde::EndpointPath("DDETEST");
    std::string dir = path.substr(0, path.rfind('/'));
    const std::string base = dir.substr(0, dir.rfind('/'));
    if (!ddetest::OthersCanPassAbove(base)) GTEST_SKIP() << "another user cannot reach " << base << " (TMPDIR)";
    // What the other user sends is made before the child starts.
    std::vector<uint8_t> p{dde::kFrameConnect};
    dde::AppendString(p, "DDETEST");
    dde::AppendString(p, "T");
    std::vector<uint8_t> f;
    dde::AppendFrame(f, p);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    // Refused at the connect 1, closed unanswered 3, answered 0.
    auto tryAsNobody = [&] {
        return appkit::testing::AsUser(65534, {65534}, [&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 1;
            // Closed before or after the request: either way unanswered.
            if (::send(fd, f.data(), f.size(), MSG_NOSIGNAL) < 0) return 3;
            timeval tv{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            char b[8];
            return ::read(fd, b, sizeof b) > 0 ? 0 : 3;
        });
    };
    EXPECT_EQ(tryAsNobody(), 1);  // the private folder keeps it out
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    EXPECT_EQ(tryAsNobody(), 3);  // connected, but closed unanswered
    ::chmod(path.c_str(), 0600);
    ::chmod(dir.c_str(), 0700);
    ::chmod(base.c_str(), 0700);
    EXPECT_EQ(OnServer([this] { return server_->ForeignPeersRefused(); }), 1);
    EXPECT_EQ(OnServer([this] { return server_->ConversationCount(); }), 0u);
}

// A service in another process: conversations, a second start and a peer
// that dies while a client holds a conversation.
TEST(DdeTwoProcesses, ConversationWithAnotherProcess) {
    ddetest::UsePrivateRuntimeDir();
    std::string exe = std::string(SUITE_BINARY_DIR) + "/bin/dde_test_peer";
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("DDEPEER"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    std::unique_ptr<Conv> c;
    for (int i = 0; i < 100 && !c; ++i) {
        c = Conv::Connect("DDEPEER", "PEER");
        if (!c) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Request("PID"), std::to_string(pid));
    EXPECT_EQ(c->Execute("Y", 1), dde::kFack);
    Conv::ConnectResult res;
    EXPECT_EQ(Conv::Connect("DDEPEER", "OTHER", &res), nullptr);
    EXPECT_EQ(res, Conv::ConnectResult::Refused);

    // A second start finds the first and leaves.
    pid_t second = 0;
    ASSERT_EQ(::posix_spawn(&second, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ::waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);

    auto d = Conv::Connect("DDEPEER", "PEER");
    ASSERT_TRUE(d);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(d->Request("PID"), std::nullopt);
    EXPECT_FALSE(d->IsAlive());
    // Waiting for the dead peer's answer would take the conversation's 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(Conv::Connect("DDEPEER", "PEER", &res), nullptr);
    EXPECT_EQ(res, Conv::ConnectResult::NoServer);
}

// A service that runs out of file descriptors keeps its endpoint: once the
// conversations have ended, clients connect again.
TEST(DdeTwoProcesses, RunningOutOfDescriptorsLeavesTheServiceListening) {
    ddetest::UsePrivateRuntimeDir();
    std::string exe = std::string(SUITE_BINARY_DIR) + "/bin/dde_test_peer";
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("DDEFDS"), nullptr};
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit lim{64, 64};
        ::setrlimit(RLIMIT_NOFILE, &lim);
        ::execve(exe.c_str(), argv, environ);
        ::_exit(127);
    }
    std::unique_ptr<Conv> c;
    for (int i = 0; i < 100 && !c; ++i) {
        c = Conv::Connect("DDEFDS", "PEER");
        if (!c) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(c);
    c.reset();
    // One round trip on a new conversation: by its answer the service has
    // also ended the first one (whose end it saw first), so every kind of
    // object it meets while out of descriptors it has met before. The
    // sanitizer build checks an object's type through a pipe the first time,
    // which it cannot make once the descriptors have run out.
    {
        auto probe = Conv::Connect("DDEFDS", "PEER");
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->Request("PID"), std::to_string(pid));
    }
    std::string path = dde::EndpointPath("DDEFDS");
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    std::vector<int> fds;
    for (int i = 0; i < 100; ++i) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            continue;
        }
        fds.push_back(fd);
    }
    EXPECT_GT(fds.size(), 64u);
    // The service has taken conversations until no descriptor was left.
    EXPECT_TRUE(WaitFor([&] { return OpenDescriptorsBelow(pid, 64) == 64; }))
        << OpenDescriptorsBelow(pid, 64) << " descriptors";
    for (int fd : fds) ::close(fd);
    std::unique_ptr<Conv> again;
    Conv::ConnectResult res = Conv::ConnectResult::Failed;
    for (int i = 0; i < 60 && !again; ++i) {
        again = Conv::Connect("DDEFDS", "PEER", &res, 1000);
        if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(again) << "connect result " << static_cast<int>(res);
    EXPECT_EQ(again->Request("PID"), std::to_string(pid));
    again->Request("QUIT");
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A first copy that lives but does not serve (stopped, as a program stuck in
// a long task) keeps its service: a second start leaves, and clients still
// reach the first once it serves again.
TEST(DdeTwoProcesses, ABusyFirstCopyIsNotTakenOver) {
    ddetest::UsePrivateRuntimeDir();
    std::string exe = std::string(SUITE_BINARY_DIR) + "/bin/dde_test_peer";
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("DDEBUSY"), nullptr};
    pid_t first = 0;
    ASSERT_EQ(::posix_spawn(&first, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    struct Reap {
        pid_t pid;
        ~Reap() {  // whatever the test's outcome, the first copy ends with it
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reap{first};
    std::unique_ptr<Conv> c;
    for (int i = 0; i < 100 && !c; ++i) {
        c = Conv::Connect("DDEBUSY", "PEER");
        if (!c) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(c);
    c.reset();
    std::string path = dde::EndpointPath("DDEBUSY");
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);

    ::kill(first, SIGSTOP);
    pid_t second = 0;
    ASSERT_EQ(::posix_spawn(&second, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = ::waitpid(second, &status, WNOHANG) == second;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {  // it took the service over and serves: a second copy runs
        ::kill(second, SIGKILL);
        ::waitpid(second, &status, 0);
    }
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 3);
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    ::kill(first, SIGCONT);
    auto d = Conv::Connect("DDEBUSY", "PEER");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Request("PID"), std::to_string(first));
}

// An endpoint whose listener runs as another user is neither used nor
// taken over.
TEST(DdeEndpoint, AListenerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const ddetest::TempFolder folder("ddeforeign");
    ASSERT_FALSE(folder.path().empty());
    if (!ddetest::OthersCanPassAbove(folder.path()))
        GTEST_SKIP() << "another user cannot reach " << folder.path() << " (TMPDIR)";
    const std::string dir = folder.path();
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    std::string path = dir + "/svc";
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    // The other user's listener stays while the endpoint is judged.
    const appkit::testing::AsUserWhile listener(65534, {65534}, [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool listening = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 8) == 0;
        return std::string(listening ? "listening" : "no listener");
    });
    ASSERT_EQ(listener.said(), "listening");
    endpoint::Owner owner = endpoint::Owner::Failed;
    EXPECT_EQ(endpoint::Connect(path, &owner), -1);
    EXPECT_EQ(owner, endpoint::Owner::Foreign);
    endpoint::ListenResult r = endpoint::Listen(path);
    EXPECT_EQ(r.state, endpoint::Listening::Failed);
    EXPECT_EQ(r.fd, -1);
}

}  // namespace
