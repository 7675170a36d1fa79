// The PC system timer: readings stepped to whole ticks, and the waits of the frame loops.
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

#include "platform/host.h"

double tickReading(double secondsSinceMidnight) {
    // floor: only whole ticks count. The PC's count restarts when it reaches 1573040 (0x1800B0), so the
    // last reading of the day is tick 1573039, about 86399.94 s.
    const double ticks = std::min(std::floor(secondsSinceMidnight / kTickSeconds), kLastTickOfDay);
    return ticks * kTickSeconds;
}

double Clock::readClock() {
    ++reads_;
    return tickReading(host_.clockSeconds());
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
