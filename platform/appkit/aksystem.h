// Help by context number, opening documents and web addresses, starting
// programs without a shell, the per-user single-instance channel, and the
// search for a file on PATH.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;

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
int RunAndWait(const std::string& program, const std::vector<std::string>& args,
               const std::string& workingDir, int timeoutMs,
               const std::function<bool()>& cancel = {});

// The first file named `name` (compared without regard to case) in the
// folders of PATH; "" when none.
std::string FindOnPath(const std::string& name);

// One listening channel per program and user. The running program serves
// it; a second copy sends "activate" and the first restores and raises its
// main window.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // key: the program's name, e.g. "bgrova".
  explicit SingleInstance(const std::string& key, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Per-user server name for a key. With APPKIT_INSTANCE_TAG set in the
  // environment its value is appended, so that test runs side by side
  // never reach each other's programs.
  static std::string serverName(const std::string& key);
  // Starts serving; false when another copy is already serving (the
  // caller then sends it "activate" and ends).
  bool listen();
  // Asks the copy serving `key` to activate; false when none answers.
  static bool sendActivate(const std::string& key, int timeoutMs = 1000);
  // Hands a command line (the sender's current folder and its arguments)
  // to the copy serving `key`, which comes forward and emits commandLine;
  // false when none answers.
  static bool sendCommandLine(const std::string& key, const std::string& folder,
                              const std::vector<std::string>& args, int timeoutMs = 1000);
  // The window that "activate" restores and raises.
  void setWindow(QWidget* window) { window_ = window; }

 signals:
  void activated();
  // A second copy's command line (after activated).
  void commandLine(const QString& folder, const QStringList& args);

 private:
  static bool send(const std::string& key, const QByteArray& message, int timeoutMs);
  std::string key_;
  QLocalServer* server_ = nullptr;
  QWidget* window_ = nullptr;
};

}  // namespace appkit
