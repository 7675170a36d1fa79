// The room's game on one device, from its welcome to its end.
#include "replay/room_game.h"

#include <chrono>

#include "replay/private_folder.h"

namespace {

// How long a device waits for the room's welcome and for the record file the game starts on.
constexpr double kRoomAnswerSeconds = 30;

// Waits until `ready` (which looks at the inbox, waiting there up to the seconds it is given) holds or the
// connection closed; false when the time passed first. A device of one thread looks and lets the room's
// messages in through whileWaiting, in turns.
template <typename Ready>
bool awaitRoom(const RoomPlay& play, Ready ready) {
    if (!play.oneThread || !play.whileWaiting) return ready(kRoomAnswerSeconds);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRoomAnswerSeconds);
    while (!ready(0)) {
        if (play.inbox.closed() || std::chrono::steady_clock::now() > until) return false;
        play.whileWaiting();
    }
    return true;
}

}  // namespace

RoomGameResult playRoomGame(const RoomPlay& play, const std::filesystem::path& directory) {
    RoomGameResult result;
    std::optional<RoomInbox::Welcome> welcome;
    awaitRoom(play, [&](double seconds) { return (welcome = play.inbox.welcome(seconds)).has_value(); });
    if (!welcome) {
        result.lost = play.inbox.why().empty() ? "the room did not answer" : play.inbox.why();
        return result;
    }
    std::optional<std::string> record;
    if (play.creator) {
        // The room's creator: the game starts on this device's record file, which every device gets.
        record = recordFileAtStart(directory);
        play.inbox.setRecord(record);
        play.sender.send(roomRecordMessage(record), false);
    } else if (!awaitRoom(play, [&](double seconds) { return play.inbox.record(record, seconds); })) {
        result.lost = play.inbox.why().empty() ? "the room's game did not start" : play.inbox.why();
        return result;
    }
    result.replay.recordFile = record;
    result.replay.language = welcome->language;
    const PrivateFolder folder;
    if (!folder.holdRecordFile(record)) {
        result.lost = "no private folder can be made for the room's record file in the temporary folder";
        return result;
    }
    RoomHost host(play.local, play.inbox, play.sender, welcome->seat, play.listener, play.whileWaiting, play.oneThread);
    Game game(host, host);
    host.watch(game.state);
    game.directory = folder.path();
    game.language = welcome->language;
    if (play.started) play.started(host);
    try {
        result.outcome = runGame(game);
    } catch (const RoomLost& lost) {
        result.lost = lost.why;
    }
    host.shutdown();  // while the game's display is there: the window shows it last
    // The game's last calls, played here, reach the room before this device may leave it: a device that
    // left with them unsent would leave the others a game that had not ended.
    play.sender.drain(10);
    result.replay.calls = host.calls();
    result.replay.end = {result.outcome.end, result.outcome.error};
    result.liveCalls = host.liveCalls();
    result.followedCalls = host.followedCalls();
    return result;
}
