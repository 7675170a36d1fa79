// A game played in an online room: a host that runs the game live on this device while its turn lasts
// (the local host answers, every call is streamed to the room) and otherwise follows the room's stream
// (every call answered from it, as a replay). The turn passes at the start of a throw to the device of the
// thrower and back to the lead device (the lowest seat here: the creator's while it is) for the menus, so
// that the thrower's keys reach the picture on the thrower's own device without the network between.
// Every device answers the game the same calls, so every device ends with the same replay.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/events.h"
#include "core/game_state.h"
#include "core/words.h"
#include "platform/host.h"
#include "replay/replay.h"
#include "replay/replay_calls.h"

inline constexpr int kRoomSeatCount = 4;
// The most calls a room's stream holds (the room refuses more, a device takes no more): every device
// keeps each call, and a game at a window's pace is some 20 to 40 calls a second, so this is more than a
// day of one.
inline constexpr uint64_t kRoomCallLimit = uint64_t{1} << 22;

// What the room has said so far, read by the game's side; the connection's side hears each message.
// Thread-safe: the connection's thread hears while the game's thread waits.
class RoomInbox {
public:
    // One message from the room. False (and the inbox closed) when it is none the room sends.
    bool hear(std::string_view message, bool text);
    // The connection is gone; why, in the room's word or the connection's.
    void close(const std::string& why);

    struct Welcome {
        std::string room, code, secret;
        int seat = -1;                          // -1: watching
        Language language = Language::Finnish;  // the room's game's, the creator's
    };
    // Waits for the welcome; nothing when the room refused or the connection closed (why() says why), or
    // when the time passed first. A timeout of 0 only looks (a device of one thread cannot wait here: the
    // room's messages reach it only between its own waits).
    std::optional<Welcome> welcome(double timeoutSeconds);
    // Waits for the record file the game starts on (nothing inside: the game starts with none); false when
    // the connection closed first or the time passed.
    bool record(std::optional<std::string>& file, double timeoutSeconds);
    // This device passed the turn to `seat` from call `from`: it no longer holds it, whatever the room's
    // last word about the turn was.
    void passed(int seat, uint64_t from);
    // A call this device answered itself: the room sends a device none of its own calls back.
    void addOwn(const HostCall& call);
    // The record file, set by the creator's own device, which sends it.
    void setRecord(std::optional<std::string> file);

    // What the game's side waits for at its call number `index`.
    struct Next {
        enum class What { Call, Live, Closed, Nothing } what = What::Nothing;
        HostCall call;
    };
    // The call `index` once the room has it, Live when this seat runs the game from there, Closed; Nothing
    // when timeoutSeconds passed first.
    Next next(uint64_t index, int seat, double timeoutSeconds);

    std::string why() const;
    bool closed() const;
    int holder() const;
    uint64_t received() const;
    std::array<std::string, kRoomSeatCount> seats() const;  // "free", "here", "away", "back"
    bool seatsHeard() const;                                // whether the room has said them yet
    std::vector<int> bind() const;

private:
    bool heardText(std::string_view message);
    bool heardBinary(std::string_view message);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Welcome> welcome_;
    bool haveRecord_ = false;
    std::optional<std::string> record_;
    std::vector<HostCall> calls_;
    int holder_ = -1;
    uint64_t holderFrom_ = 0;
    std::array<std::string, kRoomSeatCount> seats_{"free", "free", "free", "free"};
    bool seatsHeard_ = false;
    std::vector<int> bind_;
    bool closed_ = false;
    std::string why_;
};

// How the game's side talks to the room: one whole message at a time, in order.
class RoomSender {
public:
    virtual ~RoomSender() = default;
    virtual void send(std::string message, bool text) = 0;
    // Waits until what was sent has left this device (up to `seconds`); false when it has not.
    virtual bool drain(double /*seconds*/) { return true; }
};

// A room's text message split at each blank into its words (empty words kept): the room and its devices
// read every text message so.
std::vector<std::string_view> roomMessageWords(std::string_view text);
// The message that opens a room whose game speaks `language`.
std::string roomCreateMessage(Language language);
// The lead's message that binds each player row (from row 1) to a seat.
std::string roomBindMessage(const std::vector<int>& seats);
// The room's message that adds calls to the stream, from call number `from`.
std::string roomCallsMessage(uint64_t from, const ReplayCalls& calls);
// The creator's message of the record file the game starts on.
std::string roomRecordMessage(const std::optional<std::string>& file);

// Thrown into the game when the room is lost to this device (the connection closed, or the room moved on
// without it): the game cannot go on here, but the room's game goes on elsewhere.
struct RoomLost {
    std::string why;
};

class RoomHost : public Host, public Events {
public:
    // local answers while this device runs the game; seat is this device's (-1 watching); listener hears
    // the game's events. whileWaiting, when given, is called whenever the room's next call is awaited and
    // not there yet, and the wait then lasts 2 ms at most before it is called again (the window shows its
    // picture and keeps its events flowing there, and waits a moment itself). On a device of one thread
    // (oneThread: the page) nothing waits in the inbox: whileWaiting itself lets the room's messages in.
    RoomHost(Host& local, RoomInbox& inbox, RoomSender& sender, int seat, Events& listener,
             std::function<void()> whileWaiting = {}, bool oneThread = false);

    // Called with the number of each call as it is answered, and whether it was answered here (live).
    void observe(std::function<void(uint64_t call, bool here)> answered) { answered_ = std::move(answered); }
    // The game's state, which decides whose turn comes next.
    void watch(const GameState& state) { state_ = &state; }

    void attachDisplay(const Display& display) override;
    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    double clockSeconds() override;
    void idle(double clockDeadline) override;
    void shutdown() override;

    void onStep(Step step) override;
    void onPrompt(const Prompt& prompt) override { listener_.onPrompt(prompt); }
    void onThrow(const ThrowReport& report) override { listener_.onThrow(report); }
    void onRecordSaved(const std::string& holder, float distance) override {
        listener_.onRecordSaved(holder, distance);
    }

    // Sends the calls not yet sent (the end of a game run here).
    void flush();
    // Whether this device runs the game now.
    bool live() const { return live_; }
    // Every call the game made, whoever answered it.
    const ReplayCalls& calls() const { return calls_; }
    // Calls answered here (live) and from the room.
    uint64_t liveCalls() const { return liveCalls_; }
    uint64_t followedCalls() const { return followedCalls_; }

private:
    // Where the game's next call is answered: returns the call from the room, or nothing when it is to be
    // answered here.
    std::optional<HostCall> follow(HostCall::Kind kind);
    void record(const HostCall& call, bool here);
    double toLocal(double roomSeconds) const;
    int leadSeat() const;
    int seatOfPlayer(int player) const;

    Host& local_;
    RoomInbox& inbox_;
    RoomSender& sender_;
    int seat_;
    Events& listener_;
    std::function<void()> whileWaiting_;
    bool oneThread_;
    std::function<void(uint64_t, bool)> answered_;
    const GameState* state_ = nullptr;

    std::atomic<bool> live_{false};
    std::optional<int> passTo_;  // the turn goes to this seat at the next call
    ReplayCalls calls_;
    uint64_t made_ = 0, liveCalls_ = 0, followedCalls_ = 0;
    ReplayCalls pending_;  // answered here, not yet sent
    uint64_t pendingFrom_ = 0;
    double lastSent_ = -1;
    double lastReading_ = -1;  // the game's last clock reading
    // While live: the room's time continues from the last reading, at the local clock's pace.
    double anchorRoom_ = 0, anchorLocal_ = 0;
};
