// Build-time maker of the game's icon: the "V-99" of the title panel, cut from the runner's picture of
// the main menu, drawn on a black square with rounded corners at each size a desktop asks for.
//
//   make_icons PICTURE.png X Y WIDTH HEIGHT OUTDIR SIZE...
//
// writes OUTDIR/SIZExSIZE/apps/vartemaani.png, the hicolor theme's layout. The cut (X, Y, WIDTH, HEIGHT)
// is in the picture's own pixels; the picture is shown in 4:3 as the monitor did, so a 640 x 200 picture's
// pixels are 2.4 times as tall as wide, and the icon is drawn in those proportions. The logo's strokes are
// one pixel of the mode wide: at the small sizes they are thickened to about one pixel of the icon, so
// that the logo stays visible instead of fading into the black.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    Rgb at(int x, int y) const {
        const uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
        return {double(p[0]), double(p[1]), double(p[2])};
    }
    bool lit(int x, int y) const {
        const uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
        return p[0] | p[1] | p[2];
    }
};

bool readPicture(const char* file, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file)) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

bool writeIcon(const std::filesystem::path& file, int size, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// The cut of the picture, laid in a square in display units (one unit: one pixel's width).
struct Logo {
    const Picture& picture;
    int x0, y0, width, height;
    double stretch;  // a pixel's height in units
    double side;     // the square's side in units
    double left, top;  // where the cut lies in the square

    // The colour of the logo at a point of the square within `reach` units of a lit pixel, if any.
    bool litNear(double ux, double uy, double reach, Rgb& colour) const {
        const double px = (ux - left), py = (uy - top) / stretch;
        const int rx = static_cast<int>(std::ceil(reach)), ry = static_cast<int>(std::ceil(reach / stretch));
        bool found = false;
        double best = 1e9;
        for (int y = static_cast<int>(std::floor(py)) - ry; y <= static_cast<int>(std::floor(py)) + ry; ++y) {
            for (int x = static_cast<int>(std::floor(px)) - rx; x <= static_cast<int>(std::floor(px)) + rx; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height || !picture.lit(x0 + x, y0 + y)) continue;
                // The distance from the point to the pixel's box, in units.
                const double dx = std::max({0.0, x - px, px - (x + 1)});
                const double dy = std::max({0.0, y - py, py - (y + 1)}) * stretch;
                const double d = std::hypot(dx, dy);
                if (d <= reach && d < best) {
                    best = d;
                    colour = picture.at(x0 + x, y0 + y);
                    found = true;
                }
            }
        }
        return found;
    }
};

// One icon: 6 x 6 samples a pixel for the logo's edges and the rounded corners.
std::vector<uint8_t> drawIcon(const Logo& logo, int size) {
    constexpr int kSamples = 6;
    const double unitsPerPixel = logo.side / size;
    const double reach = std::max(0.0, 0.45 * unitsPerPixel - 0.5);  // strokes about one icon pixel wide
    const double radius = size / 8.0;                                 // the corners' radius, in icon pixels
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            Rgb sum;
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = i + (sx + 0.5) / kSamples, y = j + (sy + 0.5) / kSamples;
                    // Outside the rounded square: transparent.
                    const double cx = std::clamp(x, radius, size - radius), cy = std::clamp(y, radius, size - radius);
                    if (std::hypot(x - cx, y - cy) > radius) continue;
                    ++inside;
                    Rgb c;
                    if (logo.litNear(x * unitsPerPixel, y * unitsPerPixel, reach, c)) {
                        sum.r += c.r;
                        sum.g += c.g;
                        sum.b += c.b;
                    }
                }
            }
            uint8_t* p = &rgba[4 * (static_cast<size_t>(j) * size + i)];
            const double n = std::max(inside, 1);
            // The logo's samples over the black square; the corners' coverage is the alpha.
            p[0] = static_cast<uint8_t>(std::lround(sum.r / n));
            p[1] = static_cast<uint8_t>(std::lround(sum.g / n));
            p[2] = static_cast<uint8_t>(std::lround(sum.b / n));
            p[3] = static_cast<uint8_t>(std::lround(255.0 * inside / (kSamples * kSamples)));
        }
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fprintf(stderr, "usage: make_icons PICTURE.png X Y WIDTH HEIGHT OUTDIR SIZE...\n");
        return 2;
    }
    Picture picture;
    if (!readPicture(argv[1], picture)) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]), width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    if (x0 < 0 || y0 < 0 || width <= 0 || height <= 0 || x0 + width > picture.width || y0 + height > picture.height) {
        std::fprintf(stderr, "make_icons: the cut lies outside the %dx%d picture\n", picture.width, picture.height);
        return 2;
    }
    const double stretch = (picture.width * 3.0) / (picture.height * 4.0);
    const double content = std::max(double(width), height * stretch);
    const double side = content * 1.2;  // a margin of a tenth on each side
    const Logo logo{picture, x0, y0, width, height, stretch, side, (side - width) / 2, (side - height * stretch) / 2};

    const std::filesystem::path out = argv[6];
    for (int a = 7; a < argc; ++a) {
        const int size = std::atoi(argv[a]);
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = out / sizeName / "apps";
        std::filesystem::create_directories(dir);
        if (size <= 0 || !writeIcon(dir / "vartemaani.png", size, drawIcon(logo, size))) {
            std::fprintf(stderr, "make_icons: cannot write the %s icon\n", sizeName.c_str());
            return 1;
        }
    }
    return 0;
}
