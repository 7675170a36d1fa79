// The picture last shown, and the bands of rows of a new one that differ from it.
#include "hosts/common/shown_picture.h"

#include <algorithm>
#include <cstring>

ChangedRows ShownPicture::update(ScreenMode mode, PictureSize size, const std::vector<uint8_t>& indices) {
    const size_t width = static_cast<size_t>(std::max(0, size.width));
    const int rows = size.height > 0 && width > 0 ? static_cast<int>(indices.size() / width) : 0;
    if (!known_ || mode != mode_ || shown_.size() != indices.size()) {
        known_ = true;
        mode_ = mode;
        shown_ = indices;
        return rows > 0 ? ChangedRows{{0, rows}} : ChangedRows{};
    }
    ChangedRows bands;
    for (int row = 0; row < rows; ++row) {
        const size_t at = static_cast<size_t>(row) * width;
        if (std::memcmp(&shown_[at], &indices[at], width) == 0) continue;
        std::memcpy(&shown_[at], &indices[at], width);
        if (!bands.empty() && row - bands.back().end < kBandGap)
            bands.back().end = row + 1;
        else
            bands.push_back({row, row + 1});
    }
    if (bands.size() > kMostBands) bands = {{bands.front().begin, bands.back().end}};
    return bands;
}
