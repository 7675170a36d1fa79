// The game's icon, cut from the game's own title panel.
#include "hosts/sdl/window_icon.h"

#include <algorithm>
#include <cmath>

#include "flow/flow.h"
#include "picture/picture.h"

namespace {

constexpr int kWindowIconSize = 128;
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

// The logo laid in the icon's square, in units of one mode pixel's width.
struct Placement {
    const GameLogo& logo;
    double side;       // the square's side in units
    double left, top;  // where the logo lies in the square

    explicit Placement(const GameLogo& l) : logo(l) {
        const double content = std::max(double(l.width), l.height * l.stretch);
        side = content * 1.2;  // a margin of a tenth on each side
        left = (side - l.width) / 2;
        top = (side - l.height * l.stretch) / 2;
    }

    // A point of the square lies within `reach` units of a lit pixel of the logo.
    bool litNear(double ux, double uy, double reach) const {
        const double px = ux - left, py = (uy - top) / logo.stretch;
        const int rx = static_cast<int>(std::ceil(reach)), ry = static_cast<int>(std::ceil(reach / logo.stretch));
        for (int y = static_cast<int>(std::floor(py)) - ry; y <= static_cast<int>(std::floor(py)) + ry; ++y) {
            for (int x = static_cast<int>(std::floor(px)) - rx; x <= static_cast<int>(std::floor(px)) + rx; ++x) {
                if (x < 0 || y < 0 || x >= logo.width || y >= logo.height || !logo.at(x, y)) continue;
                // The distance from the point to the pixel's box, in units.
                const double dx = std::max({0.0, x - px, px - (x + 1)});
                const double dy = std::max({0.0, y - py, py - (y + 1)}) * logo.stretch;
                if (std::hypot(dx, dy) <= reach) return true;
            }
        }
        return false;
    }
};

}  // namespace

GameLogo cutLogo() {
    DrawingOnlyHost host;
    Events events;
    Game g(host, events);
    try {
        enterStep(Step::MainMenu, g);  // the title panel, then the menu's first key read
    } catch (const HostStop&) {
    }
    GameLogo logo;
    if (g.display.mode() != ScreenMode::Menu640x200) return logo;
    // The logo's bounds: its yellow pixels in the panel's top left corner.
    int left = kLogoRight, right = -1, top = kLogoBottom, bottom = -1;
    for (int y = 0; y < kLogoBottom; ++y) {
        for (int x = 0; x < kLogoRight; ++x) {
            if (g.display.pixel(x, y) != kLogoColour) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return logo;
    const PictureSize picture = pictureSize(ScreenMode::Menu640x200);
    logo.width = right - left + 1;
    logo.height = bottom - top + 1;
    logo.colour = kVgaPalette[kLogoColour];
    logo.stretch = (picture.width * 3.0) / (picture.height * 4.0);
    logo.lit.resize(static_cast<size_t>(logo.width) * logo.height);
    for (int y = 0; y < logo.height; ++y)
        for (int x = 0; x < logo.width; ++x)
            logo.lit[static_cast<size_t>(y) * logo.width + x] = g.display.pixel(left + x, top + y) == kLogoColour;
    return logo;
}

WindowIcon drawIcon(const GameLogo& logo, int size) {
    constexpr int kSamples = 6;
    WindowIcon icon;
    if (size <= 0) return icon;
    icon.size = size;
    icon.argb.assign(static_cast<size_t>(size) * size, 0);
    const Placement place(logo);
    const double unitsPerPixel = logo.width > 0 ? place.side / size : 0;
    const double reach = std::max(0.0, 0.45 * unitsPerPixel - 0.5);  // strokes about one icon pixel wide
    const double radius = size / 8.0;                                // the corners' radius, in icon pixels
    const uint32_t ink = logo.colour;
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            int inside = 0, inked = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = i + (sx + 0.5) / kSamples, y = j + (sy + 0.5) / kSamples;
                    // Outside the rounded square: clear.
                    const double cx = std::clamp(x, radius, size - radius), cy = std::clamp(y, radius, size - radius);
                    if (std::hypot(x - cx, y - cy) > radius) continue;
                    ++inside;
                    if (logo.width > 0 && place.litNear(x * unitsPerPixel, y * unitsPerPixel, reach)) ++inked;
                }
            }
            // The logo's samples over the black square; the corners' coverage is the alpha.
            const double n = std::max(inside, 1);
            const auto channel = [&](int shift) {
                return static_cast<uint32_t>(std::lround(((ink >> shift) & 0xFF) * inked / n)) << shift;
            };
            const uint32_t alpha = static_cast<uint32_t>(std::lround(255.0 * inside / (kSamples * kSamples)));
            icon.argb[static_cast<size_t>(j) * size + i] = alpha << 24 | channel(16) | channel(8) | channel(0);
        }
    }
    return icon;
}

WindowIcon drawWindowIcon() { return drawIcon(cutLogo(), kWindowIconSize); }
