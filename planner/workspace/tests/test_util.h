// Small helpers shared by the workspace tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bkftest {

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bkfws.XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

// The working files of the two yield roads as the runs name them in the
// working folder, written out here (a test that took them from the
// program's own list would pass with one left out of it).
inline const std::vector<std::string> kYieldRunWorkFileNames = {"woodlot2.gvx", "GROVAin.dat", "GROVAout.dat",
                                                                "GROVAout.err", "linedef.txt", "morvin.dat",
                                                                "morvout.dat",  "ERROR.TXT"};

}  // namespace bkftest
