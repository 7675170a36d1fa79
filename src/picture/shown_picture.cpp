// The picture last shown, and where a new one differs from it.
#include "picture/shown_picture.h"

#include <algorithm>
#include <cstring>

namespace {

int rowsOf(PictureSize size, const std::vector<uint8_t>& indices) {
    const int width = std::max(0, size.width);
    return size.height > 0 && width > 0 ? static_cast<int>(indices.size() / static_cast<size_t>(width)) : 0;
}

}  // namespace

ChangedAreas ShownPicture::update(ScreenMode mode, PictureSize size, const std::vector<uint8_t>& indices) {
    display_ = nullptr;
    const int width = std::max(0, size.width);
    const int rows = rowsOf(size, indices);
    if (!known_ || mode != mode_ || shown_.size() != indices.size()) {
        known_ = true;
        mode_ = mode;
        shown_ = indices;
        return rows > 0 ? ChangedAreas{{0, 0, width, rows}} : ChangedAreas{};
    }
    return compare(width, rows, indices, nullptr, 0);
}

ChangedAreas ShownPicture::update(const Display& display, const std::vector<uint8_t>& indices) {
    const ScreenMode mode = display.mode();
    const PictureSize size = pictureSize(mode);
    const std::vector<uint64_t>& drawn = display.rowVersions();
    const int rows = rowsOf(size, indices);
    const bool ownPixels = &indices == &display.pixels() && drawn.size() == static_cast<size_t>(rows);
    // The same display as the picture shown, not one made since in its place (whose versions start again).
    const bool sinceKnown = known_ && display_ == &display && display.version() >= displayVersion_ && mode == mode_ &&
                            shown_.size() == indices.size();
    ChangedAreas areas = ownPixels && sinceKnown
                             ? compare(std::max(0, size.width), rows, indices, drawn.data(), displayVersion_)
                             : update(mode, size, indices);
    display_ = ownPixels ? &display : nullptr;
    displayVersion_ = display.version();
    return areas;
}

ChangedAreas ShownPicture::compare(int width, int rows, const std::vector<uint8_t>& indices, const uint64_t* drawn,
                                   uint64_t since) {
    ChangedAreas bands;
    for (int row = 0; row < rows; ++row) {
        if (drawn && drawn[row] <= since) continue;  // not drawn over since: the same pixels
        uint8_t* shown = &shown_[static_cast<size_t>(row) * width];
        const uint8_t* now = &indices[static_cast<size_t>(row) * width];
        if (std::memcmp(shown, now, static_cast<size_t>(width)) == 0) continue;
        int left = 0, right = width;
        while (shown[left] == now[left]) ++left;
        while (shown[right - 1] == now[right - 1]) --right;
        std::memcpy(shown + left, now + left, static_cast<size_t>(right - left));
        if (!bands.empty() && row - bands.back().bottom < kBandGap) {
            Area& band = bands.back();
            band.bottom = row + 1;
            band.left = std::min(band.left, left);
            band.right = std::max(band.right, right);
        } else {
            bands.push_back({left, row, right, row + 1});
        }
    }
    if (bands.size() > kMostBands) {
        Area all = bands.front();
        for (const Area& band : bands) {
            all.left = std::min(all.left, band.left);
            all.right = std::max(all.right, band.right);
        }
        all.bottom = bands.back().bottom;
        bands = {all};
    }
    return bands;
}
