// Where the window opens: at the place it was left, when that display is still there and the window
// would still be on it; otherwise centred.
#pragma once

#include <optional>
#include <vector>

#include "hosts/sdl/window_settings.h"

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;  // in the desktop's coordinates
};
struct WindowPlace {
    int x = 0, y = 0;
};

// The remembered place of a window of the given size, or nothing (open it centred). `displays` are the
// bounds of the displays there are now, by their numbers. The place is taken when its display is there
// and the window's top edge lies wholly on it, far enough in to be grabbed: at least kGrip pixels of its
// width on the display, and its top no lower than kGrip above the display's bottom.
inline constexpr int kGrip = 64;
std::optional<WindowPlace> rememberedPlace(const WindowSettings& settings, const std::vector<ScreenArea>& displays,
                                           int width);
