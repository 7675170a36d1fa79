// The final results ceremony.
#pragma once

#include "core/game.h"

Step runFinalResults(Game& g);
