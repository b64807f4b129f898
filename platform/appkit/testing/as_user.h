// Test support for running code as another user, free of Qt.
//
// A test that must see what another user sees (a file another user
// planted, a folder only its owner may write, a peer that is not the
// user) runs a function in a forked child with every user and group id of
// the child switched: the supplementary groups (setgroups), the real,
// effective and saved group ids (setresgid) and the real, effective and
// saved user ids (setresuid), in that order. Checks that use the real user
// (access()) and those that use the effective one (open()) then agree.
// The function's result comes back to the test through a pipe; the child
// never returns into the test's own code.
//
// Only root may switch to another user: a test skips when geteuid() is
// not 0.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace appkit::testing {

// Switches this process to the user `uid` with the groups `groups` (the
// first one its real, effective and saved group; all of them its
// supplementary groups), every id at once. True when every id now reads as
// asked. For a forked child only: a test's own process stays as it is.
bool SwitchEveryId(uid_t uid, const std::vector<gid_t>& groups);

// The longest a child may take before it is stopped: a guard against a
// child that hangs, never a limit a slow or busy machine reaches.
inline constexpr unsigned kHangGuardSeconds = 600;

// Runs `act` in a forked child as the user `uid` with the groups `groups`
// and returns the text it returned. A child that could not switch says
// "could not become user <uid>"; one that did not end by itself (a
// signal, or `limitSeconds` passed) has " (the child did not end: signal
// <n>)" after what it had said.
// The child reads only what that user may read: a test gives it its files
// in a folder the user may enter (a copy of what lies in the build tree,
// which may be in a folder only its owner may enter), or skips, saying
// why (CanReach).
std::string AsUserSays(uid_t uid, const std::vector<gid_t>& groups, const std::function<std::string()>& act,
                       unsigned limitSeconds = kHangGuardSeconds);

// The same for a function that answers with a number from 0 to 255 (an
// exit status): the number, or -1 when the child could not switch or did
// not end by itself.
int AsUser(uid_t uid, const std::vector<gid_t>& groups, const std::function<int()>& act,
           unsigned limitSeconds = kHangGuardSeconds);

// Whether the user `uid` (with `groups`) may reach `path` with `access`
// (R_OK, X_OK, ...), as a child acting as that user sees it.
bool CanReach(uid_t uid, const std::vector<gid_t>& groups, const std::string& path, int access);

// A child that runs `act` as another user, passes its text back and then
// stays (holding what `act` opened: a listening socket) until the object
// ends, or `limitSeconds` pass. said() is the text, or "could not become
// user <uid>", or "" when the child ended without a word.
class AsUserWhile {
public:
    AsUserWhile(uid_t uid, const std::vector<gid_t>& groups, const std::function<std::string()>& act,
                unsigned limitSeconds = kHangGuardSeconds);
    ~AsUserWhile();
    AsUserWhile(const AsUserWhile&) = delete;
    AsUserWhile& operator=(const AsUserWhile&) = delete;
    const std::string& said() const { return said_; }

private:
    pid_t child_ = -1;
    std::string said_;
};

}  // namespace appkit::testing
