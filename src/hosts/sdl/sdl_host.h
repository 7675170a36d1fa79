// The window host: the game's picture in a resizable SDL window, its keys from the window's key events,
// its clock from the real time of day, and the launching terminal as the start-up text mode. It composes
// the parts that each do one job: the window and its settings (game_window.h), the presenter
// (window_presenter.h), the terminal mirror (launching_terminal.h), the screenshots
// (screenshot_saver.h), the stop signals (stop_signals.h) and SDL's failures (sdl_failure.h); it
// itself handles the events and the game's calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/step.h"
#include "hosts/sdl/controllers.h"
#include "hosts/sdl/game_window.h"
#include "hosts/sdl/launching_terminal.h"
#include "hosts/sdl/present_policy.h"
#include "hosts/sdl/screenshot_saver.h"
#include "hosts/sdl/sdl_failure.h"
#include "hosts/sdl/title_notice.h"
#include "hosts/sdl/window_pause.h"
#include "hosts/sdl/window_presenter.h"
#include "input/input_map.h"
#include "input/key_feed.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "time_of_day/time_of_day.h"

union SDL_Event;

class SdlHost : public Host {
public:
    SdlHost() = default;
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the window (in full screen or not as its settings say, unless fullScreen says otherwise for
    // this run); false with the reason in error when there is no display to open it on.
    bool open(std::string& error, std::optional<bool> fullScreen = std::nullopt);
    // True when standard output is a terminal, which then mirrors the start-up text mode.
    bool mirrorsTerminal() const { return terminal_.present(); }
    // The signal (SIGINT, SIGTERM, SIGHUP) that asked the program to stop, or 0.
    int stopSignal() const;
    // How the picture is shown: "software" (the window's own surface) or SDL's renderer ("opengl", ...).
    const std::string& rendererName() const { return presenter_.name(); }
    // Clock waits that woke one or more ticks after the tick they waited for, and those ticks in all.
    long long lostTicks() const { return lostTicks_; }
    // The real time of day (CLOCK_REALTIME, nanoseconds) when a graphics picture was first shown; 0 before.
    long long firstPictureNanos() const { return firstPictureNanos_; }

    // Called with each screenshot's file and the game's call to its host it was taken in (the first is 1;
    // one past the last once the game has ended): the runner's --shot-at of the replay gives the same picture.
    using ScreenshotListener = std::function<void(const std::filesystem::path& file, uint64_t call)>;
    void setScreenshotListener(ScreenshotListener listener) { screenshotListener_ = std::move(listener); }

    // The window's pixels as the current picture is shown whole: 0xAARRGGBB, width x height of them
    // (the window's output). False when they cannot be read.
    bool readBackWindow(std::vector<uint32_t>& argb, int& width, int& height);

    // What the game is doing, for what a controller's button types: its state (the thrower's layout) and
    // each step it enters.
    void watchGame(const GameState& state) { watch_.watch(state); }
    void stepEntered(Step step) { watch_.stepEntered(step); }
    // The game never pauses in this window (an online room's: its other devices would wait for this one).
    void neverPause() { pausable_ = false; }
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
    // SDL's video, started in open() and quit after every part made with it is gone.
    struct VideoSession {
        bool started = false;
        ~VideoSession();
    };
    // Events
    void pumpEvents();
    void handleEvent(const SDL_Event& event);
    void handleWindowEvent(const SDL_Event& event);
    void handleKeyDown(const SDL_Event& event);
    void give(const std::string& keyString);  // a key typed (by a key or a button) for the game's queue
    void stopIfAsked() const;
    // Pausing and the cursor
    void waitWhilePaused();
    void setPause(WindowPause::Reason reason, bool on);
    void showCursorIfMoved();
    double gameClock() const;
    // Window actions
    void toggleFullScreen();
    void cycleScaling();
    void saveScreenshot();
    void tell(const std::string& message) const;
    void notify(std::string notice);  // in the title for two seconds
    void tidyTitle();                 // the picture written told, a notice run out taken away
    // Showing the picture
    void redrawWindow();
    void showIfDue();
    void present();

    VideoSession video_;  // first: quit last
    SdlFailures failures_;
    GameWindow window_{failures_};
    WindowPresenter presenter_{failures_};  // after the window: gone before it
    LaunchingTerminal terminal_;
    ScreenshotSaver screenshots_;
    ScreenshotListener screenshotListener_;
    bool broken_ = false;  // a failure the window cannot go on from stopped the run: nothing more is shown

    uint64_t calls_ = 0;  // the game's calls to the host so far, the one under way among them
    bool ended_ = false;  // the game has ended: the host is shut down
    RealTimeOfDay timeOfDay_;
    bool pausable_ = true;
    WindowPause pause_;            // while paused the clock above stands still
    TitleNotice notice_;
    int64_t lastMotionNanos_ = monotonicNanos();  // the mouse's last move over the window
    bool cursorShown_ = true;
    KeyFeed typed_;        // keystrokes taken from the window, not yet in the game's queue
    InputMap inputMap_;    // the keys and buttons of one's own from the settings file, and the defaults
    PlayWatch watch_;
    Controllers controllers_;  // after the video session: closed before SDL quits
    bool closed_ = false;  // the window was closed
    int64_t lastPumpNanos_ = 0;
    long long lostTicks_ = 0;
    long long firstPictureNanos_ = 0;

    PresentPolicy policy_;
    bool anyMirrored_ = false;
    uint64_t mirroredVersion_ = 0;
};
