// The identity of a process that leaves files behind, and when it has
// provably ended.
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "writer_id.h"

using fileio::ProcessNow;
using fileio::WriterId;

namespace {

// All three ids are in CanonicalId's form. kOtherId matches neither, so putting it in a writer's
// bootId or machineId makes that part differ from the judge's.
const std::string kBoot = "34854e38016b44f787dd9b5be1dc9132";
const std::string kMachine = "3d1219c7c4c5404aaa1f6d2a48adfda4";
const std::string kOtherId = "00000000000000000000000000000001";

// Dashes are dropped and capitals folded; a wrong digit count, any character outside hex, or an
// empty text yields the empty string.
TEST(WriterId, CanonicalIds) {
    struct Case {
        const char* text;
        std::string id;
    } cases[] = {
        {"34854e38-016b-44f7-87dd-9b5be1dc9132", kBoot},  // boot_id's form
        {"3D1219C7C4C5404AAA1F6D2A48ADFDA4", kMachine},
        {"3d1219c7c4c5404aaa1f6d2a48adfda", ""},    // 31 digits
        {"3d1219c7c4c5404aaa1f6d2a48adfda4a", ""},  // 33
        {"an-earlier-boot", ""},
        {"3d1219c7c4c5404aaa1f6d2a48adfdg4", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fileio::CanonicalId(c.text), c.id) << c.text;
}

// The writer below runs (or ran) as process 700, started at tick 9000,
// in namespace 4026531836 of boot kBoot on machine kMachine; this boot
// began at second 1'000'000 and what the writer left was last changed at
// second 2'000'000 unless a row says otherwise.
TEST(WriterId, EndedOnlyWhenProvablyGone) {
    // The judge differs from the writer only in pid and start time, so each row changes just the
    // parts it tests.
    const WriterId here{500, 1200, 4026531836ull, kBoot, kMachine};
    const WriterId writer{700, 9000, 4026531836ull, kBoot, kMachine};
    // `with` copies the writer and applies one change, so every row starts from the same identity.
    auto with = [&](auto change) {
        WriterId w = writer;
        change(w);
        return w;
    };
    auto earlierBoot = [](WriterId& w) { w.bootId = kOtherId; };
    // Earlier-boot rows count as proof only with beforeBoot: 999'999 is below the boot start of
    // 1'000'000.
    const fileio::LeftTimes afterBoot{2'000'000, 1'000'000};
    const fileio::LeftTimes beforeBoot{999'999, 1'000'000};
    // Four answers for what holds pid 700 now: no process; one started at the writer's own tick
    // 9000; one started at 9500; and one whose start cannot be read.
    const ProcessNow none{false, std::nullopt};
    const ProcessNow same{true, 9000ull};
    const ProcessNow later{true, 9500ull};
    const ProcessNow hidden{true, std::nullopt};
    // What kill(700, 0) answers where /proc shows nothing of the id.
    auto killSays = [](int result, int error) { return ProcessNow{fileio::IdTakenByKillAnswer(result, error), {}}; };
    struct Case {
        const char* what;
        WriterId writer;
        WriterId here;
        ProcessNow now;
        // True only where the writer is provably gone, such as pid 700 now held by a process
        // started at 9500 rather than 9000.
        bool ended;
        fileio::LeftTimes times = {2'000'000, 1'000'000};
    } cases[] = {
        {"no process has the id", writer, here, none, true},
        {"kill finds no process", writer, here, killSays(-1, ESRCH), true},
        {"kill finds another user's process", writer, here, killSays(-1, EPERM), false},
        {"kill finds a process", writer, here, killSays(0, 0), false},
        {"the writer runs", writer, here, same, false},
        {"its id taken over by a later process", writer, here, later, true},
        {"a process has the id, its start unreadable", writer, here, hidden, false},
        {"the writer's start time unknown", with([](WriterId& w) { w.startTime = 0; }), here, later, false},
        {"another namespace", with([](WriterId& w) { w.pidNamespace += 1; }), here, none, false},
        {"the writer's namespace unknown", with([](WriterId& w) { w.pidNamespace = 0; }), here, none, false},
        {"both namespaces unknown", with([](WriterId& w) { w.pidNamespace = 0; }),
         WriterId{500, 1200, 0, kBoot, kMachine}, none, false},
        {"an earlier boot of this machine, left before it began", with(earlierBoot), here, same, true, beforeBoot},
        {"another boot of this machine's id, left since this boot began (a clone)", with(earlierBoot), here, none,
         false, afterBoot},
        {"an earlier boot, left the second this boot began",
         with(earlierBoot),
         here,
         none,
         false,
         {1'000'000, 1'000'000}},
        {"an earlier boot, when it was left unknown", with(earlierBoot), here, none, false, {0, 1'000'000}},
        {"an earlier boot, when this boot began unknown", with(earlierBoot), here, none, false, {999'999, 0}},
        {"another machine", with([](WriterId& w) { w.bootId = kOtherId, w.machineId = kOtherId; }), here, none, false,
         beforeBoot},
        {"another boot, the writer's machine unknown", with([](WriterId& w) { w.bootId = kOtherId, w.machineId = ""; }),
         here, none, false, beforeBoot},
        {"another boot, this machine unknown", with(earlierBoot), WriterId{500, 1200, 4026531836ull, kBoot, ""}, none,
         false, beforeBoot},
        {"another boot, both machines unknown", with([](WriterId& w) { w.bootId = kOtherId, w.machineId = ""; }),
         WriterId{500, 1200, 4026531836ull, kBoot, ""}, none, false, beforeBoot},
        {"the writer's boot unknown", with([](WriterId& w) { w.bootId = ""; }), here, none, false},
        {"this boot unknown", writer, WriterId{500, 1200, 4026531836ull, "", kMachine}, none, false},
        {"no process id", with([](WriterId& w) { w.pid = 0; }), here, none, false},
    };
    // When the boot ids differ, only the machine ids and times decide. The earlier-boot row with
    // `same` is therefore true even though pid 700 runs, while a change at exactly 1'000'000, or
    // either time 0, gives false.
    for (const Case& c : cases) EXPECT_EQ(fileio::WriterEnded(c.writer, c.here, c.now, c.times), c.ended) << c.what;
}

// What kill(pid, 0) answers: only "no such process" frees the id.
TEST(WriterId, KillAnswers) {
    // Only -1 with ESRCH frees the id; success, EPERM and EINVAL all count as taken.
    struct Case {
        int result, error;
        bool taken;
    } cases[] = {{0, 0, true}, {-1, ESRCH, false}, {-1, EPERM, true}, {-1, EINVAL, true}};
    for (const Case& c : cases) EXPECT_EQ(fileio::IdTakenByKillAnswer(c.result, c.error), c.taken) << c.error;
}

// Field 22 of /proc/<which>/stat, read here on its own.
unsigned long long StartTimeFromProc(const std::string& which) {
    std::ifstream in("/proc/" + which + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Starting past the last ')' and its blank keeps a process name that holds blanks or
    // parentheses from shifting the fields, so the first token read is field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    // Twenty reads, for k from 3 to 22, leave field 22 in `field`.
    for (int k = 3; k <= 22; ++k) fields >> field;
    return std::stoull(field);
}

TEST(WriterId, ThisProcessAndOthersAsTheSystemSeesThem) {
    // Each part of ThisWriter is checked against a separate reading: getpid, the stat file, the
    // inode of the namespace link, and boot_id.
    const WriterId self = fileio::ThisWriter();
    EXPECT_EQ(self.pid, static_cast<long>(::getpid()));
    EXPECT_EQ(self.startTime, StartTimeFromProc("self"));
    struct stat ns {};
    ASSERT_EQ(::stat("/proc/self/ns/pid", &ns), 0);
    EXPECT_EQ(self.pidNamespace, static_cast<unsigned long long>(ns.st_ino));
    std::string boot;
    std::ifstream("/proc/sys/kernel/random/boot_id") >> boot;
    // Dropping the dashes gives the form the comparison below expects.
    std::erase(boot, '-');
    EXPECT_EQ(self.bootId, boot);
    // A running process never judges itself ended: same boot and namespace, and its pid is held by
    // a process with its own start time.
    EXPECT_FALSE(fileio::WriterHasEnded(self, 0));

    const pid_t child = ::fork();
    // _exit skips exit handlers and stdio flushing, so the child leaves the parent's test state
    // and buffered output alone.
    if (child == 0) ::_exit(0);
    // Once waitpid has reaped the child, no process holds its pid, so an identity with that pid
    // under this boot and namespace must count as ended.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    WriterId ended = self;
    ended.pid = child;
    EXPECT_FALSE(fileio::ProcessWithId(child).runs);
    EXPECT_TRUE(fileio::WriterHasEnded(ended, 0));

    // This boot began when the clock, less the time the system is up, says.
    double up = 0;
    std::ifstream("/proc/uptime") >> up;
    // The wall clock less the whole seconds of uptime; the 2-second tolerance covers the
    // truncation and the time between the two reads.
    const long long began = static_cast<long long>(std::time(nullptr)) - static_cast<long long>(up);
    EXPECT_NEAR(static_cast<double>(fileio::BootBegan()), static_cast<double>(began), 2.0);

    // Process 1 is expected to be readable in /proc, so its start time must match the separate
    // reading of its stat file.
    const ProcessNow init = fileio::ProcessWithId(1);
    EXPECT_TRUE(init.runs);
    ASSERT_TRUE(init.startTime.has_value());
    EXPECT_EQ(*init.startTime, StartTimeFromProc("1"));
}

}  // namespace
