// The pace of a throw's steps: how fast people alternate two keys, and the rule the board draws from it.
//
// Measured rates of people (see docs/board.md for the sources): adults tap one index finger some 50 to 70
// times in 10 s (5 to 7 taps a second) in the clinical finger tapping test, and alternating two fingers
// is about half as fast again as one finger (Aoki and Kinoshita 2001), so most people's fastest
// alternation is some 10 to 11 a second; pianists tap faster than non-musicians (Aoki, Furuya and Kinoshita
// 2005). The board takes fair games up to 15 steps a second, half as fast again as most people's best, and
// sets its limit a fifth above that for the exceptional hand and for the unevenness of any person's
// strokes. Only counted steps are timed: a held key's repeat, or the same key again, adds nothing to a run-up.
#pragma once

#include <optional>
#include <vector>

#include "hosts/board/refusal.h"

// A throw's steps may come at most kStepsPerSecond a second over any span of its run-up, and
// kStepBurst more: a few keys typed while the game was not reading (between the turn's SPACE and its
// first frame) reach the run-up together and are taken one a frame.
inline constexpr double kStepsPerSecond = 18;
inline constexpr int kStepBurst = 4;

// The busiest span of a throw's steps: the steps within it and its length, and how far it goes beyond the
// rule (steps - kStepBurst - kStepsPerSecond * seconds; above 0 breaks the rule).
struct StepSpan {
    int steps = 0;
    double seconds = 0;
    double beyond = -kStepBurst;
};
// stepSeconds: each counted step's time, in order.
StepSpan busiestStepSpan(const std::vector<double>& stepSeconds);

// Why a throw's steps come faster than people alternate, or nothing when they do not.
std::optional<Refusal> paceRefusal(const std::vector<double>& stepSeconds);
