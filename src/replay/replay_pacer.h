// Watching a replay: a host in front of the replay player that shows the replayed game on a screen host
// (the window, the page) at the recorded game's own pace, and takes the viewer's keys from that screen
// instead of handing them to the game: SPACE pauses and goes on, Right doubles the pace (up to 16 times),
// Left halves it again, ESC stops.
#pragma once

#include "platform/host.h"

class KeyQueue;

class ReplayPacer : public Host {
public:
    // player answers the game's calls; screen shows its picture, gives the viewer's keys and the real time.
    ReplayPacer(Host& player, Host& screen) : player_(player), screen_(screen) {}

    void attachDisplay(const Display& display) override;
    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    // The recorded reading, handed over once the real time has come to it at the pace chosen.
    double clockSeconds() override;
    // The recorded wait; a wait for a key lasts a moment on the screen, as the recording window's did.
    void idle(double clockDeadline) override;
    void shutdown() override { screen_.shutdown(); }

    // The viewer stopped the replay: ESC, or the screen closed (the run then ends as a closed window).
    bool stopped() const { return stopped_; }
    // How many times the recorded pace the replay is shown at.
    double pace() const { return pace_; }

private:
    void takeViewerKeys();
    void waitWhilePaused();
    // Waits on the screen until `seconds` of real time have passed since realStart_ at this pace.
    void waitUntil(double recordedSeconds);
    double realNow();
    void sleep(double deadline);
    // A call to the screen; a HostStop it throws is the viewer's end.
    template <typename Call>
    auto onScreen(Call call);
    void anchor(double reading);

    Host& player_;
    Host& screen_;
    double pace_ = 1;
    bool paused_ = false;
    bool stopped_ = false;
    bool anchored_ = false;                     // false: the next clock reading starts the pace afresh
    double recordedStart_ = 0, realStart_ = 0;  // a recorded reading and the real time it was shown at
    double lastReading_ = 0;
};
