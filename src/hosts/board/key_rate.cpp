// The replay's keystrokes counted over sliding spans of its own clock readings.
#include "hosts/board/key_rate.h"

#include <cstdio>
#include <deque>

namespace {

// The clock readings are seconds since midnight: a reading far below the one before has passed midnight.
class ReplayTime {
public:
    void read(double seconds) {
        if (!seen_) first_ = seconds;
        else if (seconds + 43200 < last_) dayOffset_ += 86400;
        last_ = seconds;
        seen_ = true;
    }
    double now() const { return dayOffset_ + last_ - first_; }

private:
    bool seen_ = false;
    double first_ = 0, last_ = 0, dayOffset_ = 0;
};

}  // namespace

KeyBurst busiestKeySpan(const Replay& replay) {
    ReplayTime time;
    std::deque<double> recent;    // the time of each keystroke within the last span
    KeyBurst busiest;
    bool clockSinceLastRead = false;
    ReplayCallReader calls(replay.calls);
    HostCall call;
    while (calls.next(call)) {
        if (call.kind == HostCall::Kind::Clock && !call.stop) {
            time.read(call.value);
            clockSinceLastRead = true;
            continue;
        }
        if (call.kind != HostCall::Kind::KeyPoll && call.kind != HostCall::Kind::KeyLineWait) continue;
        if (clockSinceLastRead) recent.insert(recent.end(), call.keys.size(), time.now());
        clockSinceLastRead = false;
        while (!recent.empty() && recent.front() <= time.now() - kKeySpanSeconds) recent.pop_front();
        const int keys = static_cast<int>(recent.size());
        if (keys > busiest.keys) busiest = {keys, time.now()};
    }
    return busiest;
}

std::optional<std::string> keyRateRefusal(const Replay& replay) {
    const KeyBurst busiest = busiestKeySpan(replay);
    if (busiest.keys <= kMaxKeysInSpan) return std::nullopt;
    char at[32];
    std::snprintf(at, sizeof at, "%.1f", busiest.atSeconds);
    return "its keys come faster than a person presses them: " + std::to_string(busiest.keys) +
           " within a second of its clock at " + at + " s, where a person presses at most " +
           std::to_string(kMaxKeysInSpan);
}
