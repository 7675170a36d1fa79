// The computer athlete: its two random values per frame, its decisions, its speed cap and its release
// angle, and how often each difficulty speeds up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "competition/computer.h"
#include "competition_fixture.h"

namespace {

// A game whose player 1 is a computer athlete of difficulty d, standing at the start.
struct ComputerGame {
    FakeHost host;
    Game g{host, host};
    explicit ComputerGame(float d) {
        GameState& s = g.state;
        s.playerCount = 1;
        s.currentPlayer = 1;
        s.player(1).control = 2;
        s.player(1).difficulty = d;
        standAtTheStart();
    }
    void standAtTheStart() {
        GameState& s = g.state;
        s.athleteX = 5;
        s.angle = 0;
        s.angleRising = 0;
        s.runSpeed = 0;
    }
};

TEST(ComputerStep, DrawsThePaceRollFirstAndTheStopBiasSecond) {
    ComputerGame c(2);
    GameState& s = c.g.state;
    c.g.random.replay({0.6, 0.99});
    EXPECT_FALSE(computerStep(c.g));
    EXPECT_EQ(s.aiPaceRoll, 2);    // floor(2 x 0.6 x 1.7) = floor(2.04)
    EXPECT_EQ(s.aiStopBias, 3);    // floor(2 x 0.99 x 2) = floor(3.96)
    EXPECT_EQ(s.runSpeed, 0.06f);  // the roll equals the difficulty: a step
    EXPECT_EQ(s.computerTurn, 1);

    c.standAtTheStart();
    c.g.random.replay({0.99, 0.6});
    computerStep(c.g);
    EXPECT_EQ(s.aiPaceRoll, 3);
    EXPECT_EQ(s.aiStopBias, 2);
    EXPECT_EQ(s.runSpeed, 0);
}

TEST(ComputerStep, TheReleasingFrameDrawsBothValuesToo) {
    ComputerGame c(1);
    GameState& s = c.g.state;
    s.angle = 2.0099986f;
    c.g.random.replay({0.3, 0.6, 0.9, 0.1});
    EXPECT_TRUE(computerStep(c.g));
    EXPECT_EQ(s.releaseAngle, 2.0099986f);
    EXPECT_EQ(s.tickPhase, 0);
    c.standAtTheStart();
    computerStep(c.g);
    EXPECT_EQ(s.aiPaceRoll, 1);  // floor(0.9 x 1.7): the third value, not the second
    EXPECT_EQ(s.aiStopBias, 0);
}

TEST(ComputerStep, AngleStartAndTheTwoReleases) {
    struct Case {
        float athleteX, angle;
        double r2;  // aiStopBias = floor(3 x r2 x 2) at difficulty 3
        bool rising, released;
    };
    const Case cases[] = {
        {60.5f, 0, 0.5, false, false},                                     // bias 3: angle starts beyond 70
        {70.5f, 0, 0.5, true, false},       {40.5f, 0, 0.0, true, false},  // bias 0: beyond 40
        {138.5f, 1, 0.5, true, true},                                      // bias 3: position release beyond 138
        {138, 1, 0.5, true, false},         {100, 2, 0.0, true, false},    // 30 x 2 = 60 is not beyond 60
        {100, 2.0099986f, 0.0, true, true},
    };
    for (const Case& k : cases) {
        ComputerGame c(3);
        GameState& s = c.g.state;
        s.athleteX = k.athleteX;
        s.angle = k.angle;
        c.g.random.replay({0.0, k.r2});
        EXPECT_EQ(computerStep(c.g), k.released) << k.athleteX << " " << k.angle;
        EXPECT_EQ(s.angleRising, k.rising ? 1 : 0) << k.athleteX << " " << k.angle;
    }
}

TEST(ComputerStep, StepsStopAt276) {
    ComputerGame c(1);
    GameState& s = c.g.state;
    c.g.random.replay({0.7, 0.0});  // a step in every frame
    for (int i = 0; i < 45; ++i) s.runSpeed = s.runSpeed + 0.06;
    ASSERT_LT(s.runSpeed, 2.7);
    computerStep(c.g);
    EXPECT_EQ(s.runSpeed, 2.759998321533203f);
    computerStep(c.g);
    EXPECT_EQ(s.runSpeed, 2.759998321533203f);
}

// Step chances: aiPaceRoll = d when 1/1.7 <= r1 < (d + 1) / (1.7 d): 0.412, 0.294, 0.196. The value
// ranges: aiPaceRoll 0 to floor(1.7 d), aiStopBias 0 to 2d - 1.
TEST(ComputerStep, EachDifficultyStepsAtItsRate) {
    const double expected[] = {0.4118, 0.2941, 0.1961};
    for (int d = 1; d <= 3; ++d) {
        ComputerGame c(static_cast<float>(d));
        c.g.random.seedRandom(4242 + d);
        const int frames = 20000;
        int steps = 0;
        float maxRoll = 0, maxBias = 0, minRoll = 9, minBias = 9;
        for (int i = 0; i < frames; ++i) {
            c.standAtTheStart();
            EXPECT_FALSE(computerStep(c.g));
            if (c.g.state.runSpeed > 0) ++steps;
            maxRoll = std::max(maxRoll, c.g.state.aiPaceRoll);
            minRoll = std::min(minRoll, c.g.state.aiPaceRoll);
            maxBias = std::max(maxBias, c.g.state.aiStopBias);
            minBias = std::min(minBias, c.g.state.aiStopBias);
        }
        EXPECT_NEAR(static_cast<double>(steps) / frames, expected[d - 1], 0.02) << "difficulty " << d;
        EXPECT_EQ(minRoll, 0);
        EXPECT_EQ(maxRoll, d == 1 ? 1 : d == 2 ? 3 : 5);
        EXPECT_EQ(minBias, 0);
        EXPECT_EQ(maxBias, 2 * d - 1);
    }
}

// Whole computer throws with replayed random values, figures from throw_model.py.
TEST(ComputerThrow, AStepEveryFrameReachesTheCapAndReleasesByPosition) {
    Competition comp(1, 1);
    comp.state().player(1).control = 2;
    comp.state().player(1).difficulty = 1;
    comp.g.random.replay({0.7, 0.99});  // a step in every frame; bias 1: angle beyond 50, release beyond 144
    comp.type({"ESC", "SPACE"});        // ESC waits in the queue and is dropped by the result's wait
    EXPECT_EQ(comp.run(Step::CompetitionScreen, [](Step s) { return s == Step::ThrowResult; }), Step::ThrowResult);
    const Display& d = comp.g.display;  // the speed bar of the last run-up frame: 138 px
    EXPECT_EQ(pixelColour(d, 138, 315), 14);
    EXPECT_EQ(pixelColour(d, 139, 315), 0);
    EXPECT_EQ(comp.run(Step::ThrowResult), Step::FinalResults);
    ASSERT_EQ(comp.host.throws.size(), 1u);
    const ThrowReport& r = comp.host.throws[0];
    EXPECT_EQ(r.runSpeed, 2.759998321533203f);
    EXPECT_EQ(r.releaseAngle, 1.0199995040893555f);
    EXPECT_EQ(r.distance, 100.16f);
    EXPECT_EQ(r.runFrames, 74);
    EXPECT_EQ(r.flightFrames, 210);
    EXPECT_EQ(comp.state().recordDistance, 50);  // a computer never takes the record
    EXPECT_EQ(comp.g.end, GameEnd::Quit);
}

TEST(ComputerThrow, ACautiousComputerReleasesByAngleAndThrowsBackwards) {
    Competition comp(1, 1);
    comp.state().player(1).control = 2;
    comp.state().player(1).difficulty = 3;
    std::vector<double> values{0.6, 0.0};  // a step in every sixth frame, bias 0
    for (int i = 0; i < 5; ++i) values.insert(values.end(), {0.0, 0.0});
    comp.g.random.replay(values);
    comp.host.secondsPerClockRead = 0.06;  // a slow machine: flagged, but the notice is for humans only
    comp.type({"SPACE"});
    EXPECT_EQ(comp.run(Step::CompetitionScreen, [](Step s) { return s == Step::ThrowResult; }), Step::ThrowResult);
    EXPECT_EQ(comp.state().slowFlag, 1);
    EXPECT_EQ(textRow(comp.g.display, 3), "");
    EXPECT_EQ(textRow(comp.g.display, 1).rfind("Keihään kulma: 60 ", 0), 0u);
    EXPECT_EQ(comp.run(Step::ThrowResult), Step::FinalResults);
    ASSERT_EQ(comp.host.throws.size(), 1u);
    const ThrowReport& r = comp.host.throws[0];
    EXPECT_EQ(r.releaseAngle, 2.0099986f);
    EXPECT_EQ(r.runSpeed, 1.4999995231628418f);  // below 1.608: backwards
    EXPECT_EQ(r.distance, 0);
    EXPECT_EQ(r.runFrames, 149);
    EXPECT_EQ(r.flightFrames, 401);
}

TEST(ComputerThrow, SeededCompetitionStaysWithinTheCaps) {
    Competition comp(4, 6);
    for (int k = 1; k <= 4; ++k) {
        comp.state().player(k).control = 2;
        comp.state().player(k).difficulty = static_cast<float>(k == 4 ? 1 : k);
    }
    comp.g.random.seedRandom(2024);
    for (int i = 0; i < 24; ++i) comp.type({"ESC", "SPACE"});
    int barBeyond138 = 0;
    comp.run(Step::CompetitionScreen, [&](Step s) {
        if (s == Step::ThrowResult && pixelColour(comp.g.display, 139, 315) == 14) ++barBeyond138;
        return false;
    });
    ASSERT_EQ(comp.host.throws.size(), 24u);
    int forward = 0;
    for (const ThrowReport& r : comp.host.throws) {
        EXPECT_LE(r.runSpeed, 2.759998321533203f);
        EXPECT_LE(r.releaseAngle, 2.0099986f);
        EXPECT_GE(r.distance, 0);
        EXPECT_EQ(r.distance, static_cast<float>(std::round(r.distance * 100.0) / 100.0)) << "whole hundredths";
        if (r.distance > 0) ++forward;
    }
    EXPECT_EQ(barBeyond138, 0);
    EXPECT_GT(forward, 0);
    EXPECT_EQ(comp.g.end, GameEnd::Quit);
}

}  // namespace
