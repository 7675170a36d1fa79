// Plays a submitted replay again on the replay player, in a folder of its own, and collects the human
// throws the game reports; a replay that asks for more time than allowed is stopped.
#include "hosts/board/verify.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/game.h"
#include "core/game_state.h"
#include "flow/flow.h"
#include "hosts/board/key_rate.h"
#include "hosts/common/forwarding_host.h"
#include "hosts/common/replay.h"
#include "hosts/common/replaying_host.h"
#include "platform/cp437.h"

namespace {

namespace fs = std::filesystem;

struct TooLong {};
struct ImpossibleClock {
    double seconds;
};

// In front of the replay player: ends the run once it has taken its time, or when the replay's clock reads
// what no PC clock reads (seconds since midnight, from 0 to below a day): the game's clock works out its
// ticks only from such readings, and would spend its time on any other.
class BoundedHost : public ForwardingHost {
public:
    BoundedHost(ReplayingHost& inner, double maxSeconds)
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
        const double seconds = inner().clockSeconds();
        if (!(seconds >= 0 && seconds < 86400)) throw ImpossibleClock{seconds};
        return seconds;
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

// The human players' throws, as the game reports them.
class ThrowCollector : public Events {
public:
    void onThrow(const ThrowReport& r) override {
        if (r.control != kHuman) return;
        throws.push_back({toUtf8(r.name), static_cast<int>(std::lround(static_cast<double>(r.distance) * 100)),
                          r.round, r.slow});
    }
    std::vector<VerifiedThrow> throws;
};

// A folder of its own for one replay's record file, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "vartemaani-board-XXXXXX").string();
        if (!ec && mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The record file the recorded game started with, in the folder; false when it cannot be written.
bool placeRecordFile(const Replay& replay, const fs::path& folder) {
    if (!replay.recordFile) return true;
    std::ofstream out(recordFilePath(folder), std::ios::binary);
    out << *replay.recordFile;
    return static_cast<bool>(out.flush());
}

// The game played from the replay in folder, as the runner plays it.
Verdict playAgain(const Replay& replay, const fs::path& folder, double maxSeconds) {
    ReplayingHost player(replay);
    BoundedHost host(player, maxSeconds);
    ThrowCollector collector;
    Game game(host, collector);
    game.directory = folder;
    if (replay.fixedSeed) game.random.fixSeed(*replay.fixedSeed);
    Verdict verdict;
    try {
        const RunOutcome outcome = runGame(game);
        player.checkEnd({outcome.end, outcome.error});
        verdict.throws = std::move(collector.throws);
        if (verdict.throws.empty()) verdict.refusal = "it holds no throw of a human player";
    } catch (const ReplayMismatch& m) {
        verdict.refusal = std::string("it does not play to its end: ") + m.what();
    } catch (const ImpossibleClock& c) {
        char reading[40];
        std::snprintf(reading, sizeof reading, "%g", c.seconds);
        verdict.refusal = std::string("its clock reads ") + reading + " seconds since midnight, which no clock reads";
    } catch (const TooLong&) {
        verdict.refusal = "it takes longer than " + std::to_string(static_cast<int>(maxSeconds)) +
                          " seconds to play again";
    }
    return verdict;
}

// A refusal as one line of plain text: it may quote the replay's own bytes (a version name), which the
// board passes on to whoever sent them; each byte other than printable ASCII becomes \xNN.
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

}  // namespace

Verdict verifyReplay(const std::string& bytes, const VerifyLimits& limits) {
    Verdict verdict;
    std::string refusal;
    const std::optional<Replay> replay = decodeReplay(bytes, refusal, limits.maxCallBytes);
    if (!replay) {
        verdict.refusal = plainLine(refusal);
        return verdict;
    }
    if (auto tooFast = keyRateRefusal(*replay)) {
        verdict.refusal = *tooFast;
        return verdict;
    }
    ScratchFolder folder;
    if (folder.path().empty() || !placeRecordFile(*replay, folder.path())) {
        verdict.refusal = "the board cannot make a folder to play it in";
        return verdict;
    }
    return playAgain(*replay, folder.path(), limits.maxSeconds);
}
