// The window's own settings, kept between runs in the player's config folder: the way of scaling, the
// window's size, place and full screen, vsync, and whether losing the focus pauses the game. The game
// itself keeps no settings; these are the window's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/words.h"
#include "picture/scaling.h"

struct WindowSettings {
    static constexpr int kMinWidth = 640, kMinHeight = 480;  // no row or column of any mode is ever dropped
    static constexpr int kMaxSide = 16384;

    static constexpr int kMaxDisplay = 63;

    Scaling scaling = Scaling::Sharp;
    int width = 0, height = 0;  // the window's size when not in full screen; 0 x 0: not known yet
    bool fullScreen = false;
    // Where the window was when not in full screen: its display and its top-left corner in the desktop's
    // coordinates; display -1: not known yet (the window opens centred).
    int display = -1;
    int x = 0, y = 0;
    bool vsync = false;            // wait for the display's refresh when presenting (accelerated renderers)
    bool pauseOnFocusLoss = true;  // the game pauses while another window has the keyboard
    // The "[keys]" section, the keys and buttons of one's own (InputMap::bind reads them): its lines as
    // written, kept and written back as they stand, and the file's number of its first line.
    std::string keys;
    int keysFirstLine = 0;
    std::string board;                 // the record board vartemaani --submit sends to ("board=http://..."), or empty
    std::optional<Language> language;  // "language=fi" or "en": the game's language; none: Finnish
    bool operator==(const WindowSettings&) const = default;
};

// The settings in a file's text. Lines are "name=value"; a line that is not one, a name it does not know
// and a value out of range are left out, each on its own, so a broken file gives what it still says and
// the defaults for the rest. A size is taken only as a whole pair within range, a place only as a whole
// display, x and y. A line "[keys]" starts the keys of one's own, which take the rest of the file.
WindowSettings parseWindowSettings(std::string_view text);
// The text of a settings file, which parseWindowSettings reads back to the same settings.
std::string formatWindowSettings(const WindowSettings& settings);

// Where the file lives: $XDG_CONFIG_HOME/vartemaani/window.conf, with ~/.config in place of an unset,
// empty or relative XDG_CONFIG_HOME; empty when there is no home either.
std::filesystem::path windowSettingsFile();
// The settings from the file, the defaults when it is missing, unreadable or too long to be ours.
WindowSettings loadWindowSettings(const std::filesystem::path& file);
// Writes the settings to a temporary file beside the file and renames it over the file, so the file is
// always whole; makes the folder when missing. False when that cannot be done (the settings are then
// only not remembered).
bool saveWindowSettings(const std::filesystem::path& file, const WindowSettings& settings);
