// A room's link read and the hello it asks for.
#include "hosts/sdl/room_window.h"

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

}  // namespace

std::optional<RoomLink> parseRoomLink(const std::string& text, std::string& problem) {
    RoomLink link;
    const std::size_t hash = text.find('#');
    link.address = text.substr(0, hash);
    if (link.address.rfind("ws://", 0) != 0 || link.address.size() <= 5) {
        problem = "a room's link begins with ws://, as the board that opened the room gave it";
        return std::nullopt;
    }
    if (hash == std::string::npos) return link;
    const std::string rest = text.substr(hash + 1);
    std::size_t at = rest.find('/');
    link.room = rest.substr(0, at);
    if (at != std::string::npos) {
        const std::size_t second = rest.find('/', at + 1);
        const std::string seat = rest.substr(at + 1, second == std::string::npos ? std::string::npos : second - at - 1);
        link.secret = second == std::string::npos ? "" : rest.substr(second + 1);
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
