// Private per-user socket endpoints: where the suite's programs listen for
// one another (the plotting service, the single-instance channels), how a
// listener takes an endpoint over, and how a caller connects to one.
//
// - The folder: the first of these that is, or can be made, a private
//   folder of this user (created 0700 when missing; refused when it is a
//   symlink, not a folder, or another user's; others' access taken away):
//   $XDG_RUNTIME_DIR/grova-dde when XDG_RUNTIME_DIR is a folder of this
//   user; /tmp/grova-dde-<uid>; <home>/.grova-dde-<host>. Another user who
//   makes /tmp/grova-dde-<uid> first (a folder open to all, or a link) only
//   moves the endpoints into the home folder, which no other user can
//   write to; the host's name keeps machines that share a home apart.
// - Listening takes over only an endpoint whose owner is gone (connecting
//   is refused). A live owner, even one too busy to accept, keeps it.
//   Listening, and ending it, run under a lock file beside the endpoint, so
//   two starts at once never both take it over, and a copy that ends never
//   removes its successor's. A lock that another process holds for longer
//   than a bounded time (a copy stopped or hung half-way) is not waited for:
//   listening then fails with a reason that says so.
// - Connecting checks that the listener runs as this user (SO_PEERCRED).
//
// Qt-free; plain POSIX calls. Never follows a symlink for the folder and
// never removes anything but a socket at the endpoint's own path.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace endpoint {

// The user's private endpoint folder, created when missing. Empty, with
// the reasons, when no candidate can be made safe.
std::string Directory(std::string* error = nullptr);

// The candidate folders in order (see above): `xdgRuntimeDir` as the
// environment has it (or null), the user, the user's home folder ("" for
// none) and the host's name (characters other than letters, digits, '.',
// '_' and '-' become '_'; a name of more than 32 characters is kept as its
// first 15, a '-' and 16 hex digits of a 64-bit FNV-1a hash of the whole
// name, so that machines whose long names differ anywhere use two
// folders).
std::vector<std::string> DirectoryCandidates(const char* xdgRuntimeDir, uid_t user, const std::string& home,
                                             const std::string& host);

// The first of `candidates` that is, or is made, a private folder of this
// user; empty with each candidate's reason (one a line) otherwise.
std::string FirstPrivateDirectory(const std::vector<std::string>& candidates, std::string* error = nullptr);

// True for names made of letters, digits, '.', '_' and '-', not starting
// with '.', at most 64 characters.
bool NameValid(const std::string& name);

// <Directory()>/<name>; empty (with a reason) for an invalid name, an
// unsafe folder, or a path too long for a socket address.
std::string PathFor(const std::string& name, std::string* error = nullptr);

// The user id of the process on the other side of a connected socket.
bool PeerUid(int fd, uid_t* uid);

enum class Accepted {
    Own,       // `*fd`: a caller running as this user
    Foreign,   // a caller running as another user: closed unanswered
    Empty,     // nobody waits
    TryLater,  // out of descriptors or memory: the callers stay queued
};
// Takes the next caller waiting on a listening socket. An Own caller's
// descriptor is non-blocking and closed on exec; the caller owns it.
Accepted AcceptNext(int listenFd, int* fd);

enum class Owner {
    None,     // no endpoint at the path
    Gone,     // a socket is there, nobody listens (connection refused)
    Live,     // connected to a listener of this user
    Busy,     // a listener is there but its queue is full: alive, not serving
    Foreign,  // connected, but the listener runs as another user
    Failed,   // anything else (not a socket, no descriptors, ...)
};

// What a connect() that failed with `error` says of the owner: None
// (ENOENT), Gone (ECONNREFUSED), Busy (EAGAIN, EWOULDBLOCK, EINPROGRESS: a
// listener whose queue is full), else Failed.
Owner OwnerOfConnectError(int error);

// Connects to the endpoint without waiting for the listener to accept.
// Answers a connected, non-blocking descriptor when the owner is Live,
// else -1; `owner` says which case it was.
int Connect(const std::string& path, Owner* owner);

enum class Listening { Listening, Taken, Failed };

struct ListenResult {
    Listening state = Listening::Failed;
    int fd = -1;              // the non-blocking listening socket (Listening)
    unsigned long inode = 0;  // identity of the socket file made
    unsigned long device = 0;
    std::string reason;  // why it Failed
};

// How long Listen and Release wait for the endpoint's lock.
inline constexpr int kLockWaitMs = 3000;

// Listens on the endpoint (mode 0600) unless a live owner holds it: Taken
// when the owner is Live or Busy. An endpoint whose owner is Gone is
// removed first; one held by another user, or that is not a socket, Failed;
// Failed too when the lock is held by another process for `lockWaitMs`.
ListenResult Listen(const std::string& path, int lockWaitMs = kLockWaitMs);

// Ends listening on an endpoint that Listen made: under the endpoint's
// lock, removes the endpoint if it is still that socket, then closes
// `listenFd`. Removed while it still listens, the socket's inode cannot
// have passed to a successor's socket; under the lock, no successor is
// half-way through taking the endpoint over.
void Release(const std::string& path, int listenFd, unsigned long inode, unsigned long device,
             int lockWaitMs = kLockWaitMs);

}  // namespace endpoint
