// Placeholder: lands at once.
#include "competition/flight.h"

Step flightLoop(Game&) { return Step::ThrowResult; }
