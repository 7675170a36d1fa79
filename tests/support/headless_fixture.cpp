// Running the game in-process on the runner, and reading its text grid, pictures and trace.
#include "support/headless_fixture.h"

#include <png.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/cp437.h"

RunnerResult runScript(const std::string& script, RunnerOptions options) {
    if (options.dir == std::filesystem::path(".")) options.dir = recordDirectory();
    options.script = script;
    return runHeadless(options);
}

std::string textRow(const Display& display, int row) {
    const ModeGeometry& g = display.geometry();
    if (row < 1 || row > g.rows) return {};
    std::string line;
    for (int column = 1; column <= g.columns; ++column) {
        const TextCell& c = display.cells()[static_cast<size_t>(row - 1) * g.columns + (column - 1)];
        line += c.printed ? static_cast<char>(c.ch) : ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return toUtf8(line);
}

int cellColour(const Display& display, int row, int column) {
    const ModeGeometry& g = display.geometry();
    if (row < 1 || row > g.rows || column < 1 || column > g.columns) return -1;
    const TextCell& c = display.cells()[static_cast<size_t>(row - 1) * g.columns + (column - 1)];
    return c.printed ? c.colour : -1;
}

int pixelColour(const Display& display, int x, int y) {
    const ModeGeometry& g = display.geometry();
    if (display.mode() == ScreenMode::Text || x < 0 || y < 0 || x >= g.width || y >= g.height) return -1;
    return display.pixel(x, y);
}

std::vector<std::string> traceSteps(const std::vector<std::string>& trace) {
    static const std::string kPrefix = "{\"event\":\"step\",\"name\":\"";
    std::vector<std::string> steps;
    for (const auto& line : trace) {
        if (line.rfind(kPrefix, 0) == 0) steps.push_back(line.substr(kPrefix.size(), line.size() - kPrefix.size() - 2));
    }
    return steps;
}

bool readPng(const std::filesystem::path& file, PngImage& image) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.string().c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, bytes.data(), 0, nullptr)) return false;
    image.width = static_cast<int>(img.width);
    image.height = static_cast<int>(img.height);
    image.rgb.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < image.rgb.size(); ++i) {
        image.rgb[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    }
    return true;
}
