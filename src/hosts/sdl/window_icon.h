// The window's icon: the game's own logo "V-99", drawn by the game itself on its title panel.
#pragma once

#include <cstdint>
#include <vector>

struct WindowIcon {
    int size = 0;                // width and height
    std::vector<uint32_t> argb;  // 0xAARRGGBB, row by row
};

// The logo cut from the main menu's title panel, each pixel of the 640 x 200 mode a block of 1 x 2 so
// that it keeps about its 4:3 shape, in the middle of a black square.
WindowIcon drawWindowIcon();
