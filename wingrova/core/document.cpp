#include "document.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <cstring>
#include <string>

#include "akframe.h"
#include "aktext.h"
#include "akui.h"
#include "ini_defaults.h"
#include "inifile.h"
#include "projectfile.h"
#include "redraw_timing.h"
#include "run_driver.h"
#include "stand_economics.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "text_view.h"
#include "vexlor.h"

using namespace appkit;

namespace {

template <size_t N> std::string Text(const char (&field)[N]) { return std::string(field, strnlen(field, N)); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

GrovaEditors& Editors() {
    static GrovaEditors e;
    return e;
}

std::map<int, WinGrovaDocument::ViewMaker>& WinGrovaDocument::ViewMakers() {
    static std::map<int, ViewMaker> makers;
    return makers;
}

WinGrovaDocument::WinGrovaDocument(GrovaContext* context)
    : context_(context), rec_(std::make_unique<Document_Output_Tables>()) {
    db_ = setActiveDatabase(nullptr);
}

WinGrovaDocument::~WinGrovaDocument() {
    if (rec_) {
        release_output_tables(*rec_);
        rec_->si_engine = nullptr;
    }
    if (engine_) {
        // Never leave a deleted engine active.
        Vexlor_Engine* active = setActiveVexlorEngine(nullptr);
        if (active != engine_) setActiveVexlorEngine(active);
        delete engine_;
    }
}

void WinGrovaDocument::ActivateEngine() { setActiveVexlorEngine(engine_); }

void WinGrovaDocument::MakeEngine(Vexlor_Engine* appEngine) {
    Vexlor_Engine* old = engine_;
    engine_ = new Vexlor_Engine(appEngine, rec_->input.site_curve_defaults);
    rec_->si_engine = engine_;
    Vexlor_Engine* active = setActiveVexlorEngine(engine_);
    if (active != old) setActiveVexlorEngine(active);
    delete old;
}

bool WinGrovaDocument::InitDoc() {
    GrovaContext* app = context_;
    if (!allocate_output_tables(*rec_, true)) {
        MessageBox(app && app->frame() ? app->frame() : nullptr,
                   "Not enough memory available to create another document.  Please close a "
                   "document first.",
                   "GROVA Error", Icon::Error);
        return false;
    }
    rec_->offsets_applied = 0;
    Vexlor_Engine* appEngine = app ? app->engine() : nullptr;
    // The curve choices start as the program's; the document's engine is
    // made from the record's choices once the defaults are read.
    if (appEngine) appEngine->SI_GetDefaults(rec_->input.site_curve_defaults, VEXLOR_NUM_SPECIES);
    MakeEngine(appEngine);
    ActivateEngine();
    if (Editors().readDefaults) {
        Editors().readDefaults(*rec_, appEngine);
    } else {
        const std::string ini = app ? app->iniPath : std::string();
        StandDefaultsReport report;
        ReadDefaultStandSettings(ini.c_str(), rec_.get(), &report);
        QWidget* owner = app ? static_cast<QWidget*>(app->frame()) : nullptr;
        if (report.databaseUpdated) MessageBox(owner, kDatabaseUpdatedMessage, kInformationCaption, Icon::Information);
        if (report.valuesReplaced) MessageBox(owner, kDefaultValuesMessage, kInformationCaption, Icon::Information);
        ReadEconomicDefaults(ini.c_str(), rec_.get(), &SetEconomicDefaults);
        // Numbers of the defaults not read as written, in one box (each
        // once in a session).
        const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
        if (!notes.empty()) MessageBox(owner, SettingsValueNotesText(notes), "GROVA Warning", Icon::Warning);
    }
    MakeEngine(appEngine);
    rec_->num_rows = -1;
    ActivateEngine();
    // Each species on the curve the document's engine chooses for it.
    InRcd& in = rec_->input;
    for (int i = 0; i < Clamp(in.num_species, 0, MAX_SPECIES); ++i) {
        SPECIES_DESC& sp = in.species[i];
        sp.curve = static_cast<int16_t>(sp_code2CurveIndex(sp.code, sp.regen));
    }
    UpdateStockingAge(rec_.get());
    if (!path().empty()) return true;

    // A default stand of several species keeps no commercial thinning: said
    // once, before its dialogs show it without one.
    const std::string dropped = DropMixedStandThinning(in, Metric != 0);
    if (!dropped.empty()) MessageBox(app ? app->frame() : nullptr, dropped, kProjectWarningCaption, Icon::Warning);

    // A new project: the chain of input dialogs, each after OK on the one
    // before. Dialogs this build does not have are skipped.
    const int counter = app ? app->newDocumentCounter : 1;
    setTitle(cfmt("UnNamed%d", counter));
    QWidget* parent = app ? static_cast<QWidget*>(app->frame()) : nullptr;
    GrovaEditors& ed = Editors();
    if (ed.projectDesc) {
        EconomicSpecs econ = rec_->input.econ;
        SiteGeography geo = rec_->input.geo;
        if (ed.projectDesc(parent, *rec_, econ, geo) != IDOK) return true;
        rec_->input.econ = econ;
        rec_->input.geo = geo;
    }
    if (ed.speciesInfo && ed.speciesInfo(parent, *rec_) != IDOK) return true;
    if (ed.standSpec && ed.standSpec(parent, *rec_) != IDOK) return true;
    if (ed.reportSettings && ed.reportSettings(parent, *rec_) != IDOK) return true;
    if (!RunStandDescPrefsDialog(parent, rec_->input)) return true;
    if (app) ++app->newDocumentCounter;
    Run();
    rec_->input.AnalysisFlags |= ANALYSIS_STAND_DESCRIPTION;
    setDirty(true);
    return true;
}

ViewUpdateHold::ViewUpdateHold(WinGrovaDocument& doc) : doc_(doc) { ++doc_.viewHolds_; }

ViewUpdateHold::~ViewUpdateHold() {
    if (--doc_.viewHolds_ > 0) return;
    std::vector<View*> views = doc_.views();
    for (View* v : views) {
        auto* view = dynamic_cast<WinGrovaView*>(v);
        if (view && view->stale()) view->TablesChanged();
    }
}

bool WinGrovaDocument::Run() {
    RedrawTimer timer(kRedrawDocument, RedrawStage::EngineRun);
    BusyCursor busy;
    ActivateEngine();
    setActiveDatabase(db_);
    // A commercial thinning height that is none of the database's thinning
    // heights (a project file's or the default stand's; between them, below
    // the lowest or above the highest) is moved by the run onto the
    // nearest: asked before, said after it.
    char moved[STANDSIM_CT_MOVED_TEXT_SIZE];
    GetCTHeightMovedWarning(moved, rec_.get());
    ComputeDocumentTables(SpeciesDbFolder, rec_.get(), 1);
    if (!*moved) return false;
    GrovaContext* app = context_;
    MessageBox(app ? app->frame() : nullptr, std::string(moved) + ".", kProjectWarningCaption, Icon::Warning);
    return true;
}

bool WinGrovaDocument::Open(int mode) {
    (void)mode;
    GrovaContext* app = context_;
    QWidget* owner = app ? static_cast<QWidget*>(app->frame()) : nullptr;
    ProjectReadReport report;
    const uint16_t flags = ReadProjectFile(path().c_str(), &rec_->input, engine_, app ? app->engine() : nullptr,
                                           &report);
    if (flags & PROJECT_UNREADABLE) {
        MessageBox(owner, kProjectUnableToOpen, kProjectErrorCaption, Icon::Error);
        return false;
    }
    if (flags & PROJECT_NOT_PROJECT) {
        MessageBox(owner, ProjectNotRecentMessage(path()), kProjectErrorCaption, Icon::Error);
        return false;
    }
    if (report.curveDefaultsReset) MessageBox(owner, kProjectCurveDefaults, kProjectWarningCaption, Icon::Warning);
    // The economics block keeps no links into memory: its per-species slots
    // stay 0 and are resolved by species index where they are used.
    if (!CheckSpeciesDatabase()) {
        MessageBox(owner, path() + " was created with another GROVA database.", kProjectErrorCaption, Icon::Error);
        return false;
    }
    ActivateEngine();
    SyncEconomicsSpecies(rec_.get(), true);
    InRcd& in = rec_->input;
    const int n = Clamp(in.num_species, 0, MAX_SPECIES);
    for (int i = 0; i < n; ++i) {
        SPECIES_DESC& sp = in.species[i];
        sp.curve = static_cast<int16_t>(sp_code2CurveIndex(sp.code, sp.regen));
    }
    if (flags & PROJECT_CONVERTED) MessageBox(owner, kProjectOlderRelease, kProjectWarningCaption, Icon::Warning);
    // A density or delay no stand can have (a damaged or hand-made file) is
    // corrected and said, so that the description and the tables agree.
    setActiveDatabase(db_);
    float estMax = 0.0f, estMin = 0.0f;
    GetStandEstLimits(&in, &estMax, &estMin);
    const std::string held = HoldOpenedStandInputs(in, estMin, estMax, Metric != 0);
    if (!held.empty()) MessageBox(owner, held, kProjectWarningCaption, Icon::Warning);
    // A stand of several species keeps no commercial thinning (the engine
    // would drop it at the first run without a word).
    std::string dropped = DropUnplacedThinningHeight(in, Metric != 0);
    if (dropped.empty()) dropped = DropMixedStandThinning(in, Metric != 0);
    if (!dropped.empty()) MessageBox(owner, dropped, kProjectWarningCaption, Icon::Warning);
    std::string changed;
    for (int i = 0; i < n; ++i) {
        SPECIES_DESC& sp = in.species[i];
        const int dbVersion = GetSpeciesVersion(sp.SCd);
        const int recorded = sp.version;
        if (recorded != -1 && dbVersion > recorded) {
            if (!changed.empty()) changed += ", ";
            changed += Text(sp.SCd);
            sp.version = static_cast<int16_t>(dbVersion);
        }
    }
    if (!changed.empty())
        MessageBox(owner,
                   "The data for the following species (" + changed + ") has changed since this GRV file was created.",
                   "GROVA Warning", Icon::Error);
    UpdateStockingAge(rec_.get());
    const bool thinningMoved = Run();
    EconomicSpecs& es = in.econ;
    const SiteGeography geo = in.geo;
    es.lr_pct = GetPCTLabourRate(geo.region, es.total_area, geo.slope, es.thin_to, es.labour_rates[LABOUR_PCT_INPUT],
                                 es.lr_pct_type, es.lr_pct_use, es.lr_pct);
    // The updated species versions, the corrected inputs and the dropped
    // or moved thinning belong to the stand: saving keeps them.
    setDirty(!changed.empty() || !held.empty() || !dropped.empty() || thinningMoved);
    return true;
}

bool WinGrovaDocument::Commit(bool force) {
    if (!isDirty() && !force) return true;
    std::string message;
    if (!WriteProjectFile(path().c_str(), &rec_->input, &message)) {
        GrovaContext* app = context_;
        MessageBox(app ? app->frame() : nullptr, message, "GROVA Error", Icon::Warning);
        return false;
    }
    // A saved stand is known by its file's name from now on.
    const std::string name = QFileInfo(QString::fromStdString(path())).fileName().toStdString();
    if (title() != name) setTitle(name);
    setDirty(false);
    return true;
}

bool WinGrovaDocument::Revert(bool clear) {
    (void)clear;
    return true;
}

bool WinGrovaDocument::CheckSpeciesDatabase() {
    InRcd& in = rec_->input;
    const int n = Clamp(in.num_species, 0, MAX_SPECIES);
    for (int i = 0; i < n; ++i) {
        SPECIES_DESC& sp = in.species[i];
        const std::string scd = Text(sp.SCd);
        const char* name = GetSpeciesName(scd.c_str());
        const char* code = name ? GetSpeciesCode(name) : nullptr;
        if (!code || scd != code) return false;
        SpeciesOptions opts = sp.options;
        const int stored = opts.count;
        if (GetOptName(scd.c_str(), &opts) != stored) return false;
        for (int k = 0; k < stored && k < MAX_SPECIES_OPTIONS; ++k) {
            char* values[32] = {};
            int count = 0;
            if (!GetOptValue(scd.c_str(), &sp.options, k, values, &count)) return false;
            const std::string mine = Text(sp.options.entries[k].value);
            bool found = false;
            for (int v = 0; v < count; ++v) {
                if (values[v] && mine == values[v]) found = true;
                std::free(values[v]);
            }
            if (!found) return false;
        }
    }
    return true;
}

WinGrovaView* WinGrovaDocument::ShowView(int kind) {
    BusyCursor busy;
    GrovaContext* app = context_;
    const bool single = app && app->prefs.singleView;
    auto findKind = [this, kind]() -> WinGrovaView* {
        return dynamic_cast<WinGrovaView*>(QueryViews(vnIsViewKind, kind));
    };
    auto raise = [](WinGrovaView* v) {
        if (MdiChild* c = v->child()) {
            c->showNormal();
            c->raise();
            if (c->mdiArea()) c->mdiArea()->setActiveSubWindow(c);
        }
    };
    WinGrovaView* existing = kind == 11 ? nullptr : findKind();
    if (existing) {
        raise(existing);
        if (!single) return existing;
    }
    WinGrovaView* view = existing;
    if (!view) {
        auto it = ViewMakers().find(kind);
        if (it == ViewMakers().end()) return nullptr;
        view = it->second(*this);
        if (!view) return nullptr;
        // Print mode asks nothing: the view prints the stand's stored settings.
        const bool ask = !(app && app->printMode);
        if (ask && !view->EditViewParameters(true)) {
            delete view;
            return nullptr;
        }
        if (manager()) {
            Frame* frame = manager()->frame();
            MdiChild* child = frame ? frame->addView(view) : nullptr;
            if (single && child) {
                for (View* other : views())
                    if (other != view && other->child()) child->setGeometry(other->child()->geometry());
            }
        }
        const int n = static_cast<int>(views().size());
        for (int i = 0; i < n; ++i) views()[i]->SetDocTitle(title(), n > 1 ? i + 1 : 0);
    }
    if (single) {
        std::vector<View*> others;
        for (View* other : views())
            if (other != view) others.push_back(other);
        for (View* other : others) {
            if (MdiChild* c = other->child()) c->close();
        }
    }
    raise(view);
    return view;
}
