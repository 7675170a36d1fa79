// The window host: the game's calls, the window's events, and when the picture is shown.
//
// When it does what:
// - Events are pumped at every keyboard read, at a clock reading at most once a millisecond, and while
//   the game idles (waiting on SDL's event queue with a timeout, so the machine sleeps between ticks).
// - The picture is shown only when the game is about to wait, in idle (a clock wait or a key wait; see
//   PresentPolicy): the last frame before each wait, at most once per display refresh, never from a clock
//   reading or a key poll in the middle of a burst of frames. Of a frame, only the rows that differ from
//   the picture on the screen are drawn and sent (WindowPresenter); shutdown shows the last picture.
// - The terminal mirrors the text mode whenever a changed text-mode picture is shown, so the launching
//   terminal shows the start-up screen and the error lines as the text mode would.
// - The window's scaling, size and full screen are read from its settings file at the start and written
//   back when one of them is changed by a key and at the end.
#include "hosts/sdl/sdl_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hosts/sdl/key_map.h"
#include "hosts/sdl/stop_signals.h"
#include "platform/keyboard.h"

namespace {

constexpr int64_t kPumpNanos = 1'000'000;            // the clock pumps window events at most once a millisecond
constexpr int64_t kHousekeepingNanos = 100'000'000;  // a key wait wakes this often to look for signals
constexpr const char* kTitle = "Vartemaani - 99";
constexpr const char* kClassName = "vartemaani";

bool isModifierKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR: return true;
        default: return false;
    }
}

// SDL's settings for the window, before its video starts.
void prepareVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the host catches the stop signals itself
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");        // presenting holds up the game's pacing only with vsync=yes
    SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
#ifdef _WIN32
    // The window class takes the program's own icon resource, drawn for each size from 16 to 256 pixels,
    // so that the title bar and the task bar each show the image made for their size.
    SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, "1");
    SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON_SMALL, "1");
#endif
#ifndef _WIN32  // Windows has one video driver, and no window classes of desktop entries
    // The window's class, by which desktops find its desktop entry and icon (the environment still decides).
    setenv("SDL_VIDEO_X11_WMCLASS", kClassName, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kClassName, 0);
    // Only drivers that put the window on a screen: SDL would otherwise fall back to its offscreen
    // driver and run the game where nobody sees it. SDL_VIDEODRIVER in the environment still chooses.
    // (Wayland is asked only where a session can have one, since its library complains aloud otherwise.)
    const bool wayland = SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
#endif
}

}  // namespace

SdlHost::VideoSession::~VideoSession() {
    if (started) SDL_Quit();
}

SdlHost::~SdlHost() { screenshots_.saver.finish(); }

// --- Opening ---

bool SdlHost::open(std::string& error, std::optional<bool> fullScreen) {
    // From before the window shows, so that no signal finds the game without its handler.
    catchStopSignals();
    prepareVideo();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SdlFailures::describe("SDL_Init");
        return false;
    }
    video_.started = true;
    if (!window_.open(error, fullScreen)) return false;
    // An accelerated renderer waits for the display's refresh when presenting only where the player asked.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, window_.settings().vsync ? "1" : "0");
    if (!shown_.presenter.open(window_.sdlWindow(), error)) return false;
    for (const std::string& problem : input_.map.bind(window_.settings().keys, window_.settings().keysFirstLine))
        std::fprintf(stderr, "vartemaani: %s %s (left out)\n", windowSettingsFile().string().c_str(), problem.c_str());
    input_.controllers.start();
    SDL_DisplayMode displayMode;
    if (SDL_GetWindowDisplayMode(window_.sdlWindow(), &displayMode) == 0 && displayMode.refresh_rate > 0)
        shown_.policy.setRefresh(1'000'000'000LL / displayMode.refresh_rate);
    SDL_StartTextInput();
    return true;
}

// --- The calls of the game ---

void SdlHost::keyboardRead(KeyQueue& queue, KeyRead) {
    ++run_.calls;
    if (monotonicNanos() - run_.lastPumpNanos >= kPumpNanos) pumpEvents();
    stopIfAsked();
    input_.typed.moveInto(queue);  // a full queue drops the keystroke, as a PC's does
}

double SdlHost::clockSeconds() {
    ++run_.calls;
    if (monotonicNanos() - run_.lastPumpNanos >= kPumpNanos) pumpEvents();
    stopIfAsked();
    return gameClock();
}

double SdlHost::gameClock() const { return clock_.timeOfDay.secondsSinceMidnight(clock_.pause.time()); }

void SdlHost::idle(double clockDeadline) {
    ++run_.calls;
    // When to wake: at the tick that brings the clock's reading to the deadline, and at the latest at the
    // next tick, since a reading can only change then; a pure key wait wakes now and then for housekeeping.
    int64_t wakeAt = monotonicNanos() + kHousekeepingNanos;
    const bool waitsForKey = !std::isfinite(clockDeadline);
    double tick = 0;
    if (!waitsForKey) {
        const ClockWake wake = clockWake(gameClock(), clockDeadline);
        tick = wake.tick;
        wakeAt = std::min(wakeAt, monotonicNanos() + static_cast<int64_t>(wake.seconds * 1e9));
    }

    for (;;) {
        // A pause in the middle of the wait moves its end on by as long: the clock stood still meanwhile.
        const int64_t pausedBefore = clock_.pause.time().total(monotonicNanos());
        pumpEvents();
        wakeAt += clock_.pause.time().total(monotonicNanos()) - pausedBefore;
        stopIfAsked();
        showIfDue();
        // A key wait ends at once on input. A clock wait goes on: its keys wait for the game's next
        // poll, as they waited in a PC's queue (returning for them would only spin until the tick).
        if (waitsForKey && !input_.typed.empty()) return;
        const int64_t now = monotonicNanos();
        if (now >= wakeAt) break;
        int64_t until = wakeAt;
        if (display_ && shown_.policy.pending(display_->version()))
            until = std::min(until, shown_.policy.nextAllowed());
        const int ms = static_cast<int>(std::max<int64_t>(1, (until - now + 999'999) / 1'000'000));
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms)) handleEvent(event);
    }
    if (!waitsForKey) {
        // A wake a tick or more late (a busy machine did not run us in time) loses the game those ticks.
        const double woke = std::floor(gameClock() / kTickSeconds);
        if (woke > tick) run_.lostTicks += static_cast<long long>(woke - tick);
    }
}

void SdlHost::shutdown() {
    run_.ended = true;
    if (!window_.sdlWindow()) return;
    pumpEvents();
    present();
    window_.rememberSize();
    window_.rememberPlace();
    window_.save();
    screenshots_.saver.finish();
    terminal_.restore();
}

void SdlHost::holdLastPicture() {
    if (!window_.sdlWindow()) return;
    for (;;) {
        if (::stopSignal()) return;
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(kHousekeepingNanos / 1'000'000))) continue;
        if (event.type == SDL_QUIT) return;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return;
        if (event.type == SDL_KEYDOWN && !event.key.repeat && !isModifierKey(event.key.keysym.sym) &&
            mapKeyDown(event.key.keysym.sym, event.key.keysym.mod, false).action == WindowAction::None)
            return;
        handleEvent(event);  // the window's own keys, exposing and resizing
        if (display_ && shown_.policy.pending(display_->version())) present();
        tidyTitle();
    }
}

int SdlHost::stopSignal() const { return ::stopSignal(); }

// --- Events ---

void SdlHost::pumpEvents() {
    run_.lastPumpNanos = monotonicNanos();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    if (clock_.pause.paused() && !run_.ended) waitWhilePaused();
    showCursorIfMoved();
    tidyTitle();
}

// The game's PC switched off: nothing of the game runs, its clock stands still, and the window shows the
// picture as it stood (again whenever it is exposed) until the pause ends, the window is closed or the
// program is asked to stop.
void SdlHost::waitWhilePaused() {
    present();
    while (clock_.pause.paused() && !run_.closed && !::stopSignal()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(kHousekeepingNanos / 1'000'000))) handleEvent(event);
        if (display_ && shown_.policy.pending(display_->version())) present();
        showCursorIfMoved();
        tidyTitle();
    }
}

// A reason to pause begins or ends; the title says whether the game is paused.
void SdlHost::setPause(WindowPause::Reason reason, bool on) {
    if (!clock_.pausable) return;
    const bool wasPaused = clock_.pause.paused();
    clock_.pause.set(reason, on, monotonicNanos());
    if (clock_.pause.paused() != wasPaused) showTitle();
}

void SdlHost::showCursorIfMoved() {
    const bool shown = cursorShown(window_.inFullScreen(), monotonicNanos() - cursor_.lastMotionNanos);
    if (shown == cursor_.shown) return;
    if (SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE) < 0)
        failures_.report("showing the mouse cursor (SDL_ShowCursor)");
    cursor_.shown = shown;
}

void SdlHost::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: run_.closed = true; break;
        case SDL_WINDOWEVENT: handleWindowEvent(event); break;
        case SDL_KEYDOWN: handleKeyDown(event); break;
        case SDL_RENDER_DEVICE_RESET:
            shown_.presenter.lostTextures();
            redrawWindow();
            break;
        case SDL_RENDER_TARGETS_RESET: redrawWindow(); break;
        case SDL_TEXTINPUT:
            for (const std::string& key : keyStringsForText(event.text.text))
                give(input_.map.forKey(key, input_.prompt));
            break;
        case SDL_MOUSEMOTION: cursor_.lastMotionNanos = monotonicNanos(); break;
        default:
            if (Controllers::isControllerEvent(event)) {
                const int before = input_.controllers.connected();
                give(input_.controllers.handle(event, input_.map, input_.chooser, input_.prompt));
                // A controller that comes or goes, or a letter chosen, changes what the title says.
                if (input_.controllers.connected() != before || input_.prompt.kind == PromptKind::Name) showTitle();
            }
            break;
    }
}

void SdlHost::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: run_.closed = true; break;
        case SDL_WINDOWEVENT_MOVED: window_.rememberPlace(); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: setPause(WindowPause::Minimised, true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (window_.settings().pauseOnFocusLoss) setPause(WindowPause::FocusLost, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: setPause(WindowPause::FocusLost, false); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            setPause(WindowPause::Minimised, false);
            redrawWindow();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: window_.rememberSize(); [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED: redrawWindow(); break;
        default: break;
    }
}

void SdlHost::handleKeyDown(const SDL_Event& event) {
    // The Pause key pauses and resumes the game; the game never sees it.
    if (event.key.keysym.sym == SDLK_PAUSE) {
        if (!event.key.repeat) setPause(WindowPause::PauseKey, !clock_.pause.holds(WindowPause::PauseKey));
        return;
    }
    // The text input event of the same keystroke comes right behind its key event.
    SDL_Event next;
    const bool textFollows =
        SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT;
    const KeyPress press = mapKeyDown(event.key.keysym.sym, event.key.keysym.mod, textFollows);
    if (!event.key.repeat) {
        switch (press.action) {
            case WindowAction::ToggleFullScreen: toggleFullScreen(); break;
            case WindowAction::Screenshot: saveScreenshot(); break;
            case WindowAction::CycleScaling: cycleScaling(); break;
            case WindowAction::None: break;
        }
    }
    if (!press.keyString.empty()) give(input_.map.forKey(press.keyString, input_.prompt));
}

// A paused PC takes no keys: what is typed meanwhile is lost, as on a switched-off machine.
void SdlHost::give(const std::string& keyString) {
    if (!clock_.pause.paused() && !keyString.empty()) input_.typed.add(keyString);
}

void SdlHost::promptAnnounced(const Prompt& prompt) {
    input_.prompt = prompt;
    if (input_.controllers.connected() > 0) showTitle();
}

std::string SdlHost::usualTitle() const {
    const bool english = input_.language != Language::Finnish;
    std::string title = english && clock_.pause.paused() ? "Vartemaani - 99 (paused)" : clock_.pause.title();
    if (input_.controllers.connected() > 0) {
        const std::string help = padHelp(input_.map, input_.chooser, input_.prompt, input_.language);
        if (!help.empty()) title += " \u2014 " + help;
    }
    if (!input_.titleLine.empty()) title += " \u2014 " + input_.titleLine;
    return title;
}

void SdlHost::setTitleLine(std::string line) {
    input_.titleLine = std::move(line);
    showTitle();
}

void SdlHost::showTitle() { setTitle(notice_.title(usualTitle(), monotonicNanos())); }

// A run-up announces each step key that counted; the title is set only when its words change.
void SdlHost::setTitle(const std::string& title) {
    if (title == input_.shownTitle) return;
    input_.shownTitle = title;
    window_.setTitle(title.c_str());
}

void SdlHost::stopIfAsked() const {
    if (run_.closed || ::stopSignal()) throw HostStop{HostEnd::WindowClosed};
}

// --- Window actions ---

void SdlHost::toggleFullScreen() {
    if (window_.toggleFullScreen()) redrawWindow();
}

void SdlHost::cycleScaling() {
    const Scaling scaling = window_.cycleScaling();
    redrawWindow();
    tell("scaling: " + std::string(scalingDescription(scaling)));
    tidyTitle();  // a picture written before this key is told before it, not over it
    notify(scalingNotice(scaling));
}

void SdlHost::saveScreenshot() {
    if (!display_) return;
    std::vector<uint32_t> argb;
    renderPicture(*display_, argb);
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    const std::filesystem::path file = screenshots_.saver.save(std::move(argb), pictureSize(display_->mode()),
                                                               ec ? "." : folder, !terminal_.showsTextMode(display_));
    if (!file.empty() && screenshots_.listener) screenshots_.listener(file, run_.ended ? run_.calls + 1 : run_.calls);
}

void SdlHost::notify(std::string notice) {
    const int64_t now = monotonicNanos();
    notice_.show(std::move(notice), now);
    setTitle(notice_.title(usualTitle(), now));
}

void SdlHost::tidyTitle() {
    if (const std::optional<ScreenshotSaver::Written> written = screenshots_.saver.takeWritten())
        notify(pictureSavedNotice(written->file, written->saved));
    if (notice_.ranOut(monotonicNanos())) setTitle(usualTitle());
}

void SdlHost::tell(const std::string& message) const {
    if (terminal_.showsTextMode(display_)) return;
    std::fprintf(stderr, "vartemaani: %s\n", message.c_str());
}

// --- Showing the picture ---

// The window needs drawing again though the game's picture did not change (exposed, resized, scaled).
void SdlHost::redrawWindow() {
    shown_.policy.redrawWindow();
    shown_.presenter.redrawWhole();
}

void SdlHost::showIfDue() {
    if (display_ && shown_.policy.showAtWait(display_->version(), monotonicNanos())) present();
}

void SdlHost::present() {
    if (!display_ || shown_.broken) return;
    const uint64_t version = display_->version();
    bool sent = false;
    try {
        sent = shown_.presenter.show(*display_, window_.settings().scaling);
    } catch (const WindowFailure&) {
        shown_.broken = true;  // the program ends on it: its end shows nothing more
        throw;
    }
    if (sent) {
        shown_.policy.shown(version, monotonicNanos());
        if (!shown_.firstPictureNanos && display_->mode() != ScreenMode::Text)
            shown_.firstPictureNanos = clockNanos(CLOCK_REALTIME);
    } else {
        shown_.policy.alreadyShown(version);  // the very pixels of the picture on the screen
    }
    if (!shown_.anyMirrored || version != shown_.mirroredVersion) terminal_.mirror(*display_);
    shown_.anyMirrored = true;
    shown_.mirroredVersion = version;
}

bool SdlHost::readBackWindow(std::vector<uint32_t>& argb, int& width, int& height) {
    if (!display_ || shown_.broken) return false;
    pumpEvents();
    return shown_.presenter.readBack(*display_, window_.settings().scaling, argb, width, height);
}
