// The rooms over WebSocket (Boost.Beast): each connection one peer of the hub, its messages bounded, its
// silence noticed within seconds (pings; a device whose network is cut is away like one that closed).
//
// Board processes on one database share their rooms: a room is run by the process that opened it (its
// owner). A connection that asks another process for the room is passed on: that process opens a
// WebSocket of its own to the owner's rooms and passes every message both ways unchanged, each bounded
// and counted against the connection's allowance as the hub counts them. The owner checks everything
// itself. It counts a device's wrong names and secrets by the device's address, which the passing
// process says in its upgrade request, proved by a secret the processes share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/board/http_upgrade.h"
#include "hosts/board/room.h"
#include "hosts/board/store.h"

// What a board process needs to find the rooms of the processes it shares a database with, to pass
// connections on to them, and to know a passed connection's device.
struct RoomRouting {
    std::string self;  // this process's rooms for the others: ws://HOST:PORT
    // The secret the processes share: a passed connection's device is named with its proof. Empty: no
    // process is believed.
    std::string key;
    // The address of a proxy in front: from it, the device is the last address of X-Forwarded-For.
    std::string trustedProxy;
    // Looks the room (its id or code) up away from the connections' threads, then calls done with it, or
    // with nothing when no process holds it; failed when the database did not answer.
    std::function<void(std::string name, std::function<void(std::optional<OpenRoom> room, bool failed)> done)> lookUp;
    // The room's owner does not answer: the room is forgotten.
    std::function<void(const OpenRoom& room)> forget;
};

// The upgrade request's header that names the device of a passed connection: "ADDRESS SECONDS PROOF".
inline constexpr std::string_view kRoomDeviceHeader = "X-Vartemaani-Room-Device";
// The header's value for the device's address at `seconds` (since 1970), proved with the shared key.
std::string roomDeviceHeader(const std::string& key, const std::string& address, int64_t seconds);
// The device's address the header names, when its proof is the key's and it was made within a minute of
// `seconds`; nothing otherwise (a stranger's word, an old header, no key).
std::optional<std::string> provenRoomDevice(std::string_view header, const std::string& key, int64_t seconds);
// The host and port of a process's rooms, ws://HOST:PORT (a numeric IPv6 host in brackets); false when
// it is not one.
bool roomPeerAddressParts(const std::string& address, std::string& host, std::string& port);

// Serves one connection the board's HTTP server handed over with its upgrade request. Without routing,
// the device is the connection's peer; without its lookUp, every room is this process's own.
void serveRoomConnection(RoomHub& hub, boost::beast::tcp_stream stream, WebSocketRequest request,
                         std::shared_ptr<const RoomRouting> routing = nullptr, int idleSeconds = 4);
