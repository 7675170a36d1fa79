// The replay player: each call of the game answered by the recorded one, checked against it.
#include "replay/replaying_host.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/keyboard.h"

HostCall ReplayingHost::next(HostCall::Kind kind) {
    const auto at = [this] { return "call " + std::to_string(made_ + 1) + ": "; };
    HostCall call;
    if (reader_.atEnd())
        throw ReplayMismatch(at() + "the game makes " + callName(kind) + " after the recorded game has ended");
    if (!reader_.next(call)) throw ReplayMismatch(at() + "the replay cannot be read here");
    if (call.kind != kind)
        throw ReplayMismatch(at() + "the game makes " + callName(kind) + " where the recorded game made " +
                             callName(call.kind));
    ++made_;
    if (call.stop) throw HostStop{*call.stop};
    return call;
}

void ReplayingHost::keyboardRead(KeyQueue& queue, KeyRead kind) {
    for (std::string& key : next(keyCallKind(kind)).keys) queue.push(std::move(key));
}

double ReplayingHost::clockSeconds() {
    const double seconds = next(HostCall::Kind::Clock).value;
    // A host hands over seconds since midnight; no clock gives any other reading, and the game is not
    // made to step its ticks through one.
    if (!(seconds >= 0 && seconds < kSecondsPerDay))
        throw ReplayMismatch("call " + std::to_string(made_) + ": the recorded clock reading is no time of day");
    return seconds;
}

void ReplayingHost::idle(double clockDeadline) {
    const HostCall call = next(HostCall::Kind::Idle);
    // The deadline is the game's own arithmetic on the readings it was given: equal to the bit.
    if (std::memcmp(&call.value, &clockDeadline, sizeof clockDeadline) != 0)
        throw ReplayMismatch("call " + std::to_string(made_) + ": the game waits for another moment than the " +
                             "recorded game did");
}

void ReplayingHost::checkEnd(const ReplayEnd& end) const {
    if (!reader_.atEnd())
        throw ReplayMismatch("the game ended with " + endName(end) + " after " + std::to_string(made_) +
                             " calls, where the recorded game went on for " + std::to_string(replay_.calls.count()));
    if (!(end == replay_.end))
        throw ReplayMismatch("the game ended with " + endName(end) + " where the recorded game ended with " +
                             endName(replay_.end));
}
