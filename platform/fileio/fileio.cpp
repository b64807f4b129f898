// Replacing a file through a temporary file beside it and a rename.
#include "fileio.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
    int error = 0;            // errno value; 0 when the walk reached an entry
    bool inFolder = false;    // the failure came at a folder on the way
    std::string refusedLink;  // the link the rule refused (error EACCES)
    std::string onTheWay;     // the name on the way that is missing (ENOENT)
                              // or no folder (ENOTDIR)
    Fd folder;                // O_PATH descriptor of the folder holding the entry
    std::string name;         // the entry's name in it
    std::string text;         // the path walked, links replaced by their text
    bool followedLink = false;
    Fd end;               // a /proc link's end (a pipe, a socket) opened by
                          // the kernel: it has no name to reach it by
    bool exists = false;  // the entry was there (not followed)
    Fd entry;             // O_PATH descriptor of that entry
    struct stat st {};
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
        struct stat st {};
        if (!entry) {
            if (errno == ENOENT && last && folderOnly) return fail(EISDIR, false);
            if (errno == ENOENT && last) {
                w.folder = std::move(dir);
                w.name = name;
                w.text = textOf(name);
                return w;
            }
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR) w.onTheWay = textOf(name);
            return fail(error, error == ENOENT || error == ENOTDIR);
        }
        if (::fstat(entry.get(), &st) != 0) return fail(errno, true);
        if (S_ISLNK(st.st_mode)) {
            struct stat holder {};
            if (::fstat(dir.get(), &holder) != 0) return fail(errno, true);
            if (!LinkMayBeFollowed(holder.st_mode, holder.st_uid, st.st_uid, user)) {
                w.refusedLink = textOf(name);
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

std::string refusalText(const std::string& path, const std::string& refused) {
    return "cannot follow " + path + ": " + (refused == path ? "it" : "the link " + refused) +
           " is another user's link in a folder that others may write";
}

// What a FIFO, a socket or a device is, in words.
std::string kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISBLK(mode)) return "a disk device";
    if (S_ISCHR(mode)) return "a device";
    return "a special file";
}

// Why a streaming open refuses a file with other hard links.
constexpr const char* kHardLinkReason =
    "the file has another name elsewhere (a hard link), which writing here would change too";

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
    if (!w.refusedLink.empty()) return refusal(w.error, refusalText(path, w.refusedLink) + kChooseAnother);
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
WriteResult judgeEntry(const Walked& w, const struct stat& st, const std::string& path, EntryUse use) {
    struct stat folder {};
    if (::fstat(w.folder.get(), &folder) != 0) return failure(errno, "cannot write", path);
    const std::string why = EntryRefusal(folder.st_mode, folder.st_uid, st, ::geteuid(), use);
    if (why.empty()) return {};
    if (why == kHardLinkReason)
        return refusal(EACCES, "cannot write " + path + ": " +
                                   (w.followedLink ? "the file " + w.text + why.substr(8) : why) + kChooseAnother);
    return refusal(EACCES, "cannot write " + path + ": " + (w.followedLink ? w.text : std::string("it")) + " is " +
                               why + kChooseAnother);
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

// The rights of the list's entry `tag`; `none` when it has none.
unsigned aclRights(const std::string& acl, unsigned tag, unsigned none) {
    for (std::size_t at = kAclHeader; at + kAclEntry <= acl.size(); at += kAclEntry)
        if (aclTag(acl, at) == tag) return aclPermission(acl, at);
    return none;
}

// The owning group's entry cut to what everyone has (the file's group is
// not the old one).
void narrowOwningGroup(std::string* acl) {
    const unsigned others = aclRights(*acl, kAclOthers, 0);
    for (std::size_t at = kAclHeader; at + kAclEntry <= acl->size(); at += kAclEntry)
        if (aclTag(*acl, at) == kAclOwningGroup) (*acl)[at + 2] = static_cast<char>(aclPermission(*acl, at) & others);
}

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
// The descriptor a path names that the process already holds: 1 for
// /dev/stdout, 2 for /dev/stderr, N for /dev/fd/N and /proc/self/fd/N;
// -1 for any other path.
int heldDescriptor(const std::string& path) {
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    std::string digits;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"})
        if (path.compare(0, std::strlen(prefix), prefix) == 0) digits = path.substr(std::strlen(prefix));
    unsigned long long n = 0;
    if (!parseNumber(digits, 9, true, &n) || n > INT_MAX) return -1;
    return static_cast<int>(n);
}

// A second descriptor of the held descriptor `held`, written as the shell
// opened it: at its end for `>>`, never emptied.
StreamResult useHeldDescriptor(int held, const std::string& path) {
    StreamResult out;
    const int flags = ::fcntl(held, F_GETFL);
    if (flags < 0) {
        out.error = errno;
        out.message = "cannot write " + path + ": the program holds no such open file (" + std::strerror(errno) + ")";
        return out;
    }
    if ((flags & O_ACCMODE) == O_RDONLY) {
        out.error = EBADF;
        out.message = "cannot write " + path + ": it is open for reading only" + kChooseAnother;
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

std::string EntryRefusal(mode_t folderMode, uid_t folderOwner, const struct stat& entry, uid_t user, EntryUse use) {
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
    // A save puts a new file at the name: the other names keep their bytes.
    if (use == EntryUse::Save || entry.st_nlink <= 1) return std::string();
    // Another user's file, or one anyone who may write the folder may have
    // given a second name there: what is written would reach the other name.
    if (entry.st_uid != user || othersMayWrite) return kHardLinkReason;
    return std::string();
}

WriteResult CheckStreamingTarget(const std::string& path) {
    if (heldDescriptor(path) >= 0) return {};
    const Walked w = walk(path);
    if (w.error) return w.refusedLink.empty() ? WriteResult{} : walkFailure(w, path, false);
    if (w.end || !w.exists) return {};
    return judgeEntry(w, w.st, path, EntryUse::Stream);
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
    return w.followedLink ? w.text : path;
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

// Gives the temporary `fd` that replaces the existing file the walk `w`
// ended at the old file's permissions: `mode`, and its access control list
// exactly (the owning group's entry cut to everyone's where the group is
// not the old one). Nothing the folder's default list gave the temporary
// stays. Where the old list cannot be read or set, the file keeps its
// mode with no more for the owning group than it really had, and `*note`
// says so. False with `errno` set when the permissions cannot be set.
bool keepPermissions(int fd, const Walked& w, bool groupKept, mode_t mode, const std::string& path, std::string* note) {
    auto lost = [&](int error) {
        *note = "the access control list of " + path + " could not be kept (" + std::strerror(error) +
                "): only its owner, its group and everyone keep their rights";
    };
    std::string acl;
    const bool known = readAccessAcl(w.entry.get(), &acl);
    const int readError = errno;
    if (::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != EOPNOTSUPP) return false;
    if (!known) {
        // What the owning group may do is not known: no more than everyone.
        mode &= ~mode_t(S_IRWXG) | ((mode & S_IRWXO) << 3);
        lost(readError);
    }
    if (::fchmod(fd, mode) != 0) return false;
    if (acl.empty()) return true;
    if (!groupKept) narrowOwningGroup(&acl);
    if (::fsetxattr(fd, kAccessAcl, acl.data(), acl.size(), 0) == 0) return true;
    lost(errno);
    // The owning group's rights within the mask; the users and groups the
    // list names lose theirs.
    const unsigned group = aclRights(acl, kAclOwningGroup, 0) & aclRights(acl, kAclMask, 07);
    return ::fchmod(fd, (mode & ~mode_t(S_IRWXG)) | static_cast<mode_t>(group << 3)) == 0;
}

}  // namespace

void SetSaveNotice(std::function<void(const std::string& note)> notice) {
    const std::lock_guard<std::mutex> hold(gSaveNoticeLock);
    gSaveNotice = std::move(notice);
}

WriteResult WriteFileAtomically(const std::string& path, std::string_view data, mode_t newFileMode) {
    const Walked w = walk(path);
    if (w.error) return walkFailure(w, path, true);
    if (w.end)
        return refusal(EINVAL,
                       "cannot replace " + path + ": it is a pipe or a socket, not a regular file" + kChooseAnother);
    const int folder = w.folder.get();
    const std::string& name = w.name;
    const struct stat& old = w.st;
    const bool exists = w.exists;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return failure(EISDIR, "cannot replace", path);
        if (!S_ISREG(old.st_mode))
            return refusal(EINVAL, "cannot replace " + path + ": it is " + kindOf(old.st_mode) +
                                       ", not a regular file" + kChooseAnother);
        if (WriteResult refused = judgeEntry(w, old, path, EntryUse::Save); !refused.ok()) return refused;
        if ((old.st_mode & 0222) == 0 ||
            (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT)) {
            WriteResult r;
            r.error = EACCES;
            r.readOnly = true;
            r.message = path + " is read-only";
            return r;
        }
    }

    removeStaleTemporaries(folder, name);

    const WriterId self = ThisWriter();
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TemporaryName(name, self, randomLetters());
        fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST) return failure(errno, "cannot create a temporary file beside", path);
    }
    if (fd < 0) return failure(EEXIST, "cannot create a temporary file beside", path);

    auto abandon = [&](int error, const char* what) {
        if (fd >= 0) ::close(fd);
        ::unlinkat(folder, temp.c_str(), 0);
        WriteResult r = failure(error, what, path);
        r.opened = true;
        return r;
    };
    mode_t mode = newFileMode & ~currentUmask() & 07777;
    struct stat made {};
    if (exists) {
        // The old owner and group where the process may give them (the owner
        // first; not allowed to give the file away, at least the group),
        // compared with what the temporary really got: in a set-group-id
        // folder its group is the folder's.
        if (::fstat(fd, &made) != 0) return abandon(errno, "cannot write");
        if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0 && made.st_gid != old.st_gid)
                (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
            if (::fstat(fd, &made) != 0) return abandon(errno, "cannot write");
        }
        mode = old.st_mode & 07777;
        // Set-id bits only where the file still belongs to whom it belonged.
        if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) mode &= ~mode_t(S_ISUID | S_ISGID);
        // A group that is not the old one gets no more than everyone had.
        if (made.st_gid != old.st_gid) mode &= ~mode_t(S_IRWXG) | ((mode & S_IRWXO) << 3);
    }
    if (!writeAll(fd, data.data(), data.size())) return abandon(errno, "cannot write");
    std::string note;
    if (exists ? !keepPermissions(fd, w, made.st_gid == old.st_gid, mode, path, &note) : ::fchmod(fd, mode) != 0)
        return abandon(errno, "cannot set the permissions of");
    if (::fsync(fd) != 0 && errno != EINVAL) return abandon(errno, "cannot write");
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon(errno, "cannot write");
    if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
        const int error = errno;
        struct stat holder {};
        if (error == EPERM && ::fstat(folder, &holder) == 0 && (holder.st_mode & S_ISVTX) &&
            old.st_uid != ::geteuid()) {
            // A sticky folder lets only a file's owner (or the folder's)
            // replace it, though others may write into it.
            WriteResult r = abandon(error, "cannot replace");
            r.message = "cannot replace " + path + ": it is " +
                        (old.st_uid == holder.st_uid ? std::string("the folder owner's file") : "another user's file") +
                        " in a shared folder (sticky), which only its owner may replace" + kChooseAnother;
            return r;
        }
        return abandon(error, "cannot replace");
    }

    // The rename is on the disk once the folder is.
    const int dirFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    WriteResult saved;
    saved.note = note;
    if (!note.empty()) tellSaveNote(note);
    return saved;
}

StreamResult OpenForStreaming(const std::string& path, StreamMode mode, mode_t newFileMode) {
    if (const int held = heldDescriptor(path); held >= 0) return useHeldDescriptor(held, path);
    StreamResult out;
    auto fail = [&](const WriteResult& r) {
        out.error = r.error;
        out.message = r.message;
        return out;
    };
    const Walked w = walk(path);
    if (w.error) return fail(walkFailure(w, path, false));
    // Never held up: a FIFO nobody reads fails at once (ENXIO).
    const int how = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (mode == StreamMode::Append ? O_APPEND : 0);
    Fd fd;
    if (w.end) {
        // Opened again through the kernel's own link to it.
        const std::string self = "/proc/self/fd/" + std::to_string(w.end.get());
        fd.reset(::open(self.c_str(), how));
        if (!fd) return fail(failure(errno, "cannot open", path));
    } else {
        // What the walk found is judged before it is opened (a device is
        // never opened), and what was opened before anything is written.
        if (w.exists) {
            if (WriteResult refused = judgeEntry(w, w.st, path, EntryUse::Stream); !refused.ok()) return fail(refused);
        }
        // Not through a link put at the name since the walk looked at it.
        fd.reset(::openat(w.folder.get(), w.name.c_str(), how | O_CREAT | O_NOFOLLOW, newFileMode & 07777));
        if (!fd && errno == ENXIO) return fail(noDeviceOrReader(w, path));
        if (!fd) return fail(failure(errno, "cannot open", path));
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) return fail(failure(errno, "cannot open", path));
        if (WriteResult refused = judgeEntry(w, st, path, EntryUse::Stream); !refused.ok()) return fail(refused);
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
