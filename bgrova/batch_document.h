// The data half of a batch document: one open batch parameter file and
// everything a run over its input file needs.
//
// A document owns the settings record (the file's image), the engine's
// working record with all its output tables, the species curve mappings
// and a private copy of the site-index engine. The window program wraps it
// in its document class; the windowless run uses it directly.
//
// Messages go through a BatchUi. Without one (windowless mode) the
// document shows nothing and never asks: failures show only in the
// results, and a file saved after a change is not offered for a run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "batch_file.h"
#include "batch_record.h"
#include "conv_list.h"
#include "document_tables.h"
#include "fileio.h"
#include "specbase.h"

class Vexlor_Engine;

inline constexpr const char* BATCH_OUT_OF_MEMORY_CAPTION = "Grova Error";
inline constexpr const char* BATCH_OUT_OF_MEMORY_MESSAGE =
    "There is not enough memory for the tables of this batch document.";
inline constexpr const char* BATCH_CHANGED_CAPTION = "File Changed.";
inline constexpr const char* BATCH_CHANGED_QUESTION = "Batch File Changed. Proceed With Run Now?";
inline constexpr const char* BATCH_UNTITLED_FORMAT = "UnNamed%d";

// The run-now question of a changed document, with the files the run
// would read and write: "Batch File Changed. Proceed With Run Now?", a
// blank line, then the input, output and (when on) error file.
std::string RunNowQuestion(const BatchRcd& settings);

// The message boxes of a document; implemented by the window program.
class BatchUi {
public:
    virtual ~BatchUi() = default;
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;
    virtual void ShowWarning(const std::string& text, const std::string& caption) = 0;
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
};

class BatchDocumentCore;

// What a document takes from the program around it.
struct BatchDocContext {
    BatchUi* ui = nullptr;                              // null: windowless
    bool parameter_mode = false;                        // the record comes from a format file
    std::string mapping_folder;                         // parameter mode: folder of the mapping files
    std::string format_path;                            // parameter mode: the format file (the error file names it)
    std::function<bool()> while_waiting;                // parameter mode: a mapping file's wait (LoadFromFiles)
    const Vexlor_Engine* app_engine = nullptr;          // the program's site-index engine (null: built-in)
    int* untitled_counter = nullptr;                    // the program's counter of new documents (from 1)
    const BatchCoefDefaults* coefs = nullptr;           // null: DefaultBatchCoefs()
    std::function<void(BatchDocumentCore&)> run_batch;  // a run over the whole input file
};

enum class BatchInitResult {
    Failed,       // out of memory; the document is to be discarded
    Ready,        // a file document or a parameter-mode document
    NeedsWizard,  // a new document: the settings wizard fills it in
};

class BatchDocumentCore {
public:
    explicit BatchDocumentCore(BatchDocContext context);
    ~BatchDocumentCore();
    BatchDocumentCore(const BatchDocumentCore&) = delete;
    BatchDocumentCore& operator=(const BatchDocumentCore&) = delete;

    // Sets the document up: mappings (from the mapping files in parameter
    // mode, else the built-in defaults), output tables, the site-index
    // engine copy (made the active engine), the settings' defaults. A new
    // document (no path, not parameter mode) is titled "UnNamed<n>".
    BatchInitResult InitDoc();

    // The file of this document; the title becomes its file name.
    void SetPath(const std::string& path);
    const std::string& Path() const { return path_; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // Reads the file at Path() (OpenBatchFile). On success the document is
    // not modified, unless the file was saved after a change and not run
    // since (changed_since_run 1): then, with a window, the user is asked
    // whether to run now (a yes runs the batch), and the document is marked
    // modified whatever the answer. Without a window nothing is asked and
    // nothing runs. False when there is no path or the file was refused.
    bool Open();
    // Saves to Path() when modified or forced; false when the save failed
    // (the document stays modified).
    bool Commit(bool force);
    bool Revert(bool /*clear*/) { return true; }
    bool CanClose() const { return !modified_; }

    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // A change of the settings (settings pages, coefficient dialogs): the
    // document is modified, changed_since_save and changed_since_run are 1.
    void MarkSettingsChanged();
    // A change that only the next run needs to see (report settings):
    // changed_since_run is 1.
    void MarkChangedSinceRun() { settings_.changed_since_run = 1; }
    // A change of the mapping list: changed_since_run is 1 and the document
    // is modified, so that closing it offers to save the list.
    void MarkMappingsChanged();

    // Replaces the site-index engine copy by a new copy of the program's
    // engine and stores it in the working record.
    void MakeSiteIndexEngine();

    BatchRcd& Settings() { return settings_; }
    const BatchRcd& Settings() const { return settings_; }
    Document_Output_Tables& Record() { return *record_; }
    ConvList& Mappings() { return *mappings_; }
    const ConvList& Mappings() const { return *mappings_; }
    Vexlor_Engine* Engine() const { return engine_.get(); }
    SpecDbHandle Database() const { return database_; }
    const BatchDocContext& Context() const { return context_; }
    const BatchCoefDefaults& Coefs() const;
    BatchUi* Ui() const { return context_.ui; }

    // The outcome of the last read, for logs and the error file.
    const BatchReadResult& LastRead() const { return last_read_; }
    // What InitDoc found in the mapping files (parameter mode).
    const ConvFileReport& MappingFileReport() const { return mapping_report_; }
    void SetLastRead(const BatchReadResult& r) { last_read_ = r; }
    // The reason of the last failed save.
    const std::string& LastSaveError() const { return last_save_error_; }
    void SetLastSaveError(const std::string& e) { last_save_error_ = e; }

    // The files the settings name that a run reads (the input file; in
    // parameter mode the format and mapping files) and those it writes
    // (the output and, when on, the error file) are on the program's
    // record (fileio::NoteFileRead) while the document holds them: no
    // other output of the program, a save of this batch or another over
    // them included, may be one of them. Noted again after the settings were read or
    // changed (Open, MarkSettingsChanged, the window's pages); forgotten
    // with the document. A run or a page of this document passes over its
    // own notes (fileio::ReplacingNotedFile with NamedFiles()), since it
    // asks of the files its settings name now.
    void NoteNamedFiles();
    const std::vector<fileio::RunFile>& NamedFiles() const { return named_; }

private:
    BatchDocContext context_;
    BatchRcd settings_{};
    std::unique_ptr<Document_Output_Tables> record_;
    std::unique_ptr<ConvList> mappings_;
    std::unique_ptr<Vexlor_Engine> engine_;
    SpecDbHandle database_ = nullptr;
    std::string path_;
    std::string title_;
    bool modified_ = false;
    bool tables_ = false;
    BatchReadResult last_read_;
    ConvFileReport mapping_report_;
    std::string last_save_error_;
    std::vector<fileio::RunFile> named_;  // noted by NoteNamedFiles
    void forgetNamedFiles();
};

// The document's reading step: ReadBatchFile into the settings, then the
// header 17, 2, 19 whatever the outcome, then on success the stored
// mappings into the document's list (with a window, a file with none shows
// the reset warning and the list stays). A refused file shows its message
// with a window. Returns true on success.
bool OpenBatchFile(BatchDocumentCore& doc, const std::string& path);

// Stores the document's mappings into the settings and writes them to
// `path`. 0 on success, -1 on failure (with a window, the save message).
int WriteBatchFile(BatchDocumentCore& doc, const std::string& path);

// The five fertiliser product names of an input record: "N (urea)", "N+S",
// "N+P" and two of two blanks, each in 10 bytes.
void SetFertiliserProductNames(InRcd* rec);
