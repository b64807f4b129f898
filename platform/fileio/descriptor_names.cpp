// Names of the process's own descriptors. A folder is the process's
// descriptor folder (/proc/self/fd, /proc/<pid>/fd, the fd folder of one
// of its threads) by what it is, never by how a path spelled it; a name in
// it that is a descriptor's number names that descriptor. Such a
// descriptor is written as it is (a second descriptor of it, never
// reopened or emptied), unless it is open for reading only, not open, or
// a standard one the program was started without (HoldStandardStreams).
#include "fileio_internal.h"

namespace fileio {

using namespace detail;

namespace detail {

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
    out.held = true;
    out.fd = ::fcntl(held, F_DUPFD_CLOEXEC, 3);
    if (out.fd < 0) {
        out.error = errno;
        out.message = failure(errno, "cannot open", path).message;
    }
    return out;
}

}  // namespace detail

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

}  // namespace fileio
