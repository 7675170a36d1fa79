// The board's verification: a human game played again to the throws the runner reported while recording
// it; every kind of replay that must not reach the board refused with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "board_games.h"
#include "hosts/board/verify.h"
#include "replay/replay.h"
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
