// A competition on a small fake host: the state set up by hand, keys handed one per keyboard read,
// the steps entered one after the other as the dispatcher does, and the throw reports collected.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "flow/start_up.h"
#include "platform/cp437.h"
#include "support/fake_host.h"
#include "support/headless_fixture.h"

// Key strings by the names used in the scripts below: "LEFT", "RIGHT", "ESC", "SPACE"; anything else
// is the key string itself ("" = a frame in which no key is waiting).
inline std::string keyNamed(const std::string& name) {
    if (name == "LEFT") return keys::kLeft;
    if (name == "RIGHT") return keys::kRight;
    if (name == "ESC") return keys::kEsc;
    if (name == "SPACE") return keys::kSpace;
    return name;
}

// The two step keys in turn, `steps` keys in all, starting with `first`.
inline std::vector<std::string> alternate(const std::string& first, const std::string& second, int steps) {
    std::vector<std::string> k;
    for (int i = 0; i < steps; ++i) k.push_back(i % 2 == 0 ? first : second);
    return k;
}

inline std::vector<std::string> idleFrames(int n) { return std::vector<std::string>(n, ""); }

struct Competition {
    FakeHost host;
    Game g{host, host};
    std::vector<Step> entered;  // every step entered, in order
    bool stoppedByScript = false;

    // `players` players with the default names, all humans with the given layout, `rounds` rounds; the
    // record is "Testi" with 50 m. The record file goes to a fresh directory.
    Competition(int players, int rounds, float hand = 1) {
        GameState& s = g.state;
        runStartUpDefaults(g);
        s.playerCount = players;
        s.roundSetting = rounds + 1;
        s.currentRound = 1;
        s.currentPlayer = 0;
        for (auto& p : s.slots) {
            p.control = 1;
            p.hand = hand;
        }
        s.recordHolder = "Testi";
        s.recordDistance = 50;
        g.directory = freshDirectory();
        g.random.seedRandom(12345);
    }

    GameState& state() { return g.state; }

    // Keys for the following keyboard reads, by the names of keyNamed.
    void type(const std::vector<std::string>& names) {
        for (const auto& n : names) host.keys.push_back(keyNamed(n));
    }

    // Enters steps from `from` until the final results or the program's end would be entered, or
    // until `stopBefore` says to stop before a step; returns the step that was next.
    Step run(Step from = Step::CompetitionScreen, const std::function<bool(Step)>& stopBefore = {}) {
        Step step = from;
        try {
            while (step != Step::FinalResults && step != Step::End) {
                if (stopBefore && stopBefore(step)) return step;
                entered.push_back(step);
                step = enterStep(step, g);
            }
        } catch (const HostStop&) {
            stoppedByScript = true;
            return Step::End;
        }
        return step;
    }
};
