// The picture last shown, and where a new one differs from it.
#include "picture/shown_picture.h"

#include <algorithm>
#include <cstring>

ChangedAreas ShownPicture::update(ScreenMode mode, PictureSize size, const std::vector<uint8_t>& indices) {
    const int width = std::max(0, size.width);
    const int rows = size.height > 0 && width > 0 ? static_cast<int>(indices.size() / static_cast<size_t>(width)) : 0;
    if (!known_ || mode != mode_ || shown_.size() != indices.size()) {
        known_ = true;
        mode_ = mode;
        shown_ = indices;
        return rows > 0 ? ChangedAreas{{0, 0, width, rows}} : ChangedAreas{};
    }
    ChangedAreas bands;
    for (int row = 0; row < rows; ++row) {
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
