/*
 * Exercises PlotDocument and the Plot it owns: curve definition, slot eviction, colour choice,
 * draw order against slot order, change marking, observer notification, deferred redraws, graph
 * control values, legacy curve definitions, the per-curve run limit and conversation links. Each
 * DocTest test gets a fresh document, and SetUp registers the Recorder observer with it. Every
 * PlotRedraw the document sends is stored in rec.log as a short string, and the test compares the
 * log with an expected list. The Order and Slots helpers read curve names back in draw order and
 * in slot order, and the two stop matching once curves are moved.
 */
#include "plot_document.h"
#include "plot_file.h"
#include "plot_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder : PlotDocumentObserver {
    std::vector<std::string> log;
    // Encodes one notification. It logs "*" when no curve is passed, meaning the whole graph, and
    // the curve's name otherwise, with "+" appended when allRuns is set. A redraw of curve b with
    // all runs logs "b+".
    void PlotRedraw(const PlotCurve* c, bool allRuns) override {
        log.push_back((c ? *c->name : std::string("*")) + (allRuns ? "+" : ""));
    }
};

class DocTest : public ::testing::Test {
protected:
    void SetUp() override { doc.AddObserver(&rec); }
    // The name is also used as the title, and style 0 is passed. ASSERT_TRUE in a void helper only
    // returns from the helper, so the calling test records the failure and keeps running.
    void Define(const std::string& name, PlotText xUnits = std::nullopt) {
        ASSERT_TRUE(doc.DefineCurve(name, name, xUnits, std::nullopt, std::nullopt, std::nullopt, 0, true));
    }
    // Appends a one-point run whose x and y are both v, passing the same address for both arrays.
    void Append(const std::string& name, double v = 1) { ASSERT_TRUE(doc.AppendCurveRun(name, 1, &v, &v)); }
    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (auto* c : doc.GetPlot().DrawOrder()) out.push_back(*c->name);
        return out;
    }
    // Walks slots 0 to CurveCount()-1, so the result shows where each curve is stored, whatever
    // order it is drawn in.
    std::vector<std::string> Slots() const {
        std::vector<std::string> out;
        for (int i = 0; i < doc.GetPlot().CurveCount(); ++i) out.push_back(*doc.GetPlot().CurveInSlot(i)->name);
        return out;
    }
    PlotDocument doc;
    Recorder rec;
};

TEST_F(DocTest, DefaultsOfANewPlot) {
    const Plot& p = doc.GetPlot();
    EXPECT_EQ(p.liveAxes.xTo, 250);
    EXPECT_EQ(p.liveAxes.xStep, 25);
    EXPECT_EQ(p.liveAxes.yTo, 1000);
    EXPECT_EQ(p.liveAxes.yStep, 100);
    EXPECT_EQ(p.liveAxes, p.requestedAxes);
    EXPECT_EQ(p.options, (PlotOptionsBlock{1, 1, 0, 1}));
    EXPECT_TRUE(doc.AutoRedraw());
    EXPECT_EQ(doc.PendingRedraw(), -2);
    EXPECT_FALSE(doc.IsDirty());
}

// Eight definitions fill every slot. The ninth evicts whatever is in slot 0, here c0, even though
// c0 was moved to the end of the draw order. The remaining curves shift down a slot, and c8 takes
// slot 7 and the last draw position.
TEST_F(DocTest, NinthCurveEvictsSlotZeroAndIsDrawnLast) {
    for (int i = 0; i < 8; ++i) Define("c" + std::to_string(i));
    doc.GetPlot().MoveCurveToEnd("c0");  // slot 0 drawn last
    doc.GetPlot().MoveCurveToStart("c3");
    // These moves go to the Plot directly, not through the document, so nothing is logged.
    EXPECT_TRUE(rec.log.empty());
    Define("c8");
    EXPECT_EQ(Slots(), (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"}));
    // Before the ninth definition the draw order was c3, c1, c2, c4, c5, c6, c7, c0; dropping c0
    // and appending c8 gives this list.
    EXPECT_EQ(Order(), (std::vector<std::string>{"c3", "c1", "c2", "c4", "c5", "c6", "c7", "c8"}));
    // c0 had colour 0: the new curve takes it.
    EXPECT_EQ(doc.GetPlot().CurveInSlot(7)->colour, 0);
    // The removed curve leaves the screen: the whole graph is redrawn.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"*"}));

    // So too when redrawing is off: switching it on redraws everything.
    rec.log.clear();
    doc.SetAutoRedraw(false);
    Append("c8");  // the newest curve, drawn last
    Define("c9");  // removes c1
    // The append to c8 would leave a redraw pending from draw position 7, but evicting c1 raised
    // it to everything.
    EXPECT_EQ(doc.PendingRedraw(), PlotDocument::kPendingEverything);
    doc.SetAutoRedraw(true);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"*"}));
}

// Each colour is the lowest number no current curve holds. a, b and c take 0, 1 and 2, and
// removing a frees 0 for d. With 0, 1 and 2 in use again, e gets 3.
TEST_F(DocTest, ColoursAreTheLowestUnused) {
    Define("a");
    Define("b");
    Define("c");
    EXPECT_EQ(doc.GetPlot().FindCurve("a")->colour, 0);
    EXPECT_EQ(doc.GetPlot().FindCurve("c")->colour, 2);
    ASSERT_TRUE(doc.RemoveCurve("a"));
    Define("d");
    EXPECT_EQ(doc.GetPlot().FindCurve("d")->colour, 0);
    Define("e");
    EXPECT_EQ(doc.GetPlot().FindCurve("e")->colour, 3);
}

TEST_F(DocTest, SetKeepsWhatIsNotGiven) {
    // Redefining an existing name changes only the fields that are given. Nullopt texts and style
    // 0 keep the earlier values, and no second curve is made.
    ASSERT_TRUE(doc.DefineCurve("k", "Title", "m", "m3", "Age", "Vol", kStylePoint, true));
    ASSERT_TRUE(doc.DefineCurve("k", std::nullopt, std::nullopt, std::nullopt, "Age2", std::nullopt, 0, true));
    const PlotCurve* c = doc.GetPlot().FindCurve("k");
    EXPECT_EQ(c->title, "Title");
    EXPECT_EQ(c->xUnits, "m");
    EXPECT_EQ(c->xLabel, "Age2");
    EXPECT_EQ(c->yLabel, "Vol");
    EXPECT_EQ(c->style, kStylePoint);
    EXPECT_EQ(doc.GetPlot().CurveCount(), 1);
    // A new curve without title gets the numbered default; the number counts
    // across all plots of the process.
    PlotDocument other;
    // The counter is shared between documents, so the number in u2's title is one above u1's. Only
    // that relation is checked, not the number itself.
    ASSERT_TRUE(doc.DefineCurve("u1", std::nullopt, {}, {}, {}, {}, 0, true));
    ASSERT_TRUE(other.DefineCurve("u2", std::nullopt, {}, {}, {}, {}, 0, true));
    int n1 = 0, n2 = 0;
    ASSERT_EQ(std::sscanf(doc.GetPlot().FindCurve("u1")->title->c_str(), "Curve %d (no name)", &n1), 1);
    ASSERT_EQ(std::sscanf(other.GetPlot().FindCurve("u2")->title->c_str(), "Curve %d (no name)", &n2), 1);
    EXPECT_EQ(n2, n1 + 1);
    // On a new curve style 0 gives kStyleLine, whereas on the redefinition above it kept
    // kStylePoint.
    EXPECT_EQ(doc.GetPlot().FindCurve("u1")->style, kStyleLine);
}

// Runs once with auto-clear on and once with it off. Curve b has no x units and so never differs,
// but c's "m" differs from the "ft" of a. With auto-clear on, a and b are removed and 1 curve is
// left; with it off all 3 stay. In both runs the graph ends with "m" as its x units.
TEST_F(DocTest, OtherUnitsClearTheGraphWhenAutoClearIsOn) {
    for (int autoClear : {1, 0}) {
        SCOPED_TRACE(autoClear);
        PlotDocument d;
        Recorder r;
        d.AddObserver(&r);
        d.GetPlot().options.autoClear = static_cast<int16_t>(autoClear);
        d.DefineCurve("a", {}, "ft", {}, {}, {}, 0, true);
        d.DefineCurve("b", {}, std::nullopt, {}, {}, {}, 0, true);  // no units: no difference
        EXPECT_EQ(d.GetPlot().CurveCount(), 2);
        d.DefineCurve("c", {}, "m", {}, {}, {}, 0, true);
        EXPECT_EQ(d.GetPlot().CurveCount(), autoClear ? 1 : 3);
        EXPECT_EQ(d.GraphXUnits(), "m");
        // Curves removed by auto-clear leave the screen.
        EXPECT_EQ(r.log, autoClear ? std::vector<std::string>{"*"} : std::vector<std::string>{});
    }
}

TEST_F(DocTest, WhichOperationsNotifyAndMarkChanged) {
    Define("a");
    Define("b");
    EXPECT_TRUE(rec.log.empty());  // definitions never notify
    doc.SetDirty(false);
    // An unknown name fails without marking the document changed.
    EXPECT_FALSE(doc.AppendCurveRun("zz", 1, nullptr, nullptr));
    EXPECT_FALSE(doc.IsDirty());
    double v = 1;
    EXPECT_FALSE(doc.AppendCurveRun("a", 0, &v, &v));  // n = 0: nothing stored, still changed
    EXPECT_TRUE(doc.IsDirty());
    EXPECT_EQ(doc.GetPlot().FindCurve("a")->runs.size(), 0u);
    doc.SetDirty(false);
    // CurveToStart on the curve that is already first succeeds without a change, while moving it
    // to the end does mark the document changed.
    EXPECT_TRUE(doc.CurveToStart("a"));  // already first
    EXPECT_FALSE(doc.IsDirty());
    EXPECT_TRUE(doc.CurveToEnd("a"));
    EXPECT_TRUE(doc.IsDirty());
    EXPECT_EQ(rec.log, (std::vector<std::string>{"a", "*"}));

    // A document with no curves: clearing succeeds but changes nothing, and a graph control marks
    // it changed yet sends no redraw.
    PlotDocument empty;
    Recorder r2;
    empty.AddObserver(&r2);
    EXPECT_TRUE(empty.ClearAllCurves());
    EXPECT_FALSE(empty.IsDirty());
    EXPECT_TRUE(empty.ApplyGraphControl(std::nullopt, 0, 10, 1, 0, 5, 1, 0, 0, 0, 0));
    EXPECT_TRUE(empty.IsDirty());
    EXPECT_TRUE(r2.log.empty());  // no curves: no redraw
}

// While redrawing is off, the document keeps only the lowest draw position touched. Appends at
// positions 3 and then 1 leave 1 pending, and no observer hears of either.
TEST_F(DocTest, DeferredRedrawCollectsTheLowestPosition) {
    for (const char* n : {"a", "b", "c", "d"}) Define(n);
    // SetAutoRedraw returns the setting it replaces. It gives true here when switching off, false
    // when switching back on below, and true when switched on while already on.
    EXPECT_TRUE(doc.SetAutoRedraw(false));
    Append("d");  // position 3
    Append("b");  // position 1
    EXPECT_EQ(doc.PendingRedraw(), 1);
    EXPECT_TRUE(rec.log.empty());
    // Switching back on replays the pending work as one notification for the curve at that
    // position with all runs, "b+", not one per append.
    EXPECT_FALSE(doc.SetAutoRedraw(true));
    // One redraw from position 1, of every run.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"b+"}));

    rec.log.clear();
    doc.SetAutoRedraw(false);
    Append("d");
    // Removing a curve sets the pending redraw to everything, and the append to c that follows
    // does not narrow it.
    doc.RemoveCurve("a");  // a change of everything wins
    Append("c");
    doc.SetAutoRedraw(true);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"*"}));

    rec.log.clear();
    EXPECT_TRUE(doc.SetAutoRedraw(true));  // on while on: a full redraw
    EXPECT_EQ(rec.log, (std::vector<std::string>{"*"}));
}

// In this call, 7 and 8 are the join values and 1 and 2 the decimals, as the auto-range-on call
// below shows with xAxisAtY 7 and yDecimals 2. With auto-range off the values reach requestedAxes
// only, and liveAxes stay equal to a default PlotAxisBlock.
TEST_F(DocTest, ControlPacketsWithAutoRangeOff) {
    doc.GetPlot().options.autoRange = 0;
    doc.ApplyGraphControl(std::string("G"), 1, 2, 0.1, 3, 4, 0.01, 7, 8, 1, 2);
    const Plot& p = doc.GetPlot();
    EXPECT_EQ(p.liveAxes, PlotAxisBlock{});
    EXPECT_EQ(p.requestedAxes.xStep, 0.1);
    EXPECT_EQ(p.requestedAxes.yStep, 0.01);  // steps are kept as sent
    // The joins take the range starts instead of the sent 7 and 8: 3 is the y start sent and 1 the
    // x start.
    EXPECT_EQ(p.requestedAxes.xAxisAtY, 3);  // the sent join values are not used
    EXPECT_EQ(p.requestedAxes.yAxisAtX, 1);
    EXPECT_EQ(p.title, "G");
    doc.GetPlot().options.autoRange = 1;
    // With auto-range back on, the same values reach liveAxes, including the sent join 7 and the y
    // decimals 2.
    doc.ApplyGraphControl(std::string(""), 1, 2, 0.1, 3, 4, 0.01, 7, 8, 1, 2);
    EXPECT_EQ(p.title, "G");  // an empty title keeps the title
    EXPECT_EQ(p.liveAxes.xAxisAtY, 7);
    EXPECT_EQ(p.liveAxes.yDecimals, 2);
}

// A nullopt name is the continuation marker. With no curve yet it succeeds and does nothing; once
// curves exist it adds a run to the newest curve and applies any given texts to it. A named legacy
// definition always makes a new curve, even for a name already in use.
TEST_F(DocTest, LegacyCurvesAndDuplicateNames) {
    double x[2] = {1, 2}, y[2] = {3, 4};
    // The continuation marker with no curve: acknowledged, nothing done.
    EXPECT_TRUE(doc.DefineLegacyCurve(std::nullopt, std::nullopt, {}, {}, {}, {}, 2, x, y));
    EXPECT_EQ(doc.GetPlot().CurveCount(), 0);
    EXPECT_TRUE(doc.DefineLegacyCurve("L", "L", "yr", {}, {}, {}, 2, x, y));
    EXPECT_TRUE(doc.DefineLegacyCurve("L", "L", {}, {}, {}, {}, 2, x, y));  // always a new curve
    EXPECT_EQ(doc.GetPlot().CurveCount(), 2);
    EXPECT_TRUE(doc.DefineLegacyCurve(std::nullopt, std::nullopt, {}, {}, "lab", {}, 1, x, y));
    const PlotCurve* newest = doc.GetPlot().LastCurve();
    EXPECT_EQ(newest->runs.size(), 2u);
    EXPECT_EQ(newest->xLabel, "lab");
    // By name: the draw order finds, the slot order removes.
    doc.GetPlot().MoveCurveToStart("L");
    // With two curves named L, FindCurve returns the first in draw order, while RemoveCurve
    // removes the first in slot order. So the curve in slot 0 is the one deleted, and SlotOf then
    // reports -1 for it.
    PlotCurve* found = doc.GetPlot().FindCurve("L");
    EXPECT_EQ(found, doc.GetPlot().CurveAtDrawPosition(0));
    PlotCurve* slot0 = doc.GetPlot().CurveInSlot(0);
    EXPECT_TRUE(doc.RemoveCurve("L"));
    EXPECT_EQ(doc.GetPlot().SlotOf(slot0), -1);
}

// Each of kMaxCurveRuns single-point appends succeeds; the next one is refused and the run count
// stays at the limit. Encoding the full plot afterwards must still succeed, and any error text is
// printed on failure.
TEST_F(DocTest, ACurveHoldsAtMost65535Runs) {
    Define("A");
    double v = 1;
    for (std::size_t i = 0; i < kMaxCurveRuns; ++i) ASSERT_TRUE(doc.AppendCurveRun("A", 1, &v, &v)) << i;
    EXPECT_FALSE(doc.AppendCurveRun("A", 1, &v, &v));
    EXPECT_EQ(doc.GetPlot().FindCurve("A")->runs.size(), kMaxCurveRuns);
    std::string error;
    EXPECT_TRUE(EncodePlotFile(doc.GetPlot(), &error)) << error;  // the file can always hold it
}

// Destroying the document calls DocumentGone exactly once on each link still attached; b was
// detached first and is not called.
TEST_F(DocTest, ClosingTheDocumentEndsItsConversations) {
    struct Link : PlotConversationLink {
        int gone = 0;
        void DocumentGone() override { ++gone; }
    } a, b;
    auto d = std::make_unique<PlotDocument>();
    d->AttachConversation(&a);
    d->AttachConversation(&b);
    d->DetachConversation(&b);
    d.reset();
    EXPECT_EQ(a.gone, 1);
    EXPECT_EQ(b.gone, 0);
}

}  // namespace
