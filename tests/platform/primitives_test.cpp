// The drawing primitives: rounding, clipping, corner order, the ellipse's shape and the flood fill's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "support/case_name.h"

namespace {

using Pixel = std::pair<int, int>;

// The pixels that are not black.
std::set<Pixel> inked(const Display& d) {
    std::set<Pixel> s;
    for (int y = 0; y < d.geometry().height; ++y)
        for (int x = 0; x < d.geometry().width; ++x)
            if (d.pixel(x, y) != 0) s.insert({x, y});
    return s;
}

Display field() {
    Display d;
    d.setScreenMode(ScreenMode::Field640x480);
    return d;
}

// --- Lines ---

TEST(DrawLine, IsClippedPixelByPixel) {
    Display d = field();
    d.drawLine(0, 301, 650, 301, 15);
    std::set<Pixel> expect;
    for (int x = 0; x < 640; ++x) expect.insert({x, 301});
    EXPECT_EQ(inked(d), expect);
}

TEST(DrawLine, PartlyOutsideKeepsTheInsidePixelsOfTheWholeLine) {
    Display d = field();
    d.drawLine(-20, -10, 30, 40, 4);  // slope 1: enters the screen at (0, 10)
    std::set<Pixel> expect;
    for (int x = 0; x <= 30; ++x) expect.insert({x, x + 10});
    EXPECT_EQ(inked(d), expect);
}

TEST(DrawLine, IncludesBothEndpointsAndIsConnected) {
    struct Seg {
        int x1, y1, x2, y2;
    };
    for (const Seg& s : {Seg{10, 10, 40, 17}, Seg{40, 17, 10, 10}, Seg{100, 5, 97, 60}, Seg{7, 7, 7, 7},
                         Seg{50, 50, 10, 50}, Seg{20, 90, 20, 30}}) {
        Display d = field();
        d.drawLine(s.x1, s.y1, s.x2, s.y2, 9);
        const std::set<Pixel> px = inked(d);
        EXPECT_TRUE(px.count({s.x1, s.y1}) && px.count({s.x2, s.y2}));
        // Bresenham sets exactly one pixel per step along the major axis.
        const int major = std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1));
        EXPECT_EQ(px.size(), static_cast<size_t>(major + 1)) << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2;
        for (const Pixel& p : px) {  // every pixel touches another (8-connected) unless the line is one pixel
            bool touches = px.size() == 1;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && px.count({p.first + dx, p.second + dy})) touches = true;
            EXPECT_TRUE(touches);
        }
    }
}

TEST(DrawLine, RoundsCoordinatesHalvesToEvenAndUsesTheCurrentColour) {
    Display d = field();
    d.setColour(6);
    d.drawLine(0.5, 1.5, 2.5, 1.4);  // x 0..2, y 2 then 1
    d.drawLine(10.6, 20.49, 10.6, 20.49);
    EXPECT_EQ(d.pixel(0, 2), 6);
    EXPECT_EQ(d.pixel(2, 1), 6);
    EXPECT_EQ(d.pixel(11, 20), 6);
    EXPECT_EQ(inked(d).size(), 4u);
}

TEST(DrawLine, ReplacesColours) {
    Display d = field();
    d.fillBox(0, 0, 20, 20, 14);
    d.drawLine(0, 5, 20, 5, 0);
    EXPECT_EQ(d.pixel(10, 5), 0);
    EXPECT_EQ(d.pixel(10, 4), 14);
}

// The textbook Bresenham walk over all octants, pixel by pixel with every pixel clipped, on the ends
// rounded halves to even: what every line must set, however the display walks it.
std::vector<uint8_t> referenceLine(std::vector<uint8_t> px, int w, int h, double x1, double y1, double x2, double y2,
                                   uint8_t colour) {
    long x = std::lrint(x1), y = std::lrint(y1);
    const long xe = std::lrint(x2), ye = std::lrint(y2);
    const long dx = std::labs(xe - x), dy = -std::labs(ye - y);
    const long sx = x < xe ? 1 : -1, sy = y < ye ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = colour;
        if (x == xe && y == ye) break;
        const long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return px;
}

// Lines of every direction and length on a busy screen: short ones like the javelin and the legs, level
// and upright ones, long ones across the screen, ends on halves and beyond the edges.
TEST(DrawLine, MatchesThePlainWalkInEveryDirection) {
    std::mt19937 random(2718);
    auto within = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    Display d = field();
    for (int i = 0; i < 6000; ++i) {
        const int kind = i % 5;
        const double x1 = within(-40, 680), y1 = within(-40, 520);
        double x2 = x1 + within(-25, 25), y2 = y1 + within(-25, 25);
        if (kind == 1) y2 = y1;                                               // level
        if (kind == 2) x2 = x1;                                               // upright
        if (kind == 3) x2 = within(-40, 680), y2 = within(-40, 520);          // anywhere
        if (kind == 4) x2 = std::floor(x2) + 0.5, y2 = std::floor(y2) + 0.5;  // ends on halves
        const uint8_t colour = static_cast<uint8_t>(i % 16);
        const std::vector<uint8_t> expect = referenceLine(d.pixels(), 640, 480, x1, y1, x2, y2, colour);
        d.drawLine(x1, y1, x2, y2, colour);
        ASSERT_EQ(d.pixels(), expect) << "line " << i << ": " << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
}

// --- Boxes ---

TEST(DrawBox, IsTheOutlineWhateverTheCornerOrder) {
    Display ref = field();
    ref.drawBox(10, 20, 30, 25, 2);
    std::set<Pixel> expect;
    for (int x = 10; x <= 30; ++x) expect.insert({x, 20}), expect.insert({x, 25});
    for (int y = 20; y <= 25; ++y) expect.insert({10, y}), expect.insert({30, y});
    EXPECT_EQ(inked(ref), expect);
    for (auto [x1, y1, x2, y2] : {std::array{30, 25, 10, 20}, std::array{10, 25, 30, 20}, std::array{30, 20, 10, 25}}) {
        Display d = field();
        d.drawBox(x1, y1, x2, y2, 2);
        EXPECT_EQ(d.pixels(), ref.pixels());
    }
}

TEST(DrawBox, IsClippedAtTheScreenEdges) {
    Display d = field();
    d.drawBox(-5, -5, 650, 100, 1);
    EXPECT_EQ(d.pixel(0, 50), 0);  // the left edge is off screen
    EXPECT_EQ(d.pixel(639, 50), 0);
    EXPECT_EQ(d.pixel(0, 100), 1);
    EXPECT_EQ(d.pixel(639, 100), 1);
    EXPECT_EQ(inked(d).size(), 640u);
}

TEST(FillBox, SetsEveryPixelBetweenTheCornersClipped) {
    Display a = field(), b = field();
    a.fillBox(600, 470, 700, 500, 5);
    b.fillBox(700, 500, 600, 470, 5);
    EXPECT_EQ(a.pixels(), b.pixels());
    EXPECT_EQ(inked(a).size(), 40u * 10u);
    EXPECT_EQ(a.pixel(600, 470), 5);
    EXPECT_EQ(a.pixel(639, 479), 5);
    EXPECT_EQ(a.pixel(599, 475), 0);
    Display c = field();
    c.fillBox(3, 4, 3, 4, 7);  // a single pixel
    EXPECT_EQ(inked(c), (std::set<Pixel>{{3, 4}}));
}

// --- Ellipses ---

struct EllipseCase {
    double radius;
    std::optional<double> aspect;
    int horizontal, vertical;
};
std::string describe(const EllipseCase& e) {
    std::ostringstream text;
    text << "radius " << e.radius << " aspect ";
    if (e.aspect) text << *e.aspect;
    else text << "none";
    return text.str();
}
void PrintTo(const EllipseCase& e, std::ostream* os) { *os << describe(e); }

class DrawEllipse : public ::testing::TestWithParam<EllipseCase> {};

TEST_P(DrawEllipse, HasItsSemiAxesAndAClosedSymmetricOutline) {
    const EllipseCase& e = GetParam();
    Display d = field();
    const int cx = 200, cy = 150;
    d.drawEllipse(cx, cy, e.radius, 12, e.aspect);
    const std::set<Pixel> px = inked(d);
    ASSERT_FALSE(px.empty());
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    for (const Pixel& p : px) {
        minX = std::min(minX, p.first), maxX = std::max(maxX, p.first);
        minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
        EXPECT_TRUE(px.count({2 * cx - p.first, p.second}) && px.count({p.first, 2 * cy - p.second}))
            << "not symmetric at " << p.first << "," << p.second;
        int neighbours = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) neighbours += (dx || dy) && px.count({p.first + dx, p.second + dy});
        EXPECT_GE(neighbours, 2) << "loose end at " << p.first << "," << p.second;
    }
    EXPECT_EQ(minX, cx - e.horizontal);
    EXPECT_EQ(maxX, cx + e.horizontal);
    EXPECT_EQ(minY, cy - e.vertical);
    EXPECT_EQ(maxY, cy + e.vertical);
    for (const Pixel& p : {Pixel{cx - e.horizontal, cy}, Pixel{cx + e.horizontal, cy}, Pixel{cx, cy - e.vertical},
                           Pixel{cx, cy + e.vertical}})
        EXPECT_TRUE(px.count(p)) << p.first << "," << p.second;

    // A fill from the centre stays inside the outline.
    d.floodFill(cx, cy, 3, 12);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (d.pixel(x, y) == 3) {
                ASSERT_GT(x, minX);
                ASSERT_LT(x, maxX);
                ASSERT_GT(y, minY);
                ASSERT_LT(y, maxY);
            }
}

INSTANTIATE_TEST_SUITE_P(SemiAxes, DrawEllipse,
                         ::testing::Values(EllipseCase{10, 0.58, 10, 6}, EllipseCase{9, 0.91, 9, 8},
                                           EllipseCase{2, std::nullopt, 2, 2}, EllipseCase{10, 2.0, 5, 10},
                                           EllipseCase{10, 1.0, 10, 10}, EllipseCase{7, 0.5, 7, 4},
                                           EllipseCase{5, 0.5, 5, 2},  // 2.5 rounds to even
                                           EllipseCase{2.5, std::nullopt, 2, 2}, EllipseCase{1, std::nullopt, 1, 1},
                                           EllipseCase{40, 0.1, 40, 4}, EllipseCase{30, 6.0, 5, 30},
                                           EllipseCase{120, std::nullopt, 120, 120}, EllipseCase{32, 32.0, 1, 32}),
                         [](const ::testing::TestParamInfo<EllipseCase>& info) {
                             return caseName(describe(info.param));
                         });

// In a flat ellipse the curve comes down to the horizontal axis long before the tips; from there the outline
// runs along the axis out to the tips, one pixel thick, and back on the other side.
TEST(DrawEllipseShape, FlatOutlinesRunOutToTheirTips) {
    for (const auto& [a, b] : {std::pair{100, 3}, std::pair{120, 1}, std::pair{300, 2}}) {
        Display d = field();
        d.drawEllipse(320, 240, a, 12, static_cast<double>(b) / a);
        const std::set<Pixel> px = inked(d);
        ASSERT_FALSE(px.empty()) << a << "x" << b;
        EXPECT_EQ(px.begin()->first, 320 - a) << a << "x" << b;
        EXPECT_EQ(px.rbegin()->first, 320 + a) << a << "x" << b;
        std::set<int> columns;
        for (const Pixel& p : px) {
            columns.insert(p.first);
            EXPECT_TRUE(px.count({640 - p.first, 480 - p.second})) << "not symmetric at " << p.first << "," << p.second;
        }
        EXPECT_EQ(columns.size(), static_cast<size_t>(2 * a + 1)) << "a gap along the width of " << a << "x" << b;
        d.floodFill(320, 240, 3, 12);
        EXPECT_EQ(d.pixel(320, 240), 3) << a << "x" << b;
        EXPECT_EQ(d.pixel(0, 240), 0) << a << "x" << b;
        EXPECT_EQ(d.pixel(320 + a + 1, 240), 0) << a << "x" << b;
    }
}

TEST(DrawEllipseShape, EveryOutlineUpToThirtyIsClosedAndHoldsItsFill) {
    for (int a = 1; a <= 30; ++a)
        for (int b = 1; b <= 30; ++b) {
            Display d = field();
            // The radius max(a, b) with the aspect b / a gives the semi-axes a (horizontal) and b (vertical).
            d.drawEllipse(100, 100, std::max(a, b), 12, static_cast<double>(b) / a);
            d.floodFill(100, 100, 3, 12);
            ASSERT_EQ(d.pixel(100 + a + 1, 100), 0) << a << "x" << b;
            ASSERT_EQ(d.pixel(100 + a, 100), 12) << a << "x" << b;
            ASSERT_EQ(d.pixel(100 - a, 100), 12) << a << "x" << b;
            ASSERT_EQ(d.pixel(100, 100 + b), 12) << a << "x" << b;
            ASSERT_EQ(d.pixel(0, 0), 0) << a << "x" << b;
            ASSERT_EQ(d.pixel(100, 100), 3) << a << "x" << b;
        }
}

TEST(DrawEllipseShape, IsClippedAtTheEdge) {
    Display d = field();
    d.drawEllipse(0, 0, 10, 4);
    EXPECT_EQ(d.pixel(10, 0), 4);
    EXPECT_EQ(d.pixel(0, 10), 4);
    EXPECT_EQ(d.pixel(0, 0), 0);
}

// --- Flood fill ---

TEST(FloodFill, TheSkyAboveTheFieldLine) {
    Display d = field();
    d.drawLine(0, 301, 650, 301, 15);
    d.drawBox(100, 100, 140, 140, 4);  // something already in the sky is painted over
    d.floodFill(10, 10, 3, 15);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(d.pixel(x, y), y < 301 ? 3 : y == 301 ? 15 : 0) << x << "," << y;
}

TEST(FloodFill, PaintEqualToBorderFillsOnlyTheInside) {
    Display d = field();
    d.drawEllipse(300, 200, 9, 12, 0.91);  // semi-axes 9 and 8
    d.drawEllipse(400, 200, 9, 12, 0.91);  // a second closed outline stays empty
    const std::vector<uint8_t> before = d.pixels();
    d.floodFill(300, 200, 12, 12);
    int filled = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (d.pixel(x, y) == before[y * 640 + x]) continue;
            ASSERT_TRUE(x > 291 && x < 309 && y > 192 && y < 208) << x << "," << y;
            ++filled;
        }
    for (int y = 195; y <= 205; ++y)
        for (int x = 294; x <= 306; ++x) EXPECT_EQ(d.pixel(x, y), 12) << x << "," << y;
    EXPECT_GT(filled, 150);
    EXPECT_EQ(d.pixel(400, 200), 0);
}

TEST(FloodFill, TheDefaultsAreTheCurrentColourAndThePaint) {
    Display d = field();
    d.setColour(12);
    d.drawBox(10, 10, 20, 20);
    d.floodFill(15, 15);
    EXPECT_EQ(d.pixel(15, 15), 12);
    EXPECT_EQ(d.pixel(11, 19), 12);
    EXPECT_EQ(d.pixel(21, 15), 0);
}

TEST(FloodFill, ASeedOnTheBorderColourOrOffScreenChangesNothing) {
    Display d = field();
    d.fillBox(0, 0, 639, 479, 4);
    d.drawBox(10, 10, 20, 20, 1);
    const std::vector<uint8_t> before = d.pixels();
    d.floodFill(300, 300, 9, 4);  // the seed pixel already has the border colour
    EXPECT_EQ(d.pixels(), before);
    d.floodFill(15, 10, 9, 1);
    EXPECT_EQ(d.pixels(), before);
    d.floodFill(-1, 5, 9, 1);
    d.floodFill(640, 5, 9, 1);
    d.floodFill(5, 480, 9, 1);
    EXPECT_EQ(d.pixels(), before);
}

TEST(FloodFill, FillsTheWholeScreenAndAreasThatAlreadyHoldThePaint) {
    Display d = field();
    d.floodFill(320, 240, 6, 15);
    EXPECT_EQ(inked(d).size(), 640u * 480u);
    d.floodFill(0, 0, 6, 15);  // painting over the same colour ends too
    for (uint8_t p : d.pixels()) ASSERT_EQ(p, 6);
}

// The plain fill to compare with: breadth first over the 4-neighbours of the seed, through every pixel that
// is not of the border colour, each visited once.
std::vector<uint8_t> referenceFill(std::vector<uint8_t> px, int w, int h, int sx, int sy, uint8_t paint,
                                   uint8_t border) {
    if (px[sy * w + sx] == border) return px;
    std::vector<Pixel> queue{{sx, sy}};
    std::vector<bool> seen(px.size(), false);
    seen[sy * w + sx] = true;
    for (size_t i = 0; i < queue.size(); ++i) {
        const auto [x, y] = queue[i];
        px[y * w + x] = paint;
        for (auto [dx, dy] : {Pixel{1, 0}, Pixel{-1, 0}, Pixel{0, 1}, Pixel{0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const size_t k = static_cast<size_t>(ny) * w + nx;
            if (seen[k] || px[k] == border) continue;
            seen[k] = true;
            queue.push_back({nx, ny});
        }
    }
    return px;
}

// A walled area with a scattered, winding border.
TEST(FloodFill, MatchesAPlainFourNeighbourFill) {
    Display d = field();
    const int x0 = 50, y0 = 50, w = 60, h = 40;
    d.drawBox(x0 - 1, y0 - 1, x0 + w, y0 + h, 1);
    uint32_t seed = 12345;
    for (int i = 0; i < 900; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int x = x0 + static_cast<int>((seed >> 8) % w);
        seed = seed * 1103515245u + 12345u;
        const int y = y0 + static_cast<int>((seed >> 8) % h);
        d.drawLine(x, y, x, y, i % 3 == 0 ? 7 : 1);  // colour 7 is not a border: the fill paints over it
    }
    d.drawLine(x0 + 20, y0, x0 + 20, y0 + h - 5, 1);  // a wall to go around
    d.drawLine(x0 + 40, y0 + 5, x0 + 40, y0 + h - 1, 1);
    const int sx = x0 + 1, sy = y0 + 1;
    d.drawLine(sx, sy, sx, sy, 0);
    const std::vector<uint8_t> expect = referenceFill(d.pixels(), 640, 480, sx, sy, 5, 1);
    ASSERT_GT(std::count(expect.begin(), expect.end(), 5), 500);
    d.floodFill(sx, sy, 5, 1);
    EXPECT_EQ(d.pixels(), expect);
}

// Whole screens of random lines and dots in four colours, some sparse (one area winding over the screen,
// along its edges), some dense (many small ones): the border, the paint and the seed drawn at random, the
// paint sometimes the border colour itself, sometimes a colour the area already holds.
TEST(FloodFill, MatchesAPlainFourNeighbourFillOnRandomScreens) {
    std::mt19937 random(4711);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int bigAreas = 0;
    for (int trial = 0; trial < 40; ++trial) {
        Display d = field();
        d.fillBox(0, 0, 639, 479, below(4));
        const int lines = trial % 2 == 0 ? 30 : 400, dots = trial % 2 == 0 ? 2000 : 40000;
        for (int i = 0; i < lines; ++i)
            d.drawLine(below(700) - 30, below(540) - 30, below(700) - 30, below(540) - 30, below(4));
        for (int i = 0; i < dots; ++i) d.drawLine(below(640), below(480), below(640), below(480), below(4));
        const uint8_t border = static_cast<uint8_t>(below(4));
        const uint8_t paint = trial % 3 == 0 ? border : static_cast<uint8_t>(below(4));
        const int sx = below(640), sy = below(480);
        const std::vector<uint8_t> expect = referenceFill(d.pixels(), 640, 480, sx, sy, paint, border);
        bigAreas += std::inner_product(expect.begin(), expect.end(), d.pixels().begin(), 0, std::plus<>(),
                                       [](uint8_t a, uint8_t b) { return a != b ? 1 : 0; }) > 10000;
        d.floodFill(sx, sy, paint, border);
        ASSERT_EQ(d.pixels(), expect) << "trial " << trial;
    }
    EXPECT_GT(bigAreas, 5);  // the sparse screens did fill across much of the screen
}

TEST(Primitives, DoNothingInTheTextMode) {
    Display d;
    const uint64_t v = d.version();
    d.drawLine(0, 0, 10, 10);
    d.drawBox(0, 0, 10, 10);
    d.fillBox(0, 0, 10, 10);
    d.drawEllipse(5, 5, 3);
    d.floodFill(5, 5);
    EXPECT_EQ(d.version(), v);
    for (const TextCell& c : d.cells()) ASSERT_FALSE(c.printed);
}

TEST(Primitives, LeaveTheTextRecordAlone) {
    Display d = field();
    d.printText("Hei");
    const std::vector<TextCell> before = d.cells();
    d.fillBox(0, 0, 639, 479, 4);
    d.floodFill(300, 300, 2, 15);
    EXPECT_EQ(d.cells().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(d.cells()[i].ch, before[i].ch);
        ASSERT_EQ(d.cells()[i].printed, before[i].printed);
    }
}

}  // namespace
