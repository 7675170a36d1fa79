// How long the window takes to prepare one picture for a 1280 x 960 window: the mode's pixels turned into
// colours through the VGA palette, then scaled to the window's rectangle, for each mode and way of scaling.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hosts/common/picture.h"
#include "hosts/common/scaling.h"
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

void BM_WindowPicture(benchmark::State& state, ScreenMode mode, Scaling scaling) {
    Display display;
    drawTestPicture(display, mode);
    const PictureSize size = pictureSize(mode);
    const ScaleLayout layout = scaleLayout(scaling, size, kWindowWidth, kWindowHeight);
    std::vector<uint32_t> argb, window(static_cast<size_t>(kWindowWidth) * kWindowHeight);
    PictureScaler scaler;
    for (auto _ : state) {
        renderPicture(display, argb);
        scaler.scale(argb, size, layout, window.data(), kWindowWidth);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(layout.width) + "x" + std::to_string(layout.height) + " in blocks of " +
                   std::to_string(layout.blockWidth) + "x" + std::to_string(layout.blockHeight));
}

// The palette conversion alone, for comparison with the whole preparation.
void BM_WindowPicturePaletteOnly(benchmark::State& state, ScreenMode mode) {
    Display display;
    drawTestPicture(display, mode);
    std::vector<uint32_t> argb;
    for (auto _ : state) {
        renderPicture(display, argb);
        benchmark::DoNotOptimize(argb.data());
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_WindowPicture, warning_320x200_sharp, ScreenMode::Low320x200, Scaling::Sharp)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, menu_640x200_sharp, ScreenMode::Menu640x200, Scaling::Sharp)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, field_640x480_sharp, ScreenMode::Field640x480, Scaling::Sharp)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, text_80x25_sharp, ScreenMode::Text, Scaling::Sharp)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, field_640x480_blocks, ScreenMode::Field640x480, Scaling::WholeBlocks)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, field_640x480_nearest, ScreenMode::Field640x480, Scaling::Nearest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicture, menu_640x200_nearest, ScreenMode::Menu640x200, Scaling::Nearest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowPicturePaletteOnly, field_640x480, ScreenMode::Field640x480)
    ->Unit(benchmark::kMicrosecond);
