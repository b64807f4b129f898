// The plotting service's protocol, without any transport: the service name,
// topics, request items, execute packets (decoded within their size) and
// what each does to a plot document.
#pragma once

#include "plot_document.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plotproto {

constexpr const char* kService = "CHARTIX";
constexpr const char* kVersionAnswer = "Version 3.1 Alpha 7  September 4, 2003";
// Title of a legacy packet whose points continue the newest curve: six tabs,
// eighteen blanks, a line feed, "same", a line feed.
constexpr const char kSameCurveMarker[] = "\t\t\t\t\t\t                  \nsame\n";
constexpr std::size_t kSameCurveMarkerLength = 30;

constexpr std::size_t kHeaderSize = 20;
constexpr const char* kLogicalCurveHeader = "***LCurve V1 ***";
constexpr const char* kCurveDataHeader = "*** Curve V1 ***";
constexpr const char* kControlV2Header = "*** Control V2 ***";
constexpr const char* kControlV3Header = "*** Control V3 ***";
constexpr const char* kPlotControlHeader = "**CONTROL PACKET**";
constexpr std::size_t kPlotControlPacketSize = 172;
constexpr std::size_t kLegacyCurvePacketSize = 3392;
constexpr std::size_t kLegacyMaxPoints = 200;

struct AxisValues {
    double xFrom = 0, xTo = 0, xStep = 0, yFrom = 0, yTo = 0, yStep = 0, xAxisAtY = 0, yAxisAtX = 0;
};

struct LogicalCurvePacket {
    std::string name;
    PlotText title, xUnits, yUnits, xLabel, yLabel;  // empty = not given
    uint16_t style = 0;
};
struct CurveDataPacket {
    std::string name;
    std::vector<double> x, y;
};
struct GraphControlPacket {
    int version = 3;  // 2 or 3
    PlotText title;   // empty = keep the title
    AxisValues axes;
    int16_t xDecimals = 0, yDecimals = 0;
};
struct PlotControlPacket {
    PlotText title;
    AxisValues axes;
};
struct LegacyCurvePacket {
    bool sameCurve = false;  // title begins with the marker
    std::string title;
    PlotText xUnits, yUnits, xLabel, yLabel;
    std::vector<double> x, y;
};
// monostate: not a packet that is carried out.
using Packet = std::variant<std::monostate, LogicalCurvePacket, CurveDataPacket, GraphControlPacket, PlotControlPacket,
                            LegacyCurvePacket>;

// Decodes an execute's data. Every field is read within size; a packet whose
// fields run past its end, or a legacy count above 200, is no packet.
Packet DecodePacket(const uint8_t* data, std::size_t size);

enum class RequestOp {
    GetName,
    CurveExists,
    DelCurveData,
    DelCurve,
    RemoveAllCurves,
    MoveCurveToStart,
    MoveCurveToEnd,
    AllowAutoRedraw,
    Unknown
};
struct DocRequest {
    RequestOp op = RequestOp::Unknown;
    std::string argument;  // the curve name
    bool on = false;       // ALLOWAUTOREDRAW: the character after '(' is '1'
};
// Parses a request item on a plot's topic.
DocRequest ParseDocRequest(const std::string& item);
// The text after the item's first double quote, less the item's last two
// characters; empty when fewer than two follow the quote.
std::string RequestArgument(const std::string& item);

// The topic "GRAPH(n)" names the plot whose title is line n (from 0) of
// the GETNAMES() answer, so that a client reaches a graph whose title a
// TITLE topic cannot carry (a double quote, or longer than the 246 bytes
// a 255-byte topic leaves it). It never makes a plot.
constexpr const char* kListedGraphTopic = "GRAPH(";
constexpr std::size_t kListedGraphDigits = 5;
struct TopicRequest {
    enum Kind { Application, Data, Title, Listed, Refused } kind = Refused;
    std::string title;      // for Title; empty = a new plot
    std::size_t index = 0;  // for Listed
};
TopicRequest ParseTopic(const std::string& topic);

// The open plot documents, in the document manager's order (the order in
// which they were opened), and the File New operation.
class PlotDocumentRegistry {
public:
    virtual ~PlotDocumentRegistry() = default;
    virtual std::vector<PlotDocument*> Documents() const = 0;
    // A new, empty document; none when it cannot be made.
    virtual PlotDocument* CreateDocument() = 0;
};

// Documents without windows, in the order they were made (the headless
// service and the tests).
class PlotDocumentList : public PlotDocumentRegistry {
public:
    std::vector<PlotDocument*> Documents() const override;
    PlotDocument* CreateDocument() override;
    // Closes (destroys) a document, which ends its conversations.
    bool Close(PlotDocument* doc);
    std::size_t Count() const { return docs_.size(); }

private:
    std::vector<std::unique_ptr<PlotDocument>> docs_;
};

// The document a plot topic is bound to: found by title, or made; for
// GRAPH(n), the n-th titled one or none. None for topics that are refused
// or when no document can be made.
PlotDocument* ResolveDocument(PlotDocumentRegistry& registry, const TopicRequest& topic);

std::optional<std::string> HandleAppRequest(const PlotDocumentRegistry& registry, const std::string& item);
// True when the packet was carried out (DDE_FACK).
bool HandleDocExecute(PlotDocument& doc, const uint8_t* data, std::size_t size);
std::optional<std::string> HandleDocRequest(PlotDocument& doc, const std::string& item);

// Packet builders (the client side of the same layouts).
std::vector<uint8_t> BuildLogicalCurvePacket(const std::string& name, const std::string& title,
                                             const std::string& xUnits, const std::string& yUnits,
                                             const std::string& xLabel, const std::string& yLabel, int16_t style);
std::vector<uint8_t> BuildCurveDataPacket(const std::string& name, std::size_t n, const double* x, const double* y);
std::vector<uint8_t> BuildGraphControlPacket(int version, const std::string& title, const AxisValues& axes,
                                             int16_t xDecimals, int16_t yDecimals);

}  // namespace plotproto
