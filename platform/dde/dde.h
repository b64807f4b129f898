// Local conversation transport: named services, topics and synchronous
// execute/request/poke transactions between programs of one user.
//
// A service listens on one Unix-domain socket per user, in a private folder
// (mode 0700, owned by the user) under $XDG_RUNTIME_DIR, or /tmp when that is
// not set. Every conversation is one socket connection; the server checks the
// peer's user id on accept. Frames are length-prefixed and capped; see
// docs/plotting.md for the frame layout.
//
// Strings travel as bytes (Windows-1252 text) and are compared exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EndpointListener;
class QLocalSocket;
class QObject;

namespace dde {

// Transaction status of an execute or poke.
constexpr uint16_t kFack = 0x8000;
constexpr uint16_t kNotProcessed = 0x0000;
constexpr uint16_t kBusy = 0x4000;

// Clipboard format of plain text.
constexpr uint16_t kCfText = 1;

// Service, topic and item texts longer than this are refused.
constexpr std::size_t kMaxNameLength = 255;
// A frame longer than this closes the connection.
constexpr std::size_t kMaxFrame = 1u << 20;
// At most this many bytes of an execute or poke reach the handler.
constexpr std::size_t kReceiveBufferSize = 65535;

// Frame kinds (first payload byte).
enum FrameKind : uint8_t {
    kFrameConnect = 0x01,   // str service, str topic
    kFrameExecute = 0x02,   // u16 format, bytes
    kFrameRequest = 0x03,   // str item, u16 format
    kFramePoke = 0x04,      // str item, u16 format, bytes
    kFrameAdvStart = 0x05,  // str item, u16 format
    kFrameAdvStop = 0x06,   // str item
    kFrameActivate = 0x07,  // str service
    kFrameAccepted = 0x81,
    kFrameRefused = 0x82,
    kFrameStatus = 0x83,  // u16 status
    kFrameData = 0x84,    // u16 format, bytes
    kFrameNoData = 0x85,
};

// The private folder of this user's endpoints, created when missing. Empty,
// with a reason, when it cannot be made safe (wrong owner, not a folder).
std::string EndpointDirectory(std::string* error = nullptr);
// The socket path of a service. Service names are letters, digits, '.', '_'
// and '-' (not starting with '.'); others give an empty path.
std::string EndpointPath(const std::string& service, std::string* error = nullptr);

// Text of the "DDE Error" box for an error code (0x4000-0x4011), or
// "Unrecognised error type.".
const char* ErrorText(unsigned code);
constexpr const char* kErrorCaption = "DDE Error";
// The code reported when a service cannot be registered.
constexpr unsigned kErrorRegistration = 0x400F;

// What the client calls of this thread do while they wait for their peer.
// The wait is asked before a call sends anything (waitedMs 0) and every few
// tens of milliseconds while the call waits, with the milliseconds that call
// has waited so far; false ends the call as failed at once (asked before
// sending, nothing is sent). Without one, calls wait up to their time-outs.
// Other waits of a client (a program's start) may ask it with -1.
using ClientWait = std::function<bool(int waitedMs)>;
// Sets the wait of this thread's client calls while the object lives; the
// one set before comes back when it ends.
class ClientWaitScope {
public:
    explicit ClientWaitScope(ClientWait wait);
    ~ClientWaitScope();
    ClientWaitScope(const ClientWaitScope&) = delete;
    ClientWaitScope& operator=(const ClientWaitScope&) = delete;

private:
    ClientWait previous_;
};
// Asks this thread's wait, if any (true without one).
bool KeepWaiting(int waitedMs);

// Appends one frame (u32 payload length, then the payload) to out.
void AppendFrame(std::vector<uint8_t>& out, const std::vector<uint8_t>& payload);
// Appends a length-prefixed string (u8 length); false when it is too long.
bool AppendString(std::vector<uint8_t>& out, const std::string& s);
void AppendU16(std::vector<uint8_t>& out, uint16_t v);

}  // namespace dde

class CDDEServer;
struct DdeChannel;

// One server-side conversation. Subclasses override the handlers; every
// handler runs on the server's thread, one transaction at a time.
class CDDEConnection {
public:
    CDDEConnection() = default;
    virtual ~CDDEConnection();
    CDDEConnection(const CDDEConnection&) = delete;
    CDDEConnection& operator=(const CDDEConnection&) = delete;

    const std::string& Topic() const { return topic_; }
    CDDEServer* Server() const { return server_; }
    bool IsConnected() const { return channel_ != nullptr; }

    // Ends the conversation from the server's side: the client's next call
    // fails. The conversation object is deleted by the server soon after
    // (never inside this call).
    void CloseConversation();

    // Execute: data cut to the receive buffer; true = carried out (DDE_FACK).
    virtual bool HandleExecute(const uint8_t* data, std::size_t size, uint16_t format);
    // Request: the answer text (sent with its NUL), or none (no data).
    virtual std::optional<std::string> HandleRequest(const std::string& item, uint16_t format);
    // Poke: always acknowledged.
    virtual void HandlePoke(const std::string& item, const uint8_t* data, std::size_t size, uint16_t format);
    // Advise loops are not offered: start answers false.
    virtual bool HandleAdviseStart(const std::string& item);
    virtual void HandleAdviseStop(const std::string& item);
    // The client has ended the conversation; true lets the server delete it.
    virtual bool HandleDisconnect();

private:
    friend class CDDEServer;
    std::string topic_;
    CDDEServer* server_ = nullptr;
    DdeChannel* channel_ = nullptr;
};

// A named service. Lives on one thread with a running Qt event loop; all
// conversations are served on that thread, each transaction in its order of
// arrival and the conversations in turn (one transaction each per round).
// A conversation holds at most one unread request frame and one frame's
// worth of answers its client has not taken; beyond that its client is not
// read from until it reads. The endpoint is served by an EndpointListener
// (listener.h): a failed accept (no descriptors left) leaves it listening
// and is tried again shortly, and the server's end removes it cleanly.
class CDDEServer {
public:
    CDDEServer();
    virtual ~CDDEServer();  // closes and deletes every conversation
    CDDEServer(const CDDEServer&) = delete;
    CDDEServer& operator=(const CDDEServer&) = delete;

    enum class Registration { Registered, AlreadyRunning, Failed };
    // Listens on the service's endpoint. When a live server of this user
    // already holds it, sends it an activate and answers AlreadyRunning. A
    // stale endpoint is removed. Failed comes with an error code for
    // dde::ErrorText and a reason (which endpoint, and why it cannot be had).
    Registration RegisterService(const std::string& name, std::string* reason = nullptr);
    // Tries once more to take the service after a start that could not
    // (Failed), without waiting for the endpoint's lock: Registered when it
    // is had now; AlreadyRunning, without asking that server to come
    // forward, when a live server of this user holds it; Failed, with the
    // reason, while the lock is held or the endpoint cannot be had. Made
    // for a timer of the event loop: it never blocks.
    Registration RetryService(const std::string& name, std::string* reason = nullptr);
    const std::string& GetObjectName() const { return name_; }

    // Topic resolution: a new conversation, or none to refuse. The base
    // accepts any topic with a plain conversation.
    virtual std::unique_ptr<CDDEConnection> HandleConnect(const std::string& topic);
    // Another start of the program asked this one to come forward.
    virtual void HandleActivate();

    std::size_t ConversationCount() const;
    // Connections that were refused because the peer was another user.
    int ForeignPeersRefused() const;

private:
    friend class CDDEConnection;
    Registration Listen(const std::string& name, std::string* reason, int lockWaitMs, bool activateRunning);
    void OnNewConnection(QLocalSocket* sock);
    void OnReadyRead(DdeChannel* ch);
    void OnDisconnected(DdeChannel* ch);
    // Moves what a conversation may still hold from its socket into its buffer.
    void Pull(DdeChannel* ch);
    // True while the client has taken its earlier answers (within the bound).
    bool CanServe(const DdeChannel* ch) const;
    static bool HasFrame(const DdeChannel* ch);
    // True when the client has closed its end (it reads no answer).
    static bool PeerHasGone(const DdeChannel* ch);
    void ScheduleProcess();
    void ProcessAll();
    void ProcessFrame(DdeChannel* ch);
    bool HandleFrame(DdeChannel* ch, const uint8_t* p, std::size_t n);
    void Send(DdeChannel* ch, const std::vector<uint8_t>& payload);
    void Drop(DdeChannel* ch, bool peerClosed);

    std::string name_;
    std::unique_ptr<EndpointListener> listener_;
    QObject* context_ = nullptr;  // owns the server's timers and connections
    std::list<std::unique_ptr<DdeChannel>> channels_;
    bool inHandler_ = false;
    bool processQueued_ = false;
    bool processScheduled_ = false;
    std::shared_ptr<bool> alive_;
};

// The client half: one blocking conversation with a service. Calls run no
// event loop of their own; each waits at most its timeout, and a dead peer
// fails at once. While a call waits it asks the thread's dde::ClientWait,
// which may keep windows alive and end the wait. Any failure ends the
// conversation.
class DdeClientConversation {
public:
    enum class ConnectResult { Accepted, Refused, NoServer, Failed };
    static std::unique_ptr<DdeClientConversation> Connect(const std::string& service, const std::string& topic,
                                                          ConnectResult* result = nullptr, int timeoutMs = 5000);
    ~DdeClientConversation();
    DdeClientConversation(const DdeClientConversation&) = delete;
    DdeClientConversation& operator=(const DdeClientConversation&) = delete;

    bool IsAlive() const { return fd_ >= 0; }
    const std::string& Topic() const { return topic_; }
    void SetTimeout(int ms) { timeoutMs_ = ms; }

    // Execute: the status (kFack, kNotProcessed, ...), none when the
    // conversation failed.
    std::optional<uint16_t> Execute(const void* data, std::size_t size, uint16_t format = dde::kCfText);
    // Request: the answer without its ending NUL; none for no data or failure.
    std::optional<std::string> Request(const std::string& item, uint16_t format = dde::kCfText);
    std::optional<uint16_t> Poke(const std::string& item, const void* data, std::size_t size,
                                 uint16_t format = dde::kCfText);
    // Advise loops are refused by our servers; answers the server's word.
    bool AdviseStart(const std::string& item, uint16_t format = dde::kCfText);
    void Disconnect();

    // Sends the transport's activate to a running service; false when none
    // answers.
    static bool SendActivate(const std::string& service, int timeoutMs = 2000);

private:
    DdeClientConversation(int fd, std::string topic) : fd_(fd), topic_(std::move(topic)) {}
    // Sends a frame and reads the answer frame; none on failure.
    std::optional<std::vector<uint8_t>> Transact(const std::vector<uint8_t>& payload);
    int fd_ = -1;
    std::string topic_;
    int timeoutMs_ = 10000;
};
