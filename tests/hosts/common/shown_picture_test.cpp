// The picture already shown: which rows of each next picture differ from it, in a run of pictures as a
// window shows them.
#include "hosts/common/shown_picture.h"

#include <gtest/gtest.h>

namespace {

constexpr PictureSize kSize{8, 10};

std::vector<uint8_t> blank() { return std::vector<uint8_t>(static_cast<size_t>(kSize.width) * kSize.height, 0); }

std::vector<uint8_t> with(std::vector<uint8_t> indices, int x, int y, uint8_t colour) {
    indices[static_cast<size_t>(y) * kSize.width + x] = colour;
    return indices;
}

}  // namespace

TEST(ShownPicture, RowsThatDifferFromTheLastShown) {
    const std::vector<uint8_t> a = blank();
    const std::vector<uint8_t> b = with(with(a, 3, 5, 9), 7, 8, 2);  // rows 5 and 8
    const std::vector<uint8_t> c = with(b, 0, 0, 4);                 // and row 0
    const struct {
        const char* what;
        ScreenMode mode;
        const std::vector<uint8_t>* picture;
        bool forgetFirst;
        RowSpan rows;
    } steps[] = {
        {"the first picture: all of it", ScreenMode::Low320x200, &a, false, {0, 10}},
        {"the same again: nothing", ScreenMode::Low320x200, &a, false, {10, 10}},
        {"two rows changed: them and those between", ScreenMode::Low320x200, &b, false, {5, 9}},
        {"what was sent is remembered", ScreenMode::Low320x200, &b, false, {10, 10}},
        {"the top row", ScreenMode::Low320x200, &c, false, {0, 1}},
        {"back to the first: every row that differs", ScreenMode::Low320x200, &a, false, {0, 9}},
        {"the same pixels in another mode: all of it", ScreenMode::Menu640x200, &a, false, {0, 10}},
        {"forgotten: all of it", ScreenMode::Menu640x200, &a, true, {0, 10}},
        {"and then nothing", ScreenMode::Menu640x200, &a, false, {10, 10}},
    };
    ShownPicture shown;
    for (const auto& step : steps) {
        if (step.forgetFirst) shown.forget();
        const RowSpan rows = shown.update(step.mode, kSize, *step.picture);
        EXPECT_EQ(rows.begin, step.rows.begin) << step.what;
        EXPECT_EQ(rows.end, step.rows.end) << step.what;
        EXPECT_EQ(rows.empty(), step.rows.empty()) << step.what;
    }
}
