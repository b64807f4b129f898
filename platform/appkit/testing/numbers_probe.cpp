// Loaded into a program under test (LD_PRELOAD) by NumbersAtStartUp: when
// the program enters its event loop, it writes what the C library does
// with numbers at that moment to the file named by
// APPKIT_NUMBERS_PROBE_FILE and ends the program there. It stands in for
// the event loops of Qt's application objects, and answers every modal
// dialog before it shows with Yes (a box of OK alone takes it as OK), so
// that what the program does at start-up (the question whether to run a
// changed batch file, the run and its summary box) runs through; it links
// nothing of Qt.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

[[noreturn]] void ReportAndEnd() {
    if (const char* path = std::getenv("APPKIT_NUMBERS_PROBE_FILE")) {
        if (std::FILE* f = std::fopen(path, "w")) {  // named-write: the test's report file, named by the test
            const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
            const char* monetary = std::setlocale(LC_MONETARY, nullptr);
            char printed[32];
            std::snprintf(printed, sizeof printed, "%.2f", 1.5);
            const bool readRight = std::strtod("12.5", nullptr) == 12.5;  // number-reader: probes the C library itself
            std::fprintf(f, "numeric=%s\nmonetary=%s\nprinted=%s\nread=%s\n", numeric ? numeric : "?",
                         monetary ? monetary : "?", printed, readRight ? "12.5" : "not 12.5");
            std::fclose(f);
        }
    }
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace

// The event loops of QApplication, QGuiApplication and QCoreApplication.
extern "C" int ProbeApplicationExec() __asm__("_ZN12QApplication4execEv");
extern "C" int ProbeGuiApplicationExec() __asm__("_ZN15QGuiApplication4execEv");
extern "C" int ProbeCoreApplicationExec() __asm__("_ZN16QCoreApplication4execEv");
extern "C" int ProbeApplicationExec() { ReportAndEnd(); }
// QDialog::exec: QMessageBox::Yes at once.
extern "C" int ProbeDialogExec(void*) __asm__("_ZN7QDialog4execEv");
extern "C" int ProbeDialogExec(void*) { return 0x00004000; }
extern "C" int ProbeGuiApplicationExec() { ReportAndEnd(); }
extern "C" int ProbeCoreApplicationExec() { ReportAndEnd(); }
