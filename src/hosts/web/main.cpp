// The game in a browser page: the web host, the game on it with the record file in the browser's storage
// (recorded as the last game's replay), a replay the page was given, or an online room's game; and the end
// shown on the page.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "flow/flow.h"
#include "hosts/web/page_room.h"
#include "hosts/web/replay_view.h"
#include "hosts/web/web_events.h"
#include "hosts/web/web_host.h"
#include "replay/recording_host.h"
#include "replay/snapshot_host.h"

namespace {

// The language the page asks for (?lang=en, or the one chosen before): "fi" or "en".
EM_JS(char*, pageLanguage, (), { return Module.allocateUTF8(vmPage.language()); });

// The language the page asks for; Finnish for anything the game does not speak.
Language askedLanguage() {
    char* code = pageLanguage();
    const std::optional<Language> language = languageOfCode(code ? code : "");
    std::free(code);
    return language.value_or(Language::Finnish);
}

// The page offers to play again once the game has ended.
EM_JS(void, pageGameEnded, (int exitStatus), { vmPage.gameEnded(exitStatus); });

// The page explains under the picture what stopped the game, which file and what to do.
EM_JS(void, pageGameStopped, (int errorNumber, int place), { vmPage.gameStopped(errorNumber, place); });

// The page's events, and each step and prompt told to the hosts: the prompt to the web host for the
// page's controls, both to the snapshot host, which keeps the replay so far after a competition.
class PageEvents : public WebEvents {
public:
    PageEvents(WebHost& host, SnapshotHost& snapshot) : host_(host), snapshot_(snapshot) {}
    void onStep(Step step) override {
        WebEvents::onStep(step);
        snapshot_.stepEntered(step);
    }
    void onPrompt(const Prompt& prompt) override {
        WebEvents::onPrompt(prompt);
        host_.promptAnnounced(prompt);
        snapshot_.promptAnnounced(prompt);
    }

private:
    WebHost& host_;
    SnapshotHost& snapshot_;
};

}  // namespace

int main() {
    WebHost host;
    const Language language = askedLanguage();
    host.setLanguage(language);
    if (pageHasReplayToWatch()) return watchReplayInPage(host);
    if (pageAsksForRoom()) return playRoomInPage(host);
    // The game recorded as it goes: its replay is kept as the last game's, and so is the replay so far
    // each time the game is back at the main menu after a competition (the page offers to send it).
    Replay replay;
    replay.language = language;
    replay.recordFile = recordFileAtStart(kRecordDirectory);
    RecordingHost recorder(host, replay);
    SnapshotHost snapshot(recorder, replay, [](const Replay& soFar) { keepLastGame(soFar); });
    PageEvents events(host, snapshot);
    auto game = std::make_unique<Game>(snapshot, events);
    game->directory = kRecordDirectory;
    game->language = language;
    std::string failure;
    const std::optional<RunOutcome> ran = runGameCatching(*game, failure);
    if (!ran) {
        std::fprintf(stderr, "vartemaani: %s\n", failure.c_str());
        pageGameEnded(70);
        return 70;
    }
    const RunOutcome& outcome = *ran;
    host.shutdown();
    replay.end = {outcome.end, outcome.error};
    keepLastGame(replay);
    // The error line is on the canvas; the browser's console gets it too.
    if (outcome.endedWith(GameEnd::Error)) {
        std::fprintf(stderr, "%s\n", fatalErrorLine(outcome.error.errorNumber, outcome.error.place).c_str());
        pageGameStopped(outcome.error.errorNumber, outcome.error.place);
    }
    pageGameEnded(outcome.exitStatus());
    return outcome.exitStatus();
}
