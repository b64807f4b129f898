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

// A failed stand's timber supply record shows the site index of the last
// stand that set one. Here one good stand (site index 30) is followed by 78
// lines without species, far more than a worker runs before its share, so
// the second of two workers cannot take that state over by its warm-up:
// the run must still write what one process writes.
TEST_F(SampleBatchTest, LongRunOfFailingLinesAcrossAWorkerBoundaryMatchesOneProcess) {
    fs::current_path(dir);
    {
        std::ofstream in(dir / "data/stands/straddle.dat", std::ios::binary);
        in << "Failing lines across a worker boundary\nheading line\n";
        in << "GOOD001  FD  100                   30          P  1500             10.5 C\n";
        for (int i = 0; i < 78; ++i) in << "BAD" << 1000 + i << "\n";
        in << "GOOD002  FD  100                   34          P  1600             20.0 C\n";
    }
    std::string outputs[2];
    const char* const workers[2] = {"1", "2"};
    for (int w = 0; w < 2; ++w) {
        ::setenv("BGROVA_WORKERS", workers[w], 1);
        fs::remove(dir / "out/straddle.out");
        fs::remove(dir / "out/straddle.err");  // a parameter run appends to it
        EXPECT_EQ(Run({"data/stands/straddle.dat", "out/straddle.out", "data/stands/stands.fmt", "data/stands",
                       "/QTS", "/E", "/NO_UI"}),
                  BGROVA_EXIT_MESSAGES);
        outputs[w] = ReadAll(dir / "out/straddle.out") + ReadAll(dir / "out/straddle.err");
    }
    // Every failed record carries the first stand's site index.
    std::size_t count = 0;
    for (std::size_t at = outputs[0].find("SITE INDEX: 30.00"); at != std::string::npos;
         at = outputs[0].find("SITE INDEX: 30.00", at + 1))
        ++count;
    EXPECT_EQ(count, 79u);
    EXPECT_TRUE(outputs[1] == outputs[0]) << "two workers wrote other bytes than one process";
}

}  // namespace
