// The rooms over WebSocket (Boost.Beast): each connection one peer of the hub, its messages bounded, its
// silence noticed within seconds (pings; a device whose network is cut is away like one that closed).
#pragma once

#include <memory>
#include <string>

#include "hosts/board/http_upgrade.h"
#include "hosts/board/room.h"

struct RoomSocketConfig {
    std::string host = "127.0.0.1";
    int port = 0;         // 0: any free port
    int idleSeconds = 4;  // a connection silent this long (pings unanswered) is closed
};

// Serves one connection the board's HTTP server handed over with its upgrade request.
void serveRoomConnection(RoomHub& hub, boost::beast::tcp_stream stream, WebSocketRequest request, int idleSeconds = 4);

// A listener of its own for the rooms: accepts WebSocket connections on any path and serves them from one
// thread, which also closes the idle rooms.
class RoomSocketServer {
public:
    RoomSocketServer(RoomHub& hub, RoomSocketConfig config);
    ~RoomSocketServer();
    RoomSocketServer(const RoomSocketServer&) = delete;
    RoomSocketServer& operator=(const RoomSocketServer&) = delete;

    // Binds the address; the port it listens on, or -1 when it cannot.
    int bind();
    // Serves until stop().
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
