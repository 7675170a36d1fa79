// The window's pause: its reasons, its paused time and its title.
#include "hosts/sdl/window_pause.h"

void WindowPause::set(Reason reason, bool on, int64_t nowNanos) {
    reasons_ = on ? reasons_ | reason : reasons_ & ~static_cast<unsigned>(reason);
    if (paused()) {
        time_.pause(nowNanos);
    } else {
        time_.resume(nowNanos);
    }
}

const char* WindowPause::title() const { return paused() ? "Vartemaani - 99 (tauko)" : "Vartemaani - 99"; }
