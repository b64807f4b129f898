// The plotting service over a real local socket, driven with raw
// conversations: topics, executes, requests and the conversation table.
#include "chartix_dde.h"
#include "plot_bitmap.h"

#include "../../platform/dde/tests/server_thread.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using Conv = DdeClientConversation;

// Builds the fixed 20-byte header that raw packets start with: the marker's characters are copied
// in and the rest stays zero. For example, "*** Curve V1 ***" is 16 characters, so 4 zero bytes
// follow. Callers here pass markers of at most 20 characters.
std::vector<uint8_t> Header(const char* h) {
    std::vector<uint8_t> b(20, 0);
    std::memcpy(b.data(), h, std::strlen(h));
    return b;
}

// The service and its document list live on one worker thread. Every read of docs_ or server_
// therefore goes through OnServer, while the client conversations are opened and driven from the
// test thread.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before the server is built, so that the registration below uses the private runtime
        // directory.
        ddetest::UsePrivateRuntimeDir();
        worker_ = std::make_unique<ddetest::ServerThread>();
        CDDEServer::Registration reg{};
        // reg is captured by reference and read after Run returns, so the check below relies on
        // Run finishing the lambda before it returns.
        worker_->Run([&] {
            server_ = std::make_unique<CDDEPlotServer>(docs_);
            reg = server_->Register();
        });
        // Anything but Registered (for example, the name already taken) ends the test here, before
        // any conversation is tried.
        ASSERT_EQ(reg, CDDEServer::Registration::Registered);
    }
    void TearDown() override {
        // The server is destroyed on the thread that made it, and before the thread itself goes.
        worker_->Run([this] { server_.reset(); });
        worker_.reset();
    }
    template <class F> auto OnServer(F f) { return worker_->Call(f); }
    // Returns null when the service refuses the topic. The service name is always "CHARTIX".
    std::unique_ptr<Conv> Open(const std::string& topic) { return Conv::Connect("CHARTIX", topic); }
    std::size_t DocCount() {
        return OnServer([this] { return docs_.Count(); });
    }
    // Polls cond on the server thread up to 200 times, 5 ms apart (about 1 s in all). A timeout is
    // not reported here: the EXPECT that follows each call shows the failure.
    void WaitFor(const std::function<bool()>& cond) {
        for (int i = 0; i < 200 && !OnServer(cond); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // The server holds docs_, and members are destroyed in reverse order, so the list is declared
    // first and outlives server_.
    plotproto::PlotDocumentList docs_;
    std::unique_ptr<ddetest::ServerThread> worker_;
    std::unique_ptr<CDDEPlotServer> server_;
};

TEST_F(ServiceTest, TopicsBindConversationsToDocuments) {
    Conv::ConnectResult res;
    EXPECT_EQ(Conv::Connect("CHARTIX", "TITLE(\"open", &res), nullptr);
    EXPECT_EQ(res, Conv::ConnectResult::Refused);
    EXPECT_EQ(Conv::Connect("CHARTIX", "GRAPHS", &res), nullptr);
    // The topic is matched without regard to case below ("Application", "title"), but the service
    // name must match exactly.
    EXPECT_EQ(Conv::Connect("chartix", "APPLICATION", &res), nullptr);  // service names are exact
    EXPECT_EQ(DocCount(), 0u);

    auto app = Open("Application");
    ASSERT_TRUE(app);
    auto a1 = Open("TITLE(\"A\")");
    auto a2 = Open("title(\"A\")");
    auto data = Open("DATA");
    ASSERT_TRUE(a1 && a2 && data);
    // a1 and a2 name the same title and share one document. DATA makes a second, untitled
    // document.
    EXPECT_EQ(DocCount(), 2u);
    EXPECT_EQ(a2->Request("GETNAME()"), "A");
    EXPECT_EQ(data->Request("GETNAME()"), "");
    // Documents()[0] is the document titled A, bound to both a1 and a2.
    EXPECT_EQ(OnServer([this] { return docs_.Documents()[0]->ConversationCount(); }), 2u);
    // Data goes to the document the conversation was bound to.
    auto lc = plotproto::BuildLogicalCurvePacket("c", "", "", "", "", "", 1);
    EXPECT_EQ(data->Execute(lc.data(), lc.size()), dde::kFack);
    EXPECT_EQ(a1->Request("CURVEEXISTS(\"c\")"), "FALSE");
    EXPECT_EQ(data->Request("CURVEEXISTS(\"c\")"), "TRUE");

    // Each title is followed by a newline. The untitled DATA document is not listed.
    EXPECT_EQ(app->Request("GETNAMES()"), "A\n");
    EXPECT_EQ(app->Request("GETVERSION()"), "Version 3.1 Alpha 7  September 4, 2003");
    // The application topic accepts pokes but not packets. The document topic refuses advise
    // loops.
    EXPECT_EQ(app->Execute(lc.data(), lc.size()), dde::kNotProcessed);
    EXPECT_EQ(app->Poke("X", "1", 1), dde::kFack);
    EXPECT_EQ(a1->Poke("X", "1", 1), dde::kFack);
    EXPECT_FALSE(a1->AdviseStart("GETNAME()"));

    // Ending a conversation leaves the plot open.
    a2.reset();
    // The server handles the disconnect on its own thread some time later, so the count is polled
    // before it is checked.
    WaitFor([this] { return docs_.Documents()[0]->ConversationCount() == 1; });
    EXPECT_EQ(OnServer([this] { return docs_.Documents()[0]->ConversationCount(); }), 1u);
    EXPECT_EQ(DocCount(), 2u);
}

TEST_F(ServiceTest, ClosingAPlotEndsItsConversations) {
    auto a = Open("TITLE(\"A\")");
    auto b = Open("TITLE(\"A\")");
    auto other = Open("TITLE(\"B\")");
    // Documents()[0] is A. Closing it drops both a and b, but not other, which is bound to B.
    OnServer([this] { return docs_.Close(docs_.Documents()[0]); });
    auto t0 = std::chrono::steady_clock::now();
    // A conversation that has ended answers with nullopt rather than a value.
    EXPECT_EQ(a->Request("GETNAME()"), std::nullopt);
    EXPECT_EQ(b->Execute("x", 1), std::nullopt);
    EXPECT_FALSE(a->IsAlive());
    // Waiting for an answer would take the conversation's 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(other->Request("GETNAME()"), "B");
    // The server's count of conversations falls to 1 (only other) asynchronously.
    WaitFor([this] { return server_->ConversationCount() == 1; });
    EXPECT_EQ(OnServer([this] { return server_->ConversationCount(); }), 1u);
    // The title now makes a new plot.
    auto again = Open("TITLE(\"A\")");
    EXPECT_EQ(DocCount(), 2u);
    EXPECT_EQ(again->Request("GETNAME()"), "A");
}

TEST_F(ServiceTest, PacketsAreCheckedAgainstTheirSize) {
    auto g = Open("TITLE(\"G\")");
    auto lc = plotproto::BuildLogicalCurvePacket("c", "", "", "", "", "", 1);
    // The curve must exist before data for it is accepted.
    ASSERT_EQ(g->Execute(lc.data(), lc.size()), dde::kFack);
    // 4094 points fill 65528 bytes; 4095 would need 65544, beyond what the
    // service reads of one execute.
    std::vector<double> v(4095, 2.0);
    auto fits = plotproto::BuildCurveDataPacket("c", 4094, v.data(), v.data());
    auto over = plotproto::BuildCurveDataPacket("c", 4095, v.data(), v.data());
    EXPECT_EQ(fits.size(), 65528u);
    // The over-sized packet is refused whole, so nothing of it reaches the curve.
    EXPECT_EQ(g->Execute(over.data(), over.size()), dde::kNotProcessed);
    EXPECT_EQ(g->Execute(fits.data(), fits.size()), dde::kFack);
    // A short execute does not replay the packet before it.
    EXPECT_EQ(g->Execute(fits.data(), 10), dde::kNotProcessed);
    // An empty execute is refused the same way.
    EXPECT_EQ(g->Execute(nullptr, 0), dde::kNotProcessed);
    auto bad = Header("*** Curve V1 ***");
    bad.insert(bad.end(), {'c', 0, 0xFF, 0xFF, 1, 2, 3});
    // A malformed curve packet is refused without ending the conversation, as IsAlive shows.
    EXPECT_EQ(g->Execute(bad.data(), bad.size()), dde::kNotProcessed);
    EXPECT_TRUE(g->IsAlive());
    // One run, from fits: the over-sized, short, empty and malformed packets added nothing.
    EXPECT_EQ(OnServer([this] { return docs_.Documents()[0]->GetPlot().FindCurve("c")->runs.size(); }), 1u);
}

// Every packet kind and request item through the socket, in one sequence.
TEST_F(ServiceTest, EveryPacketAndItemOverTheSocket) {
    auto g = Open("DATA");
    ASSERT_TRUE(g);
    // Appends the double's bytes in the host's own order, as the raw packets here are laid out.
    auto f64 = [](std::vector<uint8_t>& b, double v) {
        uint8_t raw[8];
        std::memcpy(raw, &v, 8);
        b.insert(b.end(), raw, raw + 8);
    };
    auto v2 = Header("*** Control V2 ***");
    v2.insert(v2.end(), {'V', '2', 0});
    for (int i = 1; i <= 8; ++i) f64(v2, i);
    // 20 header bytes plus 8 doubles make 84 bytes. The packet is padded with zeros to 172 bytes,
    // and the title goes at byte 92. GETNAME below reports that title, so this later packet
    // overrides the V2 one.
    auto pc = Header("**CONTROL PACKET**");
    for (int i = 1; i <= 8; ++i) f64(pc, 10 * i);
    pc.resize(172, 0);
    std::memcpy(pc.data() + 92, "Old form", 8);
    // Makes a 3392-byte packet with the point count in byte 0, the title from byte 2, x values
    // from byte 182 and y values from byte 1782. For example, n = 3 writes x 0,1,2 and y 0,2,4.
    auto legacy = [&](const std::string& title, int n) {
        std::vector<uint8_t> b(3392, 0);
        b[0] = static_cast<uint8_t>(n);
        std::memcpy(b.data() + 2, title.data(), title.size());
        for (int i = 0; i < n; ++i) {
            double x = i, y = 2 * i;
            std::memcpy(b.data() + 182 + 8 * i, &x, 8);
            std::memcpy(b.data() + 1782 + 8 * i, &y, 8);
        }
        return b;
    };
    double xs[2] = {1, 2};
    struct Step {
        std::vector<uint8_t> packet;
        uint16_t status;
    };
    std::vector<Step> steps{
        {v2, dde::kFack},
        {pc, dde::kFack},
        {plotproto::BuildGraphControlPacket(3, "", {0, 1, 1, 0, 1, 1, 0, 0}, 0, 2), dde::kFack},
        {plotproto::BuildLogicalCurvePacket("a", "A", "", "", "", "", 1), dde::kFack},
        {plotproto::BuildCurveDataPacket("a", 2, xs, xs), dde::kFack},
        {legacy("b", 3), dde::kFack},
        {legacy(plotproto::kSameCurveMarker, 2), dde::kFack},
        {std::vector<uint8_t>(3393, 0), dde::kNotProcessed},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Names the failing step's index in the failure output.
        SCOPED_TRACE(i);
        EXPECT_EQ(g->Execute(steps[i].packet.data(), steps[i].packet.size()), steps[i].status);
    }
    EXPECT_EQ(g->Request("GETNAME()"), "Old form");
    EXPECT_TRUE(OnServer([this] {
        const Plot& p = docs_.Documents()[0]->GetPlot();
        // Curve b has two runs: the legacy "b" packet made one, and the same-curve marker packet
        // appended the other.
        return p.liveAxes.yDecimals == 2 && p.FindCurve("b")->runs.size() == 2 && p.FindCurve("a")->runs.size() == 1;
    }));
    // The requests depend on their order: "a" exists until DELCURVE. ALLOWAUTOREDRAW answers with
    // the previous setting, so 0 gets TRUE (redraw was on) and then 1 gets FALSE. A document topic
    // gives no answer to GETVERSION.
    std::vector<std::pair<std::string, std::optional<std::string>>> asks{
        {"CURVEEXISTS(\"a\")", "TRUE"},  {"MOVECURVETOSTART(\"b\")", "TRUE"}, {"MOVECURVETOEND(\"b\")", "TRUE"},
        {"DELCURVEDATA(\"b\")", "TRUE"}, {"DELCURVE(\"a\")", "TRUE"},         {"CURVEEXISTS(\"a\")", "FALSE"},
        {"ALLOWAUTOREDRAW(0)", "TRUE"},  {"ALLOWAUTOREDRAW(1)", "FALSE"},     {"REMOVEALLCURVES()", "TRUE"},
        {"CURVEEXISTS(\"b\")", "FALSE"}, {"GETVERSION()", std::nullopt},
    };
    for (const auto& [item, answer] : asks) EXPECT_EQ(g->Request(item), answer) << item;
    EXPECT_TRUE(g->IsAlive());
}

TEST_F(ServiceTest, LongTitleListsAreAnsweredWhole) {
    // More than 65535 bytes of titles in all.
    OnServer([this] {
        // Each title is 4 digits plus 246 't' characters, 250 in all. With its newline that makes
        // 251 bytes, and 300 of them come to 75300 bytes.
        for (int i = 0; i < 300; ++i) {
            PlotDocument* d = docs_.CreateDocument();
            d->GetPlot().SetTitle(std::to_string(1000 + i) + std::string(246, 't'));
        }
        return 0;
    });
    auto app = Open("APPLICATION");
    auto names = app->Request("GETNAMES()");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->size(), 300u * 251);
    // Titles are listed in the order their documents were made, from 1000 through 1299.
    EXPECT_EQ(names->substr(0, 4), "1000");
    EXPECT_EQ(names->substr(names->size() - 251, 4), "1299");
}

TEST(PlotBitmap, WritesABmpFile) {
    const ddetest::TempFolder folder("plotbmp");
    ASSERT_FALSE(folder.path().empty());
    const std::string dir = folder.path();
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    std::string path = dir + "/plot.bmp";
    std::string error;
    ASSERT_TRUE(ExportBitmap(picture, path, &error)) << error;
    QImage back(QString::fromStdString(path), "BMP");
    EXPECT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.pixelColor(5, 5), QColor(Qt::red));
    // The written file holds at least 24 bits per pixel.
    EXPECT_EQ(back.depth() >= 24, true);
    std::ifstream f(path, std::ios::binary);
    char magic[2] = {};
    // Every BMP file starts with the two bytes "BM".
    f.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
    // A null image is refused, and no file is left at the path.
    EXPECT_FALSE(ExportBitmap(QImage(), dir + "/none.bmp", &error));
    EXPECT_FALSE(std::ifstream(dir + "/none.bmp").good());
}

}  // namespace
