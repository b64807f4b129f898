// The signal handler of a run (run_signals.h): what it leaves of the run's
// files, and the signals that wait while a run opens them. Each case runs
// in a forked child, which the signal ends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_waits.h"
#include "run_signals.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RunSignalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bgrova_signals_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Runs `body` in a child with SIGTERM at its default and no core file;
    // its wait status.
    template <class F> int InChild(F body) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::signal(SIGTERM, SIG_DFL);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            body();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    // A new file of `bytes` bytes 'a'..'z' (open for writing, not appending).
    int WriteNew(const char* name, std::size_t bytes) {
        const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        Append(fd, bytes);
        return fd;
    }
    static void Append(int fd, std::size_t bytes) {
        std::string text;
        for (std::size_t i = 0; i < bytes; ++i) text += static_cast<char>('a' + i % 26);
        (void)!::write(fd, text.data(), text.size());
    }
    fs::path dir;
};

// A signal cuts both files back to the last mark, whatever was written
// after it, and ends the error file with the abort line at the cut (not
// past a hole at the end of what was written).
TEST_F(RunSignalsTest, ASignalCutsBothFilesBackToTheLastMark) {
    const std::string abortLine = "***** Batch Operation Aborted\r\n";
    const int status = InChild([&] {
        const int out = WriteNew("run.out", 100), err = WriteNew("run.err", 100);
        runsignals::Hold();
        runsignals::SetRunFiles(out, err);
        runsignals::MarkWholeRecords(50, 40, abortLine.data(), abortLine.size());
        Append(out, 30);
        Append(err, 30);
        ::raise(SIGTERM);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const std::string output = ReadAll(dir / "run.out"), errors = ReadAll(dir / "run.err");
    std::string first100;
    for (int i = 0; i < 100; ++i) first100 += static_cast<char>('a' + i % 26);
    EXPECT_EQ(output, first100.substr(0, 50));
    EXPECT_EQ(errors, first100.substr(0, 40) + abortLine);
    EXPECT_EQ(errors.find('\0'), std::string::npos);
}

// A thread that blocks nothing and waits, so that a signal sent to the
// process goes to it; its thread id once it runs.
std::atomic<pid_t> gWaiter{0};
void* WaitForEver(void*) {
    gWaiter = static_cast<pid_t>(::syscall(SYS_gettid));
    for (;;) ::pause();
    return nullptr;
}

// The signal mask after `key` ("ShdPnd:", the signals pending for the
// whole process) in a /proc status file.
unsigned long long MaskIn(const std::string& status, const std::string& key) {
    std::ifstream in(status);
    std::string word, mask;
    while (in >> word)
        if (word == key && in >> mask) return std::stoull(mask, nullptr, 16);
    return 0;
}

// Whether a SIGTERM sent to this process has been dealt with as far as it
// can be while this thread blocks it: no thread has it still to take, and
// the waiting thread, if any, took it and sleeps again (its handler done).
bool TermTaken(bool waiter) {
    if (MaskIn("/proc/self/status", "ShdPnd:") & (1ull << (SIGTERM - 1))) return false;
    if (!waiter) return true;
    const std::string stat = ReadAll("/proc/self/task/" + std::to_string(gWaiter.load()) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

// While a Postponement lives, an ending signal waits and comes at its end:
// one this thread raises with no handler of the run's (the error file of a
// refused run), and one sent to the process that another thread takes
// while the run's handler holds the signals (a window program's threads).
TEST_F(RunSignalsTest, AnEndingSignalWaitsUntilThePostponementEnds) {
    struct Case {
        const char* what;
        bool handler;
        bool otherThread;
    } cases[] = {{"raised in this thread, no handler", false, false},
                 {"sent to the process, taken by another thread", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "reached");
        const std::string abortLine = "***** Batch Operation Aborted\r\n";
        const int status = InChild([&] {
            if (c.handler) runsignals::Hold();
            pthread_t thread;
            if (c.otherThread) {
                ::pthread_create(&thread, nullptr, WaitForEver, nullptr);
                if (!bgrovatest::HoldsWithin(60, [] { return gWaiter.load() != 0; })) ::_exit(4);
            }
            runsignals::Postponement postponed;
            int out = -1;
            if (c.handler) {
                out = WriteNew("run.out", 20);
                runsignals::SetRunFiles(out, -1);
                runsignals::MarkWholeRecords(20, 0, abortLine.data(), abortLine.size());
            }
            if (c.otherThread)
                ::kill(::getpid(), SIGTERM);
            else
                ::raise(SIGTERM);
            // Taken, the signal would have ended the process by now.
            if (!bgrovatest::HoldsWithin(60, [&] { return TermTaken(c.otherThread); })) ::_exit(4);
            if (out >= 0) Append(out, 10);
            ::close(WriteNew("reached", 1));
            postponed.End();
            ::_exit(3);  // the signal did not come
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_TRUE(fs::exists(dir / "reached")) << "the signal did not wait";
        if (c.handler) {
            EXPECT_EQ(fs::file_size(dir / "run.out"), 20u) << "the handler did not leave the file";
        }
    }
}

// A fault's signal never waits: in a postponement, with the run's handler
// holding the signals, a SIGSEGV (raised, or a real fault, which would come
// again at once were the handler to return) ends the process by SIGSEGV
// there, and nothing after it runs. The parent ends a child that is still
// there after 10 s.
TEST_F(RunSignalsTest, AFaultsSignalEndsThePostponementAtOnce) {
    struct Case {
        const char* what;
        bool realFault;
    } cases[] = {{"raised", false}, {"a write through a null pointer", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            runsignals::Hold();
            runsignals::Postponement postponed;
            if (c.realFault) {
                volatile int* volatile nowhere = nullptr;
                *nowhere = 1;
            } else {
                ::raise(SIGSEGV);
            }
            (void)!::write(pipeFds[1], "after", 5);
            postponed.End();
            ::_exit(3);
        }
        ASSERT_GT(pid, 0);
        ::close(pipeFds[1]);
        int status = 0;
        pid_t ended = 0;
        for (int waited = 0; waited < 1000 && ended == 0; ++waited) {
            ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == 0) ::usleep(10000);
        }
        if (ended == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the child was still there after 10 s (a fault that comes again and again)";
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
        char buf[16] = {};
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        ::close(pipeFds[0]);
        EXPECT_EQ(n, 0) << "the child went on after the fault: " << std::string(buf, n > 0 ? n : 0);
    }
}

}  // namespace
