// Times a batch run with the window (the progress dialog and its gauge)
// against the same run without a window in one process, over a generated
// input of N stands (the good stands of the sample batch, repeated), in the
// Standard format with the error file on, as
//
//   bgrova in out fmt mapfolder /E            (the window runs it at once)
//   bgrova in out fmt mapfolder /E /NO_UI     (BGROVA_WORKERS=1)
//
// do. Each round times the window program's start with its run, the same
// run again as the Run command starts it (the progress dialog, then the
// output view filled), and the windowless run; the last line gives the
// medians over the rounds and the ratios of the two window figures to the
// windowless one. A box of the run is answered at once and named on stderr.
//
//   bgrova_window_bench [stands] [rounds]
//
// Run it from the folder that holds the species database (build/<x>/bin),
// on a display (or with QT_QPA_PLATFORM=offscreen).
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "aktesting.h"
#include "akbenchargs.h"
#include "aktext.h"
#include "bench_stands.h"
#include "bgrova_app.h"
#include "bgrova_doc.h"
#include "command_line.h"

namespace fs = std::filesystem;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const long count = appkit::WholeArgument(argc, argv, 1, 20000, 1, 100000000);
    const int rounds = static_cast<int>(appkit::WholeArgument(argc, argv, 2, 3, 1, 1000));
    QApplication qt(argc, argv);
    // A box of the run (there should be none) is answered at once and named.
    appkit::testing::ScriptedUi ui;
    const fs::path data = fs::path(SUITE_SOURCE_DIR) / "data/stands";
    const fs::path dir = fs::temp_directory_path() / ("bgrova_window_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Without a settings file of its own in the current folder the program
    // would take the one beside the database.
    std::ofstream(dir / "bgrova.ini") << "[Preferences]\n";  // named-write: the bench's own scratch folder

    // named-write: the bench's input in its own scratch folder
    WriteBenchStands(data / "stands.dat", dir / "in.dat", count);
    const std::string in = (dir / "in.dat").string(), fmt = (data / "stands.fmt").string();
    const std::string here = fs::current_path().string();
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); };

    std::vector<double> started, windowed, windowless;
    for (int r = 0; r < rounds; ++r) {
        {
            TBGrovaApp::Environment env;
            env.programDir = here;
            env.cwd = dir.string();
            env.usePath = false;
            env.instanceKey.clear();
            TBGrovaApp app(env);
            const auto t0 = Clock::now();
            const int code = app.Start({in, (dir / "window.out").string(), fmt, data.string(), "/E"});
            started.push_back(seconds(t0));
            if (code != -1) std::fprintf(stderr, "the window run ended with %d\n", code);
            // The same run again, as the Run command starts it.
            TBGrovaDocument* doc = app.currentDocument();
            const auto t1 = Clock::now();
            if (doc) doc->Run();
            windowed.push_back(seconds(t1));
            for (const auto& m : ui.messages) std::fprintf(stderr, "box %s: %s\n", m.caption.c_str(), m.text.c_str());
            ui.messages.clear();
        }
        {
            ::setenv("BGROVA_WORKERS", "1", 1);
            StartupEnv env;
            env.program_folder = here;
            env.work_folder = dir.string();
            std::ostringstream err;
            const auto t0 = Clock::now();
            const int status = RunWindowless(
                ParseCommandLine({in, (dir / "plain.out").string(), fmt, data.string(), "/E", "/NO_UI"}), env, err);
            windowless.push_back(seconds(t0));
            if (status != 0) std::fprintf(stderr, "the windowless run ended with %d: %s\n", status, err.str().c_str());
        }
        std::printf("round %d: window start and run %.2f s, run %.2f s; windowless %.2f s\n", r + 1, started.back(),
                    windowed.back(), windowless.back());
        std::fflush(stdout);
    }
    const bool same = [&] {
        std::ifstream a(dir / "window.out", std::ios::binary), b(dir / "plain.out", std::ios::binary);
        std::stringstream sa, sb;
        sa << a.rdbuf();
        sb << b.rdbuf();
        return sa.str() == sb.str();
    }();
    const double s = Median(started), w = Median(windowed), p = Median(windowless);
    std::printf(
        "stands %ld, medians of %d: window start and run %.2f s, run %.2f s; windowless %.2f s; ratios %.2f and "
        "%.2f; outputs %s\n",
        count, rounds, s, w, p, s / p, w / p, same ? "identical" : "DIFFER");
    // named-write: the bench's own scratch folder, removed
    fs::remove_all(dir);
    return 0;
}
