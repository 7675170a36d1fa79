// Devices of an online room for the tests: each in a thread of the test's program with its own
// connection to a room, its own keys and its own private folder; and the keys of a game's parts.
#pragma once

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "hosts/headless/script.h"
#include "hosts/headless/trace.h"
#include "platform/keyboard.h"
#include "replay/room_game.h"
#include "room_link/room_client.h"
#include "support/program_run.h"
#include "support/test_files.h"

namespace room_devices {

using namespace std::chrono_literals;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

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

inline std::vector<std::string> times(int n, const std::string& key) { return std::vector<std::string>(n, key); }
inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string key(const char* name) { return *scriptKeyString(name); }

// From the warning screen: three players (the delivered names), two rounds, and the game's start.
inline std::vector<std::string> setUp() {
    return {key("SPACE"), key("DOWN"), key("SPACE"), key("LEFT"), key("DOWN"), key("SPACE"),  // 3 players
            key("DOWN"),  key("DOWN"), key("LEFT"),  key("LEFT"), key("LEFT"), key("LEFT"),
            key("LEFT"),  key("LEFT"), key("RIGHT"),  // 2 rounds
            key("UP"),    key("UP"),   key("SPACE")};
}
// The same with one round.
inline std::vector<std::string> setUpOneRound() {
    std::vector<std::string> k = setUp();
    k.erase(k.begin() + 14);  // the RIGHT after the rounds' LEFTs
    return k;
}
// The run-up of one throw, its first `from` to `to` steps of 40, with the keys of the delivered players'
// hand (O: J and K in turn).
inline std::vector<std::string> runUp(int from = 0, int to = 40) {
    std::vector<std::string> k;
    for (int i = from; i < to; ++i) k.push_back(key(i % 2 ? "k" : "j"));
    return k;
}
// The angle rising (A), the release (S), SPACE past the result.
inline std::vector<std::string> release(int wait = 20) {
    return std::vector<std::string>{key("a")} + times(wait, "") + std::vector<std::string>{key("s"), key("SPACE")};
}
// The ceremony, back to the main menu, "Lopetus".
inline std::vector<std::string> closing() {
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
    const DeviceKeys& keys() const { return keys_; }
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

// The runner's trace of a replay file, played by the built program.
inline std::vector<std::string> runnerTrace(const Replay& replay) {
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

inline int throwsIn(const Trace& t) {
    int n = 0;
    for (const auto& l : t.lines()) n += l.find("\"event\":\"throw\"") != std::string::npos;
    return n;
}
// The shortest throw of a trace, in metres (a run-up that reached its release throws some metres; keys
// of the other hand throw nothing).
inline double shortestThrow(const Trace& t) {
    double shortest = 1e9;
    for (const auto& l : t.lines()) {
        const std::size_t at = l.find("\"distance\":");
        if (l.find("\"event\":\"throw\"") != std::string::npos && at != std::string::npos)
            shortest = std::min(shortest, std::stod(l.substr(at + 11)));
    }
    return shortest;
}

// The room's first answer to one message from a connection of `from` (a loopback address, so that each
// case is a device of its own address) to the board at port, with the headers given in its upgrade request.
inline std::string answerFrom(const std::string& from, int port, const std::string& message,
                              const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    net::io_context io;
    websocket::stream<tcp::socket> ws(io);
    ws.next_layer().open(tcp::v4());
    ws.next_layer().bind({net::ip::make_address(from), 0});
    const timeval limit{20, 0};  // a room that does not answer fails the test rather than holding it
    setsockopt(ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ws.next_layer().connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& r) {
        for (const auto& [name, value] : headers) r.set(name, value);
    }));
    ws.handshake("127.0.0.1:" + std::to_string(port), "/api/room");
    ws.text(true);
    ws.write(net::buffer(message));
    for (;;) {
        beast::flat_buffer in;
        beast::error_code ec;
        ws.read(in, ec);
        if (ec) return "closed: " + ec.message();
        if (ws.got_text()) return beast::buffers_to_string(in.data());
    }
}

// Every one of the devices ended the game as `by` did: nothing lost, ended by "Lopetus", the same replay
// file and trace, every key it was handed played by it; `throws` throws in the game, each a real one (run
// up and released), and the runner plays its replay to the same trace.
inline void expectOneGame(const std::vector<Device*>& devices, const Device& by, int throws) {
    const std::string bytes = encodeReplay(by.result().replay);
    for (const Device* d : devices) {
        SCOPED_TRACE("seat " + std::to_string(d->welcome().seat));
        EXPECT_EQ(d->result().lost, "");
        EXPECT_TRUE(d->result().outcome.endedWith(GameEnd::Quit));
        EXPECT_EQ(encodeReplay(d->result().replay), bytes);
        EXPECT_EQ(d->trace().lines(), by.trace().lines());
        EXPECT_EQ(d->keys().left(), 0u);
    }
    EXPECT_EQ(throwsIn(by.trace()), throws);
    EXPECT_GT(shortestThrow(by.trace()), 5.0);
    EXPECT_EQ(runnerTrace(by.result().replay), by.trace().lines());
}

// The creator's device is killed halfway through its own run-up: the next seat's device takes the game
// over from the last call the room has (the creator's last step) and finishes that throw; the creator's
// device comes back by its seat's secret, plays the stream to where the room is, and throws again in the
// second round. Each device reaches the board at its port: the creator's, the second seat's, the third
// seat's, and the creator's coming back.
inline void theCreatorKilledMidThrowComesBack(int creatorPort, int secondPort, int thirdPort, int backPort) {
    Device a(creatorPort, "create");
    const std::string room = a.welcome().room;
    Device b(secondPort, "seat " + room), c(thirdPort, "seat " + room);
    a.connection().send("bind 0 1 2", true);
    ASSERT_TRUE(a.waitFor([&] { return b.inbox().bind().size() == 3 && a.inbox().seats()[2] == "here"; }));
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

    Device back(backPort, "back " + room + " 0 " + a.welcome().secret);
    EXPECT_EQ(back.welcome().seat, 0);
    back.play();
    ASSERT_TRUE(b.waitFor([&] { return c.inbox().seats()[0] == "back"; }));
    back.keys().keys(runUp() + release() + closing());  // round 2's throw, the ceremony, "Lopetus"
    c.keys().keys(runUp() + release() + runUp() + release());
    for (Device* d : {&back, &b, &c}) d->finish();

    expectOneGame({&back, &b, &c}, b, 6);
    EXPECT_GT(back.result().liveCalls, 500u);          // the device that came back threw again
    EXPECT_GT(a.result().replay.calls.count(), 500u);  // the killed device had played the menus and half a run-up
}

}  // namespace room_devices
