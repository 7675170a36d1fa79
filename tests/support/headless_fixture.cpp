#include "support/headless_fixture.h"

#include <png.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/cp437.h"

namespace {

// Removes the directories made for the runs when the test program ends.
struct TemporaryDirectories {
    std::vector<std::filesystem::path> made;
    ~TemporaryDirectories() {
        std::error_code ignored;
        for (const auto& d : made) std::filesystem::remove_all(d, ignored);
    }
};

TemporaryDirectories& temporaryDirectories() {
    static TemporaryDirectories dirs;
    return dirs;
}

}  // namespace

std::filesystem::path freshDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vm-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory from " + pattern);
    temporaryDirectories().made.emplace_back(pattern);
    return pattern;
}

std::filesystem::path deliveredRecordFile() { return std::filesystem::path(VM_SOURCE_DIR) / "data" / "vm.enk"; }

std::filesystem::path recordDirectory() {
    const std::filesystem::path delivered = deliveredRecordFile();
    if (!std::filesystem::is_regular_file(delivered)) {
        throw std::runtime_error("the delivered record file " + delivered.string() + " is missing");
    }
    const std::filesystem::path dir = freshDirectory();
    std::filesystem::copy_file(delivered, dir / "vm.enk");
    return dir;
}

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

std::string readFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFileText(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

bool readPng(const std::filesystem::path& file, PngImage& image) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.c_str())) return false;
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
