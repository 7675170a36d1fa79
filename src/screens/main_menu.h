// The main menu and the instructions screen.
#pragma once

#include "core/game.h"

Step runMainMenu(Game& g);
void redrawMainMenuItems(Game& g);
Step runInstructionsScreen(Game& g);
