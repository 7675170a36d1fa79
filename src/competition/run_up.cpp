// Placeholder: the competition ends at once.
#include "competition/run_up.h"

Step runUpLoop(Game&) { return Step::FinalResults; }
Step releaseJavelin(Game&) { return Step::Flight; }
void drawAthlete(Game&, int, int, int) {}
void drawJavelin(Game&, int) {}
void updateJavelinTilt(GameState&) {}
