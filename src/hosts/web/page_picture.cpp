// The page's copy of the picture, updated by changed rows, and the screen's printed text.
#include "hosts/web/page_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace {

// A colour index's pixel in the canvas's byte order (red first in memory, the machine little-endian).
uint32_t rgbaOf(int index) {
    const uint32_t rgb = kVgaPalette[index & 15];
    return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16);
}

uint32_t rgbaOfArgb(uint32_t argb) {
    return (argb & 0xFF00FF00u) | (argb & 0xFF) << 16 | ((argb >> 16) & 0xFF);
}

bool sameCells(const std::vector<TextCell>& a, const std::vector<TextCell>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TextCell& x, const TextCell& y) {
        return x.ch == y.ch && x.colour == y.colour && x.printed == y.printed;
    });
}

}  // namespace

const std::vector<RowRun>& PagePicture::update(const Display& display) {
    runs_.clear();
    const ScreenMode mode = display.mode();
    const bool newMode = !shownOnce_ || mode != mode_;
    shownOnce_ = true;
    mode_ = mode;
    size_ = pictureSize(mode);
    const size_t count = static_cast<size_t>(size_.width) * size_.height;
    if (rgba_.size() != count) rgba_.assign(count, rgbaOf(0));
    if (newMode) {
        indices_.clear();
        cells_.clear();
    }
    if (mode == ScreenMode::Text)
        updateText(display);
    else
        updateGraphics(display);
    return runs_;
}

void PagePicture::updateGraphics(const Display& display) {
    const std::vector<uint8_t>& pixels = display.pixels();
    const int width = size_.width;
    const bool whole = indices_.size() != pixels.size();
    uint32_t palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = rgbaOf(i);
    for (int y = 0; y < size_.height; ++y) {
        const size_t start = static_cast<size_t>(y) * width;
        if (start + width > pixels.size()) break;
        const uint8_t* row = &pixels[start];
        if (!whole && std::memcmp(row, &indices_[start], static_cast<size_t>(width)) == 0) continue;
        uint32_t* out = &rgba_[start];
        for (int x = 0; x < width; ++x) out[x] = palette[row[x] & 15];
        if (!runs_.empty() && runs_.back().first + runs_.back().count == y)
            ++runs_.back().count;
        else
            runs_.push_back({y, 1});
    }
    indices_ = pixels;
}

void PagePicture::updateText(const Display& display) {
    if (!cells_.empty() && sameCells(cells_, display.cells())) return;
    cells_ = display.cells();
    renderPicture(display, argb_);
    std::transform(argb_.begin(), argb_.end(), rgba_.begin(), rgbaOfArgb);
    addWholePicture();
}

void PagePicture::addWholePicture() { runs_.assign(1, RowRun{0, size_.height}); }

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
