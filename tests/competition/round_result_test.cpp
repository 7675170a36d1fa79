// The best round of every slot and the record update, on the state alone.
#include <gtest/gtest.h>

#include <array>

#include "competition/round_result.h"
#include "competition_fixture.h"
#include "record/record.h"

namespace {

struct BestCase {
    const char* name;
    std::array<float, 6> results;
    float before;
    float expected;
};
void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }

class BestRound : public testing::TestWithParam<BestCase> {};

TEST_P(BestRound, IsTheRoundStrictlyAboveTheOtherFive) {
    const BestCase& c = GetParam();
    GameState s;
    s.playerCount = 1;  // slots above the player count are chosen too
    for (int slot = 1; slot <= 4; ++slot) {
        s.player(slot).results = c.results;
        s.player(slot).bestRound = c.before;
    }
    selectBestRounds(s);
    for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(s.player(slot).bestRound, c.expected) << "slot " << slot;
}

INSTANTIATE_TEST_SUITE_P(Table, BestRound,
                         testing::Values(BestCase{"TieKeepsTheFirst", {50, 60, 60, 0, 0, 0}, 2, 2},
                                         BestCase{"TieWithTheFirstRound", {60, 50, 60, 0, 0, 0}, 1, 1},
                                         BestCase{"FirstAboveZero", {0, 0, 45, 0, 0, 0}, 0, 3},
                                         BestCase{"AllZeroStaysUnmarked", {0, 0, 0, 0, 0, 0}, 0, 0},
                                         BestCase{"AllZeroKeepsAnEarlierCompetitionsMark", {0, 0, 0, 0, 0, 0}, 5, 5},
                                         BestCase{"TiedAboveZeroKeepsTheOldMark", {30, 30, 0, 0, 0, 0}, 4, 4},
                                         BestCase{"LaterRoundBeatsByAHundredth", {62.1f, 62.11f, 0, 0, 0, 0}, 1, 2},
                                         BestCase{"SixthRound", {1, 2, 3, 4, 5, 5.01f}, 5, 6}),
                         [](const testing::TestParamInfo<BestCase>& info) { return std::string(info.param.name); });

TEST(BestRound, EachSlotOnItsOwnResults) {
    GameState s;
    s.player(1).results = {10, 20, 0, 0, 0, 0};
    s.player(2).results = {0, 0, 0, 0, 0, 0};
    s.player(3).results = {7, 0, 0, 0, 0, 0};
    s.player(4).bestRound = 6;
    selectBestRounds(s);
    EXPECT_EQ(s.player(1).bestRound, 2);
    EXPECT_EQ(s.player(2).bestRound, 0);
    EXPECT_EQ(s.player(3).bestRound, 1);
    EXPECT_EQ(s.player(4).bestRound, 6);
}

struct RecordCase {
    const char* name;
    float control, distance, slowFlag;
    bool becomesRecord;
    const char* savedLine = "";  // the record file's line when it becomes the record
};
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordUpdate : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordUpdate, OnlyAHumanBeyondTheRecordAtFullPace) {
    const RecordCase& c = GetParam();
    Competition comp(2, 3);
    GameState& s = comp.state();
    s.currentPlayer = 2;
    s.currentName = "Ville \"Viima\" V";
    s.player(2).control = c.control;
    s.distance = c.distance;
    s.slowFlag = c.slowFlag;
    s.recordHolder = "Testi";
    s.recordDistance = 70.5f;
    updateRecord(comp.g);
    const auto file = comp.g.directory / kRecordFileName;
    if (c.becomesRecord) {
        EXPECT_EQ(s.recordDistance, c.distance);
        EXPECT_EQ(s.recordHolder, "Ville 'Viima' V");
        ASSERT_EQ(comp.host.recordsSaved.size(), 1u);
        EXPECT_EQ(readFileText(file), c.savedLine);  // saved at once
    } else {
        EXPECT_EQ(s.recordDistance, 70.5f);
        EXPECT_EQ(s.recordHolder, "Testi");
        EXPECT_TRUE(comp.host.recordsSaved.empty());
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RecordUpdate,
                         testing::Values(RecordCase{"Human", 1, 70.51f, 0, true,
                                                    // value A = floor(70.51 - 37) - 15 letters, value B =
                                                    // floor(1999 x 70.51 / 113)
                                                    "\"Ville 'Viima' V\",70.5100021362305,18,1247\r\n"},
                                         RecordCase{"NeverConfigured", 0, 80, 0, false},
                                         RecordCase{"Computer", 2, 80, 0, false},
                                         RecordCase{"EqualToTheRecord", 1, 70.5f, 0, false},
                                         RecordCase{"Shorter", 1, 12, 0, false},
                                         RecordCase{"SlowMachine", 1, 80, 1, false}),
                         [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(FinishThrow, StoresTheResultForTheThrowerAndRound) {
    Competition comp(3, 4);
    GameState& s = comp.state();
    s.currentPlayer = 3;
    s.currentRound = 4;
    s.currentName = s.player(3).name;
    s.distance = 33.33f;
    s.player(3).results = {40, 0, 0, 0, 0, 0};
    s.player(3).bestRound = 1;
    comp.g.display.setScreenMode(ScreenMode::Field640x480);
    comp.type({"", "ESC", "a", "SPACE", "RIGHT"});
    EXPECT_EQ(finishThrow(comp.g), Step::CompetitionScreen);
    EXPECT_EQ(s.player(3).result(4), 33.33f);
    EXPECT_EQ(s.player(3).bestRound, 1);
    for (int k = 1; k <= 2; ++k)
        for (int round = 1; round <= 6; ++round) EXPECT_EQ(s.player(k).result(round), 0);
    EXPECT_EQ(textRow(comp.g.display, 22), "Metrit: 33.33");
    EXPECT_EQ(comp.host.keys.size(), 1u);  // the keys up to SPACE were read, the one after it waits
    ASSERT_EQ(comp.host.throws.size(), 1u);
    EXPECT_EQ(comp.host.throws[0].player, 3);
    EXPECT_EQ(comp.host.throws[0].round, 4);
    EXPECT_EQ(comp.host.throws[0].name, "Rolf Lanzer");
}

}  // namespace
