// The picture scaled to a window or a screenshot: where it stands, how big each mode pixel becomes, and
// the scaler that does it. Pure code without a machine, shared by every host that shows the picture.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "picture/picture.h"

// The ways of scaling a player can choose, in the order the window's key cycles through them.
enum class Scaling {
    Sharp,        // 4:3 filling the window: whole blocks by nearest neighbour, then linear down to the size
    WholeBlocks,  // each mode pixel the largest whole block of about the mode's pixel shape, black borders
    Nearest,      // 4:3 filling the window by plain nearest neighbour
};
inline constexpr int kScalingCount = 3;
Scaling nextScaling(Scaling scaling);
// A short name for settings files ("sharp", "blocks", "nearest") and the player's description of it.
std::string_view scalingName(Scaling scaling);
std::string_view scalingDescription(Scaling scaling);
// The scaling of a name written by scalingName; false for any other text.
bool scalingFromName(std::string_view name, Scaling& scaling);

// How the second stage brings the blocks to the rectangle's size.
enum class ScaleFilter {
    None,     // the blocks are the rectangle: each mode pixel exactly blockWidth x blockHeight
    Linear,   // blended down from the blocks, so that only the edges between two pixels mix
    Nearest,  // the mode's pixels picked straight to the rectangle's size (blocks of 1)
};

struct ScaleLayout {
    int x = 0, y = 0, width = 0, height = 0;  // the picture's rectangle in the output, black around it
    int blockWidth = 1, blockHeight = 1;      // the first stage: each mode pixel a block this big
    ScaleFilter filter = ScaleFilter::None;
    bool operator==(const ScaleLayout&) const = default;
};

// Where and how a picture of `picture` pixels stands in an output of outputWidth x outputHeight pixels.
// Sharp and Nearest fill the largest 4:3 rectangle; Sharp takes the smallest whole blocks that cover it
// and blends them down (no blending at all where the rectangle is itself a whole multiple of the
// picture). WholeBlocks takes blocks as big as fit whose shape is nearest the mode's 4:3 pixel shape.
ScaleLayout scaleLayout(Scaling scaling, PictureSize picture, int outputWidth, int outputHeight);

// The smallest whole blocks that make the picture exactly 4:3 with every pixel equally big: 5 x 6 for
// 320 x 200 (1600 x 1200), 5 x 12 for 640 x 200, 1 x 1 for 640 x 480. What a screenshot is saved at.
struct BlockSize {
    int width, height;
    bool operator==(const BlockSize&) const = default;
};
BlockSize fourToThreeBlocks(PictureSize picture);

// Scales pictures of colour indices by a layout straight into 32-bit pixels, in one pass: the palette
// lookup, the whole blocks and (for the sharp scaling) the blended edge rows and columns together. Each
// output row is made of runs of one colour and the single blended pixels between blocks, worked out once
// per layout; rows that repeat a source row are copied. It keeps those tables for the next picture.
class PictureScaler {
public:
    // The part of the layout's rectangle (0,0 to layout.width x layout.height) that shows any pixel of
    // the picture's area `source`: what to draw again when only that area changed.
    Area outputArea(PictureSize picture, const ScaleLayout& layout, const Area& source);
    // Writes the part `area` of the layout's rectangle in the palette's colours: its top left pixel at
    // out, each next row `pitch` pixels on. `indices` holds the picture's colour indices row by row.
    void scale(const std::vector<uint8_t>& indices, PictureSize picture, const ScaleLayout& layout,
               const Palette& palette, const Area& area, uint32_t* out, int pitch);
    // The whole rectangle.
    void scale(const std::vector<uint8_t>& indices, PictureSize picture, const ScaleLayout& layout,
               const Palette& palette, uint32_t* out, int pitch) {
        scale(indices, picture, layout, palette, {0, 0, layout.width, layout.height}, out, pitch);
    }

private:
    // Where one output column (or row) takes its colour: from source pixel `first`, blended with
    // `second` by weight/256 (weight 0: first alone).
    struct Tap {
        int first, second, weight;
        bool operator==(const Tap&) const = default;
        bool shows(int from, int to) const {
            return (first >= from && first < to) || (weight != 0 && second >= from && second < to);
        }
    };
    // The output columns start to start + length - 1, alike: one tap for all of them.
    struct Run {
        Tap tap;
        int start, length;
    };
    void prepare(PictureSize picture, const ScaleLayout& layout);
    // Output columns left to right - 1 of a source row, into out (indexed by output column).
    void scaleRow(const uint8_t* in, const Palette& palette, int left, int right, uint32_t* out) const;

    PictureSize picture_{0, 0};
    ScaleLayout layout_{};  // of no width until the first picture: every scaled layout has one
    std::vector<Run> columns_;
    bool evenBlocks_ = false;  // every column run a whole block of the same width, one source pixel each
    std::vector<Tap> rows_;
    std::vector<uint32_t> lineA_, lineB_;  // two source rows scaled across, for the blended rows
};
