/*
 * Serves help pages from a folder, opens files and web addresses, starts or runs programs,
 * searches PATH, and runs the single-instance channel. The help folder lives in one function-local
 * string: SetHelpFolder writes it and ShowHelpFile reads it. For the channel, listen() creates an
 * EndpointListener whose callback hands each new socket to take(). serve() then reads one line,
 * raises the window, answers "ok" and emits activated and, when there is a payload, commandLine.
 * The static send() is the other side: it connects, writes one line and waits for the answer.
 */
#include "aksystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QProcess>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

#include "endpoint.h"
#include "listener.h"

#include "akhelp.h"
#include "akui.h"
#include "akcase.h"

namespace appkit {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
// A function-local static is created on first use, so SetHelpFolder and the help calls never see
// it before it is initialised.
std::string& helpFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

void SetHelpFolder(const std::string& folder) { helpFolder() = folder; }
std::string HelpFolder() { return helpFolder(); }

namespace {
// Says that the help set has no such page, and which page that is (the
// owner: the active window).
void NoHelpPage(const char* text, const QString& page) {
    std::string said = text;
    // The box shows the caller's text, a blank line, and then either the lack of a folder or the
    // full path of the missing page.
    said += helpFolder().empty() ? std::string("\n\nNo help folder is set.")
                                 : "\n\n" + page.toStdString() + " is missing.";
    MessageBox(QApplication::activeWindow(), said, "Help", Icon::Information);
}

bool ShowHelpFile(const QString& name, const char* missing) {
    QFileInfo page(QDir(q(helpFolder())).filePath(name));
    if (helpFolder().empty() || !page.isFile()) {
        NoHelpPage(missing, page.absoluteFilePath());
        return false;
    }
    return ShowHelpPage(page.absoluteFilePath().toStdString());
}
}  // namespace

bool ShowHelpContents() { return ShowHelpFile("index.html", "There is no help contents page."); }

bool ShowHelp(int context) {
    // For example, context 42 looks for "42.html" in the help folder.
    return ShowHelpFile(QStringLiteral("%1.html").arg(context), "There is no help page for this window.");
}

bool OpenDocument(const std::string& pathOrUrl) {
    QString s = q(pathOrUrl);
    if (StartsNoCase(pathOrUrl, "http://") || StartsNoCase(pathOrUrl, "https://")) {
        QUrl url(s, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) return false;
        return ui().openUrl(url);
    }
    QFileInfo fi(s);
    // Only existing plain files pass; folders and missing paths answer false. The path is made
    // absolute before it becomes a file URL.
    if (s.isEmpty() || !fi.isFile()) return false;
    return ui().openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

bool StartDetached(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir) {
    QStringList list;
    for (const auto& a : args) list << q(a);
    return QProcess::startDetached(q(program), list, q(workingDir));
}

int RunAndWait(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
               int timeoutMs, const std::function<bool()>& cancel) {
    QProcess proc;
    QStringList list;
    for (const auto& a : args) list << q(a);
    if (!workingDir.empty()) proc.setWorkingDirectory(q(workingDir));
    proc.start(q(program), list);
    // If the program has not started within 10 seconds, the answer is -1 and nothing more is
    // waited for.
    if (!proc.waitForStarted(10000)) return -1;
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms and processes events between polls so the windows keep repainting. The
    // time-out counts from after the start, not from the call.
    while (!proc.waitForFinished(50)) {
        // waitForFinished also answers false for a process that is no longer running; without this
        // check the loop would spin until the time-out.
        if (proc.state() == QProcess::NotRunning) break;
        QCoreApplication::processEvents();
        if ((timeoutMs > 0 && clock.elapsed() > timeoutMs) || (cancel && cancel())) {
            // A killed program gets up to 2 seconds to end before -1 is answered.
            proc.kill();
            proc.waitForFinished(2000);
            return -1;
        }
    }
    if (proc.exitStatus() != QProcess::NormalExit) return -1;
    return proc.exitCode();
}

std::string FindOnPath(const std::string& name) {
    QString path = qEnvironmentVariable("PATH");
    // Folders are searched in PATH order, with empty entries skipped. Every file in each folder is
    // compared, and the first match wins.
    for (const QString& dir : path.split(':', Qt::SkipEmptyParts)) {
        QDir d(dir);
        if (!d.exists()) continue;
        for (const QFileInfo& fi : d.entryInfoList(QDir::Files)) {
            if (EqualNoCase(fi.fileName().toStdString(), name)) return fi.absoluteFilePath().toStdString();
        }
    }
    return std::string();
}

// --- single instance -----------------------------------------------------------

namespace {

// An endpoint name may hold letters, digits, '.', '_' and '-' only.
std::string EndpointSafe(const std::string& s) {
    // Each byte is checked on its own, so every byte of a multi-byte UTF-8 character becomes its
    // own '_'.
    std::string out = s;
    for (char& c : out) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
        if (!ok) c = '_';
    }
    return out;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& key, QObject* parent) : QObject(parent), key_(key) {}

SingleInstance::~SingleInstance() = default;

int SingleInstance::refused() const { return tooLong_ + unreadable_ + (listener_ ? listener_->ForeignCallers() : 0); }

std::string SingleInstance::serverName(const std::string& key) {
    // For example, key "bgrova" with DISPLAY ":0" gives "bgrova-instance-:0", which the filter
    // turns into "bgrova-instance-_0".
    std::string name = key + "-instance";
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) display = std::getenv("WAYLAND_DISPLAY");
    if (display && *display) name += "-" + std::string(display);
    if (const char* tag = std::getenv("APPKIT_INSTANCE_TAG"); tag && *tag) name += std::string("-") + tag;
    name = EndpointSafe(name);
    // A name over 64 bytes keeps its first 47 bytes, then '-' and 16 hex digits, which is 64 bytes
    // again. The digest is taken of the full name, so the part that was cut off still affects the
    // result.
    if (name.size() > 64) {
        // Long tags: a readable start and a digest of the whole name.
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016llx",
                      static_cast<unsigned long long>(std::hash<std::string>{}(name)));
        name = name.substr(0, 47) + "-" + digest;
    }
    return endpoint::PathFor(name);
}

bool SingleInstance::listen() {
    // Calling it again while serving changes nothing.
    if (listener_) return true;
    const std::string path = serverName(key_);
    if (path.empty()) return false;
    // A copy that serves, even one too busy to answer now, keeps the channel;
    // an endpoint left by a copy that ended is taken over.
    auto listener = std::make_unique<EndpointListener>([this](QLocalSocket* s) { take(s); });
    if (listener->Listen(path) != endpoint::Listening::Listening) return false;
    listener_ = std::move(listener);
    return true;
}

void SingleInstance::take(QLocalSocket* s) {
    // With this object as parent, a socket that never disconnects is still deleted along with it.
    s->setParent(this);
    // Never more than one line is held: a longer one ends the connection.
    s->setReadBufferSize(kMaxLine);
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QLocalSocket::readyRead, this, [this, s] { serve(s); });
    // The readyRead connection only covers data that arrives later, so data that is already
    // buffered is served here.
    serve(s);  // the line may have come with the connection
}

void SingleInstance::drop(QLocalSocket* s) {
    // The handlers are disconnected first so that no queued readyRead calls serve on a socket that
    // is going away. deleteLater is used because drop may run inside that socket's own signal.
    QObject::disconnect(s, nullptr, this, nullptr);
    s->abort();
    s->deleteLater();
}

void SingleInstance::serve(QLocalSocket* s) {
    if (!s->canReadLine()) {
        if (s->bytesAvailable() >= kMaxLine) {
            ++tooLong_;
            drop(s);
        }
        return;
    }
    // trimmed() removes the newline and any surrounding blanks, so "activate " with nothing after
    // it counts as plain "activate".
    QByteArray line = s->readLine().trimmed();
    QByteArray payload;
    if (line.startsWith("activate ")) {
        // Base64 throughout, or the line is not one this channel speaks.
        auto decoded = QByteArray::fromBase64Encoding(line.mid(9), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            ++unreadable_;
            drop(s);
            return;
        }
        payload = *decoded;
    } else if (line != "activate") {
        // A line this channel does not speak: closed unanswered, as no
        // sender of this suite writes one.
        ++unreadable_;
        drop(s);
        return;
    }
    if (window_) {
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
    }
    // The answer is written and flushed before the signals, so slow slots do not delay it.
    s->write("ok\n");
    s->flush();
    emit activated();
    if (!payload.isNull()) {
        // The sender's folder, then its arguments, each ended by a NUL.
        std::vector<std::string> parts;
        // For example, the payload "d\0a\0b\0" splits into "d", "a", "b" and "". The final empty
        // part comes from the last NUL and is dropped, leaving folder "d" and arguments "a" and
        // "b".
        for (const QByteArray& part : payload.split('\0')) parts.push_back(part.toStdString());
        if (!parts.empty() && parts.back().empty()) parts.pop_back();
        std::string folder;
        if (!parts.empty()) {
            folder = parts.front();
            parts.erase(parts.begin());
        }
        emit commandLine(folder, parts);
    }
}

bool SingleInstance::sendActivate(const std::string& key, int timeoutMs) {
    return send(key, QByteArray("activate\n"), timeoutMs);
}

bool SingleInstance::sendCommandLine(const std::string& key, const std::string& folder,
                                     const std::vector<std::string>& args, int timeoutMs) {
    // Every part ends with a NUL, which the receiver splits on. Base64 lets NULs and any other
    // bytes travel inside one text line.
    QByteArray payload = QByteArray::fromStdString(folder);
    payload.append('\0');
    for (const std::string& a : args) {
        payload.append(QByteArray::fromStdString(a));
        payload.append('\0');
    }
    return send(key, "activate " + payload.toBase64() + "\n", timeoutMs);
}

bool SingleInstance::send(const std::string& key, const QByteArray& message, int timeoutMs) {
    // kMaxLine counts the newline too. Base64 makes the payload about four thirds longer, so the
    // limit on arguments is lower than kMaxLine.
    if (message.size() > kMaxLine) return false;
    const std::string path = serverName(key);
    if (path.empty()) return false;
    QElapsedTimer clock;
    clock.start();
    int fd = -1;
    for (;;) {
        endpoint::Owner owner = endpoint::Owner::Failed;
        fd = endpoint::Connect(path, &owner);  // checks that the copy is this user's
        if (fd >= 0) break;
        // Only an endpoint that reports Busy is tried again, every 10 ms until the time-out; any
        // other failure answers false at once.
        if (owner != endpoint::Owner::Busy || clock.elapsed() >= timeoutMs) return false;
        QThread::msleep(10);
    }
    QLocalSocket socket;
    // Once adopted, the descriptor belongs to the socket. When adopting it fails, it is closed
    // here instead.
    if (!socket.setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        return false;
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0 && clock.elapsed() < timeoutMs)
        if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, timeoutMs - clock.elapsed())))) break;
    const bool written = socket.bytesToWrite() == 0;
    QByteArray answer;
    // Reading goes on until a newline arrives, the time is used up, or nothing more comes.
    while (!answer.contains('\n') && clock.elapsed() < timeoutMs &&
           socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, timeoutMs - clock.elapsed()))))
        answer += socket.readAll();
    // A copy that is alive but busy has the whole line queued and acts on it
    // when it serves again: it has taken it. One that closed without
    // answering has not.
    const bool queued = written && answer.isEmpty() && socket.state() == QLocalSocket::ConnectedState;
    socket.abort();
    return answer.startsWith("ok") || queued;
}

}  // namespace appkit
