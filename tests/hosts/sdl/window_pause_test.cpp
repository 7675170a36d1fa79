// The window's pause: the reasons that hold it, the time it leaves out, its title; and when the cursor shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/sdl/window_pause.h"

namespace {

// Events at moments: 'm'/'M' minimised/restored, 'f'/'F' focus lost/gained, 'p' the Pause key.
struct Event {
    char what;
    int64_t at;
};

WindowPause played(const std::vector<Event>& events) {
    WindowPause pause;
    for (const Event& e : events) {
        switch (e.what) {
            case 'm': pause.set(WindowPause::Minimised, true, e.at); break;
            case 'M': pause.set(WindowPause::Minimised, false, e.at); break;
            case 'f': pause.set(WindowPause::FocusLost, true, e.at); break;
            case 'F': pause.set(WindowPause::FocusLost, false, e.at); break;
            case 'p': pause.set(WindowPause::PauseKey, !pause.holds(WindowPause::PauseKey), e.at); break;
        }
    }
    return pause;
}

TEST(WindowPause, PausedWhileAnyReasonHoldsAndItsTimeLeftOut) {
    const struct {
        const char* what;
        std::vector<Event> events;
        bool paused;
        int64_t pausedAt100;
    } cases[] = {
        {"running", {}, false, 0},
        {"minimised and restored", {{'m', 10}, {'M', 30}}, false, 20},
        {"minimised now", {{'m', 10}}, true, 90},
        {"minimise takes the focus too", {{'m', 10}, {'f', 10}, {'M', 40}, {'F', 50}}, false, 40},
        {"the Pause key pauses and resumes", {{'p', 20}, {'p', 70}}, false, 50},
        {"the Pause key holds a pause across a restore", {{'p', 10}, {'m', 20}, {'M', 30}}, true, 90},
        {"a restore does not end the Pause key's pause, the key does",
         {{'p', 10}, {'m', 20}, {'M', 30}, {'p', 60}},
         false,
         50},
        {"focus gained twice", {{'f', 10}, {'F', 20}, {'F', 30}}, false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPause pause = played(c.events);
        EXPECT_EQ(pause.paused(), c.paused);
        EXPECT_EQ(pause.time().total(100), c.pausedAt100);
        EXPECT_EQ(std::string(pause.title()), c.paused ? "Vartemaani - 99 (tauko)" : "Vartemaani - 99");
    }
}

TEST(WindowPause, TheCursorHidesInFullScreenAndAfterTwoStillSeconds) {
    const struct {
        bool fullScreen;
        int64_t sinceMotion;
        bool shown;
    } cases[] = {
        {false, 0, true},
        {false, kCursorIdleNanos - 1, true},
        {false, kCursorIdleNanos, false},
        {false, 60 * kCursorIdleNanos, false},
        {true, 0, false},
        {true, kCursorIdleNanos, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cursorShown(c.fullScreen, c.sinceMotion), c.shown) << c.fullScreen << " " << c.sinceMotion;
}

}  // namespace
