#include "run_signals.h"

#include <cerrno>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace runsignals {

namespace {

// What the handler leaves of the run's files: two marks, the one in force
// named by `current`, so that a mark is never read while it is written.
struct Mark {
    off_t output = 0;
    off_t error = 0;
    char abort_line[1024] = {};
    std::size_t length = 0;
};
struct RunFiles {
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t current = -1;
    int output_fd = -1;
    int error_fd = -1;
    Mark marks[2];
};
RunFiles gFiles;

void (*volatile gStopHook)() = nullptr;
pid_t gOwner = 0;
int gHolds = 0;
// What each signal did before the run took it, and whether it did.
struct sigaction gOldActions[NSIG];
bool gHandled[NSIG] = {};

// The postponements in force (this process's), a signal that came to
// another thread meanwhile, and the signal mask before the outermost.
std::atomic<int> gPostponing{0};
std::atomic<int> gPostponed{0};
sigset_t gMaskBeforePostponing;

bool WriteAll(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// The files cut back to the last mark, the error file ended with `line`
// (once); false when the line could not be written whole.
bool LeaveFilesAtLastMark(const char* line, std::size_t length) {
    if (!gFiles.active) return true;
    gFiles.active = 0;
    const int k = gFiles.current;
    if (k < 0) return true;
    const Mark& m = gFiles.marks[k];
    if (gFiles.output_fd >= 0) (void)::ftruncate(gFiles.output_fd, m.output);
    if (gFiles.error_fd < 0) return true;
    // (A file opened for appending writes at its end, which is the cut.)
    (void)::ftruncate(gFiles.error_fd, m.error);
    (void)::lseek(gFiles.error_fd, m.error, SEEK_SET);
    return WriteAll(gFiles.error_fd, line ? line : m.abort_line, line ? length : m.length);
}

// A fault's signal, which comes to the thread that caused it and never
// waits.
bool IsSynchronous(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP || sig == SIGSYS;
}

// Whether the signal is kept for the end of the postponement in force (it
// came to a thread that does not block it). Exactly one of this and the
// postponement's end takes a kept signal.
bool KeptForLater(int sig) {
    if (IsSynchronous(sig)) return false;
    gPostponed.store(sig);
    if (gPostponing.load() > 0) return true;
    // The postponement ended meanwhile: it raises the signal if it took it.
    return gPostponed.exchange(0) == 0;
}

void OnEndingSignal(int sig) {
    const int savedErrno = errno;
    if (::getpid() == gOwner) {
        if (KeptForLater(sig)) {
            errno = savedErrno;
            return;
        }
        if (void (*hook)() = gStopHook) hook();
        (void)LeaveFilesAtLastMark(nullptr, 0);
    }
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(sig, &plain, nullptr);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, sig);
    ::sigprocmask(SIG_UNBLOCK, &mask, nullptr);
    ::raise(sig);
    errno = savedErrno;
}

// The signals a postponement blocks: those that end the process, less the
// synchronous ones (blocked, a fault would end the process at once).
void PostponedSignals(sigset_t* set) {
    sigemptyset(set);
    for (int sig = 1; sig < NSIG; ++sig)
        if (EndsTheProcess(sig) && !IsSynchronous(sig)) sigaddset(set, sig);
}

void CloseKept() {
    if (gFiles.output_fd >= 0) ::close(gFiles.output_fd);
    if (gFiles.error_fd >= 0) ::close(gFiles.error_fd);
    gFiles.output_fd = gFiles.error_fd = -1;
}

}  // namespace

bool EndsTheProcess(int sig) {
    switch (sig) {
        case SIGHUP:
        case SIGINT:
        case SIGQUIT:
        case SIGILL:
        case SIGTRAP:
        case SIGABRT:
        case SIGBUS:
        case SIGFPE:
        case SIGUSR1:
        case SIGSEGV:
        case SIGUSR2:
        case SIGPIPE:
        case SIGALRM:
        case SIGTERM:
        case SIGXCPU:
        case SIGXFSZ:
        case SIGVTALRM:
        case SIGPROF:
        case SIGIO:
        case SIGSYS:
#ifdef SIGSTKFLT
        case SIGSTKFLT:
#endif
#ifdef SIGPWR
        case SIGPWR:
#endif
            return true;
        default: return sig >= SIGRTMIN && sig <= SIGRTMAX;
    }
}

void Hold() {
    if (gHolds++ > 0) return;
    gOwner = ::getpid();
    for (int sig = 1; sig < NSIG; ++sig) {
        gHandled[sig] = false;
        if (!EndsTheProcess(sig) || ::sigaction(sig, nullptr, &gOldActions[sig]) != 0) continue;
        // Ignored, or a handler of its own (SA_SIGINFO or not): kept.
        if ((gOldActions[sig].sa_flags & SA_SIGINFO) || gOldActions[sig].sa_handler != SIG_DFL) continue;
        struct sigaction act {};
        act.sa_handler = OnEndingSignal;
        sigfillset(&act.sa_mask);
        gHandled[sig] = ::sigaction(sig, &act, nullptr) == 0;
    }
}

void Release() {
    if (gHolds == 0 || --gHolds > 0) return;
    for (int sig = 1; sig < NSIG; ++sig)
        if (gHandled[sig]) ::sigaction(sig, &gOldActions[sig], nullptr);
    for (bool& handled : gHandled) handled = false;
}

void RestoreInChild() {
    gFiles.active = 0;
    gStopHook = nullptr;
    for (int sig = 1; sig < NSIG; ++sig)
        if (gHandled[sig]) ::sigaction(sig, &gOldActions[sig], nullptr);
    for (bool& handled : gHandled) handled = false;
    gHolds = 0;
    if (gPostponing.exchange(0) > 0) ::pthread_sigmask(SIG_SETMASK, &gMaskBeforePostponing, nullptr);
    gPostponed.store(0);
    CloseKept();
}

Postponement::Postponement() {
    sigset_t postponed;
    PostponedSignals(&postponed);
    ::pthread_sigmask(SIG_BLOCK, &postponed, &before_);
    if (gPostponing.fetch_add(1) == 0) gMaskBeforePostponing = before_;
}

void Postponement::End() {
    if (ended_) return;
    ended_ = true;
    // A signal that waited in this thread comes here, to the handler
    // (which knows what the run made meanwhile) or to its default.
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    if (gPostponing.fetch_sub(1) == 1)
        if (const int sig = gPostponed.exchange(0)) ::raise(sig);
}

void SetStopHook(void (*hook)()) { gStopHook = hook; }

void SetRunFiles(int outputFd, int errorFd) {
    gFiles.active = 0;
    gFiles.current = -1;
    CloseKept();
    gFiles.output_fd = outputFd >= 0 ? ::fcntl(outputFd, F_DUPFD_CLOEXEC, 0) : -1;
    gFiles.error_fd = errorFd >= 0 ? ::fcntl(errorFd, F_DUPFD_CLOEXEC, 0) : -1;
}

void MarkWholeRecords(off_t outputSize, off_t errorSize, const char* abortLine, std::size_t length) {
    const int next = gFiles.current == 0 ? 1 : 0;
    Mark& m = gFiles.marks[next];
    m.output = outputSize;
    m.error = errorSize;
    m.length = length < sizeof m.abort_line ? length : sizeof m.abort_line;
    std::memcpy(m.abort_line, abortLine, m.length);
    // The mark is whole before the handler may read it.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gFiles.current = next;
    gFiles.active = 1;
}

void ClearRunFiles() {
    gFiles.active = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gFiles.current = -1;
    CloseKept();
}

bool EndAtLastMark(const char* line, std::size_t length) {
    bool written = true;
    {
        const Postponement postponed;  // never with the handler at once
        written = LeaveFilesAtLastMark(line, length);
        ClearRunFiles();
    }
    return written;
}

}  // namespace runsignals
