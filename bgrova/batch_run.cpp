#include "batch_run.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "input_record.h"
#include "output_formats.h"
#include "text_lines.h"
#include "standsim.h"
#include "vexlor.h"

// ---------------------------------------------------------------------------
// Error file

std::string ErrorFileBanner(const BatchRcd& s, const std::string& batchName, bool withRunningLine,
                            const std::string& formatPath) {
    std::string out;
    if (withRunningLine) {
        if (batchName.empty())
            out += "Running batch: *** Unsaved at runtime ***\n";
        else
            out += BatchFormat("Running batch: %s\n", batchName.c_str());
    }
    out += BatchFormat("   Input file: %s\n", s.input_path);
    out += BatchFormat("  Output file: %s\n", s.output_path);
    if (!formatPath.empty()) out += BatchFormat("  Format file: %s\n", formatPath.c_str());
    out += BatchFormat("   Error file: %s\n\n", s.error_path);
    return out;
}

bool OpenErrorFile(ErrorLog& log, const BatchRcd& s, bool on, const std::string& formatPath,
                   const std::string& batchName, bool withRunningLine, bool newFile) {
    if (!on) return false;
    if (!log.Open(s.error_path, newFile)) return false;
    if (newFile) log.Raw(ErrorFileBanner(s, batchName, withRunningLine, formatPath));
    return true;
}

// ---------------------------------------------------------------------------
// Database limits

namespace {

struct LimitValues {
    float est_min = 0, est_max = 0, trt_min = 0, trt_max = 0;
    float ct_low = 0, ct_high = 0, ct_min = 0, ct_max = 0;
};

bool IsHardwood(const char* code) {
    return std::strncmp(code, "DR", 2) == 0 || std::strncmp(code, "AT", 2) == 0 || std::strncmp(code, "EP", 2) == 0;
}

std::uint32_t ComputeLimits(const InRcd& rec, LimitValues& v) {
    std::uint32_t bits = 0;
    const int n = std::clamp<int>(rec.num_species, 0, MAX_SPECIES);
    bool hard = false, soft = false;
    for (int i = 0; i < n; ++i) (IsHardwood(rec.species[i].code) ? hard : soft) = true;
    if (hard && soft) bits |= 0x8000;

    const float est = rec.Est, trt = rec.Trt, ctrt = rec.CTrt, ctht = rec.CTHt;
    GetStandEstLimits(&rec, &v.est_max, &v.est_min);
    if (est < v.est_min || est > v.est_max) bits |= 0x2;
    if (!(bits & 0x2) && trt != 0) {
        float max = 0, min = 0;
        GetStandTrtLimits(&rec, &max, &min, 0);
        if (trt < min || trt > max) bits |= 0x2;
    }
    if (bits & 0x2) {
        float max = 0, min = 0;
        GetStandTrtLimits(&rec, &max, &min, v.est_min);
        v.trt_min = min;
        GetStandTrtLimits(&rec, &max, &min, v.est_max);
        v.trt_max = max;
    }
    if (ctrt != 0 && !(bits & 0x2) && n > 0) {
        const SPECIES_DESC& sp = rec.species[0];
        const float si = sp.site_index;
        float heights[3] = {};
        GetCTHeightLimits(sp.SCd, &sp.options, sp.regen, si, heights);
        v.ct_low = std::min({heights[0], heights[1], heights[2]});
        v.ct_high = std::max({heights[0], heights[1], heights[2]});
        if (ctht < v.ct_low || ctht > v.ct_high) {
            bits |= (v.ct_low == 0 || v.ct_high == 0) ? 0x200 : 0x40;
        } else {
            GetCTLimits(sp.SCd, &sp.options, sp.regen, si, est, trt, ctht, &v.ct_max, &v.ct_min);
            if (ctrt < v.ct_min || ctrt > v.ct_max) bits |= 0x80;
        }
    }
    const float from = rec.range_from, to = rec.range_to, step = rec.range_step;
    if (from > to || (step == 0 && from != to)) bits |= 0x4;
    // A percent of 100 or more gives a factor of 0 or less: no yield at all.
    const float oaf1 = rec.oaf1, oaf2 = rec.oaf2;
    if (oaf1 <= 0) bits |= 0x10;
    if (oaf2 <= 0) bits |= 0x20;
    if (rec.waste && !rec.decay) bits |= 0x400;
    if (rec.breakage && !(rec.decay && rec.waste)) bits |= 0x800;
    if (rec.vraf) {
        const float edge = rec.vraf_edge, pct = rec.vraf_percent, ht = rec.vraf_height;
        if (edge < 0 || edge > 10000) bits |= 0x1000;
        if (pct < 0 || pct > 100) bits |= 0x2000;
        if (ht < 0 || ht > 100) bits |= 0x4000;
    }
    return bits;
}

std::string RangeLine(const std::string& text) { return std::string(40, ' ') + text + "\n"; }

}  // namespace

std::uint32_t LimitFlags(const InRcd& rec, float limits[8]) {
    LimitValues v;
    const std::uint32_t bits = ComputeLimits(rec, v);
    if (limits) {
        const float all[8] = {v.est_min, v.est_max, v.trt_min, v.trt_max, v.ct_low, v.ct_high, v.ct_min, v.ct_max};
        std::copy(all, all + 8, limits);
    }
    return bits;
}

bool CheckDatabaseLimits(char descriptors[][SPECBASE_DESCRIPTOR_SIZE], InRcd& rec, long line,
                         const std::string& table, ErrorLog* log) {
    LimitValues v;
    const std::uint32_t bits = ComputeLimits(rec, v);
    if (bits && log && log->IsOpen()) {
        auto msg = [&](const std::string& t) { log->Message(t, line, table); };
        const double est = rec.Est, trt = rec.Trt, ctht = rec.CTHt, ctrt = rec.CTrt;
        if (bits & 0x8000) msg("Error: You cannot mix hardwood and softwood species. \n");
        if (bits & 0x2) {
            if (est == trt && trt > 0) {
                msg(BatchFormat("Error: PCT density is equal to initial density (%.0f)\n", est));
            } else {
                msg(BatchFormat("Error: Initial or Treated Stand Density(s) out of range  (Initial:%.0lf Treated:%.0lf)\n",
                                est, trt));
                log->Raw(RangeLine(BatchFormat("Range on Database is %.0lf,%.0lf to %.0lf,%.0lf (Initial,PCT)",
                                               double(v.est_min), double(v.trt_min), double(v.est_max),
                                               double(v.trt_max))));
            }
        }
        if (bits & 0x200) {
            const std::string code(rec.species[0].SCd, strnlen(rec.species[0].SCd, 5));
            msg(BatchFormat("Error: Commercial Thinning not available for species %s\n", code.c_str()));
        }
        if (bits & 0x40) {
            msg(BatchFormat("Error: Commercial Thinning Height not in database (%3.1f)\n", ctht));
            log->Raw(RangeLine(BatchFormat("Range on Database is %.0lf to %.0lf", double(v.ct_low), double(v.ct_high))));
        }
        if (bits & 0x80) {
            msg(BatchFormat("Error: Commercial Thinning Density not in database (%.0lf)\n", ctrt));
            log->Raw(RangeLine(BatchFormat("Range on Database is %.0lf to %.0lf", double(v.ct_min), double(v.ct_max))));
        }
        if (bits & 0x4)
            msg(BatchFormat("Error: Bad table paramaters. 1:%lf 2:%lf 3:%lf\n", double(rec.range_from),
                            double(rec.range_to), double(rec.range_step)));
        if (bits & 0x10) msg(BatchFormat("Error: Bad first OAF of %lf\n", double(rec.oaf1)));
        if (bits & 0x20) msg(BatchFormat("Error: Bad second OAF of %lf\n", double(rec.oaf2)));
        if (bits & 0x400) msg("Error: waste specified without decay\n");
        if (bits & 0x800) msg("Error: breakage specified without decay and waste\n");
        if (bits & 0x1000)
            msg(BatchFormat("Error: specified variable retention edge (%.0f) is out of bounds (0 - 10000)\n",
                            double(rec.vraf_edge)));
        if (bits & 0x2000)
            msg(BatchFormat("Error: specified variable retention percentage (%.0f) is out of bounds (0 - 100)\n",
                            double(rec.vraf_percent)));
        if (bits & 0x4000)
            msg(BatchFormat("Error: specified variable retention height (%.0f) is out of bounds (0 - 100)\n",
                            double(rec.vraf_height)));
    }
    if (descriptors) {
        std::memcpy(descriptors[0], rec.species[0].SCd, 5);
        descriptors[0][36] = rec.regen_type;
    }
    return bits == 0;
}

int RunStandModel(char descriptors[][SPECBASE_DESCRIPTOR_SIZE], Document_Output_Tables& tables, long line,
                  const std::string& table, ErrorLog* log) {
    InRcd& rec = tables.input;
    for (auto& sp : rec.species) {
        sp.regen = rec.regen_type;
        sp.regen_delay = rec.delay;
    }
    if (!CheckDatabaseLimits(descriptors, rec, line, table, log)) return 0;
    CT_PrePost = 1;
    PCT_PrePost = 0;
    Display_CT = 0;
    StandSim(_DSpec, &tables, 1);
    return 1;
}

// ---------------------------------------------------------------------------
// Paths

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ec;
    const auto pa = std::filesystem::weakly_canonical(a, ec);
    const auto pb = std::filesystem::weakly_canonical(b, ec);
    return pa == pb;
}

bool NamesAnyOf(const std::string& path, const std::vector<std::string>& files) {
    return std::any_of(files.begin(), files.end(),
                       [&](const std::string& f) { return !f.empty() && (path == f || SameFile(path, f)); });
}

std::vector<std::string> RunReadFiles(const BatchDocumentCore& doc, const RunOptions& options) {
    std::vector<std::string> files = {doc.Path(), options.format_path};
    if (doc.Context().parameter_mode) {
        const std::string& folder = doc.Context().mapping_folder;
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        files.push_back(prefix + CONV_SI_FILE);
        files.push_back(prefix + CONV_VOLUME_FILE);
    }
    for (int which = 0; which < 2; ++which) files.push_back(SpecDatabaseFile(doc.Database(), which));
    return files;
}

// ---------------------------------------------------------------------------
// The run

namespace {

std::string Title19(const std::string& title) { return title.substr(0, 19); }

// Whether `path` could be opened for writing, without creating or emptying
// it: an existing file opens for writing as it is, a new one needs a folder
// it can be made in.
bool CanWriteFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != ENOENT) return false;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The first 3 characters of two species codes, where the end of a code and
// blank padding are alike: a coefficient row "SW" is the species "SW  ".
bool SameCode3(const char* a, const char* b) {
    for (int k = 0; k < 3; ++k) {
        const char ca = (a[k] == ' ') ? '\0' : a[k];
        const char cb = (b[k] == ' ') ? '\0' : b[k];
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
    return true;
}

}  // namespace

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
        char* end = nullptr;
        const long n = std::strtol(e, &end, 10);
        if (end != e && n >= 1) return static_cast<int>(std::min<long>(n, kMaxWorkers));
    }
    const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    double load[1] = {0.0};
    const long busy = ::getloadavg(load, 1) == 1 ? std::lround(load[0]) : 0;
    return static_cast<int>(std::clamp<long>(cpus - busy, 1, kMaxWorkers));
}

// Calls f(line, lineNumber) for each stand line (past SKIP, not blank)
// until f answers false; false when the file could not be read to its end.
// `reader` is at line `lineNumber` + 1.
template <class F>
bool ForEachStandLineOf(TextLineReader& reader, long lineNumber, std::int16_t skip, F f) {
    std::string line;
    while (reader.Next(line)) {
        ++lineNumber;
        if (lineNumber <= skip || IsBlankText(line)) continue;
        if (!f(line, lineNumber)) break;
    }
    return !reader.Error();
}

template <class F>
bool ForEachStandLineIn(std::FILE* in, std::int16_t skip, F f) {
    TextLineReader reader(in, BATCH_LINE_LIMIT);
    return ForEachStandLineOf(reader, 0, skip, f);
}

// The same over the file at `path` from the start of line `lineNumber`,
// which lies at byte `offset`; false also when it cannot be opened.
template <class F>
bool ForEachStandLineFrom(const std::string& path, std::uint64_t offset, long lineNumber, F f) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    bool ok = ::fseeko(in, static_cast<off_t>(offset), SEEK_SET) == 0;
    if (ok) {
        TextLineReader reader(in, BATCH_LINE_LIMIT, offset);
        ok = ForEachStandLineOf(reader, lineNumber - 1, 0, f);
    }
    std::fclose(in);
    return ok;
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
};
// What a worker reports of its own share: the chunks it ran from the front
// of it, one after the other, into one pair of files.
struct ShareSlot {
    int done;       // set last, once the files are closed
    int owned;      // chunks run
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
// id> <pid namespace>\n": the start time in clock ticks since boot from
// /proc, so that a process id taken over by a later process is not
// mistaken for the run; the boot, since those ticks start again with every
// boot; the process-id namespace, since a run in another one (a container
// sharing the temporary folder) has ids this process cannot look up), the
// workers' parts "s<share>.out/err" and "c<chunk>.out/err", and nothing
// else.

constexpr const char* kRunFolderPrefix = "bgrova-";
constexpr const char* kOwnerFile = "owner";

// The start time of process `pid` (field 22 of /proc/<pid>/stat); false
// when there is no such process.
bool ProcessStartTime(pid_t pid, unsigned long long& start) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(pid));
    std::FILE* f = std::fopen(path, "re");
    if (!f) return false;
    char text[1024];
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    // The name in parentheses may hold blanks and parentheses itself.
    const char* at = std::strrchr(text, ')');
    if (!at) return false;
    ++at;
    for (int field = 3; field < 22; ++field) {  // past fields 3 to 21
        while (*at == ' ') ++at;
        while (*at && *at != ' ') ++at;
    }
    char* end = nullptr;
    start = std::strtoull(at, &end, 10);
    return end != at;
}

// The boot's id ("" when it cannot be read).
std::string BootId() {
    std::FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "re");
    if (!f) return {};
    char text[64] = {};
    const bool read = std::fgets(text, sizeof text, f) != nullptr;
    std::fclose(f);
    std::string id = read ? text : "";
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id.find(' ') == std::string::npos ? id : std::string();
}

// The number of this process's process-id namespace (0 when unknown).
unsigned long long PidNamespace() {
    struct stat st {};
    return ::stat("/proc/self/ns/pid", &st) == 0 ? static_cast<unsigned long long>(st.st_ino) : 0;
}

// The owner line of this process ("" when its parts cannot be read).
std::string OwnerLine() {
    unsigned long long start = 0;
    const std::string boot = BootId();
    const unsigned long long ns = PidNamespace();
    if (!ProcessStartTime(::getpid(), start) || boot.empty() || ns == 0) return {};
    return BatchFormat("bgrova %ld %llu %s %llu\n", static_cast<long>(::getpid()), start, boot.c_str(), ns);
}

// Whether the folder open as `folderFd` was left by a run that has ended:
// its owner line names another boot, or, in this process's namespace, a
// process that is gone or that started at another time (its id taken
// over). A folder without a readable owner line, or of a run in another
// namespace, is never taken for a left one.
bool RunFolderOwnerGone(int folderFd) {
    const int fd = ::openat(folderFd, kOwnerFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    char text[128] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = regular ? ::read(fd, text, sizeof text - 1) : -1;
    ::close(fd);
    if (n <= 0) return false;
    long pid = 0;
    unsigned long long start = 0, ns = 0;
    char boot[64] = {};
    char end = 0;
    if (std::sscanf(text, "bgrova %ld %llu %63s %llu%c", &pid, &start, boot, &ns, &end) != 5 || end != '\n' ||
        pid <= 0)
        return false;
    const std::string thisBoot = BootId();
    if (thisBoot.empty()) return false;
    if (boot != thisBoot) return true;
    if (ns != PidNamespace()) return false;
    unsigned long long now = 0;
    if (!ProcessStartTime(static_cast<pid_t>(pid), now)) return true;
    return now != start;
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
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction gOldActions[3];
bool gHandled[3] = {};

// Async-signal-safe: "<kind><number>.<what>" into `out`.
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
        ::unlinkat(gGuard.folder_fd, kOwnerFile, 0);
        for (int q = 1; q < gGuard.shares; ++q)
            for (const char* what : {"out", "err"}) {
                PartName(name, 's', q, what);
                ::unlinkat(gGuard.folder_fd, name, 0);
            }
        for (int c = 0; c < gGuard.chunks; ++c)
            for (const char* what : {"out", "err"}) {
                PartName(name, 'c', c, what);
                ::unlinkat(gGuard.folder_fd, name, 0);
            }
        if (::rmdir(gGuard.folder) == 0 || errno != ENOTEMPTY) return;
        const timespec pause{0, 5 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// TERM, HUP and INT during a worker run: the workers are stopped (theirs in
// turn by their parent's end), the run's folder is removed, and the signal
// ends the run as it would have.
void EndWorkerRun(int sig) {
    const int savedErrno = errno;
    if (gGuard.active && ::getpid() == gGuard.owner) {
        const int n = gGuard.child_count;
        for (int i = 0; i < n; ++i)
            if (gGuard.children[i] > 0) ::kill(gGuard.children[i], SIGKILL);
        for (int i = 0; i < n; ++i)
            if (gGuard.children[i] > 0)
                while (::waitpid(gGuard.children[i], nullptr, 0) < 0 && errno == EINTR) {
                }
        RemoveRunFolderNow();
    }
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(sig, &plain, nullptr);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, sig);
    ::sigprocmask(SIG_UNBLOCK, &mask, nullptr);
    ::raise(sig);
    errno = savedErrno;
}

// Handles the ending signals that would otherwise end the process as they
// come (one that is ignored, as under nohup, stays ignored).
void HandleEndSignals() {
    for (int i = 0; i < 3; ++i) {
        gHandled[i] = false;
        if (::sigaction(kEndSignals[i], nullptr, &gOldActions[i]) != 0) continue;
        if (gOldActions[i].sa_handler != SIG_DFL || (gOldActions[i].sa_flags & SA_SIGINFO)) continue;
        struct sigaction act {};
        act.sa_handler = EndWorkerRun;
        sigemptyset(&act.sa_mask);
        for (int other : kEndSignals) sigaddset(&act.sa_mask, other);
        gHandled[i] = ::sigaction(kEndSignals[i], &act, nullptr) == 0;
    }
}

void RestoreEndSignals() {
    for (int i = 0; i < 3; ++i)
        if (gHandled[i]) ::sigaction(kEndSignals[i], &gOldActions[i], nullptr);
}

// In a worker just forked: it ends with its parent (whatever ends that),
// and the ending signals end it as they come.
void BindWorkerToParent(pid_t parent) {
    gGuard.child_count = 0;
    for (int i = 0; i < 3; ++i)
        if (gHandled[i]) ::sigaction(kEndSignals[i], &gOldActions[i], nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);  // the parent ended before the line above
}

// Whether the run's worker `pid` has ended; an ended one is reaped and
// forgotten by the signal handler in one step (the ending signals are held
// meanwhile), so that the handler never signals a process id that a later
// process may have taken.
bool ReapIfEnded(pid_t pid) {
    sigset_t hold, old;
    sigemptyset(&hold);
    for (int sig : kEndSignals) sigaddset(&hold, sig);
    ::sigprocmask(SIG_BLOCK, &hold, &old);
    const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    const bool ended = r == pid || (r < 0 && errno == ECHILD);
    if (ended)
        for (int i = 0; i < gGuard.child_count; ++i)
            if (gGuard.children[i] == pid) gGuard.children[i] = 0;
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    return ended;
}

// Waits for the given child processes to end.
void WaitFor(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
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
            ::unlinkat(rootFd, name.c_str(), AT_REMOVEDIR);
        }
        ::close(fd);
    }
    ::close(rootFd);
}

WorkerPlan PlanWorkers(const std::string& inputPath, std::int16_t skip) {
    WorkerPlan plan;
    int workers = WorkerCount();
    if (workers <= 1) return plan;
    long stands = 0;
    {
        std::FILE* in = std::fopen(inputPath.c_str(), "rb");
        if (!in) return plan;
        const bool read = ForEachStandLineIn(in, skip, [&](const std::string&, long) { return ++stands, true; });
        std::fclose(in);
        if (!read) return plan;
    }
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
    std::FILE* in = std::fopen(inputPath.c_str(), "rb");
    if (!in) return WorkerPlan{};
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
    std::fclose(in);
    if (found < at.size()) return WorkerPlan{};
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

// The fingerprint, fed in pieces: four independent word-wise multiply-
// rotate lanes over 32-byte blocks (so that the processor works on four
// words at once), folded together with the tail bytes and the size.
class Fingerprint {
  public:
    Fingerprint(std::size_t size, std::uint64_t seed)
        : lane_{seed ^ (size * kMul), seed + kMul, seed ^ kMix, seed - kMul} {}

    void Add(const unsigned char* p, std::size_t n) {
        if (held_ > 0) {
            const std::size_t take = std::min(n, sizeof block_ - held_);
            std::memcpy(block_ + held_, p, take);
            held_ += take;
            p += take;
            n -= take;
            if (held_ < sizeof block_) return;
            Block(block_);
            held_ = 0;
        }
        for (; n >= sizeof block_; p += sizeof block_, n -= sizeof block_) Block(p);
        std::memcpy(block_, p, n);
        held_ = n;
    }

    std::uint64_t Finish() const {
        std::uint64_t h = lane_[0];
        for (int l = 1; l < 4; ++l) h = ((h ^ lane_[l]) * kMix) ^ (h >> 31);
        std::size_t i = 0;
        for (; i + 8 <= held_; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, block_ + i, 8);
            h = (h ^ (w * kMul)) * kMix;
            h ^= h >> 29;
        }
        for (; i < held_; ++i) h = (h ^ block_[i]) * 0x100000001B3ull;
        h ^= h >> 33;
        return h * 0xC4CEB9FE1A85EC53ull;
    }

  private:
    static constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    static constexpr std::uint64_t kMix = 0xFF51AFD7ED558CCDull;

    void Block(const unsigned char* p) {
        for (int l = 0; l < 4; ++l) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * l, 8);
            lane_[l] = (lane_[l] ^ (w * kMul)) * kMix;
            lane_[l] ^= lane_[l] >> 29;
        }
    }

    std::uint64_t lane_[4];
    unsigned char block_[32] = {};
    std::size_t held_ = 0;
};

constexpr std::size_t kPage = 4096;

// Which of the pages [first, first + count) of this process's memory were
// ever written or read: /proc/self/pagemap tells, per page, whether it is
// in memory or swapped out; a page that is neither was never touched and
// holds zeros. False when that cannot be read.
bool TouchedPages(std::uintptr_t first, std::size_t count, std::vector<bool>& touched) {
    // Opened anew each time: a worker is a fork, and "self" is the process
    // that opens it.
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<std::uint64_t> entries(count);
    const std::size_t bytes = count * sizeof(std::uint64_t);
    const ssize_t got = ::pread(fd, entries.data(), bytes, static_cast<off_t>(first / kPage * sizeof(std::uint64_t)));
    ::close(fd);
    if (got != static_cast<ssize_t>(bytes)) return false;
    touched.resize(count);
    constexpr std::uint64_t kPresent = std::uint64_t(1) << 63, kSwapped = std::uint64_t(1) << 62;
    for (std::size_t i = 0; i < count; ++i) touched[i] = (entries[i] & (kPresent | kSwapped)) != 0;
    return true;
}

}  // namespace

std::uint64_t FingerprintBytes(const void* data, std::size_t size, std::uint64_t seed) {
    Fingerprint f(size, seed);
    f.Add(static_cast<const unsigned char*>(data), size);
    return f.Finish();
}

std::uint64_t FingerprintMemory(const void* data, std::size_t size, std::uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t firstPage = start / kPage * kPage;
    const std::size_t pages = size == 0 ? 0 : (start + size - firstPage + kPage - 1) / kPage;
    static const bool pagesOfFour = ::sysconf(_SC_PAGESIZE) == static_cast<long>(kPage);
    std::vector<bool> touched;
    if (pages < 2 || !pagesOfFour || !TouchedPages(firstPage, pages, touched))
        return FingerprintBytes(data, size, seed);
    // The bytes of untouched pages are zeros, fed without reading them
    // (reading would make the kernel map each page).
    static const unsigned char kZeros[kPage] = {};
    Fingerprint f(size, seed);
    for (std::size_t i = 0; i < pages; ++i) {
        const std::uintptr_t from = std::max<std::uintptr_t>(start, firstPage + i * kPage);
        const std::uintptr_t to = std::min<std::uintptr_t>(start + size, firstPage + (i + 1) * kPage);
        f.Add(touched[i] ? p + (from - start) : kZeros, to - from);
    }
    return f.Finish();
}

namespace {

int ClampRows(long rows, int limit) { return static_cast<int>(std::clamp<long>(rows, 0, limit)); }

// The extent of a table reached through row pointers (its rows lie one
// after the other from the first).
template <class T>
StateRange TableCells(T* const* table, int rows, std::size_t rowBytes) {
    if (!table || !table[0] || rows <= 0) return {nullptr, 0};
    return {table[0], static_cast<std::size_t>(rows) * rowBytes};
}

// The tables reached through the record's pointers, in the record's order:
// those the engine keeps clear past the rows it wrote (the rows, their ages
// and heights, the snag and debris rows, the species' debris cohorts) up to
// row `clear`, the row summaries up to row `summaries`, the other per-row
// tables up to row `rows`; the per-species tables of the first `species`.
void AddRowTables(std::vector<StateRange>& r, const Document_Output_Tables& t, int clear, int summaries, int rows,
                  int species) {
    auto flat = [&](const float* table, int n) { r.push_back({table, table ? n * sizeof(float) : 0}); };
    r.push_back(TableCells(t.rows, clear, OUTPUT_COLUMNS * sizeof(float)));
    flat(t.row_age, clear);
    flat(t.row_height, clear);
    r.push_back(TableCells(t.mai_rows, summaries, MAI_COLUMNS * sizeof(float)));
    r.push_back(TableCells(t.merch_rows, summaries, MERCH_COLUMNS * sizeof(float)));
    flat(t.lumber_recovery, summaries);
    r.push_back(TableCells(t.snag_rows, clear, DBH_CLASSES * sizeof(float)));
    r.push_back(TableCells(t.cwd_cum_volume, clear, DBH_CLASSES * sizeof(float)));
    r.push_back(TableCells(t.cwd_cum_number, clear, DBH_CLASSES * sizeof(float)));
    for (int sp = 0; sp < species; ++sp) {
        r.push_back(TableCells(t.cwd_cohort_age[sp], clear, CWD_COHORTS * sizeof(float)));
        if (t.cwd_cohort_volume[sp])
            r.push_back(TableCells(t.cwd_cohort_volume[sp][0], clear, CWD_COHORTS * DBH_CLASSES * sizeof(float)));
        r.push_back(TableCells(t.lumber_by_species[sp], rows, LUMBER_COLUMNS * sizeof(float)));
        r.push_back(TableCells(t.logs_by_species[sp], rows, LOG_GRADES * sizeof(float)));
    }
    if (t.economic_results) r.push_back({t.economic_results, sizeof(EconomicResults)});
    if (t.jobs_results) r.push_back({t.jobs_results, sizeof(JobsResults)});
}

// The record's tables whole: the record itself and every table reached
// through its pointers.
std::vector<StateRange> WholeTables(const Document_Output_Tables& t) {
    std::vector<StateRange> r;
    r.push_back({&t, sizeof t});
    AddRowTables(r, t, OUTPUT_ROWS, OUTPUT_ROWS, OUTPUT_ROWS, MAX_SPECIES);
    return r;
}

}  // namespace

std::vector<StateRange> CarriedState(const Document_Output_Tables& t, const RunState& st) {
    std::vector<StateRange> r;
    r.reserve(96);
    auto field = [&](const void* from, const void* to) {
        r.push_back({from, static_cast<std::size_t>(static_cast<const char*>(to) - static_cast<const char*>(from))});
    };
    const int ns = ClampRows(t.input.num_species, MAX_SPECIES);
    const int rows = ClampRows(std::max<long>(t.ct_row + 1L, t.num_rows), OUTPUT_ROWS);
    const int reported = ClampRows(t.num_rows, OUTPUT_ROWS);

    // The record, in the order of its fields: the input record with its
    // species and fertiliser applications in use, the flags and table
    // addresses, the debris and mortality rows of the reported rows, the
    // species' fertiliser curves, gains and factor tables, the rest whole.
    // Left out besides: fields written only under a condition, before any
    // reader that asks the same condition: a repressed stand's top heights
    // (the conversion), the commercial-thinning age (the engine), and the
    // fertiliser product names (read by no run).
    const InRcd& in = t.input;
    const int nf = ClampRows(in.num_fert, MAX_FERT_APPLICATIONS);
    field(&t, &in.species[0]);
    // (A failed stand's record shows the first species of the stands
    // before it.)
    for (int sp = 0; sp < std::max(ns, 1); ++sp) {
        field(&in.species[sp], &in.species[sp].Actual_TopHt);
        field(&in.species[sp].reserved_52, &in.species[sp + 1]);
    }
    field(&in.econ_species, &in.ct_age);
    field(&in.ct_variable, &in.snag_coefs[ns]);
    field(&in.snag_coefs[MAX_SPECIES], &in.fert[nf]);
    field(&in.fert[MAX_FERT_APPLICATIONS], &in.cwd_coefs[ns]);
    field(&in.cwd_coefs[MAX_SPECIES], &in.num_fert_types);
    field(&in.num_fert, &t.mort_rows);
    r.push_back({t.mort_rows, sizeof t.mort_rows[0] * reported});
    r.push_back({t.cwd_periodic_number, sizeof t.cwd_periodic_number[0] * reported});
    r.push_back({t.cwd_periodic_volume, sizeof t.cwd_periodic_volume[0] * reported});
    r.push_back({t.cwd_volume_less_decay, sizeof t.cwd_volume_less_decay[0] * reported});
    for (int sp = 0; sp < ns; ++sp) {
        const std::size_t points = static_cast<std::size_t>(ClampRows(t.fert_offset_count[sp], FERT_OFFSET_POINTS));
        r.push_back({t.fert_offset_curve[sp].height, points * sizeof(float)});
        r.push_back({t.fert_offset_curve[sp].offset, points * sizeof(float)});
    }
    r.push_back({t.fert_offset_count, sizeof t.fert_offset_count[0] * ns});
    for (int sp = 0; sp < ns; ++sp) {
        r.push_back({t.fert_volume_gain[sp], sizeof(float) * nf});
        r.push_back({t.fert_response_pct[sp], sizeof(float) * nf});
    }
    for (int sp = 0; sp < ns; ++sp) {
        r.push_back({t.vraf_factors[sp], sizeof t.vraf_factors[sp]});
        r.push_back({t.dwb_factors[sp], sizeof t.dwb_factors[sp]});
        r.push_back({t.oaf_factors[sp], sizeof t.oaf_factors[sp]});
    }
    r.push_back({t.gw_gain_realised, sizeof t.gw_gain_realised[0] * ns});
    r.push_back({t.stock_age_shift, sizeof t.stock_age_shift[0] * ns});
    r.push_back({t.fert_state, sizeof t.fert_state[0] * nf});
    field(&t.max_mai, &t + 1);

    // The row tables: those the engine keeps clear past the rows it wrote
    // whole, the others up to the rows written (the row summaries have the
    // removal row only when a thinning was made).
    const int summaries = ClampRows(t.ct_row + (t.input.CTHt != 0.0f && !t.ct_height_overflow ? 1L : 0L), OUTPUT_ROWS);
    AddRowTables(r, t, OUTPUT_ROWS, summaries, rows, ns);

    // The run state's fields a line does not set afresh.
    r.push_back({st.descriptors, sizeof st.descriptors[0] * ns});
    r.push_back({&st.dropped_columns, sizeof st.dropped_columns});
    r.push_back({st.results.table_number.data(), st.results.table_number.size()});
    r.push_back({&st.results.area, sizeof st.results.area});
    r.push_back({&st.results.util, sizeof st.results.util});
    return r;
}

std::uint64_t CarriedStateFingerprint(const Document_Output_Tables& tables, const RunState& state) {
    std::uint64_t h = 0;
    for (const StateRange& range : CarriedState(tables, state)) {
        // The size goes in too: rows moving from one table to the next
        // must not look the same.
        h = FingerprintBytes(&range.size, sizeof range.size, h);
        // (The debris cohort tables are large and mostly never touched.)
        if (range.size > 0) h = FingerprintMemory(range.data, range.size, h);
    }
    return h;
}

void ScrambleUncarriedState(Document_Output_Tables& tables, const RunState& state, unsigned char fill) {
    // The gaps that the carried ranges leave in each whole table. Every
    // range is worked out before the first byte changes (the ranges depend
    // on the record's counts).
    std::vector<StateRange> carried = CarriedState(tables, state);
    std::sort(carried.begin(), carried.end(),
              [](const StateRange& a, const StateRange& b) { return std::less<const void*>()(a.data, b.data); });
    std::vector<std::pair<unsigned char*, std::size_t>> gaps;
    for (const StateRange& whole : WholeTables(tables)) {
        if (whole.size == 0) continue;
        auto* at = static_cast<unsigned char*>(const_cast<void*>(whole.data));
        auto* const end = at + whole.size;
        for (const StateRange& c : carried) {
            const auto* from = static_cast<const unsigned char*>(c.data);
            const auto* to = from + c.size;
            if (c.size == 0 || !std::less<const void*>()(from, end) || !std::less<const void*>()(at, to)) continue;
            if (std::less<const void*>()(at, from)) gaps.emplace_back(at, static_cast<std::size_t>(from - at));
            if (std::less<const void*>()(at, to)) at += to - at;
        }
        if (at < end) gaps.emplace_back(at, static_cast<std::size_t>(end - at));
    }
    for (const auto& [at, size] : gaps) std::memset(at, fill, size);
}

WorkerResult RunInWorkers(const WorkerPlan& plan, const std::string& inputPath, bool errorFileOn, RunState& state,
                          const WorkerLineRunner& runLine, const WorkerStateFingerprint& fingerprint,
                          std::int16_t& runOk, std::ostream& out, TextFileBuf& outBuf, ErrorLog& log) {
    WorkerResult result;
    const int w = plan.workers;
    const int chunks = static_cast<int>(plan.first_line.size());
    const int per = plan.chunks_per_share;
    if (w < 2 || chunks != w * per) return result;

    // The workers' files, in a folder of the run's own, with the owner's
    // line; the folders of runs that ended without removing theirs go
    // first.
    std::string folder;
    int folderFd = -1;
    {
        std::error_code ec;
        std::string tmp = std::filesystem::temp_directory_path(ec).string();
        if (ec || tmp.empty()) tmp = "/tmp";
        RemoveStaleRunFolders(tmp);
        folder = tmp + "/" + kRunFolderPrefix + "XXXXXX";
        if (folder.size() >= sizeof gGuard.folder || !::mkdtemp(folder.data())) return result;
        folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const std::string owner = OwnerLine();
        bool written = false;
        if (folderFd >= 0 && !owner.empty()) {
            const int fd = ::openat(folderFd, kOwnerFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                written = ::write(fd, owner.data(), owner.size()) == static_cast<ssize_t>(owner.size());
                written = ::close(fd) == 0 && written;
            }
        }
        if (!written) {
            // (A full temporary folder: the run stays in its process.)
            if (folderFd >= 0) {
                ::unlinkat(folderFd, kOwnerFile, 0);
                ::close(folderFd);
            }
            ::rmdir(folder.c_str());
            return result;
        }
    }
    auto fileOf = [&](char kind, int index, const char* what) {
        return folder + "/" + kind + std::to_string(index) + "." + what;
    };
    auto removeFiles = [&](char kind, int index) {
        std::remove(fileOf(kind, index, "out").c_str());
        std::remove(fileOf(kind, index, "err").c_str());
    };

    const std::size_t shareBytes = sizeof(std::uint64_t) * static_cast<std::size_t>(w);
    const std::size_t shareSlotBytes = sizeof(ShareSlot) * static_cast<std::size_t>(w);
    const std::size_t chunkBytes = sizeof(ChunkSlot) * static_cast<std::size_t>(chunks);
    const std::size_t memBytes = shareBytes + shareSlotBytes + chunkBytes;
    void* mem = ::mmap(nullptr, memBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) {
        ::unlinkat(folderFd, kOwnerFile, 0);
        ::close(folderFd);
        ::rmdir(folder.c_str());
        return result;
    }
    std::memset(mem, 0, memBytes);
    auto* shares = static_cast<std::uint64_t*>(mem);
    auto* shareSlots = reinterpret_cast<ShareSlot*>(static_cast<char*>(mem) + shareBytes);
    auto* slots = reinterpret_cast<ChunkSlot*>(static_cast<char*>(mem) + shareBytes + shareSlotBytes);
    for (int k = 0; k < w; ++k)
        shares[k] = PackShare(static_cast<std::uint32_t>(k * per), static_cast<std::uint32_t>((k + 1) * per));

    const long firstCounter = state.record_counter;
    const std::int16_t startOk = runOk;
    auto chunkEnd = [&](int c) { return c + 1 < chunks ? plan.first_line[static_cast<std::size_t>(c) + 1] : LONG_MAX; };
    // Runs the stand lines from line `from` (at byte `offset`) up to line
    // `to` from state `st`, into `o` and `lg` (nowhere when null); counts
    // them in `records` and answers whether the input was read. `ran`, when
    // given, tells whether any of them did not fail.
    auto runLines = [&](RunState& st, std::uint64_t offset, long from, long to, std::ostream* o, ErrorLog* lg,
                        long& records, bool* ran = nullptr) {
        std::ostream none(nullptr);
        ErrorLog noLog;
        return ForEachStandLineFrom(inputPath, offset, from, [&](const std::string& line, long lineNumber) {
            if (lineNumber >= to) return false;
            runLine(line, lineNumber, st, o ? *o : none, lg ? *lg : noLog);
            ++records;
            if (ran && !st.line_failed) *ran = true;
            return true;
        });
    };
    // Runs chunk c into `o` and `lg` from state `st` and reports it in its
    // slot. A chunk that `follows` the one this process ran last needs no
    // warm-up, and its states are left out: the share's first start and
    // last end are what the run compares.
    auto runChunk = [&](int c, RunState& st, bool follows, std::ostream& o, ErrorLog& lg) {
        const std::size_t i = static_cast<std::size_t>(c);
        ChunkSlot& slot = slots[c];
        const long from = plan.first_line[i];
        if (!follows) {
            // The stands before the chunk, written nowhere. When every one
            // of them failed (a failed stand's record shows fields of the
            // last stand that set them), once more from where the chunk
            // before it warms up.
            long warmed = 0;
            bool ran = false;
            runLines(st, plan.warm_offset[i], plan.warm_line[i], from, nullptr, nullptr, warmed, &ran);
            if (!ran && i > 0 && plan.warm_line[i - 1] < plan.warm_line[i])
                runLines(st, plan.warm_offset[i - 1], plan.warm_line[i - 1], from, nullptr, nullptr, warmed);
        }
        runOk = startOk;  // the chunk reports its own
        if (!follows) slot.start_state = fingerprint(st);
        st.first_record = false;
        st.record_counter = firstCounter + plan.first_record[i];
        st.dropped_reported = true;  // the first chunk's first record reports it
        long records = 0;
        const bool read = runLines(st, plan.first_offset[i], from, chunkEnd(c), &o, &lg, records);
        if (!follows) slot.end_state = fingerprint(st);
        slot.ran = 1;
        slot.read_failed = !read;
        slot.run_ok = runOk != 0;
        slot.records = records;
    };
    // A worker: the chunks of its own share into one pair of files, then
    // chunks from the back of the others' shares, each into files of its
    // own; it never returns.
    auto runWorker = [&](int k, const std::vector<pid_t>& children) {
        RunState st = state;
        {
            TextFileBuf ob;
            ob.HoldFlushes(true);  // read only once the share is done
            ErrorLog lg;
            const bool opened =
                ob.Open(fileOf('s', k, "out"), "w") && (!errorFileOn || lg.Open(fileOf('s', k, "err"), true));
            std::ostream o(&ob);
            int owned = 0;
            for (int c; opened && (c = TakeChunk(&shares[k], true)) >= 0; ++owned) {
                runChunk(c, st, owned > 0, o, lg);
            }
            // The share's end (its chunks are one after the other).
            if (owned > 0) slots[k * per + owned - 1].end_state = fingerprint(st);
            o.flush();
            shareSlots[k].output_ok = opened && ob.Close() && !o.bad() && (!errorFileOn || lg.Close());
            shareSlots[k].owned = owned;
            __atomic_store_n(&shareSlots[k].done, 1, __ATOMIC_RELEASE);
        }
        for (;;) {
            // The share with the most chunks left.
            int victim = -1;
            std::uint32_t most = 0;
            for (int q = 0; q < w; ++q) {
                const std::uint64_t v = __atomic_load_n(&shares[q], __ATOMIC_ACQUIRE);
                const auto front = static_cast<std::uint32_t>(v >> 32), back = static_cast<std::uint32_t>(v);
                if (back > front && back - front > most) {
                    most = back - front;
                    victim = q;
                }
            }
            if (victim < 0) break;
            const int c = TakeChunk(&shares[victim], false);
            if (c < 0) continue;
            TextFileBuf ob;
            ob.HoldFlushes(true);
            ErrorLog lg;
            const bool opened =
                ob.Open(fileOf('c', c, "out"), "w") && (!errorFileOn || lg.Open(fileOf('c', c, "err"), true));
            std::ostream o(&ob);
            if (opened) runChunk(c, st, false, o, lg);
            o.flush();
            slots[c].output_ok = opened && ob.Close() && !o.bad() && (!errorFileOn || lg.Close());
            __atomic_store_n(&slots[c].finished, 1, __ATOMIC_RELEASE);
        }
        WaitFor(children);
        ::_exit(0);
    };

    // Nothing buffered may be written twice.
    out.flush();
    outBuf.FlushToFile();
    log.Flush();
    std::fflush(nullptr);
    // From here a signal that ends the run stops the workers and removes
    // the folder.
    gGuard.owner = ::getpid();
    gGuard.folder_fd = folderFd;
    std::memcpy(gGuard.folder, folder.c_str(), folder.size() + 1);
    gGuard.shares = w;
    gGuard.chunks = chunks;
    gGuard.child_count = 0;
    gGuard.active = 1;
    HandleEndSignals();
    std::vector<pid_t> children;
    const int k = StartWorkerTree(0, w, children);
    if (k > 0) runWorker(k, children);

    // This process runs the chunks from the front of the first share itself,
    // straight into the output. Its records are flushed with the workers'
    // parts: no one reads the output before the run ends.
    result.ran = true;
    outBuf.HoldFlushes(true);
    int owned = 0;
    for (int c; (c = TakeChunk(&shares[0], true)) >= 0; ++owned) {
        const std::size_t i = static_cast<std::size_t>(c);
        if (!runLines(state, plan.first_offset[i], plan.first_line[i], chunkEnd(c), &out, &log, result.records)) {
            result.read_failed = true;
            ++owned;
            break;
        }
    }
    outBuf.HoldFlushes(false);

    // Each part is joined, in input order, as soon as it is done and its
    // first chunk started from the state the chunk before it ended with,
    // while later workers still run. Waiting ends when the part is done or
    // when every process this one started has ended (a worker that died
    // never finishes its part).
    std::vector<pid_t> running = children;
    auto waitUntil = [&](const int* flag) {
        for (;;) {
            if (__atomic_load_n(flag, __ATOMIC_ACQUIRE)) return true;
            for (std::size_t c = 0; c < running.size();) {
                if (ReapIfEnded(running[c])) {
                    running.erase(running.begin() + static_cast<std::ptrdiff_t>(c));
                } else {
                    ++c;
                }
            }
            if (running.empty()) return __atomic_load_n(flag, __ATOMIC_ACQUIRE) != 0;
            const timespec pause{0, 200 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    };
    std::uint64_t endState = fingerprint(state);
    int joined = owned;  // chunks in the output
    auto join = [&](char kind, int index, bool outputOk, bool readFailed, bool chunkOk, long records) {
        const bool outOk = outBuf.AppendFileContents(fileOf(kind, index, "out"));
        if (errorFileOn) log.AppendFileContents(fileOf(kind, index, "err"));
        removeFiles(kind, index);
        if (!outputOk || !outOk) {
            outBuf.MarkFailed();  // a worker's part was lost
            runOk = 0;
        }
        if (readFailed) result.read_failed = true;
        if (!chunkOk) runOk = 0;
        result.records += records;
        result.worker_records += records;
    };
    bool broken = result.read_failed || children.empty();
    for (int q = 0; q < w && !broken; ++q) {
        // The chunks the share's owner ran (this process's are in already).
        if (q > 0) {
            const ShareSlot& share = shareSlots[q];
            if (!waitUntil(&share.done)) break;
            const int first = q * per, last = first + share.owned;
            // A part the worker could not write (a full temporary folder)
            // is not joined: the run goes on from there itself.
            if (!share.output_ok) break;
            if (last > first && slots[first].start_state != endState) break;
            bool readFailed = false, chunksOk = true;
            long records = 0;
            for (int c = first; c < last; ++c) {
                readFailed = readFailed || slots[c].read_failed;
                chunksOk = chunksOk && slots[c].run_ok;
                records += slots[c].records;
            }
            if (last > first) {
                endState = slots[last - 1].end_state;
                join('s', q, share.output_ok, readFailed, chunksOk, records);
            }
            joined = last;
            if (result.read_failed) broken = true;
        }
        // The chunks other workers took from its back.
        for (int c = joined; c < (q + 1) * per && !broken; ++c) {
            const ChunkSlot& slot = slots[c];
            if (!waitUntil(&slot.finished) || !slot.ran || !slot.output_ok || slot.start_state != endState) {
                broken = true;
                break;
            }
            endState = slot.end_state;
            join('c', c, slot.output_ok, slot.read_failed, slot.run_ok, slot.records);
            joined = c + 1;
            if (result.read_failed) broken = true;
        }
        if (joined < (q + 1) * per) broken = true;
    }
    // Parts that will not be joined are not waited for.
    if (joined < chunks)
        for (pid_t pid : running) ::kill(pid, SIGKILL);
    while (!running.empty()) {
        running.erase(std::remove_if(running.begin(), running.end(), ReapIfEnded), running.end());
        const timespec pause{0, 200 * 1000};
        if (!running.empty()) ::nanosleep(&pause, nullptr);
    }

    // A chunk that could not be joined: this process runs the stands of the
    // chunks joined after its own again, written nowhere (to reach the state
    // they ended with), then the rest of the file itself.
    if (joined < chunks && !result.read_failed) {
        result.went_on_alone = true;
        const std::size_t from = static_cast<std::size_t>(joined);
        if (joined > owned) {
            const std::int16_t keptOk = runOk;
            const std::size_t i = static_cast<std::size_t>(owned);
            long again = 0;
            runLines(state, plan.first_offset[i], plan.first_line[i], plan.first_line[from], nullptr, nullptr, again);
            runOk = keptOk;
        }
        if (!runLines(state, plan.first_offset[from], plan.first_line[from], LONG_MAX, &out, &log, result.records))
            result.read_failed = true;
    }
    ::munmap(mem, memBytes);
    // (The files of workers that were stopped, and of their own workers,
    // which end with them, are removed too.)
    RemoveRunFolderNow();
    gGuard.active = 0;
    RestoreEndSignals();
    ::close(folderFd);
    gGuard.folder_fd = -1;
    return result;
}

RunOutcome RunBatch(BatchDocumentCore& doc, const RunOptions& options) {
    RunOutcome outcome;
    BatchRcd& s = doc.Settings();
    Document_Output_Tables& tables = doc.Record();
    InRcd& rec = tables.input;
    const std::string inputPath(s.input_path, strnlen(s.input_path, BATCH_PATH_SIZE));
    const std::string outputPath(s.output_path, strnlen(s.output_path, BATCH_PATH_SIZE));
    const std::string errorPath(s.error_path, strnlen(s.error_path, BATCH_PATH_SIZE));
    const bool errorOn = s.error_file_on != 0;
    const bool appendErrors = options.parameter_mode && !options.window;

    // A failure before the stands are read: the error file, when its path
    // is known and safe to write, says why.
    auto fail = [&](const std::string& message, bool errorFileUsable) {
        outcome.status = RunStatus::CouldNotRun;
        outcome.message = message;
        if (errorOn && errorFileUsable) {
            ErrorLog log;
            if (OpenErrorFile(log, s, true, options.format_path, doc.Path(), !appendErrors, !appendErrors))
                log.Message("Error: " + message + "\n", -1, std::string());
            log.Close();
        }
        s.changed_since_run = 0;
        return outcome;
    };

    // The output and error files must name no file the run reads, nor
    // each other.
    {
        std::vector<std::string> others = RunReadFiles(doc, options);
        others.insert(others.begin(), inputPath);
        const bool errorClash = errorOn && !errorPath.empty() &&
                                (NamesAnyOf(errorPath, {outputPath}) || NamesAnyOf(errorPath, others));
        if (!outputPath.empty() && NamesAnyOf(outputPath, others))
            return fail(BatchFormat("The output file \"%s\" names an input of the run; the run is refused.",
                                    outputPath.c_str()),
                        !errorClash);
        if (errorClash)
            return fail(BatchFormat("The error file \"%s\" names another file of the run; the run is refused.",
                                    errorPath.c_str()),
                        false);
    }

    setActiveDatabase(doc.Database());
    // The input is opened before the output is emptied: a run that cannot
    // start leaves the results of the last one as they were. The output is
    // still checked first, so that it is the one named when both fail.
    std::FILE* in = inputPath.empty() ? nullptr : std::fopen(inputPath.c_str(), "rb");
    TextFileBuf outBuf;
    if (outputPath.empty() || (in ? !outBuf.Open(outputPath, "w") : !CanWriteFile(outputPath))) {
        if (in) std::fclose(in);
        return fail(BatchFormat(BATCH_MSG_OUTPUT_OPEN, outputPath.c_str()), true);
    }
    std::ostream out(&outBuf);

    setActiveVexlorEngine(doc.Engine());
    s.run_done = 0;
    if (options.window || !options.parameter_mode) s.run_ok = 1;

    if (!in) return fail(BatchFormat(BATCH_MSG_INPUT_OPEN, inputPath.c_str()), true);
    if (options.observer) options.observer->SetProgress(1);

    RunState state;
    state.output_format = s.output_format;
    state.error_file_on = s.error_file_on;
    state.layout_flags = s.output_layout_flags;
    state.sinfo_flags = s.sinfo_flags;
    state.sinfo_stand_flags = s.sinfo_stand_flags;
    state.sinfo_species_flags = s.sinfo_species_flags;
    state.file_title = Title19(doc.Title());
    for (int i = 0; i < BATCH_LAYOUT_SPECIES; ++i) {
        const ColumnRange r = s.SPECIES[i];
        if (!r.used) break;
        ++state.layout_species;
    }
    state.date_text = options.date_text.empty() ? BannerDate(std::time(nullptr)) : options.date_text;

    ErrorLog log;
    if (errorOn && !OpenErrorFile(log, s, true, options.format_path, doc.Path(), !appendErrors, !appendErrors)) {
        outcome.message = BatchFormat(BATCH_MSG_ERROR_OPEN, errorPath.c_str());
        if (options.observer) options.observer->ErrorFileNotOpened(outcome.message);
    }
    // Mappings the list had no room for are named, not lost in silence.
    for (const ConvFileReport::Dropped& d : doc.MappingFileReport().dropped)
        if (d.lines > 0)
            log.Message(BatchFormat("Warning: %d lines of the mapping file \"%s\" were left out, the first at line "
                                    "%ld: the list holds %d mappings at most.\n",
                                    d.lines, d.path.c_str(), d.first_line, CONV_LIST_CAPACITY),
                        -1, std::string());

    // Line count for the progress.
    long lineCount = 0;
    if (options.observer) {
        TextLineReader counter(in, BATCH_LINE_LIMIT);
        std::string ignored;
        while (counter.Next(ignored)) ++lineCount;
        std::rewind(in);
        options.observer->SetProgress(2);
    }

    const std::int16_t skip = s.SKIP;
    const int columnCount = std::clamp<int>(s.column_count, 0, BATCH_MAX_COLUMNS);

    // One stand: conversion, checks, the model and its record in the output.
    auto runLine = [&](const std::string& line, long lineNumber, RunState& state, std::ostream& out,
                       ErrorLog& log) -> std::string {
        if (options.before_stand) options.before_stand(lineNumber);
        state.line_failed = false;
        tables.num_rows = 0;
        tables.ct_row = 0;
        tables.ct_height_overflow = 0;
        // The rows are not cleared here: the engine clears the rows its last
        // run wrote before it writes new ones, and a record that fails is
        // written with no rows.

        rec.num_customcolumns = static_cast<std::int16_t>(columnCount);
        std::memcpy(rec.custom_columns, s.column_ids, sizeof(std::int16_t) * columnCount);

        std::int16_t runOk = s.run_ok;
        const int converted = ConvertInputRecord(doc, line, state.results, lineNumber, log, runOk);
        s.run_ok = runOk;
        const std::string& table = state.results.table_number;
        if (converted == CONVERT_FAILED) {
            state.line_failed = true;
            s.run_ok = 0;
        }

        const int n = std::clamp<int>(rec.num_species, 0, MAX_SPECIES);
        if (!state.line_failed) {
            // Regeneration letter against the species' allowed types.
            int letterMask = 0;
            for (int g = 0; g < std::min<int>(NUM_REGENTYPES, SPECBASE_MAX_REGENTYPES); ++g)
                if (regen_types[g].code == rec.regen_type) letterMask = regen_types[g].mask;
            for (int i = 0; i < n; ++i) {
                if ((GetRegenTypes(rec.species[i].SCd, &rec.species[i].options) & letterMask) == 0) {
                    log.Message(BatchFormat("Error: Invalid Regeneration Method : %c \n", rec.regen_type), lineNumber,
                                table);
                    state.line_failed = true;
                    s.run_ok = 0;
                    break;
                }
            }
        }
        if (!state.line_failed) {
            for (int i = 0; i < n; ++i) {
                char* d = state.descriptors[i];
                std::memset(d, 0, SPECBASE_DESCRIPTOR_SIZE);
                std::memcpy(d, rec.species[i].SCd, 5);
                d[4] = '\0';
                if (const char* name = GetSpeciesName(d)) std::strncpy(d + 5, name, 28);
                d[36] = rec.regen_type;
                unsigned char flag = 0;
                CheckSpecie(_DSpec, d, &flag);
            }
            for (int i = 0; i < n; ++i) {
                const char* code = rec.species[i].code;
                for (int r = 0; r < 17; ++r) {
                    if (SameCode3(s.snag_coefs[r].code, code))
                        for (int c = 0; c < 4; ++c) rec.snag_coefs[i][c] = s.snag_coefs[r].coef[c];
                    if (SameCode3(s.cwd_coefs[r].code, code)) rec.cwd_coefs[i] = s.cwd_coefs[r].rate;
                }
            }
            UpdateStockingAge(&tables);
            rec.ThinStand = 0;
            CT_PrePost = 1;

            if (!RunStandModel(state.descriptors, tables, lineNumber, table, &log)) {
                state.line_failed = true;
                s.run_ok = 0;
            } else {
                if (tables.num_rows <= 0) {
                    log.Message("Error: User requests exceeded database limits\n", lineNumber, table);
                    s.run_ok = 0;
                }
                if (tables.ct_height_overflow) {
                    char text[STANDSIM_CT_OVERFLOW_TEXT_SIZE] = {};
                    GetCTOverFlowError(text, &tables);
                    const char* t = text;
                    while (*t == ' ') ++t;
                    log.Message(BatchFormat("Warning: %s\n", t), lineNumber, table);
                    s.run_ok = 0;
                }
            }
        }
        if (state.line_failed) {
            char tableId[sizeof rec.project_description];
            std::memcpy(tableId, rec.project_description, sizeof tableId);
            BlankInputRecord(rec, s);
            std::memcpy(rec.project_description, tableId, sizeof tableId);
            tables.num_rows = 0;
        }

        WriteOutputRecord(tables, state, *doc.Engine(), out, s);
        if (state.dropped_columns > 0 && !state.dropped_reported) {
            log.Message(BatchFormat("Warning: the output holds %d columns at most; %d more were left out.\n",
                                    BATCH_OUTPUT_COLUMN_CAP, state.dropped_columns),
                        lineNumber, table);
            state.dropped_reported = true;
        }
        state.first_record = false;
        ++state.record_counter;
        if (options.scramble_uncarried) ScrambleUncarriedState(tables, state, options.scramble_uncarried);
        return table;
    };

    // What a stand takes over from the stands before it.
    auto carriedState = [&](const RunState& st) -> std::uint64_t { return CarriedStateFingerprint(tables, st); };

    // A large input without a window is split over worker processes.
    bool cancelled = false;
    bool readFailed = false;
    // (A window program has threads, which a forked worker must not have;
    // its runs, with their progress and Cancel, stay in its process.)
    bool ranInWorkers = false;
    const WorkerPlan plan = options.window || options.observer ? WorkerPlan{} : PlanWorkers(inputPath, skip);
    if (plan.workers > 1) {
        const WorkerResult wr = RunInWorkers(plan, inputPath, errorOn && log.IsOpen(), state,
                                             [&](const std::string& line, long lineNumber, RunState& st,
                                                 std::ostream& o, ErrorLog& lg) { runLine(line, lineNumber, st, o, lg); },
                                             carriedState, s.run_ok, out, outBuf, log);
        ranInWorkers = wr.ran;  // else no share ran: the run goes on here
        if (wr.ran) {
            outcome.records += wr.records;
            outcome.worker_records = wr.worker_records;
            outcome.went_on_alone = wr.went_on_alone;
            readFailed = wr.read_failed;
        }
    }
    if (!ranInWorkers) {
        readFailed = !ForEachStandLineIn(in, skip, [&](const std::string& line, long lineNumber) {
            const std::string table = runLine(line, lineNumber, state, out, log);
            ++outcome.records;
            if (options.observer) {
                const double span = static_cast<double>(lineCount - skip);
                int progress = span > 0 ? static_cast<int>((lineNumber - skip) * 97.0 / span + 2) : 99;
                options.observer->SetProgress(std::clamp(progress, 2, 99));
                if (options.observer->IsCancelled()) {
                    log.Message("***** Batch Operation Aborted\n", lineNumber, table);
                    s.run_ok = 0;
                    cancelled = true;
                    return false;
                }
            }
            return true;
        });
    }
    (void)cancelled;

    std::fclose(in);
    out.flush();
    const bool outputOk = outBuf.Close() && !out.bad();
    if (readFailed) {
        log.Message(BatchFormat("Error: The input file \"%s\" could not be read to its end.\n", inputPath.c_str()), -1,
                    std::string());
        s.run_ok = 0;
    }
    if (!outputOk) {
        log.Message(BatchFormat("Error: The output file \"%s\" could not be written.\n", outputPath.c_str()), -1,
                    std::string());
        s.run_ok = 0;
    }
    if (s.run_ok && log.IsOpen()) log.Raw(BATCH_NO_ERRORS_LINE);
    const bool logOk = !log.IsOpen() || log.Close();
    s.run_done = 1;
    s.changed_since_run = 0;

    if (!outputOk || readFailed) {
        outcome.status = RunStatus::CouldNotRun;
        outcome.message = !outputOk ? BatchFormat("The output file \"%s\" could not be written.", outputPath.c_str())
                                    : BatchFormat("The input file \"%s\" could not be read.", inputPath.c_str());
    } else if (!logOk) {
        outcome.status = RunStatus::CouldNotRun;
        outcome.message = BatchFormat("The error file \"%s\" could not be written.", errorPath.c_str());
    } else {
        outcome.status = s.run_ok ? RunStatus::NoErrors : RunStatus::ErrorsOrWarnings;
    }
    return outcome;
}
