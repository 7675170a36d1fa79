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
