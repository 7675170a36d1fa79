// Code page 437 both ways: the game's texts, the hosts' text, the PC's glyph forms.
#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

TEST(Cp437, FinnishLettersAndBack) {
    const std::string t = cp437("ÄLÄ NÄPELÖI åÅäö");
    EXPECT_EQ(t, "\x8eL\x8e N\x8ePEL\x99I \x86\x8f\x84\x94");
    EXPECT_EQ(toUtf8(t), "ÄLÄ NÄPELÖI åÅäö");
}

TEST(Cp437, GraphicFormsAndMissingCharacters) {
    EXPECT_EQ(cp437ToUnicode(1), U'\u263A');
    EXPECT_EQ(cp437ToUnicode(219), U'\u2588');
    EXPECT_EQ(toUtf8(std::string(1, '\0')), " ");
    EXPECT_EQ(unicodeToCp437(U'€'), -1);
    EXPECT_EQ(cp437("a€b"), "ab");
    EXPECT_EQ(cp437(std::string("\x1b\r\b", 3)), "\x1b\r\b");  // control codes pass unchanged
}

}  // namespace

namespace {

// Each text's first character: its code point, its length and whether it is whole UTF-8.
TEST(Cp437, DecodeUtf8ReadsWholeCharactersAndRefusesBrokenOnes) {
    struct Case {
        std::string text;
        char32_t code;
        std::size_t length;
        bool valid;
    };
    const Case cases[] = {
        {"a", U'a', 1, true},
        {std::string(1, '\0'), 0, 1, true},
        {"ä!", U'ä', 2, true},
        {"€", U'€', 3, true},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},  // the last code point
        {"\x80", U'\uFFFD', 1, false},            // a continuation byte alone
        {"\xC3", U'\uFFFD', 1, false},            // cut short
        {"\xC3"
         "a",
         U'\uFFFD', 1, false},  // the next byte is no continuation
        {"\xE2\x82", U'\uFFFD', 1, false},
        {"\xC0\x80", U'\uFFFD', 1, false},  // over-long forms of 0 and '/'
        {"\xC1\xAF", U'\uFFFD', 1, false},
        {"\xE0\x80\xAF", U'\uFFFD', 1, false},
        {"\xF0\x80\x80\xAF", U'\uFFFD', 1, false},
        {"\xED\xA0\x80", U'\uFFFD', 1, false},      // a surrogate
        {"\xF4\x90\x80\x80", U'\uFFFD', 1, false},  // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", U'\uFFFD', 1, false},
        {"\xFF", U'\uFFFD', 1, false},
    };
    for (const Case& c : cases) {
        const Utf8Character got = decodeUtf8(c.text, 0);
        EXPECT_EQ(got.code, c.code) << toUtf8(c.text);
        EXPECT_EQ(got.length, c.length) << toUtf8(c.text);
        EXPECT_EQ(got.valid, c.valid) << toUtf8(c.text);
    }
    // A character is read where it starts, not only at the text's beginning.
    EXPECT_EQ(decodeUtf8("xö", 1).code, U'ö');
    // Broken bytes are dropped one by one, and the whole characters after them kept.
    EXPECT_EQ(cp437("\xC3"
                    "a\xC0\x80"
                    "ä"),
              "a\x84");
}

}  // namespace
