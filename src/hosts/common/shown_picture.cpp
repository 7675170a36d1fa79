// The picture last shown, and the rows of a new one that differ from it.
#include "hosts/common/shown_picture.h"

#include <algorithm>
#include <cstring>

RowSpan ShownPicture::update(ScreenMode mode, PictureSize size, const std::vector<uint8_t>& indices) {
    const std::vector<RowSpan>& runs = updateRuns(mode, size, indices);
    if (runs.empty()) {
        const int rows = size.width > 0 ? static_cast<int>(indices.size() / static_cast<size_t>(size.width)) : 0;
        return {rows, rows};
    }
    return {runs.front().begin, runs.back().end};
}

const std::vector<RowSpan>& ShownPicture::updateRuns(ScreenMode mode, PictureSize size,
                                                     const std::vector<uint8_t>& indices) {
    runs_.clear();
    const size_t width = static_cast<size_t>(std::max(0, size.width));
    const int rows = size.height > 0 && width > 0 ? static_cast<int>(indices.size() / width) : 0;
    if (!known_ || mode != mode_ || shown_.size() != indices.size()) {
        known_ = true;
        mode_ = mode;
        shown_ = indices;
        if (rows > 0) runs_.push_back({0, rows});
        return runs_;
    }
    for (int row = 0; row < rows; ++row) {
        const size_t at = static_cast<size_t>(row) * width;
        if (std::memcmp(&shown_[at], &indices[at], width) == 0) continue;
        std::memcpy(&shown_[at], &indices[at], width);
        if (!runs_.empty() && runs_.back().end == row)
            ++runs_.back().end;
        else
            runs_.push_back({row, row + 1});
    }
    return runs_;
}
