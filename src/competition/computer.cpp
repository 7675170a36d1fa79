// Placeholder: never releases.
#include "competition/computer.h"

bool computerStep(Game&) { return false; }
