// The picture already shown: which bands of rows of each next picture differ from it, in a run of
// pictures as a window shows them.
#include "picture/shown_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr PictureSize kSize{16, 200};
constexpr int kGap = ShownPicture::kBandGap;

struct Dot {
    int x, y;
};

std::vector<uint8_t> blank() { return std::vector<uint8_t>(static_cast<size_t>(kSize.width) * kSize.height, 0); }

std::vector<uint8_t> with(std::vector<uint8_t> indices, std::initializer_list<Dot> dots, uint8_t colour = 9) {
    for (const Dot& d : dots) indices[static_cast<size_t>(d.y) * kSize.width + d.x] = colour;
    return indices;
}

std::string text(const ChangedAreas& areas) {
    std::string out;
    for (const Area& a : areas)
        out += std::to_string(a.left) + "," + std::to_string(a.top) + "-" + std::to_string(a.right) + "," +
               std::to_string(a.bottom) + " ";
    return out;
}

}  // namespace

TEST(ShownPicture, AreasThatDifferFromTheLastShown) {
    const std::vector<uint8_t> a = blank();
    // Two rows with fewer unchanged rows between than a gap: one band as wide as both changes; two more
    // a whole gap apart: two bands.
    const std::vector<uint8_t> near = with(a, {{3, 5}, {7, 5 + kGap}});
    const std::vector<uint8_t> apart = with(near, {{10, 100}, {2, 101 + kGap}});
    const std::vector<uint8_t> top = with(apart, {{0, 0}}, 4);
    std::vector<uint8_t> scattered = a;  // more bands than are sent apart
    for (int i = 0; i <= static_cast<int>(ShownPicture::kMostBands); ++i)
        scattered = with(scattered, {{i % kSize.width, i * (kGap + 1) + 3}});
    const int scatteredEnd = static_cast<int>(ShownPicture::kMostBands) * (kGap + 1) + 4;
    const struct {
        const char* what;
        ScreenMode mode;
        const std::vector<uint8_t>* picture;
        bool forgetFirst;
        ChangedAreas areas;
    } steps[] = {
        {"the first picture: all of it", ScreenMode::Low320x200, &a, false, {{0, 0, 16, 200}}},
        {"the same again: nothing", ScreenMode::Low320x200, &a, false, {}},
        {"two rows close together: one band", ScreenMode::Low320x200, &near, false, {{3, 5, 8, 6 + kGap}}},
        {"what was sent is remembered", ScreenMode::Low320x200, &near, false, {}},
        {"two rows a gap apart: a band each", ScreenMode::Low320x200, &apart, false,
         {{10, 100, 11, 101}, {2, 101 + kGap, 3, 102 + kGap}}},
        {"the top left pixel", ScreenMode::Low320x200, &top, false, {{0, 0, 1, 1}}},
        {"back to the first (the top row and row 5 close: one band)", ScreenMode::Low320x200, &a, false,
         {{0, 0, 8, 6 + kGap}, {10, 100, 11, 101}, {2, 101 + kGap, 3, 102 + kGap}}},
        {"too many bands: one around them all", ScreenMode::Low320x200, &scattered, false,
         {{0, 3, 16, scatteredEnd}}},
        {"the same pixels in another mode: all of it", ScreenMode::Menu640x200, &scattered, false, {{0, 0, 16, 200}}},
        {"forgotten: all of it", ScreenMode::Menu640x200, &scattered, true, {{0, 0, 16, 200}}},
        {"and then nothing", ScreenMode::Menu640x200, &scattered, false, {}},
    };
    ShownPicture shown;
    for (const auto& step : steps) {
        if (step.forgetFirst) shown.forget();
        EXPECT_EQ(text(shown.update(step.mode, kSize, *step.picture)), text(step.areas)) << step.what;
    }
}
