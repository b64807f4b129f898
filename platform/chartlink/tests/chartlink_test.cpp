// The client library against a recording stand-in of the service: the exact
// bytes it sends and how it reads the answers.
#include "chartlink.h"

#include "dde.h"

#include "../../dde/tests/server_thread.h"
#include "packet_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <map>
#include <mutex>

namespace {

// State shared by the server thread's connections and the test thread, so every access takes the
// mutex. topics keeps connect order, executes the raw bytes of each execute, requests the item
// texts in arrival order, and answers maps a request item to the text sent back.
struct Record {
    std::mutex m;
    std::vector<std::string> topics;
    std::vector<std::vector<uint8_t>> executes;
    std::vector<std::string> requests;
    std::map<std::string, std::string> answers;  // request item -> answer
    // Any value other than kFack makes HandleExecute report failure; RequestsAndAnswerMapping sets
    // kNotProcessed to check that a refused execute reaches the caller as an error.
    uint16_t executeStatus = dde::kFack;
};

class RecConnection : public CDDEConnection {
public:
    explicit RecConnection(Record* r) : r_(r) {}
    // The bytes are copied into the record before the answer goes back, so a test can compare them
    // once the client call has returned.
    bool HandleExecute(const uint8_t* d, std::size_t n, uint16_t) override {
        std::lock_guard<std::mutex> lock(r_->m);
        r_->executes.emplace_back(d, d + n);
        return r_->executeStatus == dde::kFack;
    }
    std::optional<std::string> HandleRequest(const std::string& item, uint16_t) override {
        std::lock_guard<std::mutex> lock(r_->m);
        r_->requests.push_back(item);
        if (item == "CURVEEXISTS(\"CLOSE\")") {
            CloseConversation();
            return std::string();
        }
        auto it = r_->answers.find(item);
        // An item with no entry gets no data at all, which the client counts as a failure (curve
        // "d" in RequestsAndAnswerMapping).
        if (it == r_->answers.end()) return std::nullopt;
        return it->second;
    }

private:
    Record* r_;
};

// Each connect records its topic and gets a new RecConnection that writes into the same Record.
class RecServer : public CDDEServer {
public:
    explicit RecServer(Record* r) : r_(r) {}
    std::unique_ptr<CDDEConnection> HandleConnect(const std::string& topic) override {
        std::lock_guard<std::mutex> lock(r_->m);
        r_->topics.push_back(topic);
        return std::make_unique<RecConnection>(r_);
    }

private:
    Record* r_;
};

using packettest::Bytes;

class ChartlinkTest : public ::testing::Test {
protected:
    // The server is created and registered on the worker thread, and TearDown destroys it on that
    // same thread.
    void SetUp() override {
        ddetest::UsePrivateRuntimeDir();
        worker_ = std::make_unique<ddetest::ServerThread>();
        worker_->Run([this] {
            server_ = std::make_unique<RecServer>(&rec_);
            server_->RegisterService("CHARTIX");
        });
        // The version answer is in place before the library first connects.
        rec_.answers["GETVERSION()"] = "v";
        // The library's start and this title each record one topic; PacketsByteForByte checks that
        // they arrive as "APPLICATION" and then the title topic.
        ASSERT_NE(InitializePlotDDE(nullptr, nullptr, 0), 0);
        graph_ = Plot_GetGraphWithTitle(nullptr, "G (1)");
        ASSERT_GE(graph_, 0);
    }
    // The library is shut down first, then the server on its own worker thread, and the worker
    // last.
    void TearDown() override {
        CleanupPlotDDE(nullptr);
        worker_->Run([this] { server_.reset(); });
        worker_.reset();
    }
    // rec_ is declared first and so is destroyed last: every connection holds a raw pointer to it.
    Record rec_;
    std::unique_ptr<ddetest::ServerThread> worker_;
    std::unique_ptr<RecServer> server_;
    int graph_ = -1;
};

TEST_F(ChartlinkTest, PacketsByteForByte) {
    EXPECT_EQ(rec_.topics, (std::vector<std::string>{"APPLICATION", "TITLE(\"G (1)\")"}));
    // The eight numbers go out as doubles in argument order, followed by the last two arguments as
    // 16-bit values. The packet is 20 + 1 + 64 + 4 = 89 bytes.
    EXPECT_EQ(Plot_SetGraphAttributes(graph_, "", 0, 120, 10, -0.5, 0.5, 0.1, -0.5, 0, 1, 2), 0);
    // Null text arguments are sent as empty texts, so the six texts read "vol(0)", "vol", "",
    // "m3", "", "".
    EXPECT_EQ(Plot_AddLogicalCurve(graph_, "vol(0)", "vol", nullptr, "m3", "", nullptr, 3), 0);
    double x[3] = {10, 20, 30}, y[3] = {1.25, -2, 1e-3};
    EXPECT_EQ(Plot_AddData(graph_, "vol(0)", 3, x, y), 0);
    Bytes v3("*** Control V3 ***");
    v3.str("");
    for (double v : {0.0, 120.0, 10.0, -0.5, 0.5, 0.1, -0.5, 0.0}) v3.f64(v);
    v3.i16(1).i16(2);
    Bytes lc("***LCurve V1 ***");
    lc.str("vol(0)").str("vol").str("").str("m3").str("").str("").i16(3);
    // All x values come first, then all y values, not as pairs. 20 + 7 + 2 + 48 = 77 bytes.
    Bytes data("*** Curve V1 ***");
    data.str("vol(0)").i16(3).f64(10).f64(20).f64(30).f64(1.25).f64(-2).f64(1e-3);
    ASSERT_EQ(rec_.executes.size(), 3u);
    EXPECT_EQ(rec_.executes[0], v3.b);
    EXPECT_EQ(rec_.executes[1], lc.b);
    EXPECT_EQ(rec_.executes[2], data.b);
}

TEST_F(ChartlinkTest, RequestsAndAnswerMapping) {
    // Only the exact answer "TRUE" counts as yes: "true" in lower case makes LogicalCurveExists
    // report that the curve does not exist.
    rec_.answers["CURVEEXISTS(\"a\")"] = "TRUE";
    rec_.answers["CURVEEXISTS(\"b\")"] = "FALSE";
    rec_.answers["CURVEEXISTS(\"c\")"] = "true";
    rec_.answers["ALLOWAUTOREDRAW(0)"] = "TRUE";
    rec_.answers["ALLOWAUTOREDRAW(1)"] = "FALSE";
    rec_.answers["DELCURVEDATA(\"a\")"] = "TRUE";
    rec_.answers["GETNAMES()"] = "A\nB\n";
    rec_.answers["GETNAME()"] = "G (1)";
    EXPECT_EQ(Plot_LogicalCurveExists(graph_, "a"), 0);  // 0 means it exists
    EXPECT_NE(Plot_LogicalCurveExists(graph_, "b"), 0);
    EXPECT_NE(Plot_LogicalCurveExists(graph_, "c"), 0);
    EXPECT_NE(Plot_LogicalCurveExists(graph_, "d"), 0);  // no data
    // An answer of "TRUE" to ALLOWAUTOREDRAW(0) gives 1, and "FALSE" to ALLOWAUTOREDRAW(1) gives
    // 0.
    EXPECT_EQ(Plot_AllowAutoRedraw(graph_, 0), 1);
    EXPECT_EQ(Plot_AllowAutoRedraw(graph_, 7), 0);  // any nonzero sends '1'
    EXPECT_EQ(Plot_ClearLogicalCurveData(graph_, "a"), 0);
    EXPECT_STREQ(Plot_GetGraphTitles(nullptr), "A\nB\n");
    EXPECT_STREQ(Plot_GetGraphTitle(graph_), "G (1)");
    EXPECT_NE(Plot_GetVersion(nullptr), 0);
    std::vector<std::string> items{
        "CURVEEXISTS(\"a\")", "CURVEEXISTS(\"b\")",  "CURVEEXISTS(\"c\")", "CURVEEXISTS(\"d\")", "ALLOWAUTOREDRAW(0)",
        "ALLOWAUTOREDRAW(1)", "DELCURVEDATA(\"a\")", "GETNAMES()",         "GETNAME()",          "GETVERSION()"};
    // Each call above made exactly one request, in call order.
    EXPECT_EQ(rec_.requests, items);
    // The same title again uses the same live conversation.
    EXPECT_EQ(Plot_GetGraphWithTitle(nullptr, "G (1)"), graph_);
    rec_.executeStatus = dde::kNotProcessed;
    EXPECT_NE(Plot_AddLogicalCurve(graph_, "x", nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
}

TEST_F(ChartlinkTest, RefusedTitlesAndBadArguments) {
    // Titles with a double quote or of 250 characters are refused before any conversation is
    // opened, so the topic count stays the same.
    std::size_t topics = rec_.topics.size();
    EXPECT_LT(Plot_GetGraphWithTitle(nullptr, "say \"hi\""), 0);
    EXPECT_LT(Plot_GetGraphWithTitle(nullptr, std::string(250, 't').c_str()), 0);
    EXPECT_EQ(rec_.topics.size(), topics);  // nothing was asked
    double v = 1;
    // A negative count, a null array and 5000 points (80,000 bytes of values) are all refused
    // before sending, which the empty executes list confirms.
    EXPECT_NE(Plot_AddData(graph_, "c", -1, &v, &v), 0);
    EXPECT_NE(Plot_AddData(graph_, "c", 1, nullptr, &v), 0);
    std::vector<double> many(5000, 1.0);  // beyond one receive buffer
    EXPECT_NE(Plot_AddData(graph_, "c", 5000, many.data(), many.data()), 0);
    EXPECT_TRUE(rec_.executes.empty());
    // An unknown handle fails, and a negative one gives no title.
    EXPECT_NE(Plot_AddData(12345, "c", 1, &v, &v), 0);
    EXPECT_EQ(Plot_GetGraphTitle(-1), nullptr);
}

TEST_F(ChartlinkTest, ClosedGraphFailsFastAndStaysDead) {
    rec_.answers["CURVEEXISTS(\"a\")"] = "TRUE";
    rec_.answers["GETNAME()"] = "G (1)";
    // The stand-in ends the conversation, as Chartix does when its user
    // closes the graph.
    EXPECT_EQ(Plot_LogicalCurveExists(graph_, "CLOSE"), 1);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_NE(Plot_LogicalCurveExists(graph_, "a"), 0);
    EXPECT_EQ(Plot_AllowAutoRedraw(graph_, 0), 1);
    EXPECT_EQ(Plot_GetGraphTitle(graph_), nullptr);
    EXPECT_NE(Plot_SetGraphAttributes(graph_, "", 0, 1, 1, 0, 1, 1, 0, 0, 0, 0), 0);
    // A call that waited for its answer would take the conversation's 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    // The same title now gives a new handle; the old one stays dead.
    int again = Plot_GetGraphWithTitle(nullptr, "G (1)");
    // The reopened title gets a larger handle than the closed one, and the closed handle keeps
    // failing.
    EXPECT_GT(again, graph_);
    EXPECT_EQ(Plot_LogicalCurveExists(again, "a"), 0);
    EXPECT_NE(Plot_LogicalCurveExists(graph_, "a"), 0);
}

TEST(ChartlinkNoService, FailsAtOnceWithoutChartix) {
    ddetest::UsePrivateRuntimeDir();
    auto t0 = std::chrono::steady_clock::now();
    // On a private runtime directory with no server registered and no program in the folder,
    // InitializePlotDDE returns 0 and every call after it fails without waiting.
    EXPECT_EQ(InitializePlotDDE(nullptr, "/nonexistent", 0), 0);
    EXPECT_EQ(Plot_IsOpen(), 0);
    EXPECT_EQ(Plot_GetVersion(nullptr), 0);
    EXPECT_EQ(Plot_GetGraphTitles(nullptr), nullptr);
    EXPECT_LT(Plot_GetGraphWithTitle(nullptr, "x"), 0);
    EXPECT_NE(Plot_LogicalCurveExists(0, "x"), 0);
    EXPECT_EQ(Plot_AllowAutoRedraw(0, 0), 1);
    // Waiting for Chartix to start would take 15 s, a connection's 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(4000));
}

// A plotting program this library started, that served and then ended, is
// collected when it ends, not left a zombie until the next plot.
TEST(ChartlinkStart, AStartedProgramThatEndsIsCollectedAtOnce) {
    // The script writes its own pid and then execs sleep, so the process that ends one second
    // later has the pid written to the file.
    ddetest::UsePrivateRuntimeDir();
    ddetest::TempFolder folder("chartlink-start");
    ASSERT_FALSE(folder.path().empty());
    // The stand-in says its process id, then lives a second.
    const std::string program = folder.path() + "/Chartix";
    const std::string pidFile = folder.path() + "/pid";
    std::ofstream(program) << "#!/bin/sh\necho $$ > '" << pidFile << "'\nexec sleep 1\n";
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
    // Its service is this test's, offered once it has started.
    Record rec;
    rec.answers["GETVERSION()"] = "v";
    ddetest::ServerThread worker;
    std::unique_ptr<RecServer> server;
    // This thread offers the service only once the pid file exists, that is, once the library has
    // started the program from the folder; it gives up waiting after 60 s.
    std::thread offer([&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(pidFile) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        worker.Run([&] {
            server = std::make_unique<RecServer>(&rec);
            server->RegisterService("CHARTIX");
        });
    });
    // InitializePlotDDE is called while the offering thread is still waiting, and the thread is
    // joined only after the call returns.
    const int opened = InitializePlotDDE(nullptr, folder.path().c_str(), 0);
    offer.join();
    ASSERT_NE(opened, 0);
    pid_t pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);
    // Gone, not a zombie: a zombie still takes signal 0.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // kill with signal 0 succeeds while the process exists, a zombie included, so the loop ends
    // only once the process has been collected, or after 60 s.
    while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(::kill(pid, 0), 0) << "the started program lingers as a zombie";
    // Cleanup comes after the check, so the collection happened while the library was still open.
    CleanupPlotDDE(nullptr);
    worker.Run([&] { server.reset(); });
}

}  // namespace
