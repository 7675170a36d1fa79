// Which of SDL's renderers the window takes: the accelerated one only where it runs on a real graphics
// device, SDL's software renderer otherwise. Plain code, without SDL, for a table test.
#pragma once

#include <string_view>

// True for the OpenGL renderer names (GL_RENDERER) of Mesa's software rasterisers: llvmpipe, softpipe
// and the old swrast. Drawing a 2D picture through them costs far more than SDL's software renderer.
inline bool isSoftwareRasteriser(std::string_view glRenderer) {
    for (const std::string_view name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (glRenderer.find(name) != std::string_view::npos) return true;
    }
    return false;
}

// The accelerated renderer is worth trying: nobody named a driver in SDL_RENDER_DRIVER (which then
// decides alone) and the machine has a graphics device for it to run on.
inline bool triesAccelerated(bool driverAsked, bool hasGraphicsDevice) { return !driverAsked && hasGraphicsDevice; }
// An accelerated renderer that was made is kept unless its OpenGL is a software rasteriser ("" when the
// renderer is not OpenGL: kept).
inline bool keepsAccelerated(std::string_view glRenderer) { return !isSoftwareRasteriser(glRenderer); }
