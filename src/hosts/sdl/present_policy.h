// When the window shows the game's picture: only as the game is about to wait, at most once per display
// refresh. Plain code over a time handed in, without SDL, so that a test can drive it with a fake clock.
#pragma once

#include <cstdint>

// The game draws its frames in bursts between waits (a run-up tick is two or three frames, then a clock
// wait). Showing a picture from a clock reading or a key poll inside a burst would show half-finished
// bursts and could make the burst itself miss its tick; showing it at the wait shows the last frame of
// every burst, once. The host asks here only when the game waits (a clock wait or a key wait).
class PresentPolicy {
public:
    static constexpr int64_t kDefaultRefreshNanos = 16'666'667;  // 60 Hz, until the display says otherwise

    // The display's refresh period: pictures are shown at most this often.
    void setRefresh(int64_t nanos) { refreshNanos_ = nanos > 0 ? nanos : kDefaultRefreshNanos; }
    // The window needs drawing again though the game's picture did not change (exposed, resized, scaled).
    void redrawWindow() { windowDirty_ = true; }

    // A picture waits to be shown: the display's version moved since the last showing, or the window
    // needs drawing.
    bool pending(uint64_t version) const { return !everShown_ || windowDirty_ || version != shownVersion_; }
    // The earliest moment the next picture may be shown.
    int64_t nextAllowed() const { return everShown_ ? lastShownNanos_ + refreshNanos_ : INT64_MIN; }
    // The game waits at `now` with its display at `version`: true when the picture is to be shown now.
    // False either because nothing changed or because a refresh has not passed yet; then a wait that
    // goes on until nextAllowed() shows it there.
    bool showAtWait(uint64_t version, int64_t now) const { return pending(version) && now >= nextAllowed(); }
    // The picture of `version` is on the screen since `now` (shown, or found equal to the one shown).
    void shown(uint64_t version, int64_t now) {
        everShown_ = true;
        windowDirty_ = false;
        shownVersion_ = version;
        lastShownNanos_ = now;
    }
    bool windowDirty() const { return windowDirty_; }
    // The picture of `version` has the very pixels of the one on the screen: nothing to show for it.
    void alreadyShown(uint64_t version) {
        if (!windowDirty_) shownVersion_ = version;
    }

private:
    int64_t refreshNanos_ = kDefaultRefreshNanos;
    int64_t lastShownNanos_ = 0;
    uint64_t shownVersion_ = 0;
    bool everShown_ = false;
    bool windowDirty_ = false;
};
