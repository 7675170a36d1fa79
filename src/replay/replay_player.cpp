// The replay played again: a private folder with the replay's record file, the game on the replay
// player, its events collected, its end checked against the recorded one.
#include "replay/replay_player.h"

#include <optional>

#include "replay/private_folder.h"
#include "replay/replaying_host.h"

namespace {

// Keeps every throw and record of the game for the verdict, and passes each on.
class CollectedEvents : public Events {
public:
    CollectedEvents(Events& listener, ReplayVerdict& verdict) : listener_(listener), verdict_(verdict) {}
    void onStep(Step step) override { listener_.onStep(step); }
    void onPrompt(const Prompt& prompt) override { listener_.onPrompt(prompt); }
    void onThrow(const ThrowReport& report) override {
        verdict_.throws.push_back(report);
        listener_.onThrow(report);
    }
    void onRecordSaved(const std::string& holder, float distance) override {
        verdict_.records.push_back({holder, distance});
        listener_.onRecordSaved(holder, distance);
    }

private:
    Events& listener_;
    ReplayVerdict& verdict_;
};

ReplayEnd replayEnd(const RunOutcome& outcome) { return {outcome.end, outcome.error}; }

}  // namespace

ReplayVerdict playReplay(const Replay& replay, Events& listener, const ReplayFront& front, const ReplayWatch& watch) {
    ReplayVerdict verdict;
    const PrivateFolder folder;
    if (!folder.holdRecordFile(replay.recordFile)) {
        verdict.refusal = "no private folder can be made for its record file in the temporary folder";
        return verdict;
    }
    ReplayingHost player(replay);
    Host& host = front ? front(player) : player;
    CollectedEvents events(listener, verdict);
    Game game(host, events);
    game.directory = folder.path();
    game.language = replay.language;
    if (replay.fixedSeed) game.random.fixSeed(*replay.fixedSeed);
    if (watch) watch(game);
    try {
        verdict.outcome = runGame(game);
        host.shutdown();
        player.checkEnd(replayEnd(verdict.outcome));
    } catch (const ReplayMismatch& m) {
        verdict.refusal = m.what();
    }
    verdict.state = game.state;
    verdict.display = game.display;
    return verdict;
}

ReplayVerdict playReplayBytes(const std::string& bytes) {
    ReplayVerdict verdict;
    const std::optional<Replay> replay = decodeReplay(bytes, verdict.refusal);
    if (!replay) return verdict;
    Events none;
    return playReplay(*replay, none);
}
