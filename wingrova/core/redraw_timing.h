// Where the time of a redraw goes: a switchable tally of the wall time
// spent in each stage (the document's model run, a view's private runs, its
// text building, handing the text to the window, painting) per view kind.
// The redraw benchmark switches it on; switched off (the default) a timer
// costs one test of a flag and records nothing.
//
// Timers nest: the time of an inner timer is taken out of the one around
// it, so that each stage counts only its own time. One thread only (the
// window thread). Never allocates while switched off.
#pragma once

#include <array>
#include <chrono>
#include <map>

enum class RedrawStage : int { EngineRun, PrivateRun, TextBuild, TextSet, Paint, Count };

// Kind of the document itself (its model run), next to the view kinds.
constexpr int kRedrawDocument = -1;

struct RedrawTally {
    // Milliseconds per view kind and stage since the last Reset().
    std::map<int, std::array<double, static_cast<int>(RedrawStage::Count)>> ms;
    bool on = false;
    void Reset() { ms.clear(); }
    void Add(int kind, RedrawStage stage, double milliseconds) {
        if (on) ms[kind][static_cast<int>(stage)] += milliseconds;
    }
};
RedrawTally& Redraws();

// Times its own life into the tally (less the time of timers inside it).
class RedrawTimer {
public:
    RedrawTimer(int kind, RedrawStage stage);
    ~RedrawTimer();
    RedrawTimer(const RedrawTimer&) = delete;
    RedrawTimer& operator=(const RedrawTimer&) = delete;

private:
    int kind_;
    RedrawStage stage_;
    bool on_;
    std::chrono::steady_clock::time_point start_;
    double inner_ = 0.0;
    RedrawTimer* outer_ = nullptr;
};
