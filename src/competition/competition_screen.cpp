// Placeholder: passes straight on to the run-up.
#include "competition/competition_screen.h"

Step showCompetitionScreen(Game&) { return Step::RunUp; }
void copyBoardBests(GameState&) {}
void advanceTurn(GameState&) {}
void resetThrow(GameState&) {}
bool isCompetitionOver(const GameState&) { return true; }
void drawThrowPanel(Game&) {}
