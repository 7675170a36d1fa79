// The board's verification: a human game played again to the throws the runner reported while recording
// it; every kind of replay that must not reach the board refused with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "board_games.h"
#include "hosts/board/verify.h"
#include "hosts/headless/runner.h"
#include "replay/recording_host.h"
#include "replay/replay.h"
#include "replay/replay_player.h"
#include "replay/snapshot_host.h"
#include "support/headless_fixture.h"
#include "support/test_files.h"

namespace {

void expectSameThrows(const std::vector<VerifiedThrow>& found, const std::vector<VerifiedThrow>& recorded) {
    ASSERT_EQ(found.size(), recorded.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].name, recorded[i].name);
        EXPECT_EQ(found[i].distanceCm, recorded[i].distanceCm);
        EXPECT_EQ(found[i].round, recorded[i].round);
        EXPECT_EQ(found[i].slow, recorded[i].slow);
    }
}

Replay decoded(const std::string& bytes) {
    std::string refusal;
    std::optional<Replay> r = decodeReplay(bytes, refusal);
    if (!r) throw std::runtime_error(refusal);
    return *r;
}

// The replay with its calls edited and re-encoded whole (its checksum fits again): edit sees each call
// with its number from 1 and may change it, or leave it out by answering false.
std::string edited(const std::string& bytes, const std::function<bool(uint64_t, HostCall&)>& edit) {
    const Replay r = decoded(bytes);
    Replay out = r;
    out.calls = ReplayCalls();
    ReplayCallReader calls(r.calls);
    HostCall call;
    for (uint64_t n = 1; calls.next(call); ++n)
        if (edit(n, call)) out.calls.append(call);
    return encodeReplay(out);
}

// The replay without its last call: the game asks for one more than it holds.
std::string withoutLastCall(const std::string& bytes) {
    const uint64_t last = decoded(bytes).calls.count();
    return edited(bytes, [last](uint64_t n, HostCall&) { return n != last; });
}

// The same game with another key in its run-up.
std::string withAnotherKey(const std::string& bytes) {
    bool changed = false;
    return edited(bytes, [&changed](uint64_t, HostCall& call) {
        if (!changed && call.keys.size() == 1 && call.keys[0] == "a") {
            call.keys[0] = "q";
            changed = true;
        }
        return true;
    });
}

// The same game with its second clock reading moved to seconds.
std::string withClockReading(const std::string& bytes, double seconds) {
    uint64_t readings = 0;
    return edited(bytes, [&](uint64_t, HostCall& call) {
        if (call.kind == HostCall::Kind::Clock && ++readings == 2) call.value = seconds;
        return true;
    });
}

// Tells the snapshot host the steps and prompts of the game played again.
class SnapshotEars : public Events {
public:
    SnapshotHost* snapshot = nullptr;
    void onStep(Step step) override { snapshot->stepEntered(step); }
    void onPrompt(const Prompt& prompt) override { snapshot->promptAnnounced(prompt); }
};

// The replays so far that a recorder with a snapshot host in front keeps while the game of `bytes` is
// played again, as the page records its games.
std::vector<Replay> snapshotsOf(const std::string& bytes) {
    const Replay played = decoded(bytes);
    Replay recording;
    recording.recordFile = played.recordFile;
    recording.fixedSeed = played.fixedSeed;
    recording.language = played.language;
    std::optional<RecordingHost> recorder;
    std::optional<SnapshotHost> snapshot;
    std::vector<Replay> kept;
    SnapshotEars ears;
    const ReplayVerdict verdict = playReplay(played, ears, [&](Host& player) -> Host& {
        recorder.emplace(player, recording);
        snapshot.emplace(*recorder, recording, [&kept](const Replay& soFar) { kept.push_back(soFar); });
        ears.snapshot = &*snapshot;
        return *snapshot;
    });
    EXPECT_TRUE(verdict.played()) << verdict.refusal;
    EXPECT_EQ(recording.calls, played.calls) << "the snapshot host changed the game's calls";
    return kept;
}

}  // namespace

TEST(Verify, AHumanGameGivesTheThrowsTheRunnerReported) {
    for (const double callCost : {1.0, 10.0}) {  // a machine that keeps the pace, and one that does not
        SCOPED_TRACE(callCost);
        const RecordedGame game = recordGame(humanGameScript(), callCost);
        ASSERT_FALSE(game.throws.empty());
        EXPECT_EQ(game.throws[0].slow, callCost > 1);
        const Verdict v = verifyReplay(game.bytes);
        EXPECT_TRUE(v.accepted()) << v.reason();
        expectSameThrows(v.throws, game.throws);
    }
}

TEST(Verify, ComputerAthletesThrowsAreNotTheBoards) {
    // The human's game with a second player, a computer athlete: only the human's throw is found.
    std::string script = humanGameScript();
    const std::string onePlayer = "key LEFT x3";
    script.replace(script.find(onePlayer), onePlayer.size(), "key LEFT x2");
    const std::string afterHuman = "key v                     # the \"V\" layout\n";
    script.insert(script.find(afterHuman) + afterHuman.size(),
                  "key DOWN\nkey SPACE\ntype Kone\nkey ENTER\nidle 1\nkey k\nkey 2\nkey UP\n");
    script.insert(script.find("key SPACE                 # the next turn"), "idle 400\nkey SPACE\nidle 400\n");
    const RecordedGame game = recordGame(script);
    ASSERT_EQ(game.allThrows, 2);
    const Verdict v = verifyReplay(game.bytes);
    ASSERT_TRUE(v.accepted()) << v.reason();
    expectSameThrows(v.throws, game.throws);
    ASSERT_EQ(v.throws.size(), 1u);
}

TEST(Verify, ReplaysThatMustNotReachTheBoardAreRefusedWithTheirReason) {
    const std::string human = recordGame(humanGameScript()).bytes;
    std::string tampered = human;
    tampered[tampered.size() / 2] ^= 0x10;
    Replay otherVersion = decoded(human);
    ++otherVersion.behaviour;
    const std::string tour = readFileText(std::filesystem::path(VM_SOURCE_DIR) / "tests/scenarios/tour.script");
    const std::string quit = readFileText(std::filesystem::path(VM_SOURCE_DIR) / "tests/scenarios/quit.script");
    const struct {
        const char* what;
        std::function<std::string()> bytes;
        VerifyLimits limits;
        const char* reason;
    } cases[] = {
        {"not a replay", [] { return std::string("GIF89a..."); }, {}, "not a replay file"},
        {"cut short", [&] { return human.substr(0, human.size() * 2 / 3); }, {}, "cut short"},
        {"a byte changed", [&] { return tampered; }, {}, "checksum"},
        {"a call left out", [&] { return withoutLastCall(human); }, {}, "does not play to its end"},
        {"another key, checksum made to fit", [&] { return withAnotherKey(human); }, {}, "does not play to its end"},
        {"another behaviour", [&] { return encodeReplay(otherVersion); }, {}, "behaviour"},
        {"a key at every poll of the run-up", [&] { return recordGame(tour).bytes; }, {}, "faster than people"},
        {"a clock far before midnight", [&] { return withClockReading(human, -1e300); }, {}, "no time of day"},
        {"a clock reading of no number", [&] { return withClockReading(human, std::nan("")); }, {}, "no time of day"},
        {"a clock a day on", [&] { return withClockReading(human, 86400); }, {}, "no time of day"},
        {"no human throw", [&] { return recordGame(quit).bytes; }, {}, "no throw of a human"},
        {"longer than a replay may be", [&] { return human + std::string(16 << 20, 'x'); }, {}, "longer than a replay"},
        {"longer to play than allowed", [&] { return human; }, {.maxSeconds = 0}, "takes longer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdict v = verifyReplay(c.bytes(), c.limits);
        EXPECT_FALSE(v.accepted());
        EXPECT_NE(v.reason().find(c.reason), std::string::npos) << v.reason();
        EXPECT_TRUE(v.throws.empty());
    }
}

TEST(Verify, TheReplaySoFarAfterACompetitionIsAcceptedWithItsThrows) {
    // The human's game, then the main menu browsed after the ceremony: the replay so far is kept once, at
    // the main menu, and holds the competition's throws; a game that ends before its ceremony keeps none.
    const std::string script = humanGameScript();
    const std::string ceremony = "key SPACE                 # the next turn";
    const struct {
        const char* name;
        std::string script;
        std::size_t snapshots;
    } cases[] = {
        {"back at the main menu, then browsing it", script + "\nidle 20\nkey DOWN x2\nidle 20\nkey UP\n", 1},
        {"at the throw's result, before the ceremony", script.substr(0, script.find(ceremony)), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordedGame game = recordGame(c.script);
        ASSERT_EQ(game.throws.size(), 1u);
        const std::vector<Replay> kept = snapshotsOf(game.bytes);
        ASSERT_EQ(kept.size(), c.snapshots);
        if (kept.empty()) continue;
        const Replay& soFar = kept[0];
        EXPECT_EQ(soFar.end, (ReplayEnd{HostEnd::WindowClosed, {0, 0}}));
        EXPECT_EQ(soFar.calls.hostEnd(), HostEnd::WindowClosed);
        EXPECT_LT(soFar.calls.count(), decoded(game.bytes).calls.count()) << "the game went on after it";
        // The board takes it with the throw the runner reported while recording.
        const Verdict v = verifyReplay(encodeReplay(soFar));
        ASSERT_TRUE(v.accepted()) << v.reason();
        expectSameThrows(v.throws, game.throws);
        // The runner plays it to its end, at the main menu, with the same throw.
        RunnerOptions options;
        options.dir = recordDirectory();
        options.replay = soFar;
        const RunnerResult again = runHeadless(options);
        EXPECT_EQ(again.replayRefused, "");
        const std::vector<std::string> steps = traceSteps(again.trace);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), "runMainMenu");
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "runFinalResults"), 1);
    }
}
