// The page's copy of the picture, updated by the rows that changed, and the screen's printed text.
#include "hosts/web/page_picture.h"

#include <algorithm>

#include "platform/cp437.h"

namespace {

// The VGA palette with each colour's bytes red, green, blue, alpha in memory (the machine little-endian).
Palette canvasPalette() {
    Palette palette = opaquePalette();
    for (uint32_t& argb : palette) argb = (argb & 0xFF00FF00u) | (argb & 0xFF) << 16 | ((argb >> 16) & 0xFF);
    return palette;
}

}  // namespace

PagePicture::PagePicture() : palette_(canvasPalette()) {}

void PagePicture::place(PictureSize picture, const ScaleLayout& layout) {
    size_ = picture;
    layout_ = layout;
    canvas_.assign(static_cast<size_t>(std::max(0, layout.width)) * std::max(0, layout.height), palette_[0]);
    whole_ = true;
}

const std::vector<Area>& PagePicture::update(const Display& display) {
    canvasAreas_.clear();
    const PictureSize size = pictureSize(display.mode());
    const std::vector<uint8_t>& indices = pictureIndices(display, text_);
    ChangedAreas changed = shown_.update(display, indices);
    if (size.width != size_.width || size.height != size_.height || layout_.width <= 0) {
        shown_.forget();  // not placed for this picture yet: all of it once it is
        return canvasAreas_;
    }
    mode_.resize(indices.size());
    if (whole_) changed = {Area{0, 0, size.width, size.height}};
    whole_ = false;
    for (const Area& band : changed) {
        for (int y = band.top; y < band.bottom; ++y)
            for (int x = band.left; x < band.right; ++x) {
                const size_t i = static_cast<size_t>(y) * size.width + x;
                mode_[i] = palette_[indices[i]];
            }
        const Area area = scaler_.outputArea(size, layout_, band);
        if (area.empty()) continue;
        scaler_.scale(indices, size, layout_, palette_, area,
                      &canvas_[static_cast<size_t>(area.top) * layout_.width + area.left], layout_.width);
        canvasAreas_.push_back(area);
    }
    return canvasAreas_;
}

std::string screenText(const Display& display) {
    const ModeGeometry& g = display.geometry();
    const std::vector<TextCell>& cells = display.cells();
    std::string text;
    for (int row = 0; row < g.rows; ++row) {
        std::string line;
        for (int column = 0; column < g.columns; ++column) {
            const size_t index = static_cast<size_t>(row) * g.columns + column;
            const bool printed = index < cells.size() && cells[index].printed;
            line += printed ? static_cast<char>(cells[index].ch) : ' ';
        }
        const size_t begin = line.find_first_not_of(' ');
        if (begin == std::string::npos) continue;
        text += toUtf8(line.substr(begin, line.find_last_not_of(' ') - begin + 1)) + "\n";
    }
    return text;
}
