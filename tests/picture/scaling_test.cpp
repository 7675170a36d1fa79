// The picture scaled to a window: the layouts of the three ways over window sizes, the screenshot's blocks,
// and the two-stage scaler against a slow reference that builds the blocks and blends them literally.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "picture/scaling.h"

namespace {

constexpr PictureSize kLow{320, 200}, kMenu{640, 200}, kField{640, 480}, kText{640, 400};
const PictureSize kModes[] = {kLow, kMenu, kField, kText};

std::string describe(const ScaleLayout& l) {
    const char* filters[] = {"none", "linear", "nearest"};
    return std::to_string(l.x) + "," + std::to_string(l.y) + " " + std::to_string(l.width) + "x" +
           std::to_string(l.height) + " blocks " + std::to_string(l.blockWidth) + "x" + std::to_string(l.blockHeight) +
           " " + filters[static_cast<int>(l.filter)];
}

constexpr ScaleFilter kNone = ScaleFilter::None, kLinear = ScaleFilter::Linear, kPick = ScaleFilter::Nearest;

}  // namespace

TEST(ScaleLayout, WindowSizes) {
    struct Case {
        Scaling scaling;
        PictureSize picture;
        int windowWidth, windowHeight;
        ScaleLayout layout;
    } const cases[] = {
        // Sharp: the 4:3 rectangle, from the smallest whole blocks that cover it.
        {Scaling::Sharp, kField, 640, 480, {0, 0, 640, 480, 1, 1, kNone}},          // the smallest window
        {Scaling::Sharp, kField, 1280, 960, {0, 0, 1280, 960, 2, 2, kNone}},        // a whole multiple
        {Scaling::Sharp, kField, 1290, 970, {5, 5, 1280, 960, 2, 2, kNone}},        // a few pixels more
        {Scaling::Sharp, kField, 1920, 1080, {240, 0, 1440, 1080, 3, 3, kLinear}},  // full screen
        {Scaling::Sharp, kField, 1366, 768, {171, 0, 1024, 768, 2, 2, kLinear}},
        {Scaling::Sharp, kField, 800, 600, {0, 0, 800, 600, 2, 2, kLinear}},
        {Scaling::Sharp, kField, 1001, 751, {0, 0, 1000, 750, 2, 2, kLinear}},     // odd
        {Scaling::Sharp, kField, 1000, 2000, {0, 625, 1000, 750, 2, 2, kLinear}},  // tall
        {Scaling::Sharp, kField, 3000, 600, {1100, 0, 800, 600, 2, 2, kLinear}},   // wide
        {Scaling::Sharp, kMenu, 1280, 960, {0, 0, 1280, 960, 2, 5, kLinear}},      // rows of 4.8
        {Scaling::Sharp, kMenu, 1920, 1080, {240, 0, 1440, 1080, 3, 6, kLinear}},
        {Scaling::Sharp, kLow, 1280, 720, {160, 0, 960, 720, 3, 4, kLinear}},
        {Scaling::Sharp, kLow, 1600, 1200, {0, 0, 1600, 1200, 5, 6, kNone}},  // 320 x 200 exactly 4:3
        {Scaling::Sharp, kText, 640, 480, {0, 0, 640, 480, 1, 2, kLinear}},
        // Whole blocks only: the largest block of about the mode pixel's shape, black around it.
        {Scaling::WholeBlocks, kLow, 1920, 1080, {320, 40, 1280, 1000, 4, 5, kNone}},
        {Scaling::WholeBlocks, kLow, 3840, 2160, {640, 80, 2560, 2000, 8, 10, kNone}},
        {Scaling::WholeBlocks, kLow, 640, 480, {0, 40, 640, 400, 2, 2, kNone}},
        {Scaling::WholeBlocks, kMenu, 1920, 1080, {320, 40, 1280, 1000, 2, 5, kNone}},
        {Scaling::WholeBlocks, kMenu, 1280, 960, {0, 80, 1280, 800, 2, 4, kNone}},
        {Scaling::WholeBlocks, kField, 1920, 1080, {320, 60, 1280, 960, 2, 2, kNone}},
        {Scaling::WholeBlocks, kField, 800, 600, {80, 60, 640, 480, 1, 1, kNone}},
        {Scaling::WholeBlocks, kText, 1366, 768, {363, 184, 640, 400, 1, 1, kNone}},
        // Plain nearest neighbour: the 4:3 rectangle picked straight from the mode's pixels.
        {Scaling::Nearest, kField, 1920, 1080, {240, 0, 1440, 1080, 1, 1, kPick}},
        {Scaling::Nearest, kField, 1280, 960, {0, 0, 1280, 960, 2, 2, kNone}},
        {Scaling::Nearest, kLow, 1280, 960, {0, 0, 1280, 960, 1, 1, kPick}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(scalingName(c.scaling)) + " " + std::to_string(c.picture.width) + "x" +
                     std::to_string(c.picture.height) + " in " + std::to_string(c.windowWidth) + "x" +
                     std::to_string(c.windowHeight));
        const ScaleLayout l = scaleLayout(c.scaling, c.picture, c.windowWidth, c.windowHeight);
        EXPECT_EQ(l, c.layout) << describe(l);
    }
}

// Over many window sizes from the smallest up: the picture stands inside the window, centred, and the
// filling ways are 4:3 and never smaller than the picture, so no row or column is ever dropped.
TEST(ScaleLayout, InsideCentredAndNeverBelowThePicture) {
    for (int w = 640; w <= 3840; w += 53) {
        for (int h = 480; h <= 2160; h += 47) {
            for (const PictureSize p : kModes) {
                for (int s = 0; s < kScalingCount; ++s) {
                    const Scaling scaling = static_cast<Scaling>(s);
                    const ScaleLayout l = scaleLayout(scaling, p, w, h);
                    const std::string where = std::string(scalingName(scaling)) + " " + std::to_string(p.width) + "x" +
                                              std::to_string(p.height) + " in " + std::to_string(w) + "x" +
                                              std::to_string(h) + ": " + describe(l);
                    ASSERT_GE(l.x, 0) << where;
                    ASSERT_GE(l.y, 0) << where;
                    ASSERT_LE(l.x + l.width, w) << where;
                    ASSERT_LE(l.y + l.height, h) << where;
                    ASSERT_LE(std::abs((w - l.x - l.width) - l.x), 1) << where;
                    ASSERT_LE(std::abs((h - l.y - l.height) - l.y), 1) << where;
                    ASSERT_GE(l.width, p.width) << where;
                    ASSERT_GE(l.height, p.height) << where;
                    if (scaling == Scaling::WholeBlocks || l.filter == ScaleFilter::None) {
                        ASSERT_EQ(l.width, l.blockWidth * p.width) << where;
                        ASSERT_EQ(l.height, l.blockHeight * p.height) << where;
                    }
                    if (scaling != Scaling::WholeBlocks) {
                        ASSERT_EQ(l.width * 3, l.height * 4) << where;
                        // Never much below the largest 4:3 rectangle that fits.
                        ASSERT_GE(l.width * 32, std::min(w, h * 4 / 3) * 31 - 128) << where;
                    }
                    if (l.filter == ScaleFilter::Linear) {
                        // The smallest blocks that cover the rectangle: one block fewer would not.
                        ASSERT_GE(l.blockWidth * p.width, l.width) << where;
                        ASSERT_GE(l.blockHeight * p.height, l.height) << where;
                        ASSERT_LT((l.blockWidth - 1) * p.width, l.width) << where;
                        ASSERT_LT((l.blockHeight - 1) * p.height, l.height) << where;
                    }
                }
            }
        }
    }
}

TEST(FourToThreeBlocks, ScreenshotSizes) {
    EXPECT_EQ(fourToThreeBlocks(kLow), (BlockSize{5, 6}));    // 1600 x 1200
    EXPECT_EQ(fourToThreeBlocks(kMenu), (BlockSize{5, 12}));  // 3200 x 2400
    EXPECT_EQ(fourToThreeBlocks(kField), (BlockSize{1, 1}));  // 640 x 480
    EXPECT_EQ(fourToThreeBlocks(kText), (BlockSize{5, 6}));   // 3200 x 2400
}

TEST(ScalingNames, CycleAndReadBack) {
    Scaling s = Scaling::Sharp;
    s = nextScaling(s);
    EXPECT_EQ(s, Scaling::WholeBlocks);
    s = nextScaling(s);
    EXPECT_EQ(s, Scaling::Nearest);
    EXPECT_EQ(nextScaling(s), Scaling::Sharp);
    for (int i = 0; i < kScalingCount; ++i) {
        Scaling back = Scaling::Nearest;
        ASSERT_TRUE(scalingFromName(scalingName(static_cast<Scaling>(i)), back));
        EXPECT_EQ(back, static_cast<Scaling>(i));
    }
    Scaling untouched = Scaling::Nearest;
    EXPECT_FALSE(scalingFromName("Sharp", untouched));
    EXPECT_FALSE(scalingFromName("", untouched));
    EXPECT_EQ(untouched, Scaling::Nearest);
}

namespace {

// A picture of random colour indices in a palette of random colours, every index its own colour (a
// lookup of the wrong pixel shows).
struct IndexedPicture {
    std::vector<uint8_t> indices;
    Palette palette;
    std::vector<uint32_t> argb() const {
        std::vector<uint32_t> out(indices.size());
        for (size_t i = 0; i < indices.size(); ++i) out[i] = palette[indices[i]];
        return out;
    }
};

IndexedPicture randomPicture(PictureSize p, uint32_t seed) {
    std::mt19937 random(seed);
    IndexedPicture picture;
    for (uint32_t& c : picture.palette) c = 0xFF000000u | (random() & 0xFFFFFFu);
    picture.indices.resize(static_cast<size_t>(p.width) * p.height);
    for (uint8_t& i : picture.indices) i = static_cast<uint8_t>(random());
    return picture;
}

int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// The two stages done literally: the picture blown up to its blocks, then each output pixel sampled
// bilinearly at its centre, in double.
std::vector<uint32_t> referenceScale(const std::vector<uint32_t>& argb, PictureSize p, const ScaleLayout& l) {
    const int bw = l.blockWidth * p.width, bh = l.blockHeight * p.height;
    auto block = [&](int x, int y) {
        return argb[static_cast<size_t>(y / l.blockHeight) * p.width + x / l.blockWidth];
    };
    std::vector<uint32_t> out(static_cast<size_t>(l.width) * l.height);
    for (int oy = 0; oy < l.height; ++oy) {
        for (int ox = 0; ox < l.width; ++ox) {
            uint32_t c = 0;
            if (l.filter == ScaleFilter::Nearest) {
                c = argb[static_cast<size_t>((oy + 0.5) * p.height / l.height) * p.width +
                         static_cast<size_t>((ox + 0.5) * p.width / l.width)];
            } else if (l.filter == ScaleFilter::None) {
                c = block(ox, oy);
            } else {
                const double u = std::max(0.0, (ox + 0.5) * bw / l.width - 0.5);
                const double v = std::max(0.0, (oy + 0.5) * bh / l.height - 0.5);
                const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
                const int x1 = std::min(x0 + 1, bw - 1), y1 = std::min(y0 + 1, bh - 1);
                const double fx = u - x0, fy = v - y0;
                c = 0xFF000000u;
                for (int shift : {0, 8, 16}) {
                    const double top = channel(block(x0, y0), shift) * (1 - fx) + channel(block(x1, y0), shift) * fx;
                    const double bottom = channel(block(x0, y1), shift) * (1 - fx) + channel(block(x1, y1), shift) * fx;
                    c |= static_cast<uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
                }
            }
            out[static_cast<size_t>(oy) * l.width + ox] = c;
        }
    }
    return out;
}

}  // namespace

// The scaler against the literal two stages, for each way and a spread of sizes, written into an output
// wider than the picture (a pitch, as a texture has): equal where no pixel blends, within the rounding of
// the weights to 1/256 where two do.
TEST(PictureScaler, MatchesTheLiteralTwoStages) {
    PictureScaler scaler;
    const struct {
        PictureSize picture;
        int windowWidth, windowHeight;
    } cases[] = {{{32, 20}, 128, 96}, {{32, 20}, 71, 53}, {{64, 48}, 80, 60},  {{64, 48}, 144, 108},
                 {{64, 20}, 100, 75}, {{64, 40}, 64, 48}, {{32, 20}, 160, 120}};
    uint32_t seed = 1;
    for (const auto& c : cases) {
        for (int s = 0; s < kScalingCount; ++s) {
            const ScaleLayout l = scaleLayout(static_cast<Scaling>(s), c.picture, c.windowWidth, c.windowHeight);
            SCOPED_TRACE(describe(l));
            const IndexedPicture picture = randomPicture(c.picture, seed++);
            const int pitch = l.width + 7;
            std::vector<uint32_t> out(static_cast<size_t>(pitch) * l.height, 0x12345678u);
            scaler.scale(picture.indices, c.picture, l, picture.palette, out.data(), pitch);
            const std::vector<uint32_t> want = referenceScale(picture.argb(), c.picture, l);
            for (int y = 0; y < l.height; ++y) {
                for (int x = 0; x < l.width; ++x) {
                    const uint32_t got = out[static_cast<size_t>(y) * pitch + x];
                    const uint32_t expected = want[static_cast<size_t>(y) * l.width + x];
                    ASSERT_EQ(got >> 24, 0xFFu) << x << "," << y;
                    for (int shift : {0, 8, 16}) {
                        ASSERT_LE(std::abs(channel(got, shift) - channel(expected, shift)), 2)
                            << x << "," << y << std::hex << " got " << got << " want " << expected;
                    }
                    if (l.filter != ScaleFilter::Linear) {
                        ASSERT_EQ(got, expected) << x << "," << y;
                    }
                }
                // Nothing written past the rectangle's width.
                for (int x = l.width; x < pitch; ++x) ASSERT_EQ(out[static_cast<size_t>(y) * pitch + x], 0x12345678u);
            }
        }
    }
}

// Sharp scaling keeps the pixels even: along a row (and down a column) every output pixel is one picture
// pixel, or at an edge a blend of two neighbouring ones, in the picture's order, and every picture pixel
// shows with at least a quarter of an output pixel's weight: none is dropped, none is doubled.
TEST(PictureScaler, SharpPixelsAreEvenWithBlendsOnlyAtEdges) {
    PictureScaler scaler;
    std::mt19937 random(7);
    for (const PictureSize p : kModes) {
        for (const auto& [w, h] : {std::pair{640, 480}, {800, 600}, {1280, 720}, {1366, 768}, {1920, 1080}}) {
            const ScaleLayout l = scaleLayout(Scaling::Sharp, p, w, h);
            SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height) + " " + describe(l));
            for (const bool across : {true, false}) {
                // Stripes of random colours, across the picture's columns or down its rows: the colour
                // indices in turn, each index a colour of its own.
                const int n = across ? p.width : p.height;
                Palette palette;
                for (uint32_t& c : palette) c = 0xFF000000u | (random() & 0xFFFFFFu);
                std::vector<uint32_t> stripe(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) stripe[static_cast<size_t>(i)] = palette[static_cast<size_t>(i % 256)];
                std::vector<uint8_t> indices(static_cast<size_t>(p.width) * p.height);
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x)
                        indices[static_cast<size_t>(y) * p.width + x] = static_cast<uint8_t>((across ? x : y) % 256);
                std::vector<uint32_t> out(static_cast<size_t>(l.width) * l.height);
                scaler.scale(indices, p, l, palette, out.data(), l.width);

                const int outputs = across ? l.width : l.height;
                std::vector<double> weight(static_cast<size_t>(n), 0);  // the most each picture pixel got
                int last = 0;
                for (int o = 0; o < outputs; ++o) {
                    const uint32_t got = out[across ? static_cast<size_t>(o) : static_cast<size_t>(o) * l.width];
                    // Which picture pixel, or which two neighbours and how much of the second.
                    bool found = false;
                    const int lo = std::max(0, last - 1), hi = std::min(n - 1, last + 2);
                    for (int s = lo; s <= hi && !found; ++s) {
                        if (got != stripe[s]) continue;
                        weight[s] = 1;
                        last = s;
                        found = true;
                    }
                    for (int s = lo; s < hi && !found; ++s) {
                        for (int k = 1; k < 256 && !found; ++k) {
                            bool fits = true;
                            for (int shift : {0, 8, 16}) {
                                const double v = channel(stripe[s], shift) * (256 - k) / 256.0 +
                                                 channel(stripe[s + 1], shift) * k / 256.0;
                                fits = fits && std::fabs(channel(got, shift) - v) <= 1;
                            }
                            if (!fits) continue;
                            weight[s] = std::max(weight[s], (256 - k) / 256.0);
                            weight[s + 1] = std::max(weight[s + 1], k / 256.0);
                            last = s;
                            found = true;
                        }
                    }
                    ASSERT_TRUE(found) << (across ? "column " : "row ") << o << " is no pixel of the picture "
                                       << "nor a blend of two neighbours after " << last;
                }
                for (int s = 0; s < n; ++s) ASSERT_GE(weight[s], 0.25) << "picture pixel " << s << " dropped";
            }
        }
    }
}

// A picture that changed in one area, drawn again only in the part of the output that shows that area,
// over the output of the picture before: the very output of the whole new picture. The part drawn again
// is the area's, give or take a blended row or column at each side, not the whole picture.
TEST(PictureScaler, AChangedAreaRedrawnAloneGivesTheWholePicture) {
    const struct {
        PictureSize picture;
        int windowWidth, windowHeight;
        Area changed;
    } cases[] = {{{32, 20}, 128, 96, {5, 7, 8, 8}},      {{32, 20}, 71, 53, {0, 0, 32, 3}},
                 {{64, 48}, 144, 108, {63, 47, 64, 48}}, {{64, 20}, 100, 75, {10, 10, 30, 14}},
                 {{64, 48}, 80, 60, {0, 20, 1, 21}},     {{32, 20}, 160, 120, {0, 0, 32, 20}}};
    uint32_t seed = 100;
    for (const auto& c : cases) {
        for (int s = 0; s < kScalingCount; ++s) {
            const ScaleLayout l = scaleLayout(static_cast<Scaling>(s), c.picture, c.windowWidth, c.windowHeight);
            SCOPED_TRACE(describe(l) + " changed " + std::to_string(c.changed.left) + "," +
                         std::to_string(c.changed.top) + "-" + std::to_string(c.changed.right) + "," +
                         std::to_string(c.changed.bottom));
            const IndexedPicture before = randomPicture(c.picture, seed++);
            IndexedPicture after = before;
            std::mt19937 random(seed++);
            for (int y = c.changed.top; y < c.changed.bottom; ++y)
                for (int x = c.changed.left; x < c.changed.right; ++x)
                    after.indices[static_cast<size_t>(y) * c.picture.width + x] = static_cast<uint8_t>(random());

            PictureScaler scaler;
            const int pitch = l.width + 3;
            std::vector<uint32_t> out(static_cast<size_t>(pitch) * l.height, 0x12345678u);
            scaler.scale(before.indices, c.picture, l, before.palette, out.data(), pitch);
            const Area area = scaler.outputArea(c.picture, l, c.changed);
            ASSERT_FALSE(area.empty());
            scaler.scale(after.indices, c.picture, l, before.palette, area,
                         out.data() + static_cast<size_t>(area.top) * pitch + area.left, pitch);

            std::vector<uint32_t> whole(static_cast<size_t>(pitch) * l.height, 0x12345678u);
            PictureScaler().scale(after.indices, c.picture, l, before.palette, whole.data(), pitch);
            ASSERT_EQ(out, whole);
            const int perRow = (l.height + c.picture.height - 1) / c.picture.height;
            const int perColumn = (l.width + c.picture.width - 1) / c.picture.width;
            EXPECT_LE(area.height(), (c.changed.height() + 2) * perRow);
            EXPECT_LE(area.width(), (c.changed.width() + 2) * perColumn);
        }
    }
}

TEST(PictureScaler, NothingToDrawForNoChange) {
    PictureScaler scaler;
    const ScaleLayout l = scaleLayout(Scaling::Sharp, kField, 1000, 700);
    EXPECT_TRUE(scaler.outputArea(kField, l, {}).empty());
    EXPECT_TRUE(scaler.outputArea(kField, l, {0, 480, 640, 480}).empty());
    EXPECT_EQ(scaler.outputArea(kField, l, {0, 0, 640, 480}), (Area{0, 0, l.width, l.height}));
}
