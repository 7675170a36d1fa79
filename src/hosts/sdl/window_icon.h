// The game's icon, the window's and the desktop's alike: the logo "V-99" that the game itself draws on
// its title panel, cut out of the main menu, on a black square with rounded corners. The window sets it
// at its start; tools/make_icons writes it at the sizes a desktop's icon theme asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The logo's pixels as the title panel shows them.
struct GameLogo {
    int width = 0, height = 0;  // the pixels of the mode around the logo
    std::vector<bool> lit;      // width x height, row by row: the logo's colour here
    uint32_t colour = 0;        // 0xRRGGBB
    double stretch = 1;         // a pixel's height over its width when the mode is shown in 4:3
    bool at(int x, int y) const { return lit[static_cast<size_t>(y) * width + x]; }
};

// The logo, from the main menu the game draws; of no width when the panel shows none.
GameLogo cutLogo();

struct WindowIcon {
    int size = 0;                // width and height
    std::vector<uint32_t> argb;  // 0xAARRGGBB, row by row; the corners outside the rounded square clear
};

// The icon of size x size pixels: the logo in its 4:3 proportions in the middle of the rounded black
// square, sampled 6 x 6 times a pixel; at the small sizes its strokes (one pixel of the mode wide) are
// thickened to about one pixel of the icon, so that the logo stays visible instead of fading into the black.
WindowIcon drawIcon(const GameLogo& logo, int size);
// The window's icon: 128 pixels.
WindowIcon drawWindowIcon();
