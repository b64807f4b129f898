// The stand-in batch program: its curve against the documented reference
// values, its output and error lines, and its command line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <sstream>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "as_user.h"
#include "file_size_limit.h"
#include "file_spellings.h"
#include "streaming_steps.h"
#include "fileio.h"
#include "morv_standin.h"
#include "comma_locale.h"

// Every test of this program runs in a user's locale that writes decimal
// commas, as the planner's process is once Qt has set it (the stand-in's
// library writes the same table there).
const auto* const kCommaLocale = ::testing::AddGlobalTestEnvironment(new appkit::testing::CommaLocaleEnvironment);

using namespace morv;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string lineDefText() { return slurp(std::string(SUITE_TEST_DATA_DIR) + "/linedef.txt"); }

// The planner's input line of the reference stand: FD 70 / HW 30, CC 100,
// zone C, stocking "0", utilisation 12.5, VAF 1.00, site index si.
std::string inputLine(const std::string& si) {
    std::string l =
        "BKF      1     FD  70   HW  30       0        0        0        0    100  C  0        12.5  1.00  " + si;
    l.resize(110, ' ');
    return l + "\r\n";
}

struct TempDir {
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("morv_test_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
    static inline int n = 0;
};

}  // namespace

TEST(MorvStandIn, CurveMatchesTheReferenceTable) {
    // SI, V(100), culmination age, MAI there (the documented figures).
    const struct {
        double si, v100;
        int culm;
        double mai;
    } rows[] = {{15, 99.8, 169, 1.35},  {20, 215.1, 132, 2.33}, {25, 353.5, 109, 3.56},
                {28, 441.0, 100, 4.41}, {35, 645.4, 83, 6.68},  {45, 920.9, 69, 10.60}};
    for (const auto& r : rows) {
        EXPECT_NEAR(standVolume(r.si, 100, 1, false, 12.5, 100), r.v100, 0.05) << r.si;
        int best = 0;
        double bestMai = 0;
        for (int a = 1; a <= 300; ++a) {
            const double m = standVolume(r.si, 100, 1, false, 12.5, a) / a;
            if (m > bestMai) {
                bestMai = m;
                best = a;
            }
        }
        EXPECT_EQ(best, r.culm) << r.si;
        EXPECT_NEAR(bestMai, r.mai, 0.005) << r.si;
    }
    EXPECT_NEAR(standVolume(28, 100, 1, false, 12.5, 300), 615.3, 0.05);
    EXPECT_EQ(standVolume(28, 100, 1, false, 12.5, 0), 0.0);
    // Crown closure, stocking and utilisation factors.
    const double full = standVolume(28, 100, 1, false, 12.5, 150);
    EXPECT_NEAR(standVolume(28, 50, 1, false, 12.5, 150), full * 0.7, 1e-9);
    EXPECT_NEAR(standVolume(28, 100, 0.9, true, 12.5, 150), full * 0.63, 1e-9);
}

TEST(MorvStandIn, DataLinesFollowTheOutputDefinition) {
    LineDefs d;
    std::string why;
    ASSERT_TRUE(parseLineDefs(lineDefText(), d, why)) << why;
    EXPECT_EQ(d.error.at("PolygonNumber").zeroPad, true);
    EXPECT_EQ(d.error.at("ErrorMsg").width, -150);
    const BatchResult r = runBatch(inputLine("28.0"), d);
    EXPECT_EQ(r.errorLines, 0);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.output.substr(0, 32), "Yield table: MORV stand-in 1.0\r\n");
    for (const char* l : {"BKF        1    0      0.0      0.0      0.0      0.0      0.0      0.0\r\n",
                          "BKF        1   50     80.9     34.7      0.0      0.0      0.0      0.0\r\n",
                          "BKF        1  100    308.7    132.3      0.0      0.0      0.0      0.0\r\n",
                          "BKF        1  300    430.7    184.6      0.0      0.0      0.0      0.0\r\n"})
        EXPECT_NE(r.output.find(l), std::string::npos) << l;
    EXPECT_NE(r.output.find("\r\nVVVVVV "), std::string::npos);
    EXPECT_NE(r.output.find("\r\n^^^^^^\r\n"), std::string::npos);
    // 301 data lines, three marker and heading lines and the title.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 301 + 4);
}

// A figure outside its range is shown as it was written (never as a
// rounding of it, nor as 40 figures of a large one); a blank one is missing.
TEST(MorvStandIn, AFigureOutOfRangeIsShownAsWritten) {
    LineDefs d;
    std::string why;
    ASSERT_TRUE(parseLineDefs(lineDefText(), d, why)) << why;
    const std::string util = "12.5", vaf = "1.00";
    const struct {
        const std::string* field;  // replaced in the reference line (null: the site index)
        const char* text;
        const char* message;
    } cases[] = {
        {nullptr, "1e39", "SiteIndex 1e39 out of range (0 < SI <= 70)"},
        {nullptr, "0.00", "SiteIndex 0.00 out of range (0 < SI <= 70)"},
        {nullptr, "70.1", "SiteIndex 70.1 out of range (0 < SI <= 70)"},
        {&util, "1e39", "Utilizationlevel 1e39 out of range (0 < U <= 60)"},
        {&util, "0.00", "Utilizationlevel 0.00 out of range (0 < U <= 60)"},
        {&util, "    ", "Utilizationlevel missing"},
        {&vaf, "10.0", "VolumeAdjustmentFactor 10.0 out of range (0 < VAF < 10)"},
        {&vaf, "    ", "VolumeAdjustmentFactor missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string line = inputLine(c.field ? "28.0" : c.text);
        if (c.field) line.replace(line.find("  " + *c.field + " ") + 2, c.field->size(), c.text);
        const BatchResult r = runBatch(line, d);
        EXPECT_EQ(r.errorLines, 1) << r.errors;
        const std::string tail = std::string(c.message) + "\r\n";
        ASSERT_GE(r.errors.size(), tail.size()) << r.errors;
        EXPECT_EQ(r.errors.substr(r.errors.size() - tail.size()), tail);
    }
}

TEST(MorvStandIn, RefusedStandsGiveErrorLines) {
    LineDefs d;
    std::string why;
    ASSERT_TRUE(parseLineDefs(lineDefText(), d, why)) << why;
    const BatchResult r = runBatch(inputLine("-5.0"), d);
    EXPECT_EQ(r.errorLines, 1);
    EXPECT_EQ(r.errors, "ERROR        BKF      0001    1  SiteIndex -5.0 out of range (0 < SI <= 70)\r\n");
    EXPECT_EQ(r.output, "Yield table: MORV stand-in 1.0\r\n");  // no data for the refused stand
    // Percents off 100, a code that is no code, a bad stocking class.
    std::string l = inputLine("28.0");
    l.replace(19, 3, "60 ");
    l.replace(77, 1, "X");
    const BatchResult bad = runBatch(l, d);
    EXPECT_EQ(bad.errorLines, 2) << bad.errors;
    EXPECT_NE(bad.errors.find("Species percents add up to 90.0, not 100"), std::string::npos);
    EXPECT_NE(bad.errors.find("StockingClass 'X' invalid"), std::string::npos);
    // Blank lines are passed over; a second line gets its own block.
    const BatchResult two = runBatch("\r\n" + inputLine("28.0") + "   \r\n" + inputLine("35.0"), d);
    EXPECT_EQ(two.errorLines, 0);
    EXPECT_EQ(std::count(two.output.begin(), two.output.end(), '^'), 12);
}

// Percents that miss 100 by more than the half a percent allowed are said
// with a sum on the side of the tolerance it fails, never rounded onto its
// end (100.5 and 99.5 pass), to the decimals the percents are written
// with, so that two sums apart read apart (50.04, 49.96), and a sum of 40
// figures in the exponent form.
TEST(MorvStandIn, APercentSumIsNeverRoundedOntoTheToleranceItFails) {
    LineDefs d;
    std::string why;
    ASSERT_TRUE(parseLineDefs(lineDefText(), d, why)) << why;
    const struct {
        const char* first;  // FD's percent (columns 20 - 22)
        const char* third;  // a third species' percent (columns 38 - 40), "" for none
        const char* sum;    // "" when the sum passes
    } cases[] = {
        {"70 ", ".51", "100.51"},  // never "100.5", which passes
        {"70 ", ".5 ", ""},        // 100.5
        {"69 ", ".49", "99.49"},   // never "99.5", which passes
        {"69 ", ".5 ", ""},        // 99.5
        {"60 ", "", "90.0"},
        {"1e3", "", "1030.0"},
        {"1e3", "9e8", "900001030.0"},
        // Two sums a tenth apart from 50 on either side read apart.
        {"20 ", ".04", "50.04"},
        {"19 ", ".96", "49.96"},
        {"5e1", ".04", "80.04"},
        {".1 ", ".2 ", "30.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " + 30 + " + c.third);
        std::string l = inputLine("28.0");
        l.replace(19, 3, c.first);
        if (*c.third) l.replace(33, 2, "CW").replace(37, 3, c.third);
        const BatchResult r = runBatch(l, d);
        const std::string said = std::string("Species percents add up to ") + c.sum + ", not 100\r\n";
        EXPECT_EQ(r.errors.find("Species percents add up to") != std::string::npos, *c.sum != 0) << r.errors;
        if (*c.sum) {
            EXPECT_NE(r.errors.find(said), std::string::npos) << r.errors;
        }
    }
    // A sum past what a double's fixed figures say sensibly: 1e39 + 30.
    std::string huge = inputLine("28.0");
    LineDefs wide = d;
    wide.in["Species3Percent"].width = 4;
    huge.replace(33, 2, "CW").replace(37, 4, "1e39");
    const BatchResult r = runBatch(huge, wide);
    EXPECT_NE(r.errors.find("Species percents add up to 1e+39, not 100\r\n"), std::string::npos) << r.errors;
}

// A figure that is not one number is named as such, with its text, and the
// polygon number must be one positive whole number: the stand is refused,
// never run as polygon 0, as a negative polygon or as the number at the
// start of the text. A blank crown closure is missing, never 0.
TEST(MorvStandIn, AFigureThatIsNotANumberIsNamed) {
    LineDefs d;
    std::string why;
    ASSERT_TRUE(parseLineDefs(lineDefText(), d, why)) << why;
    auto polygon = [](const std::string& text, const std::string& si) {
        std::string l = inputLine(si);
        l.replace(9, 4, text);
        return l;
    };
    auto crown = [](const std::string& text) {
        std::string l = inputLine("28.0");
        l.replace(69, 3, text);
        return l;
    };
    struct Case {
        std::string line;
        std::string message;  // the error line's message ("" when the stand runs)
    };
    const Case cases[] = {
        {inputLine("25,5"), "SiteIndex '25,5' is not a number"},
        {inputLine("25.5"), ""},
        {inputLine("nan "), "SiteIndex 'nan' is not a number"},
        {inputLine("    "), "SiteIndex missing"},
        {polygon(" 1.5", "28.0"), "PolygonNumber '1.5' is not a positive whole number (1 to 2147483647)"},
        {polygon("12ab", "28.0"), "PolygonNumber '12ab' is not a positive whole number (1 to 2147483647)"},
        {polygon("  -5", "28.0"), "PolygonNumber '-5' is not a positive whole number (1 to 2147483647)"},
        {polygon("   0", "28.0"), "PolygonNumber '0' is not a positive whole number (1 to 2147483647)"},
        {polygon("    ", "28.0"), "PolygonNumber missing"},
        {polygon("   7", "28.0"), ""},
        {polygon("   1", "28.0"), ""},
        {crown("   "), "CrownClosure missing"},
        {crown("  0"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const BatchResult r = runBatch(c.line, d);
        if (c.message.empty()) {
            EXPECT_EQ(r.errorLines, 0) << r.errors;
            continue;
        }
        EXPECT_EQ(r.errorLines, 1);
        // The refused polygon number is shown as 0.
        const std::string number = c.message.rfind("PolygonNumber", 0) == 0 ? "0000" : "0001";
        EXPECT_EQ(r.errors, "ERROR        BKF      " + number + "    1  " + c.message + "\r\n");
    }
    // The program says so in its error file and ends non-zero.
    TempDir dir;
    std::ofstream(dir.file("in.dat"), std::ios::binary) << polygon(" 1.5", "28.0");
    std::ofstream(dir.file("linedef.txt"), std::ios::binary) << lineDefText();
    std::string diag;
    EXPECT_EQ(morvMain({"-I", dir.file("in.dat"), "-O", dir.file("out.dat"), "-E", dir.file("err.dat"), "-BATCHPROCESS",
                        dir.file("linedef.txt")},
                       diag),
              1);
    EXPECT_EQ(slurp(dir.file("err.dat")),
              "ERROR        BKF      0000    1  PolygonNumber '1.5' is not a positive whole number (1 to "
              "2147483647)\r\n");
    // A polygon field wide enough for any number: one beyond 32 bits is
    // refused, never taken as a polygon of its own.
    std::string wide = lineDefText();
    const std::string narrow = "PolygonNumber           Integer              10    4";
    ASSERT_NE(wide.find(narrow), std::string::npos);
    wide.replace(wide.find(narrow), narrow.size(), "PolygonNumber           Integer              111   10");
    LineDefs w;
    ASSERT_TRUE(parseLineDefs(wide, w, why)) << why;
    for (const char* number : {"4294967298", "2147483648", "2147483647"}) {
        SCOPED_TRACE(number);
        std::string l = inputLine("28.0");
        l.replace(110, 2, std::string(number) + "\r\n");
        const BatchResult r = runBatch(l, w);
        EXPECT_EQ(r.errorLines, std::string(number) == "2147483647" ? 0 : 1) << r.errors;
        if (r.errorLines > 0) {
            EXPECT_NE(r.errors.find("PolygonNumber '" + std::string(number) + "' is not a positive whole number"),
                      std::string::npos)
                << r.errors;
        }
    }
}

TEST(MorvStandIn, CommandLineAndFiles) {
    TempDir dir;
    std::ofstream(dir.file("in.dat"), std::ios::binary) << inputLine("-5.0");
    std::ofstream(dir.file("linedef.txt"), std::ios::binary) << lineDefText();
    std::string diag;
    EXPECT_EQ(morvMain({"-i", dir.file("in.dat"), "-O", dir.file("out.dat"), "-E", dir.file("ERROR.TXT"),
                        "-batchprocess", dir.file("linedef.txt")},
                       diag),
              1);
    EXPECT_NE(slurp(dir.file("ERROR.TXT")).find("SiteIndex -5.0"), std::string::npos);
    EXPECT_EQ(slurp(dir.file("out.dat")), "Yield table: MORV stand-in 1.0\r\n");
    // No line definitions: exit 2, both files there, one error line.
    EXPECT_EQ(morvMain({"-I", dir.file("in.dat"), "-O", dir.file("o2.dat"), "-E", dir.file("e2.txt"), "-BATCHPROCESS",
                        dir.file("missing.txt")},
                       diag),
              2);
    EXPECT_TRUE(std::filesystem::exists(dir.file("o2.dat")));
    EXPECT_NE(slurp(dir.file("e2.txt")).find("ERROR"), std::string::npos);
    // Usage errors.
    diag.clear();
    EXPECT_EQ(morvMain({"-I", "a", "-E", dir.file("e3.txt"), "-X", "b"}, diag), 2);
    EXPECT_NE(diag.find("unknown option -X"), std::string::npos);
    EXPECT_NE(slurp(dir.file("e3.txt")).find("unknown option"), std::string::npos);
    EXPECT_EQ(morvMain({"-I", "a", "-O"}, diag), 2);
    // Output and error files named through links another user planted in a
    // shared sticky folder: refused, and the user's files they lead to kept.
    if (::geteuid() == 0) {
        const std::filesystem::path shared = dir.path / "shared";
        std::filesystem::create_directories(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        std::ofstream(dir.file("notes.txt"), std::ios::binary) << "the user's notes";
        std::ofstream(dir.file("notes2.txt"), std::ios::binary) << "more notes";
        std::filesystem::create_symlink(dir.file("notes.txt"), shared / "out.dat");
        std::filesystem::create_symlink(dir.file("notes2.txt"), shared / "ERROR.TXT");
        ASSERT_EQ(::lchown((shared / "out.dat").c_str(), 4321, 4321), 0);
        ASSERT_EQ(::lchown((shared / "ERROR.TXT").c_str(), 4321, 4321), 0);
        EXPECT_NE(morvMain({"-I", dir.file("in.dat"), "-O", (shared / "out.dat").string(), "-E",
                            (shared / "ERROR.TXT").string(), "-BATCHPROCESS", dir.file("linedef.txt")},
                           diag),
                  0);
        EXPECT_EQ(slurp(dir.file("notes.txt")), "the user's notes");
        EXPECT_EQ(slurp(dir.file("notes2.txt")), "more notes");
    }
    // Another user's file or FIFO at either name in a shared sticky folder:
    // the run is refused at once and neither file is touched.
    if (::geteuid() == 0) {
        const std::filesystem::path shared = dir.path / "shared2";
        std::filesystem::create_directories(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        std::ofstream(shared / "theirs.dat", std::ios::binary) << "their file";
        ASSERT_EQ(::chown((shared / "theirs.dat").c_str(), 4321, 4321), 0);
        ASSERT_EQ(::mkfifo((shared / "fifo").c_str(), 0666), 0);
        ASSERT_EQ(::chown((shared / "fifo").c_str(), 4321, 4321), 0);
        const std::string theirs = (shared / "theirs.dat").string(), fifo = (shared / "fifo").string();
        struct Case {
            std::string out, err, said;
        } cases[] = {
            {theirs, dir.file("e4.txt"),
             "morvbat: cannot write " + theirs +
                 ": it is another user's file in a shared folder (sticky, writable by others); choose another name "
                 "or folder\n"},
            {dir.file("o4.dat"), fifo,
             "morvbat: cannot write " + fifo + ": it is a FIFO, not a regular file; choose another name or folder\n"},
        };
        for (const Case& c : cases) {
            std::ofstream(dir.file("o4.dat"), std::ios::binary) << "earlier output";
            std::ofstream(dir.file("e4.txt"), std::ios::binary) << "earlier errors";
            diag.clear();
            EXPECT_EQ(
                morvMain({"-I", dir.file("in.dat"), "-O", c.out, "-E", c.err, "-BATCHPROCESS", dir.file("linedef.txt")},
                         diag),
                2);
            EXPECT_EQ(diag, c.said);
            EXPECT_EQ(slurp(dir.file("o4.dat")), "earlier output");
            EXPECT_EQ(slurp(dir.file("e4.txt")), "earlier errors");
            EXPECT_EQ(slurp(theirs), "their file");
        }
    }
    // A broken definition file.
    std::ofstream(dir.file("bad.txt"), std::ios::binary) << "InLineDef\r\n  MapSheet Character 1 7\r\nEndLineDef\r\n";
    LineDefs d;
    std::string why;
    EXPECT_FALSE(parseLineDefs(slurp(dir.file("bad.txt")), d, why));
}

// A second name of the user's own file at either output name, in a shared
// sticky folder (made by anyone where fs.protected_hardlinks is 0): the
// run, as the user, puts a new file at the name and the user's file is
// kept byte for byte.
TEST(MorvStandIn, ASecondNameOfTheUsersFileIsNeverWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
    std::ofstream(dir.file("in.dat"), std::ios::binary) << inputLine("28.0");
    std::ofstream(dir.file("linedef.txt"), std::ios::binary) << lineDefText();
    const uid_t user = 4321;
    const std::filesystem::path home = dir.path / "home", shared = dir.path / "shared";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chown(home.c_str(), user, user), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string precious = (home / "precious.dat").string(), link = (shared / "run.out").string();
    const std::string bytes = std::string("the user's precious data\r\n\0\xff", 28);
    std::ofstream(precious, std::ios::binary) << bytes;
    ASSERT_EQ(::chown(precious.c_str(), user, user), 0);
    ASSERT_EQ(::chmod(precious.c_str(), 0600), 0);
    ASSERT_EQ(::link(precious.c_str(), link.c_str()), 0);
    struct Case {
        const char* what;
        std::string out, err;
    } cases[] = {
        {"the output", link, (home / "e.txt").string()},
        {"the error file", (home / "o.dat").string(), link},
    };
    for (const Case& c : cases) {
        const std::string said = appkit::testing::AsUserSays(user, {user}, [&] {
            std::string diag;
            const int status = morvMain(
                {"-I", dir.file("in.dat"), "-O", c.out, "-E", c.err, "-BATCHPROCESS", dir.file("linedef.txt")}, diag);
            return std::to_string(status) + " " + diag;
        });
        EXPECT_EQ(said, "0 ") << c.what;
        EXPECT_EQ(slurp(precious), bytes) << c.what;
        EXPECT_EQ(std::filesystem::hard_link_count(link), 1u) << c.what;
        std::filesystem::remove(link);
        ASSERT_EQ(::link(precious.c_str(), link.c_str()), 0);
    }
}

// A write that fails half-way (a full disk, a quota: here a file-size
// limit of 12,288 bytes, the 12 KiB a small disk had left, and /dev/full)
// never leaves an output that reads as a table: the output is left empty,
// and the error file, where the planner looks, ends with the reason after
// the stands' own error lines; an error file that cannot be written
// empties the output too. The run ends with status 2, the reason on stderr.
TEST(MorvStandIn, AFailedWriteLeavesNoTableAndSaysWhyInTheErrorFile) {
    TempDir dir;
    // A refused stand (its error line) and one whose table is 22,104 bytes.
    std::ofstream(dir.file("in.dat"), std::ios::binary) << inputLine("-5.0") << "\r\n" << inputLine("28.0");
    std::ofstream(dir.file("linedef.txt"), std::ios::binary) << lineDefText();
    const std::string refused = "ERROR        BKF      0001    1  SiteIndex -5.0 out of range (0 < SI <= 70)\r\n";
    const std::string out = dir.file("out.dat"), err = dir.file("err.txt");
    const std::string tooLarge = std::strerror(EFBIG), full = std::strerror(ENOSPC);
    const std::string failureLine = "ERROR" + std::string(28, ' ') + "Cannot write the output file ";
    struct Case {
        const char* what;
        std::string out, err;
        bool limited;        // the file-size limit
        std::string errors;  // what the error file holds ("": not looked at)
        std::string said;    // stderr
    } cases[] = {
        {"the output cut at the limit", out, err, true,
         refused + failureLine + out + ": " + tooLarge + "; it was left empty\r\n",
         "morvbat: cannot write the output file " + out + ": " + tooLarge + "; it was left empty\n"},
        {"the output a full device", "/dev/full", err, false, refused + failureLine + "/dev/full: " + full + "\r\n",
         "morvbat: cannot write the output file /dev/full: " + full + "\n"},
        {"the error file a full device", out, "/dev/full", false, "",
         "morvbat: cannot write the error file /dev/full: " + full + "; the output file " + out +
             " was left empty too, as its error lines are lost\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(out, std::ios::binary) << "the last run's output";
        std::string diag;
        int status = -1;
        {
            std::optional<fileio::testing::FileSizeLimit> limit;
            if (c.limited) {
                ASSERT_TRUE(limit.emplace(12288).set());
            }
            status = morvMain(
                {"-I", dir.file("in.dat"), "-O", c.out, "-E", c.err, "-BATCHPROCESS", dir.file("linedef.txt")}, diag);
        }
        EXPECT_EQ(status, 2);
        EXPECT_EQ(diag, c.said);
        if (!c.errors.empty()) {
            EXPECT_EQ(slurp(err), c.errors);
        }
        if (c.out == out) {
            EXPECT_EQ(std::filesystem::file_size(out), 0u);
        }
    }
    // The control: without a limit the table is written whole.
    std::string diag;
    EXPECT_EQ(
        morvMain({"-I", dir.file("in.dat"), "-O", out, "-E", err, "-BATCHPROCESS", dir.file("linedef.txt")}, diag), 1);
    EXPECT_EQ(std::filesystem::file_size(out), 22104u);
    EXPECT_EQ(slurp(err), refused);
    // The error line of a run that cannot read its line definitions.
    EXPECT_EQ(
        morvMain({"-I", dir.file("in.dat"), "-O", out, "-E", "/dev/full", "-BATCHPROCESS", dir.file("missing.txt")},
                 diag),
        2);
    EXPECT_EQ(diag, "morvbat: cannot write the error file /dev/full: " + full + "\n");
}

// /dev/null and a pipe take the outputs as a file does: the same status,
// and the pipe gets the file's bytes.
TEST(MorvStandIn, OutputsToDevNullAndAPipe) {
    TempDir dir;
    std::ofstream(dir.file("in.dat"), std::ios::binary) << inputLine("-5.0") << "\r\n" << inputLine("28.0");
    std::ofstream(dir.file("linedef.txt"), std::ios::binary) << lineDefText();
    auto run = [&](const std::string& out, const std::string& err) {
        std::string diag;
        const int status = morvMain(
            {"-I", dir.file("in.dat"), "-O", out, "-E", err, "-BATCHPROCESS", dir.file("linedef.txt")}, diag);
        return std::to_string(status) + " " + diag;
    };
    // One stand refused: status 1, as with files.
    EXPECT_EQ(run(dir.file("out.dat"), dir.file("err.txt")), "1 ");
    EXPECT_EQ(run("/dev/null", "/dev/null"), "1 ");
    EXPECT_EQ(run("/dev/null", dir.file("err2.txt")), "1 ");
    EXPECT_EQ(slurp(dir.file("err2.txt")), slurp(dir.file("err.txt")));
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);  // the whole output fits
    EXPECT_EQ(run("/dev/fd/" + std::to_string(ends[1]), dir.file("err3.txt")), "1 ");
    ::close(ends[1]);
    std::string piped;
    char block[4096];
    for (ssize_t n; (n = ::read(ends[0], block, sizeof block)) > 0;) piped.append(block, static_cast<std::size_t>(n));
    ::close(ends[0]);
    EXPECT_EQ(piped, slurp(dir.file("out.dat")));
    EXPECT_EQ(slurp(dir.file("err3.txt")), slurp(dir.file("err.txt")));
}

// An output the system refuses to open (here a folder at either name) is
// named with the cause and what to do, as the rule's own refusals are.
TEST(MorvStandIn, AnOutputThatCannotBeOpenedSaysWhatToDo) {
    TempDir dir;
    std::ofstream(dir.file("in.dat"), std::ios::binary) << inputLine("28.0");
    std::ofstream(dir.file("linedef.txt"), std::ios::binary) << lineDefText();
    std::filesystem::create_directories(dir.path / "folder");
    const std::string folder = (dir.path / "folder").string();
    const std::string said = "morvbat: cannot open " + folder + ": " + std::strerror(EISDIR) +
                             "; choose another name or folder\n";
    for (const auto& [out, err] : {std::pair(folder, dir.file("err.txt")), std::pair(dir.file("out.dat"), folder)}) {
        std::string diag;
        EXPECT_EQ(
            morvMain({"-I", dir.file("in.dat"), "-O", out, "-E", err, "-BATCHPROCESS", dir.file("linedef.txt")}, diag),
            2);
        EXPECT_EQ(diag, said) << out << " " << err;
    }
}

namespace {

using fileio::testing::InFolder;
using fileio::testing::SpellingsOf;

}  // namespace

// Neither output may be one of the files the run reads (the input, the
// line definitions) nor the other output, by any name: the run is refused
// before either output is made or emptied, saying which file it is, and
// every file keeps its bytes. A descriptor the user opened on a file that
// is none of them, and a new file, are written.
TEST(MorvStandIn, NoOutputIsAFileOfTheRunByAnyName) {
    TempDir dir;
    const InFolder here(dir.path);
    const std::string input = inputLine("-5.0") + "\r\n" + inputLine("28.0"), defs = lineDefText();
    const std::string oldOut = "the last output", oldErr = "the last errors";
    std::ofstream("in.dat", std::ios::binary) << input;
    std::ofstream("linedef.txt", std::ios::binary) << defs;
    std::ofstream("out.dat", std::ios::binary) << oldOut;
    std::ofstream("err.txt", std::ios::binary) << oldErr;
    std::ofstream("notes.txt", std::ios::binary) << "notes";
    const struct {
        const char* file;
        const char* role;
    } files[] = {{"in.dat", "the input file"},
                 {"linedef.txt", "the line definition file"},
                 {"out.dat", "the output file"},
                 {"err.txt", "the error file"}};
    std::map<std::string, std::vector<std::string>> spellings;
    for (const auto& f : files) spellings[f.file] = SpellingsOf(dir.path, f.file);
    auto bytesKept = [&] {
        return slurp("in.dat") == input && slurp("linedef.txt") == defs && slurp("out.dat") == oldOut &&
               slurp("err.txt") == oldErr;
    };
    for (const char* output : {"-O", "-E"}) {
        for (const auto& f : files) {
            if (std::string(f.role) == (std::string(output) == "-O" ? "the output file" : "the error file")) continue;
            for (const std::string& name : spellings[f.file]) {
                std::map<std::string, std::string> opt = {
                    {"-I", "in.dat"}, {"-O", "out.dat"}, {"-E", "err.txt"}, {"-BATCHPROCESS", "linedef.txt"}};
                opt[output] = name;
                std::string diag;
                const int status = morvMain(
                    {"-I", opt["-I"], "-O", opt["-O"], "-E", opt["-E"], "-BATCHPROCESS", opt["-BATCHPROCESS"]}, diag);
                const std::string what = std::string(output) + " " + name + " (" + f.role + ")";
                EXPECT_EQ(status, 2) << what;
                // The output is checked first: where the error file is
                // named as the output, the output names it.
                const bool byOutput = std::string(output) == "-E" && std::string(f.file) == "out.dat";
                const std::string role = std::string(output) == "-O" || byOutput ? "the output file" : "the error file";
                const std::string written = byOutput ? "out.dat" : name;
                const std::string other = byOutput ? name : f.file;
                const std::string otherRole = byOutput ? "the error file" : f.role;
                const std::string said = other == written ? written + " is " + otherRole
                                                          : "it is " + otherRole + " (" + other + ")";
                EXPECT_EQ(diag, "morvbat: cannot write " + role + " " + written + ": " + said +
                                    "; choose another name for " + role + "\n")
                    << what;
                EXPECT_TRUE(bytesKept()) << what;
            }
        }
    }
    // The two outputs named alike, neither there yet: refused, nothing made.
    std::string diag;
    EXPECT_EQ(morvMain({"-I", "in.dat", "-O", "new.dat", "-E", "./new.dat", "-BATCHPROCESS", "linedef.txt"}, diag), 2);
    EXPECT_EQ(diag,
              "morvbat: cannot write the output file new.dat: it is the error file (./new.dat); choose another "
              "name for the output file\n");
    EXPECT_FALSE(std::filesystem::exists("new.dat"));
    // A usage error names no error file that is the input.
    EXPECT_EQ(morvMain({"-I", "in.dat", "-E", "./in.dat", "-X", "b"}, diag), 2);
    EXPECT_TRUE(bytesKept());
    // The control rows: a descriptor opened on the user's notes (none of
    // the run's files) and a new file are written; the descriptor as the
    // shell opens it for `3>>notes.txt`, at its end: the notes are kept
    // and the run's lines follow them (as the output, then as the error
    // file).
    for (const char* held : {"-O", "-E"}) {
        std::ofstream("notes.txt", std::ios::binary) << "notes\r\n";
        std::filesystem::remove("fresh.txt");
        const int notes = ::open("notes.txt", O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(notes, 0);
        const std::string fd = "/dev/fd/" + std::to_string(notes);
        const bool out = std::string(held) == "-O";
        diag.clear();
        EXPECT_EQ(morvMain({"-I", "in.dat", "-O", out ? fd : "fresh.txt", "-E", out ? "fresh.txt" : fd, "-BATCHPROCESS",
                            "linedef.txt"},
                           diag),
                  1)
            << held << " " << diag;
        ::close(notes);
        const std::string appended = slurp("notes.txt");
        EXPECT_EQ(appended.rfind(out ? "notes\r\nYield table: MORV stand-in 1.0\r\n" : "notes\r\nERROR", 0), 0u)
            << held << ": " << appended;
        EXPECT_NE((out ? slurp("fresh.txt") : appended).find("SiteIndex -5.0"), std::string::npos) << held;
        EXPECT_EQ(slurp("in.dat"), input);
    }
}

namespace {

using fileio::testing::AtStreamingStep;
using fileio::testing::gAfterOpen;
using fileio::testing::gBeforeOpen;

// A folder holding a run's four files with last run's bytes, as the
// current folder; every file's bytes can be asked for whole.
class RunFolder : public ::testing::Test {
protected:
    RunFolder() : here_(dir_.path) {
        for (const auto& [name, bytes] : kept_) std::ofstream(name, std::ios::binary) << bytes;
        fileio::SetStreamingStepHook(AtStreamingStep);
    }
    ~RunFolder() override {
        fileio::SetStreamingStepHook(nullptr);
        gBeforeOpen = gAfterOpen = nullptr;
    }
    // The files whose bytes the run changed, by name.
    std::string changed() const {
        std::string out;
        for (const auto& [name, bytes] : kept_)
            if (slurp(name) != bytes) out += name + " ";
        return out;
    }
    TempDir dir_;
    fileio::testing::InFolder here_;
    const std::map<std::string, std::string> kept_ = {{"min.dat", inputLine("28.0")},
                                                      {"linedef.txt", lineDefText()},
                                                      {"out.txt", "the last run's output"},
                                                      {"err.txt", "the last run's errors"}};
};

}  // namespace

// An unknown option before any of the file options: the whole line is
// read before anything is written, so the usage line never goes into a
// file the line names after it; every file keeps its bytes. The control
// row writes the usage line into an error file that is none of them.
TEST_F(RunFolder, AnUnknownOptionBeforeAFileOptionWritesNoFileOfTheLine) {
    const struct {
        std::vector<std::string> args;
        std::string changed;
    } cases[] = {
        {{"-E", "min.dat", "-Q", "x", "-I", "min.dat", "-O", "o.txt", "-BATCHPROCESS", "linedef.txt"}, ""},
        {{"-E", "linedef.txt", "-Q", "x", "-BATCHPROCESS", "linedef.txt", "-I", "min.dat", "-O", "o.txt"}, ""},
        {{"-E", "out.txt", "-Q", "x", "-O", "out.txt", "-I", "min.dat", "-BATCHPROCESS", "linedef.txt"}, ""},
        {{"-I", "min.dat", "-Q", "x", "-E", "min.dat", "-O", "out.txt", "-BATCHPROCESS", "linedef.txt"}, ""},
        {{"-E", "err.txt", "-Q", "./err.txt", "-I", "min.dat", "-O", "o.txt", "-BATCHPROCESS", "linedef.txt"}, ""},
        {{"-E", "./err.txt", "-Q", "x", "-I", "min.dat", "-O", "o.txt", "-BATCHPROCESS", "linedef.txt"}, "err.txt "},
    };
    for (const auto& c : cases) {
        std::string diag, args;
        for (const std::string& a : c.args) args += a + " ";
        EXPECT_EQ(morvMain(c.args, diag), 2) << args;
        EXPECT_EQ(diag.rfind("morvbat: unknown option -Q\n", 0), 0u) << args << diag;
        EXPECT_EQ(changed(), c.changed) << args;
        EXPECT_FALSE(std::filesystem::exists("o.txt")) << args;
        if (!c.changed.empty()) {
            EXPECT_EQ(slurp("err.txt"), "ERROR                            unknown option -Q\r\n") << args;
            std::ofstream("err.txt", std::ios::binary) << kept_.at("err.txt");
        }
    }
}

// An option given twice: which of its values the user meant is unknown,
// so the line is a usage error and no file is made or written, not the
// error file either, whatever the values name (the first -I the output,
// the first -BATCHPROCESS the output, two outputs, two error files).
TEST_F(RunFolder, AnOptionGivenTwiceWritesNoFile) {
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"-O", "min.dat", "-I", "min.dat", "-I", "other.dat", "-E", "err.txt", "-BATCHPROCESS", "linedef.txt"},
         "option -I given twice (min.dat and other.dat)"},
        {{"-O", "linedef.txt", "-I", "min.dat", "-E", "err.txt", "-BATCHPROCESS", "linedef.txt", "-BATCHPROCESS",
          "other.dat"},
         "option -BATCHPROCESS given twice (linedef.txt and other.dat)"},
        {{"-O", "out.txt", "-I", "min.dat", "-o", "new.txt", "-E", "err.txt", "-BATCHPROCESS", "linedef.txt"},
         "option -o given twice (out.txt and new.txt)"},
        {{"-E", "err.txt", "-I", "min.dat", "-O", "out.txt", "-E", "new.txt", "-BATCHPROCESS", "linedef.txt"},
         "option -E given twice (err.txt and new.txt)"},
        {{"-X", "y", "-E", "err.txt", "-I", "min.dat", "-O", "out.txt", "-E", "new.txt", "-BATCHPROCESS",
          "linedef.txt"},
         "unknown option -X"},
    };
    for (const auto& c : cases) {
        std::string diag, args;
        for (const std::string& a : c.args) args += a + " ";
        EXPECT_EQ(morvMain(c.args, diag), 2) << args;
        EXPECT_EQ(diag,
                  "morvbat: " + c.said + "\nusage: morvbat -I input -O output -E errorfile -BATCHPROCESS linedef\n")
            << args;
        EXPECT_EQ(changed(), "") << args;
        std::size_t entries = 0;
        for (const auto& e : std::filesystem::directory_iterator(".")) entries += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(entries, kept_.size()) << args << "a file was made";
    }
}

// An output is never emptied because the other cannot be made: a missing
// folder is refused before either is opened (a new output is not made),
// and an open that fails after the check (a folder put at the error file's
// name as it is made) comes before either output is emptied.
TEST_F(RunFolder, NoOutputIsEmptiedBecauseTheOtherCannotBeMade) {
    for (const char* out : {"out.txt", "new.txt"}) {
        std::string diag;
        EXPECT_EQ(morvMain({"-I", "min.dat", "-O", out, "-E", "nosuch/err.txt", "-BATCHPROCESS", "linedef.txt"}, diag),
                  2);
        EXPECT_EQ(
            diag,
            "morvbat: cannot write nosuch/err.txt: the folder nosuch does not exist; choose an existing folder\n");
        EXPECT_EQ(changed(), "");
        EXPECT_FALSE(std::filesystem::exists("new.txt"));
    }
    std::string diag;

    std::filesystem::remove("err.txt");
    int opens = 0;
    gBeforeOpen = [&] {
        ++opens;  // the output's own open
        gBeforeOpen = [&] {
            ++opens;
            std::filesystem::create_directory("err.txt");
        };
    };
    diag.clear();
    EXPECT_EQ(morvMain({"-I", "min.dat", "-O", "out.txt", "-E", "err.txt", "-BATCHPROCESS", "linedef.txt"}, diag), 2);
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(diag, "morvbat: cannot write err.txt: another file was put at its name as it was opened; try again\n");
    EXPECT_EQ(slurp("out.txt"), kept_.at("out.txt"));
    EXPECT_EQ(slurp("min.dat"), kept_.at("min.dat"));
}

// Two names of one file that the names alone do not show (on a disk that
// ignores case, `-O new.txt -E NEW.TXT`; here a link that appears at the
// error file's name once the output is made, or that leads to the input)
// are found once the files are open, by device and inode: the run is
// refused before either output is emptied, and every file keeps its bytes.
TEST_F(RunFolder, OutputsAreComparedAgainOnceOpen) {
    const struct {
        const char* out;
        const char* err;
        const char* linkTo;  // what the error file's name leads to once the output is open
        std::string said;
    } cases[] = {
        {"new.txt", "NEW.TXT", "new.txt",
         "morvbat: cannot write the output file new.txt: it is the error file (NEW.TXT), one file under two names; "
         "choose another name for the output file\n"},
        {"out.txt", "ERR.TXT", "min.dat",
         "morvbat: cannot write the error file ERR.TXT: it is the input file (min.dat), one file under two names; "
         "choose another name for the error file\n"},
        {"out.txt", "ERR.TXT", "linedef.txt",
         "morvbat: cannot write the error file ERR.TXT: it is the line definition file (linedef.txt), one file "
         "under two names; choose another name for the error file\n"},
    };
    for (const auto& c : cases) {
        gAfterOpen = [&] { std::filesystem::create_symlink(c.linkTo, c.err); };
        std::string diag;
        EXPECT_EQ(morvMain({"-I", "min.dat", "-O", c.out, "-E", c.err, "-BATCHPROCESS", "linedef.txt"}, diag), 2)
            << c.err;
        EXPECT_EQ(diag, c.said);
        EXPECT_EQ(changed(), "") << c.err;
        std::filesystem::remove(c.err);
    }
    EXPECT_EQ(slurp("new.txt"), "");  // made by the refused run, never written
}

// An option's value is never the next option's name (`-E -I min.dat`):
// the option lacks its value, a usage error, and no file named after an
// option is made (the usage line goes into an error file the line names
// well, as for any usage error); "./-I" names such a file.
TEST_F(RunFolder, AnOptionsValueIsNeverTheNextOptionsName) {
    const std::string usage = "\nusage: morvbat -I input -O output -E errorfile -BATCHPROCESS linedef\n";
    const struct {
        std::vector<std::string> args;
        std::string said;               // stderr
        std::string changed;            // the run's files whose bytes changed
        std::vector<std::string> made;  // the files the run made
    } cases[] = {
        {{"-E", "-I", "min.dat", "-O", "o.txt", "-BATCHPROCESS", "linedef.txt"},
         "morvbat: option -E needs a value (-I is an option; a file of that name is ./-I)" + usage,
         "",
         {}},
        {{"-I", "min.dat", "-O", "-batchprocess", "linedef.txt", "-E", "err.txt"},
         "morvbat: option -O needs a value (-batchprocess is an option; a file of that name is ./-batchprocess)" +
             usage,
         "err.txt ",
         {}},
        {{"-E", "./-I", "-I", "min.dat", "-O", "o.txt", "-BATCHPROCESS", "linedef.txt"}, "", "", {"-I", "o.txt"}},
    };
    for (const auto& c : cases) {
        std::string diag, args;
        for (const std::string& a : c.args) args += a + " ";
        EXPECT_EQ(morvMain(c.args, diag), c.said.empty() ? 0 : 2) << args;
        EXPECT_EQ(diag, c.said) << args;
        EXPECT_EQ(changed(), c.changed) << args;
        for (const char* name : {"-I", "-O", "-E", "-batchprocess", "o.txt"}) {
            const bool made = std::find(c.made.begin(), c.made.end(), name) != c.made.end();
            EXPECT_EQ(std::filesystem::exists(name), made) << args << name;
            std::filesystem::remove(name);
        }
        std::ofstream("err.txt", std::ios::binary) << kept_.at("err.txt");
    }
}

// A field of the line definitions lies within a line's 1,000 columns: one
// that reaches past them (a start of 666,666,666 would make every error
// line 666 MB; one of 2^32 + 1 must not wrap round to column 1) is refused
// with its reason, as any bad definition is, and the run ends with that
// reason as its one error line.
TEST_F(RunFolder, AFieldPastWhatALineHoldsIsRefused) {
    const std::string errorMsg = "       ErrorMsg                Character            34   -150";
    const struct {
        std::string line;  // in place of the ErrorMsg line
        std::string why;   // "": taken
    } cases[] = {
        {"       ErrorMsg                Character            851   -150", ""},  // ends at column 1000
        {"       ErrorMsg                Character            852   -150",
         "Field ErrorMsg at line 47 ends at column 1001, past the 1000 columns a line holds: "
         "ErrorMsg                Character            852   -150"},
        {"       ErrorMsg                Character            666666666   -150",
         "Field ErrorMsg at line 47 ends at column 666666815, past the 1000 columns a line holds: "
         "ErrorMsg                Character            666666666   -150"},
        {"       ErrorMsg                Character            4294967297   5",
         "Field ErrorMsg at line 47 ends at column 4294967301, past the 1000 columns a line holds: "
         "ErrorMsg                Character            4294967297   5"},
        {"       ErrorMsg                Character            9223372036854775807   7",
         "Field ErrorMsg at line 47 ends at column 9223372036854775813, past the 1000 columns a line holds: "
         "ErrorMsg                Character            9223372036854775807   7"},
    };
    std::string defs = lineDefText();
    ASSERT_NE(defs.find(errorMsg), std::string::npos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text = defs;
        text.replace(text.find(errorMsg), errorMsg.size(), c.line);
        LineDefs d;
        std::string why;
        EXPECT_EQ(parseLineDefs(text, d, why), c.why.empty());
        EXPECT_EQ(why, c.why);
        std::ofstream("odd.txt", std::ios::binary) << text;
        std::string diag;
        const int status = morvMain({"-I", "min.dat", "-O", "o.txt", "-E", "e.txt", "-BATCHPROCESS", "odd.txt"}, diag);
        EXPECT_EQ(status, c.why.empty() ? 0 : 2) << diag;
        EXPECT_EQ(slurp("e.txt"),
                  c.why.empty() ? "" : "ERROR" + std::string(28, ' ') + "Line definition file: " + c.why + "\r\n");
    }
}
