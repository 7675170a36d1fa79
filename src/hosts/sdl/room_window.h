// The window as one device of an online room: --room URL opens a room on the record board at URL, --join
// LINK takes a seat in one (or, with the seat and its secret in the link, takes its seat again).
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/words.h"

// What a room's link names: the room's address, the room (its id or short code; empty: open a new one)
// and, for a device coming back, its seat and the seat's secret.
struct RoomLink {
    std::string address;  // ws://HOST:PORT/PATH, the page's link's too
    std::string room;
    std::optional<int> seat;
    std::string secret;
};
// ws://HOST:PORT/PATH[#ROOM[/SEAT/SECRET]], or the page's link http://HOST:PORT/[#room=ROOM[/SEAT/SECRET]]
// (its room at ws://HOST:PORT/api/room); nothing, with problem set, when it is no such link.
std::optional<RoomLink> parseRoomLink(const std::string& text, std::string& problem);
// The hello the link asks the room for: create LANG (a new room's game in `language`), seat ROOM, back ROOM
// SEAT SECRET.
std::string roomHello(const RoomLink& link, Language language);
// The page's link to the room, http://HOST:PORT/#room=ROOM, for a friend with a browser: the board
// that keeps the room serves the page too.
std::string roomPageLink(const RoomLink& link, const std::string& room);

// The room's line in the window's title: its code, each seat with a device (this window's marked) and
// whose seat runs the game, seats counted from 1: "huone K7QX2M9P · 1 täällä (sinä) · 2 poissa · vuoro: 1".
// seats are the room's words for them (free, here, away, back); holder -1: no seat runs the game.
std::string roomTitleLine(const std::string& code, const std::array<std::string, 4>& seats, int holder, int ownSeat,
                          Language language);
// Said in the title when the device running the game dropped and the game went on from seat `holder`'s.
std::string roomTakeOverNotice(int holder, int dropped, Language language);

// How the window plays in a room: the link, and the window's own choices.
struct RoomWindowPlay {
    RoomLink link;
    std::filesystem::path record;      // the room's replay is written there at the end, when given
    std::optional<bool> fullScreen;    // as the window's settings say, when not given
    std::optional<Language> language;  // a room opened here speaks it (or the window's settings' language)
    std::vector<int> playerSeats;      // a room opened here: the seat of each player row (from 0)
};
// Plays the room's game in the window; a room joined speaks its creator's language. The program's status.
int playRoomInWindow(const RoomWindowPlay& play);
