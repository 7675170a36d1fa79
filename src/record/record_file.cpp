// Placeholder until the record file is built: every start passes.
#include "record/record.h"

bool loadRecord(Game&) { return true; }
void saveRecord(Game&) {}
