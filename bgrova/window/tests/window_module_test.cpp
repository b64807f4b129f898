// bgrova's window as the program runs it: the module loaded from the
// program folder with dlopen and started through its entry, beside the
// shared libraries the program uses (the site-index curves, the settings
// files). What the window shows is read from the window system's own
// objects, so nothing of the module is linked into this test.
#include <dlfcn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "fileio.h"

namespace {

namespace fs = std::filesystem;

struct ShownBox {
    std::string caption, text;
};
std::vector<ShownBox> gBoxes;
bool gTimedOut = false;

// Answers what the window asks (a message box is read and accepted, any
// other modal dialog is cancelled) and ends the program once its main loop
// runs with nothing modal open.
void WatchWindow() {
    auto* timer = new QTimer(qApp);
    const auto start = std::chrono::steady_clock::now();
    QObject::connect(timer, &QTimer::timeout, [start] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                QString text = box->text();
                if (!box->informativeText().isEmpty()) text += "\n" + box->informativeText();
                gBoxes.push_back({box->windowTitle().toStdString(), text.toStdString()});
                box->done(QMessageBox::Ok);
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
            return;
        }
        const bool late = std::chrono::steady_clock::now() - start > std::chrono::seconds(60);
        if (QThread::currentThread()->loopLevel() == 1 || late) {
            gTimedOut = late;
            QCoreApplication::quit();
        }
    });
    timer->start(20);
}

class WindowModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bgrova_module_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        home_ = fs::current_path();
        // A window of this test never takes the command line of another
        // bgrova window on the same display.
        ::setenv("APPKIT_INSTANCE_TAG", ("module-test-" + std::to_string(::getpid())).c_str(), 1);
    }
    void TearDown() override {
        fs::current_path(home_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Starts the window as the program does, in the test's folder, with
    // `args` as its command line; false when the module cannot be run.
    bool RunWindow(std::vector<std::string> args) {
        const std::string module = fs::path(SUITE_RUNTIME_DIR) / "libbgrova_window.so";
        void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return false;
        using Entry = int (*)(int, char**);
        auto run = reinterpret_cast<Entry>(::dlsym(handle, "bgrova_run_windowed"));
        if (!run) return false;
        fs::current_path(dir_);
        static const bool watching = (qAddPreRoutine(WatchWindow), true);
        (void)watching;
        gBoxes.clear();
        args.insert(args.begin(), "bgrova");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        run(static_cast<int>(args.size()), argv.data());
        return !gTimedOut;
    }
    fs::path dir_, home_;
};

// Numbers of the settings file that the curves read (in the shared
// site-index library) and that the window's preferences read (in the
// module) are shown in the one box, as the windowless run prints them all.
TEST_F(WindowModuleTest, NotesBoxListsTheCurveChoicesAndThePreferences) {
    const std::string ini = (dir_ / "bgrova.ini").string();
    std::ofstream(ini, std::ios::binary) << "[We aren't using vexlor defaults]\nFDC Natural=14.5\n"
                                            "FDC Planted=abc\n[Preferences]\nFont Weight = 4,5\n";
    ASSERT_TRUE(RunWindow({})) << ::dlerror();

    std::vector<std::string> notes;
    for (const ShownBox& b : gBoxes)
        if (b.caption == "BatchGROVA Warning") notes.push_back(b.text);
    ASSERT_EQ(notes.size(), 1u);
    const std::string section = ini + ", [We aren't using vexlor defaults] ";
    EXPECT_EQ(notes[0],
              "These settings are not read as they are written:\n" + section +
                  "FDC Natural=14.5: more text after the number; 14 is used.\n" + section +
                  "FDC Planted=abc: no number; 14 is used.\n" + ini +
                  ", [Preferences] Font Weight=4,5: 4 is outside the weights a font has (100 to 900); 400 is used.");
}

// The standard output closed when the program started (and held on
// /dev/null by its main) is known to the window's run, which refuses it as
// the output instead of writing the tables into /dev/null.
TEST_F(WindowModuleTest, TheWindowKnowsTheStreamsTheProgramStartedWithout) {
    std::ofstream(dir_ / "bgrova.ini", std::ios::binary) << "[Preferences]\n";
    const std::string stands = SUITE_SOURCE_DIR "/data/stands";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(1);
        fileio::HoldStandardStreams();  // as the program's main does
        bool ran = RunWindow({stands + "/stands.dat", "/dev/stdout", stands + "/stands.fmt", stands, "/QTS"});
        bool refused = false;
        for (const ShownBox& b : gBoxes)
            refused |= b.text.find("write /dev/stdout: the program was started with its standard output closed") !=
                       std::string::npos;
        ::_exit(ran && refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
