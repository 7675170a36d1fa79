// The picture already shown: which bands of rows of each next picture differ from it, in a run of
// pictures as a window shows them.
#include "hosts/common/shown_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr PictureSize kSize{4, 200};
constexpr int kGap = ShownPicture::kBandGap;

std::vector<uint8_t> blank() { return std::vector<uint8_t>(static_cast<size_t>(kSize.width) * kSize.height, 0); }

std::vector<uint8_t> with(std::vector<uint8_t> indices, std::initializer_list<int> rows, uint8_t colour = 9) {
    for (int y : rows) indices[static_cast<size_t>(y) * kSize.width + 1] = colour;
    return indices;
}

std::string text(const ChangedRows& bands) {
    std::string out;
    for (const RowSpan& b : bands) out += std::to_string(b.begin) + "-" + std::to_string(b.end) + " ";
    return out;
}

}  // namespace

TEST(ShownPicture, BandsOfRowsThatDifferFromTheLastShown) {
    const std::vector<uint8_t> a = blank();
    // Two rows with fewer unchanged rows between than a gap: one band; two more a whole gap apart: two.
    const std::vector<uint8_t> near = with(a, {5, 5 + kGap});
    const std::vector<uint8_t> apart = with(near, {100, 101 + kGap});
    const std::vector<uint8_t> top = with(apart, {0}, 4);
    std::vector<uint8_t> scattered = a;  // more bands than are sent apart
    for (int i = 0; i <= static_cast<int>(ShownPicture::kMostBands); ++i) scattered = with(scattered, {i * (kGap + 1) + 3});
    const struct {
        const char* what;
        ScreenMode mode;
        const std::vector<uint8_t>* picture;
        bool forgetFirst;
        ChangedRows bands;
    } steps[] = {
        {"the first picture: all of it", ScreenMode::Low320x200, &a, false, {{0, 200}}},
        {"the same again: nothing", ScreenMode::Low320x200, &a, false, {}},
        {"two rows close together: one band", ScreenMode::Low320x200, &near, false, {{5, 6 + kGap}}},
        {"what was sent is remembered", ScreenMode::Low320x200, &near, false, {}},
        {"two rows a gap apart: a band each", ScreenMode::Low320x200, &apart, false, {{100, 101}, {101 + kGap, 102 + kGap}}},
        {"the top row", ScreenMode::Low320x200, &top, false, {{0, 1}}},
        {"back to the first", ScreenMode::Low320x200, &a, false,
         {{0, 6 + kGap}, {100, 101}, {101 + kGap, 102 + kGap}}},  // the top row and row 5 close: one band
        {"too many bands: one from the first to the last", ScreenMode::Low320x200, &scattered, false,
         {{3, static_cast<int>(ShownPicture::kMostBands) * (kGap + 1) + 4}}},
        {"the same pixels in another mode: all of it", ScreenMode::Menu640x200, &scattered, false, {{0, 200}}},
        {"forgotten: all of it", ScreenMode::Menu640x200, &scattered, true, {{0, 200}}},
        {"and then nothing", ScreenMode::Menu640x200, &scattered, false, {}},
    };
    ShownPicture shown;
    for (const auto& step : steps) {
        if (step.forgetFirst) shown.forget();
        EXPECT_EQ(text(shown.update(step.mode, kSize, *step.picture)), text(step.bands)) << step.what;
    }
}
