// A time limit for a test that runs the program in this process: a run that
// hangs ends the test program, naming the test, within the limit, rather
// than holding the whole test program until CTest's time-out.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace bgrovatest {

class RunWatchdog {
public:
    // The limit: `seconds`, or BGROVA_TEST_LIMIT_SECONDS when set.
    explicit RunWatchdog(long seconds) {
        if (const char* s = std::getenv("BGROVA_TEST_LIMIT_SECONDS"); s && *s) seconds = std::atol(s);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "a test";
        thread_ = std::thread([this, seconds, name] {
            std::unique_lock<std::mutex> lock(m_);
            if (cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return ended_; })) return;
            std::fprintf(stderr, "%s has run %ld s, past its limit: it hangs; the test program ends here\n",
                         name.c_str(), seconds);
            std::fflush(stderr);
            std::_Exit(1);
        });
    }
    ~RunWatchdog() {
        {
            std::lock_guard<std::mutex> lock(m_);
            ended_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    RunWatchdog(const RunWatchdog&) = delete;
    RunWatchdog& operator=(const RunWatchdog&) = delete;

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool ended_ = false;
    std::thread thread_;
};

}  // namespace bgrovatest
