#include "endpoint.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace endpoint {

namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Makes `dir` a private folder of this user: created 0700 when missing;
// refused when it is not a real folder or belongs to someone else.
bool EnsurePrivateDir(const std::string& dir, std::string* error) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        SetError(error, "cannot create " + dir + ": " + std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        SetError(error, "cannot inspect " + dir + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetError(error, dir + " is not a folder");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        SetError(error, dir + " belongs to another user");
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
        SetError(error, "cannot make " + dir + " private: " + std::strerror(errno));
        return false;
    }
    return true;
}

bool MakeAddress(const std::string& path, sockaddr_un* addr) {
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);  // cp1252: a socket path, never in a file
    return true;
}

// The user's home folder: $HOME when it is an absolute path, else the
// user database's; "" when there is none.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// Holds the lock file beside an endpoint while it lives. Another process
// that holds it for longer than `waitMs` (one stopped or hung half-way) is
// not waited for: the lock is then not held, with errno EWOULDBLOCK.
class EndpointLock {
public:
    EndpointLock(const std::string& path, int waitMs) {
        const int how = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;  // named-write: the endpoint's lock, no data
        fd_ = ::open((path + ".lock").c_str(), how, 0600);
        if (fd_ < 0) return;
        timespec start{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            const int e = errno;
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            const long long waited = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
            if ((e != EWOULDBLOCK && e != EINTR) || waited >= waitMs) {
                ::close(fd_);
                fd_ = -1;
                errno = e;
                return;
            }
            const timespec pause{0, 20 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    ~EndpointLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    EndpointLock(const EndpointLock&) = delete;
    EndpointLock& operator=(const EndpointLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// What the folder name keeps of a host name (characters other than
// letters, digits, '.', '_' and '-' as '_'): all of a short name; of a
// longer one its first characters and a hash of the whole name, so that
// two long names that differ anywhere name two folders.
std::string HostTag(const std::string& host) {
    constexpr std::size_t kPlainMax = 32, kKept = 15;
    std::string tag;
    for (char c : host) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        tag += ok ? c : '_';
    }
    if (host.size() <= kPlainMax) return tag;
    // FNV-1a, 64 bits, over the name's bytes.
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : host) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return tag.substr(0, kKept) + "-" + hex;
}

}  // namespace

std::vector<std::string> DirectoryCandidates(const char* xdgRuntimeDir, uid_t user, const std::string& home,
                                             const std::string& host) {
    std::vector<std::string> dirs;
    if (xdgRuntimeDir && xdgRuntimeDir[0] == '/') {
        struct stat st {};
        if (::stat(xdgRuntimeDir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == user)
            dirs.push_back(std::string(xdgRuntimeDir) + "/grova-dde");
    }
    dirs.push_back("/tmp/grova-dde-" + std::to_string(user));
    if (!home.empty() && home[0] == '/') {
        const std::string tag = HostTag(host);
        dirs.push_back((home.size() > 1 ? home : std::string()) + "/.grova-dde" + (tag.empty() ? "" : "-" + tag));
    }
    return dirs;
}

std::string FirstPrivateDirectory(const std::vector<std::string>& candidates, std::string* error) {
    std::string reasons;
    for (const std::string& dir : candidates) {
        std::string why;
        if (EnsurePrivateDir(dir, &why)) return dir;
        reasons += (reasons.empty() ? "" : "\n") + why;
    }
    SetError(error, reasons.empty() ? std::string("no folder for the endpoints") : reasons);
    return {};
}

std::string Directory(std::string* error) {
    return FirstPrivateDirectory(
        DirectoryCandidates(std::getenv("XDG_RUNTIME_DIR"), ::geteuid(), HomeFolder(), HostName()), error);
}

bool NameValid(const std::string& s) {
    if (s.empty() || s.size() > 64 || s[0] == '.') return false;
    for (char c : s) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string PathFor(const std::string& name, std::string* error) {
    if (!NameValid(name)) {
        SetError(error, "invalid endpoint name");
        return {};
    }
    std::string dir = Directory(error);
    if (dir.empty()) return {};
    std::string path = dir + "/" + name;
    sockaddr_un addr;
    if (!MakeAddress(path + ".lock", &addr)) {
        SetError(error, "endpoint path too long: " + path);
        return {};
    }
    return path;
}

bool PeerUid(int fd, uid_t* uid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
    *uid = cred.uid;
    return true;
}

Accepted AcceptNext(int listenFd, int* fd) {
    for (;;) {
        const int c = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return Accepted::Empty;
            return Accepted::TryLater;
        }
        uid_t uid = 0;
        if (!PeerUid(c, &uid) || uid != ::geteuid()) {
            ::close(c);
            return Accepted::Foreign;
        }
        *fd = c;
        return Accepted::Own;
    }
}

Owner OwnerOfConnectError(int error) {
    // A listener whose queue is full answers EAGAIN: it lives, it is only
    // not accepting. Refused means a socket file without a listener.
    if (error == ENOENT) return Owner::None;
    if (error == ECONNREFUSED) return Owner::Gone;
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS) return Owner::Busy;
    return Owner::Failed;
}

int Connect(const std::string& path, Owner* owner) {
    *owner = Owner::Failed;
    sockaddr_un addr;
    if (!MakeAddress(path, &addr)) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        *owner = OwnerOfConnectError(errno);
        ::close(fd);
        return -1;
    }
    uid_t uid = 0;
    if (!PeerUid(fd, &uid)) {
        ::close(fd);
        return -1;
    }
    if (uid != ::geteuid()) {
        *owner = Owner::Foreign;
        ::close(fd);
        return -1;
    }
    *owner = Owner::Live;
    return fd;
}

ListenResult Listen(const std::string& path, int lockWaitMs) {
    ListenResult r;
    auto fail = [&r, &path](const char* what) {
        r.state = Listening::Failed;
        r.reason = std::string(what) + " " + path + ": " + std::strerror(errno);
        return r;
    };
    sockaddr_un addr;
    if (!MakeAddress(path, &addr)) {
        errno = ENAMETOOLONG;
        return fail("cannot use");
    }
    // One start at a time decides who owns the endpoint.
    const EndpointLock lock(path, lockWaitMs);
    if (!lock.held()) {
        if (errno != EWOULDBLOCK) return fail("cannot lock");
        r.state = Listening::Failed;
        const std::string waited = lockWaitMs % 1000 == 0 ? std::to_string(lockWaitMs / 1000) + " s"
                                                          : std::to_string(lockWaitMs) + " ms";
        r.reason = "another process of this user has held " + path + ".lock for over " + waited +
                   " (a copy that is stopped or does not respond)";
        return r;
    }

    Owner owner = Owner::Failed;
    int probe = Connect(path, &owner);
    if (probe >= 0) ::close(probe);
    switch (owner) {
        case Owner::Live:
        case Owner::Busy: r.state = Listening::Taken; return r;
        case Owner::Foreign:
            r.state = Listening::Failed;
            r.reason = path + " is held by another user";
            return r;
        case Owner::Gone: {
            // The owner has ended: remove what it left, but only a socket.
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) return fail("cannot inspect");
            if (!S_ISSOCK(st.st_mode)) {
                r.state = Listening::Failed;
                r.reason = path + " is not a socket";
                return r;
            }
            // named-write: a socket its ended owner left, checked a socket just above
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail("cannot remove");
            break;
        }
        case Owner::None: break;
        case Owner::Failed: return fail("cannot reach");
    }

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return fail("cannot make a socket for");
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return fail("cannot bind");
    }
    ::chmod(path.c_str(), 0600);
    if (::listen(fd, SOMAXCONN) != 0) {
        int e = errno;
        // named-write: the socket this call just made, on a failed listen
        ::unlink(path.c_str());
        ::close(fd);
        errno = e;
        return fail("cannot listen on");
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        r.inode = st.st_ino;
        r.device = st.st_dev;
    }
    r.state = Listening::Listening;
    r.fd = fd;
    return r;
}

void Release(const std::string& path, int listenFd, unsigned long inode, unsigned long device, int lockWaitMs) {
    // Without the lock (it could not be made, or another process holds it
    // for too long) the order alone still keeps a successor's endpoint.
    const EndpointLock lock(path, lockWaitMs);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == inode && st.st_dev == device)
        // named-write: this endpoint's own socket, checked by its inode
        ::unlink(path.c_str());
    if (listenFd >= 0) ::close(listenFd);
}

}  // namespace endpoint
