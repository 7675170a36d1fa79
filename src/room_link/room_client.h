// A device's connection to a room over WebSocket (Boost.Beast): what the room says goes into an inbox,
// what the game's side sends goes out in order, from a thread of the connection's own.
#pragma once

#include <memory>
#include <string>

#include "replay/room_host.h"

// The parts of a room's address: ws://HOST:PORT/PATH (the path names nothing the room reads).
struct RoomAddress {
    std::string host, port = "80", path = "/";
};
// Nothing, with problem set, when url is no ws:// address.
std::optional<RoomAddress> parseRoomAddress(const std::string& url, std::string& problem);

class RoomConnection : public RoomSender {
public:
    explicit RoomConnection(RoomInbox& inbox);
    ~RoomConnection() override;
    RoomConnection(const RoomConnection&) = delete;
    RoomConnection& operator=(const RoomConnection&) = delete;

    // Connects and starts hearing; false, with problem set, when the room cannot be reached.
    bool open(const RoomAddress& address, std::string& problem);
    void send(std::string message, bool text) override;
    // Waits until every message sent so far has been written to the connection; false after `seconds`.
    bool waitSent(double seconds);
    bool drain(double seconds) override { return waitSent(seconds); }
    // Cuts the connection without a closing word, as a device that was killed or lost its network.
    void abort();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
