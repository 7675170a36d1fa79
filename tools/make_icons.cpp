// Build-time maker of the game's icon at each size a desktop asks for: the window's own icon
// (hosts/sdl/window_icon.h), the "V-99" of the title panel on a black square with rounded corners.
//
//   make_icons OUTDIR SIZE...
//
// writes OUTDIR/SIZExSIZE/apps/vartemaani.png, the hicolor theme's layout.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/sdl/window_icon.h"

namespace {

bool writeIcon(const std::filesystem::path& file, const WindowIcon& icon) {
    std::vector<uint8_t> rgba(icon.argb.size() * 4);
    for (size_t i = 0; i < icon.argb.size(); ++i) {
        const uint32_t p = icon.argb[i];
        rgba[4 * i] = static_cast<uint8_t>(p >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(p);
        rgba[4 * i + 3] = static_cast<uint8_t>(p >> 24);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(icon.size);
    image.height = static_cast<png_uint_32>(icon.size);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons OUTDIR SIZE...\n");
        return 2;
    }
    const GameLogo logo = cutLogo();
    if (logo.width <= 0) {
        std::fprintf(stderr, "make_icons: the title panel shows no logo\n");
        return 1;
    }
    const std::filesystem::path out = argv[1];
    for (int a = 2; a < argc; ++a) {
        const int size = std::atoi(argv[a]);
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = out / sizeName / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (size <= 0 || !writeIcon(dir / "vartemaani.png", drawIcon(logo, size))) {
            std::fprintf(stderr, "make_icons: cannot write the %s icon\n", sizeName.c_str());
            return 1;
        }
    }
    return 0;
}
