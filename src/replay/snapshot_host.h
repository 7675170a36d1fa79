// The replay so far, whole: when a competition's final results have been shown and the game is back at
// its main menu, the calls recorded up to then, ended at the game's next call as a window closed at that
// moment ends a game. It plays to its end like any replay, so a game still running can send its throws.
#pragma once

#include <functional>

#include "core/events.h"
#include "platform/forwarding_host.h"
#include "replay/replay.h"

// The recording's start and calls, then the host ending the run at a call of kind nextCall.
Replay replaySoFar(const Replay& recording, HostCall::Kind nextCall, HostEnd end = HostEnd::WindowClosed);

// In front of the recorder: it makes no call of its own, so the game's calls stay exactly those recorded.
class SnapshotHost : public ForwardingHost {
public:
    using Keep = std::function<void(const Replay&)>;
    // recording: the replay the recorder behind writes; keep is handed each replay so far.
    SnapshotHost(Host& recorder, const Replay& recording, Keep keep)
        : ForwardingHost(recorder), recording_(recording), keep_(std::move(keep)) {}

    // The game's steps and prompts, as its listener hears them.
    void stepEntered(Step step);
    void promptAnnounced(const Prompt& prompt);

    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    double clockSeconds() override;
    void idle(double clockDeadline) override;

private:
    void keepIfDue(HostCall::Kind nextCall);

    const Replay& recording_;
    Keep keep_;
    bool afterCeremony_ = false;  // the final results were shown; the main menu has not been reached yet
    bool due_ = false;            // back at the main menu: the replay so far is kept at the next call
};
