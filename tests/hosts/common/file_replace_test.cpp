// Replacing a host's own small file: the new bytes in place, whatever stood at the temporary name, and
// nothing left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "hosts/common/file_replace.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The temporary name this process uses beside file.
fs::path temporaryOf(const fs::path& file) {
    fs::path t = file;
    t += ".new-" + std::to_string(::getpid());
    return t;
}

size_t entriesIn(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

TEST(ReplaceFile, TakesWhateverStandsAtTheTemporaryNameAway) {
    // Each thing at the temporary name: a pipe would hold an opening for writing up for ever, a hard or
    // symbolic link would have the new bytes written into another file, a leftover would be appended to.
    const struct {
        const char* what;
        std::function<void(const fs::path& temporary, const fs::path& other)> put;
    } cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}},
        {"a leftover", [](const fs::path& t, const fs::path&) { writeFileText(t, "an earlier run's half"); }},
        {"a pipe", [](const fs::path& t, const fs::path&) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); }},
        {"a hard link", [](const fs::path& t, const fs::path& other) { fs::create_hard_link(other, t); }},
        {"a symbolic link", [](const fs::path& t, const fs::path& other) { fs::create_symlink(other, t); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = freshDirectory(), elsewhere = freshDirectory();
        const fs::path file = dir / "window.conf", other = elsewhere / "precious";
        writeFileText(file, "old");
        writeFileText(other, "not to be touched");
        c.put(temporaryOf(file), other);
        ASSERT_TRUE(replaceFile(file, "new bytes\n"));
        EXPECT_EQ(readFileText(file), "new bytes\n");
        EXPECT_EQ(readFileText(other), "not to be touched");
        EXPECT_EQ(entriesIn(dir), 1u) << "only the file itself is left";
    }
}

TEST(ReplaceFile, FailsWithoutLeavingAnything) {
    const fs::path dir = freshDirectory();
    EXPECT_FALSE(replaceFile(dir / "missing-folder" / "window.conf", "x"));
    // The file's place is a folder: the rename fails, and the temporary file is taken away again.
    fs::create_directory(dir / "window.conf");
    EXPECT_FALSE(replaceFile(dir / "window.conf", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "window.conf"));
    EXPECT_EQ(entriesIn(dir), 1u);
}
