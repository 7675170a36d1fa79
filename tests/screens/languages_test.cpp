// Every screen in every language: its texts stay inside their boxes (the frames around the menus are
// whole, the warning's lines are whole on their rows), and the English screens' pictures are the stored
// ones, tests/screens/english/NAME.png (a missing one is written as NAME.png.new to look at and move over).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/words.h"
#include "platform/cp437.h"
#include "support/headless_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPictures = fs::path(VM_SOURCE_DIR) / "tests" / "screens" / "english";

// A script with {human}, {computer} and {left}: the answers' keys of the language.
std::string inLanguage(std::string script, Language language) {
    const auto put = [&](const std::string& name, Word w) {
        for (std::size_t at; (at = script.find(name)) != std::string::npos;)
            script.replace(at, name.size(), toUtf8(word(language, w)));
    };
    put("{human}", Word::HumanKey);
    put("{computer}", Word::ComputerKey);
    put("{left}", Word::HandVKey);
    return script;
}

struct Screen {
    const char* name;
    std::string script;
};

const std::string kSettings = "key SPACE\nkey DOWN\nkey SPACE\n";
const std::string kQuestion = kSettings + "key DOWN x2\nkey SPACE\ntype Ann\nkey ENTER\nidle 1\n";
const std::string kThrow = "key s\nkey SPACE\n";

const Screen kScreens[] = {
    {"warning", ""},
    {"menu", "key SPACE\n"},
    {"settings", kSettings},
    {"control", kQuestion},
    {"hand", kQuestion + "key {human}\n"},
    {"level", kQuestion + "key {computer}\n"},
    {"players", kQuestion + "key {human}\nkey {left}\nkey DOWN\nkey SPACE\ntype Bo\nkey ENTER\nidle 1\n"
                            "key {computer}\nkey 3\n"},
    {"instructions", "key SPACE\nkey DOWN x3\nkey SPACE\n"},
    {"runup", "key SPACE\nkey SPACE\nkey k\nkey j\nkey k\n"},
    {"result", "key SPACE\nkey SPACE\nkey s\n"},
    {"ceremony", "key SPACE\nkey DOWN x2\nkey LEFT x2\nkey UP x2\nkey SPACE\n" + kThrow + kThrow + kThrow + kThrow},
};

// The menus' frames, pixel by pixel: the brown one around the screen's own texts, the two red ones
// around the credits. A text that ran over an edge would have painted its cells over it.
void expectFramesWhole(const Display& d) {
    struct Box {
        int left, top, right, bottom, colour;
    } const boxes[] = {{30, 45, 250, 178, 6}, {280, 40, 560, 155, 4}, {274, 37, 566, 178, 4}};
    for (const Box& b : boxes) {
        int broken = 0;
        for (int x = b.left; x <= b.right; ++x)
            broken += (pixelColour(d, x, b.top) != b.colour) + (pixelColour(d, x, b.bottom) != b.colour);
        for (int y = b.top; y <= b.bottom; ++y)
            broken += (pixelColour(d, b.left, y) != b.colour) + (pixelColour(d, b.right, y) != b.colour);
        EXPECT_EQ(broken, 0) << "the frame at " << b.left << "," << b.top << " is cut by text";
    }
}

bool samePicture(const fs::path& a, const fs::path& b) {
    PngImage x, y;
    return readPng(a, x) && readPng(b, y) && x.width == y.width && x.height == y.height && x.rgb == y.rgb;
}

TEST(Languages, EveryScreensTextsStayInTheirBoxes) {
    for (Language language : kLanguages) {
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(std::string(screen.name) + " in " + languageCode(language));
            RunnerOptions options;
            options.language = language;
            const RunnerResult r = runScript(inLanguage(screen.script, language), options);
            ASSERT_TRUE(r.problems.empty()) << r.problems.front();
            ASSERT_TRUE(r.outcome.endedWith(HostEnd::ScriptUsedUp));
            const Display& d = r.display;
            if (d.mode() == ScreenMode::Menu640x200) expectFramesWhole(d);
            if (d.mode() == ScreenMode::Low320x200) {
                // No frame here: each line of the warning is whole on its own row.
                const std::pair<int, Word> lines[] = {{11, Word::WarningLine1},
                                                      {12, Word::WarningLine2},
                                                      {13, Word::WarningLine3},
                                                      {14, Word::WarningLine4},
                                                      {16, Word::WarningOwnRisk}};
                for (const auto& [row, w] : lines)
                    EXPECT_NE(textRow(d, row).find(toUtf8(word(language, w))), std::string::npos) << row;
            }
        }
    }
}

TEST(Languages, TheEnglishScreensAreTheStoredPictures) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        RunnerOptions options;
        options.language = Language::English;
        options.scriptDir = freshDirectory();
        const std::string file = std::string(screen.name) + ".png";
        const RunnerResult r = runScript(inLanguage(screen.script, Language::English) + "snap " + file + "\n", options);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front();
        const fs::path taken = options.scriptDir / file, stored = kPictures / file;
        ASSERT_TRUE(fs::exists(taken));
        if (!fs::exists(stored)) {
            fs::copy_file(taken, fs::path(stored) += ".new", fs::copy_options::overwrite_existing);
            ADD_FAILURE() << "no stored picture yet: look at " << stored << ".new and rename it";
            continue;
        }
        EXPECT_TRUE(samePicture(taken, stored)) << "differs from " << stored << "; the run gave " << taken;
    }
}

// A Finnish game shows none of the English words, and an English one none of the Finnish menu's.
TEST(Languages, EachLanguageShowsItsOwnWords) {
    for (Language language : kLanguages) {
        RunnerOptions options;
        options.language = language;
        const RunnerResult r = runScript("key SPACE\n", options);
        const Language other = language == Language::Finnish ? Language::English : Language::Finnish;
        EXPECT_EQ(textRow(r.display, 9).find(toUtf8(word(language, Word::MenuStart))), 6u);
        EXPECT_EQ(textRow(r.display, 9).find(toUtf8(word(other, Word::MenuStart))), std::string::npos);
        EXPECT_EQ(r.state.player(1).name, word(language, Word::DefaultName1));
    }
}

}  // namespace
