// The competition screen: the field and the scoreboard as drawn, the turn order through whole
// competitions, and the throw panel with the thrower's earlier rounds.
#include <gtest/gtest.h>

#include <utility>

#include "competition/competition_screen.h"
#include "competition_fixture.h"

namespace {

// A throw that needs one key: released at once with angle 0 and speed 0, landing for 0 m.
const std::vector<std::string> kQuickThrow{"RIGHT", "SPACE"};
// 40 steps, the angle for 31 frames: 74.13 m (see throw_test.cpp).
std::vector<std::string> longThrow() {
    return alternate("a", "S", 40) + std::vector<std::string>{"LEFT"} + idleFrames(30) +
           std::vector<std::string>{"RIGHT", "SPACE"};
}

TEST(CompetitionScreen, DrawsTheField) {
    Competition comp(4, 3);
    EXPECT_EQ(showCompetitionScreen(comp.g), Step::RunUp);
    const Display& d = comp.g.display;
    ASSERT_EQ(d.mode(), ScreenMode::Field640x480);
    for (int x = 0; x < 640; ++x) ASSERT_EQ(pixelColour(d, x, 301), 15) << "ground line at x " << x;
    for (auto [x, y] : {std::pair{0, 0}, {424, 0}, {50, 50}, {639, 65}, {300, 150}, {0, 300}, {639, 300}})
        EXPECT_EQ(pixelColour(d, x, y), 3) << x << "," << y;
    for (int y = 302; y <= 310; ++y) EXPECT_EQ(pixelColour(d, 155, y), 15) << "throwing-line mark, y " << y;
    EXPECT_EQ(pixelColour(d, 155, 311), 0);
    EXPECT_EQ(pixelColour(d, 150, 305), 0);
    for (int x = 20; x <= 120; x += 20) {
        EXPECT_EQ(pixelColour(d, x, 322), 4);
        EXPECT_EQ(pixelColour(d, x, 330), 4);
        EXPECT_EQ(pixelColour(d, x, 331), 0);
        EXPECT_EQ(pixelColour(d, x + 1, 326), 0);
    }
    EXPECT_EQ(pixelColour(d, 300, 400), 0);  // the ground stays black
    EXPECT_EQ(textRow(d, 20), std::string(29, ' ') + "20        40        60        80        100");
    for (int column : {30, 31, 40, 50, 60, 70, 72}) EXPECT_EQ(cellColour(d, 20, column), 15);
}

TEST(CompetitionScreen, ScoreboardBlanksTheSkyForThePlayersTakingPart) {
    for (int players : {1, 4}) {
        Competition comp(players, 3);
        comp.state().player(2).bestRound = 1;
        comp.state().player(2).result(1) = 12.5f;
        comp.state().player(3).boardBest = 7;  // untouched when player 3 does not take part
        showCompetitionScreen(comp.g);
        const Display& d = comp.g.display;
        const int bottom = 16 * players;
        EXPECT_EQ(pixelColour(d, 425, bottom), 0);
        EXPECT_EQ(pixelColour(d, 639, 0), 0);
        EXPECT_EQ(pixelColour(d, 424, 0), 3);
        EXPECT_EQ(pixelColour(d, 600, bottom + 1), 3);
        const char* names[] = {"Ukko Heittonen", "Otto Kaarto", "Rolf Lanzer", "Jussi Orko"};
        for (int k = 1; k <= 4; ++k) {
            const std::string row = textRow(d, k);
            if (k <= players) {
                ASSERT_GE(row.size(), 54u);
                EXPECT_EQ(row.substr(54, 18).find(names[k - 1]), 0u) << row;
                const std::string best = k == 2 ? " 12.5" : k == 3 ? " 7" : " 0";  // 3: bestRound 0
                EXPECT_EQ(row.substr(72), best) << row;
                EXPECT_EQ(cellColour(d, k, 55), 15);
            } else {
                EXPECT_EQ(row, "");
            }
        }
        EXPECT_EQ(comp.state().player(2).boardBest, players >= 2 ? 12.5f : 0.0f);
        EXPECT_EQ(comp.state().player(3).boardBest, 7);
    }
}

TEST(CompetitionScreen, ResetsTheThrowButKeepsTheStepFlagsAndThePacing) {
    Competition comp(2, 3);
    GameState& s = comp.state();
    s.athleteX = 99, s.javelinY = 1, s.runSpeed = 2, s.javelinTilt = 5, s.slowFlag = 1, s.angle = 3, s.angleRising = 1,
    s.releaseAngle = 3, s.legSwingUp = 1, s.legSwing = 1, s.distance = 8, s.computerTurn = 1;
    s.stepKeyA = 1, s.stepKeyB = 0, s.tickPhase = 2.5, s.nextTick = 777;
    comp.g.throwCounts = {5, 6, true};
    showCompetitionScreen(comp.g);
    EXPECT_EQ(s.athleteX, 5);
    EXPECT_EQ(s.javelinY, 285);
    for (float v : {s.runSpeed, s.javelinTilt, s.slowFlag, s.angle, s.angleRising, s.releaseAngle, s.legSwingUp,
                    s.legSwing, s.distance, s.computerTurn})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(s.stepKeyA, 1);
    EXPECT_EQ(s.tickPhase, 2.5f);
    EXPECT_EQ(s.nextTick, 777);
    EXPECT_EQ(comp.g.throwCounts.runFrames, 0);
    EXPECT_FALSE(comp.g.throwCounts.overrun);
}

TEST(TurnOrder, OnePlayerOneRoundIsOneThrow) {
    Competition comp(1, 1);
    comp.type(kQuickThrow);
    comp.type({"x"});  // typed after SPACE: nothing reads it before the ceremony
    EXPECT_EQ(comp.run(), Step::FinalResults);
    EXPECT_EQ(comp.entered, (std::vector<Step>{Step::CompetitionScreen, Step::RunUp, Step::Flight, Step::ThrowResult,
                                               Step::CompetitionScreen, Step::RunUp}));
    ASSERT_EQ(comp.host.throws.size(), 1u);
    EXPECT_EQ(comp.host.throws[0].round, 1);
    EXPECT_EQ(comp.state().currentRound, 2);
    EXPECT_EQ(comp.state().currentPlayer, 1);
    EXPECT_EQ(comp.host.keys.size(), 1u);
    EXPECT_EQ(comp.g.display.mode(), ScreenMode::Field640x480);  // the last screen was drawn completely
    EXPECT_EQ(pixelColour(comp.g.display, 0, 301), 15);
}

TEST(TurnOrder, TwoPlayersThreeRoundsThenTheCeremony) {
    Competition comp(2, 3);
    comp.state().player(2).hand = 2;
    comp.state().player(2).name = "Toka";
    // (1,1) (1,2) quick; (2,1) 74.13 m; (2,2) (3,1) (3,2) quick.
    comp.type(kQuickThrow);
    comp.type({"s", "SPACE"});  // "O" layout throws with S
    comp.type(longThrow());
    comp.type({"s", "SPACE"});
    // Stop in round 3 before player 1's throw result, to look at the panel (printed from the first
    // frame on that does not release).
    comp.type({"", "RIGHT", "SPACE"});
    comp.type({"s", "SPACE"});
    int throwResults = 0;
    Step next =
        comp.run(Step::CompetitionScreen, [&](Step s) { return s == Step::ThrowResult && ++throwResults == 5; });
    ASSERT_EQ(next, Step::ThrowResult);
    const Display& d = comp.g.display;
    EXPECT_EQ(textRow(d, 23).substr(19, 11), "Kierros: 3 ");
    EXPECT_EQ(textRow(d, 22).substr(19, 14), "Ukko Heittonen");
    EXPECT_EQ(textRow(d, 22).substr(59), " 0");  // round 1 on row 22
    EXPECT_EQ(cellColour(d, 22, 61), 15);
    EXPECT_EQ(textRow(d, 23).substr(59, 6), " 74.13");  // round 2, the best, in light grey
    EXPECT_EQ(cellColour(d, 23, 61), 7);
    EXPECT_EQ(textRow(d, 24).size(), 0u);                                 // round 3 is being thrown: not shown
    EXPECT_EQ(textRow(d, 25).substr(19), "ME: Ukko Heittonen 74.13 m.");  // the record of round 2

    EXPECT_EQ(comp.run(next), Step::FinalResults);
    std::vector<std::pair<int, int>> order;
    for (const ThrowReport& r : comp.host.throws) order.emplace_back(r.round, r.player);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}));
    EXPECT_EQ(comp.host.throws[2].distance, 74.13f);
    EXPECT_EQ(comp.host.throws[1].name, "Toka");
    const GameState& s = comp.state();
    EXPECT_EQ(s.currentRound, 4);
    EXPECT_EQ(s.currentPlayer, 1);
    EXPECT_EQ(s.currentName, "Ukko Heittonen");
    EXPECT_EQ(s.player(1).bestRound, 2);
    EXPECT_EQ(s.player(1).boardBest, 74.13f);
    EXPECT_EQ(s.player(2).bestRound, 0);
    EXPECT_EQ(textRow(d, 1).substr(72), " 74.13");  // the final scoreboard
    EXPECT_EQ(textRow(d, 2).substr(72), " 0");
    EXPECT_EQ(s.recordHolder, "Ukko Heittonen");
    EXPECT_EQ(s.recordDistance, 74.13f);
    ASSERT_EQ(comp.host.recordsSaved.size(), 1u);
    EXPECT_TRUE(comp.host.keys.empty());
}

TEST(TurnOrder, IsCompetitionOverWhenTheRoundReachesTheSetting) {
    GameState s;
    s.roundSetting = 4;
    for (float round : {1.0f, 3.0f, 5.0f}) {
        s.currentRound = round;
        EXPECT_FALSE(isCompetitionOver(s));
    }
    s.currentRound = 4;
    EXPECT_TRUE(isCompetitionOver(s));
}

}  // namespace
