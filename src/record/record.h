// The standing record: the record file, its integrity values, and the endless tamper warning.
#pragma once

#include <string>

#include "core/game.h"

inline const char* const kRecordFileName = "vm.enk";

// Loads the four fields of the record file into the game state and tests the integrity values.
// Returns true when the test passes. A missing or short file is a run-stopping FatalError.
bool loadRecord(Game& g);
// Recomputes both integrity values and writes the record file anew; never leaves a half-written file.
void saveRecord(Game& g);
// Streams the warning lines forever; only the host (a signal, the window, the runner) ends it.
Step runTamperWarning(Game& g);
