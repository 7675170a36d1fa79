// The keyboard queue, pollKey, the edited line of inputLine and the key strings of typed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "support/fake_host.h"

namespace {

// The parts of the PC the keyboard works with: the clock it counts reads on, the display inputLine prints to.
struct Pc {
    explicit Pc(Host& host) : clock(host), keyboard(host, clock) {}
    Display display;
    Clock clock;
    Keyboard keyboard;
};

TEST(KeyQueue, KeepsTypedOrderAndHoldsFifteen) {
    KeyQueue q;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(q.push(std::string(1, static_cast<char>('a' + i))), i < 15);
    EXPECT_EQ(q.size(), 15u);
    EXPECT_EQ(q.pop(), "a");
    EXPECT_EQ(q.pop(), "b");
    EXPECT_TRUE(q.push("z"));
    std::string rest;
    while (!q.empty()) rest += q.pop();
    EXPECT_EQ(rest, "cdefghijklmnoz");
    EXPECT_EQ(q.pop(), "");
}

TEST(Keys, ExtendedKeysAreCodeZeroAndScanCode) {
    ASSERT_EQ(keys::kLeft.size(), 2u);
    EXPECT_EQ(keys::kLeft[0], '\0');
    EXPECT_EQ(keys::kLeft[1], 75);
    EXPECT_EQ(keys::kUp[1], 72);
    EXPECT_EQ(keys::kDown[1], 80);
    EXPECT_EQ(keys::kRight[1], 77);
    EXPECT_EQ(keys::kSpace, " ");
}

TEST(PollKey, TwoKeysTypedAheadComeBackInOrder) {
    FakeHost host;
    Pc g(host);
    g.keyboard.queue().push("k");
    g.keyboard.queue().push("j");
    host.keys = {"", "", ""};
    EXPECT_EQ(g.keyboard.pollKey(), "k");
    EXPECT_EQ(g.keyboard.pollKey(), "j");
    EXPECT_EQ(g.keyboard.pollKey(), "");
}

TEST(PollKey, SleepsOnlyInAPureKeyWait) {
    FakeHost host;
    Pc g(host);
    // A frame loop reads the clock between its polls: never idle.
    host.keys = {"", "", "", ""};
    for (int i = 0; i < 4; ++i) {
        g.clock.readClock();
        EXPECT_EQ(g.keyboard.pollKey(), "");
    }
    EXPECT_EQ(host.idleCalls, 0);
    // A menu only polls: every empty poll after an empty one lets the host sleep; a key breaks the run.
    host.keys = {"", "", "", "x", "", ""};
    for (int i = 0; i < 3; ++i) g.keyboard.pollKey();
    EXPECT_EQ(host.idleCalls, 3);
    EXPECT_EQ(g.keyboard.pollKey(), "x");
    g.keyboard.pollKey();
    EXPECT_EQ(host.idleCalls, 3);
    g.keyboard.pollKey();
    EXPECT_EQ(host.idleCalls, 4);
}

struct LineCase {
    const char* what;
    std::vector<std::string> keys;
    std::string expected;
};

std::vector<std::string> typed(const std::string& text) {
    std::vector<std::string> k;
    for (char c : text) k.emplace_back(1, c);
    return k;
}

TEST(InputLine, EditsAndParsesTheTypedLine) {
    const std::vector<LineCase> cases = {
        {"backspace drops the last", typed("ab") + std::vector<std::string>{keys::kBackspace} + typed("c\r"), "ac"},
        {"left arrow erases too", typed("ab") + std::vector<std::string>{keys::kLeft} + typed("\r"), "a"},
        {"backspace on nothing", std::vector<std::string>{keys::kBackspace} + typed("x\r"), "x"},
        {"leading blanks skipped", typed("   Anna\r"), "Anna"},
        {"comma ends the text", typed("Smith, J\r"), "Smith"},
        {"quoted keeps the comma", typed("\"Smith, J\"\r"), "Smith, J"},
        {"quote without its end", typed("  \"Abc, d\r"), "Abc, d"},
        {"trailing blanks kept", typed("Ab  \r"), "Ab  "},
        {"esc erases all, input goes on", typed("Half") + std::vector<std::string>{keys::kEsc} + typed("Uusi\r"),
         "Uusi"},
        {"empty line", typed("\r"), ""},
        {"a key without character adds code 0", std::vector<std::string>{keys::kUp} + typed("a\r"),
         std::string("\0a", 2)},
    };
    for (const auto& c : cases) {
        FakeHost host;
        Pc g(host);
        g.display.setScreenMode(ScreenMode::Menu640x200);
        host.keys.assign(c.keys.begin(), c.keys.end());
        EXPECT_EQ(inputLine(g.display, g.keyboard), c.expected) << c.what;
    }
}

TEST(InputLine, StopsTakingCharactersAt255) {
    FakeHost host;
    Pc g(host);
    g.display.setScreenMode(ScreenMode::Menu640x200);
    const auto k = typed(std::string(300, 'x') + "\r");
    host.keys.assign(k.begin(), k.end());
    EXPECT_EQ(inputLine(g.display, g.keyboard), std::string(255, 'x'));
}

TEST(InputLine, EchoesBehindTheQuestionMarkAndErases) {
    FakeHost host;
    Pc g(host);
    g.display.setScreenMode(ScreenMode::Menu640x200);
    g.display.moveCursor(13, 5);
    const auto k = typed("Anna") + std::vector<std::string>{keys::kEsc} + typed("Bo\r");
    host.keys.assign(k.begin(), k.end());
    EXPECT_EQ(inputLine(g.display, g.keyboard), "Bo");
    auto cell = [&](int column) { return g.display.cells()[(13 - 1) * 80 + (column - 1)].ch; };
    EXPECT_EQ(cell(5), '?');
    EXPECT_EQ(cell(7), 'B');
    EXPECT_EQ(cell(8), 'o');
    EXPECT_EQ(cell(9), ' ');  // the erased "nn" of Anna
    EXPECT_EQ(cell(10), ' ');
    // After ENTER the cursor stays right behind the echo, no line end.
    EXPECT_EQ(g.display.cursorRow(), 13);
    EXPECT_EQ(g.display.cursorColumn(), 9);
}

TEST(InputLine, BackspaceAtColumnOneGoesToTheRowAbove) {
    FakeHost host;
    Pc g(host);
    g.display.setScreenMode(ScreenMode::Menu640x200);
    g.display.moveCursor(5, 77);  // "? " takes 77 and 78; a, b in 79, 80; c wraps to row 6
    const auto k = typed("abc") + std::vector<std::string>{keys::kBackspace, keys::kBackspace} + typed("\r");
    host.keys.assign(k.begin(), k.end());
    EXPECT_EQ(inputLine(g.display, g.keyboard), "a");
    EXPECT_EQ(g.display.cursorRow(), 5);
    EXPECT_EQ(g.display.cursorColumn(), 80);
}

}  // namespace

TEST(KeyStringsForText, OneCodePage437KeyPerTypedCharacter) {
    using Strings = std::vector<std::string>;
    EXPECT_EQ(keyStringsForText("a"), Strings{"a"});
    EXPECT_EQ(keyStringsForText("A"), Strings{"A"});
    EXPECT_EQ(keyStringsForText(" "), Strings{" "});
    EXPECT_EQ(keyStringsForText("k"), Strings{"k"});
    // The Finnish letters to their code page 437 codes.
    EXPECT_EQ(keyStringsForText("ä"), Strings{"\x84"});
    EXPECT_EQ(keyStringsForText("ö"), Strings{"\x94"});
    EXPECT_EQ(keyStringsForText("å"), Strings{"\x86"});
    EXPECT_EQ(keyStringsForText("Ä"), Strings{"\x8e"});
    EXPECT_EQ(keyStringsForText("Ö"), Strings{"\x99"});
    EXPECT_EQ(keyStringsForText("Å"), Strings{"\x8f"});
    // A composed text gives one keystroke per character, in order.
    EXPECT_EQ(keyStringsForText("äb"), (Strings{"\x84", "b"}));
    // Characters the code page has no code for, and control characters, give none.
    EXPECT_EQ(keyStringsForText("€"), Strings{});
    EXPECT_EQ(keyStringsForText("\x7f"), Strings{});
    EXPECT_EQ(keyStringsForText("\x1b"), Strings{});
}
