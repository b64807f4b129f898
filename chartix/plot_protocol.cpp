/*
 * Turns the plotting service's raw execute data into typed packets, parses request items and topic
 * names, and applies each to a plot document or to the registry of open documents. Execute data
 * goes DecodePacket, then HandleDocExecute, then a PlotDocument method; a request item goes
 * ParseDocRequest, then HandleDocRequest, which answers "TRUE", "FALSE" or text. ParseTopic reads
 * a topic and ResolveDocument binds it to a document, making one where the topic asks for it. The
 * Build functions write the same layouts from the client side, and PlotDocumentList is a registry
 * without windows that owns its documents.
 */
#include "plot_protocol.h"

#include <algorithm>
#include <cstring>

#include "plot_packet_bytes.h"
#include "akcase.h"
#include "aktext.h"

namespace plotproto {

namespace {

// Compares the first n bytes of data case-insensitively with text.
bool PrefixIs(const uint8_t* data, std::size_t size, const char* text, std::size_t n) {
    // A shorter buffer cannot carry the prefix; both sides are lowered as ASCII, so "getname()"
    // matches "GETNAME()".
    if (size < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (appkit::AsciiLower(static_cast<char>(data[i])) != appkit::AsciiLower(text[i])) return false;
    return true;
}
bool PrefixIs(const std::string& s, const char* text, std::size_t n) {
    return PrefixIs(reinterpret_cast<const uint8_t*>(s.data()), s.size(), text, n);
}
bool EqualsNoCase(const std::string& s, const char* text) {
    // Equal lengths first, then a prefix test over the whole string, make this a full
    // case-insensitive compare.
    return s.size() == std::strlen(text) && PrefixIs(s, text, s.size());
}

// Reads little-endian fields forward from pos; the first failed read clears ok for good and every
// later read returns zero, so a decoder can make all its reads and test ok once.
class Cursor {
public:
    Cursor(const uint8_t* p, std::size_t n, std::size_t pos) : p_(p), n_(n), pos_(pos) {}
    bool ok = true;
    std::string Str() {
        if (!ok || pos_ > n_) return Fail<std::string>();
        // A text runs to the next NUL in the buffer, which is consumed too; with no NUL before the
        // end the read fails.
        const void* nul = std::memchr(p_ + pos_, 0, n_ - pos_);
        if (!nul) return Fail<std::string>();
        std::size_t len = static_cast<const uint8_t*>(nul) - (p_ + pos_);
        std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
        pos_ += len + 1;
        return s;
    }
    uint16_t U16() {
        if (!ok || n_ - pos_ < 2) return Fail<uint16_t>();
        // Assembled low byte first, whatever the host's byte order.
        uint16_t v = static_cast<uint16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    double F64() {
        if (!ok || n_ - pos_ < 8) return Fail<double>();
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p_[pos_ + i]) << (8 * i);
        pos_ += 8;
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::size_t Left() const { return ok ? n_ - pos_ : 0; }

private:
    template <class T> T Fail() {
        ok = false;
        return T{};
    }
    const uint8_t* p_;
    std::size_t n_;
    std::size_t pos_;
};

PlotText Given(std::string s) {
    // An empty field becomes nullopt, the model's "not given".
    if (s.empty()) return std::nullopt;
    return s;
}

// A fixed-width text field: up to its width, ended at the first NUL.
std::string FixedText(const uint8_t* p, std::size_t width) {
    const void* nul = std::memchr(p, 0, width);
    // A field filled to its width has no NUL and is taken whole: an 80-byte title of 80 letters
    // yields all 80.
    std::size_t len = nul ? static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - p) : width;
    return std::string(reinterpret_cast<const char*>(p), len);
}

double DoubleAt(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

AxisValues ReadAxes(Cursor& c) {
    AxisValues a;
    // Eight doubles, 64 bytes, in this fixed order; a short buffer leaves the rest 0 and clears
    // ok.
    for (double* v : {&a.xFrom, &a.xTo, &a.xStep, &a.yFrom, &a.yTo, &a.yStep, &a.xAxisAtY, &a.yAxisAtX}) *v = c.F64();
    return a;
}

}  // namespace

Packet DecodePacket(const uint8_t* data, std::size_t size) {
    if (!data) return std::monostate{};
    // Packets with a header are tested first; none can be shorter than it.
    if (size >= kHeaderSize) {
        // Headers match on a case-insensitive prefix of the given length, and every header
        // packet's fields start at byte 20.
        if (PrefixIs(data, size, kLogicalCurveHeader, 16)) {
            Cursor c(data, size, kHeaderSize);
            LogicalCurvePacket p;
            p.name = c.Str();
            p.title = Given(c.Str());
            p.xUnits = Given(c.Str());
            p.yUnits = Given(c.Str());
            p.xLabel = Given(c.Str());
            p.yLabel = Given(c.Str());
            p.style = c.U16();
            if (!c.ok) return std::monostate{};
            return p;
        }
        if (PrefixIs(data, size, kCurveDataHeader, 15)) {
            Cursor c(data, size, kHeaderSize);
            CurveDataPacket p;
            p.name = c.Str();
            std::size_t n = c.U16();
            // n is at most 65535, and the data must hold n x values, then n y values (16 bytes a
            // point, 48 for n = 3), before anything is sized, so a false count never allocates
            // beyond the packet.
            if (!c.ok || c.Left() < n * 16) return std::monostate{};
            p.x.resize(n);
            p.y.resize(n);
            for (auto& v : p.x) v = c.F64();
            for (auto& v : p.y) v = c.F64();
            return p;
        }
        bool v2 = PrefixIs(data, size, kControlV2Header, 18);
        if (v2 || PrefixIs(data, size, kControlV3Header, 18)) {
            Cursor c(data, size, kHeaderSize);
            GraphControlPacket p;
            // Version 2 carries no decimal counts, so they stay 0.
            p.version = v2 ? 2 : 3;
            p.title = Given(c.Str());
            p.axes = ReadAxes(c);
            if (!v2) {
                p.xDecimals = static_cast<int16_t>(c.U16());
                p.yDecimals = static_cast<int16_t>(c.U16());
            }
            if (!c.ok) return std::monostate{};
            return p;
        }
        if (PrefixIs(data, size, kPlotControlHeader, 18)) {
            // A fixed layout of 172 bytes: header at 0-19, axes at 20-83, title at 92-171.
            if (size < kPlotControlPacketSize) return std::monostate{};
            PlotControlPacket p;
            Cursor c(data, size, kHeaderSize);
            p.axes = ReadAxes(c);  // bytes 20-83; 84-91 are not read
            p.title = Given(FixedText(data + 92, 80));
            return p;
        }
    }
    // Tried only when no header matched: exactly 3392 bytes, a signed 16-bit count at 0-1, title
    // 2-81, x units 82-101, y units 102-121, x label 122-151, y label 152-181, 200 x values from
    // 182 and 200 y values from 1782; only the first count of each array are read.
    if (size == kLegacyCurvePacketSize) {
        int16_t declared = static_cast<int16_t>(data[0] | (data[1] << 8));
        // A negative count, or one above 200, would run past the arrays, so the data is no packet.
        if (declared < 0 || static_cast<std::size_t>(declared) > kLegacyMaxPoints) return std::monostate{};
        std::size_t count = static_cast<std::size_t>(declared);
        LegacyCurvePacket p;
        p.title = FixedText(data + 2, 80);
        // Only the title's first 30 bytes are compared with the marker; a shorter title cannot
        // match.
        p.sameCurve = p.title.compare(0, kSameCurveMarkerLength, kSameCurveMarker) == 0;
        p.xUnits = Given(FixedText(data + 82, 20));
        p.yUnits = Given(FixedText(data + 102, 20));
        p.xLabel = Given(FixedText(data + 122, 30));
        p.yLabel = Given(FixedText(data + 152, 30));
        p.x.resize(count);
        p.y.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            p.x[i] = DoubleAt(data + 182 + 8 * i);
            p.y[i] = DoubleAt(data + 1782 + 8 * i);
        }
        return p;
    }
    return std::monostate{};
}

std::string RequestArgument(const std::string& item) {
    // For DELCURVE("abc") the text after the first quote is abc") and dropping its last two
    // characters leaves abc.
    auto q = item.find('"');
    if (q == std::string::npos) return {};
    std::string rest = item.substr(q + 1);
    if (rest.size() < 2) return {};
    rest.resize(rest.size() - 2);
    return rest;
}

DocRequest ParseDocRequest(const std::string& item) {
    DocRequest r;
    if (EqualsNoCase(item, "GETNAME()")) {
        r.op = RequestOp::GetName;
    } else if (PrefixIs(item, "CURVEEXISTS(\"", 13)) {
        r.op = RequestOp::CurveExists;
    } else if (PrefixIs(item, "DELCURVEDATA(\"", 14)) {
        r.op = RequestOp::DelCurveData;
    } else if (PrefixIs(item, "DELCURVE(\"", 10)) {
        r.op = RequestOp::DelCurve;
    } else if (EqualsNoCase(item, "REMOVEALLCURVES()")) {
        r.op = RequestOp::RemoveAllCurves;
    } else if (PrefixIs(item, "MOVECURVETOSTART(\"", 18)) {
        r.op = RequestOp::MoveCurveToStart;
    } else if (PrefixIs(item, "MOVECURVETOEND(\"", 16)) {
        r.op = RequestOp::MoveCurveToEnd;
    } else if (PrefixIs(item, "ALLOWAUTOREDRAW(", 16)) {
        r.op = RequestOp::AllowAutoRedraw;
        // Byte 16 follows the parenthesis: "ALLOWAUTOREDRAW(1)" turns auto redraw on, and any
        // other character, or none, turns it off.
        r.on = item.size() > 16 && item[16] == '1';
        return r;
    } else {
        // An unknown item keeps op Unknown, and HandleDocRequest answers nothing.
        return r;
    }
    // The two items without a quoted name take no argument.
    if (r.op != RequestOp::GetName && r.op != RequestOp::RemoveAllCurves) r.argument = RequestArgument(item);
    return r;
}

TopicRequest ParseTopic(const std::string& topic) {
    TopicRequest t;
    if (EqualsNoCase(topic, "APPLICATION")) {
        t.kind = TopicRequest::Application;
    } else if (EqualsNoCase(topic, "DATA")) {
        t.kind = TopicRequest::Data;
    } else if (PrefixIs(topic, kListedGraphTopic, 6) && topic.size() > 7 && topic.size() <= 7 + kListedGraphDigits &&
               topic.back() == ')') {
        // Digits alone: no blank, no sign.
        const std::string digits = topic.substr(6, topic.size() - 7);
        // For "GRAPH(12)" the size is 9 and the digits are "12"; the size tests allow one to five
        // digits, read within 0..99999.
        const auto index = appkit::ReadFileWholeNumber(digits, 0, 99999).Whole();
        if (index && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            t.kind = TopicRequest::Listed;
            t.index = static_cast<std::size_t>(*index);
        }
    } else if (PrefixIs(topic, "TITLE(\"", 7)) {
        // The title ends at the next double quote, so it cannot hold one; with no closing quote
        // the topic stays Refused.
        auto q = topic.find('"', 7);
        if (q != std::string::npos) {
            t.kind = TopicRequest::Title;
            t.title = topic.substr(7, q - 7);
        }
    }
    return t;
}

PlotDocument* ResolveDocument(PlotDocumentRegistry& registry, const TopicRequest& topic) {
    switch (topic.kind) {
        // DATA always makes a new plot, even when others exist.
        case TopicRequest::Data: return registry.CreateDocument();
        case TopicRequest::Title: {
            if (topic.title.empty()) return registry.CreateDocument();
            // Titles compare exactly, case included; the first match in the registry's order wins,
            // and with none a new plot takes the title.
            for (PlotDocument* doc : registry.Documents()) {
                const PlotText& t = doc->GetPlot().title;
                if (t && *t == topic.title) return doc;
            }
            PlotDocument* doc = registry.CreateDocument();
            if (doc) doc->GetPlot().SetTitle(topic.title);
            return doc;
        }
        case TopicRequest::Listed: {
            // The order and the choice of GETNAMES().
            std::size_t n = 0;
            for (PlotDocument* doc : registry.Documents()) {
                const PlotText& t = doc->GetPlot().title;
                // n counts titled plots seen so far and is compared before it grows, so index 0
                // picks the first plot with a non-empty title.
                if (t && !t->empty() && n++ == topic.index) return doc;
            }
            return nullptr;
        }
        default: return nullptr;
    }
}

std::optional<std::string> HandleAppRequest(const PlotDocumentRegistry& registry, const std::string& item) {
    if (EqualsNoCase(item, "GETVERSION()")) return std::string(kVersionAnswer);
    if (EqualsNoCase(item, "GETNAMES()")) {
        std::string names;
        for (const PlotDocument* doc : registry.Documents()) {
            const PlotText& t = doc->GetPlot().title;
            // Each title ends with a line feed; with no titled plot the answer is an empty string,
            // not nullopt.
            if (t && !t->empty()) names += *t + "\n";
        }
        return names;
    }
    return std::nullopt;
}

bool HandleDocExecute(PlotDocument& doc, const uint8_t* data, std::size_t size) {
    Packet packet = DecodePacket(data, size);
    if (auto* p = std::get_if<LogicalCurvePacket>(&packet))
        return doc.DefineCurve(p->name, p->title, p->xUnits, p->yUnits, p->xLabel, p->yLabel, p->style, true);
    if (auto* p = std::get_if<CurveDataPacket>(&packet))
        return doc.AppendCurveRun(p->name, p->x.size(), p->x.data(), p->y.data());
    if (auto* p = std::get_if<GraphControlPacket>(&packet)) {
        const AxisValues& a = p->axes;
        return doc.ApplyGraphControl(p->title, a.xFrom, a.xTo, a.xStep, a.yFrom, a.yTo, a.yStep, a.xAxisAtY, a.yAxisAtX,
                                     p->xDecimals, p->yDecimals);
    }
    if (auto* p = std::get_if<PlotControlPacket>(&packet)) {
        const AxisValues& a = p->axes;
        // This packet carries no decimal counts, so 0 is passed for both.
        return doc.ApplyGraphControl(p->title, a.xFrom, a.xTo, a.xStep, a.yFrom, a.yTo, a.yStep, a.xAxisAtY, a.yAxisAtX,
                                     0, 0);
    }
    if (auto* p = std::get_if<LegacyCurvePacket>(&packet)) {
        // A continuation packet passes no name or title; otherwise the fixed 80-byte title is both
        // the curve's name and its title.
        PlotText name = p->sameCurve ? PlotText() : PlotText(p->title);
        return doc.DefineLegacyCurve(name, name, p->xUnits, p->yUnits, p->xLabel, p->yLabel, p->x.size(), p->x.data(),
                                     p->y.data());
    }
    return false;
}

std::optional<std::string> HandleDocRequest(PlotDocument& doc, const std::string& item) {
    auto word = [](bool b) { return std::string(b ? "TRUE" : "FALSE"); };
    DocRequest r = ParseDocRequest(item);
    switch (r.op) {
        // A plot without a title answers an empty string.
        case RequestOp::GetName: return doc.GetPlot().title.value_or(std::string());
        case RequestOp::CurveExists: return word(doc.GetPlot().HasCurve(r.argument));
        case RequestOp::DelCurveData: return word(doc.ClearCurveData(r.argument));
        case RequestOp::DelCurve: return word(doc.RemoveCurve(r.argument));
        // Clearing all curves always answers TRUE.
        case RequestOp::RemoveAllCurves: doc.ClearAllCurves(); return word(true);
        case RequestOp::MoveCurveToStart: return word(doc.CurveToStart(r.argument));
        case RequestOp::MoveCurveToEnd: return word(doc.CurveToEnd(r.argument));
        case RequestOp::AllowAutoRedraw: return word(doc.SetAutoRedraw(r.on));
        case RequestOp::Unknown: break;
    }
    return std::nullopt;
}

namespace {
using plotpacket::PutF64;
using plotpacket::PutHeader;
using plotpacket::PutText;
using plotpacket::PutU16;
// Compilation fails if the builders' header width differs from the 20 bytes the decoder skips.
static_assert(plotpacket::kHeaderBytes == kHeaderSize);
}  // namespace

std::vector<uint8_t> BuildLogicalCurvePacket(const std::string& name, const std::string& title,
                                             const std::string& xUnits, const std::string& yUnits,
                                             const std::string& xLabel, const std::string& yLabel, int16_t style) {
    std::vector<uint8_t> out;
    PutHeader(out, kLogicalCurveHeader);
    for (const std::string* s : {&name, &title, &xUnits, &yUnits, &xLabel, &yLabel}) PutText(out, *s);
    PutU16(out, static_cast<uint16_t>(style));
    return out;
}

std::vector<uint8_t> BuildCurveDataPacket(const std::string& name, std::size_t n, const double* x, const double* y) {
    std::vector<uint8_t> out;
    PutHeader(out, kCurveDataHeader);
    PutText(out, name);
    PutU16(out, static_cast<uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i) PutF64(out, x[i]);
    for (std::size_t i = 0; i < n; ++i) PutF64(out, y[i]);
    return out;
}

std::vector<uint8_t> BuildGraphControlPacket(int version, const std::string& title, const AxisValues& a,
                                             int16_t xDecimals, int16_t yDecimals) {
    std::vector<uint8_t> out;
    // Any version other than 2 is written as version 3, with its two decimal counts, as the
    // decoder reads it.
    PutHeader(out, version == 2 ? kControlV2Header : kControlV3Header);
    PutText(out, title);
    for (double v : {a.xFrom, a.xTo, a.xStep, a.yFrom, a.yTo, a.yStep, a.xAxisAtY, a.yAxisAtX}) PutF64(out, v);
    if (version != 2) {
        PutU16(out, static_cast<uint16_t>(xDecimals));
        PutU16(out, static_cast<uint16_t>(yDecimals));
    }
    return out;
}

}  // namespace plotproto

namespace plotproto {

std::vector<PlotDocument*> PlotDocumentList::Documents() const {
    std::vector<PlotDocument*> out;
    // The list keeps ownership, and callers get borrowed pointers that stay valid until Close.
    for (const auto& d : docs_) out.push_back(d.get());
    return out;
}

PlotDocument* PlotDocumentList::CreateDocument() {
    docs_.push_back(std::make_unique<PlotDocument>());
    return docs_.back().get();
}

bool PlotDocumentList::Close(PlotDocument* doc) {
    for (auto it = docs_.begin(); it != docs_.end(); ++it) {
        if (it->get() == doc) {
            // The document is moved out before the erase, so it is destroyed on return, when the
            // list no longer holds it.
            std::unique_ptr<PlotDocument> gone = std::move(*it);
            docs_.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace plotproto
