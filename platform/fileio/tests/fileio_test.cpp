// Replacing a file: contents, mode and owner kept, links followed, read-only
// files left alone, stale temporaries removed, failures that keep the old file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fileio.h"

namespace fs = std::filesystem;
using fileio::WriteFileAtomically;

namespace {

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() / ("fileio_test_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "/share");
    oldMask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(oldMask_);
    fs::remove_all(dir_);
  }
  static void put(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
  }
  static std::string get(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  // Names in a folder that start with a dot (temporaries).
  std::vector<std::string> hidden(const std::string& folder) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string()[0] == '.') out.push_back(e.path().filename().string());
    return out;
  }
  // The id of a process that has ended.
  static long deadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<long>(child);
  }

  std::string dir_;
  mode_t oldMask_ = 022;
};

TEST_F(FileIo, ReplacesTheContentsAndKeepsTheMode) {
  for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(0604)}) {
    const std::string path = dir_ + "/stand.grv";
    put(path, "old contents");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const auto r = WriteFileAtomically(path, std::string("new\0bytes", 9));
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(get(path), std::string("new\0bytes", 9));
    EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
    EXPECT_TRUE(hidden(dir_).empty());
  }
}

TEST_F(FileIo, NewFilesGetTheRequestedModeLessTheUmask) {
  struct Case {
    mode_t umask, requested, expected;
  } cases[] = {{022, 0666, 0644}, {027, 0666, 0640}, {077, 0666, 0600}, {022, 0600, 0600}, {0, 0666, 0666}};
  for (const Case& c : cases) {
    ::umask(c.umask);
    const std::string path = dir_ + "/new.csv";
    fs::remove(path);
    const auto r = WriteFileAtomically(path, "x", c.requested);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(modeOf(path), c.expected) << std::oct << c.umask << " " << c.requested;
  }
}

TEST_F(FileIo, KeepsTheOwnerWherePermitted) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  const std::string path = dir_ + "/owned.ini";
  put(path, "a");
  ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
  ASSERT_TRUE(WriteFileAtomically(path, "b").ok());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(get(path), "b");
}

TEST_F(FileIo, WritesThroughLinksAndKeepsThem) {
  const std::string real = dir_ + "/share/plan.bkf";
  put(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  // A relative link, and a link to that link.
  fs::create_symlink("share/plan.bkf", dir_ + "/link.bkf");
  fs::create_symlink(dir_ + "/link.bkf", dir_ + "/link2.bkf");
  for (const char* name : {"/link.bkf", "/link2.bkf"}) {
    const std::string text = std::string("saved through") + name;
    const auto r = WriteFileAtomically(dir_ + name, text);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(fs::is_symlink(dir_ + name));
    EXPECT_EQ(get(real), text);
    EXPECT_EQ(modeOf(real), 0600u);
  }
  EXPECT_TRUE(fs::is_symlink(dir_ + "/link.bkf"));
  EXPECT_TRUE(hidden(dir_ + "/share").empty());
  EXPECT_EQ(fileio::ResolveSaveTarget(dir_ + "/link2.bkf"), fs::canonical(real).string());
  fs::create_symlink("../share/./plan.bkf", dir_ + "/share/up.bkf");
  EXPECT_EQ(fileio::ResolveSaveTarget(dir_ + "/share/up.bkf"), fs::canonical(real).string());
  EXPECT_EQ(fileio::ResolveSaveTarget(dir_ + "/plain"), dir_ + "/plain");
}

TEST_F(FileIo, ADanglingLinkIsWrittenThroughToItsTarget) {
  fs::create_symlink("share/later.plt", dir_ + "/later.plt");
  const auto r = WriteFileAtomically(dir_ + "/later.plt", "made");
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_TRUE(fs::is_symlink(dir_ + "/later.plt"));
  EXPECT_EQ(get(dir_ + "/share/later.plt"), "made");
  EXPECT_EQ(modeOf(dir_ + "/share/later.plt"), 0644u);
}

TEST_F(FileIo, ALinkLoopFailsWithoutWriting) {
  fs::create_symlink("b", dir_ + "/a");
  fs::create_symlink("a", dir_ + "/b");
  const auto r = WriteFileAtomically(dir_ + "/a", "x");
  EXPECT_EQ(r.error, ELOOP);
  EXPECT_NE(r.message.find(std::strerror(ELOOP)), std::string::npos) << r.message;
  EXPECT_TRUE(fs::is_symlink(dir_ + "/a"));
  EXPECT_TRUE(hidden(dir_).empty());
}

TEST_F(FileIo, AReadOnlyFileIsLeftAlone) {
  const std::string path = dir_ + "/bgrova.ini";
  put(path, "[Preferences]\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const auto r = WriteFileAtomically(path, "changed");
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.readOnly);
  EXPECT_EQ(r.error, EACCES);
  EXPECT_EQ(get(path), "[Preferences]\n");
  EXPECT_EQ(modeOf(path), 0444u);
  EXPECT_TRUE(fileio::IsReadOnlyFile(path));
  // Through a link too.
  fs::create_symlink("bgrova.ini", dir_ + "/ini-link");
  EXPECT_TRUE(WriteFileAtomically(dir_ + "/ini-link", "changed").readOnly);
  EXPECT_EQ(get(path), "[Preferences]\n");
}

TEST_F(FileIo, FailuresKeepTheOldFileAndSayWhy) {
  // A missing folder.
  auto r = WriteFileAtomically(dir_ + "/no/such/file", "x");
  EXPECT_EQ(r.error, ENOENT);
  EXPECT_FALSE(r.opened);
  EXPECT_NE(r.message.find(dir_ + "/no/such/file"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("No such file or directory"), std::string::npos) << r.message;
  // A folder where the file should be.
  fs::create_directory(dir_ + "/folder");
  put(dir_ + "/folder/inside", "kept");
  r = WriteFileAtomically(dir_ + "/folder", "x");
  EXPECT_EQ(r.error, EISDIR);
  EXPECT_FALSE(r.opened);
  EXPECT_EQ(get(dir_ + "/folder/inside"), "kept");
  // A write that fails (the process may write no file longer than 4 bytes).
  put(dir_ + "/big.csv", "old contents");
  auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit tiny = old;
  tiny.rlim_cur = 4;
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  r = WriteFileAtomically(dir_ + "/big.csv", "new contents");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(r.error, EFBIG);
  EXPECT_TRUE(r.opened);
  EXPECT_EQ(r.message, "cannot write " + dir_ + "/big.csv: " + std::strerror(EFBIG));
  EXPECT_EQ(get(dir_ + "/big.csv"), "old contents");
  EXPECT_TRUE(hidden(dir_).empty());
}

TEST_F(FileIo, RecognisesItsTemporaryNames) {
  struct Case {
    const char* entry;
    bool is;
    long pid;
  } cases[] = {
      {".a.grv.1234.AbC9eZ.tmp", true, 1234},
      {".a.grv.1.000000.tmp", true, 1},
      {".a.grv.1234.AbC9e.tmp", false, 0},      // five letters
      {".a.grv.1234.AbC9eZ7.tmp", false, 0},    // seven
      {".a.grv.12x4.AbC9eZ.tmp", false, 0},     // not a process id
      {".a.grv.0123.AbC9eZ.tmp", false, 0},     // leading zero
      {".a.grv..AbC9eZ.tmp", false, 0},         // no process id
      {".a.grv.1234.AbC-eZ.tmp", false, 0},     // not a letter
      {".a.grv.1234.AbC9eZ.tmp~", false, 0},
      {"a.grv.1234.AbC9eZ.tmp", false, 0},      // no leading dot
      {".a.grv.x.1234.AbC9eZ.tmp", false, 0},   // another file's (a.grv.x)
      {".b.grv.1234.AbC9eZ.tmp", false, 0},
      {".a.grv.12345678901.AbC9eZ.tmp", false, 0},  // eleven digits
  };
  for (const Case& c : cases) {
    long pid = 0;
    EXPECT_EQ(fileio::IsTemporaryNameFor(c.entry, "a.grv", &pid), c.is) << c.entry;
    EXPECT_EQ(pid, c.pid) << c.entry;
  }
  // A name too long for the pattern is cut to fit a folder entry.
  const std::string longName(250, 'n');
  EXPECT_TRUE(fileio::IsTemporaryNameFor("." + std::string(232, 'n') + ".77.abcdef.tmp", longName));
}

TEST_F(FileIo, RemovesStaleTemporariesOfTheSameFileOnly) {
  const std::string path = dir_ + "/stand.grv";
  put(path, "old");
  const std::string dead = std::to_string(deadPid());
  const std::string self = std::to_string(::getpid());
  const std::string stale = ".stand.grv." + dead + ".Ab12Cd.tmp";
  const std::vector<std::string> kept = {
      ".stand.grv." + self + ".Ab12Cd.tmp",    // this process's own
      ".stand.grv.1.Ab12Cd.tmp",               // process 1 runs
      ".other.grv." + dead + ".Ab12Cd.tmp",    // another file's
      ".stand.grv." + dead + ".Ab12Cd.tmp.bak",
  };
  put(dir_ + "/" + stale, "half");
  for (const auto& k : kept) put(dir_ + "/" + k, "k");
  // A stale name that is a link is not touched.
  fs::create_symlink("stand.grv", dir_ + "/.stand.grv." + dead + ".Zz99Zz.tmp");
  ASSERT_TRUE(WriteFileAtomically(path, "new").ok());
  EXPECT_FALSE(fs::exists(dir_ + "/" + stale));
  for (const auto& k : kept) EXPECT_TRUE(fs::exists(dir_ + "/" + k)) << k;
  EXPECT_TRUE(fs::is_symlink(dir_ + "/.stand.grv." + dead + ".Zz99Zz.tmp"));
  EXPECT_EQ(get(path), "new");
}

TEST_F(FileIo, NamesThatAreNotUtf8AreWritten) {
  const std::string path = dir_ + "/r\xe9sum\xe9.grv";
  ASSERT_TRUE(WriteFileAtomically(path, "bytes").ok());
  EXPECT_EQ(get(path), "bytes");
}

}  // namespace
