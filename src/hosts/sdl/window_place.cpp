// The window's remembered place, kept only where it is still on a screen.
#include "hosts/sdl/window_place.h"

#include <algorithm>

std::optional<WindowPlace> rememberedPlace(const WindowSettings& s, const std::vector<ScreenArea>& displays,
                                           int width) {
    if (s.display < 0 || s.display >= static_cast<int>(displays.size())) return std::nullopt;
    const ScreenArea& d = displays[static_cast<std::size_t>(s.display)];
    const int visibleWidth = std::min(s.x + width, d.x + d.width) - std::max(s.x, d.x);
    const bool topOnScreen = s.y >= d.y && s.y <= d.y + d.height - kGrip;
    if (visibleWidth < kGrip || !topOnScreen) return std::nullopt;
    return WindowPlace{s.x, s.y};
}
