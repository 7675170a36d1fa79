// The computer athlete: in every run-up frame two fresh random values, weighted by the difficulty,
// decide whether to start the angle, whether to throw, and whether to take a step.
#include "competition/computer.h"

#include <cmath>

#include "competition/run_up.h"

bool computerStep(Game& g) {
    GameState& s = g.state;
    const PlayerSlot& p = s.player(static_cast<int>(s.currentPlayer));
    const double d = p.difficulty;
    s.computerTurn = 1;

    // floor: neither product is ever negative, so rounding down takes its whole part.
    const double r1 = g.random.nextRandom();
    s.aiPaceRoll = std::floor((d * r1) * 1.7);
    const double r2 = g.random.nextRandom();
    s.aiStopBias = std::floor((d * r2) * 2);

    if (s.athleteX > 10.0 * s.aiStopBias + 40) s.angleRising = 1;
    // The angle test looks at the angle of the previous frame: the 67th step (2.0099986) is the first
    // past 2, and the javelin leaves in the next frame before its angle step.
    if (30.0 * s.angle > 60) {
        releaseJavelin(g);
        return true;
    }
    if (s.athleteX > 147 - 3.0 * s.aiStopBias) {
        releaseJavelin(g);
        return true;
    }
    // A step only while below 2.7: 45 steps stay just below it, so the top speed is 2.76.
    if (s.aiPaceRoll == p.difficulty && s.runSpeed < 2.7) s.runSpeed = s.runSpeed + 0.06;
    return false;
}
