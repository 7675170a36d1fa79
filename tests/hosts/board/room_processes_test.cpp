// Rooms shared by board processes on one PostgreSQL: the board program started here as processes on the
// database VM_BOARD_TEST_DATABASE names (the board processes' test makes one for each run, and these tests
// are skipped without it), devices reaching different processes of one room, and what each process
// believes of another.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "hosts/board/room_socket.h"
#include "hosts/board/store.h"
#include "room_devices.h"

namespace {

using namespace room_devices;

const char* database() { return std::getenv("VM_BOARD_TEST_DATABASE"); }

// A vartemaani-board process on the test's database and a free port of 127.0.0.1.
class BoardProcess {
public:
    explicit BoardProcess(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> words = {
            VM_BINARY_DIR "/bin/vartemaani-board", "--database", database(), "--port", "0", "--quiet"};
        words.insert(words.end(), extra.begin(), extra.end());
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("no pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (auto& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = fdopen(out[0], "r");
        char line[512];
        static const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+)/)");
        static const std::regex rooms(R"(reach its rooms at (ws://\S+))");
        std::cmatch m;
        while (rooms_.empty() && std::fgets(line, sizeof line, out_)) {
            if (std::regex_search(line, m, listening)) port_ = std::stoi(m[1]);
            if (std::regex_search(line, m, rooms)) rooms_ = m[1];
        }
        if (port_ == 0 || rooms_.empty()) {
            stop(SIGKILL);
            throw std::runtime_error("the board did not start");
        }
    }
    // A board still serving is stopped as an operator stops it, and must end cleanly (under the
    // sanitizers: nothing leaked).
    ~BoardProcess() {
        if (pid_ > 0) {
            EXPECT_EQ(stop(SIGTERM), 0) << "the board did not end cleanly";
        }
    }
    // Ends the process with the signal and waits for it; its exit status (or 128 + the signal).
    int stop(int signal) {
        if (pid_ <= 0) return status_;
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        std::fclose(out_);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }
    int port() const { return port_; }
    const std::string& rooms() const { return rooms_; }

private:
    pid_t pid_ = 0;
    std::FILE* out_ = nullptr;
    int port_ = 0, status_ = -1;
    std::string rooms_;
};

// A process's word for its device stands only with the processes' secret, for a minute, unchanged.
TEST(RoomDeviceHeader, IsBelievedOnlyWithTheProcessesSecret) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    const int64_t now = 1800000000;
    const std::string made = roomDeviceHeader(key, "192.0.2.7", now);
    const std::string proof = made.substr(made.rfind(' ') + 1);
    EXPECT_EQ(proof.size(), 64u);  // HMAC-SHA256, never the secret itself
    EXPECT_EQ(made.find(key), std::string::npos);
    const struct {
        std::string header, key;
        int64_t at;
        std::optional<std::string> believed;
    } cases[] = {
        {made, key, now, "192.0.2.7"},
        {made, key, now + 60, "192.0.2.7"},
        {roomDeviceHeader(key, "2001:db8::7", now), key, now - 30, "2001:db8::7"},
        {made, key, now + 61, std::nullopt},  // too old
        {made, key, now - 61, std::nullopt},  // from the future
        {made, "another secret", now, std::nullopt},
        {made, "", now, std::nullopt},                                               // no secret: nobody is believed
        {"192.0.2.8 " + std::to_string(now) + " " + proof, key, now, std::nullopt},  // another address
        {"192.0.2.7 " + std::to_string(now + 1) + " " + proof, key, now, std::nullopt},
        {"192.0.2.7 " + std::to_string(now) + " " + std::string(64, '0'), key, now, std::nullopt},
        {"192.0.2.7 " + std::to_string(now) + " " + proof.substr(1), key, now, std::nullopt},
        {roomDeviceHeader(key, "not-an-address", now), key, now, std::nullopt},
        {"192.0.2.7 " + std::to_string(now), key, now, std::nullopt},
        {"", key, now, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header + " with " + c.key);
        EXPECT_EQ(provenRoomDevice(c.header, c.key, c.at), c.believed);
    }
}

class RoomProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        if (!database()) GTEST_SKIP() << "VM_BOARD_TEST_DATABASE names no PostgreSQL database";
    }
};

// The creator's device reaches the first process, the other seats the second (by the room's code and by
// its id), a watcher the second: a whole three-player game in the creator's language, each throw on its
// thrower's device, and every device ends with the same replay, which the runner plays to the same trace.
TEST_F(RoomProcesses, DevicesOnTwoProcessesPlayOneGame) {
    BoardProcess first, second;
    ASSERT_NE(first.rooms(), second.rooms());
    Device a(first.port(), roomCreateMessage(Language::English));
    const std::string room = a.welcome().room;
    Device b(second.port(), "seat " + a.welcome().code), c(second.port(), "seat " + room);
    Device w(second.port(), "watch " + room);
    EXPECT_EQ(b.welcome().room, room);
    EXPECT_EQ(b.welcome().seat, 1);
    EXPECT_EQ(c.welcome().seat, 2);
    a.connection().send("bind 0 1 2", true);
    ASSERT_TRUE(a.waitFor([&] { return c.inbox().bind().size() == 3 && a.inbox().seats()[2] == "here"; }));
    a.keys().keys(setUp() + runUp() + release() + runUp() + release() + closing());
    b.keys().keys(runUp() + release() + runUp() + release());
    c.keys().keys(runUp() + release() + runUp() + release());
    for (Device* d : {&a, &b, &c, &w}) d->play();
    for (Device* d : {&a, &b, &c, &w}) d->finish();

    expectOneGame({&a, &b, &c, &w}, a, 6);
    for (Device* d : {&a, &b, &c, &w}) EXPECT_EQ(d->result().replay.language, Language::English);
    for (Device* d : {&a, &b, &c}) EXPECT_GT(d->result().liveCalls, 500u);
}

// The creator's device is killed halfway through its run-up; the second seat's device, on the second
// process, takes the game over, and the creator's device comes back by its seat's secret through the
// second process (room_devices.h).
TEST_F(RoomProcesses, TheCreatorComesBackThroughTheOtherProcess) {
    BoardProcess first, second;
    theCreatorKilledMidThrowComesBack(first.port(), second.port(), first.port(), second.port());
}

// The owner counts wrong secrets by the device's own address: a device passed on by the other process
// is counted by the address that process proves for it, and a stranger naming an address in the same
// header without the processes' secret is counted by its own.
TEST_F(RoomProcesses, TheOwnerCountsTriesByTheDevicesAddress) {
    BoardProcess first, second;
    Device a(first.port(), "create");
    const std::string wrong = "back " + a.welcome().room + " 1 " + std::string(32, '0');
    const std::string forged = "127.0.0.10 " +
                               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                  std::chrono::system_clock::now().time_since_epoch())
                                                  .count()) +
                               " " + std::string(64, 'a');
    struct Try {
        const char* from;
        int port;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    // Ten wrong secrets from one address, then the eleventh refused as one try too many.
    for (const Try& t : {Try{"127.0.0.7", second.port(), {}},
                         Try{"127.0.0.9", first.port(), {{std::string(kRoomDeviceHeader), forged}}}}) {
        SCOPED_TRACE(std::string(t.from) +
                     (t.headers.empty() ? " through the second process" : " with a forged header"));
        for (int i = 0; i < 10; ++i) ASSERT_EQ(answerFrom(t.from, t.port, wrong, t.headers), "refused not-your-seat");
        EXPECT_EQ(answerFrom(t.from, t.port, wrong, t.headers), "refused too-many-tries");
    }
    // The second process's own address was not counted for its device; the stranger's was, and the
    // address it named was not.
    EXPECT_EQ(answerFrom("127.0.0.8", second.port(), wrong), "refused not-your-seat");
    EXPECT_EQ(answerFrom("127.0.0.9", first.port(), wrong), "refused too-many-tries");
    EXPECT_EQ(answerFrom("127.0.0.10", first.port(), wrong), "refused not-your-seat");
    EXPECT_EQ(answerFrom("127.0.0.10", second.port(), wrong), "refused not-your-seat");
    // Names that fit no room at all are counted by the process asked, by the device's address too.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(answerFrom("127.0.0.11", second.port(), "seat ABCDEFGH"), "refused no-room");
    EXPECT_EQ(answerFrom("127.0.0.11", second.port(), "seat ABCDEFGH"), "refused too-many-tries");
}

// A room whose owner stopped: killed, its room stays in the table until a process finds its owner not
// answering, which forgets it; stopped by SIGTERM, the owner forgets its rooms itself. Either way the
// devices the other process passed on lose their connection, and the room is refused as `no-room`.
TEST_F(RoomProcesses, ARoomWhoseOwnerStoppedIsNoRoom) {
    const auto store = openStore("", database());
    BoardProcess second;
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal == SIGKILL ? "killed" : "stopped");
        BoardProcess owner;
        Device a(owner.port(), "create");
        const std::string code = a.welcome().code;
        Device guest(second.port(), "seat " + code);
        EXPECT_EQ(guest.welcome().seat, 1);
        const auto held = store->findRoom(code);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->id, a.welcome().room);
        EXPECT_EQ(held->owner, owner.rooms());

        owner.stop(signal);
        ASSERT_TRUE(guest.waitFor([&] { return guest.inbox().closed(); }));
        EXPECT_EQ(store->findRoom(code).has_value(), signal == SIGKILL);
        EXPECT_EQ(answerFrom("127.0.0.12", second.port(), "seat " + code), "refused no-room");
        EXPECT_TRUE(guest.waitFor([&] { return !store->findRoom(code); }));  // forgotten, shortly after
        EXPECT_EQ(answerFrom("127.0.0.12", second.port(), "back " + held->id + " 0 " + a.welcome().secret),
                  "refused no-room");
    }
}

}  // namespace
