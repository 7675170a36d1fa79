// One device's part of a room's game: the game played from the room's first call, on the record file the
// room started on, in a private folder; the replay it ends with, which is every device's replay.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/events.h"
#include "flow/flow.h"
#include "replay/replay.h"
#include "replay/room_host.h"

struct RoomGameResult {
    Replay replay;       // every call of the game, whoever answered it, and its end
    RunOutcome outcome;  // how the game ended here
    std::string lost;    // why this device lost the room (its game cannot go on here), empty otherwise
    uint64_t liveCalls = 0, followedCalls = 0;
};

struct RoomPlay {
    Host& local;                             // answers while this device runs the game
    RoomInbox& inbox;                        // heard from the room
    RoomSender& sender;                      // to the room
    Events& listener;                        // hears the game
    std::function<void()> whileWaiting;      // called while the room's next call is awaited
    std::function<void(RoomHost&)> started;  // called once the room's host exists (to look at it)
    bool creator = false;                    // this device opened the room: its record file starts the game
    // The device has one thread (the page): the room's messages reach the inbox only while whileWaiting
    // runs, so every wait for the room is a loop of looks and calls of whileWaiting, none in the inbox.
    bool oneThread = false;
};

// Plays the room's game on this device (the local host is shut down at its end, while the game's display
// is still there); the seat is the inbox's welcome's. The creator's device sends the record file found in
// `directory` first; every other device (the creator's coming back too) waits for the room's.
RoomGameResult playRoomGame(const RoomPlay& play, const std::filesystem::path& directory);
