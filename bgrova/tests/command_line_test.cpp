// The command line and the windowless road end to end, over the sample
// species database beside the test program.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <vector>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include "aktext.h"
#include "as_user.h"
#include "batch_file.h"
#include "run_watchdog.h"
#include <fcntl.h>
#include "batch_text.h"
#include "command_line.h"
#include "file_size_limit.h"
#include "file_spellings.h"
#include "fileio.h"
#include "inifile.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
// Whether the file at `path` holds `bytes`, compared a block at a time (the
// species database's 24 MB are compared after every run of a test that
// checks that it keeps its bytes).
bool Holds(const fs::path& path, const std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    char block[1 << 16];
    std::size_t at = 0;
    while (in) {
        in.read(block, sizeof block);
        const auto n = static_cast<std::size_t>(in.gcount());
        if (n > bytes.size() - at || bytes.compare(at, n, block, n) != 0) return false;
        at += n;
    }
    return in.eof() && at == bytes.size();
}
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(CommandLineTest, SwitchesAreWholeArgumentsInAnyCase) {
    struct Case {
        std::vector<std::string> args;
        bool no_ui, qts, e, batchFile, parameter;
        std::size_t positional;
    };
    const Case cases[] = {
        {{"woodlot2.gvx", "/NO_UI"}, true, false, false, true, false, 1},
        {{"W.GVX", "/no_ui"}, true, false, false, true, false, 1},
        {{"in.dat", "out.dat", "f.fmt", "/E", "/NO_UI"}, true, false, true, false, true, 3},
        {{"in.dat", "out.dat", "f.fmt", "maps", "/qts"}, false, true, false, false, true, 4},
        // Paths holding "/E", "/QTS" or ".gvx" are paths.
        {{"/home/Eve/in.dat", "/data/QTS/out.dat", "/x/a.gvx.fmt", "/NO_UI"}, true, false, false, false, true, 3},
        {{"/home/Eve/w.gvx", "/NO_UI"}, true, false, false, true, false, 1},
        {{}, false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.no_ui, c.no_ui);
        EXPECT_EQ(cl.qts, c.qts);
        EXPECT_EQ(cl.error_file, c.e);
        EXPECT_EQ(cl.BatchFileMode(), c.batchFile);
        EXPECT_EQ(cl.ParameterMode(), c.parameter);
        EXPECT_EQ(cl.positional.size(), c.positional);
        EXPECT_EQ(cl.NeedsWindow(), !c.no_ui);
    }
    EXPECT_TRUE(ParseCommandLine({"/p", "x.gvx"}).print);
}

TEST(CommandLineTest, NoWindowSystemWithoutAWindow) {
    if (!fs::exists("bgrova")) GTEST_SKIP() << "the program is not built beside the test";
    // With no display and the X platform forced, a window-system object
    // would end the program at once; "/NO_UI" must never make one.
    for (const char* args : {" /NO_UI", " x.gvx /NO_UI", " in out fmt /QTS /NO_UI", " /p x.gvx /NO_UI"}) {
        const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ./bgrova") +
                                    args + " 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), BGROVA_EXIT_COULD_NOT_RUN) << command;
    }
}

// What the program prints on stderr (with the dynamic loader's list of the
// files it loads), and its wait status.
std::string ProgramOutput(const std::string& args, int& status) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb LD_DEBUG=files ./bgrova" + args +
                                " 2>&1 >/dev/null";
    std::string text;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    status = ::pclose(p);
    return text;
}

TEST(CommandLineTest, TheWindowLibrariesAreLoadedOnlyForAWindow) {
    if (!fs::exists("bgrova")) GTEST_SKIP() << "the program is not built beside the test";
    int status = 0;
    const std::string windowless = ProgramOutput(" in out fmt /NO_UI", status);
    EXPECT_NE(windowless.find("libspecbase"), std::string::npos) << windowless;  // the list is there
    EXPECT_EQ(windowless.find("libQt6"), std::string::npos) << windowless;
    EXPECT_EQ(windowless.find("libbgrova_window"), std::string::npos) << windowless;
    if (!fs::exists("libbgrova_window.so")) GTEST_SKIP() << "this build has no window";
    // Without "/NO_UI" the module comes in and starts the window system
    // (which, with no display, ends the program).
    const std::string windowed = ProgramOutput(" x.gvx", status);
    EXPECT_NE(windowed.find("libbgrova_window.so"), std::string::npos) << windowed;
    EXPECT_NE(windowed.find("libQt6Widgets"), std::string::npos) << windowed;
    EXPECT_EQ(windowed.find("cannot be loaded"), std::string::npos) << windowed;
    EXPECT_EQ(windowed.find("has no window"), std::string::npos) << windowed;
}

TEST(CommandLineTest, ErrorPathOfTheOutput) {
    EXPECT_EQ(ErrorPathForOutput("/a/b/GROVAout.dat"), "/a/b/GROVAout.err");
    EXPECT_EQ(ErrorPathForOutput("out"), "out.err");
    EXPECT_EQ(ErrorPathForOutput("/a.b/out"), "/a.b/out.err");
    EXPECT_EQ(ErrorPathForOutput("/a/out.ERR"), "/a/out.ERR.err");  // never the output itself
}

// A settings file in the current folder is used only where no other user
// may have placed it: another user's file or link there counts only in a
// folder no other user may write to.
TEST(CommandLineTest, ASettingsFileInTheCurrentFolderOnlyWhereNoOtherUserPlacedIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    const fs::path dir = fs::temp_directory_path() / ("bgrova_ini_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "shared");
    fs::create_directories(dir / "db");
    WriteFile(dir / "notes.txt", "the user's notes\n");
    const fs::path ini = dir / "shared/bgrova.ini";
    StartupEnv env;
    env.work_folder = (dir / "shared").string();
    env.user_settings = (dir / "user/bgrova.ini").string();
    const std::string db = (dir / "db").string(), dbIni = (dir / "db/bgrova.ini").string();
    const uid_t me = ::geteuid(), other = 4321;
    struct Case {
        mode_t folder;
        bool link;
        uid_t owner;
        std::string found;
    } cases[] = {
        {01777, true, other, dbIni},         // another user's link in a shared folder
        {01777, true, me, ini.string()},     // the user's own link there
        {0755, true, other, ini.string()},   // a folder no other user may write to
        {01777, false, other, dbIni},        // another user's file in a shared folder
        {0777, false, other, dbIni},         // in a folder everyone may write to
        {0775, false, other, dbIni},         // in one the group may write to
        {01777, false, me, ini.string()},    // the user's own file there
        {01777, false, 0, ini.string()},     // root's
        {0755, false, other, ini.string()},  // a folder no other user may write to
    };
    for (const Case& c : cases) {
        fs::remove(ini);
        if (c.link) {
            fs::create_symlink(dir / "notes.txt", ini);
        } else {
            WriteFile(ini, "[Preferences]\n");
        }
        ASSERT_EQ(::lchown(ini.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod((dir / "shared").c_str(), c.folder), 0);
        EXPECT_EQ(FindIniPath(env, db), c.found) << std::oct << c.folder << " " << std::dec << c.owner << " " << c.link;
    }
    // One larger than a settings file can be is not used.
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 0755), 0);
    fs::remove(ini);
    WriteFile(ini, "[Preferences]\n");
    fs::resize_file(ini, kMaxSettingsFileSize + 1);
    EXPECT_EQ(FindIniPath(env, db), dbIni);
    fs::resize_file(ini, kMaxSettingsFileSize);
    EXPECT_EQ(FindIniPath(env, db), ini.string());
    // A folder of that name is no settings file.
    fs::remove(ini);
    fs::create_directory(ini);
    EXPECT_EQ(FindIniPath(env, db), dbIni);
    // Nothing in the current folder: the database folder's.
    env.work_folder = dir.string();
    EXPECT_EQ(FindIniPath(env, db), dbIni);
    EXPECT_FALSE(fs::exists(dir / "user"));
    fs::remove_all(dir);
}

// Where the database folder cannot be written (an installed program), the
// user's own settings file is used; it starts as a copy of the installed
// one, and one that exists already is kept as it is.
TEST(CommandLineTest, AnInstalledProgramUsesTheUsersOwnSettingsFile) {
    const fs::path dir = fs::temp_directory_path() / ("bgrova_user_ini_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "db");
    fs::create_directories(dir / "work");
    WriteFile(dir / "db/bgrova.ini", "[Preferences]\nMetric=0\n");
    ::chmod(dir.c_str(), 0755);
    ::chmod((dir / "db").c_str(), 0555);
    const std::string user = (dir / "home/.config/bgrova/bgrova.ini").string();
    // Run as a user who may not write the database folder (root may).
    if (::geteuid() == 0) ::chown(dir.c_str(), 65534, 65534);
    auto find = [&] {
        StartupEnv env;
        env.work_folder = (dir / "work").string();
        env.user_settings = user;
        return FindIniPath(env, (dir / "db").string());
    };
    auto found = [&] { return ::geteuid() == 0 ? appkit::testing::AsUserSays(65534, {65534}, find) : find(); };
    EXPECT_EQ(found(), user);
    std::ifstream in(user, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Preferences]\nMetric=0\n");
    WriteFile(user, "[Preferences]\nMetric=1\n");
    EXPECT_EQ(found(), user);
    std::ifstream again(user, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "[Preferences]\nMetric=1\n");
    ::chmod((dir / "db").c_str(), 0755);
    fs::remove_all(dir);
}

class WindowlessTest : public ::testing::Test {
protected:
    // A run that hangs fails here, within the test's own time.
    bgrovatest::RunWatchdog watchdog_{300};
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bgrova_cl_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        env.program_folder = fs::current_path().string();  // the test's folder holds the database
        env.work_folder = dir.string();
        // The sample's mapping files.
        fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "data/stands/siconv.dat", dir / "siconv.dat");
        fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "data/stands/grvconv.dat", dir / "grvconv.dat");
        WriteFile(dir / "f.fmt",
                  "SKIP 2\nTABLENUM 1 - 8\nSPECIES1 10 - 12\nSPECCOMP1 14 - 16\nSITE_INDEX1 18 - 21\n"
                  "PN 23 - 23\nDENSITY 25 - 29\nFIZ 31 - 31\n");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    int Run(std::vector<std::string> args) {
        err.str("");
        return RunWindowless(ParseCommandLine(args), env, err, "Jun 30/1993");
    }
    // A parameter file whose layout is the format file's.
    void MakeBatchFile(const std::string& name, const std::string& in, const std::string& out, const std::string& e) {
        BatchRcd rec = MakeDefaultBatchRcd();
        auto set = [](ColumnRange& r, int a, int b) {
            r = ColumnRange{1, static_cast<std::int16_t>(a - 1), static_cast<std::int16_t>(b - 1)};
        };
        rec.SKIP = 2;
        set(rec.TABLENUM, 1, 8);
        set(rec.SPECIES[0], 10, 12);
        set(rec.SPECCOMP[0], 14, 16);
        set(rec.SITE_INDEX[0], 18, 21);
        set(rec.PN, 23, 23);
        set(rec.DENSITY, 25, 29);
        set(rec.FIZ, 31, 31);
        std::strcpy(rec.input_path, in.c_str());
        std::strcpy(rec.output_path, out.c_str());
        std::strcpy(rec.error_path, e.c_str());
        rec.error_file_on = 1;
        rec.changed_since_run = 1;  // a prompt with a window; never without one
        ASSERT_EQ(WriteBatchRecord(rec, P(name)), 0);
    }
    // Copies the species database to a folder of the test's (the build
    // tree may lie in a folder only its owner may enter) and runs from
    // there; skips when `user` cannot reach the test's folder.
    void GiveTheDatabaseTo(uid_t user) {
        if (!appkit::testing::CanReach(user, {user}, P("f.fmt"), R_OK))
            GTEST_SKIP() << "user " << user << " cannot reach " << dir << " (TMPDIR lies in a private folder)";
        fs::create_directories(dir / "program");
        for (const char* db : {"YieldTbl.Dbf", "SpecTrt.Dbf"})
            fs::copy_file(fs::path(env.program_folder) / db, dir / "program" / db);
        ASSERT_EQ(::chmod((dir / "program").c_str(), 0755), 0);
        env.program_folder = (dir / "program").string();
    }
    static constexpr const char* kGood = "T1       FD  100   30 P  1500 C";
    fs::path dir;
    StartupEnv env;
    std::ostringstream err;
};

TEST_F(WindowlessTest, ParameterModeWithoutErrors) {
    WriteFile(dir / "in.dat", std::string("head 1\nhead 2\n") + kGood + "\n");
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_NO_ERRORS)
        << err.str();
    EXPECT_EQ(ReadAll(dir / "out.err"), "   Input file: " + P("in.dat") +
                                            "\r\n"
                                            "  Output file: " +
                                            P("out.dat") +
                                            "\r\n"
                                            "  Format file: " +
                                            P("f.fmt") +
                                            "\r\n"
                                            "   Error file: " +
                                            P("out.err") +
                                            "\r\n"
                                            "\r\n"
                                            "\r\n"
                                            "   *** No errors ***\r\n");
    const std::string out = ReadAll(dir / "out.dat");
    EXPECT_EQ(out.compare(0, 10, "FILE    : "), 0);
    EXPECT_NE(out.find("RECORD  : 3 "), std::string::npos);

    // "/QTS": Timber Supply; no "/E": no error file.
    fs::remove(dir / "out.err");
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/QTS", "/NO_UI"}), BGROVA_EXIT_NO_ERRORS);
    EXPECT_EQ(ReadAll(dir / "out.dat").compare(0, 13, "BatchGROVA.\r\n"), 0);
    EXPECT_FALSE(fs::exists(dir / "out.err"));
}

// A warning that leaves the stand as it runs (here the commercial thinning
// of a stand of two species, which is ignored) stands before the "No
// errors" line, and the status is that of a run without errors: the error
// file, the status and the planner's reading agree.
TEST_F(WindowlessTest, AWarningThatLeavesTheRunGoodEndsWithNoErrors) {
    WriteFile(dir / "f.fmt",
              "SKIP 2\nTABLENUM 1 - 8\nSPECIES1 10 - 12\nSPECCOMP1 14 - 16\nSITE_INDEX1 18 - 21\n"
              "PN 23 - 23\nDENSITY 25 - 29\nFIZ 31 - 31\nSPECIES2 33 - 35\nSPECCOMP2 37 - 39\n"
              "CT_DENSITY 41 - 45\nCT_HEIGHT 47 - 49\n");
    // Douglas-fir 70 % with hemlock 30 %, thinned to 500 trees/ha at 20 m.
    const std::string mixed = "T1       FD   70   30 P  1500 C HW   30   500  20";
    WriteFile(dir / "in.dat", "head 1\nhead 2\n" + mixed + "\n");
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_NO_ERRORS)
        << err.str();
    const std::string e = ReadAll(dir / "out.err");
    const std::size_t warning = e.find(
        "Line      3 - Table Number T1           - Warning: Commercial Thinning is not "
        "available with multiple species. CT data has been ignored.\r\n");
    EXPECT_NE(warning, std::string::npos) << e;
    EXPECT_GT(e.find("\r\n   *** No errors ***\r\n"), warning) << e;
}

// The planner reads a Standard table as one row per age of the table range,
// the first line after the separator being the row of age 0.
TEST_F(WindowlessTest, StandardTableRowsAreTheRangesAges) {
    WriteFile(dir / "in.dat", std::string("head 1\nhead 2\n") + kGood + "\n");
    ASSERT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/NO_UI"}), BGROVA_EXIT_NO_ERRORS) << err.str();
    const std::string out = ReadAll(dir / "out.dat");
    const std::size_t sep = out.find("-------------------\r\n");
    ASSERT_NE(sep, std::string::npos);
    std::size_t at = out.find('\n', sep) + 1;
    for (int age = 0; age <= 100; age += 10) {
        ASSERT_EQ(out.substr(at, 5), BatchFormat("%5d", age)) << out.substr(at, 40);
        at = out.find('\n', at) + 1;
    }
}

// Two names: the output file is opened (created empty) before the check finds
// that the format file is missing.
TEST_F(WindowlessTest, TwoNamesCreateTheOutputBeforeFailing) {
    WriteFile(dir / "in.dat", kGood);
    EXPECT_EQ(Run({P("in.dat"), P("new.out"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    ASSERT_TRUE(fs::exists(dir / "new.out"));
    EXPECT_EQ(fs::file_size(dir / "new.out"), 0u);
    // An existing output keeps what it holds until a run writes it.
    WriteFile(dir / "old.out", "kept");
    EXPECT_EQ(Run({P("in.dat"), P("old.out"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(ReadAll(dir / "old.out"), "kept");
}

// Without a mapping folder the program's own folder holds the mappings.
TEST_F(WindowlessTest, MappingFilesBesideTheProgram) {
    ASSERT_TRUE(fs::exists(fs::path(env.program_folder) / "siconv.dat"));
    ASSERT_TRUE(fs::exists(fs::path(env.program_folder) / "grvconv.dat"));
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), "/E", "/NO_UI"}), BGROVA_EXIT_NO_ERRORS) << err.str();
    EXPECT_NE(ReadAll(dir / "out.dat").find("RECORD  : 3 "), std::string::npos);
}

TEST_F(WindowlessTest, BatchFileRunsOnceWithoutAsking) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood);  // the last line without a line end
    MakeBatchFile("w.gvx", "in.dat", "out.dat", "out.err");
    env.work_folder = dir.string();
    const fs::path old = fs::current_path();
    fs::current_path(dir);  // the planner runs bgrova in its folder, with relative paths
    const int status = Run({"w.gvx", "/NO_UI"});
    fs::current_path(old);
    EXPECT_EQ(status, BGROVA_EXIT_NO_ERRORS) << err.str();
    EXPECT_EQ(ReadAll(dir / "out.err"),
              "Running batch: w.gvx\r\n"
              "   Input file: in.dat\r\n"
              "  Output file: out.dat\r\n"
              "   Error file: out.err\r\n"
              "\r\n\r\n   *** No errors ***\r\n");
    const std::string out = ReadAll(dir / "out.dat");
    EXPECT_EQ(out.compare(0, 19, "FILE    : w.gvx    "), 0);
    EXPECT_EQ(out.find("RECORD  : 3 "), out.rfind("RECORD  : "));  // one run, one record
}

// A run whose settings come from a format file has no batch parameter
// file: the banner's FILE line names its input file, without folders and
// cut to 19 characters, where a window's run names its parameter file.
TEST_F(WindowlessTest, ParameterModeBannerNamesTheInputFile) {
    struct Case {
        std::string input;  // under the test's folder
        std::string named;  // the FILE line's name
    };
    const Case cases[] = {
        {"in.dat", "in.dat"},
        {"stands_of_the_north_2026.dat", "stands_of_the_north"},  // 19 of 28 characters
        {"sub/inner.dat", "inner.dat"},
    };
    fs::create_directories(dir / "sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        WriteFile(dir / c.input, std::string("head 1\nhead 2\n") + kGood + "\n");
        ASSERT_EQ(Run({P(c.input), P("out.dat"), P("f.fmt"), dir.string(), "/NO_UI"}), BGROVA_EXIT_NO_ERRORS)
            << err.str();
        const std::string out = ReadAll(dir / "out.dat");
        std::string line = "FILE    : " + c.named;
        line.resize(45, ' ');
        EXPECT_EQ(out.substr(0, 59), line + "Jun 30/1993\r\r\n");
    }
}

TEST_F(WindowlessTest, LinesSkippedCountedCutAndFailed) {
    const std::string longLine = std::string(kGood) + std::string(600, 'x');
    WriteFile(dir / "in.dat",
              "h1\nT0       FD  100   30 P  1500 C\n"  // within SKIP
              "\n \t\r\n" +                            // blank lines: skipped, counted
                  longLine +
                  "\n" +  // cut at 511 characters
                  "T2       ZZ  100   30 P  1500 C\r\n" + kGood);
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_MESSAGES);
    const std::string e = ReadAll(dir / "out.err");
    EXPECT_NE(
        e.find(
            "Line      6 - Table Number T2           - Error: No Site Index curve mapping for input species 'ZZ'\r\n"),
        std::string::npos);
    EXPECT_EQ(e.find("No errors"), std::string::npos);
    const std::string out = ReadAll(dir / "out.dat");
    for (const char* record : {"RECORD  : 5 ", "RECORD  : 6 ", "RECORD  : 7 "})
        EXPECT_NE(out.find(record), std::string::npos) << record;
    EXPECT_EQ(out.find("RECORD  : 2 "), std::string::npos);
    EXPECT_EQ(out.find("xxx"), std::string::npos);
    // The failed stand is still written: its record and an empty table.
    const std::size_t failed = out.find("RECORD  : 6 ");
    EXPECT_NE(out.find("TABLE   : T2", failed), std::string::npos);

    // Without the error file the stand fails silently; the status tells.
    fs::remove(dir / "out.err");
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/NO_UI"}), BGROVA_EXIT_MESSAGES);
    EXPECT_FALSE(fs::exists(dir / "out.err"));
}

TEST_F(WindowlessTest, CouldNotRun) {
    WriteFile(dir / "in.dat", kGood);
    // No species database.
    StartupEnv noDb = env;
    noDb.program_folder = dir.string();
    err.str("");
    EXPECT_EQ(RunWindowless(ParseCommandLine({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}),
                            noDb, err),
              BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_NE(err.str().find("'YieldTbl.Dbf' database file"), std::string::npos);
    // The reason on stderr only: no error file is made.
    EXPECT_FALSE(fs::exists(dir / "out.err"));

    // Unreadable input.
    EXPECT_EQ(Run({P("missing.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}),
              BGROVA_EXIT_COULD_NOT_RUN);
    const std::string missing = "the input file \"" + P("missing.dat") +
                                "\" cannot be read: there is no such file; check its name and folder";
    EXPECT_EQ(err.str(), "bgrova: " + missing + "\n");
    EXPECT_FALSE(fs::exists(dir / "out.err"));

    // An output that cannot be written (a folder).
    fs::create_directories(dir / "sub");
    EXPECT_EQ(Run({P("in.dat"), P("sub"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(err.str(), "bgrova: cannot write " + P("sub") + ": it is a folder; name a file in it\n");
    EXPECT_FALSE(fs::exists(dir / "sub.err"));

    // Too few arguments, a missing parameter file, nothing to run.
    EXPECT_EQ(Run({P("in.dat"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(Run({P("none.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(Run({"/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);

    // A file that is no parameter file.
    WriteFile(dir / "bad.gvx", "not a batch file");
    EXPECT_EQ(Run({P("bad.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_NE(err.str().find("That is not a BatchGROVA file."), std::string::npos);

    // An output named in fewer than 255 characters but more than 255 bytes
    // ("\xC3\xA9" is two): the batch file's path field counts bytes.
    std::string accented;
    for (int i = 0; i < 120; ++i) accented += "\xC3\xA9";
    const std::string longOutput = P(accented + ".out");
    ASSERT_GT(longOutput.size(), 255u);
    ASSERT_LT(appkit::utf8Characters(longOutput), 255u);
    EXPECT_EQ(Run({P("in.dat"), longOutput, P("f.fmt"), dir.string(), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(err.str(),
              "bgrova: Command line parameters are incorrect. (a path is longer than 255 bytes, its "
              "characters in UTF-8)\n");
}

namespace {
// Every entry of a folder and its subfolders, by path, with its bytes (a
// folder as "<folder>", a link as where it leads).
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> bytes;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const fs::path p = e.path();
        bytes[p.string()] = fs::is_symlink(fs::symlink_status(p))     ? "-> " + fs::read_symlink(p).string()
                            : fs::is_directory(fs::symlink_status(p)) ? std::string("<folder>")
                                                                      : ReadAll(p);
    }
    return bytes;
}
// The entries of `after` that are new or changed since `before`, and
// those gone.
std::string Changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::string out;
    for (const auto& [path, b] : after) {
        const auto was = before.find(path);
        if (was == before.end())
            out += "new " + path + "; ";
        else if (was->second != b)
            out += "changed " + path + "; ";
    }
    for (const auto& [path, b] : before)
        if (!after.count(path)) out += "gone " + path + "; ";
    return out;
}
}  // namespace

// A command-line run with "/E" refused for its files writes no file, as a
// parameter file's run refused for its files does: after a run that left
// warnings, a refusal for its output, input, mapping folder, format file
// or error file keeps every byte of that run's output and error file,
// makes no new error file, and tells the file, the cause and what to do
// on the standard error stream only.
TEST_F(WindowlessTest, AnERunRefusedForItsFilesWritesNoFile) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\nT2       FD  100  999 P  1500 C\n");
    WriteFile(dir / "bgrova.ini", std::string("[") + BGROVA_INI_SECTION + "]\n");
    fs::create_directories(dir / "x.err");  // a folder at an error file's name
    ASSERT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_MESSAGES)
        << err.str();
    ASSERT_NE(ReadAll(dir / "out.err").find("Error: "), std::string::npos) << "the earlier run left no messages";
    ASSERT_FALSE(ReadAll(dir / "out.dat").empty());
    const std::map<std::string, std::string> before = FolderBytes(dir);
    const std::string noFile = "there is no such file; check its name and folder";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string said;  // what stderr holds
    } cases[] = {
        {"output = input",
         {P("in.dat"), P("in.dat"), P("f.fmt"), dir.string()},
         "cannot write the output file " + P("in.dat") + ": " + P("in.dat") +
             " is the input file; choose another name for the output file; the run is refused"},
        {"missing input",
         {P("ni.dat"), P("out.dat"), P("f.fmt"), dir.string()},
         "the input file \"" + P("ni.dat") + "\" cannot be read: " + noFile},
        {"missing mapping folder",
         {P("in.dat"), P("out.dat"), P("f.fmt"), P("maps")},
         "the mapping file \"" + P("maps/siconv.dat") + "\" cannot be read: " + noFile},
        {"missing format file",
         {P("in.dat"), P("out.dat"), P("f.fnt"), dir.string()},
         "the format file \"" + P("f.fnt") + "\" cannot be read: " + noFile},
        {"output = bgrova.ini",
         {P("in.dat"), P("bgrova.ini"), P("f.fmt"), dir.string()},
         "cannot write the output file " + P("bgrova.ini") + ": " + P("bgrova.ini") +
             " is the settings file; choose another name for the output file; the run is refused"},
        {"error file unopenable",
         {P("in.dat"), P("x.out"), P("f.fmt"), dir.string()},
         "Could Not Open Error File \"" + P("x.err") + "\": " + std::strerror(EISDIR) +
             "; choose another name or folder."},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"/E", "/NO_UI"});
        EXPECT_EQ(Run(args), BGROVA_EXIT_COULD_NOT_RUN) << c.what;
        EXPECT_EQ(err.str(), "bgrova: " + c.said + "\n") << c.what;
        EXPECT_EQ(Changes(before, FolderBytes(dir)), "") << c.what;
    }
}

// With "/E" a run refused for a missing format or mapping file makes no
// output: a new name stays free, a dangling link of the user's leads
// nowhere still, and a hard-linked output keeps its file (its inode and
// both names). Without "/E" a missing output is made before the format file
// is looked for, as the program always did (the control row).
TEST_F(WindowlessTest, AnERunRefusedForAMissingFormatOrMappingFileMakesNoOutput) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    WriteFile(dir / "results.keep", "the last run's tables");
    fs::create_hard_link(dir / "results.keep", dir / "linked.out");
    fs::create_symlink("target.out", dir / "dangling.out");
    struct stat linked {};
    ASSERT_EQ(::stat(P("linked.out").c_str(), &linked), 0);
    const std::string noFile = "cannot be read: there is no such file; check its name and folder";
    const struct {
        const char* what;
        std::string format, maps;  // the format file and the mapping folder named
        std::string said;
    } refusals[] = {
        {"a missing format file", P("nosuch.fmt"), dir.string(),
         "the format file \"" + P("nosuch.fmt") + "\" " + noFile},
        {"a missing mapping folder", P("f.fmt"), P("maps"),
         "the mapping file \"" + P("maps/siconv.dat") + "\" " + noFile},
    };
    const std::map<std::string, std::string> before = FolderBytes(dir);
    for (const auto& r : refusals)
        for (const char* output : {"new.out", "dangling.out", "linked.out"}) {
            SCOPED_TRACE(std::string(r.what) + ", " + output);
            EXPECT_EQ(Run({P("in.dat"), P(output), r.format, r.maps, "/E", "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
            EXPECT_EQ(err.str(), "bgrova: " + r.said + "\n");
            EXPECT_EQ(Changes(before, FolderBytes(dir)), "");
            struct stat now {};
            ASSERT_EQ(::stat(P("linked.out").c_str(), &now), 0);
            EXPECT_EQ(now.st_ino, linked.st_ino);
            EXPECT_EQ(now.st_nlink, 2u);
        }
    EXPECT_EQ(Run({P("in.dat"), P("new.out"), P("nosuch.fmt"), dir.string(), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(Changes(before, FolderBytes(dir)), "new " + P("new.out") + "; ");
}

// An error file whose banner the disk does not take (a full disk; here a
// file-size limit of 64 bytes) refuses the run on both roads with the
// reason, and the error file the refused run made goes again: no new
// empty error file is left, and the last output keeps its bytes. One that
// was there before is never removed.
TEST_F(WindowlessTest, AnErrorFileTheDiskDoesNotTakeIsNotLeftBehind) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    MakeBatchFile("run.gvx", P("in.dat"), P("out.dat"), P("run.err"));
    const struct {
        std::vector<std::string> args;
        std::string errorFile;
        bool there;  // the last run's error file is there
    } cases[] = {
        {{P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}, P("out.err"), false},
        {{P("run.gvx"), "/NO_UI"}, P("run.err"), false},
        {{P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}, P("out.err"), true},
        {{P("run.gvx"), "/NO_UI"}, P("run.err"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.there ? ", an error file there" : ""));
        WriteFile(dir / "out.dat", "the last output");
        fs::remove(c.errorFile);
        if (c.there) WriteFile(c.errorFile, "the last run's messages");
        int status = -1;
        {
            const fileio::testing::FileSizeLimit limit(64);
            ASSERT_TRUE(limit.set());
            status = Run(c.args);
        }
        EXPECT_EQ(status, BGROVA_EXIT_COULD_NOT_RUN);
        EXPECT_EQ(err.str(), "bgrova: The error file \"" + c.errorFile +
                                 "\" could not be written (File too large); the run is refused.\n");
        EXPECT_EQ(fs::exists(c.errorFile), c.there);
        EXPECT_EQ(ReadAll(dir / "out.dat"), "the last output");
    }
}

// Why the run could not make or write an output or error file, asked
// without making or emptying anything (the wizard's output page asks it of
// the output and the error file named after it): a folder at the name, a
// folder that does not exist, a folder the user may not write (as another
// user: root may write any); nothing against a file that can be made.
TEST_F(WindowlessTest, WhyTheRunCannotWriteAFile) {
    fs::create_directories(dir / "x.err");
    fs::create_directories(dir / "locked");
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0755), 0);
    EXPECT_EQ(WhyRunCannotWrite(P("x.err")),
              "cannot write " + P("x.err") + ": " + std::strerror(EISDIR) + "; choose another name or folder");
    EXPECT_EQ(WhyRunCannotWrite(P("none/y.err")), "cannot write " + P("none/y.err") + ": the folder " + P("none") +
                                                      " does not exist; choose an existing folder");
    EXPECT_EQ(WhyRunCannotWrite(P("y.err")), "");
    EXPECT_FALSE(fs::exists(dir / "y.err"));
    const uid_t user = 65534;
    if (::geteuid() != 0) GTEST_SKIP() << "the folder of another user needs root to be made";
    if (!appkit::testing::CanReach(user, {user}, P("locked"), X_OK))
        GTEST_SKIP() << "user " << user << " cannot reach " << dir << " (TMPDIR lies in a private folder)";
    EXPECT_EQ(appkit::testing::AsUserSays(user, {user}, [&] { return WhyRunCannotWrite(P("locked/y.err")); }),
              "cannot write " + P("locked/y.err") + ": " + std::strerror(EACCES) + "; choose another name or folder");
    EXPECT_FALSE(fs::exists(dir / "locked/y.err"));
}

// A run that cannot start leaves the results of the last run as they were;
// when both files fail, the output is the one named.
TEST_F(WindowlessTest, ARunThatCannotStartKeepsTheOldOutput) {
    WriteFile(dir / "out.dat", "earlier results");
    MakeBatchFile("w.gvx", P("missing.dat"), P("out.dat"), P("w.err"));
    EXPECT_EQ(Run({P("w.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    // The cause and what to do in the command line's words.
    EXPECT_EQ(err.str(), "bgrova: The input file \"" + P("missing.dat") +
                             "\" could not be opened: there is no such file; check its name and folder.\n");
    EXPECT_EQ(ReadAll(dir / "out.dat"), "earlier results");
    EXPECT_FALSE(fs::exists(dir / "w.err"));

    fs::create_directories(dir / "sub");
    MakeBatchFile("x.gvx", P("missing.dat"), P("sub"), P("x.err"));
    EXPECT_EQ(Run({P("x.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_NE(err.str().find("The output file \"" + P("sub") + "\" could not be opened: "), std::string::npos)
        << err.str();
    // A new output in a folder that does not exist is named too.
    MakeBatchFile("y.gvx", P("missing.dat"), P("none/out.dat"), P("y.err"));
    EXPECT_EQ(Run({P("y.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_NE(err.str().find("The output file"), std::string::npos) << err.str();
    // and a new output that could be made is not made.
    MakeBatchFile("z.gvx", P("missing.dat"), P("new.dat"), P("z.err"));
    EXPECT_EQ(Run({P("z.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_NE(err.str().find("The input file"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(dir / "new.dat"));
}

// A run whose error file cannot be opened is refused with the reason, from
// the command line and from a parameter file alike, and the last run's
// output keeps its bytes: its folder missing, a regular file where its
// folder should be (a folder that may not be written stops no test run as
// root; this stops everyone), a folder by its name.
TEST_F(WindowlessTest, AnErrorFileThatCannotBeOpenedRefusesEveryRun) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    WriteFile(dir / "plain", "a file, not a folder");
    fs::create_directories(dir / "out.err");
    const struct {
        std::vector<std::string> args;
        std::string errorFile;
        std::string cause;
    } cases[] = {
        {{P("run.gvx"), "/NO_UI"},
         P("none/w.err"),
         "the folder " + P("none") + " does not exist; choose an existing folder"},
        {{P("run.gvx"), "/NO_UI"}, P("plain/w.err"), P("plain") + " is not a folder; choose an existing folder"},
        {{P("run.gvx"), "/NO_UI"},
         P("out.err"),
         std::string(std::strerror(EISDIR)) + "; choose another name or folder"},
        {{P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"},
         P("out.err"),
         std::string(std::strerror(EISDIR)) + "; choose another name or folder"},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "out.dat", "the last output");
        MakeBatchFile("run.gvx", P("in.dat"), P("out.dat"), c.errorFile);
        EXPECT_EQ(Run(c.args), BGROVA_EXIT_COULD_NOT_RUN) << c.args[0] << " " << c.errorFile;
        EXPECT_NE(err.str().find("Could Not Open Error File \"" + c.errorFile + "\": " + c.cause + "."),
                  std::string::npos)
            << err.str();
        EXPECT_EQ(ReadAll(dir / "out.dat"), "the last output") << c.args[0] << " " << c.errorFile;
    }
    EXPECT_EQ(ReadAll(dir / "plain"), "a file, not a folder");
}

TEST_F(WindowlessTest, PathClashesAreRefusedAndNothingIsTruncated) {
    const std::string input = std::string("h\nh\n") + kGood + "\n";
    WriteFile(dir / "in.dat", input);
    // Parameter mode: the output names the input or the format file.
    EXPECT_EQ(Run({P("in.dat"), P("in.dat"), P("f.fmt"), dir.string(), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(Run({P("in.dat"), P("f.fmt"), P("f.fmt"), dir.string(), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(ReadAll(dir / "in.dat"), input);
    EXPECT_NE(ReadAll(dir / "f.fmt").find("SKIP 2"), std::string::npos);
    // The error file would be the input ("in.err" input, output "in.dat"...).
    WriteFile(dir / "x.err", input);
    EXPECT_EQ(Run({P("x.err"), P("x.out"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(ReadAll(dir / "x.err"), input);

    // A parameter file whose output or error path names its input or
    // itself: refused with the reason, and its error file keeps the last
    // run's messages.
    WriteFile(dir / "a.err", "the last run's messages");
    MakeBatchFile("a.gvx", P("in.dat"), P("in.dat"), P("a.err"));
    EXPECT_EQ(Run({P("a.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(ReadAll(dir / "in.dat"), input);
    EXPECT_EQ(err.str(), "bgrova: Cannot write the output file " + P("in.dat") + ": " + P("in.dat") +
                             " is the input file; choose another name for the output file. The run is refused.\n");
    EXPECT_EQ(ReadAll(dir / "a.err"), "the last run's messages");
    MakeBatchFile("b.gvx", P("in.dat"), P("b.out"), P("in.dat"));
    EXPECT_EQ(Run({P("b.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(ReadAll(dir / "in.dat"), input);
    MakeBatchFile("c.gvx", P("in.dat"), P("c.gvx"), P("c.err"));
    const std::string gvx = ReadAll(dir / "c.gvx");
    EXPECT_EQ(Run({P("c.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(ReadAll(dir / "c.gvx"), gvx);
    MakeBatchFile("d.gvx", P("in.dat"), P("d.out"), P("d.out"));
    EXPECT_EQ(Run({P("d.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
}

// Output and error files named through a link another user planted in a
// shared sticky folder (/tmp) are not opened: the user's files the links
// lead to keep what they hold, from the command line and from a parameter
// file alike.
TEST_F(WindowlessTest, OutputsThroughAnotherUsersLinkAreRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    const fs::path shared = dir / "shared";
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    auto plant = [&](const std::string& name, const std::string& target) {
        fs::remove(shared / name);
        fs::create_symlink(dir / target, shared / name);
        return ::lchown((shared / name).c_str(), 4321, 4321) == 0;
    };
    auto kept = [&] {
        return ReadAll(dir / "notes.txt") == "the user's notes" && ReadAll(dir / "notes2.txt") == "more notes";
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* said;
    } cases[] = {
        {"output and error file named on the command line",
         {P("in.dat"), (shared / "out.out").string(), P("f.fmt"), dir.string(), "/E", "/NO_UI"},
         BGROVA_EXIT_COULD_NOT_RUN,
         "is another user's link"},
        {"the output of a parameter file", {P("o.gvx"), "/NO_UI"}, BGROVA_EXIT_COULD_NOT_RUN, "is another user's link"},
        {"the error file of a parameter file: the run is refused before it writes",
         {P("e.gvx"), "/NO_UI"},
         BGROVA_EXIT_COULD_NOT_RUN,
         "is another user's link"},
    };
    MakeBatchFile("o.gvx", P("in.dat"), (shared / "out.out").string(), P("o.err"));
    MakeBatchFile("e.gvx", P("in.dat"), P("e.out"), (shared / "out.err").string());
    for (const Case& c : cases) {
        WriteFile(dir / "notes.txt", "the user's notes");
        WriteFile(dir / "notes2.txt", "more notes");
        ASSERT_TRUE(plant("out.out", "notes.txt"));
        ASSERT_TRUE(plant("out.err", "notes2.txt"));
        EXPECT_EQ(Run(c.args), c.status) << c.what << ": " << err.str();
        EXPECT_NE(err.str().find(c.said), std::string::npos) << c.what << ": " << err.str();
        EXPECT_TRUE(kept()) << c.what;
    }
    EXPECT_FALSE(fs::exists(dir / "e.out"));
}

// What the user is told when an output of a well-formed command line may
// not be written: the file, the cause and what to do, never that the
// parameters are incorrect; a fault of the parameters still says so.
TEST_F(WindowlessTest, EachRefusedOutputSaysWhichWhyAndWhatToDo) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    fs::create_directories(dir / "sub");
    fs::create_directories(dir / "shared");
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
    ASSERT_EQ(::mkfifo(P("shared/fifo").c_str(), 0600), 0);
    const std::string choose = "; choose another name or folder";
    struct Case {
        std::string input, output, said, format = "";
    } cases[] = {
        {P("in.dat"), P("sub"), "cannot write " + P("sub") + ": it is a folder; name a file in it"},
        {P("in.dat"), P("none/out.dat"),
         "cannot write " + P("none/out.dat") + ": the folder " + P("none") +
             " does not exist; choose an existing folder"},
        {P("in.dat"), P("shared/fifo"),
         "cannot write " + P("shared/fifo") + ": it is a FIFO, not a regular file" + choose},
        {P("none.dat"), P("out.dat"),
         "the input file \"" + P("none.dat") +
             "\" cannot be read: there is no such file; check its name and "
             "folder"},
        {P("in.dat"), P("out.dat"),
         "the format file \"" + P("nosuch.fmt") +
             "\" cannot be read: there is no such file; check its name and "
             "folder",
         P("nosuch.fmt")},
        {P("in.dat"), P("out.dat"),
         "the format file \"" + P("sub") + "\" cannot be read: it is a folder; check its name and folder", P("sub")},
    };
    for (const Case& c : cases) {
        const std::string format = c.format.empty() ? P("f.fmt") : c.format;
        const std::vector<std::string> args = {c.input, c.output, format, dir.string(), "/E", "/NO_UI"};
        WriteFile(dir / "out.err", "a line of an earlier run\r\n");
        EXPECT_EQ(Run(args), BGROVA_EXIT_COULD_NOT_RUN) << c.output;
        EXPECT_EQ(err.str(), "bgrova: " + c.said + "\n");
        // The error file keeps the earlier run's lines: the reason is on
        // stderr only.
        EXPECT_EQ(ReadAll(dir / "out.err"), "a line of an earlier run\r\n") << c.said;
        CommandLineFault fault = CommandLineFault::None;
        const std::string why = CheckCommandLineFiles(ParseCommandLine(args), env.program_folder, &fault);
        // The window's box: the reason beneath its headline.
        const std::string headline = c.said.compare(0, 6, "cannot") == 0 ? "The run cannot write its output."
                                                                         : "The run cannot read its files.";
        EXPECT_EQ(CommandLineFailureBox(why, fault), headline + "\n\n" + char(c.said[0] - 'a' + 'A') + c.said.substr(1))
            << c.output;
    }
    // A fault of the parameters themselves says so.
    EXPECT_EQ(Run({P("in.dat"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(err.str(), "bgrova: Command line parameters are incorrect. (no output file is named)\n");
    CommandLineFault fault = CommandLineFault::None;
    EXPECT_EQ(
        CommandLineFailureBox(
            CheckCommandLineFiles(ParseCommandLine({P("in.dat"), P("out.dat")}), env.program_folder, &fault), fault),
        "Command line parameters are incorrect.");
}

// A second name of the user's own file at the output or the error file's
// name: in a shared sticky folder (anyone may make it where
// fs.protected_hardlinks is 0), and a snapshot of the user's last results
// (`cp -al`) in the user's private folder. The run as that user puts a new
// file at the name it writes, and the user's file behind the other name is
// kept byte for byte.
TEST_F(WindowlessTest, ASecondNameOfTheUsersFileIsNeverWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const uid_t user = 4321;
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    const fs::path home = dir / "home", shared = dir / "shared";
    fs::create_directories(home / "p2" / "snapshot");
    fs::create_directories(shared);
    for (const fs::path& f : {home, home / "p2", home / "p2" / "snapshot"})
        ASSERT_EQ(::chown(f.c_str(), user, user), 0);
    ASSERT_EQ(::chmod((home / "p2").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    // The child reads the database from a copy the test put where it may.
    GiveTheDatabaseTo(user);
    if (IsSkipped()) return;
    const std::string bytes("the user's precious data\r\n\0\xff", 28);
    struct Case {
        const char* what;
        std::string name, other;  // the name the run writes, the other name
        std::vector<std::string> args;
    } cases[] = {
        {"-O", (shared / "run.out").string(), (home / "precious.dat").string(), {}},
        {"-O with its error file", (shared / "run.out").string(), (home / "precious.dat").string(), {"/E"}},
        {"-E of a parameter file", (shared / "run.out").string(), (home / "precious.dat").string(), {}},
        {"-O in a private folder",
         (home / "p2" / "out.txt").string(),
         (home / "p2" / "snapshot" / "out.txt").string(),
         {}},
    };
    for (const Case& c : cases) {
        fs::remove(c.name);
        WriteFile(c.other, bytes);
        ASSERT_EQ(::chown(c.other.c_str(), user, user), 0);
        ASSERT_EQ(::chmod(c.other.c_str(), 0600), 0);
        ASSERT_EQ(::link(c.other.c_str(), c.name.c_str()), 0);
        std::vector<std::string> args = {P("in.dat"), c.name, P("f.fmt"), dir.string()};
        if (std::string(c.what) == "-E of a parameter file") {
            MakeBatchFile("e.gvx", P("in.dat"), (home / "e.out").string(), c.name);
            args = {P("e.gvx")};
        }
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("/NO_UI");
        const std::string said = appkit::testing::AsUserSays(user, {user}, [&] {
            const int status = Run(args);
            return std::to_string(status) + " " + err.str();
        });
        EXPECT_EQ(said, std::to_string(BGROVA_EXIT_NO_ERRORS) + " ") << c.what;
        EXPECT_EQ(ReadAll(c.other), bytes) << c.what;
        EXPECT_NE(ReadAll(c.name), bytes) << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(c.name.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u) << c.what;
        EXPECT_EQ(st.st_uid, user) << c.what;
    }
}

// Two streams to one device (/dev/null twice) harm nothing: the run goes
// on. An error file that is the output (the same name, or a second name
// of it) refuses the run and says so.
TEST_F(WindowlessTest, OnlyTwoNamesOfOneRegularFileClash) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    MakeBatchFile("null.gvx", P("in.dat"), "/dev/null", "/dev/null");
    EXPECT_EQ(Run({P("null.gvx"), "/NO_UI"}), BGROVA_EXIT_NO_ERRORS) << err.str();
    EXPECT_EQ(err.str(), "");
    WriteFile(dir / "out.dat", "the last run");
    ASSERT_EQ(::link(P("out.dat").c_str(), P("second.dat").c_str()), 0);
    for (const std::string& e : {P("out.dat"), P("second.dat")}) {
        MakeBatchFile("same.gvx", P("in.dat"), P("out.dat"), e);
        EXPECT_EQ(Run({P("same.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN) << e;
        const std::string which = e == P("out.dat") ? e + " is the output file"
                                                    : "it is the output file (" + P("out.dat") + ")";
        EXPECT_EQ(err.str(), "bgrova: Cannot write the error file " + e + ": " + which +
                                 "; choose another name for the error file. The run is refused.\n");
        EXPECT_EQ(ReadAll(dir / "out.dat"), "the last run");
    }
}

// /dev/null and a pipe take the output as a file does: the same status,
// the error file as full, and the pipe gets the tables.
TEST_F(WindowlessTest, OutputsToDevNullAndAPipe) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);  // the whole output fits
    const std::string piped = "/dev/fd/" + std::to_string(ends[1]);
    // The error file names the output; else it is the file run's.
    std::string fileErr;
    for (const std::string& output : {P("out.dat"), std::string("/dev/null"), piped}) {
        MakeBatchFile("run.gvx", P("in.dat"), output, P("run.err"));
        EXPECT_EQ(Run({P("run.gvx"), "/NO_UI"}), BGROVA_EXIT_NO_ERRORS) << output << ": " << err.str();
        std::string e = ReadAll(dir / "run.err");
        const std::size_t at = e.find("  Output file: " + output + "\r\n");
        ASSERT_NE(at, std::string::npos) << e;
        e.replace(at + 15, output.size(), "<output>");
        if (fileErr.empty()) fileErr = e;
        EXPECT_NE(e.find("   *** No errors ***"), std::string::npos) << e;
        EXPECT_EQ(e, fileErr) << output;
    }
    EXPECT_EQ(Run({P("in.dat"), "/dev/null", P("f.fmt"), dir.string(), "/NO_UI"}), BGROVA_EXIT_NO_ERRORS) << err.str();
    ::close(ends[1]);
    std::string tables;
    char block[4096];
    for (ssize_t n; (n = ::read(ends[0], block, sizeof block)) > 0;) tables.append(block, static_cast<std::size_t>(n));
    ::close(ends[0]);
    EXPECT_EQ(tables, ReadAll(dir / "out.dat"));
}

// An output that names a descriptor the program holds for reading only
// (as /dev/stdin does with `< p.txt`), however it is spelled, refuses the
// run, and the file the descriptor reads keeps its bytes.
TEST_F(WindowlessTest, AnOutputThatIsADescriptorOpenForReadingRefusesTheRun) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    WriteFile(dir / "p.txt", "precious");
    const int reading = ::open(P("p.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    const std::string n = std::to_string(reading);
    for (const std::string& output : {"/dev//fd/" + n, "/proc/thread-self/fd/" + n, "/proc/self/fd/./" + n}) {
        EXPECT_EQ(Run({P("in.dat"), output, P("f.fmt"), dir.string(), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN) << output;
        EXPECT_NE(err.str().find("cannot write " + output + ": it is open for reading only"), std::string::npos)
            << err.str();
        EXPECT_EQ(ReadAll(dir / "p.txt"), "precious") << output;
    }
    ::close(reading);
}

// Another user's file or FIFO at the name of the output or the error file
// (in a shared sticky folder) refuses the run at once, from the command
// line and from a parameter file, before either file is written: the
// user's last results stay, and nothing reaches the other user.
TEST_F(WindowlessTest, OutputsAnotherUserPlacedRefuseTheRunBeforeItWrites) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    const fs::path shared = dir / "shared";
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string theirs = (shared / "theirs.out").string(), fifo = (shared / "mine.err").string();
    WriteFile(theirs, "their file");
    ASSERT_EQ(::chown(theirs.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);  // nobody reads it
    ASSERT_EQ(::chown(fifo.c_str(), 4321, 4321), 0);
    const std::string mine = (shared / "mine.out").string();  // the user's own, beside the FIFO
    MakeBatchFile("o.gvx", P("in.dat"), theirs, P("o.err"));
    MakeBatchFile("e.gvx", P("in.dat"), P("e.out"), fifo);
    const std::string theirsRefused = "cannot write " + theirs +
                                      ": it is another user's file in a shared folder (sticky, writable by others); "
                                      "choose another name or folder";
    const std::string fifoRefused = "cannot write " + fifo +
                                    ": it is a FIFO, not a regular file; choose another name or folder";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {"the output on the command line",
         {P("in.dat"), theirs, P("f.fmt"), dir.string(), "/E", "/NO_UI"},
         theirsRefused},
        {"the error file on the command line",
         {P("in.dat"), mine, P("f.fmt"), dir.string(), "/E", "/NO_UI"},
         fifoRefused},
        {"the output of a parameter file", {P("o.gvx"), "/NO_UI"}, theirsRefused},
        {"the error file of a parameter file", {P("e.gvx"), "/NO_UI"}, fifoRefused},
    };
    for (const Case& c : cases) {
        WriteFile(mine, "earlier results");
        WriteFile(dir / "e.out", "earlier results");
        EXPECT_EQ(Run(c.args), BGROVA_EXIT_COULD_NOT_RUN) << c.what << ": " << err.str();
        EXPECT_NE(err.str().find(c.said), std::string::npos) << c.what << ": " << err.str();
        EXPECT_EQ(ReadAll(theirs), "their file") << c.what;
        EXPECT_EQ(ReadAll(mine), "earlier results") << c.what;
        EXPECT_EQ(ReadAll(dir / "e.out"), "earlier results") << c.what;
    }
}

// The run's other inputs: the mapping files of parameter mode and the
// species database's two files (a private copy here), by name or by link.
TEST_F(WindowlessTest, OutputsNeverNameTheMappingOrDatabaseFiles) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    const fs::path db = dir / "db";
    fs::create_directories(db);
    for (const char* f : {"YieldTbl.Dbf", "SpecTrt.Dbf"}) fs::copy_file(f, db / f);
    env.program_folder = db.string();
    const std::string si = ReadAll(dir / "siconv.dat"), vol = ReadAll(dir / "grvconv.dat");
    const std::string yield = ReadAll(db / "YieldTbl.Dbf"), spec = ReadAll(db / "SpecTrt.Dbf");
    fs::create_symlink(dir / "grvconv.dat", dir / "link.dat");
    fs::create_symlink(db / "SpecTrt.Dbf", dir / "spec.lnk");
    for (const std::string& out : {P("siconv.dat"), P("link.dat"), (db / "YieldTbl.Dbf").string(), P("spec.lnk")}) {
        EXPECT_EQ(Run({P("in.dat"), out, P("f.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN) << out;
        EXPECT_NE(err.str().find(" is the "), std::string::npos) << out << ": " << err.str();
    }
    // A parameter file whose output or error file is a database file.
    MakeBatchFile("a.gvx", P("in.dat"), (db / "YieldTbl.Dbf").string(), P("a.err"));
    EXPECT_EQ(Run({P("a.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    MakeBatchFile("b.gvx", P("in.dat"), P("b.out"), (db / "SpecTrt.Dbf").string());
    EXPECT_EQ(Run({P("b.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_EQ(ReadAll(dir / "siconv.dat"), si);
    EXPECT_EQ(ReadAll(dir / "grvconv.dat"), vol);
    EXPECT_EQ(ReadAll(db / "YieldTbl.Dbf"), yield);
    EXPECT_EQ(ReadAll(db / "SpecTrt.Dbf"), spec);
}

TEST_F(WindowlessTest, ACorruptDatabaseFileIsNamed) {
    WriteFile(dir / "in.dat", kGood);
    for (const char* bad : {"YieldTbl.Dbf", "SpecTrt.Dbf"}) {
        const fs::path db = dir / bad;  // a folder per case
        fs::create_directories(db);
        for (const char* f : {"YieldTbl.Dbf", "SpecTrt.Dbf"}) fs::copy_file(f, db / f);
        fs::resize_file(db / bad, 200);
        env.program_folder = db.string();
        EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
        EXPECT_NE(err.str().find(std::string("unable to read the '") + bad + "' database file"), std::string::npos)
            << err.str();
    }
    // A parameter file whose error file is the settings file: the failure
    // is said, never written over the settings.
    const std::string settings = "[BatchGROVA]\nFDC Natural=15.5\n";
    WriteFile(dir / "bgrova.ini", settings);
    MakeBatchFile("s.gvx", P("in.dat"), P("s.out"), P("bgrova.ini"));
    EXPECT_EQ(Run({P("s.gvx"), "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN);
    EXPECT_NE(err.str().find("database file"), std::string::npos) << err.str();
    EXPECT_EQ(ReadAll(dir / "bgrova.ini"), settings);
}

// A layout without a table number still names each message's line.
TEST_F(WindowlessTest, MessagesNameTheirLineWithoutATableNumber) {
    WriteFile(dir / "n.fmt",
              "SKIP 2\nSPECIES1 10 - 12\nSPECCOMP1 14 - 16\nSITE_INDEX1 18 - 21\nPN 23 - 23\n"
              "DENSITY 25 - 29\nFIZ 31 - 31\n");
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\nT2       ZZ  100   30 P  1500 C\n");
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("n.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_MESSAGES);
    const std::string e = ReadAll(dir / "out.err");
    EXPECT_NE(e.find("\r\nLine      4 - Table Number              - Error: No Site Index curve mapping for input "
                     "species 'ZZ'\r\n"),
              std::string::npos)
        << e;
}

// Files that an editor saved with a UTF-8 byte-order mark read as the same
// files without it: the format file, the input and the mapping files.
TEST_F(WindowlessTest, AByteOrderMarkIsPassedOver) {
    const std::string mark = "\xEF\xBB\xBF";
    // The format file's first line is SKIP; the input's first line a stand.
    WriteFile(dir / "bom.fmt", mark +
                                   "SKIP 1\nTABLENUM 1 - 8\nSPECIES1 10 - 12\nSPECCOMP1 14 - 16\n"
                                   "SITE_INDEX1 18 - 21\nPN 23 - 23\nDENSITY 25 - 29\nFIZ 31 - 31\n");
    WriteFile(dir / "in.dat", "heading\n" + std::string(kGood) + "\n");
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("bom.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_NO_ERRORS)
        << ReadAll(dir / "out.err");
    WriteFile(dir / "s.fmt",
              "TABLENUM 1 - 8\nSPECIES1 10 - 12\nSPECCOMP1 14 - 16\nSITE_INDEX1 18 - 21\nPN 23 - 23\n"
              "DENSITY 25 - 29\nFIZ 31 - 31\n");
    WriteFile(dir / "in.dat", mark + kGood + "\n");
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("s.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_NO_ERRORS)
        << ReadAll(dir / "out.err");
    EXPECT_NE(ReadAll(dir / "out.dat").find("TABLE   : T1 "), std::string::npos);
    // Mapping files whose first line is the stand's mapping.
    fs::create_directories(dir / "maps");
    for (const char* name : {"siconv.dat", "grvconv.dat"}) {
        const std::string all = ReadAll(dir / name);
        const std::string fd = "FD           C           FDC\n";
        const std::size_t at = all.find(fd);
        ASSERT_NE(at, std::string::npos) << name;
        WriteFile(dir / "maps" / name, mark + fd + all.substr(0, at) + all.substr(at + fd.size()));
    }
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("s.fmt"), (dir / "maps").string(), "/E", "/NO_UI"}),
              BGROVA_EXIT_NO_ERRORS)
        << ReadAll(dir / "out.err");
}

// The settings file's curve choices behind a byte-order mark are read; one
// not written as a whole number is told on the error stream, once, with
// the file, section, key and the number used, and the run goes on.
TEST_F(WindowlessTest, ACurveChoiceNotWrittenWholeIsToldOnTheErrorStream) {
    ForgetSettingsValueNotes();
    WriteFile(dir / "bgrova.ini", std::string("\xEF\xBB\xBF[") + BGROVA_INI_SECTION + "]\nFDC Natural=15.5\n");
    WriteFile(dir / "in.dat", std::string("head 1\nhead 2\n") + kGood + "\n");
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_NO_ERRORS);
    EXPECT_EQ(err.str(), "These settings are not read as they are written:\n" + P("bgrova.ini") + ", [" +
                             BGROVA_INI_SECTION + "] FDC Natural=15.5: more text after the number; 15 is used.\n");
    EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_NO_ERRORS);
    EXPECT_EQ(err.str(), "");
}

// A format file that places nothing is refused before the run, as a
// missing one is: the output and the error file keep what they held, and
// stderr says why, after what the file's lines said (as a window shows).
TEST_F(WindowlessTest, AFormatFileWithoutKeywordLinesIsRefused) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    const std::string unknown =
        "bgrova: Warning: format file keyword COLOUR is unknown; the line was skipped (line 1 of \"" + P("e.fmt") +
        "\")\n";
    for (const std::string& format : {std::string(), std::string("\r\n\r\n"), std::string("COLOUR 1 - 3\n")}) {
        SCOPED_TRACE(format);
        WriteFile(dir / "e.fmt", format);
        WriteFile(dir / "out.dat", "kept");
        WriteFile(dir / "out.err", "the last run's messages");
        EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("e.fmt"), dir.string(), "/E", "/NO_UI"}),
                  BGROVA_EXIT_COULD_NOT_RUN);
        // The reason, after what the file's lines said, on stderr only.
        const std::string why = "the format file \"" + P("e.fmt") + "\" holds no keyword line; the run is refused";
        EXPECT_EQ(err.str(), (format.rfind("COLOUR", 0) == 0 ? unknown : "") + "bgrova: " + why + "\n");
        EXPECT_EQ(ReadAll(dir / "out.err"), "the last run's messages");
        EXPECT_EQ(ReadAll(dir / "out.dat"), "kept");
    }
}

// A SKIP or VRAF type count the format file gives and that is refused stops
// the run before anything is written, the last run's error file included:
// with another count the headings would run as stands.
TEST_F(WindowlessTest, ARefusedCountInTheFormatFileStopsTheRun) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    const std::string fields = ReadAll(dir / "f.fmt").substr(std::string("SKIP 2\n").size());
    struct Case {
        const char* line;
        const char* what;
    };
    const Case cases[] = {
        {"SKIP 2,5", "SKIP a count that is not one whole number on line 1"},
        {"SKIP 2x", "SKIP a count that is not one whole number on line 1"},
        {"SKIP 40000", "SKIP a count out of bounds (0 to 32767) on line 1"},
        {"SKIP nan", "SKIP no count on line 1"},
        {"SKIP ", "SKIP no count on line 1"},
        {"VRAF_EDGE_TPYE 1.5", "VRAF_EDGE_TPYE a type that is not one whole number on line 1"},
        {"VRAF_EDGE_TPYE", "VRAF_EDGE_TPYE no type on line 1"},
        {"VRAF_CC_TPYE 4294967298", "VRAF_CC_TPYE a type out of bounds (0 to 1) on line 1"},
        // Of two refused counts the refusal names the first.
        {"SKIP 2,5\nSKIP 40000", "SKIP a count that is not one whole number on line 1"},
        {"SKIP 40000\nVRAF_CC_TPYE 2", "SKIP a count out of bounds (0 to 32767) on line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile(dir / "c.fmt", std::string(c.line) + "\n" + fields);
        WriteFile(dir / "out.dat", "kept");
        WriteFile(dir / "out.err", "the last run's messages");
        EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("c.fmt"), dir.string(), "/E", "/NO_UI"}),
                  BGROVA_EXIT_COULD_NOT_RUN);
        const std::string why = "the format file \"" + P("c.fmt") + "\" gives " + c.what + "; the run is refused";
        const std::string said = err.str();
        ASSERT_GE(said.size(), why.size() + 9) << said;
        EXPECT_EQ(said.substr(said.size() - why.size() - 9), "bgrova: " + why + "\n");
        // Each refused line said before, as the error file would have held it.
        EXPECT_EQ(said.rfind("bgrova: Error: format file specifies ", 0), 0u) << said;
        EXPECT_EQ(ReadAll(dir / "out.err"), "the last run's messages");
        EXPECT_EQ(ReadAll(dir / "out.dat"), "kept");
    }
}

TEST_F(WindowlessTest, LoneCarriageReturnsEndLines) {
    const std::string t2 = "T2       FD  100   32 P  1500 C", t3 = "T3       FD  100   34 P  1500 C";
    for (const std::string& input : {"h\rh\r" + std::string(kGood) + "\r" + t2 + "\r" + t3 + "\r",
                                     "h\nh\r\n" + std::string(kGood) + "\r" + t2 + "\n" + t3}) {
        WriteFile(dir / "in.dat", input);
        EXPECT_EQ(Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_NO_ERRORS)
            << err.str();
        const std::string out = ReadAll(dir / "out.dat");
        for (const char* table : {"TABLE   : T1", "TABLE   : T2", "TABLE   : T3"})
            EXPECT_NE(out.find(table), std::string::npos) << table;
        EXPECT_NE(out.find("RECORD  : 5 "), std::string::npos);
    }
}

TEST_F(WindowlessTest, MappingLinesPastTheListAreReported) {
    // 260 distinct codes: ten find the list full.
    std::string si;
    for (int i = 0; i < 260; ++i) {
        std::string line(25, ' ');
        line.replace(0, 3, BatchFormat("Q%02d", i % 100));
        line[3] = static_cast<char>('A' + i / 100);
        line[13] = 'X';
        si += line + "SW\r\n";
    }
    WriteFile(dir / "siconv.dat", si);
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"});
    EXPECT_NE(ReadAll(dir / "out.err")
                  .find("Warning: 10 lines of the mapping file \"" + P("siconv.dat") +
                        "\" were left out, the first at line 251: the list holds 250 "
                        "mappings at most.\r\n"),
              std::string::npos)
        << ReadAll(dir / "out.err");
}

TEST_F(WindowlessTest, ANonFiniteRetentionHeightGivesNoNanVolumes) {
    WriteFile(dir / "v.fmt",
              "SKIP 2\nTABLENUM 1 - 8\nSPECIES1 10 - 12\nSPECCOMP1 14 - 16\nSITE_INDEX1 18 - 21\n"
              "PN 23 - 23\nDENSITY 25 - 29\nFIZ 31 - 31\nVRAF_EDGE_TPYE 2\nVRAF_EDGE1 33 - 37\n"
              "VRAF_PERC 39 - 41\nVRAF_HT 43 - 45\n");
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "   400  20 nan\n");
    Run({P("in.dat"), P("out.dat"), P("v.fmt"), dir.string(), "/E", "/NO_UI"});
    const std::string out = ReadAll(dir / "out.dat");
    EXPECT_NE(out.find("TABLE   : T1"), std::string::npos);
    EXPECT_EQ(out.find("nan"), std::string::npos) << out;
}

// "/E" names the error file after the output, beside it: an output that is
// a device or a pipe has no folder for it (beside /dev/null it would be a
// new file in /dev). The run is refused before anything is written, with
// the file, the cause and what to do; no file is made beside the device.
TEST_F(WindowlessTest, ErrorFileOfADeviceOrPipeOutputIsRefusedAndNeverMade) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    std::vector<std::string> outputs = {"/dev/fd/" + std::to_string(ends[1])};
    // A device of its own in the test's folder (as /dev/null in /dev).
    if (::geteuid() == 0 && ::mknod(P("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
        outputs.push_back(P("null"));
    for (const std::string& output : outputs) {
        EXPECT_EQ(Run({P("in.dat"), output, P("f.fmt"), dir.string(), "/E", "/NO_UI"}), BGROVA_EXIT_COULD_NOT_RUN)
            << output;
        EXPECT_EQ(err.str(), "bgrova: cannot write the error file " + output +
                                 ".err: /E names it after the output, and " + output +
                                 " is a device or a pipe, not a file; name an output file, or leave out /E\n");
        EXPECT_FALSE(fs::exists(output + ".err")) << output;
        // Without "/E" the same output takes the tables.
        EXPECT_EQ(Run({P("in.dat"), output, P("f.fmt"), dir.string(), "/NO_UI"}), BGROVA_EXIT_NO_ERRORS) << err.str();
    }
    ::close(ends[1]);
    ::close(ends[0]);
}

// An output or error file of a parameter file that cannot be opened is
// named with the cause and what to do, on the diagnostics stream (and, for
// the output, in the error file); the run's status is as before: 2 without
// the output, 1 without the error file.
TEST_F(WindowlessTest, OutputsThatCannotBeOpenedSayWhyAndWhatToDo) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    fs::create_directories(dir / "folder");
    const std::string noFolder = "the folder " + P("none") + " does not exist; choose an existing folder";
    struct Case {
        std::string in, out, err;
        int status;
        std::string said;
    } cases[] = {
        {P("in.dat"), P("none/out.dat"), P("a.err"), BGROVA_EXIT_COULD_NOT_RUN,
         "The output file \"" + P("none/out.dat") + "\" could not be opened: " + noFolder + "."},
        // The input is missing too: the output is still the one named.
        {P("missing.dat"), P("none/out.dat"), P("a.err"), BGROVA_EXIT_COULD_NOT_RUN,
         "The output file \"" + P("none/out.dat") + "\" could not be opened: " + noFolder + "."},
        {P("in.dat"), P("folder"), P("a.err"), BGROVA_EXIT_COULD_NOT_RUN,
         "The output file \"" + P("folder") + "\" could not be opened: " + std::strerror(EISDIR) +
             "; choose another name or folder."},
        {P("in.dat"), P("out.dat"), P("none/a.err"), BGROVA_EXIT_COULD_NOT_RUN,
         "Could Not Open Error File \"" + P("none/a.err") + "\": " + noFolder + "."},
        {P("in.dat"), P("out.dat"), P("folder"), BGROVA_EXIT_COULD_NOT_RUN,
         "Could Not Open Error File \"" + P("folder") + "\": " + std::strerror(EISDIR) +
             "; choose another name or folder."},
    };
    // None is written: the error file is not made, an output kept.
    for (const Case& c : cases) {
        fs::remove(dir / "a.err");
        WriteFile(dir / "out.dat", "the last output");
        MakeBatchFile("run.gvx", c.in, c.out, c.err);
        EXPECT_EQ(Run({P("run.gvx"), "/NO_UI"}), c.status) << c.out << " " << c.err;
        EXPECT_EQ(err.str(), "bgrova: " + c.said + "\n");
        EXPECT_FALSE(fs::exists(dir / "a.err")) << c.out;
        EXPECT_EQ(ReadAll(dir / "out.dat"), "the last output") << c.out << " " << c.err;
    }
}

}  // namespace

namespace {

using fileio::testing::InFolder;
using fileio::testing::SpellingsOf;

}  // namespace

// Neither the output nor the error file may be a file the run reads (its
// input, format, mapping or parameter file, the program's settings file,
// the species database) nor the other output, by any name: the run is
// refused before either is touched, naming the file's role, and every
// file keeps its bytes, the last run's error file too. A descriptor the user opened on
// another file, and a new file, are written. (The species database in the
// folder is the small one: each of the 135 runs loads it, and keeps it
// loaded; the control rows run the sample's stand on the sample database.)
TEST_F(WindowlessTest, NoOutputIsAFileOfTheRunByAnyName) {
    const InFolder here(dir);
    const std::string input = std::string("h\nh\n") + kGood + "\n";
    WriteFile(dir / "in.dat", input);
    WriteFile(dir / "out.dat", "the last output");
    WriteFile(dir / "err.txt", "the last errors");
    MakeBatchFile("run.gvx", "in.dat", "out.dat", "err.txt");
    // The program's settings file and species database, in the folder.
    WriteFile(dir / "bgrova.ini", "[BatchGROVA]\n");
    const std::string sample = env.program_folder;
    for (const char* db : {"YieldTbl.Dbf", "SpecTrt.Dbf"})
        fs::copy_file(fs::path(sample) / "small_specdb" / db, dir / db);
    env.program_folder = dir.string();
    std::map<std::string, std::string> bytes;
    for (const char* f : {"in.dat", "f.fmt", "siconv.dat", "grvconv.dat", "run.gvx", "out.dat", "err.txt", "bgrova.ini",
                          "YieldTbl.Dbf", "SpecTrt.Dbf"})
        bytes[f] = ReadAll(dir / f);
    auto changed = [&] {
        std::string out;
        for (const auto& [f, b] : bytes)
            if (!Holds(dir / f, b)) out += f + " ";
        return out;
    };
    struct Row {
        bool parameters;      // named on the command line; else in the batch parameter file run.gvx
        const char* written;  // "out" or "err"
        const char* file;
        const char* role;
    } rows[] = {
        {true, "out", "in.dat", "the input file"},
        {true, "out", "f.fmt", "the format file"},
        {true, "out", "siconv.dat", "the site index mapping file"},
        {true, "out", "grvconv.dat", "the volume mapping file"},
        {false, "out", "in.dat", "the input file"},
        {false, "out", "run.gvx", "the batch parameter file"},
        {false, "err", "in.dat", "the input file"},
        {false, "err", "run.gvx", "the batch parameter file"},
        {false, "err", "out.dat", "the output file"},
        {true, "out", "bgrova.ini", "the settings file"},
        {false, "out", "bgrova.ini", "the settings file"},
        {false, "err", "bgrova.ini", "the settings file"},
        {true, "out", "YieldTbl.Dbf", "the species database"},
        {false, "out", "SpecTrt.Dbf", "the species database"},
        {false, "err", "YieldTbl.Dbf", "the species database"},
    };
    std::map<std::string, std::vector<std::string>> spellings;
    for (const Row& r : rows)
        if (!spellings.count(r.file)) spellings[r.file] = SpellingsOf(dir, r.file);
    for (const Row& r : rows) {
        for (const std::string& name : spellings[r.file]) {
            const std::string what = std::string(r.written) + " " + name + " (" + r.role + ")";
            WriteFile(dir / "err.txt", bytes["err.txt"]);  // in place: every name of it stays
            int status = 0;
            if (r.parameters) {
                status = Run({"in.dat", name, "f.fmt", dir.string(), "/NO_UI"});
            } else {
                const bool out = std::string(r.written) == "out";
                MakeBatchFile("named.gvx", "in.dat", out ? name : "out.dat", out ? "err.txt" : name);
                // The parameter file's own row: its record written into it
                // in place, so that every name of it stays its name.
                if (std::string(r.file) == "run.gvx") {
                    WriteFile(dir / "run.gvx", ReadAll(dir / "named.gvx"));
                    bytes["run.gvx"] = ReadAll(dir / "run.gvx");
                }
                status = Run({std::string(r.file) == "run.gvx" ? "run.gvx" : "named.gvx", "/NO_UI"});
            }
            EXPECT_EQ(status, BGROVA_EXIT_COULD_NOT_RUN) << what << ": " << err.str();
            EXPECT_NE(err.str().find(r.role), std::string::npos) << what << ": " << err.str();
            EXPECT_EQ(changed(), "") << what << ": " << err.str();
        }
    }
    // The control rows: a descriptor on the user's notes, a new file.
    env.program_folder = sample;
    WriteFile(dir / "notes.txt", "notes");
    const int notes = ::open("notes.txt", O_RDWR | O_CLOEXEC);
    ASSERT_GE(notes, 0);
    EXPECT_EQ(Run({"in.dat", "/dev/fd/" + std::to_string(notes), "f.fmt", dir.string(), "/NO_UI"}),
              BGROVA_EXIT_NO_ERRORS)
        << err.str();
    ::close(notes);
    EXPECT_NE(ReadAll(dir / "notes.txt"), "notes");
    EXPECT_EQ(Run({"in.dat", "fresh.out", "f.fmt", dir.string(), "/NO_UI"}), BGROVA_EXIT_NO_ERRORS) << err.str();
    EXPECT_FALSE(ReadAll(dir / "fresh.out").empty());
    EXPECT_EQ(ReadAll(dir / "in.dat"), input);
}

namespace {
// What another process does before a streaming open opens its name, at the
// first such step while the file `gWhileOpen` is open in the program (the
// run's format file: the error file's first open, not the output's check
// before it); run once.
std::function<void()> gAtOpen;
std::string gWhileOpen;
bool HoldsOpen(const std::string& path) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec) == path) return true;
    }
    return false;
}
void AtStreamingStep(fileio::StreamingStep step) {
    if (step != fileio::StreamingStep::BeforeOpen || !gAtOpen || !HoldsOpen(gWhileOpen)) return;
    const std::function<void()> now = std::move(gAtOpen);
    gAtOpen = nullptr;
    now();
}
}  // namespace

// The error file is opened, checked and refused as the output is: a
// second name of another file put at its name as it is first opened (the
// format file's messages go there) refuses the run, naming the race; the
// other file keeps its bytes, and the output is not touched.
TEST_F(WindowlessTest, AnErrorFileThatCannotBeOpenedRefusesTheRun) {
    WriteFile(dir / "in.dat", std::string("h\nh\n") + kGood + "\n");
    WriteFile(dir / "victim.txt", "someone's work");
    for (const bool existed : {false, true}) {
        WriteFile(dir / "out.dat", "the last output");
        fs::remove(dir / "out.err");
        if (existed) WriteFile(dir / "out.err", "the last errors");
        gWhileOpen = P("f.fmt");
        gAtOpen = [&] {
            fs::remove(dir / "out.err");
            fs::create_hard_link(dir / "victim.txt", dir / "out.err");
        };
        fileio::SetStreamingStepHook(AtStreamingStep);
        const int status = Run({P("in.dat"), P("out.dat"), P("f.fmt"), dir.string(), "/E", "/NO_UI"});
        fileio::SetStreamingStepHook(nullptr);
        EXPECT_FALSE(gAtOpen) << existed << ": the error file's open was not reached";
        gAtOpen = nullptr;
        EXPECT_EQ(status, BGROVA_EXIT_COULD_NOT_RUN) << existed << ": " << err.str();
        EXPECT_EQ(err.str(), "bgrova: Could Not Open Error File \"" + P("out.err") +
                                 "\": another file was put at its name as it was opened; try again.\n")
            << existed;
        EXPECT_EQ(ReadAll(dir / "victim.txt"), "someone's work") << existed;
        EXPECT_EQ(ReadAll(dir / "out.dat"), "the last output") << existed;
    }
}
