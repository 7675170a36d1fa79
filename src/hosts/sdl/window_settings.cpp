// The window's own settings file: reading it forgivingly, writing it whole.
#include "hosts/sdl/window_settings.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "disk/disk.h"
#include "hosts/sdl/data_folder.h"
#include "hosts/sdl/host_system.h"

namespace {

constexpr std::size_t kMaxFileBytes = 4096;  // ours is about a hundred bytes and a few keys
constexpr std::string_view kKeysSection = "[keys]";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A board's address as the player writes it: http:// or https:// and no blank or control character.
bool isBoardAddress(std::string_view s) {
    if (!s.starts_with("http://") && !s.starts_with("https://")) return false;
    return s.size() <= 2048 &&
           std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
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

namespace {

// The size and the place, which count only as whole pairs (and a whole place) within range.
struct Measures {
    int width = -1, height = -1;
    int display = -1, x = 0, y = 0;
    bool hasX = false, hasY = false;
};

void takeMeasures(const Measures& m, WindowSettings& settings) {
    if (m.width >= WindowSettings::kMinWidth && m.width <= WindowSettings::kMaxSide &&
        m.height >= WindowSettings::kMinHeight && m.height <= WindowSettings::kMaxSide) {
        settings.width = m.width;
        settings.height = m.height;
    }
    constexpr int kMaxCoordinate = 4 * WindowSettings::kMaxSide;  // a desktop of several screens
    if (m.display >= 0 && m.display <= WindowSettings::kMaxDisplay && m.hasX && m.hasY &&
        std::abs(m.x) <= kMaxCoordinate && std::abs(m.y) <= kMaxCoordinate) {
        settings.display = m.display;
        settings.x = m.x;
        settings.y = m.y;
    }
}

// One "name=value" line into the settings or the measures; an unknown name or a bad value is left out.
void takeSetting(std::string_view name, std::string_view value, WindowSettings& settings, Measures& m) {
    if (name == "scaling") {
        scalingFromName(value, settings.scaling);
    } else if (name == "width") {
        wholeNumber(value, m.width);
    } else if (name == "height") {
        wholeNumber(value, m.height);
    } else if (name == "display") {
        wholeNumber(value, m.display);
    } else if (name == "x") {
        m.hasX = wholeNumber(value, m.x);
    } else if (name == "y") {
        m.hasY = wholeNumber(value, m.y);
    } else if (name == "fullscreen") {
        yesOrNo(value, settings.fullScreen);
    } else if (name == "vsync") {
        yesOrNo(value, settings.vsync);
    } else if (name == "pause-on-focus-loss") {
        yesOrNo(value, settings.pauseOnFocusLoss);
    } else if (name == "board") {
        if (isBoardAddress(value)) settings.board = value;
    } else if (name == "language") {
        if (const std::optional<Language> language = languageOfCode(value)) settings.language = language;
    }
}

}  // namespace

WindowSettings parseWindowSettings(std::string_view text) {
    WindowSettings settings;
    Measures measures;
    for (int number = 1; !text.empty(); ++number) {
        const size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line == kKeysSection) {
            settings.keys = std::string(text);
            settings.keysFirstLine = number + 1;
            break;
        }
        if (line.empty() || line.front() == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        takeSetting(trim(line.substr(0, equals)), trim(line.substr(equals + 1)), settings, measures);
    }
    takeMeasures(measures, settings);
    return settings;
}

std::string formatWindowSettings(const WindowSettings& s) {
    std::string text = "# The window of Vartemaani - 99: F10 changes the scaling, Alt+Enter full screen.\n";
    text += "scaling=" + std::string(scalingName(s.scaling)) + "\n";
    if (s.width > 0 && s.height > 0) {
        text += "width=" + std::to_string(s.width) + "\n";
        text += "height=" + std::to_string(s.height) + "\n";
    }
    if (s.display >= 0) {
        text += "display=" + std::to_string(s.display) + "\n";
        text += "x=" + std::to_string(s.x) + "\n";
        text += "y=" + std::to_string(s.y) + "\n";
    }
    text += std::string("fullscreen=") + (s.fullScreen ? "yes" : "no") + "\n";
    text +=
        "# vsync=yes waits for the screen's refresh; pause-on-focus-loss=no keeps the game running behind\n"
        "# other windows.\n";
    text += std::string("vsync=") + (s.vsync ? "yes" : "no") + "\n";
    text += std::string("pause-on-focus-loss=") + (s.pauseOnFocusLoss ? "yes" : "no") + "\n";
    if (!s.board.empty()) text += "board=" + s.board + "\n";
    if (s.language) text += std::string("language=") + languageCode(*s.language) + "\n";
    if (!s.keys.empty() || s.keysFirstLine > 0) {
        text += std::string(kKeysSection) + "\n" + s.keys;
        if (!s.keys.empty() && s.keys.back() != '\n') text += "\n";
    }
    return text;
}

std::filesystem::path windowSettingsFile() {
    // A portable copy keeps its settings with its data, beside the program.
    const std::filesystem::path program = programFile("");
    const std::filesystem::path folder = portableCopy(program) ? chooseDataFolder(program) : disk::settingsFolder();
    return folder.empty() ? folder : folder / "window.conf";
}

WindowSettings loadWindowSettings(const std::filesystem::path& file) {
    if (file.empty()) return {};
    const disk::SmallFile read = disk::readSmallFile(file, kMaxFileBytes);
    if (read.failure || read.longer) return {};
    return parseWindowSettings(read.bytes);
}

bool saveWindowSettings(const std::filesystem::path& file, const WindowSettings& settings) {
    if (file.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return false;
    return !disk::replaceFile(file, formatWindowSettings(settings));
}
