#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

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

namespace {

int64_t monotonicNanos() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

double localSecondsSinceMidnight() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double fraction = duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace

RealTimeOfDay::RealTimeOfDay() : startOfDay_(localSecondsSinceMidnight()), startNanos_(monotonicNanos()) {}

double RealTimeOfDay::secondsSinceMidnight() const {
    const double elapsed = static_cast<double>(monotonicNanos() - startNanos_) * 1e-9;
    return std::fmod(startOfDay_ + elapsed, kSecondsPerDay);
}
