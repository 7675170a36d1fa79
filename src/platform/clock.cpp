// The PC system timer: readings stepped to whole ticks, and the waits of the frame loops.
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

#include "platform/host.h"

namespace {

// floor: only whole ticks count. The PC's count restarts when it reaches 1573040 (0x1800B0), so the last
// reading of the day is tick 1573039, about 86399.94 s.
double ticksAt(double secondsSinceMidnight) {
    return std::min(std::floor(secondsSinceMidnight / kTickSeconds), kLastTickOfDay);
}

// The fewest seconds whose tick count is at least `ticks`, found from the nearest double to ticks * tick
// by stepping by one unit in the last place (a step or two at most). ticksAt never falls as the seconds
// grow, so every number of seconds from here on counts at least `ticks`, and none below.
double firstSecondOfTick(double ticks) {
    double s = ticks * kTickSeconds;
    while (ticksAt(s) >= ticks) s = std::nextafter(s, -HUGE_VAL);
    while (ticksAt(s) < ticks) s = std::nextafter(s, HUGE_VAL);
    return s;
}

}  // namespace

double tickReading(double secondsSinceMidnight) { return ticksAt(secondsSinceMidnight) * kTickSeconds; }

double Clock::readClock() {
    ++reads_;
    const double seconds = host_.clockSeconds();
    if (!(seconds >= tickFrom_ && seconds < tickUntil_)) readTickOf(seconds);
    return tickReading_;
}

void Clock::readTickOf(double seconds) {
    const double ticks = ticksAt(seconds);
    tickReading_ = ticks * kTickSeconds;
    tickFrom_ = seconds;
    // The last tick of the day, or seconds that are not a number, are worked out at every reading.
    tickUntil_ = ticks < kLastTickOfDay ? firstSecondOfTick(ticks + 1) : seconds;
}

void Clock::waitUntil(double deadline, bool strictly) {
    const double first = readClock();
    // A deadline half a day or more ahead of the clock was taken before the clock restarted at midnight:
    // the tick it waits for has come already.
    if (deadline - first >= kSecondsPerDay / 2) return;
    double now = first;
    while (strictly ? !(now > deadline) : !(now >= deadline)) {
        host_.idle(deadline);
        now = readClock();
        if (now < first) return;  // restarted at midnight
    }
}
