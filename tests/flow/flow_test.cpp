// The program flow: the start-up chain and its defaults, the start-up's seeding and clearing, a run ended by its host.
#include <gtest/gtest.h>

#include <new>

#include "flow/flow.h"
#include "flow/start_up.h"
#include "platform/cp437.h"
#include "support/fake_host.h"
#include "support/headless_fixture.h"

namespace {

// The start-up chain: the record's test, the warning screen, then the defaults, then the main menu.
TEST(StartUp, TheWarningScreenLeadsToTheDefaultsAndTheMainMenu) {
    FakeHost host;
    host.keys = {" "};
    Game g(host, host);
    g.directory = recordDirectory();
    GameState& s = g.state;
    s.player(2).control = kComputer;    // never touched by the defaults
    const RunOutcome out = runGame(g);  // the main menu's first poll finds the keys used up
    EXPECT_TRUE(out.endedWith(HostEnd::ScriptUsedUp));
    EXPECT_EQ(host.steps,
              (std::vector<Step>{Step::StartUp, Step::WarningScreen, Step::StartUpDefaults, Step::MainMenu}));
    EXPECT_EQ(s.cursor, 1);
    EXPECT_EQ(s.playerCount, 4);
    EXPECT_EQ(s.currentRound, 1);
    EXPECT_EQ(s.roundSetting, 4);
    EXPECT_EQ(s.athleteColour, 1);
    const char* names[] = {"Ukko Heittonen", "Otto Kaarto", "Rolf Lanzer", "Jussi Orko"};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(s.player(k).hand, kLayoutO) << "slot " << k;
        EXPECT_EQ(s.player(k).name, cp437(names[k - 1])) << "slot " << k;
        EXPECT_EQ(s.player(k).difficulty, 0) << "slot " << k;
    }
    EXPECT_EQ(s.player(1).control, 0);
    EXPECT_EQ(s.player(2).control, kComputer);
    EXPECT_EQ(s.player(3).control, 0);
    EXPECT_EQ(s.player(4).control, 0);
    EXPECT_EQ(s.currentPlayer, 0);
}

TEST(Flow, StartUpSeedsFromTheClockAndClearsTheTextScreen) {
    FakeHost a, b;
    a.seconds = 1000;
    b.seconds = 2000;
    Game ga(a, a), gb(b, b);
    ga.directory = gb.directory = recordDirectory();
    ga.display.printText("old text");
    runStartUp(ga);
    runStartUp(gb);
    EXPECT_NE(ga.random.nextRandom(), gb.random.nextRandom());
    EXPECT_EQ(ga.display.mode(), ScreenMode::Text);
    EXPECT_FALSE(ga.display.cells()[0].printed);
}

TEST(Flow, AClosedWindowEndsTheRunInTheStartUpMode) {
    struct Closing : FakeHost {
        double clockSeconds() override { throw HostStop{HostEnd::WindowClosed}; }
    } closing;
    Game gc(closing, closing);
    gc.directory = freshDirectory();  // whatever the start-up reaches, never the process's own directory
    const RunOutcome out = runGame(gc);
    EXPECT_TRUE(out.endedWith(HostEnd::WindowClosed));
    EXPECT_EQ(out.exitStatus(), 0);
    EXPECT_EQ(gc.display.mode(), ScreenMode::Text);
}

// A failure that is none of the run's ends (here the machine running out of memory at a keyboard read)
// ends the run with the host shut down and the failure named; the game's own ends pass through as runGame's.
TEST(RunGameCatching, AFailureOutsideTheGameShutsTheHostDownAndIsNamed) {
    struct FailingHost : FakeHost {
        int shutdowns = 0;
        void keyboardRead(KeyQueue&, KeyRead) override { throw std::bad_alloc(); }
        void shutdown() override { ++shutdowns; }
    } host;
    Game g(host, host);
    g.directory = recordDirectory();
    std::string failure;
    EXPECT_FALSE(runGameCatching(g, failure).has_value());
    EXPECT_EQ(failure, std::bad_alloc().what());
    EXPECT_EQ(host.shutdowns, 1);

    FakeHost plain;  // no keys: the warning screen's first read ends the run as the script's end
    Game ended(plain, plain);
    ended.directory = recordDirectory();
    const std::optional<RunOutcome> ran = runGameCatching(ended, failure);
    ASSERT_TRUE(ran.has_value());
    EXPECT_TRUE(ran->endedWith(HostEnd::ScriptUsedUp));
}

}  // namespace
