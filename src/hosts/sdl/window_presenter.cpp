// The window's picture in one pass from the colour indices, only the changed rows sent.
#include "hosts/sdl/window_presenter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>

#include "hosts/sdl/renderer_choice.h"

namespace {

constexpr const char* kSurfaceName = "software";

// A graphics device that an accelerated renderer could run on. Without one, OpenGL can only be a
// software rasteriser, and trying it first would cost a tenth of a second and tens of megabytes.
bool hasGraphicsDevice() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidiactl", ec);
}

// GL_RENDERER of the OpenGL context the renderer just made current, "" when it has none.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// The scaler writes 32-bit pixels whose colour channels are the three low bytes, one each (it blends
// them byte by byte): a surface of such pixels is written directly.
bool writesDirectly(const SDL_PixelFormat& f) {
    const auto byteMask = [](Uint32 m) { return m == 0xFFu || m == 0xFF00u || m == 0xFF0000u; };
    return f.BytesPerPixel == 4 && byteMask(f.Rmask) && byteMask(f.Gmask) && byteMask(f.Bmask) &&
           (f.Amask == 0 || f.Amask == 0xFF000000u);
}

Palette paletteIn(const SDL_PixelFormat* format) {
    Palette palette = opaquePalette();
    if (!format) return palette;
    for (uint32_t& colour : palette)
        colour = 0xFF000000u | SDL_MapRGB(format, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    return palette;
}

}  // namespace

WindowPresenter::~WindowPresenter() {
    if (accelerated_.texture) SDL_DestroyTexture(accelerated_.texture);
    if (accelerated_.renderer) SDL_DestroyRenderer(accelerated_.renderer);
    if (software_.shadow) SDL_FreeSurface(software_.shadow);
}

// --- Opening ---

bool WindowPresenter::open(SDL_Window* window, std::string& error) {
    window_ = window;
    // The window's surface is the window's own X framebuffer, not an OpenGL texture
    // (SDL_FRAMEBUFFER_ACCELERATION in the environment still decides).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool driverAsked = asked && *asked;
    if (driverAsked && std::string(asked) == kSurfaceName) return openSurface(error);
    if (driverAsked || triesAccelerated(driverAsked, hasGraphicsDevice())) {
        if (openRenderer(error)) return true;
        if (driverAsked) return false;
    }
    return openSurface(error);
}

bool WindowPresenter::openRenderer(std::string& error) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool driverAsked = asked && *asked;
    accelerated_.renderer = SDL_CreateRenderer(window_, -1, driverAsked ? 0 : SDL_RENDERER_ACCELERATED);
    if (!accelerated_.renderer) {
        error = SdlFailures::describe("SDL_CreateRenderer");
        return false;
    }
    SDL_RendererInfo info;
    const bool known = SDL_GetRendererInfo(accelerated_.renderer, &info) == 0;
    // SDL's software renderer, or an OpenGL that is a software rasteriser, only costs more than the
    // window's own surface (unless it was asked for by name).
    if (!known || std::string(info.name) == kSurfaceName ||
        (!driverAsked && !keepsAccelerated(glRendererName(accelerated_.renderer)))) {
        if (!known) error = SdlFailures::describe("SDL_GetRendererInfo");
        SDL_DestroyRenderer(accelerated_.renderer);
        accelerated_.renderer = nullptr;
        return false;
    }
    name_ = info.name;
    // The window's own pixel format where the renderer takes it: the copy is then a plain copy.
    accelerated_.format = SDL_PIXELFORMAT_ARGB8888;
    const Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (info.texture_formats[i] == windowFormat && windowFormat == SDL_PIXELFORMAT_RGB888)
            accelerated_.format = windowFormat;
    }
    palette_ = opaquePalette();  // both formats hold 0x..RRGGBB
    return true;
}

bool WindowPresenter::openSurface(std::string& error) {
    if (!SDL_GetWindowSurface(window_)) {
        error = SdlFailures::describe("SDL_GetWindowSurface");
        return false;
    }
    name_ = kSurfaceName;
    return true;
}

void WindowPresenter::lostTextures() {
    accelerated_.texture = nullptr;  // the renderer destroyed it
    drawn_.whole = true;
}

// --- Showing ---

// The output's size; the window's surface is made again by SDL after a resize, which sends it whole.
bool WindowPresenter::outputSize(int& width, int& height) {
    if (accelerated_.renderer) {
        if (SDL_GetRendererOutputSize(accelerated_.renderer, &width, &height) != 0)
            return failures_.report("reading the window's size (SDL_GetRendererOutputSize)");
        return true;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) failures_.stop("getting the window's surface (SDL_GetWindowSurface)");
    if (surface != software_.surface || surface->w != drawn_.outputWidth || surface->h != drawn_.outputHeight) {
        software_.surface = surface;
        software_.direct = writesDirectly(*surface->format);
        palette_ = paletteIn(software_.direct ? surface->format : nullptr);
        if (software_.shadow) SDL_FreeSurface(software_.shadow);
        software_.shadow = nullptr;
        if (!software_.direct) {
            software_.shadow = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!software_.shadow) failures_.stop("making the window's picture (SDL_CreateRGBSurfaceWithFormat)");
        }
        drawn_.whole = true;
    }
    width = surface->w;
    height = surface->h;
    return true;
}

bool WindowPresenter::show(const Display& display, Scaling scaling) {
    if (!draw(display, scaling)) return false;
    send();
    return true;
}

// Draws the parts to send into the texture or the surface; false when there are none.
bool WindowPresenter::draw(const Display& display, Scaling scaling) {
    const std::vector<uint8_t>& indices = pictureIndices(display, text_);
    const PictureSize size = pictureSize(display.mode());
    const ChangedAreas changed = shown_.update(display, indices);
    int width = 0, height = 0;
    if (!outputSize(width, height)) {
        drawn_.whole = true;  // the rows taken as shown were not: all of it next time
        return false;
    }
    const ScaleLayout layout = scaleLayout(scaling, size, width, height);
    if (!(layout == drawn_.layout) || width != drawn_.outputWidth || height != drawn_.outputHeight) drawn_.whole = true;
    if (accelerated_.texture && (layout.width != drawn_.layout.width || layout.height != drawn_.layout.height)) {
        SDL_DestroyTexture(accelerated_.texture);  // made again at the rectangle's new size
        accelerated_.texture = nullptr;
    }
    if (!drawn_.whole && changed.empty()) return false;
    drawn_.layout = layout;
    drawn_.outputWidth = width;
    drawn_.outputHeight = height;
    // The parts of the window's rectangle that show the changed areas; two that share a blended row
    // are drawn as one.
    drawn_.areas.clear();
    if (drawn_.whole) drawn_.areas.push_back({0, 0, layout.width, layout.height});
    for (const Area& band : drawn_.whole ? ChangedAreas{} : changed) {
        const Area area = scaler_.outputArea(size, layout, band);
        if (area.empty()) continue;
        if (!drawn_.areas.empty() && area.top < drawn_.areas.back().bottom) {
            Area& last = drawn_.areas.back();
            last = {std::min(last.left, area.left), last.top, std::max(last.right, area.right),
                    std::max(last.bottom, area.bottom)};
        } else {
            drawn_.areas.push_back(area);
        }
    }
    if (drawn_.whole) fillBorders();
    for (const Area& area : drawn_.areas) {
        Target target;
        if (!beginArea(area, target)) return false;
        if (target.pixels) scaler_.scale(indices, size, layout, palette_, area, target.pixels, target.pitch);
        endArea();
    }
    return true;
}

// Opens a part of the picture's rectangle for writing: a lock of the texture's part, or the surface.
bool WindowPresenter::beginArea(const Area& area, Target& target) {
    if (drawn_.layout.width <= 0 || drawn_.layout.height <= 0 || area.empty()) return true;  // nothing but black
    if (accelerated_.renderer) {
        if (!accelerated_.texture) {
            accelerated_.texture =
                SDL_CreateTexture(accelerated_.renderer, accelerated_.format, SDL_TEXTUREACCESS_STREAMING,
                                  drawn_.layout.width, drawn_.layout.height);
            if (!accelerated_.texture) failures_.stop("making the picture's texture (SDL_CreateTexture)");
            SDL_SetTextureBlendMode(accelerated_.texture, SDL_BLENDMODE_NONE);
        }
        void* pixels = nullptr;
        int pitch = 0;
        const SDL_Rect rect{area.left, area.top, area.width(), area.height()};
        if (SDL_LockTexture(accelerated_.texture, &rect, &pixels, &pitch) != 0) {
            drawn_.whole = true;
            return failures_.report("writing the picture's texture (SDL_LockTexture)");
        }
        target = {static_cast<uint32_t*>(pixels), pitch / 4};
        return true;
    }
    SDL_Surface* surface = software_.shadow ? software_.shadow : software_.surface;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        drawn_.whole = true;
        return failures_.report("writing the window's surface (SDL_LockSurface)");
    }
    auto* row =
        static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(drawn_.layout.y + area.top) * surface->pitch;
    target = {reinterpret_cast<uint32_t*>(row) + drawn_.layout.x + area.left, surface->pitch / 4};
    return true;
}

void WindowPresenter::endArea() {
    if (accelerated_.renderer) {
        if (accelerated_.texture) SDL_UnlockTexture(accelerated_.texture);
        return;
    }
    SDL_Surface* surface = software_.shadow ? software_.shadow : software_.surface;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void WindowPresenter::fillBorders() {
    if (accelerated_.renderer) return;  // the renderer clears around the rectangle at every showing
    SDL_Surface* surface = software_.shadow ? software_.shadow : software_.surface;
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const ScaleLayout& l = drawn_.layout;
    if (l.width <= 0 || l.height <= 0) {
        if (SDL_FillRect(surface, nullptr, black) != 0) failures_.report("blacking the window (SDL_FillRect)");
        return;
    }
    const int right = l.x + l.width, bottom = l.y + l.height;
    const SDL_Rect borders[] = {{0, 0, surface->w, l.y},
                                {0, bottom, surface->w, surface->h - bottom},
                                {0, l.y, l.x, l.height},
                                {right, l.y, surface->w - right, l.height}};
    for (const SDL_Rect& border : borders)
        if (border.w > 0 && border.h > 0 && SDL_FillRect(surface, &border, black) != 0)
            failures_.report("blacking the borders (SDL_FillRect)");
}

// Sends what was drawn: the changed rows of the surface, or the texture copied into the renderer.
void WindowPresenter::send() {
    const bool whole = drawn_.whole;
    drawn_.whole = false;
    if (accelerated_.renderer) {
        const ScaleLayout& l = drawn_.layout;
        if (l.x > 0 || l.y > 0 || l.width < drawn_.outputWidth || l.height < drawn_.outputHeight || l.width <= 0) {
            if (SDL_SetRenderDrawColor(accelerated_.renderer, 0, 0, 0, 255) != 0 ||
                SDL_RenderClear(accelerated_.renderer) != 0)
                failures_.report("blacking the borders (SDL_RenderClear)");
        }
        const SDL_Rect destination{l.x, l.y, l.width, l.height};
        if (accelerated_.texture && l.width > 0 &&
            SDL_RenderCopy(accelerated_.renderer, accelerated_.texture, nullptr, &destination) != 0) {
            failures_.report("drawing the picture (SDL_RenderCopy)");
            drawn_.whole = true;
        }
        SDL_RenderPresent(accelerated_.renderer);
        return;
    }
    std::vector<SDL_Rect> rects;
    if (whole) {
        rects.push_back({0, 0, drawn_.outputWidth, drawn_.outputHeight});
    } else {
        for (const Area& a : drawn_.areas)
            rects.push_back({drawn_.layout.x + a.left, drawn_.layout.y + a.top, a.width(), a.height()});
    }
    if (rects.empty()) return;
    for (SDL_Rect& rect : rects) {
        if (software_.shadow && SDL_BlitSurface(software_.shadow, &rect, software_.surface, &rect) != 0) {
            failures_.report("copying the picture to the window (SDL_BlitSurface)");
            drawn_.whole = true;
            return;
        }
    }
    if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0) {
        failures_.report("showing the picture (SDL_UpdateWindowSurfaceRects)");
        drawn_.whole = true;
    }
}

bool WindowPresenter::readBack(const Display& display, Scaling scaling, std::vector<uint32_t>& argb, int& width,
                               int& height) {
    drawn_.whole = true;
    if (!draw(display, scaling)) return false;
    width = drawn_.outputWidth;
    height = drawn_.outputHeight;
    argb.assign(static_cast<size_t>(width) * height, 0);
    bool read = false;
    if (accelerated_.renderer) {
        // The renderer's picture is read before it is shown (after showing it is undefined).
        const ScaleLayout& l = drawn_.layout;
        SDL_SetRenderDrawColor(accelerated_.renderer, 0, 0, 0, 255);
        SDL_RenderClear(accelerated_.renderer);
        const SDL_Rect destination{l.x, l.y, l.width, l.height};
        if (accelerated_.texture) SDL_RenderCopy(accelerated_.renderer, accelerated_.texture, nullptr, &destination);
        read =
            SDL_RenderReadPixels(accelerated_.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
    } else {
        SDL_Surface* surface = software_.shadow ? software_.shadow : software_.surface;
        read = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                 SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
    }
    send();
    if (!read) failures_.report("reading the window's pixels back");
    return read;
}
