// The replay recorder: a host in front of another that hands the game whatever the other answers and
// writes each call and its answer into a replay.
#pragma once

#include "hosts/common/replay.h"
#include "platform/host.h"

class RecordingHost : public Host {
public:
    // Records the game played on inner. The replay's start (record file, seed) is the caller's to fill.
    RecordingHost(Host& inner, Replay& replay) : inner_(inner), replay_(replay) {}

    void attachDisplay(const Display& display) override;
    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    double clockSeconds() override;
    void idle(double clockDeadline) override;
    void shutdown() override { inner_.shutdown(); }

private:
    // Runs one call of the inner host; a HostStop it throws is recorded as the end of the run there.
    template <typename Call>
    auto forward(HostCall::Kind kind, Call call);

    Host& inner_;
    Replay& replay_;
};
