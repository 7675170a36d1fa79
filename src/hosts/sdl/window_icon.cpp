// The window's icon, cut from the game's own title panel.
#include "hosts/sdl/window_icon.h"

#include <algorithm>

#include "flow/flow.h"
#include "hosts/common/picture.h"

namespace {

constexpr int kIconSize = 128;
constexpr int kBlockWidth = 1, kBlockHeight = 2;
// Where the logo stands on the panel: left of the credits' frame, above the contents' frame.
constexpr int kLogoRight = 270, kLogoBottom = 44;
constexpr int kLogoColour = 14;

// A machine that only lets the game draw: the first keyboard read ends the run.
class DrawingOnlyHost : public Host {
public:
    void keyboardRead(KeyQueue&, KeyRead) override { throw HostStop{HostEnd::ScriptUsedUp}; }
    double clockSeconds() override { return 43200; }
    void idle(double) override {}
};

}  // namespace

WindowIcon drawWindowIcon() {
    DrawingOnlyHost host;
    Events events;
    Game g(host, events);
    try {
        enterStep(Step::MainMenu, g);  // the title panel, then the menu's first key read
    } catch (const HostStop&) {
    }
    const ModeGeometry& mode = g.display.geometry();
    WindowIcon icon;
    icon.size = kIconSize;
    icon.argb.assign(static_cast<size_t>(kIconSize) * kIconSize, 0xFF000000u);
    if (g.display.mode() != ScreenMode::Menu640x200) return icon;

    // The logo's bounds: its yellow pixels in the panel's top left corner.
    int left = mode.width, right = -1, top = mode.height, bottom = -1;
    for (int y = 0; y < kLogoBottom; ++y) {
        for (int x = 0; x < kLogoRight; ++x) {
            if (g.display.pixel(x, y) != kLogoColour) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return icon;
    const int width = (right - left + 1) * kBlockWidth, height = (bottom - top + 1) * kBlockHeight;
    const int x0 = std::max(0, (kIconSize - width) / 2), y0 = std::max(0, (kIconSize - height) / 2);
    const uint32_t ink = 0xFF000000u | kVgaPalette[kLogoColour];
    for (int y = 0; y < std::min(height, kIconSize); ++y) {
        for (int x = 0; x < std::min(width, kIconSize); ++x) {
            if (g.display.pixel(left + x / kBlockWidth, top + y / kBlockHeight) == kLogoColour)
                icon.argb[static_cast<size_t>(y0 + y) * kIconSize + x0 + x] = ink;
        }
    }
    return icon;
}
