// The one input mapping: what buttons and keys type at each prompt the game announces, keys of one's own
// and their bad lines, the letter chooser, and a whole game played by a controller alone.
#include "input/input_map.h"

#include <gtest/gtest.h>

#include "flow/flow.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "support/fake_host.h"
#include "support/test_files.h"

namespace {

using Keys = std::vector<std::string>;
const std::string kUp = keys::kUp, kDown = keys::kDown, kLeft = keys::kLeft, kRight = keys::kRight;

// The prompt the game waits at after these keys (the run stops when they are used up).
Prompt promptAfter(const Keys& keys, Language language = Language::Finnish) {
    FakeHost host;
    host.keys.assign(keys.begin(), keys.end());
    Game g(host, host);
    g.directory = recordDirectory();
    g.language = language;
    runGame(g);
    return g.announced;
}

// The game's prompts at the places the tests look at, from the real game.
const Keys kMenu = {" ", ""};
const Keys kRounds = {" ", kDown, kDown, ""};
const Keys kSettings = {" ", kDown, " ", ""};
const Keys kName = {" ", kDown, " ", kDown, kDown, " ", ""};
const Keys kControl = {" ", kDown, " ", kDown, kDown, " ", "A", keys::kEnter, ""};
const Keys kHand = kControl + Keys{"i", ""};
const Keys kLevel = kControl + Keys{"k", ""};
const Keys kBackToStart = {kDown, kDown, kDown, kDown, kDown, " ", " ", ""};
const Keys kRunUpV = kControl + Keys{"i", "v"} + kBackToStart;
const Keys kRunUpO = {" ", " ", ""};
const Keys kResult = {" ", " ", "s", ""};

}  // namespace

TEST(InputMap, DefaultButtonsTypeWhatThePromptTakes) {
    using B = PadButton;
    struct Case {
        B button;
        const Keys* to;
        std::string expected;
        Language language = Language::Finnish;
    } const cases[] = {
        {B::A, &kMenu, " "},  // Choose
        {B::Down, &kMenu, kDown},
        {B::Up, &kMenu, ""},    // the first item has nothing above it
        {B::Left, &kMenu, ""},  // nor a number to change
        {B::Left, &kRounds, kLeft},
        {B::Right, &kRounds, kRight},
        {B::A, &kRounds, ""},  // SPACE does nothing on the number of rounds
        {B::Left, &kSettings, kLeft},
        {B::Up, &kSettings, kUp},  // the settings' cursor wraps round
        {B::B, &kMenu, ""},        // no ESC where the game drops it
        {B::Start, &kMenu, ""},    // nor ENTER
        {B::B, &kResult, ""},
        {B::A, &kResult, " "},
        // The questions: A, B and X answer in the order the screen lists them.
        {B::A, &kControl, "k"},
        {B::B, &kControl, "i"},
        {B::X, &kControl, ""},
        {B::A, &kHand, "v"},
        {B::B, &kHand, "o"},
        {B::A, &kLevel, "1"},
        {B::B, &kLevel, "2"},
        {B::X, &kLevel, "3"},
        {B::Y, &kLevel, ""},
        {B::Up, &kHand, ""},
        {B::A, &kControl, "c", Language::English},  // the answers' letters are the language's
        {B::B, &kControl, "h", Language::English},
        // The run-up's keys of the "V" layout: a and s, Left for the angle, Right to throw, B ESC.
        {B::LeftShoulder, &kRunUpV, "a"},
        {B::RightShoulder, &kRunUpV, "s"},
        {B::LeftTrigger, &kRunUpV, "a"},
        {B::RightTrigger, &kRunUpV, "s"},
        {B::X, &kRunUpV, kLeft},
        {B::Y, &kRunUpV, kRight},
        {B::B, &kRunUpV, keys::kEsc},
        // ... and of the "O" layout: j and k, a for the angle, s to throw.
        {B::LeftShoulder, &kRunUpO, "j"},
        {B::RightShoulder, &kRunUpO, "k"},
        {B::X, &kRunUpO, "a"},
        {B::Y, &kRunUpO, "s"},
        {B::A, &kRunUpO, ""},
        {B::Up, &kRunUpO, ""},
        {B::Back, &kRunUpO, ""},
        {B::Guide, &kRunUpO, ""},
        // The warning takes SPACE and ESC.
        {B::A, nullptr, " "},
        {B::B, nullptr, keys::kEsc},
    };
    const InputMap map;
    for (const Case& c : cases) {
        const Prompt prompt = promptAfter(c.to ? *c.to : Keys{""}, c.language);
        SCOPED_TRACE(std::string(padButtonName(c.button)) + " in " + stepName(prompt.step));
        EXPECT_EQ(map.forButton(c.button, prompt), c.expected);
    }
}

TEST(InputMap, TheControllersHelpSaysWhatEachButtonDoesInTheLanguage) {
    const InputMap map;
    NameChooser chooser;
    struct Case {
        const Keys* to;
        Language language;
        std::string help;  // UTF-8
    } const cases[] = {
        {&kMenu, Language::Finnish, "Ohjain: Down Alas \u00b7 A Valitse"},
        {&kRounds, Language::English, "Controller: Up Up \u00b7 Down Down \u00b7 Left Fewer \u00b7 Right More"},
        {&kControl, Language::English, "Controller: A Computer \u00b7 B Human"},
        {&kRunUpO, Language::Finnish,
         "Ohjain: LB/RB Vauhti vuorotellen \u00b7 X Kulma \u00b7 Y Heitto \u00b7 B Lopeta"},
        {&kName, Language::English,
         "Controller: Up/Down Letter A \u00b7 A Type \u00b7 B Erase \u00b7 X Space \u00b7 Y Clear \u00b7 Start Done"},
    };
    for (const Case& c : cases) EXPECT_EQ(padHelp(map, chooser, promptAfter(*c.to, c.language), c.language), c.help);
    chooser.press(PadButton::Up);  // from A back round to the last letter
    EXPECT_NE(padHelp(map, chooser, promptAfter(kName), Language::Finnish).find("Kirjain ."), std::string::npos);
}

TEST(NameChooser, TheButtonsChooseTypeEraseAndEndAName) {
    NameChooser chooser;
    struct Press {
        PadButton button;
        std::string typed;
    } const presses[] = {
        {PadButton::A, "A"},
        {PadButton::Down, ""},
        {PadButton::Down, ""},
        {PadButton::Right, "C"},
        {PadButton::Up, ""},
        {PadButton::A, "B"},
        {PadButton::X, " "},
        {PadButton::B, keys::kBackspace},
        {PadButton::Left, keys::kBackspace},
        {PadButton::Y, keys::kEsc},
        {PadButton::Start, keys::kEnter},
        {PadButton::Guide, ""},
    };
    for (const Press& p : presses) EXPECT_EQ(chooser.press(p.button), p.typed) << padButtonName(p.button);
    // Every letter of the list is reached and typed, the Finnish ones among them.
    std::string all;
    for (std::size_t i = 0; i < NameChooser::letters().size(); ++i) {
        all += chooser.press(PadButton::A);
        chooser.press(PadButton::Down);
    }
    EXPECT_NE(all.find(cp437("ÄÖ")), std::string::npos);
    EXPECT_EQ(all.size(), NameChooser::letters().size());
}

TEST(InputMap, TheHelpNamesTheButtonOfEachKey) {
    const InputMap map;
    const Prompt runUp = promptAfter(kRunUpO);
    std::string help;
    for (const PromptKey& k : runUp.keys) {
        const std::optional<PadButton> b = map.buttonFor(k, runUp);
        help += std::string(b ? padButtonLabel(*b) : "-") + "=" + k.label + " ";
    }
    EXPECT_EQ(help, "LB=Vauhti RB=Vauhti X=Kulma Y=Heitto B=Lopeta ");
}

TEST(InputMap, ButtonNamesReadBackAndIgnoreCase) {
    for (int i = 0; i < kPadButtons; ++i) {
        const auto button = static_cast<PadButton>(i);
        EXPECT_EQ(padButtonNamed(padButtonName(button)), button) << padButtonName(button);
    }
    EXPECT_EQ(padButtonNamed("LeftShoulder"), PadButton::LeftShoulder);
    EXPECT_EQ(padButtonNamed("dpup"), PadButton::Up);
    EXPECT_FALSE(padButtonNamed("z").has_value());
    EXPECT_FALSE(padButtonNamed("").has_value());
}

TEST(InputMap, KeyNamesGiveTheirKeyStrings) {
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    } const cases[] = {
        {"SPACE", " "},
        {"space", " "},
        {"ESC", "\x1b"},
        {"ENTER", "\r"},
        {"UP", keys::kUp},
        {"Left", keys::kLeft},
        {"F11", keys::scan(133)},
        {"a", "a"},
        {"A", "A"},
        {"\xc3\xa4", "\x84"},
        {"\xc3\x96", "\x99"},
        {"code:7", "\x07"},
        {"scan:59", keys::scan(59)},
        {"code:256", std::nullopt},
        {"\xe2\x82\xac", std::nullopt},
        {"SPACEBAR", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(keyStringOfName(c.name), c.expected) << c.name;
}

TEST(InputMap, KeysOfOnesOwnRemapKeysAndButtons) {
    InputMap map;
    const std::vector<std::string> problems = map.bind(
        "# the keys of one's own\n"
        "q = a\n"
        "w=RUNRIGHT\n"
        "  SPACE = ENTER  \r\n"
        "\n"
        "pad:a = RUNLEFT\n"
        "pad:Start = NONE\n"
        "pad:x = SPACE\n"
        "pad:y = answer2\n"
        "= = ESC\n");
    EXPECT_TRUE(problems.empty()) << problems.front();
    const Prompt menu = promptAfter(kMenu), runUpO = promptAfter(kRunUpO), runUpV = promptAfter(kRunUpV);
    const Prompt name = promptAfter(kName), control = promptAfter(kControl);
    struct Case {
        std::string key;
        const Prompt* prompt;
        std::string expected;
    } const cases[] = {
        {"q", &menu, "a"},
        {"q", &runUpO, "a"},  // a plain key stays the key at every prompt
        {"w", &runUpV, "s"},  // a run-up's key follows the layout
        {"w", &runUpO, "k"},
        {"w", &menu, ""},
        {" ", &menu, keys::kEnter},
        {"=", &runUpO, keys::kEsc},  // ESC bound to a key is typed everywhere
        {"=", &menu, keys::kEsc},
        {"z", &menu, "z"},  // a key not bound types itself
        {kUp, &menu, kUp},
        // A name takes every character as it is typed.
        {"q", &name, "q"},
        {" ", &name, " "},
    };
    for (const Case& c : cases) EXPECT_EQ(map.forKey(c.key, *c.prompt), c.expected) << c.key;
    EXPECT_EQ(map.forButton(PadButton::A, runUpV), "a");
    EXPECT_EQ(map.forButton(PadButton::A, menu), "");
    EXPECT_EQ(map.forButton(PadButton::Start, menu), "");
    EXPECT_EQ(map.forButton(PadButton::X, menu), " ");
    EXPECT_EQ(map.forButton(PadButton::Y, control), "i");
    EXPECT_EQ(map.forButton(PadButton::B, promptAfter({""})), keys::kEsc);  // the others keep theirs
}

TEST(InputMap, BadLinesAreReportedWithTheirNumbersAndLeftOut) {
    InputMap map;
    const std::vector<std::string> problems = map.bind(
        "q = a\n"
        "no equals sign\n"
        "q = SPACEBAR\n"
        "pad:z = SPACE\n"
        "\xe2\x82\xac = SPACE\n"
        "w = s\n",
        11);
    const std::vector<std::string> expected = {
        "line 12: not KEY = TARGET",
        "line 13: unknown target \"SPACEBAR\"",
        "line 14: unknown button \"z\"",
        "line 15: unknown key \"\xe2\x82\xac\"",
    };
    EXPECT_EQ(problems, expected);
    const Prompt menu = promptAfter(kMenu);
    EXPECT_EQ(map.forKey("q", menu), "a");  // the bad line after it did not undo it
    EXPECT_EQ(map.forKey("w", menu), "s");
}
