// The window's part of a room's game: the connection, the game live or following on the window, the
// seats' states and the turn said in the window's title and on standard output as they change, the replay
// at the end.
#include "hosts/sdl/room_window.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "flow/error_report.h"
#include "flow/flow.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/keyboard.h"
#include "replay/room_game.h"
#include "room_link/room_client.h"

namespace {

// The game's prompts go to the window: what its controllers' buttons type, and their help in its title.
class RoomWindowEvents : public Events {
public:
    explicit RoomWindowEvents(SdlHost& host) : host_(host) {}
    void onPrompt(const Prompt& prompt) override { host_.promptAnnounced(prompt); }

private:
    SdlHost& host_;
};

// The room's seats and turn in the window's title, and a game taken over from a device that dropped told
// there, as they change. Called on the game's thread, whose window it is.
class RoomTitle {
public:
    RoomTitle(SdlHost& host, const RoomInbox& inbox, const RoomInbox::Welcome& welcome)
        : host_(host), inbox_(inbox), welcome_(welcome) {}
    void update() {
        const auto seats = inbox_.seats();
        const int holder = inbox_.holder();
        if (seats == seats_ && holder == holder_) return;
        if (holder >= 0 && holder_ >= 0 && holder != holder_ && seats[holder_] == "away")
            host_.notify(roomTakeOverNotice(holder, holder_, welcome_.language));
        seats_ = seats;
        holder_ = holder;
        host_.setTitleLine(roomTitleLine(welcome_.code, seats, holder, welcome_.seat, welcome_.language));
    }

private:
    SdlHost& host_;
    const RoomInbox& inbox_;
    const RoomInbox::Welcome& welcome_;
    std::array<std::string, kRoomSeatCount> seats_;
    int holder_ = -2;
};

}  // namespace

int playRoomInWindow(const RoomWindowPlay& options) {
    const RoomLink& link = options.link;
    const std::filesystem::path& record = options.record;
    std::string problem;
    const auto address = parseRoomAddress(link.address, problem);
    if (!address) {
        std::fprintf(stderr, "vartemaani: %s\n", problem.c_str());
        return 2;
    }
    RoomInbox inbox;
    RoomConnection connection(inbox);
    if (!connection.open(*address, problem)) {
        std::fprintf(stderr, "vartemaani: %s\n", problem.c_str());
        return 1;
    }
    SdlHost host;
    connection.send(roomHello(link, options.language.value_or(host.settingsLanguage().value_or(Language::Finnish))),
                    true);
    const auto welcome = inbox.welcome(10);
    if (!welcome) {
        std::fprintf(stderr, "vartemaani: %s\n", inbox.why().empty() ? "the room did not answer" : inbox.why().c_str());
        return 1;
    }
    std::printf("vartemaani: room %s (code %s), this window's seat %d\n", welcome->room.c_str(), welcome->code.c_str(),
                welcome->seat);
    std::printf("vartemaani: others join with: vartemaani --join %s#%s\n", link.address.c_str(), welcome->room.c_str());
    std::printf("vartemaani: or in a browser: %s\n", roomPageLink(link, welcome->room).c_str());
    if (welcome->seat >= 0)
        std::printf("vartemaani: this window comes back with: vartemaani --join %s#%s/%d/%s\n", link.address.c_str(),
                    welcome->room.c_str(), welcome->seat, welcome->secret.c_str());
    std::fflush(stdout);

    // The creator's window binds the player rows to seats before the game starts (the room takes a binding
    // from the lead only, which the creator is).
    if (link.room.empty() && !options.playerSeats.empty()) connection.send(roomBindMessage(options.playerSeats), true);
    host.setLanguage(welcome->language);  // the window's own words speak the room's game's language
    std::string error;
    if (!host.open(error, options.fullScreen)) {
        std::fprintf(stderr, "vartemaani: %s\n", error.c_str());
        return 1;
    }
    host.neverPause();  // the other devices would wait for this one
    RoomWindowEvents events(host);
    // While the room's next call is awaited the window shows the picture and keeps its events flowing
    // (its own keys are not the game's then).
    RoomTitle title(host, inbox, *welcome);
    const auto waiting = [&] {
        title.update();
        KeyQueue ignored;
        host.keyboardRead(ignored, KeyRead::Poll);
        host.idle(host.clockSeconds() + 0.01);
    };
    // The seats' states and the turn are said as they change, from a thread of their own.
    std::atomic<bool> over{false};
    std::thread teller([&] {
        std::string said;
        while (!over) {
            const auto seats = inbox.seats();
            const std::string now = "seats " + seats[0] + " " + seats[1] + " " + seats[2] + " " + seats[3] + ", turn " +
                                    std::to_string(inbox.holder());
            if (now != said) {
                said = now;
                std::printf("vartemaani: %s\n", now.c_str());
                std::fflush(stdout);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // While this window runs the game, the title follows the room at each of the game's calls.
    const auto started = [&](RoomHost& room) { room.observe([&](uint64_t, bool) { title.update(); }); };
    RoomPlay play{host, inbox, connection, events, waiting, started};
    play.creator = link.room.empty();
    const RoomGameResult result = playRoomGame(play, ".");
    over = true;
    teller.join();
    if (!result.lost.empty())
        std::fprintf(stderr, "vartemaani: the room's game cannot go on here: %s\n", result.lost.c_str());
    // The game stopped on an error (the record file the room's game starts on is missing or damaged, on
    // every device alike): its line and what to do, as a game at home says them.
    if (result.lost.empty() && result.outcome.endedWith(GameEnd::Error)) {
        const FatalError& error = result.outcome.error;
        std::fprintf(stderr, "%s\nvartemaani: %s\n", fatalErrorLine(error.errorNumber, error.place).c_str(),
                     describeRunStop(error, ".").c_str());
    }
    if (!record.empty() && result.replay.calls.count() > 0) {
        if (!writeReplayFile(record, result.replay, problem)) {
            std::fprintf(stderr, "vartemaani: cannot write the replay %s: %s\n", record.string().c_str(),
                         problem.c_str());
            return 1;
        }
    }
    std::printf("vartemaani: the room's game: %llu calls, %llu of them played in this window\n",
                static_cast<unsigned long long>(result.replay.calls.count()),
                static_cast<unsigned long long>(result.liveCalls));
    return result.lost.empty() ? result.outcome.exitStatus() : 1;
}
