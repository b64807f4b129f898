// The entry of bgrova's window module (libbgrova_window.so). The program
// loads the module only when its command line asks for a window, so that a
// run without a window does not load the window system's libraries.
#include "bgrova_app.h"

extern "C" __attribute__((visibility("default"))) int bgrova_run_windowed(int argc, char** argv) {
    return RunWindowed(argc, argv);
}
