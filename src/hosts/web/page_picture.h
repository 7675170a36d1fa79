// The page's copy of the game's picture: the canvas's pixels, the picture scaled sharply to the 4:3
// rectangle by the window's own scaler and brought up to the display's picture only where it changed
// since the picture last shown; beside it the mode's picture itself, one pixel for each of the
// mode's (what the page's tests compare with the runner's pictures); and the text the screen shows for
// the page's screen-reader line. Pixels are 4 bytes red, green, blue, alpha in memory, as a canvas has
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/scaling.h"
#include "picture/shown_picture.h"
#include "platform/display.h"

class PagePicture {
public:
    PagePicture();

    // The rectangle on the canvas, in its device pixels, that the picture of `picture` pixels is scaled
    // to: the next update draws it whole.
    void place(PictureSize picture, const ScaleLayout& layout);

    // Brings the canvas's pixels up to the display's picture and returns the areas of the canvas that
    // changed, top to bottom: all of it after a placement, none when nothing changed (or before the first
    // placement).
    const std::vector<Area>& update(const Display& display);

    const ScaleLayout& layout() const { return layout_; }
    // The canvas's pixels, layout().width x layout().height.
    const uint32_t* canvasPixels() const { return canvas_.data(); }
    // The mode's picture as last scaled, modeSize() of it.
    PictureSize modeSize() const { return size_; }
    const uint32_t* modePixels() const { return mode_.data(); }

private:
    ShownPicture shown_;
    PictureScaler scaler_;
    Palette palette_;  // the VGA colours in the canvas's byte order
    PictureSize size_{0, 0};
    ScaleLayout layout_{};
    bool whole_ = true;
    std::vector<uint8_t> text_;  // the text mode's picture as colour indices
    std::vector<uint32_t> mode_, canvas_;
    std::vector<Area> canvasAreas_;
};

// The text printed on the screen, row by row in UTF-8: each row's printed characters without the blanks at
// its ends, the rows with nothing printed left out, one line each.
std::string screenText(const Display& display);
