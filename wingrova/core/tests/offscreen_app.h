// The start-up of wingrova in window tests under the offscreen platform,
// one for every such test: the program's folder is the build's bin folder
// with the sample database, its working folder a test's temporary folder
// holding its settings file (the preface skipped) and the user's settings
// file, and no search of PATH. A test without the sample database skips.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "app.h"

namespace offscreen {

inline const std::string kProgramDir = SUITE_BINARY_DIR "/bin";

// Whether the sample species database the tests start wingrova with is
// built; a test skips without it.
inline bool SampleDatabaseBuilt() { return std::filesystem::exists(kProgramDir + "/YieldTbl.Dbf"); }

// Writes wingrova's settings file into `dir`, with the preface skipped.
inline void WriteSettings(const std::string& dir) {
    std::ofstream(dir + "/wingrova.ini") << "[Preferences]\nSkip Preface=ON\n";
}

// The environment of wingrova started in `dir` from `programDir`.
inline GrovaApp::Environment Environment(const std::string& dir, const std::string& programDir = kProgramDir) {
    GrovaApp::Environment e;
    e.programDir = programDir;
    e.cwd = dir;
    e.userIni = dir + "/user.ini";
    e.usePath = false;
    return e;
}

}  // namespace offscreen
