// File names of the command lines and scripts, in UTF-8, name the same file on every system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "command_line/utf8_path.h"
#include "support/test_files.h"

namespace {

// The path's name in UTF-8, as bytes.
std::string utf8Name(const std::filesystem::path& file) {
    const std::u8string name = file.filename().u8string();
    return std::string(name.begin(), name.end());
}

TEST(Utf8Path, NamesTheFileItsCharactersSay) {
    const struct {
        const char* utf8;
        const char8_t* characters;
    } cases[] = {
        {"vm.enk", u8"vm.enk"},
        {"J\xc3\xa4\xc3\xa4skel\xc3\xa4inen", u8"J\u00e4\u00e4skel\u00e4inen"},
        {"\xd0\x96 \xe2\x82\xac \xf0\x9f\x8e\xaf", u8"\u0416 \u20ac \U0001F3AF"},
    };
    const std::filesystem::path dir = freshDirectory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        const std::filesystem::path made = dir / std::filesystem::path(std::u8string(c.characters));
        writeFileText(made, c.utf8);
        const std::filesystem::path named = dir / utf8Path(c.utf8);
        EXPECT_EQ(named, made);
        EXPECT_EQ(utf8Name(named), c.utf8);
        EXPECT_EQ(readFileText(named), c.utf8);
    }
}

}  // namespace
