// Test support: runs a service on its own thread with an event loop, so
// that blocking clients on the test's thread can talk to it.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ddetest {

// A fresh folder of the test's own in the temporary folder (TMPDIR, else
// /tmp), named `<prefix>-XXXXXX` and removed with the object. Its path is
// empty when it cannot be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        std::string tmpl = (base / (prefix + "-XXXXXX")).string();
        if (const char* d = ::mkdtemp(tmpl.data())) path_ = d;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Whether another user may pass through every folder above `path`, as the
// tests that act as another user need of the folder they make in the
// temporary folder (a private TMPDIR keeps the other user out).
inline bool OthersCanPassAbove(const std::string& path) {
    for (std::filesystem::path p = std::filesystem::path(path).parent_path(); !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        if (p == p.root_path()) break;
    }
    return true;
}

// Points this process's endpoints at a fresh private folder, so tests never
// meet a real service or each other. Call before any service starts.
// The folder is removed when the test program ends.
inline void UsePrivateRuntimeDir() {
    struct Dir {
        TempFolder folder{"ddetest"};
        Dir() {
            if (!folder.path().empty()) ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        }
    };
    static Dir dir;
}

inline QCoreApplication* App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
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
    void Run(const std::function<void()>& f) { QMetaObject::invokeMethod(context_, f, Qt::BlockingQueuedConnection); }
    // Holds the service thread, as a stopped program's is held, from the
    // moment this returns until the promise it answers is set (which the
    // test must do before the thread ends).
    std::shared_ptr<std::promise<void>> Hold() {
        auto letGo = std::make_shared<std::promise<void>>();
        std::shared_future<void> held = letGo->get_future().share();
        auto holding = std::make_shared<std::promise<void>>();
        std::future<void> holds = holding->get_future();
        QMetaObject::invokeMethod(
            context_,
            [holding, held] {
                holding->set_value();
                held.wait();
            },
            Qt::QueuedConnection);
        holds.wait();
        return letGo;
    }
    // Runs f on the service thread and returns what it returned.
    template <class F> auto Call(F f) {
        decltype(f()) r{};
        Run([&] { r = f(); });
        return r;
    }

private:
    QThread thread_;
    QObject* context_;
};

}  // namespace ddetest
