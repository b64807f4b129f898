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
#pragma once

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
// run.
void RestoreInChild();

// Called first by the handler, in the run's process; null for none. The
// hook must be async-signal-safe.
void SetStopHook(void (*hook)());

// The run's output and error file, as descriptors the handler keeps (the
// caller's are duplicated; -1 for a file the run does not write), and
// what the handler leaves of them.
void SetRunFiles(int outputFd, int errorFd);
// The files hold whole records up to `outputSize` and `errorSize` bytes;
// `abortLine` (in file form, at most 255 bytes) is what the error file then
// ends with.
void MarkWholeRecords(off_t outputSize, off_t errorSize, const char* abortLine, std::size_t length);
// The run's files are the run's own again (its end); the descriptors kept
// are closed.
void ClearRunFiles();

}  // namespace runsignals
