// The window, its icon and its remembered settings.
#include "hosts/sdl/game_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/window_place.h"

namespace {

constexpr const char* kTitle = "Vartemaani - 99";

bool isFullScreen(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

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

// Where to open a window of that width: where it was left, when that is still on a screen, else centred.
void openingPlace(const WindowSettings& settings, int width, int& x, int& y) {
    std::vector<ScreenArea> displays;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(i, &r) != 0) break;
        displays.push_back({r.x, r.y, r.w, r.h});
    }
    const std::optional<WindowPlace> place = rememberedPlace(settings, displays, width);
    x = place ? place->x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    y = place ? place->y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
}

}  // namespace

GameWindow::~GameWindow() {
    if (window_) SDL_DestroyWindow(window_);
}

bool GameWindow::open(std::string& error, std::optional<bool> fullScreen) {
    settingsFile_ = windowSettingsFile();
    settings_ = loadWindowSettings(settingsFile_);
    int width = 0, height = 0, x = 0, y = 0;
    openingSize(settings_, width, height);
    openingPlace(settings_, width, x, y);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // The settings keep what the player last chose with Alt+Enter; --fullscreen and --window are this run's.
    if (fullScreen.value_or(settings_.fullScreen)) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kTitle, x, y, width, height, flags);
    if (!window_) {
        error = SdlFailures::describe("SDL_CreateWindow");
        return false;
    }
    SDL_SetWindowMinimumSize(window_, WindowSettings::kMinWidth, WindowSettings::kMinHeight);
#ifndef _WIN32
    setIcon();  // on Windows the window class has the program's icon resource, with an image for each size
#endif
    return true;
}

void GameWindow::setIcon() {
    WindowIcon icon = drawWindowIcon();
    if (icon.size <= 0) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.argb.data(), icon.size, icon.size, 32, icon.size * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        failures_.report("making the window's icon (SDL_CreateRGBSurfaceWithFormatFrom)");
        return;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

bool GameWindow::toggleFullScreen() {
    rememberSize();
    const bool fullScreen = !isFullScreen(window_);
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
    if (!window_ || isFullScreen(window_)) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width >= WindowSettings::kMinWidth && height >= WindowSettings::kMinHeight &&
        width <= WindowSettings::kMaxSide && height <= WindowSettings::kMaxSide) {
        settings_.width = width;
        settings_.height = height;
    }
}

void GameWindow::rememberPlace() {
    if (!window_ || isFullScreen(window_) || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || display > WindowSettings::kMaxDisplay) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    // On X a window manager puts the frame, not the picture, where a new window is asked to be: the
    // place kept is the frame's, or the window would creep down and right by its border at every start.
    int top = 0, left = 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::string_view(driver) == "x11";
    if (x11 && SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
        x -= left;
        y -= top;
    }
    settings_.display = display;
    settings_.x = x;
    settings_.y = y;
}

bool GameWindow::inFullScreen() const { return window_ && isFullScreen(window_); }

void GameWindow::setTitle(const char* title) {
    if (!window_) return;
#ifndef _WIN32
    // X takes a title only in the characters of the program's locale, which is C's (plain ASCII): a title
    // with other characters (an online room's "täällä") is set in a UTF-8 locale. A plain title is set as
    // it always was, in the form every tool of X reads.
    const bool plain = std::all_of(title, title + std::strlen(title), [](char c) { return (c & 0x80) == 0; });
    if (!plain) {
        const std::string was = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, "C.UTF-8");
        SDL_SetWindowTitle(window_, title);
        std::setlocale(LC_CTYPE, was.c_str());
        return;
    }
#endif
    SDL_SetWindowTitle(window_, title);
}

void GameWindow::save() { saveWindowSettings(settingsFile_, settings_); }
