// Private per-user socket endpoints: where the suite's programs listen for
// one another (the plotting service, the single-instance channels), how a
// listener takes an endpoint over, and how a caller connects to one.
//
// - The folder: $XDG_RUNTIME_DIR/grova-dde when that is a folder of this
//   user, otherwise /tmp/grova-dde-<uid>; created 0700 when missing and
//   refused when it is a symlink, not a folder, or another user's.
// - Listening takes over only an endpoint whose owner is gone (connecting
//   is refused). A live owner, even one too busy to accept, keeps it.
//   Listening runs under a lock file beside the endpoint, so two starts at
//   once never both take it over.
// - Connecting checks that the listener runs as this user (SO_PEERCRED).
//
// Qt-free; plain POSIX calls. Never follows a symlink for the folder and
// never removes anything but a socket at the endpoint's own path.
#pragma once

#include <string>
#include <sys/types.h>

namespace endpoint {

// The user's private endpoint folder, created when missing. Empty, with a
// reason, when it cannot be made safe.
std::string Directory(std::string* error = nullptr);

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
  std::string reason;       // why it Failed
};

// Listens on the endpoint (mode 0600) unless a live owner holds it: Taken
// when the owner is Live or Busy. An endpoint whose owner is Gone is
// removed first; one held by another user, or that is not a socket, Failed.
ListenResult Listen(const std::string& path);

// Removes the endpoint if it is still the socket that Listen made.
void Remove(const std::string& path, unsigned long inode, unsigned long device);

}  // namespace endpoint
