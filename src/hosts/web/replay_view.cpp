// The page's replays: watching one through the replay pacer, and keeping the last game's.
#include "hosts/web/replay_view.h"

#include <emscripten.h>

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "hosts/web/web_events.h"
#include "replay/replay_pacer.h"
#include "replay/replay_player.h"

namespace {

// How the watched replay ended: refusal empty when it played to its end or the viewer stopped it.
EM_JS(void, pageReplayEnded, (const char* refusal), { vmReplayView.ended(UTF8ToString(refusal)); });

// The last game's replay reaches the browser's storage before this returns.
EM_ASYNC_JS(void, pageStoreLastGame, (), { await vmReplayView.lastGameKept(); });

}  // namespace

bool pageHasReplayToWatch() {
    std::error_code ec;
    return std::filesystem::exists(kWatchedReplay, ec);
}

int watchReplayInPage(WebHost& page) {
    std::string refusal;
    const std::optional<Replay> replay = readReplayFile(kWatchedReplay, refusal);
    if (!replay) {
        pageReplayEnded(refusal.c_str());
        return 2;
    }
    std::optional<ReplayPacer> pacer;
    WebEvents heard;  // the page's event log hears the replayed game's steps and throws
    const ReplayVerdict verdict =
        playReplay(*replay, heard, [&](Host& player) -> Host& { return pacer.emplace(player, page); });
    const bool refused = !verdict.played() && !(pacer && pacer->stopped());
    pageReplayEnded(refused ? verdict.refusal.c_str() : "");
    return refused ? 2 : 0;
}

void keepLastGame(const Replay& replay) {
    std::string problem;
    const std::filesystem::path file = std::filesystem::path(kRecordDirectory) / kLastGameFile;
    if (!writeReplayFile(file, replay, problem)) {
        std::fprintf(stderr, "vartemaani: the last game's replay is not kept: %s\n", problem.c_str());
        return;
    }
    pageStoreLastGame();
}
