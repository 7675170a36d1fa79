// Whole games in a room: devices in threads of this program, each with its own connection to a room
// server on 127.0.0.1 and its own keys, each throw made on its thrower's device; the replay every device
// ends with is the same file, which the runner plays to the same trace.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "hosts/board/board_server.h"
#include "hosts/board/store.h"
#include "hosts/headless/script.h"
#include "hosts/headless/trace.h"
#include "platform/keyboard.h"
#include "replay/room_game.h"
#include "room_link/room_client.h"
#include "support/program_run.h"
#include "support/test_files.h"

namespace {

using namespace std::chrono_literals;

// A device's own keyboard and clock: keys the test hands it, read one a keyboard read (an empty string a
// read that finds none), and a virtual clock. A read with no key handed yet waits for one: a device whose
// player has not pressed anything yet holds its game there. After 30 s without a key it gives up.
class DeviceKeys : public Host {
public:
    void keys(const std::vector<std::string>& more) {
        std::lock_guard lock(mutex_);
        for (const auto& k : more) keys_.push_back(k);
        changed_.notify_all();
    }
    void end() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }
    std::size_t left() const {
        std::lock_guard lock(mutex_);
        return keys_.size();
    }
    // Called, instead of waiting, at a keyboard read that finds no key left.
    std::function<void()> whenEmpty;

    void keyboardRead(KeyQueue& queue, KeyRead) override {
        std::unique_lock lock(mutex_);
        if (keys_.empty() && whenEmpty) {
            lock.unlock();
            whenEmpty();
        }
        if (!changed_.wait_for(lock, 30s, [&] { return !keys_.empty() || ended_; }) || ended_)
            throw HostStop{HostEnd::ScriptUsedUp};
        if (!keys_.front().empty()) queue.push(keys_.front());
        keys_.pop_front();
        seconds_ += 0.001;
    }
    double clockSeconds() override { return seconds_ += 0.001; }
    // A clock wait passes at once; a wait for a key (no deadline) lets no time pass.
    void idle(double deadline) override {
        if (std::isfinite(deadline)) seconds_ = std::max(seconds_, deadline);
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> keys_;
    bool ended_ = false;
    double seconds_ = 36000;
};

std::vector<std::string> times(int n, const std::string& key) { return std::vector<std::string>(n, key); }
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string key(const char* name) { return *scriptKeyString(name); }

// From the warning screen: three players (the delivered names), two rounds, and the game's start.
std::vector<std::string> setUp() {
    return {key("SPACE"), key("DOWN"), key("SPACE"), key("LEFT"), key("DOWN"), key("SPACE"),  // 3 players
            key("DOWN"),  key("DOWN"), key("LEFT"),  key("LEFT"), key("LEFT"), key("LEFT"),
            key("LEFT"),  key("LEFT"), key("RIGHT"),  // 2 rounds
            key("UP"),    key("UP"),   key("SPACE")};
}
// The same with one round.
std::vector<std::string> setUpOneRound() {
    std::vector<std::string> k = setUp();
    k.erase(k.begin() + 14);  // the RIGHT after the rounds' LEFTs
    return k;
}
// The run-up of one throw, its first `from` to `to` steps of 40.
std::vector<std::string> runUp(int from = 0, int to = 40) {
    std::vector<std::string> k;
    for (int i = from; i < to; ++i) k.push_back(key(i % 2 ? "s" : "a"));
    return k;
}
// The angle rising, the release, SPACE past the result.
std::vector<std::string> release(int wait = 20) {
    return std::vector<std::string>{key("LEFT")} + times(wait, "") +
           std::vector<std::string>{key("RIGHT"), key("SPACE")};
}
// The ceremony, back to the main menu, "Lopetus".
std::vector<std::string> closing() {
    return {key("SPACE"), key("DOWN"), key("DOWN"), key("DOWN"), key("DOWN"), key("SPACE")};
}

class Device {
public:
    // A device that opens the room with `hello` (create, seat ROOM, back ROOM SEAT SECRET, watch ROOM).
    Device(int port, const std::string& hello)
        : connection_(inbox_), folder_(recordDirectory()), creator_(hello.rfind("create", 0) == 0) {
        std::string problem;
        RoomAddress at{"127.0.0.1", std::to_string(port), "/api/room"};
        if (!connection_.open(at, problem)) throw std::runtime_error(problem);
        connection_.send(hello, true);
        const auto w = inbox_.welcome(10);
        if (!w) throw std::runtime_error("no welcome: " + inbox_.why());
        welcome_ = *w;
    }
    ~Device() {
        keys_.end();
        connection_.abort();
        if (thread_.joinable()) thread_.join();
    }

    // The device dies the nth time its game enters `step`, everything it played sent before (so that the
    // room's game goes on from exactly there).
    void killEntering(Step step, int nth = 1) {
        trace_.killAt = step;
        trace_.nth = nth;
        trace_.device = this;
    }
    // The device dies at the first keyboard read that finds its player's keys used up, everything it
    // played sent before.
    void killWhenKeysRunOut() {
        keys_.whenEmpty = [this] { die(); };
    }

    void play() {
        thread_ = std::thread([this] {
            // No game of a test waits for the room for a minute: it fails instead of hanging.
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            const auto waiting = [deadline] {
                if (std::chrono::steady_clock::now() > deadline) throw HostStop{HostEnd::TimeLimit};
                std::this_thread::sleep_for(1ms);
            };
            RoomPlay play{keys_, inbox_, connection_, trace_, waiting, [this](RoomHost& h) { host_ = &h; }};
            play.creator = creator_;
            result_ = playRoomGame(play, folder_);
            connection_.abort();  // a device whose game has ended leaves the room
            trace_.onEnd(result_.outcome);
        });
    }
    // Kills the device: its connection cut without a word, its game stopped.
    void kill() {
        connection_.abort();
        keys_.end();
        thread_.join();
    }
    void finish() { thread_.join(); }
    // Waits until the condition holds (up to 20 s).
    template <typename Condition>
    bool waitFor(Condition c) {
        for (int i = 0; i < 2000; ++i) {
            if (c()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    RoomInbox& inbox() { return inbox_; }
    RoomConnection& connection() { return connection_; }
    DeviceKeys& keys() { return keys_; }
    const RoomInbox::Welcome& welcome() const { return welcome_; }
    const RoomGameResult& result() const { return result_; }
    const Trace& trace() const { return trace_; }

private:
    struct KillingTrace : Trace {
        std::optional<Step> killAt;
        int nth = 1;
        Device* device = nullptr;
        void onStep(Step step) override {
            Trace::onStep(step);
            if (!killAt || step != *killAt || --nth > 0) return;
            killAt.reset();
            device->die();
        }
    };
    void die() {
        host_->flush();
        // The calls reach the room before the connection is cut: written, then read by the room.
        EXPECT_TRUE(connection_.waitSent(10));
        std::this_thread::sleep_for(300ms);
        connection_.abort();
        throw HostStop{HostEnd::WindowClosed};
    }
    RoomHost* host_ = nullptr;
    RoomInbox inbox_;
    RoomConnection connection_;
    std::filesystem::path folder_;
    bool creator_;
    DeviceKeys keys_;
    KillingTrace trace_;
    RoomInbox::Welcome welcome_;
    RoomGameResult result_;
    std::thread thread_;
};

// The record board on 127.0.0.1 (any free port, a store of its own), whose /api/room is the rooms' server.
class RoomServerThread {
public:
    RoomServerThread() : store_(openStore(freshDirectory().string(), "")) {
        BoardConfig config;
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

// The runner's trace of a replay file, played by the built program.
std::vector<std::string> runnerTrace(const Replay& replay) {
    const auto dir = freshDirectory();
    std::string problem;
    EXPECT_TRUE(writeReplayFile(dir / "room.vmr", replay, problem)) << problem;
    const ProgramRun run = runHeadlessProgram(dir, "--replay room.vmr --trace trace.jsonl");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    std::string line;
    for (char c : readFileText(dir / "trace.jsonl"))
        if (c == '\n') lines.push_back(line), line.clear();
        else line += c;
    return lines;
}

int throwsIn(const Trace& t) {
    int n = 0;
    for (const auto& l : t.lines()) n += l.find("\"event\":\"throw\"") != std::string::npos;
    return n;
}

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

    const std::string bytes = encodeReplay(a.result().replay);
    for (Device* d : {&a, &b, &c, &w}) {
        SCOPED_TRACE(d->welcome().seat);
        EXPECT_EQ(d->result().lost, "");
        EXPECT_TRUE(d->result().outcome.endedWith(GameEnd::Quit));
        EXPECT_EQ(encodeReplay(d->result().replay), bytes);
        EXPECT_EQ(d->result().replay.language, Language::English);
        EXPECT_EQ(d->trace().lines(), a.trace().lines());
        EXPECT_EQ(d->keys().left(), 0u);  // every key of the device was played, by the device
    }
    EXPECT_EQ(throwsIn(a.trace()), 6);
    // Each seat ran its own part of the game; the watcher none.
    for (Device* d : {&a, &b, &c}) EXPECT_GT(d->result().liveCalls, 500u);
    EXPECT_EQ(w.result().liveCalls, 0u);
    EXPECT_EQ(a.result().liveCalls + b.result().liveCalls + c.result().liveCalls, a.result().replay.calls.count());
    EXPECT_EQ(runnerTrace(a.result().replay), a.trace().lines());
}

// The creator's device is killed halfway through its own run-up: the next seat's device takes the game
// over from the last call the room has (the creator's last step) and finishes that throw; the creator's device comes back by its
// seat's secret, plays the stream to where the room is, and throws again in the second round.
TEST(RoomGame, TheCreatorKilledMidThrowAndComingBack) {
    RoomServerThread server;
    Device a(server.port(), "create");
    const std::string room = a.welcome().room;
    Device b(server.port(), "seat " + room), c(server.port(), "seat " + room);
    a.connection().send("bind 0 1 2", true);
    ASSERT_TRUE(a.waitFor([&] { return a.inbox().bind().size() == 3 && a.inbox().seats()[2] == "here"; }));
    a.keys().keys(setUp() + runUp(0, 20));
    a.killWhenKeysRunOut();  // halfway through its run-up
    b.keys().keys(runUp(20, 40) + release() + runUp() + release() + runUp() + release());
    for (Device* d : {&a, &b, &c}) d->play();

    a.finish();
    EXPECT_TRUE(a.result().outcome.endedWith(HostEnd::WindowClosed));
    // The next seat's device takes over, finishes the creator's throw, throws its own, and the turn comes to
    // the third seat's, which waits for its player's keys.
    ASSERT_TRUE(b.waitFor([&] { return c.inbox().holder() == 2; })) << "no device took the game over";
    ASSERT_TRUE(b.waitFor([&] { return c.inbox().seats()[0] == "away"; }));

    Device back(server.port(), "back " + room + " 0 " + a.welcome().secret);
    EXPECT_EQ(back.welcome().seat, 0);
    back.play();
    ASSERT_TRUE(b.waitFor([&] { return c.inbox().seats()[0] == "back"; }));
    back.keys().keys(runUp() + release() + closing());  // round 2's throw, the ceremony, "Lopetus"
    c.keys().keys(runUp() + release() + runUp() + release());
    for (Device* d : {&back, &b, &c}) d->finish();

    const std::string bytes = encodeReplay(b.result().replay);
    for (Device* d : {&back, &b, &c}) {
        SCOPED_TRACE(d->welcome().seat);
        EXPECT_EQ(d->result().lost, "");
        EXPECT_TRUE(d->result().outcome.endedWith(GameEnd::Quit));
        EXPECT_EQ(encodeReplay(d->result().replay), bytes);
        EXPECT_EQ(d->trace().lines(), b.trace().lines());
        EXPECT_EQ(d->keys().left(), 0u);
    }
    EXPECT_EQ(throwsIn(b.trace()), 6);
    EXPECT_GT(back.result().liveCalls, 500u);          // the device that came back threw again
    EXPECT_GT(a.result().replay.calls.count(), 500u);  // the killed device had played the menus and half a run-up
    EXPECT_EQ(runnerTrace(b.result().replay), b.trace().lines());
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

}  // namespace
