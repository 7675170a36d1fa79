// The opening warning in the 320x200 mode.
#pragma once

#include "core/game.h"

// Shows the warning and waits for SPACE or ESC.
void runWarningScreen(Game& g);
