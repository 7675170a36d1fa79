#include "hosts/headless/headless_host.h"

#include <cmath>
#include <thread>

#include "hosts/headless/json.h"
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
    if (elapsedSeconds() >= options_.maxSeconds) throw HostStop{EndReason::Time};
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
        if (next_ >= script_.commands.size()) throw HostStop{EndReason::Script};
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
        bool written = false;
        if (c.kind == ScriptCommand::Kind::Snap) {
            written = writePicture(*display_, c.file);
        } else {
            written = writeTextGrid(*display_, c.file);
        }
        if (!written) writeErrors_.push_back("line " + std::to_string(c.line) + ": cannot write " + c.file.string());
    }
}

void HeadlessHost::idle(double clockDeadline) {
    if (!options_.realClock) return;  // virtual time moves only with the game's own reads
    double wait = 0.002;
    const double left = clockDeadline - real_.secondsSinceMidnight();
    if (left < wait) wait = left > 0 ? left : 0;
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void HeadlessHost::onStep(std::string_view operationName) {
    trace_.push_back("{\"event\":\"step\",\"name\":" + jsonString(operationName) + "}");
}

void HeadlessHost::onThrow(const ThrowReport& r) {
    std::string line = "{\"event\":\"throw\"";
    line += ",\"player\":" + std::to_string(r.player);
    line += ",\"round\":" + std::to_string(r.round);
    line += ",\"name\":" + jsonText(r.name);
    line += ",\"control\":" + jsonFloat(r.control);
    line += ",\"distance\":" + jsonFloat(r.distance);
    line += ",\"releaseAngle\":" + jsonFloat(r.releaseAngle);
    line += ",\"runSpeed\":" + jsonFloat(r.runSpeed);
    line += std::string(",\"slow\":") + jsonBool(r.slow);
    line += std::string(",\"overrun\":") + jsonBool(r.overrun);
    line += ",\"runFrames\":" + std::to_string(r.runFrames);
    line += ",\"flightFrames\":" + std::to_string(r.flightFrames);
    line += "}";
    trace_.push_back(std::move(line));
}

void HeadlessHost::onRecordSaved(const std::string& holder, float distance) {
    trace_.push_back("{\"event\":\"record\",\"holder\":" + jsonText(holder) +
                     ",\"distance\":" + jsonFloat(distance) + "}");
}
