// The opening warning in the 320x200 mode.
#pragma once

#include "core/game.h"

// Shows the warning and waits for SPACE or ESC; then the start-up defaults.
Step runWarningScreen(Game& g);
