// The file library's writes and what guards them. Replacing a file:
// contents, mode, owner and group kept, links followed, read-only files
// left alone, stale temporaries removed, failures that keep the old file
// and say why. The rules of links, entries and shared folders: what
// another user placed or swaps at a name never steers a write, a second
// name of the user's file keeps its bytes. Access control lists: a save
// keeps the file's list and never widens it, also a teammate's save.
// Streaming opens (replace or append), the descriptors the program holds
// and the standard streams it was started without, and every spelling of
// a descriptor. The record of what a run reads: an output is never a file
// of its run, nor one the program noted as read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <csignal>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "as_user.h"
#include "file_spellings.h"
#include "streaming_steps.h"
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

// A swap of x and y made at the next check of access alone (1) and undone
// at the call by name after it (2): what the check asks, were it asked
// by name, would not be what the save then replaces.
std::atomic<int> gSwapAroundAccessCheck{0};

void SwapNow() {
    if (tSwapping && gSwapFolder >= 0) ::renameat2(gSwapFolder, "x", gSwapFolder, "y", RENAME_EXCHANGE);
    if (gSwapAroundAccessCheck == 2 && gSwapFolder >= 0) {
        ::renameat2(gSwapFolder, "x", gSwapFolder, "y", RENAME_EXCHANGE);
        gSwapAroundAccessCheck = 0;
    }
}

using fileio::testing::AtStreamingStep;
using fileio::testing::gAfterOpen;
using fileio::testing::gBeforeOpen;

// The error that setting a file's extended attribute `gFailingAttribute`
// fails with (0: none fails).
std::string gFailingAttribute;
int gAttributeError = 0;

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
    if (gSwapAroundAccessCheck == 1 && gSwapFolder >= 0) {
        ::renameat2(gSwapFolder, "x", gSwapFolder, "y", RENAME_EXCHANGE);
        gSwapAroundAccessCheck = 2;
    } else {
        SwapNow();
    }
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

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    static auto real = Real<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    if (gAttributeError != 0 && gFailingAttribute == name) {
        errno = gAttributeError;
        return -1;
    }
    return real(fd, name, value, size, flags);
}

namespace {
// The error that reading a file's access control list fails with (0: it
// is read).
int gListReadError = 0;
}  // namespace

extern "C" ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
    static auto real = Real<ssize_t (*)(const char*, const char*, void*, size_t)>("getxattr");
    if (gListReadError != 0 && std::strcmp(name, "system.posix_acl_access") == 0) {
        errno = gListReadError;
        return -1;
    }
    return real(path, name, value, size);
}

namespace {

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = (fs::temp_directory_path() / ("fileio_test_" + std::to_string(::getpid()))).string();
        fs::remove_all(dir_);
        fs::create_directories(dir_ + "/share");
        oldMask_ = ::umask(022);
        fileio::SetStreamingStepHook(AtStreamingStep);
    }
    void TearDown() override {
        fileio::SetStreamingStepHook(nullptr);
        gBeforeOpen = gAfterOpen = nullptr;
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

// The name of the user `uid` as the system knows it, or "user <uid>".
std::string NameOf(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry ? std::string(entry->pw_name) : "user " + std::to_string(uid);
}

const std::string kSharedFolder = "a folder that others may write";

// The refusal of another user's link `refused` (owned by `owner`, in a
// folder `where`, pointing to `target`) on the way of `path`.
std::string LinkRefusal(const std::string& path, const std::string& refused, uid_t owner, const std::string& where,
                        const std::string& target) {
    return "cannot follow " + path + ": " + (refused == path ? "it" : "the link " + refused) +
           " is another user's link (owned by " + NameOf(owner) + ") in " + where + ", pointing to " + target +
           "; only your own links and root's are followed there: write under the name it points to, or choose "
           "another name or folder";
}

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
    EXPECT_EQ(r.message, "cannot write " + dir_ + "/no/such/file: the folder " + dir_ +
                             "/no does not exist; choose an existing folder");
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

// A link that another user made in a folder others may write (a shared
// sticky folder as /tmp, a folder its group may write, a folder of another
// user) is not followed, as root neither: only the user's and root's are.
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
        {S_IFDIR | 01777, 0, 0, 1000, true, "the folder owner's link (root)"},
        {S_IFDIR | 01777, 2000, 2000, 1000, false, "a link of the folder's owner, another user"},
        {S_IFDIR | 0777, 0, 2000, 1000, false, "not sticky, everyone may write"},
        {S_IFDIR | 01775, 0, 2000, 1000, false, "sticky, its group may write"},
        {S_IFDIR | 02775, 1000, 2000, 1000, false, "the user's team folder, a team member's link"},
        {S_IFDIR | 02775, 1000, 1000, 1000, true, "the user's team folder, the user's link"},
        {S_IFDIR | 0755, 2000, 2000, 1000, false, "a folder of another user, its owner's link"},
        {S_IFDIR | 0755, 2000, 2000, 0, false, "a folder of another user, its owner's link, followed by root"},
        {S_IFDIR | 0755, 2000, 0, 0, true, "a folder of another user, root's own link, followed by root"},
        {S_IFDIR | 0755, 0, 2000, 1000, true, "a folder only root may write (only root put the link)"},
        {S_IFDIR | 0700, 1000, 2000, 1000, true, "the user's private folder"},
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
    EXPECT_EQ(r.message, LinkRefusal(planted, planted, 4321, kSharedFolder, important));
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

    // The link the rule allows is followed: the user's own in the shared
    // folder.
    ASSERT_EQ(::lchown(planted.c_str(), ::geteuid(), ::getegid()), 0);
    r = WriteFileAtomically(planted, "saved by its owner");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(get(important), "saved by its owner");
    EXPECT_EQ(modeOf(important), 0600u);
    EXPECT_TRUE(fs::is_symlink(planted));
    // The folder's owner is another user: their link is theirs to steer,
    // even in a folder only they may write.
    ASSERT_EQ(::lchown(planted.c_str(), 4321, 4321), 0);
    for (mode_t mode : {mode_t(01777), mode_t(0755)}) {
        ASSERT_EQ(::chown(shared.c_str(), 4321, 4321), 0);
        ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
        r = WriteFileAtomically(planted, "through the folder owner's link");
        EXPECT_EQ(r.error, EACCES) << std::oct << mode;
        EXPECT_EQ(get(important), "saved by its owner") << std::oct << mode;
    }
}

// A team's folder (2775) and a snapshot of it made with hard links
// (`cp -al`): a save of the project and a streaming open write a new file
// at its name and the snapshot keeps its bytes.
TEST_F(FileIo, ASaveInASnapshottedTeamFolderKeepsTheSnapshot) {
    const std::string team = dir_ + "/team", snapshot = dir_ + "/snapshot";
    fs::create_directory(team);
    ASSERT_EQ(::chmod(team.c_str(), 02775), 0);
    put(team + "/wood2.bkf", "the project as it was");
    fs::create_directory(snapshot);
    ASSERT_EQ(::link((team + "/wood2.bkf").c_str(), (snapshot + "/wood2.bkf").c_str()), 0);
    const auto saved = WriteFileAtomically(team + "/wood2.bkf", "the project as saved");
    ASSERT_TRUE(saved.ok()) << saved.message;
    EXPECT_EQ(get(team + "/wood2.bkf"), "the project as saved");
    EXPECT_EQ(get(snapshot + "/wood2.bkf"), "the project as it was");
    ASSERT_EQ(::link((team + "/wood2.bkf").c_str(), (snapshot + "/wood3.bkf").c_str()), 0);
    const auto opened = fileio::OpenForStreaming(team + "/wood2.bkf", fileio::StreamMode::Replace);
    ASSERT_TRUE(opened.ok()) << opened.message;
    EXPECT_TRUE(WriteAndClose(opened.fd, "the run"));
    EXPECT_EQ(get(team + "/wood2.bkf"), "the run");
    EXPECT_EQ(get(snapshot + "/wood3.bkf"), "the project as saved");
    EXPECT_TRUE(hidden(team).empty());
}

// Root names a file in a folder of another user (0755, theirs): the
// folder's owner's link is never followed, and a second name of root's
// file there is never written through: a save and a streaming open put a
// new file at the name.
TEST_F(FileIo, RootNeverWritesThroughWhatAnotherUsersFolderHolds) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
    const std::string precious = dir_ + "/precious";
    put(precious, "root's file");
    ASSERT_EQ(::chmod(precious.c_str(), 0600), 0);
    const std::string theirs = dir_ + "/outdir";
    fs::create_directory(theirs);
    ASSERT_EQ(::chmod(theirs.c_str(), 0755), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::link(precious.c_str(), (theirs + "/hard.out").c_str()), 0);
    fs::create_symlink(precious, theirs + "/sym.out");
    ASSERT_EQ(::lchown((theirs + "/sym.out").c_str(), 4321, 4321), 0);
    const std::string hard = theirs + "/hard.out", sym = theirs + "/sym.out";
    const std::string symSaid = LinkRefusal(sym, sym, 4321, "a folder of another user (" + NameOf(4321) + ")",
                                            precious);
    for (fileio::StreamMode mode : {fileio::StreamMode::Replace, fileio::StreamMode::Append}) {
        const auto opened = fileio::OpenForStreaming(hard, mode);
        ASSERT_TRUE(opened.ok()) << opened.message;
        EXPECT_TRUE(WriteAndClose(opened.fd, "+"));
        EXPECT_EQ(fileio::OpenForStreaming(sym, mode).message, symSaid);
    }
    EXPECT_EQ(get(hard), "++");
    EXPECT_EQ(get(precious), "root's file");
    EXPECT_TRUE(fileio::CheckStreamingTarget(hard).ok());
    EXPECT_EQ(WriteFileAtomically(sym, "the run").message, symSaid);
    const auto saved = WriteFileAtomically(hard, "the run");
    EXPECT_TRUE(saved.ok()) << saved.message;
    EXPECT_EQ(get(hard), "the run");
    EXPECT_EQ(get(precious), "root's file");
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

using appkit::testing::AsUser;
using appkit::testing::AsUserSays;

// Runs `act` in a forked child and returns the text it returned (the
// child may change its descriptors and session without touching the test).
std::string InChildSays(const std::function<std::string()>& act) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const std::string said = act();
        WriteAndClose(ends[1], said);
        ::_exit(0);
    }
    ::close(ends[1]);
    const std::string said = Read(ends[0]);
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return said;
}

// /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N name a
// descriptor the program holds: it is written as the shell opened it
// (`>> log` keeps the log's lines, nothing is emptied), also when another
// user opened it and the program could not open its file by name.
TEST_F(FileIo, ADescriptorTheProgramHoldsIsWrittenAsItIs) {
    const std::string log = dir_ + "/log";
    auto appendTo = [&](int at) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        EXPECT_EQ(::dup2(fd, at), at);
        ::close(fd);
    };
    const std::string names[] = {"/dev/stdout", "/dev/stderr", "/dev/fd/40", "/proc/self/fd/40"};
    for (const std::string& name : names) {
        put(log, "an earlier line\n");
        const std::string said = InChildSays([&] {
            appendTo(name == "/dev/stdout" ? 1 : name == "/dev/stderr" ? 2 : 40);
            std::string out;
            for (fileio::StreamMode mode : {fileio::StreamMode::Replace, fileio::StreamMode::Append}) {
                const auto checked = fileio::CheckStreamingTarget(name);
                const auto opened = fileio::OpenForStreaming(name, mode);
                out += (checked.ok() ? "" : checked.message) + (opened.ok() ? "ok " : opened.message);
                if (opened.ok()) WriteAndClose(opened.fd, "a line of the run\n");
            }
            return out;
        });
        EXPECT_EQ(said, "ok ok ") << name;
        EXPECT_EQ(get(log), "an earlier line\na line of the run\na line of the run\n") << name;
    }
    // A descriptor open for reading only, and none at all.
    const int reading = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    const std::string readOnly = "/dev/fd/" + std::to_string(reading);
    EXPECT_EQ(fileio::OpenForStreaming(readOnly, fileio::StreamMode::Append).message,
              "cannot write " + readOnly + ": it is open for reading only; choose another name or folder");
    ::close(reading);
    EXPECT_EQ(
        fileio::OpenForStreaming("/dev/fd/999", fileio::StreamMode::Replace).message,
        "cannot write /dev/fd/999: the program holds no such open file (" + std::string(std::strerror(EBADF)) + ")");
    EXPECT_EQ(get(log), "an earlier line\na line of the run\na line of the run\n");

    // Names that are no descriptor of the program: a number past the
    // largest descriptor (not one cut to 1), a descriptor as a folder, and
    // the descriptors of another process (the user's own), whose links
    // lead to the file it has open. The program's standard output (a pipe
    // to the test) and its standard input (the log, for reading) are
    // never written through them.
    const std::string theirs = dir_ + "/theirs.txt";
    put(theirs, "their file;");
    const std::string notOurs = InChildSays([&] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0 || ::dup2(ends[1], 1) != 1) return std::string("no pipe");
        const int input = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0 || ::dup2(input, 0) != 0) return std::string("no input");
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return std::string("no pipe");
        const pid_t other = ::fork();
        if (other == 0) {
            const int fd = ::open(theirs.c_str(), O_RDWR | O_APPEND);
            ::dup2(fd, 0);
            (void)!::write(ready[1], "r", 1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        (void)!::read(ready[0], &byte, 1);
        const std::string pid = std::to_string(other);
        std::string out;
        for (const std::string& name : {std::string("/dev/fd/4294967297"), std::string("/dev/stdout/"),
                                        std::string("/dev/fd/1/"), std::string("/proc/self/fd/1/")}) {
            const auto opened = fileio::OpenForStreaming(name, fileio::StreamMode::Append);
            const auto saved = WriteFileAtomically(name, "saved\n");
            if (opened.ok()) WriteAndClose(opened.fd, "streamed\n");
            out += name + (opened.ok() ? " opened" : "") + (saved.ok() ? " saved" : "") + "\n";
        }
        for (const auto& [what, name] : {std::pair<std::string, std::string>{"its fd folder", "/proc/" + pid + "/fd/0"},
                                         {"its thread's", "/proc/" + pid + "/task/" + pid + "/fd/0"}}) {
            const auto opened = fileio::OpenForStreaming(name, fileio::StreamMode::Append);
            out += what + (opened.ok() ? " opened" : ": " + opened.message) + "\n";
            if (opened.ok()) WriteAndClose(opened.fd, "+");
        }
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
        ::close(1);
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
        const std::string piped = Read(ends[0]);
        return out + (piped.empty() ? "" : "standard output: " + piped);
    });
    EXPECT_EQ(
        notOurs,
        "/dev/fd/4294967297\n/dev/stdout/\n/dev/fd/1/\n/proc/self/fd/1/\nits fd folder opened\nits thread's opened\n");
    EXPECT_EQ(get(theirs), "their file;++");
    EXPECT_EQ(get(log), "an earlier line\na line of the run\na line of the run\n");

    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // Root's shell opened a file in root's private folder; the program runs
    // as another user.
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    put(log, "root's line\n");
    ASSERT_EQ(::chmod(log.c_str(), 0600), 0);
    const int held = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(held, 0);
    const std::string said = AsUserSays(4321, {4321}, [&] {
        std::string out = ::open(log.c_str(), O_WRONLY) < 0 ? "" : "the file opens by name; ";
        for (const std::string& name : {"/dev/fd/" + std::to_string(held), "/proc/self/fd/" + std::to_string(held),
                                        "/proc/thread-self/fd/" + std::to_string(held)}) {
            const auto opened = fileio::OpenForStreaming(name, fileio::StreamMode::Replace);
            out += opened.ok() ? "ok " : opened.message;
            if (opened.ok()) WriteAndClose(opened.fd, "the user's line\n");
        }
        return out;
    });
    ::close(held);
    EXPECT_EQ(said, "ok ok ok ");
    EXPECT_EQ(get(log), "root's line\nthe user's line\nthe user's line\nthe user's line\n");
}

// /dev/tty in a program that has no controlling terminal (started from
// cron, or by setsid): the reason says so.
TEST_F(FileIo, NoControllingTerminalIsTheReasonTheTerminalIsRefused) {
    if (::access("/dev/tty", F_OK) != 0) GTEST_SKIP() << "this system has no /dev/tty";
    const std::string said = InChildSays([] {
        if (::setsid() < 0) return std::string("no new session");
        const auto opened = fileio::OpenForStreaming("/dev/tty", fileio::StreamMode::Append);
        return opened.ok() ? std::string("opened") : opened.message;
    });
    EXPECT_EQ(said,
              "cannot write /dev/tty: the program has no controlling terminal (it was started without one, as from "
              "cron or setsid); choose another name or folder");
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
    // Opened without waiting, it writes as a blocking descriptor.
    r = fileio::OpenForStreaming(path, fileio::StreamMode::Append);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(::fcntl(r.fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(r.fd);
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
}

TEST_F(FileIo, AStreamingOpenThatFailsSaysWhy) {
    struct Case {
        std::string path;
        int error;
        const char* reason;
    } cases[] = {
        {dir_ + "/no/such/run.out", ENOENT, ""},           {dir_ + "/share", EISDIR, "Is a directory"},
        {dir_ + "/share/.", EISDIR, "Is a directory"},     {dir_ + "/loop", ELOOP, "Too many levels of symbolic links"},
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
        EXPECT_EQ(message, *c.reason ? "cannot open " + c.path + ": " + c.reason
                                     : "cannot write " + c.path + ": the folder " + dir_ +
                                           "/no does not exist; choose an existing folder");
        // The check a program makes of all its outputs before it opens any
        // says the same of a path the walk cannot follow, where asked to;
        // a folder at the name itself is left to the open.
        const auto checked = fileio::CheckStreamingTarget(c.path, fileio::UnwalkablePath::Refused);
        EXPECT_EQ(checked.message, c.path == dir_ + "/share" ? std::string() : message) << c.path;
        EXPECT_TRUE(fileio::CheckStreamingTarget(c.path).ok()) << c.path;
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
        std::string path, refused, target;
    } cases[] = {
        {shared + "/filelink", shared + "/filelink", important},
        {shared + "/dirlink/important.bkf", shared + "/dirlink", home},
        {shared + "/dirlink/new.bkf", shared + "/dirlink", home},
        {shared + "/dirlink/../home/important.bkf", shared + "/dirlink", home},
        {shared + "/hop/important.bkf", shared + "/hop", shared + "/dirlink"},
        {dir_ + "/mine/important.bkf", shared + "/dirlink", home},
        {dir_ + "/mine.bkf", shared + "/filelink", important},
    };
    for (const Case& c : cases) {
        put(important, "the user's work");
        ASSERT_EQ(::chmod(important.c_str(), 0600), 0);
        const std::string refusal = LinkRefusal(c.path, c.refused, 4321, kSharedFolder, c.target);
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
        // x: the other user's own folder, or a file of the user's there (an
        // entry of the other user's is never written: EntryRefusal); y: the
        // other user's link to the user's.
        if (folder) {
            fs::create_directory(shared + "/x");
            ASSERT_EQ(::chmod((shared + "/x").c_str(), 0777), 0);
            ASSERT_EQ(::lchown((shared + "/x").c_str(), 4321, 4321), 0);
            fs::create_symlink(home, shared + "/y");
        } else {
            put(shared + "/x", "the user's scratch");
            ASSERT_EQ(::chmod((shared + "/x").c_str(), 0666), 0);
            fs::create_symlink(important, shared + "/y");
        }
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

// The save's check that the user may write the file is made on the file
// the walk judged, not on whatever its name holds at that moment: root's
// file at the name, and the user's own for the moment of the check only,
// is refused as root's and kept.
TEST_F(FileIo, TheWriteCheckOfASaveAsksTheFileTheWalkJudged) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const uid_t user = 4321;
    const std::string folder = dir_ + "/mine";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), user, user), 0);
    put(folder + "/x", "root's work");  // root's, 0644
    put(folder + "/y", "the user's");
    ASSERT_EQ(::chown((folder + "/y").c_str(), user, user), 0);
    const int at = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(at, 0);
    gSwapFolder = at;
    const std::string said = AsUserSays(user, {user}, [&] {
        gSwapAroundAccessCheck = 1;
        const auto r = WriteFileAtomically(folder + "/x", "new");
        const bool swapped = gSwapAroundAccessCheck == 0;
        return std::string(swapped ? "" : "no swap: ") + (r.ok() ? std::string("saved") : r.message);
    });
    gSwapFolder = -1;
    ::close(at);
    EXPECT_EQ(said, folder + "/x is read-only: it belongs to " + NameOf(0) +
                        ", and its permissions do not let you write it; save a copy under another name, or ask " +
                        NameOf(0) + " to let you write it");
    EXPECT_EQ(get(folder + "/x"), "root's work");
    EXPECT_EQ(get(folder + "/y"), "the user's");
    EXPECT_TRUE(hidden(folder).empty());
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
        {"another user's file of the team in a folder of the user's group: the group alone is given",
         0777,
         own,
         other,
         team,
         0664,
         {own, team},
         user,
         team,
         0664},
        {"a group the user is not in", 0777, own, user, stranger, 04766, {own}, user, own, 0766},
        {"sticky bit kept without the set-id ones", 0777, own, other, stranger, 07777, {own}, user, own, 01777},
        // Its group keeps its read by a named entry: the mode's group bits
        // show the list's mask.
        {"a group the user is not in gets no rights through the new group",
         0777,
         own,
         user,
         stranger,
         0640,
         {own},
         user,
         own,
         0640},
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

// What the check before the streaming opens, the two streaming opens and
// then a save say of `path`: "ok" or the message, one line each.
std::string WhatWritesSay(const std::string& path, const std::string& text) {
    std::string said;
    const auto checked = fileio::CheckStreamingTarget(path);
    said += "check: " + (checked.ok() ? std::string("ok") : checked.message) + "\n";
    for (fileio::StreamMode mode : {fileio::StreamMode::Replace, fileio::StreamMode::Append}) {
        const auto opened = fileio::OpenForStreaming(path, mode);
        said += std::string(mode == fileio::StreamMode::Replace ? "replace" : "append") + ": " +
                (opened.ok() ? std::string("ok") : opened.message) + "\n";
        if (opened.ok()) WriteAndClose(opened.fd, text);
    }
    const auto saved = WriteFileAtomically(path, text);
    said += "save: " + (saved.ok() ? std::string("ok") : saved.message) + "\n";
    return said;
}

// Which entries a user may write into, as the kernel's protection of
// shared folders at its strictest has it, and more; a file with other hard
// links is not refused (a save and a streaming open put a new file at the
// name).
TEST_F(FileIo, TheRuleOfEntriesThatMayBeWritten) {
    auto entry = [](mode_t type, uid_t owner, nlink_t links) {
        struct stat st {};
        st.st_mode = type | 0666;
        st.st_uid = owner;
        st.st_nlink = links;
        return st;
    };
    const std::string shared = "another user's file in a shared folder (sticky, writable by others)";
    const std::string deviceShared = "a device in a folder that others may write";
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        struct stat entry;
        uid_t user;
        std::string refusal;  // "": it may be written
    } cases[] = {
        {"another user's file in /tmp", 01777, 0, entry(S_IFREG, 2000, 1), 1000, shared},
        {"root is held to it too", 01777, 1000, entry(S_IFREG, 2000, 1), 0, shared},
        {"a sticky folder only its group may write", 01770, 0, entry(S_IFREG, 2000, 1), 1000, shared},
        {"the user's own file there", 01777, 0, entry(S_IFREG, 1000, 1), 1000, ""},
        {"the folder owner's file there", 01777, 3000, entry(S_IFREG, 3000, 1), 1000, ""},
        {"a sticky folder nobody else may write", 01755, 0, entry(S_IFREG, 2000, 1), 1000, ""},
        {"a folder that is not sticky", 0777, 0, entry(S_IFREG, 2000, 1), 1000, ""},
        {"a FIFO of the user's own", 0755, 1000, entry(S_IFIFO, 1000, 1), 1000, "a FIFO, not a regular file"},
        {"a socket", 0755, 1000, entry(S_IFSOCK, 1000, 1), 1000, "a socket, not a regular file"},
        {"/dev/null: the folder owner's device", 0755, 0, entry(S_IFCHR, 0, 1), 1000, ""},
        {"the user's terminal", 0755, 0, entry(S_IFCHR, 1000, 1), 1000, ""},
        {"another user's terminal", 0755, 0, entry(S_IFCHR, 2000, 1), 1000, "another user's device"},
        {"a device in /tmp", 01777, 0, entry(S_IFCHR, 0, 1), 1000, deviceShared},
        {"the user's device in a folder its group may write", 0775, 1000, entry(S_IFCHR, 1000, 1), 1000, deviceShared},
        {"the user's device in a folder of another user", 0755, 2000, entry(S_IFCHR, 1000, 1), 1000, deviceShared},
        {"a disk device", 0755, 0, entry(S_IFBLK, 0, 1), 1000, "a disk device, not a regular file"},
        {"another user's file with a second name", 0755, 1000, entry(S_IFREG, 2000, 2), 1000, ""},
        {"the user's own file with a second name in a folder others may write", 0777, 1000, entry(S_IFREG, 1000, 2),
         1000, ""},
        {"the user's own file with a second name in a team folder (2775)", 02775, 1000, entry(S_IFREG, 1000, 2), 1000,
         ""},
        {"the user's own file with a second name in /tmp", 01777, 0, entry(S_IFREG, 1000, 2), 1000, ""},
        {"the folder owner's file with a second name in /tmp", 01777, 0, entry(S_IFREG, 0, 3), 1000, ""},
        {"root's own file with a second name in /tmp", 01777, 0, entry(S_IFREG, 0, 2), 0, ""},
        {"in a folder its group may write", 0770, 1000, entry(S_IFREG, 1000, 2), 1000, ""},
        {"the user's file with a second name in a folder of another user", 0755, 2000, entry(S_IFREG, 1000, 2), 1000,
         ""},
        {"root's file with a second name in a folder of another user", 0755, 2000, entry(S_IFREG, 0, 2), 0, ""},
        {"the user's own file with a second name in a private folder", 0755, 1000, entry(S_IFREG, 1000, 2), 1000, ""},
        {"root's own file with a second name in a folder of root's", 0755, 0, entry(S_IFREG, 0, 2), 0, ""},
        {"a folder is left to the open", 01777, 0, entry(S_IFDIR, 2000, 2), 1000, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileio::EntryRefusal(c.folderMode, c.folderOwner, c.entry, c.user), c.refusal) << c.what;
    }
}

// An ordinary user (4321) writes at names where another user (4322) placed
// something: in a shared sticky folder their file or FIFO, a socket, a
// second name of the user's own file, and in a folder of the user's that
// others may write a hard link to their own file or to the user's. Their
// file, FIFO and socket are refused at once by a save, both streaming
// opens and the check, with a message that names it and says what to do;
// at a second name a new file takes the name. Nothing is written into what
// they placed, whatever fs.protected_regular, fs.protected_fifos and
// fs.protected_hardlinks say. /dev/null takes what is streamed to it.
TEST_F(FileIo, WhatAnotherUserPlacedAtTheNameIsNeverWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const uid_t user = 4321, other = 4322;
    const std::string shared = dir_ + "/shared", open = dir_ + "/open";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_directory(open);  // the user's, not sticky, that others may write
    ASSERT_EQ(::chown(open.c_str(), user, user), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    auto theirs = [&](const std::string& path, mode_t mode) {
        EXPECT_EQ(::chown(path.c_str(), other, other), 0) << path;
        EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
    };
    put(shared + "/out.dat", "their file");
    theirs(shared + "/out.dat", 0666);
    ASSERT_EQ(::mkfifo((shared + "/fifo").c_str(), 0666), 0);
    theirs(shared + "/fifo", 0666);
    ASSERT_EQ(::mkfifo((shared + "/read.fifo").c_str(), 0666), 0);
    theirs(shared + "/read.fifo", 0666);
    put(open + "/theirs.dat", "their file");
    theirs(open + "/theirs.dat", 0666);
    ASSERT_EQ(::link((open + "/theirs.dat").c_str(), (open + "/hard.dat").c_str()), 0);
    // A socket they listen at.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = shared + "/sock";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    theirs(socketPath, 0777);
    // The other user reads their FIFO all the time.
    const int reader = ::open((shared + "/read.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Files the rule lets the user write: the user's own, the folder owner's.
    put(shared + "/mine.dat", "old");
    ASSERT_EQ(::chown((shared + "/mine.dat").c_str(), user, user), 0);
    put(shared + "/root.dat", "old");
    ASSERT_EQ(::chmod((shared + "/root.dat").c_str(), 0666), 0);
    // A second name of the user's own file, in the folder others may write
    // and in the shared one (where fs.protected_hardlinks is 0, anyone may
    // make it).
    put(open + "/two.dat", "old");
    ASSERT_EQ(::chown((open + "/two.dat").c_str(), user, user), 0);
    ASSERT_EQ(::link((open + "/two.dat").c_str(), (open + "/two-again.dat").c_str()), 0);
    fs::create_directory(dir_ + "/home");
    ASSERT_EQ(::chown((dir_ + "/home").c_str(), user, user), 0);
    put(dir_ + "/home/precious.dat", "the user's precious data");
    ASSERT_EQ(::chown((dir_ + "/home/precious.dat").c_str(), user, user), 0);
    ASSERT_EQ(::chmod((dir_ + "/home/precious.dat").c_str(), 0600), 0);
    ASSERT_EQ(::link((dir_ + "/home/precious.dat").c_str(), (shared + "/run.out").c_str()), 0);

    const std::string choose = "; choose another name or folder";
    auto refused = [&](const std::string& path, const std::string& why) {
        return "cannot write " + path + ": it is " + why + choose;
    };
    auto notRegular = [&](const std::string& path, const std::string& kind) {
        return "cannot replace " + path + ": it is " + kind + ", not a regular file" + choose;
    };
    const std::string sticky = "another user's file in a shared folder (sticky, writable by others)";
    struct Case {
        std::string path, save, stream;
    } cases[] = {
        {shared + "/out.dat", refused(shared + "/out.dat", sticky), refused(shared + "/out.dat", sticky)},
        {shared + "/fifo", notRegular(shared + "/fifo", "a FIFO"),
         refused(shared + "/fifo", "a FIFO, not a regular file")},
        {shared + "/read.fifo", notRegular(shared + "/read.fifo", "a FIFO"),
         refused(shared + "/read.fifo", "a FIFO, not a regular file")},
        {socketPath, notRegular(socketPath, "a socket"), refused(socketPath, "a socket, not a regular file")},
        // A save and a streaming open put a new file at a name with other
        // hard links: the other names keep their bytes.
        {open + "/hard.dat", "ok", "ok"},
        {open + "/two.dat", "ok", "ok"},
        {shared + "/run.out", "ok", "ok"},
        // Written as the user expects: the streaming opens write into the
        // file the save made; the kernel lets nobody but its owner replace
        // the folder owner's file in a sticky folder, and nobody replaces
        // /dev/null.
        {shared + "/mine.dat", "ok", "ok"},
        {shared + "/root.dat",
         "cannot replace " + shared +
             "/root.dat: it is the folder owner's file in a shared folder (sticky), which only its owner may replace" +
             choose,
         "ok"},
        {"/dev/null", notRegular("/dev/null", "a device"), "ok"},
    };
    for (const Case& c : cases) {
        const std::string said = AsUserSays(user, {user}, [&] { return WhatWritesSay(c.path, "the user's run"); });
        EXPECT_EQ(said, "check: " + c.stream + "\nreplace: " + c.stream + "\nappend: " + c.stream +
                            "\nsave: " + c.save + "\n")
            << c.path;
        if (c.save == "ok") {
            EXPECT_EQ(get(c.path), "the user's run") << c.path;
        } else if (c.stream == "ok" && c.path != "/dev/null") {
            EXPECT_EQ(get(c.path), "the user's runthe user's run") << c.path;
        }
    }
    EXPECT_EQ(get(dir_ + "/home/precious.dat"), "the user's precious data");
    EXPECT_EQ(get(shared + "/out.dat"), "their file");
    EXPECT_EQ(get(open + "/theirs.dat"), "their file");
    EXPECT_EQ(Read(reader), "");
    EXPECT_EQ(get(open + "/two-again.dat"), "old");
    EXPECT_TRUE(hidden(shared).empty());
    EXPECT_TRUE(hidden(open).empty());
    ::close(reader);
    ::close(listener);
}

// Another user puts something at the name at the very moment of the
// streaming open's final open (after everything was checked): whatever it
// is, it is not the file the walk judged, and nothing is written to it (a
// link is not followed, no file is emptied or appended to): the open is
// refused and names the race.
TEST_F(FileIo, WhatIsPutAtTheNameAtTheFinalOpenIsNeverWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the entries of another user";
    const std::string important = dir_ + "/important.bkf";
    const std::string shared = dir_ + "/shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const uid_t other = 4321;
    int reader = -1;
    const std::string swappedLink = "cannot write " + dir_ +
                                    "/run.out: a link was put at its name as it was opened, and a link put there is "
                                    "never followed; try again, or choose another name or folder";
    const std::string becameFifo = "cannot write " + shared +
                                   "/run.out: it became a FIFO or a socket as it was opened, not a regular file; "
                                   "choose another name or folder";
    const std::string anotherFile = "cannot write " + shared +
                                    "/run.out: another file was put at its name as it was opened; try again";
    struct Case {
        const char* what;
        std::string path;
        bool existed;  // what the walk saw: nothing, or a file of the user's
        std::function<void()> put;
        std::string said;
    } cases[] = {
        {"a link to the user's file", dir_ + "/run.out", false,
         [&] { fs::create_symlink(important, dir_ + "/run.out"); }, swappedLink},
        {"a link in place of the user's file", dir_ + "/run.out", true,
         [&] {
             fs::remove(dir_ + "/run.out");
             fs::create_symlink(important, dir_ + "/run.out");
         },
         swappedLink},
        {"their FIFO they read", shared + "/run.out", false,
         [&] {
             ASSERT_EQ(::mkfifo((shared + "/run.out").c_str(), 0666), 0);
             ASSERT_EQ(::lchown((shared + "/run.out").c_str(), other, other), 0);
             reader = ::open((shared + "/run.out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         },
         becameFifo},
        {"a second name of the user's file in a shared folder", shared + "/run.out", true,
         [&] {
             fs::remove(shared + "/run.out");
             ASSERT_EQ(::link(important.c_str(), (shared + "/run.out").c_str()), 0);
         },
         anotherFile},
        {"their file in a shared folder", shared + "/run.out", true,
         [&] {
             fs::remove(shared + "/run.out");
             put(shared + "/run.out", "their file");
             ASSERT_EQ(::chmod((shared + "/run.out").c_str(), 0666), 0);
             ASSERT_EQ(::chown((shared + "/run.out").c_str(), other, other), 0);
         },
         anotherFile},
    };
    for (const Case& c : cases) {
        for (fileio::StreamMode mode : {fileio::StreamMode::Replace, fileio::StreamMode::Append}) {
            put(important, "the user's work");
            fs::remove(c.path);
            if (c.existed) put(c.path, "the user's last run");
            gBeforeOpen = c.put;
            const auto opened = fileio::OpenForStreaming(c.path, mode);
            EXPECT_FALSE(gBeforeOpen) << c.what << ": the final open was not reached";
            gBeforeOpen = nullptr;
            EXPECT_FALSE(opened.ok()) << c.what;
            if (opened.ok()) WriteAndClose(opened.fd, "the run");
            EXPECT_EQ(opened.message, c.said) << c.what;
            EXPECT_EQ(get(important), "the user's work") << c.what;
            if (reader >= 0) {
                EXPECT_EQ(Read(reader), "") << c.what;
                ::close(reader);
                reader = -1;
            }
        }
    }
    EXPECT_EQ(get(shared + "/run.out"), "their file");

    // Their FIFO that nobody reads, put there at the final open: the open
    // fails at once instead of waiting for a reader (in a child that is
    // stopped after 20 seconds).
    fs::remove(shared + "/run.out");
    gBeforeOpen = [&] {
        ::mkfifo((shared + "/run.out").c_str(), 0666);
        ::lchown((shared + "/run.out").c_str(), other, other);
    };
    const std::string said = AsUserSays(0, {0}, [&] {
        const auto opened = fileio::OpenForStreaming(shared + "/run.out", fileio::StreamMode::Replace);
        return opened.ok() ? std::string("opened") : opened.message;
    });
    gBeforeOpen = nullptr;
    EXPECT_EQ(said, becameFifo);
}

// A second name of the user's output made elsewhere as it is opened (a
// snapshot, another user's hard link): the open finds the file the walk
// judged, but with another name now, and never writes through it: a new
// file takes the name, and the second name keeps the old bytes.
TEST_F(FileIo, ASecondNameAddedAsTheOutputIsOpenedKeepsItsBytes) {
    const std::string out = dir_ + "/run.out", second = dir_ + "/share/snapshot.out";
    for (fileio::StreamMode mode : {fileio::StreamMode::Replace, fileio::StreamMode::Append}) {
        fs::remove(out);
        fs::remove(second);
        put(out, "the last run;");
        gBeforeOpen = [&] { ASSERT_EQ(::link(out.c_str(), second.c_str()), 0); };
        const auto opened = fileio::OpenForStreaming(out, mode);
        EXPECT_FALSE(gBeforeOpen) << "the final open was not reached";
        gBeforeOpen = nullptr;
        ASSERT_TRUE(opened.ok()) << opened.message;
        EXPECT_TRUE(WriteAndClose(opened.fd, "this run;"));
        EXPECT_EQ(get(second), "the last run;") << static_cast<int>(mode);
        EXPECT_EQ(get(out), mode == fileio::StreamMode::Append ? "the last run;this run;" : "this run;")
            << static_cast<int>(mode);
    }
}

// The output's name taken away as it is opened and put back before the
// open's failure is looked into (the same file again): the refusal names
// the race, not the system's "No such file". Also where the old bytes of a
// file with a second name are read to be appended to.
TEST_F(FileIo, ANameTakenAwayAtTheOpenIsRefusedAsTheRace) {
    const std::string out = dir_ + "/run.out", away = dir_ + "/run.away", second = dir_ + "/share/second.out";
    const std::string taken = "cannot write " + out + ": its file was taken from its name as it was opened; try again";
    const struct {
        const char* what;
        bool secondName;
        fileio::StreamMode mode;
    } cases[] = {
        {"replaced", false, fileio::StreamMode::Replace},
        {"appended to", false, fileio::StreamMode::Append},
        {"appended to, with a second name (its old bytes read)", true, fileio::StreamMode::Append},
    };
    for (const auto& c : cases) {
        fs::remove(out);
        fs::remove(second);
        put(out, "the last run");
        if (c.secondName) {
            ASSERT_EQ(::link(out.c_str(), second.c_str()), 0);
        }
        gBeforeOpen = [&] { ASSERT_EQ(::rename(out.c_str(), away.c_str()), 0); };
        gAfterOpen = [&] { ASSERT_EQ(::rename(away.c_str(), out.c_str()), 0); };
        const auto opened = fileio::OpenForStreaming(out, c.mode);
        EXPECT_FALSE(gBeforeOpen || gAfterOpen) << c.what << ": the open was not reached";
        gBeforeOpen = gAfterOpen = nullptr;
        EXPECT_EQ(opened.message, taken) << c.what;
        if (opened.ok()) ::close(opened.fd);
        EXPECT_EQ(get(out), "the last run") << c.what;
        EXPECT_TRUE(hidden(dir_).empty()) << c.what;
    }
}

// A name whose open failed (here a folder was put at it) and that then
// holds nothing, or a FIFO, is said to be so: the race, not the system's
// reason for the folder.
TEST_F(FileIo, ANameThatChangesAfterAFailedOpenIsSaidAsSuch) {
    const std::string out = dir_ + "/run.out";
    const struct {
        const char* what;
        std::function<void()> after;
        std::string said;
    } cases[] = {
        {"gone", [&] { fs::remove(out); },
         "cannot write " + out + ": its file was taken from its name as it was opened; try again"},
        {"a FIFO",
         [&] {
             fs::remove(out);
             ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
         },
         "cannot write " + out +
             ": it became a FIFO or a socket as it was opened, not a regular file; choose "
             "another name or folder"},
    };
    for (const auto& c : cases) {
        fs::remove(out);
        put(out, "the last run");
        gBeforeOpen = [&] {
            fs::remove(out);
            fs::create_directory(out);
        };
        gAfterOpen = c.after;
        const auto opened = fileio::OpenForStreaming(out, fileio::StreamMode::Replace);
        EXPECT_FALSE(gBeforeOpen || gAfterOpen) << c.what << ": the open was not reached";
        gBeforeOpen = gAfterOpen = nullptr;
        if (opened.ok()) ::close(opened.fd);
        EXPECT_EQ(opened.message, c.said) << c.what;
    }
}

// Another process flips the name of the user's output (in a folder it
// may write) to another name of the user's other file (the victim) and
// back, at the moments a streaming open leaves to it: between the walk and
// the open, and between the open and the check. Only the file the walk
// judged is written, or the open is refused naming the race; the victim
// keeps its bytes, and so do the user's last run and its snapshot.
TEST_F(FileIo, ANameSwappedAsItIsOpenedNeverReachesAnotherFile) {
    const std::string team = dir_ + "/team", out = team + "/out.txt", victim = dir_ + "/victim.txt";
    const std::string spare = team + "/.spare", secondName = team + "/.second", link = team + "/.link";
    fs::create_directory(team);
    auto rename = [](const std::string& from, const std::string& to) {
        ASSERT_EQ(::rename(from.c_str(), to.c_str()), 0) << from;
    };
    const std::string anotherFile = "cannot write " + out +
                                    ": another file was put at its name as it was opened; try again";
    const std::string aLink = "cannot write " + out +
                              ": a link was put at its name as it was opened, and a link put there is never "
                              "followed; try again, or choose another name or folder";
    enum class Was { None, Plain, Snapshotted };  // a snapshotted file has a second name
    struct Case {
        const char* what;
        Was was;
        std::string intruder;  // what is put at the name and taken away
        std::vector<fileio::StreamMode> modes;
        std::string said;
    } cases[] = {
        {"plain -> the victim's second name -> plain",
         Was::Plain,
         secondName,
         {fileio::StreamMode::Replace, fileio::StreamMode::Append},
         anotherFile},
        {"none -> the victim's second name -> none",
         Was::None,
         secondName,
         {fileio::StreamMode::Replace, fileio::StreamMode::Append},
         anotherFile},
        // The old bytes of a file with other names, read by name to append.
        {"snapshotted -> the victim's second name -> snapshotted",
         Was::Snapshotted,
         secondName,
         {fileio::StreamMode::Append},
         anotherFile},
        {"snapshotted -> a link to the victim -> snapshotted",
         Was::Snapshotted,
         link,
         {fileio::StreamMode::Append},
         aLink},
    };
    for (const Case& c : cases) {
        for (fileio::StreamMode mode : c.modes) {
            SCOPED_TRACE(std::string(c.what) + (mode == fileio::StreamMode::Append ? ", append" : ", replace"));
            put(victim, "the user's work");
            for (const std::string& name : {out, secondName, link, team + "/snapshot"}) fs::remove(name);
            ASSERT_EQ(::link(victim.c_str(), secondName.c_str()), 0);
            fs::create_symlink(victim, link);
            if (c.was != Was::None) put(out, "the last run");
            if (c.was == Was::Snapshotted) {
                ASSERT_EQ(::link(out.c_str(), (team + "/snapshot").c_str()), 0);
            }
            gBeforeOpen = [&] {
                if (c.was != Was::None) rename(out, spare);
                rename(c.intruder, out);
            };
            // The intruder's name is taken away: the victim has one name
            // again by the time the open checks what it opened.
            gAfterOpen = [&] {
                ASSERT_EQ(::unlink(out.c_str()), 0);
                if (c.was != Was::None) rename(spare, out);
            };
            const auto opened = fileio::OpenForStreaming(out, mode);
            EXPECT_TRUE(!gBeforeOpen && !gAfterOpen) << "the open did not reach both steps";
            if (opened.ok()) WriteAndClose(opened.fd, "the run");
            EXPECT_EQ(opened.message, c.said);
            EXPECT_EQ(get(victim), "the user's work");
            EXPECT_EQ(c.was == Was::None ? !fs::exists(out) : get(out) == "the last run", true);
            if (c.was == Was::Snapshotted) {
                EXPECT_EQ(get(team + "/snapshot"), "the last run");
            }
            std::vector<std::string> left = hidden(team);  // no temporary, nothing spare
            std::erase_if(left, [&](const std::string& name) { return name == ".link" || name == ".second"; });
            EXPECT_EQ(left, std::vector<std::string>());
        }
    }

    // An ordinary user (4321) whose own output the name held: the open of
    // root's victim at the name is refused by the system, and that is the
    // race, not the user's rights.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chown(team.c_str(), 4321, 4321), 0);
    put(victim, "the user's work");
    for (const std::string& name : {out, secondName}) fs::remove(name);
    ASSERT_EQ(::link(victim.c_str(), secondName.c_str()), 0);
    put(out, "the last run");
    ASSERT_EQ(::chown(out.c_str(), 4321, 4321), 0);
    gBeforeOpen = [&] {
        rename(out, spare);
        rename(secondName, out);
    };
    gAfterOpen = [&] {
        ASSERT_EQ(::unlink(out.c_str()), 0);
        rename(spare, out);
    };
    const std::string said = AsUserSays(4321, {4321}, [&] {
        const auto opened = fileio::OpenForStreaming(out, fileio::StreamMode::Append);
        return opened.ok() ? std::string("opened") : opened.message;
    });
    EXPECT_EQ(said, anotherFile);
    EXPECT_EQ(get(victim), "the user's work");
    EXPECT_EQ(get(out), "the last run");
}

// Rows an ordinary user (4321) reaches that root never does: a file the
// user may not write, in a folder the user may write, is left alone.
TEST_F(FileIo, AFileTheUserMayNotWriteIsLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const uid_t user = 4321;
    const std::string folder = dir_ + "/mine";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), user, user), 0);
    const std::string path = folder + "/bgrova.ini";
    // Root's, with write bits, not the user's: one they may read, one they
    // may not even read. The refusal says which, whose file it is and what
    // to do.
    const std::string root = NameOf(0);
    const std::string advice = "; save a copy under another name, or ask " + root + " to let you write it";
    const struct {
        mode_t mode;
        std::string said;
    } cases[] = {
        {0644, " is read-only: it belongs to " + root + ", and its permissions do not let you write it" + advice},
        {0600, " is neither readable nor writable for you: it belongs to " + root +
                   ", and its permissions do not let you read or write it" + advice},
    };
    for (const auto& c : cases) {
        put(path, "[Preferences]\n");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const std::string said = AsUserSays(user, {user}, [&] {
            const auto r = WriteFileAtomically(path, "changed");
            return std::to_string(r.readOnly) + " " + std::to_string(r.error) + " " + r.message + " " +
                   std::to_string(fileio::IsReadOnlyFile(path));
        });
        EXPECT_EQ(said, "1 " + std::to_string(EACCES) + " " + path + c.said + " 1");
        EXPECT_EQ(get(path), "[Preferences]\n");
        EXPECT_EQ(modeOf(path), c.mode);
        EXPECT_TRUE(hidden(folder).empty());
    }
}

// A stream over a file the user may not write (root's, or their own
// without a write bit) is refused with the system's reason, never blamed
// on a race at its name; the file keeps its bytes.
TEST_F(FileIo, AStreamOverAFileTheUserMayNotWriteSaysWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const uid_t user = 4321;
    const std::string folder = dir_ + "/mine", path = folder + "/run.out";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), user, user), 0);
    const struct {
        const char* what;
        uid_t owner;
        mode_t mode;
    } cases[] = {{"root's", 0, 0644}, {"the user's, read-only", user, 0444}};
    for (const auto& c : cases) {
        put(path, "the last run");
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        for (fileio::StreamMode mode : {fileio::StreamMode::Replace, fileio::StreamMode::Append}) {
            const std::string said = AsUserSays(user, {user}, [&] {
                const auto opened = fileio::OpenForStreaming(path, mode);
                if (opened.ok()) ::close(opened.fd);
                return opened.ok() ? std::string("opened") : opened.message;
            });
            EXPECT_EQ(said, "cannot open " + path + ": " + std::strerror(EACCES)) << c.what;
            EXPECT_EQ(get(path), "the last run") << c.what;
        }
    }
}

// A chain of links is followed up to 40 links, as the kernel's own limit;
// a relative path and links with relative texts (`..` in them) are walked
// from the current folder, and the file a save replaces is named as the
// walk reached it. As an ordinary user, in a child (it changes its folder).
TEST_F(FileIo, LinkChainsAndRelativePaths) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const uid_t user = 4321;
    const std::string top = dir_ + "/rel";
    fs::create_directories(top + "/a/b/deep");
    for (const std::string& f : {top, top + "/a", top + "/a/b", top + "/a/b/deep"})
        ASSERT_EQ(::chown(f.c_str(), user, user), 0);
    const std::string here = top + "/a/b";
    // c0 -> c1 -> ... -> c40 -> chain.bkf: from c1 40 links, from c0 41.
    for (int k = 0; k <= 40; ++k)
        fs::create_symlink(k == 40 ? std::string("chain.bkf") : "c" + std::to_string(k + 1),
                           here + "/c" + std::to_string(k));
    fs::create_symlink("deep/plan.bkf", here + "/sub.bkf");
    fs::create_symlink("../../up.bkf", here + "/up.bkf");
    fs::create_symlink("../b/../../mid.bkf", here + "/mid.bkf");
    fs::create_symlink("deep/../../in.bkf", here + "/in.bkf");
    const std::string said = AsUserSays(user, {user}, [&] {
        if (::chdir(here.c_str()) != 0) return std::string("no chdir");
        std::string out;
        for (const char* path :
             {"c1", "c0", "plain.bkf", "../b/plain2.bkf", "sub.bkf", "up.bkf", "mid.bkf", "in.bkf"}) {
            const auto saved = WriteFileAtomically(path, path);
            const auto opened = fileio::OpenForStreaming(path, fileio::StreamMode::Append);
            if (opened.ok()) WriteAndClose(opened.fd, "+");
            int error = 0;
            const std::string target = fileio::ResolveSaveTarget(path, &error);
            out += std::string(path) + ": " + (saved.ok() ? "saved" : saved.message) + ", " +
                   (opened.ok() ? "opened" : opened.message) + ", " + (error ? std::strerror(error) : target) + "\n";
        }
        return out;
    });
    const std::string loop = std::strerror(ELOOP);
    EXPECT_EQ(said,
              "c1: saved, opened, chain.bkf\n"
              "c0: cannot follow c0: " +
                  loop + ", cannot open c0: " + loop + ", " + loop +
                  "\n"
                  "plain.bkf: saved, opened, plain.bkf\n"
                  "../b/plain2.bkf: saved, opened, ../b/plain2.bkf\n"
                  "sub.bkf: saved, opened, deep/plan.bkf\n"
                  "up.bkf: saved, opened, ../../up.bkf\n"
                  "mid.bkf: saved, opened, ../../mid.bkf\n"
                  "in.bkf: saved, opened, ../in.bkf\n");
    EXPECT_EQ(get(here + "/chain.bkf"), "c1+");
    EXPECT_EQ(get(here + "/plain.bkf"), "plain.bkf+");
    EXPECT_EQ(get(here + "/plain2.bkf"), "../b/plain2.bkf+");
    EXPECT_EQ(get(here + "/deep/plan.bkf"), "sub.bkf+");
    EXPECT_EQ(get(top + "/up.bkf"), "up.bkf+");
    EXPECT_EQ(get(top + "/mid.bkf"), "mid.bkf+");
    EXPECT_EQ(get(top + "/a/in.bkf"), "in.bkf+");
    EXPECT_TRUE(fs::is_symlink(here + "/c1"));
    EXPECT_TRUE(fs::is_symlink(here + "/up.bkf"));
}

// An access control list as the kernel keeps it in an extended attribute
// (version 2, then tag, rights and id of each entry, little-endian).
struct AclEntry {
    unsigned tag, rights;
    std::uint32_t id = 0xffffffffu;  // none: the owner's, the group's, the mask, everyone
};
enum : unsigned { kOwner = 0x01, kUser = 0x02, kGroup = 0x04, kNamedGroup = 0x08, kMask = 0x10, kEveryone = 0x20 };
std::string Acl(std::initializer_list<AclEntry> entries) {
    std::string bytes;
    auto add = [&](std::uint32_t v, int size) {
        for (int k = 0; k < size; ++k) bytes += static_cast<char>((v >> (8 * k)) & 0xff);
    };
    add(2, 4);
    for (const AclEntry& e : entries) {
        add(e.tag, 2);
        add(e.rights, 2);
        add(e.id, 4);
    }
    return bytes;
}

std::string AttributeOf(const std::string& path, const char* name) {
    std::string value(1024, '\0');
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    return n < 0 ? std::string() : value.substr(0, static_cast<std::size_t>(n));
}

// A save by an ordinary user keeps the file's access control list exactly
// and never lets anyone read it who could not before: not through a
// default list of its folder, not through a group it did not have; where
// the list cannot be set, the narrower rights and a note.
TEST_F(FileIo, ASaveKeepsTheAccessControlListAndNeverWidensIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const uid_t user = 4321, reader = 4322, member = 4323;
    const gid_t own = 4321, team = 4400, stranger = 4500;
    const char* access = "system.posix_acl_access";
    const std::string probe = dir_ + "/probe";
    put(probe, "");
    const std::string probeAcl = Acl({{kOwner, 6}, {kUser, 4, reader}, {kGroup, 0}, {kMask, 4}, {kEveryone, 0}});
    if (::setxattr(probe.c_str(), access, probeAcl.data(), probeAcl.size(), 0) != 0)
        GTEST_SKIP() << "the file system of " << dir_ << " keeps no access control lists: " << std::strerror(errno);

    // The folder's default list: the reader may do everything.
    const std::string wide = Acl({{kOwner, 7}, {kUser, 7, reader}, {kGroup, 5}, {kMask, 7}, {kEveryone, 5}});
    const std::string grantsReader = probeAcl;  // 0600 for the owner, read for the reader, group none, mask r--
    struct Case {
        const char* what;
        gid_t fileGroup;
        mode_t fileMode;
        std::string fileAcl;  // "": none
        int setFails;         // the error setting a list fails with (0: it works)
        gid_t group;          // expected after the save
        mode_t mode;
        std::string acl;
        bool readerReads, memberReads;
        bool noted;
    } cases[] = {
        {"a list that grants one user read", team, 0640, grantsReader, 0, team, 0640, grantsReader, true, false, false},
        {"no list: the folder's default adds none", team, 0640, "", 0, team, 0640, "", false, true, false},
        {"the owning group is not kept: its entry gets everyone's rights, the old group a named entry", stranger, 0640,
         Acl({{kOwner, 6}, {kUser, 4, reader}, {kGroup, 4}, {kMask, 4}, {kEveryone, 0}}), 0, own, 0640,
         Acl({{kOwner, 6}, {kUser, 4, reader}, {kGroup, 0}, {kNamedGroup, 4, stranger}, {kMask, 4}, {kEveryone, 0}}),
         true, false, false},
        {"the list cannot be set: the group's own rights, not the mask", team, 0640, grantsReader, EOPNOTSUPP, team,
         0600, "", false, false, true},
    };
    for (const Case& c : cases) {
        const std::string folder = dir_ + "/acl";
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), user, own), 0);
        const std::string path = folder + "/plan.bkf";
        put(path, "old");
        ASSERT_EQ(::chown(path.c_str(), user, c.fileGroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        if (!c.fileAcl.empty()) {
            ASSERT_EQ(::setxattr(path.c_str(), access, c.fileAcl.data(), c.fileAcl.size(), 0), 0);
        }
        ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default", wide.data(), wide.size(), 0), 0);
        gFailingAttribute = access;
        gAttributeError = c.setFails;
        const std::string said = AsUserSays(user, {own, team}, [&] {
            const auto r = WriteFileAtomically(path, "new");
            return (r.ok() ? std::string("ok") : r.message) + "|" + r.note;
        });
        gAttributeError = 0;
        const std::string note = "the access control list of " + path + " could not be kept (" +
                                 std::strerror(c.setFails) +
                                 "): only its owner, its group and everyone keep their "
                                 "rights";
        EXPECT_EQ(said, "ok|" + (c.noted ? note : std::string())) << c.what;
        EXPECT_EQ(get(path), "new") << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, c.group) << c.what;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what << ": " << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(AttributeOf(path, access), c.acl) << c.what;
        auto reads = [&](uid_t who, gid_t group) {
            return AsUser(who, {group}, [&] {
                       const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                       return fd >= 0 ? 0 : 1;
                   }) == 0;
        };
        EXPECT_EQ(reads(reader, reader), c.readerReads) << c.what;
        EXPECT_EQ(reads(member, team), c.memberReads) << c.what;
    }
}

}  // namespace

// On a file system without access control lists (ramfs, mounted in a
// child of its own), reading the list says so (EOPNOTSUPP): the file keeps
// its mode whole and the save has nothing to tell the user.
TEST_F(FileIo, ASaveOnAFileSystemWithoutAclsKeepsTheModeWithoutANote) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system";
    const std::string mount = dir_ + "/ramfs";
    fs::create_directory(mount);
    const std::string said = AsUserSays(0, {0}, [&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", mount.c_str(), "ramfs", 0, nullptr) != 0)
            return std::string("no mount: ") + std::strerror(errno);
        std::string out;
        for (mode_t mode : {0664, 0640, 0606}) {
            const std::string path = mount + "/plan" + std::to_string(mode) + ".bkf";
            put(path, "old");
            ::chmod(path.c_str(), mode);
            if (::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0 || errno != EOPNOTSUPP)
                return std::string("the file system keeps lists");
            const auto r = WriteFileAtomically(path, "new");
            char octal[8];
            std::snprintf(octal, sizeof octal, "%04o", modeOf(path));
            out += (r.ok() ? std::string("ok") : r.message) + " " + octal + " " + get(path) + " [" + r.note + "]\n";
        }
        return out;
    });
    if (said.rfind("no mount: ", 0) == 0) GTEST_SKIP() << "cannot mount a ramfs here (" << said << ")";
    EXPECT_EQ(said, "ok 0664 new []\nok 0640 new []\nok 0606 new []\n");
}

// The note of a save that lost the named users' rights reaches the
// program's notice, whichever part of the program saved; without one it is
// a line on the error stream.
TEST_F(FileIo, TheNoteOfASaveReachesTheNoticeOrTheErrorStream) {
    const std::string path = dir_ + "/noted.bkf";
    const char* access = "system.posix_acl_access";
    const std::string acl = Acl({{kOwner, 6}, {kUser, 6, 4321}, {kGroup, 4}, {kMask, 6}, {kEveryone, 4}});
    put(path, "old");
    if (::setxattr(path.c_str(), access, acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "the temporary folder keeps no access control lists";
    const std::string note = "the access control list of " + path +
                             " could not be kept (Operation not supported): only its owner, its group and everyone "
                             "keep their rights";
    gFailingAttribute = access;
    gAttributeError = EOPNOTSUPP;
    std::vector<std::string> told;
    fileio::SetSaveNotice([&](const std::string& n) { told.push_back(n); });
    EXPECT_EQ(WriteFileAtomically(path, "new").note, note);
    fileio::SetSaveNotice(nullptr);
    EXPECT_EQ(told, std::vector<std::string>{note});

    ASSERT_EQ(::setxattr(path.c_str(), access, acl.data(), acl.size(), 0), 0);
    std::FILE* caught = std::tmpfile();
    ASSERT_NE(caught, nullptr);
    std::fflush(stderr);
    const int errorStream = ::dup(2);
    ::dup2(::fileno(caught), 2);
    const fileio::WriteResult again = WriteFileAtomically(path, "newer");
    std::fflush(stderr);
    ::dup2(errorStream, 2);
    ::close(errorStream);
    gAttributeError = 0;
    EXPECT_EQ(again.note, note);
    std::rewind(caught);
    std::string line;
    for (int c; (c = std::fgetc(caught)) != EOF;) line += static_cast<char>(c);
    std::fclose(caught);
    EXPECT_EQ(line, note + "\n");
    EXPECT_EQ(told.size(), 1u);
}

namespace {

// What `user` (of `groups`) may do with `path` now: "rwx", "-" where not.
std::string RightsOf(const std::string& path, uid_t user, std::vector<gid_t> groups) {
    return AsUserSays(user, std::move(groups), [&] {
        std::string rights;
        for (auto [how, letter] : {std::pair{R_OK, 'r'}, std::pair{W_OK, 'w'}, std::pair{X_OK, 'x'}})
            rights += ::faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0 ? letter : '-';
        return rights;
    });
}

// Whether the file system of `folder` keeps access control lists.
bool KeepsAcls(const std::string& folder) {
    const std::string probe = folder + "/acl-probe";
    { std::ofstream(probe) << ""; }
    const std::string acl = Acl({{kOwner, 6}, {kUser, 4, 4333}, {kGroup, 0}, {kMask, 4}, {kEveryone, 0}});
    const bool keeps = ::setxattr(probe.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    ::unlink(probe.c_str());
    return keeps;
}

}  // namespace

// A teammate (4332) saves the owner's (4331) file in their team's folder
// (2775, group 4400), or streams over a name of it that has a second one:
// the new file is the teammate's, and the owner, the team and every user
// the list names may do with it what they could before (read by the
// kernel as each of them). Where no list can be set, the save is refused
// with its reason and the old file kept.
TEST_F(FileIo, ATeammatesSaveKeepsWhatEveryoneMayDo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    if (!KeepsAcls(dir_)) GTEST_SKIP() << "the file system of " << dir_ << " keeps no access control lists";
    const uid_t owner = 4331, mate = 4332, reader = 4333;
    const gid_t own = 4331, team = 4400;
    const char* access = "system.posix_acl_access";
    const std::string grantsMate = Acl({{kOwner, 6}, {kUser, 6, mate}, {kGroup, 0}, {kMask, 6}, {kEveryone, 0}});
    const std::string refused = "cannot write " + dir_ + "/team/plan.bkf: it belongs to " + NameOf(owner) +
                                ", and the new file a save puts at its name would be yours; " + NameOf(owner) +
                                "'s rights to it could be kept only by an access control list, which cannot be set "
                                "here (" +
                                std::strerror(EOPNOTSUPP) + "); save a copy elsewhere or ask " + NameOf(owner) +
                                " to save it";
    struct Case {
        const char* what;
        gid_t fileGroup;
        mode_t fileMode;
        std::string fileAcl;                       // "": none
        int setFails;                              // the error setting a list fails with (0: it works)
        bool stream;                               // appended to through a name with a second one
        std::string ownerMay, mateMay, readerMay;  // after the save, worked out by hand
        std::string said;                          // "ok" or the refusal
    } cases[] = {
        {"the owner's 0600 file granted to the teammate", own, 0600, grantsMate, 0, false, "rw-", "rw-", "---", "ok"},
        {"a named user's rights stay within the old mask", own, 0600,
         Acl({{kOwner, 6}, {kUser, 6, mate}, {kUser, 7, reader}, {kGroup, 0}, {kMask, 6}, {kEveryone, 0}}), 0, false,
         "rw-", "rw-", "rw-", "ok"},
        {"no list: the team's file (0660)", team, 0660, "", 0, false, "rw-", "rw-", "rw-", "ok"},
        {"no list can be set: refused", own, 0600, grantsMate, EOPNOTSUPP, false, "rw-", "rw-", "---", refused},
        {"streamed over a name with a second one", own, 0600, grantsMate, 0, true, "rw-", "rw-", "---", "ok"},
    };
    for (const Case& c : cases) {
        const std::string folder = dir_ + "/team", snapshot = dir_ + "/snapshot";
        fs::remove_all(folder);
        fs::remove_all(snapshot);
        fs::create_directory(folder);
        fs::create_directory(snapshot);
        ASSERT_EQ(::chown(folder.c_str(), 0, team), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
        const std::string path = folder + "/plan.bkf";
        put(path, "old");
        ASSERT_EQ(::chown(path.c_str(), owner, c.fileGroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        if (!c.fileAcl.empty()) {
            ASSERT_EQ(::setxattr(path.c_str(), access, c.fileAcl.data(), c.fileAcl.size(), 0), 0);
        }
        if (c.stream) {
            ASSERT_EQ(::link(path.c_str(), (snapshot + "/plan.bkf").c_str()), 0);
        }
        const std::string ownerMay = RightsOf(path, owner, {own});
        const std::string readerMay = RightsOf(path, reader, {reader, team});
        gFailingAttribute = access;
        gAttributeError = c.setFails;
        const std::string said = AsUserSays(mate, {mate, team}, [&] {
            if (!c.stream) {
                const auto r = WriteFileAtomically(path, "new");
                return r.ok() ? std::string("ok") : r.message;
            }
            const auto opened = fileio::OpenForStreaming(path, fileio::StreamMode::Append);
            if (!opened.ok()) return opened.message;
            return WriteAndClose(opened.fd, "+") ? std::string("ok") : std::string("not written");
        });
        gAttributeError = 0;
        EXPECT_EQ(said, c.said) << c.what;
        EXPECT_EQ(get(path), c.said != "ok" ? "old" : c.stream ? "old+" : "new") << c.what;
        EXPECT_EQ(RightsOf(path, owner, {own}), c.ownerMay) << c.what;
        EXPECT_EQ(RightsOf(path, mate, {mate, team}), c.mateMay) << c.what;
        EXPECT_EQ(RightsOf(path, reader, {reader, team}), c.readerMay) << c.what;
        EXPECT_EQ(c.ownerMay, ownerMay) << c.what << ": the owner's rights before";
        EXPECT_EQ(c.readerMay, readerMay) << c.what << ": the reader's rights before";
        if (c.stream) {
            EXPECT_EQ(get(snapshot + "/plan.bkf"), "old") << c.what;
        }
        EXPECT_TRUE(hidden(folder).empty()) << c.what;
    }
}

// A user outside the file's group (4352) saves another user's (4351) file
// in a folder anyone may write: the new file is of the saver's group, and
// the old group (4450) keeps a named entry even where it had no rights, so
// that its members never fall to everyone's; the owner keeps what they
// could do, with one named entry however many the old list had. Each user
// is asked before and after, and the team member really opens the file.
TEST_F(FileIo, ASaveByAUserOutsideTheGroupGivesNobodyARight) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    if (!KeepsAcls(dir_)) GTEST_SKIP() << "the file system of " << dir_ << " keeps no access control lists";
    const uid_t owner = 4351, saver = 4352, member = 4353, outsider = 4354;
    const gid_t own = 4351, team = 4450;
    const char* access = "system.posix_acl_access";
    const std::vector<gid_t> ownerGroups{own, team}, saverGroups{saver}, memberGroups{member, team},
        outsiderGroups{outsider};
    struct Case {
        const char* what;
        gid_t fileGroup;
        mode_t fileMode;
        std::string fileAcl;                           // "": none
        std::string acl;                               // after the save, worked out by hand
        std::string ownerMay, memberMay, outsiderMay;  // before and after
        std::string keeps;                             // of the note
    } cases[] = {
        {"0604 of the team, a named entry lets the saver write", team, 0604,
         Acl({{kOwner, 6}, {kUser, 6, saver}, {kGroup, 0}, {kMask, 6}, {kEveryone, 4}}),
         Acl({{kOwner, 6}, {kUser, 6, owner}, {kGroup, 0}, {kNamedGroup, 0, team}, {kMask, 6}, {kEveryone, 4}}), "rw-",
         "---", "r--", "user 4351 may still read and write it, the group 4450 still has no rights to it"},
        {"0606 of the team without a list", team, 0606, "",
         Acl({{kOwner, 6}, {kUser, 6, owner}, {kGroup, 0}, {kNamedGroup, 0, team}, {kMask, 6}, {kEveryone, 6}}), "rw-",
         "---", "rw-", "user 4351 may still read and write it, the group 4450 still has no rights to it"},
        {"the old list names the owner too: one entry for them", own, 0600,
         Acl({{kOwner, 6}, {kUser, 4, owner}, {kUser, 6, saver}, {kGroup, 0}, {kMask, 6}, {kEveryone, 0}}),
         Acl({{kOwner, 6}, {kUser, 6, owner}, {kGroup, 0}, {kMask, 6}, {kEveryone, 0}}), "rw-", "---", "---",
         "user 4351 may still read and write it, the group 4351 still has no rights to it"},
    };
    for (const Case& c : cases) {
        const std::string folder = dir_ + "/open";
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        const std::string path = folder + "/plan.bkf";
        put(path, "old");
        ASSERT_EQ(::chown(path.c_str(), owner, c.fileGroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        if (!c.fileAcl.empty()) {
            ASSERT_EQ(::setxattr(path.c_str(), access, c.fileAcl.data(), c.fileAcl.size(), 0), 0);
        }
        auto memberOpens = [&] {
            return AsUser(member, memberGroups, [&] {
                       const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                       return fd >= 0 ? 0 : 1;
                   }) == 0;
        };
        EXPECT_EQ(RightsOf(path, owner, ownerGroups), c.ownerMay) << c.what << ": before";
        EXPECT_EQ(RightsOf(path, member, memberGroups), c.memberMay) << c.what << ": before";
        EXPECT_EQ(RightsOf(path, outsider, outsiderGroups), c.outsiderMay) << c.what << ": before";
        EXPECT_FALSE(memberOpens()) << c.what << ": before";
        const std::string said = AsUserSays(saver, saverGroups, [&] {
            const auto r = WriteFileAtomically(path, "new");
            return (r.ok() ? std::string("ok") : r.message) + "|" + r.note;
        });
        EXPECT_EQ(said, "ok|" + path + " is now yours, of the group 4352, no longer user 4351's: " + c.keeps +
                            ", and only you may now change who may use it")
            << c.what;
        EXPECT_EQ(get(path), "new") << c.what;
        EXPECT_EQ(AttributeOf(path, access), c.acl) << c.what;
        EXPECT_EQ(RightsOf(path, owner, ownerGroups), c.ownerMay) << c.what << ": after";
        EXPECT_EQ(RightsOf(path, member, memberGroups), c.memberMay) << c.what << ": after";
        EXPECT_EQ(RightsOf(path, outsider, outsiderGroups), c.outsiderMay) << c.what << ": after";
        EXPECT_EQ(RightsOf(path, saver, saverGroups), "rw-") << c.what << ": after";
        EXPECT_FALSE(memberOpens()) << c.what << ": after";
    }
}

// A file whose access control list cannot be read is not replaced, by its
// owner or by another user: the new file could not keep the list. The
// refusal names the owner, and the old file keeps its bytes.
TEST_F(FileIo, ASaveOfAFileWhoseListCannotBeReadIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const uid_t owner = 4355, mate = 4356;
    const std::string folder = dir_ + "/team";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const std::string mine = folder + "/mine.bkf", theirs = folder + "/theirs.bkf";
    put(mine, "old");
    put(theirs, "old");
    ASSERT_EQ(::chown(theirs.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0666), 0);
    gListReadError = EIO;
    const std::string byOwner = WriteFileAtomically(mine, "new").message;
    const std::string byMate = AsUserSays(mate, {mate}, [&] { return WriteFileAtomically(theirs, "new").message; });
    gListReadError = 0;
    const std::string cannotBeRead =
        ", and its access control list, which the new file a save puts at its name must keep, cannot be read (" +
        std::string(std::strerror(EIO)) + "); save a copy elsewhere";
    EXPECT_EQ(byOwner, "cannot write " + mine + ": it belongs to you (" + NameOf(0) + ")" + cannotBeRead);
    EXPECT_EQ(byMate, "cannot write " + theirs + ": it belongs to " + NameOf(owner) + cannotBeRead + " or ask " +
                          NameOf(owner) + " to save it");
    EXPECT_EQ(get(mine), "old");
    EXPECT_EQ(get(theirs), "old");
    EXPECT_TRUE(hidden(folder).empty());
}

// On a file system without access control lists (a ramfs), with accounts
// the system knows by name (an account database of the test's own, in a
// child with mounts of its own): a teammate's save of another member's
// team file goes through where the new file's mode and group alone keep
// what every user could do, and is refused, with the file kept, where
// only a list could. Each user is asked before and after.
TEST_F(FileIo, ATeammatesSaveOnAFileSystemWithoutAcls) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system and act as other users";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const uid_t owner = 4361, mate = 4362, outsider = 4363, leaver = 4364;
    const gid_t team = 4460, crew = 4461;
    const std::map<uid_t, std::vector<gid_t>> groupsOf{
        {owner, {owner, team}}, {mate, {mate, team, crew}}, {outsider, {outsider}}, {leaver, {leaver}}};
    const std::string mount = dir_ + "/ramfs";
    fs::create_directory(mount);
    put(dir_ + "/passwd", get("/etc/passwd") +
                              "rtowner:x:4361:4361::/nonexistent:/usr/sbin/nologin\n"
                              "rtmate:x:4362:4362::/nonexistent:/usr/sbin/nologin\n"
                              "rtout:x:4363:4363::/nonexistent:/usr/sbin/nologin\n"
                              "rtleft:x:4364:4364::/nonexistent:/usr/sbin/nologin\n");
    put(dir_ + "/group", get("/etc/group") +
                             "rtowner:x:4361:\nrtmate:x:4362:\nrtout:x:4363:\nrtleft:x:4364:\n"
                             "rtteam:x:4460:rtowner,rtmate\nrtcrew:x:4461:rtmate\n");
    const std::string noList = " could be kept only by an access control list, which cannot be set here (" +
                               std::string(std::strerror(EOPNOTSUPP)) + ")";
    struct Case {
        const char* what;
        const char* folder;  // "team": root's, group rtteam, 2775; "open": root's, 0777
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t fileMode;
        uid_t saver;
        std::string said;                            // "" for the saver's own: worked out below
        std::string ownerMay, mateMay, outsiderMay;  // the file's owner, rtmate, rtout: before and after
    } cases[] = {
        {"0660 in the set-group-id team folder", "team", owner, team, 0660, mate,
         " is now yours, no longer rtowner's: rtowner may still read and write it, and only you may now change who "
         "may use it",
         "rw-", "rw-", "---"},
        {"0666 of the owner's own group", "open", owner, owner, 0666, mate,
         " is now yours, of the group rtmate, no longer rtowner's: rtowner may still read and write it, the group "
         "rtowner may still read and write it, and only you may now change who may use it",
         "rw-", "rw-", "rw-"},
        {"0660 of the team whose owner left it", "team", leaver, team, 0660, mate,
         ": it belongs to rtleft, and the new file a save puts at its name would be yours; rtleft's rights to it" +
             noList + "; save a copy elsewhere or ask rtleft to save it",
         "rw-", "rw-", "---"},
        {"0606 of the team saved from outside it", "open", owner, team, 0606, outsider,
         ": it belongs to rtowner, and the new file a save puts at its name would be yours; the rights of rtowner "
         "and the group rtteam to it" +
             noList + "; save a copy elsewhere or ask rtowner to save it",
         "rw-", "---", "rw-"},
        {"the owner's 0604 file of a group they are not in", "open", owner, crew, 0604, owner,
         ": only an access control list, which cannot be set here (" + std::string(std::strerror(EOPNOTSUPP)) +
             "), could keep the new file a save puts at its name from giving the group rtcrew rights they do not "
             "have now; save a copy elsewhere",
         "rw-", "---", "r--"},
    };
    const std::string said = AsUserSays(0, {0}, [&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", mount.c_str(), "ramfs", 0, nullptr) != 0 ||
            ::mount((dir_ + "/passwd").c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0 ||
            ::mount((dir_ + "/group").c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0)
            return std::string("no mount: ") + std::strerror(errno);
        ::chmod(mount.c_str(), 0755);
        std::string out;
        for (const Case& c : cases) {
            const std::string folder = mount + "/" + c.folder;
            fs::remove_all(folder);
            fs::create_directory(folder);
            ::chown(folder.c_str(), 0, std::string(c.folder) == "team" ? team : 0);
            ::chmod(folder.c_str(), std::string(c.folder) == "team" ? 02775 : 0777);
            const std::string path = folder + "/plan.bkf";
            put(path, "old");
            ::chown(path.c_str(), c.fileOwner, c.fileGroup);
            ::chmod(path.c_str(), c.fileMode);
            auto rights = [&] {
                return RightsOf(path, c.fileOwner, groupsOf.at(c.fileOwner)) + " " +
                       RightsOf(path, mate, groupsOf.at(mate)) + " " + RightsOf(path, outsider, groupsOf.at(outsider));
            };
            const std::string before = rights();
            const std::string saved = AsUserSays(c.saver, groupsOf.at(c.saver), [&] {
                const auto r = WriteFileAtomically(path, "new");
                return r.ok() ? r.note : "cannot write " + path + r.message.substr(r.message.find(path) + path.size());
            });
            out += std::string(c.what) + ": " + saved + " | " + get(path) + " | " + before + " -> " + rights() + "\n";
        }
        return out;
    });
    if (said.rfind("no mount: ", 0) == 0) GTEST_SKIP() << "cannot mount a ramfs and accounts here (" << said << ")";
    std::string expected;
    for (const Case& c : cases) {
        const std::string path = mount + "/" + c.folder + "/plan.bkf";
        const bool saved = c.said.rfind(" is now yours", 0) == 0;
        const std::string mayDo = c.ownerMay + " " + c.mateMay + " " + c.outsiderMay;
        expected += std::string(c.what) + ": " + (saved ? path : "cannot write " + path) + c.said + " | " +
                    (saved ? "new" : "old") + " | " + mayDo + " -> " + mayDo + "\n";
    }
    EXPECT_EQ(said, expected);
}

// Where a file keeps its owner and group but its list cannot be set, it
// keeps its mode and the users and groups the list names lose their
// rights, said in a note; where one of them would gain a right so (a user
// the list keeps out of a file everyone may read), the save is refused and
// the old file kept. The user is asked before and after.
TEST_F(FileIo, AListThatCannotBeSetNeverWidensTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    if (!KeepsAcls(dir_)) GTEST_SKIP() << "the file system of " << dir_ << " keeps no access control lists";
    const uid_t kept = 4357;
    const gid_t crew = 4457;
    const char* access = "system.posix_acl_access";
    const uid_t daemon = 1;  // an account the system knows, in its own group 1
    const std::string noList = "only an access control list, which cannot be set here (" +
                               std::string(std::strerror(EOPNOTSUPP)) +
                               "), could keep the new file a save puts at its name from giving ";
    struct Case {
        const char* what;
        std::string fileAcl;
        std::string said;  // "ok" or the refusal
        mode_t mode;       // after (a list's mask is its group bits)
        std::string keptMay;
        gid_t fileGroup = 0;
        uid_t asked = 4357;  // whose rights are asked: `kept`, or another user
        std::vector<gid_t> askedGroups = {4357, 4457};
    } cases[] = {
        {"a group named with less than the owning group: it loses its rights",
         Acl({{kOwner, 6}, {kGroup, 6}, {kNamedGroup, 4, crew}, {kMask, 6}, {kEveryone, 0}}), "ok", 0660, "r--"},
        {"a user kept out of a file everyone may read: refused",
         Acl({{kOwner, 6}, {kUser, 0, kept}, {kGroup, 4}, {kMask, 4}, {kEveryone, 4}}),
         "only an access control list, which cannot be set here (" + std::string(std::strerror(EOPNOTSUPP)) +
             "), could keep the new file a save puts at its name from giving " + NameOf(kept) +
             " rights they do not have now; save a copy elsewhere",
         0644, "---"},
        // Without the list the user would fall to the group's rights, not
        // everyone's: the account database puts them in the file's group.
        {"a user of the file's group named with less than the group: refused",
         Acl({{kOwner, 6}, {kUser, 4, daemon}, {kGroup, 6}, {kMask, 6}, {kEveryone, 0}}),
         noList + NameOf(daemon) + " rights they do not have now; save a copy elsewhere",
         0660,
         "r--",
         1,
         daemon,
         {1}},
        // The mask cuts a named user's rights: without the list they would
        // have everyone's.
        {"a user the mask keeps from writing a file everyone may write: refused",
         Acl({{kOwner, 6}, {kUser, 6, kept}, {kGroup, 4}, {kMask, 4}, {kEveryone, 6}}),
         noList + NameOf(kept) + " rights they do not have now; save a copy elsewhere", 0646, "r--"},
    };
    for (const Case& c : cases) {
        const std::string path = dir_ + "/plan.bkf";
        put(path, "old");
        ASSERT_EQ(::chown(path.c_str(), 0, c.fileGroup), 0);
        ASSERT_EQ(::setxattr(path.c_str(), access, c.fileAcl.data(), c.fileAcl.size(), 0), 0);
        const std::string before = RightsOf(path, c.asked, c.askedGroups);
        gFailingAttribute = access;
        gAttributeError = EOPNOTSUPP;
        const auto r = WriteFileAtomically(path, "new");
        gAttributeError = 0;
        const bool saved = c.said == "ok";
        EXPECT_EQ(r.ok() ? "ok" : r.message, saved ? c.said : "cannot write " + path + ": " + c.said) << c.what;
        EXPECT_EQ(r.note.empty(), !saved) << c.what;
        EXPECT_EQ(get(path), saved ? "new" : "old") << c.what;
        EXPECT_EQ(modeOf(path), c.mode) << c.what;
        EXPECT_EQ(before, c.keptMay) << c.what;
        EXPECT_EQ(RightsOf(path, c.asked, c.askedGroups), saved ? "---" : c.keptMay) << c.what;
        ::unlink(path.c_str());
    }
}

// A user of the account database with a group besides their own (the
// first such member of a group that is not their own group, root left out).
struct AccountInTwoGroups {
    bool found = false;
    uid_t user = 0;
    gid_t own = 0;
    gid_t second = 0;
};
AccountInTwoGroups FindAccountInTwoGroups() {
    AccountInTwoGroups a;
    ::setgrent();
    while (const group* g = ::getgrent()) {
        for (char** m = g->gr_mem; m && *m && !a.found; ++m) {
            const passwd* p = ::getpwnam(*m);
            if (p && p->pw_uid != 0 && p->pw_gid != g->gr_gid) a = {true, p->pw_uid, p->pw_gid, g->gr_gid};
        }
        if (a.found) break;
    }
    ::endgrent();
    return a;
}

// Each rule of the list a save by another user gives the new file, held by
// a user it is there for: that user may do with the new file what they
// could with the old one, asked by the kernel before and after.
//  - the old group keeps a named entry where another group is named, even
//    with everyone's rights: a member of both would fall to the other's;
//  - an old owner whose own rights are narrower than their group's (0460)
//    keeps a named entry, though another of their groups gives just those;
//  - a list naming the file's own group keeps that entry's rights.
TEST_F(FileIo, EachRuleOfTheNewListKeepsWhatItsUserMayDo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    if (!KeepsAcls(dir_)) GTEST_SKIP() << "the file system of " << dir_ << " keeps no access control lists";
    // A user of this system's account database who is a member of a group
    // besides their own (the owner-change rules ask the database for a
    // user's groups); the other users are unknown to it.
    const AccountInTwoGroups known = FindAccountInTwoGroups();
    const bool withAccounts = known.found;
    const uid_t owner = 4371, saver = 4372, both = 4373;
    const gid_t team = 4471, crew = 4472;
    const char* access = "system.posix_acl_access";
    struct Case {
        const char* what;
        bool teamFolder;  // a set-group-id folder of the file's group (the group kept); else one anyone may write
        uid_t fileOwner;
        gid_t fileGroup;
        std::string fileAcl;
        uid_t saverId;
        std::vector<gid_t> saverGroups;
        uid_t asked;
        std::vector<gid_t> askedGroups;
        std::string may;  // before and after, worked out by hand
        bool needsAccounts;
    } cases[] = {
        {"a member of the old group and of another named group",
         false,
         owner,
         team,
         Acl({{kOwner, 6}, {kUser, 6, saver}, {kGroup, 4}, {kNamedGroup, 0, crew}, {kMask, 6}, {kEveryone, 4}}),
         saver,
         {saver},
         both,
         {both, team, crew},
         "r--",
         false},
        {"an old owner of 0460 in the group and in a group named with read",
         true,
         known.user,
         known.second,
         Acl({{kOwner, 4}, {kGroup, 6}, {kNamedGroup, 4, known.own}, {kMask, 6}, {kEveryone, 0}}),
         saver,
         {saver, known.second},
         known.user,
         {known.own, known.second},
         "r--",
         true},
        {"a list naming the file's own group",
         false,
         owner,
         team,
         Acl({{kOwner, 6}, {kUser, 6, saver}, {kGroup, 0}, {kNamedGroup, 4, team}, {kMask, 6}, {kEveryone, 0}}),
         saver,
         {saver},
         both,
         {both, team},
         "r--",
         false},
    };
    std::string leftOut;
    for (const Case& c : cases) {
        if (c.needsAccounts && !withAccounts) {
            leftOut = c.what;
            continue;
        }
        const std::string folder = dir_ + "/f";
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), 0, c.teamFolder ? c.fileGroup : 0), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.teamFolder ? 02775 : 0777), 0);
        const std::string path = folder + "/plan.bkf";
        put(path, "old");
        ASSERT_EQ(::chown(path.c_str(), c.fileOwner, c.fileGroup), 0);
        ASSERT_EQ(::setxattr(path.c_str(), access, c.fileAcl.data(), c.fileAcl.size(), 0), 0);
        EXPECT_EQ(RightsOf(path, c.asked, c.askedGroups), c.may) << c.what << ": before";
        const std::string said = AsUserSays(c.saverId, c.saverGroups, [&] {
            const auto r = WriteFileAtomically(path, "new");
            return r.ok() ? std::string("ok") : r.message;
        });
        EXPECT_EQ(said, "ok") << c.what;
        EXPECT_EQ(get(path), "new") << c.what;
        EXPECT_EQ(RightsOf(path, c.asked, c.askedGroups), c.may) << c.what << ": after";
    }
    if (!leftOut.empty()) GTEST_SKIP() << leftOut << ": no user of this system is a member of a second group";
}

// The owner's (4331) file in the owner's home (0755), which a list lets
// another user (4332) write: the user may write it in place (a stream) but
// not put a new file at its name, nor a new file beside it; each refusal
// says so in the user's words, and the old file is kept.
TEST_F(FileIo, AFileTheUserMayWriteInAFolderTheyMayNot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    if (!OthersCanPassAbove(dir_)) GTEST_SKIP() << "another user cannot reach " << dir_ << " (TMPDIR)";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    if (!KeepsAcls(dir_)) GTEST_SKIP() << "the file system of " << dir_ << " keeps no access control lists";
    const uid_t owner = 4331, user = 4332;
    const std::string home = dir_ + "/home";
    fs::create_directory(home);
    ASSERT_EQ(::chown(home.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
    const std::string grants = Acl({{kOwner, 6}, {kUser, 6, user}, {kGroup, 4}, {kMask, 6}, {kEveryone, 4}});
    for (const char* name : {"c2.bkf", "c3.bkf"}) {
        const std::string path = home + "/" + name;
        put(path, "old");
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
        ASSERT_EQ(::setxattr(path.c_str(), "system.posix_acl_access", grants.data(), grants.size(), 0), 0);
    }
    ASSERT_EQ(::link((home + "/c3.bkf").c_str(), (home + "/c3-snapshot.bkf").c_str()), 0);
    const std::string folder = " its folder " + home + " (owned by " + NameOf(owner) + ")";
    const std::string said = AsUserSays(user, {user}, [&] {
        std::string out;
        out += "save: " + WriteFileAtomically(home + "/c2.bkf", "new").message + "\n";
        out += "new: " + WriteFileAtomically(home + "/new.bkf", "new").message + "\n";
        const auto inPlace = fileio::OpenForStreaming(home + "/c2.bkf", fileio::StreamMode::Replace);
        out += "stream: " + (inPlace.ok() && WriteAndClose(inPlace.fd, "streamed") ? "ok" : inPlace.message) + "\n";
        out += "check: " + fileio::CheckStreamingTarget(home + "/c3.bkf").message + "\n";
        const auto linked = fileio::OpenForStreaming(home + "/c3.bkf", fileio::StreamMode::Replace);
        out += "linked: " + (linked.ok() ? std::string("opened") : linked.message) + "\n";
        return out;
    });
    const std::string mayWrite = "you may write this file but not" + folder;
    const std::string otherName =
        "where a new file must take the name: the file has another name elsewhere (a hard link), which writing here "
        "would change too; save a copy elsewhere or ask its owner";
    EXPECT_EQ(said, "save: cannot write " + home + "/c2.bkf: " + mayWrite +
                        ", where a save makes the new file; save a copy elsewhere or ask its owner\n"
                        "new: cannot write " +
                        home + "/new.bkf: you may not make files in" + folder +
                        "; choose another folder\n"
                        "stream: ok\n"
                        "check: cannot write " +
                        home + "/c3.bkf: " + mayWrite + ", " + otherName + "\nlinked: cannot write " + home +
                        "/c3.bkf: " + mayWrite + ", " + otherName + "\n");
    EXPECT_EQ(get(home + "/c2.bkf"), "streamed");
    EXPECT_EQ(get(home + "/c3.bkf"), "old");
    EXPECT_EQ(get(home + "/c3-snapshot.bkf"), "old");
    EXPECT_FALSE(fs::exists(home + "/new.bkf"));
    EXPECT_TRUE(hidden(home).empty());
}

// A file system mounted read-only (a tmpfs remounted so, in a child of its
// own): a save and a streaming open say so and what to do.
TEST_F(FileIo, AReadOnlyMountIsNamedAsTheCause) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system";
    const std::string mount = dir_ + "/ro";
    fs::create_directory(mount);
    const std::string path = mount + "/plan.bkf";
    const std::string said = AsUserSays(0, {0}, [&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", mount.c_str(), "tmpfs", 0, nullptr) != 0)
            return std::string("no mount: ") + std::strerror(errno);
        put(path, "old");
        if (::mount(nullptr, mount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return std::string("no mount: ") + std::strerror(errno);
        std::string out;
        const auto saved = WriteFileAtomically(path, "new");
        out += std::to_string(saved.readOnly) + " " + saved.message + "\n";
        out += std::to_string(WriteFileAtomically(mount + "/new.bkf", "new").readOnly) + "\n";
        out += fileio::OpenForStreaming(path, fileio::StreamMode::Replace).message + "\n";
        return out + get(path);
    });
    if (said.rfind("no mount: ", 0) == 0) GTEST_SKIP() << "cannot mount a tmpfs here (" << said << ")";
    const std::string readOnly = path +
                                 " is read-only: the file system it is on is mounted read-only; save a copy on "
                                 "another disk, or ask the system's administrator to mount it for writing";
    EXPECT_EQ(said, "1 " + readOnly + "\n1\n" + readOnly + "\nold");
}

// Descriptors 0-2 closed when the program starts are held on /dev/null:
// no file the program opens takes them, and /dev/stdout naming the closed
// output is refused as such, by the check as by the open.
TEST_F(FileIo, ClosedStandardStreamsAreHeldAndRefusedAsSuch) {
    const std::string file = dir_ + "/out.txt";
    const std::string said = InChildSays([&] {
        ::close(0);
        ::close(1);
        fileio::HoldStandardStreams();
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        std::string out = fd > 2 ? "the file above 2\n" : "the file at " + std::to_string(fd) + "\n";
        ::close(fd);
        for (const char* name : {"/dev/stdout", "/dev/fd/1", "/dev/stderr"}) {
            const auto opened = fileio::OpenForStreaming(name, fileio::StreamMode::Append);
            out += std::string(name) + ": " + fileio::CheckStreamingTarget(name).message + "|" +
                   (opened.ok() ? "ok" : opened.message) + "\n";
            if (opened.ok()) ::close(opened.fd);
        }
        return out;
    });
    const std::string closed =
        ": the program was started with its standard output closed; name a file instead, or "
        "start the program with it open";
    EXPECT_EQ(said, "the file above 2\n/dev/stdout: cannot write /dev/stdout" + closed + "|cannot write /dev/stdout" +
                        closed + "\n/dev/fd/1: cannot write /dev/fd/1" + closed + "|cannot write /dev/fd/1" + closed +
                        "\n/dev/stderr: |ok\n");
}

// /dev/stdout and /dev/fd/N that are the write end of a pipe pass the
// check and are written; the read end of the pipe is refused by the check
// as by the open.
TEST_F(FileIo, ThePipeEndsTheProgramHoldsAreJudgedByTheirUse) {
    const std::string said = InChildSays([] {
        int ends[2];
        if (::pipe(ends) != 0 || ::dup2(ends[1], 1) != 1 || ::dup2(ends[1], 41) != 41 || ::dup2(ends[0], 42) != 42)
            return std::string("no pipe");
        ::close(ends[1]);
        std::string out;
        for (const char* name : {"/dev/stdout", "/dev/fd/41", "/dev/fd/42"}) {
            const auto checked = fileio::CheckStreamingTarget(name);
            const auto opened = fileio::OpenForStreaming(name, fileio::StreamMode::Replace);
            out += std::string(name) + ": " + (checked.ok() ? "ok" : checked.message) + "|" +
                   (opened.ok() ? "ok" : opened.message) + "\n";
            if (opened.ok()) WriteAndClose(opened.fd, name);
        }
        ::close(1);
        ::close(41);
        ::close(42);
        return out + Read(ends[0]);
    });
    const std::string readEnd = "cannot write /dev/fd/42: it is open for reading only; choose another name or folder";
    EXPECT_EQ(said, "/dev/stdout: ok|ok\n/dev/fd/41: ok|ok\n/dev/fd/42: " + readEnd + "|" + readEnd +
                        "\n/dev/stdout/dev/fd/41");
}

// What a save, both streaming opens and the check say and do at each
// spelling of standard input in `names`, one line per spelling that is
// not as it should be: with standard input open for writing (`readEnd`
// the pipe's other end) the save, the replacing and the appending stream
// write into it in turn; open for reading only, each is refused as such.
std::string EverySpellingOfStandardInput(const std::vector<std::string>& names, bool writable, int readEnd) {
    std::string out;
    for (const std::string& name : names) {
        const std::string refused = "cannot write " + name +
                                    ": it is open for reading only; choose another name or folder";
        std::vector<std::string> said = {fileio::CheckStreamingTarget(name).message,
                                         WriteFileAtomically(name, "saved;").message};
        for (fileio::StreamMode mode : {fileio::StreamMode::Replace, fileio::StreamMode::Append}) {
            const auto opened = fileio::OpenForStreaming(name, mode);
            said.push_back(opened.message);
            if (opened.ok()) WriteAndClose(opened.fd, mode == fileio::StreamMode::Replace ? "replaced;" : "appended;");
        }
        for (const std::string& message : said)
            if (message != (writable ? "" : refused)) out += name + ": " + message + "\n";
        struct stat input {};
        int waiting = -1;
        if (writable && Read(readEnd) != "saved;replaced;appended;") out += name + ": not written\n";
        if (!writable && ::fstat(0, &input) == 0 && S_ISFIFO(input.st_mode) &&
            (::ioctl(0, FIONREAD, &waiting) != 0 || waiting != 0))
            out += name + ": written into its read end\n";
    }
    return out;
}

// Whatever the spelling of a descriptor of the process (the kernel's own
// links to it, repeated slashes, "." and "..", the folder of a thread),
// it names that descriptor, and its link's text (the file it was opened
// at) is never followed by name: standard input from a file or a pipe's
// read end is refused by a save and a stream and keeps its bytes; a pipe's
// write end on it is written.
TEST_F(FileIo, EverySpellingOfADescriptorNamesThatDescriptor) {
    const std::string input = dir_ + "/p.txt";
    put(input, "precious");
    enum class Input { File, ReadEnd, WriteEnd };
    for (Input kind : {Input::File, Input::ReadEnd, Input::WriteEnd}) {
        const std::string said = InChildSays([&] {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0 || ::fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0)
                return std::string("no pipe");
            const int onInput = kind == Input::File      ? ::open(input.c_str(), O_RDONLY | O_CLOEXEC)
                                : kind == Input::ReadEnd ? ends[0]
                                                         : ends[1];
            if (::dup2(onInput, 0) != 0) return std::string("no standard input");
            const std::string pid = std::to_string(::getpid());
            const std::vector<std::string> names = {"/dev/stdin", "/dev/fd/0", "/proc/self/fd/0", "/dev//fd/0",
                                                    "/dev/fd/./0", "/proc/thread-self/fd/0", "/proc/" + pid + "/fd/0",
                                                    "//proc/./self/../self/fd/0",
                                                    // The main thread's folder, named from another thread.
                                                    "/proc/" + pid + "/task/" + pid + "/fd/0"};
            std::string out;
            std::thread([&] { out = EverySpellingOfStandardInput(names, kind == Input::WriteEnd, ends[0]); }).join();
            return out;
        });
        EXPECT_EQ(said, "") << static_cast<int>(kind);
        EXPECT_EQ(get(input), "precious");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // p.txt and share
}

// A failure that says what to do is kept as it is; the system's own reason
// gets the advice of the rule's refusals.
TEST_F(FileIo, AFailureSaysWhatToDoOnce) {
    const std::string choose = "; choose another name or folder";
    const std::string cases[][2] = {
        {"cannot open /x/out.dat: Permission denied", "cannot open /x/out.dat: Permission denied" + choose},
        {"cannot write /x/fifo: it is a FIFO, not a regular file" + choose, ""},
        {"cannot write /x/c2.bkf: you may write this file but not its folder /x (owned by ann), where a save makes "
         "the new file; save a copy elsewhere or ask its owner",
         ""},
        {"/x/out.dat is read-only: the file system it is on is mounted read-only; save a copy on another disk, or ask "
         "the system's administrator to mount it for writing",
         ""},
        {"cannot write /x/out.dat: a link was put at its name as it was opened, and a link put there is never "
         "followed; try again, or choose another name or folder",
         ""},
        {"cannot write /dev/stdout: the program was started with its standard output closed; name a file instead, or "
         "start the program with it open",
         ""},
    };
    for (const auto& [message, told] : cases)
        EXPECT_EQ(fileio::WithWhatToDo(message), told.empty() ? message : told) << message;
}

using fileio::testing::InFolder;

// A file of a run named through a link that the walk refuses (another
// user's link in a shared sticky folder) is still that file to the run's
// outputs: an output named by the link's target is refused, and the file
// keeps its bytes.
TEST_F(FileIo, ARunFileBehindARefusedLinkIsStillThatFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    const std::string shared = dir_ + "/share", stand = dir_ + "/stand.grv", planted = shared + "/stand.grv";
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    put(stand, "the stand");
    fs::create_symlink(stand, planted);
    ASSERT_EQ(::lchown(planted.c_str(), 4321, 4321), 0);
    ASSERT_FALSE(fileio::CheckStreamingTarget(planted).ok());  // the walk refuses the link
    const fileio::WriteResult r = fileio::OutputClash(stand, "the output file", {{planted, "the input file"}});
    EXPECT_EQ(r.message, "cannot write the output file " + stand + ": it is the input file (" + planted +
                             "); choose another name for the output file");
    EXPECT_TRUE(fileio::WritesOver(stand, planted));
    EXPECT_EQ(get(stand), "the stand");
}

// An output is compared with the files of its run by what each name leads
// to, however it is spelled: the file itself (typed, ./, a link, .., the
// whole path, /proc/self/cwd, a descriptor on it or on its folder, a
// second name), or one name not there yet named twice. A device, a
// descriptor on another file and another file are not the run's files.
TEST_F(FileIo, AnOutputIsComparedWithTheFilesOfItsRunByWhatItIs) {
    const InFolder here(dir_);
    put("stand.grv", "the stand");
    put("notes.txt", "notes");
    fs::create_directory("sub");
    fs::create_symlink("stand.grv", "link.grv");
    ASSERT_EQ(::link("stand.grv", "hard.grv"), 0);
    const int onStand = ::open("stand.grv", O_RDWR | O_CLOEXEC);
    const int onFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int onNotes = ::open("notes.txt", O_RDWR | O_CLOEXEC);
    ASSERT_GE(onStand, 0);
    ASSERT_GE(onFolder, 0);
    ASSERT_GE(onNotes, 0);
    const std::vector<fileio::RunFile> run = {{"stand.grv", "the stand being printed"},
                                              {"new.pdf", "the other output"}};
    const struct {
        std::string output;
        std::string said;  // "" where it may be written
    } cases[] = {
        {"stand.grv", "stand.grv is the stand being printed"},
        {"./stand.grv", "it is the stand being printed (stand.grv)"},
        {"link.grv", "it is the stand being printed (stand.grv)"},
        {"sub/../stand.grv", "it is the stand being printed (stand.grv)"},
        {dir_ + "/stand.grv", "it is the stand being printed (stand.grv)"},
        {"/proc/self/cwd/stand.grv", "it is the stand being printed (stand.grv)"},
        {"/dev/fd/" + std::to_string(onStand), "it is the stand being printed (stand.grv)"},
        {"/dev/fd/" + std::to_string(onFolder) + "/stand.grv", "it is the stand being printed (stand.grv)"},
        {"hard.grv", "it is the stand being printed (stand.grv)"},
        {"./new.pdf", "it is the other output (new.pdf)"},
        // The control rows.
        {"/dev/fd/" + std::to_string(onNotes), ""},
        {"notes.txt", ""},
        {"other.pdf", ""},
        {"/dev/null", ""},
    };
    for (const auto& c : cases) {
        const fileio::WriteResult r = fileio::OutputClash(c.output, "the PDF", run);
        EXPECT_EQ(r.message, c.said.empty() ? ""
                                            : "cannot write the PDF " + c.output + ": " + c.said +
                                                  "; choose another name for the PDF")
            << c.output;
        EXPECT_EQ(fileio::WritesOver(c.output, "stand.grv") || fileio::WritesOver(c.output, "new.pdf"), !c.said.empty())
            << c.output;
    }
    // The run's file named by a descriptor too (standard input from it).
    EXPECT_TRUE(fileio::WritesOver("stand.grv", "/dev/fd/" + std::to_string(onStand)));
    EXPECT_FALSE(fileio::WritesOver("/dev/null", "/dev/null"));
    {
        // Standard input from the stand (`< stand.grv`, the input named
        // /dev/stdin): its descriptor is one of the three standard ones.
        const int savedInput = ::dup(0);
        const int reading = ::open("stand.grv", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(savedInput, 0);
        ASSERT_GE(reading, 0);
        ASSERT_EQ(::dup2(reading, 0), 0);
        const fileio::WriteResult r = fileio::OutputClash("stand.grv", "the output file",
                                                          {{"/dev/stdin", "the input"}});
        ::dup2(savedInput, 0);
        ::close(savedInput);
        ::close(reading);
        EXPECT_EQ(r.message,
                  "cannot write the output file stand.grv: it is the input (/dev/stdin); choose another "
                  "name for the output file");
    }
    ::close(onStand);
    ::close(onFolder);
    ::close(onNotes);
    EXPECT_EQ(get("stand.grv"), "the stand");
}

// A file the program noted as read is refused as every output, by any
// name, with what it is, though no caller lists it; once each of its notes
// is forgotten it may be written. A caller's own list is said first.
TEST_F(FileIo, AnOutputIsNeverAFileTheProgramNotedAsRead) {
    const InFolder here(dir_);
    put("wingrova.ini", "[Preferences]\n");
    put("stand.grv", "the stand");
    fs::create_symlink("wingrova.ini", "link.ini");
    fileio::NoteFileRead("wingrova.ini", "the settings file");
    fileio::NoteFileRead("wingrova.ini", "the settings file");
    EXPECT_EQ(fileio::OutputClash("link.ini", "the PDF", {}).message,
              "cannot write the PDF link.ini: it is the settings file (wingrova.ini); choose another name for the PDF");
    {
        const fileio::ReadFileNote open("stand.grv", "a stand open in this program");
        EXPECT_EQ(
            fileio::OutputClash("stand.grv", "the PDF", {{"./stand.grv", "the stand open in this window"}}).message,
            "cannot write the PDF stand.grv: it is the stand open in this window (./stand.grv); choose another "
            "name for the PDF");
        EXPECT_EQ(fileio::OutputClash("./stand.grv", "the PDF", {}).message,
                  "cannot write the PDF ./stand.grv: it is a stand open in this program (stand.grv); choose another "
                  "name for the PDF");
    }
    EXPECT_TRUE(fileio::OutputClash("stand.grv", "the PDF", {}).ok());
    fileio::ForgetFileRead("wingrova.ini", "the settings file");
    EXPECT_FALSE(fileio::OutputClash("wingrova.ini", "the PDF", {}).ok()) << "noted twice, forgotten once";
    fileio::ForgetFileRead("wingrova.ini", "the settings file");
    EXPECT_TRUE(fileio::OutputClash("wingrova.ini", "the PDF", {}).ok());
    EXPECT_TRUE(fileio::FilesRead().empty());
    EXPECT_EQ(get("wingrova.ini"), "[Preferences]\n");
}

// Every writer asks the record itself: a save and a streamed output (to
// replace, to append, through stdio) refuse, as the record's own question
// does, a file the program reads or holds open, by every name the user
// may give it (typed, ./, a link, .., the whole path, /proc/self/cwd, a
// descriptor on it or on its folder, a second name), and a settings file
// noted before it exists, naming the file and what it is; nothing is
// made or emptied. The file a write means to replace, named so, is
// written; a link put at its name that leads to another file on the
// record is refused as that file. Forgotten, a file is written again.
TEST_F(FileIo, EveryWriterRefusesAFileOnTheRecord) {
    const InFolder here(dir_);
    put("SpecTrt.Dbf", "the database");
    put("stand.grv", "the stand");
    fileio::NoteFileRead("SpecTrt.Dbf", "the species database");
    fileio::NoteFileRead("stand.grv", "a stand open in this program");
    fileio::NoteFileRead("wingrova.ini", "the settings file");  // not there yet
    using Writer = std::function<std::string(const std::string&)>;
    const std::vector<std::pair<std::string, Writer>> writers = {
        {"save", [](const std::string& p) { return WriteFileAtomically(p, "new").message; }},
        {"stream",
         [](const std::string& p) {
             const fileio::StreamResult r = fileio::OpenForStreaming(p, fileio::StreamMode::Replace);
             if (r.ok()) ::close(r.fd);
             return r.message;
         }},
        {"append",
         [](const std::string& p) {
             const fileio::StreamResult r = fileio::OpenForStreaming(p, fileio::StreamMode::Append);
             if (r.ok()) ::close(r.fd);
             return r.message;
         }},
        {"stdio",
         [](const std::string& p) {
             std::string message;
             if (std::FILE* f = fileio::OpenStreamFile(p, fileio::StreamMode::Replace, nullptr, &message))
                 std::fclose(f);
             return message;
         }},
        {"record", [](const std::string& p) { return fileio::RecordClash(p).message; }},
    };
    for (const auto& [name, role] : std::vector<std::pair<std::string, std::string>>{
             {"SpecTrt.Dbf", "the species database"}, {"stand.grv", "a stand open in this program"}}) {
        for (const std::string& spelling : fileio::testing::SpellingsOf(dir_, name)) {
            const std::string said = spelling == name ? name + " is " + role : "it is " + role + " (" + name + ")";
            for (const auto& [how, write] : writers)
                EXPECT_EQ(write(spelling), "cannot write " + spelling + ": " + said + "; choose another name or folder")
                    << how << " " << spelling;
        }
    }
    for (const auto& [how, write] : writers)
        EXPECT_EQ(write("./wingrova.ini"),
                  "cannot write ./wingrova.ini: it is the settings file (wingrova.ini); choose another name or folder")
            << how;
    EXPECT_EQ(get("SpecTrt.Dbf"), "the database");
    EXPECT_EQ(get("stand.grv"), "the stand");
    EXPECT_FALSE(fs::exists("wingrova.ini"));

    // The file a write means to replace.
    {
        const fileio::ReplacingNotedFile own("stand.grv", "a stand open in this program");
        EXPECT_TRUE(WriteFileAtomically("stand.grv", "saved").ok());
        EXPECT_EQ(fileio::RecordClash("SpecTrt.Dbf").message,
                  "cannot write SpecTrt.Dbf: SpecTrt.Dbf is the species database; choose another name or folder");
        // Another role of the same file is still refused.
        const fileio::ReadFileNote printed("stand.grv", "the stand being printed");
        EXPECT_FALSE(WriteFileAtomically("stand.grv", "again").ok());
    }
    EXPECT_EQ(get("stand.grv"), "saved");
    EXPECT_FALSE(WriteFileAtomically("stand.grv", "not mine now").ok()) << "the scope has ended";
    // A link put at the document's name after it was opened.
    fs::remove("stand.grv");
    fs::create_symlink("SpecTrt.Dbf", "stand.grv");
    {
        const fileio::ReplacingNotedFile own("stand.grv", "a stand open in this program");
        EXPECT_EQ(WriteFileAtomically("stand.grv", "saved").message,
                  "cannot write stand.grv: it is the species database (SpecTrt.Dbf); choose another name or folder");
    }
    EXPECT_EQ(get("SpecTrt.Dbf"), "the database");
    // The settings file, saved as itself.
    {
        const fileio::ReplacingNotedFile own("wingrova.ini", "the settings file");
        EXPECT_TRUE(WriteFileAtomically("wingrova.ini", "[Preferences]\n").ok());
    }
    fileio::ForgetFileRead("SpecTrt.Dbf", "the species database");
    fileio::ForgetFileRead("stand.grv", "a stand open in this program");
    fileio::ForgetFileRead("wingrova.ini", "the settings file");
    EXPECT_TRUE(fileio::FilesRead().empty());
    EXPECT_TRUE(WriteFileAtomically("stand.grv", "through the link").ok());
    EXPECT_EQ(get("SpecTrt.Dbf"), "through the link");
}

// A scope naming several files (a batch's own) passes over each of them
// while it lives, and only them: once it ends each is refused again, and
// a scope around it keeps passing over its own.
TEST_F(FileIo, AScopeOfSeveralFilesTakesThemOffTheSkipListWhenItEnds) {
    const InFolder here(dir_);
    const std::vector<fileio::RunFile> notes = {{"batch.bgb", "the batch open in this window"},
                                                {"stands.dat", "the input of the batch"},
                                                {"wingrova.ini", "the settings file"}};
    for (const fileio::RunFile& n : notes) {
        put(n.path, n.role);
        fileio::NoteFileRead(n.path, n.role);
    }
    const auto writable = [&] {
        std::vector<bool> ok;
        for (const fileio::RunFile& n : notes) ok.push_back(fileio::RecordClash(n.path).ok());
        return ok;
    };
    {
        const fileio::ReplacingNotedFile outer(notes[2].path, notes[2].role);
        {
            const fileio::ReplacingNotedFile own(std::vector<fileio::RunFile>{notes[0], notes[1]});
            EXPECT_EQ(writable(), (std::vector<bool>{true, true, true}));
        }
        EXPECT_EQ(writable(), (std::vector<bool>{false, false, true}));
    }
    EXPECT_EQ(writable(), (std::vector<bool>{false, false, false}));
    for (const fileio::RunFile& n : notes) fileio::ForgetFileRead(n.path, n.role);
    EXPECT_TRUE(fileio::FilesRead().empty());
}

// A save that expects the file its name reached when it was judged (a
// document's own file) writes that file only: a link put at the name, a
// file moved over it, the file taken away, or a file put where a new name
// was expected, are refused and every file keeps its bytes. A save that
// finds what it expects tells which file it made, as the name now
// reaches it.
TEST_F(FileIo, ASaveWritesOnlyTheFileItExpects) {
    const InFolder here(dir_);
    const std::string refused = "cannot write a.grv: another file was put at its name as it was saved; try again";
    struct Row {
        const char* what;
        bool there;                       // a.grv is there when judged
        std::function<void()> meanwhile;  // what happens to the name after
        std::string said;                 // "" for a save
    } rows[] = {
        {"nothing", true, [] {}, ""},
        {"a new name left as it was", false, [] {}, ""},
        {"a link to another file", true,
         [] {
             fs::rename("a.grv", "a.orig");
             fs::create_symlink("victim.txt", "a.grv");
         },
         refused},
        {"another file moved over it", true, [] { fs::rename("victim.txt", "a.grv"); }, refused},
        {"the file taken away", true, [] { fs::rename("a.grv", "a.orig"); }, refused},
        {"a file put at the new name", false, [] { put("a.grv", "planted"); }, refused},
        {"a second name made", true, [] { fs::create_hard_link("a.grv", "second.grv"); }, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const char* name : {"a.grv", "a.orig", "victim.txt", "second.grv"}) fs::remove(name);
        put("victim.txt", "the victim");
        if (r.there) put("a.grv", "the stand");
        const fileio::FileIdentity judged = fileio::IdentityOf("a.grv");
        ASSERT_TRUE(judged.known);
        EXPECT_EQ(judged.IsFile(), r.there);
        r.meanwhile();
        std::map<std::string, std::string> before;
        for (const char* name : {"a.orig", "victim.txt", "second.grv"})
            if (fs::exists(name)) before[name] = get(name);
        const fileio::ExpectedSaveTarget target("a.grv", judged);
        const fileio::WriteResult w = WriteFileAtomically("a.grv", "saved");
        EXPECT_EQ(w.message, r.said);
        for (const auto& [name, bytes] : before) EXPECT_EQ(get(name), bytes) << name;
        if (r.said.empty()) {
            EXPECT_EQ(get("a.grv"), "saved");
            EXPECT_TRUE(target.Written().IsFile());
            EXPECT_TRUE(target.Written() == fileio::IdentityOf("a.grv"));
            EXPECT_FALSE(target.Written() == judged);  // a save makes a new file
        } else {
            EXPECT_FALSE(target.Written().known);
        }
    }
    // A save of another name, or after the scope, is not held by it.
    put("a.grv", "the stand");
    {
        const fileio::ExpectedSaveTarget target("a.grv", fileio::IdentityOf("victim.txt"));
        EXPECT_TRUE(WriteFileAtomically("./a.grv", "another spelling").ok());
        EXPECT_FALSE(target.Written().known);
    }
    EXPECT_TRUE(WriteFileAtomically("a.grv", "after").ok());
}
