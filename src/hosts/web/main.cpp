// The game in a browser page: the web host, the game on it with the record file in the browser's storage,
// and the end of the game shown on the page.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "flow/flow.h"
#include "hosts/web/web_events.h"
#include "hosts/web/web_host.h"

namespace {

// The page offers to play again once the game has ended.
EM_JS(void, pageGameEnded, (int exitStatus), { vmPage.gameEnded(exitStatus); });

// The page explains under the picture what stopped the game, which file and what to do.
EM_JS(void, pageGameStopped, (int errorNumber, int place), { vmPage.gameStopped(errorNumber, place); });

}  // namespace

int main() {
    WebHost host;
    WebEvents events;
    auto game = std::make_unique<Game>(host, events);
    game->directory = kRecordDirectory;
    RunOutcome outcome{};
    try {
        outcome = runGame(*game);
    } catch (const std::exception& e) {
        host.shutdown();
        std::fprintf(stderr, "vartemaani: %s\n", e.what());
        pageGameEnded(70);
        return 70;
    }
    host.shutdown();
    // The error line is on the canvas; the browser's console gets it too.
    if (outcome.endedWith(GameEnd::Error)) {
        std::fprintf(stderr, "%s\n", fatalErrorLine(outcome.error.errorNumber, outcome.error.place).c_str());
        pageGameStopped(outcome.error.errorNumber, outcome.error.place);
    }
    pageGameEnded(outcome.exitStatus());
    return outcome.exitStatus();
}
