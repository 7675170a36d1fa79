// The replay recorder: every call passed on to the real host, its answer written down.
#include "replay/recording_host.h"

#include "platform/keyboard.h"

template <typename Call>
auto RecordingHost::forward(HostCall::Kind kind, Call call) {
    try {
        return call();
    } catch (const HostStop& stop) {
        HostCall c;
        c.kind = kind;
        c.stop = stop.reason;
        replay_.calls.append(c);
        throw;
    }
}

void RecordingHost::keyboardRead(KeyQueue& queue, KeyRead kind) {
    // The host only adds keystrokes at the end of the queue (those it finds no room for are dropped), so
    // the new ones are the ones after those already there.
    const std::size_t before = queue.size();
    forward(keyCallKind(kind), [&] { inner().keyboardRead(queue, kind); });
    HostCall c;
    c.kind = keyCallKind(kind);
    for (std::size_t i = before; i < queue.size(); ++i) c.keys.push_back(queue.at(i));
    replay_.calls.append(c);
}

double RecordingHost::clockSeconds() {
    HostCall c;
    c.kind = HostCall::Kind::Clock;
    c.value = forward(c.kind, [&] { return inner().clockSeconds(); });
    replay_.calls.append(c);
    return c.value;
}

void RecordingHost::idle(double clockDeadline) {
    forward(HostCall::Kind::Idle, [&] { inner().idle(clockDeadline); });
    HostCall c;
    c.kind = HostCall::Kind::Idle;
    c.value = clockDeadline;
    replay_.calls.append(c);
}
