// morvbat: the stand-in for the unmanaged-stand model's batch program.
#include <cstdio>
#include <string>
#include <vector>

#include "morv_standin.h"
#include "fileio.h"

int main(int argc, char** argv) {
    fileio::HoldStandardStreams();  // before any file takes descriptor 0, 1 or 2
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string diag;
    const int rc = morv::morvMain(args, diag);
    if (!diag.empty()) std::fputs(diag.c_str(), stderr);
    return rc;
}
