#include "chartlink.h"

#include "dde.h"
#include "plot_packet_bytes.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kService = "CHARTIX";
constexpr const char* kProgramName = "Chartix";
constexpr int kStartWaitMs = 15000;
constexpr int kStartPollMs = 200;
constexpr int kStartSliceMs = 25;

struct Graph {
    std::unique_ptr<DdeClientConversation> conv;
    std::string title;
};

struct ClientState {
    std::unique_ptr<DdeClientConversation> app;
    bool open = false;
    std::vector<Graph> graphs;  // append-only: the index is the handle
    std::string titles;         // last Plot_GetGraphTitles answer
    std::string title;          // last Plot_GetGraphTitle answer
    // The plotting program this library started: whether it has ended,
    // told by the thread that waits for it (none when none was started).
    std::shared_ptr<std::atomic<bool>> started;
};

ClientState& State() {
    static ClientState state;
    return state;
}

DdeClientConversation* Conversation(int graph) {
    auto& g = State().graphs;
    if (graph < 0 || static_cast<std::size_t>(graph) >= g.size()) return nullptr;
    DdeClientConversation* c = g[static_cast<std::size_t>(graph)].conv.get();
    return c && c->IsAlive() ? c : nullptr;
}

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

using plotpacket::PutF64;
using plotpacket::PutHeader;
using plotpacket::PutU16;

// A missing text goes out as an empty one.
void PutText(std::vector<uint8_t>& out, const char* s) { plotpacket::PutText(out, Text(s)); }

int ExecutePacket(int graph, const std::vector<uint8_t>& packet) {
    DdeClientConversation* c = Conversation(graph);
    // The service sees at most one receive buffer of a packet.
    if (!c || packet.size() > dde::kReceiveBufferSize) return 1;
    auto status = c->Execute(packet.data(), packet.size());
    return status && *status == dde::kFack ? 0 : 1;
}

std::optional<std::string> RequestOn(int graph, const std::string& item) {
    DdeClientConversation* c = Conversation(graph);
    if (!c) return std::nullopt;
    return c->Request(item);
}

// Starts the plotting program in a session of its own, without a shell;
// whether it has ended, told by a thread that waits for it and collects it
// the moment it ends (so that it never lingers as a zombie, however long
// until the next plot); none when it could not be started.
std::shared_ptr<std::atomic<bool>> StartPlotProgram(const std::string& directory) {
    std::string path = directory + "/" + kProgramName;
    if (::access(path.c_str(), X_OK) != 0) return nullptr;
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::setsid();
        ::execv(path.c_str(), argv);
        ::_exit(127);
    }
    if (child < 0) return nullptr;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // Only this thread waits for the child, by its id: no other child of
    // the program is collected, and the id is never asked after again.
    std::thread([child, ended] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        ended->store(true);
    }).detach();
    return ended;
}

// True when the started program has ended.
bool ProgramEnded(const std::shared_ptr<std::atomic<bool>>& started) { return !started || started->load(); }

}  // namespace

extern "C" {

int InitializePlotDDE(PlotAppContext, const char* directory, int) {
    ClientState& s = State();
    if (s.app && s.app->IsAlive() && s.app->Request("GETVERSION()")) {
        s.open = true;
        return 1;
    }
    s.app.reset();
    // A program started earlier that has ended was collected when it ended.
    if (s.started && ProgramEnded(s.started)) s.started.reset();
    DdeClientConversation::ConnectResult res;
    s.app = DdeClientConversation::Connect(kService, "APPLICATION", &res);
    if (!s.app && res == DdeClientConversation::ConnectResult::NoServer && directory && directory[0]) {
        s.started = StartPlotProgram(directory);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
        // Wait for its service while it runs, at most the deadline (or
        // until the caller's wait ends it; it is not timed here: a program
        // has the whole start time).
        while (s.started && !s.app && std::chrono::steady_clock::now() < deadline) {
            bool keep = true;
            for (int slept = 0; keep && slept < kStartPollMs; slept += kStartSliceMs) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kStartSliceMs));
                keep = dde::KeepWaiting(-1);
            }
            if (!keep) break;
            s.app = DdeClientConversation::Connect(kService, "APPLICATION", &res);
            if (!s.app && ProgramEnded(s.started)) {
                s.started.reset();
                // A second start hands over to a running one and ends at once.
                s.app = DdeClientConversation::Connect(kService, "APPLICATION", &res);
                break;
            }
        }
    }
    s.open = s.app != nullptr;
    return s.open ? 1 : 0;
}

void CleanupPlotDDE(PlotAppContext) {
    ClientState& s = State();
    s.app.reset();
    for (Graph& g : s.graphs)
        if (g.conv) g.conv->Disconnect();
    s.open = false;
}

int Plot_IsOpen(void) { return State().open ? 1 : 0; }

int Plot_GetVersion(PlotAppContext) {
    ClientState& s = State();
    return s.app && s.app->Request("GETVERSION()") ? 1 : 0;
}

const char* Plot_GetGraphTitles(PlotAppContext) {
    ClientState& s = State();
    if (!s.app) return nullptr;
    auto names = s.app->Request("GETNAMES()");
    if (!names) return nullptr;
    s.titles = *names;
    return s.titles.c_str();
}

namespace {

// A conversation with the open graph titled t that TITLE("t") cannot name
// (a quote, or too long for a topic): GRAPH(n), n its first place in the
// titles Chartix lists, and only when that graph still has the title.
std::unique_ptr<DdeClientConversation> ConnectListedGraph(ClientState& s, const std::string& t) {
    if (!s.app) return nullptr;
    const std::optional<std::string> names = s.app->Request("GETNAMES()");
    if (!names) return nullptr;
    std::size_t index = 0, at = 0;
    for (;; ++index) {
        const std::size_t end = names->find('\n', at);
        if (end == std::string::npos) return nullptr;
        if (names->compare(at, end - at, t) == 0) break;
        at = end + 1;
    }
    auto conv = DdeClientConversation::Connect(kService, "GRAPH(" + std::to_string(index) + ")");
    if (!conv || conv->Request("GETNAME()") != t) return nullptr;
    return conv;
}

}  // namespace

int Plot_GetGraphWithTitle(PlotAppContext, const char* title) {
    ClientState& s = State();
    std::string t = Text(title);
    // A live conversation with a graph of this title is used again.
    if (!t.empty()) {
        for (std::size_t i = 0; i < s.graphs.size(); ++i) {
            Graph& g = s.graphs[i];
            if (g.title == t && g.conv && g.conv->IsAlive() && g.conv->Request("GETNAME()") == t)
                return static_cast<int>(i);
        }
    }
    // The title travels inside TITLE("..."), which cannot hold a quote nor
    // pass the topic's length: such a graph is reached by its place.
    std::string topic = "TITLE(\"" + t + "\")";
    const bool named = t.find('"') == std::string::npos && topic.size() <= dde::kMaxNameLength;
    auto conv = named ? DdeClientConversation::Connect(kService, topic) : ConnectListedGraph(s, t);
    if (!conv) return -1;
    s.graphs.push_back(Graph{std::move(conv), t});
    return static_cast<int>(s.graphs.size() - 1);
}

const char* Plot_GetGraphTitle(int graph) {
    auto name = RequestOn(graph, "GETNAME()");
    if (!name) return nullptr;
    State().title = *name;
    return State().title.c_str();
}

int Plot_SetGraphAttributes(int graph, const char* title, double xFrom, double xTo, double xStep, double yFrom,
                            double yTo, double yStep, double xAxisAtY, double yAxisAtX, short xDecimals,
                            short yDecimals) {
    // Version 3 of the control packet: the only one that carries the decimals.
    std::vector<uint8_t> p;
    PutHeader(p, "*** Control V3 ***");
    PutText(p, title);
    for (double v : {xFrom, xTo, xStep, yFrom, yTo, yStep, xAxisAtY, yAxisAtX}) PutF64(p, v);
    PutU16(p, static_cast<uint16_t>(xDecimals));
    PutU16(p, static_cast<uint16_t>(yDecimals));
    return ExecutePacket(graph, p);
}

int Plot_AddLogicalCurve(int graph, const char* name, const char* title, const char* xUnits, const char* yUnits,
                         const char* xLabel, const char* yLabel, short style) {
    std::vector<uint8_t> p;
    PutHeader(p, "***LCurve V1 ***");
    for (const char* s : {name, title, xUnits, yUnits, xLabel, yLabel}) PutText(p, s);
    PutU16(p, static_cast<uint16_t>(style));
    return ExecutePacket(graph, p);
}

int Plot_AddData(int graph, const char* name, short count, const double* x, const double* y) {
    if (count < 0 || (count > 0 && (!x || !y))) return 1;
    std::vector<uint8_t> p;
    PutHeader(p, "*** Curve V1 ***");
    PutText(p, name);
    PutU16(p, static_cast<uint16_t>(count));
    for (short i = 0; i < count; ++i) PutF64(p, x[i]);
    for (short i = 0; i < count; ++i) PutF64(p, y[i]);
    return ExecutePacket(graph, p);
}

int Plot_ClearLogicalCurveData(int graph, const char* name) {
    return RequestOn(graph, "DELCURVEDATA(\"" + Text(name) + "\")") == "TRUE" ? 0 : 1;
}

int Plot_LogicalCurveExists(int graph, const char* name) {
    return RequestOn(graph, "CURVEEXISTS(\"" + Text(name) + "\")") == "TRUE" ? 0 : 1;
}

short Plot_AllowAutoRedraw(int graph, int allow) {
    auto was = RequestOn(graph, allow ? "ALLOWAUTOREDRAW(1)" : "ALLOWAUTOREDRAW(0)");
    if (was == "FALSE") return 0;
    return 1;
}

}  // extern "C"

namespace {

class ChartixLink final : public PlotLink {
public:
    int InitializePlotDDE(PlotAppContext a, const char* d, int f) override { return ::InitializePlotDDE(a, d, f); }
    void CleanupPlotDDE(PlotAppContext a) override { ::CleanupPlotDDE(a); }
    int Plot_IsOpen() override { return ::Plot_IsOpen(); }
    int Plot_GetVersion(PlotAppContext a) override { return ::Plot_GetVersion(a); }
    const char* Plot_GetGraphTitles(PlotAppContext a) override { return ::Plot_GetGraphTitles(a); }
    int Plot_GetGraphWithTitle(PlotAppContext a, const char* t) override { return ::Plot_GetGraphWithTitle(a, t); }
    const char* Plot_GetGraphTitle(int g) override { return ::Plot_GetGraphTitle(g); }
    int Plot_SetGraphAttributes(int g, const char* t, double a, double b, double c, double d, double e, double f,
                                double h, double i, short xd, short yd) override {
        return ::Plot_SetGraphAttributes(g, t, a, b, c, d, e, f, h, i, xd, yd);
    }
    int Plot_AddLogicalCurve(int g, const char* n, const char* t, const char* xu, const char* yu, const char* xl,
                             const char* yl, short s) override {
        return ::Plot_AddLogicalCurve(g, n, t, xu, yu, xl, yl, s);
    }
    int Plot_AddData(int g, const char* n, short c, const double* x, const double* y) override {
        return ::Plot_AddData(g, n, c, x, y);
    }
    int Plot_ClearLogicalCurveData(int g, const char* n) override { return ::Plot_ClearLogicalCurveData(g, n); }
    int Plot_LogicalCurveExists(int g, const char* n) override { return ::Plot_LogicalCurveExists(g, n); }
    short Plot_AllowAutoRedraw(int g, int a) override { return ::Plot_AllowAutoRedraw(g, a); }
};

}  // namespace

PlotLink& ChartixPlotLink() {
    static ChartixLink link;
    return link;
}

PlotWaitScope::PlotWaitScope(std::function<bool(int waitedMs)> whileWaiting)
    : scope_(std::make_unique<dde::ClientWaitScope>(std::move(whileWaiting))) {}

PlotWaitScope::~PlotWaitScope() = default;
