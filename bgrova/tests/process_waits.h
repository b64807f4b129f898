// Waiting for a state of a process or thread rather than for a time: a
// test polls the state, within a limit, and fails when it never comes. And
// the children a test starts, which end with it.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace bgrovatest {

// Waits up to `seconds` for `state` to hold; whether it did.
inline bool HoldsWithin(double seconds, const std::function<bool()>& state) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        if (state()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return state();
}

// Whether the process or thread whose /proc folder is `proc`
// ("/proc/123", "/proc/self/task/124") sleeps in poll(), as a reader does
// that waits for a pipe's next bytes: the call it sleeps in where the
// kernel shows it (its `syscall` file, readable for a child of the test),
// else the wait's name, else its state alone (some kernels name no wait:
// wchan reads "0").
inline bool SleepsInPoll(const std::string& proc) {
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string stat = read(proc + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S') return false;
    const std::string call = read(proc + "/syscall");
    if (!call.empty() && std::isdigit(static_cast<unsigned char>(call[0]))) {
        const long n = std::strtol(call.c_str(), nullptr, 10);
#ifdef SYS_poll
        if (n == SYS_poll) return true;
#endif
        return n == SYS_ppoll;
    }
    const std::string wchan = read(proc + "/wchan");
    return wchan.empty() || wchan == "0" || wchan.find("poll") != std::string::npos;
}

// In a child of the test program `test`: the child is killed when the test
// program ends (its watchdog, a crash, a kill), so that a test ended half
// way leaves no process behind (a run's workers end with the run). Called
// again after anything that clears it (a new user namespace).
inline void EndsWithTheTest(pid_t test) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != test) ::_exit(1);  // (the test ended before the line above)
}

// fork() for a child that runs or waits in place of the test (a run, a
// wait on a FIFO): the child ends with the test program.
inline pid_t ForkEndingWithTheTest() {
    const pid_t test = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) EndsWithTheTest(test);
    return pid;
}

}  // namespace bgrovatest
