// Linked into every test program. The tests read the sample data and start
// the programs that lie in the build's bin folder by relative names, as CTest
// runs them there. Started from anywhere else (a developer running one test
// program directly), the program moves to that folder before any test runs:
// the folder named by the environment variable SUITE_TEST_BIN_DIR, else the
// bin folder of the build that made it.
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

struct MoveToBinFolder {
    MoveToBinFolder() {
        const char* dir = std::getenv("SUITE_TEST_BIN_DIR");
        if (!dir || !*dir) dir = SUITE_RUNTIME_DIR;
        if (::chdir(dir) != 0) std::fprintf(stderr, "note: cannot change to the test data folder %s\n", dir);
    }
};

const MoveToBinFolder kMoveToBinFolder;

}  // namespace
