// The competition screen: the field, the scoreboard, the turn order and the throw panel.
#pragma once

#include "core/game.h"

Step showCompetitionScreen(Game& g);
void copyBoardBests(GameState& s);
void advanceTurn(GameState& s);
void resetThrow(GameState& s);
bool isCompetitionOver(const GameState& s);
void drawThrowPanel(Game& g);
