// The data half of a batch document.
#include "batch_document.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "fileio.h"
#include "vexlor.h"

// database_ keeps whatever setActiveDatabase returns for a null argument, and this happens when
// the document is constructed, before InitDoc runs.
BatchDocumentCore::BatchDocumentCore(BatchDocContext context)
    : context_(std::move(context)), database_(setActiveDatabase(nullptr)) {}

// The named files are forgotten first, so the program's record never lists a closed document's
// files. tables_ is true only after allocate_output_tables succeeded, so tables are released only
// if they were allocated. engine_ is declared after record_ and so is destroyed before it;
// clearing si_engine keeps the record from pointing at the destroyed copy.
BatchDocumentCore::~BatchDocumentCore() {
    forgetNamedFiles();
    if (record_ && tables_) release_output_tables(*record_);
    if (record_) record_->si_engine = nullptr;
    // The engine's destructor stops it being the active one.
}

const BatchCoefDefaults& BatchDocumentCore::Coefs() const {
    return context_.coefs ? *context_.coefs : DefaultBatchCoefs();
}

// Calling this again reuses the working record and its tables, but rebuilds the mapping list each
// time. Any bad_alloc while making the record or loading mappings becomes Failed, after the
// out-of-memory box when there is a window.
BatchInitResult BatchDocumentCore::InitDoc() {
    auto outOfMemory = [this] {
        if (context_.ui) context_.ui->ShowError(BATCH_OUT_OF_MEMORY_MESSAGE, BATCH_OUT_OF_MEMORY_CAPTION);
        return BatchInitResult::Failed;
    };
    try {
        if (!record_) record_ = std::make_unique<Document_Output_Tables>();
        record_->economic_results = nullptr;
        record_->jobs_results = nullptr;
        settings_.mapping_count = 0;

        mappings_ = std::make_unique<ConvList>();
        if (context_.parameter_mode) {
            // builtIn lives only in this block, so LoadFromFiles gets it just for the length of
            // the call.
            const Vexlor_Engine builtIn(nullptr, nullptr);
            mapping_report_ = mappings_->LoadFromFiles(
                context_.mapping_folder, context_.app_engine ? *context_.app_engine : builtIn, context_.while_waiting);
        } else {
            mappings_->LoadDefaults();
        }
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    if (!tables_) {
        // tables_ guards against allocating twice on a repeated InitDoc and tells the destructor
        // there is something to release.
        if (!allocate_output_tables(*record_, false)) return outOfMemory();
        tables_ = true;
    }

    MakeSiteIndexEngine();
    record_->num_rows = -1;
    setActiveVexlorEngine(engine_.get());

    // The coefficients are set after InitBatchRcd so that its defaults do not replace them.
    InitBatchRcd(settings_);
    SetBatchCoefs(settings_, Coefs());

    // File and parameter-mode documents keep their title: SetPath or the caller sets it.
    if (!path_.empty() || context_.parameter_mode) return BatchInitResult::Ready;

    int number = 1;
    // Post-increment: with the counter at 3 the title is "UnNamed3" and the counter becomes 4;
    // without a counter every new document is "UnNamed1".
    if (context_.untitled_counter) number = (*context_.untitled_counter)++;
    char title[32];
    std::snprintf(title, sizeof title, BATCH_UNTITLED_FORMAT, number);
    title_ = title;
    return BatchInitResult::NeedsWizard;
}

void BatchDocumentCore::SetPath(const std::string& path) {
    path_ = path;
    // Only '/' separates folders here: "/data/run.bgr" gives the title "run.bgr", and a path with
    // no slash is its own title.
    const std::size_t slash = path.find_last_of('/');
    title_ = slash == std::string::npos ? path : path.substr(slash + 1);
}

void BatchDocumentCore::MakeSiteIndexEngine() {
    // The old copy may be the active engine; its destructor clears that.
    engine_.reset();
    engine_ = std::make_unique<Vexlor_Engine>(context_.app_engine, nullptr);
    // Before InitDoc has made the record, only engine_ is replaced.
    if (record_) record_->si_engine = engine_.get();
}

bool BatchDocumentCore::Open() {
    if (path_.empty()) return false;
    if (!OpenBatchFile(*this, path_)) return false;
    // Noted after the read, so the notes name the paths the file holds, not those of the previous
    // settings.
    NoteNamedFiles();
    modified_ = false;
    // The document is marked modified even when there is no window or the answer is no, so
    // changed_since_run stays visible until the next save.
    if (settings_.changed_since_run == 1) {
        if (context_.ui && context_.ui->AskYesNo(RunNowQuestion(settings_), BATCH_CHANGED_CAPTION) &&
            context_.run_batch)
            context_.run_batch(*this);
        modified_ = true;
    }
    return true;
}

std::string RunNowQuestion(const BatchRcd& s) {
    // strnlen stops at BATCH_PATH_SIZE, so a path field with no terminator ends at the field's
    // end.
    auto text = [](const char* field) { return std::string(field, strnlen(field, BATCH_PATH_SIZE)); };
    std::string q = BATCH_CHANGED_QUESTION;
    q += "\n\nInput file: " + text(s.input_path);
    q += "\nOutput file: " + text(s.output_path);
    if (s.error_file_on) q += "\nError file: " + text(s.error_path);
    return q;
}

void BatchDocumentCore::MarkSettingsChanged() {
    settings_.changed_since_save = 1;
    settings_.changed_since_run = 1;
    modified_ = true;
    // Re-noted because the changed settings may name other files.
    NoteNamedFiles();
}

void BatchDocumentCore::forgetNamedFiles() {
    // Each note is forgotten with the same path and role it was noted with; after the clear, a
    // second call forgets nothing.
    for (const fileio::RunFile& f : named_) fileio::ForgetFileRead(f.path, f.role);
    named_.clear();
}

void BatchDocumentCore::NoteNamedFiles() {
    // Forgetting first keeps paths that the settings no longer name from staying on the record.
    forgetNamedFiles();
    auto field = [](const char* text) { return std::string(text, strnlen(text, BATCH_PATH_SIZE)); };
    named_.push_back({field(settings_.input_path), "the input file of a batch open in this program"});
    // Its outputs too: a save over one (the batch saved as its own output)
    // would be replaced by the next run, which the batch file then refuses.
    if (settings_.output_chosen)
        named_.push_back({field(settings_.output_path), "the output file of a batch open in this program"});
    if (settings_.error_file_on)
        named_.push_back({field(settings_.error_path), "the error file of a batch open in this program"});
    if (context_.parameter_mode) {
        named_.push_back({context_.format_path, "the format file of this run"});
        const std::string& folder = context_.mapping_folder;
        // "maps" becomes "maps/", "maps/" stays as it is, and an empty folder leaves the mapping
        // file names bare.
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        named_.push_back({prefix + CONV_SI_FILE, "the site index mapping file"});
        named_.push_back({prefix + CONV_VOLUME_FILE, "the volume mapping file"});
    }
    // Empty paths, such as an unset input path or format path, are dropped before noting.
    std::erase_if(named_, [](const fileio::RunFile& f) { return f.path.empty(); });
    for (const fileio::RunFile& f : named_) fileio::NoteFileRead(f.path, f.role);
}

void BatchDocumentCore::MarkMappingsChanged() {
    // Unlike MarkSettingsChanged, this leaves changed_since_save alone and notes no files again.
    settings_.changed_since_run = 1;
    modified_ = true;
}

bool BatchDocumentCore::Commit(bool force) {
    // An unmodified document counts as saved without writing; on a failed write modified_ stays
    // true.
    if (!modified_ && !force) return true;
    if (WriteBatchFile(*this, path_) != 0) return false;
    modified_ = false;
    return true;
}

bool OpenBatchFile(BatchDocumentCore& doc, const std::string& path) {
    BatchRcd& rec = doc.Settings();
    // ReadBatchFile replaces the settings only on success; the header fields below are written
    // either way.
    const BatchReadResult result = ReadBatchFile(rec, path, doc.Coefs());
    rec.signature = BATCH_SIGNATURE;
    rec.version = BATCH_VERSION;
    rec.release = BATCH_RELEASE;
    // The result is stored before the check, so a refused read is still there for logs and the
    // error file.
    doc.SetLastRead(result);
    if (!result.ok()) {
        // A result with an empty message shows nothing, even with a window.
        if (doc.Ui() && !result.message.empty()) doc.Ui()->ShowError(result.message, BATCH_ERROR_CAPTION);
        return false;
    }
    std::vector<std::string> refused;
    if (!doc.Mappings().LoadFromRecord(rec, refused) && doc.Ui())
        doc.Ui()->ShowWarning(CONV_RESET_MESSAGE, CONV_RESET_CAPTION);
    if (!refused.empty() && doc.Ui()) {
        std::string text = "Some stored species mappings of \"" + path + "\" are not read:";
        for (const std::string& r : refused) text += "\n" + r;
        doc.Ui()->ShowWarning(text, CONV_RESET_CAPTION);
    }
    return true;
}

int WriteBatchFile(BatchDocumentCore& doc, const std::string& path) {
    BatchRcd& rec = doc.Settings();
    // The mappings go into the record first so the written image carries them; this happens even
    // when the path is empty.
    doc.Mappings().StoreInRecord(rec);
    std::string detail;
    if (path.empty()) {
        detail = "the document has no file";
    } else if (WriteBatchRecord(rec, path, &detail) == 0) {
        doc.SetLastSaveError({});
        return 0;
    }
    // file_scratch is cleared only on failure, since WriteBatchRecord has already cleared it on
    // the path that gets here after a write.
    rec.file_scratch = 0;
    doc.SetLastSaveError(detail);
    if (doc.Ui()) doc.Ui()->ShowError(fileio::SaveFailureText(BATCH_MSG_SAVE_FAILED, detail), BATCH_SAVE_CAPTION);
    return -1;
}

void SetFertiliserProductNames(InRcd* rec) {
    static const char* const kNames[MAX_FERT_TYPES] = {"N (urea)", "N+S", "N+P", "  ", "  "};
    for (int i = 0; i < MAX_FERT_TYPES; ++i) {
        // The field is zeroed first, and only strlen bytes are copied, so the name is terminated
        // by those zeros.
        std::memset(rec->fert_type_names[i], 0, sizeof rec->fert_type_names[i]);
        std::memcpy(rec->fert_type_names[i], kNames[i], std::strlen(kNames[i]));
    }
}
