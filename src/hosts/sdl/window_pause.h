// Whether the game in the window is paused, and why: minimised, the focus lost (when the settings say so)
// or the Pause key. While paused the game's PC stands switched off: its clock stands still (the time is
// left out of the time of day) and the title says so.
#pragma once

#include <cstdint>

#include "time_of_day/time_of_day.h"

class WindowPause {
public:
    enum Reason : unsigned { Minimised = 1, FocusLost = 2, PauseKey = 4 };

    // A reason begins (on) or ends; the game pauses while any reason holds.
    void set(Reason reason, bool on, int64_t nowNanos);
    bool paused() const { return reasons_ != 0; }
    bool holds(Reason reason) const { return (reasons_ & reason) != 0; }
    // The paused spans so far, for the time of day to leave out.
    const PausedTime& time() const { return time_; }
    // The window's title: "Vartemaani - 99", with " (tauko)" while paused.
    const char* title() const;

private:
    unsigned reasons_ = 0;
    PausedTime time_;
};

// Whether the mouse cursor shows over the window: never in full screen, and in a window only until it has
// stood still for two seconds.
inline constexpr int64_t kCursorIdleNanos = 2'000'000'000;
inline bool cursorShown(bool fullScreen, int64_t sinceMotionNanos) {
    return !fullScreen && sinceMotionNanos < kCursorIdleNanos;
}
