// The runner's host: the virtual clock's arithmetic, the script's keystrokes at the keyboard reads.
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "hosts/headless/text_grid.h"
#include "picture/png_writer.h"
#include "platform/keyboard.h"

HeadlessHost::HeadlessHost(const RunnerOptions& options, Script script)
    : options_(options),
      script_(std::move(script)),
      callSeconds_(options.callCostMs / 1000.0),
      realStart_(std::chrono::steady_clock::now()) {}

double HeadlessHost::elapsedSeconds() const {
    if (options_.realClock) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
    }
    return virtualElapsed(calls_);
}

// The virtual clock's run time once the game has made `calls` reads, with the line waits' ticks so far.
double HeadlessHost::virtualElapsed(long long calls) const {
    return static_cast<double>(calls) * callSeconds_ + static_cast<double>(ticks_) * kTickSeconds;
}

double HeadlessHost::now() const {
    if (options_.realClock) return real_.secondsSinceMidnight();
    // Back to 0 at midnight; fmod (slow beside the rest of a reading) leaves any time within the day as it is.
    const double t = options_.clockStart + elapsedSeconds();
    return std::fabs(t) < kSecondsPerDay ? t : std::fmod(t, kSecondsPerDay);
}

void HeadlessHost::advance(bool tick) {
    if (options_.realClock) return;
    if (tick) {
        ++ticks_;
    } else {
        ++calls_;
    }
}

void HeadlessHost::checkTime() const {
    if (elapsedSeconds() >= options_.maxSeconds) throw HostStop{HostEnd::TimeLimit};
}

double HeadlessHost::clockSeconds() {
    advance(false);
    checkTime();
    return now();
}

void HeadlessHost::keyboardRead(KeyQueue& queue, KeyRead kind) {
    advance(kind == KeyRead::LineWait);
    checkTime();
    // Carry out the script up to the next keystroke or empty read, then hand that one over.
    for (;;) {
        if (next_ >= script_.commands.size()) throw HostStop{HostEnd::ScriptUsedUp};
        const ScriptCommand& c = script_.commands[next_];
        if (c.kind == ScriptCommand::Kind::Feed) {
            if (!c.key.empty()) queue.push(c.key);  // a full queue drops it, as a PC's does
            if (++fedOfNext_ >= c.count) {
                ++next_;
                fedOfNext_ = 0;
            }
            return;
        }
        ++next_;
        writeSnapshot(c);
    }
}

void HeadlessHost::writeSnapshot(const ScriptCommand& c) {
    bool written = false;
    if (!display_) {
        // A host used without a game has no picture to write.
        writeErrors_.push_back("line " + std::to_string(c.line) + ": no display to write");
        return;
    }
    switch (c.kind) {
        case ScriptCommand::Kind::Snap: written = writePicture(*display_, c.file); break;
        case ScriptCommand::Kind::Shot: written = writeScreenshot(*display_, c.file); break;
        default: written = writeTextGrid(*display_, c.file); break;
    }
    if (!written)
        writeErrors_.push_back("line " + std::to_string(c.line) + ": cannot write " +
                               visibleText(c.file.string(), kScriptLineMax));
}

void HeadlessHost::idle(double clockDeadline) {
    if (!options_.realClock) {
        sleepVirtually(clockDeadline);
        return;
    }
    // Asleep until the tick that ends a clock wait, as the window sleeps; a key wait sleeps to the next
    // tick, when the game asks again. Never past the time limit.
    const double now = real_.secondsSinceMidnight();
    const ClockWake wake = clockWake(now, std::isfinite(clockDeadline) ? clockDeadline : now);
    const double left = options_.maxSeconds - elapsedSeconds();
    const double seconds = std::min(wake.seconds, std::max(0.0, left) + kTickSeconds);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Virtual time moves only with the game's own reads, one call cost each, so a clock wait would read the
// clock some fifty times a tick. The virtual clock sleeps instead: it moves on to the call just before the
// first reading that ends the wait, so that the game's next reading is the very one its wait would have
// ended on, at the same virtual time; the readings skipped all gave the tick the wait began in. It stops
// short of the time limit the same way (the next reading ends the run as the skipped ones would have) and
// of midnight, where the wait ends on the clock's restart, read by read. A key wait (no deadline within
// the day) moves no time.
void HeadlessHost::sleepVirtually(double deadline) {
    // Without a deadline within the day there is nothing to sleep to; without a call cost (which the
    // runner's options refuse) the clock would never come to one.
    if (!(deadline < kSecondsPerDay) || !(callSeconds_ > 0)) return;
    const auto endsWait = [&](long long calls) {
        const double elapsed = virtualElapsed(calls);
        if (elapsed >= options_.maxSeconds) return true;
        const double t = options_.clockStart + elapsed;
        return !(t >= 0 && t < kSecondsPerDay) || tickReading(t) >= deadline;
    };
    // endsWait is false up to some number of calls and true from there on: the time, its tick and the
    // elapsed time all only grow. Bracket that number, then halve the bracket.
    long long low = calls_, high = calls_ + 1;
    for (long long step = 1; !endsWait(high); step *= 2) {
        if (step > (1LL << 40)) return;  // beyond a day even at the least call cost: no sleep
        low = high;
        high = calls_ + 2 * step;
    }
    while (high - low > 1) {
        const long long middle = low + (high - low) / 2;
        (endsWait(middle) ? high : low) = middle;
    }
    calls_ = high - 1;
}
