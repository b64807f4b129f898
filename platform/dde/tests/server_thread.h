// Test support: runs a service on its own thread with an event loop, so
// that blocking clients on the test's thread can talk to it.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace ddetest {

// Points this process's endpoints at a fresh private folder, so tests never
// meet a real service or each other. Call before any service starts.
// The folder is removed when the test program ends.
inline void UsePrivateRuntimeDir() {
  struct Dir {
    std::string path;
    Dir() {
      char tmpl[] = "/tmp/ddetest-XXXXXX";
      if (const char* d = ::mkdtemp(tmpl)) path = d;
      if (!path.empty()) ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~Dir() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  };
  static Dir dir;
}

inline QCoreApplication* App() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return app;
}

class ServerThread {
 public:
  ServerThread() {
    App();
    context_ = new QObject;
    context_->moveToThread(&thread_);
    thread_.start();
  }
  ~ServerThread() {
    Run([this] { context_->deleteLater(); });
    thread_.quit();
    thread_.wait();
  }
  // Runs f on the service thread and waits for it.
  void Run(const std::function<void()>& f) {
    QMetaObject::invokeMethod(context_, f, Qt::BlockingQueuedConnection);
  }
  // Runs f on the service thread and returns what it returned.
  template <class F>
  auto Call(F f) {
    decltype(f()) r{};
    Run([&] { r = f(); });
    return r;
  }

 private:
  QThread thread_;
  QObject* context_;
};

}  // namespace ddetest
