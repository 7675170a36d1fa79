// Games of one human player at a chosen pace, as a person plays them: the steps' intervals uneven, the
// angle and the release chosen for the longest throw that does not run over the line. The run-up is
// worked out frame by frame by a simulation of the game's own arithmetic, which the runner then plays.
#pragma once

#include <string>
#include <vector>

// One run-up frame's key: none, a step key, the angle, the throw.
enum class FrameKey : char { None = '.', StepA = 'a', StepB = 's', Angle = '<', Throw = '>' };

struct RunUpOutcome {
    bool overrun = false;
    bool released = false;
    float distance = 0;  // metres, as the game truncates them
};
// The game's run-up and flight of one human throw from the competition's first turn (both step flags 0).
RunUpOutcome simulateThrow(const std::vector<FrameKey>& frames);

struct PacedThrow {
    std::vector<FrameKey> frames;
    float distance = 0;  // by the simulation
};
// Step frames at keysPerSecond (48.5 frames a second), each interval drawn with a spread of `spread` of
// itself (0: every interval the same), after `leading` steps at successive frames; and the angle and
// release frames that give the longest throw.
PacedThrow bestPacedThrow(double keysPerSecond, double spread, unsigned seed, int leading = 0);

// The runner script of one human player's one-round game ("Äijä <b>", layout "V") with the run-up's frames.
std::string pacedGameScript(const std::vector<FrameKey>& frames);
