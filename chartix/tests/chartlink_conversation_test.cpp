// The client library and the plotting service together, over a real local
// socket: the calls an interactive program makes and what the plot receives.
#include "chartix_dde.h"
#include "chartlink.h"

#include "../../platform/dde/tests/server_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

namespace {

class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ddetest::UsePrivateRuntimeDir();
        worker_ = std::make_unique<ddetest::ServerThread>();
        worker_->Run([this] {
            server_ = std::make_unique<CDDEPlotServer>(docs_);
            server_->Register();
        });
        ASSERT_NE(InitializePlotDDE(nullptr, nullptr, 0), 0);
    }
    void TearDown() override {
        CleanupPlotDDE(nullptr);
        worker_->Run([this] { server_.reset(); });
        worker_.reset();
    }
    template <class F> auto OnServer(F f) { return worker_->Call(f); }
    // Reads the plot of the first document on the service's thread.
    template <class F> auto OnPlot(F f) {
        return OnServer([&] { return f(docs_.Documents().at(0)->GetPlot()); });
    }

    plotproto::PlotDocumentList docs_;
    std::unique_ptr<ddetest::ServerThread> worker_;
    std::unique_ptr<CDDEPlotServer> server_;
};

TEST_F(ConversationTest, GraphCurvesAndData) {
    EXPECT_NE(Plot_IsOpen(), 0);
    EXPECT_NE(Plot_GetVersion(nullptr), 0);
    EXPECT_STREQ(Plot_GetGraphTitles(nullptr), "");
    int g = Plot_GetGraphWithTitle(nullptr, "GROVA Version 3.2 (1)");
    ASSERT_GE(g, 0);
    EXPECT_EQ(Plot_GetGraphWithTitle(nullptr, "GROVA Version 3.2 (1)"), g);
    EXPECT_STREQ(Plot_GetGraphTitles(nullptr), "GROVA Version 3.2 (1)\n");

    // The decimals arrive: the attributes travel in a version 3 packet.
    EXPECT_EQ(Plot_SetGraphAttributes(g, "", 0, 120, 10, 0, 0.4, 0.01, 0, 0, 1, 2), 0);
    EXPECT_EQ(OnPlot([](Plot& p) { return p.liveAxes.yDecimals; }), 2);
    EXPECT_EQ(OnPlot([](Plot& p) { return p.liveAxes.yStep; }), 0.01);
    EXPECT_EQ(OnPlot([](Plot& p) { return p.liveAxes.xDecimals; }), 1);
    EXPECT_EQ(OnPlot([](Plot& p) { return *p.title; }), "GROVA Version 3.2 (1)");

    EXPECT_NE(Plot_LogicalCurveExists(g, "Stem Plot [PL]"), 0);
    EXPECT_EQ(Plot_AddLogicalCurve(g, "Stem Plot [PL]", "Stem Map PL", "", "", "x", nullptr, 3), 0);
    EXPECT_EQ(Plot_LogicalCurveExists(g, "Stem Plot [PL]"), 0);
    // 650 points in runs of 300, 300 and 50, with redrawing off in between.
    std::vector<double> x(300), y(300);
    for (int i = 0; i < 300; ++i) x[i] = y[i] = i * 0.0625;
    EXPECT_EQ(Plot_AddData(g, "Stem Plot [PL]", 300, x.data(), y.data()), 0);
    short was = Plot_AllowAutoRedraw(g, 0);
    EXPECT_EQ(was, 1);
    EXPECT_EQ(Plot_AddData(g, "Stem Plot [PL]", 300, x.data(), y.data()), 0);
    EXPECT_EQ(Plot_AddData(g, "Stem Plot [PL]", 50, x.data(), y.data()), 0);
    EXPECT_EQ(Plot_AllowAutoRedraw(g, was), 0);
    EXPECT_TRUE(OnPlot([](Plot& p) {
        const PlotCurve* c = p.FindCurve("Stem Plot [PL]");
        return c->runs.size() == 3 && c->runs[2].Count() == 50 && c->style == kStylePoint &&
               c->title == "Stem Map PL" && !c->xUnits && c->xLabel == "x" && c->runs[1].points[299].x == 299 * 0.0625;
    }));
    EXPECT_NE(Plot_AddData(g, "Stem Plot [PL]", 0, x.data(), y.data()), 0);
    EXPECT_NE(Plot_AddData(g, "unknown", 1, x.data(), y.data()), 0);

    // An update: the points go, the definition stays; texts not given keep.
    Plot_ClearLogicalCurveData(g, "Stem Plot [PL]");
    EXPECT_EQ(Plot_AddLogicalCurve(g, "Stem Plot [PL]", nullptr, nullptr, nullptr, "Age", "Vol", 1), 0);
    EXPECT_TRUE(OnPlot([](Plot& p) {
        const PlotCurve* c = p.FindCurve("Stem Plot [PL]");
        return c->runs.empty() && c->title == "Stem Map PL" && c->xLabel == "Age" && c->style == kStyleLine &&
               p.CurveCount() == 1;
    }));

    // A graph renamed through its attributes to a title with a quote is
    // listed and reached by that title.
    int h = Plot_GetGraphWithTitle(nullptr, "Second");
    EXPECT_EQ(Plot_SetGraphAttributes(h, "a \"quoted\" title", 0, 1, 1, 0, 1, 1, 0, 0, 0, 0), 0);
    EXPECT_STREQ(Plot_GetGraphTitle(h), "a \"quoted\" title");
    EXPECT_STREQ(Plot_GetGraphTitles(nullptr), "GROVA Version 3.2 (1)\na \"quoted\" title\n");
    const int q = Plot_GetGraphWithTitle(nullptr, "a \"quoted\" title");
    ASSERT_GE(q, 0);
    EXPECT_STREQ(Plot_GetGraphTitle(q), "a \"quoted\" title");
    EXPECT_EQ(Plot_AddLogicalCurve(q, "q", nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(OnServer([&] { return docs_.Documents().size() == 2 && docs_.Documents()[1]->GetPlot().FindCurve("q"); }),
              true);
}

// Every title Chartix takes (at most 255 characters, any of them) names its
// graph: one that TITLE("t") cannot carry is reached by its place among the
// titles, the first of equal ones as TITLE finds; none is made for a title
// no graph has.
TEST_F(ConversationTest, EveryTitleReachesItsGraph) {
    const std::string longest(255, 'L');
    const std::string quoted =
        "Stand \"B\" \xE9"
        "claircie";
    const std::string fits(246, 'f');  // TITLE("...") of 255 bytes
    OnServer([&] {
        docs_.CreateDocument();  // untitled: not listed
        for (const std::string& t : {longest, quoted, fits, quoted}) docs_.CreateDocument()->GetPlot().SetTitle(t);
        return 0;
    });
    struct Case {
        std::string title;
        std::size_t document;
    };
    for (const Case& c : {Case{longest, 1}, Case{quoted, 2}, Case{fits, 3}, Case{longest + "", 1}}) {
        SCOPED_TRACE(c.title.size());
        const int g = Plot_GetGraphWithTitle(nullptr, c.title.c_str());
        ASSERT_GE(g, 0);
        EXPECT_STREQ(Plot_GetGraphTitle(g), c.title.c_str());
        ASSERT_EQ(Plot_AddLogicalCurve(g, ("c" + std::to_string(c.document)).c_str(), nullptr, nullptr, nullptr,
                                       nullptr, nullptr, 1),
                  0);
        EXPECT_TRUE(OnServer([&] {
            return docs_.Documents().at(c.document)->GetPlot().FindCurve("c" + std::to_string(c.document)) != nullptr;
        }));
    }
    // A title no graph has, that no topic can carry: nothing is made. A
    // line of the list that is no graph's whole title (a title that holds
    // a line break) reaches no graph.
    OnServer([&] {
        docs_.CreateDocument()->GetPlot().SetTitle(std::string("p\n\"q\""));
        docs_.CreateDocument()->GetPlot().SetTitle(std::string("other \"r\""));
        return 0;
    });
    EXPECT_LT(Plot_GetGraphWithTitle(nullptr, "\"q\""), 0);
    EXPECT_LT(Plot_GetGraphWithTitle(nullptr, std::string(255, 'x').c_str()), 0);
    EXPECT_LT(Plot_GetGraphWithTitle(nullptr, "no \"such\" graph"), 0);
    EXPECT_EQ(OnServer([&] { return docs_.Documents().size(); }), 7u);
    // GRAPH(n) is the n-th titled graph, as GETNAMES() lists them; past
    // the last, none (nothing is made).
    EXPECT_EQ(OnServer([&] { return plotproto::ResolveDocument(docs_, plotproto::ParseTopic("GRAPH(3)")); }),
              OnServer([&] { return docs_.Documents().at(4); }));
    EXPECT_EQ(OnServer([&] { return plotproto::ResolveDocument(docs_, plotproto::ParseTopic("GRAPH(6)")); }), nullptr);
    for (const char* refused : {"GRAPH()", "GRAPH(1", "GRAPH(-1)", "GRAPH(123456)", "GRAPH(1)x"})
        EXPECT_EQ(plotproto::ParseTopic(refused).kind, plotproto::TopicRequest::Refused) << refused;
}

// A title reached by its place among the listed titles (one holding a
// quote) is the graph of that whole title: not a graph whose title starts
// with it, listed before it, and not shifted by a graph with an empty
// title (not listed) before it.
TEST_F(ConversationTest, AListedTitleReachesOnlyItsWholeTitle) {
    OnServer([&] {
        docs_.CreateDocument()->GetPlot().SetTitle(std::string("say \"hi\" to the stand"));
        docs_.CreateDocument()->GetPlot().SetTitle(std::string());
        docs_.CreateDocument()->GetPlot().SetTitle(std::string("say \"hi\""));
        return 0;
    });
    EXPECT_STREQ(Plot_GetGraphTitles(nullptr), "say \"hi\" to the stand\nsay \"hi\"\n");
    for (const auto& [title, document] : {std::pair<std::string, std::size_t>{"say \"hi\"", 2},
                                          std::pair<std::string, std::size_t>{"say \"hi\" to the stand", 0}}) {
        SCOPED_TRACE(title);
        const int g = Plot_GetGraphWithTitle(nullptr, title.c_str());
        ASSERT_GE(g, 0);
        EXPECT_STREQ(Plot_GetGraphTitle(g), title.c_str());
        ASSERT_EQ(Plot_AddLogicalCurve(g, "c", nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
        EXPECT_TRUE(OnServer([&] { return docs_.Documents().at(document)->GetPlot().FindCurve("c") != nullptr; }));
    }
    EXPECT_LT(Plot_GetGraphWithTitle(nullptr, "say \"hi"), 0);  // the start of a title is none
    EXPECT_EQ(OnServer([&] { return docs_.Documents().size(); }), 3u);
}

// A Chartix that does not answer (its service held, as a stopped program's
// is): the caller's wait is asked while a call waits and ends it long
// before the conversation's 10 s; once it has said no, the next call sends
// nothing. A connect the wait gave up on makes no graph when Chartix takes
// it up late.
TEST_F(ConversationTest, TheCallersWaitEndsACallChartixDoesNotAnswer) {
    const auto letGo = worker_->Hold();
    int asked = 0, longest = 0, last = -1;
    {
        bool ended = false;
        PlotWaitScope scope([&](int waitedMs) {
            ++asked;
            last = waitedMs;
            longest = std::max(longest, waitedMs);
            ended = ended || waitedMs >= 300;
            return !ended;
        });
        EXPECT_EQ(Plot_GetVersion(nullptr), 0);
        EXPECT_GE(longest, 300);
        EXPECT_LT(longest, 2000);
        const int before = asked;
        EXPECT_LT(Plot_GetGraphWithTitle(nullptr, "Never sent"), 0);
        EXPECT_EQ(asked, before + 1);  // asked before sending, and nothing sent
        EXPECT_EQ(last, 0);
    }
    {
        PlotWaitScope scope([](int waitedMs) { return waitedMs < 300; });
        EXPECT_LT(Plot_GetGraphWithTitle(nullptr, "Made late"), 0);
    }
    letGo->set_value();
    EXPECT_EQ(Plot_GetGraphTitles(nullptr), nullptr);  // the conversation the wait ended has gone
    // Served after the connects that came before it.
    ASSERT_NE(InitializePlotDDE(nullptr, nullptr, 0), 0);
    EXPECT_STREQ(Plot_GetGraphTitles(nullptr), "");
    EXPECT_EQ(OnServer([&] { return docs_.Documents().size(); }), 0u);
}

// The pid of the process serving an endpoint.
pid_t ServicePid() {
    std::string path = dde::EndpointPath("CHARTIX");
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    pid_t pid = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0) pid = cred.pid;
    }
    ::close(fd);
    return pid;
}

TEST(ChartlinkStart, StartsThePlottingProgramWhenAbsent) {
    ddetest::UsePrivateRuntimeDir();
    const ddetest::TempFolder folder("chartixdir");
    ASSERT_FALSE(folder.path().empty());
    const std::string dir = folder.path();
    std::string exe = std::string(SUITE_BINARY_DIR) + "/bin/chartix_headless";
    ASSERT_EQ(::symlink(exe.c_str(), (dir + "/Chartix").c_str()), 0);

    ASSERT_NE(InitializePlotDDE(nullptr, dir.c_str(), 0), 0);
    EXPECT_NE(Plot_GetVersion(nullptr), 0);
    int g = Plot_GetGraphWithTitle(nullptr, "Started");
    EXPECT_EQ(Plot_AddLogicalCurve(g, "c", nullptr, nullptr, nullptr, nullptr, nullptr, 1), 0);
    pid_t first = ServicePid();
    ASSERT_GT(first, 0);

    // Chartix ends: calls fail at once, and initialising again restarts it.
    ::kill(first, SIGTERM);
    for (int i = 0; i < 100 && ServicePid() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Plot_GetVersion(nullptr), 0);
    EXPECT_NE(Plot_LogicalCurveExists(g, "c"), 0);
    ASSERT_NE(InitializePlotDDE(nullptr, dir.c_str(), 0), 0);
    EXPECT_NE(Plot_GetVersion(nullptr), 0);
    pid_t second = ServicePid();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    CleanupPlotDDE(nullptr);
    if (second > 0) ::kill(second, SIGTERM);
}

TEST(ChartlinkStart, AProgramThatEndsIsNotWaitedFor) {
    ddetest::UsePrivateRuntimeDir();
    const ddetest::TempFolder folder("chartixdir");
    ASSERT_FALSE(folder.path().empty());
    const std::string dir = folder.path();
    ASSERT_EQ(::symlink("/bin/true", (dir + "/Chartix").c_str()), 0);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(InitializePlotDDE(nullptr, dir.c_str(), 0), 0);
    // Waiting for the service to come would take 15 s.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(7500));
    // No program in the folder: nothing is started.
    EXPECT_EQ(InitializePlotDDE(nullptr, "/nonexistent", 0), 0);
}

}  // namespace
