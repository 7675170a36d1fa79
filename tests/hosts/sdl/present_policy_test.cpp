// When the window shows its picture, driven with a fake clock: one picture per run-up or flight tick, at
// the wait, none from the frames between waits, at most one per refresh, and one for a key wait.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "core/game.h"
#include "flow/flow.h"
#include "flow/start_up.h"
#include "hosts/sdl/present_policy.h"

namespace {

// A machine with a fake clock whose picture is shown by the window's policy, as the window does: only
// in idle, the game's wait. Each clock reading and key poll costs a few microseconds; a clock wait
// sleeps to the tick it waits for; a key wait sleeps a tenth of a second and finds no key.
class PolicyHost : public Host {
public:
    int64_t nanos = 43200LL * 1'000'000'000;
    PresentPolicy policy;
    std::map<long long, int> shownPerTick;  // how many pictures were shown in each tick
    std::vector<uint64_t> shownVersions;
    int keyWaits = 0, keyWaitLimit = 20;

    double seconds() const { return static_cast<double>(nanos) * 1e-9; }
    long long tick() const { return static_cast<long long>(std::floor(seconds() / kTickSeconds)); }

    void keyboardRead(KeyQueue&, KeyRead) override { nanos += 3'000; }
    double clockSeconds() override {
        nanos += 20'000;
        return seconds();
    }
    void idle(double deadline) override {
        if (policy.showAtWait(display_->version(), nanos)) {
            ++shownPerTick[tick()];
            shownVersions.push_back(display_->version());
            policy.shown(display_->version(), nanos);
        }
        if (std::isfinite(deadline)) {
            const double wake = std::ceil(deadline / kTickSeconds) * kTickSeconds + 0.0002;
            nanos = std::max(nanos, static_cast<int64_t>(wake * 1e9));
        } else {
            if (++keyWaits > keyWaitLimit) throw HostStop{HostEnd::ScriptUsedUp};
            nanos += 100'000'000;
        }
    }
};

}  // namespace

// A computer athlete's run-up and flight: every tick they span shows exactly one picture, although two
// or three frames are drawn in each, and the picture shown is the last frame before the wait.
TEST(PresentPolicy, OnePicturePerRunUpAndFlightTick) {
    PolicyHost host;
    Events events;
    Game g(host, events);
    runStartUpDefaults(g);
    g.state.playerCount = 1;
    g.state.roundSetting = 2;
    g.state.currentRound = 1;
    g.state.player(1).control = kComputer;
    g.state.player(1).difficulty = 1;
    g.random.seedRandom(4321);

    Step step = enterStep(Step::CompetitionScreen, g);
    ASSERT_EQ(step, Step::RunUp);
    const long long firstTick = host.tick();
    int frames = 0;
    uint64_t lastVersionBeforeResult = 0;
    while (step == Step::RunUp || step == Step::Flight) {
        step = enterStep(step, g);
        lastVersionBeforeResult = g.display.version();
    }
    ASSERT_EQ(step, Step::ThrowResult);
    frames = g.throwCounts.runFrames + g.throwCounts.flightFrames;
    const long long lastTick = host.tick();

    ASSERT_GT(lastTick - firstTick, 40) << "a throw spans many ticks";
    int shown = 0;
    for (long long t = firstTick + 1; t < lastTick; ++t) {
        EXPECT_EQ(host.shownPerTick[t], 1) << "tick " << t - firstTick;
        shown += host.shownPerTick[t];
    }
    // The frames between the waits showed nothing: more than two frames for every picture shown.
    EXPECT_GT(frames, 2 * shown) << frames << " frames, " << shown << " pictures";
    // The frames after the last wait reach the screen at the next wait, the result's key wait.
    host.keyWaitLimit = 0;
    try {
        enterStep(Step::ThrowResult, g);
    } catch (const HostStop&) {
    }
    ASSERT_FALSE(host.shownVersions.empty());
    EXPECT_EQ(host.shownVersions.back(), g.display.version());
    EXPECT_GT(host.shownVersions.back(), lastVersionBeforeResult);
}

// The main menu waits for a key: its picture is shown once, complete, however often the wait wakes.
TEST(PresentPolicy, AKeyWaitShowsItsPictureOnce) {
    PolicyHost host;
    Events events;
    Game g(host, events);
    runStartUpDefaults(g);
    try {
        enterStep(Step::MainMenu, g);
    } catch (const HostStop&) {
    }
    ASSERT_EQ(host.shownVersions.size(), 1u);
    EXPECT_EQ(host.shownVersions[0], g.display.version());
    EXPECT_GT(host.keyWaits, 10);
}

// At most one picture per refresh: a second wait within one refresh shows nothing until the refresh has
// passed; a window that needs drawing shows the same picture again; an equal picture is not shown again.
TEST(PresentPolicy, RefreshWindowAndUnchangedPictures) {
    PresentPolicy p;
    p.setRefresh(10'000'000);
    EXPECT_TRUE(p.showAtWait(0, 0));  // the first picture, whatever its version
    p.shown(5, 1'000'000);
    EXPECT_FALSE(p.showAtWait(5, 50'000'000));  // nothing changed
    EXPECT_FALSE(p.showAtWait(6, 5'000'000));   // changed, but within the refresh
    EXPECT_TRUE(p.pending(6));
    EXPECT_EQ(p.nextAllowed(), 11'000'000);
    EXPECT_TRUE(p.showAtWait(6, 11'000'000));
    p.shown(6, 11'000'000);
    p.redrawWindow();
    EXPECT_TRUE(p.showAtWait(6, 30'000'000));  // exposed or resized: the same picture again
    p.shown(6, 30'000'000);
    p.alreadyShown(7);  // the pixels of version 7 equal those on the screen
    EXPECT_FALSE(p.pending(7));
    p.redrawWindow();
    p.alreadyShown(8);  // but a window that needs drawing still does
    EXPECT_TRUE(p.pending(8));
    p.setRefresh(0);  // a display without a rate: 60 Hz
    EXPECT_EQ(p.nextAllowed(), 30'000'000 + PresentPolicy::kDefaultRefreshNanos);
}
