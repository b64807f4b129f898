/*
 * Tests the plotproto layer: the byte layouts written by the packet builders, and header matching
 * and bounds checks in DecodePacket. It also covers HandleDocExecute applying decoded packets to a
 * PlotDocument, the fixed-size legacy curve packet, request items answered by a document or the
 * application, and topics resolved to documents in a PlotDocumentList. Expected packets are built
 * with packettest::Bytes, whose str, i16 and f64 calls append fields in order. The sizes checked
 * here show that a header takes 20 bytes and an empty string one byte. A packet DecodePacket
 * refuses decodes to std::monostate, and HandleDocExecute then returns false without touching the
 * document.
 */
#include "plot_protocol.h"

#include <gtest/gtest.h>

#include "../../platform/chartlink/tests/packet_bytes.h"

#include <cstring>

using namespace plotproto;

namespace {

using packettest::Bytes;

// Passes the whole vector as one packet and returns whether the document accepted it.
bool Exec(PlotDocument& doc, const std::vector<uint8_t>& b) { return HandleDocExecute(doc, b.data(), b.size()); }

TEST(PlotPackets, BuildersMatchTheLayouts) {
    EXPECT_EQ(BuildLogicalCurvePacket("n", "t", "", "m", "", "L", 3),
              Bytes("***LCurve V1 ***").str("n").str("t").str("").str("m").str("").str("L").i16(3).b);
    double x[2] = {1.5, 2}, y[2] = {-1, 1e10};
    // With two points, all x values come first, then all y values, each as an 8-byte double.
    std::vector<uint8_t> data = BuildCurveDataPacket("c", 2, x, y);
    EXPECT_EQ(data, Bytes("*** Curve V1 ***").str("c").i16(2).f64(1.5).f64(2).f64(-1).f64(1e10).b);
    // 20 header bytes, 2 for "c" with its terminator, 2 for the count and 32 for four doubles.
    EXPECT_EQ(data.size(), 20u + 2 + 2 + 32);
    AxisValues a{0, 100, 10, 0, 0.5, 0.01, 0, 0};
    std::vector<uint8_t> v3 = BuildGraphControlPacket(3, "", a, 1, 2);
    Bytes want("*** Control V3 ***");
    want.str("");
    for (double v : {0.0, 100.0, 10.0, 0.0, 0.5, 0.01, 0.0, 0.0}) want.f64(v);
    want.i16(1).i16(2);
    EXPECT_EQ(v3, want.b);
    // 20 header bytes, 1 for the empty title, 64 for eight doubles and 4 for the two decimals.
    EXPECT_EQ(v3.size(), 20u + 1 + 64 + 4);
    // The doubles follow the title unaligned: at 21 here, not 24.
    double first;
    // 29 is 21 plus 8, so this reads the second double, 100, straight from the bytes.
    std::memcpy(&first, v3.data() + 29, 8);
    EXPECT_EQ(first, 100.0);
}

TEST(PlotPackets, HeadersAndTheirComparedLengths) {
    // The sixteenth byte of a curve header is not compared; case is ignored.
    Bytes data("*** curve v1 **#");
    data.str("c").i16(1).f64(1).f64(2);
    EXPECT_TRUE(std::holds_alternative<CurveDataPacket>(DecodePacket(data.b.data(), data.b.size())));
    Bytes lcurve("***lcurve v1 **#");  // sixteen bytes compared here
    lcurve.str("n").str("").str("").str("").str("").str("").i16(0);
    // The same stray last byte makes the LCurve header unrecognised, so the packet decodes to
    // monostate even though all its fields are present.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(DecodePacket(lcurve.b.data(), lcurve.b.size())));
    // A V2 control packet has a title and eight doubles but no decimals. Its version is reported
    // as 2, and its eighth double, 7, lands in yAxisAtX.
    Bytes v2("*** control v2 ***");
    v2.str("T");
    for (int i = 0; i < 8; ++i) v2.f64(i);
    auto p = DecodePacket(v2.b.data(), v2.b.size());
    ASSERT_TRUE(std::holds_alternative<GraphControlPacket>(p));
    EXPECT_EQ(std::get<GraphControlPacket>(p).version, 2);
    EXPECT_EQ(std::get<GraphControlPacket>(p).axes.yAxisAtX, 7);
}

TEST(PlotPackets, FieldsRunningPastThePacketAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // One i16 short of a full V3 packet.
    Bytes v3("*** Control V3 ***");
    v3.str("T");
    for (int i = 0; i < 8; ++i) v3.f64(i);
    v3.i16(1);  // yDecimals missing
    // One double short of a full V2 packet.
    Bytes v2("*** Control V2 ***");
    v2.str("T");
    for (int i = 0; i < 7; ++i) v2.f64(i);
    // The fixed-size control packet is accepted at 172 bytes, as shown further down; this one is a
    // byte shorter.
    Bytes pc("**CONTROL PACKET**");
    pc.b.resize(171);
    std::vector<Case> cases{
        {"empty", {}},
        {"short of a header", Bytes().str("***LCurve V1").b},
        {"lcurve without style", Bytes("***LCurve V1 ***").str("n").str("").str("").str("").str("").str("").b},
        {"lcurve string without NUL",
         [] {
             auto b = Bytes("***LCurve V1 ***").b;
             b.push_back('x');
             return b;
         }()},
        {"curve count beyond data", Bytes("*** Curve V1 ***").str("c").i16(2).f64(1).f64(2).f64(3).b},
        {"curve count 65535", Bytes("*** Curve V1 ***").str("c").i16(0xFFFF).f64(1).b},
        {"curve without count", Bytes("*** Curve V1 ***").str("c").b},
        {"v3 short", v3.b},
        {"v2 short", v2.b},
        {"plot control 171 bytes", pc.b},
        {"3393 bytes, no header", std::vector<uint8_t>(3393, 0)},
        {"legacy count 201",
         [] {
             // A legacy packet is 3392 bytes, and its first byte is the low byte of the point
             // count. 201 is one more than the 200 doubles each coordinate area holds in the
             // Legacy layout below.
             std::vector<uint8_t> b(3392, 0);
             b[0] = 201;
             return b;
         }()},
        {"legacy count negative",
         [] {
             // b[1] is the high byte of the count, which Legacy writes low byte first; 0x80 there
             // sets its top bit.
             std::vector<uint8_t> b(3392, 0);
             b[1] = 0x80;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(DecodePacket(c.bytes.data(), c.bytes.size())));
        // Each case gets a fresh document with one empty curve and the changed mark cleared, so
        // any effect of a refused packet would show.
        PlotDocument doc;
        doc.DefineCurve("c", {}, {}, {}, {}, {}, 0, true);
        doc.SetDirty(false);
        EXPECT_FALSE(Exec(doc, c.bytes));
        EXPECT_FALSE(doc.IsDirty());
        EXPECT_EQ(doc.GetPlot().FindCurve("c")->runs.size(), 0u);
    }
}

TEST(PlotPackets, ExecutesOnADocument) {
    PlotDocument doc;
    // A curve definition: empty texts are not given, the name always is.
    EXPECT_TRUE(Exec(doc, Bytes("***LCurve V1 ***").str("").str("").str("yr").str("").str("").str("Vol").i16(2).b));
    // The name was empty, yet the curve is found under "", and style 2 maps to kStyleBar.
    const PlotCurve* c = doc.GetPlot().FindCurve("");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->xUnits, "yr");
    EXPECT_EQ(c->yUnits, std::nullopt);
    EXPECT_EQ(c->style, kStyleBar);
    // Data for it, with n = 0 refused and an unknown name refused.
    EXPECT_TRUE(Exec(doc, Bytes("*** Curve V1 ***").str("").i16(2).f64(1).f64(2).f64(3).f64(4).b));
    EXPECT_FALSE(Exec(doc, Bytes("*** Curve V1 ***").str("").i16(0).b));
    EXPECT_FALSE(Exec(doc, Bytes("*** Curve V1 ***").str("nope").i16(1).f64(1).f64(2).b));
    ASSERT_EQ(c->runs.size(), 1u);
    EXPECT_EQ(c->runs[0].points[1].x, 2);
    EXPECT_EQ(c->runs[0].points[0].y, 3);

    // V2 sets decimals 0; the fixed-size packet reads 20-83 and 92-171 only.
    Bytes v3("*** Control V3 ***");
    v3.str("Graph");
    for (int i = 1; i <= 8; ++i) v3.f64(i);
    v3.i16(1).i16(2);
    EXPECT_TRUE(Exec(doc, v3.b));
    EXPECT_EQ(doc.GetPlot().liveAxes.yDecimals, 2);
    EXPECT_EQ(doc.GetPlot().title, "Graph");
    // With an empty title the V2 packet leaves "Graph" in place. It sets yDecimals to 0 because it
    // carries no decimals, and its eighth double, 80, becomes yAxisAtX.
    Bytes v2("*** Control V2 ***");
    v2.str("");
    for (int i = 1; i <= 8; ++i) v2.f64(i * 10);
    EXPECT_TRUE(Exec(doc, v2.b));
    EXPECT_EQ(doc.GetPlot().liveAxes.yDecimals, 0);
    EXPECT_EQ(doc.GetPlot().liveAxes.yAxisAtX, 80);
    EXPECT_EQ(doc.GetPlot().title, "Graph");
    // The header and eight doubles fill bytes 0 to 83, four skipped shorts fill 84 to 91, and an
    // 80-byte title fills 92 to 171: 172 bytes in all. xFrom comes from the first double, 100, and
    // xDecimals is 0 whatever the shorts hold.
    Bytes pc("**CONTROL PACKET**");
    for (int i = 1; i <= 8; ++i) pc.f64(i * 100);
    pc.i16(7).i16(7).i16(7).i16(7);  // 84-91: not read
    std::string title(85, 'T');      // 80 are taken
    pc.b.insert(pc.b.end(), title.begin(), title.begin() + 80);
    ASSERT_EQ(pc.b.size(), 172u);
    EXPECT_TRUE(Exec(doc, pc.b));
    EXPECT_EQ(doc.GetPlot().title, std::string(80, 'T'));
    EXPECT_EQ(doc.GetPlot().liveAxes.xFrom, 100);
    EXPECT_EQ(doc.GetPlot().liveAxes.xDecimals, 0);
}

// Builds a legacy curve packet. The count sits in bytes 0 and 1, low byte first. Zero-padded text
// fields follow: an 80-byte title at 2, 20-byte x units at 82, 20-byte y units at 102, a 30-byte x
// label at 122 and a 30-byte field at 152. Then come x values at 182 and y values at 1782, 200
// doubles each. Point i has x = base + i and y = -(base + i).
std::vector<uint8_t> Legacy(const std::string& title, int count, double base) {
    std::vector<uint8_t> b(3392, 0xEE);  // 3382-3391 and unused slots: garbage
    b[0] = static_cast<uint8_t>(count);
    b[1] = 0;
    // Zero-fills the whole field first, then copies at most width bytes, so a string as long as
    // the field carries no terminator.
    auto put = [&](std::size_t off, std::size_t width, const std::string& s) {
        std::fill(b.begin() + static_cast<long>(off), b.begin() + static_cast<long>(off + width), 0);
        std::memcpy(b.data() + off, s.data(), std::min(width, s.size()));
    };
    put(2, 80, title);
    put(82, 20, "yr");
    put(102, 20, "");
    put(122, 30, std::string(30, 'X'));  // full width: taken up to the width
    put(152, 30, "Vol");
    for (int i = 0; i < count; ++i) {
        double x = base + i, y = -(base + i);
        std::memcpy(b.data() + 182 + 8 * i, &x, 8);
        std::memcpy(b.data() + 1782 + 8 * i, &y, 8);
    }
    return b;
}

TEST(PlotPackets, LegacyCurvePackets) {
    PlotDocument doc;
    // A title that starts with kSameCurveMarker continues the newest curve, whatever text follows
    // the marker.
    std::string marker = std::string(kSameCurveMarker) + "tail";
    EXPECT_TRUE(Exec(doc, Legacy(marker, 3, 0)));  // no curve yet: acknowledged, ignored
    EXPECT_EQ(doc.GetPlot().CurveCount(), 0);
    // Base 1 gives x values 1 to 200, so point 199 has x 200. The continuation with base 500 adds
    // a second run whose point 1 has y -501.
    EXPECT_TRUE(Exec(doc, Legacy("Stem", 200, 1)));
    EXPECT_TRUE(Exec(doc, Legacy(marker, 2, 500)));
    // The curve named Zero is still defined, which is why the count below is 2, but its empty run
    // is not stored and the packet reports false.
    EXPECT_FALSE(Exec(doc, Legacy("Zero", 0, 0)));  // the run of 0 points is not stored
    ASSERT_EQ(doc.GetPlot().CurveCount(), 2);
    const PlotCurve* c = doc.GetPlot().CurveInSlot(0);
    EXPECT_EQ(c->name, "Stem");
    EXPECT_EQ(c->title, "Stem");
    EXPECT_EQ(c->xUnits, "yr");
    EXPECT_EQ(c->yUnits, std::nullopt);
    EXPECT_EQ(c->xLabel, std::string(30, 'X'));
    ASSERT_EQ(c->runs.size(), 2u);
    EXPECT_EQ(c->runs[0].Count(), 200);
    EXPECT_EQ(c->runs[0].points[199].x, 200);
    EXPECT_EQ(c->runs[1].points[1].y, -501);
}

// Op names match regardless of case, but GETNAME() followed by a space is Unknown. The argument is
// whatever follows the opening (" with its last two characters cut off, so a missing closing quote
// or bracket costs real characters, and an inner quote is kept. For example, CURVEEXISTS("A leaves
// "A", and cutting two leaves nothing. An argument without the opening quote makes the item
// Unknown.
TEST(PlotRequests, ItemParsing) {
    struct Case {
        const char* item;
        RequestOp op;
        const char* arg;
    };
    const Case cases[] = {
        {"GETNAME()", RequestOp::GetName, ""},
        {"getname()", RequestOp::GetName, ""},
        {"GETNAME() ", RequestOp::Unknown, ""},
        {"CURVEEXISTS(\"Age\")", RequestOp::CurveExists, "Age"},
        {"CURVEEXISTS(\"Age\"", RequestOp::CurveExists, "Ag"},  // the last two go, whatever they are
        {"CURVEEXISTS(\"A", RequestOp::CurveExists, ""},
        {"delcurvedata(\"x\")", RequestOp::DelCurveData, "x"},
        {"DELCURVE(\"x\")", RequestOp::DelCurve, "x"},
        {"REMOVEALLCURVES()", RequestOp::RemoveAllCurves, ""},
        {"MOVECURVETOSTART(\"a b\")", RequestOp::MoveCurveToStart, "a b"},
        {"MOVECURVETOEND(\"q\"x\")", RequestOp::MoveCurveToEnd, "q\"x"},
        {"CURVEEXISTS(x)", RequestOp::Unknown, ""},
        {"NOSUCH(\"x\")", RequestOp::Unknown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        DocRequest r = ParseDocRequest(c.item);
        EXPECT_EQ(r.op, c.op);
        EXPECT_EQ(r.argument, c.arg);
    }
    // AllowAutoRedraw is on only for the digit 1, and a missing closing bracket is tolerated. TRUE
    // and 2 both read as off, and an empty argument still parses as the op.
    EXPECT_TRUE(ParseDocRequest("ALLOWAUTOREDRAW(1)").on);
    EXPECT_TRUE(ParseDocRequest("allowautoredraw(1").on);
    EXPECT_FALSE(ParseDocRequest("ALLOWAUTOREDRAW(TRUE)").on);
    EXPECT_FALSE(ParseDocRequest("ALLOWAUTOREDRAW(2)").on);
    EXPECT_EQ(ParseDocRequest("ALLOWAUTOREDRAW(").op, RequestOp::AllowAutoRedraw);
}

// Each answer is text: "TRUE" or "FALSE" for most items, and the title for GETNAME, which is empty
// on an untitled plot. An unknown item gives nullopt. Curve names match case-sensitively.
TEST(PlotRequests, AnswersOnAPlot) {
    PlotDocument doc;
    doc.DefineCurve("x", {}, {}, {}, {}, {}, 0, true);
    doc.DefineCurve("y", {}, {}, {}, {}, {}, 0, true);
    auto ask = [&](const std::string& item) { return HandleDocRequest(doc, item); };
    EXPECT_EQ(ask("GETNAME()"), "");
    EXPECT_EQ(ask("CURVEEXISTS(\"x\")"), "TRUE");
    EXPECT_EQ(ask("CURVEEXISTS(\"X\")"), "FALSE");
    EXPECT_EQ(ask("DELCURVE(\"X\")"), "FALSE");
    EXPECT_EQ(ask("delcurve(\"x\")"), "TRUE");
    EXPECT_EQ(ask("CURVEEXISTS(\"x\")"), "FALSE");
    // DELCURVEDATA succeeds only on an existing curve, and x was deleted just above.
    EXPECT_EQ(ask("DELCURVEDATA(\"y\")"), "TRUE");
    EXPECT_EQ(ask("DELCURVEDATA(\"x\")"), "FALSE");
    EXPECT_EQ(ask("MOVECURVETOSTART(\"y\")"), "TRUE");
    EXPECT_EQ(ask("MOVECURVETOEND(\"zz\")"), "FALSE");
    // The answer is the setting being replaced: on to off answers TRUE, off to off FALSE, off to
    // on FALSE, and on to on TRUE.
    EXPECT_EQ(ask("ALLOWAUTOREDRAW(0)"), "TRUE");
    EXPECT_EQ(ask("ALLOWAUTOREDRAW(0)"), "FALSE");
    EXPECT_EQ(ask("ALLOWAUTOREDRAW(1)"), "FALSE");
    EXPECT_EQ(ask("ALLOWAUTOREDRAW(1)"), "TRUE");
    // REMOVEALLCURVES answers TRUE even when no curve is left.
    EXPECT_EQ(ask("REMOVEALLCURVES()"), "TRUE");
    EXPECT_EQ(ask("REMOVEALLCURVES()"), "TRUE");
    EXPECT_EQ(ask("BOGUS()"), std::nullopt);
}

TEST(PlotTopics, ResolutionAndApplicationRequests) {
    PlotDocumentList docs;
    // The application topic matches regardless of case but not with a trailing space. An
    // unterminated TITLE is refused, while text after a closed TITLE(...) is ignored.
    EXPECT_EQ(ParseTopic("application").kind, TopicRequest::Application);
    EXPECT_EQ(ParseTopic("APPLICATION ").kind, TopicRequest::Refused);
    EXPECT_EQ(ParseTopic("Data").kind, TopicRequest::Data);
    EXPECT_EQ(ParseTopic("TITLE(\"open").kind, TopicRequest::Refused);
    EXPECT_EQ(ParseTopic("other").kind, TopicRequest::Refused);
    TopicRequest t = ParseTopic("title(\"A\") and more");
    EXPECT_EQ(t.kind, TopicRequest::Title);
    EXPECT_EQ(t.title, "A");

    EXPECT_EQ(HandleAppRequest(docs, "GETNAMES()"), "");
    // ResolveDocument creates a document for a title that finds none, and DATA gives an untitled
    // one.
    PlotDocument* a = ResolveDocument(docs, ParseTopic("TITLE(\"A\")"));
    PlotDocument* untitled = ResolveDocument(docs, ParseTopic("DATA"));
    PlotDocument* b = ResolveDocument(docs, ParseTopic("TITLE(\"B\")"));
    EXPECT_EQ(ResolveDocument(docs, ParseTopic("TITLE(\"A\")")), a);
    EXPECT_NE(ResolveDocument(docs, ParseTopic("TITLE(\"a\")")), a);  // titles case-sensitive
    // TITLE("") creates another document instead of reaching the untitled one. That makes five: A,
    // untitled, B, a and the empty title.
    EXPECT_NE(ResolveDocument(docs, ParseTopic("TITLE(\"\")")), untitled);
    EXPECT_EQ(untitled->GetPlot().title, std::nullopt);
    EXPECT_EQ(b->GetPlot().title, "B");
    EXPECT_EQ(docs.Count(), 5u);
    // GETNAMES lists non-empty titles in creation order, each followed by a newline; the untitled
    // document and the one titled "" are left out. With no documents it answers an empty string.
    EXPECT_EQ(HandleAppRequest(docs, "GETNAMES()"), "A\nB\na\n");
    EXPECT_EQ(HandleAppRequest(docs, "getversion()"), "Version 3.1 Alpha 7  September 4, 2003");
    // GETNAME is a document request, so the application gives no answer to it.
    EXPECT_EQ(HandleAppRequest(docs, "GETNAME()"), std::nullopt);
    // After the plot is closed, the title makes a new one.
    docs.Close(a);
    PlotDocument* again = ResolveDocument(docs, ParseTopic("TITLE(\"A\")"));
    EXPECT_EQ(again->GetPlot().title, "A");
    // The new A was created after the others, so it now comes last.
    EXPECT_EQ(HandleAppRequest(docs, "GETNAMES()"), "B\na\nA\n");
}

// A title names the graph of that whole title: one that is the start of
// another's, or holds another's as its start, is its own graph, whichever
// was opened first. A graph with an empty title is not listed and takes
// no place among the listed ones.
TEST(PlotTopics, ATitleReachesOnlyTheGraphOfThatWholeTitle) {
    PlotDocumentList docs;
    PlotDocument* longer = ResolveDocument(docs, ParseTopic("TITLE(\"Stand 1 volume\")"));
    PlotDocument* shorter = ResolveDocument(docs, ParseTopic("TITLE(\"Stand\")"));
    // CreateDocument adds a document without going through a topic. Its empty title keeps it out
    // of the listing and out of the GRAPH numbering.
    PlotDocument* empty = docs.CreateDocument();
    empty->GetPlot().SetTitle(std::string());
    // "Stand 1" is the start of the first title and itself starts with "Stand", yet it still gets
    // a third document of its own.
    PlotDocument* stand1 = ResolveDocument(docs, ParseTopic("TITLE(\"Stand 1\")"));
    ASSERT_EQ(docs.Count(), 4u);
    EXPECT_NE(stand1, longer);
    EXPECT_NE(stand1, shorter);
    EXPECT_EQ(stand1->GetPlot().title, "Stand 1");
    struct Case {
        const char* topic;
        PlotDocument* doc;
    } cases[] = {
        {"TITLE(\"Stand 1\")", stand1}, {"TITLE(\"Stand 1 volume\")", longer},
        {"TITLE(\"Stand\")", shorter},  {"GRAPH(0)", longer},
        {"GRAPH(1)", shorter},          {"GRAPH(2)", stand1},
        {"GRAPH(3)", nullptr},
    };
    // GRAPH(n) counts only listed graphs, in opening order, so index 2 is Stand 1. Index 3 finds
    // nothing and, unlike an unknown title, creates nothing, as the unchanged count shows.
    for (const Case& c : cases) EXPECT_EQ(ResolveDocument(docs, ParseTopic(c.topic)), c.doc) << c.topic;
    EXPECT_EQ(docs.Count(), 4u);
    EXPECT_EQ(HandleAppRequest(docs, "GETNAMES()"), "Stand 1 volume\nStand\nStand 1\n");
}

}  // namespace
