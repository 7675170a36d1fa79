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

RowSpan PagePicture::update(const Display& display) {
    const PictureSize size = pictureSize(display.mode());
    const std::vector<uint8_t>& indices = pictureIndices(display, text_);
    const ChangedAreas changed = shown_.update(display.mode(), size, indices);
    if (size.width != size_.width || size.height != size_.height || layout_.width <= 0) {
        shown_.forget();  // not placed for this picture yet: all of it once it is
        return {};
    }
    mode_.resize(indices.size());
    // The page puts whole rows: from the first changed row to the last.
    Area rows{0, size.height, size.width, 0};
    for (const Area& area : changed) {
        rows.top = std::min(rows.top, area.top);
        rows.bottom = std::max(rows.bottom, area.bottom);
    }
    if (whole_) rows = {0, 0, size.width, size.height};
    whole_ = false;
    if (rows.empty()) return {};
    const size_t end = static_cast<size_t>(rows.bottom) * size.width;
    for (size_t i = static_cast<size_t>(rows.top) * size.width; i < end; ++i) mode_[i] = palette_[indices[i]];
    const Area out = scaler_.outputArea(size, layout_, rows);
    if (out.empty()) return {};
    const Area shown{0, out.top, layout_.width, out.bottom};
    scaler_.scale(indices, size, layout_, palette_, shown, &canvas_[static_cast<size_t>(shown.top) * layout_.width],
                  layout_.width);
    return {shown.top, shown.bottom};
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
