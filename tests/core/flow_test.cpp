/*
 * Checks how a game begins and how a run can end, without playing a throw. The defaults are
 * applied to a bare state, while start-up and the full run work on a Game over a fake host whose
 * clock the test controls. That clock both seeds the random numbers and, by throwing, plays the
 * closing window. Each Game gets its directory before it starts, so that no test touches the
 * process's own.
 */
#include <gtest/gtest.h>

#include "core/flow.h"
#include "platform/cp437.h"
#include "support/fake_host.h"
#include "support/headless_fixture.h"

namespace {

TEST(StartUpDefaults, FourPlayersThreeRoundsLayoutO) {
    GameState s;
    s.player(2).control = 2;  // never touched by the defaults
    setStartUpDefaults(s);
    EXPECT_EQ(s.cursor, 1);
    EXPECT_EQ(s.playerCount, 4);
    EXPECT_EQ(s.currentRound, 1);
    // roundSetting is one more than the number of rounds, so three rounds are stored as 4.
    EXPECT_EQ(s.roundSetting, 4);
    EXPECT_EQ(s.athleteColour, 1);
    const char* names[] = {"Ukko Heittonen", "Otto Kaarto", "Rolf Lanzer", "Jussi Orko"};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(s.player(k).hand, 2);
        // Names are held in the CP437 encoding, so the expected text is converted before
        // comparing.
        EXPECT_EQ(s.player(k).name, cp437(names[k - 1]));
        EXPECT_EQ(s.player(k).difficulty, 0);
    }
    EXPECT_EQ(s.player(1).control, 0);
    EXPECT_EQ(s.player(2).control, 2);
    EXPECT_EQ(s.currentPlayer, 0);
}

// The headless runner's trace carries these names, and the competition tests compare them as text,
// so renaming one here means changing those too.
TEST(Flow, EveryStepHasItsOperationName) {
    EXPECT_STREQ(stepName(Step::MainMenu), "runMainMenu");
    EXPECT_STREQ(stepName(Step::CompetitionScreen), "showCompetitionScreen");
    EXPECT_STREQ(stepName(Step::RunUp), "runUpLoop");
    EXPECT_STREQ(stepName(Step::Flight), "flightLoop");
    EXPECT_STREQ(stepName(Step::ThrowResult), "finishThrow");
    EXPECT_STREQ(stepName(Step::FinalResults), "runFinalResults");
    EXPECT_STREQ(stepName(Step::Settings), "runSettingsScreen");
    EXPECT_STREQ(stepName(Step::Instructions), "runInstructionsScreen");
    EXPECT_STREQ(stepName(Step::WarningScreen), "runWarningScreen");
}

TEST(Flow, StartUpSeedsFromTheClockAndClearsTheTextScreen) {
    FakeHost a, b;
    a.seconds = 1000;
    b.seconds = 2000;
    Game ga(a), gb(b);
    ga.directory = gb.directory = recordDirectory();
    // Something must be printed first, or an empty first cell would not prove that start-up clears
    // the screen.
    ga.display.printText("old text");
    runStartUp(ga);
    runStartUp(gb);
    // Equal seeds would give equal first numbers, so the difference shows that the clock reading
    // reaches the generator.
    EXPECT_NE(ga.random.nextRandom(), gb.random.nextRandom());
    EXPECT_EQ(ga.display.mode(), ScreenMode::Text);
    EXPECT_FALSE(ga.display.cells()[0].printed);
}

TEST(Flow, AClosedWindowEndsTheRunInTheStartUpMode) {
    struct Closing : FakeHost {
        // The exception leaves from the first clock reading, and runGame has to turn it into an
        // outcome with exit status 0 instead of letting it escape.
        double clockSeconds() override { throw HostStop{EndReason::Window}; }
    } closing;
    Game gc(closing);
    gc.directory = freshDirectory();  // whatever the start-up reaches, never the process's own directory
    const RunOutcome out = runGame(gc);
    EXPECT_EQ(out.reason, EndReason::Window);
    EXPECT_EQ(out.exitStatus, 0);
    EXPECT_EQ(gc.display.mode(), ScreenMode::Text);
}

}  // namespace
