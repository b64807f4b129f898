// The pace of the progress dialog: the gauge is shown at every change of
// its percentage, and the window's events run then or once 25 ms have
// passed since they last ran, never at every report.
#include <gtest/gtest.h>

#include "progress_pacer.h"

TEST(ProgressPacerTest, ShowsEachPercentAndLetsEventsRunAtMostEvery25Ms) {
    struct Case {
        int percent;
        long long now;
        bool show, events;
    } cases[] = {
        {1, 1000, true, true},                             // the first report
        {1, 1000, false, false},                           // the same, at once
        {1, 1024, false, false},                           // 24 ms after the events ran
        {1, 1025, false, true},                            // 25 ms: the events run, the gauge stays
        {1, 1049, false, false},                           // counted from that pass
        {2, 1050, true, true},                             // a new percentage: shown, events run
        {2, 1051, false, false},  {99, 1052, true, true},  // a jump to the end
        {99, 5000, false, true},                           // a long stand
        {99, 5001, false, false},
    };
    ProgressPacer pacer;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << " at " << c.now);
        const ProgressPacer::Step step = pacer.Next(c.percent, c.now);
        EXPECT_EQ(step.show, c.show);
        EXPECT_EQ(step.events, c.events);
    }
}

// A long run passes events about once per percent, not once per stand:
// 20,000 stands over 1.4 s (one every 70 us) show the gauge at 2 to 99,
// 98 times, and as the percentage changes every 14 ms, no pass comes of
// the clock alone.
TEST(ProgressPacerTest, ARunOfManyStandsPassesEventsAboutOncePerPercent) {
    ProgressPacer pacer;
    int shows = 0, passes = 0;
    const long lines = 20000;
    for (long line = 1; line <= lines; ++line) {
        const int percent = static_cast<int>((line - 1) * 97.0 / (lines - 1) + 2);
        const ProgressPacer::Step step = pacer.Next(percent, line * 70 / 1000);
        shows += step.show;
        passes += step.events;
    }
    EXPECT_EQ(shows, 98);  // 2 to 99
    EXPECT_EQ(passes, 98);
}
