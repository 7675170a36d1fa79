// Plays a submitted replay again on the game's replay player, behind a host that bounds its time, and
// keeps the human throws it reports.
#include "hosts/board/verify.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/game_state.h"
#include "hosts/board/key_rate.h"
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
          deadline_(std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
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

// The game played from the replay by the replay player, as the runner plays it.
Verdict playAgain(const Replay& replay, double maxSeconds) {
    Verdict verdict;
    std::optional<BoundedHost> bounded;
    Events quiet;
    try {
        const ReplayVerdict played =
            playReplay(replay, quiet, [&](Host& player) -> Host& { return bounded.emplace(player, maxSeconds); });
        if (!played.played()) {
            verdict.refusal = plainLine("it does not play to its end: " + played.refusal);
            return verdict;
        }
        for (const ThrowReport& r : played.throws)
            if (r.control == kHuman)
                verdict.throws.push_back({toUtf8(r.name), static_cast<int>(std::lround(static_cast<double>(r.distance) * 100)),
                                          r.round, r.slow});
        if (verdict.throws.empty()) verdict.refusal = "it holds no throw of a human player";
    } catch (const TooLong&) {
        verdict.refusal = "it takes longer than " + std::to_string(static_cast<int>(maxSeconds)) +
                          " seconds to play again";
    }
    return verdict;
}

}  // namespace

Verdict verifyReplay(const std::string& bytes, const VerifyLimits& limits) {
    Verdict verdict;
    std::string refusal;
    const std::optional<Replay> replay = decodeReplay(bytes, refusal);
    if (!replay) {
        verdict.refusal = plainLine(refusal);
        return verdict;
    }
    if (auto tooFast = keyRateRefusal(*replay)) {
        verdict.refusal = *tooFast;
        return verdict;
    }
    return playAgain(*replay, limits.maxSeconds);
}
