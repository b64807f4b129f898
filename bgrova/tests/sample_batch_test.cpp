// The sample batch (data/stands, the three runs of tools/main.sh) compared
// byte for byte with reference output and error files, so that no change of
// the engine, the formatter or the batch run alters a table unnoticed. The
// runs use a fixed banner date. BGROVA_WORKERS selects the number of worker
// processes of a run; the references hold for every number.
//
// To remake the references after an intended change of the tables, run the
// test program with BGROVA_WRITE_SAMPLE_REFERENCE=1 once and review the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* const kFiles[] = {"standard.out", "standard.err", "timber.out", "timber.err", "custom.out", "custom.err"};

class SampleBatchTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        home = fs::current_path();
        dir = fs::temp_directory_path() / ("bgrova_sample_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "out");
        fs::copy(fs::path(SUITE_SOURCE_DIR) / "data/stands", dir / "data/stands", fs::copy_options::recursive);
        env.program_folder = home.string();  // the species database beside the test program
        env.work_folder = dir.string();
    }
    void TearDown() override {
        fs::current_path(home);
        fs::remove_all(dir);
        ::unsetenv("BGROVA_WORKERS");
    }
    int Run(std::vector<std::string> args) {
        std::ostringstream err;
        const int status = RunWindowless(ParseCommandLine(args), env, err, "Dec 14/2026");
        EXPECT_LE(status, BGROVA_EXIT_MESSAGES) << err.str();
        return status;
    }
    fs::path home, dir;
    StartupEnv env;
};

TEST_P(SampleBatchTest, OutputsMatchTheReferenceByteForByte) {
    ::setenv("BGROVA_WORKERS", GetParam(), 1);
    fs::current_path(dir);
    // The three runs of tools/main.sh, each with bad lines on purpose.
    EXPECT_EQ(Run({"data/stands/sample.gvx", "/NO_UI"}), BGROVA_EXIT_MESSAGES);
    EXPECT_EQ(Run({"data/stands/stands.dat", "out/timber.out", "data/stands/stands.fmt", "data/stands", "/QTS", "/E",
                   "/NO_UI"}),
              BGROVA_EXIT_MESSAGES);
    EXPECT_EQ(Run({"data/stands/stands.dat", "out/custom.out", "data/stands/stands_custom.fmt", "data/stands", "/E",
                   "/NO_UI"}),
              BGROVA_EXIT_MESSAGES);
    const fs::path reference = fs::path(SUITE_TEST_DATA_DIR) / "sample_batch";
    const char* write = std::getenv("BGROVA_WRITE_SAMPLE_REFERENCE");
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const std::string got = ReadAll(dir / "out" / name);
        ASSERT_GT(got.size(), 100u);
        if (write && *write == '1') {
            std::ofstream(reference / name, std::ios::binary) << got;
            continue;
        }
        const std::string want = ReadAll(reference / name);
        ASSERT_FALSE(want.empty()) << "no reference file " << (reference / name);
        if (got == want) continue;
        std::size_t at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
        const std::size_t from = at > 200 ? at - 200 : 0;
        ADD_FAILURE() << "differs at byte " << at << " of " << want.size() << " (" << got.size()
                      << " written)\n--- reference ---\n"
                      << want.substr(from, 400) << "\n--- written ---\n"
                      << got.substr(from, 400);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, SampleBatchTest, ::testing::Values("1", "4"));

}  // namespace
