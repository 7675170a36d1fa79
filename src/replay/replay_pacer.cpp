// Watching a replay: the recorded readings handed over at the real time they come to at the chosen pace,
// the screen's keys read as the viewer's.
#include "replay/replay_pacer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace {

// A recording window's wait for a key wakes this often to look for signals: each recorded key wait stands
// for about this long.
constexpr double kKeyWaitSeconds = 0.1;
// A longer gap between two recorded readings is not waited through: nothing happened in it to be seen.
constexpr double kLongestGap = 2.0;
constexpr double kFastestPace = 16;
// Nearer than this to the moment waited for is there: a screen's clock may not move by less.
constexpr double kCloseEnough = 0.0005;

// Seconds from one time of day to a later one, across midnight.
double since(double from, double to) {
    const double d = to - from;
    return d < 0 ? d + kSecondsPerDay : d;
}

}  // namespace

void ReplayPacer::attachDisplay(const Display& display) {
    Host::attachDisplay(display);
    player_.attachDisplay(display);
    screen_.attachDisplay(display);
}

void ReplayPacer::keyboardRead(KeyQueue& queue, KeyRead kind) {
    takeViewerKeys();
    waitWhilePaused();
    player_.keyboardRead(queue, kind);
}

double ReplayPacer::clockSeconds() {
    const double reading = player_.clockSeconds();
    if (!anchored_ || since(lastReading_, reading) > kLongestGap) {
        anchor(reading);
    } else {
        waitUntil(reading);
    }
    lastReading_ = reading;
    return reading;
}

void ReplayPacer::idle(double clockDeadline) {
    player_.idle(clockDeadline);
    if (std::isfinite(clockDeadline)) return;  // a clock wait: the next reading keeps the pace
    // A key wait: the recording says only that the game waited, not for how long.
    const double start = realNow();
    for (;;) {
        takeViewerKeys();
        waitWhilePaused();
        const double now = realNow();
        const double left = kKeyWaitSeconds / pace_ - since(start, now);
        if (left <= kCloseEnough) break;
        sleep(std::fmod(now + left, kSecondsPerDay));
    }
    anchored_ = false;  // the time waited for keys is not waited again at the next reading
}

template <typename Call>
auto ReplayPacer::onScreen(Call call) {
    try {
        return call();
    } catch (const HostStop&) {
        stopped_ = true;  // the screen closed: the viewer's end, not the recorded game's
        throw;
    }
}

double ReplayPacer::realNow() {
    return onScreen([&] { return screen_.clockSeconds(); });
}

void ReplayPacer::sleep(double deadline) {
    onScreen([&] { screen_.idle(deadline); });
}

void ReplayPacer::anchor(double reading) {
    recordedStart_ = reading;
    realStart_ = realNow();
    anchored_ = true;
}

void ReplayPacer::waitUntil(double reading) {
    for (;;) {
        takeViewerKeys();
        waitWhilePaused();
        const double now = realNow();
        const double left = since(recordedStart_, reading) / pace_ - since(realStart_, now);
        if (left <= kCloseEnough) return;
        sleep(std::fmod(now + left, kSecondsPerDay));
    }
}

void ReplayPacer::takeViewerKeys() {
    KeyQueue keys;
    onScreen([&] { screen_.keyboardRead(keys, KeyRead::Poll); });
    while (!keys.empty()) {
        const std::string key = keys.pop();
        if (key == keys::kEsc) {
            stopped_ = true;
            throw HostStop{HostEnd::WindowClosed};
        }
        if (key == " ") paused_ = !paused_;
        const double pace = key == keys::kRight  ? std::min(pace_ * 2, kFastestPace)
                            : key == keys::kLeft ? std::max(pace_ / 2, 1.0)
                                                 : pace_;
        // The new pace from the last reading handed over (never from a moment past it, which the readings
        // to come would lie before).
        if (pace != pace_ && anchored_) anchor(lastReading_);
        pace_ = pace;
    }
}

void ReplayPacer::waitWhilePaused() {
    if (!paused_) return;
    const double start = realNow();
    while (paused_) {
        sleep(std::numeric_limits<double>::infinity());
        takeViewerKeys();
    }
    realStart_ = std::fmod(realStart_ + since(start, realNow()), kSecondsPerDay);
}
