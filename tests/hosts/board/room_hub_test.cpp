// The room hub's rules without a network: seats and their secrets, who may add to the stream, the turn
// and its take-over, the seats' states, the bounds, idle rooms closed.
#include "hosts/board/room.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "replay/replay_calls.h"
#include "replay/room_host.h"

namespace {

using namespace std::chrono_literals;

struct FakePeer : RoomPeer {
    std::vector<std::string> texts, binaries;
    std::string refused;
    std::string from = "10.0.0.1";
    void sendText(std::string m) override { texts.push_back(std::move(m)); }
    void sendBinary(std::string m) override { binaries.push_back(std::move(m)); }
    void refuse(const std::string& why) override { refused = why; }
    std::string address() const override { return from; }
    std::string last(const std::string& word) const {
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->rfind(word + " ", 0) == 0) return *it;
        return "";
    }
    // The welcome's words: ROOM CODE SEAT SECRET LANG.
    std::vector<std::string> welcome() const {
        std::vector<std::string> w;
        std::string text = last("welcome"), word;
        for (char c : text.substr(8) + " ")
            if (c == ' ') w.push_back(word), word.clear();
            else word += c;
        return w;
    }
};

// Random bytes that count up: every id, code and secret differs, and the test stays reproducible.
std::function<std::string(std::size_t)> countingRandom() {
    auto n = std::make_shared<unsigned>(0);
    return [n](std::size_t size) {
        std::string s(size, '\0');
        for (auto& c : s) c = static_cast<char>((*n)++ * 37 % 251);
        return s;
    };
}

std::string someCalls(uint64_t from, int clocks) {
    ReplayCalls calls;
    for (int i = 0; i < clocks; ++i) {
        HostCall c;
        c.kind = HostCall::Kind::Clock;
        c.value = 100 + i;
        calls.append(c);
    }
    return roomCallsMessage(from, calls);
}

// A room with its creator (seat 0), two seated guests (1, 2), a watcher, the record set and 3 calls made.
struct Room : ::testing::Test {
    RoomHub::Clock::time_point t0 = RoomHub::Clock::now();
    RoomHub hub{RoomLimits{}, countingRandom()};
    FakePeer creator, guest1, guest2, watcher, stranger;
    std::string id, code;

    void SetUp() override {
        hub.text(creator, "create", t0);
        id = creator.welcome().at(0);
        code = creator.welcome().at(1);
        hub.text(guest1, "seat " + id, t0);
        hub.text(guest2, "seat " + code, t0);
        hub.text(watcher, "watch " + id, t0);
        hub.binary(creator, roomRecordMessage(std::string("RECORD")), t0);
        hub.binary(creator, someCalls(0, 3), t0);
        ASSERT_EQ(creator.refused, "");
    }
};

TEST_F(Room, NamesAreUnguessableAndEachSeatHasItsOwnSecret) {
    EXPECT_EQ(id.size(), 32u);  // 128 bits in hexadecimal
    EXPECT_EQ(code.size(), 8u);
    EXPECT_EQ(creator.welcome().at(2), "0");
    EXPECT_EQ(guest1.welcome().at(2), "1");
    EXPECT_EQ(guest2.welcome().at(2), "2");  // the short code finds the same room
    EXPECT_EQ(watcher.welcome().at(2), "-1");
    EXPECT_EQ(watcher.welcome().at(3), "-");
    EXPECT_NE(creator.welcome().at(3), guest1.welcome().at(3));
    EXPECT_EQ(creator.welcome().at(3).size(), 32u);
    // Two rooms never share a name.
    FakePeer other;
    hub.text(other, "create", t0);
    EXPECT_NE(other.welcome().at(0), id);
    EXPECT_NE(other.welcome().at(1), code);
    EXPECT_EQ(hub.rooms(), 2u);
}

// The room's game speaks its creator's language on every device: the room tells it in each welcome.
TEST_F(Room, TheCreatorsLanguageIsTheRooms) {
    EXPECT_EQ(creator.welcome().at(4), "fi");  // a creator who names none: Finnish
    FakePeer english, englishGuest, englishWatcher;
    hub.text(english, "create EN", t0);
    const std::string room = english.welcome().at(0);
    EXPECT_EQ(english.welcome().at(4), "en");
    hub.text(englishGuest, "seat " + room, t0);
    hub.text(englishWatcher, "watch " + room, t0);
    EXPECT_EQ(englishGuest.welcome().at(4), "en");
    EXPECT_EQ(englishWatcher.welcome().at(4), "en");
    for (const char* bad : {"create xx", "create en fi", "create ", "create e"}) {
        FakePeer p;
        hub.text(p, bad, t0);
        EXPECT_EQ(p.refused, "unknown") << bad;
    }
    EXPECT_EQ(hub.rooms(), 2u);
}

TEST_F(Room, EveryDeviceGetsTheStreamAndTheRecord) {
    for (FakePeer* p : {&guest1, &guest2, &watcher}) {
        ASSERT_EQ(p->binaries.size(), 2u);
        EXPECT_EQ(p->binaries[0], roomRecordMessage(std::string("RECORD")));
        EXPECT_EQ(p->binaries[1], someCalls(0, 3));
    }
    EXPECT_TRUE(creator.binaries.empty());  // its own calls are not sent back
    // A latecomer gets everything so far, then the turn.
    FakePeer late;
    hub.text(late, "watch " + id, t0);
    ASSERT_EQ(late.binaries.size(), 2u);
    EXPECT_EQ(late.last("turn"), "turn 0 3");
}

// Each case: who sends what, and the refusal it gets.
struct Refusal {
    const char* what;
    std::function<void(Room&)> send;
    FakePeer Room::*who;
    const char* why;
};

TEST_F(Room, OnlyTheTurnsDeviceAddsAndOnlyInOrder) {
    const Refusal cases[] = {
        {"a watcher's calls", [](Room& r) { r.hub.binary(r.watcher, someCalls(3, 1)); }, &Room::watcher,
         "not-your-turn"},
        {"a guest's calls out of its turn", [](Room& r) { r.hub.binary(r.guest1, someCalls(3, 1)); }, &Room::guest1,
         "not-your-turn"},
        {"a stranger's calls", [](Room& r) { r.hub.binary(r.stranger, someCalls(3, 1)); }, &Room::stranger, "no-room"},
        {"a guest passing the turn", [](Room& r) { r.hub.text(r.guest1, "pass 1 3"); }, &Room::guest1, "not-your-turn"},
        {"calls from the wrong place", [](Room& r) { r.hub.binary(r.creator, someCalls(2, 1)); }, &Room::creator,
         "bad-calls"},
        {"calls that are no calls", [](Room& r) { r.hub.binary(r.creator, std::string("C\3\0\0\0\0\0\0\0\x77", 10)); },
         &Room::creator, "bad-calls"},
        {"a pass from the wrong place", [](Room& r) { r.hub.text(r.creator, "pass 1 2"); }, &Room::creator, "bad-pass"},
        {"a second record", [](Room& r) { r.hub.binary(r.creator, roomRecordMessage(std::nullopt)); }, &Room::creator,
         "bad-record"},
        {"a guest binding the players", [](Room& r) { r.hub.text(r.guest1, "bind 1 1"); }, &Room::guest1,
         "not-the-lead"},
        {"a word the room does not know", [](Room& r) { r.hub.text(r.creator, "say hello"); }, &Room::creator,
         "unknown"},
        {"an overlong message", [](Room& r) { r.hub.text(r.creator, "bind " + std::string(300, '1')); }, &Room::creator,
         "too-long"},
        {"a stranger with a stolen seat number", [](Room& r) { r.hub.text(r.stranger, "back " + r.id + " 1 00"); },
         &Room::stranger, "not-your-seat"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        struct Fresh : Room {
            void TestBody() override {}
        } r;
        r.SetUp();
        c.send(r);
        EXPECT_EQ((r.*c.who).refused, c.why);
        // Nothing of it reached anyone: the watcher still has the record and the three calls only.
        EXPECT_EQ(r.watcher.binaries.size(), 2u);
    }
}

TEST_F(Room, TheTurnPassesAndIsTakenOverWhenItsDeviceGoes) {
    hub.text(creator, "pass 1 3");
    EXPECT_EQ(watcher.last("turn"), "turn 1 3");
    hub.binary(guest1, someCalls(3, 2));
    EXPECT_EQ(guest1.refused, "");
    EXPECT_EQ(watcher.binaries.size(), 3u);
    // The turn's device drops: the first seat with a device takes over from the last call.
    hub.closed(guest1);
    EXPECT_EQ(watcher.last("turn"), "turn 0 5");
    EXPECT_EQ(watcher.last("seats"), "seats here away here free");
    // It comes back with its secret and is told its seat's state; a wrong secret is refused.
    FakePeer thief, again;
    hub.text(thief, "back " + id + " 1 " + creator.welcome().at(3));
    EXPECT_EQ(thief.refused, "not-your-seat");
    hub.text(again, "back " + id + " 1 " + guest1.welcome().at(3));
    EXPECT_EQ(again.refused, "");
    EXPECT_EQ(again.binaries.size(), 3u);  // the record and both chunks of calls
    EXPECT_EQ(watcher.last("seats"), "seats here back here free");
    // A pass to a seat without a device goes to the first seat that has one.
    hub.text(creator, "pass 3 5");
    EXPECT_EQ(watcher.last("turn"), "turn 0 5");
    // Everyone gone: the room waits for its devices, and whoever comes back first runs the game.
    hub.closed(creator);
    hub.closed(again);
    hub.closed(guest2);
    EXPECT_EQ(watcher.last("turn"), "turn -1 5");
    FakePeer back2;
    hub.text(back2, "back " + code + " 2 " + guest2.welcome().at(3));
    EXPECT_EQ(back2.last("turn"), "turn 2 5");
}

TEST_F(Room, TheSameSeatFromANewConnectionReplacesTheOld) {
    FakePeer again;
    hub.text(again, "back " + id + " 0 " + creator.welcome().at(3));
    EXPECT_EQ(creator.refused, "replaced");
    EXPECT_EQ(again.last("turn"), "turn 0 3");
    hub.binary(again, someCalls(3, 1));
    EXPECT_EQ(again.refused, "");
    EXPECT_EQ(watcher.binaries.size(), 3u);
}

TEST_F(Room, TheLeadBindsPlayersToSeats) {
    hub.text(creator, "bind 0 2 1");
    EXPECT_EQ(guest1.last("bind"), "bind 0 2 1");
    FakePeer late;
    hub.text(late, "watch " + id);
    EXPECT_EQ(late.last("bind"), "bind 0 2 1");
    hub.text(creator, "bind 0 4");
    EXPECT_EQ(creator.refused, "bad-bind");
}

TEST_F(Room, FullRoomsAndWrongNamesAreRefused) {
    FakePeer fourth, fifth;
    hub.text(fourth, "seat " + id);
    EXPECT_EQ(fourth.welcome().at(2), "3");
    hub.text(fifth, "seat " + id);
    EXPECT_EQ(fifth.refused, "full");
    // Names that fit no room: refused, and an address that keeps trying is refused sooner.
    std::vector<std::string> answers;
    for (int i = 0; i < 12; ++i) {
        FakePeer guess;
        hub.text(guess, "seat ZZZZZZZ" + std::to_string(i % 10));
        answers.push_back(guess.refused);
    }
    EXPECT_EQ(answers.front(), "no-room");
    EXPECT_EQ(answers.back(), "too-many-tries");
}

TEST_F(Room, AFloodOfMessagesIsCutOff) {
    RoomLimits tight;
    tight.messageBurst = 5;
    tight.messagesPerSecond = 1;
    RoomHub small(tight, countingRandom());
    FakePeer a;
    small.text(a, "create", t0);
    for (int i = 0; i < 5; ++i) small.text(a, "bind 0", t0);
    EXPECT_EQ(a.refused, "too-fast");
    // At the steady pace the same device goes on.
    FakePeer b;
    small.text(b, "create", t0);
    for (int i = 1; i <= 10; ++i) small.text(b, "bind 0", t0 + std::chrono::seconds(i));
    EXPECT_EQ(b.refused, "");
}

TEST_F(Room, IdleAndEmptyRoomsAreClosed) {
    hub.sweep(t0 + 60s);
    EXPECT_EQ(hub.rooms(), 1u);
    // Nothing said for the idle time: closed, every device told.
    hub.sweep(t0 + RoomLimits{}.idle + 1s);
    EXPECT_EQ(hub.rooms(), 0u);
    EXPECT_EQ(watcher.refused, "closed-idle");
    EXPECT_EQ(guest1.refused, "closed-idle");
    FakePeer late;
    hub.text(late, "watch " + id);
    EXPECT_EQ(late.refused, "no-room");

    // A room whose last device left is kept a while for it to come back, then closed.
    FakePeer c;
    hub.text(c, "create", t0);
    hub.closed(c, t0 + 1s);
    hub.sweep(t0 + 1s + RoomLimits{}.empty - 1s);
    EXPECT_EQ(hub.rooms(), 1u);
    hub.sweep(t0 + 1s + RoomLimits{}.empty + 1s);
    EXPECT_EQ(hub.rooms(), 0u);
}

TEST_F(Room, TheStreamIsBounded) {
    RoomLimits tight;
    tight.streamBytes = 60;
    RoomHub small(tight, countingRandom());
    FakePeer a;
    small.text(a, "create", t0);
    small.binary(a, roomRecordMessage(std::nullopt), t0);
    small.binary(a, someCalls(0, 5), t0);  // 5 clock readings, 45 bytes
    EXPECT_EQ(a.refused, "");
    small.binary(a, someCalls(5, 5), t0);
    EXPECT_EQ(a.refused, "stream-full");
}

// Shared with other board processes: a room opened here is welcomed once the others can find it, a room
// asked for that is not here is looked up elsewhere (the address's tries counted when no one has it), and
// a room closed here is taken out.
TEST_F(Room, RoomsSharedWithOtherProcesses) {
    RoomHub shared(RoomLimits{}, countingRandom());
    std::vector<std::pair<std::string, std::function<void(bool)>>> opened;
    std::vector<std::string> closed;
    shared.share({[&](const std::string& id, const std::string& code, std::function<void(bool)> done) {
                      EXPECT_EQ(code.size(), 8u);
                      opened.emplace_back(id, std::move(done));
                  },
                  [&](const std::string& id) { closed.push_back(id); }});
    FakePeer a, b, guest;
    EXPECT_EQ(shared.text(a, "create", t0), RoomHeard::Done);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(a.texts.empty());  // not before the others can find it
    opened[0].second(true);
    EXPECT_EQ(a.welcome().at(0), opened[0].first);
    EXPECT_EQ(a.welcome().at(2), "0");
    // A room the others cannot be told of is closed, its creator refused.
    shared.text(b, "create", t0);
    opened.at(1).second(false);
    EXPECT_EQ(b.refused, "try-again");
    EXPECT_EQ(shared.rooms(), 1u);
    // A room held here is joined here; one that is not is another process's to find.
    EXPECT_EQ(shared.text(guest, "seat " + a.welcome().at(1), t0), RoomHeard::Done);
    EXPECT_EQ(guest.welcome().at(2), "1");
    for (const char* ask : {"seat ABCDEFGH", "watch ABCDEFGH", "back ABCDEFGH 1 00"}) {
        FakePeer p;
        EXPECT_EQ(shared.text(p, ask, t0), RoomHeard::Elsewhere) << ask;
        EXPECT_EQ(p.refused, "");
        EXPECT_TRUE(p.texts.empty());
        shared.closed(p, t0);  // no longer the hub's: harmless
    }
    EXPECT_EQ(shared.text(guest, "seat ABCDEFGH", t0), RoomHeard::Done);  // a seated device asks for no other
    // Found nowhere: counted by address, until the address is refused before anyone is asked.
    std::vector<std::string> answers;
    for (int i = 0; i < 11; ++i) {
        FakePeer p;
        p.from = "10.0.0.9";
        if (shared.text(p, "seat ABCDEFGH", t0) == RoomHeard::Elsewhere) shared.missed(p, t0);
        answers.push_back(p.refused);
    }
    EXPECT_EQ(answers.front(), "no-room");
    EXPECT_EQ(answers[9], "no-room");
    EXPECT_EQ(answers.back(), "too-many-tries");
    // Closed for idleness: taken out.
    shared.sweep(t0 + RoomLimits{}.idle + 1s);
    EXPECT_EQ(closed, std::vector<std::string>{a.welcome().at(0)});
    // Not shared, a name that fits no room is refused at once.
    FakePeer alone;
    EXPECT_EQ(hub.text(alone, "seat ABCDEFGH", t0), RoomHeard::Done);
    EXPECT_EQ(alone.refused, "no-room");
}

}  // namespace
