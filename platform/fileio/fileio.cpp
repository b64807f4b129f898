// The replacing save: a file is replaced through a temporary file beside
// it, written whole, flushed, given the old file's owner, group, mode and
// access list and renamed over it within the folder the walk ended in, so
// that a save never loses the old contents and replaces only the file the
// walk judged. A file the user may not write is left alone with words that
// say whose it is and what to do. Temporaries left by saves that were
// killed midway are named so that they are known and removed. Also the
// texts every failure is told in, and the save notice.
#include "fileio_internal.h"

namespace fileio {

using namespace detail;

namespace detail {

constexpr const char* kSuffix = ".tmp";
constexpr std::size_t kRandomLetters = 6;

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
// itself only where `zeroAllowed`), read whole: the parts of a temporary's
// name, and a descriptor's number in a path the user gave (/dev/fd/N,
// ownDescriptorAt).
bool parseNumber(const std::string& text, std::size_t digits, bool zeroAllowed, unsigned long long* value) {
    if (text.empty() || text.size() > digits) return false;
    if (text[0] == '0' && (text.size() > 1 || !zeroAllowed)) return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const unsigned d = static_cast<unsigned>(c - '0');
        if (v > (ULLONG_MAX - d) / 10) return false;
        v = v * 10 + d;  // number-reader: a temporary's name digits or a /dev/fd/N number, read whole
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

// What a FIFO, a socket or a device is, in words.
std::string kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISBLK(mode)) return "a disk device";
    if (S_ISCHR(mode)) return "a device";
    return "a special file";
}

// A failure with words of its own instead of the system's reason.
WriteResult refusal(int error, const std::string& message) {
    WriteResult r;
    r.error = error;
    r.message = message;
    return r;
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

}  // namespace detail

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

namespace detail {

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

}  // namespace detail

void SetSaveNotice(std::function<void(const std::string& note)> notice) {
    const std::lock_guard<std::mutex> hold(gSaveNoticeLock);
    gSaveNotice = std::move(notice);
}

WriteResult WriteFileAtomically(const std::string& path, std::string_view data, mode_t newFileMode) {
    const Walked w = walk(path);
    if (w.error) return walkFailure(w, path, true);
    if (WriteResult noted = recordRefusal(w, path); !noted.ok()) return noted;
    ExpectedSaveTarget* expected = expectedSaveTarget(path);
    if (WriteResult other = unexpectedTargetRefusal(expected, w, path); !other.ok()) return other;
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
    struct stat madeFile {};
    const bool madeKnown = ::fstat(fd.get(), &madeFile) == 0;
    if (::close(fd.release()) != 0) return abandon(failure(errno, "cannot write", path));
    if (WriteResult r = putInPlace(w, temp, path); !r.ok()) return abandon(r);
    if (madeKnown) noteSaveMade(expected, madeFile);
    WriteResult saved;
    saved.note = note;
    if (!note.empty()) tellSaveNote(note);
    return saved;
}

}  // namespace fileio
