// The runner's host: the virtual clock's arithmetic, the script's keystrokes at the keyboard reads.
#include "hosts/headless/headless_host.h"

#include <cmath>
#include <cstdio>
#include <thread>

#include "hosts/common/png_writer.h"
#include "hosts/headless/text_grid.h"
#include "platform/keyboard.h"

HeadlessHost::HeadlessHost(const RunnerOptions& options, Script script)
    : options_(options), script_(std::move(script)), realStart_(std::chrono::steady_clock::now()) {}

double HeadlessHost::elapsedSeconds() const {
    if (options_.realClock) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
    }
    return static_cast<double>(calls_) * (options_.callCostMs / 1000.0) + static_cast<double>(ticks_) * kTickSeconds;
}

double HeadlessHost::now() const {
    if (options_.realClock) return real_.secondsSinceMidnight();
    return std::fmod(options_.clockStart + elapsedSeconds(), kSecondsPerDay);  // back to 0 at midnight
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
    switch (c.kind) {
        case ScriptCommand::Kind::Snap: written = writePicture(*display_, c.file); break;
        case ScriptCommand::Kind::Shot: written = writeScreenshot(*display_, c.file); break;
        default: written = writeTextGrid(*display_, c.file); break;
    }
    if (!written) writeErrors_.push_back("line " + std::to_string(c.line) + ": cannot write " +
                                           visibleText(c.file.string(), kScriptLineMax));
}

void HeadlessHost::idle(double clockDeadline) {
    if (!options_.realClock) return;  // virtual time moves only with the game's own reads
    double wait = 0.002;
    const double left = clockDeadline - real_.secondsSinceMidnight();
    if (left < wait) wait = left > 0 ? left : 0;
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}
