// Chartix's plot file (*.plt). An accepted file holds at most eight curves,
// none with an empty run or a colour outside 0..7, and a valid drawing
// order; encoded and decoded again it gives the same bytes.
#include "fuzz_support.h"
#include "plot_file.h"
#include "plot_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string error;
    auto plot = DecodePlotFile(data, size, &error);
    if (!plot) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(plot->CurveCount() >= 0 && plot->CurveCount() <= Plot::kSlots);
    FUZZ_CHECK(static_cast<int>(plot->DrawOrder().size()) == plot->CurveCount());
    for (int i = 0; i < plot->CurveCount(); ++i) {
        const PlotCurve* c = plot->CurveInSlot(i);
        FUZZ_CHECK(c != nullptr);
        FUZZ_CHECK(c->colour >= 0 && c->colour < kPlotColours);
        FUZZ_CHECK(c->runs.size() <= kMaxCurveRuns);
        for (const Curve& run : c->runs) FUZZ_CHECK(!run.points.empty() && run.points.size() <= kMaxRunPoints);
    }
    auto bytes = EncodePlotFile(*plot, &error);
    FUZZ_CHECK(bytes.has_value());
    auto again = DecodePlotFile(bytes->data(), bytes->size(), &error);
    FUZZ_CHECK(again.has_value());
    auto twice = EncodePlotFile(*again, &error);
    FUZZ_CHECK(twice.has_value() && *twice == *bytes);
    return 0;
}
