// Playing a replay again: the game run on the calls a replay recorded, on the record file the replay
// carries (in a private folder of its own, so that no record file of the player's is ever touched), to its
// throws, its saved records and its end, or to the one line that says why it is refused. The runner, the
// window's and the page's replay views and a server that checks submitted games all play a replay here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/events.h"
#include "core/game_state.h"
#include "flow/flow.h"
#include "platform/display.h"
#include "platform/host.h"
#include "replay/replay.h"

struct SavedRecord {
    std::string holder;  // code page 437
    float distance = 0;
};

// What a replay played to.
struct ReplayVerdict {
    std::string refusal;  // empty when the game played to the recorded end; else why not, in one line
    RunOutcome outcome{};
    std::vector<ThrowReport> throws;   // each finished throw, in order
    std::vector<SavedRecord> records;  // each record the game saved, in order
    GameState state;                   // the game state at the end
    Display display;                   // the display as it stood at the end
    bool played() const { return refusal.empty(); }
};

// Puts hosts in front of the replay player (pictures taken, frames written, the game's pace kept): given
// the player, the host the game is to run on. It must outlive the play.
using ReplayFront = std::function<Host&(Host& player)>;
// Told the game once it is made, before it runs: a host in front that follows the game's state (the
// record board's watch of each throw) keeps the reference.
using ReplayWatch = std::function<void(const Game& game)>;

// Plays the replay; listener hears the game as it goes (a refused game may have been heard in part). The
// game's display ends with the play: a host in front that shows a picture afterwards is attached to the
// verdict's.
ReplayVerdict playReplay(const Replay& replay, Events& listener, const ReplayFront& front = {},
                         const ReplayWatch& watch = {});
// Decodes a replay file's bytes and plays them: what a server checking a submitted game calls.
ReplayVerdict playReplayBytes(const std::string& bytes);
