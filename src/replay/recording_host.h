// The replay recorder: a host in front of another that hands the game whatever the other answers and
// writes each call and its answer into a replay.
#pragma once

#include "platform/forwarding_host.h"
#include "replay/replay.h"

class RecordingHost : public ForwardingHost {
public:
    // Records the game played on inner. The replay's start (record file, seed) is the caller's to fill.
    RecordingHost(Host& inner, Replay& replay) : ForwardingHost(inner), replay_(replay) {}

    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    double clockSeconds() override;
    void idle(double clockDeadline) override;

private:
    // Runs one call of the inner host; a HostStop it throws is recorded as the end of the run there.
    template <typename Call>
    auto forward(HostCall::Kind kind, Call call);

    Replay& replay_;
};
