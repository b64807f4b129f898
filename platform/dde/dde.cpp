/*
 * Runs DDE-style conversations over a local socket endpoint per service, each message being a
 * frame made of a 4-byte little-endian length and a payload whose first byte is its kind. On the
 * server side, CDDEServer takes sockets from an EndpointListener, buffers each one's input in a
 * DdeChannel, and serves one frame per conversation in each round of ProcessAll, passing connects
 * and transactions to the overridable HandleConnect and CDDEConnection hooks. Each transaction is
 * answered with a status, data or no-data frame. On the client side, DdeClientConversation sends
 * one frame and reads one answer per call over a blocking socket under a deadline, and a
 * thread-local ClientWait can end that wait early. A shared alive flag lets queued callbacks and
 * returning handlers notice that the server was destroyed.
 */
#include "dde.h"

#include "endpoint.h"
#include "listener.h"

#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace dde {

std::string EndpointDirectory(std::string* error) { return endpoint::Directory(error); }

std::string EndpointPath(const std::string& service, std::string* error) { return endpoint::PathFor(service, error); }

// Maps the DDEML error codes 0x4000-0x4011 to their message texts, which use "\n\r" line breaks;
// any other code gets the generic text.
const char* ErrorText(unsigned code) {
    switch (code) {
        case 0x4000: return "A request for a synchronous advise transaction has timed out.";
        case 0x4001: return "The response to the transaction caused the DDE_FBUSY bit to be set.";
        case 0x4002: return "A request for a synchronous data transaction has timed out.";
        case 0x4003:
            return "A DDEML function was called without first calling the DdeInitialize function,\n\r"
                   "or an invalid instance identifier\n\rwas passed to a DDEML function.";
        case 0x4004:
            return "An application initialized as APPCLASS_MONITOR has\n\rattempted to perform a DDE "
                   "transaction,\n\ror an application initialized as APPCMD_CLIENTONLY has \n\r"
                   "attempted to perform server transactions.";
        case 0x4005: return "A request for a synchronous execute transaction has timed out.";
        case 0x4006: return "A parameter failed to be validated by the DDEML.";
        case 0x4007: return "A DDEML application has created a prolonged race condition.";
        case 0x4008: return "A memory allocation failed.";
        case 0x4009: return "A transaction failed.";
        case 0x400A: return "A client's attempt to establish a conversation has failed.";
        case 0x400B: return "A request for a synchronous poke transaction has timed out.";
        case 0x400C: return "An internal call to the PostMessage function has failed. ";
        case 0x400D: return "Reentrancy problem.";
        case 0x400E:
            return "A server-side transaction was attempted on a conversation\n\rthat was terminated by "
                   "the client, or the server\n\rterminated before completing a transaction.";
        case 0x400F: return "An internal error has occurred in the DDEML.";
        case 0x4010: return "A request to end an advise transaction has timed out.";
        case 0x4011:
            return "An invalid transaction identifier was passed to a DDEML function.\n\rOnce the "
                   "application has returned from an XTYP_XACT_COMPLETE callback,\n\rthe transaction "
                   "identifier for that callback is no longer valid.";
        default: return "Unrecognised error type.";
    }
}

// Little-endian, low byte first: 0x1234 appends 0x34 and then 0x12.
void AppendU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// One length byte and then the bytes: "abc" appends 3, 'a', 'b', 'c'. A name longer than
// kMaxNameLength appends nothing and returns false, so the caller's payload is left untouched.
bool AppendString(std::vector<uint8_t>& out, const std::string& s) {
    if (s.size() > kMaxNameLength) return false;
    out.push_back(static_cast<uint8_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    return true;
}

// The length is of the payload alone: a 5-byte payload gets the header 05 00 00 00.
void AppendFrame(std::vector<uint8_t>& out, const std::vector<uint8_t>& payload) {
    uint32_t n = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace dde

using namespace dde;

namespace {

// Bounds-checked reader over one frame payload.
struct Reader {
    // `ok` is sticky: a failed read returns 0 or an empty string without moving `pos`, and nothing
    // sets `ok` back to true, so callers can check it once after several reads.
    const uint8_t* p;
    std::size_t n;
    std::size_t pos = 0;
    bool ok = true;
    uint8_t U8() {
        if (pos + 1 > n) {
            ok = false;
            return 0;
        }
        return p[pos++];
    }
    uint16_t U16() {
        if (pos + 2 > n) {
            ok = false;
            return 0;
        }
        uint16_t v = static_cast<uint16_t>(p[pos] | (p[pos + 1] << 8));
        pos += 2;
        return v;
    }
    // A length byte that runs past the end of the frame fails the whole read.
    std::string Str() {
        std::size_t len = U8();
        if (!ok || pos + len > n) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p + pos), len);
        pos += len;
        return s;
    }
    // Requires every byte to be consumed, so a frame with trailing bytes counts as malformed.
    bool AtEnd() const { return ok && pos == n; }
};

std::vector<uint8_t> Payload(uint8_t kind) { return std::vector<uint8_t>{kind}; }

}  // namespace

// ---------------------------------------------------------------- server side

namespace {

// What a conversation may hold at once: its unread requests (one whole
// frame) and its answers that the client has not taken yet. A client that
// sends without reading stops being read from, and stops being served,
// until it takes its answers; the others are served in turn meanwhile.
constexpr qsizetype kMaxPendingInput = static_cast<qsizetype>(kMaxFrame + 4);
// The input bound lets the buffer hold one largest frame with its header, which is what Pull reads
// up to. The output bound is the amount of unsent answer bytes at which CanServe stops serving
// that conversation.
constexpr qint64 kMaxPendingOutput = static_cast<qint64>(kMaxFrame + 4);
// Qt's own read buffer of a conversation's socket.
constexpr qint64 kSocketReadBuffer = 64 * 1024;

}  // namespace

// One accepted socket. `in` holds bytes read but not yet taken as frames, `conv` exists only after
// an accepted connect, and `dead` marks a dropped channel that ProcessAll's sweep deletes.
struct DdeChannel {
    QLocalSocket* socket = nullptr;
    QByteArray in;
    std::unique_ptr<CDDEConnection> conv;
    bool dead = false;
    bool peerGone = false;  // the client has closed; its complete frames are still served
};

CDDEConnection::~CDDEConnection() = default;

// A server-side close: the conversation is dropped without calling HandleDisconnect, and nothing
// happens once it is already detached.
void CDDEConnection::CloseConversation() {
    if (!server_ || !channel_) return;
    server_->Drop(channel_, false);
}

// The base conversation refuses execute and advise, has no data for any request, ignores pokes,
// and accepts its disconnect.
bool CDDEConnection::HandleExecute(const uint8_t*, std::size_t, uint16_t) { return false; }
std::optional<std::string> CDDEConnection::HandleRequest(const std::string&, uint16_t) { return std::nullopt; }
void CDDEConnection::HandlePoke(const std::string&, const uint8_t*, std::size_t, uint16_t) {}
bool CDDEConnection::HandleAdviseStart(const std::string&) { return false; }
void CDDEConnection::HandleAdviseStop(const std::string&) {}
bool CDDEConnection::HandleDisconnect() { return true; }

CDDEServer::CDDEServer() : alive_(std::make_shared<bool>(true)) {}

// The alive flag is cleared first, so pending timers see the server gone, and so does a handler
// returning into ProcessFrame. Socket signals are disconnected before abort, so no callback
// reaches this half-destroyed server.
CDDEServer::~CDDEServer() {
    *alive_ = false;
    for (auto& ch : channels_) {
        if (ch->conv) ch->conv->channel_ = nullptr;
        ch->conv.reset();
        if (ch->socket) {
            QObject::disconnect(ch->socket, nullptr, nullptr, nullptr);
            ch->socket->abort();
            delete ch->socket;
            ch->socket = nullptr;
        }
    }
    channels_.clear();
    // The endpoint is removed while it is still the one this server made.
    listener_.reset();
    delete context_;
}

// The default accepts every topic with a base conversation, which answers nothing useful.
std::unique_ptr<CDDEConnection> CDDEServer::HandleConnect(const std::string&) {
    return std::make_unique<CDDEConnection>();
}

void CDDEServer::HandleActivate() {}

int CDDEServer::ForeignPeersRefused() const { return listener_ ? listener_->ForeignCallers() : 0; }

// Counts only live channels that have finished a connect.
std::size_t CDDEServer::ConversationCount() const {
    std::size_t n = 0;
    for (auto& ch : channels_)
        if (!ch->dead && ch->conv) ++n;
    return n;
}

// RegisterService waits for the endpoint lock and asks a running owner to come forward;
// RetryService neither waits nor activates.
CDDEServer::Registration CDDEServer::RegisterService(const std::string& name, std::string* reason) {
    return Listen(name, reason, endpoint::kLockWaitMs, true);
}

CDDEServer::Registration CDDEServer::RetryService(const std::string& name, std::string* reason) {
    return Listen(name, reason, 0, false);
}

CDDEServer::Registration CDDEServer::Listen(const std::string& name, std::string* reason, int lockWaitMs,
                                            bool activateRunning) {
    std::string path = EndpointPath(name, reason);
    // An empty path means the endpoint could not be worked out; EndpointPath has already filled
    // `reason`.
    if (path.empty()) return Registration::Failed;
    if (listener_) {
        if (reason) *reason = "service already registered";
        return Registration::Failed;
    }
    // One program per service and user. Only an endpoint whose owner has
    // gone is taken over; a live owner, even one too busy to answer, keeps
    // it and is asked to come forward.
    auto listener = std::make_unique<EndpointListener>([this](QLocalSocket* sock) { OnNewConnection(sock); });
    switch (listener->Listen(path, reason, lockWaitMs)) {
        case endpoint::Listening::Taken:
            if (activateRunning) DdeClientConversation::SendActivate(name);
            return Registration::AlreadyRunning;
        case endpoint::Listening::Failed: return Registration::Failed;
        case endpoint::Listening::Listening: break;
    }
    name_ = name;
    // `context_` exists only after a successful registration; it owns the signal connections and
    // timers, and ScheduleProcess does nothing without it.
    context_ = new QObject();
    listener_ = std::move(listener);
    return Registration::Registered;
}

void CDDEServer::OnNewConnection(QLocalSocket* sock) {
    // Bounding Qt's buffer leaves a flooding client's surplus in the kernel instead of this
    // process's memory.
    sock->setReadBufferSize(kSocketReadBuffer);
    auto ch = std::make_unique<DdeChannel>();
    ch->socket = sock;
    // The lambdas capture the raw channel; Drop and the destructor disconnect the socket's signals
    // before the channel is deleted.
    DdeChannel* raw = ch.get();
    channels_.push_back(std::move(ch));
    QObject::connect(sock, &QLocalSocket::readyRead, context_, [this, raw] { OnReadyRead(raw); });
    QObject::connect(sock, &QLocalSocket::bytesWritten, context_, [this] { ScheduleProcess(); });
    QObject::connect(sock, &QLocalSocket::disconnected, context_, [this, raw] { OnDisconnected(raw); });
    // Bytes that arrived before the connections were made are read at once.
    if (sock->bytesAvailable() > 0) OnReadyRead(raw);
}

// Reads no more than the room left, so the buffer never exceeds kMaxPendingInput: if the largest
// frame and its header fit exactly and 10 bytes are buffered, at most that bound minus 10 is read,
// and the rest stays in the socket.
void CDDEServer::Pull(DdeChannel* ch) {
    if (ch->dead || !ch->socket) return;
    const qsizetype room = kMaxPendingInput - ch->in.size();
    if (room > 0 && ch->socket->bytesAvailable() > 0) ch->in.append(ch->socket->read(room));
}

void CDDEServer::OnReadyRead(DdeChannel* ch) {
    Pull(ch);
    ProcessAll();
}

// The client's complete frames are still served after it closes; ProcessAll drops the channel once
// no whole frame is left.
void CDDEServer::OnDisconnected(DdeChannel* ch) {
    if (ch->dead) return;
    ch->peerGone = true;
    Pull(ch);
    ProcessAll();
}

bool CDDEServer::CanServe(const DdeChannel* ch) const {
    return !ch->dead && ch->socket && ch->socket->bytesToWrite() < kMaxPendingOutput;
}

// A header of 03 00 00 00 needs at least 7 buffered bytes before it counts as a frame.
bool CDDEServer::HasFrame(const DdeChannel* ch) {
    if (ch->in.size() < 4) return false;
    const auto* h = reinterpret_cast<const uint8_t*>(ch->in.constData());
    uint32_t len = static_cast<uint32_t>(h[0]) | (static_cast<uint32_t>(h[1]) << 8) |
                   (static_cast<uint32_t>(h[2]) << 16) | (static_cast<uint32_t>(h[3]) << 24);
    // A bad length is a "frame" too: taking it closes the conversation.
    return len == 0 || len > kMaxFrame || static_cast<std::size_t>(ch->in.size()) >= 4u + len;
}

// Coalesces requests into one zero-delay timer; the copied alive flag stops the timer from
// touching a destroyed server.
void CDDEServer::ScheduleProcess() {
    if (processScheduled_ || !context_) return;
    processScheduled_ = true;
    auto alive = alive_;
    QTimer::singleShot(0, context_, [this, alive] {
        if (!*alive) return;
        processScheduled_ = false;
        ProcessAll();
    });
}

void CDDEServer::ProcessAll() {
    // A handler that runs a nested event loop (a message box) must not see
    // another transaction start: frames wait in their buffers and are taken
    // up when the handler has returned.
    if (inHandler_) {
        processQueued_ = true;
        return;
    }
    // A handler may destroy the server, so the flag is copied and checked after each frame.
    auto alive = alive_;
    processQueued_ = false;
    // One frame per conversation in each round, so that one client's burst
    // never holds up the others; the next round runs after the event loop
    // has delivered what arrived meanwhile.
    bool more = false;
    for (auto& ptr : channels_) {
        DdeChannel* ch = ptr.get();
        if (!ch->dead && CanServe(ch) && HasFrame(ch)) {
            ProcessFrame(ch);
            if (!*alive) return;
            // Refills the buffer the frame has just shortened from what the socket already holds.
            Pull(ch);
        }
        if (ch->dead) continue;
        if (HasFrame(ch)) {
            // Another round is scheduled only for conversations that can be served; a throttled
            // one resumes when bytesWritten schedules processing.
            more = more || CanServe(ch);
        } else if (ch->peerGone) {
            // A closed client with no whole frame left is dropped as a peer close, so its
            // conversation gets HandleDisconnect and any partial frame is discarded.
            Drop(ch, true);
        }
    }
    // Delete closed conversations; never while a handler runs.
    for (auto it = channels_.begin(); it != channels_.end();) {
        if ((*it)->dead) {
            std::unique_ptr<DdeChannel> ch = std::move(*it);
            it = channels_.erase(it);
            if (ch->conv) ch->conv->channel_ = nullptr;
            ch->conv.reset();
            if (ch->socket) {
                // The flush lets answers queued before the drop go out; deleteLater is used
                // because this may run inside one of the socket's own signals.
                ch->socket->flush();
                ch->socket->disconnectFromServer();
                ch->socket->deleteLater();
            }
        } else {
            ++it;
        }
    }
    // Also reruns when a handler queued work while it ran.
    if (more || processQueued_) ScheduleProcess();
}

// Expects HasFrame to be true for the channel; an impossible length closes the conversation
// without an answer.
void CDDEServer::ProcessFrame(DdeChannel* ch) {
    const auto* h = reinterpret_cast<const uint8_t*>(ch->in.constData());
    uint32_t len = static_cast<uint32_t>(h[0]) | (static_cast<uint32_t>(h[1]) << 8) |
                   (static_cast<uint32_t>(h[2]) << 16) | (static_cast<uint32_t>(h[3]) << 24);
    if (len == 0 || len > kMaxFrame) {
        Drop(ch, false);
        return;
    }
    // Each transaction works on its own copy of its frame.
    std::vector<uint8_t> frame(h + 4, h + 4 + len);
    // The frame is removed before the handler runs, so a nested round sees only the frames after
    // it.
    ch->in.remove(0, static_cast<qsizetype>(4u + len));
    auto alive = alive_;
    inHandler_ = true;
    bool keep = HandleFrame(ch, frame.data(), frame.size());
    // The server was destroyed inside the handler, so nothing of it may be touched, `inHandler_`
    // included.
    if (!*alive) return;
    inHandler_ = false;
    // A false result closes the conversation after its answer was sent.
    if (!keep) Drop(ch, false);
}

// Does nothing on a socket that is no longer connected; otherwise writes the framed answer and
// flushes it.
void CDDEServer::Send(DdeChannel* ch, const std::vector<uint8_t>& payload) {
    if (!ch->socket || ch->socket->state() != QLocalSocket::ConnectedState) return;
    std::vector<uint8_t> out;
    AppendFrame(out, payload);
    ch->socket->write(reinterpret_cast<const char*>(out.data()), static_cast<qint64>(out.size()));
    ch->socket->flush();
}

// Idempotent. Only a peer close calls HandleDisconnect, and the socket itself is closed later by
// ProcessAll's sweep.
void CDDEServer::Drop(DdeChannel* ch, bool peerClosed) {
    if (ch->dead) return;
    ch->dead = true;
    if (ch->conv) {
        ch->conv->channel_ = nullptr;
        if (peerClosed) ch->conv->HandleDisconnect();
    }
    if (ch->socket) QObject::disconnect(ch->socket, nullptr, nullptr, nullptr);
    // The socket is closed when the conversation is deleted, after the answer
    // of a transaction in progress has gone out.
    if (!inHandler_) {
        ScheduleProcess();
    } else {
        processQueued_ = true;
    }
}

// A zero-timeout poll for a hang-up that Qt may not have reported yet; POLLRDHUP is the Linux flag
// for a peer that shut down its writing side.
bool CDDEServer::PeerHasGone(const DdeChannel* ch) {
    if (ch->peerGone) return true;
    if (!ch->socket) return true;
    const qintptr fd = ch->socket->socketDescriptor();
    if (fd < 0) return true;
    pollfd pfd{static_cast<int>(fd), POLLRDHUP, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLRDHUP | POLLHUP)) != 0;
}

bool CDDEServer::HandleFrame(DdeChannel* ch, const uint8_t* p, std::size_t n) {
    Reader r{p, n};
    uint8_t kind = r.U8();
    if (!r.ok) return false;
    if (!ch->conv) {
        // Activate works without a conversation: it is answered with an acknowledging status and
        // the channel is closed.
        if (kind == kFrameActivate) {
            std::string service = r.Str();
            if (!r.AtEnd() || service != name_) return false;
            HandleActivate();
            std::vector<uint8_t> ans = Payload(kFrameStatus);
            AppendU16(ans, kFack);
            Send(ch, ans);
            return false;
        }
        // Any other frame before a connect closes the channel without an answer.
        if (kind != kFrameConnect) return false;
        std::string service = r.Str();
        std::string topic = r.Str();
        if (!r.AtEnd()) return false;
        std::unique_ptr<CDDEConnection> conv;
        // Wildcards (no service or no topic) are not answered. A client
        // that gave up waiting before its connect was taken up is gone:
        // nothing is made for it (a topic may make a document).
        if (!service.empty() && !topic.empty() && service == name_ && !PeerHasGone(ch)) conv = HandleConnect(topic);
        // HandleConnect may run a nested event loop during which the channel is dropped; then any
        // conversation it made is discarded and refused.
        if (!conv || ch->dead) {
            Send(ch, Payload(kFrameRefused));
            return false;
        }
        conv->topic_ = topic;
        conv->server_ = this;
        conv->channel_ = ch;
        ch->conv = std::move(conv);
        Send(ch, Payload(kFrameAccepted));
        return true;
    }

    CDDEConnection* conv = ch->conv.get();
    switch (kind) {
        case kFrameExecute: {
            uint16_t format = r.U16();
            if (!r.ok) return false;
            // The data is the rest of the frame after the format, cut to kReceiveBufferSize bytes.
            std::size_t size = std::min(n - r.pos, kReceiveBufferSize);
            std::vector<uint8_t> data(p + r.pos, p + r.pos + size);
            bool done = conv->HandleExecute(data.data(), data.size(), format);
            std::vector<uint8_t> ans = Payload(kFrameStatus);
            AppendU16(ans, done ? kFack : kNotProcessed);
            Send(ch, ans);
            return true;
        }
        case kFrameRequest: {
            std::string item = r.Str();
            uint16_t format = r.U16();
            if (!r.AtEnd()) return false;
            std::optional<std::string> text = conv->HandleRequest(item, format);
            if (!text) {
                Send(ch, Payload(kFrameNoData));
            } else {
                std::vector<uint8_t> ans = Payload(kFrameData);
                AppendU16(ans, format);
                ans.insert(ans.end(), text->begin(), text->end());
                ans.push_back(0);
                // An answer too large for one frame goes out as no-data, since the client refuses
                // any frame over kMaxFrame.
                if (ans.size() > kMaxFrame) {
                    Send(ch, Payload(kFrameNoData));
                } else {
                    Send(ch, ans);
                }
            }
            return true;
        }
        case kFramePoke: {
            std::string item = r.Str();
            uint16_t format = r.U16();
            if (!r.ok) return false;
            // A poke is always acknowledged, whatever the handler did with it.
            std::size_t size = std::min(n - r.pos, kReceiveBufferSize);
            std::vector<uint8_t> data(p + r.pos, p + r.pos + size);
            conv->HandlePoke(item, data.data(), data.size(), format);
            std::vector<uint8_t> ans = Payload(kFrameStatus);
            AppendU16(ans, kFack);
            Send(ch, ans);
            return true;
        }
        case kFrameAdvStart: {
            std::string item = r.Str();
            // The advise format is read only to check the frame's layout.
            r.U16();
            if (!r.AtEnd()) return false;
            bool yes = conv->HandleAdviseStart(item);
            std::vector<uint8_t> ans = Payload(kFrameStatus);
            AppendU16(ans, yes ? kFack : kNotProcessed);
            Send(ch, ans);
            return true;
        }
        case kFrameAdvStop: {
            std::string item = r.Str();
            if (!r.AtEnd()) return false;
            conv->HandleAdviseStop(item);
            std::vector<uint8_t> ans = Payload(kFrameStatus);
            // Stopping an advise is always answered with the not-processed status.
            AppendU16(ans, kNotProcessed);
            Send(ch, ans);
            return true;
        }
        default: return false;
    }
}

// ---------------------------------------------------------------- client side

namespace {

// Empty means a client waits only for its deadline.
thread_local dde::ClientWait tClientWait;

}  // namespace

// Saves the thread's previous wait and restores it on destruction, so scopes nest.
dde::ClientWaitScope::ClientWaitScope(ClientWait wait) : previous_(std::move(tClientWait)) {
    tClientWait = std::move(wait);
}

dde::ClientWaitScope::~ClientWaitScope() { tClientWait = std::move(previous_); }

bool dde::KeepWaiting(int waitedMs) { return !tClientWait || tClientWait(waitedMs); }

namespace {

using Clock = std::chrono::steady_clock;

// How long a client waits between two questions to its ClientWait.
constexpr int kWaitSliceMs = 25;

int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

int WaitedMs(Clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// The deadline of one call and when it began waiting.
struct CallClock {
    Clock::time_point start;
    Clock::time_point deadline;
};

CallClock StartCall(int timeoutMs) {
    const Clock::time_point now = Clock::now();
    return {now, now + std::chrono::milliseconds(timeoutMs)};
}

// Waits until fd is ready for `events`; false when the deadline passes, the
// thread's ClientWait ends the wait, or the wait fails. An interrupted wait
// returns true: the caller tries again.
bool WaitReady(int fd, short events, const CallClock& call) {
    // With a ClientWait installed, the poll runs in slices of kWaitSliceMs, so the callback is
    // asked at least that often. Without one, a single poll covers the whole remaining time.
    for (;;) {
        pollfd pfd{fd, events, 0};
        int left = RemainingMs(call.deadline);
        if (left == 0) return false;
        if (tClientWait) left = std::min(left, kWaitSliceMs);
        int rc = ::poll(&pfd, 1, left);
        if (rc > 0 || (rc < 0 && errno == EINTR)) return true;
        if (rc < 0) return false;
        // The waited time passed here is at least 1 ms; only RoundTrip's check before sending
        // passes 0.
        if (!KeepWaiting(std::max(1, WaitedMs(call.start)))) return false;
    }
}

bool SendAll(int fd, const uint8_t* p, std::size_t n, const CallClock& deadline) {
    while (n > 0) {
        // MSG_NOSIGNAL turns writing to a closed peer into an error return instead of SIGPIPE.
        ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k > 0) {
            p += k;
            n -= static_cast<std::size_t>(k);
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitReady(fd, POLLOUT, deadline)) return false;
            continue;
        }
        return false;
    }
    return true;
}

bool RecvAll(int fd, uint8_t* p, std::size_t n, const CallClock& deadline) {
    while (n > 0) {
        ssize_t k = ::recv(fd, p, n, 0);
        if (k > 0) {
            p += k;
            n -= static_cast<std::size_t>(k);
            continue;
        }
        if (k == 0) return false;  // the peer has gone
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitReady(fd, POLLIN, deadline)) return false;
            continue;
        }
        return false;
    }
    return true;
}

// One deadline covers sending the frame and reading the whole answer: with 5000 ms, a slow send
// leaves less time for the reply.
std::optional<std::vector<uint8_t>> RoundTrip(int fd, const std::vector<uint8_t>& payload, int timeoutMs) {
    // A wait that has ended sends nothing more.
    if (!KeepWaiting(0)) return std::nullopt;
    const CallClock deadline = StartCall(timeoutMs);
    std::vector<uint8_t> out;
    AppendFrame(out, payload);
    if (!SendAll(fd, out.data(), out.size(), deadline)) return std::nullopt;
    uint8_t h[4];
    if (!RecvAll(fd, h, 4, deadline)) return std::nullopt;
    uint32_t len = static_cast<uint32_t>(h[0]) | (static_cast<uint32_t>(h[1]) << 8) |
                   (static_cast<uint32_t>(h[2]) << 16) | (static_cast<uint32_t>(h[3]) << 24);
    // A zero or oversized length fails the call before anything is allocated.
    if (len == 0 || len > kMaxFrame) return std::nullopt;
    std::vector<uint8_t> in(len);
    if (!RecvAll(fd, in.data(), len, deadline)) return std::nullopt;
    return in;
}

// Connects to the service's endpoint, waiting up to the timeout while the
// server is too busy to take the connection; -1 on failure.
int ConnectEndpoint(const std::string& service, bool* noServer, int timeoutMs) {
    *noServer = false;
    // An owner that is None or Gone means no server, and no retry is made; only a Busy owner is
    // retried, every 10 ms until the deadline or until the ClientWait ends.
    std::string path = EndpointPath(service);
    if (path.empty()) return -1;
    const CallClock call = StartCall(timeoutMs);
    for (;;) {
        endpoint::Owner owner = endpoint::Owner::Failed;
        int fd = endpoint::Connect(path, &owner);
        if (fd >= 0) return fd;
        if (owner == endpoint::Owner::None || owner == endpoint::Owner::Gone) {
            *noServer = true;
            return -1;
        }
        if (owner != endpoint::Owner::Busy || RemainingMs(call.deadline) == 0) return -1;
        ::poll(nullptr, 0, 10);
        if (!KeepWaiting(std::max(1, WaitedMs(call.start)))) return -1;
    }
}

}  // namespace

std::unique_ptr<DdeClientConversation> DdeClientConversation::Connect(const std::string& service,
                                                                      const std::string& topic, ConnectResult* result,
                                                                      int timeoutMs) {
    ConnectResult dummy;
    // `result` may be null. An empty or too long service or topic is reported as Refused without
    // any connection being made.
    ConnectResult& res = result ? *result : dummy;
    res = ConnectResult::Failed;
    std::vector<uint8_t> payload = Payload(kFrameConnect);
    if (service.empty() || topic.empty() || !AppendString(payload, service) || !AppendString(payload, topic)) {
        res = ConnectResult::Refused;
        return nullptr;
    }
    bool noServer = false;
    int fd = ConnectEndpoint(service, &noServer, timeoutMs);
    if (fd < 0) {
        res = noServer ? ConnectResult::NoServer : ConnectResult::Failed;
        return nullptr;
    }
    auto ans = RoundTrip(fd, payload, timeoutMs);
    // Only an exact one-byte Accepted answer keeps the socket; every other outcome closes it.
    if (ans && ans->size() == 1 && (*ans)[0] == kFrameAccepted) {
        res = ConnectResult::Accepted;
        return std::unique_ptr<DdeClientConversation>(new DdeClientConversation(fd, topic));
    }
    if (ans && ans->size() == 1 && (*ans)[0] == kFrameRefused) res = ConnectResult::Refused;
    ::close(fd);
    return nullptr;
}

// Uses a one-shot connection, and returns true on any status answer, whatever its code.
bool DdeClientConversation::SendActivate(const std::string& service, int timeoutMs) {
    std::vector<uint8_t> payload = Payload(kFrameActivate);
    if (!AppendString(payload, service)) return false;
    bool noServer = false;
    int fd = ConnectEndpoint(service, &noServer, timeoutMs);
    if (fd < 0) return false;
    auto ans = RoundTrip(fd, payload, timeoutMs);
    ::close(fd);
    return ans && ans->size() == 3 && (*ans)[0] == kFrameStatus;
}

DdeClientConversation::~DdeClientConversation() { Disconnect(); }

void DdeClientConversation::Disconnect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// A transport failure closes the conversation, so every later call fails at once.
std::optional<std::vector<uint8_t>> DdeClientConversation::Transact(const std::vector<uint8_t>& payload) {
    if (fd_ < 0) return std::nullopt;
    if (payload.size() > kMaxFrame) return std::nullopt;
    auto ans = RoundTrip(fd_, payload, timeoutMs_);
    if (!ans) Disconnect();
    return ans;
}

namespace {
// A status answer is exactly three bytes: the kind, then a 16-bit little-endian code.
std::optional<uint16_t> StatusOf(const std::optional<std::vector<uint8_t>>& ans) {
    if (!ans || ans->size() != 3 || (*ans)[0] != kFrameStatus) return std::nullopt;
    return static_cast<uint16_t>((*ans)[1] | ((*ans)[2] << 8));
}
}  // namespace

// Besides a transport failure, an answer that is not a status also closes the conversation.
std::optional<uint16_t> DdeClientConversation::Execute(const void* data, std::size_t size, uint16_t format) {
    std::vector<uint8_t> payload = Payload(kFrameExecute);
    AppendU16(payload, format);
    const auto* b = static_cast<const uint8_t*>(data);
    if (size > 0) payload.insert(payload.end(), b, b + size);
    auto st = StatusOf(Transact(payload));
    if (!st) Disconnect();
    return st;
}

std::optional<std::string> DdeClientConversation::Request(const std::string& item, uint16_t format) {
    std::vector<uint8_t> payload = Payload(kFrameRequest);
    if (!AppendString(payload, item)) return std::nullopt;
    AppendU16(payload, format);
    auto ans = Transact(payload);
    if (!ans) return std::nullopt;
    // No data keeps the conversation open; any other malformed answer closes it.
    if (ans->size() == 1 && (*ans)[0] == kFrameNoData) return std::nullopt;
    if (ans->size() < 3 || (*ans)[0] != kFrameData) {
        Disconnect();
        return std::nullopt;
    }
    // Skips the kind byte and the two format bytes.
    std::string text(reinterpret_cast<const char*>(ans->data() + 3), ans->size() - 3);
    // The answer is a text with its NUL: keep what stands before the NUL.
    auto nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

std::optional<uint16_t> DdeClientConversation::Poke(const std::string& item, const void* data, std::size_t size,
                                                    uint16_t format) {
    std::vector<uint8_t> payload = Payload(kFramePoke);
    if (!AppendString(payload, item)) return std::nullopt;
    AppendU16(payload, format);
    const auto* b = static_cast<const uint8_t*>(data);
    if (size > 0) payload.insert(payload.end(), b, b + size);
    auto st = StatusOf(Transact(payload));
    if (!st) Disconnect();
    return st;
}

// Any status other than kFack counts as refused; as in the other calls, Transact closes the
// conversation on a transport failure.
bool DdeClientConversation::AdviseStart(const std::string& item, uint16_t format) {
    std::vector<uint8_t> payload = Payload(kFrameAdvStart);
    if (!AppendString(payload, item)) return false;
    AppendU16(payload, format);
    auto st = StatusOf(Transact(payload));
    return st && *st == kFack;
}
