// bgrova, the batch yield-table program.
//
// Whether the program has a window is decided from the arguments before any
// window-system object exists: with "/NO_UI" it runs without a window,
// shows nothing, asks nothing, writes its diagnostics to stderr and ends
// with 0 (ran, no errors), 1 (ran with errors or warnings) or 2 (could not
// run). Any other command line opens the main window: the window module
// beside the program (libbgrova_window.so), loaded only then, so that a run
// without a window starts without the window system's libraries.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "command_line.h"
#include "fileio.h"

namespace {

std::string ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

#ifdef BGROVA_HAS_WINDOW
// Loads the window module from the program's own folder (never from the
// library search path) and runs the program with its window, its exit code
// in `code`; false when the module cannot be loaded (the reason on `err`).
bool RunWithWindowModule(int argc, char** argv, std::ostream& err, int& code) {
    const std::string path = ProgramFolder() + "/libbgrova_window.so";
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        err << "bgrova: the window module cannot be loaded: " << (why ? why : path.c_str()) << '\n';
        return false;
    }
    using Entry = int (*)(int, char**);
    auto run = reinterpret_cast<Entry>(::dlsym(module, "bgrova_run_windowed"));
    if (!run) {
        err << "bgrova: " << path << " is not bgrova's window module\n";
        return false;
    }
    code = run(argc, argv);  // the module stays loaded until the program ends
    return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    fileio::HoldStandardStreams();  // before any file takes descriptor 0, 1 or 2
    std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLine cl = ParseCommandLine(args);

    if (cl.NeedsWindow()) {
#ifdef BGROVA_HAS_WINDOW
        int code = 0;
        if (RunWithWindowModule(argc, argv, std::cerr, code)) return code;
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
