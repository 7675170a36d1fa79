// What the window or the page shows already: the picture last shown, and which rows of a new picture
// differ from it. A frame loop redraws its figures every frame, often onto the very same pixels (an
// athlete standing still), and a run-up frame changes a few rows, often in two places far apart (the
// athlete and a figure at the top), a few columns wide: only those need converting and sending.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/picture.h"
#include "platform/display.h"

// Where a picture changed: a rectangle for each band of rows, top to bottom, the bands apart by more
// than a few rows, each as wide as the changes in its rows.
using ChangedAreas = std::vector<Area>;

class ShownPicture {
public:
    // Rows closer than this many unchanged rows are sent in one band: a band costs a request of its own.
    static constexpr int kBandGap = 8;
    // At most this many bands: beyond it, one band from the first changed row to the last.
    static constexpr size_t kMostBands = 16;

    // Where the picture (colour indices of a picture of `size` in `mode`, row by row) differs from the
    // picture last shown, which it then becomes: the whole picture the first time, after forget() and
    // when the mode changed; nothing when it is the very picture on the screen.
    ChangedAreas update(ScreenMode mode, PictureSize size, const std::vector<uint8_t>& indices);
    // The same for the display's picture (pictureIndices of it): where the indices are the display's own
    // pixels, only the rows the display drew over since the picture last shown from it are compared, the
    // others being known to hold the same pixels; the rows of a frame that moved a figure or two, not the
    // whole picture.
    ChangedAreas update(const Display& display, const std::vector<uint8_t>& indices);
    // The screen no longer shows the picture (a window redrawn, a canvas cleared): the next is new.
    void forget() { known_ = false; }

private:
    // The rows of the picture, `rows` of `width`, compared with those shown; with `drawn`, only the rows
    // whose version in it is above `since`.
    ChangedAreas compare(int width, int rows, const std::vector<uint8_t>& indices, const uint64_t* drawn,
                         uint64_t since);

    bool known_ = false;
    ScreenMode mode_ = ScreenMode::Text;
    std::vector<uint8_t> shown_;
    // The display the picture shown came from, and its version then (none when it came from elsewhere).
    const Display* display_ = nullptr;
    uint64_t displayVersion_ = 0;
};
