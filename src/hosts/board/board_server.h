// The board's HTTP service: replays in (played again by the workers before anything is stored), the
// board and the replays out.
//   POST /api/replays         the replay file as the body: 201 stored, 200 stored before, 422 refused,
//                             413 too large, 429 too many from one address, 503 every worker busy
//   GET  /api/records?limit=N  the board as JSON (N from 1 to 100, 10 when not given)
//   GET  /api/records?name=NAME  a name's own throws and its line's place
//   GET  /api/replays/ID      the replay file of a stored throw
//   GET  /api/room            a WebSocket to the online rooms (room.h, docs/rooms.md)
// The lists are answered from bytes kept ready (board_answers.h), never from the database at the read.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/board/store.h"
#include "hosts/board/verify.h"

struct BoardConfig {
    std::string host = "127.0.0.1";
    int port = 8090;  // 0: any free port
    int threads = 2;  // threads answering connections (reads are answered there; replays are played elsewhere)
    std::chrono::milliseconds requestDeadline{10000};  // a request's first byte to its last
    std::chrono::milliseconds idleDeadline{15000};     // a connection's wait for its next request
    // How often the store's version is read, so that what another board on the same database stored is
    // listed here too: the most one board's lists lag behind another's.
    std::chrono::milliseconds renewEvery{1000};
    int workers = 2;              // replays played again at once
    std::size_t queueLength = 4;  // replays waiting for a worker; beyond it, 503 at once
    // The largest body taken: the longest game (four players, six rounds) recorded on the runner is some
    // 230 KB, and a game left standing in a run-up grows some 1.5 KB a second (ten minutes are 900 KB);
    // anything beyond is no game a person sends.
    std::size_t maxBody = 2u << 20;
    std::string page;  // the page's folder served at /, or empty
    // The origins whose pages may use the API from elsewhere (CORS); none: the page of the board's own.
    std::vector<std::string> allowOrigins;
    // The address of a proxy in front: from it, the client is the last address of X-Forwarded-For.
    std::string trustedProxy;
    // On a database other board processes share (PostgreSQL), where they reach this process's rooms:
    // ws://HOST:PORT. Empty: the address and port it listens on.
    std::string roomPeerAddress;
    bool accessLog = true;         // a line for each request
    std::FILE* log = nullptr;      // where the lines go: standard error when null
    double submitsPerMinute = 12;  // for each address, after a first burst
    double submitBurst = 6;
    VerifyLimits limits;
};

// The bucket of the rate limit an address counts in: an IPv4 address its own, an IPv6 address its /64.
std::string rateKey(const std::string& address);
// The client a request comes from: the connection's peer, or behind the trusted proxy the address the proxy
// appended to X-Forwarded-For (the addresses before it are the client's own word, never taken).
std::string clientAddress(const std::string& peer, std::string_view forwardedFor, const std::string& trustedProxy);

class BoardServer {
public:
    BoardServer(Store& store, const BoardConfig& config);
    ~BoardServer();
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;

    // Binds the address; the port it listens on, or -1 (why says why) when it cannot.
    int bind(std::string& why);
    // Where the board processes sharing its database reach its rooms; empty when it shares none.
    std::string roomPeerAddress() const;
    // Answers requests until stop() (from another thread or a signal's watcher).
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
