// bgrova, the batch yield-table program.
//
// Whether the program has a window is decided from the arguments before any
// window-system object exists: with "/NO_UI" it runs without a window,
// shows nothing, asks nothing, writes its diagnostics to stderr and ends
// with 0 (ran, no errors), 1 (ran with errors or warnings) or 2 (could not
// run). Any other command line opens the main window (bgrova_window).
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "command_line.h"
#ifdef BGROVA_HAS_WINDOW
#include "bgrova_app.h"
#endif

namespace {

std::string ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLine cl = ParseCommandLine(args);

    if (cl.NeedsWindow()) {
#ifdef BGROVA_HAS_WINDOW
        return RunWindowed(argc, argv);
#endif
        std::cerr << "bgrova: this build of bgrova has no window; run it without a window by adding /NO_UI:\n"
                     "  bgrova file.gvx /NO_UI\n"
                     "  bgrova input output format [mappingfolder] [/QTS] [/E] /NO_UI\n";
        return BGROVA_EXIT_COULD_NOT_RUN;
    }

    StartupEnv env;
    env.program_folder = ProgramFolder();
    if (const char* path = std::getenv("PATH")) env.search_path = path;
    std::error_code ec;
    env.work_folder = std::filesystem::current_path(ec).string();
    return RunWindowless(cl, env, std::cerr);
}
