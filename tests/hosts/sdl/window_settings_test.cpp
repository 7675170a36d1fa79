// The window's settings file: broken files give what they still say and never more, the text reads back
// to the same settings, the folder follows XDG_CONFIG_HOME, and saving leaves a whole file or none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "hosts/sdl/window_settings.h"
#include "input/input_map.h"
#include "support/environment_setting.h"

namespace {

WindowSettings settingsOf(Scaling scaling, int width, int height, bool fullScreen) {
    WindowSettings s;
    s.scaling = scaling;
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
    return s;
}

// A folder of its own under the system's temporary folder, removed at the end.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vm-settings-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

TEST(WindowSettings, BrokenFilesGiveWhatTheyStillSay) {
    const WindowSettings defaults;
    const struct {
        const char* what;
        std::string text;
        WindowSettings settings;
    } cases[] = {
        {"empty", "", defaults},
        {"not ours at all", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), defaults},
        {"everything", "scaling=blocks\nwidth=1024\nheight=768\nfullscreen=yes\n",
         settingsOf(Scaling::WholeBlocks, 1024, 768, true)},
        {"CR LF and blanks", "  scaling = nearest \r\n width=800\r\nheight= 600\r\n",
         settingsOf(Scaling::Nearest, 800, 600, false)},
        {"comments and unknown names", "# hello\nvolume=11\nscaling=blocks\n[window]\n",
         settingsOf(Scaling::WholeBlocks, 0, 0, false)},
        {"an unknown scaling", "scaling=Sharp\nfullscreen=yes\n", settingsOf(Scaling::Sharp, 0, 0, true)},
        {"a width without a height", "width=1280\n", defaults},
        {"below the smallest window", "width=320\nheight=240\n", defaults},
        {"a height below it", "width=1280\nheight=479\n", defaults},
        {"the smallest window", "width=640\nheight=480\n", settingsOf(Scaling::Sharp, 640, 480, false)},
        {"beyond any screen", "width=99999\nheight=800\n", defaults},
        {"past a whole number", "width=99999999999999999999\nheight=800\n", defaults},
        {"negative", "width=-1280\nheight=-960\n", defaults},
        {"not a number", "width=12ab\nheight=960\n", defaults},
        {"a fraction", "width=1280.5\nheight=960\n", defaults},
        {"full screen neither yes nor no", "fullscreen=1\n", defaults},
        {"no line end at the end", "scaling=nearest", settingsOf(Scaling::Nearest, 0, 0, false)},
        {"the last of two", "scaling=nearest\nscaling=blocks\n", settingsOf(Scaling::WholeBlocks, 0, 0, false)},
        {"a line without =", "scaling\nwidth 1280\n", defaults},
        {"a zero byte", std::string("scaling=blocks\0\nwidth=1280\nheight=960\n", 38),
         settingsOf(Scaling::Sharp, 1280, 960, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowSettings s = parseWindowSettings(c.text);
        EXPECT_EQ(s.scaling, c.settings.scaling);
        EXPECT_EQ(s.width, c.settings.width);
        EXPECT_EQ(s.height, c.settings.height);
        EXPECT_EQ(s.fullScreen, c.settings.fullScreen);
    }
}

// The settings beyond scaling and size: the place (a whole display, x and y, or nothing), vsync and the
// pause on focus loss.
TEST(WindowSettings, ThePlaceVsyncAndPauseOnFocusLoss) {
    struct Expected {
        int display, x, y;
        bool vsync, pauseOnFocusLoss;
    };
    const Expected defaults{-1, 0, 0, false, true};
    const struct {
        const char* what;
        std::string text;
        Expected settings;
    } cases[] = {
        {"none", "", defaults},
        {"a place", "display=1\nx=1930\ny=40\n", {1, 1930, 40, false, true}},
        {"left of and above the first screen", "display=0\nx=-1200\ny=-30\n", {0, -1200, -30, false, true}},
        {"a place without its display", "x=10\ny=20\n", defaults},
        {"a place without y", "display=0\nx=10\n", defaults},
        {"a display beyond any", "display=64\nx=10\ny=20\n", defaults},
        {"a negative display", "display=-1\nx=10\ny=20\n", defaults},
        {"a place far beyond any desktop", "display=0\nx=99999\ny=20\n", defaults},
        {"x not a number", "display=0\nx=1e3\ny=20\n", defaults},
        {"vsync and running behind other windows", "vsync=yes\npause-on-focus-loss=no\n", {-1, 0, 0, true, false}},
        {"neither yes nor no", "vsync=1\npause-on-focus-loss=off\n", defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowSettings s = parseWindowSettings(c.text);
        EXPECT_EQ(s.display, c.settings.display);
        EXPECT_EQ(s.x, c.settings.x);
        EXPECT_EQ(s.y, c.settings.y);
        EXPECT_EQ(s.vsync, c.settings.vsync);
        EXPECT_EQ(s.pauseOnFocusLoss, c.settings.pauseOnFocusLoss);
    }
}

TEST(WindowSettings, TheTextReadsBackToTheSameSettings) {
    for (int i = 0; i < kScalingCount; ++i) {
        for (const bool full : {false, true}) {
            for (const auto& [w, h] : {std::pair{0, 0}, {640, 480}, {1920, 1080}, {16384, 16384}}) {
                WindowSettings s = settingsOf(static_cast<Scaling>(i), w, h, full);
                EXPECT_EQ(parseWindowSettings(formatWindowSettings(s)), s) << formatWindowSettings(s);
                s.display = w % 3;
                s.x = -w;
                s.y = h / 2;
                s.vsync = full;
                s.pauseOnFocusLoss = !full;
                EXPECT_EQ(parseWindowSettings(formatWindowSettings(s)), s) << formatWindowSettings(s);
            }
        }
    }
}

TEST(WindowSettings, TheBoardAddressIsKeptOnlyWhenItIsOne) {
    const struct {
        const char* line;
        const char* board;
    } cases[] = {
        {"board=http://127.0.0.1:8090", "http://127.0.0.1:8090"},
        {"board = https://board.example/vm/ ", "https://board.example/vm/"},
        {"board=ftp://board.example/", ""},
        {"board=127.0.0.1:8090", ""},
        {"board=http://a b/", ""},
        {"board=", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WindowSettings s = parseWindowSettings(std::string("scaling=blocks\n") + c.line + "\n");
        EXPECT_EQ(s.board, c.board);
        EXPECT_EQ(s.scaling, Scaling::WholeBlocks);
        EXPECT_EQ(parseWindowSettings(formatWindowSettings(s)), s);  // saving the window keeps it
    }
}

TEST(WindowSettings, TheLanguageIsKeptOnlyWhenTheGameSpeaksIt) {
    const struct {
        const char* line;
        std::optional<Language> language;
    } cases[] = {
        {"language=en", Language::English}, {"language = fi", Language::Finnish}, {"language=EN", Language::English},
        {"language=sv", std::nullopt},      {"language=", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const WindowSettings s = parseWindowSettings(std::string("vsync=yes\n") + c.line + "\n");
        EXPECT_EQ(s.language, c.language);
        EXPECT_TRUE(s.vsync);
        EXPECT_EQ(parseWindowSettings(formatWindowSettings(s)), s);
    }
    // A file without the line is written without it, as before.
    EXPECT_EQ(formatWindowSettings(parseWindowSettings("vsync=yes\n")).find("language"), std::string::npos);
}

TEST(WindowSettings, TheKeysSectionIsKeptAsWrittenAndItsBadLinesNamedByTheirLineInTheFile) {
    const std::string keys = "# my keys\nq = a\nnonsense\npad:x = SPACE\n";
    const WindowSettings s = parseWindowSettings("scaling=blocks\nwidth=800\nheight=600\n[keys]\n" + keys);
    EXPECT_EQ(s.scaling, Scaling::WholeBlocks);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.keys, keys);
    EXPECT_EQ(s.keysFirstLine, 5);
    InputMap map;
    EXPECT_EQ(map.bind(s.keys, s.keysFirstLine), std::vector<std::string>{"line 7: not KEY = TARGET"});
    // The window writes its settings back at the end: the keys stay, bad line and comment included.
    WindowSettings changed = s;
    changed.fullScreen = true;
    const WindowSettings again = parseWindowSettings(formatWindowSettings(changed));
    EXPECT_TRUE(again.fullScreen);
    EXPECT_EQ(again.keys, keys);
    // A section's settings-like lines are keys, not settings.
    EXPECT_EQ(parseWindowSettings("[keys]\nwidth=800\nheight=600\n").width, 0);
}

TEST(WindowSettings, TheFolderFollowsXdgConfigHome) {
    {
        EnvironmentSetting config("XDG_CONFIG_HOME", "/somewhere/config");
        EnvironmentSetting home("HOME", "/home/player");
        EXPECT_EQ(windowSettingsFile(), "/somewhere/config/vartemaani/window.conf");
    }
    for (const std::optional<std::string>& config : {std::optional<std::string>{}, {""}, {"relative/config"}}) {
        EnvironmentSetting xdg("XDG_CONFIG_HOME", config);
        EnvironmentSetting home("HOME", "/home/player");
        EXPECT_EQ(windowSettingsFile(), "/home/player/.config/vartemaani/window.conf");
    }
    EnvironmentSetting xdg("XDG_CONFIG_HOME", std::nullopt);
    EnvironmentSetting home("HOME", std::nullopt);
    EXPECT_TRUE(windowSettingsFile().empty());
}

TEST(WindowSettings, SavedWholeAndLoadedBack) {
    ScratchFolder folder;
    const auto file = folder.path / "config" / "vartemaani" / "window.conf";
    EXPECT_EQ(loadWindowSettings(file), WindowSettings{});  // none yet: the defaults
    const WindowSettings s = settingsOf(Scaling::Nearest, 1366, 768, true);
    ASSERT_TRUE(saveWindowSettings(file, s));  // makes the folders
    EXPECT_EQ(loadWindowSettings(file), s);
    // Nothing but the file itself is left in its folder.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
        EXPECT_EQ(e.path().filename(), "window.conf");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // A file far longer than ours is not read; a folder in its place neither.
    std::ofstream(file, std::ios::trunc) << "scaling=blocks\n" << std::string(100000, '#') << "\n";
    EXPECT_EQ(loadWindowSettings(file), WindowSettings{});
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_EQ(loadWindowSettings(file), WindowSettings{});
    // A folder that cannot be made: not saved, and nothing thrown.
    std::ofstream(folder.path / "plain-file") << "x";
    EXPECT_FALSE(saveWindowSettings(folder.path / "plain-file" / "vartemaani" / "window.conf", s));
    EXPECT_FALSE(saveWindowSettings({}, s));
}
