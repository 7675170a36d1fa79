// The latency of an online room: three seated devices and a watcher (threads of this program, each with
// its own connection to the room at URL) play the first round of a three-player game on the real clock, keys
// typed at a person's pace, each throw on its thrower's device. It prints the thrower's key to picture
// (from the key handed to the game to the next call after the picture changed, on the thrower's own
// device) and how far behind the thrower each other device plays each call, and checks that the four
// devices played the same throws. Each seat's device leaves two seconds after its player's last key
// (the second round finds nobody's keys), and the watcher when they have all left. scripts/bench-rooms runs it with delays added between the devices (tc netem).
//
// With GUESTS_URL, the creator's device reaches the room at URL and the other devices reach it at
// GUESTS_URL: another board process on the same PostgreSQL, which passes them on to the room's own.
//
// usage: vartemaani-room-latency ws://HOST:PORT/api/room RECORD_FILE [GUESTS_URL]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "hosts/headless/script.h"
#include "hosts/headless/trace.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "replay/room_game.h"
#include "room_link/room_client.h"
#include "time_of_day/time_of_day.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

double secondsOf(Steady::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// Keys at a person's pace (one every 62 ms at most, an empty entry a read that finds none) on the real
// time of day, and the key-to-picture times of this device.
class PacedKeys : public Host {
public:
    explicit PacedKeys(std::vector<std::string> keys) : keys_(keys.begin(), keys.end()) {}

    void keyboardRead(KeyQueue& queue, KeyRead) override {
        sample();
        const auto now = Steady::now();
        // Two seconds after its player's last key the device leaves, as a player closes the window.
        if (keys_.empty() && now - last_ > std::chrono::seconds(2)) throw HostStop{HostEnd::WindowClosed};
        if (keys_.empty() || now - last_ < std::chrono::milliseconds(62)) return;
        last_ = now;
        const std::string key = keys_.front();
        keys_.pop_front();
        if (key.empty()) return;
        queue.push(key);
        keyAt_ = now;
        keyVersion_ = display_ ? display_->version() : 0;
        waiting_ = true;
    }
    double clockSeconds() override {
        sample();
        return clock_.secondsSinceMidnight();
    }
    void idle(double deadline) override {
        sample();
        // As the window does: a wait for a key until the next key may come, a clock wait until the tick
        // that brings the clock to the deadline (at most the next tick).
        const double wait = std::isfinite(deadline)
                                ? clockWake(clock_.secondsSinceMidnight(), deadline).seconds
                                : 0.062 - std::chrono::duration<double>(Steady::now() - last_).count();
        std::this_thread::sleep_for(std::chrono::duration<double>(std::clamp(wait, 0.0005, 0.062)));
    }
    const std::vector<double>& keyToPicture() const { return samples_; }
    std::size_t left() const { return keys_.size(); }

    // The first call after a key at which the picture has changed: the picture the key made is ready.
    // Also while the device waits for the room, where a key that passed the turn has its picture.
    void sample() {
        if (!waiting_ || !display_ || display_->version() == keyVersion_) return;
        samples_.push_back(std::chrono::duration<double>(Steady::now() - keyAt_).count());
        waiting_ = false;
    }

private:
    std::deque<std::string> keys_;
    RealTimeOfDay clock_;
    Steady::time_point last_{}, keyAt_{};
    uint64_t keyVersion_ = 0;
    bool waiting_ = false;
    std::vector<double> samples_;
};

std::string key(const char* name) { return *scriptKeyString(name); }
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A throw with the keys of the delivered players' hand (O): J and K in turn, A for the angle, S to throw.
std::vector<std::string> aThrow() {
    std::vector<std::string> k;
    for (int i = 0; i < 40; ++i) k.push_back(i % 2 ? "k" : "j");
    k.push_back("a");
    for (int i = 0; i < 6; ++i) k.push_back("");
    k.push_back("s");
    for (int i = 0; i < 80; ++i) k.push_back("");  // the flight
    k.push_back(key("SPACE"));
    return k;
}

struct Timeline {
    std::mutex mutex;
    std::map<uint64_t, double> live;                 // call: when its device answered it
    std::vector<std::map<uint64_t, double>> follow;  // device: call: when it answered it from the room
};

// The step the device's game is in, for the progress lines.
struct StepSeen : Trace {
    std::atomic<Step> step{Step::StartUp};
    void onStep(Step s) override {
        step = s;
        Trace::onStep(s);
    }
};

struct Device {
    StepSeen steps;
    RoomInbox inbox;
    RoomConnection connection{inbox};
    std::unique_ptr<PacedKeys> keys;
    RoomGameResult result;
    RoomInbox::Welcome welcome;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: vartemaani-room-latency ws://HOST:PORT/api/room RECORD_FILE [GUESTS_URL]\n");
        return 2;
    }
    std::string problem;
    const auto address = parseRoomAddress(argv[1], problem);
    const auto guests = parseRoomAddress(argc == 4 ? argv[3] : argv[1], problem);
    if (!address || !guests) {
        std::fprintf(stderr, "vartemaani-room-latency: %s\n", problem.c_str());
        return 2;
    }
    const fs::path folder = fs::temp_directory_path() / ("vm-room-latency-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::copy_file(argv[2], folder / "vm.enk", fs::copy_options::overwrite_existing);

    const std::vector<std::string> setUp = {key("SPACE"), key("DOWN"), key("SPACE"), key("LEFT"),  key("DOWN"),
                                            key("SPACE"), key("DOWN"), key("DOWN"),  key("LEFT"),  key("LEFT"),
                                            key("LEFT"),  key("LEFT"), key("LEFT"),  key("RIGHT"), key("UP"),
                                            key("UP"),    key("SPACE")};  // three players, two rounds
    std::vector<std::unique_ptr<Device>> devices;
    for (int i = 0; i < 4; ++i) {
        auto d = std::make_unique<Device>();
        if (!d->connection.open(i == 0 ? *address : *guests, problem)) {
            std::fprintf(stderr, "vartemaani-room-latency: %s\n", problem.c_str());
            return 1;
        }
        const std::string hello = i == 0 ? "create" : (i < 3 ? "seat " : "watch ") + devices[0]->welcome.room;
        d->connection.send(hello, true);
        const auto w = d->inbox.welcome(10);
        if (!w) {
            std::fprintf(stderr, "vartemaani-room-latency: %s\n", d->inbox.why().c_str());
            return 1;
        }
        d->welcome = *w;
        d->keys =
            std::make_unique<PacedKeys>(i == 0 ? setUp + aThrow() : (i < 3 ? aThrow() : std::vector<std::string>{}));
        devices.push_back(std::move(d));
    }
    devices[0]->connection.send("bind 0 1 2", true);
    for (int i = 0; i < 200 && devices[0]->inbox.bind().size() != 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    Timeline timeline;
    timeline.follow.resize(devices.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        threads.emplace_back([&, i] {
            Device& d = *devices[i];
            RoomPlay play{*d.keys,
                          d.inbox,
                          d.connection,
                          d.steps,
                          [&d] { d.keys->sample(); },
                          [&](RoomHost& host) {
                              host.observe([&, i](uint64_t call, bool here) {
                                  const double now = secondsOf(Steady::now());
                                  std::lock_guard lock(timeline.mutex);
                                  if (here) timeline.live[call] = now;
                                  else timeline.follow[i][call] = now;
                              });
                          }};
            play.creator = i == 0;
            d.result = playRoomGame(play, folder);
            d.connection.abort();  // the device is gone: the room gives the turn to another
            if (!d.result.lost.empty()) std::fprintf(stderr, "seat %d: %s\n", d.welcome.seat, d.result.lost.c_str());
        });
    }
    // Where the game is, every five seconds, for a run that takes longer than it should.
    std::atomic<bool> over{false};
    std::thread progress([&] {
        for (int n = 0; !over; ++n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (n % 50 != 49) continue;
            std::fprintf(stderr, "%s, turn %d:", stepName(devices[0]->steps.step), devices[0]->inbox.holder());
            for (const auto& d : devices)
                std::fprintf(stderr, " seat %d %zu keys left %llu calls,", d->welcome.seat, d->keys->left(),
                             static_cast<unsigned long long>(d->inbox.received()));
            std::fprintf(stderr, "\n");
        }
    });
    for (std::size_t i = 0; i + 1 < threads.size(); ++i) threads[i].join();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    devices.back()->connection.abort();  // the watcher, once the seats have all left
    threads.back().join();
    over = true;
    progress.join();
    fs::remove_all(folder);

    // One game: every device heard the same throws.
    const auto throwsOf = [](const Trace& t) {
        std::vector<std::string> lines;
        for (const auto& l : t.lines())
            if (l.find("\"event\":\"throw\"") != std::string::npos) lines.push_back(l);
        return lines;
    };
    const auto throws = throwsOf(devices[0]->steps);
    int status = throws.size() == 3 ? 0 : 1;
    for (const auto& d : devices)
        if (throwsOf(d->steps) != throws) status = 1;
    std::vector<double> keyToPicture, behind;
    for (const auto& d : devices)
        for (double s : d->keys->keyToPicture()) keyToPicture.push_back(s * 1000);
    for (const auto& f : timeline.follow)
        for (const auto& [call, at] : f)
            if (const auto live = timeline.live.find(call); live != timeline.live.end())
                behind.push_back((at - live->second) * 1000);
    std::printf("thrower's key to picture: p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu keys (a tick: 54.9 ms)\n",
                percentile(keyToPicture, 0.5), percentile(keyToPicture, 0.99), percentile(keyToPicture, 1),
                keyToPicture.size());
    std::printf("other devices behind the thrower: p50 %.1f ms, p95 %.1f ms, max %.1f ms over %zu calls\n",
                percentile(behind, 0.5), percentile(behind, 0.95), percentile(behind, 1), behind.size());
    std::printf("throws: %s (%zu)\n", status == 0 ? "the same three on all four devices" : "NOT the same",
                throws.size());
    return status;
}
