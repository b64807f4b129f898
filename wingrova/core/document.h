// The stand document of wingrova: one stand (its input record and every
// table of the last model run), its project file, its views by kind, and
// the checks against the species database. It takes what it needs of the
// program (main window, engine, settings file, preferences) from the
// context it is made with, and hands that context to its views.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "akdoc.h"
#include "akviewevents.h"
#include "document_tables.h"
#include "grova_context.h"
#include "specbase.h"

class Vexlor_Engine;
class WinGrovaView;

// Input editors of other parts of the program, bound at start-up; a null
// entry is a dialog this build does not have (its step is skipped).
// Each runs modally over `parent` and answers IDOK or IDCANCEL.
struct GrovaEditors {
    // Project title and geography, on copies of econ and geo.
    std::function<int(QWidget*, Document_Output_Tables&, EconomicSpecs&, SiteGeography&)> projectDesc;
    std::function<int(QWidget*, Document_Output_Tables&)> speciesInfo;
    std::function<int(QWidget*, Document_Output_Tables&)> standSpec;
    std::function<int(QWidget*, Document_Output_Tables&)> reportSettings;
    // Writes the stand settings as the start-up defaults (command 207).
    std::function<void(Document_Output_Tables&)> writeDefaults;
    // Reads the start-up defaults into a new record (null: built-in ones).
    std::function<void(Document_Output_Tables&, Vexlor_Engine* appEngine)> readDefaults;
    // The economics (MainDialog 11030) and labour (LabourDialog 12040)
    // editors on copies of econ and geo; option 1 disables Cancel.
    std::function<int(QWidget*, EconomicSpecs&, SiteGeography&, int option, Document_Output_Tables&)> economics;
    std::function<int(QWidget*, EconomicSpecs&, SiteGeography&, int option, Document_Output_Tables&)> labour;
    // Table precision preferences (command 236) and plot preferences (225).
    std::function<int(QWidget*)> tableSpecPrefs;
    std::function<int(QWidget*)> plotPrefs;
};
GrovaEditors& Editors();

class WinGrovaDocument : public appkit::Document {
public:
    // context: the program the stand belongs to (null: none; see
    // grova_context.h); it outlives the document.
    explicit WinGrovaDocument(GrovaContext* context = nullptr);
    ~WinGrovaDocument() override;
    WinGrovaDocument(const WinGrovaDocument&) = delete;
    WinGrovaDocument& operator=(const WinGrovaDocument&) = delete;

    Document_Output_Tables& record() { return *rec_; }
    Document_Output_Tables* rec() { return rec_.get(); }
    SpecDbHandle database() const { return db_; }
    GrovaContext* context() const { return context_; }
    Vexlor_Engine* engine() const { return engine_; }
    void ActivateEngine();

    bool InitDoc() override;
    bool Open(int mode) override;
    bool Commit(bool force) override;
    bool Revert(bool clear) override;
    std::string fileRole() const override { return "a stand open in this program"; }

    // Every species in use, its options and their values are in the active
    // species database.
    bool CheckSpeciesDatabase();
    // Full model run under the busy cursor. True when the run moved the
    // commercial thinning onto the database's thinning heights (said in a
    // warning box).
    bool Run();
    // Raises (or makes) the view of `kind`; with Single View on, closes the
    // other views. Answers the view, or null.
    WinGrovaView* ShowView(int kind);

    // True while a ViewUpdateHold is alive: the views only note changes.
    bool holdingViews() const { return viewHolds_ > 0; }

    // View makers by kind (0 stand description, 1 yield, ...).
    using ViewMaker = std::function<WinGrovaView*(WinGrovaDocument&)>;
    static std::map<int, ViewMaker>& ViewMakers();

private:
    friend class ViewUpdateHold;
    void MakeEngine(Vexlor_Engine* appEngine);
    int viewHolds_ = 0;

    GrovaContext* context_;
    std::unique_ptr<Document_Output_Tables> rec_;
    SpecDbHandle db_ = nullptr;
    Vexlor_Engine* engine_ = nullptr;
};

// Holds the views' rewrites while a command sends several notices (a title
// and then the tables of a re-run): a later notice supersedes an earlier
// one, and when the last hold ends every view that noted a change rewrites
// once (or waits until it is shown, as after any notice).
class ViewUpdateHold {
public:
    explicit ViewUpdateHold(WinGrovaDocument& doc);
    ~ViewUpdateHold();
    ViewUpdateHold(const ViewUpdateHold&) = delete;
    ViewUpdateHold& operator=(const ViewUpdateHold&) = delete;

private:
    WinGrovaDocument& doc_;
};
