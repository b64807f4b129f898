/*
 * Wraps the batch document core in a window-system document: creation through the wizard, opening,
 * saving under a new name, message boxes, and the run itself behind a busy dialog. A file-wide
 * flag allows one run at a time across all documents, and BatchRunInProgress reports it. The core
 * gets this object as its UI and a run_batch callback that leads to Run(), so runs the core starts
 * take the same guarded path. After a run, the path of the output it wrote is kept, and views are
 * offered that output only while the settings still name that file.
 */
#include "bgrova_doc.h"

#include <QWidget>
#include <algorithm>
#include <cstring>
#include <sstream>

#include "akframe.h"
#include "akui.h"
#include "busy_dialog.h"

using namespace appkit;

namespace {

// Shared by every document and set for the length of Run(), so a Run() started while another is
// going returns at once with a message.
bool gRunning = false;

// Path fields may fill their buffer without a terminator; strnlen stops at BATCH_PATH_SIZE, so the
// string is never longer than that.
std::string Field(const char* text) { return std::string(text, strnlen(text, BATCH_PATH_SIZE)); }

// Splits the format file's handed-back messages (one per line).
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    // Blank lines are dropped, so "a\n\nb" gives two messages.
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

}  // namespace

// Null before the application exists, so boxes then have no owner.
QWidget* BatchMainWindow() {
    Application* app = Application::instance();
    return app ? app->frame() : nullptr;
}

bool BatchRunInProgress() { return gRunning; }

BatchWizardHook& TBGrovaDocument::Wizard() {
    static BatchWizardHook hook;
    return hook;
}

std::function<bool(int)>& TBGrovaDocument::WizardHasPage() {
    static std::function<bool(int)> has;
    return has;
}

// With no wizard hook every page fails; with a hook but no page check, every page passes.
bool TBGrovaDocument::CanOpenWizardAt(int page) { return Wizard() && (!WizardHasPage() || WizardHasPage()(page)); }

bool TBGrovaDocument::CanMakeNew() {
    // Every page the new-document wizard may visit must be available, or no new document is made.
    for (int page : {5001, 5002, 5003, 5007, 5004, 5008, 5009})
        if (!CanOpenWizardAt(page)) return false;
    return true;
}

TBGrovaDocument::TBGrovaDocument(BatchDocContext context)
    : core_([this, &context] {
          // The copied context is changed before core_ is built from it, so run requests from the
          // core go through Run() and its single-run guard.
          context.ui = this;
          context.run_batch = [this](BatchDocumentCore&) { Run(); };
          return context;
      }()) {}

TBGrovaDocument::~TBGrovaDocument() {
    BusyCursor busy;  // the tables are large
}

bool TBGrovaDocument::InitDoc() {
    if (!path().empty()) core_.SetPath(path());
    // Only NeedsWizard goes on; a new document is filled in by the wizard from page 5001.
    switch (core_.InitDoc()) {
        case BatchInitResult::Failed: return false;
        case BatchInitResult::Ready: return true;
        case BatchInitResult::NeedsWizard: break;
    }
    setTitle(core_.Title());
    if (!CanMakeNew()) return false;
    bool runNow = false;
    // A result of 1 means the wizard finished with a change.
    if (Wizard()(*this, 5001, BatchMainWindow(), runNow) != 1) {
        // Cancelled (or finished without a change): no document, nothing said.
        CancelInit();
        return false;
    }
    core_.NoteNamedFiles();
    if (runNow) Run();
    // A document made by the wizard is marked modified, so closing it asks to save.
    core_.SetModified(true);
    SyncModified();
    return true;
}

bool TBGrovaDocument::Open(int /*mode*/) {
    if (path().empty()) return false;
    core_.SetPath(path());
    const bool ok = core_.Open();
    SyncModified();
    return ok;
}

bool TBGrovaDocument::Commit(bool force) {
    const std::string oldPath = core_.Path(), oldTitle = core_.Title();
    // The manager sets the new path before Commit, so a difference from the core's path means Save
    // As.
    const bool renamed = path() != oldPath;
    if (renamed) {
        core_.SetPath(path());  // where the writer saves
        // The manager's new path renamed the caption already: it keeps the
        // old name until the file is written.
        setTitle(oldTitle);
    }
    const bool ok = core_.Commit(force);
    if (renamed) {
        if (ok) {
            // Saved under a new name: the title becomes the file name, once
            // the file is written (the caption never names a file that the
            // failure box says was not saved).
            setTitle(core_.Title());
        } else {
            // The next run must not name a file that was never written.
            core_.SetPath(oldPath);
            core_.SetTitle(oldTitle);
        }
    }
    SyncModified();
    return ok;
}

// The core's modified state is copied into the document before the base class decides on closing.
bool TBGrovaDocument::CanClose() {
    SyncModified();
    return Document::CanClose();
}

void TBGrovaDocument::ShowError(const std::string& text, const std::string& caption) {
    MessageBox(BatchMainWindow(), text, caption, Icon::Error);
}

void TBGrovaDocument::ShowWarning(const std::string& text, const std::string& caption) {
    MessageBox(BatchMainWindow(), text, caption, Icon::Warning);
}

bool TBGrovaDocument::AskYesNo(const std::string& text, const std::string& caption) {
    return MessageBox(BatchMainWindow(), text, caption, Icon::Question, Buttons::YesNo) == IDYES;
}

RunOutcome TBGrovaDocument::Run() {
    RunOutcome outcome;
    if (gRunning) {
        outcome.message = "A batch run is in progress.";
        return outcome;
    }
    // The old output is forgotten and views told before the run, so none shows stale output while
    // this run writes.
    gRunning = true;
    // The views never show an earlier output while this run writes.
    writtenOutput_.clear();
    NotifyViews(vnTablesChanged);
    QWidget* owner = BatchMainWindow();
    {
        BusyCursor busy;
        BusyDialog dialog(owner);
        dialog.Create();
        RunOptions options;
        options.window = true;
        options.parameter_mode = core_.Context().parameter_mode;
        options.format_path = core_.Context().format_path;
        options.observer = &dialog;
        outcome = RunBatch(core_, options);
        // The progress dialog closes before any result box appears.
        dialog.CloseWindow(IDCANCEL);
        const BatchRcd& s = core_.Settings();
        if (outcome.output_written) writtenOutput_ = Field(s.output_path);
        NotifyViews(vnTablesChanged);
        const std::string errorPath = s.error_file_on ? Field(s.error_path) : std::string();
        // Only one box is shown, by priority: a cancelled file wait, then could-not-run,
        // cancelled, then warnings; a clean run shows none.
        if (!outcome.waited_on.empty())
            MessageBox(owner, CancelledWaitBox(outcome.waited_on, Field(s.output_path)), "BatchGROVA");
        else if (outcome.status == RunStatus::CouldNotRun)
            MessageBox(owner, outcome.message, "ERROR", Icon::Error);
        else if (outcome.cancelled)
            MessageBox(owner, CancelledRunBox(outcome, Field(s.output_path), errorPath), "BatchGROVA");
        else if (outcome.status == RunStatus::ErrorsOrWarnings)
            MessageBox(owner, WarningRunBox(outcome, Field(s.output_path), errorPath), "BatchGROVA");
    }
    // Cleared only after the busy cursor and dialog have gone out of scope.
    gRunning = false;
    return outcome;
}

std::string TBGrovaDocument::OutputToShow() const {
    // If the settings now name another output file than the run wrote, nothing is shown.
    return writtenOutput_ == Field(core_.Settings().output_path) ? writtenOutput_ : std::string();
}

int TBGrovaDocument::RunWizard(int page, QWidget* parent) {
    if (!Wizard()) return 0;
    bool runNow = false;
    const int result = Wizard()(*this, page, parent, runNow);
    core_.NoteNamedFiles();
    SyncModified();
    // The run starts only when the wizard finished with a change and asked for it; views hear of
    // the title on every result.
    if (result == 1 && runNow) Run();
    NotifyViews(vnTitleChanged);
    return result;
}

void TBGrovaDocument::CoefficientsChanged(QWidget* owner) {
    BatchRcd& s = core_.Settings();
    // Both flags are set before asking, so answering No still leaves the document needing a save
    // and a run.
    s.changed_since_save = 1;
    s.changed_since_run = 1;
    if (MessageBox(owner, RunNowQuestion(s), BATCH_CHANGED_CAPTION, Icon::Question, Buttons::YesNo) == IDYES) Run();
    core_.SetModified(true);
    SyncModified();
}

// Format-file messages of a parameter-mode run with a window, one box each.
void ShowFormatFileMessages(const std::string& messages) {
    std::vector<std::string> notices;
    for (const std::string& m : Lines(messages)) {
        // rfind at position 0 is a prefix test; any other message gets its own error box at once.
        if (m.rfind("Warning: ", 0) == 0)
            notices.push_back(m);
        else
            MessageBox(BatchMainWindow(), m, "BatchGROVA Error", Icon::Error);
    }
    if (notices.empty()) return;
    std::string text;
    // With 12 warnings and a limit of 10, the box lists 10 and ends "... and 2 more lines".
    const std::size_t shown = std::min<std::size_t>(notices.size(), FORMAT_NOTICE_LINES);
    for (std::size_t i = 0; i < shown; ++i) text += (i ? "\n" : "") + notices[i];
    if (notices.size() > shown)
        text += BatchFormat("\n... and %d more lines", static_cast<int>(notices.size() - shown));
    MessageBox(BatchMainWindow(), text, "BatchGROVA Warning", Icon::Warning);
}
