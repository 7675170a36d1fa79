// The final results ceremony on a small fake host: the ranking's order, its texts and colours, the
// clearing of the results, the wait for SPACE and the pacing of the countdown on the clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game.h"
#include "platform/cp437.h"
#include "platform/number_format.h"
#include "results/final_results.h"
#include "screens/screen_checks.h"
#include "support/fake_host.h"
#include "support/headless_fixture.h"

namespace {

// Notes the clock reading at which each ranking row first stands on the screen, and the reading at the
// first keyboard read, which comes right after " PAINA  " is shown.
class CeremonyHost : public FakeHost {
public:
    double start = -1;
    double pressShown = -1;
    std::vector<double> rowShown;
    long reads = 0;

    double clockSeconds() override {
        // A ceremony is over in a few thousand readings; one that waits for much longer is ended here.
        if (++reads > 200000) throw HostStop{HostEnd::TimeLimit};
        const double t = FakeHost::clockSeconds();
        if (start < 0) start = t;
        std::size_t rows = 0;
        while (rows < 4 && display_->cells()[static_cast<std::size_t>(8 + rows) * 80 + 7].printed) ++rows;
        while (rowShown.size() < rows) rowShown.push_back(t);
        return t;
    }
    void keyboardRead(KeyQueue& queue, KeyRead kind) override {
        if (pressShown < 0) pressShown = seconds;
        FakeHost::keyboardRead(queue, kind);
    }
};

struct Ceremony {
    CeremonyHost host;
    Game g{host, host};
    Step next = Step::End;
    bool stoppedByHost = false;

    // Players with the given bests, each thrown in round 2 (a best of 0 too); 3 rounds were set.
    explicit Ceremony(const std::vector<float>& bests) {
        GameState& s = g.state;
        s.playerCount = static_cast<float>(bests.size());
        s.roundSetting = 4;
        s.currentRound = 4;
        s.currentPlayer = 1;
        s.recordHolder = cp437("Ukko Heittonen");
        s.recordDistance = 90.5;
        const char* const names[4] = {"Aino", "Bertta", "Cecilia", "Dora"};
        for (std::size_t k = 0; k < bests.size(); ++k) {
            PlayerSlot& p = s.slots[k];
            p.name = cp437(names[k]);
            p.results = {1.5f, bests[k], 0.25f, 0, 0, 0};
            p.bestRound = 2;
            p.boardBest = bests[k];
        }
    }

    // Runs the ceremony with these keystrokes at its keyboard reads; when they are used up the host ends it.
    void run(std::vector<std::string> keys) {
        host.keys.assign(keys.begin(), keys.end());
        try {
            next = runFinalResults(g);
        } catch (const HostStop&) {
            stoppedByHost = true;
        }
    }
    const Display& d() const { return g.display; }
};

// Rank r shows the name at column 8 and the distance as a number at column 25 of row 8 + r, in white.
void expectRank(const Display& d, int rank, const std::string& name, float best) {
    EXPECT_TRUE(itemAt(d, 8 + rank, 8, 15, name)) << "rank " << rank;
    EXPECT_TRUE(itemAt(d, 8 + rank, 25, 15, formatNumber(best, 7) + " ")) << "rank " << rank;
}

}  // namespace

TEST(FinalResults, EqualBestsInSlotOrderAndTheScreenAroundThem) {
    Ceremony c({85.23f, 62.1f, 85.23f});
    c.run({"", "\x1b", "x"});
    ASSERT_TRUE(c.stoppedByHost);  // ESC and other keys do not end the wait
    const Display& d = c.d();
    EXPECT_EQ(d.mode(), ScreenMode::Menu640x200);
    EXPECT_TRUE(itemAt(d, 7, 13, 3, " TULOKSET"));
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(itemAt(d, 8 + k, 5, 15, std::to_string(k)));
    EXPECT_TRUE(cellEmpty(d, 12, 5));
    expectRank(d, 1, "Aino", 85.23f);
    expectRank(d, 2, "Cecilia", 85.23f);
    expectRank(d, 3, "Bertta", 62.1f);
    EXPECT_TRUE(itemAt(d, 9, 25, 15, " 85.23 "));
    EXPECT_TRUE(itemAt(d, 11, 25, 15, " 62.1 "));
    EXPECT_TRUE(cellEmpty(d, 12, 8));
    EXPECT_TRUE(itemAt(d, 20, 15, 12, " PAINA  "));
    EXPECT_EQ(pixelColour(d, 30, 45), 6);
    EXPECT_TRUE(itemAt(d, 21, 37, 15, "ME:  Ukko Heittonen 90.5 m."));

    // The results of the competition are gone; the best rounds and the settings stay.
    const GameState& s = c.g.state;
    EXPECT_EQ(s.resultsTop, 85.23f);
    EXPECT_EQ(s.resultsRow, 4);
    EXPECT_LT(s.resultsThreshold, 0);
    EXPECT_EQ(s.currentRound, 1);
    EXPECT_EQ(s.currentPlayer, 0);
    EXPECT_EQ(s.playerCount, 3);
    for (const PlayerSlot& p : s.slots) {
        EXPECT_EQ(p.finalBest, 0);
        for (float r : p.results) EXPECT_EQ(r, 0);
    }
    EXPECT_EQ(s.player(1).bestRound, 2);
    EXPECT_EQ(s.player(2).boardBest, 62.1f);
}

TEST(FinalResults, ZerosComeLastAndEveryHundredthIsMet) {
    // 0.53 and 0.52 are held a hair below their hundredths; slot 2 never had a best round chosen.
    Ceremony c({0, 7.5f, 0.52f, 0.53f});
    c.g.state.player(2).bestRound = 0;
    c.run({});
    const Display& d = c.d();
    expectRank(d, 1, "Dora", 0.53f);
    expectRank(d, 2, "Cecilia", 0.52f);
    expectRank(d, 3, "Aino", 0);
    expectRank(d, 4, "Bertta", 0);
    EXPECT_TRUE(itemAt(d, 10, 25, 15, " .52 "));
    EXPECT_TRUE(itemAt(d, 12, 25, 15, " 0 "));

    // One player, a best of every hundredth from 0 to 12 m in turn: always listed, exactly once.
    for (int h = 0; h <= 1200; h += 1) {
        const float best = static_cast<float>(h / 100.0);
        Ceremony one({best});
        one.run({});
        ASSERT_TRUE(itemAt(one.d(), 9, 25, 15, formatNumber(best, 7) + " ")) << best;
        ASSERT_EQ(one.g.state.resultsRow, 2) << best;
    }
}

TEST(FinalResults, OnePlayerAndTheSlotsAboveTheCount) {
    Ceremony c({40.0f, 90.0f, 91.0f, 92.0f});
    c.g.state.playerCount = 1;
    c.run({});
    const Display& d = c.d();
    EXPECT_TRUE(itemAt(d, 9, 5, 15, "1"));
    EXPECT_TRUE(cellEmpty(d, 10, 5));
    expectRank(d, 1, "Aino", 40.0f);
    EXPECT_TRUE(cellEmpty(d, 10, 8));
    EXPECT_EQ(c.g.state.resultsTop, 40.0f);       // the others were not taken into the ranking
    EXPECT_EQ(c.g.state.player(4).result(2), 0);  // but their results are cleared too
}

TEST(FinalResults, LongNameIsWrittenAndTheFrameRestored) {
    Ceremony c({55.5f});
    c.g.state.player(1).name = cp437("Aleksanteri Ylikangas-Heikkilä");  // reaches column 37
    c.run({});
    const Display& d = c.d();
    EXPECT_TRUE(itemAt(d, 9, 8, 15, "Aleksanteri Ylika"));
    EXPECT_TRUE(itemAt(d, 9, 25, 15, " 55.5 "));
    EXPECT_TRUE(itemAt(d, 9, 31, 15, "eikkilä"));
    for (int y = 64; y <= 71; ++y) EXPECT_EQ(pixelColour(d, 250, y), 6) << y;  // the frame across row 9
}

TEST(FinalResults, SpaceClearsTheScreenAndLeadsToTheMainMenu) {
    Ceremony c({12.34f, 56.78f});
    c.run({"a", "\x1b", " "});
    ASSERT_FALSE(c.stoppedByHost);
    EXPECT_EQ(c.next, Step::MainMenu);
    ASSERT_EQ(c.d().mode(), ScreenMode::Menu640x200);  // cleared in its mode, not left for the text mode
    for (const TextCell& cell : c.d().cells()) EXPECT_FALSE(cell.printed);
    for (uint8_t p : c.d().pixels()) ASSERT_EQ(p, 0);
    EXPECT_EQ(c.g.state.player(2).result(2), 0);
}

TEST(FinalResults, RowsAppearOneAfterAnotherWithinFourSeconds) {
    struct Case {
        std::vector<float> bests;
    } cases[] = {
        {{85.23f, 62.1f, 85.23f}}, {{120.0f, 120.0f, 120.0f, 120.0f}}, {{0, 0, 0, 0}}, {{299.99f, 0.01f}}, {{3.5f}},
    };
    for (const Case& k : cases) {
        Ceremony c(k.bests);
        c.run({});
        const CeremonyHost& h = c.host;
        ASSERT_EQ(h.rowShown.size(), k.bests.size());
        EXPECT_GT(h.rowShown[0], h.start);
        for (std::size_t i = 1; i < h.rowShown.size(); ++i) {
            EXPECT_GE(h.rowShown[i] - h.rowShown[i - 1], 0.45) << "row " << i + 1;  // a visible pace
        }
        EXPECT_GE(h.pressShown - h.rowShown.back(), 0.45);  // the last row, too, stands alone a while
        EXPECT_LE(h.pressShown - h.start, 4.0);
    }
}

TEST(FinalResults, CeremonyOverMidnightDoesNotWaitForADay) {
    Ceremony c({85.23f, 62.1f, 85.23f, 10.0f});
    c.host.seconds = 86398.5;  // the clock restarts at 0 while the rows are listed
    c.run({});
    ASSERT_EQ(c.host.rowShown.size(), 4u);
    EXPECT_LT(c.host.pressShown, 10.0);
    EXPECT_LT(c.g.clock.reads(), 20000u);
    expectRank(c.d(), 4, "Dora", 10.0f);
}
