// Plotting from real views into the plotting service running on another
// thread (the real client library over a local socket): the packets a
// column view's curves and an own-layout view's table arrive as, the
// re-sending after a table rewrite, and a service that has gone. Then the
// mortality, snag and debris views and their dialogs, driven by id.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "server_thread.h"
#include "aktesting.h"
#include "comma_locale.h"
#include "offscreen_stand.h"
#include "app.h"
#include "chartix_dde.h"
#include "column_views.h"
#include "dead_wood_views.h"
#include "document.h"
#include "plot_seam.h"
#include "standsim.h"

using namespace appkit;
using appkit::testing::ScriptedUi;

namespace {

std::string InputBytes(const Document_Output_Tables& rec) {
    return std::string(reinterpret_cast<const char*>(&rec.input), sizeof(InRcd));
}

int Answer(Dialog& d, int id) {
    d.command(id);
    return d.result();
}

class PlotViewsTest : public OffscreenStandTest {
protected:
    void SetUp() override {
        ddetest::UsePrivateRuntimeDir();
        ResetPlotClientState();
        PlotSettings() = PlotClientSettings();
        PlotSettings().startPlotProgram = false;
        OffscreenStandTest::SetUp();
    }
    void TearDown() override {
        CleanupPlotDDE(nullptr);
        StopService();
        PlotSettings() = PlotClientSettings();
        OffscreenStandTest::TearDown();
    }
    void StartService() {
        worker = std::make_unique<ddetest::ServerThread>();
        worker->Run([this] {
            server = std::make_unique<CDDEPlotServer>(docs);
            server->Register();
        });
    }
    void StopService() {
        if (!worker) return;
        worker->Run([this] { server.reset(); });
        worker.reset();
    }
    template <class F> auto OnServer(F f) { return worker->Call(f); }
    template <class V> V* View(int kind) { return dynamic_cast<V*>(doc->QueryViews(vnIsViewKind, kind)); }

    plotproto::PlotDocumentList docs;
    std::unique_ptr<ddetest::ServerThread> worker;
    std::unique_ptr<CDDEPlotServer> server;
};

struct CurveSeen {
    bool found = false;
    std::string title, xUnits, yUnits, xLabel, yLabel;
    uint16_t style = 0;
    std::vector<PlotPoint> points;
    size_t runs = 0;
};

CurveSeen Seen(Plot& p, const std::string& name) {
    CurveSeen s;
    const PlotCurve* c = p.FindCurve(name);
    if (!c) return s;
    s.found = true;
    s.title = c->title.value_or("");
    s.xUnits = c->xUnits.value_or("");
    s.yUnits = c->yUnits.value_or("");
    s.xLabel = c->xLabel.value_or("");
    s.yLabel = c->yLabel.value_or("");
    s.style = c->style;
    s.runs = c->runs.size();
    for (const Curve& r : c->runs) s.points.insert(s.points.end(), r.points.begin(), r.points.end());
    return s;
}

TEST_F(PlotViewsTest, YieldCurvesArriveAndFollowTheTable) {
    StartService();
    ui.answerDialog([](Dialog& d) { return Answer(d, IdOk); });  // merchantability limits
    ASSERT_NE(doc->ShowView(1), nullptr);
    auto* view = View<TMSYTView>(1);
    ASSERT_NE(view, nullptr);
    Document_Output_Tables& rec = doc->record();
    const std::vector<std::string> names = PlotVariableNames(view->selection(), &rec);
    ASSERT_GT(names.size(), 3u);
    EXPECT_EQ(names.back(), "Stem Map");
    // Two variables of the same units (Chartix starts a graph afresh for
    // other units), lines, kept up to date.
    int va = -1, vb = -1;
    std::vector<std::string> units;
    for (int i = 0; i + 1 < static_cast<int>(names.size()); ++i) {
        PlotCurveData probe;
        float from = 0;
        ASSERT_TRUE(PackPlotCurve(view->selection(), &rec, static_cast<short>(i), probe, &from, 0));
        units.push_back(probe.yUnits);
    }
    for (int i = 0; i < static_cast<int>(units.size()) && vb < 0; ++i)
        for (int j = i + 1; j < static_cast<int>(units.size()) && vb < 0; ++j)
            if (units[i] == units[j] && names[i] != names[j]) va = i, vb = j;
    ASSERT_GE(vb, 0);
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10400");
        auto& dlg = dynamic_cast<PlotAxesTitleDialog&>(d);
        dlg.SelectEntries({va, vb});
        d.setCheck(IdPlotLines, true);
        d.setCheck(IdPlotUpdate, true);
        d.setCheck(IdPlotDataName, true);
        d.setCheck(IdPlotDataUnits, true);
        EXPECT_FALSE(d.isEnabled(IdPlotCurveName));  // several chosen
        return Answer(d, IdOk);
    });
    view->CmPlotCurve();
    ASSERT_EQ(view->sentCurves().Count(), 2u);
    const std::string first = names[va] + "(0)", second = names[vb] + "(1)";
    // One graph for both, named after the window title.
    ASSERT_EQ(OnServer([&] { return static_cast<int>(docs.Documents().size()); }), 1);
    EXPECT_EQ(OnServer([&] { return docs.Documents()[0]->GetPlot().title.value_or(""); }), "GROVA Version 3.2 (1)");
    EXPECT_EQ(OnServer([&] { return static_cast<int>(docs.Documents()[0]->GetPlot().liveAxes.xDecimals); }), 1);
    CurveSeen a = OnServer([&] { return Seen(docs.Documents()[0]->GetPlot(), first); });
    CurveSeen b = OnServer([&] { return Seen(docs.Documents()[0]->GetPlot(), second); });
    ASSERT_TRUE(a.found) << OnServer([&] {
        std::string all;
        Plot& p = docs.Documents()[0]->GetPlot();
        for (int i = 0; i < 10; ++i)
            if (const PlotCurve* c = p.CurveInSlot(i)) all += c->name.value_or("?") + "|";
        return all;
    });
    ASSERT_TRUE(b.found);
    EXPECT_EQ(a.title, names[va]);  // cut before "(0)"
    EXPECT_EQ(a.xUnits, "yr");
    EXPECT_EQ(a.xLabel, "GROVA Age (yr)");
    EXPECT_EQ(a.yUnits, units[va]);
    EXPECT_EQ(b.yUnits, units[va]);
    EXPECT_EQ(a.style, kStyleLine);
    // One point per row, at the row's GROVA age, the value the table shows
    // (the column of the selection past the age columns).
    int col = -1;
    for (int i = 0, k = -1; i < *view->selection().count && col < 0; ++i)
        if (!IsPlotXAxisColumn(view->selection(), i, true) && ++k == va) col = i;
    ASSERT_GE(col, 0);
    ASSERT_EQ(static_cast<int>(a.points.size()), rec.num_rows);
    for (int j = 0; j < rec.num_rows; ++j) {
        float v = 0, age = 0;
        view->selection().ProcessValueFloat(&rec, j, static_cast<short>(col), &v);
        view->selection().LookupColumnValue(&rec, j, -100, &age, 250.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(a.points[j].y), v) << j;
        EXPECT_FLOAT_EQ(static_cast<float>(a.points[j].x), age) << j;
    }
    EXPECT_EQ(rec.input.age_output_type, 1);  // plotting asks for GROVA ages

    // A rewrite after the table changed re-sends both curves' points.
    for (int j = 0; j < rec.num_rows; ++j)
        for (int c = 1; c < OUTPUT_COLUMNS; ++c) rec.rows[j][c] *= 2;
    float twice = 0;
    view->selection().ProcessValueFloat(&rec, rec.num_rows - 1, static_cast<short>(col), &twice);
    view->FillText();
    a = OnServer([&] { return Seen(docs.Documents()[0]->GetPlot(), first); });
    ASSERT_EQ(static_cast<int>(a.points.size()), rec.num_rows);
    EXPECT_EQ(a.runs, 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(a.points.back().y), twice);

    // Minimised, the view still re-sends them when the stand changes.
    view->child()->showMinimized();
    appkit::testing::processEvents();
    ASSERT_FALSE(view->Showing());
    for (int j = 0; j < rec.num_rows; ++j)
        for (int c = 1; c < OUTPUT_COLUMNS; ++c) rec.rows[j][c] *= 2;
    doc->NotifyViews(vnTablesChanged);
    a = OnServer([&] { return Seen(docs.Documents()[0]->GetPlot(), first); });
    ASSERT_EQ(static_cast<int>(a.points.size()), rec.num_rows);
    EXPECT_FLOAT_EQ(static_cast<float>(a.points.back().y), 2 * twice);
    view->child()->showNormal();
    appkit::testing::processEvents();

    // The plotting program goes: rewrites and new plots fail at once.
    StopService();
    const auto t0 = std::chrono::steady_clock::now();
    view->FillText();
    ui.answerDialog([](Dialog& d) {
        dynamic_cast<PlotAxesTitleDialog&>(d).SelectEntries({2});
        return Answer(d, IdOk);
    });
    view->CmPlotCurve();
    // Waiting for the gone program would take a connection's 5 s or more.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(4500));
    EXPECT_EQ(view->sentCurves().Count(), 3u);
    EXPECT_EQ(view->sentCurves().Curves().back()->graph, -1);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, PlotNotDeliveredText({view->sentCurves().Curves().back()->name}));
}

// The stem map chosen in a column view's plot dialog reaches Chartix without
// a word; once Chartix has gone, the user is told which species' trees are
// not plotted.
TEST_F(PlotViewsTest, AStemMapChartixDoesNotTakeIsSaid) {
    StartService();
    ui.answerDialog([](Dialog& d) { return Answer(d, IdOk); });  // merchantability limits
    ASSERT_NE(doc->ShowView(1), nullptr);
    auto* view = View<TMSYTView>(1);
    ASSERT_NE(view, nullptr);
    // 625 planted Douglas-fir a hectare, and as many natural lodgepole pine.
    InRcd& in = doc->record().input;
    in.Est = 1250;
    in.regen_type = 'P';
    in.num_species = 2;
    const char* codes[2] = {"FD", "PL"};
    for (int i = 0; i < 2; ++i) {
        std::memset(in.species[i].code, 0, sizeof in.species[i].code);
        std::memcpy(in.species[i].code, codes[i], 2);
        in.species[i].comp = 50;
        in.species[i].regen = i == 0 ? 'P' : 'N';
    }
    auto plotStemMap = [&] {
        ui.answerDialog([](Dialog& d) {
            auto& dlg = dynamic_cast<PlotAxesTitleDialog&>(d);
            dlg.SelectEntries({static_cast<int>(dlg.entries().size()) - 1});
            return Answer(d, IdOk);
        });
        view->CmPlotCurve();
    };
    plotStemMap();
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(OnServer([&] { return static_cast<int>(docs.Documents().size()); }), 1);
    for (const char* name : {"Stem Plot [FD]", "Stem Plot [PL]"})
        EXPECT_EQ(OnServer([&] { return Seen(docs.Documents()[0]->GetPlot(), name).points.size(); }), 625u) << name;

    StopService();
    plotStemMap();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
    EXPECT_EQ(ui.messages[0].text,
              "The stem map could not be delivered whole to Chartix: it is not running and could not be started, or "
              "it refused points of the curves \"Stem Plot [FD]\", \"Stem Plot [PL]\". Their trees are not all "
              "plotted.");
}

TEST_F(PlotViewsTest, PlotDialogChoicesAndCancel) {
    ui.answerDialog([](Dialog& d) { return Answer(d, IdOk); });
    ASSERT_NE(doc->ShowView(1), nullptr);
    auto* view = View<TMSYTView>(1);
    GrovaPreferences& p = PlotPreferences();
    p.plotType = 2;  // bars
    p.plotCurve = 2;
    const GrovaPreferences before = p;
    // "Stem Map" forces points and gives the bars back when left; Cancel
    // keeps the preferences and sends nothing.
    ui.answerDialog([&](Dialog& d) {
        auto& dlg = dynamic_cast<PlotAxesTitleDialog&>(d);
        const int stem = static_cast<int>(dlg.entries().size()) - 1;
        EXPECT_TRUE(d.isChecked(IdPlotBars));
        EXPECT_EQ(d.itemText(IdPlotGraphs, 0), kNewPlotGraph);
        dlg.SelectEntries({stem});
        EXPECT_TRUE(d.isChecked(IdPlotPoints));
        EXPECT_EQ(d.text(IdPlotCurveName), "Stem Map");
        dlg.SelectEntries({1});
        EXPECT_TRUE(d.isChecked(IdPlotBars));
        EXPECT_EQ(d.text(IdPlotCurveName), dlg.entries()[1]);
        // Typing a prefix selects the first entry it begins.
        d.setText(IdPlotVariable, "Stem");
        d.notify(IdPlotVariable, Event::EditChange);
        EXPECT_EQ(dlg.Selected(), std::vector<int>{stem});
        // The sorted list carries the selection over.
        d.setCheck(IdPlotAlphabetize, true);
        d.command(IdPlotAlphabetize);
        EXPECT_EQ(dlg.Selected(), std::vector<int>{stem});
        return Answer(d, IdCancel);
    });
    view->CmPlotCurve();
    EXPECT_EQ(view->sentCurves().Count(), 0u);
    EXPECT_EQ(PlotPreferences().plotType, before.plotType);
    EXPECT_EQ(PlotPreferences().axisListAlphabetical, before.axisListAlphabetical);
    // No selection: the message, and the dialog stays.
    ui.answerDialog([&](Dialog& d) {
        dynamic_cast<PlotAxesTitleDialog&>(d).SelectEntries({});
        ui.answerMessages({IDOK});
        EXPECT_EQ(Answer(d, IdOk), 0);
        return Answer(d, IdCancel);
    });
    view->CmPlotCurve();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, kNoPlotSelectionText);
    // Command 225: the preferences dialog stores on OK only.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10160");
        d.setCheck(IdPrefProjectTitle, true);
        d.setCheck(IdPrefYes, true);
        return Answer(d, IdCancel);
    });
    app->frame()->routeCommand(CmPlotPrefs);
    EXPECT_EQ(PlotPreferences().plotCurve, 2);
    ui.answerDialog([](Dialog& d) {
        d.setCheck(IdPrefFileName, false);
        d.setCheck(IdPrefProjectTitle, true);
        d.setCheck(IdPrefYes, true);
        return Answer(d, IdOk);
    });
    app->frame()->routeCommand(CmPlotPrefs);
    EXPECT_EQ(PlotPreferences().plotCurve, 1);
    EXPECT_TRUE(PlotPreferences().axisListAlphabetical);
}

// A curve name the user typed is the user's: choosing other variables (from
// the list, by typing, several at once and back to one) keeps it; only the
// "Variable" naming makes the name follow the variable. In both plot
// dialogs, and the typed name is the curve's name on OK.
TEST_F(PlotViewsTest, TypedCurveNameStaysUntilVariableNaming) {
    StartService();
    ui.answerDialog([](Dialog& d) { return Answer(d, IdOk); });
    ASSERT_NE(doc->ShowView(1), nullptr);
    auto* view = View<TMSYTView>(1);
    PlotPreferences().plotCurve = 0;  // file name
    const std::string typed = "Stand SW01";
    auto typeName = [&](Dialog& d) {
        d.setText(IdPlotCurveName, typed);
        d.notify(IdPlotCurveName, Event::EditChange);
    };
    ui.answerDialog([&](Dialog& d) {
        auto& dlg = dynamic_cast<PlotAxesTitleDialog&>(d);
        EXPECT_TRUE(d.isChecked(IdPlotFileName));
        if (dlg.entries().size() <= 3u) return Answer(d, IdCancel);
        typeName(d);
        dlg.SelectEntries({2});
        EXPECT_EQ(d.text(IdPlotCurveName), typed);
        dlg.SelectEntries({1});
        EXPECT_EQ(d.text(IdPlotCurveName), typed);
        // Typed into the variable edit: an exact entry, then a prefix.
        d.setText(IdPlotVariable, dlg.entries()[3]);
        d.notify(IdPlotVariable, Event::EditChange);
        EXPECT_EQ(dlg.Selected(), std::vector<int>{3});
        EXPECT_EQ(d.text(IdPlotCurveName), typed);
        d.setText(IdPlotVariable, "Stem");
        d.notify(IdPlotVariable, Event::EditChange);
        EXPECT_EQ(d.text(IdPlotCurveName), typed);
        // Several at once show the first; one again gives the name back.
        dlg.SelectEntries({1, 2});
        EXPECT_FALSE(d.isEnabled(IdPlotCurveName));
        EXPECT_EQ(d.text(IdPlotCurveName), dlg.entries()[1]);
        dlg.SelectEntries({2});
        EXPECT_TRUE(d.isEnabled(IdPlotCurveName));
        EXPECT_EQ(d.text(IdPlotCurveName), typed);
        return Answer(d, IdOk);
    });
    view->CmPlotCurve();
    ASSERT_EQ(view->sentCurves().Count(), 1u);
    // The curve goes out under the typed name (the client numbers it).
    EXPECT_EQ(view->sentCurves().Curves().back()->name.rfind(typed, 0), 0u) << view->sentCurves().Curves().back()->name;
    // "Variable" naming: the name follows each choice from then on.
    ui.answerDialog([&](Dialog& d) {
        auto& dlg = dynamic_cast<PlotAxesTitleDialog&>(d);
        typeName(d);
        d.setCheck(IdPlotFileName, false);
        d.setCheck(IdPlotVariableName, true);
        d.command(IdPlotVariableName);
        dlg.SelectEntries({2});
        EXPECT_EQ(d.text(IdPlotCurveName), dlg.entries()[2]);
        return Answer(d, IdCancel);
    });
    view->CmPlotCurve();
    // Dialog 10030 (one entry at a time) keeps it the same way.
    ASSERT_NE(doc->ShowView(6), nullptr);
    PlotPreferences().plotCurve = 0;
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10030");
        auto& dlg = dynamic_cast<PlotAxesDialog&>(d);
        EXPECT_GT(dlg.entries().size(), 2u);
        if (dlg.entries().size() <= 2u) return Answer(d, IdCancel);
        typeName(d);
        dlg.SelectEntries({1});
        EXPECT_EQ(d.text(IdPlotCurveName), typed);
        dlg.SelectEntries({2});
        EXPECT_EQ(d.text(IdPlotCurveName), typed);
        return Answer(d, IdCancel);
    });
    View<TMortView>(6)->CmPlotTable();
}

TEST_F(PlotViewsTest, MortalityAndSnagViewsWriteAndPlot) {
    StartService();
    ASSERT_NE(doc->ShowView(6), nullptr);
    auto* mort = View<TMortView>(6);
    ASSERT_NE(mort, nullptr);
    const std::string text = mort->GetText();
    EXPECT_NE(text.find("Dead Trees (#/ha) by DBH Class (cm)"), std::string::npos);
    // Plot "Dead Trees" through dialog 10030 into the window title's graph.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10030");
        dynamic_cast<PlotAxesDialog&>(d).SelectEntries({0});
        d.setCheck(IdPlotFileName, false);
        d.setCheck(IdPlotVariableName, true);
        d.command(IdPlotVariableName);
        return Answer(d, IdOk);
    });
    mort->CmPlotTable();
    ASSERT_EQ(OnServer([&] { return static_cast<int>(docs.Documents().size()); }), 1);
    EXPECT_EQ(OnServer([&] { return docs.Documents()[0]->GetPlot().title.value_or(""); }), "GROVA Version 3.2");
    CurveSeen c = OnServer([&] { return Seen(docs.Documents()[0]->GetPlot(), "Dead Trees0"); });
    ASSERT_TRUE(c.found);
    EXPECT_EQ(c.title, "Dead Trees");
    EXPECT_EQ(c.yUnits, "stems/ha");
    EXPECT_EQ(c.xLabel, "Age  (yr)");
    const Document_Output_Tables& rec = doc->record();
    ASSERT_EQ(static_cast<int>(c.points.size()), rec.num_rows);  // no thinning pair in this stand
    PeriodMortality p;
    BuildPeriodMortality(rec, p);
    for (int j = 0; j < rec.num_rows; ++j) EXPECT_EQ(c.points[j].y, p.rows[j][0]);

    // The snag view asks for its specifications; Cancel leaves the record.
    const std::string before = InputBytes(doc->record());
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10230");
        d.setText(IdSnagB0, "9.5");
        return Answer(d, IdCancel);
    });
    EXPECT_EQ(doc->ShowView(7), nullptr);
    EXPECT_EQ(InputBytes(doc->record()), before);
    // OK writes the coefficients and the confirmation bit; the example
    // follows the edits (b0 large: nearly no snag left standing).
    ui.answerDialog([](Dialog& d) {
        d.setText(IdSnagB0, "-2.5");
        d.setText(IdSnagB0 + 1, "0");
        d.setText(IdSnagB0 + 2, "0");
        d.setText(IdSnagB0 + 3, "0");
        d.command(IdSnagCompute);
        // 1 / (1 + e^-2.5) = 92.4 %
        EXPECT_EQ(d.text(IdSnagProbability), "92.4%");
        return Answer(d, IdOk);
    });
    ASSERT_NE(doc->ShowView(7), nullptr);
    EXPECT_FLOAT_EQ(doc->record().input.snag_coefs[0][0], -2.5f);
    EXPECT_TRUE(doc->record().input.AnalysisFlags & ANALYSIS_SNAG);
    auto* snag = View<TSnagView>(7);
    EXPECT_NE(snag->GetText().find("Standing Dead Trees (#/ha) by DBH Class (cm)"), std::string::npos);
}

// The dead-wood examples start at 25 cm and 50 m3/ha, shown in the session's
// units: 25 x 0.3937 = 9.84 in, 50 x 35.32 / 2.471 = 714.69 ft3/acre.
TEST_F(PlotViewsTest, DeadWoodExamplesInEachUnit) {
    struct Case {
        bool metric;
        const char* dbh;
        const char* volume;
    };
    for (const Case& c : {Case{true, "25 ", "50.0"}, Case{false, "10 ", "714.7"}}) {
        SCOPED_TRACE(c.metric);
        SnagCoefDialog snag(nullptr, doc->record(), c.metric);
        EXPECT_EQ(snag.text(IdSnagDbh), c.dbh);
        CWDModelDialog cwd(nullptr, doc->record(), c.metric);
        EXPECT_EQ(cwd.text(IdCwdOldVolume), c.volume);
    }
}

// The dead-wood dialogs read and write their numbers in the C form even
// where the process's locale writes decimal commas (a user's, as Qt sets it).
TEST_F(PlotViewsTest, DeadWoodDialogsKeepTheirNumbersInADecimalCommaLocale) {
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    ui.answerDialog([](Dialog& d) {
        // The stored coefficients as the dialog shows them: four decimals after a point.
        for (int i = 0; i < 4; ++i) {
            const std::string shown = d.text(IdSnagB0 + i);
            EXPECT_EQ(shown.find(','), std::string::npos) << shown;
            EXPECT_EQ(shown.size() - shown.find('.'), 5u) << shown;
        }
        d.setText(IdSnagB0, "-2.5");
        d.setText(IdSnagB0 + 1, "0.25");
        d.setText(IdSnagB0 + 2, "0");
        d.setText(IdSnagB0 + 3, "0");
        d.setText(IdSnagYearsDead, "0");
        d.command(IdSnagCompute);
        // 1 / (1 + e^-2.5) = 92.4 %: the example's years dead are 0
        EXPECT_EQ(d.text(IdSnagProbability), "92.4%");
        return Answer(d, IdOk);
    });
    ASSERT_NE(doc->ShowView(7), nullptr);
    EXPECT_FLOAT_EQ(doc->record().input.snag_coefs[0][0], -2.5f);
    EXPECT_FLOAT_EQ(doc->record().input.snag_coefs[0][1], 0.25f);
    ui.answerDialog([](Dialog& d) {
        d.setText(IdCwdK, "0.050");
        d.setText(IdCwdOldVolume, "100");
        d.setText(IdCwdTime, "10");
        d.command(IdCwdCompute);
        EXPECT_EQ(d.text(IdCwdNewVolume), "60.7");  // 100 e^-0.5
        EXPECT_EQ(d.text(IdCwdK), "0.050");
        return Answer(d, IdCancel);
    });
    doc->ShowView(11);
}

TEST_F(PlotViewsTest, DebrisViewDialogsAndOptions) {
    const std::string before = InputBytes(doc->record());
    app->debrisOptions = {5, 9, 2, 0};
    // Cancel in the decay dialog: no view, the record as it was.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg13020");
        d.setText(IdCwdK, "0.5");
        return Answer(d, IdCancel);
    });
    EXPECT_EQ(doc->ShowView(11), nullptr);
    EXPECT_EQ(InputBytes(doc->record()), before);
    // OK in the decay dialog, then the options: a window of equal ends is
    // refused; Cancel keeps the program's options (reset on opening).
    ui.answerDialog([](Dialog& d) {
        d.setText(IdCwdK, "0.050");
        d.setText(IdCwdOldVolume, "100");
        d.setText(IdCwdTime, "10");
        d.command(IdCwdCompute);
        EXPECT_EQ(d.text(IdCwdNewVolume), "60.7");  // 100 e^-0.5
        return Answer(d, IdOk);
    });
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg13000");
        EXPECT_TRUE(d.isChecked(IdCwdCumulative));
        EXPECT_TRUE(d.isChecked(IdCwdAll));
        EXPECT_FALSE(d.isEnabled(IdCwdFrom));
        d.command(IdCwdWindow);
        EXPECT_TRUE(d.isEnabled(IdCwdFrom));
        // The explanation follows what is typed, a year beyond the table's
        // (which OK refuses) included; with no whole number it says nothing.
        const std::string window =
            "Each row in your table (as specified in 'Table Specifications') will report the "
            "cumulative volume of CWD less decay, only for trees that became CWD ";
        for (const auto& [from, to, said] : {std::tuple<const char*, const char*, std::string>{"0", "30", "0 to 30"},
                                             {"0", "999", "0 to 999"},
                                             {"5", "999", "5 to 999"},
                                             {"5", "3x", ""}}) {
            for (const auto& [id, text] : {std::pair<int, const char*>{IdCwdFrom, from}, {IdCwdTo, to}}) {
                auto* edit = qobject_cast<QLineEdit*>(d.ctl(id));
                if (!edit) ADD_FAILURE() << "no box " << id;
                if (!edit) continue;
                edit->setFocus();
                edit->selectAll();
                // Typed key by key, as a user does, the dialog hearing each.
                for (const char* c = text; *c; ++c) {
                    QTest::keyClicks(edit, QString(QChar(*c)));
                    appkit::testing::processEvents();
                }
            }
            EXPECT_EQ(d.text(IdCwdExplain), said.empty() ? said : window + said + " years earlier.") << to;
        }
        d.setText(IdCwdFrom, "10");
        d.setText(IdCwdTo, "10");
        ui.answerMessages({IDOK});
        EXPECT_EQ(Answer(d, IdOk), 0);
        EXPECT_EQ(ui.messages.back().text, "Range 'From' cannot be equal to Range 'To'.");
        return Answer(d, IdCancel);
    });
    EXPECT_EQ(doc->ShowView(11), nullptr);
    EXPECT_EQ(app->debrisOptions.mode, 0);
    EXPECT_EQ(app->debrisOptions.to, 300);
    EXPECT_FLOAT_EQ(doc->record().input.cwd_coefs[0], 0.05f);
    // Periodic trees: the view takes the options. They are the program's,
    // not the stand's: the stand stays unchanged.
    doc->setDirty(false);
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg13000");  // the rates are confirmed now
        d.command(IdCwdPeriodic);
        EXPECT_TRUE(d.isChecked(IdCwdTrees));
        EXPECT_EQ(d.text(IdCwdExplain),
                  "Each row in your table will display the number of trees that have fallen since the previous age "
                  "step.");
        return Answer(d, IdOk);
    });
    ASSERT_NE(doc->ShowView(11), nullptr);
    EXPECT_FALSE(doc->isDirty());
    auto* cwd = View<TCWDView>(11);
    EXPECT_EQ(cwd->options().mode, 1);
    EXPECT_TRUE(cwd->options().trees);
    EXPECT_NE(cwd->GetText().find("CWD Periodic Recruitment (#/ha) by DBH Class (cm)"), std::string::npos);
}

}  // namespace

namespace {

// The numbers of a table's lines that start with a number (its body).
std::vector<std::vector<double>> BodyNumbers(const std::string& text) {
    std::vector<std::vector<double>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<double> v;
        double d;
        while (words >> d) v.push_back(d);
        if (!v.empty() && words.eof() && line.find_first_not_of(" 0123456789.-") == std::string::npos)
            lines.push_back(v);
    }
    return lines;
}

// Answers dialog 10030 with entry `pick`, the curve named after the
// variable; `offered` receives the entries.
void ChooseVariable(ScriptedUi& ui, int pick, std::vector<std::string>* offered) {
    ui.answerDialog([=](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10030");
        auto& dlg = dynamic_cast<PlotAxesDialog&>(d);
        *offered = dlg.entries();
        dlg.SelectEntries({pick});
        d.setCheck(IdPlotFileName, false);
        d.setCheck(IdPlotVariableName, true);
        d.command(IdPlotVariableName);
        return Answer(d, IdOk);
    });
}

}  // namespace

TEST_F(PlotViewsTest, MorvPlotsItsLevelsOverTheTablesTotalAge) {
    StartService();
    InRcd& in = doc->record().input;
    in.AnalysisFlags |= ANALYSIS_MORV_UTIL;
    for (int j = 0; j < 8; ++j) in.morv_util_flags[j] = (j == 1 || j == 2) ? 'Y' : 'N';
    in.morv_util_other_on = 0;
    auto* view = dynamic_cast<TMORVView*>(doc->ShowView(15));
    ASSERT_NE(view, nullptr);
    // Edit > Merch. Limits (423) opens the levels dialog.
    bool asked = false;
    ui.answerDialog([&](Dialog& d) {
        asked = d.objectName().toStdString() == "dlg10150";
        return Answer(d, IdCancel);
    });
    EXPECT_TRUE(view->handleCommand(CmMorvLimits));
    EXPECT_TRUE(asked);

    std::vector<std::string> offered;
    ChooseVariable(ui, 2, &offered);
    view->handleCommand(kPlotCommand);
    const std::vector<std::string> want = {"Diameter 7.5+",  "Volume 7.5+",  "MAI 7.5+",
                                           "Diameter 12.5+", "Volume 12.5+", "MAI 12.5+"};
    EXPECT_EQ(offered, want);
    ASSERT_EQ(OnServer([&] { return static_cast<int>(docs.Documents().size()); }), 1);
    CurveSeen c = OnServer([&] { return Seen(docs.Documents()[0]->GetPlot(), "MAI 7.5+0"); });
    ASSERT_TRUE(c.found);
    EXPECT_EQ(c.xUnits, "yr");
    // The points are the table's lines: its total age and its MAI 7.5+
    // (age, top height, diameter, volume, MAI of the first level).
    const auto body = BodyNumbers(view->GetText());
    ASSERT_EQ(c.points.size(), body.size());
    for (size_t j = 0; j < body.size(); ++j) {
        ASSERT_EQ(body[j].size(), 8u) << j;
        EXPECT_NEAR(c.points[j].x, body[j][0], 0.5) << j;
        EXPECT_NEAR(c.points[j].y, body[j][4], 0.005) << j;
    }
    // The x axis runs over whole steps of the table around its ages.
    const PlotAxisBlock axes = OnServer([&] { return docs.Documents()[0]->GetPlot().liveAxes; });
    const double step = axes.xStep;
    EXPECT_EQ(std::fmod(step, in.range_step), 0.0) << step;
    EXPECT_LE((axes.xTo - axes.xFrom) / step, 15.0 + 1.0) << "tick labels stay apart";
    EXPECT_EQ(std::fmod(axes.xFrom, step), 0.0) << axes.xFrom;
    EXPECT_EQ(std::fmod(axes.xTo, step), 0.0) << axes.xTo;
    EXPECT_LE(axes.xFrom, c.points.front().x);
    EXPECT_GE(axes.xTo, c.points.back().x);

    // A table by height still offers every level column (the top height is
    // not taken for the yield table's).
    in.report_type = 2;
    in.range_from = 5;
    in.range_to = 30;
    in.range_step = 5;
    doc->Run();
    view->FillText();
    ChooseVariable(ui, 2, &offered);
    view->handleCommand(kPlotCommand);
    EXPECT_EQ(offered, want);
}

TEST_F(PlotViewsTest, TimberSupplyPlotsItsOwnThirtySixLines) {
    StartService();
    InRcd& in = doc->record().input;
    in.AnalysisFlags |= ANALYSIS_QTS_UTIL;
    for (int j = 0; j < 8; ++j) in.qts_util_flags[j] = j == 2 ? 'Y' : 'N';
    in.qts_util_other_on = 0;
    // The document's own table: 20 to 80 by 20, so its rows differ from
    // the view's 0 to 350 by 10.
    in.range_from = 20;
    in.range_to = 80;
    in.range_step = 20;
    doc->Run();
    auto* view = dynamic_cast<TQTSView*>(doc->ShowView(16));
    ASSERT_NE(view, nullptr);
    bool asked = false;
    ui.answerDialog([&](Dialog& d) {
        asked = d.objectName().toStdString() == "dlg10150";
        return Answer(d, IdCancel);
    });
    EXPECT_TRUE(view->handleCommand(CmQtsLimits));
    EXPECT_TRUE(asked);

    std::vector<std::string> offered;
    ChooseVariable(ui, 0, &offered);
    view->handleCommand(kPlotCommand);
    EXPECT_EQ(offered, (std::vector<std::string>{"Volume 12.5+", "Diameter 0.0+"}));
    CurveSeen c = OnServer([&] { return Seen(docs.Documents()[0]->GetPlot(), "Volume 12.5+0"); });
    ASSERT_TRUE(c.found);
    // 36 points, ages 0 to 350 by 10; at an age the table prints, the
    // volume it prints; the last point is the table's last volume.
    const auto body = BodyNumbers(view->GetText());
    ASSERT_EQ(c.points.size(), 36u);
    ASSERT_GE(body.size(), 2u);
    int matched = 0;
    for (size_t j = 0; j < 36; ++j) {
        EXPECT_NEAR(c.points[j].x, 10.0 * j, 1e-9) << j;
        for (const auto& line : body)
            if (std::fabs(line[0] - 10.0 * j) < 0.05) {
                EXPECT_NEAR(c.points[j].y, line[1], 0.05) << j;
                ++matched;
            }
    }
    EXPECT_GE(matched, 1);
    EXPECT_NEAR(c.points[35].y, body.back()[1], 0.05);
    // 0 to 350 by 50: ticks every 10 years would run together.
    const PlotAxisBlock axes = OnServer([&] { return docs.Documents()[0]->GetPlot().liveAxes; });
    EXPECT_EQ(axes.xFrom, 0.0);
    EXPECT_EQ(axes.xTo, 350.0);
    EXPECT_EQ(axes.xStep, 50.0);
}

TEST_F(PlotViewsTest, AVolumeAndAnMaiChosenTogetherGetAGraphEach) {
    StartService();
    ui.answerDialog([](Dialog& d) { return Answer(d, IdOk); });  // merchantability limits
    ASSERT_NE(doc->ShowView(1), nullptr);
    auto* view = View<TMSYTView>(1);
    ASSERT_NE(view, nullptr);
    Document_Output_Tables& rec = doc->record();
    const std::vector<std::string> names = PlotVariableNames(view->selection(), &rec);
    int vol = -1, mai = -1, vol2 = -1;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        if (names[i].rfind("Vol", 0) == 0) {
            if (vol < 0)
                vol = i;
            else if (vol2 < 0)
                vol2 = i;
        }
        if (names[i].rfind("MAI", 0) == 0 && mai < 0) mai = i;
    }
    ASSERT_GE(vol, 0);
    ASSERT_GE(vol2, 0);
    ASSERT_GE(mai, 0);
    ui.answerDialog([&](Dialog& d) {
        dynamic_cast<PlotAxesTitleDialog&>(d).SelectEntries({vol, mai, vol2});
        return Answer(d, IdOk);
    });
    view->CmPlotCurve();
    ASSERT_EQ(view->sentCurves().Count(), 3u);
    // The volumes share a graph; the MAI, a tenth of their scale and less,
    // has one of its own. Every point lies inside its graph's y axis.
    std::map<int, const SentCurve*> byPosition;
    for (const auto& c : view->sentCurves().Curves()) byPosition[c->position] = c.get();
    ASSERT_EQ(byPosition.size(), 3u);
    EXPECT_EQ(byPosition[vol]->graph, byPosition[vol2]->graph);
    EXPECT_NE(byPosition[vol]->graph, byPosition[mai]->graph);
    ASSERT_EQ(OnServer([&] { return static_cast<int>(docs.Documents().size()); }), 2);
    int seen = 0;
    for (int g = 0; g < 2; ++g) {
        const PlotAxisBlock axes = OnServer([&] { return docs.Documents()[g]->GetPlot().liveAxes; });
        for (const auto& [position, curve] : byPosition) {
            const CurveSeen c = OnServer([&] { return Seen(docs.Documents()[g]->GetPlot(), curve->name); });
            if (!c.found) continue;
            ++seen;
            for (const PlotPoint& p : c.points) {
                EXPECT_GE(p.y, axes.yFrom) << curve->name;
                EXPECT_LE(p.y, axes.yTo) << curve->name;
            }
        }
    }
    EXPECT_EQ(seen, 3);
}

// --- texts that cross to Chartix ---------------------------------------------------------

namespace {

// Every curve Chartix holds, as (name, title) bytes.
std::vector<std::pair<std::string, std::string>> CurvesHeld(plotproto::PlotDocumentList& docs) {
    std::vector<std::pair<std::string, std::string>> out;
    for (PlotDocument* d : docs.Documents())
        for (int i = 0; i < 10; ++i)
            if (const PlotCurve* c = d->GetPlot().CurveInSlot(i))
                out.emplace_back(c->name.value_or(""), c->title.value_or(""));
    return out;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

}  // namespace

// A curve's name reaches Chartix in Windows-1252, one byte a character,
// from each naming (the file's name, the project title, a typed name):
// Chartix's legend shows what the user saw; a character the code page
// cannot hold, or a name past its 79 characters, is refused with its
// reason and nothing is sent. In C and in a decimal-comma locale.
TEST_F(PlotViewsTest, CurveNamesReachChartixAsTheUserTypedThem) {
    StartService();
    ui.answerDialog([](Dialog& d) { return Answer(d, IdOk); });
    ASSERT_NE(doc->ShowView(1), nullptr);
    auto* view = View<TMSYTView>(1);
    const std::string refusedChar =
        "cannot be stored: the plot file holds only the characters of Windows-1252 "
        "(Western European).";
    enum Route { FileName, ProjectTitle, Typed };
    const struct Case {
        Route route;
        std::string text;   // as the user sees it (UTF-8); the project title: its bytes
        std::string bytes;  // what Chartix keeps; "" when refused
        std::string refusal;
    } cases[] = {
        {FileName, "x\xC3\xA9pinette.grv", "x\xE9pinette.grv", ""},
        {FileName, "\xC5\x92uvre.grv", "\x8Cuvre.grv", ""},
        {FileName, "x\xC5\x81.grv", "", "The character \"\xC5\x81\" " + refusedChar},
        {ProjectTitle,
         "\x8Cuvre \xE9pinette na\xEFve\x97\x80"
         "5",
         "\x8Cuvre \xE9pinette na\xEFve\x97\x80"
         "5",
         ""},
        {Typed, "\xC3\xA9", "\xE9", ""},
        {Typed, "\xC5\x92uvre", "\x8Cuvre", ""},
        {Typed, "\xE2\x82\xAC", "\x80", ""},
        {Typed, Repeat('a', 78) + "\xC3\xA9", Repeat('a', 78) + "\xE9", ""},
        {Typed, Repeat('a', 79) + "\xC3\xA9", "", "The text is 80 characters long: this box holds at most 79."},
        {Typed, "x\xC5\x81", "", "The character \"\xC5\x81\" " + refusedChar},
        {Typed, "\xF0\x9F\x8C\xB2", "", "The character \"\xF0\x9F\x8C\xB2\" " + refusedChar},
        // Past QLineEdit's own maximum (32767 UTF-16 units): the box holds
        // the name whole, its length and an emoji at its end never cut.
        {Typed, Repeat('a', 40000), "", "The text is 40000 characters long: this box holds at most 79."},
        {Typed, Repeat('a', 32767) + "\xF0\x9F\x98\x80", "", "The character \"\xF0\x9F\x98\x80\" " + refusedChar},
    };
    auto run = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            ResetPlotClientState();
            const std::string title = doc->title();
            if (c.route == FileName) doc->setTitle(c.text);
            std::memset(doc->record().input.project_description, 0, sizeof doc->record().input.project_description);
            if (c.route == ProjectTitle)
                std::memcpy(doc->record().input.project_description, c.text.data(), c.text.size());
            const size_t before = OnServer([&] { return CurvesHeld(docs).size(); });
            const size_t messages = ui.messages.size();
            ui.answerDialog([&](Dialog& d) {
                dynamic_cast<PlotAxesTitleDialog&>(d).SelectEntries({1});
                const int naming = c.route == ProjectTitle ? IdPlotProjectTitle : IdPlotFileName;
                for (int id : {IdPlotFileName, IdPlotProjectTitle, IdPlotVariableName}) d.setCheck(id, id == naming);
                d.command(naming);
                // The dialog shows the text's characters.
                const std::string shown = c.route == ProjectTitle ? cp1252ToUtf8(c.text) : c.text;
                if (c.route == Typed)
                    d.setText(IdPlotCurveName, c.text);
                else
                    EXPECT_EQ(d.text(IdPlotCurveName), shown);
                const int ended = Answer(d, IdOk);
                return ended == IdOk ? ended : Answer(d, IdCancel);
            });
            view->CmPlotCurve();
            doc->setTitle(title);
            const auto held = OnServer([&] { return CurvesHeld(docs); });
            if (!c.refusal.empty()) {
                ASSERT_EQ(ui.messages.size(), messages + 1);
                EXPECT_EQ(ui.messages.back().text, c.refusal);
                EXPECT_EQ(held.size(), before);
                continue;
            }
            EXPECT_EQ(ui.messages.size(), messages);
            ASSERT_EQ(held.size(), before + 1);
            EXPECT_EQ(held.back().first, c.bytes + "(0)");
            EXPECT_EQ(held.back().second, c.bytes);
            // The legend: the characters the user saw.
            EXPECT_EQ(cp1252ToUtf8(held.back().second), c.route == ProjectTitle ? cp1252ToUtf8(c.text) : c.text);
        }
    };
    run();
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    run();
}

// Chartix's graph titles are listed by their characters and found by their
// own bytes; a new graph takes a title no open graph has, whoever made it.
TEST_F(PlotViewsTest, TargetGraphsAreListedAndFoundByTheirOwnBytes) {
    StartService();
    ui.answerDialog([](Dialog& d) { return Answer(d, IdOk); });
    ASSERT_NE(doc->ShowView(1), nullptr);
    auto* view = View<TMSYTView>(1);
    // Another copy of the program already made "(1)"; a graph retitled
    // "xéclaircie" in Chartix.
    OnServer([&] {
        docs.CreateDocument()->GetPlot().SetTitle("GROVA Version 3.2 (1)");
        docs.CreateDocument()->GetPlot().SetTitle(
            "x\xE9"
            "claircie");
        return 0;
    });
    ASSERT_EQ(InitializePlotDDE(nullptr, nullptr, 0), 1);
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.count(IdPlotGraphs), 3);
        EXPECT_EQ(d.itemText(IdPlotGraphs, 1), "GROVA Version 3.2 (1)");
        EXPECT_EQ(d.itemText(IdPlotGraphs, 2),
                  "x\xC3\xA9"
                  "claircie");
        dynamic_cast<PlotAxesTitleDialog&>(d).SelectEntries({1});
        d.setSelIndex(IdPlotGraphs, 2);
        return Answer(d, IdOk);
    });
    view->CmPlotCurve();
    ASSERT_EQ(OnServer([&] { return docs.Documents().size(); }), 2u);
    EXPECT_EQ(OnServer([&] { return docs.Documents()[1]->GetPlot().CurveCount(); }), 1);
    // "[New Plot Graph]": not the other copy's "(1)".
    ui.answerDialog([&](Dialog& d) {
        dynamic_cast<PlotAxesTitleDialog&>(d).SelectEntries({1});
        d.setSelIndex(IdPlotGraphs, 0);
        return Answer(d, IdOk);
    });
    view->CmPlotCurve();
    ASSERT_EQ(OnServer([&] { return docs.Documents().size(); }), 3u);
    EXPECT_EQ(OnServer([&] { return docs.Documents()[2]->GetPlot().title.value_or(""); }), "GROVA Version 3.2 (2)");
    EXPECT_EQ(OnServer([&] { return docs.Documents()[0]->GetPlot().CurveCount(); }), 0);
}

// Every graph Chartix lists is a target whatever its title: one with a
// double quote, one of 255 characters (more than a TITLE topic carries);
// the curve arrives in the graph chosen. A graph closed in Chartix while
// the dialog was up is said, and nothing goes to a new graph.
TEST_F(PlotViewsTest, EveryListedGraphIsATargetWhateverItsTitle) {
    StartService();
    ui.answerDialog([](Dialog& d) { return Answer(d, IdOk); });
    ASSERT_NE(doc->ShowView(1), nullptr);
    auto* view = View<TMSYTView>(1);
    const std::string quoted =
        "Stand \"B\" \xE9"
        "claircie";
    const std::string longest = std::string(254, 'a') + "\xE9";
    OnServer([&] {
        docs.CreateDocument()->GetPlot().SetTitle(quoted);
        docs.CreateDocument()->GetPlot().SetTitle(longest);
        return 0;
    });
    ASSERT_EQ(InitializePlotDDE(nullptr, nullptr, 0), 1);
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        ui.answerDialog([&](Dialog& d) {
            EXPECT_EQ(d.count(IdPlotGraphs), 3);
            EXPECT_EQ(d.itemText(IdPlotGraphs, 1),
                      "Stand \"B\" \xC3\xA9"
                      "claircie");
            EXPECT_EQ(d.itemText(IdPlotGraphs, 2), std::string(254, 'a') + "\xC3\xA9");
            EXPECT_EQ(d.text(IdPlotGraphsNote), "");
            dynamic_cast<PlotAxesTitleDialog&>(d).SelectEntries({1});
            d.setSelIndex(IdPlotGraphs, row);
            return Answer(d, IdOk);
        });
        view->CmPlotCurve();
        EXPECT_TRUE(ui.messages.empty());
        ASSERT_EQ(OnServer([&] { return docs.Documents().size(); }), 2u);
        EXPECT_EQ(OnServer([&] { return docs.Documents()[static_cast<size_t>(row - 1)]->GetPlot().CurveCount(); }), 1);
    }
    // Closed in Chartix after the list was made: said, the dialog stays.
    ui.answerDialog([&](Dialog& d) {
        dynamic_cast<PlotAxesTitleDialog&>(d).SelectEntries({1});
        d.setSelIndex(IdPlotGraphs, 1);
        OnServer([&] { return docs.Close(docs.Documents()[0]); });
        ui.answerMessages({IDOK});
        EXPECT_EQ(Answer(d, IdOk), 0);
        return Answer(d, IdCancel);
    });
    view->CmPlotCurve();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "The graph \"Stand \"B\" \xC3\xA9"
              "claircie\" could not be reached in Chartix: it is "
              "no longer open there, or Chartix has ended. Nothing is plotted; choose another graph "
              "or \"[New Plot Graph]\".");
    EXPECT_EQ(OnServer([&] { return docs.Documents().size(); }), 1u);
}

// A Chartix that does not answer (its service held, as SIGSTOP holds it):
// the window's events go on while wingrova waits, the graph list says why
// it is empty, the plot ends after the limit with a box that says Chartix
// did not answer, and the late Chartix makes no empty graph; answering
// again, its graphs are listed. A wait the user cancels in its box ends at
// once and says so.
TEST_F(PlotViewsTest, AChartixThatDoesNotAnswerFreezesNoWindow) {
    StartService();
    ui.answerDialog([](Dialog& d) { return Answer(d, IdOk); });
    ASSERT_NE(doc->ShowView(1), nullptr);
    auto* view = View<TMSYTView>(1);
    OnServer([&] {
        docs.CreateDocument()->GetPlot().SetTitle("Earlier");
        return 0;
    });
    ASSERT_EQ(InitializePlotDDE(nullptr, nullptr, 0), 1);
    PlotSettings().answerLimitMs = 1000;
    PlotSettings().answerBoxAfterMs = 0;
    // The window's own events run while wingrova waits: a posted one has
    // run by the time the dialog comes (the dialog itself runs no loop here).
    const auto letGo = worker->Hold();
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    ui.answerDialog([&](Dialog& d) {
        EXPECT_TRUE(ran);
        EXPECT_EQ(d.count(IdPlotGraphs), 1);
        EXPECT_EQ(d.text(IdPlotGraphsNote),
                  "Chartix's graphs are not listed: it is running but did not answer within 1 second (it is busy or "
                  "stopped).");
        dynamic_cast<PlotAxesTitleDialog&>(d).SelectEntries({1});
        return Answer(d, IdOk);
    });
    const auto t0 = std::chrono::steady_clock::now();
    view->CmPlotCurve();
    // Two waits of the limit, not the conversation's 10 s a call.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(8));
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string name = view->sentCurves().Curves().back()->name;
    EXPECT_EQ(ui.messages[0].text,
              "The curve \"" + name +
                  "\" could not be delivered to Chartix: it is running but did not answer within 1 "
                  "second (it is busy or stopped). Nothing of it is plotted.");
    letGo->set_value();
    // Chartix answers again: the next Plot dialog lists its graphs, though
    // the wait left the link closed; what Chartix took up late made nothing.
    EXPECT_EQ(Plot_IsOpen(), 0);
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.count(IdPlotGraphs), 2);
        EXPECT_EQ(d.itemText(IdPlotGraphs, 1), "Earlier");
        EXPECT_EQ(d.text(IdPlotGraphsNote), "");
        return Answer(d, IdCancel);
    });
    view->CmPlotCurve();
    EXPECT_NE(Plot_IsOpen(), 0);
    EXPECT_STREQ(Plot_GetGraphTitles(nullptr), "Earlier\n");
    EXPECT_EQ(OnServer([&] { return docs.Documents().size(); }), 1u);

    // Cancel in the waiting box.
    PlotSettings().answerLimitMs = 600000;
    const auto letGoAgain = worker->Hold();
    QTimer cancel;
    bool boxSeen = false;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<Dialog*>(w); box && box->isVisible() && w->objectName() == "dlg10410") {
                boxSeen = true;
                box->command(IdCancel);
            }
    });
    cancel.start(10);
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.text(IdPlotGraphsNote), "Chartix's graphs are not listed: you stopped waiting for it to answer.");
        return Answer(d, IdCancel);
    });
    view->CmPlotCurve();
    cancel.stop();
    EXPECT_TRUE(boxSeen);
    letGoAgain->set_value();
    EXPECT_EQ(OnServer([&] { return docs.Documents().size(); }), 1u);
}

// The plot dialogs' own rules: each naming shows its own text, a typed
// name survives going from several variables to several others, a
// remembered "Project Title" stays remembered when a stand has none, a
// partly typed variable is not taken as the choice, and dialog 10030's
// name holds 31 characters.
TEST_F(PlotViewsTest, PlotDialogNamingRules) {
    ui.answerDialog([](Dialog& d) { return Answer(d, IdOk); });
    ASSERT_NE(doc->ShowView(1), nullptr);
    auto* view = View<TMSYTView>(1);
    doc->setTitle("stand.grv");
    std::strcpy(doc->record().input.project_description, "Project X");
    PlotPreferences().plotCurve = 0;
    const std::string typed = "Mine";
    ui.answerDialog([&](Dialog& d) {
        auto& dlg = dynamic_cast<PlotAxesTitleDialog&>(d);
        if (dlg.entries().size() < 5u) return Answer(d, IdCancel);
        EXPECT_EQ(d.text(IdPlotCurveName), "stand.grv");
        d.setCheck(IdPlotFileName, false);
        d.setCheck(IdPlotProjectTitle, true);
        d.command(IdPlotProjectTitle);
        EXPECT_EQ(d.text(IdPlotCurveName), "Project X");
        d.setCheck(IdPlotProjectTitle, false);
        d.setCheck(IdPlotFileName, true);
        d.command(IdPlotFileName);
        EXPECT_EQ(d.text(IdPlotCurveName), "stand.grv");
        // Several, several others, then one: the typed name is back.
        d.setText(IdPlotCurveName, typed);
        dlg.SelectEntries({1, 2});
        dlg.SelectEntries({3, 4});
        EXPECT_EQ(d.text(IdPlotCurveName), dlg.entries()[3]);
        dlg.SelectEntries({2});
        EXPECT_EQ(d.text(IdPlotCurveName), typed);
        // A prefix selects its entry but the edit keeps what was typed.
        d.setText(IdPlotVariable, "Stem M");
        d.notify(IdPlotVariable, Event::EditChange);
        EXPECT_EQ(dlg.Selected(), std::vector<int>{static_cast<int>(dlg.entries().size()) - 1});
        EXPECT_EQ(d.text(IdPlotVariable), "Stem M");
        return Answer(d, IdCancel);
    });
    view->CmPlotCurve();
    // "Project Title" remembered, a stand without one: shown as the file
    // name, remembered as it was.
    PlotPreferences().plotCurve = 1;
    std::memset(doc->record().input.project_description, 0, sizeof doc->record().input.project_description);
    ASSERT_NE(doc->ShowView(6), nullptr);
    ui.answerDialog([&](Dialog& d) {
        EXPECT_FALSE(d.isEnabled(IdPlotProjectTitle));
        EXPECT_TRUE(d.isChecked(IdPlotFileName));
        EXPECT_EQ(d.text(IdPlotCurveName), "stand.grv");
        // 32 characters ending in "é": refused with the limit; 31 taken.
        dynamic_cast<PlotAxesDialog&>(d).SelectEntries({0});
        d.setText(IdPlotCurveName, Repeat('a', 31) + "\xC3\xA9");
        const size_t before = ui.messages.size();
        ui.answerMessages({IDOK});
        EXPECT_EQ(Answer(d, IdOk), 0);
        EXPECT_EQ(ui.messages.size(), before + 1);
        if (ui.messages.size() != before + 1) return IdCancel;
        EXPECT_EQ(ui.messages.back().text, "The text is 32 characters long: this box holds at most 31.");
        d.setText(IdPlotCurveName, Repeat('a', 30) + "\xC3\xA9");
        return Answer(d, IdOk);
    });
    View<TMortView>(6)->CmPlotTable();
    EXPECT_EQ(PlotPreferences().plotCurve, 1);
    EXPECT_EQ(ThePlotCurveData().title, Repeat('a', 30) + "\xE9");
    // No plotting program runs here: the user is told.
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, PlotNotDeliveredText({Repeat('a', 30) + "\xE9"}));
    EXPECT_EQ(ui.messages.back().text, "The curve \"" + Repeat('a', 30) +
                                           "\xC3\xA9\" could not be delivered to Chartix: it is not running and could "
                                           "not be started, or it refused the points. Nothing of it is plotted.");
}
