// Whole runs of the sample stands (data/stands), in this process and in
// children of the test that end with it:
// - the three runs of tools/main.sh compared byte for byte with reference
//   output and error files, so that no change of the engine, the formatter
//   or the batch run alters a table unnoticed (a fixed banner date;
//   BGROVA_WORKERS selects the number of worker processes, and the
//   references hold for every number). To remake them after an intended
//   change of the tables, run the test program with
//   BGROVA_WRITE_SAMPLE_REFERENCE=1 once and review the diff;
// - runs over worker processes that write what one process writes: parts
//   that chain or do not (failing lines across a boundary, chunks taken
//   over, state the check leaves out), workers that cannot write, are
//   killed or stopped;
// - what a signal or a failed write leaves of a run's files and folder, and
//   the run folders a later run removes;
// - inputs, format and parameter files that are pipes or FIFOs.
#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "batch_catalogue.h"
#include "batch_file.h"
#include "batch_run.h"
#include "batch_workers.h"
#include "command_line.h"
#include "process_waits.h"
#include "run_watchdog.h"

namespace fs = std::filesystem;
using bgrovatest::ForkEndingWithTheTest;
using bgrovatest::HoldsWithin;
using bgrovatest::SleepsInPoll;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string VariedStands(const fs::path& sample, int count, int block, int plain,
                         const std::vector<std::string>& only = {});

const char* const kFiles[] = {"standard.out", "standard.err", "timber.out", "timber.err", "custom.out", "custom.err"};

class SampleBatchTest : public ::testing::TestWithParam<const char*> {
protected:
    // A run that hangs fails here, within the test's own time.
    bgrovatest::RunWatchdog watchdog_{300};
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
    // The varied stands (480 lines, 120 a share, every 40th treated).
    void WriteVariedStands() {
        std::ofstream(dir / "data/stands/varied.dat", std::ios::binary)
            << VariedStands(dir / "data/stands/stands.dat", 480, 120, 40);
    }
    // What one process writes for the varied stands: its exit status and
    // its output and error files, which are then removed for the run that
    // is compared with them.
    struct OneProcess {
        int status;
        std::string text;
    };
    OneProcess RunVariedInOneProcess() {
        ::setenv("BGROVA_WORKERS", "1", 1);
        const int status = Run(
            {"data/stands/varied.dat", "out/varied.out", "data/stands/stands.fmt", "data/stands", "/E", "/NO_UI"});
        OneProcess one{status, ReadAll(dir / "out/varied.out") + ReadAll(dir / "out/varied.err")};
        fs::remove(dir / "out/varied.out");
        fs::remove(dir / "out/varied.err");
        return one;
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

// A failed stand leaves the fields of the last stand that set them in the
// record (its site index), which a later stand may read: its own record
// shows none of them (its site index 0.00), but the check that the
// workers' parts chain compares them. Here one good stand (site index 30)
// is followed by 200 lines without species, far more than a worker runs
// before a chunk.
// With two workers (chunks at stands 0 and 101) the second chunk's warm-up
// sees only failing lines, so the worker warms up again from where the
// first chunk's does, reaches the good stand and chains. With three
// (chunks at 0, 67 and 134) the second chunk chains the same way; the
// third cannot (its two warm-ups see failing lines only) unless the worker
// that ran the second takes it over, which the test prevents: the third
// chunk's worker waits at that chunk's first stand until the second's has
// begun, which holds the second chunk's last stand until then. The run
// joins the second chunk, goes through its stands again unwritten and
// writes the rest itself. In both, the run starts its own first chunk only
// once the last share's worker has ended, as a run slow to start on a busy
// processor would: no worker may take that chunk over, since no worker
// holds the state the file starts from. Every run must write what one
// process writes.
TEST_F(SampleBatchTest, LongRunOfFailingLinesAcrossAWorkerBoundaryMatchesOneProcess) {
    fs::current_path(dir);
    {
        std::ofstream in(dir / "data/stands/straddle.dat", std::ios::binary);
        in << "Failing lines across a worker boundary\nheading line\n";
        in << "GOOD001  FD  100                   30          P  1500             10.5 C\n";
        for (int i = 0; i < 200; ++i) in << "BAD" << 1000 + i << "\n";
        in << "GOOD002  FD  100                   34          P  1600             20.0 C\n";
    }
    std::string outputs[3];
    const char* const workers[3] = {"1", "2", "3"};
    const long workerRecords[3] = {0, 101, 67};
    // What the workers tell the test: the second share's worker has begun,
    // the third's has begun its own stands, and each worker's process.
    struct Shared {
        int second_begun, third_begun;
        pid_t worker[3];
    };
    auto* shared = static_cast<Shared*>(
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    static int share = 0;  // in each worker, its own
    for (int w = 0; w < 3; ++w) {
        SCOPED_TRACE(workers[w]);
        ::setenv("BGROVA_WORKERS", workers[w], 1);
        *shared = Shared{};
        share = 0;
        RunOutcome outcome;
        env.outcome = &outcome;
        env.worker_start = [shared](int k) {
            share = k;
            __atomic_store_n(&shared->worker[k], ::getpid(), __ATOMIC_SEQ_CST);
        };
        // The run's process, its workers started, waits until the last
        // share's worker (a child of its own) has ended.
        env.at_stage = [shared, last = w](RunStage stage) {
            if (stage != RunStage::WorkersStarted) return;
            HoldsWithin(60, [&] {
                const pid_t pid = __atomic_load_n(&shared->worker[last], __ATOMIC_SEQ_CST);
                siginfo_t info{};
                return pid > 0 && ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                       info.si_pid == pid;
            });
        };
        if (w == 2) {  // stand k is on line k + 3; the second chunk holds stands 67 to 133
            env.before_stand = [shared](long line) {
                auto set = [](int& flag) { __atomic_store_n(&flag, 1, __ATOMIC_SEQ_CST); };
                auto holds = [](int& flag) {
                    return [&flag] { return __atomic_load_n(&flag, __ATOMIC_SEQ_CST) != 0; };
                };
                if (share == 1) set(shared->second_begun);
                if (share == 2 && line >= 137) {
                    set(shared->third_begun);
                    HoldsWithin(60, holds(shared->second_begun));
                }
                if (share == 1 && line == 136) HoldsWithin(60, holds(shared->third_begun));
            };
        }
        fs::remove(dir / "out/straddle.out");
        fs::remove(dir / "out/straddle.err");  // a parameter run appends to it
        EXPECT_EQ(Run({"data/stands/straddle.dat", "out/straddle.out", "data/stands/stands.fmt", "data/stands", "/QTS",
                       "/E", "/NO_UI"}),
                  BGROVA_EXIT_MESSAGES);
        env.outcome = nullptr;
        env.before_stand = nullptr;
        env.worker_start = nullptr;
        env.at_stage = nullptr;
        EXPECT_EQ(outcome.records, 202);
        EXPECT_EQ(outcome.worker_records, workerRecords[w]) << outcome.alone_reason;
        EXPECT_EQ(outcome.went_on_alone, w == 2) << outcome.alone_reason;
        outputs[w] = ReadAll(dir / "out/straddle.out") + ReadAll(dir / "out/straddle.err");
    }
    // No failed record shows the first stand's site index.
    auto count = [&](const char* what) {
        std::size_t n = 0;
        for (std::size_t at = outputs[0].find(what); at != std::string::npos; at = outputs[0].find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("SITE INDEX: 30.00"), 1u);
    EXPECT_EQ(count("SITE INDEX:  0.00"), 200u);
    EXPECT_TRUE(outputs[1] == outputs[0]) << "two workers wrote other bytes than one process";
    EXPECT_TRUE(outputs[2] == outputs[0]) << "three workers wrote other bytes than one process";
    ::munmap(shared, sizeof(Shared));
}

// Stands that differ from one another: the sample's stands in a shuffled
// order, each with its site index, top height, age, density, thinning
// height and fertiliser ages moved a little (only where the line has them).
// In each block of `block` stands the last `plain` are the sample's first
// stand (one species, no treatment), moved the same way. `only`: the tables
// to draw from (all when empty).
std::string VariedStands(const fs::path& sample, int count, int block, int plain,
                         const std::vector<std::string>& only) {
    std::istringstream in(ReadAll(sample));
    std::string line, text;
    std::vector<std::string> stands;
    for (int n = 0; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (n < 2)
            text += line + "\r\n";
        else if (line.find_first_not_of(' ') != std::string::npos &&
                 (only.empty() || std::find(only.begin(), only.end(), line.substr(0, line.find(' '))) != only.end()))
            stands.push_back(line);
    }
    std::uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    struct Field {
        std::size_t first, last;  // columns, from 1
        const char* format;
        double step;
        double least;
    };
    const Field fields[] = {{34, 37, "%4.1f", 0.1, 5},  {39, 42, "%4.1f", 0.1, 1.5}, {44, 46, "%3.0f", 1, 1},
                            {50, 54, "%5.0f", 10, 200}, {80, 81, "%2.0f", 1, 10},    {83, 85, "%3.0f", 1, 1},
                            {87, 89, "%3.0f", 1, 1}};
    for (int i = 0; i < count; ++i) {
        const bool first = i % block >= block - plain;
        std::string l = stands[first ? 0 : static_cast<std::size_t>(next(static_cast<int>(stands.size())))];
        for (const Field& f : fields) {
            const std::size_t width = f.last - f.first + 1;
            if (l.size() < f.last) continue;
            const std::string cell = l.substr(f.first - 1, width);
            char* end = nullptr;
            const double v = std::strtod(cell.c_str(), &end);
            if (end == cell.c_str()) continue;  // empty: the stand has no such field
            char moved[16];
            std::snprintf(moved, sizeof moved, f.format, std::max(f.least, v + (next(41) - 20) * f.step));
            if (std::strlen(moved) != width) continue;
            l.replace(f.first - 1, width, moved);
        }
        text += l + "\r\n";
    }
    return text;
}

// A worker starts from the state that a run in one process has at the
// worker's first stand only as far as the stands it runs before its share
// wrote that state; the check that the shares chain compares what a later
// stand may read (CarriedState), not the rows older stands left. Over
// stands that differ from one another, in each output format: a run that
// overwrites everything left out of that state after every stand writes
// what a plain run writes, and four workers' shares all chain and write
// it too. Before each share the stands are untreated ones of one species,
// more than a worker runs before its share: the treated stands' fields
// that the check leaves out are then older than any worker can know.
TEST_F(SampleBatchTest, StandsReadNothingThatTheWorkerCheckLeavesOut) {
    fs::current_path(dir);
    WriteVariedStands();
    struct Format {
        const char* name;
        const char* format_file;
        bool timber;
    };
    const Format formats[] = {{"standard", "data/stands/stands.fmt", false},
                              {"timber", "data/stands/stands.fmt", true},
                              {"custom", "data/stands/stands_custom.fmt", false}};
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        auto run = [&](const char* workers, unsigned char scramble, RunOutcome& outcome) {
            ::setenv("BGROVA_WORKERS", workers, 1);
            fs::remove(dir / "out/varied.out");
            fs::remove(dir / "out/varied.err");
            env.scramble_uncarried = scramble;
            env.outcome = &outcome;
            std::vector<std::string> args = {"data/stands/varied.dat", "out/varied.out", f.format_file, "data/stands"};
            if (f.timber) args.push_back("/QTS");
            args.insert(args.end(), {"/E", "/NO_UI"});
            Run(args);
            env.scramble_uncarried = 0;
            env.outcome = nullptr;
            return ReadAll(dir / "out/varied.out") + ReadAll(dir / "out/varied.err");
        };
        RunOutcome plain, scrambled, shared;
        const std::string want = run("1", 0, plain);
        ASSERT_EQ(plain.records, 480);
        EXPECT_EQ(plain.worker_records, 0);
        for (unsigned char fill : {0xFF, 0x5F}) {
            SCOPED_TRACE(int(fill));
            EXPECT_TRUE(run("1", fill, scrambled) == want) << "a stand read what an older stand left";
        }
        EXPECT_TRUE(run("4", 0, shared) == want) << "four workers wrote other bytes than one process";
        // A part that starts from another state than the part before it
        // ended with is a fault of the warm-up. Workers that end, or start
        // too late to take anything, are timing on a busy machine: the run
        // goes on alone, says why, and writes the same bytes.
        EXPECT_FALSE(shared.alone_state_mismatch) << "the workers' parts did not chain: " << shared.alone_reason;
        if (shared.went_on_alone)
            std::cout << "[ note     ] the run went on alone: " << shared.alone_reason << "\n";
        else
            EXPECT_GT(shared.worker_records, 0);
    }
}

// A stand's engine run leaves the dead wood (snags, debris, periodic
// mortality) out where its record shows none. Over stands that differ from
// one another, in each format, the output and error files are those of a
// run that builds the dead wood for every stand. A Custom list with
// dead-wood columns (snags, debris and periodic mortality, all and by class)
// is written from the full run: its figures are those of a run that builds
// the dead wood for every stand too (and not the zeros of tables no run
// wrote).
TEST_F(SampleBatchTest, EachFormatWritesWhatARunWithTheDeadWoodWrites) {
    fs::current_path(dir);
    WriteVariedStands();
    BatchRcd deadWood;
    InitBatchRcd(deadWood);
    ASSERT_TRUE(ReadBatchFile(deadWood, "data/stands/sample.gvx").ok());
    auto setPath = [](char* to, const char* path) { std::snprintf(to, BATCH_PATH_SIZE, "%s", path); };
    setPath(deadWood.input_path, "data/stands/varied.dat");
    setPath(deadWood.output_path, "out/varied.out");
    setPath(deadWood.error_path, "out/varied.err");
    deadWood.output_format = OUTPUT_FORMAT_CUSTOM;
    const std::int16_t columns[] = {OUTPUT_AGE,
                                    OUTPUT_USERVOL,
                                    BatchEntry::SnagAll,
                                    BatchEntry::SnagClass + 2,
                                    BatchEntry::CwdRecruitedVolume,
                                    BatchEntry::CwdCumulativeVolume,
                                    BatchEntry::PeriodicMortalityClass + 1};
    deadWood.column_count = static_cast<std::int16_t>(std::size(columns));
    std::copy(std::begin(columns), std::end(columns), deadWood.column_ids);
    ASSERT_EQ(WriteBatchRecord(deadWood, "data/stands/dead_wood.gvx"), 0);

    struct Format {
        const char* name;
        std::vector<std::string> args;
    };
    const Format formats[] = {
        {"standard", {"data/stands/varied.dat", "out/varied.out", "data/stands/stands.fmt", "data/stands", "/E"}},
        {"timber", {"data/stands/varied.dat", "out/varied.out", "data/stands/stands.fmt", "data/stands", "/QTS", "/E"}},
        {"custom", {"data/stands/varied.dat", "out/varied.out", "data/stands/stands_custom.fmt", "data/stands", "/E"}},
        {"custom with dead wood", {"data/stands/dead_wood.gvx"}},
    };
    ::setenv("BGROVA_WORKERS", "1", 1);
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        auto run = [&](bool always) {
            fs::remove(dir / "out/varied.out");
            fs::remove(dir / "out/varied.err");
            RunOutcome outcome;
            env.dead_wood_always = always;
            env.outcome = &outcome;
            std::vector<std::string> args = f.args;
            args.push_back("/NO_UI");
            Run(args);
            env.dead_wood_always = false;
            env.outcome = nullptr;
            EXPECT_EQ(outcome.records, 480);
            return ReadAll(dir / "out/varied.out") + ReadAll(dir / "out/varied.err");
        };
        const std::string want = run(true);
        EXPECT_TRUE(run(false) == want) << "a run without the dead wood wrote other bytes";
    }
}

// A hook on the stands of a run in this process whose workers make their
// folder in `tmp` (64 stands a chunk, stand k on line k + 3): the run holds
// the last stand of the chunk before chunk `c`, once, until a worker has
// taken chunk `c` over (its part's file is made once it is taken), a minute
// at most.
std::function<void(long)> HoldUntilChunkTakenOver(const fs::path& tmp, int c) {
    const pid_t run = ::getpid();
    const long line = 3 + 64L * c - 1;
    const std::string part = "c" + std::to_string(c) + ".out";
    auto held = std::make_shared<bool>(false);
    return [=](long at) {
        if (::getpid() != run || at != line || *held) return;
        *held = true;
        HoldsWithin(60, [&] {
            std::error_code ec;
            for (fs::directory_iterator e(tmp, ec), end; !ec && e != end; e.increment(ec))
                if (fs::exists(e->path() / part, ec)) return true;
            return false;
        });
    };
}

// A worker whose share is done takes chunks over from the back of a share
// that is behind, and the run joins them in their place. Three workers over
// 1,536 stands (eight chunks each): the first share holds mixed stands of
// two and three species, the others a stand of one species after every
// seven lines that fail at once, which run in a fraction of the time, so
// their workers take over chunks of the first (the run holds the last
// stand of its seventh chunk until a worker has taken the eighth over, so
// that a loaded machine cannot run the first share before the other
// workers are done).
TEST_F(SampleBatchTest, ChunksTakenOverFromASlowShareAreJoinedInTheirPlace) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    const fs::path sample = dir / "data/stands/stands.dat";
    std::string text = VariedStands(sample, 512, 512, 0, {"MIX01", "MIX02", "MIX04"});
    for (int i = 0; i < 1024; ++i)
        text += i % 8 == 0 ? "FDC01    FD  100                   30          P  1500             10.5 C\r\n"
                           : "BAD" + std::to_string(1000 + i) + "\r\n";
    std::ofstream(dir / "data/stands/uneven.dat", std::ios::binary) << text;
    std::string outputs[2];
    RunOutcome outcomes[2];
    const char* const workers[2] = {"1", "3"};
    for (int w = 0; w < 2; ++w) {
        ::setenv("BGROVA_WORKERS", workers[w], 1);
        fs::remove(dir / "out/uneven.out");
        fs::remove(dir / "out/uneven.err");
        env.outcome = &outcomes[w];
        if (w > 0) env.before_stand = HoldUntilChunkTakenOver(tmp, 7);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        Run({"data/stands/uneven.dat", "out/uneven.out", "data/stands/stands.fmt", "data/stands", "/E", "/NO_UI"});
        ::unsetenv("TMPDIR");
        env.outcome = nullptr;
        env.before_stand = nullptr;
        outputs[w] = ReadAll(dir / "out/uneven.out") + ReadAll(dir / "out/uneven.err");
    }
    ASSERT_EQ(outcomes[0].records, 1536);
    EXPECT_EQ(outcomes[1].records, 1536);
    EXPECT_TRUE(outputs[1] == outputs[0]) << "three workers wrote other bytes than one process";
    EXPECT_FALSE(outcomes[1].went_on_alone);
    // More than the two fast shares' 1,024 records came from workers.
    EXPECT_GT(outcomes[1].worker_records, 1024);
}

// A chunk taken over from another share is joined only when it started
// from the state the chunk before it ended with. Three workers over 1,536
// stands (24 chunks of 64), a stand of one species (site index 30) after
// every seven lines that fail at once, but for stand 351, a three-species
// stand (site index 33), followed by failing lines up to stand 479,
// inside chunk 7 (stands 448 to 511): the last chunk of the first share
// and so the first one a fast worker takes from it. Both of its warm-ups
// (stands 416 to 447, then 352 to 447) see failing lines only, so it
// starts from the one-species stand its worker ran last, which the chunk
// before it did not end with. The run must see that the chunk does not
// chain, write what one process writes and go on alone from there. The
// run holds the last stand of its sixth chunk until fast workers have
// taken chunk 6 over, and so chunk 7 before it.
TEST_F(SampleBatchTest, ATakenOverChunkThatDoesNotChainIsRunAgainByTheRun) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    std::string text = "Chunks taken over after a block of failing lines\r\nheading line\r\n";
    for (int i = 0; i < 1536; ++i) {
        if (i == 351)
            text += "MIX01    FD   60 HW   30 CW   10   33          P  1600             25.0 C\r\n";
        else if ((i > 351 && i < 480) || i % 8 != 0)
            text += "BAD" + std::to_string(1000 + i) + "\r\n";
        else
            text += "FDC01    FD  100                   30          P  1500             10.5 C\r\n";
    }
    std::ofstream(dir / "data/stands/taken.dat", std::ios::binary) << text;
    std::string outputs[2];
    RunOutcome outcomes[2];
    const char* const workers[2] = {"1", "3"};
    for (int w = 0; w < 2; ++w) {
        SCOPED_TRACE(workers[w]);
        ::setenv("BGROVA_WORKERS", workers[w], 1);
        fs::remove(dir / "out/taken.out");
        fs::remove(dir / "out/taken.err");
        env.outcome = &outcomes[w];
        if (w > 0) env.before_stand = HoldUntilChunkTakenOver(tmp, 6);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        Run({"data/stands/taken.dat", "out/taken.out", "data/stands/stands.fmt", "data/stands", "/QTS", "/E",
             "/NO_UI"});
        ::unsetenv("TMPDIR");
        env.outcome = nullptr;
        env.before_stand = nullptr;
        outputs[w] = ReadAll(dir / "out/taken.out") + ReadAll(dir / "out/taken.err");
    }
    ASSERT_EQ(outcomes[0].records, 1536);
    EXPECT_EQ(outcomes[1].records, 1536);
    // The failed records of stands 352 to 479 show no site index of the
    // three-species stand before them.
    std::size_t count = 0;
    for (std::size_t at = outputs[0].find("SITE INDEX: 33.00"); at != std::string::npos;
         at = outputs[0].find("SITE INDEX: 33.00", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(outputs[1] == outputs[0]) << "three workers wrote other bytes than one process";
    EXPECT_TRUE(outcomes[1].went_on_alone);
    EXPECT_TRUE(outcomes[1].alone_state_mismatch) << outcomes[1].alone_reason;
    // Chunks of the first share were taken over (chunk 7 is taken first).
    EXPECT_GT(outcomes[1].worker_records, 0);
}

// Workers that cannot write their parts (a full temporary folder: here a
// file-size limit of 0 in each worker) leave the run to its own process,
// which writes what one process writes and blames no file.
TEST_F(SampleBatchTest, WorkersThatCannotWriteTheirPartsLeaveTheRunToOneProcess) {
    fs::current_path(dir);
    WriteVariedStands();
    const std::vector<std::string> args = {
        "data/stands/varied.dat", "out/varied.out", "data/stands/stands.fmt", "data/stands", "/E", "/NO_UI"};
    const auto [oneStatus, want] = RunVariedInOneProcess();

    ::setenv("BGROVA_WORKERS", "4", 1);
    RunOutcome outcome;
    env.outcome = &outcome;
    const pid_t run = ::getpid();
    env.before_stand = [run](long) {
        if (::getpid() == run) return;
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit none{};
        ::getrlimit(RLIMIT_FSIZE, &none);
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    };
    EXPECT_EQ(Run(args), oneStatus);
    env.outcome = nullptr;
    env.before_stand = nullptr;
    EXPECT_EQ(outcome.records, 480);
    EXPECT_TRUE(outcome.went_on_alone);
    // Said as what it is: no part written, no state that did not match.
    EXPECT_NE(outcome.alone_reason.find("could not write"), std::string::npos) << outcome.alone_reason;
    EXPECT_FALSE(outcome.alone_state_mismatch);
    EXPECT_TRUE(ReadAll(dir / "out/varied.out") + ReadAll(dir / "out/varied.err") == want)
        << "the run did not write what one process writes";
}

// The start time of this process, as the run records its owner.
unsigned long long OwnStartTime() {
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int k = 3; k <= 22; ++k) fields >> field;
    return std::stoull(field);
}

// A process id that no process has now (a child that has ended).
pid_t EndedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The run ended as the one-process run of the same stands did, wrote
// what it wrote, and left no run folder.
void ExpectWhatOneProcessWrites(int status, int oneStatus, const std::string& want, const fs::path& dir,
                                const fs::path& tmp) {
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), oneStatus);
    EXPECT_TRUE(ReadAll(dir / "out/varied.out") + ReadAll(dir / "out/varied.err") == want)
        << "the run did not write what one process writes";
    EXPECT_TRUE(Entries(tmp).empty());
}

// The signals that end a process by default and that a run handles: it
// stops its workers, removes its folder and ends by the same signal. (The
// limits' signals and the real-time ones, the last of them too.)
const int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,  SIGUSR1,      SIGUSR2,
                              SIGALRM, SIGPIPE, SIGXFSZ, SIGRTMIN, SIGRTMIN + 3, SIGRTMAX};

// A file of /proc ("" when the process is gone; a stream's read of a file
// whose process ends throws).
std::string ReadProcFile(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "re")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// The state letter of process `pid` ('\0' when it is gone) and its parent.
struct ProcessState {
    char state = '\0';
    pid_t parent = 0;
};
ProcessState StateOf(pid_t pid) {
    const std::string text = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    ProcessState st;
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return st;
    std::istringstream fields(text.substr(close + 2));
    long parent = 0;
    fields >> st.state >> parent;
    st.parent = static_cast<pid_t>(parent);
    return st;
}

// The child processes of process `pid` (of its main thread).
std::vector<pid_t> ChildrenOf(pid_t pid) {
    const std::string id = std::to_string(pid);
    std::istringstream in(ReadProcFile("/proc/" + id + "/task/" + id + "/children"));
    std::vector<pid_t> children;
    for (long child; in >> child;) children.push_back(static_cast<pid_t>(child));
    return children;
}

// The times process `pid` was switched out (waits and preemptions).
long ContextSwitches(pid_t pid) {
    std::istringstream in(ReadProcFile("/proc/" + std::to_string(pid) + "/status"));
    std::string key;
    long total = 0, n = 0;
    while (in >> key)
        if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
            in >> n;
            total += n;
        }
    return total;
}

// A run of the varied stands over four workers in a process of its own
// group, as from a terminal: every ending signal at its default (a test
// program started where some are ignored, as a background job of a script
// ignores INT, would pass that on, and the run keeps an ignored signal
// ignored), HUP ignored when `nohup`, no core files, TMPDIR `tmp`. The
// run ends with the test program, and its workers with the run.
pid_t StartWorkerRun(StartupEnv env, const fs::path& tmp, std::function<void(long)> beforeStand, bool nohup = false,
                     const char* workers = "4") {
    const pid_t run = ForkEndingWithTheTest();
    if (run != 0) return run;
    ::setpgid(0, 0);
    for (int sig : kEndingSignals) ::signal(sig, SIG_DFL);
    if (nohup) ::signal(SIGHUP, SIG_IGN);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::setenv("BGROVA_WORKERS", workers, 1);
    env.before_stand = std::move(beforeStand);
    std::ostringstream err;
    const int status = RunWindowless(ParseCommandLine({"data/stands/varied.dat", "out/varied.out",
                                                       "data/stands/stands.fmt", "data/stands", "/E", "/NO_UI"}),
                                     env, err, "Dec 14/2026");
    ::_exit(status);
}

// Waits until the workers of the runs in `tmp` have made their files.
bool WorkersStarted(const fs::path& tmp) {
    for (int i = 0; i < 20000; ++i) {
        for (const auto& e : fs::directory_iterator(tmp))
            if (fs::exists(e.path() / "s3.out")) return true;
        ::usleep(1000);
    }
    return false;
}

double SecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Killing a worker run's process by any signal ends its workers at once;
// every signal that ends a process by default (TERM, HUP, INT, but also
// QUIT, USR1, USR2, ALRM and PIPE) also removes the run's folder, and
// ends the run at once, not after the workers' shares; after KILL the next
// worker run removes the folder left behind.
TEST_F(SampleBatchTest, AKilledRunLeavesNoWorkerAndNoFolder) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    // Orphaned workers become this process's children, so it sees them.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::vector<int> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
    signals.push_back(SIGKILL);
    for (int sig : signals) {
        SCOPED_TRACE(sig);
        // 120 stands a share: half a minute.
        const pid_t run = StartWorkerRun(env, tmp, [](long) { ::usleep(250000); });
        ASSERT_GE(run, 0);
        // Killed once the workers have made their files.
        ASSERT_TRUE(WorkersStarted(tmp));
        const auto killed = std::chrono::steady_clock::now();
        ::kill(run, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        // The run stops its workers: it never waits for their shares.
        EXPECT_LT(SecondsSince(killed), 10.0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        // Every worker ends within ten seconds (they had half a minute of work left).
        bool left = true;
        for (int i = 0; i < 10000 && left; ++i) {
            left = ::waitpid(-1, nullptr, WNOHANG) >= 0;
            if (left) ::usleep(1000);
        }
        EXPECT_FALSE(left) << "workers outlived the run";
        while (::waitpid(-1, nullptr, 0) > 0) {}
        if (sig != SIGKILL) {
            EXPECT_TRUE(Entries(tmp).empty());
        } else {
            EXPECT_EQ(Entries(tmp).size(), 1u);
            // The next worker run removes it.
            ::setenv("TMPDIR", tmp.c_str(), 1);
            ::setenv("BGROVA_WORKERS", "2", 1);
            Run({"data/stands/stands.dat", "out/next.out", "data/stands/stands.fmt", "data/stands", "/NO_UI"});
            ::unsetenv("TMPDIR");
            EXPECT_TRUE(Entries(tmp).empty());
        }
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// What one process writes: the output and the error file without its
// closing line.
struct Written {
    std::string output, errors;
};
// The line a run ended after a stand ends its error file with, as Cancel
// writes it, and where it starts (npos when the file does not end so).
std::size_t CancelledLineAt(const std::string& errors) {
    const std::size_t at = errors.rfind("\r\nThe run was cancelled after line ");
    return at == std::string::npos || errors.compare(errors.size() - 2, 2, "\r\n") != 0 ? std::string::npos : at + 2;
}

// The abort line's stand: its line number, -1 for a bare line, 0 for none.
// (A cancelled run's line after it is left aside.)
long AbortedAfter(std::string errors) {
    if (const std::size_t at = CancelledLineAt(errors); at != std::string::npos) errors.erase(at);
    const std::string tail = "***** Batch Operation Aborted\r\n";
    if (errors.size() < tail.size() || errors.compare(errors.size() - tail.size(), tail.size(), tail) != 0) return 0;
    const std::size_t start = errors.rfind("\r\n", errors.size() - tail.size() - 1);
    const std::string line = errors.substr(start == std::string::npos ? 0 : start + 2);
    if (line == tail) return -1;
    long number = 0;
    if (std::sscanf(line.c_str(), "Line %ld - Table Number ", &number) != 1) return 0;
    return number;
}

// A signal that ends a run (TERM, QUIT, USR1, ALRM, PIPE) leaves the files
// as Cancel does: the output holds the whole records of the stands done,
// the error file their messages and then the abort line naming the last
// of them (a bare one in the first stand, the first stand's line in the
// second); in one process and over workers.
TEST_F(SampleBatchTest, ARunEndedByASignalSaysSo) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    const std::string varied = ReadAll(dir / "data/stands/varied.dat");
    // One process's files for the first `lines` lines, under the run's names.
    auto firstLines = [&](long lines) {
        std::size_t end = 0;
        for (long k = 0; k < lines; ++k) end = varied.find('\n', end) + 1;
        std::ofstream(dir / "data/stands/varied.dat", std::ios::binary) << varied.substr(0, end);
        ::setenv("BGROVA_WORKERS", "1", 1);
        Run({"data/stands/varied.dat", "out/varied.out", "data/stands/stands.fmt", "data/stands", "/E", "/NO_UI"});
        std::ofstream(dir / "data/stands/varied.dat", std::ios::binary) << varied;
        Written w{ReadAll(dir / "out/varied.out"), ReadAll(dir / "out/varied.err")};
        const std::string closing = "\r\n   *** No errors ***\r\n";
        if (w.errors.size() > closing.size() &&
            w.errors.compare(w.errors.size() - closing.size(), closing.size(), closing) == 0)
            w.errors.erase(w.errors.size() - closing.size());
        // The heading lines alone leave no stand, which a whole run says at
        // its end; a run ended at its first stand has not reached it.
        const std::size_t noStand = w.errors.find("Error: no stand line follows");
        if (noStand != std::string::npos) w.errors.erase(noStand);
        return w;
    };
    struct Case {
        int sig;
        const char* workers;
        long line;  // alone: the stand line the signal comes in (the first stand is on line 3)
    } cases[] = {{SIGTERM, "1", 60}, {SIGINT, "1", 60}, {SIGQUIT, "1", 60}, {SIGUSR1, "1", 60}, {SIGALRM, "1", 60},
                 {SIGPIPE, "1", 60}, {SIGTERM, "1", 3}, {SIGTERM, "1", 4},  {SIGTERM, "4", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + " with " + c.workers + " worker(s) at line " +
                     std::to_string(c.line));
        fs::remove(dir / "out/varied.out");
        fs::remove(dir / "out/varied.err");
        const bool alone = std::string(c.workers) == "1";
        // Alone: the signal comes while the stand of line 60 runs; over
        // workers once they have made their files and a few stands have
        // begun (counted over the processes).
        auto* begun = static_cast<int*>(
            ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(begun, MAP_FAILED);
        *begun = 0;
        const pid_t run = StartWorkerRun(
            env, tmp,
            [alone, sig = c.sig, at = c.line, begun](long line) {
                if (alone && line == at) ::raise(sig);
                if (!alone) {
                    __atomic_add_fetch(begun, 1, __ATOMIC_SEQ_CST);
                    ::usleep(20000);
                }
            },
            false, c.workers);
        ASSERT_GE(run, 0);
        if (!alone) {
            ASSERT_TRUE(WorkersStarted(tmp));
            EXPECT_TRUE(HoldsWithin(60, [&] { return __atomic_load_n(begun, __ATOMIC_SEQ_CST) >= 8; }));
            ::kill(run, c.sig);
        }
        ::munmap(begun, sizeof(int));
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
        const std::string output = ReadAll(dir / "out/varied.out"), errors = ReadAll(dir / "out/varied.err");
        const long last = AbortedAfter(errors);
        ASSERT_TRUE(last == -1 || last > 2) << "the error file does not end with an abort line:\n"
                                            << errors.substr(errors.size() > 300 ? errors.size() - 300 : 0);
        if (alone) {
            EXPECT_EQ(last, c.line == 3 ? -1 : c.line - 1);
        }
        const std::string bare = "***** Batch Operation Aborted\r\n";
        const std::string abortLine = last == -1 ? bare : errors.substr(errors.rfind("Line ", errors.size() - 3));
        if (last != -1) {
            // The abort line naming the last whole stand, then the line
            // Cancel writes: the stands before it are lines 3 to `last`.
            const std::string cancelled = "The run was cancelled after line " + std::to_string(last) +
                                          ": the output file \"out/varied.out\" holds " + std::to_string(last - 2) +
                                          (last == 3 ? " whole stand.\r\n" : " whole stands.\r\n");
            EXPECT_EQ(abortLine.size(), std::string("Line     59 - Table Number 123456789012 - ").size() + bare.size() +
                                            cancelled.size());
            ASSERT_GE(abortLine.size(), cancelled.size()) << abortLine;
            EXPECT_EQ(abortLine.substr(abortLine.size() - cancelled.size()), cancelled);
        }
        const Written want = firstLines(last == -1 ? 2 : last);
        EXPECT_TRUE(output == want.output) << "the output is not the whole records of lines 1 to " << last;
        EXPECT_TRUE(errors.substr(0, errors.size() - abortLine.size()) == want.errors)
            << "the error file is not the messages of lines 1 to " << last;
        EXPECT_TRUE(Entries(tmp).empty());
    }
}

// What one process writes for the first `lines` lines of the varied stands
// (the file as it is, `lines` past its end), under the run's names: the
// output and the error file without its closing line.
Written OneProcessFirstLines(const fs::path& dir, StartupEnv env, long lines) {
    const fs::path input = dir / "data/stands/varied.dat";
    const std::string varied = ReadAll(input);
    std::size_t end = 0;
    for (long k = 0; k < lines && end < varied.size(); ++k) end = varied.find('\n', end) + 1;
    std::ofstream(input, std::ios::binary) << varied.substr(0, end);
    ::setenv("BGROVA_WORKERS", "1", 1);
    fs::remove(dir / "out/varied.out");
    fs::remove(dir / "out/varied.err");
    env.at_stage = nullptr;
    env.before_stand = nullptr;
    std::ostringstream err;
    RunWindowless(ParseCommandLine({"data/stands/varied.dat", "out/varied.out", "data/stands/stands.fmt", "data/stands",
                                    "/E", "/NO_UI"}),
                  env, err, "Dec 14/2026");
    std::ofstream(input, std::ios::binary) << varied;
    Written w{ReadAll(dir / "out/varied.out"), ReadAll(dir / "out/varied.err")};
    const std::string closing = "\r\n   *** No errors ***\r\n";
    if (w.errors.size() > closing.size() &&
        w.errors.compare(w.errors.size() - closing.size(), closing.size(), closing) == 0)
        w.errors.erase(w.errors.size() - closing.size());
    fs::remove(dir / "out/varied.out");
    fs::remove(dir / "out/varied.err");
    return w;
}

// A signal at any point of a run's opening (a hang-up at each stage: the
// format file read and its messages written, the output emptied, the error
// file opened, the run's folder made) leaves the old files untouched, or
// the files as the run opened them (the error file's banner and the format
// file's messages, which begin a whole run's) with the abort line of a run
// that did no stand, and no run folder; in parameter mode and in a batch
// file run. A refused batch file run opens no file for writing: it reaches
// no such point, and both files are as they were.
TEST_F(SampleBatchTest, ASignalWhileARunOpensLeavesWholeFilesAndNoFolder) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    const std::vector<std::string> parameterRun = {
        "data/stands/varied.dat", "out/varied.out", "data/stands/stands.fmt", "data/stands", "/E", "/NO_UI"};
    const std::vector<std::string> batchFileRun = {"data/stands/sample.gvx", "/NO_UI"};
    const std::string wholeParameterRun = OneProcessFirstLines(dir, env, 482).errors;
    ::setenv("BGROVA_WORKERS", "1", 1);
    Run(batchFileRun);
    const std::string wholeBatchFileRun = ReadAll(dir / "out/standard.err");
    ASSERT_GT(wholeParameterRun.size(), 1000u);
    ASSERT_GT(wholeBatchFileRun.size(), 1000u);
    struct Case {
        const char* what;
        RunStage stage;
        const char* workers;
        bool batchFile;
    } cases[] = {{"parameter mode, format file read", RunStage::FormatFileRead, "1", false},
                 {"parameter mode, output emptied", RunStage::OutputEmptied, "1", false},
                 {"parameter mode, error file opened", RunStage::ErrorFileEmptied, "1", false},
                 {"parameter mode, run folder made", RunStage::RunFolderMade, "4", false},
                 {"batch file, output emptied", RunStage::OutputEmptied, "1", true},
                 {"batch file, error file opened", RunStage::ErrorFileEmptied, "1", true},
                 {"batch file refused, error file opened", RunStage::ErrorFileEmptied, "1", true}};
    const std::string oldOutput = "the last run's output\r\n", oldErrors = "the last run's messages\r\n";
    const std::string bare = "***** Batch Operation Aborted\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool refused = std::strstr(c.what, "refused") != nullptr;
        const fs::path outputFile = dir / (c.batchFile ? "out/standard.out" : "out/varied.out");
        const fs::path errorFile = dir / (c.batchFile ? "out/standard.err" : "out/varied.err");
        std::ofstream(outputFile, std::ios::binary) << oldOutput;
        std::ofstream(errorFile, std::ios::binary) << oldErrors;
        if (refused) fs::rename(dir / "data/stands/stands.dat", dir / "data/stands/stands.away");
        const pid_t run = ForkEndingWithTheTest();
        if (run == 0) {
            ::signal(SIGHUP, SIG_DFL);
            ::setenv("TMPDIR", tmp.c_str(), 1);
            ::setenv("BGROVA_WORKERS", c.workers, 1);
            env.at_stage = [at = c.stage](RunStage stage) {
                if (stage == at) ::raise(SIGHUP);
            };
            std::ostringstream err;
            ::_exit(
                RunWindowless(ParseCommandLine(c.batchFile ? batchFileRun : parameterRun), env, err, "Dec 14/2026"));
        }
        ASSERT_GT(run, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        if (refused) fs::rename(dir / "data/stands/stands.away", dir / "data/stands/stands.dat");
        const std::string output = ReadAll(outputFile), errors = ReadAll(errorFile);
        EXPECT_TRUE(Entries(tmp).empty()) << "the run folder was left";
        if (refused) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == BGROVA_EXIT_COULD_NOT_RUN) << status;
            EXPECT_EQ(output, oldOutput);
            EXPECT_EQ(errors, oldErrors);
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
        if (output == oldOutput && errors == oldErrors) continue;
        EXPECT_EQ(output, "") << "the output is neither the old one nor the whole records of no stand";
        ASSERT_EQ(AbortedAfter(errors), -1) << "the error file does not end with the abort line:\n" << errors;
        const std::size_t kept = errors.size() - bare.size();
        EXPECT_GT(kept, 0u);
        const std::string& whole = c.batchFile ? wholeBatchFileRun : wholeParameterRun;
        EXPECT_TRUE(errors.compare(0, kept, whole, 0, kept) == 0)
            << "the error file is not the start of a whole run's:\n"
            << errors;
    }
}

// A signal after the workers' parts are joined finds every record whole
// and the abort line naming the last stand joined: that of a worker's own
// share (two workers), or of a chunk taken over from a slow share (three:
// the third share's stands are held up, so the second worker takes its
// last chunk).
TEST_F(SampleBatchTest, ASignalAfterThePartsAreJoinedNamesTheLastStandJoined) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    const Written whole = OneProcessFirstLines(dir, env, 482);
    for (const char* workers : {"2", "3"}) {
        SCOPED_TRACE(std::string(workers) + " workers");
        StartupEnv hooked = env;
        hooked.at_stage = [](RunStage stage) {
            if (stage == RunStage::PartsJoined) ::raise(SIGTERM);
        };
        static int share = 0;  // in each worker, its own
        hooked.worker_start = [](int k) { share = k; };
        const pid_t run = StartWorkerRun(
            hooked, tmp,
            [](long) {
                if (share == 2) ::usleep(20000);
            },
            false, workers);
        ASSERT_GE(run, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        const std::string output = ReadAll(dir / "out/varied.out"), errors = ReadAll(dir / "out/varied.err");
        ASSERT_EQ(AbortedAfter(errors), 482) << errors.substr(errors.size() > 300 ? errors.size() - 300 : 0);
        EXPECT_TRUE(output == whole.output) << "the output is not the whole records of every stand";
        const std::size_t abortLine = errors.size() - errors.rfind("Line ", errors.size() - 3);
        EXPECT_TRUE(errors.substr(0, errors.size() - abortLine) == whole.errors)
            << "the error file is not the messages of every stand";
        EXPECT_TRUE(Entries(tmp).empty());
    }
}

// In a child about to run: a file system of `bytes` bytes at `folder`, its
// own (a mount namespace of its own, and a user namespace where it is not
// root). False when the system allows neither.
bool MountSmallFileSystem(const fs::path& folder, std::size_t bytes) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        const pid_t test = ::getppid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        bgrovatest::EndsWithTheTest(test);  // (a new user namespace clears it)
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    fs::create_directories(folder);
    const std::string size = "size=" + std::to_string(bytes);
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

// In a child about to run: once the run has emptied its output, a file may
// grow to `bytes` at the most, and a write past it fails (SIGXFSZ ignored)
// rather than ending the process.
void LimitFileSizeOnceOutputEmptied(StartupEnv& env, rlim_t bytes) {
    env.at_stage = [bytes](RunStage stage) {
        if (stage != RunStage::OutputEmptied) return;
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
}

// Waits for the child whose write fails: it ends as a run that could not
// run, or exits 77 where it could not mount a file system of its own, which
// is said and sets `skipped`.
void ExpectCouldNotRun(pid_t run, const char* what, bool& skipped) {
    skipped = false;
    ASSERT_GT(run, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        std::printf("[  SKIPPED ] %s: no file system of its own can be mounted here\n", what);
        skipped = true;
        return;
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), BGROVA_EXIT_COULD_NOT_RUN);
}

// A write that fails (a file-size limit of 250,000 bytes, or a file system
// of 256 KiB where one can be mounted) stops the run at once: both files
// are cut back to the whole records of the stands before, the error file
// ends with a line naming the file, the reason and the last stand written,
// and the run ends as one that could not run. In one process and over
// workers (the join of a worker's part fails); on the full file system the
// error file is elsewhere (/E left out), and the reason goes to stderr.
TEST_F(SampleBatchTest, AFailedWriteStopsTheRunAtOnceAndSaysWhy) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    ASSERT_GT(OneProcessFirstLines(dir, env, 482).output.size(), 500000u);
    // The last stand line the run's own process started.
    auto* lastStarted = static_cast<long*>(
        ::mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(lastStarted, MAP_FAILED);
    struct Case {
        const char* what;
        const char* workers;
        bool fullDisk;
    } cases[] = {{"file-size limit, one process", "1", false},
                 {"file-size limit, four workers", "4", false},
                 {"full file system, one process", "1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = c.fullDisk ? "full/varied.out" : "out/varied.out";
        fs::remove(dir / "out/varied.out");
        fs::remove(dir / "out/varied.err");
        *lastStarted = 0;
        const pid_t run = ForkEndingWithTheTest();
        if (run == 0) {
            if (c.fullDisk && !MountSmallFileSystem(dir / "full", 256 * 1024)) ::_exit(77);
            ::setenv("TMPDIR", tmp.c_str(), 1);
            ::setenv("BGROVA_WORKERS", c.workers, 1);
            const pid_t self = ::getpid();
            env.before_stand = [self, lastStarted](long line) {
                if (::getpid() == self) *lastStarted = line;
            };
            if (!c.fullDisk) LimitFileSizeOnceOutputEmptied(env, 250000);
            std::vector<std::string> args = {"data/stands/varied.dat", output, "data/stands/stands.fmt", "data/stands",
                                             "/NO_UI"};
            if (!c.fullDisk) args.push_back("/E");
            std::ostringstream err;
            const int status = RunWindowless(ParseCommandLine(args), env, err, "Dec 14/2026");
            // (The file system goes with this process.)
            std::ofstream(dir / "seen.out", std::ios::binary) << ReadAll(output);
            std::ofstream(dir / "seen.txt", std::ios::binary) << err.str();
            ::_exit(status);
        }
        bool skipped = false;
        ASSERT_NO_FATAL_FAILURE(ExpectCouldNotRun(run, c.what, skipped));
        if (skipped) continue;
        // "... could not be written (<reason>); the run stopped after line N.", the reason in
        // English under every locale (the tests run under a French one).
        const std::string reason = c.fullDisk ? "No space left on device" : "File too large";
        const std::string said = ReadAll(dir / "seen.txt");
        const std::string text = "The output file \"" + output + "\" could not be written (" + reason +
                                 "); the run stopped after line ";
        const std::size_t at = said.find(text);
        ASSERT_NE(at, std::string::npos) << said << "\nwanted: " << text;
        const long last = std::atol(said.c_str() + at + text.size());
        const std::string ending = std::to_string(last) + ".\n";
        EXPECT_EQ(said.compare(at + text.size(), ending.size(), ending), 0) << said;
        ASSERT_GT(last, 3);
        // At once: no stand after the one whose write failed.
        EXPECT_LE(*lastStarted, last + 1);
        const std::string errors = ReadAll(dir / "out/varied.err");
        const Written want = OneProcessFirstLines(dir, env, last);
        EXPECT_TRUE(ReadAll(dir / "seen.out") == want.output)
            << "the output is not the whole records of the stands up to line " << last;
        if (!c.fullDisk) {
            EXPECT_TRUE(errors == want.errors + "Error: " + text + ending.substr(0, ending.size() - 1) + "\r\n")
                << "the error file is not the messages up to line " << last << " and the reason";
        }
        EXPECT_TRUE(Entries(tmp).empty());
    }
    ::munmap(lastStarted, sizeof(long));
}

// A write that fails at the first stand (a file-size limit of 0 set once
// the output is opened, or a file system already full) stops the run
// before any stand is in the output: it says so and could not run.
TEST_F(SampleBatchTest, AWriteThatFailsAtTheFirstStandStopsTheRunBeforeIt) {
    fs::current_path(dir);
    struct Case {
        const char* what;
        bool fullDisk;
    } cases[] = {{"file-size limit of 0", false}, {"full file system", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = c.fullDisk ? "full/first.out" : "out/first.out";
        fs::remove(dir / "seen.txt");
        const pid_t run = ForkEndingWithTheTest();
        if (run == 0) {
            if (c.fullDisk) {
                if (!MountSmallFileSystem(dir / "full", 64 * 1024)) ::_exit(77);
                // Filled to the last block before the run starts.
                std::ofstream fill(dir / "full/fill", std::ios::binary);
                const std::string block(4096, 'x');
                while (fill.write(block.data(), block.size()) && fill.flush()) {}
            }
            ::setenv("BGROVA_WORKERS", "1", 1);
            rlimit before{};
            ::getrlimit(RLIMIT_FSIZE, &before);
            if (!c.fullDisk) LimitFileSizeOnceOutputEmptied(env, 0);
            std::ostringstream err;
            const int status = RunWindowless(
                ParseCommandLine({"data/stands/stands.dat", output, "data/stands/stands.fmt", "data/stands", "/NO_UI"}),
                env, err, "Dec 14/2026");
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::ofstream(dir / "seen.txt", std::ios::binary) << err.str() << "output size " << fs::file_size(output);
            ::_exit(status);
        }
        bool skipped = false;
        ASSERT_NO_FATAL_FAILURE(ExpectCouldNotRun(run, c.what, skipped));
        if (skipped) continue;
        const std::string reason = c.fullDisk ? "No space left on device" : "File too large";
        EXPECT_EQ(ReadAll(dir / "seen.txt"), "bgrova: The output file \"" + output + "\" could not be written (" +
                                                 reason + "); the run stopped before its first stand.\noutput size 0");
    }
}

// An error file on a full file system refuses the run before its output,
// on another disk, is emptied, on both roads: a parameter file's, and the
// command line's "/E" with the error file beside the output a link to the
// full disk. The reason names the error file, and the last run's output
// keeps its bytes.
TEST_F(SampleBatchTest, AnErrorFileOnAFullDiskRefusesTheRunBeforeTheOutputIsEmptied) {
    fs::current_path(dir);
    BatchRcd rec = MakeDefaultBatchRcd();
    ASSERT_TRUE(ReadBatchFile(rec, "data/stands/sample.gvx").ok());
    const std::string gvxOutput(rec.output_path, strnlen(rec.output_path, BATCH_PATH_SIZE));
    std::memset(rec.error_path, 0, BATCH_PATH_SIZE);
    std::strcpy(rec.error_path, "full/x.err");
    rec.error_file_on = 1;
    ASSERT_EQ(WriteBatchRecord(rec, "data/stands/full.gvx"), 0);
    fs::create_symlink("full/x.err", dir / "pm.err");
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string output;
        std::string errorFile;
    } cases[] = {
        {"a parameter file", {"data/stands/full.gvx", "/NO_UI"}, gvxOutput, "full/x.err"},
        {"/E",
         {"data/stands/stands.dat", "pm.out", "data/stands/stands.fmt", "data/stands", "/E", "/NO_UI"},
         "pm.out",
         "pm.err"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(c.output, std::ios::binary) << "the last run's output";
        const pid_t run = ForkEndingWithTheTest();
        if (run == 0) {
            if (!MountSmallFileSystem(dir / "full", 64 * 1024)) ::_exit(77);
            std::ofstream fill(dir / "full/fill", std::ios::binary);
            const std::string block(4096, 'x');
            while (fill.write(block.data(), block.size()) && fill.flush()) {}
            fill.close();
            std::ostringstream err;
            const int status = RunWindowless(ParseCommandLine(c.args), env, err, "Dec 14/2026");
            std::ofstream(dir / "seen.txt", std::ios::binary) << err.str();
            ::_exit(status);
        }
        bool skipped = false;
        ASSERT_NO_FATAL_FAILURE(ExpectCouldNotRun(run, "full file system", skipped));
        if (skipped) return;
        EXPECT_EQ(ReadAll(dir / "seen.txt"), "bgrova: The error file \"" + c.errorFile +
                                                 "\" could not be written (No space left on device); the run is "
                                                 "refused.\n");
        EXPECT_EQ(ReadAll(dir / c.output), "the last run's output");
    }
}

// A handler the caller installed (SA_SIGINFO) for a signal that would end
// a run is the caller's during a worker run and after it: the signal comes
// to it, and the run goes on.
TEST_F(SampleBatchTest, AHandlerOfTheCallersOwnStaysTheirs) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    const pid_t child = ForkEndingWithTheTest();
    if (child == 0) {
        static volatile sig_atomic_t seen = 0;
        struct sigaction own {};
        own.sa_sigaction = [](int, siginfo_t*, void*) { seen = 1; };
        own.sa_flags = SA_SIGINFO;
        sigemptyset(&own.sa_mask);
        ::sigaction(SIGUSR2, &own, nullptr);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::setenv("BGROVA_WORKERS", "4", 1);
        const pid_t self = ::getpid();
        env.before_stand = [self](long line) {
            if (::getpid() == self && line == 30) ::raise(SIGUSR2);
        };
        std::ostringstream err;
        const int status = RunWindowless(ParseCommandLine({"data/stands/varied.dat", "out/varied.out",
                                                           "data/stands/stands.fmt", "data/stands", "/E", "/NO_UI"}),
                                         env, err, "Dec 14/2026");
        struct sigaction after {};
        ::sigaction(SIGUSR2, nullptr, &after);
        const bool kept = (after.sa_flags & SA_SIGINFO) && after.sa_sigaction == own.sa_sigaction;
        ::_exit(status > BGROVA_EXIT_MESSAGES ? 3 : !seen ? 4 : !kept ? 5 : 0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the run ended by the signal its caller handles: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the run failed, 4: the handler was not called, 5: it was replaced";
    EXPECT_TRUE(Entries(tmp).empty());
}

// A run started under nohup keeps the hang-up ignored: a hang-up of its
// terminal (HUP to the run and its workers) leaves the run and its workers
// to write what one process writes.
TEST_F(SampleBatchTest, ARunUnderNohupSurvivesAHangUp) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    const auto [oneStatus, want] = RunVariedInOneProcess();

    const pid_t run = StartWorkerRun(
        env, tmp, [](long) { ::usleep(5000); }, true);
    ASSERT_GE(run, 0);
    ASSERT_TRUE(WorkersStarted(tmp));
    ::kill(-run, SIGHUP);  // the whole process group, as a terminal's hang-up
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    ExpectWhatOneProcessWrites(status, oneStatus, want, dir, tmp);
}

bool EndsWithin(pid_t pid, double seconds, int& status);

// A worker that is stopped (SIGSTOP) holds the run, which waits for it
// without a wake-up of its own (a wait that polled would be switched out
// thousands of times a second) until the worker is continued, and then
// writes what one process writes; or until a signal ends the run, which
// ends the stopped worker too and leaves no folder.
TEST_F(SampleBatchTest, AStoppedWorkerHoldsTheRunAtNoCost) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    const auto [oneStatus, want] = RunVariedInOneProcess();
    // The worker of the second share (a child of the run's process; with
    // 120 stands a share its warm-up starts at line 91, the third share's at
    // line 211) stops itself at its first stand, once.
    auto* stopped = static_cast<int*>(
        ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(stopped, MAP_FAILED);
    for (int end : {SIGCONT, SIGTERM}) {
        SCOPED_TRACE(end == SIGCONT ? "continued" : "terminated");
        fs::remove(dir / "out/varied.out");
        fs::remove(dir / "out/varied.err");
        *stopped = 0;
        const pid_t run = StartWorkerRun(env, tmp, [stopped, test = ::getpid()](long line) {
            if (line < 200 && ::getppid() != test && __atomic_exchange_n(stopped, 1, __ATOMIC_SEQ_CST) == 0)
                ::raise(SIGSTOP);
        });
        ASSERT_GE(run, 0);
        // Everything else done: the run's one child left (ended ones aside,
        // which it reaps later) is the stopped one; and the run, its own
        // share done too, sleeps in its wait for it.
        pid_t worker = 0;
        const bool held = HoldsWithin(60, [&] {
            std::vector<pid_t> children = ChildrenOf(run);
            std::erase_if(children, [](pid_t c) { return StateOf(c).state == 'Z'; });
            worker = children.size() == 1 && StateOf(children[0]).state == 'T' ? children[0] : 0;
            return worker != 0;
        });
        const bool waits = held && HoldsWithin(60, [&] { return SleepsInPoll("/proc/" + std::to_string(run)); });
        int status = 0;
        if (!waits) {
            ::kill(-run, SIGKILL);  // the run and its workers, the stopped one too
            EXPECT_TRUE(EndsWithin(run, 10, status));
        }
        ASSERT_TRUE(held) << "no worker was left stopped";
        ASSERT_TRUE(waits) << "the run did not come to wait for the stopped worker";
        const long before = ContextSwitches(run);
        ::usleep(300000);
        EXPECT_LE(ContextSwitches(run) - before, 5) << "the run does not sleep while it waits";
        EXPECT_EQ(StateOf(run).state, 'S');

        const auto ended = std::chrono::steady_clock::now();
        ::kill(end == SIGCONT ? worker : run, end);
        const bool runEnded = EndsWithin(run, 120, status);
        if (!runEnded) ::kill(-run, SIGKILL);
        ASSERT_TRUE(runEnded) << "the run did not end";
        // Terminated, the run ends the stopped worker rather than waiting for it.
        EXPECT_LT(SecondsSince(ended), 30.0);
        if (end == SIGCONT) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), oneStatus);
            EXPECT_TRUE(ReadAll(dir / "out/varied.out") + ReadAll(dir / "out/varied.err") == want)
                << "the run did not write what one process writes";
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
            EXPECT_NE(StateOf(worker).state, 'T');  // gone (or a zombie of an adopting process)
        }
        EXPECT_TRUE(Entries(tmp).empty());
    }
    ::munmap(stopped, sizeof(int));
}

// Waits up to `seconds` for process `pid` to end; false (the process then
// killed and reaped) when it did not.
bool EndsWithin(pid_t pid, double seconds, int& status) {
    const auto start = std::chrono::steady_clock::now();
    while (SecondsSince(start) < seconds) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

// Whether process `pid` has the file at `path` open (a FIFO's reader
// opens it without waiting for a writer, and so has it open while it
// waits).
bool HasOpen(pid_t pid, const fs::path& path) {
    struct stat want {};
    if (::stat(path.c_str(), &want) != 0) return false;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(fds.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent* e = found ? nullptr : ::readdir(d)) {
        struct stat st {};
        found = e->d_name[0] != '.' && ::stat((fds + "/" + e->d_name).c_str(), &st) == 0 && st.st_dev == want.st_dev &&
                st.st_ino == want.st_ino;
    }
    ::closedir(d);
    return found;
}

// Opens the FIFO at `path` for writing once a reader has it open (until
// then a non-blocking open fails with ENXIO), waiting up to `seconds`; the
// descriptor, blocking, or -1.
int OpenFifoOnceRead(const fs::path& path, double seconds) {
    int fd = -1;
    HoldsWithin(seconds, [&] {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 || errno != ENXIO;
    });
    const int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
    if (fd >= 0 && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// A worker killed outright (as the out-of-memory killer does) never
// finishes its part: the run sees every worker end, goes on alone and
// writes what one process writes, without spinning on the ended workers.
TEST_F(SampleBatchTest, AWorkerKilledOutrightLeavesTheRunToGoOnAlone) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    const auto [oneStatus, want] = RunVariedInOneProcess();
    auto* killed = static_cast<int*>(
        ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(killed, MAP_FAILED);
    *killed = 0;
    // Whichever worker runs line 300 (in the third share) is killed there.
    const pid_t run = StartWorkerRun(env, tmp, [killed, test = ::getpid()](long line) {
        if (line == 300 && ::getppid() != test && __atomic_exchange_n(killed, 1, __ATOMIC_SEQ_CST) == 0)
            ::raise(SIGKILL);
    });
    ASSERT_GE(run, 0);
    int status = 0;
    ASSERT_TRUE(EndsWithin(run, 30.0, status)) << "the run did not end after a worker was killed";
    EXPECT_EQ(*killed, 1);
    ExpectWhatOneProcessWrites(status, oneStatus, want, dir, tmp);
    ::munmap(killed, sizeof(int));
}

// A worker stopped as it starts, before it takes a chunk, holds nothing the
// run needs: the other workers take over its share, and the run joins
// their parts, ends the stopped worker and writes what one process writes,
// without a SIGCONT.
TEST_F(SampleBatchTest, AWorkerStoppedAsItStartsHoldsNothingUp) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    const auto [oneStatus, want] = RunVariedInOneProcess();
    env.worker_start = [](int share) {
        if (share == 1) ::raise(SIGSTOP);
    };
    const pid_t run = StartWorkerRun(env, tmp, [](long) {});
    env.worker_start = nullptr;
    ASSERT_GE(run, 0);
    int status = 0;
    ASSERT_TRUE(EndsWithin(run, 30.0, status)) << "the run waited for the stopped worker";
    ExpectWhatOneProcessWrites(status, oneStatus, want, dir, tmp);
}

// Once a part will not be joined (here the workers cannot write theirs: a
// file-size limit of 0), a worker stopped at the start of its share is not
// waited for: the run ends it and goes on alone, without a SIGCONT.
TEST_F(SampleBatchTest, AStoppedWorkerIsEndedOnceNoPartIsJoined) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    const auto [oneStatus, want] = RunVariedInOneProcess();
    auto* stopped = static_cast<int*>(
        ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(stopped, MAP_FAILED);
    *stopped = 0;
    // The worker of the last share (its warm-up starts at line 331) stops
    // at its first stand; every other worker loses its part.
    const pid_t run = StartWorkerRun(env, tmp, [stopped, test = ::getpid()](long line) {
        if (::getppid() == test) return;  // the run itself
        if (line >= 331 && line < 363 && __atomic_exchange_n(stopped, 1, __ATOMIC_SEQ_CST) == 0) {
            ::raise(SIGSTOP);
            return;
        }
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit none{};
        ::getrlimit(RLIMIT_FSIZE, &none);
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    });
    ASSERT_GE(run, 0);
    int status = 0;
    ASSERT_TRUE(EndsWithin(run, 30.0, status)) << "the run waited for the stopped worker";
    EXPECT_EQ(*stopped, 1);
    ExpectWhatOneProcessWrites(status, oneStatus, want, dir, tmp);
    ::munmap(stopped, sizeof(int));
}

// Only the run folders of this user whose owner is gone are removed, and
// nothing through a link.
TEST_F(SampleBatchTest, OnlyRunFoldersWhoseOwnerIsGoneAreRemoved) {
    const fs::path root = dir / "tmp", outside = dir / "outside";
    fs::create_directories(root);
    fs::create_directories(outside);
    std::ofstream(outside / "kept") << "x";
    std::string boot, machine;
    std::ifstream("/proc/sys/kernel/random/boot_id") >> boot;
    std::ifstream("/etc/machine-id") >> machine;
    ASSERT_EQ(machine.size(), 32u) << "this test needs the machine's id";
    const std::string earlierBoot = "00000000-0000-0000-0000-000000000001", otherMachine(32, '7');
    struct stat ns {};
    ASSERT_EQ(::stat("/proc/self/ns/pid", &ns), 0);
    // "bgrova <pid> <start time> <boot id> <pid namespace> <machine id>"
    auto owner = [&](const std::string& pid, unsigned long long start, const std::string& bootId,
                     unsigned long long space, const std::string& machineId) {
        return "bgrova " + pid + " " + std::to_string(start) + " " + bootId + " " + std::to_string(space) + " " +
               machineId + "\n";
    };
    const std::string self = std::to_string(::getpid());
    const unsigned long long start = OwnStartTime(), space = ns.st_ino;
    const std::string dead = owner(std::to_string(EndedProcess()), 1, boot, space, machine);
    auto folder = [&](const std::string& name, const std::string& owner) {
        fs::create_directories(root / name);
        if (!owner.empty()) std::ofstream(root / name / "owner") << owner;
        std::ofstream(root / name / "s1.out") << "part";
    };
    folder("bgrova-dead01", dead);
    fs::create_symlink(outside / "kept", root / "bgrova-dead01" / "c0.out");
    folder("bgrova-reuse1", owner(self, start + 1, boot, space, machine));  // id taken over
    folder("bgrova-boot01", owner(self, start, earlierBoot, space, machine));
    {
        // Left before this boot began (an hour before it).
        double up = 0;
        std::ifstream("/proc/uptime") >> up;
        const time_t before = std::time(nullptr) - static_cast<time_t>(up) - 3600;
        const timespec times[2] = {{before, 0}, {before, 0}};
        for (const char* name : {"owner", "s1.out", ""})
            ASSERT_EQ(::utimensat(AT_FDCWD, (root / "bgrova-boot01" / name).c_str(), times, 0), 0) << name;
    }
    // The same, but changed since this boot began: a clone of this machine
    // (another boot, the same machine id) may be running it.
    folder("bgrova-clone1", owner(self, start, earlierBoot, space, machine));
    folder("bgrova-mach01", owner(self, start, earlierBoot, space, otherMachine));  // a folder shared with it
    folder("bgrova-live01", owner(self, start, boot, space, machine));
    folder("bgrova-other1", owner(std::to_string(EndedProcess()), 1, boot, space + 1, machine));  // another namespace
    folder("bgrova-five01", "bgrova " + std::to_string(EndedProcess()) + " 1 " + boot + " " + std::to_string(space) +
                                "\n");  // no machine id
    folder("bgrova-noown1", "");
    folder("bgrova-bad001", "bgrova x y\n");
    folder("bgrova-old001", "bgrova " + std::to_string(EndedProcess()) + " 1\n");
    folder("others-dead01", dead);
    folder("bgrova-dead001", dead);  // not a name mkdtemp gives
    fs::create_directories(outside / "run");
    std::ofstream(outside / "run" / "owner") << dead;
    fs::create_directory_symlink(outside / "run", root / "bgrova-link01");
    std::ofstream(root / "bgrova-file01") << dead;
    // Another user's left folder (only a test run by root can make one).
    std::vector<std::string> kept = {"bgrova-bad001", "bgrova-clone1", "bgrova-dead001", "bgrova-file01",
                                     "bgrova-five01", "bgrova-link01", "bgrova-live01",  "bgrova-mach01",
                                     "bgrova-noown1", "bgrova-old001", "bgrova-other1",  "others-dead01"};
    if (::geteuid() == 0) {
        folder("bgrova-user01", dead);
        const uid_t other = 4242;
        for (const char* name : {"", "owner", "s1.out"})
            ASSERT_EQ(::chown((root / "bgrova-user01" / name).c_str(), other, other), 0) << name;
        kept.insert(kept.begin() + 11, "bgrova-user01");
    }

    RemoveStaleRunFolders(root.string());
    EXPECT_EQ(Entries(root), kept);
    EXPECT_EQ(ReadAll(outside / "kept"), "x");
    EXPECT_TRUE(fs::exists(outside / "run" / "owner"));
}

// --- Inputs that are pipes --------------------------------------------------

enum class InputKind { File, DevFd, Stdin, Fifo };

const char* KindName(InputKind k) {
    switch (k) {
        case InputKind::File: return "a regular file";
        case InputKind::DevFd: return "a /dev/fd pipe, as <(...) gives";
        case InputKind::Stdin: return "/dev/stdin, a pipe";
        case InputKind::Fifo: return "a FIFO";
    }
    return "";
}

// Starts the process that writes `text` into a run's pipe (the write end
// of `fds`, whose read end it closes) or into its FIFO once the run has it
// open (the writer comes after the run has started, and gives up after a
// minute); returns it, or -1 for a regular file, which none writes.
pid_t StartWriter(InputKind kind, const int fds[2], const fs::path& fifo, const std::string& text) {
    if (kind == InputKind::File) return -1;
    const pid_t writer = ForkEndingWithTheTest();
    if (writer == 0) {
        int fd = fds[1];
        if (fds[0] >= 0) ::close(fds[0]);
        if (kind == InputKind::Fifo) fd = OpenFifoOnceRead(fifo, 60);
        for (std::size_t done = 0; fd >= 0 && done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) ::_exit(1);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    return writer;
}

// Waits for a run fed by `writer` (-1: none) to end within two minutes
// (else kills its process group), then for the writer within ten seconds
// (a failure when held up), and removes the FIFO. Returns whether the run
// ended; `status` gets its wait status.
bool RunAndWriterEnd(pid_t run, pid_t writer, const fs::path& fifo, int& status) {
    const bool ended = EndsWithin(run, 120, status);
    if (!ended) ::kill(-run, SIGKILL);
    int writerStatus = 0;
    if (writer > 0 && !EndsWithin(writer, 10, writerStatus)) ADD_FAILURE() << "the writer was held up";
    fs::remove(fifo);
    return ended;
}

// The first run, from a regular file, gives a table: its output and
// errors are kept. Each later run, from a pipe, gives the same.
void ExpectWhatTheFileGives(bool fromFile, const std::string& output, const std::string& errors,
                            std::string& fileOutput, std::string& fileErrors) {
    if (fromFile) {
        ASSERT_NE(output.find("TABLE   :"), std::string::npos);
        fileOutput = output;
        fileErrors = errors;
        return;
    }
    EXPECT_TRUE(output == fileOutput) << "the output differs from the regular file's";
    EXPECT_EQ(errors, fileErrors);
}

// Starts a run of the varied stands (parameter mode, `workers` workers,
// its run folder in `tmp`) whose input is of kind `kind`, in a process
// group of its own, and the process that writes a pipe's `text` (a FIFO's
// once the run has opened it; with `withWriter` false none is started,
// leaving the FIFO unopened for writing). Returns the run's process;
// `writer` gets the writer's (-1 for none).
pid_t StartRunFrom(InputKind kind, const char* workers, const fs::path& tmp, const fs::path& fifo,
                   const std::string& text, bool withWriter, StartupEnv env, pid_t& writer) {
    int fds[2] = {-1, -1};
    if ((kind == InputKind::DevFd || kind == InputKind::Stdin) && ::pipe(fds) != 0) return -1;
    if (kind == InputKind::Fifo && ::mkfifo(fifo.c_str(), 0600) != 0) return -1;
    const pid_t run = ForkEndingWithTheTest();
    if (run == 0) {
        ::setpgid(0, 0);
        for (int sig : kEndingSignals) ::signal(sig, SIG_DFL);
        std::string input = "data/stands/varied.dat";
        if (fds[1] >= 0) ::close(fds[1]);
        if (kind == InputKind::Stdin) {
            ::dup2(fds[0], 0);
            ::close(fds[0]);
            input = "/dev/stdin";
        } else if (kind == InputKind::DevFd) {
            input = "/dev/fd/" + std::to_string(fds[0]);
        } else if (kind == InputKind::Fifo) {
            input = fifo.string();
        }
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::setenv("BGROVA_WORKERS", workers, 1);
        std::ostringstream err;
        ::_exit(RunWindowless(
            ParseCommandLine({input, "out/varied.out", "data/stands/stands.fmt", "data/stands", "/E", "/NO_UI"}), env,
            err, "Dec 14/2026"));
    }
    writer = withWriter ? StartWriter(kind, fds, fifo, text) : -1;
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    return run;
}

// The error file without the banner's line that names the input.
std::string WithoutInputLine(std::string errors) {
    const std::size_t at = errors.find("   Input file: ");
    if (at != std::string::npos) errors.erase(at, errors.find('\n', at) + 1 - at);
    return errors;
}

// The output without the input's name, which its banner lines give as the
// run's title (a pipe's is its own: "63", "stdin").
std::string WithoutInputName(std::string output) {
    const std::string head = "FILE    : ";
    for (std::size_t at = 0; (at = output.find(head, at)) != std::string::npos; at += head.size())
        output.replace(at + head.size(), 35, 35, '*');
    return output;
}

// A pipe as the input, <(...), /dev/stdin or a FIFO whose writer comes
// after the run has opened it, gives what the regular file gives, with one
// worker or four: the pipe is read once, by the run's process. No run
// waits on its input: one that has not ended within two minutes fails the
// test.
TEST_F(SampleBatchTest, APipedInputGivesWhatTheFileGives) {
    const fs::path tmp = dir / "tmp", fifo = dir / "stands.fifo";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    const std::string text = ReadAll(dir / "data/stands/varied.dat");
    std::string fileOutput, fileErrors;
    for (const char* workers : {"1", "4"}) {
        for (InputKind kind : {InputKind::File, InputKind::DevFd, InputKind::Stdin, InputKind::Fifo}) {
            SCOPED_TRACE(std::string(KindName(kind)) + " with " + workers + " worker(s)");
            fs::remove(dir / "out/varied.out");
            fs::remove(dir / "out/varied.err");
            pid_t writer = -1;
            const pid_t run = StartRunFrom(kind, workers, tmp, fifo, text, true, env, writer);
            ASSERT_GT(run, 0);
            int status = 0;
            const bool ended = RunAndWriterEnd(run, writer, fifo, status);
            ASSERT_TRUE(ended) << "the run waited on its input";
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), BGROVA_EXIT_MESSAGES);
            const std::string output = WithoutInputName(ReadAll(dir / "out/varied.out"));
            const std::string errors = WithoutInputLine(ReadAll(dir / "out/varied.err"));
            const bool fromFile = fileOutput.empty();
            if (fromFile) {
                ASSERT_EQ(kind, InputKind::File);
            }
            ASSERT_NO_FATAL_FAILURE(ExpectWhatTheFileGives(fromFile, output, errors, fileOutput, fileErrors));
            if (!fromFile) {
                EXPECT_TRUE(Entries(tmp).empty());
            }
        }
    }
}

// A run that waits on a FIFO ends at a signal: before any writer has
// opened it, writing no file (the last run's files stay, as the test
// above shows), and while a writer holds it open without writing more,
// with the error file saying where it stopped. Cancel ends such a wait in
// a window's run (batch_run_test).
TEST_F(SampleBatchTest, ASignalEndsARunWaitingOnAFifo) {
    const fs::path tmp = dir / "tmp", fifo = dir / "stands.fifo";
    fs::create_directories(tmp);
    fs::current_path(dir);
    WriteVariedStands();
    const std::string text = ReadAll(dir / "data/stands/varied.dat");
    // The heading lines and the first stand line, then nothing more.
    const std::string firstLines = text.substr(0, text.find('\n', text.find('\n', text.find('\n') + 1) + 1) + 1);
    struct Case {
        int sig;
        bool writer;  // a writer holds the FIFO open after the first stand
        const char* workers;
    } cases[] = {{SIGTERM, false, "4"}, {SIGINT, false, "1"}, {SIGTERM, true, "4"}, {SIGINT, true, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.writer ? ", a silent writer" : ", no writer"));
        fs::remove(dir / "out/varied.out");
        fs::remove(dir / "out/varied.err");
        pid_t writer = -1;
        const pid_t run = StartRunFrom(InputKind::Fifo, c.workers, tmp, fifo, "", false, env, writer);
        ASSERT_GT(run, 0);
        // The test is the writer: it opens the FIFO once the run has it
        // open, writes the first lines and holds it open until the end.
        const int fd = c.writer ? OpenFifoOnceRead(fifo, 60) : -1;
        const bool written = fd >= 0 && ::write(fd, firstLines.data(), firstLines.size()) ==
                                            static_cast<ssize_t>(firstLines.size());
        // The state the signal is to meet: the run has the FIFO open and
        // waits for its first bytes, or it has read the first lines, run
        // their stand and waits for more.
        const bool waits = c.writer
                               ? written && HoldsWithin(60,
                                                        [&] {
                                                            int left = -1;
                                                            return ::ioctl(fd, FIONREAD, &left) == 0 && left == 0 &&
                                                                   SleepsInPoll("/proc/" + std::to_string(run));
                                                        })
                               : HoldsWithin(60, [&] { return HasOpen(run, fifo); });
        ::kill(run, waits ? c.sig : SIGKILL);
        int status = 0;
        const bool ended = EndsWithin(run, 20, status);
        if (fd >= 0) ::close(fd);
        if (!ended) ::kill(-run, SIGKILL);
        fs::remove(fifo);
        ASSERT_TRUE(waits) << "the run did not come to wait on the FIFO within a minute";
        ASSERT_TRUE(ended) << "the signal did not end the run";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
        EXPECT_TRUE(Entries(tmp).empty());
        if (!c.writer) {
            // (The start-up check makes a missing output, empty.)
            EXPECT_EQ(ReadAll(dir / "out/varied.out"), "");
            EXPECT_FALSE(fs::exists(dir / "out/varied.err"));
            continue;
        }
        const std::string errors = ReadAll(dir / "out/varied.err");
        const std::string aborted = "whole stand.\r\n";
        ASSERT_GE(errors.size(), aborted.size()) << errors;
        EXPECT_EQ(errors.substr(errors.size() - aborted.size()), aborted) << errors;
        EXPECT_EQ(AbortedAfter(errors), 3) << errors;
    }
}

// Starts a run in a process group of its own, with the ending signals at
// their default, as a shell starts bgrova (which keeps no writer's end of
// a pipe: `writeEnd` is closed in it); returns its process.
pid_t StartRun(const std::vector<std::string>& args, StartupEnv env, int writeEnd = -1) {
    const pid_t run = ForkEndingWithTheTest();
    if (run == 0) {
        if (writeEnd >= 0) ::close(writeEnd);
        ::setpgid(0, 0);
        for (int sig : kEndingSignals) ::signal(sig, SIG_DFL);
        ::setenv("BGROVA_WORKERS", "1", 1);
        std::ostringstream err;
        ::_exit(RunWindowless(ParseCommandLine(args), env, err, "Dec 14/2026"));
    }
    return run;
}

// A FIFO that no program writes to, named as the input, the format file or
// a mapping file, is waited on before the run writes any file, where a
// signal ends the program at once: the last run's output and error file
// stay as they were. So does a batch parameter file's run whose input is
// such a FIFO.
TEST_F(SampleBatchTest, ASignalEndsARunWaitingOnAFifoFormatOrMappingFile) {
    fs::current_path(dir);
    fs::copy(dir / "data/stands", dir / "data/maps", fs::copy_options::recursive);
    const std::string oldOutput = "the last run's output\r\n", oldErrors = "the last run's errors\r\n";
    const std::vector<std::string> parameterRun = {
        "data/stands/stands.dat", "out/fifo.out", "data/stands/stands.fmt", "data/maps", "/E", "/NO_UI"};
    const std::vector<std::string> gvxRun = {"data/stands/sample.gvx", "/NO_UI"};  // its input: stands.dat
    struct Case {
        const char* what;
        fs::path fifo;  // replaces the file there
        int sig;
        const char* signalName;
        bool gvx;  // a batch parameter file's run (its output: out/standard.out)
    } cases[] = {{"the format file", dir / "data/stands/stands.fmt", SIGTERM, "SIGTERM", false},
                 {"the format file", dir / "data/stands/stands.fmt", SIGINT, "SIGINT", false},
                 {"the site index mapping file", dir / "data/maps/siconv.dat", SIGTERM, "SIGTERM", false},
                 {"the volume mapping file", dir / "data/maps/grvconv.dat", SIGTERM, "SIGTERM", false},
                 {"the input", dir / "data/stands/stands.dat", SIGTERM, "SIGTERM", false},
                 {"the input", dir / "data/stands/stands.dat", SIGINT, "SIGINT", false},
                 {"the input", dir / "data/stands/stands.dat", SIGHUP, "SIGHUP", false},
                 {"the input", dir / "data/stands/stands.dat", SIGTERM, "SIGTERM", true},
                 {"the input", dir / "data/stands/stands.dat", SIGHUP, "SIGHUP", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.signalName + (c.gvx ? ", a batch parameter file's run" : ""));
        const fs::path output = dir / (c.gvx ? "out/standard.out" : "out/fifo.out");
        const fs::path errors = dir / (c.gvx ? "out/standard.err" : "out/fifo.err");
        std::ofstream(output, std::ios::binary) << oldOutput;
        std::ofstream(errors, std::ios::binary) << oldErrors;
        const std::string kept = ReadAll(c.fifo);
        fs::remove(c.fifo);
        ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0600), 0);
        const pid_t run = StartRun(c.gvx ? gvxRun : parameterRun, env);
        ASSERT_GT(run, 0);
        // The run reaches the FIFO (opening it does not wait) and waits.
        const bool waits = HoldsWithin(60, [&] { return HasOpen(run, c.fifo); });
        ::kill(run, waits ? c.sig : SIGKILL);
        int status = 0;
        const bool ended = EndsWithin(run, 10, status);
        if (!ended) ::kill(-run, SIGKILL);
        fs::remove(c.fifo);
        std::ofstream(c.fifo, std::ios::binary) << kept;
        EXPECT_TRUE(waits) << "the run did not come to wait on the FIFO within a minute";
        if (!waits) continue;
        EXPECT_TRUE(ended) << "the signal did not end the run";
        if (!ended) continue;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
        EXPECT_EQ(ReadAll(output), oldOutput);
        EXPECT_EQ(ReadAll(errors), oldErrors);
    }
}

// A pipe as the format file, <(...) or a FIFO whose writer comes after the
// run has started, gives what the regular file gives.
TEST_F(SampleBatchTest, APipedFormatFileGivesWhatTheFileGives) {
    fs::current_path(dir);
    const std::string format = ReadAll(dir / "data/stands/stands_custom.fmt");
    ASSERT_FALSE(format.empty());
    const fs::path fifo = dir / "format.fifo";
    std::string fileOutput, fileErrors;
    for (InputKind kind : {InputKind::File, InputKind::DevFd, InputKind::Fifo}) {
        SCOPED_TRACE(KindName(kind));
        fs::remove(dir / "out/custom.out");
        fs::remove(dir / "out/custom.err");
        int fds[2] = {-1, -1};
        std::string path = "data/stands/stands_custom.fmt";
        if (kind == InputKind::DevFd) {
            ASSERT_EQ(::pipe(fds), 0);
            path = "/dev/fd/" + std::to_string(fds[0]);
        } else if (kind == InputKind::Fifo) {
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            path = fifo.string();
        }
        const pid_t run = StartRun({"data/stands/stands.dat", "out/custom.out", path, "data/stands", "/E", "/NO_UI"},
                                   env, fds[1]);
        ASSERT_GT(run, 0);
        const pid_t writer = StartWriter(kind, fds, fifo, format);
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
        int status = 0;
        const bool ended = RunAndWriterEnd(run, writer, fifo, status);
        ASSERT_TRUE(ended) << "the run waited on its format file";
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), BGROVA_EXIT_MESSAGES);
        const std::string output = ReadAll(dir / "out/custom.out");
        // (The banner names the format file as it was given.)
        std::string errors = ReadAll(dir / "out/custom.err");
        const std::size_t named = errors.find("  Format file: ");
        ASSERT_NE(named, std::string::npos) << errors;
        errors.erase(named, errors.find('\n', named) + 1 - named);
        ASSERT_NO_FATAL_FAILURE(
            ExpectWhatTheFileGives(kind == InputKind::File, output, errors, fileOutput, fileErrors));
    }
}

// A FIFO as the batch parameter file, whose writer writes it once, is read
// once and gives what the regular file gives.
TEST_F(SampleBatchTest, AFifoBatchParameterFileGivesWhatTheFileGives) {
    fs::current_path(dir);
    const std::string gvx = ReadAll(dir / "data/stands/sample.gvx");
    ASSERT_FALSE(gvx.empty());
    const fs::path fifo = dir / "data/stands/piped.gvx";
    std::string fileOutput, fileErrors;
    for (const bool piped : {false, true}) {
        SCOPED_TRACE(piped ? "a FIFO" : "a regular file");
        fs::remove(dir / "out/standard.out");
        fs::remove(dir / "out/standard.err");
        if (piped) {
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        }
        const pid_t run = StartRun({piped ? "data/stands/piped.gvx" : "data/stands/sample.gvx", "/NO_UI"}, env);
        ASSERT_GT(run, 0);
        const int noPipe[2] = {-1, -1};
        const pid_t writer = StartWriter(piped ? InputKind::Fifo : InputKind::File, noPipe, fifo, gvx);
        int status = 0;
        const bool ended = RunAndWriterEnd(run, writer, fifo, status);
        ASSERT_TRUE(ended) << "the run waited on its batch parameter file";
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), BGROVA_EXIT_MESSAGES);
        // (The output's banner lines and the error file's first line name
        // the batch parameter file.)
        const std::string output = WithoutInputName(ReadAll(dir / "out/standard.out"));
        std::string errors = ReadAll(dir / "out/standard.err");
        errors.erase(0, errors.find('\n') + 1);
        ASSERT_NO_FATAL_FAILURE(ExpectWhatTheFileGives(!piped, output, errors, fileOutput, fileErrors));
    }
}

}  // namespace
