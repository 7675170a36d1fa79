// Replay files: what is written reads back the same, a file that does not fit is refused with its reason,
// the recorder writes what its host handed over, and the player stops at the first call not recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "hosts/common/recording_host.h"
#include "hosts/common/replay.h"
#include "hosts/common/replaying_host.h"
#include "platform/keyboard.h"
#include "support/test_files.h"

namespace {

HostCall keyCall(HostCall::Kind kind, std::vector<std::string> keys) {
    HostCall c;
    c.kind = kind;
    c.keys = std::move(keys);
    return c;
}

HostCall valueCall(HostCall::Kind kind, double value) {
    HostCall c;
    c.kind = kind;
    c.value = value;
    return c;
}

HostCall stopCall(HostCall::Kind kind, HostEnd reason) {
    HostCall c;
    c.kind = kind;
    c.stop = reason;
    return c;
}

// Every kind of call, a record file with the byte 26 and CR LF in it, a fixed seed, a window's end.
Replay sampleReplay() {
    Replay r;
    r.recordFile = std::string("\"Ukko Heittonen\",74.120002746582,23,1311\r\n\x1a tail", 48);
    r.fixedSeed = 0xFEDCBA9876543210ull;
    appendCall(r, valueCall(HostCall::Kind::Clock, 43200.000123456789));
    appendCall(r, keyCall(HostCall::Kind::KeyPoll, {}));
    appendCall(r, valueCall(HostCall::Kind::Idle, std::numeric_limits<double>::infinity()));
    appendCall(r, keyCall(HostCall::Kind::KeyPoll, {" ", keys::kUp, "\x8e"}));
    appendCall(r, keyCall(HostCall::Kind::KeyLineWait, {"A"}));
    appendCall(r, valueCall(HostCall::Kind::Idle, 43201.5));
    appendCall(r, valueCall(HostCall::Kind::Clock, 86399.99));
    appendCall(r, stopCall(HostCall::Kind::KeyPoll, HostEnd::WindowClosed));
    r.end.end = HostEnd::WindowClosed;
    return r;
}

std::vector<HostCall> callsOf(const Replay& r) {
    std::vector<HostCall> calls;
    std::size_t offset = 0;
    HostCall c;
    while (offset < r.calls.size() && readCall(r.calls, offset, c)) calls.push_back(c);
    return calls;
}

std::string refusalOf(const std::string& bytes) {
    std::string refusal;
    EXPECT_FALSE(decodeReplay(bytes, refusal).has_value());
    return refusal;
}

bool mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A host that answers from fixed lists and pushes the keystrokes it is given, as a window does.
struct ScriptedHost : Host {
    std::vector<std::string> keysToPush;
    double seconds = 100;
    bool stopAtIdle = false;
    void keyboardRead(KeyQueue& queue, KeyRead) override {
        for (const std::string& k : keysToPush) queue.push(k);
        keysToPush.clear();
    }
    double clockSeconds() override { return seconds += 0.25; }
    void idle(double) override {
        if (stopAtIdle) throw HostStop{HostEnd::WindowClosed};
    }
    const Display* display() const { return display_; }
};

}  // namespace

TEST(ReplayFile, ReadsBackWhatWasWritten) {
    for (const bool withStart : {true, false}) {
        Replay r = sampleReplay();
        if (!withStart) {
            r.recordFile.reset();  // the game started without a record file
            r.fixedSeed.reset();
            r.end = {GameEnd::Error, {53, 101}};
            r.calls.clear();
            r.callCount = 0;
            appendCall(r, valueCall(HostCall::Kind::Clock, 0.0));
        }
        std::string refusal;
        const std::optional<Replay> back = decodeReplay(encodeReplay(r), refusal);
        ASSERT_TRUE(back.has_value()) << refusal;
        EXPECT_EQ(back->gameVersion, gameVersion());
        EXPECT_EQ(back->recordFile, r.recordFile);
        EXPECT_EQ(back->fixedSeed, r.fixedSeed);
        EXPECT_EQ(back->end, r.end);
        EXPECT_EQ(back->callCount, r.callCount);
        EXPECT_EQ(back->calls, r.calls);
    }
}

TEST(ReplayFile, EachCallReadsBackWithItsAnswer) {
    const std::vector<HostCall> calls = callsOf(sampleReplay());
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].kind, HostCall::Kind::Clock);
    EXPECT_EQ(calls[0].value, 43200.000123456789);  // every bit of the double
    EXPECT_TRUE(calls[1].keys.empty());
    EXPECT_TRUE(std::isinf(calls[2].value));
    EXPECT_EQ(calls[3].keys, (std::vector<std::string>{" ", keys::kUp, "\x8e"}));  // code 0 and scan code kept
    EXPECT_EQ(calls[4].kind, HostCall::Kind::KeyLineWait);
    EXPECT_EQ(calls[4].keys, std::vector<std::string>{"A"});
    EXPECT_EQ(calls[6].value, 86399.99);
    EXPECT_FALSE(calls[6].stop.has_value());
    EXPECT_EQ(calls[7].kind, HostCall::Kind::KeyPoll);
    EXPECT_EQ(calls[7].stop, HostEnd::WindowClosed);
}

TEST(ReplayFile, EveryShorterFileIsRefused) {
    const std::string bytes = encodeReplay(sampleReplay());
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        std::string refusal;
        EXPECT_FALSE(decodeReplay(bytes.substr(0, length), refusal).has_value()) << length;
        EXPECT_FALSE(refusal.empty()) << length;
    }
    EXPECT_TRUE(mentions(refusalOf(bytes.substr(0, bytes.size() - 1)), "cut short or edited"));
    EXPECT_TRUE(mentions(refusalOf(bytes + "x"), "cut short or edited")) << "nor one with bytes added";
}

TEST(ReplayFile, EveryChangedByteIsRefused) {
    const std::string bytes = encodeReplay(sampleReplay());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (const uint8_t flip : {0x01, 0x80}) {
            std::string edited = bytes;
            edited[i] = static_cast<char>(edited[i] ^ flip);
            std::string refusal;
            EXPECT_FALSE(decodeReplay(edited, refusal).has_value()) << "byte " << i;
            EXPECT_FALSE(refusal.empty());
        }
    }
}

TEST(ReplayFile, ForeignFilesAreRefusedWithTheirReason) {
    Replay other = sampleReplay();
    other.gameVersion = "0.9";
    std::string newFormat = encodeReplay(sampleReplay());
    newFormat[8] = 2;  // the format number follows the 8 bytes of "VMREPLAY"
    struct Case {
        std::string bytes, says;
    } cases[] = {
        {"", "not a replay file"},
        {"key SPACE\nkey DOWN x4\nkey SPACE\n", "not a replay file"},  // a runner script
        {std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'), "not a replay file"},
        {encodeReplay(other), "recorded by version 0.9 of the game, and this is version " + std::string(gameVersion())},
        {newFormat, "a replay of format 2, and this game reads format 1"},
    };
    for (const Case& c : cases) EXPECT_TRUE(mentions(refusalOf(c.bytes), c.says)) << refusalOf(c.bytes);
}

TEST(ReplayFile, AFileWhosePartsDoNotAgreeIsRefusedThoughItsChecksumFits) {
    Replay miscounted = sampleReplay();
    miscounted.callCount = 5;
    Replay otherEnd = sampleReplay();  // its host stopped the run, yet its end says Lopetus
    otherEnd.end = {GameEnd::Quit, {0, 0}};
    Replay afterStop = sampleReplay();  // a call after the host's end
    appendCall(afterStop, valueCall(HostCall::Kind::Clock, 1.0));
    Replay broken = sampleReplay();  // a call of no known kind
    broken.calls += '\x09';
    ++broken.callCount;
    for (const Replay* r : {&miscounted, &otherEnd, &afterStop, &broken})
        EXPECT_TRUE(mentions(refusalOf(encodeReplay(*r)), "damaged")) << refusalOf(encodeReplay(*r));
}

TEST(ReplayFile, WrittenWholeAndReadBack) {
    const std::filesystem::path file = freshDirectory() / "game.vmr";
    ASSERT_TRUE(writeReplayFile(file, sampleReplay()));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
    std::string refusal;
    const std::optional<Replay> back = readReplayFile(file, refusal);
    ASSERT_TRUE(back.has_value()) << refusal;
    EXPECT_EQ(back->calls, sampleReplay().calls);
    std::filesystem::remove(file);
    EXPECT_FALSE(readReplayFile(file, refusal).has_value());
    EXPECT_EQ(refusal, "it cannot be read");
    EXPECT_FALSE(writeReplayFile("/nonexistent-folder/x.vmr", sampleReplay()));
}

TEST(RecordingHost, WritesWhatTheHostHandedOverAndPassesItOn) {
    ScriptedHost inner;
    Replay replay;
    RecordingHost recorder(inner, replay);
    Display display;
    recorder.attachDisplay(display);
    EXPECT_EQ(inner.display(), &display) << "the window shows the game's display";

    KeyQueue queue;
    for (int i = 0; i < 13; ++i) queue.push("x");
    inner.keysToPush = {"a", keys::kLeft, "b", "c"};  // room for two: the queue drops the others
    recorder.keyboardRead(queue, KeyRead::Poll);
    EXPECT_EQ(queue.size(), 15u);
    EXPECT_EQ(recorder.clockSeconds(), 100.25);
    recorder.idle(7.5);
    recorder.keyboardRead(queue, KeyRead::LineWait);
    inner.stopAtIdle = true;
    EXPECT_THROW(recorder.idle(8.0), HostStop);

    const std::vector<HostCall> calls = callsOf(replay);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].keys, (std::vector<std::string>{"a", keys::kLeft}));
    EXPECT_EQ(calls[1].value, 100.25);
    EXPECT_EQ(calls[2].kind, HostCall::Kind::Idle);
    EXPECT_EQ(calls[2].value, 7.5);
    EXPECT_EQ(calls[3].kind, HostCall::Kind::KeyLineWait);
    EXPECT_TRUE(calls[3].keys.empty());
    EXPECT_EQ(calls[4].kind, HostCall::Kind::Idle);
    EXPECT_EQ(calls[4].stop, HostEnd::WindowClosed);
}

TEST(ReplayingHost, AnswersAsRecordedAndEndsWhereTheHostEnded) {
    const Replay replay = sampleReplay();
    ReplayingHost host(replay);
    KeyQueue queue;
    EXPECT_EQ(host.clockSeconds(), 43200.000123456789);
    host.keyboardRead(queue, KeyRead::Poll);
    EXPECT_TRUE(queue.empty());
    host.idle(std::numeric_limits<double>::infinity());
    host.keyboardRead(queue, KeyRead::Poll);
    host.keyboardRead(queue, KeyRead::LineWait);
    EXPECT_EQ(queue.pop(), " ");
    EXPECT_EQ(queue.pop(), keys::kUp);
    EXPECT_EQ(queue.pop(), "\x8e");
    EXPECT_EQ(queue.pop(), "A");
    host.idle(43201.5);
    EXPECT_EQ(host.clockSeconds(), 86399.99);
    try {
        host.keyboardRead(queue, KeyRead::Poll);
        FAIL() << "the recorded window was closed here";
    } catch (const HostStop& stop) {
        EXPECT_EQ(stop.reason, HostEnd::WindowClosed);
    }
    EXPECT_NO_THROW(host.checkEnd({HostEnd::WindowClosed, {0, 0}}));
    EXPECT_THROW(host.checkEnd({GameEnd::Quit, {0, 0}}), ReplayMismatch);
}

TEST(ReplayingHost, RefusesTheFirstCallThatWasNotRecorded) {
    const Replay replay = sampleReplay();
    KeyQueue queue;
    auto mismatchOf = [&](const std::function<void(ReplayingHost&)>& play) -> std::string {
        ReplayingHost host(replay);
        try {
            play(host);
        } catch (const ReplayMismatch& m) {
            return m.what();
        } catch (const HostStop&) {
            return "stopped";
        }
        return "";
    };
    // Another kind of call than the recorded one.
    EXPECT_EQ(mismatchOf([&](ReplayingHost& h) { h.keyboardRead(queue, KeyRead::Poll); }),
              "call 1: the game makes a key poll where the recorded game made a clock reading");
    // The same kind, but waiting for another moment.
    EXPECT_EQ(mismatchOf([&](ReplayingHost& h) {
                  h.clockSeconds();
                  h.keyboardRead(queue, KeyRead::Poll);
                  h.idle(43200.5);
              }),
              "call 3: the game waits for another moment than the recorded game did");
    // A game that ends earlier than the recorded one.
    EXPECT_TRUE(mentions(mismatchOf([&](ReplayingHost& h) {
                             h.clockSeconds();
                             h.checkEnd({GameEnd::Quit, {0, 0}});
                         }),
                         "the game ended with Lopetus after 1 calls, where the recorded game went on for 8"));
    // A game that goes on after the recorded one ended by itself.
    Replay quit;
    appendCall(quit, valueCall(HostCall::Kind::Clock, 5.0));
    ReplayingHost host(quit);
    host.clockSeconds();
    try {
        host.clockSeconds();
        FAIL();
    } catch (const ReplayMismatch& m) {
        EXPECT_STREQ(m.what(), "call 2: the game makes a clock reading after the recorded game has ended");
    }
}
