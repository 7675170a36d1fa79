// What the window or the page shows already: the picture last shown, and which rows of a new picture
// differ from it. A frame loop redraws its figures every frame, often onto the very same pixels (an
// athlete standing still), and a run-up frame changes a few rows, often in two places far apart (the
// athlete and a figure at the top): only those rows need converting and sending.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/common/picture.h"
#include "platform/display.h"

// The rows of a picture that changed: bands of rows, top to bottom, apart by more than a few rows.
using ChangedRows = std::vector<RowSpan>;

class ShownPicture {
public:
    // Rows closer than this many unchanged rows are sent in one band: a band costs a request of its own.
    static constexpr int kBandGap = 8;
    // At most this many bands: beyond it, one band from the first changed row to the last.
    static constexpr size_t kMostBands = 16;

    // The rows of the picture (colour indices of a picture of `size` in `mode`, row by row) that differ
    // from the picture last shown, which it then becomes: every row in one band the first time, after
    // forget() and when the mode changed; no band when it is the very picture on the screen.
    ChangedRows update(ScreenMode mode, PictureSize size, const std::vector<uint8_t>& indices);
    // The screen no longer shows the picture (a window redrawn, a canvas cleared): the next is new.
    void forget() { known_ = false; }

private:
    bool known_ = false;
    ScreenMode mode_ = ScreenMode::Text;
    std::vector<uint8_t> shown_;
};
