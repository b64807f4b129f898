// When the progress dialog of a run with a window shows a new gauge
// position and lets the window's events run.
//
// The run reports after every stand, and a stand takes a fraction of a
// millisecond, far less than a repaint of the gauge or a pass over the
// window's events. So the gauge is shown only when its percentage changes,
// and the events run then, or once kEventPassMs have passed since they last
// ran: the gauge moves with every percent, and a click on Cancel is seen
// within that time (after the stand that is running), however many stands
// the input holds.
#pragma once

#include <cstdint>

class ProgressPacer {
public:
    static constexpr std::int64_t kEventPassMs = 25;

    struct Step {
        bool show = false;    // set the gauge and repaint it
        bool events = false;  // let the window's events run
    };

    // The report of `percent` at `nowMs` (milliseconds of a steady clock).
    Step Next(int percent, std::int64_t nowMs) {
        Step step;
        step.show = !shown_ || percent != percent_;
        step.events = step.show || nowMs - lastEvents_ >= kEventPassMs;
        if (step.show) {
            shown_ = true;
            percent_ = percent;
        }
        if (step.events) lastEvents_ = nowMs;
        return step;
    }

private:
    bool shown_ = false;
    int percent_ = 0;
    std::int64_t lastEvents_ = 0;
};
