// The picture already shown: which bands of rows of each next picture differ from it, in a run of
// pictures as a window shows them.
#include "picture/shown_picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
        {"two rows a gap apart: a band each",
         ScreenMode::Low320x200,
         &apart,
         false,
         {{10, 100, 11, 101}, {2, 101 + kGap, 3, 102 + kGap}}},
        {"the top left pixel", ScreenMode::Low320x200, &top, false, {{0, 0, 1, 1}}},
        {"back to the first (the top row and row 5 close: one band)",
         ScreenMode::Low320x200,
         &a,
         false,
         {{0, 0, 8, 6 + kGap}, {10, 100, 11, 101}, {2, 101 + kGap, 3, 102 + kGap}}},
        {"too many bands: one around them all", ScreenMode::Low320x200, &scattered, false, {{0, 3, 16, scatteredEnd}}},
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

// The rows the display drew over are all the rows that can change: after each of its operations, in every
// graphics mode, the areas found among the drawn rows alone are those found by comparing every row, and
// the picture kept as shown is the display's.
TEST(ShownPicture, TheDrawnRowsHoldEveryChange) {
    using Operation = std::function<void(Display&)>;
    struct Step {
        const char* what;
        Operation draw;
    };
    const std::vector<Step> steps = {
        {"a line", [](Display& d) { d.drawLine(10, 20, 300, 90, 4); }},
        {"a level line", [](Display& d) { d.drawLine(0, 150, 319, 150, 2); }},
        {"a line partly off the screen", [](Display& d) { d.drawLine(-50, -30, 40, 600, 5); }},
        {"a box", [](Display& d) { d.drawBox(30, 45, 250, 178, 6); }},
        {"a filled box", [](Display& d) { d.fillBox(100, 60, 140, 75, 3); }},
        {"a filled box over itself", [](Display& d) { d.fillBox(100, 60, 140, 75, 3); }},
        {"an ellipse", [](Display& d) { d.drawEllipse(160, 100, 40, 12, 0.5); }},
        {"a flood fill", [](Display& d) { d.floodFill(160, 100, 9, 12); }},
        {"text",
         [](Display& d) {
             d.moveCursor(3, 5);
             d.printText("Heitto");
         }},
        {"the same text again",
         [](Display& d) {
             d.moveCursor(3, 5);
             d.printText("Heitto");
         }},
        {"a number",
         [](Display& d) {
             d.moveCursor(4, 2);
             d.printNumber(85.23);
         }},
        {"the cursor's mark", [](Display& d) { d.invertCursorCell(); }},
        {"a scroll",
         [](Display& d) {
             d.moveCursor(24, 1);
             d.printText("x");
             d.endLine();
             d.printText("y");
         }},
        {"the screen cleared", [](Display& d) { d.clearScreen(); }},
        {"a line after the clear", [](Display& d) { d.drawLine(5, 5, 60, 7, 14); }},
    };
    for (const ScreenMode mode : {ScreenMode::Low320x200, ScreenMode::Menu640x200, ScreenMode::Field640x480}) {
        Display display;
        display.setScreenMode(mode);
        ShownPicture drawnRows, everyRow;
        std::vector<uint8_t> scratch;
        drawnRows.update(display, pictureIndices(display, scratch));
        everyRow.update(mode, pictureSize(mode), pictureIndices(display, scratch));
        for (const Step& step : steps) {
            step.draw(display);
            const std::vector<uint8_t>& indices = pictureIndices(display, scratch);
            EXPECT_EQ(text(drawnRows.update(display, indices)), text(everyRow.update(mode, pictureSize(mode), indices)))
                << step.what << " in mode " << static_cast<int>(mode);
        }
    }
}

// A display shown for the first time, and a display made again where another stood, are compared whole.
TEST(ShownPicture, AnotherDisplayIsComparedWhole) {
    ShownPicture shown;
    std::vector<uint8_t> scratch;
    auto first = std::make_unique<Display>();
    first->setScreenMode(ScreenMode::Low320x200);
    for (int i = 0; i < 50; ++i) first->drawLine(0, i, 10, i, 1);  // a version far above a new display's
    EXPECT_EQ(text(shown.update(*first, pictureIndices(*first, scratch))), "0,0-320,200 ");
    first->fillBox(0, 0, 3, 3, 2);
    EXPECT_EQ(text(shown.update(*first, pictureIndices(*first, scratch))), "0,0-4,4 ");
    Display second;
    second.setScreenMode(ScreenMode::Low320x200);
    second.drawLine(0, 199, 319, 199, 7);
    // The second's pixels differ from the first's in the rows the first drew and the second's line.
    EXPECT_EQ(text(shown.update(second, pictureIndices(second, scratch))), "0,0-11,50 0,199-320,200 ");
}
