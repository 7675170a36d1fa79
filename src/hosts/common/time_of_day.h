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

// A clock of the real time of day, stepped on a monotonic clock so that a change of the system time
// does not jolt the game. Shared by the window host and the runner's --real-clock.
class RealTimeOfDay {
public:
    RealTimeOfDay();
    double secondsSinceMidnight() const;

private:
    double startOfDay_;  // local seconds since midnight at construction
    int64_t startNanos_; // monotonic clock at construction
};
