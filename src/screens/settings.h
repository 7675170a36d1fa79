// The player settings screen with the name entry and its questions.
#pragma once

#include "core/game.h"

Step runSettingsScreen(Game& g);
