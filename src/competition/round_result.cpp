// Placeholder: on to the next turn.
#include "competition/round_result.h"

Step finishThrow(Game&) { return Step::CompetitionScreen; }
void selectBestRounds(GameState&) {}
void updateRecord(Game&) {}
