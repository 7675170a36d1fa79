// The headless host: the virtual clock (call cost, a tick at each line wait, midnight, the time limit),
// the handing over of scripted keystrokes, one keyboard read at a time, and the frames written for animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/game.h"
#include "hosts/headless/frame_writer.h"
#include "hosts/headless/headless_host.h"
#include "platform/cp437.h"
#include "support/headless_fixture.h"

namespace {

HeadlessHost makeHost(const std::string& script, RunnerOptions options = {}) {
    Script s = parseScript(script, options.scriptDir);
    EXPECT_TRUE(s.problems.empty());
    return HeadlessHost(options, std::move(s));
}

std::optional<HostEnd> stopReason(auto&& action) {
    try {
        action();
    } catch (const HostStop& stop) {
        return stop.reason;
    }
    ADD_FAILURE() << "the host did not stop the run";
    return std::nullopt;
}

}  // namespace

TEST(VirtualClock, EachReadingAndPollCostsTheCallCostAndEachLineWaitATick) {
    RunnerOptions o;
    o.clockStart = 1000;
    o.callCostMs = 250;
    HeadlessHost host = makeHost("idle 10\n", o);
    KeyQueue q;
    EXPECT_EQ(host.clockSeconds(), 1000.25);  // advance first, then read
    EXPECT_EQ(host.clockSeconds(), 1000.5);
    host.keyboardRead(q, KeyRead::Poll);
    EXPECT_EQ(host.clockSeconds(), 1001.0);
    host.keyboardRead(q, KeyRead::LineWait);
    host.keyboardRead(q, KeyRead::LineWait);
    EXPECT_EQ(host.clockSeconds(), 1000 + 4 * 0.25 + 2 * kTickSeconds + 0.25);
    host.idle(1e9);  // waiting for a key moves no virtual time
    EXPECT_EQ(host.clockSeconds(), 1000 + 5 * 0.25 + 2 * kTickSeconds + 0.25);
}

TEST(VirtualClock, TheDefaultsStartAtNoonAndCostOneMillisecond) {
    HeadlessHost host = makeHost("");
    Events none;
    Game g(host, none);
    EXPECT_EQ(g.clock.readClock(), tickReading(43200.001));
    for (int i = 0; i < 99; ++i) g.clock.readClock();
    EXPECT_DOUBLE_EQ(host.elapsedSeconds(), 0.1);
}

TEST(VirtualClock, WrapsAtMidnight) {
    RunnerOptions o;
    o.clockStart = 86399.5;
    o.callCostMs = 250;
    HeadlessHost host = makeHost("", o);
    EXPECT_EQ(host.clockSeconds(), 86399.75);
    EXPECT_EQ(host.clockSeconds(), 0.0);
    EXPECT_EQ(host.clockSeconds(), 0.25);
}

TEST(VirtualClock, ClockWaitsFollowTheVirtualTicks) {
    // A wait for the next tick takes as much virtual time as one tick holds call costs, yet the clock
    // sleeps through it: the wait reads the clock before and after its one sleep.
    RunnerOptions o;
    o.clockStart = 0;
    HeadlessHost host = makeHost("", o);
    Events none;
    Game g(host, none);
    const double first = g.clock.readClock();
    EXPECT_EQ(first, 0.0);
    g.clock.waitUntil(first + 0.01, false);
    EXPECT_DOUBLE_EQ(host.elapsedSeconds(), 0.055);  // 0.001 .. 0.055: the tick is passed at the 55th call
    EXPECT_EQ(g.clock.reads(), 3u);
    EXPECT_EQ(g.clock.readClock(), kTickSeconds);
}

// A wait on the sleeping virtual clock against the same wait read by read on a clock that never sleeps:
// it must end on the same reading at the same virtual time, or stop the run at the same call.
TEST(VirtualClock, ASleepEndsWhereReadingByReadingWould) {
    struct Case {
        const char* what;
        double clockStart, callCostMs, maxSeconds, ahead;  // ahead: the deadline, in ticks from the first reading
        bool strictly;
    };
    const Case cases[] = {
        {"the next tick", 43200, 1, 3600, 1, false},
        {"the next tick, strictly", 43200, 1, 3600, 1, true},
        {"the tick it is in, strictly", 43200, 1, 3600, 0, true},
        {"a deadline passed", 43200, 1, 3600, -3, false},
        {"twenty ticks on a costly call", 100, 7.3, 3600, 20, false},
        {"a cheap call", 5000.5, 0.01, 3600, 2, false},
        {"a call cost longer than a tick", 5000, 80, 3600, 3, false},
        {"the time limit within the wait", 43200, 1, 0.5, 30, false},
        {"midnight within the wait", 86399.8, 1, 3600, 10, false},
        {"the last tick of the day", 86399.9, 1, 3600, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerOptions o;
        o.clockStart = c.clockStart;
        o.callCostMs = c.callCostMs;
        o.maxSeconds = c.maxSeconds;
        HeadlessHost sleeping = makeHost("", o);
        HeadlessHost reading = makeHost("", o);
        Events none;
        Game g(sleeping, none);
        const double first = g.clock.readClock();
        ASSERT_EQ(first, tickReading(reading.clockSeconds()));
        const double deadline = first + c.ahead * kTickSeconds + 0.01;
        std::optional<HostEnd> sleptEnd, readEnd;
        try {
            g.clock.waitUntil(deadline, c.strictly);
        } catch (const HostStop& stop) {
            sleptEnd = stop.reason;
        }
        // The wait without a sleep: every reading, each one call cost later, from the wait's own first.
        try {
            const double waitFirst = tickReading(reading.clockSeconds());
            double now = waitFirst;
            while (c.strictly ? !(now > deadline) : !(now >= deadline)) {
                now = tickReading(reading.clockSeconds());
                if (now < waitFirst) break;  // midnight
            }
        } catch (const HostStop& stop) {
            readEnd = stop.reason;
        }
        EXPECT_EQ(sleptEnd, readEnd);
        EXPECT_EQ(sleeping.elapsedSeconds(), reading.elapsedSeconds());
        if (!sleptEnd) {
            EXPECT_EQ(g.clock.readClock(), tickReading(reading.clockSeconds()));
        }
    }
}

TEST(VirtualClock, TheTimeLimitEndsTheRunInClockReadingsAndKeyboardReads) {
    RunnerOptions o;
    o.callCostMs = 250;
    o.maxSeconds = 1;
    {
        HeadlessHost host = makeHost("idle 100\n", o);
        for (int i = 0; i < 3; ++i) host.clockSeconds();
        EXPECT_EQ(stopReason([&] { host.clockSeconds(); }), HostEnd::TimeLimit);
    }
    {
        HeadlessHost host = makeHost("idle 100\n", o);
        KeyQueue q;
        for (int i = 0; i < 3; ++i) host.keyboardRead(q, KeyRead::Poll);
        EXPECT_EQ(stopReason([&] { host.keyboardRead(q, KeyRead::Poll); }), HostEnd::TimeLimit);
    }
    {
        o.maxSeconds = 2 * kTickSeconds;
        HeadlessHost host = makeHost("idle 100\n", o);
        KeyQueue q;
        host.keyboardRead(q, KeyRead::LineWait);
        EXPECT_EQ(stopReason([&] { host.keyboardRead(q, KeyRead::LineWait); }), HostEnd::TimeLimit);
    }
}

TEST(KeyFeeding, OneKeystrokeOrEmptyReadPerKeyboardReadThenTheScriptEnds) {
    HeadlessHost host = makeHost("key a x2\nidle 2\ntype bä\nkey UP\n");
    KeyQueue q;
    std::vector<std::string> got;
    for (int i = 0; i < 7; ++i) {
        host.keyboardRead(q, i % 2 ? KeyRead::LineWait : KeyRead::Poll);
        EXPECT_LE(q.size(), 1u);
        got.push_back(q.pop());
    }
    const std::vector<std::string> expected = {"a", "a", "", "", "b", cp437("ä"), keys::kUp};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(stopReason([&] { host.keyboardRead(q, KeyRead::Poll); }), HostEnd::ScriptUsedUp);
}

TEST(KeyFeeding, AnEmptyScriptEndsAtTheFirstKeyboardRead) {
    HeadlessHost host = makeHost("# nothing but a comment\n");
    KeyQueue q;
    host.clockSeconds();  // clock readings do not read the script
    EXPECT_EQ(stopReason([&] { host.keyboardRead(q, KeyRead::Poll); }), HostEnd::ScriptUsedUp);
}

TEST(KeyFeeding, KeysNotTakenWaitInTheQueueAndAFullQueueDropsThem) {
    HeadlessHost host = makeHost("key a x20\n");
    KeyQueue q;
    for (int i = 0; i < 20; ++i) host.keyboardRead(q, KeyRead::Poll);
    EXPECT_EQ(q.size(), KeyQueue::kCapacity);
}

TEST(KeyFeeding, PollKeyAndInputLineTakeTheScriptedKeys) {
    HeadlessHost host = makeHost("idle 3\nkey SPACE\ntype ab\nkey BACKSPACE\nidle 2\ntype c\nkey ENTER\n");
    Events none;
    Game g(host, none);
    EXPECT_EQ(g.keyboard.pollKey(), "");
    EXPECT_EQ(g.keyboard.pollKey(), "");
    EXPECT_EQ(g.keyboard.pollKey(), "");
    EXPECT_EQ(g.keyboard.pollKey(), " ");
    const double before = host.elapsedSeconds();
    EXPECT_EQ(inputLine(g.display, g.keyboard), "ac");
    // Seven line waits: a, b, BACKSPACE, two empty reads, c, ENTER.
    EXPECT_DOUBLE_EQ(host.elapsedSeconds() - before, 7 * kTickSeconds);
}

TEST(KeyFeeding, SnapAndTextCommandsRunAtTheReadThatReachesThem) {
    const std::filesystem::path dir = freshDirectory();
    RunnerOptions o;
    o.scriptDir = dir;
    HeadlessHost host = makeHost("key a\ntext grid.txt\nsnap pic.png\nkey b\n", o);
    Display display;
    display.setScreenMode(ScreenMode::Low320x200);
    host.attachDisplay(display);
    KeyQueue q;
    host.keyboardRead(q, KeyRead::Poll);
    EXPECT_FALSE(std::filesystem::exists(dir / "grid.txt"));
    display.setColour(14);
    display.printText("ennen");
    host.keyboardRead(q, KeyRead::Poll);
    display.printText("sitten");  // after the read: not in the files
    // The grid of the moment of the read: 25 rows of 40 cells, a blank line, 25 rows of colours.
    std::string grid = "ennen" + std::string(35, ' ') + "\n";
    for (int row = 2; row <= 25; ++row) grid += std::string(40, ' ') + "\n";
    grid += "\neeeee" + std::string(35, '.') + "\n";
    for (int row = 2; row <= 25; ++row) grid += std::string(40, '.') + "\n";
    EXPECT_EQ(readFileText(dir / "grid.txt"), grid);
    PngImage pic;
    ASSERT_TRUE(readPng(dir / "pic.png", pic));
    EXPECT_EQ(pic.width, 320);
    int yellow = 0, laterInk = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 40; ++x) yellow += pic.at(x, y) == 0xFFFF55u;     // "ennen" in cells 1 to 5
        for (int x = 40; x < 88; ++x) laterInk += pic.at(x, y) != 0x000000u;  // "sitten" in cells 6 to 11
    }
    EXPECT_GT(yellow, 20);
    EXPECT_EQ(laterInk, 0);
    EXPECT_EQ(q.pop(), "a");
    EXPECT_EQ(q.pop(), "b");
    EXPECT_TRUE(host.writeErrors().empty());
}

TEST(KeyFeeding, AFileThatCannotBeWrittenIsNotedAndTheRunGoesOn) {
    HeadlessHost host = makeHost("text /nonexistent-dir/grid.txt\nkey a\n");
    Display display;
    host.attachDisplay(display);
    KeyQueue q;
    host.keyboardRead(q, KeyRead::Poll);
    EXPECT_EQ(q.pop(), "a");
    ASSERT_EQ(host.writeErrors().size(), 1u);
    EXPECT_EQ(host.writeErrors()[0].rfind("line 1:", 0), 0u);
}

TEST(RealClock, FollowsTheTimeOfDayAndIgnoresTheCallCost) {
    RunnerOptions o;
    o.realClock = true;
    o.callCostMs = 1e7;  // would be hours a reading on the virtual clock
    o.clockStart = 0;
    HeadlessHost host = makeHost("key a\n", o);
    const double first = host.clockSeconds();
    const double second = host.clockSeconds();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, kSecondsPerDay);
    const double step = std::fmod(second - first + kSecondsPerDay, kSecondsPerDay);  // across midnight too
    EXPECT_LT(step, 60.0);
    host.idle(0);  // a deadline already passed returns at once
    KeyQueue q;
    host.keyboardRead(q, KeyRead::Poll);
    EXPECT_EQ(q.pop(), "a");
}

TEST(Frames, EachPictureChangedSinceTheLastClockReadingIsWrittenWithItsRunTime) {
    RunnerOptions o;
    o.callCostMs = 250;
    o.frames = freshDirectory();
    HeadlessHost inner = makeHost("", o);
    FrameWriter host(inner, o.frames, [&inner](double) { return inner.elapsedSeconds(); });
    Display display;
    host.attachDisplay(display);
    host.clockSeconds();  // the picture the game starts with
    display.setScreenMode(ScreenMode::Low320x200);
    host.clockSeconds();
    host.clockSeconds();  // the same picture: no frame
    display.setColour(14);
    display.printText("heitto");
    host.clockSeconds();
    EXPECT_EQ(host.frameList(), "frame-00001.png 0.250000\nframe-00002.png 0.500000\nframe-00003.png 1.000000\n");
    EXPECT_FALSE(std::filesystem::exists(o.frames / "frame-00004.png"));
    PngImage before, after;
    ASSERT_TRUE(readPng(o.frames / "frame-00002.png", before));
    ASSERT_TRUE(readPng(o.frames / "frame-00003.png", after));
    EXPECT_EQ(before.width, 320);
    EXPECT_EQ(std::count(before.rgb.begin(), before.rgb.end(), 0xFFFF55u), 0);
    EXPECT_GT(std::count(after.rgb.begin(), after.rgb.end(), 0xFFFF55u), 20) << "the text is in the later frame";
    EXPECT_TRUE(host.writeErrors().empty());
    host.discard();  // a replay refused keeps nothing
    EXPECT_FALSE(std::filesystem::exists(o.frames / "frame-00001.png"));
    EXPECT_EQ(host.frameList(), "");
}

TEST(Frames, AFolderThatIsNotThereIsOneErrorAndTheRunGoesOn) {
    RunnerOptions o;
    o.frames = "/nonexistent-dir/frames";
    HeadlessHost inner = makeHost("", o);
    FrameWriter host(inner, o.frames, [&inner](double) { return inner.elapsedSeconds(); });
    Display display;
    host.attachDisplay(display);
    for (int colour = 1; colour <= 3; ++colour) {
        display.setColour(colour);
        display.printText("x");
        host.clockSeconds();
    }
    ASSERT_EQ(host.writeErrors().size(), 1u);
    // (the system's own separator between the folder and the file)
    EXPECT_EQ(host.writeErrors()[0], "cannot write " + (o.frames / "frame-00001.png").string());
    EXPECT_EQ(host.frameList(), "");
}

TEST(Frames, ARecordedGamesRunTimeCountsFromItsFirstReadingAcrossMidnight) {
    ReadingsRunTime runTime;
    const struct { double reading, runTime; } readings[] = {{86399.5, 0}, {86399.75, 0.25}, {0.25, 0.75}, {10, 10.5}};
    for (const auto& r : readings) EXPECT_DOUBLE_EQ(runTime(r.reading), r.runTime) << r.reading;
}
