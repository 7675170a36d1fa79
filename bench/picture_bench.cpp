// How long the window takes to prepare a picture for a 1280 x 960 window (and a 4K full screen): the
// mode's colour indices scaled in one pass into the window's pixels, for each mode and way of scaling;
// and a run-up frame, of which only the part that changed is found and drawn again.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/scaling.h"
#include "picture/shown_picture.h"
#include "platform/display.h"

namespace {

constexpr int kWindowWidth = 1280, kWindowHeight = 960;

// A picture of the mode with every colour in it: stripes of filled boxes, and a screen of text.
void drawTestPicture(Display& display, ScreenMode mode) {
    display.setScreenMode(mode);
    const ModeGeometry& g = display.geometry();
    if (mode != ScreenMode::Text) {
        for (int colour = 0; colour < 16; ++colour)
            display.fillBox(g.width * colour / 16, 0, g.width * (colour + 1) / 16 - 1, g.height - 1, colour);
    }
    for (int row = 1; row < g.rows; ++row) {
        display.setColour(row % 15 + 1);
        display.moveCursor(row, 1);
        display.printText(std::string(static_cast<size_t>(g.columns - 1), static_cast<char>('A' + row % 26)));
    }
}

std::string describe(const ScaleLayout& layout) {
    return std::to_string(layout.width) + "x" + std::to_string(layout.height) + " in blocks of " +
           std::to_string(layout.blockWidth) + "x" + std::to_string(layout.blockHeight);
}

// The whole picture, from the display to the window's pixels.
void BM_WindowPicture(benchmark::State& state, ScreenMode mode, Scaling scaling, int width, int height) {
    Display display;
    drawTestPicture(display, mode);
    const PictureSize size = pictureSize(mode);
    const ScaleLayout layout = scaleLayout(scaling, size, width, height);
    const Palette palette = opaquePalette();
    std::vector<uint8_t> text;
    std::vector<uint32_t> window(static_cast<size_t>(width) * height);
    PictureScaler scaler;
    for (auto _ : state) {
        const std::vector<uint8_t>& indices = pictureIndices(display, text);
        scaler.scale(indices, size, layout, palette, window.data(), width);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(describe(layout));
}

// A run-up frame in the field: the athlete's legs, 3 x 7 pixels, drawn in the other stride than the
// frame before (about the 18 pixels in 7 rows a run-up frame changes). Each frame the area that differs
// from the picture shown is found and only the part of the window that shows it drawn again: among the rows
// the display drew over (as the hosts find it), or, for comparison, among all rows of the picture.
void BM_WindowRunUpFrame(benchmark::State& state, Scaling scaling, bool drawnRowsOnly) {
    Display display;
    drawTestPicture(display, ScreenMode::Field640x480);
    const PictureSize size = pictureSize(ScreenMode::Field640x480);
    const ScaleLayout layout = scaleLayout(scaling, size, kWindowWidth, kWindowHeight);
    const Palette palette = opaquePalette();
    std::vector<uint8_t> text;
    std::vector<uint32_t> window(static_cast<size_t>(kWindowWidth) * kWindowHeight);
    PictureScaler scaler;
    ShownPicture shown;
    shown.update(display, pictureIndices(display, text));
    bool stride = false;
    for (auto _ : state) {
        stride = !stride;
        display.fillBox(300, 330, 302, 336, stride ? 15 : 2);
        const std::vector<uint8_t>& indices = pictureIndices(display, text);
        const ChangedAreas areas =
            drawnRowsOnly ? shown.update(display, indices) : shown.update(display.mode(), size, indices);
        for (const Area& changed : areas) {
            const Area area = scaler.outputArea(size, layout, changed);
            scaler.scale(indices, size, layout, palette, area,
                         window.data() + static_cast<size_t>(area.top) * kWindowWidth + area.left, kWindowWidth);
        }
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(describe(layout));
}

}  // namespace

BENCHMARK_CAPTURE(BM_WindowPicture, warning_320x200_sharp, ScreenMode::Low320x200, Scaling::Sharp, kWindowWidth,
                  kWindowHeight)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, menu_640x200_sharp, ScreenMode::Menu640x200, Scaling::Sharp, kWindowWidth,
                  kWindowHeight)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, field_640x480_sharp, ScreenMode::Field640x480, Scaling::Sharp, kWindowWidth,
                  kWindowHeight)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, text_80x25_sharp, ScreenMode::Text, Scaling::Sharp, kWindowWidth, kWindowHeight)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, field_640x480_blocks, ScreenMode::Field640x480, Scaling::WholeBlocks, kWindowWidth,
                  kWindowHeight)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, field_640x480_nearest, ScreenMode::Field640x480, Scaling::Nearest, kWindowWidth,
                  kWindowHeight)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, menu_640x200_nearest, ScreenMode::Menu640x200, Scaling::Nearest, kWindowWidth,
                  kWindowHeight)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, field_640x480_sharp_4k, ScreenMode::Field640x480, Scaling::Sharp, 3840, 2160)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowRunUpFrame, field_640x480_sharp, Scaling::Sharp, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowRunUpFrame, field_640x480_nearest, Scaling::Nearest, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowRunUpFrame, field_640x480_sharp_all_rows_compared, Scaling::Sharp, false)
    ->Unit(benchmark::kMicrosecond);
