// The browser host: the game's picture on the page's canvas, its keys from the page's keydown events, its
// clock from the real time of day (standing still while the tab is hidden), and the browser's event loop
// given back in every wait, so that the game's own blocking loops run unchanged (Asyncify).
#pragma once

#include <cstdint>
#include <string>

#include "core/events.h"
#include "core/words.h"
#include "hosts/web/key_map.h"
#include "hosts/web/page_picture.h"
#include "input/input_map.h"
#include "input/key_feed.h"
#include "picture/picture.h"
#include "platform/display.h"
#include "platform/host.h"
#include "time_of_day/time_of_day.h"

class WebHost : public Host {
public:
    // Starts listening to the page's canvas for keys.
    WebHost();
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    double clockSeconds() override;
    void idle(double clockDeadline) override;
    void shutdown() override;

    // A keydown on the canvas, handled while the game sleeps. True when the page takes the key (the
    // browser's own default, such as scrolling, is then stopped).
    bool keyDown(const DomKeyDown& event, bool repeat);

    // What the game says it waits for: the page's touch buttons and what a controller's button types.
    void promptAnnounced(const Prompt& prompt);
    // The language of the page's own words beside the game's (the controller's help).
    void setLanguage(Language language) { input_.language = language; }

    // The page's controls (page.js and controls.js call these through the exports of web_host.cpp):
    // a touch control types the key it is named by (SPACE, UP, a, ...); the name field's text is typed
    // character by character; a controller's button (by the standard layout's index) types what the
    // input map says; the keys of one's own are read from "[keys]" lines, and their problems kept.
    void controlKey(const std::string& name);
    void controlText(const std::string& utf8);
    void padButton(int index);
    const std::string& setKeys(const std::string& lines);

    // A game of an online room: the clock runs on and the waits end while the tab is hidden, as the other
    // devices would wait for this one.
    void neverPause();
    // While the room's next call is awaited: the picture shown, then a sleep of up to `milliseconds` that
    // ends when a message from the room arrives.
    void waitForRoom(double milliseconds);

    // Sizes the canvas for the picture's area of the page, which has just changed (a resized tab, full
    // screen), or for a picture of another size.
    void placePicture();

private:
    double timeNow() const;  // the game's time of day, without counting as the game's reading
    void present();
    void showChanges();
    void mirrorText();
    void give(const std::string& keyString);  // a key typed (by a key, a touch or a button) for the game
    void tellControls();                      // the page's controls follow the prompt

    // The player's input: the keys and buttons of one's own with the defaults and the problems of their
    // lines, what the game waits for (for what a control or a button types), the controller's letter in
    // a name, the language of the page's own words, and the keystrokes taken from the page, not yet in
    // the game's queue.
    struct Input {
        InputMap map;
        std::string problems;
        Prompt prompt;
        NameChooser chooser;
        Language language = Language::Finnish;
        KeyFeed typed;
    };
    // The prompt the page's controls were last told of, as told.
    struct Told {
        std::string json;
    };
    // The game's clock: the real time of day, and its last reading handed to the game (-1: none yet),
    // which the waits follow.
    struct Time {
        RealTimeOfDay ofDay;
        double lastReading = -1;
    };
    // The picture last shown: its display version, its pixels' size, and the text of the text and menu
    // screens last given to the page.
    struct Shown {
        bool once = false;
        uint64_t version = 0;
        PictureSize size{0, 0};
        std::string text;
    };

    Input input_;
    Told told_;
    Time time_;
    PagePicture picture_;
    Shown shown_;
};
