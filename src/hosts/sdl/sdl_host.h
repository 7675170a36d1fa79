// The window host: the game's picture in a resizable SDL window, its keys from the window's key events,
// its clock from the real time of day, and the launching terminal as the start-up text mode.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/step.h"
#include "hosts/common/input_map.h"
#include "hosts/common/scaling.h"
#include "hosts/common/time_of_day.h"
#include "hosts/sdl/controllers.h"
#include "hosts/sdl/present_policy.h"
#include "hosts/sdl/screenshot_saver.h"
#include "hosts/sdl/terminal_mirror.h"
#include "hosts/sdl/window_settings.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class SdlHost : public Host {
public:
    SdlHost();
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the window; false with the reason in error when there is no display to open it on.
    bool open(std::string& error);
    // True when standard output is a terminal, which then mirrors the start-up text mode.
    bool mirrorsTerminal() const { return terminal_; }
    // The signal (SIGINT, SIGTERM, SIGHUP) that asked the program to stop, or 0.
    int stopSignal() const;
    // The name of the SDL renderer that shows the picture ("software", "opengl", ...).
    const std::string& rendererName() const { return rendererName_; }
    // Clock waits that woke one or more ticks after the tick they waited for, and those ticks in all.
    long long lostTicks() const { return lostTicks_; }
    // The real time of day (CLOCK_REALTIME, nanoseconds) when a graphics picture was first shown; 0 before.
    long long firstPictureNanos() const { return firstPictureNanos_; }

    // Called with each screenshot's file and the game's call to its host it was taken in (the first is 1;
    // one past the last once the game has ended): the runner's --shot-at of the replay gives the same picture.
    using ScreenshotListener = std::function<void(const std::filesystem::path& file, uint64_t call)>;
    void setScreenshotListener(ScreenshotListener listener) { screenshotListener_ = std::move(listener); }

    // The window's pixels as the renderer draws the current picture, read back before they would be shown:
    // 0xAARRGGBB, width x height of them (the renderer's output). False when the renderer cannot read.
    bool readBackWindow(std::vector<uint32_t>& argb, int& width, int& height);

    // What the game is doing, for what a controller's button types: its state (the thrower's layout) and
    // each step it enters.
    void watchGame(const GameState& state) { watch_.watch(state); }
    void stepEntered(Step step) { watch_.stepEntered(step); }
    // The game controllers connected now.
    int controllersConnected() const { return controllers_.connected(); }

    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    double clockSeconds() override;
    void idle(double clockDeadline) override;
    void shutdown() override;

    // After shutdown: keeps the window open on its last picture until a key is pressed, the window is
    // closed or the program is asked to stop. For an error line that no terminal shows.
    void holdLastPicture();

private:
    // Opening
    void createWindow();
    bool createRenderer(std::string& error);
    void setIcon();
    // Events
    void pumpEvents();
    void handleEvent(const SDL_Event& event);
    void handleKeyDown(const SDL_Event& event);
    void give(const std::string& keyString);  // a key typed (by a key or a button) for the game's queue
    void stopIfAsked() const;
    // Window actions
    void toggleFullScreen();
    void cycleScaling();
    void saveScreenshot();
    void rememberWindowSize();
    bool terminalShowsTextMode() const;
    void tell(const std::string& message) const;
    // Showing the picture
    void showIfDue();
    void present();
    bool sameAsShown() const;
    void drawPicture(int outputWidth, int outputHeight);
    void mirrorToTerminal();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    uint32_t textureFormat_ = 0;
    std::string rendererName_;
    std::vector<uint32_t> argb_;  // the display's picture at its own size
    PictureScaler scaler_;

    WindowSettings settings_;
    std::filesystem::path settingsFile_;
    ScreenshotSaver screenshots_;
    ScreenshotListener screenshotListener_;
    uint64_t calls_ = 0;  // the game's calls to the host so far, the one under way among them
    bool ended_ = false;  // the game has ended: the host is shut down

    InputMap inputMap_;  // the keys and buttons of one's own from the settings file, and the defaults
    PlayWatch watch_;
    Controllers controllers_;

    RealTimeOfDay timeOfDay_;
    std::deque<std::string> typed_;  // keystrokes taken from the window, not yet in the game's queue
    bool closed_ = false;            // the window was closed
    int64_t lastPumpNanos_ = 0;
    long long lostTicks_ = 0;
    long long firstPictureNanos_ = 0;

    PresentPolicy policy_;
    bool anyShown_ = false;
    ScreenMode shownMode_ = ScreenMode::Text;
    std::vector<uint8_t> shownPixels_;  // the graphics mode's picture last shown
    uint64_t mirroredVersion_ = 0;

    bool terminal_ = false;
    bool terminalInTextMode_ = false;
    TerminalMirror mirror_;
};
