#include "listener.h"

#include <QLocalSocket>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

EndpointListener::EndpointListener(std::function<void(QLocalSocket*)> onCaller) : onCaller_(std::move(onCaller)) {}

EndpointListener::~EndpointListener() {
    context_.reset();
    if (fd_ >= 0) endpoint::Release(path_, fd_, inode_, device_);
}

endpoint::Listening EndpointListener::Listen(const std::string& path, std::string* reason, int lockWaitMs) {
    if (fd_ >= 0) {
        if (reason) *reason = "already listening on " + path_;
        return endpoint::Listening::Failed;
    }
    endpoint::ListenResult r = endpoint::Listen(path, lockWaitMs);
    if (r.state != endpoint::Listening::Listening) {
        if (reason) *reason = r.reason;
        return r.state;
    }
    path_ = path;
    fd_ = r.fd;
    inode_ = r.inode;
    device_ = r.device;
    context_ = std::make_unique<QObject>();
    notifier_ = new QSocketNotifier(static_cast<qintptr>(fd_), QSocketNotifier::Read, context_.get());
    QObject::connect(notifier_, &QSocketNotifier::activated, context_.get(), [this] { AcceptAll(); });
    // A first call on the notifier while descriptors are plentiful: the
    // sanitizer build checks an object's type through a pipe on first use,
    // which it could not make once the descriptors have run out.
    notifier_->setEnabled(true);
    return endpoint::Listening::Listening;
}

void EndpointListener::AcceptAll() {
    for (;;) {
        int fd = -1;
        const endpoint::Accepted got = endpoint::AcceptNext(fd_, &fd);
        if (got == endpoint::Accepted::Empty) return;
        if (got == endpoint::Accepted::TryLater) {
            // Out of descriptors or memory: the callers wait in the queue and are
            // taken up once descriptors are free again.
            notifier_->setEnabled(false);
            QTimer::singleShot(kRetryMs, context_.get(), [this] { notifier_->setEnabled(true); });
            return;
        }
        if (got == endpoint::Accepted::Foreign) {
            ++foreign_;
            continue;
        }
        auto* socket = new QLocalSocket();
        if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            delete socket;
            ::close(fd);
            continue;
        }
        onCaller_(socket);
    }
}
