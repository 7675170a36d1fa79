// The main menu.
#pragma once

#include "core/game.h"

Step runMainMenu(Game& g);
