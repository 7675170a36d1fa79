// What the window or the page shows already: the picture last shown, and which rows of a new picture
// differ from it. A frame loop redraws its figures every frame, often onto the very same pixels (an
// athlete standing still), and a run-up frame changes a few rows: only those need converting and sending.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/common/picture.h"
#include "platform/display.h"

class ShownPicture {
public:
    // The rows of the picture (colour indices of a picture of `size` in `mode`, row by row) that differ
    // from the picture last shown, which it then becomes: the first and last rows that differ and all
    // between them; every row the first time, after forget() and when the mode changed; none when it
    // is the very picture on the screen.
    RowSpan update(ScreenMode mode, PictureSize size, const std::vector<uint8_t>& indices);
    // The screen no longer shows the picture (a window redrawn, a canvas cleared): the next is new.
    void forget() { known_ = false; }

private:
    bool known_ = false;
    ScreenMode mode_ = ScreenMode::Text;
    std::vector<uint8_t> shown_;
};
