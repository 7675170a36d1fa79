// The end of every throw: the distance shown and stored, the best rounds, the record, the wait for SPACE.
#pragma once

#include "core/game.h"

Step finishThrow(Game& g);
void selectBestRounds(GameState& s);
// Makes the throw the new record and saves it when a human beat the record at the full pace.
void updateRecord(Game& g);
