// The message boxes' text broken into lines: at spaces, counting characters, keeping the text's own lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "hosts/sdl/message_box.h"
#include "platform/cp437.h"

namespace {

TEST(MessageBox, TextIsBrokenAtSpacesIntoLinesOfTheWidth) {
    const struct {
        const char* what;
        std::string text;
        std::size_t width;
        std::string wrapped;
    } cases[] = {
        {"short", "Sulje", 10, "Sulje"},
        {"exactly the width", "aaaa bbbbb", 10, "aaaa bbbbb"},
        {"one past it", "aaaa bbbbbb", 10, "aaaa\nbbbbbb"},
        {"several lines", "a b c d e f g", 3, "a b\nc d\ne f\ng"},
        {"a word longer than a line stands alone", "a verylongword b", 5, "a\nverylongword\nb"},
        {"letters of two bytes count once", "ääää öööö", 9, "ääää öööö"},
        {"the text's own lines and indentation kept", "Kansio\n    /tmp/x\n\nFolder", 20,
         "Kansio\n    /tmp/x\n\nFolder"},
        {"runs of spaces between words become one", "a   b", 10, "a b"},
        {"an empty text", "", 10, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(wrappedForBox(c.text, c.width), c.wrapped) << c.what;
}

TEST(MessageBox, NoLineOfAPlayerMessageIsWiderThanTheBox) {
    const PlayerMessage m = explainTamperedRecord("/tmp");
    const std::string wrapped = wrappedForBox(m.text, 72);
    std::istringstream lines(wrapped);
    // Every character of the message is one of code page 437: its bytes there are its characters.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(cp437(line).size(), 72u) << line;
    EXPECT_GT(std::count(wrapped.begin(), wrapped.end(), '\n'), std::count(m.text.begin(), m.text.end(), '\n'));
}

}  // namespace
