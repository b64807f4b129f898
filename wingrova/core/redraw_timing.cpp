/*
 * Keeps one tally for the process and a chain of live timers linked through g_innermost. Each
 * timer adds its elapsed time to the timer around it and records only its own time.
 */
#include "redraw_timing.h"

namespace {
RedrawTimer* g_innermost = nullptr;
}

RedrawTally& Redraws() {
    static RedrawTally tally;
    return tally;
}

RedrawTimer::RedrawTimer(int kind, RedrawStage stage) : kind_(kind), stage_(stage), on_(Redraws().on) {
    if (!on_) return;
    outer_ = g_innermost;
    g_innermost = this;
    start_ = std::chrono::steady_clock::now();
}

RedrawTimer::~RedrawTimer() {
    if (!on_) return;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    g_innermost = outer_;
    if (outer_) outer_->inner_ += ms;
    // For example, a 10 ms timer with 4 ms spent in inner timers records 6 ms.
    Redraws().Add(kind_, stage_, ms - inner_);
}
