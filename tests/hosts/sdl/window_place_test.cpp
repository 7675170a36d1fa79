// The window's remembered place: kept on the same display where the window is still on it, else none.
#include <gtest/gtest.h>

#include "hosts/sdl/window_place.h"

namespace {

// The window is taken as 640 wide, so at x = -640 + kGrip exactly kGrip of its columns still show,
// and one pixel further left the place is dropped. Downwards the top may be at most 1080 - kGrip,
// and it may never be above the screen, not even by one pixel.
TEST(WindowPlace, KeptOnlyOnItsDisplayAndWhereTheWindowIsStillOnIt) {
    // Two screens side by side: 1920 x 1080, and 1280 x 1024 to its right.
    const std::vector<ScreenArea> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    // With one screen left, display 1 is past the end of the list, so the place is refused.
    const std::vector<ScreenArea> one = {{0, 0, 1920, 1080}};
    const struct {
        const char* what;
        int display, x, y;
        std::vector<ScreenArea> displays;
        bool kept;
    } cases[] = {
        {"never placed", -1, 0, 0, two, false},
        {"on the first screen", 0, 100, 50, two, true},
        {"on the second screen", 1, 2000, 100, two, true},
        {"the second screen is gone", 1, 2000, 100, one, false},
        {"a display number beyond those there are", 5, 100, 50, two, false},
        {"partly off the left edge, enough showing", 0, -640 + kGrip, 50, two, true},
        {"off the left edge", 0, -640 + kGrip - 1, 50, two, false},
        {"its top above the screen", 0, 100, -1, two, false},
        {"its top too near the bottom", 0, 100, 1080 - kGrip + 1, two, false},
        {"its top just high enough", 0, 100, 1080 - kGrip, two, true},
        {"on display 0 by number but its place on the other screen", 0, 2000, 100, two, false},
    };
    // Shared by the cases: each sets all three fields of the place, so nothing carries over from
    // the one before.
    WindowSettings s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.display = c.display;
        s.x = c.x;
        s.y = c.y;
        const std::optional<WindowPlace> place = rememberedPlace(s, c.displays, 640);
        // Stops the test on a mismatch; the checks below then only confirm that a kept place comes
        // back unmoved.
        ASSERT_EQ(place.has_value(), c.kept);
        if (place) {
            EXPECT_EQ(place->x, c.x);
            EXPECT_EQ(place->y, c.y);
        }
    }
}

}  // namespace
