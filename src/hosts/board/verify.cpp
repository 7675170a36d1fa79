// Plays a submitted replay again on the game's replay player, behind a host that bounds its time and a
// watch of each throw, and keeps the human throws it reports.
#include "hosts/board/verify.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/game_state.h"
#include "hosts/board/key_rate.h"
#include "hosts/board/names.h"
#include "hosts/board/throw_watch.h"
#include "platform/cp437.h"
#include "platform/forwarding_host.h"
#include "replay/replay.h"
#include "replay/replay_player.h"

namespace {

struct TooLong {};

// In front of the replay player: ends the run once it has taken its time.
class BoundedHost : public ForwardingHost {
public:
    BoundedHost(Host& inner, double maxSeconds)
        : ForwardingHost(inner),
          deadline_(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(maxSeconds))) {}
    void keyboardRead(KeyQueue& queue, KeyRead kind) override {
        check();
        inner().keyboardRead(queue, kind);
    }
    double clockSeconds() override {
        check();
        return inner().clockSeconds();
    }
    void idle(double clockDeadline) override {
        check();
        inner().idle(clockDeadline);
    }

private:
    void check() {
        if ((++calls_ & 255) == 0 && std::chrono::steady_clock::now() > deadline_) throw TooLong{};
    }
    std::chrono::steady_clock::time_point deadline_;
    uint64_t calls_ = 0;
};

// A refusal as one line of plain text: it may quote the replay's own bytes, which the board passes on to
// whoever sent them; each byte other than printable ASCII becomes \xNN.
std::string plainLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f) {
            out += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", u);
            out += code;
        }
    }
    return out;
}

Verdict refused(RefusalCode code, const std::string& line, std::vector<std::string> words = {}) {
    Verdict v;
    v.refusal = Refusal{code, plainLine(line), std::move(words)};
    return v;
}

VerifiedThrow verifiedThrow(const WatchedThrow& w) {
    const ThrowReport& r = w.report;
    VerifiedThrow t;
    t.name = toUtf8(r.name);
    t.distanceCm = static_cast<int>(std::lround(static_cast<double>(r.distance) * 100));
    t.round = r.round;
    t.slow = w.gameSlow || w.bentClock;
    t.canonical = toUtf8(canonicalName(r.name));
    t.fingerprint = w.fingerprint;
    t.bentWhy = w.bentWhy;
    t.waitsLate = w.waitsLate;
    t.nameRefusal = nameRefusal(r.name);
    if (t.nameRefusal) t.nameRefusal->detail = plainLine(t.nameRefusal->detail);
    return t;
}

// The game's events passed on to the watch, which is made only when the player is.
class ToWatch : public Events {
public:
    ThrowWatch* watch = nullptr;
    void onStep(Step step) override {
        if (watch) watch->onStep(step);
    }
    void onThrow(const ThrowReport& report) override {
        if (watch) watch->onThrow(report);
    }
};

// The game played from the replay by the replay player, as the runner plays it, watched throw by throw.
Verdict playAgain(const Replay& replay, double maxSeconds) {
    std::optional<BoundedHost> bounded;
    std::optional<ThrowWatch> watch;
    ToWatch events;
    Verdict verdict;
    try {
        const ReplayVerdict played = playReplay(
            replay, events,
            [&](Host& player) -> Host& {
                events.watch = &watch.emplace(bounded.emplace(player, maxSeconds));
                return *watch;
            },
            [&](const Game& game) { watch->watch(game); });
        if (!played.played())
            return refused(RefusalCode::DoesNotPlay, "it does not play to its end: " + played.refusal);
        for (const WatchedThrow& w : watch->throws()) {
            if (auto tooFast = paceRefusal(w.stepSeconds)) {
                verdict.refusal = tooFast;
                verdict.throws.clear();
                return verdict;
            }
            verdict.throws.push_back(verifiedThrow(w));
        }
        if (verdict.throws.empty()) return refused(RefusalCode::NoHumanThrow, "it holds no throw of a human player");
    } catch (const TooLong&) {
        return refused(
            RefusalCode::TooLongToPlay,
            "it takes longer than " + std::to_string(static_cast<int>(maxSeconds)) + " seconds to play again");
    } catch (const ClockBackwards& back) {
        verdict.refusal = back.refusal;
        verdict.throws.clear();
    }
    return verdict;
}

}  // namespace

Verdict verifyReplay(const std::string& bytes, const VerifyLimits& limits) {
    std::string refusal;
    const std::optional<Replay> replay = decodeReplay(bytes, refusal);
    if (!replay) return refused(RefusalCode::Unreadable, refusal);
    if (replay->gameVersion != gameVersion())
        return refused(RefusalCode::OtherVersion,
                       "it was recorded by version " + replay->gameVersion + " of the game; the board plays version " +
                           gameVersion() + " alone",
                       {plainLine(replay->gameVersion)});
    return playAgain(*replay, limits.maxSeconds);
}
