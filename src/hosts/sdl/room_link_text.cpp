// A room's link read, the hello it asks for, and the room said in the window's title.
#include "hosts/sdl/room_window.h"

#include <cctype>

#include "replay/room_host.h"

namespace {

// A room's id (32 hexadecimal digits), its code (8 letters and digits) or a seat's secret: nothing else
// is ever put into a message to the room.
bool plainWord(const std::string& w, std::size_t most) {
    if (w.empty() || w.size() > most) return false;
    for (char c : w)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// HOST[:PORT] of a link: a name or an address, nothing that could end the request's line or its Host.
bool plainHostPort(const std::string& h) {
    if (h.empty() || h.size() > 255 || h.front() == ':') return false;
    for (char c : h)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
              c == ':'))
            return false;
    return true;
}

// The text's scheme (lower case) and what follows "://"; no scheme: empty.
std::string schemeOf(const std::string& text, std::string& rest) {
    const std::size_t end = text.find("://");
    if (end == std::string::npos || end > 8) return "";
    std::string scheme = text.substr(0, end);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    rest = text.substr(end + 3);
    return scheme;
}

}  // namespace

std::optional<RoomLink> parseRoomLink(const std::string& text, std::string& problem) {
    RoomLink link;
    const std::size_t hash = text.find('#');
    std::string rest;
    const std::string scheme = schemeOf(text.substr(0, hash), rest);
    const std::string hostPort = rest.substr(0, rest.find_first_of("/?"));
    std::string fragment = hash == std::string::npos ? "" : text.substr(hash + 1);
    if (scheme == "https" || scheme == "wss") {
        problem = "the window reaches a room without TLS only (http:// or ws://), not by " + scheme +
                  "://: open the link in a browser, or give the board's plain http:// address";
        return std::nullopt;
    }
    if ((scheme != "ws" && scheme != "http") || !plainHostPort(hostPort)) {
        problem =
            "a room's link is the page's http://HOST:PORT/#room=ROOM or the board's "
            "ws://HOST:PORT/api/room#ROOM";
        return std::nullopt;
    }
    if (scheme == "ws") {
        link.address = "ws://" + rest;
    } else {
        // The page's own address: its board, which served it, keeps the rooms at /api/room.
        link.address = "ws://" + hostPort + "/api/room";
        if (hash != std::string::npos) {
            if (fragment.rfind("room=", 0) != 0) {
                problem = "a page's link names its room as #room=ROOM";
                return std::nullopt;
            }
            fragment = fragment.substr(5);
        }
    }
    if (hash == std::string::npos) return link;
    std::size_t at = fragment.find('/');
    link.room = fragment.substr(0, at);
    if (at != std::string::npos) {
        const std::size_t second = fragment.find('/', at + 1);
        const std::string seat =
            fragment.substr(at + 1, second == std::string::npos ? std::string::npos : second - at - 1);
        link.secret = second == std::string::npos ? "" : fragment.substr(second + 1);
        if (seat.size() != 1 || seat[0] < '0' || seat[0] > '3' || !plainWord(link.secret, 64)) {
            problem = "a room's link names a seat as #ROOM/SEAT/SECRET";
            return std::nullopt;
        }
        link.seat = seat[0] - '0';
    }
    if (!plainWord(link.room, 64)) {
        problem = "a room's link names its room by letters and digits only";
        return std::nullopt;
    }
    return link;
}

std::string roomHello(const RoomLink& link, Language language) {
    if (link.room.empty()) return roomCreateMessage(language);
    if (link.seat) return "back " + link.room + " " + std::to_string(*link.seat) + " " + link.secret;
    return "seat " + link.room;
}

std::string roomPageLink(const RoomLink& link, const std::string& room) {
    std::string rest;
    schemeOf(link.address, rest);
    return "http://" + rest.substr(0, rest.find('/')) + "/#room=" + room;
}

namespace {

std::string seatWord(const std::string& state, bool english) {
    if (state == "here") return english ? "here" : "t\u00e4\u00e4ll\u00e4";
    if (state == "away") return english ? "away" : "poissa";
    if (state == "back") return english ? "back" : "palasi";
    return english ? "free" : "vapaa";
}

}  // namespace

std::string roomTitleLine(const std::string& code, const std::array<std::string, 4>& seats, int holder, int ownSeat,
                          Language language) {
    const bool english = language != Language::Finnish;
    std::string line = (english ? "room " : "huone ") + code;
    for (int i = 0; i < static_cast<int>(seats.size()); ++i) {
        if (seats[i] == "free") continue;
        line += " \u00b7 " + std::to_string(i + 1) + " " + seatWord(seats[i], english);
        if (i == ownSeat) line += english ? " (you)" : " (sin\u00e4)";
    }
    line += english ? " \u00b7 turn: " : " \u00b7 vuoro: ";
    line += holder >= 0 ? std::to_string(holder + 1) : "-";
    return line;
}

std::string roomTakeOverNotice(int holder, int dropped, Language language) {
    const std::string to = std::to_string(holder + 1), from = std::to_string(dropped + 1);
    return language != Language::Finnish ? "Seat " + from + " dropped: seat " + to + " goes on with the game"
                                         : "Paikka " + from + " putosi pois: paikka " + to + " jatkaa peli\u00e4";
}
