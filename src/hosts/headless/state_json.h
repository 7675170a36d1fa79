// The runner's state file: the whole GameState as one JSON object.
#pragma once

#include <string>

#include "core/game_state.h"

// Every field of kStateFields by its name, "slots" first with each slot's fields of kSlotFields.
std::string stateJson(const GameState& state);
