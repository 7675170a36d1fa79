// The instructions screen.
#pragma once

#include "core/game.h"

Step runInstructionsScreen(Game& g);
