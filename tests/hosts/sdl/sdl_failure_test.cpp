// SDL's failures: each said once on standard error with SDL's own reason, however often it fails, and one
// the window cannot go on from thrown with the same line.
#include "hosts/sdl/sdl_failure.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

TEST(SdlFailures, EachSaidOnceWithSdlsReason) {
    SdlFailures failures;
    testing::internal::CaptureStderr();
    SDL_SetError("the texture is lost");
    EXPECT_FALSE(failures.report("writing the picture's texture (SDL_LockTexture)"));
    EXPECT_FALSE(failures.report("writing the picture's texture (SDL_LockTexture)"));  // at the next picture
    SDL_SetError("no such window");
    EXPECT_FALSE(failures.report("showing the picture (SDL_UpdateWindowSurfaceRects)"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vartemaani: writing the picture's texture (SDL_LockTexture) failed: the texture is lost\n"
              "vartemaani: showing the picture (SDL_UpdateWindowSurfaceRects) failed: no such window\n");
}

TEST(SdlFailures, OneTheWindowCannotGoOnFromStopsIt) {
    SdlFailures failures;
    SDL_SetError("out of memory");
    try {
        failures.stop("making the picture's texture (SDL_CreateTexture)");
        FAIL() << "no stop";
    } catch (const WindowFailure& e) {
        EXPECT_EQ(std::string(e.what()),
                  "the window cannot go on: making the picture's texture (SDL_CreateTexture) failed: out of memory");
    }
    SDL_ClearError();
    EXPECT_EQ(SdlFailures::describe("SDL_Init"), "SDL_Init failed: no reason given");
}
