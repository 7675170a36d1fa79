// The five drawing primitives of the graphics modes: line, box outline, filled box, ellipse and flood fill.
// Coordinates are reals rounded to the nearest pixel (halves to even); whatever falls outside the screen
// is clipped pixel by pixel. In the text mode they draw nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display.h"

namespace {

// Far beyond any screen, yet small enough that the pixel loops stay finite and the arithmetic exact.
constexpr double kCoordinateLimit = 1 << 20;

// The nearest whole pixel, halves to even (the default rounding mode). Adding and taking away 2^52 rounds
// exactly as nearbyint does for every |v| below 2^52, without a call into the maths library for each end
// of each line.
long roundPixel(double v) {
    if (std::isnan(v)) return 0;
    const double clamped = std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
    const double shift = clamped < 0 ? -0x1p52 : 0x1p52;
    return static_cast<long>((clamped + shift) - shift);
}

// Colour indices are below 16, so the top bit is free to mark the pixels a flood fill has reached.
constexpr uint8_t kReached = 0x80;

// The flood fill's view of a row of pixels: a pixel is open while it is neither of the border colour nor
// reached. A run is looked at pixel by pixel for its first eight pixels (the athlete's head is a few pixels
// wide), then 32 and 8 at a time while they are all open or all closed (the sky is one run a row). Most
// long runs are of one colour (the sky is black before its fill, a row already filled is all reached): 32
// pixels that all repeat the pixel before them are told apart at the cost of a comparison.
class SpanScanner {
public:
    explicit SpanScanner(uint8_t border) : border_(border), borders_(kOnes * border) {}

    bool open(uint8_t v) const { return v != border_ && !(v & kReached); }

    // The first x from `from` to `limit` whose pixel is closed, or limit + 1.
    int endOfOpen(const uint8_t* row, int from, int limit) const {
        int x = from;
        for (const int near = std::min(limit, from + 7); x <= near; ++x)
            if (!open(row[x])) return x;
        if (x + 32 <= limit + 1) {  // then x - 1 is a pixel of this row just found open
            const uint64_t same = kOnes * row[x - 1];
            while (x + 32 <= limit + 1 && allOf(row + x, same)) x += 32;
        }
        while (x + 32 <= limit + 1 &&
               (closedOf(row + x) | closedOf(row + x + 8) | closedOf(row + x + 16) | closedOf(row + x + 24)) == 0)
            x += 32;
        while (x + 8 <= limit + 1 && closedOf(row + x) == 0) x += 8;
        while (x <= limit && open(row[x])) ++x;
        return x;
    }
    // The first x from `from` to `limit` whose pixel is open, or limit + 1.
    int endOfClosed(const uint8_t* row, int from, int limit) const {
        int x = from;
        for (const int near = std::min(limit, from + 7); x <= near; ++x)
            if (open(row[x])) return x;
        if (x + 32 <= limit + 1) {  // then x - 1 is a pixel of this row just found closed
            const uint64_t same = kOnes * row[x - 1];
            while (x + 32 <= limit + 1 && allOf(row + x, same)) x += 32;
        }
        while (x + 32 <= limit + 1 &&
               (closedOf(row + x) & closedOf(row + x + 8) & closedOf(row + x + 16) & closedOf(row + x + 24)) == kHighs)
            x += 32;
        while (x + 8 <= limit + 1 && closedOf(row + x) == kHighs) x += 8;
        while (x <= limit && !open(row[x])) ++x;
        return x;
    }
    // The leftmost x of the open run that ends at the open pixel `from`.
    int startOfOpen(const uint8_t* row, int from) const {
        int x = from;
        for (const int near = std::max(0, from - 8); x > near; --x)
            if (!open(row[x - 1])) return x;
        while (x >= 8 && closedOf(row + x - 8) == 0) x -= 8;
        while (x > 0 && open(row[x - 1])) --x;
        return x;
    }

private:
    static constexpr uint64_t kOnes = 0x0101010101010101, kLows = 0x7F7F7F7F7F7F7F7F, kHighs = ~kLows;

    static uint64_t wordAt(const uint8_t* q) {
        uint64_t v;
        std::memcpy(&v, q, sizeof v);
        return v;
    }
    // Whether the 32 pixels from q on are all the colour repeated in `same`.
    static bool allOf(const uint8_t* q, uint64_t same) {
        return ((wordAt(q) ^ same) | (wordAt(q + 8) ^ same) | (wordAt(q + 16) ^ same) | (wordAt(q + 24) ^ same)) == 0;
    }
    // The top bit of each byte set where the pixel is closed, for the eight pixels from q on.
    uint64_t closedOf(const uint8_t* q) const {
        uint64_t v;
        std::memcpy(&v, q, sizeof v);
        const uint64_t diff = v ^ borders_;  // a zero byte: the border colour
        const uint64_t nonZero = (((diff & kLows) + kLows) | diff) & kHighs;
        return (~nonZero & kHighs) | (v & kHighs);
    }

    uint8_t border_;
    uint64_t borders_;  // the border colour in every byte
};

}  // namespace

void Display::drawLine(double x1, double y1, double x2, double y2, int colour) {
    if (mode_ == ScreenMode::Text) return;
    const ModeGeometry& g = geometry();
    const int c = resolveColour(colour);
    long x = roundPixel(x1), y = roundPixel(y1);
    const long xe = roundPixel(x2), ye = roundPixel(y2);
    // Bresenham over all octants, both endpoints included.
    const long dx = std::labs(xe - x), dy = -std::labs(ye - y);
    const long sx = x < xe ? 1 : -1, sy = y < ye ? 1 : -1;
    long err = dx + dy;
    overdrawn(std::min(y, ye), std::max(y, ye));
    const auto onScreen = [&](long px, long py) { return px >= 0 && py >= 0 && px < g.width && py < g.height; };
    if (onScreen(x, y) && onScreen(xe, ye)) {
        // Every pixel lies between the two ends, so on the screen too: walked by a pointer, unclipped.
        uint8_t* p = &pixels_[static_cast<size_t>(y) * g.width + x];
        if (y == ye) {  // a level line, such as the ground: one run of the row
            std::memset(&pixels_[static_cast<size_t>(y) * g.width + std::min(x, xe)], c, static_cast<size_t>(dx + 1));
            changed();
            return;
        }
        const long rowStep = sy * g.width;
        // Along the major axis every step moves one pixel; whether it also moves across is the walk's one
        // decision.
        if (dx >= -dy) {
            for (long i = 0;; ++i) {
                *p = static_cast<uint8_t>(c);
                if (i == dx) break;
                if (2 * err <= dx) {
                    err += dx;
                    p += rowStep;
                }
                err += dy;
                p += sx;
            }
        } else {
            for (long i = 0;; --i) {
                *p = static_cast<uint8_t>(c);
                if (i == dy) break;
                if (2 * err >= dy) {
                    err += dy;
                    p += sx;
                }
                err += dx;
                p += rowStep;
            }
        }
    } else {
        for (;;) {
            putPixel(static_cast<int>(x), static_cast<int>(y), c);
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
    }
    changed();
}

void Display::drawBox(double x1, double y1, double x2, double y2, int colour) {
    if (mode_ == ScreenMode::Text) return;
    const double left = static_cast<double>(std::min(roundPixel(x1), roundPixel(x2)));
    const double right = static_cast<double>(std::max(roundPixel(x1), roundPixel(x2)));
    const double top = static_cast<double>(std::min(roundPixel(y1), roundPixel(y2)));
    const double bottom = static_cast<double>(std::max(roundPixel(y1), roundPixel(y2)));
    drawLine(left, top, right, top, colour);
    drawLine(right, top, right, bottom, colour);
    drawLine(right, bottom, left, bottom, colour);
    drawLine(left, bottom, left, top, colour);
}

void Display::fillBox(double x1, double y1, double x2, double y2, int colour) {
    if (mode_ == ScreenMode::Text) return;
    const ModeGeometry& g = geometry();
    const uint8_t c = static_cast<uint8_t>(resolveColour(colour));
    const long left = std::max(std::min(roundPixel(x1), roundPixel(x2)), 0L);
    const long right = std::min(std::max(roundPixel(x1), roundPixel(x2)), static_cast<long>(g.width - 1));
    const long top = std::max(std::min(roundPixel(y1), roundPixel(y2)), 0L);
    const long bottom = std::min(std::max(roundPixel(y1), roundPixel(y2)), static_cast<long>(g.height - 1));
    if (left <= right) overdrawn(top, bottom);
    for (long y = top; y <= bottom && left <= right; ++y)
        std::memset(&pixels_[static_cast<size_t>(y) * g.width + left], c, static_cast<size_t>(right - left + 1));
    changed();
}

// The midpoint ellipse algorithm on whole semi-axes: one quadrant is traced and mirrored into the other
// three, which keeps the outline symmetric about the centre with its extreme pixels at the centre plus or
// minus each semi-axis, and every step moves to a pixel that touches the last one.
void Display::drawEllipse(double cx, double cy, double radius, int colour, std::optional<double> aspect) {
    if (mode_ == ScreenMode::Text) return;
    const int c = resolveColour(colour);
    long a = roundPixel(radius), b = a;  // horizontal and vertical semi-axes
    if (aspect) {
        if (*aspect < 1) b = roundPixel(radius * *aspect);
        else a = roundPixel(radius / *aspect);
    }
    a = std::labs(a);
    b = std::labs(b);
    const long x0 = roundPixel(cx), y0 = roundPixel(cy);
    auto plot4 = [&](long x, long y) {
        putPixel(static_cast<int>(x0 + x), static_cast<int>(y0 + y), c);
        putPixel(static_cast<int>(x0 - x), static_cast<int>(y0 + y), c);
        putPixel(static_cast<int>(x0 + x), static_cast<int>(y0 - y), c);
        putPixel(static_cast<int>(x0 - x), static_cast<int>(y0 - y), c);
    };
    if (a == 0 || b == 0) {  // a flat ellipse is a line through the centre
        drawLine(static_cast<double>(x0 - a), static_cast<double>(y0 - b), static_cast<double>(x0 + a),
                 static_cast<double>(y0 + b), c);
        return;
    }
    overdrawn(y0 - b, y0 + b);
    const long long a2 = static_cast<long long>(a) * a, b2 = static_cast<long long>(b) * b;
    long long x = 0, y = b;
    long long dx = 0, dy = 2 * a2 * y;  // the gradient terms 2*b2*x and 2*a2*y
    // Region 1, where the curve is flatter than 45 degrees: x steps every time. Decisions scaled by 4.
    long long d = 4 * b2 - 4 * a2 * b + a2;
    while (dx < dy) {
        plot4(x, y);
        ++x;
        dx += 2 * b2;
        if (d < 0) {
            d += 4 * (dx + b2);
        } else {
            --y;
            dy -= 2 * a2;
            d += 4 * (dx - dy + b2);
        }
    }
    // Region 2, steeper than 45 degrees: y steps every time, down to the horizontal semi-axis.
    d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    for (;;) {
        plot4(x, y);
        if (y == 0) break;
        --y;
        dy -= 2 * a2;
        if (d > 0) {
            d += 4 * (a2 - dy);
        } else {
            ++x;
            dx += 2 * b2;
            d += 4 * (dx - dy + a2);
        }
    }
    // A flat ellipse (horizontal semi-axis many times the vertical one) reaches the horizontal axis before
    // x reaches the semi-axis: its two tips run on along the axis to the centre plus and minus a.
    while (x < a) plot4(++x, 0);
    changed();
}

// A 4-connected fill bounded by pixels of the border colour and the screen edges, run span by span from an
// explicit stack (so that a whole 640x480 screen needs no deep recursion) in the manner of Heckbert's seed
// fill: each stacked segment is a part of a row just filled, to be explored in the row above or below it,
// and each pixel is looked at about once. Every pixel the fill reaches is closed at once: when the paint
// is the border colour painting it does that, otherwise it is marked and takes the paint once the fill is
// over, so that areas already holding the paint colour are filled through and the fill still ends.
void Display::floodFill(double x, double y, int paint, int border) {
    if (mode_ == ScreenMode::Text) return;
    const ModeGeometry& g = geometry();
    const uint8_t p = static_cast<uint8_t>(resolveColour(paint));
    const uint8_t edge = border < 0 ? p : static_cast<uint8_t>(border);
    const long sx = roundPixel(x), sy = roundPixel(y);
    if (sx < 0 || sy < 0 || sx >= g.width || sy >= g.height) return;
    const int w = g.width, h = g.height;
    const SpanScanner scan(edge);
    uint8_t* rows = pixels_.data();
    if (!scan.open(rows[sy * w + sx])) return;

    const uint8_t fillWith = p == edge ? p : kReached;
    // Pixels left to right of row y - dy are filled; row y is to be explored beneath them.
    struct Segment {
        int y, left, right, dy;
    };
    struct Span {
        int y, left, right;
    };
    // Kept from one fill to the next: the athlete's head is filled in every run-up frame.
    static thread_local std::vector<Segment> stack;
    static thread_local std::vector<Span> marked;  // the spans that take the paint at the end
    stack.clear();
    marked.clear();
    int top = static_cast<int>(sy), bottom = static_cast<int>(sy);  // the rows filled
    auto push = [&](int filledY, int left, int right, int dy) {
        if (filledY + dy >= 0 && filledY + dy < h) stack.push_back({filledY + dy, left, right, dy});
    };
    // The seed's own row first (as if the row below had been filled under the seed), then the row below.
    push(static_cast<int>(sy), static_cast<int>(sx), static_cast<int>(sx), 1);
    push(static_cast<int>(sy) + 1, static_cast<int>(sx), static_cast<int>(sx), -1);
    while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        uint8_t* row = rows + static_cast<size_t>(s.y) * w;
        int px = scan.open(row[s.left]) ? s.left : scan.endOfClosed(row, s.left, s.right);
        while (px <= s.right) {
            // Only a run that starts at the segment's left end can reach further left.
            const int left = px == s.left ? scan.startOfOpen(row, px) : px;
            const int end = scan.endOfOpen(row, px, w - 1);  // the first closed pixel after the run
            std::memset(row + left, fillWith, static_cast<size_t>(end - left));
            top = std::min(top, s.y);
            bottom = std::max(bottom, s.y);
            if (fillWith != p) marked.push_back({s.y, left, end - 1});
            push(s.y, left, end - 1, s.dy);
            // Where the run reaches beyond the filled pixels it was found from, the row it came from
            // has to be looked at there too.
            if (left < s.left) push(s.y, left, s.left - 1, -s.dy);
            if (end > s.right + 1) push(s.y, s.right + 1, end - 1, -s.dy);
            px = scan.endOfClosed(row, end + 1, s.right);
        }
    }
    for (const Span& m : marked)
        std::memset(rows + static_cast<size_t>(m.y) * w + m.left, p, static_cast<size_t>(m.right - m.left + 1));
    overdrawn(top, bottom);
    changed();
}
