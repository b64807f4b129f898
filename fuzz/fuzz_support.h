// Support of the fuzz targets: a private scratch folder, whole-file reads
// and writes, the folder of the program (where the build puts the sample
// species database), and the property check that ends a run.
//
// Every fuzz target feeds its input to one reader of outside input and then
// checks what an accepted input must satisfy. A failed check aborts, so
// that libFuzzer keeps the input as a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz property failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::fuzz::Fail(#cond, __FILE__, __LINE__))

// A scratch folder of this process, removed when the process ends. It lies
// in memory (/dev/shm) where the system has such a folder: the readers'
// saves sync their files, and a sync on disk costs more than a whole run.
inline const std::string& ScratchDir() {
    struct Dir {
        std::string path;
        Dir() {
            for (const char* base : {"/dev/shm", "/tmp"}) {
                std::string tmpl = std::string(base) + "/grova-fuzz-XXXXXX";
                if (const char* d = ::mkdtemp(tmpl.data())) {
                    path = d;
                    break;
                }
            }
        }
        ~Dir() {
            std::error_code ec;
            // named-write: the fuzzer's own scratch folder, removed
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static Dir dir;
    if (dir.path.empty()) Fail("no scratch folder", __FILE__, __LINE__);
    return dir.path;
}

inline std::string ScratchPath(const std::string& name) { return ScratchDir() + "/" + name; }

inline void WriteFile(const std::string& path, const uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);  // named-write: the fuzzer's scratch file
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fail(("cannot write " + path).c_str(), __FILE__, __LINE__);
}
inline void WriteFile(const std::string& path, std::string_view text) {
    // named-write: the fuzzer's own scratch file
    WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder of the running program: the build's bin folder, which holds
// the sample species database.
inline std::string ProgramFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace fuzz
