// The title panel behind every menu screen: logo, frames, credits and the standing record.
#pragma once

#include "core/game.h"

// Switches to 640x200, draws the whole panel and returns with the colour set to 3.
void drawTitlePanel(Game& g);
// "ME:  ", the holder, the distance as a number and "m." at row 21, column 37 in colour 15.
void printRecordLine(Game& g);
