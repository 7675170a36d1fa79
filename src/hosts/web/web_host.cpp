// The browser host: the canvas, the keydown events, the paused clock of a hidden tab, and the waits that
// hand the browser its event loop back.
#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "hosts/web/page_prompt.h"
#include "picture/scaling.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace {

// The page's side of the host lives in page.js (the object vmPage).

// Puts the area `left`, `top`, `width` x `height` of the canvas's pixels (rows of canvasWidth pixels of 4
// bytes: red, green, blue, alpha) on the canvas; `mode` is the mode's picture they were scaled from,
// modeWidth x modeHeight.
EM_JS(void, pageShowArea,
      (const uint32_t* canvas, int canvasWidth, int left, int top, int width, int height, const uint32_t* mode,
       int modeWidth, int modeHeight),
      { vmPage.showArea(HEAPU8, canvas, canvasWidth, left, top, width, height, mode, modeWidth, modeHeight); });

// The text the game's text and menu screens show now, for the page's screen-reader line.
EM_JS(void, pageShowText, (const char* text), { vmPage.showText(UTF8ToString(text)); });

// Sleeps until the time is up (milliseconds; negative: no time limit) or, with wakeOnKey, until a key
// arrives. A hidden tab sleeps on until it is shown again.
EM_ASYNC_JS(void, pageSleep, (double milliseconds, int wakeOnKey),
            { await vmPage.sleep(milliseconds, wakeOnKey != 0); });

// Sleeps until the time is up (milliseconds) or a message from the room arrives.
EM_ASYNC_JS(void, pageSleepForRoom, (double milliseconds), { await vmPage.sleep(milliseconds, false, true); });

// The game never pauses from here on: a hidden tab keeps its clock and its timers.
EM_JS(void, pageNeverPause, (), { vmPage.neverPause(); });

// A keystroke was queued: a sleep that waits for keys ends.
EM_JS(void, pageKeyArrived, (), { vmPage.keyArrived(); });

// Seconds the tab has spent hidden so far, in which the game's clock stood still.
EM_JS(double, pagePausedSeconds, (), { return vmPage.pausedSeconds(); });

// The canvas becomes width x height device pixels, shown at ratio device pixels per CSS pixel.
EM_JS(void, pagePlacePicture, (int width, int height, double ratio), { vmPage.placePicture(width, height, ratio); });

EM_JS(void, pageToggleFullScreen, (), { vmPage.toggleFullScreen(); });

// The page's controls learn the host to call and, whenever it changes, what the game waits for.
EM_JS(void, pageControlsAttach, (WebHost * host), { vmControls.attach(host); });
EM_JS(void, pageControlsShow, (const char* promptJson), { vmControls.show(JSON.parse(UTF8ToString(promptJson))); });

// The picture's area of the page, the stage element around the canvas, in CSS pixels.
constexpr const char* kStage = "#stage";

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void* host) {
    const DomKeyDown event{e->key, e->shiftKey != 0, e->ctrlKey != 0, e->altKey != 0, e->metaKey != 0};
    return static_cast<WebHost*>(host)->keyDown(event, e->repeat != 0) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* host) {
    static_cast<WebHost*>(host)->placePicture();
    return EM_FALSE;
}

EM_BOOL onFullScreenChange(int, const EmscriptenFullscreenChangeEvent*, void* host) {
    static_cast<WebHost*>(host)->placePicture();
    return EM_FALSE;
}

}  // namespace

// The page's controls call the host through these (controls.js).
extern "C" {
EMSCRIPTEN_KEEPALIVE void vm_control_key(WebHost* host, const char* name) { host->controlKey(name); }
EMSCRIPTEN_KEEPALIVE void vm_control_text(WebHost* host, const char* utf8) { host->controlText(utf8); }
EMSCRIPTEN_KEEPALIVE void vm_pad_button(WebHost* host, int index) { host->padButton(index); }
EMSCRIPTEN_KEEPALIVE const char* vm_set_keys(WebHost* host, const char* lines) { return host->setKeys(lines).c_str(); }
}

WebHost::WebHost() {
    emscripten_set_keydown_callback("#screen", this, EM_TRUE, onKeyDown);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, onFullScreenChange);
    pageControlsAttach(this);
    tellControls();
}

WebHost::~WebHost() {
    emscripten_set_keydown_callback("#screen", nullptr, EM_TRUE, nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
}

void WebHost::placePicture() {
    if (shown_.size.width == 0) return;  // nothing shown yet
    // The window's rule for where the picture stands, in the device's own pixels, so that a whole
    // multiple stays whole on a screen of two device pixels per CSS pixel too.
    double areaWidth = 0, areaHeight = 0;
    emscripten_get_element_css_size(kStage, &areaWidth, &areaHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = static_cast<int>(std::floor(areaWidth * ratio));  // floor: stay inside the area
    const int height = static_cast<int>(std::floor(areaHeight * ratio));
    const ScaleLayout layout = scaleLayout(Scaling::Sharp, shown_.size, width, height);
    // The canvas is the 4:3 rectangle itself: the browser shows it one to one, the scaler has made it sharp.
    pagePlacePicture(layout.width, layout.height, ratio);
    ScaleLayout onCanvas = layout;
    onCanvas.x = onCanvas.y = 0;
    picture_.place(shown_.size, onCanvas);
    showChanges();
}

void WebHost::showChanges() {
    const PictureSize mode = picture_.modeSize();
    for (const Area& area : picture_.update(*display_))
        pageShowArea(picture_.canvasPixels(), picture_.layout().width, area.left, area.top, area.width(), area.height(),
                     picture_.modePixels(), mode.width, mode.height);
}

bool WebHost::keyDown(const DomKeyDown& event, bool repeat) {
    const PageKey key = mapDomKeyDown(event);
    if (key.action == PageAction::ToggleFullScreen && !repeat) pageToggleFullScreen();
    if (!key.keyString.empty()) give(input_.map.forKey(key.keyString, input_.prompt));
    return !key.browserKeeps;
}

void WebHost::controlKey(const std::string& name) {
    if (const std::optional<std::string> key = keyStringOfName(name)) give(*key);
}

void WebHost::controlText(const std::string& utf8) {
    for (const std::string& key : keyStringsForText(utf8)) give(key);
}

void WebHost::padButton(int index) {
    if (index < 0 || index >= kPadButtons) return;
    give(padPress(input_.map, input_.chooser, static_cast<PadButton>(index), input_.prompt));
    if (input_.prompt.kind == PromptKind::Name) tellControls();  // the chosen letter
}

const std::string& WebHost::setKeys(const std::string& lines) {
    input_.map = InputMap();
    input_.problems.clear();
    for (const std::string& problem : input_.map.bind(lines)) input_.problems += problem + "\n";
    tellControls();  // the buttons the help names may have changed
    return input_.problems;
}

void WebHost::give(const std::string& keyString) {
    if (!input_.typed.add(keyString)) return;
    pageKeyArrived();
}

void WebHost::promptAnnounced(const Prompt& prompt) {
    input_.prompt = prompt;
    tellControls();
}

void WebHost::tellControls() {
    const std::string json = promptJson(input_.prompt, input_.map, input_.chooser, input_.language);
    if (json == told_.json) return;
    told_.json = json;
    pageControlsShow(json.c_str());
}

void WebHost::keyboardRead(KeyQueue& queue, KeyRead) {
    input_.typed.moveInto(queue);  // a full queue drops the keystroke, as a PC's does
}

double WebHost::timeNow() const {
    const double seconds = time_.ofDay.secondsSinceMidnight() - std::fmod(pagePausedSeconds(), kSecondsPerDay);
    return seconds < 0 ? seconds + kSecondsPerDay : seconds;
}

double WebHost::clockSeconds() {
    time_.lastReading = timeNow();
    return time_.lastReading;
}

void WebHost::idle(double clockDeadline) {
    // The browser shows the canvas only while the game sleeps: this is the moment to draw it.
    present();
    const bool waitsForKey = !std::isfinite(clockDeadline);
    if (waitsForKey) {
        if (input_.typed.empty()) pageSleep(-1, 1);
        return;
    }
    // Keys typed meanwhile wait for the game's next poll, as they waited in a PC's queue. The tick waited
    // for follows the game's last reading: a browser's timer may end a wait just before a tick, the game
    // reads the clock then and waits again, and the tick may have come before this look at the clock.
    const double now = timeNow();
    const ClockWake wake = clockWakeAfterReading(time_.lastReading < 0 ? now : time_.lastReading, now, clockDeadline);
    if (wake.seconds > 0) pageSleep(wake.seconds * 1000.0, 0);
}

void WebHost::shutdown() { present(); }

void WebHost::neverPause() { pageNeverPause(); }

void WebHost::waitForRoom(double milliseconds) {
    present();
    pageSleepForRoom(milliseconds);
}

void WebHost::present() {
    if (!display_) return;
    if (shown_.once && display_->version() == shown_.version) return;
    shown_.once = true;
    shown_.version = display_->version();
    mirrorText();
    // A frame loop redraws its figures every frame, often onto the very same pixels: only the rows that
    // differ from the picture on the canvas go to it.
    const PictureSize size = pictureSize(display_->mode());
    if (size.width != shown_.size.width || size.height != shown_.size.height) {
        shown_.size = size;
        placePicture();  // and the whole picture with it
        return;
    }
    showChanges();
}

void WebHost::mirrorText() {
    // The competition's field prints its throw panel every frame: its text is the picture's, not a screen's.
    const std::string text = display_->mode() == ScreenMode::Field640x480 ? "" : screenText(*display_);
    if (text == shown_.text) return;
    shown_.text = text;
    pageShowText(text.c_str());
}
