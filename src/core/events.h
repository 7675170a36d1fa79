// What a run reports as it goes: the steps entered, each finished throw, each saved record. The runner's
// trace and the window's replay file listen; the game itself never reads them back.
#pragma once

#include <string>

#include "core/step.h"

// One finished throw, as finishThrow reports it.
struct ThrowReport {
    int player = 0;
    int round = 0;
    std::string name;  // code page 437
    float control = 0;
    float distance = 0;
    float releaseAngle = 0;
    float runSpeed = 0;
    bool slow = false;
    bool overrun = false;
    int runFrames = 0;
    int flightFrames = 0;
};

// Counts of the throw in progress, kept for its report.
struct ThrowCounts {
    int runFrames = 0;
    int flightFrames = 0;
    bool overrun = false;
};

// The listener of a run. Each call comes at the moment it names; the default listens to nothing.
class Events {
public:
    virtual ~Events() = default;
    virtual void onStep(Step /*step*/) {}
    virtual void onThrow(const ThrowReport& /*report*/) {}
    virtual void onRecordSaved(const std::string& /*holder*/, float /*distance*/) {}
};
