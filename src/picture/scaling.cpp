// The picture scaled to a window or a screenshot: the layout of each way of scaling and the two-stage scaler.
#include "picture/scaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

// A whole multiple is taken instead of blending when it keeps at least this share of the 4:3 rectangle's
// width: a window a few pixels larger than a multiple (a frame, a panel) still shows unblended pixels.
constexpr int kSnapNumerator = 31, kSnapDenominator = 32;
// WholeBlocks takes the largest block within a tenth of the mode's pixel shape, else the nearest shape.
const double kShapeTolerance = std::log(1.1);

// The largest 4:3 rectangle that fits, its width a multiple of 4 so that its height is exact.
void fitFourToThree(int outputWidth, int outputHeight, ScaleLayout& l) {
    l.width = std::max(4, std::min(outputWidth, outputHeight * 4 / 3) / 4 * 4);
    l.height = l.width * 3 / 4;
}

void centre(int outputWidth, int outputHeight, ScaleLayout& l) {
    l.x = (outputWidth - l.width) / 2;
    l.y = (outputHeight - l.height) / 2;
}

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// The blocks are the rectangle when it is a whole multiple of the picture on both axes.
bool wholeMultiple(const ScaleLayout& l, PictureSize p) { return l.width % p.width == 0 && l.height % p.height == 0; }

ScaleLayout sharpLayout(PictureSize p, int outputWidth, int outputHeight) {
    ScaleLayout l;
    fitFourToThree(outputWidth, outputHeight, l);
    const BlockSize unit = fourToThreeBlocks(p);
    const int multiple = l.width / (unit.width * p.width);
    if (multiple >= 1 && multiple * unit.width * p.width * kSnapDenominator >= l.width * kSnapNumerator) {
        l.blockWidth = multiple * unit.width;
        l.blockHeight = multiple * unit.height;
        l.width = l.blockWidth * p.width;
        l.height = l.blockHeight * p.height;
        l.filter = ScaleFilter::None;
    } else {
        // The smallest whole blocks that cover the rectangle: blending them down never drops a pixel.
        l.blockWidth = std::max(1, ceilDiv(l.width, p.width));
        l.blockHeight = std::max(1, ceilDiv(l.height, p.height));
        l.filter = wholeMultiple(l, p) ? ScaleFilter::None : ScaleFilter::Linear;
    }
    centre(outputWidth, outputHeight, l);
    return l;
}

ScaleLayout nearestLayout(PictureSize p, int outputWidth, int outputHeight) {
    ScaleLayout l;
    fitFourToThree(outputWidth, outputHeight, l);
    if (wholeMultiple(l, p)) {
        l.blockWidth = l.width / p.width;
        l.blockHeight = l.height / p.height;
        l.filter = ScaleFilter::None;
    } else {
        l.filter = ScaleFilter::Nearest;
    }
    centre(outputWidth, outputHeight, l);
    return l;
}

ScaleLayout wholeBlocksLayout(PictureSize p, int outputWidth, int outputHeight) {
    const int maxWidth = outputWidth / p.width, maxHeight = outputHeight / p.height;
    if (maxWidth < 1 || maxHeight < 1) return nearestLayout(p, outputWidth, outputHeight);
    // The height of a mode pixel over its width when the picture is 4:3.
    const double shape = 3.0 * p.width / (4.0 * p.height);
    int bestWidth = 1, bestHeight = 1;
    double bestError = INFINITY;
    for (int h = maxHeight; h >= 1; --h) {
        const int w = std::clamp(static_cast<int>(std::lround(h / shape)), 1, maxWidth);
        const double error = std::fabs(std::log(static_cast<double>(h) / w / shape));
        if (error <= kShapeTolerance) {  // the largest block close enough to the shape
            bestWidth = w;
            bestHeight = h;
            break;
        }
        if (error < bestError) {  // strictly: of equal shapes the larger stays
            bestError = error;
            bestWidth = w;
            bestHeight = h;
        }
    }
    ScaleLayout l;
    l.blockWidth = bestWidth;
    l.blockHeight = bestHeight;
    l.width = bestWidth * p.width;
    l.height = bestHeight * p.height;
    centre(outputWidth, outputHeight, l);
    return l;
}

uint32_t blend(uint32_t a, uint32_t b, int weight) {
    const uint32_t keep = 256 - static_cast<uint32_t>(weight), take = static_cast<uint32_t>(weight);
    const uint32_t redBlue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * take) >> 8) & 0xFF00FFu;
    const uint32_t green = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * take) >> 8) & 0x00FF00u;
    return 0xFF000000u | redBlue | green;
}

}  // namespace

Scaling nextScaling(Scaling scaling) { return static_cast<Scaling>((static_cast<int>(scaling) + 1) % kScalingCount); }

std::string_view scalingName(Scaling scaling) {
    switch (scaling) {
        case Scaling::Sharp: return "sharp";
        case Scaling::WholeBlocks: return "blocks";
        case Scaling::Nearest: return "nearest";
    }
    return "sharp";
}

std::string_view scalingDescription(Scaling scaling) {
    switch (scaling) {
        case Scaling::Sharp: return "sharp 4:3";
        case Scaling::WholeBlocks: return "whole blocks only";
        case Scaling::Nearest: return "plain nearest neighbour";
    }
    return "sharp 4:3";
}

bool scalingFromName(std::string_view name, Scaling& scaling) {
    for (int i = 0; i < kScalingCount; ++i) {
        if (scalingName(static_cast<Scaling>(i)) == name) {
            scaling = static_cast<Scaling>(i);
            return true;
        }
    }
    return false;
}

ScaleLayout scaleLayout(Scaling scaling, PictureSize picture, int outputWidth, int outputHeight) {
    if (picture.width <= 0 || picture.height <= 0 || outputWidth <= 0 || outputHeight <= 0) return {0, 0, 0, 0};
    switch (scaling) {
        case Scaling::Sharp: return sharpLayout(picture, outputWidth, outputHeight);
        case Scaling::WholeBlocks: return wholeBlocksLayout(picture, outputWidth, outputHeight);
        case Scaling::Nearest: return nearestLayout(picture, outputWidth, outputHeight);
    }
    return sharpLayout(picture, outputWidth, outputHeight);
}

BlockSize fourToThreeBlocks(PictureSize p) {
    // width * bw : height * bh = 4 : 3, in the smallest whole numbers.
    const int across = 4 * p.height, down = 3 * p.width;
    const int g = std::gcd(across, down);
    return {across / g, down / g};
}

// --- The scaler ---

void PictureScaler::prepare(PictureSize picture, const ScaleLayout& layout) {
    if (picture.width == picture_.width && picture.height == picture_.height && layout == layout_) return;
    picture_ = picture;
    layout_ = layout;
    // One axis: `out` output pixels from `in` source pixels, each source pixel first a block of `block`.
    auto taps = [&](int in, int out, int block) {
        std::vector<Tap> t(static_cast<size_t>(out));
        for (int o = 0; o < out; ++o) {
            switch (layout.filter) {
                case ScaleFilter::None: t[o] = {std::min(o / block, in - 1), 0, 0}; break;
                case ScaleFilter::Nearest: {
                    const int s = std::min(static_cast<int>((o + 0.5) * in / out), in - 1);
                    t[o] = {s, 0, 0};
                    break;
                }
                case ScaleFilter::Linear: {
                    // The output pixel's centre on the blocks, and the two block pixels around it.
                    const int blocks = in * block;
                    const double u = (o + 0.5) * blocks / out - 0.5;
                    int i0 = static_cast<int>(std::floor(u));
                    double f = u - i0;
                    if (i0 < 0) i0 = 0, f = 0;
                    const int i1 = std::min(i0 + 1, blocks - 1);
                    const int s0 = i0 / block, s1 = i1 / block;
                    const int weight = static_cast<int>(std::lround(f * 256));
                    if (s0 == s1 || weight == 0) t[o] = {s0, 0, 0};
                    else if (weight == 256) t[o] = {s1, 0, 0};
                    else t[o] = {s0, s1, weight};
                    break;
                }
            }
        }
        return t;
    };
    columns_.clear();
    int x = 0;
    for (const Tap& tap : taps(picture.width, layout.width, layout.blockWidth)) {
        if (!columns_.empty() && columns_.back().tap == tap) ++columns_.back().length;
        else columns_.push_back({tap, x, 1});
        ++x;
    }
    evenBlocks_ = layout.filter == ScaleFilter::None && layout.width == picture.width * layout.blockWidth;
    rows_ = taps(picture.height, layout.height, layout.blockHeight);
    lineA_.assign(static_cast<size_t>(layout.width), 0);
    lineB_.assign(static_cast<size_t>(layout.width), 0);
}

// Every source pixel a block of `block` columns, from source column `first` to `last` - 1.
template <int kBlock>
void scaleBlocks(const uint8_t* in, const Palette& palette, int first, int last, int block, uint32_t* out) {
    const int width = kBlock > 0 ? kBlock : block;
    for (int x = first; x < last; ++x) {
        const uint32_t colour = palette[in[x]];
        uint32_t* o = out + static_cast<ptrdiff_t>(x) * width;
        for (int k = 0; k < width; ++k) o[k] = colour;
    }
}

void PictureScaler::scaleRow(const uint8_t* in, const Palette& palette, int left, int right, uint32_t* out) const {
    if (evenBlocks_) {
        // Whole blocks of one width (no blend, no picked column): the runs are the source pixels.
        const int block = layout_.blockWidth, first = left / block, last = (right + block - 1) / block;
        switch (block) {
            case 1: scaleBlocks<1>(in, palette, first, last, block, out); return;
            case 2: scaleBlocks<2>(in, palette, first, last, block, out); return;
            default: scaleBlocks<0>(in, palette, first, last, block, out); return;
        }
    }
    // The first run that reaches into the columns.
    auto run = std::upper_bound(columns_.begin(), columns_.end(), left,
                                [](int x, const Run& r) { return x < r.start + r.length; });
    for (; run != columns_.end() && run->start < right; ++run) {
        const Tap& tap = run->tap;
        const uint32_t colour = tap.weight == 0 ? palette[in[tap.first]]
                                                : blend(palette[in[tap.first]], palette[in[tap.second]], tap.weight);
        uint32_t* o = out + std::max(run->start, left);
        uint32_t* end = out + std::min(run->start + run->length, right);
        while (o != end) *o++ = colour;
    }
}

Area PictureScaler::outputArea(PictureSize picture, const ScaleLayout& layout, const Area& source) {
    if (layout.width <= 0 || layout.height <= 0 || source.empty()) return {};
    prepare(picture, layout);
    Area area{layout.width, layout.height, 0, 0};
    for (int y = 0; y < layout.height; ++y) {
        if (!rows_[static_cast<size_t>(y)].shows(source.top, source.bottom)) continue;
        area.top = std::min(area.top, y);
        area.bottom = y + 1;
    }
    for (const Run& run : columns_) {
        if (!run.tap.shows(source.left, source.right)) continue;
        area.left = std::min(area.left, run.start);
        area.right = run.start + run.length;
    }
    return area.empty() ? Area{} : area;
}

void PictureScaler::scale(const std::vector<uint8_t>& indices, PictureSize picture, const ScaleLayout& layout,
                          const Palette& palette, const Area& wanted, uint32_t* out, int pitch) {
    if (layout.width <= 0 || layout.height <= 0 ||
        indices.size() != static_cast<size_t>(picture.width) * picture.height)
        return;
    prepare(picture, layout);
    const Area area{std::max(wanted.left, 0), std::max(wanted.top, 0), std::min(wanted.right, layout.width),
                    std::min(wanted.bottom, layout.height)};
    if (area.empty()) return;
    int lineARow = -1, lineBRow = -1;  // which source rows lineA_ and lineB_ hold: none yet of this picture
    // The source row scaled across, from the two kept lines; `keep` names a row that must stay.
    auto line = [&](int row, int keep) -> const uint32_t* {
        if (row == lineARow) return lineA_.data();
        if (row == lineBRow) return lineB_.data();
        const bool intoA = lineARow != keep;
        std::vector<uint32_t>& slot = intoA ? lineA_ : lineB_;
        scaleRow(&indices[static_cast<size_t>(row) * picture.width], palette, area.left, area.right, slot.data());
        (intoA ? lineARow : lineBRow) = row;
        return slot.data();
    };
    const size_t bytes = static_cast<size_t>(area.width()) * sizeof(uint32_t);
    for (int y = area.top; y < area.bottom; ++y) {
        const Tap& tap = rows_[static_cast<size_t>(y)];
        uint32_t* target = out + static_cast<ptrdiff_t>(y - area.top) * pitch;
        const uint32_t* first = line(tap.first, -1) + area.left;
        if (tap.weight == 0) {
            std::memcpy(target, first, bytes);
            continue;
        }
        const uint32_t* second = line(tap.second, tap.first) + area.left;
        for (int x = 0; x < area.width(); ++x) target[x] = blend(first[x], second[x], tap.weight);
    }
}
