// The real time of day: the local time read once, then advanced by the monotonic clock.
#include "hosts/common/time_of_day.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/clock.h"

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
