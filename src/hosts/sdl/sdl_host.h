// The window host: the game's picture in a resizable SDL window, its keys from the window's key events,
// its clock from the real time of day, and the launching terminal as the start-up text mode.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "hosts/sdl/terminal_mirror.h"
#include "hosts/common/time_of_day.h"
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

    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    double clockSeconds() override;
    void idle(double clockDeadline) override;
    void shutdown() override;

private:
    void pumpEvents();
    void handleEvent(const SDL_Event& event);
    void stopIfAsked() const;
    bool picturePending() const;
    void presentIfDue();
    void present();
    void mirrorToTerminal();
    void toggleFullScreen();
    void saveScreenshot();
    int64_t nextPresentAllowed() const { return lastPresentNanos_ + refreshNanos_; }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::vector<uint32_t> argb_;

    RealTimeOfDay timeOfDay_;
    std::deque<std::string> typed_;  // keystrokes taken from the window, not yet in the game's queue
    bool closed_ = false;            // the window was closed

    bool shownOnce_ = false;
    uint64_t shownVersion_ = 0;
    ScreenMode shownMode_ = ScreenMode::Text;
    std::vector<uint8_t> shownPixels_;  // the graphics mode's picture last shown
    bool windowDirty_ = false;  // exposed or resized: the picture must be drawn again
    int64_t lastPresentNanos_ = 0;
    int64_t refreshNanos_ = 16'666'667;
    int64_t lastPumpNanos_ = 0;

    bool terminal_ = false;
    bool terminalInTextMode_ = false;
    TerminalMirror mirror_;
};
