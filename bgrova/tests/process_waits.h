// Waiting for a state of a process or thread rather than for a time: a
// test polls the state, within a limit, and fails when it never comes.
#pragma once

#include <chrono>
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
// that waits for a pipe's next bytes: its state alone where the kernel
// does not name the wait.
inline bool SleepsInPoll(const std::string& proc) {
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string stat = read(proc + "/stat"), wchan = read(proc + "/wchan");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S') return false;
    return wchan.empty() || wchan == "0" || wchan.find("poll") != std::string::npos;
}

}  // namespace bgrovatest
