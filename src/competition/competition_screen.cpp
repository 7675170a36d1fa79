// The competition screen: the side view of the field, the scoreboard, the turn order, the throw state
// reset before every throw, and the throw panel that the run-up prints on every frame.
#include "competition/competition_screen.h"

#include <cmath>

namespace {

// The field: throwing-line mark, ground line, sky, the red scale under the speed bar, distance labels.
void drawField(Display& d) {
    d.drawLine(155, 301, 155, 310, 15);  // the mark hangs 5 pixels beyond the line itself (x = 150)
    d.drawLine(0, 301, 650, 301, 15);    // the part beyond x = 639 falls off the screen
    d.floodFill(50, 50, 3, 15);          // the sky: every line above the ground line
    d.setColour(15);
    for (int x = 20; x <= 120; x += 20) d.drawLine(x, 322, x, 330, 4);  // speeds 0.4 to 2.4
    static const char* const kLabels[5] = {"20", "40", "60", "80", "100"};
    for (int i = 0; i < 5; ++i) {
        d.moveCursor(20, 30 + 10 * i);
        d.printText(kLabels[i]);
        d.endLine();
    }
}

// Every player's best so far, on a black box that blanks the sky behind the rows.
void drawScoreboard(Game& g) {
    GameState& s = g.state;
    Display& d = g.display;
    const int players = static_cast<int>(s.playerCount);
    d.fillBox(425, 0, 650, 16.0 * s.playerCount, 0);
    for (int k = 1; k <= players; ++k) {
        d.setColour(15);
        d.moveCursor(k, 55);
        d.printText(s.player(k).name);
        d.endLine();
        d.moveCursor(k, 73);
        d.printNumber(s.player(k).boardBest);
        d.endLine();
    }
}

}  // namespace

Step showCompetitionScreen(Game& g) {
    Display& d = g.display;
    d.setScreenMode(ScreenMode::Field640x480);
    d.clearScreen();
    drawField(d);
    copyBoardBests(g.state);
    drawScoreboard(g);  // before the turn advances, so it includes the throw just made
    advanceTurn(g.state);
    resetThrow(g.state);
    g.throwCounts = ThrowCounts{};
    return Step::RunUp;
}

void copyBoardBests(GameState& s) {
    for (int k = 1; k <= 4; ++k) {
        if (k > 1 && s.playerCount < k) break;  // player 1 always, the others while they take part
        PlayerSlot& p = s.player(k);
        for (int round = 1; round <= 6; ++round)
            if (p.bestRound == round) p.boardBest = p.result(round);
    }
}

void advanceTurn(GameState& s) {
    if (s.currentPlayer == s.playerCount) {  // the round is complete
        s.currentRound = s.currentRound + 1.0;
        s.currentPlayer = 0;
    }
    s.currentPlayer = s.currentPlayer + 1.0;
    const PlayerSlot& p = s.player(static_cast<int>(s.currentPlayer));
    s.currentName = p.name;
    s.currentHand = p.hand;
}

void resetThrow(GameState& s) {
    // stepKeyA, stepKeyB, tickPhase and nextTick carry over from the throw before.
    s.athleteX = 5;
    s.javelinY = 285;
    s.runSpeed = 0;
    s.javelinTilt = 0;
    s.slowFlag = 0;
    s.angle = 0;
    s.angleRising = 0;
    s.releaseAngle = 0;
    s.legSwingUp = 0;
    s.legSwing = 0;
    s.distance = 0;
    s.computerTurn = 0;
}

bool isCompetitionOver(const GameState& s) { return s.currentRound == s.roundSetting; }

void drawThrowPanel(Game& g) {
    GameState& s = g.state;
    Display& d = g.display;
    d.moveCursor(22, 20);
    d.setColour(15);
    d.printText(s.currentName);
    d.endLine();

    d.moveCursor(23, 20);
    d.setColour(15);
    d.printText(g.say(Word::RoundLabel));
    d.printNumber(s.currentRound);
    d.endLine();

    d.moveCursor(1, 1);
    d.setColour(15);
    d.printText(g.say(Word::AngleLabel));
    d.printNumber(std::trunc(30.0 * s.angle));  // whole degrees, truncated toward zero
    d.endLine();

    d.moveCursor(25, 20);
    d.setColour(15);
    d.printText(g.say(Word::FieldRecord));
    d.printText(s.recordHolder);
    d.printNumber(s.recordDistance);
    d.printText(g.say(Word::MetresUnit));
    d.endLine();

    // The thrower's earlier rounds, the marked best one in light grey.
    const PlayerSlot& p = s.player(static_cast<int>(s.currentPlayer));
    for (int k = 1; k <= 6; ++k) {
        d.setColour(p.bestRound == k ? 7 : 15);
        if (k + 1 <= s.currentRound) {
            d.moveCursor(21 + k, 60);
            d.printNumber(p.result(k));
            d.endLine();
        }
    }
}
