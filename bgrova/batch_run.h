// The batch run: reads the input file line by line, converts each stand
// (input_record.h), checks it against the species database's limits, runs
// the stand model on it, writes the stand's tables (output_formats.h) and
// reports every problem in the error file.
//
// The run is Qt-free. A window program passes a RunObserver (progress and
// cancel) and shows its own boxes from the RunOutcome; without a window
// nothing is shown or asked, and a large input is run over worker
// processes (batch_workers.h), whose parts are joined only when their
// carried state chains (carried_state.h).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "agency.h"
#include "batch_document.h"
#include "batch_line.h"
#include "batch_text.h"
#include "specbase.h"

namespace runsignals {
class Postponement;
}

inline constexpr const char* BATCH_VERSION_TEXT = "BatchGROVA Version 3.2m";
inline constexpr const char* BATCH_AGENCY_TEXT = kTableAgency;
inline constexpr const char* BATCH_NO_ERRORS_LINE = "\n   *** No errors ***\n";
inline constexpr const char* BATCH_RUN_WARNING_BOX =
    "Warnings or errors occurred during this batch.\nMessages are located in the following file:\n'%s'";
inline constexpr int BATCH_OUTPUT_COLUMN_CAP = 251;  // ids of a Custom record

// Progress and cancel of a run with a window; the default does nothing.
// A run waiting for a pipe's bytes (its input is a FIFO or /dev/stdin)
// calls SetProgress with the progress shown last and reads IsCancelled
// every 50 ms meanwhile, so that the window stays alive and Cancel ends
// the wait.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void SetProgress(int /*percent*/) {}
    virtual bool IsCancelled() { return false; }
};

// The points of a run's opening and of its worker run that a test may
// stop it at (RunOptions::at_stage).
enum class RunStage {
    FormatFileRead,    // parameter mode without a window: the format file read, its messages in the error file
    OutputEmptied,     // the output file opened (emptied), nothing written
    ErrorFileEmptied,  // the error file opened, nothing written (a refusal's too)
    RunFolderMade,     // the worker run's folder made
    WorkersStarted,    // the workers started, before the run's own first stand (in the run's process)
    PartsJoined,       // the workers' parts joined (in the run's process)
};

// A run's input, opened without waiting for a writer (a FIFO that no
// program writes to yet opens at once). A pipe (a FIFO, /dev/stdin,
// <(...)) is then waited on until it has bytes or has ended, before the
// run empties any file: an ending signal there ends the program at once
// and leaves the last run's output and error file as they were.
class RunInput {
public:
    explicit RunInput(const std::string& path);
    ~RunInput();
    RunInput(const RunInput&) = delete;
    RunInput& operator=(const RunInput&) = delete;

    // A pipe: waits until it has bytes or has ended (WaitForBytes,
    // text_lines.h); false when `whileWaiting` ended the wait. True at once
    // for any other file.
    bool WaitForFirstBytes(const std::function<bool()>& whileWaiting);
    // Null when the file could not be opened.
    std::FILE* File() const { return file_; }
    bool Pipe() const { return pipe_; }
    // Why it could not be opened (errno; 0 when it opened).
    int Error() const { return error_; }
    // The open file, which the taker closes.
    std::FILE* Take();

private:
    std::FILE* file_ = nullptr;
    bool pipe_ = false;
    int error_ = 0;
};

// What the program around the run supplies.
struct RunOptions {
    bool window = false;          // a window program runs it
    bool parameter_mode = false;  // the settings came from a format file
    std::string format_path;      // parameter mode: the format file
    std::string date_text;        // banner date ("Jun 30/1993"); empty: today
    RunObserver* observer = nullptr;
    // For tests, non-zero: after each stand, ScrambleUncarriedState with
    // this byte.
    unsigned char scramble_uncarried = 0;
    // For tests: every stand's run builds the engine's dead-wood tables,
    // also where its record shows none of them.
    bool dead_wood_always = false;
    // For tests: called before each stand with its line number, in the
    // process that runs it.
    std::function<void(long)> before_stand;
    // For tests: called in each worker process as it starts, with its
    // share, before it takes a chunk.
    std::function<void(int)> worker_start;
    // For tests: called in the run's process as it reaches each stage.
    std::function<void(RunStage)> at_stage;
    // The caller's postponement of the ending signals (it wrote the error
    // file before the run), which the run ends once its handler knows the
    // run's files; null for none.
    runsignals::Postponement* opening = nullptr;
    // The input, opened and waited on by the caller before it wrote any
    // file (parameter mode without a window writes the format file's
    // messages before the run); null: the run opens it, and waits for a
    // pipe's first bytes before it empties any file.
    RunInput* input = nullptr;
};

// The state of one run (one run at a time).
struct RunState {
    long record_counter = 1;
    bool first_record = true;
    std::int16_t output_format = 0;
    std::int16_t error_file_on = 0;
    std::uint16_t layout_flags = 0;
    std::uint16_t sinfo_flags = 0;
    std::uint16_t sinfo_stand_flags = 0;
    std::uint16_t sinfo_species_flags = 0;
    std::string file_title;  // first 19 characters of the document title
    int layout_species = 0;  // consecutive used SPECIES ranges, at most 5
    LineResults results;
    bool line_failed = false;
    char descriptors[MAX_SPECIES][SPECBASE_DESCRIPTOR_SIZE] = {};
    std::string date_text;
    int dropped_columns = 0;        // Custom ids past the column cap, last record
    bool dropped_reported = false;  // the warning is written once per run
    // What the record just written says of itself in the error file
    // (WriteOutputRecord), each message with its line end; `lose`: the
    // output does not hold a figure or the table number of the stand whole,
    // and the run does not end with "No errors".
    struct RecordNote {
        std::string text;
        bool lose = false;
    };
    std::vector<RecordNote> record_notes;
    // The line of the stand whose table number is the first the run's
    // output or error file cuts, which says so: 0 while it is not known
    // (the stands find it as they come), -1 when no stand's is. A run over
    // workers finds it before the stands (FirstCutTableNumberLine).
    long table_cut_line = 0;
    long previous_line = 0;  // the stand line written before this one (0: none)
};

// What became of a run.
enum class RunStatus {
    NoErrors,          // ran; "No errors" (or no error file and run_ok set)
    ErrorsOrWarnings,  // ran; messages that clear run_ok
    CouldNotRun,       // output or input could not be opened, or a write failed (the run stopped there)
};

struct RunOutcome {
    RunStatus status = RunStatus::CouldNotRun;
    std::string message;  // why the run could not run or failed to write
    long records = 0;
    long worker_records = 0;            // records written by worker processes
    bool went_on_alone = false;         // a worker's part could not be joined: the run went on in its process
    std::string alone_reason;           // went on alone: why the part was not joined
    bool alone_state_mismatch = false;  // went on alone: a part started from another state
    bool cancelled = false;             // the user cancelled it (a window's Cancel)
    long cancelled_after = 0;           // cancelled: the line of the last stand in the output
    bool output_written = false;        // the run emptied the output and wrote what it holds
    // Cancelled while the run waited for its input's first bytes, before
    // it wrote any file: that input (CancelledWaitBox); "" otherwise.
    std::string waited_on;
};

// What a cancelled run tells the user: in the error file after the abort
// line, and in the window's closing box (which names the error file too
// when the run had one, "" when not).
std::string CancelledRunLine(const RunOutcome& outcome, const std::string& outputPath);
std::string CancelledRunBox(const RunOutcome& outcome, const std::string& outputPath, const std::string& errorPath);
// The window's box of a run cancelled before it started, while a file it
// reads first (a FIFO, a pipe) kept it waiting: no file was written.
std::string CancelledWaitBox(const std::string& waitedOn, const std::string& outputPath);
// The window's closing box of a run that ended with errors or warnings:
// what the output holds (no stand, or N whole stands), then the warning
// box's text naming the error file (left out when the run had none, "").
std::string WarningRunBox(const RunOutcome& outcome, const std::string& outputPath, const std::string& errorPath);

// The text of the output file could not be opened, etc. (for boxes).
inline constexpr const char* BATCH_MSG_OUTPUT_OPEN = "The output file \"%s\" could not be opened!";
inline constexpr const char* BATCH_MSG_INPUT_OPEN = "The input file \"%s\" could not be opened!";
// An input whose text is UTF-8 (its name, the first line showing it).
inline constexpr const char* BATCH_MSG_INPUT_UTF8 =
    "Warning: The input file \"%s\" is written in UTF-8 (line %ld is the first to show it), but its texts are read "
    "as Windows-1252, one byte a character: an accented letter reads as two other characters, and a field may end "
    "inside one. Save the input file as Windows-1252 (Western European).\n";
inline constexpr const char* BATCH_MSG_ERROR_OPEN = "Could Not Open Error File \"%s\"!";

// Why a file the run reads could not be opened (errno `error`), and what
// to do: "there is no such file; check its name and folder". Both roads,
// the command line's check and the run, say it in these words.
std::string WhyNotReadable(int error);
// The refusal of a run whose error file was opened but whose banner could
// not be written through to the disk (errno `reason`, 0 unknown): "The
// error file "<path>" could not be written (No space left on device); the
// run is refused." The reason in English under every locale.
std::string ErrorFileNotWritten(const std::string& path, int reason);

// One of the messages above with its cause as a sentence: the "!" becomes
// ": <cause>." ("The output file "x" could not be opened: it is a folder.").
std::string CouldNotOpenBecause(const char* format, const std::string& path, const std::string& cause);

// The error file's banner. `batchName` empty: "*** Unsaved at runtime ***";
// `withRunningLine` false leaves the "Running batch" line out (parameter
// mode without a window); a non-empty format path adds its line. The
// paths (the system's UTF-8 names) are written in the file's Windows-1252,
// one byte a character, a character the code page lacks as "?" (as the
// FILE line of wingrova's prints).
std::string ErrorFileBanner(const BatchRcd& settings, const std::string& batchName, bool withRunningLine,
                            const std::string& formatPath);

// Opens the error file when `on`; a new file gets the banner.
bool OpenErrorFile(ErrorLog& log, const BatchRcd& settings, bool on, const std::string& formatPath,
                   const std::string& batchName, bool withRunningLine, bool newFile);

// Bits of the database limits a stand fails.
std::uint32_t LimitFlags(const InRcd& rec, float limits[8]);
// Reports the limit failures (when the log is open) and returns true when
// there are none. `edgeWorkedFrom` names what a retention edge the line did
// not give was worked out from (LineResults::edge_worked_from).
bool CheckDatabaseLimits(char descriptors[][SPECBASE_DESCRIPTOR_SIZE], InRcd& rec, long line, const std::string& table,
                         ErrorLog* log, const std::string& edgeWorkedFrom = {});
// 1 when the engine ran, 0 when the record failed its limits. `deadWood`:
// the full run with its snag, debris and mortality tables, else the full
// run without them (for a record that shows none).
int RunStandModel(char descriptors[][SPECBASE_DESCRIPTOR_SIZE], Document_Output_Tables& rec, long line,
                  const std::string& table, ErrorLog* log, const std::string& edgeWorkedFrom = {},
                  bool deadWood = true);

// A retention of the formula edge type worked from the curves of the
// stand's own run (those `tables` now hold), so that a stand's figures never
// depend on the stand run before it: stores the edge and cover, which the
// stand's run then uses and is judged on.
void RetentionFromOwnCurves(Document_Output_Tables& tables, const RetentionFigures& f);

// Runs the document's settings over the input file.
RunOutcome RunBatch(BatchDocumentCore& doc, const RunOptions& options);

// Why `path` could not be opened for writing, and what to do ("" when it
// could), checked without creating or emptying it: an existing file opens
// for writing as it is, a new one needs a folder it can be made in ("the
// folder x does not exist; choose an existing folder", "Permission
// denied; choose another name or folder").
std::string WhyNotWritable(const std::string& path);
// Why a run could not open `path` for writing, checked without creating
// or emptying anything: fileio's rules for a streamed output (another
// user's link, file or FIFO at the name, a folder on the way missing),
// then the system's (no right to write the file, or to make it in its
// folder; a folder at its name): "cannot write <path>: <cause>; <what to
// do>", or "" when nothing is known against it. The wizard's output page
// asks it of the output and of the error file named after it.
std::string WhyRunCannotWrite(const std::string& path);

// The file-name helpers of the run's safe form: whether writing `a` would
// write over `b`, by any name (fileio::WritesOver: links, descriptors
// such as /dev/fd/3, a name not there yet named twice). A character
// device (/dev/null, a terminal), a pipe or a socket is never the same
// file as anything, even named twice: what two writers send there harms
// nothing.
bool SameFile(const std::string& a, const std::string& b);
// True when writing `path` would write over one of `files` (SameFile;
// empty entries never match).
bool NamesAnyOf(const std::string& path, const std::vector<std::string>& files);
// The run's check of its output and error files, made before it writes
// anything and by the wizard's output page as the output is chosen: the
// refusal, as a sentence naming both files and what each is ("Cannot
// write the output file ...: it is the input file (...); choose another
// name for the output file."), of an output that is a file the run reads
// (its input, the batch parameter file, the format, mapping and species
// database files), and of an error file that is one of those or the
// output; empty where there is none. `doc` null: only the input is known.
// An empty path is not checked.
struct RunFileClash {
    std::string output;
    std::string error;
    bool Any() const { return !output.empty() || !error.empty(); }
};
RunFileClash FindRunFileClash(const BatchDocumentCore* doc, const RunOptions& options, const std::string& input,
                              const std::string& output, const std::string& error);
