/*
 * Makes the names that reach one test file, and swaps the process's current folder for a scope.
 * InFolder restores the folder it found when it ends.
 */
#include "file_spellings.h"

#include <fcntl.h>

namespace fileio::testing {

std::vector<std::string> SpellingsOf(const std::filesystem::path& dir, const std::string& name) {
    std::filesystem::create_directories(dir / "sub");
    // The link's text is the bare name, so it resolves inside `dir` wherever the test runs.
    std::filesystem::create_symlink(name, dir / ("link-" + name));
    std::filesystem::create_hard_link(dir / name, dir / ("hard-" + name));
    // Neither descriptor is closed here, so each /dev/fd name keeps reaching its file until the
    // process ends.
    const int file = ::open((dir / name).c_str(), O_RDWR | O_CLOEXEC);
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return {name,
            "./" + name,
            "link-" + name,
            "sub/../" + name,
            (dir / name).string(),
            "/proc/self/cwd/" + name,
            "/dev/fd/" + std::to_string(file),
            "/dev/fd/" + std::to_string(folder) + "/" + name,
            "hard-" + name};
}

InFolder::InFolder(const std::filesystem::path& dir) : back_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

InFolder::~InFolder() {
    std::error_code ignored;
    // The error-code overload keeps the destructor from throwing if the old folder is gone; such a
    // failure is dropped.
    std::filesystem::current_path(back_, ignored);
}

}  // namespace fileio::testing
