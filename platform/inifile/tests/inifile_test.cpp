// Settings files: the Windows private-profile rules the programs rely on.
#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <csignal>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "as_user.h"
#include "comma_locale.h"
#include "fileio.h"
#include "inifile.h"

namespace fs = std::filesystem;

namespace {

// What another user does when the reader opens a settings file's name
// following its link (after the link was checked): run once, then cleared.
std::function<void()> gAtFollowingOpen;

}  // namespace

extern "C" int openat(int dir, const char* path, int flags, ...) {
    static auto real = reinterpret_cast<int (*)(int, const char*, int, ...)>(::dlsym(RTLD_NEXT, "openat"));
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (gAtFollowingOpen && !(flags & (O_NOFOLLOW | O_PATH | O_CREAT))) {
        const std::function<void()> act = std::move(gAtFollowingOpen);
        gAtFollowingOpen = nullptr;
        act();
    }
    return real(dir, path, flags, mode);
}

namespace {

class IniFile : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetSettingsValueNotes();
        // A folder of the test's own: a settings file an earlier test read
        // stays on the process's record of files read, and a later test's
        // file at the same name would be refused as that one.
        dir_ = fs::temp_directory_path() / ("inifile_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "wingrova.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write(const std::string& text) {
        std::ofstream f(path_, std::ios::binary);
        f << text;
    }
    std::string read() const {
        std::ifstream f(path_, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    fs::path dir_;
    std::string path_;
};

const char* kSample =
    "; wingrova settings\n"
    "[Preferences]\n"
    "  Metric = 1  \n"
    "Name=\"  quoted value  \"\n"
    "Single='x'\n"
    "Half=\"open\n"
    "; a comment = not a key\n"
    "Count=12abc\n"
    "Negative= -7\n"
    "Thinning =yes\n"
    "dup=first\n"
    "DUP=second\n"
    "Empty=\n"
    "NoNumber=abc\n"
    "\n"
    "[Other]\n"
    "Metric=9\n"
    "[preferences]\n"
    "Late=1\n";

TEST_F(IniFile, ReadsLikeAWindowsProfile) {
    write(kSample);
    Profile p("PREFERENCES", path_.c_str());
    struct Case {
        const char* key;
        const char* want;
    } strings[] = {
        {"metric", "1"},    {" Metric ", "1"},       {"Name", "  quoted value  "}, {"Single", "x"},
        {"Half", "\"open"}, {"Thinning", "yes"},     {"Thinning ", "yes"},         {"DUP", "first"},
        {"Empty", ""},      {"; a comment", "dflt"}, {"Missing", "dflt"},          {"Late", "dflt"},
    };
    for (const Case& c : strings) EXPECT_EQ(p.GetString(c.key, "dflt"), c.want) << c.key;
    struct IntCase {
        const char* key;
        int want;
    } ints[] = {{"Metric", 1}, {"Count", 12}, {"Negative", -7}, {"NoNumber", 5}, {"Empty", 5}, {"Missing", 5}};
    for (const IntCase& c : ints) EXPECT_EQ(p.GetInt(c.key, 5), c.want) << c.key;
    // GetString refuses a value of more than size - 1 characters, leaving
    // the buffer as it was; one that fits is copied whole.
    char buf[8] = "zzzzzzz";
    EXPECT_EQ(p.GetString("Thinning", "", buf, 3), -1);
    EXPECT_STREQ(buf, "zzzzzzz");
    EXPECT_EQ(p.GetString("Missing", "default", buf, 7), -1);
    EXPECT_STREQ(buf, "zzzzzzz");
    EXPECT_EQ(p.GetString("Missing", "default", buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "default");
    EXPECT_EQ(p.GetString("Missing", "x", buf, 0), 0);
    EXPECT_TRUE(p.HasSection());
    EXPECT_EQ(p.Keys().size(), 10u);
    Profile other("Other", path_.c_str());
    EXPECT_EQ(other.GetInt("Metric", 0), 9);
    Profile none("Nowhere", path_.c_str());
    EXPECT_FALSE(none.HasSection());
    Profile nofile("Preferences", (dir_ / "absent.ini").string().c_str());
    EXPECT_EQ(nofile.GetInt("Metric", 3), 3);
}

// Keys and sections are found whatever their case, in every locale: under
// Turkish the C library's toupper leaves 'i' alone, so "Units" would not
// be "UNITS". Whole numbers are read from the start of the value.
TEST_F(IniFile, KeysFoldedInAsciiUnderTheTurkishLocale) {
    appkit::testing::TurkishLocaleScope turkish;
    if (!turkish.active()) GTEST_SKIP() << appkit::testing::TurkishLocale().missing;
    write("[SETTINGS]\nUNITS=Metric\nTIME=12 minutes\nSign=+-5\nMinus=-2147483648\nBeyond=2147483648\n");
    Profile p("Settings", path_.c_str());
    EXPECT_TRUE(p.HasSection());
    EXPECT_EQ(p.GetString("Units", "none"), "Metric");
    EXPECT_EQ(p.GetString("units", "none"), "Metric");
    EXPECT_TRUE(p.HasKey("Time"));
    EXPECT_EQ(p.GetInt("time", 0), 12);
    EXPECT_EQ(p.GetInt("Sign", 7), 7);
    EXPECT_EQ(p.GetInt("Minus", 7), -2147483647 - 1);
    EXPECT_EQ(p.GetInt("Beyond", 7), 7);
}

TEST_F(IniFile, WritesKeepEverythingElseInPlace) {
    write(kSample);
    {
        Profile p("preferences", path_.c_str());
        p.WriteInt("METRIC", 0);
        p.WriteString("Thinning ", " no ");
        p.WriteString("NewKey", "new");
        p.WriteInt("Big", -2147483647 - 1);
        p.SetSection("Brand New");
        p.WriteString("A", "1");
        EXPECT_EQ(read(), kSample) << "nothing reaches the disk before the save";
    }
    std::string want = kSample;
    auto swap = [&](const std::string& from, const std::string& to) {
        auto at = want.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        want.replace(at, from.size(), to);
    };
    // A line keeps what stands before its value; the value's blanks are kept.
    swap("  Metric = 1  \n", "  Metric = 0\n");
    swap("Thinning =yes\n", "Thinning =\" no \"\n");
    swap("NoNumber=abc\n", "NoNumber=abc\nNewKey=new\nBig=-2147483648\n");
    want += "\n[Brand New]\nA=1\n";
    EXPECT_EQ(read(), want);
    Profile back("Preferences", path_.c_str());
    EXPECT_EQ(back.GetInt("Big", 0), -2147483647 - 1);
    EXPECT_EQ(back.GetString("thinning", ""), " no ");
    // Deleting removes every copy of the key.
    {
        Profile p("Preferences", path_.c_str());
        p.DeleteKey("dup");
    }
    EXPECT_EQ(Profile("Preferences", path_.c_str()).GetString("dup", "gone"), "gone");
}

TEST_F(IniFile, LookupsFollowTheProfilesOwnChanges) {
    write("[A]\nx=1\ny=2\n[B]\nx=9\n");
    Profile p("A", path_.c_str());
    EXPECT_EQ(p.GetString("X"), "1");
    p.WriteString("New", "n");  // a line added after y
    EXPECT_EQ(p.GetString("new"), "n");
    EXPECT_EQ(p.GetString("y"), "2");
    p.DeleteKey("x");  // the lines after it move up
    EXPECT_EQ(p.GetString("x", "gone"), "gone");
    EXPECT_EQ(p.GetString("y"), "2");
    EXPECT_EQ(p.GetString("new"), "n");
    p.WriteString("y", "3");  // rewritten in place
    EXPECT_EQ(p.GetInt("y", 0), 3);
    p.SetSection("b");
    EXPECT_EQ(p.GetString("x"), "9");
    p.SetSection("C");  // a section added at the end
    EXPECT_FALSE(p.HasKey("z"));
    p.WriteString("z", "c");
    EXPECT_EQ(p.GetString("z"), "c");
    p.SetSection("A");
    EXPECT_EQ(p.Keys(), (std::vector<std::string>{"y", "New"}));
    EXPECT_EQ(p.GetString("z", "none"), "none");
}

TEST_F(IniFile, ValuesSurviveWritesAndReads) {
    // Each value written, saved and read back, three times over, and the line
    // the file holds: reading trims blanks and strips a pair of the same
    // quotes, so a value it would change goes inside one more pair.
    struct Case {
        const char* value;
        const char* line;
    } cases[] = {
        {"Courier New", "V=Courier New"},
        {"", "V="},
        {"\"x\"", "V=\"\"x\"\""},
        {"'x'", "V=\"'x'\""},
        {"\"\"", "V=\"\"\"\""},
        {"''", "V=\"''\""},
        {"\"\"x\"\"", "V=\"\"\"x\"\"\""},
        {"\"  two  \"", "V=\"\"  two  \"\""},
        {" no ", "V=\" no \""},
        {"\tlead", "V=\"\tlead\""},
        {"trail ", "V=\"trail \""},
        {"   ", "V=\"   \""},
        {"\"", "V=\""},      // one quote is no pair
        {"\"x'", "V=\"x'"},  // nor are two different ones
        {"x\"", "V=x\""},
        {"'x", "V='x"},
        {"a \"b\" c", "V=a \"b\" c"},
        {"C:\\Program Files\\", "V=C:\\Program Files\\"},
    };
    for (const Case& c : cases) {
        write("[A]\r\nV=old\r\n");
        for (int round = 0; round < 3; ++round) {
            {
                Profile p("A", path_.c_str());
                p.WriteString("V", round == 0 ? c.value : p.GetString("V").c_str());
                EXPECT_TRUE(p.Flush());
            }
            EXPECT_EQ(Profile("A", path_.c_str()).GetString("V", "missing"), c.value) << "round " << round;
            EXPECT_EQ(read(), "[A]\r\n" + std::string(c.line) + "\r\n") << c.value;
        }
    }
}

TEST_F(IniFile, CreatesFilesKeepsLineEndsAndSavesAtomically) {
    std::string fresh = (dir_ / "fresh.ini").string();
    {
        Profile p("Vexlor Engine Defaults", fresh.c_str());
        p.WriteInt("Version", 120);
    }
    std::ifstream in(fresh);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "[Vexlor Engine Defaults]\nVersion=120\n");
    // CR LF files stay CR LF.
    write("[A]\r\nx=1\r\n");
    {
        Profile p("A", path_.c_str());
        EXPECT_EQ(p.GetInt("x", 0), 1);
        p.WriteInt("y", 2);
    }
    EXPECT_EQ(read(), "[A]\r\nx=1\r\ny=2\r\n");
    // A save that cannot be done leaves the file as it was and keeps the
    // change pending (here the process may write no file longer than 4 bytes).
    {
        Profile p("A", path_.c_str());
        p.WriteInt("z", 3);
        auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit tiny = old;
        tiny.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        const bool saved = p.Flush();
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_FALSE(saved);
        EXPECT_EQ(read(), "[A]\r\nx=1\r\ny=2\r\n");
        EXPECT_TRUE(p.Flush());
        EXPECT_EQ(Profile("A", path_.c_str()).GetInt("z", 0), 3);
    }
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "temporary file left behind";
}

TEST_F(IniFile, SavesThroughALinkAndKeepsTheMode) {
    fs::create_directory(dir_ / "shared");
    const std::string real = (dir_ / "shared" / "wingrova.ini").string();
    {
        std::ofstream f(real, std::ios::binary);
        f << "[A]\nx=1\n";
    }
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    fs::create_symlink("shared/wingrova.ini", path_);
    {
        Profile p("A", path_.c_str());
        p.WriteInt("x", 2);
        EXPECT_TRUE(p.Flush());
    }
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(read(), "[A]\nx=2\n");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(IniFile, AReadOnlyFileIsLeftAloneAndToldOnce) {
    write("[A]\nx=1\n");
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    std::vector<std::string> told;
    SetSettingsNotice([&](const std::string& path, const std::string& text) { told.push_back(path + "|" + text); });
    for (int i = 0; i < 3; ++i) {
        Profile p("A", path_.c_str());
        p.WriteInt("x", 2 + i);
        EXPECT_FALSE(p.Flush());
    }
    EXPECT_EQ(read(), "[A]\nx=1\n");
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], path_ + "|The settings file " + path_ + " is read-only: changed settings are not saved.");
    // The default notice: one line on the error stream, once per session.
    SetSettingsNotice(nullptr);
    ::testing::internal::CaptureStderr();
    Profile("A", path_.c_str()).WriteInt("x", 5);
    Profile("A", path_.c_str()).WriteInt("x", 6);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), ReadOnlySettingsText(path_) + "\n");
    EXPECT_EQ(read(), "[A]\nx=1\n");
}

// A save that fails for another reason is told once too, unless the caller
// takes the reason to tell it itself.
TEST_F(IniFile, AFailedSaveIsToldOnceUnlessTheCallerTellsIt) {
    const std::string lost = (dir_ / "gone" / "wingrova.ini").string();  // its folder does not exist
    std::vector<std::string> told;
    SetSettingsNotice([&](const std::string& path, const std::string& text) { told.push_back(path + "|" + text); });
    {
        Profile p("A", lost.c_str());
        p.WriteInt("x", 1);
        std::string reason;
        EXPECT_FALSE(p.Flush(&reason));
        EXPECT_NE(reason.find(lost), std::string::npos) << reason;
        EXPECT_TRUE(told.empty());
    }  // the destructor's save fails too, and says so
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(lost + "|The settings could not be saved to " + lost + ".\n\n", 0), 0u) << told[0];
    Profile again("A", lost.c_str());
    again.WriteInt("x", 2);
    EXPECT_FALSE(again.Flush());
    EXPECT_EQ(told.size(), 1u);
    SetSettingsNotice(nullptr);
}

// A file larger than any settings file is neither read nor replaced, and
// the user hears why.
TEST_F(IniFile, AFileTooLargeForSettingsIsNeitherReadNorReplaced) {
    std::vector<std::string> told;
    SetSettingsNotice([&](const std::string& path, const std::string& text) { told.push_back(path + "|" + text); });
    struct Case {
        long long size;
        bool read;
    } cases[] = {{kMaxSettingsFileSize, true}, {kMaxSettingsFileSize + 1, false}, {3LL << 30, false}};
    for (const Case& c : cases) {
        write("[A]\nx=1\n");
        fs::resize_file(path_, static_cast<std::uintmax_t>(c.size));  // sparse
        told.clear();
        SetSettingsNotice([&](const std::string& path, const std::string& text) { told.push_back(path + "|" + text); });
        {
            Profile p("A", path_.c_str());
            EXPECT_EQ(p.GetInt("x", 7), c.read ? 1 : 7) << c.size;
            p.WriteInt("y", 2);
            std::string reason;
            EXPECT_EQ(p.Flush(&reason), c.read) << c.size;
        }
        // Read and saved: "y=2\n" added after x; the last line (the NULs)
        // stays without a line end.
        EXPECT_EQ(fs::file_size(path_), static_cast<std::uintmax_t>(c.read ? c.size + 4 : c.size)) << c.size;
        if (!c.read) {
            ASSERT_EQ(told.size(), 1u) << c.size;
            EXPECT_EQ(told[0].rfind(path_ + "|The settings file " + path_ + " is not used: at " +
                                        std::to_string(c.size) + " bytes it is larger",
                                    0),
                      0u)
                << told[0];
        }
    }
    SetSettingsNotice(nullptr);
}

// Another user's settings file (or link) is read only where no other user
// may write its folder; nothing but a regular file is read, and a pipe does
// not hold the reader up.
TEST_F(IniFile, WhatAnotherUserMayHavePlacedIsNotRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
    const fs::path folder = dir_ / "shared";
    fs::create_directory(folder);
    const fs::path mine = dir_ / "mine.ini";
    std::ofstream(mine) << "[A]\nx=3\n";
    const std::string ini = (folder / "wingrova.ini").string();
    const uid_t me = ::geteuid(), other = 4321;
    enum Kind { File, Link, Pipe };
    struct Case {
        mode_t folder;
        Kind kind;
        uid_t owner;
        int x;  // what is read; 7: nothing
    } cases[] = {
        {01777, File, other, 7}, {0777, File, other, 7}, {0775, File, other, 7},  {0755, File, other, 1},
        {01777, File, me, 1},    {01777, File, 0, 1},    {01777, Link, other, 7}, {0777, Link, other, 7},
        {01777, Link, me, 3},    {0755, Link, other, 3}, {0755, Pipe, me, 7},
    };
    std::vector<std::string> told;
    for (const Case& c : cases) {
        fs::remove(ini);
        if (c.kind == File) std::ofstream(ini) << "[A]\nx=1\n";
        if (c.kind == Link) fs::create_symlink(mine, ini);
        if (c.kind == Pipe) {
            ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
        }
        ASSERT_EQ(::lchown(ini.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
        told.clear();
        SetSettingsNotice([&](const std::string& path, const std::string& text) { told.push_back(path + "|" + text); });
        const std::string what = std::to_string(c.folder) + " " + std::to_string(c.kind) + " " +
                                 std::to_string(c.owner);
        {
            Profile p("A", ini.c_str());
            EXPECT_EQ(p.GetInt("x", 7), c.x) << what;
            if (c.x == 7) {
                p.WriteInt("x", 9);
                EXPECT_FALSE(p.Flush()) << what;
                ASSERT_EQ(told.size(), 1u) << what;
                EXPECT_EQ(told[0].rfind(ini + "|The settings file " + ini + " is not used: ", 0), 0u) << told[0];
            }
        }
        EXPECT_EQ(SettingsFileMayBeUsed(ini), c.x != 7) << what;
    }
    std::ifstream in(mine);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[A]\nx=3\n");
    SetSettingsNotice(nullptr);
}

// Runs `act` as the user `uid` with its own group alone, every id switched.
int AsUser(uid_t uid, const std::function<int()>& act) { return appkit::testing::AsUser(uid, {uid}, act); }

// The settings files another user could steer the reader to, and the two
// that are safe: x is what is read (7: nothing), and the notice says why.
TEST_F(IniFile, ASettingsFileAnotherUserCouldSteerIsNotRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const uid_t other = 4321;
    auto file = [](const fs::path& path, const std::string& text, uid_t owner) {
        std::ofstream(path, std::ios::binary) << text;
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
    };
    std::vector<std::string> told;
    SetSettingsNotice([&](const std::string& path, const std::string& text) { told.push_back(path + "|" + text); });
    auto readX = [&](const std::string& ini) {
        told.clear();
        SetSettingsNotice([&](const std::string& path, const std::string& text) { told.push_back(path + "|" + text); });
        return Profile("A", ini.c_str()).GetInt("x", 7);
    };
    const std::string head = " is not used: ";

    // Their file in their own folder (0755, not root's): they may replace it.
    const fs::path theirs = dir_ / "theirs";
    fs::create_directory(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
    file(theirs / "wingrova.ini", "[A]\nx=1\n", other);
    const std::string inTheirs = (theirs / "wingrova.ini").string();
    EXPECT_EQ(readX(inTheirs), 7);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], inTheirs + "|The settings file " + inTheirs + head +
                           "it belongs to another user (user id 4321) and lies in a folder that other users may "
                           "write.");

    // The user's own link, in a private folder, to another user's file.
    const fs::path privateFolder = dir_ / "private";
    fs::create_directory(privateFolder);
    ASSERT_EQ(::chmod(privateFolder.c_str(), 0700), 0);
    const fs::path theirFile = dir_ / "their.ini";
    file(theirFile, "[A]\nx=2\n", other);
    fs::create_symlink(theirFile, privateFolder / "wingrova.ini");
    const std::string throughLink = (privateFolder / "wingrova.ini").string();
    EXPECT_EQ(readX(throughLink), 7);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], throughLink + "|The settings file " + throughLink + head +
                           "it belongs to another user (user id 4321) and is reached through a link.");

    // A link the user may follow, replaced by another link between its
    // check and its open: the file the new link leads to is not read.
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    file(dir_ / "mine.ini", "[A]\nx=3\n", ::geteuid());
    file(dir_ / "other.ini", "[A]\nx=5\n", ::geteuid());
    fs::create_symlink(dir_ / "mine.ini", shared / "wingrova.ini");
    const std::string swapped = (shared / "wingrova.ini").string();
    EXPECT_EQ(readX(swapped), 3);  // as it is
    gAtFollowingOpen = [&] {
        fs::create_symlink(dir_ / "other.ini", shared / "new-link");
        fs::rename(shared / "new-link", shared / "wingrova.ini");
    };
    EXPECT_EQ(readX(swapped), 7);
    EXPECT_FALSE(gAtFollowingOpen) << "the link was not followed";
    gAtFollowingOpen = nullptr;
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], swapped + "|The settings file " + swapped + head + "its link changed while it was opened.");

    // Root's file in a shared folder, read by an ordinary user: root could
    // do anything anyway.
    fs::remove(shared / "wingrova.ini");
    file(shared / "wingrova.ini", "[A]\nx=4\n", 0);
    EXPECT_EQ(AsUser(other, [&] { return Profile("A", swapped.c_str()).GetInt("x", 7); }), 4);
    SetSettingsNotice(nullptr);
}

// Notepad starts a file it saves as UTF-8 with a byte-order mark: the
// first section is found behind it, and a save keeps the mark and adds no
// second section.
TEST_F(IniFile, AByteOrderMarkIsNoPartOfTheFirstSection) {
    const std::string bom = "\xEF\xBB\xBF";
    write(bom + "[Preferences]\r\nUnits=Imperial\r\n");
    {
        Profile p("Preferences", path_.c_str());
        EXPECT_TRUE(p.HasSection());
        EXPECT_EQ(p.GetString("Units", "METRIC"), "Imperial");
        p.WriteString("Units", "Imperial");
        p.WriteString("Tool Bar", "ON");
    }
    EXPECT_EQ(read(), bom + "[Preferences]\r\nUnits=Imperial\r\nTool Bar=ON\r\n");
    // Only at the start of the file.
    write("[A]\n" + bom + "[B]\nx=1\n");
    EXPECT_FALSE(Profile("B", path_.c_str()).HasSection());
}

// Writing leaves every line it does not change as the file has it: its line
// end, comments, a section header with a blank after it, a last line
// without its line end; a value written as it stands changes no byte.
TEST_F(IniFile, UnchangedLinesKeepEveryByte) {
    const std::string text =
        "; settings\n[FILES]\r\nFILE0=/a.BKF\r\nFILE0=/second.BKF\n\n[Custom] \r\n  Mine = kept \nlast=1";
    write(text);
    {
        Profile p("files", path_.c_str());
        EXPECT_EQ(p.GetString("FILE0"), "/a.BKF");  // the first of a key written twice
        p.WriteString("FILE0", "/a.BKF");
        p.SetSection("Custom");
        EXPECT_EQ(p.GetString("Mine"), "kept");
        p.WriteString("last", "1");
        EXPECT_TRUE(p.Flush());
    }
    EXPECT_EQ(read(), text);
    {
        Profile p("FILES", path_.c_str());
        p.WriteString("FILE0", "/b.BKF");
    }
    EXPECT_EQ(read(),
              "; settings\n[FILES]\r\nFILE0=/b.BKF\r\nFILE0=/second.BKF\n\n[Custom] \r\n  Mine = kept \nlast=1");
    {
        Profile p("Custom", path_.c_str());
        p.WriteString("added", "2");
    }
    EXPECT_EQ(
        read(),
        "; settings\n[FILES]\r\nFILE0=/b.BKF\r\nFILE0=/second.BKF\n\n[Custom] \r\n  Mine = kept \nlast=1\nadded=2\n");
}

// A number read by the C library's leading rule whose text is not one
// whole number is noted once per file, section and key, with the number
// used; writing that number back keeps the user's text, another number
// replaces it.
TEST_F(IniFile, NumbersNotReadWholeAreNotedOnceAndNotWrittenBack) {
    struct Case {
        const char* text;
        double real;              // GetLeadingReal(key, 9, 0, float range)
        const char* realProblem;  // null: read whole, not noted
        int whole;                // GetInt(key, 5)
        const char* wholeProblem;
    } cases[] = {
        {"4,5", 4, "more text after the number", 4, "more text after the number"},
        {"nan", 0, "no number", 5, "no number"},
        {"", 0, "no number", 5, "no number"},
        {"1e400", 0, "a number beyond what the field holds", 1, "more text after the number"},
        {"13.7", 13.7, nullptr, 13, "more text after the number"},
        {"2x", 2, "more text after the number", 2, "more text after the number"},
    };
    std::string file = "[Real]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) file += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
    file += "whole=7\n[Int]\n" + file.substr(7);
    write(file);
    Profile real("Real", path_.c_str());
    Profile whole("Int", path_.c_str());
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::string key = "k" + std::to_string(i);
            EXPECT_EQ(real.GetLeadingReal(key.c_str(), 9, 0, -3.4e38, 3.4e38), cases[i].real) << cases[i].text;
            EXPECT_EQ(whole.GetInt(key.c_str(), 5), cases[i].whole) << cases[i].text;
        }
    EXPECT_EQ(real.GetLeadingReal("whole", 9, 0, -3.4e38, 3.4e38), 7);
    EXPECT_EQ(real.GetLeadingReal("missing", 9, 0, -3.4e38, 3.4e38), 9);
    EXPECT_EQ(real.GetLeadingWhole("whole", 5, 0, 0, 6), 0);  // beyond the limits given
    std::map<std::string, SettingsValueNote> noted;
    for (const SettingsValueNote& n : TakeSettingsValueNotes()) {
        EXPECT_EQ(n.path, path_);
        EXPECT_TRUE(noted.emplace(n.section + "|" + n.key, n).second) << n.key;  // once each
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "k" + std::to_string(i);
        SCOPED_TRACE(cases[i].text);
        ASSERT_EQ(noted.count("Real|" + key), cases[i].realProblem ? 1u : 0u);
        if (cases[i].realProblem) {
            EXPECT_EQ(noted["Real|" + key].text, cases[i].text);
            EXPECT_EQ(noted["Real|" + key].problem, cases[i].realProblem);
            EXPECT_EQ(noted["Real|" + key].used, cases[i].real);
        }
        ASSERT_EQ(noted.count("Int|" + key), 1u);
        EXPECT_EQ(noted["Int|" + key].text, cases[i].text);
        EXPECT_EQ(noted["Int|" + key].problem, cases[i].wholeProblem);
        EXPECT_EQ(noted["Int|" + key].used, cases[i].whole);
    }
    EXPECT_EQ(noted["Real|whole"].problem, "a number beyond what the field holds");
    EXPECT_EQ(noted.size(), 12u);
    EXPECT_TRUE(TakeSettingsValueNotes().empty());  // shown once
    EXPECT_EQ(SettingsValueNotesText({noted["Real|k0"], noted["Int|k2"]}),
              "These settings are not read as they are written:\n" + path_ +
                  ", [Real] k0=4,5: more text after the number; 4 is used.\n" + path_ +
                  ", [Int] k2=: no number; 5 is used.");

    // The numbers used, written back (as a program writes its settings at
    // exit), change no byte; a number the user chose replaces the text.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "k" + std::to_string(i);
        if (cases[i].realProblem) real.WriteString(key.c_str(), std::to_string(cases[i].real).c_str());
        whole.WriteInt(key.c_str(), cases[i].whole);
    }
    ASSERT_TRUE(real.Flush());
    ASSERT_TRUE(whole.Flush());
    EXPECT_EQ(read(), file);
    whole.WriteInt("k4", 14);
    ASSERT_TRUE(whole.Flush());
    EXPECT_NE(read().find("[Int]\nk0=4,5\nk1=nan\nk2=\nk3=1e400\nk4=14\n"), std::string::npos) << read();
    // Limits the caller names are said with the number outside them.
    ForgetSettingsValueNotes();
    EXPECT_EQ(real.GetLeadingWhole("whole", 5, 3, 0, 6, "the slots"), 3);
    EXPECT_EQ(real.GetLeadingWhole("k0", 5, 3, 5, 6, "the slots"), 3);  // "4,5"
    const std::vector<SettingsValueNote> outside = TakeSettingsValueNotes();
    ASSERT_EQ(outside.size(), 2u);
    EXPECT_EQ(outside[0].problem, "7 is outside the slots (0 to 6)");
    EXPECT_EQ(outside[1].problem, "4 is outside the slots (5 to 6)");
    EXPECT_EQ(outside[1].used, 3);
}

// A value written over a key's line: the value the line gives already
// leaves the line as the user wrote it (blanks, quotes and line end); a new
// value keeps the key as spelt and the blanks around "=".
TEST_F(IniFile, AValueWrittenKeepsTheUsersSpacing) {
    const std::string file = "[Preferences]\r\nFont Weight = 400\r\n  Name\t=\t\"  two  \"\r\nSize=  12  \r\n";
    write(file);
    {
        Profile p("Preferences", path_.c_str());
        p.WriteInt("Font Weight", 400);
        p.WriteString("name", "  two  ");
        p.WriteInt("Size", 12);
        ASSERT_TRUE(p.Flush());
    }
    EXPECT_EQ(read(), file);
    {
        Profile p("Preferences", path_.c_str());
        p.WriteInt("Font Weight", 700);
        p.WriteString("Name", "three");
        p.WriteInt("Size", 14);
        ASSERT_TRUE(p.Flush());
    }
    EXPECT_EQ(read(), "[Preferences]\r\nFont Weight = 700\r\n  Name\t=\tthree\r\nSize=  14\r\n");
}

// The number a note says was used keeps the user's text only while the
// file holds that text: a user who sets another value and then comes back
// to the noted one has it written.
TEST_F(IniFile, ANotedValueIsWrittenOnceTheFileHoldsAnother) {
    write("[Run]\nDelay=12abc\n");
    {
        Profile p("Run", path_.c_str());
        EXPECT_EQ(p.GetInt("Delay", 0), 12);
        p.WriteInt("Delay", 12);  // the value noted: the text stays
        ASSERT_TRUE(p.Flush());
        EXPECT_EQ(read(), "[Run]\nDelay=12abc\n");
        p.WriteInt("Delay", 15);
        ASSERT_TRUE(p.Flush());
        EXPECT_EQ(read(), "[Run]\nDelay=15\n");
        p.WriteInt("Delay", 12);
        ASSERT_TRUE(p.Flush());
        EXPECT_EQ(read(), "[Run]\nDelay=12\n");
    }
    // The same through a profile made for each change, as dialogs do.
    write("[Run]\nDelay=12abc\n");
    ForgetSettingsValueNotes();
    for (int value : {12, 15, 12}) {
        Profile p("Run", path_.c_str());
        EXPECT_GT(p.GetInt("Delay", 0), 0);
        p.WriteInt("Delay", value);
        ASSERT_TRUE(p.Flush());
    }
    EXPECT_EQ(read(), "[Run]\nDelay=12\n");
}

// Notes are made once per file, section and key: two files with the same
// section and key, each not read as written, give a note each.
TEST_F(IniFile, EachFileGetsItsOwnNote) {
    const std::string other = (dir_ / "bgrova.ini").string();
    write("[Run]\nDelay=abc\n");
    std::ofstream(other, std::ios::binary) << "[Run]\nDelay=4,5\n";
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(Profile("Run", path_.c_str()).GetInt("Delay", 3), 3);
        EXPECT_EQ(Profile("Run", other.c_str()).GetInt("Delay", 3), 4);
    }
    const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].path, path_);
    EXPECT_EQ(notes[0].text, "abc");
    EXPECT_EQ(notes[0].used, 3);
    EXPECT_EQ(notes[1].path, other);
    EXPECT_EQ(notes[1].text, "4,5");
    EXPECT_EQ(notes[1].used, 4);
}

}  // namespace

// The settings file is on the program's record by its path from the
// moment the settings are read from it, there or not yet: no other write
// of the program may make or replace it, by any name; the settings' own
// save writes it.
TEST_F(IniFile, TheSettingsFileIsOnTheRecordBeforeItIsThere) {
    ASSERT_FALSE(fs::exists(path_));
    const std::string link = (dir_ / "link.ini").string();
    fs::create_symlink(path_, link);
    {
        Profile ini("Preferences", path_.c_str());
        ini.WriteString("Metric", "1");
        EXPECT_EQ(fileio::WriteFileAtomically(link, "not the settings").message,
                  "cannot write " + link + ": it is the settings file (" + path_ + "); choose another name or folder");
        EXPECT_FALSE(fs::exists(path_));
        EXPECT_TRUE(ini.Flush());
    }
    EXPECT_EQ(read(), "[Preferences]\nMetric=1\n");
    EXPECT_FALSE(fileio::WriteFileAtomically(path_, "not the settings").ok());
    EXPECT_EQ(read(), "[Preferences]\nMetric=1\n");
}
