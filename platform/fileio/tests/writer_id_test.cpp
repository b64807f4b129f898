// The identity of a process that leaves files behind, and when it has
// provably ended.
#include <gtest/gtest.h>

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

const std::string kBoot = "34854e38016b44f787dd9b5be1dc9132";
const std::string kMachine = "3d1219c7c4c5404aaa1f6d2a48adfda4";
const std::string kOtherId = "00000000000000000000000000000001";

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
// in namespace 4026531836 of boot kBoot on machine kMachine.
TEST(WriterId, EndedOnlyWhenProvablyGone) {
  const WriterId here{500, 1200, 4026531836ull, kBoot, kMachine};
  const WriterId writer{700, 9000, 4026531836ull, kBoot, kMachine};
  auto with = [&](auto change) {
    WriterId w = writer;
    change(w);
    return w;
  };
  const ProcessNow none{false, std::nullopt};
  const ProcessNow same{true, 9000ull};
  const ProcessNow later{true, 9500ull};
  const ProcessNow hidden{true, std::nullopt};
  struct Case {
    const char* what;
    WriterId writer;
    WriterId here;
    ProcessNow now;
    bool ended;
  } cases[] = {
      {"no process has the id", writer, here, none, true},
      {"the writer runs", writer, here, same, false},
      {"its id taken over by a later process", writer, here, later, true},
      {"a process has the id, its start unreadable", writer, here, hidden, false},
      {"the writer's start time unknown", with([](WriterId& w) { w.startTime = 0; }), here, later, false},
      {"another namespace", with([](WriterId& w) { w.pidNamespace += 1; }), here, none, false},
      {"the writer's namespace unknown", with([](WriterId& w) { w.pidNamespace = 0; }), here, none, false},
      {"an earlier boot of this machine", with([](WriterId& w) { w.bootId = kOtherId; }), here, same, true},
      {"another machine", with([](WriterId& w) { w.bootId = kOtherId, w.machineId = kOtherId; }), here, none,
       false},
      {"another boot, the writer's machine unknown", with([](WriterId& w) { w.bootId = kOtherId, w.machineId = ""; }),
       here, none, false},
      {"another boot, this machine unknown", with([](WriterId& w) { w.bootId = kOtherId; }),
       WriterId{500, 1200, 4026531836ull, kBoot, ""}, none, false},
      {"the writer's boot unknown", with([](WriterId& w) { w.bootId = ""; }), here, none, false},
      {"this boot unknown", writer, WriterId{500, 1200, 4026531836ull, "", kMachine}, none, false},
      {"no process id", with([](WriterId& w) { w.pid = 0; }), here, none, false},
  };
  for (const Case& c : cases) EXPECT_EQ(fileio::WriterEnded(c.writer, c.here, c.now), c.ended) << c.what;
}

// Field 22 of /proc/<which>/stat, read here on its own.
unsigned long long StartTimeFromProc(const std::string& which) {
  std::ifstream in("/proc/" + which + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int k = 3; k <= 22; ++k) fields >> field;
  return std::stoull(field);
}

TEST(WriterId, ThisProcessAndOthersAsTheSystemSeesThem) {
  const WriterId self = fileio::ThisWriter();
  EXPECT_EQ(self.pid, static_cast<long>(::getpid()));
  EXPECT_EQ(self.startTime, StartTimeFromProc("self"));
  struct stat ns {};
  ASSERT_EQ(::stat("/proc/self/ns/pid", &ns), 0);
  EXPECT_EQ(self.pidNamespace, static_cast<unsigned long long>(ns.st_ino));
  std::string boot;
  std::ifstream("/proc/sys/kernel/random/boot_id") >> boot;
  std::erase(boot, '-');
  EXPECT_EQ(self.bootId, boot);
  EXPECT_FALSE(fileio::WriterHasEnded(self));

  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  WriterId ended = self;
  ended.pid = child;
  EXPECT_FALSE(fileio::ProcessWithId(child).runs);
  EXPECT_TRUE(fileio::WriterHasEnded(ended));

  const ProcessNow init = fileio::ProcessWithId(1);
  EXPECT_TRUE(init.runs);
  ASSERT_TRUE(init.startTime.has_value());
  EXPECT_EQ(*init.startTime, StartTimeFromProc("1"));
}

}  // namespace
