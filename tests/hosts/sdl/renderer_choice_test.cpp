// The window's choice of renderer: Mesa's software rasterisers give way to SDL's software renderer, real
// graphics devices keep the accelerated one, and SDL_RENDER_DRIVER decides alone when set.
#include <gtest/gtest.h>

#include "hosts/sdl/renderer_choice.h"

TEST(RendererChoice, SoftwareRasterisersAreLeft) {
    struct Case {
        const char* glRenderer;
        bool kept;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"softpipe", false},
        {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", true},
        {"Software Rasterizer", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", true},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", true},
        {"Mesa Intel(R) Xe Graphics (TGL GT2)", true},
        {"", true},  // not an OpenGL renderer
    };
    for (const Case& c : cases) EXPECT_EQ(keepsAccelerated(c.glRenderer), c.kept) << c.glRenderer;
}

TEST(RendererChoice, TheEnvironmentOrTheDeviceDecidesWhetherToTry) {
    EXPECT_TRUE(triesAccelerated(false, true));
    EXPECT_FALSE(triesAccelerated(false, false));  // no device: OpenGL could only be a rasteriser
    EXPECT_FALSE(triesAccelerated(true, true));    // SDL_RENDER_DRIVER chose
    EXPECT_FALSE(triesAccelerated(true, false));
}
