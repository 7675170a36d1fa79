// Whole throws from the keyboard: run-up, release, flight and the measured distance, against figures
// worked out from the game's rules with throw_model.py (single-precision stores, double arithmetic).
#include <gtest/gtest.h>

#include <cmath>

#include "competition/competition_screen.h"
#include "competition/run_up.h"
#include "competition_fixture.h"

namespace {

struct ThrowCase {
    const char* name;
    float hand;
    std::vector<std::string> keys;  // one per run-up frame
    float distance;
    int runFrames, flightFrames;
    float runSpeed, releaseAngle;
    bool overrun;
};
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

std::vector<ThrowCase> throwCases() {
    return {
        {"V_40Steps_Angle30Frames", 1,
         alternate("a", "S", 40) + std::vector<std::string>{"LEFT"} + idleFrames(30) +
             std::vector<std::string>{"RIGHT"},
         74.13f, 72, 193, 2.399998664855957f, 0.929999589920044f, false},
        {"V_RepeatedKeysCountOnce", 1,
         std::vector<std::string>{"a", "a", "A"} + alternate("s", "a", 29) + std::vector<std::string>{"LEFT"} +
             idleFrames(20) + std::vector<std::string>{"RIGHT"},
         24.59f, 54, 138, 1.7999992370605469f, 0.6299998760223389f, false},
        {"O_44Steps_Angle25Frames", 2,
         alternate("K", "j", 44) + std::vector<std::string>{"a"} + idleFrames(25) + std::vector<std::string>{"s"},
         78.41f, 71, 165, 2.639998435974121f, 0.7799997329711914f, false},
        // k k k j j K: three steps; the arrows mean nothing in this layout.
        {"O_SameKeyTwiceCountsOnce", 2,
         std::vector<std::string>{"k", "k", "k", "j", "j", "K", "LEFT", "RIGHT", ""} + std::vector<std::string>{"A"} +
             idleFrames(10) + std::vector<std::string>{"S"},
         0, 21, 89, 0.17999999225139618f, 0.32999998331069946f, false},
        // 0.6 - 1.23 / 1.25 < 0: the javelin flies back and lands just behind the left edge's test.
        {"V_Backward", 1,
         alternate("a", "s", 10) + std::vector<std::string>{"LEFT"} + idleFrames(40) +
             std::vector<std::string>{"RIGHT"},
         0, 52, 86, 0.5999999642372131f, 1.229999303817749f, false},
        // The angle key alone: the 151st angle step gives 4.53 and releases; at -3.624 px a frame the
        // javelin passes x = 0 in its second flight frame.
        {"V_AngleOnly_AutoRelease", 1, std::vector<std::string>{"LEFT"} + idleFrames(150), 0, 151, 2, 0,
         4.53000020980835f, false},
        // Angle 0, speed 0: it sinks from y = 285 and its front end passes 300 in the 47th frame.
        {"V_ThrowAtOnce", 1, std::vector<std::string>{"RIGHT"}, 0, 1, 47, 0, 0, false},
        {"V_StepsOnly_Overrun", 1, alternate("a", "s", 200), 0, 70, 0, 4.1999969482421875f, 0, true},
        {"O_StepsOnly_Overrun", 2, alternate("j", "k", 200), 0, 70, 0, 4.1999969482421875f, 0, true},
    };
}

class HumanThrow : public testing::TestWithParam<ThrowCase> {};

TEST_P(HumanThrow, GivesTheWorkedOutDistance) {
    const ThrowCase& c = GetParam();
    Competition comp(1, 1, c.hand);
    comp.type(c.keys);
    comp.type({"SPACE"});
    EXPECT_EQ(comp.run(), Step::FinalResults);

    ASSERT_EQ(comp.host.throws.size(), 1u);
    const ThrowReport& r = comp.host.throws[0];
    EXPECT_EQ(r.distance, c.distance);
    EXPECT_EQ(r.runFrames, c.runFrames);
    EXPECT_EQ(r.flightFrames, c.flightFrames);
    EXPECT_EQ(r.runSpeed, c.runSpeed);
    EXPECT_EQ(r.releaseAngle, c.releaseAngle);
    EXPECT_EQ(r.overrun, c.overrun);
    EXPECT_FALSE(r.slow);
    EXPECT_EQ(comp.state().player(1).result(1), c.distance);

    const std::vector<Step> expected =
        c.overrun ? std::vector<Step>{Step::CompetitionScreen, Step::RunUp, Step::ThrowResult, Step::CompetitionScreen,
                                      Step::RunUp}
                  : std::vector<Step>{Step::CompetitionScreen, Step::RunUp, Step::Flight, Step::ThrowResult,
                                      Step::CompetitionScreen, Step::RunUp};
    EXPECT_EQ(comp.entered, expected);
}

INSTANTIATE_TEST_SUITE_P(Throws, HumanThrow, testing::ValuesIn(throwCases()),
                         [](const testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

// Runs one throw and stops before the competition screen that would follow it.
void runOneThrow(Competition& comp) {
    comp.run(Step::CompetitionScreen, [&](Step s) { return s == Step::CompetitionScreen && !comp.entered.empty(); });
}

TEST(ThrowResult, ShowsTheDistanceAndKeepsThePictureOfTheThrow) {
    Competition comp(1, 1, 1);
    comp.type(alternate("a", "S", 40) + std::vector<std::string>{"LEFT"} + idleFrames(30) +
              std::vector<std::string>{"RIGHT", "x", "ESC", "SPACE"});
    runOneThrow(comp);
    const Display& d = comp.g.display;
    EXPECT_EQ(textRow(d, 22).substr(0, 14), "Metrit: 74.13 ");
    EXPECT_EQ(cellColour(d, 22, 1), 15);
    EXPECT_EQ(textRow(d, 1).rfind("Keihään kulma: 27 ", 0), 0u);  // 30 x 0.93 = 27.9, truncated
    // The landed javelin stays, its front end below line 300 (tipped down by 10 px at angle -1).
    const GameState& s = comp.state();
    EXPECT_NEAR(s.javelinTilt, 10, 1e-4);
    EXPECT_GT(s.javelinY + s.javelinTilt, 300);
    EXPECT_EQ(pixelColour(d, static_cast<int>(std::lround(s.athleteX)), static_cast<int>(std::lround(s.javelinY + 5))),
              15);
    EXPECT_TRUE(comp.host.keys.empty());  // x and ESC were read and dropped before SPACE
    EXPECT_EQ(comp.g.end, GameEnd::Quit);
}

TEST(ThrowResult, AnOverrunShowsZeroAndLeavesTheAthleteWhereItStopped) {
    Competition comp(1, 1, 1);
    comp.type(alternate("a", "s", 200) + std::vector<std::string>{"SPACE"});
    runOneThrow(comp);
    const GameState& s = comp.state();
    const Display& d = comp.g.display;
    EXPECT_EQ(textRow(d, 22).substr(0, 10), "Metrit: 0 ");
    EXPECT_EQ(s.player(1).result(1), 0);
    EXPECT_EQ(s.player(1).bestRound, 0);
    EXPECT_EQ(s.recordDistance, 50);
    const int x = static_cast<int>(std::lround(s.athleteX));
    EXPECT_GT(s.athleteX - s.legSwing, 150);
    EXPECT_EQ(pixelColour(d, x, 288), 1);       // body in athleteColour
    EXPECT_EQ(pixelColour(d, x, 280), 12);      // head
    EXPECT_EQ(pixelColour(d, x + 8, 285), 15);  // javelin, level
    EXPECT_EQ(pixelColour(d, 5, 288), 3);       // the start place is wiped out to the sky
    // Speed bar: 50 px per unit of 4.2 = 210 px, over the red ticks' row.
    EXPECT_EQ(pixelColour(d, 209, 315), 14);
    EXPECT_EQ(pixelColour(d, 211, 315), 0);
}

// An overrun depends on the leg phase: athleteX 151 after the move, with legSwing 1.5 it is no overrun,
// with -0.5 it is one.
TEST(RunUp, OverrunDependsOnTheLegPhase) {
    struct Case {
        float legSwingUp, legSwing;
        int overrunFrame;
    };
    // Up from 0.5: 151 - 1.5 = 149.5; then 152 - 2.5 = 149.5 (turns down); then 153 - 1.5 = 151.5.
    // Down from 0.5: 151 - (-0.5) = 151.5 at once.
    for (const Case& c : {Case{1, 0.5f, 3}, Case{0, 0.5f, 1}}) {
        FakeHost host;
        Game g(host, host);
        GameState& s = g.state;
        s.playerCount = 1;
        s.roundSetting = 2;
        s.currentRound = 1;
        s.currentPlayer = 1;
        s.currentHand = 1;
        s.athleteColour = 1;
        s.player(1).control = 1;
        s.athleteX = 150;
        s.javelinY = 285;
        s.runSpeed = 1;
        s.legSwingUp = c.legSwingUp;
        s.legSwing = c.legSwing;
        host.keys.assign(10, "");
        g.display.setScreenMode(ScreenMode::Field640x480);
        EXPECT_EQ(runUpLoop(g), Step::ThrowResult);
        EXPECT_EQ(g.throwCounts.runFrames, c.overrunFrame) << "legSwingUp " << c.legSwingUp;
        EXPECT_TRUE(g.throwCounts.overrun);
    }
}

TEST(RunUp, TheStepFlagsCarryOverToTheNextThrowerInEitherLayout) {
    Competition comp(2, 1, 1);
    comp.state().player(2).hand = 2;
    // Player 1 ("V"): one step with A, then throws. Player 2 ("O"): K is the same flag as A and gains
    // nothing; J counts; then a second K counts again.
    comp.type({"a", "RIGHT", "SPACE", "k", "j", "k", "s", "SPACE"});
    EXPECT_EQ(comp.run(), Step::FinalResults);
    ASSERT_EQ(comp.host.throws.size(), 2u);
    EXPECT_EQ(comp.host.throws[0].runSpeed, 0.06f);
    EXPECT_EQ(comp.host.throws[1].runSpeed, 0.12f);
    EXPECT_EQ(comp.state().stepKeyA, 1);
    EXPECT_EQ(comp.state().stepKeyB, 0);
}

TEST(RunUp, EscEndsTheProgramFromAnyKeyboardFrame) {
    for (const auto& keys :
         {std::vector<std::string>{"ESC"}, std::vector<std::string>{"a", "s", "LEFT", "", "ESC", "RIGHT"}}) {
        Competition comp(1, 1, 1);
        comp.type(keys);
        EXPECT_EQ(comp.run(), Step::End);
        EXPECT_FALSE(comp.stoppedByScript);
        EXPECT_EQ(comp.g.end, GameEnd::Esc);
        EXPECT_TRUE(comp.host.throws.empty());
        EXPECT_EQ(comp.host.keys.size(), keys.back() == "RIGHT" ? 1u : 0u);
    }
}

TEST(RunUp, ThePanelShowsAtMost135Degrees) {
    // Frames of the angle key plus 149 more: the 150th angle step gives exactly 4.5, which does not
    // release; stop in the next frame's key read.
    Competition comp(1, 1, 1);
    comp.type(std::vector<std::string>{"LEFT"} + idleFrames(149));
    EXPECT_EQ(comp.run(), Step::End);
    EXPECT_TRUE(comp.stoppedByScript);
    EXPECT_EQ(comp.state().angle, 4.5f);
    EXPECT_EQ(textRow(comp.g.display, 1).rfind("Keihään kulma: 135 ", 0), 0u);
    EXPECT_EQ(comp.g.throwCounts.runFrames, 151);  // the 151st frame was stopped at its key read
}

// The same keys on a machine that cannot keep the pace: every frame costs more than a tick.
TEST(RunUp, ASlowRunUpIsScoredButCannotBecomeTheRecord) {
    const auto keys = alternate("a", "S", 40) + std::vector<std::string>{"LEFT"} + idleFrames(30) +
                      std::vector<std::string>{"RIGHT", "SPACE"};
    Competition fast(1, 1, 1), slow(1, 1, 1);
    slow.host.secondsPerClockRead = 0.03;
    fast.type(keys);
    slow.type(keys);
    runOneThrow(fast);
    runOneThrow(slow);

    ASSERT_EQ(fast.host.throws.size(), 1u);
    ASSERT_EQ(slow.host.throws.size(), 1u);
    EXPECT_FALSE(fast.host.throws[0].slow);
    EXPECT_TRUE(slow.host.throws[0].slow);
    EXPECT_EQ(slow.host.throws[0].distance, 74.13f);  // motion is counted in frames, not seconds
    EXPECT_EQ(slow.state().player(1).result(1), 74.13f);
    EXPECT_EQ(slow.state().player(1).bestRound, 1);

    EXPECT_EQ(fast.state().recordDistance, 74.13f);
    EXPECT_EQ(fast.state().recordHolder, "Ukko Heittonen");
    EXPECT_EQ(slow.state().recordDistance, 50);
    EXPECT_EQ(slow.state().recordHolder, "Testi");
    EXPECT_TRUE(slow.host.recordsSaved.empty());

    EXPECT_EQ(textRow(slow.g.display, 3), "Tulosta ei hyväksytä viralliseksi ennätykseksi");
    EXPECT_EQ(textRow(slow.g.display, 4), "koneesi hitauden takia...");
    EXPECT_EQ(textRow(fast.g.display, 3), "");
}

TEST(RunUp, TheSlowFlagWaitsForTheFirstStep) {
    // Standing still on a slow machine flags nothing; from the frame after the first step on it does.
    Competition still(1, 1, 1), stepped(1, 1, 1);
    still.host.secondsPerClockRead = 0.06;  // every reading a tick or more after the one before
    stepped.host.secondsPerClockRead = 0.06;
    still.type(idleFrames(20));
    stepped.type(idleFrames(20) + std::vector<std::string>{"a"});
    still.run();
    stepped.run();  // stops at the key read of frame 22, after that frame's slow detection
    EXPECT_EQ(still.state().slowFlag, 0);
    EXPECT_EQ(stepped.state().slowFlag, 1);
    EXPECT_EQ(stepped.state().runSpeed, 0.06f);
    EXPECT_EQ(textRow(stepped.g.display, 3), "");  // the notice comes in the frame after
}

}  // namespace
