// The batch document of the window program and the run with a window.
//
// TBGrovaDocument is the framework document over BatchDocumentCore: its
// messages go to message boxes over the main window, its changed mark
// follows the core's, and a run shows the progress dialog (BusyDialog),
// keeps the windows alive, can be cancelled between stands, and ends with
// the run's boxes and a refresh of the output view.
//
// The settings wizard is reached through a hook (Wizard()); while none is
// installed a new document cannot be made and the commands that open the
// wizard are disabled.
#pragma once

#include <functional>
#include <string>

#include "akdoc.h"
#include "akviewevents.h"
#include "batch_document.h"
#include "batch_run.h"

class QWidget;
class TBGrovaDocument;

// The settings wizard: runs on `doc` from `page` over `parent`; answers 1
// when it finished with a change, with `runNow` set when the user asked
// for a run.
using BatchWizardHook = std::function<int(TBGrovaDocument& doc, int page, QWidget* parent, bool& runNow)>;

class TBGrovaDocument : public appkit::Document, public BatchUi {
public:
    explicit TBGrovaDocument(BatchDocContext context);
    ~TBGrovaDocument() override;

    BatchDocumentCore& core() { return core_; }
    BatchRcd& Settings() { return core_.Settings(); }

    bool InitDoc() override;
    bool Open(int mode) override;
    bool Commit(bool force) override;
    bool Revert(bool) override { return true; }
    bool CanClose() override;

    // A run over the whole input file with the progress dialog (RunBatch).
    // The views are emptied as it starts and show its output before its
    // closing box.
    RunOutcome Run();
    // The output file a run of this document wrote, while the settings
    // still name it ("" before a run, after one that wrote nothing, and
    // once the output is renamed): the only file the views show.
    std::string OutputToShow() const;
    // Runs the wizard at `page`; a finish with a change and a yes to the
    // run-now question runs the batch.
    int RunWizard(int page, QWidget* parent);
    // After the coefficient dialogs changed something: the changed marks,
    // the run-now question (a yes runs), the document modified.
    void CoefficientsChanged(QWidget* owner);

    // The changed mark of the framework follows the core's.
    void SyncModified() { setDirty(core_.IsModified()); }

    // BatchUi: boxes over the main window.
    void ShowError(const std::string& text, const std::string& caption) override;
    void ShowWarning(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;

    static BatchWizardHook& Wizard();
    // Whether the wizard has the page of an id (null: every page).
    static std::function<bool(int)>& WizardHasPage();
    // A command that opens the wizard at `page` can run.
    static bool CanOpenWizardAt(int page);
    // New needs the pages every parameter file goes through.
    static bool CanMakeNew();

private:
    BatchDocumentCore core_;
    std::string writtenOutput_;  // the output the last run wrote ("" when none)
};

// The owner of the program's boxes: the main window (nullptr before it
// exists).
QWidget* BatchMainWindow();
// True while a run is in progress (a second one is not started).
bool BatchRunInProgress();
// The format file's messages of a parameter-mode run with a window: one box
// "BatchGROVA Error" per refused line ("Error: ..."), then one box
// "BatchGROVA Warning" naming the lines that were skipped or cut
// ("Warning: ...", at most FORMAT_NOTICE_LINES of them, then how many more).
inline constexpr int FORMAT_NOTICE_LINES = 20;
void ShowFormatFileMessages(const std::string& messages);
