// Watching a replay in the window: the replay read, the window opened, the game played on the replay
// player behind the pacer that shows it.
#include "hosts/sdl/replay_viewer.h"

#include <cstdio>
#include <optional>
#include <string>

#include "hosts/sdl/measure_log.h"
#include "hosts/sdl/sdl_host.h"
#include "replay/replay_pacer.h"
#include "replay/replay_player.h"

int watchReplay(const std::filesystem::path& file, const std::filesystem::path& measureLog) {
    std::string refusal;
    const std::optional<Replay> replay = readReplayFile(file, refusal);
    if (!replay) {
        std::fprintf(stderr, "vartemaani: %s is refused: %s\n", file.string().c_str(), refusal.c_str());
        return 2;
    }
    SdlHost window;
    std::string error;
    if (!window.open(error)) {
        std::fprintf(stderr, "vartemaani: no display to open a window on (%s)\n", error.c_str());
        return 1;
    }
    FILE* log = measureLog.empty() ? nullptr : std::fopen(measureLog.string().c_str(), "w");
    if (!measureLog.empty() && !log) {
        std::fprintf(stderr, "vartemaani: cannot write the measuring log %s\n", measureLog.string().c_str());
        return 2;
    }
    std::optional<ReplayPacer> pacer;
    MeasureLog heard(window, log);  // the replayed game's steps and throws, as a played game's
    const ReplayVerdict verdict =
        playReplay(*replay, heard, [&](Host& player) -> Host& { return pacer.emplace(player, window); });
    if (log) std::fclose(log);
    if (window.stopSignal() != 0) return 128 + window.stopSignal();
    if (pacer && pacer->stopped()) return 0;
    if (!verdict.played()) {
        std::fprintf(stderr, "vartemaani: %s is refused: %s\n", file.string().c_str(), verdict.refusal.c_str());
        return 2;
    }
    window.attachDisplay(verdict.display);  // the game's own display ended with its play
    window.holdLastPicture();
    return 0;
}
