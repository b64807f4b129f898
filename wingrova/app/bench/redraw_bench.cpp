// Timing of wingrova's answer to a change: a coastal two-species stand
// (Douglas-fir 70 %, hemlock 30 %) with pre-commercial thinning, a
// fertiliser application, genetic worth, a stand agent, decay/waste/
// breakage and variable retention is saved as a project, opened, and every
// table view is opened beside the stand description and tiled. Then the
// stand dialog's OK is repeated (the site index of the first species moved
// by 1 m and back): the time runs from the OK until every view has its new
// text and has painted. Per view and stage (the document's model run, the
// views' private runs, text building, text into the window, painting) the
// median over the rounds is shown too.
//
//     cd build/<x>/bin && ./redraw_bench [rounds [step [to]]]
//
// (default 21 rounds; the table every `step` years from 10 to `to`, default
// 5 and 150). REDRAW_BENCH_DUMP and REDRAW_BENCH_HOLD: see below;
// REDRAW_BENCH_ROUNDS=1 prints each round's time.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// Not a test: CI runs one round only, to see that it still works.

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "aktesting.h"
#include "akbenchargs.h"
#include "aktext.h"
#include "app.h"
#include "document.h"
#include "econ_dialogs.h"
#include "labour_dialogs.h"
#include "register_dialogs.h"
#include "register_views.h"
#include "sample_stands.h"
#include "specbase.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "text_view.h"
#include "vexlor.h"

// The stage tally is read where the program has it (an older build times
// the whole only).
#if __has_include("redraw_timing.h")
#include "redraw_timing.h"
#define REDRAW_STAGES 1
#endif

namespace {

using Clock = std::chrono::steady_clock;
using appkit::IDOK;

// Every table view, in the order they are opened.
const std::vector<std::pair<int, const char*>> kViews = {{1, "yield"},
                                                         {2, "lumber"},
                                                         {3, "logs"},
                                                         {13, "jobs"},
                                                         {15, "MORV"},
                                                         {16, "timber supply"},
                                                         {17, "harvest summary"},
                                                         {18, "silvicultural events"},
                                                         {12, "stand/stock/VPT"},
                                                         {6, "mortality"},
                                                         {7, "snags"},
                                                         {11, "debris"},
                                                         {14, "custom"},
                                                         {5, "economics"}};

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

void SetSpecies(SPECIES_DESC& sp, const char* code, float comp, float si) {
    sp = SPECIES_DESC{};
    std::memcpy(sp.code, code, 4);
    std::memcpy(sp.SCd, code, 4);
    sp.regen = 'P';
    sp.curve = static_cast<int16_t>(sp_code2CurveIndex(sp.code, sp.regen));
    sp.comp = comp;
    sp.site_index = si;
    sp.stock_height = GetDefaultStockHeight(code);
    sp.version = -1;
    GetOptName(code, &sp.options);
}

// The stand of the benchmark, written over the document's new stand.
void MakeCoastalStand(Document_Output_Tables& rec, float step, float to) {
    InRcd& in = rec.input;
    in.num_species = 2;
    SetSpecies(in.species[0], "FDC ", 70.0f, 30.0f);
    SetSpecies(in.species[1], "HWC ", 30.0f, 28.0f);
    in.regen_type = 'P';
    in.Est = 1500.0f;
    in.Trt = 800.0f;
    in.report_type = REPORT_BY_AGE;
    in.linear_rows = 1;
    in.range_from = 10.0f;
    in.range_to = to;
    in.range_step = step;
    for (int s = 0; s < in.num_species; ++s) {
        SPECIES_DESC& sp = in.species[s];
        bench::SetDefaultDeadWoodCoefs(in, s);
        bench::SetDefaultGeneticWorth(sp);
        sp.velmora_fert = 1;
    }
    in.dwb = 1;
    in.decay = in.waste = in.breakage = 1;
    in.vraf = 1;
    in.vraf_percent = 10.0f;
    in.vraf_edge = 300.0f;
    in.vraf_height = 25.0f;
    InitOAFAgents(&in, 0);
    in.custom_oaf = 1;
    in.oaf_agent[0].flags |= 1;
    in.fert_status = 1;
    in.num_fert = 1;
    in.fert[0].Fert_Start = 30.0f;
    in.fert[0].fert_end = 40.0f;
    in.fert[0].fert_effect = 100.0f;
    in.AnalysisFlags |= ANALYSIS_ECONOMICS | ANALYSIS_JOBS | ANALYSIS_SNAG | ANALYSIS_CWD | ANALYSIS_MORV_UTIL |
                        ANALYSIS_QTS_UTIL | ANALYSIS_YIELD_UTIL | ANALYSIS_CUSTOM_COLUMNS | ANALYSIS_HARVEST_ROWS |
                        ANALYSIS_STAND_DESCRIPTION;
    UpdateStockingAge(&rec);
    UpdateEstTrt(&rec);
}

// Which widget belongs to which open view; paint events are noted with
// their start, and a paint lasts until the next one starts (or the round
// ends).
class PaintWatch : public QObject {
public:
    std::map<QWidget*, int> viewportOf;  // the text widgets' viewports
    std::vector<QWidget*> viewOf;        // index -> view
    std::vector<bool> painted;
    std::vector<bool> changed;  // the text changed in this round
    struct Mark {
        Clock::time_point at;
        int view;  // -1: other widgets of the window
    };
    std::vector<Mark> marks;
    bool watching = false;

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (!watching || e->type() != QEvent::Paint || !obj->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(obj);
        int view = -1;
        for (QWidget* p = w; p; p = p->parentWidget()) {
            auto it = std::find(viewOf.begin(), viewOf.end(), p);
            if (it != viewOf.end()) {
                view = static_cast<int>(it - viewOf.begin());
                break;
            }
        }
        marks.push_back({Clock::now(), view});
        auto vp = viewportOf.find(w);
        if (vp != viewportOf.end()) painted[vp->second] = true;
        return false;
    }
    bool allPainted() const {
        return std::all_of(painted.begin(), painted.end(), [](bool b) { return b; });
    }
};

// The benchmark's stand made through File New (every dialog of the chain
// answered OK) and saved as a project; false when that failed.
bool SaveBenchmarkProject(GrovaApp& app, appkit::testing::ScriptedUi& ui, const std::string& project, float step,
                          float to) {
    ui.answerDialogs({IDOK, IDOK, IDOK, IDOK, IDOK});
    app.frame()->routeCommand(appkit::CmFileNew);
    QApplication::processEvents();
    WinGrovaDocument* made = app.currentDocument();
    if (!made) {
        std::fprintf(stderr, "redraw_bench: no new stand\n");
        return false;
    }
    made->ActivateEngine();
    MakeCoastalStand(made->record(), step, to);
    made->setPath(project);
    if (!appkit::DocManager::CommitDoc(*made, true)) return false;
    app.manager().CloseDoc(*made, true);
    QApplication::processEvents();
    return true;
}

// The project opened with every view, tiled in a large frame, each view's
// text widget watched; the first view, or nullptr.
WinGrovaView* OpenEveryView(GrovaApp& app, appkit::testing::ScriptedUi& ui, const std::string& project,
                            PaintWatch& watch, std::vector<std::string>& names, WinGrovaDocument*& doc) {
    app.frame()->resize(1600, 1000);
    app.manager().OpenPath(project);
    QApplication::processEvents();
    doc = app.currentDocument();
    if (!doc) {
        std::fprintf(stderr, "redraw_bench: the project did not open\n");
        return nullptr;
    }
    WinGrovaView* first = nullptr;
    for (const auto& [kind, name] : kViews) {
        // The options dialogs asked at a first showing: OK.
        if (kind == 12 || kind == 11) ui.answerDialogs({IDOK});
        WinGrovaView* v = doc->ShowView(kind);
        if (!v) {
            std::fprintf(stderr, "redraw_bench: view %s did not open\n", name);
            return nullptr;
        }
        if (!first) first = v;
    }
    for (appkit::View* v : doc->views()) {
        auto* wv = dynamic_cast<WinGrovaView*>(v);
        if (!wv) continue;
        watch.viewportOf[wv->editor()->viewport()] = static_cast<int>(watch.viewOf.size());
        const int index = static_cast<int>(watch.viewOf.size());
        watch.viewOf.push_back(wv);
        QObject::connect(wv->editor()->document(), &QTextDocument::contentsChanged, &watch, [&watch, index] {
            if (watch.watching) watch.changed[index] = true;
        });
        std::string name = "stand description";
        for (const auto& [kind, n] : kViews)
            if (kind == wv->kind() && kind != 0) name = n;
        names.push_back(name);
    }
    app.frame()->mdiArea()->tileSubWindows();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    return first;
}

// What the rounds measured: the whole of each round, the document's model
// run, each view's stages (private run, text, into the window, paint) and
// the paint of the window's other widgets.
struct Rounds {
    std::vector<double> totals, engine, other;
    std::vector<std::vector<std::array<double, 5>>> perView;
};

// One round: the stand dialog's OK with the site index `si`, timed until
// every view whose text changed has painted. False when they did not.
bool TimeOneRound(WinGrovaView* first, PaintWatch& watch, float si, Rounds& out) {
    const int n = static_cast<int>(watch.viewOf.size());
    // The stand dialog's OK: the record holds the new input.
    Editors().standSpec = [si](QWidget*, Document_Output_Tables& rec) {
        rec.input.species[0].site_index = si;
        return IDOK;
    };
#ifdef REDRAW_STAGES
    Redraws().Reset();
#endif
    watch.marks.clear();
    watch.painted.assign(n, false);
    watch.changed.assign(n, false);
    watch.watching = true;
    const Clock::time_point t0 = Clock::now();
    first->handleCommand(CmEditStand);
    // A view whose text came out the same has nothing to paint.
    for (int i = 0; i < n; ++i)
        if (!watch.changed[i]) watch.painted[i] = true;
    while (!watch.allPainted()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (Clock::now() - t0 > std::chrono::seconds(20)) {
            std::fprintf(stderr, "redraw_bench: not every view painted\n");
            return false;
        }
    }
    // The paints of the round end with the window's flush.
    QApplication::processEvents();
    const Clock::time_point t1 = Clock::now();
    watch.watching = false;
    out.totals.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    std::vector<double> paint(n, 0.0);
    double otherPaint = 0.0;
    for (size_t m = 0; m < watch.marks.size(); ++m) {
        const Clock::time_point end = m + 1 < watch.marks.size() ? watch.marks[m + 1].at : t1;
        const double ms = std::chrono::duration<double, std::milli>(end - watch.marks[m].at).count();
        if (watch.marks[m].view >= 0)
            paint[watch.marks[m].view] += ms;
        else
            otherPaint += ms;
    }
    out.other.push_back(otherPaint);
#ifdef REDRAW_STAGES
    auto& tally = Redraws().ms;
    out.engine.push_back(tally[kRedrawDocument][static_cast<int>(RedrawStage::EngineRun)]);
    for (int i = 0; i < n; ++i) {
        const int kind = static_cast<WinGrovaView*>(watch.viewOf[i])->kind();
        auto& s = tally[kind];
        out.perView[i].push_back({s[static_cast<int>(RedrawStage::PrivateRun)],
                                  s[static_cast<int>(RedrawStage::TextBuild)],
                                  s[static_cast<int>(RedrawStage::TextSet)], paint[i], 0.0});
    }
#else
    for (int i = 0; i < n; ++i) out.perView[i].push_back({0.0, 0.0, 0.0, paint[i], 0.0});
#endif
    return true;
}

// The medians of the rounds, the whole and per view and stage.
void PrintReport(const Rounds& r, const std::vector<std::string>& names, int rounds) {
    const int n = static_cast<int>(names.size());
    std::vector<double> sorted = r.totals;
    std::sort(sorted.begin(), sorted.end());
    std::printf("redraw_bench: %d views open, %d rounds\n", n, rounds);
    std::printf("OK to every view painted: median %.1f ms (min %.1f, max %.1f)\n", Median(r.totals), sorted.front(),
                sorted.back());
    std::printf("document model run: median %.2f ms\n", Median(r.engine));
    std::printf("%-22s %10s %10s %10s %10s\n", "view (median ms)", "private", "text", "into win", "paint");
    double sum[4] = {};
    for (int i = 0; i < n; ++i) {
        double med[4];
        for (int k = 0; k < 4; ++k) {
            std::vector<double> v;
            for (const auto& a : r.perView[i]) v.push_back(a[k]);
            med[k] = Median(v);
            sum[k] += med[k];
        }
        std::printf("%-22s %10.2f %10.2f %10.2f %10.2f\n", names[i].c_str(), med[0], med[1], med[2], med[3]);
    }
    std::printf("%-22s %10.2f %10.2f %10.2f %10.2f\n", "sum of the medians", sum[0], sum[1], sum[2], sum[3]);
    std::printf("%-22s %43.2f\n", "window frame paint", Median(r.other));
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int rounds = static_cast<int>(appkit::WholeArgument(argc, argv, 1, 21, 1, 100000));
    const float step = static_cast<float>(appkit::RealArgument(argc, argv, 2, 5.0));
    const float to = static_cast<float>(appkit::RealArgument(argc, argv, 3, 150.0));
    QApplication qt(argc, argv);
    const std::string bin = std::filesystem::current_path().string();
    if (!std::filesystem::exists(bin + "/YieldTbl.Dbf")) {
        std::fprintf(stderr, "redraw_bench: run it from the folder that holds YieldTbl.Dbf\n");
        return 1;
    }
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    std::ofstream(dir + "/wingrova.ini") << "[Preferences]\nSkip Preface=ON\n";  // named-write: the bench's folder

    RegisterWinGrovaViews();
    RegisterWinGrovaDialogs();
    RegisterEconomicsWindows();
    RegisterLabourWindows();
    appkit::testing::ScriptedUi ui;
    GrovaApp::Environment env;
    env.programDir = bin;
    env.cwd = dir;
    env.userIni = dir + "/user.ini";
    env.usePath = false;
    GrovaApp app(env);
    if (app.Start({}) != -1) {
        std::fprintf(stderr, "redraw_bench: the program did not start\n");
        return 1;
    }
    const std::string project = dir + "/coastal.grv";
    if (!SaveBenchmarkProject(app, ui, project, step, to)) return 1;
    PaintWatch watch;
    std::vector<std::string> names;
    WinGrovaDocument* doc = nullptr;
    WinGrovaView* first = OpenEveryView(app, ui, project, watch, names, doc);
    if (!first) return 1;
    qt.installEventFilter(&watch);

#ifdef REDRAW_STAGES
    Redraws().on = true;
#endif
    Rounds measured;
    measured.perView.resize(watch.viewOf.size());
    float si = 30.0f;
    for (int r = 0; r < rounds; ++r) {
        si = si == 30.0f ? 31.0f : 30.0f;
        if (!TimeOneRound(first, watch, si, measured)) return 1;
        if (std::getenv("REDRAW_BENCH_ROUNDS")) std::printf("round %d: %.1f ms\n", r, measured.totals.back());
    }
#ifdef REDRAW_STAGES
    Redraws().on = false;
#endif
    qt.removeEventFilter(&watch);
    // REDRAW_BENCH_DUMP=folder: every view's text after the last round,
    // one file per view, to compare builds.
    if (const char* dump = std::getenv("REDRAW_BENCH_DUMP")) {
        for (QWidget* w : watch.viewOf) {
            auto* v = static_cast<WinGrovaView*>(w);
            const std::string file = std::string(dump) + "/view" + std::to_string(v->kind()) + ".txt";
            std::ofstream(file, std::ios::binary) << v->GetText();  // named-write: the bench's dumps, asked for
        }
    }
    PrintReport(measured, names, rounds);
    // REDRAW_BENCH_HOLD=seconds: the window stays up that long after the
    // last round (to look at it or take a picture).
    if (const char* hold = std::getenv("REDRAW_BENCH_HOLD")) {
        const appkit::TypedNumber read = appkit::ReadTypedWholeNumber(hold, 0, 86400);
        const std::optional<double> seconds = read.Number();
        if (!seconds) std::fprintf(stderr, "REDRAW_BENCH_HOLD \"%s\": %s\n", hold, read.Reason().c_str());
        QElapsedTimer held;
        held.start();
        while (seconds && held.elapsed() < 1000 * static_cast<qint64>(*seconds))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    app.manager().CloseDoc(*doc, true);
    QApplication::processEvents();
    Editors() = GrovaEditors();
    app.Shutdown();
    return 0;
}
