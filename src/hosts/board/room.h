// Online rooms: one game followed by several devices. The game runs on the device whose turn it is; that
// device alone adds the game's host calls to the room's stream, and every other device plays the same
// calls. The hub keeps the rooms, their seats and streams, and relays nothing but its own messages: it
// plays nothing of the game and trusts nothing of it (a replay sent to the board is played there again).
//
// The words of the room (text messages of words separated by one blank; binary messages for the stream):
//   device to room                      room to device
//   create [LANG]                       welcome ROOM CODE SEAT SECRET LANG  (a watcher: SEAT -1, SECRET -)
//   seat ROOM|CODE                      turn SEAT FROM   the device of SEAT runs the game from call FROM
//   back ROOM|CODE SEAT SECRET          seats S0 S1 S2 S3   each free, here, away or back
//   watch ROOM|CODE                     bind P1 [P2 ...]    the seat of each player row
//   pass SEAT FROM   (the turn's device)  refused WHY     and the connection is closed
//   bind P1 [P2 ...] (the lead seat)
// Binary, both ways: 'R' and the record file the room's game starts on (from the creator, before the first
// call); 'C', the index of its first call (8 bytes, low first) and calls in the replay files' encoding.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/board/rate_limit.h"
#include "replay/room_host.h"

struct RoomLimits {
    std::size_t rooms = 2000;       // rooms open at once in one process
    std::size_t watchers = 32;      // watching devices of one room
    std::size_t textMessage = 256;  // bytes of one text message
    std::size_t binaryMessage = 64u << 10;
    std::size_t recordFile = 4096;        // the record file a room starts on
    std::size_t streamBytes = 16u << 20;  // as long as the longest replay file the board reads
    // Calls of one room's stream: every device keeps each, and a window makes some 20 to 40 a second, so
    // 2^22 are more than a day of a game; many more compress into a few bytes and would fill devices.
    uint64_t streamCalls = kRoomCallLimit;
    double messagesPerSecond = 100;  // of one connection, after a first burst
    double messageBurst = 400;
    double lookupsPerMinute = 30;  // room names of one address that name no room
    double lookupBurst = 10;
    std::chrono::seconds idle{900};   // a room where nothing was said for so long is closed
    std::chrono::seconds empty{120};  // and one with no device in it for so long
};

inline constexpr int kRoomSeats = 4;

// One connection's allowance of messages: a burst, then a steady rate.
struct RoomAllowance {
    double tokens = 0;
    std::chrono::steady_clock::time_point at;
    static RoomAllowance full(const RoomLimits& limits, std::chrono::steady_clock::time_point now) {
        return {limits.messageBurst, now};
    }
    // One message of it: false when the connection sends faster than the rooms' rate allows.
    bool take(const RoomLimits& limits, std::chrono::steady_clock::time_point now);
};

// One connection as the hub sees it. The hub calls these with its lock held: they only queue.
class RoomPeer {
public:
    virtual ~RoomPeer() = default;
    virtual void sendText(std::string message) = 0;
    virtual void sendBinary(std::string message) = 0;
    // Says `refused WHY` and closes; the socket's side then calls RoomHub::closed, which is harmless.
    virtual void refuse(const std::string& why) = 0;
    // The address the connection comes from (what the lookups' rate counts).
    virtual std::string address() const = 0;
};

// What the hub made of a device's text message.
enum class RoomHeard {
    Done,  // answered (or refused) here
    // It asks for a room this process does not hold, and the hub shares its rooms with other processes:
    // the connection is no longer the hub's. Its side looks the room up among the others' and passes the
    // connection on to the process that holds it, or tells the hub it missed (RoomHub::missed).
    Elsewhere,
};

// How the hub tells the board processes it shares rooms with which rooms it opens and closes. Called
// after the hub's lock is let go, on the thread of the message or the sweep.
struct RoomSharing {
    // The room is open here: done(true) once the other processes can find it (the creator is welcomed
    // then), done(false) when they cannot (the room is closed and its creator refused `try-again`).
    std::function<void(const std::string& id, const std::string& code, std::function<void(bool)> done)> opened;
    std::function<void(const std::string& id)> closed;
};

class RoomHub {
public:
    using Clock = std::chrono::steady_clock;
    // randomBytes gives n bytes from a secure source; the default is OpenSSL's.
    explicit RoomHub(RoomLimits limits = {}, std::function<std::string(std::size_t)> randomBytes = {});
    ~RoomHub();
    RoomHub(const RoomHub&) = delete;
    RoomHub& operator=(const RoomHub&) = delete;

    RoomHeard text(RoomPeer& peer, std::string_view message, Clock::time_point now = Clock::now());
    void binary(RoomPeer& peer, std::string_view message, Clock::time_point now = Clock::now());
    // The connection is gone (closed, cut, timed out).
    void closed(RoomPeer& peer, Clock::time_point now = Clock::now());
    // Closes the rooms idle or empty for too long.
    void sweep(Clock::time_point now = Clock::now());

    std::size_t rooms() const;
    // The id and code of each room open here.
    std::vector<std::pair<std::string, std::string>> roomNames() const;

    // The rooms are shared with other board processes (set before any connection comes).
    void share(RoomSharing sharing);
    // A connection the hub gave up as Elsewhere asked for a room no process holds: counted by its
    // address as a name that fits no room, and refused.
    void missed(RoomPeer& peer, Clock::time_point now = Clock::now());
    const RoomLimits& limits() const { return limits_; }

private:
    struct Seat;
    struct Room;
    struct Member;
    void join(RoomPeer& peer, const std::vector<std::string_view>& words, Clock::time_point now);
    void inRoom(RoomPeer& peer, Member& member, const std::vector<std::string_view>& words, Clock::time_point now);
    Room* find(std::string_view name);
    RoomHeard heardText(RoomPeer& peer, std::string_view message, Clock::time_point now);
    std::vector<std::string> sweepRooms(Clock::time_point now);
    bool elsewhere(RoomPeer& peer, const std::vector<std::string_view>& words, Clock::time_point now);
    void opened(const std::string& id, bool findable);
    void close(Room& room, const std::string& why);
    void leave(RoomPeer& peer, Clock::time_point now);
    void refuse(RoomPeer& peer, const std::string& why, Clock::time_point now);
    void giveTurn(Room& room, int seat);
    void tellSeats(Room& room);
    void tellAll(Room& room, const std::string& text);
    void welcome(Room& room, RoomPeer& peer, int seat);
    std::string fresh(std::size_t bytes);

    RoomLimits limits_;
    std::function<std::string(std::size_t)> randomBytes_;
    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms_;  // by id
    std::map<std::string, std::string, std::less<>> codes_;            // short code to id
    std::map<RoomPeer*, Member> members_;
    RateLimit lookups_;
    RoomSharing sharing_;
    std::vector<std::function<void()>> later_;  // the sharing's calls, made once the lock is let go
};

// The seat states as the `seats` message names them.
enum class SeatState { Free, Here, Away, Back };
const char* seatStateName(SeatState state);
