// The replay pacer: the recorded readings handed over when the screen's real time comes to them at the
// chosen pace, the viewer's keys taken from the screen and never given to the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "replay/replay_pacer.h"
#include "replay/replaying_host.h"

namespace {

// A screen whose clock moves only while the pacer sleeps on it (to the deadline, or a tenth of a second for
// a key wait, or to the next key the viewer presses, whichever comes first), and whose viewer presses keys
// at given times.
struct FakeScreen : Host {
    double now = 1000;
    std::multimap<double, std::string> presses;  // when, which key
    double slept = 0;
    void keyboardRead(KeyQueue& queue, KeyRead) override {
        while (!presses.empty() && presses.begin()->first <= now) {
            queue.push(presses.begin()->second);
            presses.erase(presses.begin());
        }
    }
    double clockSeconds() override { return now; }
    void idle(double deadline) override {
        double to = std::isfinite(deadline) ? std::max(now, deadline) : now + 0.1;
        if (!presses.empty()) to = std::min(to, std::max(now, presses.begin()->first));
        slept += to - now;
        now = to;
    }
};

Replay readings(std::initializer_list<double> values) {
    Replay r;
    for (const double v : values) {
        HostCall c;
        c.kind = HostCall::Kind::Clock;
        c.value = v;
        r.calls.append(c);
    }
    return r;
}

// The screen's time at which each recorded reading was handed to the game.
std::vector<double> shownAt(const Replay& replay, FakeScreen& screen) {
    ReplayingHost player(replay);
    ReplayPacer pacer(player, screen);
    std::vector<double> times;
    for (uint64_t n = 0; n < replay.calls.count(); ++n) {
        pacer.clockSeconds();
        times.push_back(screen.now);
    }
    return times;
}

}  // namespace

TEST(ReplayPacer, HandsEachReadingOverAtItsRecordedTimeAndPace) {
    const Replay replay = readings({500.0, 500.5, 501.0, 503.0, 510.0, 510.25});
    struct Case {
        const char* what;
        std::multimap<double, std::string> presses;
        std::vector<double> expected;  // seconds after the first reading
    } cases[] = {
        {"the recorded pace", {}, {0, 0.5, 1.0, 3.0, 3.0, 3.25}},  // a gap over 2 s is not waited through
        // A new pace counts from the last reading handed over, at the moment it is chosen.
        {"twice the pace from 0.2 s", {{1000.2, keys::kRight}}, {0, 0.45, 0.7, 1.7, 1.7, 1.825}},
        {"four times, then twice from 0.3 s",
         {{1000.0, keys::kRight}, {1000.0, keys::kRight}, {1000.3, keys::kLeft}},
         {0, 0.125, 0.25, 1.3, 1.3, 1.425}},
        {"paused a second in the first half", {{1000.2, " "}, {1001.2, " "}}, {0, 1.5, 2.0, 4.0, 4.0, 4.25}},
    };
    for (const Case& c : cases) {
        FakeScreen screen;
        screen.presses = c.presses;
        const std::vector<double> times = shownAt(replay, screen);
        ASSERT_EQ(times.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - 1000, c.expected[i], 1e-6) << c.what << ": reading " << i;
    }
}

TEST(ReplayPacer, APaceChosenWhileBehindTheRecordingGoesOnFromTheLastReading) {
    // A screen that fell a second behind (a busy machine), and Right pressed then, at a key poll: the next
    // reading comes a moment later, not after a wait across the whole day.
    Replay replay = readings({500.0});
    HostCall poll;
    poll.kind = HostCall::Kind::KeyPoll;
    replay.calls.append(poll);
    HostCall next;
    next.kind = HostCall::Kind::Clock;
    next.value = 500.1;
    replay.calls.append(next);
    ReplayingHost player(replay);
    FakeScreen screen;
    ReplayPacer pacer(player, screen);
    pacer.clockSeconds();
    screen.now += 1.0;
    screen.presses = {{screen.now, keys::kRight}};
    KeyQueue queue;
    pacer.keyboardRead(queue, KeyRead::Poll);
    pacer.clockSeconds();
    EXPECT_NEAR(screen.now - 1001, 0.05, 1e-6);
}

TEST(ReplayPacer, TheViewersKeysNeverReachTheGameAndEscStops) {
    Replay replay;
    HostCall poll;
    poll.kind = HostCall::Kind::KeyPoll;
    poll.keys = {"j"};
    replay.calls.append(poll);
    replay.calls.append(poll);
    ReplayingHost player(replay);
    FakeScreen screen;
    screen.presses = {{1000.0, "k"}, {1000.0, keys::kRight}};
    ReplayPacer pacer(player, screen);
    KeyQueue queue;
    pacer.keyboardRead(queue, KeyRead::Poll);
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.pop(), "j") << "the recorded key, not the viewer's";
    EXPECT_EQ(pacer.pace(), 2);
    EXPECT_FALSE(pacer.stopped());
    screen.presses = {{1000.0, keys::kEsc}};
    EXPECT_THROW(pacer.keyboardRead(queue, KeyRead::Poll), HostStop);
    EXPECT_TRUE(pacer.stopped());
    EXPECT_TRUE(queue.empty());
}

TEST(ReplayPacer, AKeyWaitLastsAMomentAndTheNextReadingStartsAfresh) {
    Replay replay = readings({500.0});
    HostCall wait;
    wait.kind = HostCall::Kind::Idle;
    wait.value = std::numeric_limits<double>::infinity();
    replay.calls.append(wait);
    HostCall later;
    later.kind = HostCall::Kind::Clock;
    later.value = 501.5;  // the recorded key wait lasted 1.5 s
    replay.calls.append(later);
    ReplayingHost player(replay);
    FakeScreen screen;
    ReplayPacer pacer(player, screen);
    pacer.clockSeconds();
    pacer.idle(std::numeric_limits<double>::infinity());
    EXPECT_NEAR(screen.now - 1000, 0.1, 1e-9);
    pacer.clockSeconds();
    EXPECT_NEAR(screen.now - 1000, 0.1, 1e-9) << "the time of the key wait is not waited again";
}
