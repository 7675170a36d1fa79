// Whole games in a room: devices in threads of this program, each with its own connection to a room
// server on 127.0.0.1 and its own keys, each throw made on its thrower's device; the replay every device
// ends with is the same file, which the runner plays to the same trace.
#include <gtest/gtest.h>

#include "hosts/board/board_server.h"
#include "hosts/board/store.h"
#include "room_devices.h"

namespace {

using namespace room_devices;

// The record board on 127.0.0.1 (any free port, a store of its own), whose /api/room is the rooms' server.
class RoomServerThread {
public:
    explicit RoomServerThread(BoardConfig config = {}) : store_(openStore(freshDirectory().string(), "")) {
        config.port = 0;
        server_ = std::make_unique<BoardServer>(*store_, config);
        std::string why;
        port_ = server_->bind(why);
        if (port_ < 0) throw std::runtime_error(why);
        thread_ = std::thread([this] { server_->run(); });
    }
    ~RoomServerThread() {
        server_->stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    std::unique_ptr<Store> store_;
    std::unique_ptr<BoardServer> server_;
    int port_;
    std::thread thread_;
};

// Three devices (a seat each, player k on seat k - 1) and a watcher play a whole game, each throw on
// its thrower's device, in the language the creator opened the room in.
TEST(RoomGame, ThreeDevicesPlayOneGame) {
    RoomServerThread server;
    Device a(server.port(), roomCreateMessage(Language::English));
    const std::string room = a.welcome().room;
    Device b(server.port(), "seat " + room), c(server.port(), "seat " + a.welcome().code);
    Device w(server.port(), "watch " + room);
    EXPECT_EQ(b.welcome().seat, 1);
    EXPECT_EQ(c.welcome().seat, 2);
    a.connection().send("bind 0 1 2", true);
    ASSERT_TRUE(a.waitFor([&] { return a.inbox().bind().size() == 3 && a.inbox().seats()[2] == "here"; }));
    a.keys().keys(setUp() + runUp() + release() + runUp() + release() + closing());
    b.keys().keys(runUp() + release() + runUp() + release());
    c.keys().keys(runUp() + release() + runUp() + release());
    for (Device* d : {&a, &b, &c, &w}) d->play();

    // A stranger with the link, watching, tries to add a throw of its own to the stream mid-game; a
    // connection that joined nothing tries too. Both are refused and cut off, and the game goes on.
    RoomInbox strangerInbox, nobodyInbox;
    RoomConnection stranger(strangerInbox), nobody(nobodyInbox);
    std::string problem;
    ASSERT_TRUE(stranger.open({"127.0.0.1", std::to_string(server.port()), "/api/room"}, problem)) << problem;
    ASSERT_TRUE(nobody.open({"127.0.0.1", std::to_string(server.port()), "/api/room"}, problem)) << problem;
    stranger.send("watch " + room, true);
    ASSERT_TRUE(a.waitFor([&] { return strangerInbox.received() > 1000; }));
    ReplayCalls forged;
    HostCall space;
    space.keys = {key("SPACE")};
    forged.append(space);
    stranger.send(roomCallsMessage(strangerInbox.received(), forged), false);
    stranger.send("pass 3 " + std::to_string(strangerInbox.received()), true);
    nobody.send(roomCallsMessage(0, forged), false);
    ASSERT_TRUE(a.waitFor([&] { return !strangerInbox.why().empty() && !nobodyInbox.why().empty(); }));
    EXPECT_EQ(strangerInbox.why(), "the room refused: not-your-turn");
    EXPECT_EQ(nobodyInbox.why(), "the room refused: no-room");

    for (Device* d : {&a, &b, &c, &w}) d->finish();

    expectOneGame({&a, &b, &c, &w}, a, 6);
    for (Device* d : {&a, &b, &c, &w}) EXPECT_EQ(d->result().replay.language, Language::English);
    // Each seat ran its own part of the game; the watcher none.
    for (Device* d : {&a, &b, &c}) EXPECT_GT(d->result().liveCalls, 500u);
    EXPECT_EQ(w.result().liveCalls, 0u);
    EXPECT_EQ(a.result().liveCalls + b.result().liveCalls + c.result().liveCalls, a.result().replay.calls.count());
}

// The creator's device is killed halfway through its own run-up, and comes back (room_devices.h).
TEST(RoomGame, TheCreatorKilledMidThrowAndComingBack) {
    RoomServerThread server;
    theCreatorKilledMidThrowComesBack(server.port(), server.port(), server.port(), server.port());
}

// The thrower's device dies as its throw enters each of its phases (the run-up, the flight, the result),
// the creator's and a guest's: the lead's device (or the next seat's, when the creator died) takes the
// throw over from the last call the room has and finishes it, and the game ends as one replay on the
// devices left, which the runner plays to the same trace.
TEST(RoomGame, AThrowersDeviceKilledInEachPhase) {
    struct Case {
        int killed;  // the seat whose device dies in its own throw
        Step phase;
    };
    for (const Case k : {Case{0, Step::RunUp}, Case{0, Step::Flight}, Case{0, Step::ThrowResult}, Case{1, Step::RunUp},
                         Case{1, Step::Flight}, Case{1, Step::ThrowResult}}) {
        SCOPED_TRACE(std::string("seat ") + std::to_string(k.killed) + " killed entering " + stepName(k.phase));
        RoomServerThread server;
        Device a(server.port(), "create");
        Device b(server.port(), "seat " + a.welcome().room), c(server.port(), "seat " + a.welcome().room);
        a.connection().send("bind 0 1 2", true);
        ASSERT_TRUE(a.waitFor([&] { return a.inbox().bind().size() == 3 && a.inbox().seats()[2] == "here"; }));
        const auto throwKeys = runUp() + release();
        if (k.killed == 0) {
            a.keys().keys(setUpOneRound() + throwKeys);
            b.keys().keys(throwKeys + throwKeys + closing());  // the creator's throw taken over, its own
            a.killEntering(k.phase);
        } else {
            a.keys().keys(setUpOneRound() + throwKeys + throwKeys + closing());  // its own, the guest's
            b.keys().keys(throwKeys);
            b.killEntering(k.phase, 2);  // in its own throw, the second (it followed the first)
        }
        c.keys().keys(throwKeys);
        for (Device* d : {&a, &b, &c}) d->play();
        for (Device* d : {&a, &b, &c}) d->finish();

        Device& dead = k.killed == 0 ? a : b;
        Device& lead = k.killed == 0 ? b : a;
        EXPECT_TRUE(dead.result().outcome.endedWith(HostEnd::WindowClosed));
        const std::string bytes = encodeReplay(lead.result().replay);
        for (Device* d : {&lead, &c}) {
            const auto seats = d->inbox().seats();
            SCOPED_TRACE("seat " + std::to_string(d->welcome().seat) + " ended with " +
                         endReasonName(d->result().outcome) + " after " +
                         std::to_string(d->result().replay.calls.count()) + " calls (" +
                         std::to_string(d->result().liveCalls) + " live), the room's turn " +
                         std::to_string(d->inbox().holder()) + " of " + std::to_string(d->inbox().received()) +
                         " calls, seats " + seats[0] + " " + seats[1] + " " + seats[2]);
            EXPECT_EQ(d->result().lost, "");
            EXPECT_TRUE(d->result().outcome.endedWith(GameEnd::Quit));
            EXPECT_EQ(encodeReplay(d->result().replay), bytes);
            EXPECT_EQ(d->trace().lines(), lead.trace().lines());
        }
        EXPECT_EQ(throwsIn(lead.trace()), 3);
        EXPECT_EQ(runnerTrace(lead.result().replay), lead.trace().lines());
    }
}

// Behind the board's trusted proxy, names that fit no room are counted by the client the proxy names;
// from anyone else, X-Forwarded-For is the sender's own word and not heard.
TEST(RoomGame, TriesAreCountedByTheClientBehindTheTrustedProxy) {
    BoardConfig config;
    config.trustedProxy = "127.0.0.20";
    RoomServerThread server(config);
    const auto forwarded = [](const char* client) {
        return std::vector<std::pair<std::string, std::string>>{{"X-Forwarded-For", client}};
    };
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(answerFrom("127.0.0.20", server.port(), "seat ABCDEFGH", forwarded("192.0.2.1")), "refused no-room");
    EXPECT_EQ(answerFrom("127.0.0.20", server.port(), "seat ABCDEFGH", forwarded("192.0.2.1")),
              "refused too-many-tries");
    EXPECT_EQ(answerFrom("127.0.0.20", server.port(), "seat ABCDEFGH", forwarded("192.0.2.2")), "refused no-room");
    // Not the proxy: the connection's own address, whatever it says.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(answerFrom("127.0.0.21", server.port(), "seat ABCDEFGH", forwarded("192.0.2.3")), "refused no-room");
    EXPECT_EQ(answerFrom("127.0.0.21", server.port(), "seat ABCDEFGH", forwarded("192.0.2.4")),
              "refused too-many-tries");
}

}  // namespace
