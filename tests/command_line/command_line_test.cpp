// Reading a command line argument by argument: values after "=" or in the next argument, flags, refusals.
#include <gtest/gtest.h>

#include "command_line/command_line.h"

namespace {

// Reads every argument: an option named in `valued` takes a value, any other option is a flag; words
// are listed as they stand. The result is one text, or the refusal.
std::string readAll(const std::vector<std::string>& arguments, const std::vector<std::string>& valued) {
    CommandLine line(arguments);
    std::string read;
    while (line.next()) {
        const bool takesValue = std::find(valued.begin(), valued.end(), line.name()) != valued.end();
        if (!line.isOption()) {
            read += "[" + line.name() + "]";
        } else if (takesValue) {
            if (const auto v = line.value()) read += line.name() + "=" + *v + ";";
        } else if (line.flag()) {
            read += line.name() + ";";
        }
    }
    return line.refused() ? "refused: " + line.refusal() : read;
}

TEST(CommandLine, ReadsValuesFlagsAndWordsOrRefusesWithTheFirstReason) {
    const std::vector<std::string> valued = {"--dir", "--seed"};
    const struct {
        std::vector<std::string> arguments;
        std::string read;
    } cases[] = {
        {{}, ""},
        {{"--dir", "a"}, "--dir=a;"},
        {{"--dir=a"}, "--dir=a;"},
        {{"--dir=a=b"}, "--dir=a=b;"},           // only the first "=" ends the name
        {{"--dir", "--seed"}, "--dir=--seed;"},  // the next argument is the value, whatever it looks like
        {{"--dir", "-"}, "--dir=-;"},
        {{"-", "x.script"}, "[-][x.script]"},  // "-" is a word (standard input), not an option
        {{"-h", "--fast"}, "-h;--fast;"},
        {{"a=b"}, "[a=b]"},  // a word holding "=" is still a word
        {{"--dir"}, "refused: --dir needs a value"},
        {{"--dir="}, "refused: --dir needs a value, not an empty text"},
        {{"--dir", ""}, "refused: --dir needs a value, not an empty text"},
        {{"--fast=yes"}, "refused: --fast takes no value"},
        {{"--fast=", "--dir"}, "refused: --fast takes no value"},  // the first reason is kept
        {{"--dir=", "--fast=1"}, "refused: --dir needs a value, not an empty text"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.arguments) shown += "'" + a + "' ";
        EXPECT_EQ(readAll(c.arguments, valued), c.read) << shown;
    }
}

TEST(CommandLine, AValueThatMayBeLeftOutIsTheNextWordOrTheAttachedText) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> value;
        std::string refusal;
    } cases[] = {
        {{"--submit"}, std::nullopt, ""},
        {{"--submit", "game.vmr"}, "game.vmr", ""},
        {{"--submit=game.vmr"}, "game.vmr", ""},
        {{"--submit", "--data-folder"}, std::nullopt, ""},  // the next option is not taken as the value
        {{"--submit", "-"}, "-", ""},                       // "-" is a word
        {{"--submit="}, std::nullopt, "--submit needs a value, not an empty text"},
    };
    for (const auto& c : cases) {
        CommandLine line(c.arguments);
        ASSERT_TRUE(line.next());
        EXPECT_EQ(line.optionalValue(), c.value) << c.arguments.size();
        EXPECT_EQ(line.refusal(), c.refusal);
    }
}

TEST(CommandLine, StopsAtTheFirstRefusalAndTakesArgvWithoutTheProgramName) {
    const char* const argv[] = {"program", "--dir", "", "later"};
    CommandLine line(4, argv);
    ASSERT_TRUE(line.next());
    EXPECT_EQ(line.name(), "--dir");
    EXPECT_FALSE(line.value());
    EXPECT_FALSE(line.next()) << "an argument after a refusal was read";
    line.refuse("another reason");
    EXPECT_EQ(line.refusal(), "--dir needs a value, not an empty text");

    const char* const alone[] = {"program"};
    EXPECT_FALSE(CommandLine(1, alone).next());
}

}  // namespace
