// The real time of day for the hosts that run on it: seconds since local midnight, stepped on a monotonic clock.
#pragma once

#include <time.h>

#include <cstdint>

// A system clock's reading in nanoseconds (CLOCK_MONOTONIC, CLOCK_REALTIME, CLOCK_PROCESS_CPUTIME_ID).
long long clockNanos(clockid_t clock);
// The monotonic clock that the time of day is stepped on.
inline int64_t monotonicNanos() { return clockNanos(CLOCK_MONOTONIC); }

// When a clock wait read at `now` (seconds since midnight) wakes: at the tick that brings the clock's
// reading to `deadline`, and at the latest at the next tick, since a reading can only change then; the
// host sleeps `seconds` until just after that tick has passed.
struct ClockWake {
    double tick;     // the tick's number within the day
    double seconds;  // from now, never negative
};
ClockWake clockWake(double now, double deadline);
// The same for a game whose last reading was taken at `lastReading` (at or before `now`): its reading can
// change at the tick after that one, so a clock that has passed into the deadline's tick since the game
// read it wakes at once (seconds 0), rather than a whole tick later. A reading after `now` (taken before
// midnight came) counts as one taken now.
ClockWake clockWakeAfterReading(double lastReading, double now, double deadline);

// The spans in which the game's PC stood switched off (a minimised or paused window): their monotonic
// nanoseconds in all, which the time of day leaves out, so that no tick passes in them.
class PausedTime {
public:
    void pause(int64_t nowNanos);   // no effect while paused
    void resume(int64_t nowNanos);  // no effect while running
    bool paused() const { return since_ >= 0; }
    // The nanoseconds spent paused up to now, a pause under way included.
    int64_t total(int64_t nowNanos) const;

private:
    int64_t ended_ = 0;   // the pauses that have ended
    int64_t since_ = -1;  // when the pause under way began, or -1
};

// A clock of the real time of day, stepped on a monotonic clock so that a change of the system time
// does not jolt the game. Shared by the window host and the runner's --real-clock.
class RealTimeOfDay {
public:
    RealTimeOfDay();
    double secondsSinceMidnight() const;
    // The time of day with the paused spans left out: it stands still while paused.
    double secondsSinceMidnight(const PausedTime& paused) const;

private:
    double startOfDay_;   // local seconds since midnight at construction
    int64_t startNanos_;  // monotonic clock at construction
};
