// The keys' pace over a replay's own clock: a person's pace passes, a key at every poll does not, at any
// time of day and across midnight.
#include <gtest/gtest.h>

#include "hosts/board/key_rate.h"

namespace {

// A run-up's frames at 48.5 a second from clockStart: a clock reading and a key poll in each, a key at
// every keyEvery-th poll, and a full queue of 15 keys at the first poll when burst is set.
Replay runUp(double clockStart, double seconds, int keyEvery, bool burst) {
    Replay r;
    const int frames = static_cast<int>(seconds * 48.5);
    for (int f = 0; f < frames; ++f) {
        double t = clockStart + f / 48.5;
        if (t >= 86400) t -= 86400;
        r.calls.append({HostCall::Kind::Clock, t, {}, std::nullopt});
        HostCall poll{HostCall::Kind::KeyPoll, 0, {}, std::nullopt};
        if (burst && f == 0) poll.keys.assign(15, "a");
        if (keyEvery > 0 && f % keyEvery == 0) poll.keys.push_back(f / keyEvery % 2 ? "s" : "a");
        r.calls.append(poll);
    }
    return r;
}

// A menu's keys: key polls with idle waits between them and no clock reading, as the menus wait.
Replay menuKeys(int keys) {
    Replay r;
    r.calls.append({HostCall::Kind::Clock, 43200, {}, std::nullopt});
    for (int k = 0; k < keys; ++k) {
        r.calls.append({HostCall::Kind::KeyPoll, 0, {"x"}, std::nullopt});
        r.calls.append({HostCall::Kind::KeyPoll, 0, {}, std::nullopt});
        r.calls.append({HostCall::Kind::Idle, 1e9, {}, std::nullopt});
    }
    return r;
}

}  // namespace

TEST(KeyRate, TheMenusKeysAreNotTimed) {
    // The menus and the name entry read no clock: their keys, however many, hold no pace of a run-up.
    const Replay r = menuKeys(200);
    EXPECT_FALSE(keyRateRefusal(r).has_value());
    EXPECT_LE(busiestKeySpan(r).keys, 1);  // only the first, read right after the start-up's clock reading
}

TEST(KeyRate, APersonsPacePassesAndAKeyAtEveryPollDoesNot) {
    const struct {
        const char* what;
        double clockStart;
        int keyEvery;  // 1: 48.5 keys a second, 2: 24, 3: 16
        bool burst;
        bool refused;
    } cases[] = {
        {"quick steps", 43200, 3, false, false},
        {"a held key repeating", 43200, 2, false, false},
        {"a full queue, then quick steps", 43200, 3, true, false},
        {"a key at every poll", 43200, 1, false, true},
        {"quick steps across midnight", 86398, 3, false, false},
        {"a key at every poll across midnight", 86398, 1, false, true},
        {"no keys at all", 43200, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Replay r = runUp(c.clockStart, 5, c.keyEvery, c.burst);
        const std::optional<std::string> refusal = keyRateRefusal(r);
        EXPECT_EQ(refusal.has_value(), c.refused) << refusal.value_or("");
        const KeyBurst busiest = busiestKeySpan(r);
        if (c.keyEvery > 0) {  // the busiest second holds the keys of one second at that pace
            const double perSecond = 48.5 / c.keyEvery;
            EXPECT_NEAR(busiest.keys, perSecond + (c.burst ? 15 : 0), 1.5);
        } else {
            EXPECT_EQ(busiest.keys, 0);
        }
        EXPECT_LE(busiest.atSeconds, 5);  // counted from the first reading, midnight or not
    }
}
