// Placeholder: back to the main menu.
#include "results/final_results.h"

Step runFinalResults(Game&) { return Step::MainMenu; }
