// The plotting service's protocol: topics, requests and execute packets
// over plot documents without windows. Input: a sequence of transactions,
// each one byte of kind (0 topic, 1 request on APPLICATION, 2 request on
// the plot, 3 execute on the plot), a 16-bit little-endian length and that
// many bytes. Properties: no graph holds more than eight curves, a curve
// more than 65535 runs or a run outside 1..65535 points, and every graph
// can be saved and read back.
#include <algorithm>

#include "fuzz_support.h"
#include "plot_document.h"
#include "plot_file.h"
#include "plot_protocol.h"

namespace {

void CheckPlot(const Plot& plot) {
    FUZZ_CHECK(plot.CurveCount() >= 0 && plot.CurveCount() <= Plot::kSlots);
    for (int i = 0; i < plot.CurveCount(); ++i) {
        const PlotCurve* c = plot.CurveInSlot(i);
        FUZZ_CHECK(c->runs.size() <= kMaxCurveRuns);
        for (const Curve& run : c->runs) FUZZ_CHECK(!run.points.empty() && run.points.size() <= kMaxRunPoints);
    }
    std::string error;
    auto bytes = EncodePlotFile(plot, &error);
    FUZZ_CHECK(bytes.has_value());
    FUZZ_CHECK(DecodePlotFile(bytes->data(), bytes->size(), &error).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    SetPlotErrorReporter([](const std::string&, const std::string&) {});
    plotproto::PlotDocumentList docs;
    PlotDocument* doc = docs.CreateDocument();
    FUZZ_CHECK(doc != nullptr);
    std::size_t pos = 0;
    while (pos + 3 <= size && docs.Count() < 64) {
        const uint8_t kind = data[pos] & 3;
        const std::size_t len = std::min<std::size_t>(data[pos + 1] | (data[pos + 2] << 8), size - pos - 3);
        const uint8_t* body = data + pos + 3;
        const std::string text(reinterpret_cast<const char*>(body), len);
        pos += 3 + len;
        switch (kind) {
            case 0: {
                plotproto::TopicRequest t = plotproto::ParseTopic(text);
                if (t.kind == plotproto::TopicRequest::Application || t.kind == plotproto::TopicRequest::Refused) break;
                if (PlotDocument* d = plotproto::ResolveDocument(docs, t)) doc = d;
                break;
            }
            case 1: plotproto::HandleAppRequest(docs, text); break;
            case 2: plotproto::HandleDocRequest(*doc, text); break;
            case 3: plotproto::HandleDocExecute(*doc, body, std::min<std::size_t>(len, 65535)); break;
        }
    }
    for (PlotDocument* d : docs.Documents()) CheckPlot(d->GetPlot());
    return 0;
}
