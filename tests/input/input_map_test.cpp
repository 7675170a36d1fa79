// The one input mapping: what buttons and keys type in each step and layout, keys of one's own and their
// bad lines, and how the play context follows the game.
#include "input/input_map.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace {

PlayContext in(Step step, int hand = 2) {
    PlayContext c;
    c.step = step;
    c.hand = hand;
    return c;
}

PlayContext asked(PlayContext::Question question) {
    PlayContext c = in(Step::Settings);
    c.question = question;
    return c;
}

PlayContext typingName() {
    PlayContext c = in(Step::Settings);
    c.nameEntry = true;
    return c;
}

}  // namespace

TEST(InputMap, DefaultButtonsTypeTheGamesKeysForTheStepAndTheLayout) {
    using B = PadButton;
    struct Case {
        B button;
        PlayContext context;
        std::string expected;
    } const cases[] = {
        {B::Up, in(Step::MainMenu), keys::kUp},
        {B::Down, in(Step::Settings), keys::kDown},
        {B::Left, in(Step::MainMenu), keys::kLeft},
        {B::Right, in(Step::MainMenu), keys::kRight},
        {B::A, in(Step::WarningScreen), keys::kSpace},
        {B::A, in(Step::ThrowResult), keys::kSpace},
        {B::A, in(Step::FinalResults), keys::kSpace},
        {B::Start, in(Step::Settings), keys::kEnter},
        {B::Start, typingName(), keys::kEnter},
        // ESC only where the game takes it: the warning and a run-up (which it ends).
        {B::B, in(Step::WarningScreen), keys::kEsc},
        {B::B, in(Step::RunUp), keys::kEsc},
        {B::B, in(Step::MainMenu), ""},
        {B::B, typingName(), ""},
        {B::B, in(Step::ThrowResult), ""},
        // The run-up's keys of the "V" layout: a and s, Left for the angle, Right to throw.
        {B::LeftShoulder, in(Step::RunUp, 1), "a"},
        {B::RightShoulder, in(Step::RunUp, 1), "s"},
        {B::LeftTrigger, in(Step::RunUp, 1), "a"},
        {B::RightTrigger, in(Step::RunUp, 1), "s"},
        {B::X, in(Step::RunUp, 1), keys::kLeft},
        {B::Y, in(Step::RunUp, 1), keys::kRight},
        // ... and of the "O" layout: j and k, a for the angle, s to throw.
        {B::LeftShoulder, in(Step::RunUp, 2), "j"},
        {B::RightShoulder, in(Step::RunUp, 2), "k"},
        {B::LeftTrigger, in(Step::RunUp, 2), "j"},
        {B::RightTrigger, in(Step::RunUp, 2), "k"},
        {B::X, in(Step::RunUp, 2), "a"},
        {B::Y, in(Step::RunUp, 2), "s"},
        // The run-up's buttons type nothing elsewhere: no stray letter reaches a menu or a question.
        {B::LeftShoulder, in(Step::Settings), ""},
        {B::X, in(Step::MainMenu), ""},
        {B::Y, in(Step::ThrowResult), ""},
        {B::Back, in(Step::MainMenu), ""},
        {B::Guide, in(Step::RunUp), ""},
        // The settings' questions: A, B and X answer in the order the screen lists the answers.
        {B::A, asked(PlayContext::Question::Control), "k"},
        {B::B, asked(PlayContext::Question::Control), "i"},
        {B::X, asked(PlayContext::Question::Control), ""},
        {B::A, asked(PlayContext::Question::Hand), "v"},
        {B::B, asked(PlayContext::Question::Hand), "o"},
        {B::A, asked(PlayContext::Question::Difficulty), "1"},
        {B::B, asked(PlayContext::Question::Difficulty), "2"},
        {B::X, asked(PlayContext::Question::Difficulty), "3"},
        {B::Y, asked(PlayContext::Question::Difficulty), ""},
        {B::Up, asked(PlayContext::Question::Hand), keys::kUp},  // read and dropped by the question
    };
    const InputMap map;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(padButtonName(c.button)) + " in " + stepName(c.context.step) + " hand " +
                     std::to_string(c.context.hand));
        EXPECT_EQ(map.forButton(c.button, c.context), c.expected);
    }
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
        {"SPACE", " "},       {"space", " "},          {"ESC", "\x1b"},       {"ENTER", "\r"},
        {"UP", keys::kUp},    {"Left", keys::kLeft},   {"F11", keys::scan(133)}, {"a", "a"},
        {"A", "A"},           {"\xc3\xa4", "\x84"},    {"\xc3\x96", "\x99"},   {"code:7", "\x07"},
        {"scan:59", keys::scan(59)}, {"code:256", std::nullopt}, {"\xe2\x82\xac", std::nullopt},
        {"SPACEBAR", std::nullopt}, {"", std::nullopt},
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
        "= = ESC\n");
    EXPECT_TRUE(problems.empty()) << problems.front();
    struct Case {
        std::string key;
        PlayContext context;
        std::string expected;
    } const cases[] = {
        {"q", in(Step::MainMenu), "a"},
        {"q", in(Step::RunUp, 2), "a"},            // a plain key stays the key in every step
        {"w", in(Step::RunUp, 1), "s"},            // a run-up action follows the layout
        {"w", in(Step::RunUp, 2), "k"},
        {"w", in(Step::MainMenu), ""},
        {" ", in(Step::MainMenu), keys::kEnter},
        {"=", in(Step::RunUp), keys::kEsc},        // ESC bound to a key is typed everywhere
        {"=", in(Step::MainMenu), keys::kEsc},
        {"z", in(Step::MainMenu), "z"},            // a key not bound types itself
        {keys::kUp, in(Step::MainMenu), keys::kUp},
        // A name takes every character as it is typed.
        {"q", typingName(), "q"},
        {" ", typingName(), " "},
    };
    for (const Case& c : cases) EXPECT_EQ(map.forKey(c.key, c.context), c.expected) << c.key;
    EXPECT_EQ(map.forButton(PadButton::A, in(Step::RunUp, 1)), "a");
    EXPECT_EQ(map.forButton(PadButton::A, in(Step::MainMenu)), "");
    EXPECT_EQ(map.forButton(PadButton::Start, in(Step::MainMenu)), "");
    EXPECT_EQ(map.forButton(PadButton::X, in(Step::MainMenu)), " ");
    EXPECT_EQ(map.forButton(PadButton::B, in(Step::WarningScreen)), keys::kEsc);  // the others keep theirs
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
    EXPECT_EQ(map.forKey("q", in(Step::MainMenu)), "a");  // the bad line after it did not undo it
    EXPECT_EQ(map.forKey("w", in(Step::MainMenu)), "s");
}

TEST(PlayWatch, FollowsTheNameEntryAndTheSettingsQuestions) {
    using Q = PlayContext::Question;
    struct Case {
        const char* answers;  // after a name: the keys given, one character each
        Q expected;
    } const cases[] = {
        {"", Q::Control},   {"x", Q::Control}, {"I", Q::Control}, {"i", Q::Hand},  {"iv", Q::None},
        {"io", Q::None},    {"i1", Q::Hand},   {"k", Q::Difficulty}, {"kv", Q::Difficulty}, {"k3", Q::None},
    };
    for (const Case& c : cases) {
        PlayWatch watch;
        watch.stepEntered(Step::Settings);
        watch.keyboardRead(false);
        EXPECT_EQ(watch.context().question, Q::None);
        watch.keyboardRead(true);
        EXPECT_TRUE(watch.context().nameEntry);
        watch.keyGiven("i");  // a letter of the name
        watch.keyGiven(keys::kEnter);
        watch.keyboardRead(true);
        watch.stepEntered(Step::Settings);  // drawn again with the name
        watch.keyboardRead(false);
        EXPECT_FALSE(watch.context().nameEntry);
        for (const char* k = c.answers; *k; ++k) watch.keyGiven(std::string(1, *k));
        EXPECT_EQ(watch.context().question, c.expected) << c.answers;
        watch.stepEntered(Step::Settings);  // each answer ends in the screen drawn again
        EXPECT_EQ(watch.context().question, Q::None);
    }
}

TEST(PlayWatch, ReadsTheThrowersLayoutAtTheRunUp) {
    GameState state;
    state.player(1).control = kHuman;
    state.player(1).hand = kLayoutV;
    state.player(2).control = kComputer;
    PlayWatch watch;
    watch.watch(state);
    state.currentPlayer = 1;
    state.currentHand = kLayoutV;
    watch.stepEntered(Step::RunUp);
    EXPECT_EQ(watch.context().hand, 1);
    EXPECT_FALSE(watch.context().computerThrows);
    state.currentPlayer = 2;
    state.currentHand = kLayoutO;
    watch.stepEntered(Step::CompetitionScreen);
    EXPECT_EQ(watch.context().hand, 1);  // the turn passes on before the next run-up
    watch.stepEntered(Step::RunUp);
    EXPECT_EQ(watch.context().hand, 2);
    EXPECT_TRUE(watch.context().computerThrows);
    EXPECT_EQ(watch.context().step, Step::RunUp);
}
