#include "batch_workers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "run_signals.h"
#include "text_lines.h"
#include "aktext.h"
#include "writer_id.h"

// ---------------------------------------------------------------------------
// Worker processes

namespace {

constexpr int kMaxWorkers = 64;
constexpr long kMinStandsPerWorker = 8;
// Stands a worker runs, without writing them, before its share.
constexpr long kWarmUpStands = 32;
constexpr long kChunksPerShare = 8;

// The number of workers: BGROVA_WORKERS when set (1 runs in this process),
// else the processors online that other work leaves idle (the processors
// less the load average of the last minute): on a busy machine more
// processes only share the same processors and slow each other down.
int WorkerCount() {
    if (const char* e = std::getenv("BGROVA_WORKERS")) {
        if (const std::optional<long long> n = appkit::ReadFileWholeNumber(e, 1).Whole())
            return static_cast<int>(std::min<long long>(*n, kMaxWorkers));
    }
    const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    double load[1] = {0.0};
    const long busy = ::getloadavg(load, 1) == 1 ? std::lround(load[0]) : 0;
    return static_cast<int>(std::clamp<long>(cpus - busy, 1, kMaxWorkers));
}

// What a worker reports of a chunk, in memory shared with the run.
struct ChunkSlot {
    int finished;  // set last
    int ran;       // 0: the chunk's files could not be made; it did not run
    int run_ok;
    int read_failed;
    int output_ok;
    long records;
    std::uint64_t start_state;  // the state before the chunk's first stand
    std::uint64_t end_state;    // the state after its last stand
    long last_line;             // its last stand's line and table number
    char last_table[16];
};
// What a worker reports of its own share: the chunks it ran from the front
// of it, one after the other, into one pair of files.
struct ShareSlot {
    int done;   // set last, once the files are closed
    int owned;  // chunks run
    int output_ok;
};

// A worker's share of chunks [front, back), packed in one word: its owner
// takes chunks from the front, a worker that has run out of its own takes
// them from the back of another share.
constexpr std::uint64_t PackShare(std::uint32_t front, std::uint32_t back) {
    return (std::uint64_t(front) << 32) | back;
}
// Takes the next chunk of a share from its front (owner) or back; -1 when
// none is left.
int TakeChunk(std::uint64_t* share, bool fromFront) {
    std::uint64_t now = __atomic_load_n(share, __ATOMIC_ACQUIRE);
    for (;;) {
        const auto front = static_cast<std::uint32_t>(now >> 32), back = static_cast<std::uint32_t>(now);
        if (front >= back) return -1;
        const std::uint64_t next = fromFront ? PackShare(front + 1, back) : PackShare(front, back - 1);
        if (__atomic_compare_exchange_n(share, &now, next, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return static_cast<int>(fromFront ? front : back - 1);
    }
}

// --- The run's folder and the signals that end the run ---------------------
//
// A run's folder holds the file "owner" ("bgrova <pid> <start time> <boot
// id> <pid namespace> <machine id>\n", the run's identity as
// fileio/writer_id.h has it, an unknown machine written "0"), the workers'
// parts "s<share>.out/err" and "c<chunk>.out/err", and nothing else.

constexpr const char* kRunFolderPrefix = "bgrova-";
constexpr const char* kOwnerFile = "owner";

// The owner line of this process ("" when its process id cannot be told
// apart from a later one's: no start time, boot or namespace).
std::string OwnerLine() {
    const fileio::WriterId self = fileio::ThisWriter();
    if (self.startTime == 0 || self.bootId.empty() || self.pidNamespace == 0) return {};
    return BatchFormat("bgrova %ld %llu %s %llu %s\n", self.pid, self.startTime, self.bootId.c_str(), self.pidNamespace,
                       self.machineId.empty() ? "0" : self.machineId.c_str());
}

// When the folder open as `folderFd` or an entry of it was last changed
// (seconds since the epoch; 0 when that cannot be told).
long long RunFolderLastChanged(int folderFd) {
    struct stat st {};
    if (::fstat(folderFd, &st) != 0) return 0;
    long long last = st.st_mtime;
    const int listFd = ::dup(folderFd);
    if (listFd < 0) return 0;
    DIR* d = ::fdopendir(listFd);
    if (!d) {
        ::close(listFd);
        return 0;
    }
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat entry {};
        if (::fstatat(folderFd, e->d_name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            last = 0;
            break;
        }
        last = std::max(last, static_cast<long long>(entry.st_mtime));
    }
    ::rewinddir(d);  // the copy shares its place in the folder with `folderFd`
    ::closedir(d);
    return last;
}

// Whether the folder open as `folderFd` was left by a run that has
// provably ended (fileio::WriterHasEnded, with the folder's last change
// the latest of its own and its entries'). A folder without a readable
// owner line is never taken for a left one.
bool RunFolderOwnerGone(int folderFd) {
    const int fd = ::openat(folderFd, kOwnerFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    char text[160] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = regular ? ::read(fd, text, sizeof text - 1) : -1;
    ::close(fd);
    if (n <= 0) return false;
    fileio::WriterId owner;
    char boot[64] = {}, machine[64] = {};
    char end = 0;
    // The owner line a run of this program writes, read whole: six fields
    // and the line end.
    const char* const kOwnerLine = "bgrova %ld %llu %63s %llu %63s%c";
    const int fields = std::sscanf(text, kOwnerLine,  // number-reader: the line this program writes, read whole
                                   &owner.pid, &owner.startTime, boot, &owner.pidNamespace, machine, &end);
    if (fields != 6 || end != '\n' || owner.pid <= 0) return false;
    owner.bootId = fileio::CanonicalId(boot);
    owner.machineId = fileio::CanonicalId(machine);
    return fileio::WriterHasEnded(owner, RunFolderLastChanged(folderFd));
}

// Removes the plain entries of the folder open as `folderFd` (links
// themselves, never what they name; sub-folders are left, and with them
// the folder).
void RemoveFolderEntries(int folderFd) {
    const int listFd = ::dup(folderFd);
    if (listFd < 0) return;
    DIR* d = ::fdopendir(listFd);
    if (!d) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    // named-write: the entries of a run folder of this user's, by its descriptor
    for (const std::string& name : names) ::unlinkat(folderFd, name.c_str(), 0);
}

// What the signal handler needs to end a worker run: set before the first
// worker starts, cleared after the last file is removed.
struct RunFolderGuard {
    volatile sig_atomic_t active = 0;
    pid_t owner = 0;
    int folder_fd = -1;
    char folder[4096] = {};
    int shares = 0;
    int chunks = 0;
    pid_t children[64] = {};
    volatile sig_atomic_t child_count = 0;
};
RunFolderGuard gGuard;
// Async-signal-safe: "<kind><number>.<what>" into `out`.
// cp1252: a path: a part file's name in the run's folder
void PartName(char* out, char kind, int number, const char* what) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && n < 11);
    int k = 0;
    out[k++] = kind;
    while (n > 0) out[k++] = digits[--n];
    out[k++] = '.';
    for (const char* w = what; *w; ++w) out[k++] = *w;
    out[k] = '\0';
}

// Async-signal-safe: removes the run's files and folder; a worker that a
// parent's end has not yet stopped may still make a file, so a folder that
// is not empty yet is tried again for a while.
void RemoveRunFolderNow() {
    char name[32];
    for (int attempt = 0; attempt < 200; ++attempt) {
        // named-write: the run's own owner file, by its folder's descriptor
        ::unlinkat(gGuard.folder_fd, kOwnerFile, 0);
        for (int q = 1; q < gGuard.shares; ++q)
            for (const char* what : {"out", "err"}) {
                PartName(name, 's', q, what);
                // named-write: a worker file of the run's own folder, by its descriptor
                ::unlinkat(gGuard.folder_fd, name, 0);
            }
        for (int c = 0; c < gGuard.chunks; ++c)
            for (const char* what : {"out", "err"}) {
                PartName(name, 'c', c, what);
                // named-write: a worker file of the run's own folder, by its descriptor
                ::unlinkat(gGuard.folder_fd, name, 0);
            }
        // named-write: the run's own folder, emptied just above
        if (::rmdir(gGuard.folder) == 0 || errno != ENOTEMPTY) return;
        const timespec pause{0, 5 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// The stop hook of the run's signal handler (run_signals.h), during a
// worker run: the workers are stopped (theirs in turn by their parent's
// end) and the run's folder is removed. Async-signal-safe.
void StopWorkersAndRemoveFolder() {
    if (!gGuard.active || ::getpid() != gGuard.owner) return;
    const int n = gGuard.child_count;
    for (int i = 0; i < n; ++i)
        if (gGuard.children[i] > 0) ::kill(gGuard.children[i], SIGKILL);
    for (int i = 0; i < n; ++i)
        if (gGuard.children[i] > 0)
            while (::waitpid(gGuard.children[i], nullptr, 0) < 0 && errno == EINTR) {}
    RemoveRunFolderNow();
}

// In a worker just forked: it ends with its parent (whatever ends that),
// and the ending signals end it as they come.
void BindWorkerToParent(pid_t parent) {
    gGuard.child_count = 0;
    gGuard.active = 0;
    runsignals::RestoreInChild();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);  // the parent ended before the line above
}

// Whether the run's worker `pid` has ended; an ended one is reaped and
// forgotten by the signal handler in one step (signals are held
// meanwhile), so that the handler never signals a process id that a later
// process may have taken.
bool ReapIfEnded(pid_t pid) {
    sigset_t hold, old;
    sigfillset(&hold);
    ::sigprocmask(SIG_BLOCK, &hold, &old);
    const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    const bool ended = r == pid || (r < 0 && errno == ECHILD);
    if (ended)
        for (int i = 0; i < gGuard.child_count; ++i)
            if (gGuard.children[i] == pid) gGuard.children[i] = 0;
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    return ended;
}

// Waits, without a wake-up of its own, until the run's worker `pid` has
// ended, and reaps it (ReapIfEnded). A worker that was stopped (SIGSTOP)
// is waited for: a signal that ends the run still ends it.
void WaitForEnd(pid_t pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
    ReapIfEnded(pid);
}

// Waits for the given child processes to end.
void WaitFor(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
}

// Starts the workers of shares first + 1 .. end - 1 from the process that
// runs share `first`: a child takes the upper half of the shares and starts
// the rest of its half the same way, so that the last worker starts after
// about log2(W) forks instead of W (a fork copies the page tables of the
// whole run, species database included). Returns the share the calling
// process runs; `children` gets the processes it started itself. A fork
// that fails leaves the shares it was for without a worker.
int StartWorkerTree(int first, int end, std::vector<pid_t>& children) {
    while (end - first > 1) {
        const int mid = (first + end + 1) / 2;
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) break;
        if (pid == 0) {
            BindWorkerToParent(parent);
            children.clear();
            first = mid;
        } else {
            children.push_back(pid);
            const int n = gGuard.child_count;
            if (n < static_cast<int>(sizeof gGuard.children / sizeof gGuard.children[0])) {
                gGuard.children[n] = pid;
                gGuard.child_count = n + 1;
            }
            end = mid;
        }
    }
    return first;
}

}  // namespace

void RemoveStaleRunFolders(const std::string& root) {
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) return;
    std::vector<std::string> names;
    if (DIR* d = ::fdopendir(::dup(rootFd))) {
        const std::size_t prefix = std::strlen(kRunFolderPrefix);
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            // mkdtemp's six characters after the prefix.
            if (name.size() == prefix + 6 && name.compare(0, prefix, kRunFolderPrefix) == 0) names.push_back(name);
        }
        ::closedir(d);
    }
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(rootFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
            RunFolderOwnerGone(fd)) {
            RemoveFolderEntries(fd);
            // named-write: a run folder its ended owner left, emptied just above
            ::unlinkat(rootFd, name.c_str(), AT_REMOVEDIR);
        }
        ::close(fd);
    }
    ::close(rootFd);
}

namespace {

// The name under which a process opens the file that `fd` holds open, as
// a file of its own (its own offset): "/proc/self/fd/<fd>", when that names
// the same file; "" when not (no /proc).
std::string OwnNameOf(int fd) {
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    const int again = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (again < 0) return {};
    struct stat held {
    }, opened{};
    const bool same = ::fstat(fd, &held) == 0 && ::fstat(again, &opened) == 0 && held.st_dev == opened.st_dev &&
                      held.st_ino == opened.st_ino;
    ::close(again);
    return same ? name : std::string();
}

// The stand lines of the input `in` past `skip`; -1 when it cannot be read.
// The input is at its start before and after.
long CountStands(std::FILE* in, std::int16_t skip) {
    long stands = 0;
    const bool read = ForEachStandLineIn(in, skip, [&](const std::string&, long) { return ++stands, true; });
    std::rewind(in);
    return read ? stands : -1;
}

}  // namespace

WorkerPlan PlanWorkers(std::FILE* in, std::int16_t skip) {
    WorkerPlan plan;
    int workers = WorkerCount();
    if (workers <= 1) return plan;
    // Only a regular file can be read again, from where a share starts.
    if (!IsRegularFile(in)) return plan;
    const std::string inputPath = OwnNameOf(::fileno(in));
    if (inputPath.empty()) return plan;
    const long stands = CountStands(in, skip);
    if (stands < 0) return plan;
    workers = static_cast<int>(std::min<long>(workers, stands / kMinStandsPerWorker));
    if (workers <= 1) return plan;
    // Each worker's share is cut into chunks of at least two warm-ups'
    // stands, eight at most, so that a worker that is done early can take
    // chunks over from one that is behind.
    const int per = static_cast<int>(std::clamp<long>(stands / (workers * 2 * kWarmUpStands), 1, kChunksPerShare));
    const int chunks = workers * per;
    // Chunk k holds stands [k S / C, (k + 1) S / C): the line of its first
    // stand, and of the first stand a worker runs before them to take on
    // the state they leave (a failed stand's record shows fields of the
    // stands before it), with the byte offsets where those lines start.
    std::vector<long> at;  // stand indexes whose lines are wanted
    for (int k = 0; k < chunks; ++k) {
        const long first = stands * k / chunks;
        plan.first_record.push_back(first);
        at.push_back(first);
        at.push_back(std::max(0L, first - kWarmUpStands));
    }
    std::vector<long> lineOf(at.size(), 0);
    std::vector<std::uint64_t> offsetOf(at.size(), 0);
    long index = 0;
    std::size_t found = 0;
    TextLineReader reader(in, BATCH_LINE_LIMIT);
    // The wanted stands in order, walked along with the file.
    std::vector<std::size_t> order(at.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return at[a] < at[b]; });
    ForEachStandLineOf(reader, 0, skip, [&](const std::string&, long lineNumber) {
        for (; found < order.size() && at[order[found]] == index; ++found) {
            lineOf[order[found]] = lineNumber;
            offsetOf[order[found]] = reader.LineStart();
        }
        ++index;
        return found < at.size();
    });
    std::rewind(in);
    if (found < at.size()) return WorkerPlan{};
    plan.input_path = inputPath;
    plan.workers = workers;
    plan.chunks_per_share = per;
    for (int k = 0; k < chunks; ++k) {
        const std::size_t i = 2 * static_cast<std::size_t>(k);
        plan.first_line.push_back(lineOf[i]);
        plan.first_offset.push_back(offsetOf[i]);
        plan.warm_line.push_back(lineOf[i + 1]);
        plan.warm_offset.push_back(offsetOf[i + 1]);
    }
    return plan;
}

namespace {

// One run over worker processes: the run's folder and the memory shared
// with the workers, the plan, and the run's own state and files. Run()
// goes through the stages in order; a worker leaves it in RunWorker.
class WorkerRun {
public:
    WorkerRun(const WorkerPlan& plan, bool errorFileOn, RunState& state, const WorkerLineRunner& runLine,
              const WorkerStateFingerprint& fingerprint, const WorkerRecordsDone& recordsDone,
              const std::function<void(int)>& workerStart, const std::function<void(RunStage)>& atStage,
              std::int16_t& runOk, std::ostream& out, TextFileBuf& outBuf, ErrorLog& log)
        : plan_(plan),
          input_(plan.input_path),
          errorFileOn_(errorFileOn),
          state_(state),
          runLine_(runLine),
          fingerprint_(fingerprint),
          recordsDone_(recordsDone),
          workerStart_(workerStart),
          atStage_(atStage),
          runOk_(runOk),
          out_(out),
          outBuf_(outBuf),
          log_(log),
          w_(plan.workers),
          chunks_(static_cast<int>(plan.first_line.size())),
          per_(plan.chunks_per_share),
          firstCounter_(state.record_counter),
          startOk_(runOk) {}

    WorkerResult Run();

private:
    bool MakeFolder();
    bool MapSharedMemory();
    void StartWorkers(std::vector<pid_t>& children);
    [[noreturn]] void RunWorker(int k, const std::vector<pid_t>& children);
    void RunOwnShare(int k, RunState& st);
    void TakeOverChunks(RunState& st);
    int RunFirstShare();
    int JoinParts(int owned, const std::vector<pid_t>& children);
    bool JoinShare(int q, int& joined);
    void JoinTakenChunks(int q, int& joined, bool& broken);
    void StopWorkers();
    void GoOnAlone(int owned, int joined);
    bool NotJoined(const std::string& why, bool mismatch = false);
    void Finish();

    bool RunLines(RunState& st, std::uint64_t offset, long from, long to, std::ostream* o, ErrorLog* lg, long& records,
                  bool* ran = nullptr);
    void RunChunk(int c, RunState& st, bool follows, std::ostream& o, ErrorLog& lg);
    bool WaitUntil(const std::function<bool()>& ready);
    bool OwnerTookNone(int q) const;
    void Wake();
    void Join(char kind, int index, bool outputOk, bool readFailed, bool chunkOk, long records);
    long ChunkEnd(int c) const {
        return c + 1 < chunks_ ? plan_.first_line[static_cast<std::size_t>(c) + 1] : LONG_MAX;
    }
    std::string FileOf(char kind, int index, const char* what) const {
        return folder_ + "/" + kind + std::to_string(index) + "." + what;
    }
    void RemoveFiles(char kind, int index) const {
        // named-write: a worker file of the run's own private folder
        std::remove(FileOf(kind, index, "out").c_str());
        // named-write: a worker file of the run's own private folder
        std::remove(FileOf(kind, index, "err").c_str());
    }
    // A write to the run's output or error file failed: the run stops.
    bool RunFilesFailed() const { return outBuf_.Failed() || log_.Failed(); }
    void Reached(RunStage stage) const {
        if (atStage_) atStage_(stage);
    }

    const WorkerPlan& plan_;
    const std::string& input_;
    const bool errorFileOn_;
    RunState& state_;
    const WorkerLineRunner& runLine_;
    const WorkerStateFingerprint& fingerprint_;
    const WorkerRecordsDone& recordsDone_;
    const std::function<void(int)>& workerStart_;
    const std::function<void(RunStage)>& atStage_;
    std::int16_t& runOk_;
    std::ostream& out_;
    TextFileBuf& outBuf_;
    ErrorLog& log_;
    const int w_, chunks_, per_;
    const long firstCounter_;     // the record counter of the first stand
    const std::int16_t startOk_;  // the success flag before the first stand

    std::string folder_;
    int folderFd_ = -1;
    // The workers write a byte to wake_[1] whenever they set a flag of
    // shared memory; the run waits on wake_[0], which reads as ended once
    // every worker has ended (they all hold the writing end, the run not).
    int wake_[2] = {-1, -1};
    void* mem_ = nullptr;
    std::size_t memBytes_ = 0;
    std::uint64_t* shares_ = nullptr;  // each share's chunks left, packed
    ShareSlot* shareSlots_ = nullptr;
    ChunkSlot* slots_ = nullptr;
    std::vector<pid_t> running_;  // the workers this process started that have not ended
    std::uint64_t endState_ = 0;  // the state the last chunk joined ended with
    WorkerResult result_;
    long lastLine_ = 0;  // the line of the last stand run
};

WorkerResult WorkerRun::Run() {
    if (w_ < 2 || chunks_ != w_ * per_) return result_;
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return result_;
    std::vector<pid_t> children;
    {
        // From the folder made until the handler can stop the workers and
        // remove it, the ending signals wait (run_signals.h).
        const runsignals::Postponement postponed;
        if (!MakeFolder() || !MapSharedMemory()) {
            ::close(wake_[0]);
            ::close(wake_[1]);
            return result_;
        }
        Reached(RunStage::RunFolderMade);
        StartWorkers(children);
    }
    ::close(wake_[1]);
    wake_[1] = -1;
    result_.ran = true;
    Reached(RunStage::WorkersStarted);
    const int owned = RunFirstShare();
    const int joined = JoinParts(owned, children);
    Reached(RunStage::PartsJoined);
    GoOnAlone(owned, joined);
    Finish();
    return result_;
}

// The workers' files go in a folder of the run's own, with the owner's
// line; the folders of runs that ended without removing theirs go first.
// False (nothing left behind) when it cannot be made: the run then stays
// in its process.
bool WorkerRun::MakeFolder() {
    std::error_code ec;
    std::string tmp = std::filesystem::temp_directory_path(ec).string();
    if (ec || tmp.empty()) tmp = "/tmp";
    RemoveStaleRunFolders(tmp);
    folder_ = tmp + "/" + kRunFolderPrefix + "XXXXXX";
    if (folder_.size() >= sizeof gGuard.folder || !::mkdtemp(folder_.data())) return false;
    folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const std::string owner = OwnerLine();
    bool written = false;
    if (folderFd_ >= 0 && !owner.empty()) {
        const int how = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;  // named-write: a new file in the run's own folder
        const int fd = ::openat(folderFd_, kOwnerFile, how, 0600);
        if (fd >= 0) {
            written = ::write(fd, owner.data(), owner.size()) == static_cast<ssize_t>(owner.size());
            written = ::close(fd) == 0 && written;
        }
    }
    if (written) return true;
    // (A full temporary folder: the run stays in its process.)
    if (folderFd_ >= 0) {
        // named-write: the run's own owner file, by its folder's descriptor
        ::unlinkat(folderFd_, kOwnerFile, 0);
        ::close(folderFd_);
    }
    // named-write: the run's own folder, left empty
    ::rmdir(folder_.c_str());
    return false;
}

// The shares' chunks left and the slots the workers report in, shared
// with them; each share starts with all its chunks. False (the folder
// removed) when the memory cannot be had.
bool WorkerRun::MapSharedMemory() {
    const std::size_t shareBytes = sizeof(std::uint64_t) * static_cast<std::size_t>(w_);
    // The chunk slots hold 64-bit fields: they start on their own alignment
    // whatever the number of shares.
    const std::size_t align = alignof(ChunkSlot);
    const std::size_t shareSlotBytes = (sizeof(ShareSlot) * static_cast<std::size_t>(w_) + align - 1) / align * align;
    const std::size_t chunkBytes = sizeof(ChunkSlot) * static_cast<std::size_t>(chunks_);
    memBytes_ = shareBytes + shareSlotBytes + chunkBytes;
    mem_ = ::mmap(nullptr, memBytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem_ == MAP_FAILED) {
        // named-write: the run's own owner file, by its folder's descriptor
        ::unlinkat(folderFd_, kOwnerFile, 0);
        ::close(folderFd_);
        // named-write: the run's own folder, left empty
        ::rmdir(folder_.c_str());
        return false;
    }
    std::memset(mem_, 0, memBytes_);
    shares_ = static_cast<std::uint64_t*>(mem_);
    shareSlots_ = reinterpret_cast<ShareSlot*>(static_cast<char*>(mem_) + shareBytes);
    slots_ = reinterpret_cast<ChunkSlot*>(static_cast<char*>(mem_) + shareBytes + shareSlotBytes);
    for (int k = 0; k < w_; ++k)
        shares_[k] = PackShare(static_cast<std::uint32_t>(k * per_), static_cast<std::uint32_t>((k + 1) * per_));
    // The run's first chunk is the run's before any worker starts: only the
    // run holds the state the file starts from, so a worker that took it
    // over (a run slow to start on a busy machine) would run it from its own
    // share's end, and the run would have to go on alone.
    shares_[0] = PackShare(1, static_cast<std::uint32_t>(per_));
    return true;
}

// Starts the workers of shares 1 to W - 1; a worker runs its share and
// never comes back. From here a signal that ends the run stops the
// workers and removes the folder.
void WorkerRun::StartWorkers(std::vector<pid_t>& children) {
    // Nothing buffered may be written twice.
    out_.flush();
    outBuf_.FlushToFile();
    log_.Flush();
    std::fflush(nullptr);
    gGuard.owner = ::getpid();
    gGuard.folder_fd = folderFd_;
    // cp1252: a folder path for the run's guard, never in a file
    std::memcpy(gGuard.folder, folder_.c_str(), folder_.size() + 1);
    gGuard.shares = w_;
    gGuard.chunks = chunks_;
    gGuard.child_count = 0;
    gGuard.active = 1;
    runsignals::Hold();
    runsignals::SetStopHook(StopWorkersAndRemoveFolder);
    const int k = StartWorkerTree(0, w_, children);
    if (k > 0) {
        ::close(wake_[0]);
        wake_[0] = -1;
        RunWorker(k, children);
    }
}

// Runs the stand lines from line `from` (at byte `offset`) up to line `to`
// from state `st`, into `o` and `lg` (nowhere when null); counts them in
// `records` and answers whether the input was read. `ran`, when given,
// tells whether any of them did not fail.
bool WorkerRun::RunLines(RunState& st, std::uint64_t offset, long from, long to, std::ostream* o, ErrorLog* lg,
                         long& records, bool* ran) {
    std::ostream none(nullptr);
    ErrorLog noLog;
    return ForEachStandLineFrom(input_, offset, from, [&](const std::string& line, long lineNumber) {
        if (lineNumber >= to) return false;
        runLine_(line, lineNumber, st, o ? *o : none, lg ? *lg : noLog);
        lastLine_ = lineNumber;
        ++records;
        if (ran && !st.line_failed) *ran = true;
        return o != &out_ || !RunFilesFailed();
    });
}

// Runs chunk c into `o` and `lg` from state `st` and reports it in its
// slot. A chunk that `follows` the one this process ran last needs no
// warm-up, and its states are left out: the share's first start and last
// end are what the run compares.
void WorkerRun::RunChunk(int c, RunState& st, bool follows, std::ostream& o, ErrorLog& lg) {
    const std::size_t i = static_cast<std::size_t>(c);
    ChunkSlot& slot = slots_[c];
    const long from = plan_.first_line[i];
    if (!follows) {
        // The stands before the chunk, written nowhere. When every one of
        // them failed (a failed stand's record shows fields of the last
        // stand that set them), once more from where the chunk before it
        // warms up.
        long warmed = 0;
        bool ran = false;
        RunLines(st, plan_.warm_offset[i], plan_.warm_line[i], from, nullptr, nullptr, warmed, &ran);
        if (!ran && i > 0 && plan_.warm_line[i - 1] < plan_.warm_line[i])
            RunLines(st, plan_.warm_offset[i - 1], plan_.warm_line[i - 1], from, nullptr, nullptr, warmed);
    }
    runOk_ = startOk_;  // the chunk reports its own
    if (!follows) slot.start_state = fingerprint_(st);
    st.first_record = false;
    st.record_counter = firstCounter_ + plan_.first_record[i];
    st.dropped_reported = true;  // the first chunk's first record reports it
    long records = 0;
    const bool read = RunLines(st, plan_.first_offset[i], from, ChunkEnd(c), &o, &lg, records);
    if (!follows) slot.end_state = fingerprint_(st);
    slot.last_line = lastLine_;
    // cp1252: the table number read from the input file's bytes
    std::strncpy(slot.last_table, st.results.table_number.c_str(), sizeof slot.last_table - 1);
    slot.ran = 1;
    slot.read_failed = !read;
    slot.run_ok = runOk_ != 0;
    slot.records = records;
}

// A worker: the chunks of its own share into one pair of files, then
// chunks from the back of the others' shares, each into files of its own.
void WorkerRun::RunWorker(int k, const std::vector<pid_t>& children) {
    if (workerStart_) workerStart_(k);
    RunState st = state_;
    RunOwnShare(k, st);
    TakeOverChunks(st);
    WaitFor(children);
    ::_exit(0);
}

void WorkerRun::RunOwnShare(int k, RunState& st) {
    TextFileBuf ob;
    ob.HoldFlushes(true);  // read only once the share is done
    ErrorLog lg;
    const bool opened = ob.Open(FileOf('s', k, "out"), "w") && (!errorFileOn_ || lg.Open(FileOf('s', k, "err"), true));
    std::ostream o(&ob);
    int owned = 0;
    for (int c; opened && (c = TakeChunk(&shares_[k], true)) >= 0; ++owned) RunChunk(c, st, owned > 0, o, lg);
    // The share's end (its chunks are one after the other).
    if (owned > 0) slots_[k * per_ + owned - 1].end_state = fingerprint_(st);
    o.flush();
    shareSlots_[k].output_ok = opened && ob.Close() && !o.bad() && (!errorFileOn_ || lg.Close());
    shareSlots_[k].owned = owned;
    __atomic_store_n(&shareSlots_[k].done, 1, __ATOMIC_RELEASE);
    Wake();
}

// Chunks taken from the back of the share with the most chunks left, until
// none is left.
void WorkerRun::TakeOverChunks(RunState& st) {
    for (;;) {
        int victim = -1;
        std::uint32_t most = 0;
        for (int q = 0; q < w_; ++q) {
            const std::uint64_t v = __atomic_load_n(&shares_[q], __ATOMIC_ACQUIRE);
            const auto front = static_cast<std::uint32_t>(v >> 32), back = static_cast<std::uint32_t>(v);
            if (back > front && back - front > most) {
                most = back - front;
                victim = q;
            }
        }
        if (victim < 0) return;
        const int c = TakeChunk(&shares_[victim], false);
        if (c < 0) continue;
        TextFileBuf ob;
        ob.HoldFlushes(true);
        ErrorLog lg;
        const bool opened = ob.Open(FileOf('c', c, "out"), "w") &&
                            (!errorFileOn_ || lg.Open(FileOf('c', c, "err"), true));
        std::ostream o(&ob);
        if (opened) RunChunk(c, st, false, o, lg);
        o.flush();
        slots_[c].output_ok = opened && ob.Close() && !o.bad() && (!errorFileOn_ || lg.Close());
        __atomic_store_n(&slots_[c].finished, 1, __ATOMIC_RELEASE);
        Wake();
    }
}

// This process runs the chunks from the front of the first share itself,
// straight into the output, the first one its own from the start
// (MapSharedMemory); the number of them. (The run hands each whole record
// to the kernel, so that a signal finds the output whole.)
int WorkerRun::RunFirstShare() {
    int owned = 0;
    for (int c = 0; !RunFilesFailed() && c >= 0; c = TakeChunk(&shares_[0], true)) {
        ++owned;
        const std::size_t i = static_cast<std::size_t>(c);
        if (!RunLines(state_, plan_.first_offset[i], plan_.first_line[i], ChunkEnd(c), &out_, &log_, result_.records)) {
            result_.read_failed = true;
            break;
        }
    }
    return owned;
}

// In a worker: tells the run that a flag was set (a full pipe holds wake-
// ups enough).
void WorkerRun::Wake() {
    const char byte = 1;
    while (::write(wake_[1], &byte, 1) < 0 && errno == EINTR) {}
}

// Waits until `ready` holds (a part's flag is set) or every worker has
// ended (a worker that died never finishes its part); whether it holds. The
// wait sleeps until a worker sets a flag or ends: a worker that was stopped
// (SIGSTOP) holds the run at no cost until it is continued, or until a
// signal ends the run (and with it the workers).
bool WorkerRun::WaitUntil(const std::function<bool()>& ready) {
    for (;;) {
        if (ready()) return true;
        if (running_.empty()) return false;
        pollfd wake{wake_[0], POLLIN, 0};
        if (::poll(&wake, 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;  // (cannot wait: as if every worker had ended)
        }
        char bytes[256];
        ssize_t n;
        while ((n = ::read(wake_[0], bytes, sizeof bytes)) < 0 && errno == EINTR) {}
        if (n == 0) break;  // every worker has ended
    }
    for (pid_t pid : running_) WaitForEnd(pid);
    running_.clear();
    return ready();
}

// Whether the other workers took every chunk of share q before its owner
// took one: the owner's part is then empty, and the run needs nothing of
// it (a worker stopped as it started holds nothing up).
bool WorkerRun::OwnerTookNone(int q) const {
    const std::uint64_t v = __atomic_load_n(&shares_[q], __ATOMIC_ACQUIRE);
    const auto front = static_cast<std::uint32_t>(v >> 32), back = static_cast<std::uint32_t>(v);
    return front == static_cast<std::uint32_t>(q * per_) && back <= front;
}

// Appends a part's files to the run's output and error file and removes
// them; a part a worker could not write marks the output as failed.
void WorkerRun::Join(char kind, int index, bool outputOk, bool readFailed, bool chunkOk, long records) {
    const bool outOk = outBuf_.AppendFileContents(FileOf(kind, index, "out"));
    if (errorFileOn_) log_.AppendFileContents(FileOf(kind, index, "err"));
    RemoveFiles(kind, index);
    if (!outputOk || !outOk) {
        outBuf_.MarkFailed();  // a worker's part was lost
        runOk_ = 0;
    }
    if (readFailed) result_.read_failed = true;
    if (!chunkOk) runOk_ = 0;
    result_.records += records;
    result_.worker_records += records;
}

// Each part is joined, in input order, as soon as it is done and its first
// chunk started from the state the chunk before it ended with, while later
// workers still run. Returns the chunks in the output.
int WorkerRun::JoinParts(int owned, const std::vector<pid_t>& children) {
    running_ = children;
    endState_ = fingerprint_(state_);
    int joined = owned;
    bool broken = result_.read_failed || RunFilesFailed();
    if (!broken && children.empty()) broken = !NotJoined("no worker could be started");
    for (int q = 0; q < w_ && !broken; ++q) {
        // The chunks the share's owner ran (this process's are in already).
        if (q > 0 && !JoinShare(q, joined)) break;
        // The chunks other workers took from its back.
        JoinTakenChunks(q, joined, broken);
        if (joined < (q + 1) * per_) broken = true;
    }
    StopWorkers();
    return joined;
}

// The chunks share q's worker ran from its front; false when they are not
// joined (the worker died, could not write its part, or the part does not
// chain).
bool WorkerRun::JoinShare(int q, int& joined) {
    const ShareSlot& share = shareSlots_[q];
    const std::string which = "share " + std::to_string(q + 1) + " of " + std::to_string(w_);
    auto done = [&] { return __atomic_load_n(&share.done, __ATOMIC_ACQUIRE) != 0; };
    if (!WaitUntil([&] { return done() || OwnerTookNone(q); }))
        return NotJoined(which + ": its worker ended before its part was done");
    const int first = q * per_;
    if (!done()) {
        joined = first;  // nothing of its own: the chunks others took follow
        return true;
    }
    const int last = first + share.owned;
    // A part the worker could not write (a full temporary folder) is not
    // joined: the run goes on from there itself.
    if (!share.output_ok) return NotJoined(which + ": its worker could not write its part");
    if (last > first && slots_[first].start_state != endState_)
        return NotJoined(which + ": its first chunk starts from another state than the chunk before it ended with",
                         true);
    bool readFailed = false, chunksOk = true;
    long records = 0;
    for (int c = first; c < last; ++c) {
        readFailed = readFailed || slots_[c].read_failed;
        chunksOk = chunksOk && slots_[c].run_ok;
        records += slots_[c].records;
    }
    if (last > first) {
        endState_ = slots_[last - 1].end_state;
        Join('s', q, share.output_ok, readFailed, chunksOk, records);
        recordsDone_(slots_[last - 1].last_line, slots_[last - 1].last_table);
    }
    joined = last;
    return !result_.read_failed && !RunFilesFailed();
}

// The chunks of share q that other workers took, each joined only when it
// was written whole and starts from the state the chunk before it ended
// with (a warm-up of failing stands only cannot rebuild that state).
void WorkerRun::JoinTakenChunks(int q, int& joined, bool& broken) {
    for (int c = joined; c < (q + 1) * per_ && !broken; ++c) {
        const ChunkSlot& slot = slots_[c];
        const std::string which = "chunk " + std::to_string(c + 1) + " (taken over from share " +
                                  std::to_string(q + 1) + ")";
        if (!WaitUntil([&] { return __atomic_load_n(&slot.finished, __ATOMIC_ACQUIRE) != 0; })) {
            broken = !NotJoined(which + ": its worker ended before it was done");
            return;
        }
        if (!slot.ran || !slot.output_ok) {
            broken = !NotJoined(which + ": its worker could not write it");
            return;
        }
        if (slot.start_state != endState_) {
            broken = !NotJoined(which + ": it starts from another state than the chunk before it ended with", true);
            return;
        }
        endState_ = slot.end_state;
        Join('c', c, slot.output_ok, slot.read_failed, slot.run_ok, slot.records);
        recordsDone_(slot.last_line, slot.last_table);
        joined = c + 1;
        if (result_.read_failed || RunFilesFailed()) broken = true;
    }
}

// Once the joins are over, nothing a worker still does is used: parts that
// will not be joined are not waited for, and a worker that has nothing
// left to do is not waited for either (it may have been stopped). Every
// worker still running is ended, and reaped.
void WorkerRun::StopWorkers() {
    for (pid_t pid : running_)
        if (!ReapIfEnded(pid)) ::kill(pid, SIGKILL);
    for (pid_t pid : running_) WaitForEnd(pid);
    running_.clear();
}

// Notes why a part is not joined (the first such part's reason is kept);
// false, to be returned by the join that gives up.
bool WorkerRun::NotJoined(const std::string& why, bool mismatch) {
    if (result_.alone_reason.empty()) {
        result_.alone_reason = why;
        result_.state_mismatch = mismatch;
    }
    return false;
}

// A chunk that could not be joined: this process runs the stands of the
// chunks joined after its own again, written nowhere (to reach the state
// they ended with), then the rest of the file itself.
void WorkerRun::GoOnAlone(int owned, int joined) {
    if (joined >= chunks_ || result_.read_failed || RunFilesFailed()) return;
    result_.went_on_alone = true;
    const std::size_t from = static_cast<std::size_t>(joined);
    if (joined > owned) {
        const std::int16_t keptOk = runOk_;
        const std::size_t i = static_cast<std::size_t>(owned);
        long again = 0;
        RunLines(state_, plan_.first_offset[i], plan_.first_line[i], plan_.first_line[from], nullptr, nullptr, again);
        runOk_ = keptOk;
    }
    if (!RunLines(state_, plan_.first_offset[from], plan_.first_line[from], LONG_MAX, &out_, &log_, result_.records))
        result_.read_failed = true;
}

// The shared memory, the run's folder and the signal handlers go.
void WorkerRun::Finish() {
    ::close(wake_[0]);
    ::munmap(mem_, memBytes_);
    // (The files of workers that were stopped, and of their own workers,
    // which end with them, are removed too.)
    RemoveRunFolderNow();
    gGuard.active = 0;
    runsignals::SetStopHook(nullptr);
    runsignals::Release();
    ::close(folderFd_);
    gGuard.folder_fd = -1;
}

}  // namespace

WorkerResult RunInWorkers(const WorkerPlan& plan, bool errorFileOn, RunState& state, const WorkerLineRunner& runLine,
                          const WorkerStateFingerprint& fingerprint, const WorkerRecordsDone& recordsDone,
                          const std::function<void(int)>& workerStart, const std::function<void(RunStage)>& atStage,
                          std::int16_t& runOk, std::ostream& out, TextFileBuf& outBuf, ErrorLog& log) {
    WorkerRun run(plan, errorFileOn, state, runLine, fingerprint, recordsDone, workerStart, atStage, runOk, out, outBuf,
                  log);
    return run.Run();
}
