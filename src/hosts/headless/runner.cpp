// Placeholder runner until the headless host is written.
#include "hosts/headless/runner.h"

RunnerResult runHeadless(const RunnerOptions&) { return {}; }
bool writePicture(const Display&, const std::filesystem::path&) { return false; }
std::string textGrid(const Display&) { return {}; }
std::string stateJson(const GameState&) { return "{}"; }
