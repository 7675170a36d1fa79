// The run-up: frames paced by the clock, the thrower's keys, the angle, the speed bar and the athlete.
#pragma once

#include "core/game.h"

Step runUpLoop(Game& g);
// Takes the angle as the release angle and hands over to the flight.
Step releaseJavelin(Game& g);
void drawAthlete(Game& g, int headColour, int bodyColour, int javelinColour);
void drawJavelin(Game& g, int colour);
void updateJavelinTilt(GameState& s);
