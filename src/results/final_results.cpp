// The final results ceremony (" TULOKSET"): a threshold falls in hundredths of a metre from ten metres
// above the best throw of all down to zero, and each player is written into the next row of the
// ranking when the threshold meets that player's best. Then the results are cleared and SPACE leads
// back to the main menu.
#include "results/final_results.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "screens/title_panel.h"

namespace {

// Pacing. The countdown has no timing of its own and would be over at once, so it is laid on the
// clock: its steps are spread evenly over kCountdownTicks timer ticks (27 ticks, about 1.48 s, for any
// best distance), and the ceremony holds kRowHoldTicks (9 ticks, about 0.49 s) after each listed row,
// so the rows appear one after another, the best first. With four players that is 27 + 4 * 9 = 63
// ticks, about 3.46 s, from "ODOTA..." to " PAINA  ".
constexpr long long kCountdownTicks = 27;
constexpr long long kRowHoldTicks = 9;

// The clock of the ceremony: its first reading and the ticks of the holds so far.
struct CeremonyClock {
    double start = 0;
    long long heldTicks = 0;

    // Waits until `ticks` whole ticks have passed since the start. The clock reads in whole ticks, so
    // half a tick short of the deadline is already the tick itself. Once the clock has restarted at
    // midnight the deadlines lie a day ahead: the rest of the ceremony then runs unpaced.
    void waitForTick(Game& g, long long ticks) const {
        if (g.clock.readClock() < start) return;
        g.clock.waitUntil(start + (static_cast<double>(ticks) - 0.5) * kTickSeconds, false);
    }
};

// One hundredth lower: times 100, down to a whole count of hundredths, minus 1, divided by 100, the
// result kept in single precision. The threshold always stands for a whole count of hundredths, but
// the single-precision number nearest to it may lie a hair below (0.53 is held as 0.52999997), and
// rounding that product down would skip a hundredth and never meet a distance of 0.52. So the count
// is first taken as the nearest whole number; then the threshold meets every stored distance exactly.
float lowerByOneHundredth(float threshold) {
    const double hundredths = std::round(static_cast<double>(threshold) * 100);
    return static_cast<float>((std::floor(hundredths) - 1) / 100);
}

// Each player's best is the result of the best round chosen after the throws; a player with no best
// round keeps the 0 that every finalBest holds between competitions. resultsTop is the largest of them.
void takeFinalBests(GameState& s) {
    for (int k = 1; k <= 4; ++k) {
        if (k > 1 && s.playerCount < k) continue;
        PlayerSlot& p = s.player(k);
        if (p.bestRound >= 1 && p.bestRound <= 6) p.finalBest = p.result(static_cast<int>(p.bestRound));
    }
    for (int k = 1; k <= 4; ++k) {
        bool notSmaller = true;
        for (int j = 1; j <= 4; ++j) notSmaller = notSmaller && !(s.player(k).finalBest < s.player(j).finalBest);
        if (notSmaller) s.resultsTop = s.player(k).finalBest;
    }
}

// The rank numbers of the players taking part, and "ODOTA..." while the countdown runs.
void drawRankingFrame(Game& g) {
    const GameState& s = g.state;
    Display& d = g.display;
    for (int k = 1; k <= 4; ++k) {
        if (k <= s.playerCount) printLineAt(d, 8 + k, 5, 15, std::to_string(k));
    }
    printLineAt(d, 20, 15, 15, g.say(Word::ResultsWait));
}

// Player k's name and best into the next row of the ranking.
void listPlayer(Display& d, GameState& s, int k) {
    const int row = 8 + static_cast<int>(s.resultsRow);
    printLineAt(d, row, 8, 15, s.player(k).name);
    d.moveCursor(row, 25);
    d.printNumber(s.player(k).finalBest);
    d.endLine();
    s.resultsRow = static_cast<double>(s.resultsRow) + 1;
    drawContentsFrame(d);  // a long name or distance may have covered part of its right edge
}

// The countdown: every hundredth from resultsTop + 10 down to 0.00, each one step, listing each player
// whose best the threshold meets.
void runCountdown(Game& g) {
    GameState& s = g.state;
    const double totalSteps = std::round(100.0 * s.resultsThreshold) + 1;
    CeremonyClock clock{g.clock.readClock(), 0};
    long long step = 0;
    long long pacedTicks = 0;
    while (!(s.resultsThreshold < 0)) {
        for (int k = 1; k <= 4; ++k) {
            if (k > s.playerCount || s.player(k).finalBest != s.resultsThreshold) continue;
            listPlayer(g.display, s, k);
            clock.heldTicks += kRowHoldTicks;
            clock.waitForTick(g, pacedTicks + clock.heldTicks);
        }
        s.resultsThreshold = lowerByOneHundredth(s.resultsThreshold);
        ++step;
        const auto due = static_cast<long long>(std::floor(static_cast<double>(step) * kCountdownTicks / totalSteps));
        if (due > pacedTicks) {
            pacedTicks = std::min(due, kCountdownTicks);
            clock.waitForTick(g, pacedTicks + clock.heldTicks);
        }
    }
}

// The end of a competition: the turn counters, the final bests and all results back to their start.
void clearResults(GameState& s) {
    s.currentRound = 1;
    s.currentPlayer = 0;
    for (PlayerSlot& p : s.slots) {
        p.finalBest = 0;
        p.results.fill(0);
    }
}

}  // namespace

Step runFinalResults(Game& g) {
    GameState& s = g.state;
    Display& d = g.display;

    drawTitlePanelWithHeader(g, g.say(Word::ResultsHeader));  // switches to the 640x200 mode itself
    takeFinalBests(s);
    d.setColour(15);
    s.resultsThreshold = static_cast<double>(s.resultsTop) + 10;
    s.resultsRow = 1;
    drawRankingFrame(g);
    runCountdown(g);

    d.setColour(12);
    d.moveCursor(20, 15);
    d.printText(g.say(Word::ResultsPress));
    d.endLine();

    announce(g, goOnPrompt(g, Step::FinalResults, {keys::kSpace}));
    // The results are cleared on every poll; doing it again and again shows nothing more than once.
    for (;;) {
        drawContentsFrame(d);
        clearResults(s);
        s.key = g.keyboard.pollKey();
        if (s.key == keys::kSpace) {
            d.clearScreen();
            return Step::MainMenu;
        }
    }
}
