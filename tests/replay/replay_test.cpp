// Replay files: what is written reads back the same, a file that does not fit is refused with its reason,
// the recorder writes what its host handed over, and the player stops at the first call not recorded.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include <zlib.h>

#include "platform/keyboard.h"
#include "replay/recording_host.h"
#include "replay/replay.h"
#include "replay/replaying_host.h"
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
    r.calls.append(valueCall(HostCall::Kind::Clock, 43200.000123456789));
    r.calls.append(keyCall(HostCall::Kind::KeyPoll, {}));
    r.calls.append(valueCall(HostCall::Kind::Idle, std::numeric_limits<double>::infinity()));
    r.calls.append(keyCall(HostCall::Kind::KeyPoll, {" ", keys::kUp, "\x8e"}));
    r.calls.append(keyCall(HostCall::Kind::KeyLineWait, {"A"}));
    r.calls.append(valueCall(HostCall::Kind::Idle, 43201.5));
    r.calls.append(valueCall(HostCall::Kind::Clock, 86399.99));
    r.calls.append(stopCall(HostCall::Kind::KeyPoll, HostEnd::WindowClosed));
    r.end.end = HostEnd::WindowClosed;
    return r;
}

std::vector<HostCall> callsOf(const ReplayCalls& recorded) {
    std::vector<HostCall> calls;
    ReplayCallReader reader(recorded);
    HostCall c;
    while (!reader.atEnd() && reader.next(c)) calls.push_back(c);
    return calls;
}
std::vector<HostCall> callsOf(const Replay& r) { return callsOf(r.calls); }

std::string refusalOf(const std::string& bytes) {
    std::string refusal;
    EXPECT_FALSE(decodeReplay(bytes, refusal).has_value());
    return refusal;
}

bool mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void putLittle(std::string& out, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The bytes with their CRC-32 appended, as a writer would close them.
std::string withCrc(std::string bytes) {
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    putLittle(bytes, crc, 4);
    return bytes;
}

// The start every format of replay shares: the magic, the format number and the game's version.
std::string fileStart(uint16_t format, const std::string& version) {
    std::string out = "VMREPLAY";
    putLittle(out, format, 2);
    putLittle(out, version.size(), 2);
    return out + version;
}

// A replay file holding the given calls' bytes and count, its checksum fitting.
std::string withCalls(const Replay& start, uint64_t count, const std::string& calls) {
    Replay empty = start;
    empty.calls = {};
    std::string bytes = encodeReplay(empty);
    bytes.resize(bytes.size() - 20);  // the count and length of no calls, and the checksum
    putLittle(bytes, count, 8);
    putLittle(bytes, calls.size(), 8);
    return withCrc(bytes + calls);
}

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
            r.calls = {};
            r.calls.append(valueCall(HostCall::Kind::Clock, 0.0));
        }
        std::string refusal;
        const std::optional<Replay> back = decodeReplay(encodeReplay(r), refusal);
        ASSERT_TRUE(back.has_value()) << refusal;
        EXPECT_EQ(back->gameVersion, gameVersion());
        EXPECT_EQ(back->recordFile, r.recordFile);
        EXPECT_EQ(back->fixedSeed, r.fixedSeed);
        EXPECT_EQ(back->end, r.end);
        EXPECT_EQ(back->behaviour, kBehaviourVersion);
        EXPECT_EQ(back->calls, r.calls);
    }
}

// A game in Finnish is written as every replay was before the game spoke another language (format 2,
// which every reader takes as Finnish); a game in another language is format 3 and names it.
TEST(ReplayFile, TheLanguageIsRecordedAndAFinnishReplayStaysAsItWas) {
    const Replay finnish = sampleReplay();
    Replay english = sampleReplay();
    english.language = Language::English;
    const std::string fiBytes = encodeReplay(finnish), enBytes = encodeReplay(english);
    EXPECT_EQ(static_cast<uint8_t>(fiBytes[8]), kReplayFormat);
    EXPECT_EQ(static_cast<uint8_t>(enBytes[8]), kReplayFormatWithLanguage);
    EXPECT_EQ(enBytes.size(), fiBytes.size() + 3);  // the length and "en", nothing else
    for (const auto& [bytes, language] :
         {std::pair{fiBytes, Language::Finnish}, std::pair{enBytes, Language::English}}) {
        std::string refusal;
        const std::optional<Replay> back = decodeReplay(bytes, refusal);
        ASSERT_TRUE(back.has_value()) << refusal;
        EXPECT_EQ(back->language, language);
        EXPECT_EQ(back->calls, finnish.calls);
        EXPECT_EQ(back->recordFile, finnish.recordFile);
    }
    // A language this game does not speak is refused by name, its checksum fitting.
    std::string body = enBytes.substr(0, enBytes.size() - 4);
    body.replace(body.find(std::string("\x02") + "en"), 3, std::string("\x02") + "sv");
    EXPECT_TRUE(mentions(refusalOf(withCrc(body)), "a language this game does not speak (sv)"))
        << refusalOf(withCrc(body));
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

TEST(ReplayCalls, RepeatedRoundsReadBackCallForCall) {
    const HostCall p = keyCall(HostCall::Kind::KeyPoll, {});
    const HostCall w = keyCall(HostCall::Kind::KeyLineWait, {});
    const HostCall i = valueCall(HostCall::Kind::Idle, std::numeric_limits<double>::infinity());
    const HostCall k = keyCall(HostCall::Kind::KeyPoll, {"j"});
    const HostCall c = valueCall(HostCall::Kind::Clock, 43200.5);
    const HostCall d = valueCall(HostCall::Kind::Clock, 43200.55);
    const HostCall stop = stopCall(HostCall::Kind::Idle, HostEnd::WindowClosed);
    auto times = [](std::vector<HostCall> round, int n) {
        std::vector<HostCall> all;
        for (int r = 0; r < n; ++r) all.insert(all.end(), round.begin(), round.end());
        return all;
    };
    auto join = [](std::initializer_list<std::vector<HostCall>> parts) {
        std::vector<HostCall> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const std::vector<std::vector<HostCall>> sequences = {
        {},
        {p},
        {p, p},
        {p, p, p},                                           // one call over and over: rounds of two, one left
        join({{p}, times({p, i}, 1000), {k}}),               // a menu waiting, then a key
        join({{p}, times({p, i}, 7), {p}, {c}}),             // a round begun and not finished
        join({times({p, i}, 3), {p, k}, times({p, i}, 3)}),  // a round broken by a key
        join({times({w, i}, 50), {stop}}),                   // the name entry waiting until the window closes
        join({times({c, i}, 4), {d, i}, times({c, i}, 2)}),
        join({{c, d}, times({c, d}, 5), {c}}),
        {p, i, p, stop},  // a host's end never repeats
    };
    for (std::size_t n = 0; n < sequences.size(); ++n) {
        ReplayCalls calls;
        for (const HostCall& call : sequences[n]) calls.append(call);
        EXPECT_EQ(calls.count(), sequences[n].size()) << n;
        const std::vector<HostCall> back = callsOf(calls);
        ASSERT_EQ(back.size(), sequences[n].size()) << n;
        for (std::size_t j = 0; j < back.size(); ++j) {
            EXPECT_EQ(back[j].kind, sequences[n][j].kind) << n << ": call " << j;
            EXPECT_EQ(back[j].keys, sequences[n][j].keys) << n << ": call " << j;
            EXPECT_EQ(back[j].stop, sequences[n][j].stop) << n << ": call " << j;
            EXPECT_EQ(std::bit_cast<uint64_t>(back[j].value), std::bit_cast<uint64_t>(sequences[n][j].value));
        }
        std::string problem;
        const std::optional<ReplayCalls> read = ReplayCalls::fromBytes(calls.bytes(), kReplayCallLimit, problem);
        ASSERT_TRUE(read.has_value()) << n << ": " << problem;
        EXPECT_EQ(*read, calls) << n;
    }
}

TEST(ReplayCalls, AWindowWaitingADayCostsAFewBytes) {
    // A key wait wakes ten times a second to look for signals: a day of an empty key read and a wait.
    ReplayCalls calls;
    calls.append(keyCall(HostCall::Kind::KeyPoll, {}));
    for (int n = 0; n < 864000; ++n) {
        calls.append(keyCall(HostCall::Kind::KeyPoll, {}));
        calls.append(valueCall(HostCall::Kind::Idle, std::numeric_limits<double>::infinity()));
    }
    EXPECT_EQ(calls.count(), 1728001u);
    EXPECT_LT(calls.bytes().size(), 32u) << "the rounds after the first are one count";
}

TEST(ReplayCalls, BytesThatAreNoCallsAreRefused) {
    ReplayCalls two;
    two.append(keyCall(HostCall::Kind::KeyPoll, {}));
    two.append(valueCall(HostCall::Kind::Idle, 1.0));
    ReplayCalls stopped = two;
    stopped.append(stopCall(HostCall::Kind::KeyPoll, HostEnd::TimeLimit));
    struct Case {
        std::string bytes;
        uint64_t most;
        std::string says;
    } cases[] = {
        {std::string("\x05\x01", 2), 100, "call 1 cannot be read"},                // a repeat with nothing before it
        {two.bytes() + std::string("\x05\x00", 2), 100, "call 3 cannot be read"},  // a repeat of no rounds
        {two.bytes() + "\x05\x81", 100, "call 3 cannot be read"},                  // its count cut short
        {two.bytes() + "\x05" + std::string(10, '\xff') + "\x01", 100, "call 3 cannot be read"},
        {stopped.bytes() + std::string("\x05\x01", 2), 100, "call 4 comes after its host ended the run"},
        {two.bytes() + std::string("\x05\x32", 2), 100, "more than 100 calls"},
        {two.bytes() + "\x05\xff\xff\xff\xff\xff\xff\xff\xff\x7f", kReplayCallLimit, "more than"},
        {two.bytes(), 1, "more than 1 calls"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(ReplayCalls::fromBytes(c.bytes, c.most, problem).has_value()) << c.says;
        EXPECT_TRUE(mentions(problem, c.says)) << problem;
    }
}

TEST(ReplayFile, EveryShorterFileIsRefused) {
    const std::string bytes = encodeReplay(sampleReplay());
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        std::string refusal;
        EXPECT_FALSE(decodeReplay(bytes.substr(0, length), refusal).has_value()) << length;
        EXPECT_FALSE(refusal.empty()) << length;
    }
    EXPECT_TRUE(mentions(refusalOf(bytes.substr(0, bytes.size() - 1)), "cut short or damaged"));
    EXPECT_TRUE(mentions(refusalOf(bytes + "x"), "cut short or damaged")) << "nor one with bytes added";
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

TEST(ReplayFile, ForeignFilesAreRefusedNamingBothVersions) {
    Replay otherBehaviour = sampleReplay();
    otherBehaviour.gameVersion = "0.9";
    otherBehaviour.behaviour = kBehaviourVersion + 1;
    Replay otherRelease = sampleReplay();  // another release of the same behaviour plays
    otherRelease.gameVersion = "9.9-dev";
    const std::string thisGame = "this game (version " + std::string(gameVersion()) + ") plays replay formats " +
                                 std::to_string(kReplayFormat) + " and " + std::to_string(kReplayFormatWithLanguage) +
                                 " of behaviour " + std::to_string(kBehaviourVersion);
    struct Case {
        std::string bytes, says;
    } cases[] = {
        {"", "not a replay file"},
        {"key SPACE\nkey DOWN x4\nkey SPACE\n", "not a replay file"},  // a runner script
        {std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'), "not a replay file"},
        {encodeReplay(otherBehaviour), "recorded by version 0.9 of the game, of behaviour " +
                                           std::to_string(kBehaviourVersion + 1) +
                                           ", which calls its host otherwise; " + thisGame},
        // The first format's start as it was written; what follows is never read.
        {withCrc(fileStart(1, "1.3") + std::string(30, '\x07')),
         "a replay of format 1, recorded by version 1.3 of the game; " + thisGame},
        {fileStart(7, "2.0"), "a replay of format 7, recorded by version 2.0 of the game"},
        // The version field is shown with its control characters written out, never sent to a terminal.
        {fileStart(1, "\x1b]0;owned\x07 1.3"), "by version \\x1b]0;owned\\x07\\x201.3 of the game"},
        {fileStart(1, std::string(300, 'v')), "by version " + std::string(40, 'v') + "... of the game"},
    };
    for (const Case& c : cases) EXPECT_TRUE(mentions(refusalOf(c.bytes), c.says)) << refusalOf(c.bytes);
    std::string refusal;
    EXPECT_TRUE(decodeReplay(encodeReplay(otherRelease), refusal).has_value()) << refusal;
}

TEST(ReplayFile, AFileWhosePartsDoNotAgreeIsRefusedThoughItsChecksumFits) {
    const Replay sample = sampleReplay();
    Replay otherEnd = sampleReplay();  // its host stopped the run, yet its end says Lopetus
    otherEnd.end = {GameEnd::Quit, {0, 0}};
    Replay afterStop = sampleReplay();  // a call after the host's end
    afterStop.calls.append(valueCall(HostCall::Kind::Clock, 1.0));
    const std::string calls = sample.calls.bytes();
    for (const std::string& bytes :
         {withCalls(sample, 5, calls),                                                 // miscounted
          withCalls(sample, sample.calls.count() + 1, calls + '\x09'),                 // a call of no known kind
          withCalls(sample, sample.calls.count(), calls.substr(0, calls.size() - 1)),  // a call cut short
          encodeReplay(otherEnd), encodeReplay(afterStop)})
        EXPECT_TRUE(mentions(refusalOf(bytes), "damaged")) << refusalOf(bytes);
}

TEST(ReplayFile, AnnouncedSizesAreCheckedAgainstTheFileBeforeAnythingIsKept) {
    // Each a short file whose checksum fits, announcing far more than it holds.
    Replay small = sampleReplay();
    small.calls = {};
    const std::string whole = encodeReplay(small);
    const std::string body = whole.substr(0, whole.size() - 4);
    const std::size_t recordLength = body.find(*small.recordFile) - 4;
    const std::size_t callsLength = body.size() - 8;
    std::string hugeRecord = body, hugeCalls = body, manyCalls = body;
    hugeRecord.replace(recordLength, 4, std::string("\xff\xff\xff\xff", 4));  // a 4 GiB record file
    hugeCalls.replace(callsLength, 8, std::string("\0\0\0\0\x01\0\0\0", 8));  // 4 GiB of calls
    manyCalls.replace(callsLength - 8, 8, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8));
    for (const std::string& bytes : {hugeRecord, hugeCalls, manyCalls}) {
        ASSERT_LT(bytes.size(), 200u);
        EXPECT_TRUE(mentions(refusalOf(withCrc(bytes)), "damaged")) << refusalOf(withCrc(bytes));
    }
    // A replay may not be longer than the longest game, whatever it holds.
    const std::string tooLong = encodeReplay(sampleReplay()) + std::string(kReplayFileLimit, 'x');
    EXPECT_TRUE(mentions(refusalOf(tooLong), "longer than a replay may be")) << refusalOf(tooLong);
}

TEST(ReplayFile, TheChecksumCatchesDamageNotAnEdit) {
    // An edited replay with its checksum made again reads as a replay: what proves a game is playing it
    // again, which an edit of its keys or readings fails (see the runner's replay tests).
    Replay edited = sampleReplay();
    edited.recordFile = "\"Huijari\",99.99,1,1\r\n";
    std::string refusal;
    EXPECT_TRUE(decodeReplay(encodeReplay(edited), refusal).has_value()) << refusal;
}

TEST(ReplayFile, WrittenWholeAndReadBack) {
    const std::filesystem::path file = freshDirectory() / "game.vmr";
    std::string problem;
    ASSERT_TRUE(writeReplayFile(file, sampleReplay(), problem)) << problem;
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
    std::string refusal;
    const std::optional<Replay> back = readReplayFile(file, refusal);
    ASSERT_TRUE(back.has_value()) << refusal;
    EXPECT_EQ(back->calls, sampleReplay().calls);
    std::filesystem::remove(file);
    EXPECT_FALSE(readReplayFile(file, refusal).has_value());
    EXPECT_EQ(refusal, "it cannot be read");
    EXPECT_FALSE(writeReplayFile("/nonexistent-folder/x.vmr", sampleReplay(), problem));
    // (in the system's own words: "No such file or directory" on Linux)
    const std::string why = "it cannot be written: ";
    EXPECT_EQ(problem.substr(0, why.size()), why);
    EXPECT_GT(problem.size(), why.size());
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
    quit.calls.append(valueCall(HostCall::Kind::Clock, 5.0));
    ReplayingHost host(quit);
    host.clockSeconds();
    try {
        host.clockSeconds();
        FAIL();
    } catch (const ReplayMismatch& m) {
        EXPECT_STREQ(m.what(), "call 2: the game makes a clock reading after the recorded game has ended");
    }
}

TEST(ReplayingHost, RefusesAClockReadingThatIsNoTimeOfDay) {
    for (const double reading : {-0.5, 86400.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity()}) {
        Replay replay;
        replay.calls.append(valueCall(HostCall::Kind::Clock, reading));
        ReplayingHost host(replay);
        try {
            host.clockSeconds();
            ADD_FAILURE() << reading << " was handed to the game";
        } catch (const ReplayMismatch& m) {
            EXPECT_STREQ(m.what(), "call 1: the recorded clock reading is no time of day");
        }
    }
    for (const double reading : {0.0, 86399.99}) {
        Replay replay;
        replay.calls.append(valueCall(HostCall::Kind::Clock, reading));
        ReplayingHost host(replay);
        EXPECT_EQ(host.clockSeconds(), reading);
    }
}
