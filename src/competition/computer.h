// The computer athlete's decisions for one run-up frame.
#pragma once

#include "core/game.h"

// Returns true when it released the javelin (the run-up then enters the flight).
bool computerStep(Game& g);
