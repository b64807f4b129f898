// The walk of every numeric box of Chartix's dialogs (slider_walk.h): each
// dialog is listed once in the table below; a new dialog joins by a line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "aktesting.h"
#include "plot_edit_dialogs.h"
#include "slider_walk.h"

using namespace appkit;
using namespace plotdlg;
using slider_walk::WalkedDialog;

namespace {

TEST(PlotDialogWalk, EveryNumericBoxHoldsWhatWasTyped) {
    Plot plot;
    PlotAxisBlock axes;
    auto bytes = [&] { return std::string(reinterpret_cast<const char*>(&axes), sizeof axes); };
    for (int16_t decimals : {0, 1, 2}) {
        // From and To are walked on an axis over the whole range, in steps
        // few enough for the axes' check.
        auto restoreFor = [&, decimals](int editId) {
            axes = PlotAxisBlock{};
            axes.xDecimals = axes.yDecimals = decimals;
            if (editId == IdXFrom || editId == IdXTo) {
                axes.xFrom = -999999;
                axes.xTo = 999999;
                axes.xStep = 250000;
            }
            if (editId == IdYFrom || editId == IdYTo) {
                axes.yFrom = -999999;
                axes.yTo = 999999;
                axes.yStep = 250000;
            }
        };
        WalkedDialog d;
        d.name = "Plot Properties, " + std::to_string(decimals) + " decimals";
        d.open = [&] { return std::make_unique<PlotPropertiesDialog>(nullptr, plot, axes); };
        d.units = [](bool) {};  // Chartix plots numbers as they come
        d.bytes = bytes;
        d.restore = [restoreFor] { restoreFor(0); };
        d.restoreFor = restoreFor;
        // A plot's From with more decimals than the axis shows (from a file
        // or another program): the box notes it. The Y axis joins within.
        d.plantUntypable = [&] {
            axes.xFrom = 12.555;
            axes.yAxisAtX = 50;
        };
        const std::string fromTo = "From lies below To: the axes' check refuses the other";
        const std::string steps = "From to To in this step are too many steps: the axes' check says so";
        d.crossLimited = {{IdXFrom, fromTo}, {IdXTo, fromTo},  {IdYFrom, fromTo},
                          {IdYTo, fromTo},   {IdXStep, steps}, {IdYStep, steps}};
        SCOPED_TRACE(d.name);
        for (const std::string& f : slider_walk::WalkDialog(d)) ADD_FAILURE() << f;
    }
}

}  // namespace
