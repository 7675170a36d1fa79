// The PC system timer as the game reads it: seconds since midnight in whole ticks of 65536 / 1193180 s.
#pragma once

#include <cstdint>

class Host;

inline constexpr double kTickSeconds = 0.05492549321979919;  // 65536 / 1193180
inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr double kLastTickOfDay = 1573039.0;

// The reading for a time of day: the whole ticks since midnight times the tick length.
double tickReading(double secondsSinceMidnight);

class Clock {
public:
    explicit Clock(Host& host) : host_(host) {}

    double readClock();
    // Reads the clock again and again until it gives at least deadline (more than deadline when
    // strictly is set). A reading below the first one means the clock restarted at midnight: the wait
    // then ends too, so that no wait hangs for a day; so does a wait whose deadline was taken before a
    // restart that came before the wait began (the deadline then lies almost a day ahead).
    void waitUntil(double deadline, bool strictly);
    // How many readings were taken so far; the keyboard uses it to tell a pure key wait from a frame loop.
    uint64_t reads() const { return reads_; }

private:
    void readTickOf(double seconds);

    Host& host_;
    uint64_t reads_ = 0;
    // The tick of the last reading worked out afresh: its reading, and the host's seconds from the ones it
    // was worked out from up to (not including) the first second of the next tick, which all give it too.
    // A wait reads the clock dozens of times within one tick; only a reading outside this range divides.
    double tickReading_ = 0;
    double tickFrom_ = 0;
    double tickUntil_ = 0;
};
