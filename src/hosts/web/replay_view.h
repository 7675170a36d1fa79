// The page's replays: the last game kept in the browser's storage as last-game.vmr (which the page offers
// for download), and a replay the page was given (opened, dropped, or named in its address) watched at its
// own pace instead of a game, on the record file it carries: the player's record is never touched.
#pragma once

#include "hosts/web/web_host.h"
#include "replay/replay.h"

// Where the page puts a replay it was given, before the game starts.
inline constexpr const char* kWatchedReplay = "/watch.vmr";
// The last game's replay, beside the record file in the browser's storage.
inline constexpr const char* kLastGameFile = "last-game.vmr";

// True when the page was given a replay to watch.
bool pageHasReplayToWatch();
// Plays it on the page at its own pace; the program's status (2 for a refused replay).
int watchReplayInPage(WebHost& page);
// Writes the game just played as the last game's replay into the browser's storage.
void keepLastGame(const Replay& replay);
