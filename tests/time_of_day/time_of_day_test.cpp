// When a host's clock wait wakes: at the deadline's tick, never before the next tick, just after it; the
// paused spans a clock leaves out.
#include <gtest/gtest.h>
#include <time.h>

#include <vector>

#include "platform/clock.h"
#include "time_of_day/time_of_day.h"

TEST(ClockWake, WakesJustAfterTheTickThatEndsTheWaitAndNeverBeforeTheNextOne) {
    const double t = kTickSeconds;
    struct Case {
        const char* what;
        double now, deadline, tick;
    };
    const Case cases[] = {
        {"a deadline three ticks on", 100.2 * t, 103 * t, 103},
        {"a deadline within the next tick", 100.2 * t, 100.5 * t, 101},
        {"a deadline already passed", 100.2 * t, 90 * t, 101},
        {"exactly on a tick", 100 * t, 100 * t, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ClockWake wake = clockWake(c.now, c.deadline);
        EXPECT_EQ(wake.tick, c.tick);
        const double wokenAt = c.now + wake.seconds;
        EXPECT_GT(wokenAt, c.tick * t) << "the tick has passed when the host wakes";
        EXPECT_LT(wokenAt, c.tick * t + 0.001) << "and only just";
    }
}

// A game that read its clock just before a tick and waits for that tick: the host looking at its clock a
// moment later, the tick come meanwhile, wakes at once instead of a tick later.
TEST(ClockWake, AfterTheGamesReadingATickComeSinceEndsTheWaitAtOnce) {
    const double t = kTickSeconds;
    struct Case {
        const char* what;
        double lastReading, now, deadline, tick;
        bool atOnce;
    };
    const Case cases[] = {
        {"the deadline's tick came after the reading", 100.99 * t, 101.01 * t, 100.2 * t, 101, true},
        {"two ticks came after the reading", 100.99 * t, 102.5 * t, 100.2 * t, 101, true},
        {"read and looked in the same tick", 100.5 * t, 100.6 * t, 100.7 * t, 101, false},
        {"the deadline's tick still ahead", 100.99 * t, 101.01 * t, 102.5 * t, 103, false},
        {"read exactly on a tick: the next one", 100 * t, 100.3 * t, 100 * t, 101, false},
        {"a reading from before midnight counts as now", 1570000 * t, 10.5 * t, 10.2 * t, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ClockWake wake = clockWakeAfterReading(c.lastReading, c.now, c.deadline);
        EXPECT_EQ(wake.tick, c.tick);
        if (c.atOnce) {
            EXPECT_EQ(wake.seconds, 0);
            continue;
        }
        const double wokenAt = c.now + wake.seconds;
        EXPECT_GT(wokenAt, c.tick * t) << "the tick has passed when the host wakes";
        EXPECT_LT(wokenAt, c.tick * t + 0.001) << "and only just";
    }
}

// A sequence of pauses and resumptions at given moments, and the paused time they add up to at the end.
TEST(PausedTime, AddsUpEveryPauseOnceAndThePauseUnderWay) {
    struct Event {
        char action;  // 'p' pause, 'r' resume
        int64_t at;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        int64_t now;
        int64_t total;
        bool paused;
    };
    const Case cases[] = {
        {"never paused", {}, 100, 0, false},
        {"one pause, ended", {{'p', 10}, {'r', 25}}, 100, 15, false},
        {"a pause under way counts up to now", {{'p', 10}, {'r', 25}, {'p', 90}}, 100, 25, true},
        {"pausing again while paused keeps the first moment", {{'p', 10}, {'p', 20}, {'r', 30}}, 100, 20, false},
        {"resuming while running changes nothing", {{'r', 5}, {'p', 10}, {'r', 30}, {'r', 50}}, 100, 20, false},
        {"minimised, then focus lost, then both back", {{'p', 0}, {'p', 40}, {'r', 60}, {'r', 70}}, 100, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PausedTime paused;
        for (const Event& e : c.events) e.action == 'p' ? paused.pause(e.at) : paused.resume(e.at);
        EXPECT_EQ(paused.total(c.now), c.total);
        EXPECT_EQ(paused.paused(), c.paused);
    }
}

TEST(PausedTime, TheTimeOfDayStandsStillWhilePausedAndLeavesThePauseOut) {
    const RealTimeOfDay clock;
    PausedTime paused;
    paused.pause(monotonicNanos());
    const double pausedAtPause = clock.secondsSinceMidnight(paused), plainAtPause = clock.secondsSinceMidnight();
    const timespec pause{0, 30'000'000};
    nanosleep(&pause, nullptr);
    EXPECT_EQ(clock.secondsSinceMidnight(paused), pausedAtPause) << "a paused clock moved";
    paused.resume(monotonicNanos());
    const double pausedAdvance = clock.secondsSinceMidnight(paused) - pausedAtPause;
    const double plainAdvance = clock.secondsSinceMidnight() - plainAtPause;
    EXPECT_GE(pausedAdvance, 0) << "the clock went back";
    EXPECT_GE(plainAdvance - pausedAdvance, 0.029) << "the pause's 30 ms were not left out";
}
