#include "aksystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QUrl>
#include <QWidget>
#include <cstdlib>
#include <unistd.h>

#include "akhelp.h"
#include "akui.h"

namespace appkit {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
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
  return ShowHelpFile(QStringLiteral("%1.html").arg(context), "There is no help page for this window.");
}

bool OpenDocument(const std::string& pathOrUrl) {
  QString s = q(pathOrUrl);
  if (s.startsWith("http://", Qt::CaseInsensitive) || s.startsWith("https://", Qt::CaseInsensitive)) {
    QUrl url(s, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    return ui().openUrl(url);
  }
  QFileInfo fi(s);
  if (s.isEmpty() || !fi.isFile()) return false;
  return ui().openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workingDir) {
  QStringList list;
  for (const auto& a : args) list << q(a);
  return QProcess::startDetached(q(program), list, q(workingDir));
}

int RunAndWait(const std::string& program, const std::vector<std::string>& args,
               const std::string& workingDir, int timeoutMs, const std::function<bool()>& cancel) {
  QProcess proc;
  QStringList list;
  for (const auto& a : args) list << q(a);
  if (!workingDir.empty()) proc.setWorkingDirectory(q(workingDir));
  proc.start(q(program), list);
  if (!proc.waitForStarted(10000)) return -1;
  QElapsedTimer clock;
  clock.start();
  while (!proc.waitForFinished(50)) {
    if (proc.state() == QProcess::NotRunning) break;
    QCoreApplication::processEvents();
    if ((timeoutMs > 0 && clock.elapsed() > timeoutMs) || (cancel && cancel())) {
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
  for (const QString& dir : path.split(':', Qt::SkipEmptyParts)) {
    QDir d(dir);
    if (!d.exists()) continue;
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files)) {
      if (fi.fileName().compare(q(name), Qt::CaseInsensitive) == 0)
        return fi.absoluteFilePath().toStdString();
    }
  }
  return std::string();
}

// --- single instance -----------------------------------------------------------

SingleInstance::SingleInstance(const std::string& key, QObject* parent)
    : QObject(parent), key_(key) {}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::serverName(const std::string& key) {
  std::string name = key + "-" + std::to_string(static_cast<long>(getuid()));
  if (const char* tag = std::getenv("APPKIT_INSTANCE_TAG"); tag && *tag) name += std::string("-") + tag;
  return name;
}

bool SingleInstance::listen() {
  if (server_) return true;
  QString name = q(serverName(key_));
  {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(300)) return false;  // another copy serves
  }
  QLocalServer::removeServer(name);  // a stale socket of a crashed copy
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) {
    delete server_;
    server_ = nullptr;
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      auto serve = [this, s] {
        if (!s->canReadLine()) return;
        QByteArray line = s->readLine().trimmed();
        QByteArray payload;
        if (line.startsWith("activate ")) {
          payload = QByteArray::fromBase64(line.mid(9));
        } else if (line != "activate") {
          return;
        }
        if (window_) {
          window_->showNormal();
          window_->raise();
          window_->activateWindow();
        }
        s->write("ok\n");
        s->flush();
        emit activated();
        if (!payload.isNull()) {
          // The sender's folder, then its arguments, each ended by a NUL.
          QStringList parts;
          for (const QByteArray& part : payload.split('\0')) parts << QString::fromUtf8(part);
          if (!parts.isEmpty() && parts.back().isEmpty()) parts.removeLast();
          QString folder = parts.isEmpty() ? QString() : parts.takeFirst();
          emit commandLine(folder, parts);
        }
      };
      connect(s, &QLocalSocket::readyRead, this, serve);
      serve();  // the line may have come with the connection
    }
  });
  return true;
}

bool SingleInstance::sendActivate(const std::string& key, int timeoutMs) {
  return send(key, QByteArray("activate\n"), timeoutMs);
}

bool SingleInstance::sendCommandLine(const std::string& key, const std::string& folder,
                                     const std::vector<std::string>& args, int timeoutMs) {
  QByteArray payload = QByteArray::fromStdString(folder);
  payload.append('\0');
  for (const std::string& a : args) {
    payload.append(QByteArray::fromStdString(a));
    payload.append('\0');
  }
  return send(key, "activate " + payload.toBase64() + "\n", timeoutMs);
}

bool SingleInstance::send(const std::string& key, const QByteArray& message, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(q(serverName(key)));
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(message);
  socket.flush();
  bool answered = socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
  socket.disconnectFromServer();
  return answered;
}

}  // namespace appkit
