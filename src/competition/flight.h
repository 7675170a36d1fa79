// The javelin's flight and the measured distance.
#pragma once

#include "core/game.h"

Step flightLoop(Game& g);
