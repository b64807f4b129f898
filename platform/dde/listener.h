// Serving a private endpoint (endpoint.h) from a Qt event loop: the one
// accept loop of the plotting service's server and the programs'
// single-instance channels.
//
// The listener lives on the thread that calls Listen, whose event loop must
// run. Each caller that runs as this user is handed over as a connected
// QLocalSocket; another user's connection is closed unanswered and counted.
// An accept that fails for want of descriptors or memory leaves the
// endpoint listening: the callers wait in the queue and accepting resumes
// kRetryMs later. Destroying the listener ends it with endpoint::Release:
// the endpoint is removed while it still listens, under its lock, so a copy
// that starts meanwhile takes it over cleanly and keeps it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "endpoint.h"

class QLocalSocket;
class QObject;
class QSocketNotifier;

class EndpointListener {
public:
    static constexpr int kRetryMs = 100;

    // `onCaller` receives each caller of this user; it owns the socket (which
    // has no parent).
    explicit EndpointListener(std::function<void(QLocalSocket*)> onCaller);
    ~EndpointListener();
    EndpointListener(const EndpointListener&) = delete;
    EndpointListener& operator=(const EndpointListener&) = delete;

    // Listens on `path` (endpoint::Listen, waiting at most `lockWaitMs` for
    // its lock): Taken when a live copy holds it; Failed with `*reason` when
    // it cannot be had or this one listens already.
    endpoint::Listening Listen(const std::string& path, std::string* reason = nullptr,
                               int lockWaitMs = endpoint::kLockWaitMs);
    bool IsListening() const { return fd_ >= 0; }
    // Connections closed unanswered because the caller was another user.
    int ForeignCallers() const { return foreign_; }

private:
    void AcceptAll();

    std::function<void(QLocalSocket*)> onCaller_;
    std::string path_;
    int fd_ = -1;
    unsigned long inode_ = 0;
    unsigned long device_ = 0;
    int foreign_ = 0;
    std::unique_ptr<QObject> context_;  // owns the notifier and the retry timers
    QSocketNotifier* notifier_ = nullptr;
};
