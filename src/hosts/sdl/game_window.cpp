// The window, its icon and its remembered settings.
#include "hosts/sdl/game_window.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "hosts/sdl/window_icon.h"

namespace {

constexpr const char* kTitle = "Vartemaani - 99";

bool inFullScreen(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

// The size to open at: the one remembered, as much of it as this desktop holds, or on the first start the
// largest whole multiple of 640 x 480 that fits the desktop with room to spare.
void openingSize(const WindowSettings& settings, int& width, int& height) {
    SDL_Rect usable{0, 0, 0, 0};
    const bool knowsDesktop = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    width = settings.width;
    height = settings.height;
    if (width <= 0 || height <= 0) {
        int scale = 1;
        if (knowsDesktop) scale = std::max(1, std::min((usable.w - 32) / 640, (usable.h - 64) / 480));
        width = 640 * scale;
        height = 480 * scale;
    } else if (knowsDesktop) {
        width = std::max(WindowSettings::kMinWidth, std::min(width, usable.w));
        height = std::max(WindowSettings::kMinHeight, std::min(height, usable.h));
    }
}

}  // namespace

GameWindow::~GameWindow() {
    if (window_) SDL_DestroyWindow(window_);
}

bool GameWindow::open(std::string& error) {
    settingsFile_ = windowSettingsFile();
    settings_ = loadWindowSettings(settingsFile_);
    int width = 0, height = 0;
    openingSize(settings_, width, height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        error = SdlFailures::describe("SDL_CreateWindow");
        return false;
    }
    SDL_SetWindowMinimumSize(window_, WindowSettings::kMinWidth, WindowSettings::kMinHeight);
    setIcon();
    return true;
}

void GameWindow::setIcon() {
    WindowIcon icon = drawWindowIcon();
    if (icon.size <= 0) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.argb.data(), icon.size, icon.size, 32,
                                                              icon.size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        failures_.report("making the window's icon (SDL_CreateRGBSurfaceWithFormatFrom)");
        return;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

bool GameWindow::toggleFullScreen() {
    rememberSize();
    const bool fullScreen = !inFullScreen(window_);
    if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return failures_.report(fullScreen ? "going to full screen (SDL_SetWindowFullscreen)"
                                           : "leaving full screen (SDL_SetWindowFullscreen)");
    settings_.fullScreen = fullScreen;
    save();
    return true;
}

Scaling GameWindow::cycleScaling() {
    settings_.scaling = nextScaling(settings_.scaling);
    save();
    return settings_.scaling;
}

void GameWindow::rememberSize() {
    if (!window_ || inFullScreen(window_)) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width >= WindowSettings::kMinWidth && height >= WindowSettings::kMinHeight &&
        width <= WindowSettings::kMaxSide && height <= WindowSettings::kMaxSide) {
        settings_.width = width;
        settings_.height = height;
    }
}

void GameWindow::save() { saveWindowSettings(settingsFile_, settings_); }
