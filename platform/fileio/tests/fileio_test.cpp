// Replacing a file: contents, mode and owner kept, links followed, read-only
// files left alone, stale temporaries removed, failures that keep the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <csignal>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <grp.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fileio.h"

namespace fs = std::filesystem;
using fileio::WriteFileAtomically;
using fileio::WriterId;

namespace {

// What the save does with the disk, seen through fsync and rename below:
// the files flushed (device, inode, size at the time) and, at each rename,
// whether its source had been flushed with all it holds.
struct DiskLog {
    bool on = false;
    std::vector<std::tuple<dev_t, ino_t, off_t>> flushed;
    std::vector<std::string> renamedFrom;
    std::vector<bool> flushedBeforeRename;
};
DiskLog gDisk;

}  // namespace

extern "C" int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (gDisk.on && ::fstat(fd, &st) == 0) gDisk.flushed.emplace_back(st.st_dev, st.st_ino, st.st_size);
    return real(fd);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    static auto real = reinterpret_cast<int (*)(int, const char*, int, const char*)>(::dlsym(RTLD_NEXT, "renameat"));
    struct stat st {};
    if (gDisk.on && ::fstatat(fromFolder, from, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // The folder's path as the kernel knows it, and the name in it.
        char folder[PATH_MAX] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fromFolder);
        const ssize_t n = ::readlink(link.c_str(), folder, sizeof folder - 1);
        gDisk.renamedFrom.push_back((n > 0 ? std::string(folder, static_cast<std::size_t>(n)) : std::string("?")) +
                                    "/" + from);
        bool flushed = false;
        for (const auto& [dev, ino, size] : gDisk.flushed)
            flushed = flushed || (dev == st.st_dev && ino == st.st_ino && size == st.st_size);
        gDisk.flushedBeforeRename.push_back(flushed);
    }
    return real(fromFolder, from, toFolder, to);
}

namespace {

// Another user's swap of two entries of a folder ("x" and "y") at each
// call a save makes to the file system by name, while `tSwapping` is set in
// the saving thread: whatever a save checks has changed by the time of its
// next call, the worst a racing user can do.
std::atomic<int> gSwapFolder{-1};
thread_local bool tSwapping = false;

void SwapNow() {
    if (tSwapping && gSwapFolder >= 0) ::renameat2(gSwapFolder, "x", gSwapFolder, "y", RENAME_EXCHANGE);
}

template <typename F> F Real(const char* name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

}  // namespace

extern "C" int lstat(const char* path, struct stat* st) {
    static auto real = Real<int (*)(const char*, struct stat*)>("lstat");
    SwapNow();
    return real(path, st);
}

extern "C" int stat(const char* path, struct stat* st) {
    static auto real = Real<int (*)(const char*, struct stat*)>("stat");
    SwapNow();
    return real(path, st);
}

extern "C" int fstatat(int dir, const char* path, struct stat* st, int flags) {
    static auto real = Real<int (*)(int, const char*, struct stat*, int)>("fstatat");
    SwapNow();
    return real(dir, path, st, flags);
}

extern "C" char* realpath(const char* path, char* resolved) {
    static auto real = Real<char* (*)(const char*, char*)>("realpath");
    SwapNow();
    return real(path, resolved);
}

extern "C" ssize_t readlink(const char* path, char* buf, size_t size) {
    static auto real = Real<ssize_t (*)(const char*, char*, size_t)>("readlink");
    SwapNow();
    return real(path, buf, size);
}

extern "C" ssize_t readlinkat(int dir, const char* path, char* buf, size_t size) {
    static auto real = Real<ssize_t (*)(int, const char*, char*, size_t)>("readlinkat");
    SwapNow();
    return real(dir, path, buf, size);
}

extern "C" int faccessat(int dir, const char* path, int how, int flags) {
    static auto real = Real<int (*)(int, const char*, int, int)>("faccessat");
    SwapNow();
    return real(dir, path, how, flags);
}

extern "C" int openat(int dir, const char* path, int flags, ...) {
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    SwapNow();
    return real(dir, path, flags, mode);
}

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
    // The start time of process 1 (field 22 of its stat line).
    static std::string startOfInit() {
        std::istringstream fields(get("/proc/1/stat").substr(get("/proc/1/stat").rfind(')') + 2));
        std::string field;
        for (int k = 3; k <= 22; ++k) fields >> field;
        return field;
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
    // The set-id and sticky bits too: the owner and group stay the writer's.
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(0604), mode_t(04755), mode_t(02750),
                        mode_t(01644), mode_t(06700)}) {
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

TEST_F(FileIo, KeepsTheOwnerAndGroupWherePermitted) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    // Owner and group each kept, also where only one of them is not the
    // writer's own.
    const struct {
        uid_t uid;
        gid_t gid;
    } cases[] = {{4321, 4322}, {::geteuid(), 4322}, {4321, ::getegid()}};
    for (const auto& c : cases) {
        const std::string path = dir_ + "/owned.ini";
        put(path, "a");
        ASSERT_EQ(::chown(path.c_str(), c.uid, c.gid), 0);
        ASSERT_TRUE(WriteFileAtomically(path, "b").ok());
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.uid) << c.uid << ":" << c.gid;
        EXPECT_EQ(st.st_gid, c.gid) << c.uid << ":" << c.gid;
        EXPECT_EQ(get(path), "b");
    }
}

// The temporary holds all the new contents on the disk before it replaces
// the file: a crash after the rename never leaves a short file.
TEST_F(FileIo, TheTemporaryIsFlushedBeforeItReplacesTheFile) {
    const std::string path = dir_ + "/stand.grv";
    put(path, "old");
    const std::string data(100000, 'n');
    gDisk = DiskLog{};
    gDisk.on = true;
    const auto r = WriteFileAtomically(path, data);
    gDisk.on = false;
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(gDisk.renamedFrom.size(), 1u);
    EXPECT_TRUE(gDisk.flushedBeforeRename[0]);
    EXPECT_EQ(get(path), data);
    // The temporary was this process's, under its name for the file.
    const std::string from = gDisk.renamedFrom[0];
    EXPECT_EQ(from.rfind(dir_ + "/", 0), 0u) << from;
    WriterId writer;
    ASSERT_TRUE(fileio::IsTemporaryNameFor(from.substr(dir_.size() + 1), "stand.grv", &writer)) << from;
    EXPECT_EQ(writer.pid, static_cast<long>(::getpid()));
    EXPECT_EQ(writer.bootId, fileio::ThisWriter().bootId);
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

// "<pid>-<start time>-<pid namespace>-<boot id>-<machine id>" with the ids'
// 32 lower-case hex digits.
const std::string kBoot = "34854e38016b44f787dd9b5be1dc9132";
const std::string kMachine = "3d1219c7c4c5404aaa1f6d2a48adfda4";
const std::string kWriter = "1234-5678-4026531836-" + kBoot + "-" + kMachine;

TEST_F(FileIo, RecognisesItsTemporaryNames) {
    const std::string w = kWriter;
    struct Case {
        std::string entry;
        bool is;
    } cases[] = {
        {".a.grv." + w + ".AbC9eZ.tmp", true},
        {".a.grv.1-0-0-0-0.000000.tmp", true},    // a writer that knew nothing of itself
        {".a.grv." + w + ".AbC9e.tmp", false},    // five letters
        {".a.grv." + w + ".AbC9eZ7.tmp", false},  // seven
        {".a.grv." + w + ".AbC-eZ.tmp", false},   // not a letter
        {".a.grv." + w + ".AbC9eZ.tmp~", false},
        {"a.grv." + w + ".AbC9eZ.tmp", false},     // no leading dot
        {".a.grv.x." + w + ".AbC9eZ.tmp", false},  // another file's (a.grv.x)
        {".b.grv." + w + ".AbC9eZ.tmp", false},
        {".a.grv.4000.notes1.tmp", false},  // a user's own file: no writer
        {".a.grv.12x4-5678-4026531836-" + kBoot + "-" + kMachine + ".AbC9eZ.tmp", false},
        {".a.grv.0123-5678-4026531836-" + kBoot + "-" + kMachine + ".AbC9eZ.tmp", false},         // leading zero
        {".a.grv.0-5678-4026531836-" + kBoot + "-" + kMachine + ".AbC9eZ.tmp", false},            // no process 0
        {".a.grv.-5678-4026531836-" + kBoot + "-" + kMachine + ".AbC9eZ.tmp", false},             // no process id
        {".a.grv.12345678901-5678-4026531836-" + kBoot + "-" + kMachine + ".AbC9eZ.tmp", false},  // eleven digits
        {".a.grv.1234-05678-4026531836-" + kBoot + "-" + kMachine + ".AbC9eZ.tmp", false},
        {".a.grv.1234-99999999999999999999-1-" + kBoot + "-" + kMachine + ".AbC9eZ.tmp", false},  // past 64 bits
        {".a.grv.1234-5678-4026531836-" + kBoot + ".AbC9eZ.tmp", false},                          // four parts
        {".a.grv.1234-5678-4026531836-" + kBoot + "-" + kMachine + "-7.AbC9eZ.tmp", false},       // six
        {".a.grv.1234-5678-4026531836-" + kBoot.substr(1) + "-" + kMachine + ".AbC9eZ.tmp", false},
        {".a.grv.1234-5678-4026531836-3D1219C7C4C5404AAA1F6D2A48ADFDA4-" + kMachine + ".AbC9eZ.tmp", false},
        {".a.grv.1234-5678-4026531836-" + kBoot + "-x.AbC9eZ.tmp", false},
    };
    for (const Case& c : cases) {
        WriterId writer;
        EXPECT_EQ(fileio::IsTemporaryNameFor(c.entry, "a.grv", &writer), c.is) << c.entry;
    }
    WriterId writer;
    ASSERT_TRUE(fileio::IsTemporaryNameFor(".a.grv." + w + ".AbC9eZ.tmp", "a.grv", &writer));
    EXPECT_EQ(writer.pid, 1234);
    EXPECT_EQ(writer.startTime, 5678u);
    EXPECT_EQ(writer.pidNamespace, 4026531836u);
    EXPECT_EQ(writer.bootId, kBoot);
    EXPECT_EQ(writer.machineId, kMachine);
    ASSERT_TRUE(fileio::IsTemporaryNameFor(".a.grv.1-0-0-0-0.000000.tmp", "a.grv", &writer));
    EXPECT_EQ(writer.bootId, "");
    EXPECT_EQ(writer.machineId, "");
    EXPECT_EQ(fileio::TemporaryName("a.grv", WriterId{1234, 5678, 4026531836, kBoot, kMachine}, "AbC9eZ"),
              ".a.grv." + w + ".AbC9eZ.tmp");
    // A name too long for the pattern is cut to fit a folder entry with the
    // widest writer (255 - 131 characters of the name are kept).
    const std::string longName(250, 'n');
    const std::string widest = "4294967295-18446744073709551615-18446744073709551615-" + kBoot + "-" + kMachine;
    const std::string longest = "." + std::string(124, 'n') + "." + widest + ".abcdef.tmp";
    EXPECT_EQ(longest.size(), 255u);
    EXPECT_TRUE(fileio::IsTemporaryNameFor(longest, longName));
    EXPECT_EQ(fileio::TemporaryName(
                  longName, WriterId{4294967295, 18446744073709551615ull, 18446744073709551615ull, kBoot, kMachine},
                  "abcdef"),
              longest);
}

// A temporary is removed only when its writer has provably ended (as
// writer_id.h judges it), and only a name a save makes.
TEST_F(FileIo, RemovesOnlyTemporariesWhoseWriterHasEnded) {
    const WriterId self = fileio::ThisWriter();
    ASSERT_FALSE(self.bootId.empty());
    ASSERT_NE(self.pidNamespace, 0u);
    const std::string path = dir_ + "/stand.grv";
    put(path, "old");
    const std::string dead = std::to_string(deadPid());
    const std::string start = std::to_string(self.startTime), ns = std::to_string(self.pidNamespace);
    const std::string boot = self.bootId, machine = self.machineId.empty() ? "0" : self.machineId;
    const std::string otherId = "00000000000000000000000000000001";
    auto name = [](const std::string& file, const std::string& pid, const std::string& start, const std::string& ns,
                   const std::string& boot, const std::string& machine) {
        return "." + file + "." + pid + "-" + start + "-" + ns + "-" + boot + "-" + machine + ".Ab12Cd.tmp";
    };
    const std::string self_pid = std::to_string(::getpid());
    std::vector<std::string> removed = {
        name("stand.grv", dead, "1", ns, boot, machine),                                     // its process is gone
        name("stand.grv", self_pid, std::to_string(self.startTime + 1), ns, boot, machine),  // its id taken over
    };
    // Of another boot of this machine's id: left before this boot began, or
    // by a clone of this machine that runs now.
    const std::string beforeReboot = name("stand.grv", dead, "1", ns, otherId, machine);
    const std::string ofAClone = name("stand.grv", dead, "2", ns, otherId, machine);
    if (!self.machineId.empty()) removed.push_back(beforeReboot);
    const std::vector<std::string> kept = {
        ofAClone,
        name("stand.grv", self_pid, start, ns, boot, machine),                               // this process's own
        name("stand.grv", "1", startOfInit(), ns, boot, machine),                            // process 1 runs
        name("stand.grv", dead, "1", std::to_string(self.pidNamespace + 1), boot, machine),  // another namespace
        name("stand.grv", dead, "1", ns, otherId, otherId),                                  // another machine
        name("stand.grv", dead, "1", ns, otherId, "0"),                                      // a machine not known
        name("stand.grv", dead, "0", "0", boot, machine),                                    // a namespace not known
        name("other.grv", dead, "1", ns, boot, machine),                                     // another file's
        name("stand.grv", dead, "1", ns, boot, machine) + ".bak",
        ".stand.grv." + dead + ".notes1.tmp",  // a user's own file
    };
    for (const auto& k : removed) put(dir_ + "/" + k, "half");
    for (const auto& k : kept) put(dir_ + "/" + k, "k");
    if (!self.machineId.empty()) {
        const long long began = fileio::BootBegan();
        ASSERT_GT(began, 0);
        const timespec times[2] = {{began - 60, 0}, {began - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ + "/" + beforeReboot).c_str(), times, 0), 0);
    }
    // A stale name that is a link is not touched.
    const std::string link = name("stand.grv", dead, "2", ns, boot, machine);
    fs::create_symlink("stand.grv", dir_ + "/" + link);
    ASSERT_TRUE(WriteFileAtomically(path, "new").ok());
    for (const auto& k : removed) EXPECT_FALSE(fs::exists(dir_ + "/" + k)) << k;
    for (const auto& k : kept) EXPECT_TRUE(fs::exists(dir_ + "/" + k)) << k;
    EXPECT_TRUE(fs::is_symlink(dir_ + "/" + link));
    EXPECT_EQ(get(path), "new");
}

// A link that another user made in a shared sticky folder (/tmp) is not
// followed, as the kernel's protection of such folders has it.
TEST_F(FileIo, TheLinkRuleOfSharedFolders) {
    struct Case {
        mode_t folderMode;
        uid_t folderOwner, linkOwner, user;
        bool follow;
        const char* what;
    } cases[] = {
        {S_IFDIR | 01777, 0, 2000, 1000, false, "another user's link in /tmp"},
        {S_IFDIR | 01777, 0, 2000, 0, false, "root is not let through either"},
        {01777, 0, 2000, 1000, false, "mode bits alone"},
        {S_IFDIR | 01777, 0, 1000, 1000, true, "the user's own link"},
        {S_IFDIR | 01777, 0, 0, 1000, true, "the folder owner's link"},
        {S_IFDIR | 01777, 2000, 2000, 1000, true, "a link of the folder's owner (not root)"},
        {S_IFDIR | 0777, 0, 2000, 1000, true, "not sticky"},
        {S_IFDIR | 01775, 0, 2000, 1000, true, "sticky, others may not write"},
        {S_IFDIR | 01770, 0, 2000, 1000, true, "sticky, only the group may write"},
        {S_IFDIR | 0755, 2000, 2000, 1000, true, "a folder of another user"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileio::LinkMayBeFollowed(c.folderMode, c.folderOwner, c.linkOwner, c.user), c.follow) << c.what;
}

TEST_F(FileIo, ASaveDoesNotFollowAnotherUsersLinkInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    // The user's private file, and a shared sticky folder beside it.
    const std::string important = dir_ + "/important.bkf";
    put(important, "the user's work");
    ASSERT_EQ(::chmod(important.c_str(), 0600), 0);
    const std::string shared = dir_ + "/shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string planted = shared + "/export.bkf";
    fs::create_symlink(important, planted);
    ASSERT_EQ(::lchown(planted.c_str(), 4321, 4321), 0);
    auto r = WriteFileAtomically(planted, "a project");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, EACCES);
    EXPECT_FALSE(r.readOnly);
    EXPECT_EQ(r.message, "cannot follow " + planted +
                             ": it is another user's link in a shared folder (sticky, writable by everyone)");
    EXPECT_EQ(get(important), "the user's work");
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_TRUE(hidden(dir_).empty());
    EXPECT_TRUE(hidden(shared).empty());
    // Reached through a link of the user's own, it is refused all the same.
    fs::create_symlink(planted, dir_ + "/mine.bkf");
    r = WriteFileAtomically(dir_ + "/mine.bkf", "a project");
    EXPECT_EQ(r.error, EACCES);
    EXPECT_NE(r.message.find("the link " + planted + " is another user's link"), std::string::npos) << r.message;
    EXPECT_EQ(get(important), "the user's work");
    int e = 0;
    std::string refused;
    EXPECT_EQ(fileio::ResolveSaveTarget(dir_ + "/mine.bkf", &e, &refused), "");
    EXPECT_EQ(e, EACCES);
    EXPECT_EQ(refused, planted);
    // Dangling, it would have made a file where it points.
    fs::create_symlink(dir_ + "/made.bkf", shared + "/new.bkf");
    ASSERT_EQ(::lchown((shared + "/new.bkf").c_str(), 4321, 4321), 0);
    EXPECT_EQ(WriteFileAtomically(shared + "/new.bkf", "x").error, EACCES);
    EXPECT_FALSE(fs::exists(dir_ + "/made.bkf"));

    // The links the rule allows are followed: the user's own in the shared
    // folder, and the folder owner's.
    ASSERT_EQ(::lchown(planted.c_str(), ::geteuid(), ::getegid()), 0);
    r = WriteFileAtomically(planted, "saved by its owner");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(get(important), "saved by its owner");
    EXPECT_EQ(modeOf(important), 0600u);
    ASSERT_EQ(::lchown(planted.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chown(shared.c_str(), 4321, 4321), 0);
    r = WriteFileAtomically(planted, "through the folder owner's link");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(get(important), "through the folder owner's link");
    EXPECT_TRUE(fs::is_symlink(planted));
}

TEST_F(FileIo, NamesThatAreNotUtf8AreWritten) {
    const std::string path = dir_ + "/r\xe9sum\xe9.grv";
    ASSERT_TRUE(WriteFileAtomically(path, "bytes").ok());
    EXPECT_EQ(get(path), "bytes");
}

// Whether a user other than root can pass through every folder above
// `path` (a test that acts as another user needs it).
bool OthersCanPassAbove(const std::string& path) {
    for (fs::path p = fs::path(path).parent_path(); !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        if (p == p.root_path()) break;
    }
    return true;
}

// Runs `act` in a child process as the user `uid` with the groups `groups`
// (the first the effective one) and returns its exit status (-1 when it did
// not end normally, 99 when it could not become that user).
template <typename Act> int AsUser(uid_t uid, const std::vector<gid_t>& groups, Act act) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setegid(groups[0]) != 0 || ::seteuid(uid) != 0)
            ::_exit(99);
        ::_exit(act());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(int fd) {
    std::string out;
    char block[256];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) out.append(block, static_cast<std::size_t>(n));
    return out;
}

bool WriteAndClose(int fd, const std::string& text) {
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

// A writer that writes as it goes opens the file the user named: emptied
// or appended to, through the user's own links, a new one with the mode
// asked less the umask.
TEST_F(FileIo, AStreamingOpenReplacesOrAppends) {
    const std::string path = dir_ + "/run.out";
    put(path, "old lines\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    auto r = fileio::OpenForStreaming(path, fileio::StreamMode::Append);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(WriteAndClose(r.fd, "more\n"));
    EXPECT_EQ(get(path), "old lines\nmore\n");
    r = fileio::OpenForStreaming(path, fileio::StreamMode::Replace);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(WriteAndClose(r.fd, "new\n"));
    EXPECT_EQ(get(path), "new\n");
    EXPECT_EQ(modeOf(path), 0640u);
    // The descriptor is not handed to programs the writer starts.
    r = fileio::OpenForStreaming(path, fileio::StreamMode::Append);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(::fcntl(r.fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    ::close(r.fd);

    // Through a link of the user's, and a dangling one: the link stays.
    fs::create_symlink("share/real.out", dir_ + "/link.out");
    for (fileio::StreamMode mode : {fileio::StreamMode::Replace, fileio::StreamMode::Append}) {
        r = fileio::OpenForStreaming(dir_ + "/link.out", mode);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_TRUE(WriteAndClose(r.fd, "x"));
    }
    EXPECT_EQ(get(dir_ + "/share/real.out"), "xx");
    EXPECT_EQ(modeOf(dir_ + "/share/real.out"), 0644u);
    EXPECT_TRUE(fs::is_symlink(dir_ + "/link.out"));

    // As a stdio stream.
    std::FILE* f = fileio::OpenStreamFile(dir_ + "/link.out", fileio::StreamMode::Append);
    ASSERT_NE(f, nullptr);
    std::fputs("yz", f);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(get(dir_ + "/share/real.out"), "xxyz");

    // The write end of a pipe named by the kernel's link to it.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    r = fileio::OpenForStreaming("/proc/self/fd/" + std::to_string(ends[1]), fileio::StreamMode::Replace);
    ASSERT_TRUE(r.ok()) << r.message;
    ::close(ends[1]);
    EXPECT_TRUE(WriteAndClose(r.fd, "through the pipe"));
    EXPECT_EQ(Read(ends[0]), "through the pipe");
    ::close(ends[0]);
    r = fileio::OpenForStreaming("/dev/null", fileio::StreamMode::Replace);
    ASSERT_TRUE(r.ok()) << r.message;
    ::close(r.fd);
}

TEST_F(FileIo, AStreamingOpenThatFailsSaysWhy) {
    struct Case {
        std::string path;
        int error;
        const char* reason;
    } cases[] = {
        {dir_ + "/no/such/run.out", ENOENT, "No such file or directory"},
        {dir_ + "/share", EISDIR, "Is a directory"},
        {dir_ + "/share/.", EISDIR, "Is a directory"},
        {dir_ + "/loop", ELOOP, "Too many levels of symbolic links"},
        {dir_ + "/file.out/", ENOTDIR, "Not a directory"},  // a name with a slash after it is a folder's
        {dir_ + "/new.out/", EISDIR, "Is a directory"},
    };
    fs::create_symlink("loop", dir_ + "/loop");
    put(dir_ + "/file.out", "kept");
    for (const Case& c : cases) {
        int error = 0;
        std::string message;
        EXPECT_EQ(fileio::OpenStreamFile(c.path, fileio::StreamMode::Append, &error, &message), nullptr) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(message, "cannot open " + c.path + ": " + c.reason);
    }
    EXPECT_EQ(get(dir_ + "/file.out"), "kept");
    EXPECT_FALSE(fs::exists(dir_ + "/new.out"));
}

// Another user's link anywhere on the path (the file's own name, a folder
// on the way, a link reached through the user's own link) in a shared
// sticky folder is refused by a save and by a streaming open, before
// anything is written or made.
TEST_F(FileIo, AnotherUsersLinkAnywhereOnThePathIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    const std::string home = dir_ + "/home";
    fs::create_directory(home);
    const std::string important = home + "/important.bkf";
    const std::string shared = dir_ + "/shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    auto plant = [](const std::string& target, const std::string& link) {
        fs::create_symlink(target, link);
        return ::lchown(link.c_str(), 4321, 4321) == 0;
    };
    ASSERT_TRUE(plant(home, shared + "/dirlink"));
    ASSERT_TRUE(plant(important, shared + "/filelink"));
    ASSERT_TRUE(plant(shared + "/dirlink", shared + "/hop"));  // a planted link to a planted link
    fs::create_symlink(shared + "/dirlink", dir_ + "/mine");   // the user's own
    fs::create_symlink(shared + "/filelink", dir_ + "/mine.bkf");
    struct Case {
        std::string path, refused;
    } cases[] = {
        {shared + "/filelink", shared + "/filelink"},
        {shared + "/dirlink/important.bkf", shared + "/dirlink"},
        {shared + "/dirlink/new.bkf", shared + "/dirlink"},
        {shared + "/dirlink/../home/important.bkf", shared + "/dirlink"},
        {shared + "/hop/important.bkf", shared + "/hop"},
        {dir_ + "/mine/important.bkf", shared + "/dirlink"},
        {dir_ + "/mine.bkf", shared + "/filelink"},
    };
    const std::string tail = " is another user's link in a shared folder (sticky, writable by everyone)";
    for (const Case& c : cases) {
        put(important, "the user's work");
        ASSERT_EQ(::chmod(important.c_str(), 0600), 0);
        const std::string refusal = "cannot follow " + c.path + ": " +
                                    (c.refused == c.path ? "it" : "the link " + c.refused) + tail;
        const auto saved = WriteFileAtomically(c.path, "a project");
        EXPECT_EQ(saved.error, EACCES) << c.path;
        EXPECT_EQ(saved.message, refusal);
        for (fileio::StreamMode mode : {fileio::StreamMode::Replace, fileio::StreamMode::Append}) {
            const auto opened = fileio::OpenForStreaming(c.path, mode);
            EXPECT_FALSE(opened.ok()) << c.path;
            if (opened.ok()) ::close(opened.fd);
            EXPECT_EQ(opened.error, EACCES) << c.path;
            EXPECT_EQ(opened.message, refusal);
        }
        int e = 0;
        std::string refused;
        EXPECT_EQ(fileio::ResolveSaveTarget(c.path, &e, &refused), "") << c.path;
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(get(important), "the user's work") << c.path;
        EXPECT_EQ(modeOf(important), 0600u);
        EXPECT_FALSE(fs::exists(home + "/new.bkf"));
        EXPECT_TRUE(hidden(home).empty());
    }
    // Once the folder link is the user's own, the path is followed.
    ASSERT_EQ(::lchown((shared + "/dirlink").c_str(), ::geteuid(), ::getegid()), 0);
    const auto r = WriteFileAtomically(dir_ + "/mine/important.bkf", "saved");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(get(important), "saved");
    EXPECT_EQ(fileio::ResolveSaveTarget(dir_ + "/mine/important.bkf"), important);
}

// Another user swaps an entry of a shared sticky folder between a thing of
// their own and a link to the user's file, as fast as the kernel lets them,
// while the user saves and opens through it: what was checked is what is
// written, so the user's file is never written.
TEST_F(FileIo, AnEntryAnotherUserSwapsNeverSteersAWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the entries of another user";
    const std::string home = dir_ + "/home";
    fs::create_directory(home);
    const std::string important = home + "/important.bkf";
    const std::string shared = dir_ + "/shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    struct Case {
        const char* what;
        std::string saved;  // the path the user saves to
    } cases[] = {
        {"the file's own name", dir_ + "/out.bkf"},            // the user's link to shared/x
        {"a folder on the way", shared + "/x/important.bkf"},  // x a folder or a link to home
    };
    fs::create_symlink(shared + "/x", dir_ + "/out.bkf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(important, "the user's work");
        ASSERT_EQ(::chmod(important.c_str(), 0600), 0);
        fs::remove_all(shared + "/x");
        fs::remove_all(shared + "/y");
        const bool folder = c.saved != dir_ + "/out.bkf";
        // x: the other user's own file or folder; y: their link to the user's.
        if (folder) {
            fs::create_directory(shared + "/x");
            ASSERT_EQ(::chmod((shared + "/x").c_str(), 0777), 0);
            fs::create_symlink(home, shared + "/y");
        } else {
            put(shared + "/x", "theirs");
            ASSERT_EQ(::chmod((shared + "/x").c_str(), 0666), 0);
            fs::create_symlink(important, shared + "/y");
        }
        ASSERT_EQ(::lchown((shared + "/x").c_str(), 4321, 4321), 0);
        ASSERT_EQ(::lchown((shared + "/y").c_str(), 4321, 4321), 0);

        // The other user swaps x and y all the time, and also at each call the
        // saves make by name (above).
        const int at = ::open(shared.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(at, 0);
        std::atomic<bool> stop{false};
        std::atomic<long> swaps{0};
        std::thread swapper([&] {
            while (!stop)
                if (::renameat2(at, "x", at, "y", RENAME_EXCHANGE) == 0) ++swaps;
        });
        gSwapFolder = at;
        int written = 0;
        for (int k = 0; k < 400; ++k) {
            tSwapping = true;
            if (WriteFileAtomically(c.saved, "a project " + std::to_string(k)).ok()) ++written;
            const auto opened = fileio::OpenForStreaming(
                c.saved, k % 2 ? fileio::StreamMode::Append : fileio::StreamMode::Replace);
            tSwapping = false;
            if (opened.ok()) {
                EXPECT_TRUE(WriteAndClose(opened.fd, "a line\n"));
            }
        }
        stop = true;
        swapper.join();
        gSwapFolder = -1;
        ::close(at);
        EXPECT_GT(swaps.load(), 0);
        EXPECT_GT(written, 0);  // whenever the entry was the other user's own
        EXPECT_EQ(get(important), "the user's work");
        EXPECT_EQ(modeOf(important), 0600u);
        EXPECT_TRUE(hidden(home).empty());
        EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
    }
}

// The owner and group a save keeps, and the set-id bits that go with them:
// saves by an ordinary user (4321, of the groups 4321 and the team 4400).
TEST_F(FileIo, TheGroupIsKeptAndSetIdBitsOnlyWithTheOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const uid_t user = 4321, other = 4322;
    const gid_t own = 4321, team = 4400, stranger = 4322;
    struct Case {
        const char* what;
        mode_t folderMode;
        gid_t folderGroup;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t fileMode;
        std::vector<gid_t> groups;
        uid_t owner;  // expected after the save
        gid_t group;
        mode_t mode;
    } cases[] = {
        {"the user's file in a set-group-id team folder", 02775, team, user, own, 0640, {own, team}, user, own, 0640},
        {"the team's file there", 02775, team, user, team, 0660, {own, team}, user, team, 0660},
        {"set-id bits where owner and group are kept", 02775, team, user, team, 06755, {own, team}, user, team, 06755},
        {"another user's file: the owner is not kept", 0777, own, other, stranger, 06777, {own}, user, own, 0777},
        {"another user's file of the user's group", 0777, own, other, own, 02777, {own}, user, own, 0777},
        {"a group the user is not in", 0777, own, user, stranger, 04766, {own}, user, own, 0766},
        {"sticky bit kept without the set-id ones", 0777, own, other, stranger, 07777, {own}, user, own, 01777},
        {"a group the user is not in gets no rights through the new group",
         0777,
         own,
         user,
         stranger,
         0640,
         {own},
         user,
         own,
         0600},
    };
    for (const Case& c : cases) {
        const std::string folder = dir_ + "/team";
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), 0, c.folderGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string path = folder + "/plan.bkf";
        put(path, "old");
        ASSERT_EQ(::chown(path.c_str(), c.fileOwner, c.fileGroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        const int status = AsUser(user, c.groups, [&] { return WriteFileAtomically(path, "new").ok() ? 0 : 1; });
        ASSERT_EQ(status, 0) << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(get(path), "new") << c.what;
        EXPECT_EQ(st.st_uid, c.owner) << c.what;
        EXPECT_EQ(st.st_gid, c.group) << c.what;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what << ": " << std::oct << (st.st_mode & 07777);
    }
}

}  // namespace
