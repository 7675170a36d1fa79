// The window host.
//
// When it does what:
// - Events are pumped at every keyboard read, at a clock reading at most once a millisecond, and while
//   the game idles (waiting on SDL's event queue with a timeout, so the machine sleeps between ticks).
// - The picture is presented when the display's version moved (or the window was exposed or resized),
//   at most once per display refresh, from a keyboard read, a clock reading or an idle wait; a frame
//   whose pixels equal those on screen is not presented again.
// - The terminal mirrors the text mode whenever a changed text-mode picture is presented, so the
//   launching terminal shows the start-up screen and the error lines as the text mode would.
#include "hosts/sdl/sdl_host.h"

#include <SDL2/SDL.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "hosts/common/png_writer.h"
#include "hosts/sdl/key_map.h"
#include "hosts/common/picture_rect.h"
#include "platform/display.h"
#include "platform/keyboard.h"

namespace {

// Ctrl+C, SIGTERM or a closed terminal: the next host call ends the run as a closed window does, and the
// program then ends with the signal's status. A signal handler can only set a flag, so this one flag (the
// signal's number) is the host's only global.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int signal) { gStopSignal = signal; }

int64_t nowNanos() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int64_t kPumpNanos = 1'000'000;       // the clock pumps window events at most once a millisecond
constexpr int64_t kHousekeepingNanos = 100'000'000;  // a key wait wakes this often to look for signals
constexpr double kTickMargin = 0.0002;           // wake this long after a tick, so that the tick has passed

void writeOut(const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

SdlHost::SdlHost() { terminal_ = isatty(STDOUT_FILENO) != 0; }

SdlHost::~SdlHost() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool SdlHost::open(std::string& error) {
    // The host catches Ctrl+C, SIGTERM and SIGHUP itself, so that the run ends through the game's own end
    // and puts the terminal back; from before the window shows, so that no signal finds the game without.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESTART;  // a save in progress goes on to its end; the next host call stops the run
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);  // the launching terminal was closed
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Only drivers that put the window on a screen: SDL would otherwise fall back to its offscreen
    // driver and run the game where nobody sees it. SDL_VIDEODRIVER in the environment still chooses.
    // (Wayland is asked only where a session can have one, since its library complains aloud otherwise.)
    const bool wayland = SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }

    // The first size: the largest whole multiple of 640 x 480 that fits the desktop with room to spare.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = std::max(1, std::min((usable.w - 32) / 640, (usable.h - 64) / 480));
    window_ = SDL_CreateWindow("Vartemaani - 99", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                               480 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);  // no vsync: presenting never holds up the game's pacing
    if (!renderer_) {
        error = SDL_GetError();
        return false;
    }
    SDL_DisplayMode displayMode;
    if (SDL_GetWindowDisplayMode(window_, &displayMode) == 0 && displayMode.refresh_rate > 0)
        refreshNanos_ = 1'000'000'000LL / displayMode.refresh_rate;
    SDL_StartTextInput();

    return true;
}

// --- The calls of the game ---

void SdlHost::keyboardRead(KeyQueue& queue, KeyRead) {
    pumpEvents();
    stopIfAsked();
    presentIfDue();
    while (!typed_.empty()) {
        queue.push(std::move(typed_.front()));  // a full queue drops the keystroke, as a PC's does
        typed_.pop_front();
    }
}

double SdlHost::clockSeconds() {
    const int64_t now = nowNanos();
    if (now - lastPumpNanos_ >= kPumpNanos) pumpEvents();
    stopIfAsked();
    presentIfDue();
    return timeOfDay_.secondsSinceMidnight();
}

void SdlHost::idle(double clockDeadline) {
    // When to wake: at the tick that brings the clock's reading to the deadline, and at the latest at the
    // next tick, since a reading can only change then; a pure key wait wakes now and then for housekeeping.
    int64_t wakeAt = nowNanos() + kHousekeepingNanos;
    const bool waitsForKey = !std::isfinite(clockDeadline);
    if (!waitsForKey) {
        const double now = timeOfDay_.secondsSinceMidnight();
        const double nextTick = std::floor(now / kTickSeconds) + 1;  // floor: the ticks passed so far
        const double tick = std::max(std::ceil(clockDeadline / kTickSeconds), nextTick);
        const double seconds = tick * kTickSeconds - now + kTickMargin;
        wakeAt = std::min(wakeAt, nowNanos() + static_cast<int64_t>(std::max(0.0, seconds) * 1e9));
    }

    for (;;) {
        pumpEvents();
        stopIfAsked();
        // A key wait ends at once on input. A clock wait goes on: its keys wait for the game's next
        // poll, as they waited in a PC's queue (returning for them would only spin until the tick).
        if (waitsForKey && !typed_.empty()) return;
        int64_t now = nowNanos();
        if (picturePending() && now >= nextPresentAllowed()) present();
        now = nowNanos();
        if (now >= wakeAt) return;
        int64_t until = wakeAt;
        if (picturePending()) until = std::min(until, nextPresentAllowed());
        const int ms = static_cast<int>(std::max<int64_t>(1, (until - now + 999'999) / 1'000'000));
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms)) handleEvent(event);
    }
}

void SdlHost::shutdown() {
    if (!window_) return;
    pumpEvents();
    present();
    if (terminal_) writeOut(kAnsiReset);
}

// --- Events ---

void SdlHost::pumpEvents() {
    lastPumpNanos_ = nowNanos();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

void SdlHost::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: windowDirty_ = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: {
            // The text input event of the same keystroke comes right behind its key event.
            SDL_Event next;
            const bool textFollows = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                                     next.type == SDL_TEXTINPUT;
            const KeyPress press = mapKeyDown(event.key.keysym.sym, event.key.keysym.mod, textFollows);
            if (press.action == WindowAction::ToggleFullScreen && !event.key.repeat) toggleFullScreen();
            if (press.action == WindowAction::Screenshot && !event.key.repeat) saveScreenshot();
            if (!press.keyString.empty() && typed_.size() < KeyQueue::kCapacity) typed_.push_back(press.keyString);
            break;
        }
        case SDL_RENDER_DEVICE_RESET:
            // The renderer lost its textures: make the picture's texture again at the next showing.
            texture_ = nullptr;
            windowDirty_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET: windowDirty_ = true; break;
        case SDL_TEXTINPUT:
            for (std::string& key : keyStringsForText(event.text.text))
                if (typed_.size() < KeyQueue::kCapacity) typed_.push_back(std::move(key));
            break;
        default: break;
    }
}

int SdlHost::stopSignal() const { return gStopSignal; }

void SdlHost::stopIfAsked() const {
    if (closed_ || gStopSignal) throw HostStop{HostEnd::WindowClosed};
}

void SdlHost::toggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    windowDirty_ = true;
}

void SdlHost::saveScreenshot() {
    if (!display_) return;
    namespace fs = std::filesystem;
    for (int n = 1; n < 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "vartemaani-%04d.png", n);
        std::error_code ec;
        if (fs::exists(name, ec)) continue;
        const bool saved = writePicture(*display_, name);
        // The launching terminal shows the text mode: a message there would spoil it.
        if (!(terminal_ && display_->mode() == ScreenMode::Text)) {
            if (saved)
                std::fprintf(stderr, "vartemaani: picture saved as %s\n", name);
            else
                std::fprintf(stderr, "vartemaani: could not save the picture as %s\n", name);
        }
        return;
    }
}

// --- Showing the picture ---

bool SdlHost::picturePending() const {
    return display_ && (!shownOnce_ || windowDirty_ || display_->version() != shownVersion_);
}

void SdlHost::presentIfDue() {
    if (picturePending() && nowNanos() >= nextPresentAllowed()) present();
}

void SdlHost::present() {
    if (!display_ || !renderer_) return;
    // A frame loop redraws its figures every frame, often onto the very same pixels (an athlete standing
    // still): such a frame is already on the screen, and showing it again would only warm the machine.
    const bool graphics = display_->mode() != ScreenMode::Text;
    if (shownOnce_ && !windowDirty_ && graphics && display_->mode() == shownMode_ &&
        display_->pixels() == shownPixels_) {
        shownVersion_ = display_->version();
        return;
    }
    shownMode_ = display_->mode();
    if (graphics)
        shownPixels_ = display_->pixels();
    else
        shownPixels_.clear();
    const PictureSize size = pictureSize(display_->mode());
    renderPicture(*display_, argb_);
    if (!texture_ || textureWidth_ != size.width || textureHeight_ != size.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size.width,
                                     size.height);
        if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        textureWidth_ = size.width;
        textureHeight_ = size.height;
    }
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const PictureRect rect = pictureRect(outputWidth, outputHeight);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) {
        SDL_UpdateTexture(texture_, nullptr, argb_.data(), size.width * 4);
        const SDL_Rect destination{rect.x, rect.y, rect.width, rect.height};
        SDL_RenderCopy(renderer_, texture_, nullptr, &destination);
    }
    SDL_RenderPresent(renderer_);

    const bool changed = !shownOnce_ || display_->version() != shownVersion_;
    shownOnce_ = true;
    shownVersion_ = display_->version();
    windowDirty_ = false;
    lastPresentNanos_ = nowNanos();
    if (changed) mirrorToTerminal();
}

void SdlHost::mirrorToTerminal() {
    if (!terminal_) return;
    if (display_->mode() != ScreenMode::Text) {
        terminalInTextMode_ = false;
        return;
    }
    if (!terminalInTextMode_) mirror_.forget();  // back from a graphics mode: draw it all again
    terminalInTextMode_ = true;
    winsize size{};
    int columns = 0, rows = 0;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        columns = size.ws_col;
        rows = size.ws_row;
    }
    const ModeGeometry& g = display_->geometry();
    writeOut(mirror_.update(display_->cells(), g.columns, g.rows, display_->cursorRow(), display_->cursorColumn(),
                            columns, rows));
}
