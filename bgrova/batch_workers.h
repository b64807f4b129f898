// The worker processes of a run without a window: the split of the input
// into shares and chunks (PlanWorkers), the workers' run with its warm-ups,
// the check that each part starts from the state the part before it ended
// with, and the join of the parts into the run's output and error file in
// input order (RunInWorkers).
//
// A large input is split into consecutive shares of stands, one per
// process (BGROVA_WORKERS, else the processors online less the load
// average; at least 8 stands each, else the run stays in one process), and
// each share into up to eight chunks.
// The run itself takes the first share and writes it straight into the
// output; each other share goes to a worker, a fork of the run made before
// the first stand (so it starts from the run's state), which writes the
// chunks it runs to files of its own; the run appends them in input order,
// each as soon as it is done, so the output and error files are those of a
// run in one process, line numbers and all. A process runs the chunks of
// its share from the front; a worker whose share is done takes chunks from
// the back of the share with the most left. Before a chunk that does not
// follow the one it ran last, a worker runs up to 32 stands before it
// without writing them, so that it starts from the state a run in one
// process has there (a failed stand's record shows fields of the stands
// before it). That state is checked: each chunk's start is compared with a
// fingerprint of what a later stand may read of the state the chunk before
// it ended with; when one differs (a run of failing stands longer than the
// warm-up straddles the boundary) or a worker did not finish, the rest is
// not joined: the run goes through the joined workers' stands again without
// writing them, and on from there in its own process.
//
// What a worker may assume: it is a fork of the run's process made after
// the run's files were flushed and before its first stand, so it holds the
// run's settings, mappings, species database and RunState as they were
// then; the input file is the run's (opened again through the plan's name
// of it, never by the name the user gave) and is read from the byte
// offsets of the plan; the run's folder is the run's own and holds only the owner
// line and the workers' parts; the process has no threads (a run with a
// window never forks); the signals that end a run end it as they come, and
// it ends with the run's process.
// What it may not assume: that it runs every chunk of its own share (a
// worker that is done takes chunks from the back of another's share); that
// the stands before a chunk left the state a run in one process has there
// (it warms up, and the run compares fingerprints and joins nothing that
// does not chain); that its parts can be written (a full temporary folder:
// it reports the part as lost and the run goes on alone); that the run
// waits for it (a part that will not be joined is not waited for and its
// worker is stopped, as is every worker still there once the parts are
// joined). A worker never writes the run's output or error file, never
// returns into the caller's code, and ends with _exit.
//
// The run sleeps while it waits for a part: each worker writes a byte to a
// pipe when it finishes one, and the pipe reads as ended once every worker
// has ended. A worker that was stopped (SIGSTOP) holds the run, at no
// cost, until it is continued or a signal ends the run; one stopped before
// it took a chunk holds nothing once the others have taken its share.
//
// The caller runs a plan only without a window, with its files open and
// the state of the first stand in `state`; afterwards the state is the
// one after the last stand of the file, as in a run in one process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "batch_run.h"

struct WorkerPlan {
    std::string input_path;  // a name of the run's input of its own (each reader its own offset)
    int workers = 1;
    int chunks_per_share = 1;
    // Per chunk, in input order (workers x chunks_per_share of them):
    std::vector<long> first_line;             // the chunk's first stand line
    std::vector<std::uint64_t> first_offset;  // the byte offset where that line starts
    std::vector<long> first_record;           // stands before the chunk
    std::vector<long> warm_line;              // the first stand line a worker runs unwritten
    std::vector<std::uint64_t> warm_offset;   // the byte offset where that line starts
};
struct WorkerResult {
    bool ran = false;  // false: nothing ran; the run goes on in this process
    bool read_failed = false;
    long records = 0;
    long worker_records = 0;     // of them, written by workers
    bool went_on_alone = false;  // a part could not be joined
    // Why the first part that was not joined was not: its worker ended
    // first, could not write it, or it started from another state than the
    // part before it ended with (`state_mismatch`: the warm-up before it did
    // not rebuild what the stands before it left, which no timing explains).
    std::string alone_reason;
    bool state_mismatch = false;
};
using WorkerLineRunner = std::function<void(const std::string&, long, RunState&, std::ostream&, ErrorLog&)>;
// A fingerprint of what a stand's run may read of what the stands before
// it left (CarriedStateFingerprint).
using WorkerStateFingerprint = std::function<std::uint64_t(const RunState&)>;
// Called in the run's process each time its output and error file hold the
// whole records of the stands up to the one at `line` (a worker's part
// joined), with that stand's table number.
using WorkerRecordsDone = std::function<void(long line, const std::string& table)>;
// The plan for the run's input `in`, open at its start (and left there):
// one process (workers 1) unless the input is a regular file that the
// workers can open again as the same file, whatever its name now names.
// A pipe, a FIFO or a device is read once, by the run's process.
WorkerPlan PlanWorkers(std::FILE* in, std::int16_t skip);
// A worker run keeps its files in a folder "bgrova-XXXXXX" of the
// temporary folder, with the owner's process id and start time. The
// workers end when the run's process ends, whatever ends it; every signal
// whose default action ends the process (not one that is ignored or
// handled) also removes the folder. A folder that a run could not remove (it was
// killed) is removed by a later run: RemoveStaleRunFolders removes, from
// `root`, the run folders of this user whose owner process is gone (or
// whose process id now names a process started at another time); it never
// follows a link and leaves anything else alone.
void RemoveStaleRunFolders(const std::string& root);
// Runs every stand of the plan; `state` and `runOk` are the run's, `out`
// (over `outBuf`) and `log` its output and error file; `workerStart` (for
// tests, may be empty) is called in each worker as it starts, `atStage`
// (the same) in the run's process at its stages. A write to the run's
// files that fails stops the run at once (no stand or part is written
// after it); the caller finds it in `outBuf` and `log`.
WorkerResult RunInWorkers(const WorkerPlan& plan, bool errorFileOn, RunState& state, const WorkerLineRunner& runLine,
                          const WorkerStateFingerprint& fingerprint, const WorkerRecordsDone& recordsDone,
                          const std::function<void(int)>& workerStart, const std::function<void(RunStage)>& atStage,
                          std::int16_t& runOk, std::ostream& out, TextFileBuf& outBuf, ErrorLog& log);
