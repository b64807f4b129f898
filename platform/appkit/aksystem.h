// Help by context number, opening documents and web addresses, starting
// programs without a shell, the per-user single-instance channel, and the
// search for a file on PATH.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EndpointListener;
class QLocalSocket;

namespace appkit {

// The help set: a folder of HTML pages, "<n>.html" for context n and
// "index.html" for the contents, shown in the suite's help window
// (akhelp.h). When no help folder is set or the page is missing, a box
// says that there is no such page and which file is missing, and the
// answer is false.
void SetHelpFolder(const std::string& folder);
std::string HelpFolder();
bool ShowHelp(int context);
bool ShowHelpContents();

// Opens a plain existing file, or an http/https address, with the
// desktop's viewer; anything else (other schemes, folders, missing files)
// is refused with false.
bool OpenDocument(const std::string& pathOrUrl);

// Starts a program by path with an argument list, detached, no shell.
bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workingDir = std::string());

// Runs a program by path with an argument list (no shell) and waits for it,
// keeping the windows alive. Answers its exit code; -1 when it cannot
// start, crashes, times out (timeoutMs > 0) or when `cancel` answers true
// (the program is then killed).
int RunAndWait(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
               int timeoutMs, const std::function<bool()>& cancel = {});

// The first file named `name` (compared without regard to case) in the
// folders of PATH; "" when none.
std::string FindOnPath(const std::string& name);

// One listening channel per program, user and display. The running
// program serves it; a second copy sends "activate" (or its command line)
// and the first restores and raises its main window.
//
// The channel is a socket in the user's private endpoint folder (see
// platform/dde/endpoint.h), served as the plotting service's is
// (platform/dde/listener.h): only this user can reach it, both sides check
// the other's user id, and only an endpoint whose owner has gone is taken
// over. The protocol is one line ("activate" or "activate <base64>") and
// the answer "ok"; a line longer than kMaxLine, any other line, and an
// "activate" whose text is not base64 close the connection unanswered.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The longest line the channel takes, its newline included.
    static constexpr int kMaxLine = 64 * 1024;

    // key: the program's name, e.g. "bgrova".
    explicit SingleInstance(const std::string& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The channel's socket path for a key: "<key>-instance" in the endpoint
    // folder, followed by the display's name (DISPLAY, else WAYLAND_DISPLAY)
    // when there is one, and by the value of APPKIT_INSTANCE_TAG when that is
    // set, so that test runs side by side never reach each other's programs.
    // Empty when the folder cannot be made safe.
    static std::string serverName(const std::string& key);
    // Starts serving; false when another copy is already serving (the
    // caller then sends it "activate" and ends), or the channel cannot be
    // made.
    bool listen();
    // Asks the copy serving `key` to activate; false when there is none or
    // it closed the connection unanswered. A copy that is alive but too busy
    // to answer within the time-out has the line queued: true.
    static bool sendActivate(const std::string& key, int timeoutMs = 1000);
    // Hands a command line (the sender's current folder and its arguments)
    // to the copy serving `key`, which comes forward and emits commandLine;
    // false as for sendActivate (or when the line would be longer than
    // kMaxLine).
    static bool sendCommandLine(const std::string& key, const std::string& folder, const std::vector<std::string>& args,
                                int timeoutMs = 1000);
    // The window that "activate" restores and raises.
    void setWindow(QWidget* window) { window_ = window; }
    // Connections closed unanswered: another user's, a line too long, or a
    // line the channel cannot read.
    int refused() const;

signals:
    void activated();
    // A second copy's command line (after activated): its folder and its
    // arguments as the bytes it was started with (a file name need not be
    // UTF-8).
    void commandLine(const std::string& folder, const std::vector<std::string>& args);

private:
    static bool send(const std::string& key, const QByteArray& message, int timeoutMs);
    void take(QLocalSocket* s);
    void serve(QLocalSocket* s);
    void drop(QLocalSocket* s);
    std::string key_;
    std::unique_ptr<EndpointListener> listener_;
    QWidget* window_ = nullptr;
    int tooLong_ = 0;
    int unreadable_ = 0;
};

}  // namespace appkit
