// The display's picture in RGB: the framebuffer in the VGA palette, or the text grid drawn with the 8x16 font.
#include "hosts/common/picture.h"

#include <algorithm>

#include "platform/fonts.h"

PictureSize pictureSize(ScreenMode mode) {
    const ModeGeometry& g = geometryOf(mode);
    if (mode == ScreenMode::Text) return {g.columns * 8, g.rows * 16};
    return {g.width, g.height};
}

void renderPicture(const Display& display, std::vector<uint32_t>& argb) {
    const PictureSize size = pictureSize(display.mode());
    argb.resize(static_cast<size_t>(size.width) * size.height);
    uint32_t palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = 0xFF000000u | kVgaPalette[i];

    if (display.mode() != ScreenMode::Text) {
        const std::vector<uint8_t>& pixels = display.pixels();
        const size_t n = std::min(argb.size(), pixels.size());
        const uint8_t* in = pixels.data();
        uint32_t* out = argb.data();
        for (size_t i = 0; i < n; ++i) out[i] = palette[in[i] & 15];
        std::fill(argb.begin() + static_cast<std::ptrdiff_t>(n), argb.end(), palette[0]);
        return;
    }

    // The text mode: each cell its character in its colour on black, blank where nothing was printed.
    const ModeGeometry& g = display.geometry();
    const std::vector<TextCell>& cells = display.cells();
    for (int row = 0; row < g.rows; ++row) {
        for (int column = 0; column < g.columns; ++column) {
            const size_t index = static_cast<size_t>(row) * g.columns + column;
            const TextCell cell = index < cells.size() ? cells[index] : TextCell{};
            const uint8_t ch = cell.printed ? cell.ch : ' ';
            const uint32_t ink = palette[cell.colour & 15];
            for (int y = 0; y < 16; ++y) {
                const uint8_t bits = kFont8x16[ch][y];
                uint32_t* out = &argb[static_cast<size_t>(row * 16 + y) * size.width + column * 8];
                for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? ink : palette[0];
            }
        }
    }
}
