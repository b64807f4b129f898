// The helper that runs a test's function as another user.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include "as_user.h"

using appkit::testing::AsUser;
using appkit::testing::AsUserSays;
using appkit::testing::AsUserWhile;

namespace {

// Every id the child holds, and what access() (the real user) says of a
// file only root may read.
std::string Ids(const char* rootsOnly) {
    uid_t ru = 0, eu = 0, su = 0;
    gid_t rg = 0, eg = 0, sg = 0;
    ::getresuid(&ru, &eu, &su);
    ::getresgid(&rg, &eg, &sg);
    gid_t groups[8];
    const int n = ::getgroups(8, groups);
    std::string out = std::to_string(ru) + " " + std::to_string(eu) + " " + std::to_string(su) + " / " +
                      std::to_string(rg) + " " + std::to_string(eg) + " " + std::to_string(sg) + " /";
    for (int i = 0; i < n; ++i) out += " " + std::to_string(groups[i]);
    return out + (::access(rootsOnly, R_OK) == 0 ? " / reads" : " / may not read");
}

}  // namespace

TEST(AsUser, EveryIdIsSwitchedAndTheResultComesBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    char rootsOnly[] = "/tmp/as_user_test_XXXXXX";
    const int fd = ::mkstemp(rootsOnly);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::chmod(rootsOnly, 0600), 0);
    struct Case {
        uid_t user;
        std::vector<gid_t> groups;
        std::string ids;
    } cases[] = {
        {4321, {4321}, "4321 4321 4321 / 4321 4321 4321 / 4321 / may not read"},
        {4321, {4400, 4401}, "4321 4321 4321 / 4400 4400 4400 / 4400 4401 / may not read"},
        {0, {0}, "0 0 0 / 0 0 0 / 0 / reads"},
    };
    for (const Case& c : cases) EXPECT_EQ(AsUserSays(c.user, c.groups, [&] { return Ids(rootsOnly); }), c.ids);
    // A number comes back as the number; a child that ends by a signal or
    // cannot switch as -1.
    EXPECT_EQ(AsUser(4321, {4321}, [] { return static_cast<int>(::getuid() - 4300); }), 21);
    EXPECT_EQ(AsUser(4321, {4321}, [] { return ::kill(::getpid(), SIGKILL); }), -1);
    EXPECT_EQ(AsUser(4321, {}, [] { return 0; }), -1);
    EXPECT_EQ(AsUserSays(4321, {4321}, [] { return ::kill(::getpid(), SIGKILL) == 0 ? "" : "no"; }),
              " (the child did not end: signal 9)");
    // A held child keeps running as the user until its object ends.
    pid_t held = 0;
    {
        const AsUserWhile child(4321, {4321}, [&] { return std::to_string(::getpid()) + " " + Ids(rootsOnly); });
        const std::string said = child.said();
        held = std::stoi(said);
        EXPECT_EQ(said.substr(said.find(' ') + 1), cases[0].ids);
        EXPECT_EQ(::kill(held, 0), 0);
    }
    EXPECT_NE(::kill(held, 0), 0);
    ::unlink(rootsOnly);
}
