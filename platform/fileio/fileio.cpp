// Replacing a file through a temporary file beside it and a rename.
#include "fileio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <vector>

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fileio {
namespace {

constexpr const char* kSuffix = ".tmp";
constexpr std::size_t kRandomLetters = 6;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain of links

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The widest writer part of a temporary's name:
// "<pid>-<start time>-<pid namespace>-<boot id>-<machine id>".
constexpr std::size_t kPidDigits = 10;
constexpr std::size_t kNumberDigits = 20;  // an unsigned 64-bit number
constexpr std::size_t kIdDigits = 32;
constexpr std::size_t kWriterWidth = kPidDigits + 1 + kNumberDigits + 1 + kNumberDigits + 1 + kIdDigits + 1 + kIdDigits;

// The part of a file name a temporary's name holds: the name cut so that
// ".<name>.<writer>.<XXXXXX>.tmp" fits a folder entry with any writer.
std::string nameInTemporary(const std::string& name) {
    constexpr std::size_t kOverhead = 1 + 1 + kWriterWidth + 1 + kRandomLetters + 4;
    constexpr std::size_t kMax = NAME_MAX - kOverhead;
    return name.size() > kMax ? name.substr(0, kMax) : name;
}

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A decimal number of at most `digits` digits without leading zeros ("0"
// itself only where `zeroAllowed`).
bool parseNumber(const std::string& text, std::size_t digits, bool zeroAllowed, unsigned long long* value) {
    if (text.empty() || text.size() > digits) return false;
    if (text[0] == '0' && (text.size() > 1 || !zeroAllowed)) return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const unsigned d = static_cast<unsigned>(c - '0');
        if (v > (ULLONG_MAX - d) / 10) return false;
        v = v * 10 + d;  // number-reader: a temporary file name's digits, checked for overflow
    }
    *value = v;
    return true;
}

// A boot or machine id as a temporary's name holds it: 32 lower-case hex
// digits, or "0" for an unknown one (`*id` left empty).
bool parseId(const std::string& text, std::string* id) {
    if (text == "0") {
        id->clear();
        return true;
    }
    if (text.size() != kIdDigits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    *id = text;
    return true;
}

std::string writerText(const WriterId& w) {
    return std::to_string(w.pid) + "-" + std::to_string(w.startTime) + "-" + std::to_string(w.pidNamespace) + "-" +
           (w.bootId.empty() ? std::string("0") : w.bootId) + "-" +
           (w.machineId.empty() ? std::string("0") : w.machineId);
}

bool parseWriter(const std::string& text, WriterId* w) {
    std::string fields[5];
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        const std::size_t dash = text.find('-', at);
        if ((i < 4) != (dash != std::string::npos)) return false;
        fields[i] = text.substr(at, i < 4 ? dash - at : std::string::npos);
        at = dash + 1;
    }
    unsigned long long pid = 0;
    WriterId out;
    if (!parseNumber(fields[0], kPidDigits, false, &pid) ||
        !parseNumber(fields[1], kNumberDigits, true, &out.startTime) ||
        !parseNumber(fields[2], kNumberDigits, true, &out.pidNamespace) || !parseId(fields[3], &out.bootId) ||
        !parseId(fields[4], &out.machineId))
        return false;
    out.pid = static_cast<long>(pid);
    *w = out;
    return true;
}

std::string randomLetters() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    std::seed_seq seed{device(), static_cast<unsigned>(::getpid()), ++counter,
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 2);
    std::string s;
    for (std::size_t i = 0; i < kRandomLetters; ++i) s += kAlphabet[pick(gen)];
    return s;
}

// The process's umask, read without changing it where the system tells it.
mode_t currentUmask() {
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::strncmp(line, "Umask:", 6) == 0 &&
                    std::sscanf(line + 6, "%o", &mask) == 1;  // number-reader: the kernel's /proc text, in octal
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

WriteResult failure(int error, const std::string& what, const std::string& path) {
    WriteResult r;
    r.error = error ? error : EIO;
    r.message = what + " " + path + ": " + std::strerror(r.error);
    // A full disk or quota: what the user can do about it.
    if (r.error == ENOSPC || r.error == EDQUOT)
        r.message += "; free some space on that disk, or save a copy on another disk";
    return r;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A descriptor closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(-1); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Where a walk of a path ended.
struct Walked {
    int error = 0;                  // errno value; 0 when the walk reached an entry
    bool inFolder = false;          // the failure came at a folder on the way
    std::string refusedLink;        // the link the rule refused (error EACCES)
    std::string refusedLinkTarget;  // its text ("" when unreadable)
    uid_t refusedLinkOwner = 0;
    uid_t refusedFolderOwner = 0;      // the folder that holds it
    bool refusedFolderShared = false;  // its group or everyone may write it
    std::string onTheWay;              // the name on the way that is missing (ENOENT)
                                       // or no folder (ENOTDIR)
    Fd folder;                         // O_PATH descriptor of the folder holding the entry
    std::string name;                  // the entry's name in it
    std::string text;                  // the path walked, links replaced by their text
    bool followedLink = false;
    Fd end;               // a /proc link's end (a pipe, a socket) opened by
                          // the kernel: it has no name to reach it by
    bool exists = false;  // the entry was there (not followed)
    Fd entry;             // O_PATH descriptor of that entry
    struct stat st {};
    int held = -1;  // the path names this descriptor of the process (/dev/stdin,
                    // /dev/fd/N, /proc/self/fd/N ...): it has no entry to open
};

std::vector<std::string> namesOf(const std::string& path) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        if (slash > at) out.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return out;
}

// The text of the link `fd` (an O_PATH descriptor of the link itself).
bool linkText(int fd, std::size_t sizeHint, std::string* out) {
    std::size_t size = sizeHint > 0 ? sizeHint + 1 : 256;
    for (;;) {
        std::string buf(size, '\0');
        const ssize_t n = ::readlinkat(fd, "", buf.data(), buf.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            *out = std::move(buf);
            return true;
        }
        if (size >= PATH_MAX * 4) {
            errno = ENAMETOOLONG;
            return false;
        }
        size *= 2;
    }
}

bool onProc(int fd) {
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the folder `dir` lists this process's descriptors: /proc/<pid>/fd
// (/proc/self/fd) or the fd folder of one of its threads
// (/proc/<pid>/task/<tid>/fd, /proc/thread-self/fd). Judged by what the
// folder is, not by how the path spelled it.
bool isOwnDescriptorFolder(int dir) {
    struct stat here {};
    struct stat own {};
    if (!onProc(dir) || ::fstat(dir, &here) != 0 || !S_ISDIR(here.st_mode)) return false;
    if (::stat("/proc/self/fd", &own) == 0 && sameFile(here, own)) return true;
    // A thread's (/proc/thread-self/fd too): `dir` is the fd folder of
    // <dir>/.., a folder of /proc/self/task.
    const Fd thread(::openat(dir, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    const Fd tasks(thread ? ::openat(thread.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1);
    struct stat fdOfThread {};
    struct stat found {};
    return tasks && ::fstatat(thread.get(), "fd", &fdOfThread, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(here, fdOfThread) && ::fstat(tasks.get(), &found) == 0 && ::stat("/proc/self/task", &own) == 0 &&
           sameFile(found, own);
}

// The descriptor of this process that the entry `name` of the folder `dir`
// is the kernel's link to, in `*fd`; false when `dir` is not such a folder
// (isOwnDescriptorFolder) or `name` no descriptor's number.
bool ownDescriptorAt(int dir, const std::string& name, int* fd) {
    unsigned long long n = 0;
    if (!parseNumber(name, 10, true, &n) || n > INT_MAX || !isOwnDescriptorFolder(dir)) return false;
    *fd = static_cast<int>(n);
    return true;
}

// Walks `path` one name at a time from the folder it starts at, each entry
// opened without following it. A link is judged by the rule with the
// folder that holds it (LinkMayBeFollowed) and replaced by its text; the
// walk ends at the last name with the descriptor of its folder.
Walked walk(const std::string& path) {
    Walked w;
    auto fail = [&](int e, bool inFolder) {
        w.error = e ? e : EIO;
        w.inFolder = inFolder;
        w.folder.reset(-1);
        return std::move(w);
    };
    if (path.empty()) return fail(ENOENT, false);
    bool absolute = path[0] == '/';
    Fd dir(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return fail(errno, true);
    std::vector<std::string> folders;  // the names of the folder reached
    auto textOf = [&](const std::string& name) {
        std::string t = absolute ? "/" : "";
        for (const std::string& f : folders) t += f + "/";
        if (name.empty() && !t.empty() && t != "/") t.pop_back();
        return name.empty() && t.empty() ? std::string(".") : t + name;
    };
    // "name/" names a folder, never a file to write.
    const bool folderOnly = path.size() > 1 && path.back() == '/';
    const std::vector<std::string> first = namesOf(path);
    std::deque<std::string> todo(first.begin(), first.end());
    const uid_t user = ::geteuid();
    int links = 0;
    while (!todo.empty()) {
        const std::string name = todo.front();
        todo.pop_front();
        if (name == ".") continue;
        const bool last = todo.empty();
        if (name == "..") {
            Fd up(::openat(dir.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!up) return fail(errno, true);
            dir = std::move(up);
            if (!folders.empty() && folders.back() != "..")
                folders.pop_back();
            else if (!absolute)
                folders.push_back("..");
            continue;
        }
        Fd entry(::openat(dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        const int openError = errno;
        struct stat st {};
        if (entry && ::fstat(entry.get(), &st) != 0) return fail(errno, true);
        // A descriptor of the process (its link may be unreadable, or not
        // there: one not open) is never followed by its link's text.
        if (int held = -1; (!entry || S_ISLNK(st.st_mode)) && ownDescriptorAt(dir.get(), name, &held)) {
            if (last && folderOnly) return fail(ENOTDIR, false);
            if (last) {
                w.held = held;
                w.text = textOf(name);
                return w;
            }
            // A folder it holds open: entered through the kernel's link.
            Fd heldFolder(::openat(dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!heldFolder) {
                w.onTheWay = textOf(name);
                return fail(errno, true);
            }
            dir = std::move(heldFolder);
            folders.push_back(name);
            continue;
        }
        if (!entry) {
            if (openError == ENOENT && last && folderOnly) return fail(EISDIR, false);
            if (openError == ENOENT && last) {
                w.folder = std::move(dir);
                w.name = name;
                w.text = textOf(name);
                return w;
            }
            if (openError == ENOENT || openError == ENOTDIR) w.onTheWay = textOf(name);
            return fail(openError, openError == ENOENT || openError == ENOTDIR);
        }
        if (S_ISLNK(st.st_mode)) {
            struct stat holder {};
            if (::fstat(dir.get(), &holder) != 0) return fail(errno, true);
            if (!LinkMayBeFollowed(holder.st_mode, holder.st_uid, st.st_uid, user)) {
                w.refusedLink = textOf(name);
                w.refusedLinkOwner = st.st_uid;
                w.refusedFolderOwner = holder.st_uid;
                w.refusedFolderShared = (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
                if (!linkText(entry.get(), static_cast<std::size_t>(st.st_size), &w.refusedLinkTarget))
                    w.refusedLinkTarget.clear();
                return fail(EACCES, false);
            }
            if (++links > kMaxLinks) return fail(ELOOP, false);
            std::string target;
            if (!linkText(entry.get(), static_cast<std::size_t>(st.st_size), &target)) return fail(errno, false);
            if (target.empty()) return fail(ENOENT, false);
            w.followedLink = true;
            if (last && target[0] != '/' && onProc(dir.get())) {
                // A descriptor's link under /proc (a pipe, a socket, a terminal's
                // end): only the kernel can follow it.
                Fd end(::openat(dir.get(), name.c_str(), O_PATH | O_CLOEXEC));
                if (!end) return fail(errno, false);
                if (::fstat(end.get(), &w.st) != 0) return fail(errno, false);
                w.end = std::move(end);
                w.exists = true;
                w.text = textOf(name);
                w.folder = std::move(dir);
                w.name = name;
                return w;
            }
            const std::vector<std::string> more = namesOf(target);
            todo.insert(todo.begin(), more.begin(), more.end());
            if (target[0] == '/') {
                Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!root) return fail(errno, true);
                dir = std::move(root);
                absolute = true;
                folders.clear();
            }
            continue;
        }
        if (last && folderOnly) return fail(S_ISDIR(st.st_mode) ? EISDIR : ENOTDIR, false);
        if (last) {
            w.folder = std::move(dir);
            w.name = name;
            w.text = textOf(name);
            w.exists = true;
            w.entry = std::move(entry);
            w.st = st;
            return w;
        }
        if (!S_ISDIR(st.st_mode)) {
            w.onTheWay = textOf(name);
            return fail(ENOTDIR, true);
        }
        dir = std::move(entry);
        folders.push_back(name);
    }
    // The path ends at a folder ("/", "a/.", "a/..").
    return fail(EISDIR, false);
}

// The name of the user `uid`, or "user <uid>" when the system has none.
std::string userName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0] != '\0')
        return found->pw_name;
    return "user " + std::to_string(uid);
}

// Why the walk `w` of `path` refused a link: whose link, in whose folder,
// where it points, and what the user can do.
std::string refusalText(const std::string& path, const Walked& w) {
    const std::string where = w.refusedFolderShared
                                  ? std::string("a folder that others may write")
                                  : "a folder of another user (" + userName(w.refusedFolderOwner) + ")";
    std::string text = "cannot follow " + path + ": " + (w.refusedLink == path ? "it" : "the link " + w.refusedLink) +
                       " is another user's link (owned by " + userName(w.refusedLinkOwner) + ") in " + where;
    if (!w.refusedLinkTarget.empty()) text += ", pointing to " + w.refusedLinkTarget;
    return text +
           "; only your own links and root's are followed there: write under the name it points to, or choose "
           "another name or folder";
}

// What a FIFO, a socket or a device is, in words.
std::string kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISBLK(mode)) return "a disk device";
    if (S_ISCHR(mode)) return "a device";
    return "a special file";
}

// What a user can do about an output that is refused.
constexpr const char* kChooseAnother = "; choose another name or folder";

// A failure with words of its own instead of the system's reason.
WriteResult refusal(int error, const std::string& message) {
    WriteResult r;
    r.error = error;
    r.message = message;
    return r;
}

// The failure of a walk as a save (`save`) or an open reports it.
WriteResult walkFailure(const Walked& w, const std::string& path, bool save) {
    if (!w.refusedLink.empty()) return refusal(w.error, refusalText(path, w));
    if (w.error == ENOENT && !w.onTheWay.empty())
        return refusal(ENOENT, "cannot write " + path + ": the folder " + w.onTheWay +
                                   " does not exist; choose an existing folder");
    if (w.error == ENOTDIR && !w.onTheWay.empty())
        return refusal(ENOTDIR,
                       "cannot write " + path + ": " + w.onTheWay + " is not a folder; choose an existing folder");
    if (w.error == EISDIR) return failure(EISDIR, save ? "cannot replace" : "cannot open", path);
    if (!save) return failure(w.error, "cannot open", path);
    return failure(w.error, w.inFolder ? "cannot create a temporary file beside" : "cannot follow", path);
}

// The refusal of the entry a walk ended at (status `st`: the walk's own, or
// that of the descriptor opened at its name), by the rule of entries that
// may be written (EntryRefusal). Empty result: it may be written.
WriteResult judgeEntry(const Walked& w, const struct stat& st, const std::string& path) {
    struct stat folder {};
    if (::fstat(w.folder.get(), &folder) != 0) return failure(errno, "cannot write", path);
    const std::string why = EntryRefusal(folder.st_mode, folder.st_uid, st, ::geteuid());
    if (why.empty()) return {};
    return refusal(EACCES, "cannot write " + path + ": " + (w.followedLink ? w.text : std::string("it")) + " is " +
                               why + kChooseAnother);
}

// The folder the walk `w` ended in, as the user would name it.
std::string folderText(const Walked& w) { return folderOf(w.text); }

// Whether the process may make and remove entries of the folder the walk
// ended in.
bool mayWriteFolder(const Walked& w) { return ::faccessat(w.folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0; }

// Whether the process may write the entry the walk `w` found (the file
// itself, whatever its name holds now).
bool mayWriteEntry(const Walked& w) {
    const std::string self = "/proc/self/fd/" + std::to_string(w.entry.get());
    return w.entry && ::faccessat(AT_FDCWD, self.c_str(), W_OK, AT_EACCESS) == 0;
}

// The refusal of a file the user may write in a folder they may not: the
// new file a save (or a stream over a file with other names) puts at the
// name cannot be made there. `why` says what the folder would be needed for.
WriteResult folderRefusal(const Walked& w, const std::string& path, const std::string& why) {
    struct stat folder {};
    const std::string owner = ::fstat(w.folder.get(), &folder) == 0 ? " (owned by " + userName(folder.st_uid) + ")"
                                                                    : std::string();
    return refusal(EACCES, "cannot write " + path + ": you may write this file but not its folder " + folderText(w) +
                               owner + ", " + why + "; save a copy elsewhere or ask its owner");
}

// What a stream over a file with other names needs its folder for.
constexpr const char* kNewFileForOtherNames =
    "where a new file must take the name: the file has another name elsewhere (a hard link), which writing here "
    "would change too";

// The refusal of a stream over the file `st` the walk `w` ended at, when
// the file has other names (a new file must take its name) and its folder
// may not be written; an empty result when it may be written.
WriteResult otherNamesRefusal(const Walked& w, const struct stat& st, const std::string& path) {
    if (!S_ISREG(st.st_mode) || st.st_nlink <= 1 || mayWriteFolder(w)) return {};
    return folderRefusal(w, path, kNewFileForOtherNames);
}

// The refusal of a file on a file system mounted read-only.
WriteResult readOnlyMountRefusal(const std::string& path) {
    WriteResult r = refusal(EROFS, path +
                                       " is read-only: the file system it is on is mounted read-only; save a copy "
                                       "on another disk, or ask the system's administrator to mount it for "
                                       "writing");
    r.readOnly = true;
    return r;
}

// Why a temporary could not be made in the folder the walk ended in, in
// the user's words where the cause is the folder's.
WriteResult temporaryFailure(int error, const Walked& w, const std::string& path, const std::string& why) {
    if (error == EROFS) return readOnlyMountRefusal(path);
    if (error == EACCES && w.exists) return folderRefusal(w, path, why);
    if (error == EACCES) {
        struct stat folder {};
        const std::string owner = ::fstat(w.folder.get(), &folder) == 0 ? " (owned by " + userName(folder.st_uid) + ")"
                                                                        : std::string();
        return refusal(EACCES, "cannot write " + path + ": you may not make files in its folder " + folderText(w) +
                                   owner + "; choose another folder");
    }
    return failure(error, "cannot create a temporary file beside", path);
}

// Access control lists, as the kernel keeps them in an extended attribute:
// a little-endian 32-bit version (2), then entries of a 16-bit tag, a
// 16-bit permission (rwx = 4, 2, 1) and a 32-bit user or group id.
constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr std::size_t kAclHeader = 4, kAclEntry = 8;
constexpr unsigned kAclOwningGroup = 0x04, kAclMask = 0x10, kAclOthers = 0x20;

unsigned aclTag(const std::string& acl, std::size_t at) {
    return static_cast<unsigned char>(acl[at]) | (static_cast<unsigned char>(acl[at + 1]) << 8);
}
unsigned aclPermission(const std::string& acl, std::size_t at) { return aclTag(acl, at + 2) & 07; }

// The access control list of the entry `pathFd` (an O_PATH descriptor):
// its attribute's bytes, empty when it has none (its mode says all).
// False when it cannot be read (`errno` set).
bool readAccessAcl(int pathFd, std::string* acl) {
    const std::string self = "/proc/self/fd/" + std::to_string(pathFd);
    acl->clear();
    for (;;) {
        const ssize_t size = ::getxattr(self.c_str(), kAccessAcl, nullptr, 0);
        if (size < 0) return errno == ENODATA || errno == EOPNOTSUPP;
        acl->assign(static_cast<std::size_t>(size), '\0');
        const ssize_t n = ::getxattr(self.c_str(), kAccessAcl, acl->data(), acl->size());
        if (n >= 0) {
            acl->resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

int removeStaleTemporaries(int folderFd, const std::string& name) {
    const int readable = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0) return 0;
    DIR* dir = ::fdopendir(readable);
    if (!dir) {
        ::close(readable);
        return 0;
    }
    const WriterId here = ThisWriter();
    const long long bootBegan = BootBegan();
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        WriterId writer;
        if (!IsTemporaryNameFor(e->d_name, name, &writer)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // A writer that may still run (this process included: another thread
        // may be saving the same file) keeps its temporary.
        const LeftTimes times{static_cast<long long>(st.st_mtime), bootBegan};
        if (!WriterEnded(writer, here, ProcessWithId(writer.pid), times)) continue;
        if (::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}
// The standard descriptors (bit 0, 1, 2) that were closed when the program
// started and are held on /dev/null since (HoldStandardStreams).
std::atomic<unsigned> gClosedAtStart{0};

const char* standardStreamName(int fd) {
    return fd == 0 ? "standard input" : fd == 1 ? "standard output" : "standard error";
}

// Why the held descriptor `held` may not be written through `path`, or an
// empty result when it may.
WriteResult heldRefusal(int held, const std::string& path) {
    if (held <= 2 && (gClosedAtStart.load() & (1u << held)))
        return refusal(EBADF, "cannot write " + path + ": the program was started with its " +
                                  standardStreamName(held) +
                                  " closed; name a file instead, or start the program with it open");
    const int flags = ::fcntl(held, F_GETFL);
    if (flags < 0)
        return refusal(errno,
                       "cannot write " + path + ": the program holds no such open file (" + std::strerror(errno) + ")");
    if ((flags & O_ACCMODE) == O_RDONLY)
        return refusal(EBADF, "cannot write " + path + ": it is open for reading only" + kChooseAnother);
    return {};
}

// A second descriptor of the held descriptor `held`, written as the shell
// opened it: at its end for `>>`, never emptied.
StreamResult useHeldDescriptor(int held, const std::string& path) {
    StreamResult out;
    if (const WriteResult refused = heldRefusal(held, path); !refused.ok()) {
        out.error = refused.error;
        out.message = refused.message;
        return out;
    }
    out.fd = ::fcntl(held, F_DUPFD_CLOEXEC, 3);
    if (out.fd < 0) {
        out.error = errno;
        out.message = failure(errno, "cannot open", path).message;
    }
    return out;
}

// Why an open at the walk's end found no device or reader (ENXIO): the
// terminal of a process with none (cron, setsid), a device that is not
// there, or an entry that became a FIFO or a socket as it was opened.
WriteResult noDeviceOrReader(const Walked& w, const std::string& path) {
    struct stat now {};
    if (::fstatat(w.folder.get(), w.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISCHR(now.st_mode)) {
        if (now.st_rdev == makedev(5, 0))
            return refusal(ENXIO, "cannot write " + path +
                                      ": the program has no controlling terminal (it was started without one, as "
                                      "from cron or setsid)" +
                                      std::string(kChooseAnother));
        return failure(ENXIO, "cannot open", path);
    }
    return refusal(ENXIO, "cannot write " + path +
                              ": it became a FIFO or a socket as it was opened, not a regular file" + kChooseAnother);
}

}  // namespace

bool OthersMayWrite(mode_t folderMode, uid_t folderOwner, uid_t user) {
    return (folderMode & (S_IWGRP | S_IWOTH)) != 0 || (folderOwner != user && folderOwner != 0);
}

bool LinkMayBeFollowed(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t user) {
    return !OthersMayWrite(folderMode, folderOwner, user) || linkOwner == user || linkOwner == 0;
}

std::string EntryRefusal(mode_t folderMode, uid_t folderOwner, const struct stat& entry, uid_t user) {
    const bool othersMayWrite = OthersMayWrite(folderMode, folderOwner, user);
    if (S_ISFIFO(entry.st_mode)) return "a FIFO, not a regular file";
    if (S_ISSOCK(entry.st_mode)) return "a socket, not a regular file";
    if (S_ISBLK(entry.st_mode)) return "a disk device, not a regular file";
    if (S_ISCHR(entry.st_mode)) {
        // /dev/null and the user's terminal, where only their owner may
        // put them.
        if (othersMayWrite) return "a device in a folder that others may write";
        if (entry.st_uid != user && entry.st_uid != folderOwner) return "another user's device";
        return std::string();
    }
    if (!S_ISREG(entry.st_mode)) return std::string();  // a folder: the open itself fails
    if ((folderMode & S_ISVTX) && othersMayWrite && entry.st_uid != user && entry.st_uid != folderOwner)
        return "another user's file in a shared folder (sticky, writable by others)";
    return std::string();
}

WriteResult CheckStreamingTarget(const std::string& path) {
    const Walked w = walk(path);
    if (w.held >= 0) return heldRefusal(w.held, path);
    if (w.error) return w.refusedLink.empty() ? WriteResult{} : walkFailure(w, path, false);
    if (w.end || !w.exists) return {};
    if (WriteResult refused = judgeEntry(w, w.st, path); !refused.ok()) return refused;
    return otherNamesRefusal(w, w.st, path);
}

namespace {

// What writing `path` would write, or what reading it reads, for telling
// whether two names of a run are one file: a regular file by device and
// inode, a name that is not there yet by its folder's and its own. A
// device, a pipe or a socket is nothing here: two writers there harm no
// file. The path is walked as an output walks it (a descriptor of the
// process is what the descriptor is open on); where the walk refuses it
// (another user's link), as an open that follows links finds it.
struct FileIdentity {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;  // the entry's name in the folder `dev`, `ino`; "" for a file
    bool operator==(const FileIdentity& o) const {
        return known && o.known && dev == o.dev && ino == o.ino && name == o.name;
    }
};

FileIdentity identityOfFile(const struct stat& st) {
    FileIdentity id;
    if (!S_ISREG(st.st_mode)) return id;
    id.known = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return id;
}

FileIdentity identityOf(const std::string& path) {
    if (path.empty()) return {};
    const Walked w = walk(path);
    struct stat st {};
    if (w.held >= 0) return ::fstat(w.held, &st) == 0 ? identityOfFile(st) : FileIdentity{};
    if (w.error) return ::stat(path.c_str(), &st) == 0 ? identityOfFile(st) : FileIdentity{};
    if (w.exists) return identityOfFile(w.st);
    FileIdentity id;
    if (::fstat(w.folder.get(), &st) != 0) return id;
    id.known = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.name = w.name;
    return id;
}

}  // namespace

bool WritesOver(const std::string& output, const std::string& file) {
    const FileIdentity written = identityOf(output);
    return written.known && written == identityOf(file);
}

WriteResult OutputClash(const std::string& output, const std::string& role, const std::vector<RunFile>& files) {
    const FileIdentity written = identityOf(output);
    if (!written.known) return {};
    for (const RunFile& f : files) {
        if (f.path.empty() || !(written == identityOf(f.path))) continue;
        const std::string which = f.path == output ? output + " is " + f.role : "it is " + f.role + " (" + f.path + ")";
        return refusal(EINVAL,
                       "cannot write " + role + " " + output + ": " + which + "; choose another name for " + role);
    }
    return {};
}

std::string ResolveSaveTarget(const std::string& path, int* error, std::string* refusedLink) {
    if (error) *error = 0;
    if (refusedLink) refusedLink->clear();
    const Walked w = walk(path);
    if (w.error) {
        if (error) *error = w.error;
        if (refusedLink) *refusedLink = w.refusedLink;
        return std::string();
    }
    return w.followedLink && w.held < 0 ? w.text : path;
}

std::string WithWhatToDo(const std::string& message) {
    for (const char* advice : {"; choose ", "; save a copy ", "; try again", "; name a file instead"})
        if (message.find(advice) != std::string::npos) return message;
    return message + kChooseAnother;
}

std::string SaveFailureText(const std::string& text, const std::string& reason) {
    if (reason.empty()) return text;
    std::string why = reason;
    if (why[0] >= 'a' && why[0] <= 'z') why[0] = static_cast<char>(why[0] - 'a' + 'A');
    return text + "\n\n" + why;
}

std::string TemporaryName(const std::string& targetName, const WriterId& writer, const std::string& letters) {
    return "." + nameInTemporary(targetName) + "." + writerText(writer) + "." + letters + kSuffix;
}

bool IsTemporaryNameFor(const std::string& entry, const std::string& targetName, WriterId* writer) {
    const std::string prefix = "." + nameInTemporary(targetName) + ".";
    const std::size_t suffix = std::strlen(kSuffix);
    if (entry.size() < prefix.size() + 1 + 1 + kRandomLetters + suffix) return false;
    if (entry.compare(0, prefix.size(), prefix) != 0) return false;
    if (entry.compare(entry.size() - suffix, suffix, kSuffix) != 0) return false;
    // What lies between: <writer>.<XXXXXX>
    const std::string middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix);
    if (middle.size() < kRandomLetters + 2 || middle[middle.size() - kRandomLetters - 1] != '.') return false;
    for (std::size_t i = middle.size() - kRandomLetters; i < middle.size(); ++i)
        if (!isLetterOrDigit(middle[i])) return false;
    WriterId w;
    if (!parseWriter(middle.substr(0, middle.size() - kRandomLetters - 1), &w)) return false;
    if (writer) *writer = w;
    return true;
}

int RemoveStaleTemporaries(const std::string& target) {
    const Fd folder(::open(folderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder ? removeStaleTemporaries(folder.get(), nameOf(target)) : 0;
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if ((st.st_mode & 0222) == 0) return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT;
}

namespace {

std::mutex gSaveNoticeLock;
std::function<void(const std::string&)> gSaveNotice;

void tellSaveNote(const std::string& note) {
    std::function<void(const std::string&)> notice;
    {
        const std::lock_guard<std::mutex> hold(gSaveNoticeLock);
        notice = gSaveNotice;
    }
    if (notice)
        notice(note);
    else
        std::fprintf(stderr, "%s\n", note.c_str());
}

// The access control list entries the kernel keeps (besides the owning
// group's, the mask and everyone's above).
constexpr unsigned kAclOwner = 0x01, kAclUser = 0x02, kAclGroup = 0x08;
constexpr std::uint32_t kAclNoId = 0xffffffffu;

struct AclItem {
    unsigned tag, rights;
    std::uint32_t id;
};

bool parseAcl(const std::string& bytes, std::vector<AclItem>* items) {
    if (bytes.size() < kAclHeader || (bytes.size() - kAclHeader) % kAclEntry != 0 || aclTag(bytes, 0) != 2 ||
        aclTag(bytes, 2) != 0)
        return false;
    items->clear();
    for (std::size_t at = kAclHeader; at < bytes.size(); at += kAclEntry) {
        std::uint32_t id = 0;
        for (int k = 3; k >= 0; --k)
            id = (id << 8) | static_cast<unsigned char>(bytes[at + 4 + static_cast<std::size_t>(k)]);
        items->push_back({aclTag(bytes, at), aclPermission(bytes, at), id});
    }
    return true;
}

std::string aclBytes(const std::vector<AclItem>& items) {
    std::string bytes;
    auto add = [&](std::uint32_t v, int size) {
        for (int k = 0; k < size; ++k) bytes += static_cast<char>((v >> (8 * k)) & 0xff);
    };
    add(2, 4);
    for (const AclItem& i : items) {
        add(i.tag, 2);
        add(i.rights, 2);
        add(i.id, 4);
    }
    return bytes;
}

// The groups of the user `uid` as the system's account database lists
// them (their own group among them); false where it does not know them.
bool groupsOf(uid_t uid, std::vector<gid_t>* groups) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) return false;
    int room = 64;
    for (int attempt = 0; attempt < 8; ++attempt) {
        groups->assign(static_cast<std::size_t>(room), 0);
        int count = room;
        if (::getgrouplist(found->pw_name, found->pw_gid, groups->data(), &count) >= 0) {
            groups->resize(static_cast<std::size_t>(count));
            return true;
        }
        room = std::max(count, room * 2);
    }
    return false;
}

bool hasGroup(const std::vector<gid_t>& groups, gid_t gid) {
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// The name of the group `gid`, or its number when the system has none.
std::string groupName(gid_t gid) {
    struct group entry {};
    struct group* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name &&
        found->gr_name[0] != '\0')
        return found->gr_name;
    return std::to_string(gid);
}

bool isNamed(const AclItem& i) { return i.tag == kAclUser || i.tag == kAclGroup; }
bool limitedByMask(const AclItem& i) { return isNamed(i) || i.tag == kAclOwningGroup; }

// The rights of the list's entry `tag`; `none` when it has none.
unsigned rightsOf(const std::vector<AclItem>& items, unsigned tag, unsigned none) {
    for (const AclItem& i : items)
        if (i.tag == tag) return i.rights;
    return none;
}

// The entries of the list `items` that decide for the user `uid` of the
// groups `groups` (not the file's owner) on a file of the group
// `fileGroup`, as the kernel picks them: their named entry; else every
// group entry that is theirs; else everyone's. Each is cut to the mask.
std::vector<unsigned> decidingRights(const std::vector<AclItem>& items, gid_t fileGroup, uid_t uid,
                                     const std::vector<gid_t>& groups) {
    const unsigned mask = rightsOf(items, kAclMask, 07);
    for (const AclItem& i : items)
        if (i.tag == kAclUser && i.id == uid) return {i.rights & mask};
    std::vector<unsigned> theirs;
    for (const AclItem& i : items)
        if ((i.tag == kAclOwningGroup && hasGroup(groups, fileGroup)) ||
            (i.tag == kAclGroup && hasGroup(groups, static_cast<gid_t>(i.id))))
            theirs.push_back(i.rights & mask);
    if (theirs.empty()) theirs.push_back(rightsOf(items, kAclOthers, 0));
    return theirs;
}

// Whether the list `items` gives the user `uid` exactly `rights`, where
// the account database knows their groups: one deciding entry grants them
// whole (the kernel grants what one entry grants) and none grants more.
bool listGivesExactly(const std::vector<AclItem>& items, gid_t fileGroup, uid_t uid, unsigned rights) {
    std::vector<gid_t> groups;
    if (!groupsOf(uid, &groups)) return false;
    bool whole = false;
    for (unsigned r : decidingRights(items, fileGroup, uid, groups)) {
        if (r & ~rights) return false;
        whole = whole || r == rights;
    }
    return whole;
}

// The access control list for the new file of a save that could not keep
// the old file's owner or group (`made`: what the new file has; `old`:
// what the old one had; `items` its list, empty when its mode said all),
// by which nobody gains a right and nobody but the new group's members
// loses one:
//  - every entry keeps what it could do (no more than the old mask let it);
//  - the owning group's entry, of a group that is not the old one, gets no
//    more than everyone had;
//  - the old group gets a named entry with the rights it had as the
//    owning group, none included (its members must not fall to everyone's
//    rights), unless everyone has just those and no other group entry
//    would catch its members;
//  - the old owner gets a named entry with the rights they had as owner,
//    unless the rest of the list gives them exactly those (their group, or
//    everyone) by the groups the account database gives them;
//  - where it names anyone, the mask is the union of the entries it limits.
// `*ownerRights` and `*groupRights` are what the old owner and the old
// group keep.
std::vector<AclItem> listKeepingOldOwners(std::vector<AclItem> items, const struct stat& old, const struct stat& made,
                                          unsigned* ownerRights, unsigned* groupRights) {
    const mode_t bits = old.st_mode;
    if (items.empty())
        items = {{kAclOwner, (bits >> 6) & 07u, kAclNoId},
                 {kAclOwningGroup, (bits >> 3) & 07u, kAclNoId},
                 {kAclOthers, bits & 07u, kAclNoId}};
    const bool ownerChanged = made.st_uid != old.st_uid, groupChanged = made.st_gid != old.st_gid;
    const unsigned mask = rightsOf(items, kAclMask, 07), others = rightsOf(items, kAclOthers, 0);
    *ownerRights = rightsOf(items, kAclOwner, 0);
    *groupRights = rightsOf(items, kAclOwningGroup, 0) & mask;
    std::vector<AclItem> kept;
    for (AclItem i : items) {
        if (i.tag == kAclMask) continue;
        if (limitedByMask(i)) i.rights &= mask;
        // The new owner's named entry would never apply; the old owner's
        // and group's are given anew below.
        if (ownerChanged && i.tag == kAclUser && (i.id == made.st_uid || i.id == old.st_uid)) continue;
        if (groupChanged && i.tag == kAclGroup && i.id == old.st_gid) {
            *groupRights |= i.rights;
            continue;
        }
        if (groupChanged && i.tag == kAclOwningGroup) i.rights &= others;
        kept.push_back(i);
    }
    const bool otherGroups = std::any_of(kept.begin(), kept.end(), [](const AclItem& i) { return i.tag == kAclGroup; });
    if (groupChanged && (*groupRights != others || otherGroups))
        kept.push_back({kAclGroup, *groupRights, static_cast<std::uint32_t>(old.st_gid)});
    if (ownerChanged && !listGivesExactly(kept, made.st_gid, old.st_uid, *ownerRights))
        kept.push_back({kAclUser, *ownerRights, static_cast<std::uint32_t>(old.st_uid)});
    unsigned union_ = 0;
    for (const AclItem& i : kept)
        if (limitedByMask(i)) union_ |= i.rights;
    if (std::any_of(kept.begin(), kept.end(), isNamed)) kept.push_back({kAclMask, union_, kAclNoId});
    std::sort(kept.begin(), kept.end(),
              [](const AclItem& a, const AclItem& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
    return kept;
}

// The users and groups the list `items` names, in words, the old owner
// (`owner`) first: "ann", "ann and the group team", "ann, bob and ...".
std::string namedInWords(const std::vector<AclItem>& items, uid_t owner) {
    std::vector<std::string> names;
    for (const AclItem& i : items)
        if (i.tag == kAclUser && i.id == owner) names.insert(names.begin(), userName(owner));
    for (const AclItem& i : items) {
        if (i.tag == kAclUser && i.id != owner) names.push_back(userName(static_cast<uid_t>(i.id)));
        if (i.tag == kAclGroup) names.push_back("the group " + groupName(static_cast<gid_t>(i.id)));
    }
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return text;
}

// What one who may not save a file can do instead.
std::string elseAskOwner(const struct stat& old) {
    return old.st_uid == ::geteuid() ? std::string("; save a copy elsewhere")
                                     : "; save a copy elsewhere or ask " + userName(old.st_uid) + " to save it";
}

// The refusal of a save that would make another user's file the user's
// and cannot keep, without an access control list, what the users and
// groups the list `wanted` names may do (`error`: why it cannot be set).
WriteResult ownerRefusal(const struct stat& old, const std::string& path, int error,
                         const std::vector<AclItem>& wanted) {
    const std::vector<AclItem> named = [&] {
        std::vector<AclItem> out;
        for (const AclItem& i : wanted)
            if (isNamed(i)) out.push_back(i);
        return out;
    }();
    const std::string who = namedInWords(named, old.st_uid);
    const std::string rights = named.size() == 1 ? who + "'s rights to it" : "the rights of " + who + " to it";
    return refusal(error ? error : EIO, "cannot write " + path + ": it belongs to " + userName(old.st_uid) +
                                            ", and the new file a save puts at its name would be yours; " + rights +
                                            " could be kept only by an access control list, which cannot be set "
                                            "here (" +
                                            std::strerror(error ? error : EIO) + ")" + elseAskOwner(old));
}

// The refusal of a save of a file whose access control list cannot be
// read (`error`): the new file could not keep it.
WriteResult unreadableListRefusal(const struct stat& old, const std::string& path, int error) {
    const std::string owner = old.st_uid == ::geteuid() ? "you (" + userName(old.st_uid) + ")" : userName(old.st_uid);
    return refusal(error ? error : EIO, "cannot write " + path + ": it belongs to " + owner +
                                            ", and its access control list, which the new file a save puts at its "
                                            "name must keep, cannot be read (" +
                                            std::strerror(error ? error : EIO) + ")" + elseAskOwner(old));
}

// The users and groups, in words, the list `wanted` names that would gain
// a right were the file to keep only its mode, by which its group
// (`fileGroup`) may do `group` and everyone `others`; "" when none would.
std::string gainersWithoutList(const std::vector<AclItem>& wanted, gid_t fileGroup, unsigned group, unsigned others) {
    const unsigned mask = rightsOf(wanted, kAclMask, 07);
    std::vector<AclItem> gainers;
    for (const AclItem& i : wanted) {
        if (!isNamed(i)) continue;
        // A group's members in the file's group had its entry as well;
        // a user whose groups are not known may get either.
        unsigned most = i.tag == kAclGroup ? (i.id == fileGroup ? group : others) : group | others;
        std::vector<gid_t> groups;
        if (i.tag == kAclUser && groupsOf(static_cast<uid_t>(i.id), &groups))
            most = hasGroup(groups, fileGroup) ? group : others;
        if (most & ~(i.rights & mask)) gainers.push_back(i);
    }
    return namedInWords(gainers, static_cast<uid_t>(-1));
}

// Rights in words: "read and write", "no rights".
std::string rightsInWords(unsigned rights) {
    std::vector<std::string> words;
    if (rights & 04) words.push_back("read");
    if (rights & 02) words.push_back("write");
    if (rights & 01) words.push_back("run");
    if (words.empty()) return "no rights";
    std::string text;
    for (std::size_t k = 0; k < words.size(); ++k)
        text += (k == 0 ? "" : k + 1 == words.size() ? " and " : ", ") + words[k];
    return text;
}

// What `who` may still do with a file whose rights they kept, as a part of
// a sentence: "ann may still read and write it", "the group team still has
// no rights to it".
std::string stillMay(const std::string& who, unsigned rights) {
    if ((rights & 07) == 0) return who + " still has no rights to it";
    return who + " may still " + rightsInWords(rights) + " it";
}

// What a save that made the file the user's (`made`) in its old owner's
// place tells them, in one sentence: whose it is now, and what the old
// owner and the old group keep ("plan.bkf is now yours, of the group
// crew, no longer ann's: ann may still read and write it, the group ann
// may still read it, and only you may now change who may use it").
std::string ownerChangeNote(const std::string& path, const struct stat& old, const struct stat& made,
                            unsigned ownerRights, unsigned groupRights) {
    const std::string owner = userName(old.st_uid);
    const bool groupChanged = made.st_gid != old.st_gid;
    std::string text = path + " is now yours";
    text += groupChanged ? ", of the group " + groupName(made.st_gid) + "," : std::string(",");
    text += " no longer " + owner + "'s: " + stillMay(owner, ownerRights) + ", ";
    if (groupChanged) text += stillMay("the group " + groupName(old.st_gid), groupRights) + ", ";
    return text + "and only you may now change who may use it";
}

// Gives the temporary `fd` only the mode `mode`, with the owning group's
// rights of the list `wanted`, where that list could not be set
// (`error`): the users and groups it names lose their rights and `*note`
// says so (where the old file had a list: `hadList`). Refused where the
// owner changed (the old owner and the others the list names keep their
// rights only by it) and where anyone the list names would gain a right.
WriteResult keepModeAlone(int fd, const std::vector<AclItem>& wanted, const struct stat& old, const struct stat& made,
                          mode_t mode, const std::string& path, int error, bool hadList, std::string* note) {
    if (made.st_uid != old.st_uid) return ownerRefusal(old, path, error, wanted);
    const unsigned group = rightsOf(wanted, kAclOwningGroup, 0) & rightsOf(wanted, kAclMask, 07);
    const std::string gainers = gainersWithoutList(wanted, made.st_gid, group, rightsOf(wanted, kAclOthers, 0));
    if (!gainers.empty())
        return refusal(error ? error : EIO, "cannot write " + path +
                                                ": only an access control list, which cannot be set here (" +
                                                std::strerror(error ? error : EIO) +
                                                "), could keep the new file a save puts at its name from giving " +
                                                gainers + " rights they do not have now" + elseAskOwner(old));
    if (hadList)
        *note = "the access control list of " + path + " could not be kept (" + std::strerror(error) +
                "): only its owner, its group and everyone keep their rights";
    if (::fchmod(fd, (mode & ~mode_t(S_IRWXG)) | static_cast<mode_t>(group << 3)) != 0)
        return failure(errno, "cannot set the permissions of", path);
    return {};
}

// Gives the temporary `fd` that replaces the existing file `old` (`entry`:
// a descriptor of it) its permissions: `mode`, and its access control list
// exactly, where the new file (`made`) keeps the old owner and group. One
// whose owner or group could not be kept gets a list by which everyone
// keeps what they could do and gains nothing (listKeepingOldOwners); where
// it names nobody, the mode alone says it, as on a file system without
// lists. Nothing the folder's default list gave the temporary stays. A
// file whose list cannot be read is refused; where the list cannot be set,
// keepModeAlone. A save that made the file the user's says so in `*note`.
// An empty result on success.
WriteResult keepPermissions(int fd, int entry, const struct stat& old, const struct stat& made, mode_t mode,
                            const std::string& path, std::string* note) {
    const bool ownerKept = made.st_uid == old.st_uid, groupKept = made.st_gid == old.st_gid;
    std::string acl;
    std::vector<AclItem> wanted;
    if (!readAccessAcl(entry, &acl)) return unreadableListRefusal(old, path, errno);
    if (!acl.empty() && !parseAcl(acl, &wanted)) return unreadableListRefusal(old, path, EINVAL);
    unsigned ownerRights = 0, groupRights = 0;
    if (!ownerKept || !groupKept) wanted = listKeepingOldOwners(wanted, old, made, &ownerRights, &groupRights);
    if (::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != EOPNOTSUPP)
        return failure(errno, "cannot set the permissions of", path);
    const bool named = std::any_of(wanted.begin(), wanted.end(), isNamed);
    if (!named && !wanted.empty())
        mode = (mode & ~mode_t(0777)) |
               static_cast<mode_t>(rightsOf(wanted, kAclOwner, 0) << 6 | rightsOf(wanted, kAclOwningGroup, 0) << 3 |
                                   rightsOf(wanted, kAclOthers, 0));
    if (::fchmod(fd, mode) != 0) return failure(errno, "cannot set the permissions of", path);
    if (named) {
        const std::string bytes = aclBytes(wanted);
        if (::fsetxattr(fd, kAccessAcl, bytes.data(), bytes.size(), 0) != 0) {
            const int error = errno;
            return keepModeAlone(fd, wanted, old, made, mode, path, error, !acl.empty(), note);
        }
    }
    if (!ownerKept) *note = ownerChangeNote(path, old, made, ownerRights, groupRights);
    return {};
}

// Whether the process may `how` (R_OK, W_OK) the entry the walk `w` found:
// 0, or -1 with `errno` set. The file itself is asked, through the
// kernel's link to the walk's descriptor of it; only where /proc is not
// there, by its name.
int entryAccess(const Walked& w, int how) {
    const std::string self = "/proc/self/fd/" + std::to_string(w.entry.get());
    if (::faccessat(AT_FDCWD, self.c_str(), how, AT_EACCESS) == 0) return 0;
    if (errno != ENOENT) return -1;
    return ::faccessat(w.folder.get(), w.name.c_str(), how, AT_EACCESS | AT_SYMLINK_NOFOLLOW);
}

// Why the existing file the walk `w` ended at may not be written by a save,
// in words: whether the user may even read it, whose it is and what to do.
std::string readOnlyText(const Walked& w, const std::string& path) {
    const bool mine = w.st.st_uid == ::geteuid();
    const std::string owner = userName(w.st.st_uid);
    const std::string whose = mine ? std::string("it is yours, and its permissions do not let you ")
                                   : "it belongs to " + owner + ", and its permissions do not let you ";
    const std::string advice = mine ? std::string(
                                          "; save a copy under another name, or give yourself permission "
                                          "to write it first")
                                    : "; save a copy under another name, or ask " + owner + " to let you write it";
    if (entryAccess(w, R_OK) != 0)
        return path + " is neither readable nor writable for you: " + whose + "read or write it" + advice;
    return path + " is read-only: " + whose + "write it" + advice;
}

// Whether the existing file the walk `w` ended at may be replaced by a
// save: a refusal, or an empty result.
WriteResult judgeSave(const Walked& w, const std::string& path) {
    const struct stat& old = w.st;
    if (S_ISDIR(old.st_mode)) return failure(EISDIR, "cannot replace", path);
    if (!S_ISREG(old.st_mode))
        return refusal(EINVAL, "cannot replace " + path + ": it is " + kindOf(old.st_mode) + ", not a regular file" +
                                   kChooseAnother);
    if (WriteResult refused = judgeEntry(w, old, path); !refused.ok()) return refused;
    const bool noWriteBits = (old.st_mode & 0222) == 0;
    // Judged on the file the walk found, whatever its name holds by now.
    if (!noWriteBits && entryAccess(w, W_OK) == 0) return {};
    if (!noWriteBits && errno == EROFS) return readOnlyMountRefusal(path);
    WriteResult r;
    r.error = EACCES;
    r.readOnly = true;
    r.message = readOnlyText(w, path);
    return r;
}

// A new temporary beside the file the walk `w` ended at (O_EXCL, 0600);
// `why` says, for a refusal, what the folder is needed for.
WriteResult makeTemporary(const Walked& w, const std::string& path, const std::string& why, Fd* fd, std::string* temp) {
    const WriterId self = ThisWriter();
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = TemporaryName(w.name, self, randomLetters());
        fd->reset(::openat(w.folder.get(), temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (*fd) return {};
        if (errno != EEXIST) return temporaryFailure(errno, w, path, why);
    }
    return failure(EEXIST, "cannot create a temporary file beside", path);
}

// Gives the temporary `fd` the owner and group of the file `old` where
// the process may (the owner first; not allowed to give the file away, at
// least the group), compared with what the temporary really got (in a
// set-group-id folder its group is the folder's); `*made` is what it then
// has, `*mode` the old mode it may keep. False with `errno` set.
bool giveOldOwnership(int fd, const struct stat& old, struct stat* made, mode_t* mode) {
    if (::fstat(fd, made) != 0) return false;
    if (made->st_uid != old.st_uid || made->st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && made->st_gid != old.st_gid)
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (::fstat(fd, made) != 0) return false;
    }
    *mode = old.st_mode & 07777;
    // Set-id bits only where the file still belongs to whom it belonged.
    if (made->st_uid != old.st_uid || made->st_gid != old.st_gid) *mode &= ~mode_t(S_ISUID | S_ISGID);
    // A group that is not the old one gets no more than everyone had.
    if (made->st_gid != old.st_gid) *mode &= ~mode_t(S_IRWXG) | ((*mode & S_IRWXO) << 3);
    return true;
}

// Renames the temporary `temp` over the name the walk `w` ended at (`old`
// its file, when there was one) and flushes the folder.
WriteResult putInPlace(const Walked& w, const std::string& temp, const std::string& path) {
    const int folder = w.folder.get();
    if (::renameat(folder, temp.c_str(), folder, w.name.c_str()) != 0) {
        const int error = errno;
        struct stat holder {};
        if (error == EPERM && w.exists && ::fstat(folder, &holder) == 0 && (holder.st_mode & S_ISVTX) &&
            w.st.st_uid != ::geteuid()) {
            // A sticky folder lets only a file's owner (or the folder's)
            // replace it, though others may write into it.
            return refusal(
                error,
                "cannot replace " + path + ": it is " +
                    (w.st.st_uid == holder.st_uid ? std::string("the folder owner's file") : "another user's file") +
                    " in a shared folder (sticky), which only its owner may replace" + kChooseAnother);
        }
        return failure(error, "cannot replace", path);
    }
    // The rename is on the disk once the folder is.
    const int dirFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

// Copies what the descriptor `from` holds (from its start) to `to`.
bool copyContents(int from, int to) {
    char block[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, block, sizeof block, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(to, block, static_cast<std::size_t>(n))) return false;
        at += n;
    }
}

// A save to a descriptor the process holds (/dev/stdout, /dev/fd/N): it
// cannot be replaced, only written as it is; one the process may not write
// through (open for reading only, not open) is refused.
WriteResult saveIntoHeld(int held, const std::string& path, std::string_view data) {
    const StreamResult opened = useHeldDescriptor(held, path);
    if (!opened.ok()) return refusal(opened.error, opened.message);
    const Fd fd(opened.fd);
    if (writeAll(fd.get(), data.data(), data.size())) return {};
    WriteResult r = failure(errno, "cannot write", path);
    r.opened = true;
    return r;
}

}  // namespace

void HoldStandardStreams() {
    unsigned closed = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int held = ::open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
        if (held < 0) continue;
        if (held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
        closed |= 1u << fd;
    }
    gClosedAtStart.fetch_or(closed);
}

void SetSaveNotice(std::function<void(const std::string& note)> notice) {
    const std::lock_guard<std::mutex> hold(gSaveNoticeLock);
    gSaveNotice = std::move(notice);
}

WriteResult WriteFileAtomically(const std::string& path, std::string_view data, mode_t newFileMode) {
    const Walked w = walk(path);
    if (w.error) return walkFailure(w, path, true);
    if (w.held >= 0) return saveIntoHeld(w.held, path, data);
    if (w.end)
        return refusal(EINVAL,
                       "cannot replace " + path + ": it is a pipe or a socket, not a regular file" + kChooseAnother);
    if (w.exists) {
        if (WriteResult refused = judgeSave(w, path); !refused.ok()) return refused;
    }
    removeStaleTemporaries(w.folder.get(), w.name);

    Fd fd;
    std::string temp;
    if (WriteResult r = makeTemporary(w, path, "where a save makes the new file", &fd, &temp); !r.ok()) return r;
    auto abandon = [&](WriteResult r) {
        fd.reset(-1);
        ::unlinkat(w.folder.get(), temp.c_str(), 0);
        r.opened = true;
        return r;
    };
    mode_t mode = newFileMode & ~currentUmask() & 07777;
    struct stat made {};
    if (w.exists && !giveOldOwnership(fd.get(), w.st, &made, &mode))
        return abandon(failure(errno, "cannot write", path));
    if (!writeAll(fd.get(), data.data(), data.size())) return abandon(failure(errno, "cannot write", path));
    std::string note;
    if (w.exists) {
        if (WriteResult r = keepPermissions(fd.get(), w.entry.get(), w.st, made, mode, path, &note); !r.ok())
            return abandon(r);
    } else if (::fchmod(fd.get(), mode) != 0) {
        return abandon(failure(errno, "cannot set the permissions of", path));
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL) return abandon(failure(errno, "cannot write", path));
    if (::close(fd.release()) != 0) return abandon(failure(errno, "cannot write", path));
    if (WriteResult r = putInPlace(w, temp, path); !r.ok()) return abandon(r);
    WriteResult saved;
    saved.note = note;
    if (!note.empty()) tellSaveNote(note);
    return saved;
}

namespace {

// The test seam of streaming opens (SetStreamingStepHook).
std::atomic<void (*)(StreamingStep)> gStepHook{nullptr};

void reachStep(StreamingStep step) {
    if (void (*hook)(StreamingStep) = gStepHook.load()) hook(step);
}

// The refusal of an open that reached another entry than the walk had
// judged at the name: `now` the mode of what it reached (the name's entry
// or the file opened; 0 when unknown).
WriteResult swappedRefusal(const std::string& path, mode_t now) {
    if (S_ISLNK(now))
        return refusal(ELOOP, "cannot write " + path +
                                  ": a link was put at its name as it was opened, and a link put there is never "
                                  "followed; try again, or choose another name or folder");
    if (S_ISFIFO(now) || S_ISSOCK(now))
        return refusal(ENXIO, "cannot write " + path +
                                  ": it became a FIFO or a socket as it was opened, not a regular file" +
                                  kChooseAnother);
    return refusal(EAGAIN, "cannot write " + path + ": another file was put at its name as it was opened; try again");
}

// The refusal of a name the walk found holding a file, and that held none
// as it was opened.
WriteResult takenAwayRefusal(const std::string& path) {
    return refusal(EAGAIN, "cannot write " + path + ": its file was taken from its name as it was opened; try again");
}

// The refusal of the name the walk `w` ended at, whose open failed with
// `openError`, when it no longer holds the file `judged` or held none as it
// was opened (ENOENT: taken away, whatever the name holds by now); an empty
// result when it holds that file still.
WriteResult changedNameRefusal(const Walked& w, const struct stat& judged, const std::string& path, int openError) {
    if (openError == ENOENT) return takenAwayRefusal(path);
    struct stat now {};
    if (::fstatat(w.folder.get(), w.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? takenAwayRefusal(path) : WriteResult{};
    return sameFile(now, judged) ? WriteResult{} : swappedRefusal(path, now.st_mode);
}

// Puts a new file at the name of the existing file `old` (`entry`: a
// descriptor of it) that has other names, as a save does: with its owner,
// group, mode and access list where they can be given and, to append to,
// its bytes. The other names keep the old file. The descriptor writes the
// new file.
StreamResult replaceOtherNamed(const Walked& w, int entry, const struct stat& old, const std::string& path,
                               StreamMode mode) {
    StreamResult out;
    auto fail = [&](const WriteResult& r) {
        out.error = r.error;
        out.message = r.message;
        return out;
    };
    removeStaleTemporaries(w.folder.get(), w.name);
    Fd fd;
    std::string temp;
    if (WriteResult r = makeTemporary(w, path, kNewFileForOtherNames, &fd, &temp); !r.ok()) return fail(r);
    auto abandon = [&](const WriteResult& r) {
        fd.reset(-1);
        ::unlinkat(w.folder.get(), temp.c_str(), 0);
        return fail(r);
    };
    struct stat made {};
    mode_t kept = 0;
    if (!giveOldOwnership(fd.get(), old, &made, &kept)) return abandon(failure(errno, "cannot open", path));
    if (mode == StreamMode::Append) {
        // The old bytes, read from the file the name held (not from
        // whatever the name holds now).
        reachStep(StreamingStep::BeforeOpen);
        Fd from(::openat(w.folder.get(), w.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        const int error = errno;
        reachStep(StreamingStep::AfterOpen);
        if (!from) {
            const WriteResult swapped = error == ELOOP ? swappedRefusal(path, S_IFLNK)
                                                       : changedNameRefusal(w, old, path, error);
            return abandon(swapped.ok() ? failure(error, "cannot read", path) : swapped);
        }
        struct stat now {};
        if (::fstat(from.get(), &now) != 0) return abandon(failure(errno, "cannot read", path));
        if (!sameFile(now, old)) return abandon(swappedRefusal(path, now.st_mode));
        if (!copyContents(from.get(), fd.get())) return abandon(failure(errno, "cannot write", path));
    }
    std::string note;
    if (WriteResult r = keepPermissions(fd.get(), entry, old, made, kept, path, &note); !r.ok()) return abandon(r);
    if (WriteResult r = putInPlace(w, temp, path); !r.ok()) return abandon(r);
    if (mode == StreamMode::Append) {
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_APPEND) != 0)
            return fail(failure(errno, "cannot open", path));
    }
    if (!note.empty()) tellSaveNote(note);
    out.fd = fd.release();
    return out;
}

// Why the final open of the name the walk `w` ended at failed. Where the
// name no longer holds what the walk judged, that is the reason.
WriteResult finalOpenFailure(int error, const Walked& w, const std::string& path) {
    if (error == ENXIO) return noDeviceOrReader(w, path);
    if (error == EROFS) return readOnlyMountRefusal(path);
    if (error == ELOOP) return swappedRefusal(path, S_IFLNK);
    if (error == EEXIST && !w.exists) {
        struct stat now {};
        const bool there = ::fstatat(w.folder.get(), w.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
        return swappedRefusal(path, there ? now.st_mode : 0);
    }
    if (w.exists) {
        if (WriteResult changed = changedNameRefusal(w, w.st, path, error); !changed.ok()) return changed;
        // Refused, though the file the walk judged may be written: the name
        // held another file for the moment of the open.
        if (error == EACCES && mayWriteEntry(w)) return swappedRefusal(path, 0);
    }
    if (error == EACCES && !w.exists && !mayWriteFolder(w)) return temporaryFailure(error, w, path, "");
    return failure(error, "cannot open", path);
}

// Opens the name the walk `w` ended at for a stream (`how`) as the walk
// judged it: the entry it found (the same file, never emptied here), or a
// new file where it found none (made by this open, O_EXCL). `*st` is what
// was opened.
WriteResult openJudgedName(const Walked& w, const std::string& path, int how, mode_t newFileMode, Fd* fd,
                           struct stat* st) {
    const int flags = how | O_NOFOLLOW | (w.exists ? 0 : O_CREAT | O_EXCL);
    reachStep(StreamingStep::BeforeOpen);
    fd->reset(::openat(w.folder.get(), w.name.c_str(), flags, newFileMode & 07777));
    const int error = errno;
    reachStep(StreamingStep::AfterOpen);
    if (!*fd) return finalOpenFailure(error, w, path);
    if (::fstat(fd->get(), st) != 0) return failure(errno, "cannot open", path);
    if (w.exists && !sameFile(*st, w.st)) return swappedRefusal(path, st->st_mode);
    return {};
}

}  // namespace

void SetStreamingStepHook(void (*hook)(StreamingStep)) { gStepHook.store(hook); }

StreamResult OpenForStreaming(const std::string& path, StreamMode mode, mode_t newFileMode) {
    StreamResult out;
    auto fail = [&](const WriteResult& r) {
        out.error = r.error;
        out.message = r.message;
        return out;
    };
    const Walked w = walk(path);
    if (w.error) return fail(walkFailure(w, path, false));
    if (w.held >= 0) return useHeldDescriptor(w.held, path);
    // Never held up: a FIFO nobody reads fails at once (ENXIO).
    const int how = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (mode == StreamMode::Append ? O_APPEND : 0);
    Fd fd;
    if (w.end) {
        // Another process's pipe or socket, opened again through the
        // kernel's own link to the end the walk holds.
        const std::string self = "/proc/self/fd/" + std::to_string(w.end.get());
        fd.reset(::open(self.c_str(), how));
        if (!fd) return fail(failure(errno, "cannot open", path));
    } else {
        // What the walk found is judged before it is opened (a device is
        // never opened), and what was opened, the same file, before
        // anything is written. A file with other names is never written
        // through: a new file takes the name.
        if (w.exists) {
            if (WriteResult refused = judgeEntry(w, w.st, path); !refused.ok()) return fail(refused);
            if (S_ISREG(w.st.st_mode) && w.st.st_nlink > 1)
                return replaceOtherNamed(w, w.entry.get(), w.st, path, mode);
        }
        struct stat st {};
        if (WriteResult r = openJudgedName(w, path, how, newFileMode, &fd, &st); !r.ok()) return fail(r);
        if (WriteResult refused = judgeEntry(w, st, path); !refused.ok()) return fail(refused);
        if (S_ISREG(st.st_mode) && st.st_nlink > 1) return replaceOtherNamed(w, fd.get(), st, path, mode);
        if (mode == StreamMode::Replace && S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0)
            return fail(failure(errno, "cannot open", path));
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(failure(errno, "cannot open", path));
    out.fd = fd.release();
    return out;
}

std::FILE* OpenStreamFile(const std::string& path, StreamMode mode, int* error, std::string* message) {
    StreamResult r = OpenForStreaming(path, mode);
    std::FILE* f = nullptr;
    if (r.ok()) {
        f = ::fdopen(r.fd, mode == StreamMode::Append ? "ab" : "wb");
        if (!f) {
            r.error = errno;
            r.message = failure(errno, "cannot open", path).message;
            ::close(r.fd);
        }
    }
    if (error) *error = f ? 0 : r.error;
    if (message) *message = f ? std::string() : r.message;
    return f;
}

}  // namespace fileio
