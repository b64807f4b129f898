// Who leaves a file behind while it works (a save's temporary file, a
// batch run's folder), and whether that process has provably ended, so
// that what it left may be removed. Qt-free; reads /proc and /etc.
//
// A process id alone names a process only within one process-id
// namespace of one running kernel, and only until the id is taken over.
// So a writer is known by:
//  - its process id and its start time (clock ticks since boot, field 22
//    of /proc/<pid>/stat): an id now held by a process that started at
//    another time is no longer the writer;
//  - the kernel's boot id: those ticks start again with every boot;
//  - the inode number of its process-id namespace: in another namespace
//    (a container, a sandbox sharing the folder) the same id is another
//    process, which this one cannot look up;
//  - the machine id (/etc/machine-id): a folder that several machines
//    share holds files of writers that run elsewhere, under another boot.
//
// A writer has provably ended when it ran under this boot and in this
// namespace and no process has its id now, or one that started at another
// time has it; or when it ran on this machine under an earlier boot and
// what it left was last changed before this boot began (machines cloned
// from one image share a machine id, and each runs under its own boot).
// Anything else (another namespace, another machine, a part unknown on
// either side) is not proof, and what the writer left is kept.
#pragma once

#include <optional>
#include <string>

namespace fileio {

struct WriterId {
    long pid = 0;
    unsigned long long startTime = 0;     // 0: unknown
    unsigned long long pidNamespace = 0;  // 0: unknown
    std::string bootId;                   // CanonicalId form; empty: unknown
    std::string machineId;                // CanonicalId form; empty: unknown
};

// What holds a process id now, as the judging process sees it.
struct ProcessNow {
    bool runs = false;                            // some process has the id
    std::optional<unsigned long long> startTime;  // its start time, when readable
};

// The 32 lower-case hex digits of a boot or machine id as the system
// writes it (dashes dropped, capitals folded); empty when `text` is not one.
std::string CanonicalId(const std::string& text);

// This process's identity; parts that cannot be read stay unknown.
WriterId ThisWriter();

// What holds process id `pid` in this process's namespace now.
ProcessNow ProcessWithId(long pid);

// What `kill(pid, 0)` tells of the id, with its result and errno: only
// ESRCH says that no process has it (EPERM is another user's process).
bool IdTakenByKillAnswer(int result, int error);

// When what a writer left was last changed (its contents' change time)
// and when the judge's boot began, in seconds since the epoch; 0 is
// unknown.
struct LeftTimes {
    long long lastChanged = 0;
    long long bootBegan = 0;
};

// The time this boot began (/proc/stat's btime); 0 when unknown.
long long BootBegan();

// Whether `writer` has provably ended, judged by a process whose own
// identity is `here`, with `now` what holds the writer's id in the judge's
// namespace and `times` those of what the writer left (see the rule
// above).
bool WriterEnded(const WriterId& writer, const WriterId& here, const ProcessNow& now, const LeftTimes& times);

// The same, judged by this process, of what was last changed at
// `lastChanged` (seconds since the epoch).
bool WriterHasEnded(const WriterId& writer, long long lastChanged);

}  // namespace fileio
