// The window host.
//
// When it does what:
// - Events are pumped at every keyboard read, at a clock reading at most once a millisecond, and while
//   the game idles (waiting on SDL's event queue with a timeout, so the machine sleeps between ticks).
// - The picture is shown only when the game is about to wait, in idle (a clock wait or a key wait; see
//   PresentPolicy): the last frame before each wait, at most once per display refresh, never from a clock
//   reading or a key poll in the middle of a burst of frames. A frame whose pixels equal those on the
//   screen is not shown again. Shutdown shows the last picture.
// - The picture is scaled on the processor (hosts/common/scaling.h) into a texture of its rectangle's
//   size, which the renderer only copies, so every renderer shows the very same pixels.
// - The renderer is SDL's software renderer unless the machine has a graphics device whose accelerated
//   renderer is not a software rasteriser; SDL_RENDER_DRIVER in the environment decides when set.
// - The terminal mirrors the text mode whenever a changed text-mode picture is shown, so the launching
//   terminal shows the start-up screen and the error lines as the text mode would.
// - The window's scaling, size and full screen are read from its settings file at the start and written
//   back when one of them is changed by a key and at the end.
#include "hosts/sdl/sdl_host.h"

#include <SDL2/SDL.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "hosts/sdl/key_map.h"
#include "hosts/sdl/renderer_choice.h"
#include "hosts/sdl/window_icon.h"
#include "platform/display.h"
#include "platform/keyboard.h"

namespace {

// Ctrl+C, SIGTERM or a closed terminal: the next host call ends the run as a closed window does, and the
// program then ends with the signal's status. A signal handler can only set a flag, so this one flag (the
// signal's number) is the host's only global.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int signal) { gStopSignal = signal; }

constexpr int64_t kPumpNanos = 1'000'000;       // the clock pumps window events at most once a millisecond
constexpr int64_t kHousekeepingNanos = 100'000'000;  // a key wait wakes this often to look for signals
constexpr const char* kTitle = "Vartemaani - 99";
constexpr const char* kClassName = "vartemaani";

void writeOut(const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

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

bool isModifierKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
        case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: return true;
        default: return false;
    }
}

}  // namespace

SdlHost::SdlHost() { terminal_ = isatty(STDOUT_FILENO) != 0; }

SdlHost::~SdlHost() {
    screenshots_.finish();
    controllers_.stop();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

// --- Opening ---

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
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // presenting never holds up the game's pacing
    SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
    // The window's class, by which desktops find its desktop entry and icon (the environment still decides).
    setenv("SDL_VIDEO_X11_WMCLASS", kClassName, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kClassName, 0);
    // Only drivers that put the window on a screen: SDL would otherwise fall back to its offscreen
    // driver and run the game where nobody sees it. SDL_VIDEODRIVER in the environment still chooses.
    // (Wayland is asked only where a session can have one, since its library complains aloud otherwise.)
    const bool wayland = SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }

    settingsFile_ = windowSettingsFile();
    settings_ = loadWindowSettings(settingsFile_);
    for (const std::string& problem : inputMap_.bind(settings_.keys, settings_.keysFirstLine))
        std::fprintf(stderr, "vartemaani: %s %s (left out)\n", settingsFile_.c_str(), problem.c_str());
    controllers_.start();
    createWindow();
    if (!window_) {
        error = SDL_GetError();
        return false;
    }
    setIcon();
    if (!createRenderer(error)) return false;
    SDL_DisplayMode displayMode;
    if (SDL_GetWindowDisplayMode(window_, &displayMode) == 0 && displayMode.refresh_rate > 0)
        policy_.setRefresh(1'000'000'000LL / displayMode.refresh_rate);
    SDL_StartTextInput();

    return true;
}

void SdlHost::createWindow() {
    SDL_Rect usable{0, 0, 0, 0};
    const bool knowsDesktop = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    int width = settings_.width, height = settings_.height;
    if (width <= 0 || height <= 0) {
        // The first size: the largest whole multiple of 640 x 480 that fits the desktop with room to spare.
        int scale = 1;
        if (knowsDesktop) scale = std::max(1, std::min((usable.w - 32) / 640, (usable.h - 64) / 480));
        width = 640 * scale;
        height = 480 * scale;
    } else if (knowsDesktop) {
        // Remembered on a larger desktop: as much as this one holds.
        width = std::max(WindowSettings::kMinWidth, std::min(width, usable.w));
        height = std::max(WindowSettings::kMinHeight, std::min(height, usable.h));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window_) SDL_SetWindowMinimumSize(window_, WindowSettings::kMinWidth, WindowSettings::kMinHeight);
}

bool SdlHost::createRenderer(std::string& error) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool driverAsked = asked && *asked;
    // The software renderer draws into the window's own X framebuffer, not through an OpenGL texture
    // (SDL_FRAMEBUFFER_ACCELERATION in the environment still decides).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (driverAsked) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    } else if (triesAccelerated(driverAsked, hasGraphicsDevice())) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (renderer_ && !keepsAccelerated(glRendererName(renderer_))) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
    }
    if (!renderer_ && !driverAsked) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer_, &info);
    rendererName_ = info.name;
    // The window's own pixel format where the renderer takes it: the copy is then a plain copy.
    textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
    const Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (info.texture_formats[i] == windowFormat && windowFormat == SDL_PIXELFORMAT_RGB888)
            textureFormat_ = windowFormat;
    }
    return true;
}

void SdlHost::setIcon() {
    WindowIcon icon = drawWindowIcon();
    if (icon.size <= 0) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.argb.data(), icon.size, icon.size, 32,
                                                              icon.size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

// --- The calls of the game ---

void SdlHost::keyboardRead(KeyQueue& queue, KeyRead kind) {
    ++calls_;
    watch_.keyboardRead(kind == KeyRead::LineWait);
    pumpEvents();
    stopIfAsked();
    while (!typed_.empty()) {
        queue.push(std::move(typed_.front()));  // a full queue drops the keystroke, as a PC's does
        typed_.pop_front();
    }
}

double SdlHost::clockSeconds() {
    ++calls_;
    if (monotonicNanos() - lastPumpNanos_ >= kPumpNanos) pumpEvents();
    stopIfAsked();
    return timeOfDay_.secondsSinceMidnight();
}

void SdlHost::idle(double clockDeadline) {
    ++calls_;
    // When to wake: at the tick that brings the clock's reading to the deadline, and at the latest at the
    // next tick, since a reading can only change then; a pure key wait wakes now and then for housekeeping.
    int64_t wakeAt = monotonicNanos() + kHousekeepingNanos;
    const bool waitsForKey = !std::isfinite(clockDeadline);
    double tick = 0;
    if (!waitsForKey) {
        const ClockWake wake = clockWake(timeOfDay_.secondsSinceMidnight(), clockDeadline);
        tick = wake.tick;
        wakeAt = std::min(wakeAt, monotonicNanos() + static_cast<int64_t>(wake.seconds * 1e9));
    }

    for (;;) {
        pumpEvents();
        stopIfAsked();
        showIfDue();
        // A key wait ends at once on input. A clock wait goes on: its keys wait for the game's next
        // poll, as they waited in a PC's queue (returning for them would only spin until the tick).
        if (waitsForKey && !typed_.empty()) return;
        const int64_t now = monotonicNanos();
        if (now >= wakeAt) break;
        int64_t until = wakeAt;
        if (display_ && policy_.pending(display_->version())) until = std::min(until, policy_.nextAllowed());
        const int ms = static_cast<int>(std::max<int64_t>(1, (until - now + 999'999) / 1'000'000));
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms)) handleEvent(event);
    }
    if (!waitsForKey) {
        // A wake a tick or more late (a busy machine did not run us in time) loses the game those ticks.
        const double woke = std::floor(timeOfDay_.secondsSinceMidnight() / kTickSeconds);
        if (woke > tick) lostTicks_ += static_cast<long long>(woke - tick);
    }
}

void SdlHost::shutdown() {
    ended_ = true;
    if (!window_) return;
    pumpEvents();
    present();
    rememberWindowSize();
    saveWindowSettings(settingsFile_, settings_);
    screenshots_.finish();
    if (terminal_) writeOut(kAnsiReset);
}

void SdlHost::holdLastPicture() {
    if (!window_) return;
    for (;;) {
        if (gStopSignal) return;
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(kHousekeepingNanos / 1'000'000))) continue;
        if (event.type == SDL_QUIT) return;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return;
        if (event.type == SDL_KEYDOWN && !event.key.repeat && !isModifierKey(event.key.keysym.sym) &&
            mapKeyDown(event.key.keysym.sym, event.key.keysym.mod, false).action == WindowAction::None)
            return;
        handleEvent(event);  // the window's own keys, exposing and resizing
        if (display_ && policy_.pending(display_->version())) present();
    }
}

// --- Events ---

void SdlHost::pumpEvents() {
    lastPumpNanos_ = monotonicNanos();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

void SdlHost::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: rememberWindowSize(); [[fallthrough]];
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: policy_.redrawWindow(); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: handleKeyDown(event); break;
        case SDL_RENDER_DEVICE_RESET:
            // The renderer lost its textures: make the picture's texture again at the next showing.
            texture_ = nullptr;
            policy_.redrawWindow();
            break;
        case SDL_RENDER_TARGETS_RESET: policy_.redrawWindow(); break;
        case SDL_TEXTINPUT:
            for (const std::string& key : keyStringsForText(event.text.text)) give(inputMap_.forKey(key, watch_.context()));
            break;
        default:
            if (Controllers::isControllerEvent(event)) give(controllers_.handle(event, inputMap_, watch_.context()));
            break;
    }
}

int SdlHost::stopSignal() const { return gStopSignal; }

void SdlHost::handleKeyDown(const SDL_Event& event) {
    // The text input event of the same keystroke comes right behind its key event.
    SDL_Event next;
    const bool textFollows = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                             next.type == SDL_TEXTINPUT;
    const KeyPress press = mapKeyDown(event.key.keysym.sym, event.key.keysym.mod, textFollows);
    if (!event.key.repeat) {
        switch (press.action) {
            case WindowAction::ToggleFullScreen: toggleFullScreen(); break;
            case WindowAction::Screenshot: saveScreenshot(); break;
            case WindowAction::CycleScaling: cycleScaling(); break;
            case WindowAction::None: break;
        }
    }
    if (!press.keyString.empty()) give(inputMap_.forKey(press.keyString, watch_.context()));
}

void SdlHost::give(const std::string& keyString) {
    if (keyString.empty() || typed_.size() >= KeyQueue::kCapacity) return;
    typed_.push_back(keyString);
    watch_.keyGiven(keyString);
}

void SdlHost::stopIfAsked() const {
    if (closed_ || gStopSignal) throw HostStop{HostEnd::WindowClosed};
}

// --- Window actions ---

void SdlHost::toggleFullScreen() {
    rememberWindowSize();
    settings_.fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    SDL_SetWindowFullscreen(window_, settings_.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    policy_.redrawWindow();
    saveWindowSettings(settingsFile_, settings_);
}

void SdlHost::cycleScaling() {
    settings_.scaling = nextScaling(settings_.scaling);
    policy_.redrawWindow();
    tell("scaling: " + std::string(scalingDescription(settings_.scaling)));
    saveWindowSettings(settingsFile_, settings_);
}

void SdlHost::saveScreenshot() {
    if (!display_) return;
    std::vector<uint32_t> argb;
    renderPicture(*display_, argb);
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    const std::filesystem::path file = screenshots_.save(std::move(argb), pictureSize(display_->mode()),
                                                         ec ? "." : folder, !terminalShowsTextMode());
    if (!file.empty() && screenshotListener_) screenshotListener_(file, ended_ ? calls_ + 1 : calls_);
}

// The window's size in its settings, unless it is in full screen (which keeps the size to go back to).
void SdlHost::rememberWindowSize() {
    if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width >= WindowSettings::kMinWidth && height >= WindowSettings::kMinHeight &&
        width <= WindowSettings::kMaxSide && height <= WindowSettings::kMaxSide) {
        settings_.width = width;
        settings_.height = height;
    }
}

// The launching terminal shows the text mode: a message there would spoil it.
bool SdlHost::terminalShowsTextMode() const { return terminal_ && display_ && display_->mode() == ScreenMode::Text; }

void SdlHost::tell(const std::string& message) const {
    if (terminalShowsTextMode()) return;
    std::fprintf(stderr, "vartemaani: %s\n", message.c_str());
}

// --- Showing the picture ---

void SdlHost::showIfDue() {
    if (display_ && policy_.showAtWait(display_->version(), monotonicNanos())) present();
}

// A frame loop redraws its figures every frame, often onto the very same pixels (an athlete standing
// still): such a frame is already on the screen.
bool SdlHost::sameAsShown() const {
    return anyShown_ && display_->mode() != ScreenMode::Text && display_->mode() == shownMode_ &&
           display_->pixels() == shownPixels_;
}

void SdlHost::present() {
    if (!display_ || !renderer_) return;
    const uint64_t version = display_->version();
    if (!policy_.windowDirty() && sameAsShown()) {
        policy_.alreadyShown(version);
        return;
    }
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    drawPicture(outputWidth, outputHeight);
    SDL_RenderPresent(renderer_);
    policy_.shown(version, monotonicNanos());
    if (!firstPictureNanos_ && display_->mode() != ScreenMode::Text) firstPictureNanos_ = clockNanos(CLOCK_REALTIME);

    shownMode_ = display_->mode();
    if (shownMode_ != ScreenMode::Text)
        shownPixels_ = display_->pixels();
    else
        shownPixels_.clear();
    const bool changed = !anyShown_ || version != mirroredVersion_;
    anyShown_ = true;
    mirroredVersion_ = version;
    if (changed) mirrorToTerminal();
}

bool SdlHost::readBackWindow(std::vector<uint32_t>& argb, int& width, int& height) {
    if (!display_ || !renderer_) return false;
    pumpEvents();
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    drawPicture(width, height);
    argb.assign(static_cast<size_t>(width) * height, 0);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
}

void SdlHost::drawPicture(int outputWidth, int outputHeight) {
    const PictureSize size = pictureSize(display_->mode());
    renderPicture(*display_, argb_);
    const ScaleLayout layout = scaleLayout(settings_.scaling, size, outputWidth, outputHeight);
    const bool borders =
        layout.x > 0 || layout.y > 0 || layout.width < outputWidth || layout.height < outputHeight;
    if (borders || layout.width <= 0) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (layout.width <= 0 || layout.height <= 0) return;
    if (!texture_ || textureWidth_ != layout.width || textureHeight_ != layout.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING, layout.width,
                                     layout.height);
        if (!texture_) return;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        textureWidth_ = layout.width;
        textureHeight_ = layout.height;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    scaler_.scale(argb_, size, layout, static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(texture_);
    const SDL_Rect destination{layout.x, layout.y, layout.width, layout.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &destination);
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
