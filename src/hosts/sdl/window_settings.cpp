// The window's own settings file: reading it forgivingly, writing it whole.
#include "hosts/sdl/window_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "hosts/common/file_replace.h"
#include "hosts/sdl/data_folder.h"

namespace {

constexpr std::uintmax_t kMaxFileBytes = 4096;  // ours is about a hundred bytes

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A board's address as the player writes it: http:// or https:// and no blank or control character.
bool isBoardAddress(std::string_view s) {
    if (!s.starts_with("http://") && !s.starts_with("https://")) return false;
    return s.size() <= 2048 && std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

bool wholeNumber(std::string_view s, int& value) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return false;
    value = v;
    return true;
}

bool yesOrNo(std::string_view s, bool& value) {
    if (s == "yes") return value = true, true;
    if (s == "no") return value = false, true;
    return false;
}

}  // namespace

WindowSettings parseWindowSettings(std::string_view text) {
    WindowSettings settings;
    int width = -1, height = -1;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = trim(line.substr(0, equals)), value = trim(line.substr(equals + 1));
        if (name == "scaling") {
            scalingFromName(value, settings.scaling);
        } else if (name == "width") {
            wholeNumber(value, width);
        } else if (name == "height") {
            wholeNumber(value, height);
        } else if (name == "fullscreen") {
            yesOrNo(value, settings.fullScreen);
        } else if (name == "board") {
            if (isBoardAddress(value)) settings.board = value;
        }
    }
    if (width >= WindowSettings::kMinWidth && width <= WindowSettings::kMaxSide &&
        height >= WindowSettings::kMinHeight && height <= WindowSettings::kMaxSide) {
        settings.width = width;
        settings.height = height;
    }
    return settings;
}

std::string formatWindowSettings(const WindowSettings& s) {
    std::string text = "# The window of Vartemaani - 99: F10 changes the scaling, Alt+Enter full screen.\n";
    text += "scaling=" + std::string(scalingName(s.scaling)) + "\n";
    if (s.width > 0 && s.height > 0) {
        text += "width=" + std::to_string(s.width) + "\n";
        text += "height=" + std::to_string(s.height) + "\n";
    }
    text += std::string("fullscreen=") + (s.fullScreen ? "yes" : "no") + "\n";
    if (!s.board.empty()) text += "board=" + s.board + "\n";
    return text;
}

std::filesystem::path windowSettingsFile() {
    const std::filesystem::path base = xdgBaseFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
    return base.empty() ? base : base / "vartemaani" / "window.conf";
}

WindowSettings loadWindowSettings(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return {};
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileBytes) return {};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return {};
    return parseWindowSettings(text.str());
}

bool saveWindowSettings(const std::filesystem::path& file, const WindowSettings& settings) {
    if (file.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return false;
    return replaceFile(file, formatWindowSettings(settings));
}
