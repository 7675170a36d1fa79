// The browser host: the game's picture on the page's canvas, its keys from the page's keydown events, its
// clock from the real time of day (standing still while the tab is hidden), and the browser's event loop
// given back in every wait, so that the game's own blocking loops run unchanged (Asyncify).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "hosts/common/picture.h"
#include "hosts/common/time_of_day.h"
#include "hosts/web/key_map.h"
#include "hosts/web/page_picture.h"
#include "platform/display.h"
#include "platform/host.h"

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

    // Sizes the canvas for the picture's area of the page, which has just changed (a resized tab, full
    // screen), or for a picture of another size.
    void placePicture();

private:
    void present();
    void showChanges();
    void mirrorText();

    RealTimeOfDay timeOfDay_;
    std::deque<std::string> typed_;  // keystrokes taken from the page, not yet in the game's queue

    bool shownOnce_ = false;
    uint64_t shownVersion_ = 0;
    PagePicture picture_;
    PictureSize shownSize_{0, 0};  // the pixels of the picture last shown
    std::string shownText_;        // the text of the text and menu screens last given to the page
};
