// The signals that end a run, and what a run leaves when one comes.
//
// While a run holds them (Hold .. Release), every signal whose default
// action ends the process (TERM, HUP, INT, QUIT, USR1, USR2, ALRM, PIPE,
// the limits' and the faults' signals, every real-time one; KILL aside,
// which no handler sees) goes to one handler, which uses only
// async-signal-safe calls. In the run's process it first calls the stop
// hook (a worker run stops its workers and removes its folder), then
// leaves the run's files as Cancel leaves them: the output cut back to its
// last whole record, the error file cut back to the messages of the stands
// done and ended with the abort line, written with write(2) on a
// descriptor kept for it. Then the signal ends the process as it would
// have. A signal that was ignored (as under nohup) stays ignored; one with
// a handler of its own (SA_SIGINFO or not) keeps it.
//
// While the run opens or empties its files, makes its folder or starts its
// workers, the ending signals wait (Postponement): the thread that does it
// blocks them, and the handler, should one reach another thread of the
// process meanwhile, keeps it for the end. A signal is thus never taken
// between a file emptied and the handler knowing it: it finds either the
// old files untouched, or the files and folder known to the handler.
#pragma once

#include <csignal>
#include <cstddef>
#include <sys/types.h>

namespace runsignals {

// Whether the default action of `sig` ends the process (KILL aside).
bool EndsTheProcess(int sig);

// The run of this process takes the ending signals that are at their
// default; calls nest, the last Release gives them back as they were.
void Hold();
void Release();
// In a process just forked from a run: every signal as it was before the
// run, none postponed or blocked by it.
void RestoreInChild();

// The ending signals wait while one lives (see above); they nest, and a
// signal that came meanwhile comes as the outermost ends, in the thread
// that made it. The synchronous ones (SEGV, BUS, FPE, ILL, TRAP, SYS)
// never wait. One may end before its scope (End), once every one made
// after it has ended.
class Postponement {
public:
    Postponement();
    ~Postponement() { End(); }
    void End();
    Postponement(const Postponement&) = delete;
    Postponement& operator=(const Postponement&) = delete;

private:
    sigset_t before_;
    bool ended_ = false;
};

// Called first by the handler, in the run's process; null for none. The
// hook must be async-signal-safe.
void SetStopHook(void (*hook)());

// The run's output and error file, as descriptors the handler keeps (the
// caller's are duplicated; -1 for a file the run does not write), and
// what the handler leaves of them.
void SetRunFiles(int outputFd, int errorFd);
// The files hold whole records up to `outputSize` and `errorSize` bytes;
// `abortLine` (in file form, at most 1024 bytes: the abort line and the
// line a cancelled run ends with) is what the error file then ends with.
void MarkWholeRecords(off_t outputSize, off_t errorSize, const char* abortLine, std::size_t length);
// The run's files are the run's own again (its end); the descriptors kept
// are closed.
void ClearRunFiles();
// A run that cannot go on (a write failed): the files are left at the last
// mark as the handler leaves them, with `line` (in file form) in place of
// the abort line, and are the run's own again. False when the line could
// not be written whole.
bool EndAtLastMark(const char* line, std::size_t length);

}  // namespace runsignals
