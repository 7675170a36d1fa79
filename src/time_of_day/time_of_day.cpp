// The real time of day: the local time read once, then advanced by the monotonic clock.
#include "time_of_day/time_of_day.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/clock.h"

namespace {

constexpr double kTickMargin = 0.0002;  // wake this long after a tick, so that the tick has passed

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

long long clockNanos(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

ClockWake clockWake(double now, double deadline) { return clockWakeAfterReading(now, now, deadline); }

ClockWake clockWakeAfterReading(double lastReading, double now, double deadline) {
    if (!(lastReading <= now)) lastReading = now;
    const double nextTick = std::floor(lastReading / kTickSeconds) + 1;  // floor: the ticks passed so far
    const double tick = std::max(std::ceil(deadline / kTickSeconds), nextTick);
    // Come already when the game's own reading now would count it (the same floor as the clock's).
    if (std::floor(now / kTickSeconds) >= tick) return {tick, 0.0};
    return {tick, std::max(0.0, tick * kTickSeconds - now + kTickMargin)};
}

RealTimeOfDay::RealTimeOfDay() : startOfDay_(localSecondsSinceMidnight()), startNanos_(monotonicNanos()) {}

double RealTimeOfDay::secondsSinceMidnight() const { return secondsSinceMidnight(PausedTime{}); }

double RealTimeOfDay::secondsSinceMidnight(const PausedTime& paused) const {
    const int64_t now = monotonicNanos();
    const double elapsed = static_cast<double>(now - startNanos_ - paused.total(now)) * 1e-9;
    return std::fmod(startOfDay_ + elapsed, kSecondsPerDay);
}

void PausedTime::pause(int64_t nowNanos) {
    if (!paused()) since_ = nowNanos;
}

void PausedTime::resume(int64_t nowNanos) {
    if (!paused()) return;
    ended_ += nowNanos - since_;
    since_ = -1;
}

int64_t PausedTime::total(int64_t nowNanos) const { return ended_ + (paused() ? nowNanos - since_ : 0); }
