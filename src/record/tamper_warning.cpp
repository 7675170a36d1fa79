// Placeholder until the tamper warning is built.
#include "record/record.h"

Step runTamperWarning(Game&) { return Step::End; }
