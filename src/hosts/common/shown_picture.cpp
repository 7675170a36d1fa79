// The picture last shown, and the rows of a new one that differ from it.
#include "hosts/common/shown_picture.h"

#include <algorithm>
#include <cstring>

RowSpan ShownPicture::update(ScreenMode mode, PictureSize size, const std::vector<uint8_t>& indices) {
    const size_t width = static_cast<size_t>(std::max(0, size.width));
    const int rows = size.height > 0 && width > 0 ? static_cast<int>(indices.size() / width) : 0;
    if (!known_ || mode != mode_ || shown_.size() != indices.size()) {
        known_ = true;
        mode_ = mode;
        shown_ = indices;
        return {0, rows};
    }
    const auto same = [&](int row) {
        const size_t at = static_cast<size_t>(row) * width;
        return std::memcmp(&shown_[at], &indices[at], width) == 0;
    };
    int begin = 0;
    while (begin < rows && same(begin)) ++begin;
    if (begin == rows) return {rows, rows};
    int end = rows;
    while (end > begin + 1 && same(end - 1)) --end;
    const size_t from = static_cast<size_t>(begin) * width, to = static_cast<size_t>(end) * width;
    std::copy(indices.begin() + static_cast<std::ptrdiff_t>(from), indices.begin() + static_cast<std::ptrdiff_t>(to),
              shown_.begin() + static_cast<std::ptrdiff_t>(from));
    return {begin, end};
}
