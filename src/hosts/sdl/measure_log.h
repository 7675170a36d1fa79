// The window's measuring log: what it costs to show the game, one JSON line at each step the game enters
// and at each finished throw, for scripts/measure-window to turn into figures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "core/events.h"
#include "hosts/sdl/sdl_host.h"

class MeasureLog : public Events {
public:
    // Writes to log (kept open by the caller); a null log writes nothing.
    MeasureLog(const SdlHost& host, FILE* log) : host_(host), log_(log) {}

    // {"step":NAME,"wallNs":..,"cpuNs":..}: the real time of day and the processor time of all the
    // window's threads so far, as the step starts; before it, once, {"firstPictureNs":..}, the real time
    // of day at which the window first showed a graphics picture.
    void onStep(Step step) override;
    // {"player":..,"round":..,"distance":..,"slow":..,"lostTicks":..,"renderer":..}: lostTicks are the clock
    // ticks the window lost by waking late since the previous throw.
    void onThrow(const ThrowReport& report) override;

    // {"screenshot":FILE,"hostCall":N}: a screenshot saved, and the game's call to its host it was taken in.
    void onScreenshot(const std::filesystem::path& file, uint64_t call);

private:
    const SdlHost& host_;
    FILE* log_;
    bool firstPictureWritten_ = false;
    long long lostTicksBefore_ = 0;
};
