// The display's picture as colour indices and in RGB: the framebuffer, or the text grid drawn with the
// 8x16 font.
#include "picture/picture.h"

#include <algorithm>

#include "platform/fonts.h"

namespace {

// The text mode: each cell its character in its colour on black, blank where nothing was printed.
void drawTextGrid(const Display& display, std::vector<uint8_t>& out) {
    const PictureSize size = pictureSize(ScreenMode::Text);
    out.assign(static_cast<size_t>(size.width) * size.height, 0);
    const ModeGeometry& g = display.geometry();
    const std::vector<TextCell>& cells = display.cells();
    for (int row = 0; row < g.rows; ++row) {
        for (int column = 0; column < g.columns; ++column) {
            const size_t index = static_cast<size_t>(row) * g.columns + column;
            const TextCell cell = index < cells.size() ? cells[index] : TextCell{};
            const uint8_t ch = cell.printed ? cell.ch : ' ';
            const uint8_t ink = cell.colour & 15;
            for (int y = 0; y < 16; ++y) {
                const uint8_t bits = kFont8x16[ch][y];
                uint8_t* line = &out[static_cast<size_t>(row * 16 + y) * size.width + column * 8];
                for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80 >> x)) ? ink : 0;
            }
        }
    }
}

}  // namespace

PictureSize pictureSize(ScreenMode mode) {
    const ModeGeometry& g = geometryOf(mode);
    if (mode == ScreenMode::Text) return {g.columns * 8, g.rows * 16};
    return {g.width, g.height};
}

Palette opaquePalette() {
    Palette palette{};
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = 0xFF000000u | kVgaPalette[i & 15];
    return palette;
}

const std::vector<uint8_t>& pictureIndices(const Display& display, std::vector<uint8_t>& text) {
    if (display.mode() == ScreenMode::Text) {
        drawTextGrid(display, text);
        return text;
    }
    const PictureSize size = pictureSize(display.mode());
    const std::vector<uint8_t>& pixels = display.pixels();
    if (pixels.size() == static_cast<size_t>(size.width) * size.height) return pixels;
    // A framebuffer of another size than its mode's picture: cut or filled with black to the picture.
    text.assign(static_cast<size_t>(size.width) * size.height, 0);
    std::copy_n(pixels.begin(), std::min(pixels.size(), text.size()), text.begin());
    return text;
}

void renderPicture(const Display& display, std::vector<uint32_t>& argb) {
    std::vector<uint8_t> text;
    const std::vector<uint8_t>& indices = pictureIndices(display, text);
    const Palette palette = opaquePalette();
    argb.resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) argb[i] = palette[indices[i]];
}
