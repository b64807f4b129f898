// The walk of every numeric box of Chartix's dialogs: the sliders by
// slider_walk.h, each dialog listed once in the table below (a new dialog
// joins by a line); the plain number boxes (the join and decimals fields)
// by a walk of their own, each box a line of its table.
#include <gtest/gtest.h>

#include <QLabel>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aktesting.h"
#include "plot_edit_dialogs.h"
#include "slider_walk.h"
#include "tessslider.h"

using namespace appkit;
using namespace appkit::testing;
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
        const std::string plain = "a plain number box, walked by EveryPlainNumberBoxHoldsWhatWasTyped";
        d.notSliders = {{IdTitle, "the plot's title"},
                        {IdYJoin, plain},
                        {IdXJoin, plain},
                        {IdYDecimals, plain},
                        {IdXDecimals, plain}};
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

// --- the plain number boxes -----------------------------------------------------

// A plain box of the axes dialog: the field it stores into, and the ends
// of what it takes (a join: the From and To of the axis whose values it
// holds, as the dialog opens; a decimals field: 0 to kMaxDecimals).
struct PlainBox {
    int editId;
    const char* name;
    double PlotAxisBlock::*join;  // null for a decimals field
    int16_t PlotAxisBlock::*decimals;
    double low, high;
};

const PlainBox kPlainBoxes[] = {
    {IdYJoin, "Join X-Axis at X=", &PlotAxisBlock::yAxisAtX, &PlotAxisBlock::xDecimals, 0, 250},
    {IdXJoin, "Join Y-Axis at Y=", &PlotAxisBlock::xAxisAtY, &PlotAxisBlock::yDecimals, 0, 1000},
    {IdXDecimals, "X decimals", nullptr, &PlotAxisBlock::xDecimals, 0, kMaxDecimals},
    {IdYDecimals, "Y decimals", nullptr, &PlotAxisBlock::yDecimals, 0, kMaxDecimals},
};

// One typed text: refused, or taken and stored as `stored`.
struct PlainCase {
    std::string text;
    bool taken;
    double stored;
    std::string what;
};

std::string Fixed(double v, int decimals) { return FormatFixed(v, decimals); }

// The cases of a box whose axis shows `d` decimals: both ends, a value
// between, one step past each end (a join is stored at the nearer end, as
// the dialog places a join within its axis), a fraction in a box of whole
// numbers, one decimal more than the box shows.
std::vector<PlainCase> CasesFor(const PlainBox& b, int d) {
    if (!b.join)
        return {{"0", true, 0, "the lowest end"},
                {"9", true, 9, "the highest end"},
                {"4", true, 4, "a value between"},
                {"-1", false, 0, "one step below the lowest end"},
                {"10", false, 0, "one step above the highest end"},
                {"4.5", false, 0, "a fraction in a box of whole numbers"}};
    const double step = d == 0 ? 1 : d == 1 ? 0.1 : 0.01;
    const double mid = (b.low + b.high) / 2;
    std::vector<PlainCase> cases = {
        {Fixed(b.low, d), true, b.low, "the lowest end"},
        {Fixed(b.high, d), true, b.high, "the highest end"},
        {Fixed(mid + step, d), true, mid + step, "a value between"},
        {Fixed(b.low - step, d), true, b.low, "one step below the lowest end"},
        {Fixed(b.high + step, d), true, b.high, "one step above the highest end"},
    };
    if (d == 0)
        cases.push_back({Fixed(mid + 0.5, 1), false, 0, "a fraction in a box of whole numbers"});
    else
        cases.push_back({Fixed(mid + step / 2, d + 1), false, 0, "one decimal more than the box shows"});
    return cases;
}

std::string Bytes(const PlotAxisBlock& a) { return std::string(reinterpret_cast<const char*>(&a), sizeof a); }

class PlainBoxWalk {
public:
    explicit PlainBoxWalk(PlotAxisBlock start) : start_(start) {}
    // Types the case into the box, presses OK, and when it is taken opens
    // the dialog again: it shows the value stored, and OK with no edit
    // changes no byte.
    void Walk(const PlainBox& b, int d, const PlainCase& c) {
        const std::string at = std::string(b.name) + ", " + std::to_string(d) + " decimals, " + c.what + " \"" +
                               c.text + "\": ";
        axes_ = start_;
        axes_.xDecimals = axes_.yDecimals = static_cast<int16_t>(d);
        const PlotAxisBlock before = axes_;
        ScriptedUi ui;
        auto dlg = std::make_unique<PlotPropertiesDialog>(nullptr, plot_, axes_);
        activate(dlg.get());
        replaceText(dlg.get(), b.editId, c.text);
        const bool ended = PressOk(*dlg);
        if (!c.taken) {
            EXPECT_FALSE(ended) << at << "taken";
            EXPECT_EQ(ui.messages.size(), 1u) << at << "refused without a word";
            EXPECT_EQ(Bytes(axes_), Bytes(before)) << at << "refused, yet the plot changed";
            Close(*dlg);
            return;
        }
        ASSERT_TRUE(ended) << at << "refused: " << (ui.messages.empty() ? "" : ui.messages[0].text);
        PlotAxisBlock expected = before;
        if (b.join)
            expected.*b.join = c.stored;
        else
            expected.*b.decimals = static_cast<int16_t>(c.stored);
        EXPECT_EQ(Bytes(axes_), Bytes(expected)) << at << "stored as another";
        auto again = std::make_unique<PlotPropertiesDialog>(nullptr, plot_, axes_);
        activate(again.get());
        const int shownDecimals = b.join ? axes_.*b.decimals : 0;
        EXPECT_EQ(again->text(b.editId), Fixed(c.stored, shownDecimals)) << at << "reopened";
        EXPECT_TRUE(PressOk(*again)) << at << "reopened, OK with no edit is refused";
        EXPECT_EQ(Bytes(axes_), Bytes(expected)) << at << "reopened, OK with no edit changed the plot";
        EXPECT_TRUE(ui.messages.empty()) << at << ui.messages[0].text;
    }

private:
    static bool PressOk(Dialog& dlg) {
        dlg.command(IdOk);
        processEvents();
        return dlg.result() == IdOk && !dlg.isVisible();
    }
    static void Close(Dialog& dlg) {
        if (dlg.isVisible()) dlg.command(IdCancel);
        processEvents();
        TessSliderLockFocus = 0;
    }
    Plot plot_;
    PlotAxisBlock start_;
    PlotAxisBlock axes_;
};

TEST(PlotDialogWalk, EveryPlainNumberBoxHoldsWhatWasTyped) {
    PlainBoxWalk walk{PlotAxisBlock{}};
    for (int d : {0, 1, 2})
        for (const PlainBox& b : kPlainBoxes)
            for (const PlainCase& c : CasesFor(b, d)) walk.Walk(b, d, c);
}

// Stored values no box could take typed (a join off its axis's decimals,
// decimals beyond 0..9 from a file or the plotting service, a join beyond
// its axis) are kept by OK with no edit, byte for byte, and noted beside
// their boxes; typing the shown characters back is an edit, read as typed.
TEST(PlotDialogWalk, StoredValuesThatCannotBeTypedAreKeptUntilEdited) {
    PlotAxisBlock stored;
    stored.yAxisAtX = 12.55;  // shown "12.6" with one X decimal
    stored.xAxisAtY = 1500;   // beyond Y To
    stored.xDecimals = 1;
    stored.yDecimals = 12;  // shown "12"; the boxes show 9
    struct Case {
        int editId;  // 0: no edit
        const char* typed;
        bool taken;
        double PlotAxisBlock::*join;
        double stored;
        int16_t yDecimals;
        double yTo = 1000;
    } cases[] = {
        {0, "", true, nullptr, 0, 12},
        {IdYJoin, "12.6", true, &PlotAxisBlock::yAxisAtX, 12.6, 12},
        {IdXJoin, "1500.000000000", true, &PlotAxisBlock::xAxisAtY, 1000, 12},  // typed: placed at Y To
        {IdYTo, "1200", true, &PlotAxisBlock::xAxisAtY, 1200, 12, 1200},        // its axis changed: placed at Y To
        {IdYDecimals, "12", false, nullptr, 0, 12},
        {IdYDecimals, "9", true, nullptr, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Plot plot;
        PlotAxisBlock axes = stored;
        ScriptedUi ui;
        PlotPropertiesDialog dlg(nullptr, plot, axes);
        activate(&dlg);
        EXPECT_EQ(dlg.text(IdYJoin), "12.6");
        EXPECT_EQ(dlg.text(IdYDecimals), "12");
        for (const auto& [id, note] : {std::pair<int, const char*>{IdYJoin, "keeps 12.55, which cannot be typed here"},
                                       {IdXJoin, "keeps 1500, which cannot be typed here"},
                                       {IdYDecimals, "keeps 12, which cannot be typed here"}}) {
            auto* label = dlg.findChild<QLabel*>(QStringLiteral("note%1").arg(id));
            ASSERT_TRUE(label);
            EXPECT_TRUE(label->isVisibleTo(&dlg));
            EXPECT_EQ(label->text().toStdString(), note);
        }
        if (c.editId) replaceText(&dlg, c.editId, c.typed);
        dlg.command(IdOk);
        processEvents();
        const bool ended = dlg.result() == IdOk;
        EXPECT_EQ(ended, c.taken);
        PlotAxisBlock expected = stored;
        if (c.taken) {
            if (c.join) expected.*c.join = c.stored;
            expected.yDecimals = c.yDecimals;
            expected.yTo = c.yTo;
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, appkit::cfmt("Enter a whole number from 0 to %d.", kMaxDecimals));
        }
        EXPECT_EQ(Bytes(axes), Bytes(expected));
        if (dlg.isVisible()) dlg.command(IdCancel);
        processEvents();
        TessSliderLockFocus = 0;
    }
}

}  // namespace
