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

#include "core/events.h"
#include "core/words.h"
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
    const std::string& rendererName() const { return shown_.presenter.name(); }
    // Clock waits that woke one or more ticks after the tick they waited for, and those ticks in all.
    long long lostTicks() const { return run_.lostTicks; }
    // The real time of day (CLOCK_REALTIME, nanoseconds) when a graphics picture was first shown; 0 before.
    long long firstPictureNanos() const { return shown_.firstPictureNanos; }

    // Called with each screenshot's file and the game's call to its host it was taken in (the first is 1;
    // one past the last once the game has ended): the runner's --shot-at of the replay gives the same picture.
    using ScreenshotListener = std::function<void(const std::filesystem::path& file, uint64_t call)>;
    void setScreenshotListener(ScreenshotListener listener) { screenshots_.listener = std::move(listener); }

    // The window's pixels as the current picture is shown whole: 0xAARRGGBB, width x height of them
    // (the window's output). False when they cannot be read.
    bool readBackWindow(std::vector<uint32_t>& argb, int& width, int& height);

    // What the game says it waits for: what a controller's button types, and while a controller is
    // connected the window's title says which button does what.
    void promptAnnounced(const Prompt& prompt);
    // The language of the window's own words (the controller's help, the pause).
    void setLanguage(Language language) { input_.language = language; }
    // The language window.conf names, if it names one.
    std::optional<Language> settingsLanguage() const { return window_.settings().language; }
    // The game never pauses in this window (an online room's: its other devices would wait for this one).
    void neverPause() { clock_.pausable = false; }
    // A line of the window's own after the game's title (an online room's seats and turn); empty: none.
    void setTitleLine(std::string line);
    // A notice in the title for two seconds (an online room's game taken over by another device).
    void notify(std::string notice);
    // The game controllers connected now.
    int controllersConnected() const { return input_.controllers.connected(); }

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
    void tidyTitle();                         // the picture written told, a notice run out taken away
    std::string usualTitle() const;           // the pause's title, and the controller's help while one is connected
    void showTitle();                         // the usual title, or the notice while it lasts
    void setTitle(const std::string& title);  // the window's title, when it changes
    // Showing the picture
    void redrawWindow();
    void showIfDue();
    void present();

    // The run: the game's calls so far (the one under way among them), its end, the window closed, when the
    // window's events were last pumped, and the clock ticks lost by waking late.
    struct Run {
        uint64_t calls = 0;
        bool ended = false;   // the game has ended: the host is shut down
        bool closed = false;  // the window was closed
        int64_t lastPumpNanos = 0;
        long long lostTicks = 0;
    };
    // The game's clock: the real time of day, standing still while the window pauses the game.
    struct Clock {
        RealTimeOfDay timeOfDay;
        WindowPause pause;
        bool pausable = true;  // false: the game never pauses (neverPause)
    };
    // The mouse cursor, hidden after a while without a move.
    struct Cursor {
        int64_t lastMotionNanos = monotonicNanos();  // the mouse's last move over the window
        bool shown = true;
    };
    // The player's input: keystrokes taken from the window and not yet in the game's queue, the keys and
    // buttons of one's own with the defaults, what the game waits for (for what a button types), the
    // controller's letter in a name, the language of the window's words, and the game controllers.
    struct Input {
        KeyFeed typed;
        InputMap map;
        Prompt prompt;
        NameChooser chooser;
        Language language = Language::Finnish;
        std::string shownTitle = "Vartemaani - 99";  // the title the window shows, as it opened
        std::string titleLine;                       // the window's own line after it
        Controllers controllers;
    };
    // The screenshots and who is told of each.
    struct Screenshots {
        ScreenshotSaver saver;
        ScreenshotListener listener;
    };
    // Showing the picture: the presenter, when it is due, and what the terminal last mirrored.
    struct Showing {
        explicit Showing(SdlFailures& failures) : presenter(failures) {}
        WindowPresenter presenter;
        PresentPolicy policy;
        bool broken = false;  // a failure the window cannot go on from stopped the run: nothing more is shown
        long long firstPictureNanos = 0;
        bool anyMirrored = false;
        uint64_t mirroredVersion = 0;
    };

    VideoSession video_;  // first: quit last
    SdlFailures failures_;
    GameWindow window_{failures_};
    Showing shown_{failures_};  // after the window: gone before it
    LaunchingTerminal terminal_;
    Screenshots screenshots_;
    Run run_;
    Clock clock_;
    TitleNotice notice_;
    Cursor cursor_;
    Input input_;  // after the video session: its controllers are closed before SDL quits
};
