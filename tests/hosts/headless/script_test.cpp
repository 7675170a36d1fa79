// The runner's script reader: key names, repeats, typed text in code page 437, idle reads, comments,
// file names and the errors reported with their line numbers.
#include <gtest/gtest.h>

#include "hosts/headless/script.h"
#include "platform/keyboard.h"
#include "support/headless_fixture.h"

namespace {

std::string code(int c) { return std::string(1, static_cast<char>(c)); }

// The feeds of a script as (key string, count) pairs, in order.
std::vector<std::pair<std::string, long long>> feeds(const Script& s) {
    std::vector<std::pair<std::string, long long>> out;
    for (const auto& c : s.commands) {
        if (c.kind == ScriptCommand::Kind::Feed) out.emplace_back(c.key, c.count);
    }
    return out;
}

}  // namespace

TEST(ScriptKeys, EveryNamedKeyGivesItsPcKeyString) {
    // A table laid out by hand.
    // clang-format off
    const std::pair<const char*, std::string> table[] = {
        {"SPACE", " "},          {"ESC", code(27)},       {"ENTER", code(13)},     {"BACKSPACE", code(8)},
        {"TAB", code(9)},        {"UP", keys::scan(72)},  {"DOWN", keys::scan(80)}, {"LEFT", keys::scan(75)},
        {"RIGHT", keys::scan(77)}, {"HOME", keys::scan(71)}, {"END", keys::scan(79)}, {"PGUP", keys::scan(73)},
        {"PGDN", keys::scan(81)}, {"INS", keys::scan(82)}, {"DEL", keys::scan(83)},  {"F1", keys::scan(59)},
        {"F2", keys::scan(60)},  {"F3", keys::scan(61)},  {"F4", keys::scan(62)},  {"F5", keys::scan(63)},
        {"F6", keys::scan(64)},  {"F7", keys::scan(65)},  {"F8", keys::scan(66)},  {"F9", keys::scan(67)},
        {"F10", keys::scan(68)}, {"F11", keys::scan(133)}, {"F12", keys::scan(134)},
        {"a", "a"},              {"A", "A"},              {"7", "7"},              {"ä", code(0x84)},
        {"Ö", code(0x99)},       {"code:0", code(0)},     {"code:65", "A"},        {"code:255", code(255)},
        {"scan:59", keys::scan(59)}, {"scan:0", keys::scan(0)},
    };
    // clang-format on
    for (const auto& [name, expected] : table) {
        const auto key = scriptKeyString(name);
        ASSERT_TRUE(key.has_value()) << name;
        EXPECT_EQ(*key, expected) << name;
        // The same through a script line.
        const Script s = parseScript(std::string("key ") + name + "\n", ".");
        ASSERT_TRUE(s.problems.empty()) << name;
        ASSERT_EQ(feeds(s).size(), 1u) << name;
        EXPECT_EQ(feeds(s)[0].first, expected) << name;
    }
    EXPECT_EQ(keys::kLeft, *scriptKeyString("LEFT"));
    EXPECT_EQ(keys::kSpace, *scriptKeyString("SPACE"));
}

TEST(ScriptKeys, UnknownNamesAreRefused) {
    for (const char* name : {"SPCE", "F13", "F0", "code:256", "code:-1", "code:", "scan:x", "ab", "€", "code:6a"}) {
        EXPECT_FALSE(scriptKeyString(name).has_value()) << name;
    }
}

TEST(Script, RepeatsTypedTextIdleReadsAndComments) {
    const Script s = parseScript(
        "# a whole line of comment\n"
        "key SPACE x3   # three blanks\n"
        "\n"
        "   key DOWN\n"
        "type Hyvä Ötökkä å\n"
        "idle 5\n"
        "idle 0\n"
        "type a#b  # the first # is typed, the second begins the comment\n"
        "key ENTER\r\n",
        ".");
    ASSERT_TRUE(s.problems.empty()) << s.problems[0];
    const std::vector<std::pair<std::string, long long>> expected = {
        {" ", 3},        {keys::scan(80), 1},
        {"H", 1},        {"y", 1},
        {"v", 1},        {code(0x84), 1},
        {" ", 1},        {code(0x99), 1},
        {"t", 1},        {code(0x94), 1},
        {"k", 1},        {"k", 1},
        {code(0x84), 1}, {" ", 1},
        {code(0x86), 1}, {"", 5},
        {"a", 1},        {"#", 1},
        {"b", 1},        {code(13), 1},
    };
    EXPECT_EQ(feeds(s), expected);
    EXPECT_EQ(s.commands.front().line, 2);
    EXPECT_EQ(s.commands.back().line, 9);
}

TEST(Script, TypeKeepsLeadingBlanksAfterTheSeparator) {
    const Script s = parseScript("type   Anna\n", ".");
    ASSERT_TRUE(s.problems.empty());
    ASSERT_EQ(feeds(s).size(), 6u);
    EXPECT_EQ(feeds(s)[0].first, " ");
    EXPECT_EQ(feeds(s)[2].first, "A");
}

TEST(Script, FileNamesAreTakenFromTheScriptsDirectory) {
    const Script s = parseScript("snap pics/one.png\ntext /tmp/grid.txt\nshot two.png\n", "/some/where");
    ASSERT_TRUE(s.problems.empty());
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].kind, ScriptCommand::Kind::Snap);
    EXPECT_EQ(s.commands[0].file, std::filesystem::path("/some/where/pics/one.png"));
    EXPECT_EQ(s.commands[1].kind, ScriptCommand::Kind::Text);
    EXPECT_EQ(s.commands[1].file, std::filesystem::path("/tmp/grid.txt"));
    EXPECT_EQ(s.commands[2].kind, ScriptCommand::Kind::Shot);
    EXPECT_EQ(s.commands[2].file, std::filesystem::path("/some/where/two.png"));
}

TEST(Script, EveryBadLineIsReportedWithItsNumber) {
    const Script s = parseScript(
        "key SPACE\n"
        "press SPACE\n"  // 2: unknown command
        "key SPCE\n"     // 3: unknown key name
        "key a x0\n"     // 4: a repeat must be at least one
        "key a 3\n"      // 5: a repeat is written xN
        "key\n"          // 6: no name
        "idle many\n"    // 7
        "type\n"         // 8: no text
        "type 5 €\n"     // 9: no code page 437 character
        "snap\n"         // 10: no file
        "KEY a\n",       // 11: commands are lower case
        ".");
    ASSERT_EQ(s.problems.size(), 10u);
    const int lines[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (std::size_t i = 0; i < s.problems.size(); ++i) {
        EXPECT_EQ(s.problems[i].rfind("line " + std::to_string(lines[i]) + ":", 0), 0u) << s.problems[i];
    }
    EXPECT_NE(s.problems[1].find("SPCE"), std::string::npos);
}

TEST(Script, ABadScriptDoesNotStartTheGame) {
    const RunnerResult r = runScript("key SPACE\nkey NOSUCHKEY\n");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].rfind("line 2:", 0), 0u);
    EXPECT_TRUE(r.trace.empty());
    EXPECT_EQ(r.state.playerCount, 0);
}

TEST(ScriptMessages, TextIsShownWithItsControlCharactersVisibleAndCutShort) {
    const std::pair<std::string, std::string> table[] = {
        {"SPCAE", "SPCAE"},
        {"Hyvä Ötökkä €", "Hyvä Ötökkä €"},  // whole UTF-8 characters stay as they are
        {"\x1b[2J\a", "\\x1b[2J\\x07"},      // C0 controls: an escape sequence, a bell
        {"a\x7f"
         "b",
         "a\\x7fb"},  // DEL
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},  // C1 controls (here CSI) in UTF-8 form
        {"\x9b"
         "31m",
         "\\x9b31m"},                         // and as a raw byte
        {"\xe4x", "\\xe4x"},                  // a lead byte without its continuation
        {"\xc0\xaf", "\\xc0\\xaf"},           // an overlong form
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
        {std::string(40, 'k'), std::string(40, 'k')},
        {std::string(41, 'k'), std::string(40, 'k') + "..."},
        {std::string(45, '\t'),
         [] {
             std::string s;
             for (int i = 0; i < 40; ++i) s += "\\x09";
             return s + "...";
         }()},
    };
    for (const auto& [text, shown] : table) EXPECT_EQ(visibleText(text), shown) << shown;
    EXPECT_EQ(visibleText("abcdef", 3), "abc...");
}
