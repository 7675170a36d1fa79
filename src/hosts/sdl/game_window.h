// The window itself and its settings: opened at the size and full screen the player left it in, with the
// game's title, class and icon; full screen switched, the way of scaling changed and the size remembered
// in the settings file (window_settings.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "hosts/sdl/sdl_failure.h"
#include "hosts/sdl/window_settings.h"

struct SDL_Window;

class GameWindow {
public:
    explicit GameWindow(SdlFailures& failures) : failures_(failures) {}
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Reads the settings and opens the window, in full screen or not as the settings say unless
    // fullScreen says otherwise for this run (--fullscreen, --window); false with SDL's reason in error
    // when it cannot be made.
    bool open(std::string& error, std::optional<bool> fullScreen = std::nullopt);
    SDL_Window* sdlWindow() const { return window_; }
    const WindowSettings& settings() const { return settings_; }
    // Whether the window is in full screen now (--fullscreen leaves the settings as they were).
    bool inFullScreen() const;

    // Alt+Enter: to full screen and back. False when the window stayed as it was.
    bool toggleFullScreen();
    // F10: the next way of scaling, which is returned.
    Scaling cycleScaling();
    // The window's size into its settings, unless it is in full screen (which keeps the size to go back to).
    void rememberSize();
    // The window's display and place into its settings, unless it is in full screen or minimised.
    void rememberPlace();
    // The window's title ("Vartemaani - 99", or with " (tauko)" while paused).
    void setTitle(const char* title);
    // Writes the settings to their file.
    void save();

private:
    void setIcon();

    SdlFailures& failures_;
    SDL_Window* window_ = nullptr;
    WindowSettings settings_;
    std::filesystem::path settingsFile_;
};
