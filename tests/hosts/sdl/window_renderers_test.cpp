// The real window under Xvfb, once on the window's own surface ("software") and once with SDL's OpenGL
// renderer: for every way of scaling and a few window sizes, both show exactly the pixels of the scaler,
// with black around the picture's rectangle, so the cheaper way shows the very same picture.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_settings.h"
#include "picture/picture.h"
#include "picture/scaling.h"
#include "platform/display.h"

namespace {

// Every colour, and single-pixel detail where the sharp scaling blends: a checkerboard of colour pairs.
void drawDetail(Display& display, ScreenMode mode) {
    display.setScreenMode(mode);
    const ModeGeometry& g = display.geometry();
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) display.fillBox(x, y, x, y, ((x + y) % 2) ? (x / 8) % 16 : (y / 4) % 16);
}

// What the window must show: black, with the scaler's picture in the layout's rectangle.
std::vector<uint32_t> expectedWindow(const Display& display, Scaling scaling, int width, int height) {
    std::vector<uint8_t> text;
    const std::vector<uint8_t>& indices = pictureIndices(display, text);
    const PictureSize size = pictureSize(display.mode());
    const ScaleLayout layout = scaleLayout(scaling, size, width, height);
    std::vector<uint32_t> window(static_cast<size_t>(width) * height, 0xFF000000u);
    PictureScaler scaler;
    scaler.scale(indices, size, layout, opaquePalette(), &window[static_cast<size_t>(layout.y) * width + layout.x],
                 width);
    return window;
}

struct Shown {
    std::string renderer;
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

// The window opened with the renderer driver and the settings asked for, showing the display.
Shown showInWindow(const char* driver, const WindowSettings& settings, const Display& display) {
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("vm-renderers-" + std::to_string(getpid()));
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("SDL_RENDER_DRIVER", driver, 1);
    EXPECT_TRUE(saveWindowSettings(windowSettingsFile(), settings));
    Shown shown;
    {
        SdlHost host;
        std::string error;
        if (!host.open(error)) {
            ADD_FAILURE() << "no window: " << error;
            return shown;
        }
        host.attachDisplay(display);
        shown.renderer = host.rendererName();
        EXPECT_TRUE(host.readBackWindow(shown.argb, shown.width, shown.height)) << driver;
    }
    unsetenv("SDL_RENDER_DRIVER");
    std::filesystem::remove_all(config);
    return shown;
}

size_t differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
    return n;
}

}  // namespace

TEST(WindowRenderers, SoftwareAndOpenGlShowTheScalersPixels) {
    struct Case {
        ScreenMode mode;
        Scaling scaling;
        int width, height;
    };
    const Case cases[] = {
        {ScreenMode::Field640x480, Scaling::Sharp, 1280, 960},       // a whole multiple: no blending
        {ScreenMode::Low320x200, Scaling::Sharp, 1000, 700},         // blended down from 4 x 5 blocks
        {ScreenMode::Menu640x200, Scaling::Sharp, 801, 601},         // odd sizes
        {ScreenMode::Menu640x200, Scaling::WholeBlocks, 1000, 700},  // black borders all round
        {ScreenMode::Low320x200, Scaling::Nearest, 1000, 700},      {ScreenMode::Text, Scaling::Sharp, 900, 640},
    };
    for (const Case& c : cases) {
        Display display;
        drawDetail(display, c.mode);
        WindowSettings settings;
        settings.scaling = c.scaling;
        settings.width = c.width;
        settings.height = c.height;
        for (const char* driver : {"software", "opengl"}) {
            SCOPED_TRACE(std::string(driver) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                         std::string(scalingName(c.scaling)));
            const Shown shown = showInWindow(driver, settings, display);
            EXPECT_EQ(shown.renderer, driver);
            ASSERT_EQ(shown.width, c.width);
            ASSERT_EQ(shown.height, c.height);
            EXPECT_EQ(differences(shown.argb, expectedWindow(display, c.scaling, c.width, c.height)), 0u);
        }
    }
}
