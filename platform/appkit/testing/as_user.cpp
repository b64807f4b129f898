// Running a test's function as another user in a forked child.
#include "as_user.h"

#include "aktext.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace appkit::testing {
namespace {

// Reads until end of file or an error other than EINTR, so a child that dies mid-write leaves only
// what arrived; end of file comes only once every write end is closed, which is why Start closes
// the parent's copy.
std::string ReadAll(int fd) {
    std::string out;
    char block[512];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n > 0) {
            out.append(block, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return out;
    }
}

// Loops because write may take only part of the text; on an error or a zero-byte write it stops,
// and the parent gets a truncated text.
void WriteAll(int fd, const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += static_cast<std::size_t>(n);
    }
}

// Forks a child that switches to the user, runs `act` and writes its text
// to the pipe; a held child then waits for its end. The parent gets the
// child's id and the pipe's reading end (-1, -1 when there is no child).
pid_t Start(uid_t uid, const std::vector<gid_t>& groups, const std::function<std::string()>& act, unsigned limit,
            bool hold, int* readEnd) {
    int ends[2];
    *readEnd = -1;
    // A failed pipe or fork returns -1 with `*readEnd` left at -1, so callers never close an
    // unopened descriptor.
    if (::pipe(ends) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    if (child == 0) {
        ::close(ends[0]);
        ::alarm(limit);
        // The alarm set just before stops the child with SIGALRM after `limit` seconds, covering a
        // hanging `act` as well as a held child's pause loop.
        const bool switched = SwitchEveryId(uid, groups);
        WriteAll(ends[1], switched ? act() : "could not become user " + std::to_string(uid));
        ::close(ends[1]);
        // Only a switched, held child pauses, keeping what `act` opened until the destructor's
        // SIGKILL; `_exit` keeps it out of the test's own exit code.
        if (hold && switched)
            for (;;) ::pause();
        ::_exit(0);
    }
    ::close(ends[1]);
    *readEnd = ends[0];
    return child;
}

}  // namespace

bool SwitchEveryId(uid_t uid, const std::vector<gid_t>& groups) {
    if (groups.empty()) return false;
    const gid_t group = groups.front();
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(group, group, group) != 0 ||
        ::setresuid(uid, uid, uid) != 0)
        return false;
    // Every id is read back, so that success of the set calls alone is not trusted: uid 1000 with
    // group 100 needs all six values to match.
    uid_t ru = 0, eu = 0, su = 0;
    gid_t rg = 0, eg = 0, sg = 0;
    return ::getresuid(&ru, &eu, &su) == 0 && ::getresgid(&rg, &eg, &sg) == 0 && ru == uid && eu == uid && su == uid &&
           rg == group && eg == group && sg == group;
}

std::string AsUserSays(uid_t uid, const std::vector<gid_t>& groups, const std::function<std::string()>& act,
                       unsigned limitSeconds) {
    int readEnd = -1;
    const pid_t child = Start(uid, groups, act, limitSeconds, false, &readEnd);
    if (child < 0) return "no child could be started";
    std::string said = ReadAll(readEnd);
    ::close(readEnd);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // Any end other than a normal exit, such as the alarm's signal, appends its signal number to
    // the text.
    if (!WIFEXITED(status)) said += " (the child did not end: signal " + std::to_string(WTERMSIG(status)) + ")";
    return said;
}

int AsUser(uid_t uid, const std::vector<gid_t>& groups, const std::function<int()>& act, unsigned limitSeconds) {
    const std::string said = AsUserSays(
        uid, groups, [&] { return std::to_string(act()); }, limitSeconds);
    const std::optional<long long> n = appkit::ReadFileWholeNumber(said, 0, 255).Whole();
    // Text holding whitespace, such as the failure text or the signal note, gives -1; "3" gives 3.
    if (!n || said.find_first_of(" \t\n\v\f\r") != std::string::npos) return -1;
    return static_cast<int>(*n);
}

bool CanReach(uid_t uid, const std::vector<gid_t>& groups, const std::string& path, int access) {
    // Any failure text differs from "yes", so it counts as unreachable.
    return AsUserSays(uid, groups, [&] { return std::string(::access(path.c_str(), access) == 0 ? "yes" : "no"); }) ==
           "yes";
}

AsUserWhile::AsUserWhile(uid_t uid, const std::vector<gid_t>& groups, const std::function<std::string()>& act,
                         unsigned limitSeconds) {
    int readEnd = -1;
    child_ = Start(uid, groups, act, limitSeconds, true, &readEnd);
    if (child_ < 0) return;
    // Returns once the child closes its write end before pausing, so the constructor does not wait
    // out the hold.
    said_ = ReadAll(readEnd);
    ::close(readEnd);
}

AsUserWhile::~AsUserWhile() {
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {}
}

}  // namespace appkit::testing
