// The start-up: the steps before the warning screen, and the defaults set when it is left.
#pragma once

#include "core/game.h"

// Seeds the generator from the clock, clears the screen, loads and tests the record.
Step runStartUp(Game& g);
// The start-up defaults, in their order, then the main menu.
Step runStartUpDefaults(Game& g);
