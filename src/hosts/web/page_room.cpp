// The room's game on the page: the inbox fed by the WebSocket's messages (room.js calls in while the game
// sleeps), the game's messages sent through it, the seats and the turn told to the page as they change,
// and the room's replay kept as the last game at the end.
#include "hosts/web/page_room.h"

#include <emscripten.h>

#include <array>
#include <cstdio>
#include <string>

#include "flow/flow.h"
#include "hosts/web/replay_view.h"
#include "hosts/web/web_events.h"
#include "platform/keyboard.h"
#include "replay/room_game.h"

namespace {

EM_JS(int, pageRoomAsked, (), { return vmRoom.asked() ? 1 : 0; });
EM_JS(int, pageRoomCreates, (), { return vmRoom.creates() ? 1 : 0; });

struct PageRoom;
// The WebSocket opens with the room's side of the game to hear into; its hello goes once it is open.
EM_JS(void, pageRoomOpen, (PageRoom * room), { vmRoom.open(room); });
EM_JS(void, pageRoomSend, (const char* bytes, int length, int text),
      { vmRoom.send(HEAPU8.subarray(bytes, bytes + length), text != 0); });
EM_ASYNC_JS(int, pageRoomDrain, (double milliseconds), { return (await vmRoom.drain(milliseconds)) ? 1 : 0; });

EM_JS(void, pageRoomWelcome, (const char* room, const char* code, int seat, const char* secret),
      { vmRoom.welcome(UTF8ToString(room), UTF8ToString(code), seat, UTF8ToString(secret)); });
EM_JS(void, pageRoomSeats, (const char* states), { vmRoom.seatsChanged(UTF8ToString(states)); });
EM_JS(void, pageRoomTurn, (int seat, int live), { vmRoom.turnChanged(seat, live != 0); });
// The seat of each player row, as the lead bound them ("1 0": row 1 on seat 1, row 2 on seat 0).
EM_JS(void, pageRoomBind, (const char* seats), { vmRoom.bindChanged(UTF8ToString(seats)); });
// The game has ended here, or the room was lost to this device (why not empty); the connection closes.
EM_JS(void, pageRoomEnded, (const char* why), { vmRoom.ended(UTF8ToString(why)); });

EM_JS(void, pageGameEndedInRoom, (int exitStatus), { vmPage.gameEnded(exitStatus); });
EM_JS(void, pageGameStoppedInRoom, (int errorNumber, int place), { vmPage.gameStopped(errorNumber, place); });

class PageRoomSender : public RoomSender {
public:
    void send(std::string message, bool text) override {
        pageRoomSend(message.data(), static_cast<int>(message.size()), text ? 1 : 0);
    }
    bool drain(double seconds) override { return pageRoomDrain(seconds * 1000.0) != 0; }
};

// The room's game heard by the page: its steps and throws in the page's event log, its prompts to the host
// for the touch controls. The record it saves is the room's, in a private folder, not the player's: it
// does not go into the browser's storage.
class RoomPageEvents : public WebEvents {
public:
    explicit RoomPageEvents(WebHost& host) : host_(host) {}
    void onPrompt(const Prompt& prompt) override { host_.promptAnnounced(prompt); }
    void onRecordSaved(const std::string&, float) override {}

private:
    WebHost& host_;
};

// What the page was last told of the room, so that it is told each change once.
class RoomTeller {
public:
    explicit RoomTeller(RoomInbox& inbox) : inbox_(inbox) {}
    void tell(const RoomHost* host) {
        if (!welcomed_) {
            if (const auto w = inbox_.welcome(0)) {
                welcomed_ = true;
                pageRoomWelcome(w->room.c_str(), w->code.c_str(), w->seat, w->secret.c_str());
            } else {
                return;
            }
        }
        if (!inbox_.seatsHeard()) return;  // the room says the seats and the turn right after the welcome
        const std::array<std::string, kRoomSeatCount> seats = inbox_.seats();
        std::string states;
        for (const std::string& s : seats) states += (states.empty() ? "" : " ") + s;
        if (states != seats_) {
            seats_ = states;
            pageRoomSeats(states.c_str());
        }
        std::string bind;
        for (int seat : inbox_.bind()) bind += (bind.empty() ? "" : " ") + std::to_string(seat);
        if (bind != bind_) {
            bind_ = bind;
            pageRoomBind(bind.c_str());
        }
        const int holder = inbox_.holder();
        const bool live = host && host->live();
        if (!told_ || holder != holder_ || live != live_) {
            told_ = true;
            holder_ = holder;
            live_ = live;
            pageRoomTurn(holder, live ? 1 : 0);
        }
    }

private:
    RoomInbox& inbox_;
    bool welcomed_ = false, told_ = false, live_ = false;
    int holder_ = -1;
    std::string seats_, bind_;
};

// The room's side of the game on the page: what the room said, what the page was told of it, and the
// room's host once the game plays.
struct PageRoom {
    RoomInbox inbox;
    RoomTeller teller{inbox};
    const RoomHost* host = nullptr;
    void tell() { teller.tell(host); }
};

}  // namespace

// room.js hands the room's messages and the connection's end to the game's inbox through these, while the
// game sleeps; what changed is told to the page at once (the game may be waiting for a key meanwhile).
extern "C" {
EMSCRIPTEN_KEEPALIVE void vm_room_heard(PageRoom* room, const char* bytes, int length, int text) {
    room->inbox.hear(std::string_view(bytes, static_cast<std::size_t>(length)), text != 0);
    room->tell();
}
EMSCRIPTEN_KEEPALIVE void vm_room_closed(PageRoom* room, const char* why) {
    room->inbox.close(why);
    room->tell();
}
}

bool pageAsksForRoom() { return pageRoomAsked() != 0; }

int playRoomInPage(WebHost& host) {
    PageRoom room;
    PageRoomSender sender;
    RoomPageEvents events(host);
    host.neverPause();  // the other devices would wait for this one
    pageRoomOpen(&room);
    // While the room's next call is awaited the page shows the picture and sleeps until the room says
    // something (or a moment has passed); the keys typed meanwhile are not the game's.
    const auto waiting = [&] {
        KeyQueue ignored;
        host.keyboardRead(ignored, KeyRead::Poll);
        room.tell();
        host.waitForRoom(25);
    };
    RoomPlay play{host, room.inbox, sender, events, waiting, [&](RoomHost& h) {
                      room.host = &h;
                      h.observe([&](uint64_t, bool) { room.tell(); });
                  }};
    play.creator = pageRoomCreates() != 0;
    play.oneThread = true;
    const RoomGameResult result = playRoomGame(play, kRecordDirectory);
    room.host = nullptr;
    room.tell();
    // The room's replay is every device's: kept as this page's last game, which the page may send to the
    // board. A device that lost the room holds only a part of it.
    if (result.lost.empty()) keepLastGame(result.replay);
    pageRoomEnded(result.lost.c_str());
    if (!result.lost.empty())
        std::fprintf(stderr, "vartemaani: the room's game cannot go on here: %s\n", result.lost.c_str());
    const RunOutcome& outcome = result.outcome;
    if (result.lost.empty() && outcome.endedWith(GameEnd::Error)) {
        std::fprintf(stderr, "%s\n", fatalErrorLine(outcome.error.errorNumber, outcome.error.place).c_str());
        pageGameStoppedInRoom(outcome.error.errorNumber, outcome.error.place);
    }
    const int status = result.lost.empty() ? outcome.exitStatus() : 1;
    pageGameEndedInRoom(status);
    return status;
}
