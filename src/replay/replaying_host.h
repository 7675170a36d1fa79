// The replay player: a host that answers the game's calls from a replay, and stops the run the moment
// the game makes a call other than the one recorded.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/host.h"
#include "replay/replay.h"

// Thrown when the game asks its host for something the replay did not record: the game replayed is not
// the game recorded, and playing on would show a game that was never played.
struct ReplayMismatch : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ReplayingHost : public Host {
public:
    explicit ReplayingHost(const Replay& replay) : replay_(replay), reader_(replay.calls) {}

    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    double clockSeconds() override;
    void idle(double clockDeadline) override;

    // Throws ReplayMismatch unless every recorded call was made and the game ended as recorded.
    void checkEnd(const ReplayEnd& end) const;

private:
    // The next recorded call, which must be of this kind; a recorded host end is thrown as HostStop.
    HostCall next(HostCall::Kind kind);

    const Replay& replay_;
    ReplayCallReader reader_;
    uint64_t made_ = 0;  // the calls answered so far
};
