// The program flow: the start-up sequence, the dispatcher over the steps, and the program's end.
#pragma once

#include "core/game.h"

// How a run ended.
struct RunOutcome {
    EndReason reason;
    int exitStatus;   // 0, or non-zero for a run-stopping error
    int errorNumber;  // for EndReason::Error
    int place;
};

// Start-up steps 1 to 4: seed the generator from the clock, clear the screen, load and test the record.
Step runStartUp(Game& g);
// The start-up defaults set after the warning screen, in their order.
void setStartUpDefaults(GameState& s);
// Enters one step and returns the step that follows it.
Step enter(Step step, Game& g);
// Runs the whole program from its first start-up step to its end, display set back to the start-up mode.
RunOutcome runGame(Game& g);
