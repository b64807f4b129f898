// Test support, free of Qt: the names a user may give one file, and a
// test's current folder.
//
// A program that must never write over a file of its own run is tried
// with each spelling of that file's name. The spellings are made in the
// file's folder and hold descriptors that stay open until the test's
// process ends, so that /dev/fd/N keeps naming the file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fileio::testing {

// The names of the file `name` of the folder `dir` (read from `dir` as the
// current folder): as typed, through ./, a link, a folder and .., the
// whole path, the current folder's link in /proc, a descriptor opened on it
// for reading and writing (as a shell's `3<>name`), a descriptor of its
// folder, and a second (hard) name. Makes `dir`/sub, `dir`/link-`name` and
// `dir`/hard-`name`.
std::vector<std::string> SpellingsOf(const std::filesystem::path& dir, const std::string& name);

// The current folder for the life of the object, and back.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& dir);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path back_;
};

}  // namespace fileio::testing
