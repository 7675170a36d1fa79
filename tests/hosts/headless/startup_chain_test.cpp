// The start-up chain run through the headless runner: the first steps and the start-up defaults.
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/headless_fixture.h"

TEST(StartUpChain, StepsAndDefaultsAfterTheWarningScreen) {
    const RunnerResult r = runScript("key SPACE\n");
    ASSERT_TRUE(r.problems.empty());
    const auto steps = traceSteps(r.trace);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[0], "startUp");
    EXPECT_EQ(steps[1], "runWarningScreen");
    EXPECT_EQ(steps[2], "runMainMenu");

    const GameState& s = r.state;
    EXPECT_EQ(s.playerCount, 4);
    EXPECT_EQ(s.roundSetting, 4);
    EXPECT_EQ(s.cursor, 1);
    EXPECT_EQ(s.currentRound, 1);
    EXPECT_EQ(s.athleteColour, 1);
    const char* const names[4] = {"Ukko Heittonen", "Otto Kaarto", "Rolf Lanzer", "Jussi Orko"};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(s.player(k).hand, 2) << "slot " << k;
        EXPECT_EQ(s.player(k).name, cp437(names[k - 1])) << "slot " << k;
        EXPECT_EQ(s.player(k).control, 0) << "slot " << k;
    }
}
