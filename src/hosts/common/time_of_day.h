// The real time of day for the hosts that run on it: seconds since local midnight, stepped on a monotonic clock.
#pragma once

#include <cstdint>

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
