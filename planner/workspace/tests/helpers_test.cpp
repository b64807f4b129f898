#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <unistd.h>

#include "bkf_bounds.h"
#include "comma_locale.h"
#include "bkf_helpers.h"
#include "test_util.h"

using namespace bkf;
using bkftest::TempDir;

TEST(Conversions, BoundedNumbers) {
    struct Case {
        const char* text;
        double value;
        bool ok;
    };
    const Case cases[] = {
        {"", 0, false},        {"   ", 0, false},   {"0", 0, true},     {"2,000", 0, false},    {"$12.5", 0, false},
        {"2000.01", 0, false}, {"-0.01", 0, false}, {"-100", 0, false}, {"abc", 0, false},      {"12km", 0, false},
        {"1e30", 0, false},    {"nan", 0, false},   {"12,5", 0, false}, {" 12.5 ", 12.5, true}, {"1,2,3", 0, false},
    };
    for (const Case& c : cases) {
        const auto v = boundedNumber(c.text, kHaulDistanceBound);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
    // A distance is a plain number; a cost takes the amounts the form shows.
    EXPECT_EQ(boundedNumber("2,000", kCostPerHaBound), 2000.0);
    EXPECT_EQ(boundedNumber("$12.5", kCostPerHaBound), 12.5);
    EXPECT_EQ(boundedNumber("12,5", kCostPerHaBound), std::nullopt);
    EXPECT_EQ(boundedMoney("$12,345.6789", kCostPerHaBound), Money::fromRaw(123456789));
    EXPECT_EQ(boundedMoney("$1,000,001", kCostPerHaBound), std::nullopt);
    EXPECT_EQ(boundMessage(kHaulDistanceBound), "The haul distance must lie between 0 and 2,000 km");
    EXPECT_EQ(boundMessage(kProductUnitsBound), "The units per hectare must lie between 0 and 100,000");
    // The reason a field shows: what cannot be read asks for a number.
    struct Why {
        const char* text;
        const char* problem;
    };
    const Why whys[] = {
        {"12", ""},
        {"", "Type a number: The haul distance must lie between 0 and 2,000 km"},
        {"abc", "Type a number: The haul distance must lie between 0 and 2,000 km"},
        {"-5", "The haul distance must lie between 0 and 2,000 km"},
        {"1e30", "The haul distance must lie between 0 and 2,000 km"},
        // A comma: how to write the number, then the bound.
        {"12,5",
         "Write the number with a point as the decimal mark and no commas, like 12.5. The haul distance must lie "
         "between 0 and 2,000 km"},
    };
    for (const Why& w : whys) EXPECT_EQ(boundProblem(w.text, kHaulDistanceBound), w.problem) << w.text;
}

// Each kind of ends takes what it says at both ends, as a figure and as a
// typed text: both ends taken; only the top (the MORV site index, above 0
// up to 70); neither (the VAF, above 0 and below 10, whose "10.00" the
// MORV line's four characters cannot hold).
TEST(Conversions, EachBoundTakesTheEndsItSays) {
    constexpr FieldBound both{0, 10, "The figure", ""};
    constexpr FieldBound high{0, 10, "The figure", "", EntryRules::Plain, 2, BoundEnds::High};
    constexpr FieldBound neither{0, 10, "The figure", "", EntryRules::Plain, 2, BoundEnds::Neither};
    const struct {
        const char* text;
        double v;
        bool both, high, neither;
    } cases[] = {{"-0.01", -0.01, false, false, false}, {"0", 0, true, false, false},
                 {"0.01", 0.01, true, true, true},      {"9.99", 9.99, true, true, true},
                 {"10", 10, true, true, false},         {"10.01", 10.01, false, false, false}};
    for (const auto& c : cases) {
        for (const auto& [bound, taken] :
             {std::pair(&both, c.both), std::pair(&high, c.high), std::pair(&neither, c.neither)}) {
            const int ends = static_cast<int>(bound->ends);
            EXPECT_EQ(withinBound(c.v, *bound), taken) << c.text << " ends " << ends;
            EXPECT_EQ(boundedNumber(c.text, *bound).has_value(), taken) << c.text << " ends " << ends;
        }
    }
    EXPECT_EQ(boundMessage(neither), "The figure must be greater than 0 and less than 10");
    EXPECT_EQ(boundMessage(high), "The figure must be greater than 0 and at most 10");
}

// A box that holds a whole number takes the number written or refuses it
// with a reason that asks for a whole number; it never rounds "99.9" to 100
// nor "12.5" to 12. Every whole-number field, and the forgiving reader the
// stores use, read alike.
TEST(Conversions, WholeNumberFieldsRefuseAFraction) {
    const FieldBound* wholes[] = {&kHarvestPercentBound, &kAgeBound,        &kSpeciesPercentBound,
                                  &kPricePercentBound,   &kSilviYearsBound, &kSilviAgeBound};
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"12.5", std::nullopt}, {"0.5", std::nullopt}, {"99.9", std::nullopt}, {"40.7", std::nullopt}, {"12", 12.0},
        {" 12 ", 12.0},         {"12.0", 12.0},        {"1.2e1", 12.0},        {"1,2", std::nullopt},
    };
    for (const FieldBound* b : wholes) {
        EXPECT_EQ(b->decimals, kWhole) << b->what;
        for (const Case& c : cases) {
            EXPECT_EQ(boundedNumber(c.text, *b), c.value) << b->what << " " << c.text;
            const std::string why = boundProblem(c.text, *b);
            if (c.value) {
                EXPECT_EQ(why, "") << b->what << " " << c.text;
                EXPECT_EQ(SafeInt(c.text, b->rules), 12) << c.text;
            } else if (std::string_view(c.text).find(',') != std::string_view::npos) {
                // A comma: how to write a whole number.
                EXPECT_EQ(why, "Enter a whole number with no commas, like 12. " + boundMessage(*b))
                    << b->what << " " << c.text;
                EXPECT_EQ(SafeInt(c.text, b->rules), 0) << c.text;
            } else {
                // The figure typed with its decimals: "(12.5 has 1 decimal)".
                const std::string typed(c.text);
                EXPECT_EQ(why, "Type a whole number (" + typed + " has 1 decimal): " + boundMessage(*b))
                    << b->what << " " << c.text;
                EXPECT_EQ(SafeInt(c.text, b->rules), 0) << c.text;
            }
        }
    }
    // Out of range, a fraction is still asked for whole; a whole number is
    // given the range; what is no number is asked for a number.
    EXPECT_EQ(boundProblem("100.5", kHarvestPercentBound),
              "Type a whole number (100.5 has 1 decimal): The harvest percent must lie between 0 and 100 %");
    EXPECT_EQ(boundProblem("12.25", kHarvestPercentBound),
              "Type a whole number (12.25 has 2 decimals): The harvest percent must lie between 0 and 100 %");
    EXPECT_EQ(boundProblem("101", kHarvestPercentBound), "The harvest percent must lie between 0 and 100 %");
    EXPECT_EQ(boundProblem("abc", kAgeBound), "Type a number: The age must lie between 0 and 1,000 years");
    EXPECT_EQ(entryProblem("101", kHarvestPercentBound), "");
    EXPECT_EQ(entryProblem("  ", kHarvestPercentBound), "");
}

// A figure held as money keeps 4 decimals: a text written with more is
// refused with a reason, not rounded; one with 4 or fewer is held as typed.
TEST(Conversions, FiguresHoldTheirRecordsDecimals) {
    struct Case {
        const FieldBound* bound;
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {&kHaulDistanceBound, "12.55", true},         {&kHaulDistanceBound, "12.5555", true},
        {&kHaulDistanceBound, "12.55555", false},     {&kCostPerM3Bound, "12.345", true},
        {&kCostPerM3Bound, "$1,234.5678", true},      {&kCostPerM3Bound, "0.00001", false},
        {&kCostPerM3Bound, "12.3450000", true},       {&kCruisedVolumeBound, "420.5", true},
        {&kCruisedVolumeBound, "1.2345678e2", false}, {&kAreaBound, "12.345678", true},  // a float: any
    };
    for (const Case& c : cases) {
        EXPECT_EQ(boundedNumber(c.text, *c.bound).has_value(), c.ok) << c.text;
        // Each refused text has 5 decimals, which the reason names.
        EXPECT_EQ(boundProblem(c.text, *c.bound),
                  c.ok ? "" : "Type at most 4 decimals (" + std::string(c.text) + " has 5): " + boundMessage(*c.bound))
            << c.text;
    }
    EXPECT_EQ(writtenDecimals("12.50", EntryRules::Plain), 1);
    EXPECT_EQ(writtenDecimals("1.5e1", EntryRules::Plain), 0);
    EXPECT_EQ(writtenDecimals("15e-3", EntryRules::Plain), 3);
    EXPECT_EQ(writtenDecimals("12,5", EntryRules::Plain), std::nullopt);
}

namespace {

// Typed texts through the planner's reading of entries: read as written or
// refused, never read as another number.
void ExpectTypedEntries() {
    constexpr EntryRules P = EntryRules::Plain, A = EntryRules::Amounts;
    struct Case {
        const char* text;
        EntryRules rules;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"12,5", P, false, 0},
        {"12,5", A, false, 0},
        {"0,15", P, false, 0},
        {"1,2,3", A, false, 0},
        {"1,500", P, false, 0},
        {"1,500", A, true, 1500},
        {"$1,000", A, true, 1000},
        {"$1,000", P, false, 0},
        {"$12,345.67", A, true, 12345.67},
        // No thousands mark follows a leading zero: a decimal comma.
        {"0,500", A, false, 0},
        {"00,500", A, false, 0},
        {"-0,750", A, false, 0},
        {"$0,050", A, false, 0},
        {" 12.5 ", P, true, 12.5},
        {"12.5xyz", P, false, 0},
        {"abc", A, false, 0},
        {"1e30", P, true, 1e30},
        {"nan", P, false, 0},
        {"inf", A, false, 0},
        {"", P, false, 0},
        {"0x10", P, false, 0},
        {"\xE2\x88\x92"
         "5",
         P, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"" + (c.rules == A ? " (amounts)" : ""));
        std::string why;
        const auto v = typedNumber(c.text, c.rules, &why);
        ASSERT_EQ(v.has_value(), c.ok);
        if (v) {
            EXPECT_DOUBLE_EQ(*v, c.value);
        }
        EXPECT_EQ(why.empty(), c.ok) << why;
        // The forgiving readers take the same reading: a refused text is 0.
        const double sng = SafeSng(c.text, c.rules);
        if (c.ok) {
            EXPECT_FLOAT_EQ(sng, static_cast<float>(c.value));
        } else {
            EXPECT_EQ(sng, 0.0f);
        }
    }
    // "12,5" is never 125, "1,2,3" never 123, whatever the reader.
    for (const char* t : {"12,5", "1,2,3", "3,5"}) {
        EXPECT_EQ(SafeCur(t), Money()) << t;
        EXPECT_EQ(SafeCurViaDbl(t), Money()) << t;
        EXPECT_EQ(SafeInt(t), 0) << t;
        double v = -1;
        EXPECT_FALSE(parseNumber(t, v)) << t;
    }
    // Money straight from the digits as written.
    EXPECT_EQ(typedMoney("$12,345.67", A), Money::fromRaw(123456700));
    EXPECT_EQ(typedMoney("-$1,234.50", A), Money::fromRaw(-12345000));
    std::string why;
    EXPECT_EQ(typedMoney("922337203685478", A, &why), std::nullopt);
    EXPECT_EQ(why, "The number is too large to be held.");
    EXPECT_EQ(typedMoney("12,5", A, &why), std::nullopt);
    EXPECT_NE(why.find("a comma may only separate thousands"), std::string::npos) << why;
}

}  // namespace

TEST(TypedEntries, ReadAsWrittenOrRefused) { ExpectTypedEntries(); }

TEST(TypedEntries, ReadTheSameUnderADecimalCommaLocale) {
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    ExpectTypedEntries();
}

TEST(Conversions, SafeCur) {
    struct Case {
        const char* text;
        int64_t raw;
    };
    const Case cases[] = {
        {"$1,000", 10000000},
        {"-$1,234.50", -12345000},
        {" 12.5 ", 125000},
        {"1.23455", 12346},
        {"1.23445", 12344},
        {"1.234451", 12345},
        {"0.00125", 12},
        {"1e3", 10000000},
        {"", 0},
        {"abc", 0},
        {"12abc", 0},
        {"$", 0},
        {"99999999999999999999", 0},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
        {"922337203685477.5808", 0},
        {".5", 5000},
        {"+3", 30000},
        // An exponent moves the point; money keeps four decimals of it.
        {"5e-1", 5000},
        {"1.25e1", 125000},
        {"-2.5e-2", -250},
        {"$1,234.5e-3", 12345},
        {"1.23455e0", 12346},
        {"123455e-5", 12346},
        {"1234.45e-3", 12344},
        {"-1.5e-4", -2},
        {"2.5e-5", 0},
        {"5e-5", 0},
        {"5.0001e-5", 1},
        {"1.5e-4", 2},
        {"7e-30", 0},
        {"0.000e999", 0},
        {"9.223372036854775807e14", INT64_MAX},
        {"9.223372036854775808e14", 0},
        {"1e15", 0},
        {"1e99999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeCur(c.text).raw(), c.raw) << c.text;
}

TEST(Conversions, SafeCurViaDblSafeSngSafeInt) {
    EXPECT_EQ(SafeCurViaDbl("$1,000").raw(), 10000000);
    EXPECT_EQ(SafeCurViaDbl("0.00135").raw(), 14);
    EXPECT_EQ(SafeCurViaDbl("1e20").raw(), 0);
    EXPECT_EQ(SafeSng(""), 0.0f);
    EXPECT_EQ(SafeSng("3.25"), 3.25f);
    EXPECT_EQ(SafeSng("1e39"), 0.0f);
    EXPECT_EQ(SafeSng("x1"), 0.0f);
    struct Case {
        const char* text;
        int16_t v;
    };
    // A fraction is refused (0), never rounded to a neighbour.
    const Case ints[] = {{"2.5", 0},         {"3.5", 0},    {"-2.5", 0},     {"32767", 32767}, {"32768", 0},
                         {"-32768", -32768}, {"-32769", 0}, {"1,000", 1000}, {"x", 0},         {"", 0},
                         {"7.49", 0},        {" 12 ", 12},  {"12.0", 12}};
    for (const Case& c : ints) EXPECT_EQ(SafeInt(c.text), c.v) << c.text;
}

TEST(Paths, FileFromPathAndSplitCmdLine) {
    EXPECT_EQ(FileFromPath("/home/u/Projects/wood lot.BKF"), "wood lot.BKF");
    EXPECT_EQ(FileFromPath("plain.BKF"), "plain.BKF");
    EXPECT_EQ(FileFromPath(""), "");
    EXPECT_EQ(SplitCmdLine("\"/a b/c.BKF\""), (std::vector<std::string>{"/a b/c.BKF"}));
    EXPECT_EQ(SplitCmdLine("one  two"), (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ(SplitCmdLine("\"say \"\"hi\"\"\""), (std::vector<std::string>{"say \"hi\""}));
    EXPECT_EQ(SplitCmdLine("\"open end"), (std::vector<std::string>{"open end"}));
    EXPECT_TRUE(SplitCmdLine("   ").empty());
}

TEST(Paths, MakePathCreatesFoldersButNotTheFile) {
    TempDir d;
    const std::string p = d.path() + "/a/b/file.BKF";
    EXPECT_EQ(MakePath(p), 1);
    EXPECT_TRUE(std::filesystem::is_directory(d.path() + "/a/b"));
    EXPECT_FALSE(std::filesystem::exists(p));
    EXPECT_EQ(MakePath(p), 0);
    EXPECT_EQ(MakePath(d.path() + "/a/b/c/"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(d.path() + "/a/b/c"));
}

TEST(Paths, TestFolderAccessLeavesNothingBehind) {
    TempDir d;
    bkftest::writeFile(d.file("BKF.tmp"), "the user's own file");
    EXPECT_EQ(TestFolderAccess(d.path() + "/"), "");
    // Only the user's file remains: the test used a name of its own.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 1);
    EXPECT_EQ(bkftest::readFile(d.file("BKF.tmp")), "the user's own file");
    const std::string fail = TestFolderAccess(d.path() + "/missing/");
    EXPECT_EQ(fail.rfind("Read/Write test failed on file: \r\n", 0), 0u) << fail;
    EXPECT_EQ(fail.substr(fail.size() - 4), "\r\n\r\n");
}

TEST(ErrorLog, LineInPrintZonesAndAppend) {
    const double t = oleFromCivil({2007, 5, 5, 14, 3, 9});
    const std::string line = formatLogLine(t, 53, "modNew", "MakePath");
    EXPECT_EQ(line, "2007-05-05 14:03:09         modNew        MakePath       53           File not found");
    EXPECT_EQ(line.find("modNew"), 28u);
    EXPECT_EQ(line.find("MakePath"), 42u);
    EXPECT_EQ(line.find(" 53 "), 56u);

    TempDir d;
    setErrorLogFolder(d.path());
    EXPECT_EQ(LogError(57, "modQUILLFERN", "AddLast"), 0);
    EXPECT_EQ(LogError(70, "modNew", "getRegStr"), 0);
    const std::string log = bkftest::readFile(d.file("errorlog.txt"));
    EXPECT_NE(log.find("modQUILLFERN  AddLast"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    // A folder that cannot be written: still 0, nothing written.
    setErrorLogFolder(d.path() + "/no/such/folder");
    EXPECT_EQ(LogError(57, "modNew", "MakePath"), 0);
    EXPECT_FALSE(std::filesystem::exists(d.path() + "/no"));
    // A log another user planted as a link in a shared sticky folder is not
    // followed: the user's file it leads to keeps what it holds.
    if (::geteuid() == 0) {
        const std::string shared = d.path() + "/shared";
        std::filesystem::create_directories(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        bkftest::writeFile(d.file("notes.txt"), "the user's notes");
        std::filesystem::create_symlink(d.file("notes.txt"), shared + "/errorlog.txt");
        ASSERT_EQ(::lchown((shared + "/errorlog.txt").c_str(), 4321, 4321), 0);
        setErrorLogFolder(shared);
        EXPECT_EQ(LogError(57, "modNew", "MakePath"), 0);
        LogNote("a note");
        EXPECT_EQ(bkftest::readFile(d.file("notes.txt")), "the user's notes");
    }
    setErrorLogFolder("");
}

TEST(RecentFiles, AddLastOrderAndPersist) {
    RecentFiles r;
    for (const char* p : {"/d", "/c", "/b", "/a"}) r.AddLast(p);
    EXPECT_EQ(r.paths, (std::array<std::string, 4>{"/a", "/b", "/c", "/d"}));
    r.AddLast("/c");  // slot 2 moves to the top, slot 3 stays
    EXPECT_EQ(r.paths, (std::array<std::string, 4>{"/c", "/a", "/b", "/d"}));
    r.AddLast("/C");  // case counts: a new entry, slot 3 dropped
    EXPECT_EQ(r.paths, (std::array<std::string, 4>{"/C", "/c", "/a", "/b"}));
    r.AddLast("  /e  ");
    EXPECT_EQ(r.paths[0], "/e");
    EXPECT_EQ(r.caption(0), "&1   /e");

    MemorySettings store;
    RecentFiles first;
    first.GetLastFiles(store);  // first start: no value nobody set is written
    EXPECT_EQ(store.values.count("FILES"), 0u);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(first.visible(i));
    r.OrderINISave(store);
    RecentFiles again;
    again.GetLastFiles(store);
    EXPECT_EQ(again.paths, r.paths);
    EXPECT_EQ(store.values["FILES"]["FILE0"], "/e");
    // A slot emptied since the start is saved empty: it does not come
    // back at the next start.
    again.paths[1].clear();
    again.OrderINISave(store);
    RecentFiles next;
    next.GetLastFiles(store);
    EXPECT_EQ(next.paths, (std::array<std::string, 4>{"/e", "", "/c", "/a"}));
}

TEST(Settings, IniFileRoundTrip) {
    TempDir d;
    const std::string path = d.path() + "/cfg/bkf.ini";
    {
        IniSettingsFile f(path);
        RecentFiles r;
        r.AddLast("/home/u/wood lot=1.BKF");
        r.OrderINISave(f);
        EXPECT_FALSE(f.put("FILES", "FILE9", "two\nlines"));
    }
    IniSettingsFile g(path);
    std::string v;
    ASSERT_TRUE(g.get("FILES", "FILE0", v));
    EXPECT_EQ(v, "/home/u/wood lot=1.BKF");
    EXPECT_FALSE(g.get("FILES", "FILE3", v));  // an unused slot nobody set
}

// bkf.ini as a user keeps it: a byte-order mark, a comment, a section of
// their own (its header with a blank after it), a key written twice. The
// planner's start (recent files read, then saved) changes no byte; a new
// recent file rewrites only its own line; the first of a key written twice
// is the one read.
TEST(Settings, TheUsersBkfIniKeepsEveryByte) {
    TempDir d;
    const std::string path = d.file("bkf.ini");
    const std::string text =
        "\xEF\xBB\xBF[ASSOCIATION]\r\nAnswered=no\r\n; my planner settings\r\n[FILES]\r\nFILE0=/w/a.BKF\r\n"
        "FILE1=/w/b.BKF\r\nFILE2=\r\nFILE3=\r\nFILE0=/w/later.BKF\r\n[Custom] \r\nNote=keep me\r\n";
    bkftest::writeFile(path, text);
    {
        IniSettingsFile f(path);
        RecentFiles r;
        r.GetLastFiles(f);
        EXPECT_EQ(r.paths[0], "/w/a.BKF");
        EXPECT_FALSE(shouldAskAssociation(f, d.path(), "/opt/bkf/bkf"));
        r.OrderINISave(f);
        std::string v;
        EXPECT_TRUE(f.get("custom", "NOTE", v));
        EXPECT_EQ(v, "keep me");
        EXPECT_FALSE(f.get("FILES", "Note", v));
    }
    EXPECT_EQ(bkftest::readFile(path), text);
    {
        IniSettingsFile f(path);
        RecentFiles r;
        r.GetLastFiles(f);
        r.AddLast("/w/c.BKF");
        r.OrderINISave(f);
    }
    EXPECT_EQ(bkftest::readFile(path),
              "\xEF\xBB\xBF[ASSOCIATION]\r\nAnswered=no\r\n; my planner settings\r\n[FILES]\r\nFILE0=/w/c.BKF\r\n"
              "FILE1=/w/a.BKF\r\nFILE2=/w/b.BKF\r\nFILE3=\r\nFILE0=/w/later.BKF\r\n[Custom] \r\nNote=keep me\r\n");
}

// A start reads the recent files and writes none nobody set: a list with
// its first and last slots unused keeps every byte through a start and a
// save of the same list, and a start with no file makes none.
TEST(Settings, AStartWritesNoRecentFileNobodySet) {
    TempDir d;
    const std::string path = d.file("bkf.ini");
    const std::string text = "[FILES]\nFILE1=/w/b.BKF\nFILE2=/w/c.BKF\n";
    bkftest::writeFile(path, text);
    {
        IniSettingsFile f(path);
        RecentFiles r;
        r.GetLastFiles(f);
        EXPECT_EQ(r.paths, (std::array<std::string, 4>{"", "/w/b.BKF", "/w/c.BKF", ""}));
        r.OrderINISave(f);
    }
    EXPECT_EQ(bkftest::readFile(path), text);
    const std::string none = d.file("fresh/bkf.ini");
    {
        IniSettingsFile f(none);
        RecentFiles r;
        r.GetLastFiles(f);
    }
    EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(Settings, AReadOnlyFileIsLeftAloneAndToldOnce) {
    TempDir d;
    const std::string path = d.file("bkf.ini");
    bkftest::writeFile(path, "[FILES]\nFILE0=a.BKF\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    IniSettingsFile f(path);
    std::vector<std::string> told;
    f.setNotice([&](const std::string& text) { told.push_back(text); });
    EXPECT_FALSE(f.put("FILES", "FILE0", "b.BKF"));
    EXPECT_FALSE(f.put("FILES", "FILE1", "c.BKF"));
    EXPECT_EQ(bkftest::readFile(path), "[FILES]\nFILE0=a.BKF\n");
    EXPECT_EQ(
        std::filesystem::status(path).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "The settings file " + path + " is read-only: changed settings are not saved.");
}

// A settings file larger than any settings file is neither read nor
// replaced, and the user hears why as soon as the notice is set; a save
// that fails for another reason is told too, once.
TEST(Settings, AFileNotReadOrNotSavedIsToldOnce) {
    constexpr long long kMaxSettingsFileSize = 1024 * 1024;  // 1 MB: no real settings file comes near it
    TempDir d;
    const std::string big = d.file("bkf.ini");
    bkftest::writeFile(big, "[FILES]\nFILE0=a.BKF\n");
    std::filesystem::resize_file(big, static_cast<std::uintmax_t>(kMaxSettingsFileSize) + 1);
    IniSettingsFile f(big);
    std::string value;
    EXPECT_FALSE(f.get("FILES", "FILE0", value));
    std::vector<std::string> told;
    f.setNotice([&](const std::string& text) { told.push_back(text); });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "The settings file " + big + " is not used: at " + std::to_string(kMaxSettingsFileSize + 1) +
                           " bytes it is larger than a settings file can be (" + std::to_string(kMaxSettingsFileSize) +
                           " bytes).");
    EXPECT_FALSE(f.put("FILES", "FILE0", "b.BKF"));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(big), static_cast<std::uintmax_t>(kMaxSettingsFileSize) + 1);

    // A folder where the file should be: the save fails.
    const std::string folder = d.file("sub/bkf.ini");
    std::filesystem::create_directories(folder);
    IniSettingsFile g(d.file("sub/bkf.ini/x/bkf.ini"));
    std::vector<std::string> gTold;
    g.setNotice([&](const std::string& text) { gTold.push_back(text); });
    EXPECT_TRUE(gTold.empty());
    std::filesystem::remove_all(d.file("sub"));
    bkftest::writeFile(d.file("sub"), "a file where a folder should be");
    EXPECT_FALSE(g.put("FILES", "FILE0", "b.BKF"));
    EXPECT_FALSE(g.put("FILES", "FILE1", "c.BKF"));
    ASSERT_EQ(gTold.size(), 1u);
    EXPECT_EQ(gTold[0].rfind("The settings could not be saved to " + d.file("sub/bkf.ini/x/bkf.ini") + ".\n\n", 0), 0u)
        << gTold[0];
}

TEST(RunAndWait, ExitCodeWorkingFolderAndArgumentsUntouched) {
    TempDir d;
    RunOutcome r = RunAndWait(
        "/bin/sh", {"-c", "pwd > where.txt; printf '%s' \"$1\" > arg.txt; exit 3", "sh", "a b; rm -rf x \"$HOME\""},
        d.path(), std::chrono::seconds(20));
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(bkftest::readFile(d.file("where.txt")), std::filesystem::canonical(d.path()).string() + "\n");
    EXPECT_EQ(bkftest::readFile(d.file("arg.txt")), "a b; rm -rf x \"$HOME\"");
}

TEST(RunAndWait, StartFailuresTimeOutAndCancel) {
    TempDir d;
    RunOutcome missing = RunAndWait(d.path() + "/no-such-program", {}, d.path(), std::chrono::seconds(5));
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.exitCode, -1);
    EXPECT_FALSE(missing.error.empty());
    RunOutcome badDir = RunAndWait("/bin/true", {}, d.path() + "/none", std::chrono::seconds(5));
    EXPECT_FALSE(badDir.started);

    auto t0 = std::chrono::steady_clock::now();
    RunOutcome slow = RunAndWait("/bin/sleep", {"30"}, d.path(), std::chrono::milliseconds(200));
    EXPECT_TRUE(slow.started);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(slow.exitCode, -1);
    int polls = 0;
    RunOutcome cancelled = RunAndWait("/bin/sleep", {"30"}, d.path(), std::chrono::seconds(0),
                                      [&] { return ++polls < 3; });
    EXPECT_TRUE(cancelled.cancelled);
    // Either wait run to its end would take the program's 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(25));
}

TEST(Association, AskedOnceWrittenOnlyOnYes) {
    TempDir d;
    MemorySettings store;
    const std::string exe = "/opt/Brackenfold Planner/bin/$planner";
    EXPECT_TRUE(shouldAskAssociation(store, d.path(), exe));
    EXPECT_EQ(recordAssociationAnswer(store, false, d.path(), exe), "");
    EXPECT_FALSE(shouldAskAssociation(store, d.path(), exe));
    EXPECT_FALSE(std::filesystem::exists(associationPaths(d.path()).desktopEntry));

    MemorySettings store2;
    EXPECT_EQ(recordAssociationAnswer(store2, true, d.path(), exe), "");
    EXPECT_TRUE(associationPresent(d.path(), exe));
    EXPECT_FALSE(shouldAskAssociation(MemorySettings(), d.path(), exe));
    const std::string entry = bkftest::readFile(associationPaths(d.path()).desktopEntry);
    EXPECT_NE(entry.find("Exec=\"/opt/Brackenfold Planner/bin/\\\\$planner\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(bkftest::readFile(associationPaths(d.path()).mimeXml).find("*.BKF"), std::string::npos);
    // Another program's entry of the same size does not count as ours.
    bkftest::writeFile(associationPaths(d.path()).desktopEntry, std::string(entry.size(), 'x'));
    EXPECT_FALSE(associationPresent(d.path(), exe));
}

TEST(SafeOpen, WebAddressesAndDocumentNames) {
    EXPECT_TRUE(isWebAddress("https://example.org/a"));
    EXPECT_TRUE(isWebAddress("HTTP://example.org"));
    EXPECT_FALSE(isWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(isWebAddress("/usr/bin/xterm"));
    EXPECT_FALSE(isWebAddress("https://"));
    EXPECT_FALSE(isWebAddress("https://a b"));
    EXPECT_TRUE(isPlainPdfName("fd_info.pdf"));
    EXPECT_TRUE(isPlainPdfName("regdismap.PDF"));
    EXPECT_FALSE(isPlainPdfName("../secret.pdf"));
    EXPECT_FALSE(isPlainPdfName("/etc/x.pdf"));
    EXPECT_FALSE(isPlainPdfName("..\\x.pdf"));
    EXPECT_FALSE(isPlainPdfName("tool.sh"));
    EXPECT_FALSE(isPlainPdfName(".pdf"));
}

TEST(Files, AtomicWriteReplacesAndTruncates) {
    TempDir d;
    const std::string p = d.file("x.bin");
    bkftest::writeFile(p, std::string(100, 'a'));
    EXPECT_EQ(writeFileAtomically(p, "short"), "");
    EXPECT_EQ(bkftest::readFile(p), "short");
    // A target that cannot be replaced (a folder) reports and leaves no temp file.
    std::filesystem::create_directories(d.file("dir/sub"));
    EXPECT_NE(writeFileAtomically(d.file("dir"), "data"), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 2);
}

TEST(Clipboard, TableTextTrimsCellsAndEndsEveryRow) {
    EXPECT_EQ(tableText({{"    Harvest Age", "12 "}, {std::string("\0\0", 2), ""}}), "Harvest Age\t12\r\n\t\r\n");
    EXPECT_EQ(tableText({{"a"}, {"b"}}), "a\r\nb\r\n");
}

TEST(ErrorLog, NotesAreAppended) {
    TempDir d;
    setErrorLogFolder(d.path());
    LogNote("dist.dat line 7: skipped");
    setErrorLogFolder("");
    const std::string log = bkftest::readFile(d.file("errorlog.txt"));
    EXPECT_NE(log.find("  dist.dat line 7: skipped\r\n"), std::string::npos);
}

TEST(RunAndWait, PassesNoHandlesOfThePlanner) {
    TempDir d;
    const int fd = ::open("/dev/null", O_RDONLY);  // inheritable on purpose
    ASSERT_GE(fd, 3);
    RunOutcome r = RunAndWait("/bin/sh", {"-c", "test -e /proc/$$/fd/" + std::to_string(fd) + " && exit 9; exit 0"},
                              d.path(), std::chrono::seconds(20));
    ::close(fd);
    EXPECT_EQ(r.exitCode, 0);
}
