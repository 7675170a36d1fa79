// The disk layer on Windows: bytes read and written as they stand, what is no plain file refused, files
// replaced whole under names of any script, what cannot be replaced left alone, the lock between threads
// and names, and the player's folder in the roaming application data.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "disk/disk.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

fs::path temporaryOf(const fs::path& file) {
    fs::path t = file;
    t += ".new-" + std::to_string(GetCurrentProcessId());
    return t;
}

size_t entriesIn(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(WindowsDisk, ReadsTheBytesAsTheyStand) {
    // Windows' text mode would make "\r\n" a "\n" and stop at Ctrl+Z.
    const std::string bytes = std::string("\"Ukko\",74.12,1\r\n\x1a") + std::string(1, '\0') + "end";
    const fs::path file = freshDirectory() / "vm.enk";
    writeFileText(file, bytes);
    const disk::SmallFile whole = disk::readSmallFile(file, 4096);
    EXPECT_FALSE(whole.failure);
    EXPECT_EQ(whole.bytes, bytes);
    EXPECT_FALSE(whole.longer);
    const disk::SmallFile cut = disk::readSmallFile(file, 4);
    EXPECT_EQ(cut.bytes, "\"Ukk");
    EXPECT_TRUE(cut.longer);
}

TEST(WindowsDisk, ReadingRefusesWhatIsNoPlainFileAndSaysWhy) {
    const fs::path dir = freshDirectory();
    const struct {
        const char* what;
        fs::path file;
        disk::Fault fault;
        disk::Step step;
    } cases[] = {
        {"a folder", dir, disk::Fault::NotAccessible, disk::Step::NotPlainFile},
        {"the null device", L"NUL", disk::Fault::NotAccessible, disk::Step::NotPlainFile},
        {"a missing file", dir / "vm.enk", disk::Fault::NotFound, disk::Step::Open},
        {"a missing folder", dir / "nowhere" / "vm.enk", disk::Fault::NoSuchFolder, disk::Step::Open},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const disk::SmallFile got = disk::readSmallFile(c.file, 4096);
        EXPECT_EQ(got.failure.fault, c.fault);
        EXPECT_EQ(got.failure.step, c.step);
        EXPECT_TRUE(got.bytes.empty());
        EXPECT_FALSE(disk::describe(got.failure).empty());
    }
}

TEST(WindowsDisk, ReplacesWholeUnderNamesOfAnyScriptAndLeavesNoTemporaryFile) {
    const fs::path dir = freshDirectory() / L"J\u00e4\u00e4skel\u00e4inen \u0416";
    fs::create_directory(dir);
    const fs::path file = dir / "vm.enk";
    for (const std::string bytes : {"first\r\n", "the second, longer line\r\n", "3"}) {
        ASSERT_FALSE(disk::replaceFile(file, bytes));
        EXPECT_EQ(readFileText(file), bytes);
        EXPECT_EQ(entriesIn(dir), 1u);
    }
}

TEST(WindowsDisk, TakesWhateverStandsAtTheTemporaryNameAway) {
    const fs::path dir = freshDirectory();
    const fs::path file = dir / "vm.enk";
    writeFileText(file, "old");
    // A replace cut short after its temporary file was named, and something else at that name.
    ASSERT_FALSE(disk::replaceFile(file, "half", {.reach = disk::ReplaceReach::TemporaryNamed}));
    EXPECT_EQ(readFileText(temporaryOf(file)), "half");
    EXPECT_EQ(readFileText(file), "old");
    ASSERT_FALSE(disk::replaceFile(file, "new"));
    EXPECT_EQ(readFileText(file), "new");
    EXPECT_EQ(entriesIn(dir), 1u);
    // A process that no longer runs (its number is no process's: Windows' numbers are multiples of 4).
    writeFileText(fs::path(file) += ".new-4294967293", "stale");
    disk::removeStaleTemporaries(file);
    EXPECT_EQ(entriesIn(dir), 1u);
}

TEST(WindowsDisk, NeverReplacesWhatMayNotOrCannotBeReplaced) {
    const fs::path dir = freshDirectory();
    const fs::path readOnly = dir / "read-only";
    writeFileText(readOnly, "kept");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    const struct {
        const char* what;
        fs::path file;
        disk::Fault fault;
    } cases[] = {
        {"a read-only file", readOnly, disk::Fault::PermissionDenied},
        {"a folder", folder, disk::Fault::NotAccessible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const disk::Failure f = disk::replaceFile(c.file, "new");
        EXPECT_EQ(f.fault, c.fault);
        EXPECT_EQ(f.step, disk::Step::CheckTarget);
    }
    EXPECT_EQ(readFileText(readOnly), "kept");
    EXPECT_EQ(entriesIn(dir), 2u);
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsDisk, AKeepingCopyNeverOverwritesWhatStandsThere) {
    const fs::path dir = freshDirectory();
    const fs::path file = dir / "vm.enk";
    ASSERT_FALSE(disk::replaceFile(file, "copy", {.existing = disk::Existing::Keep}));
    EXPECT_EQ(readFileText(file), "copy");
    ASSERT_FALSE(disk::replaceFile(file, "another", {.existing = disk::Existing::Keep}));
    EXPECT_EQ(readFileText(file), "copy");
    EXPECT_EQ(entriesIn(dir), 1u);
}

// The second taker, under another spelling of the same file's name, waits until the first lets go; the
// lock leaves nothing on the disk, and a file held by it can still be replaced.
TEST(WindowsDisk, TheLockKeepsASecondTakerWaitingUntilTheFirstLetsGo) {
    const fs::path dir = freshDirectory();
    const fs::path file = dir / "vm.enk";
    writeFileText(file, "record");
    std::atomic<bool> firstDone{false};
    bool secondSawFirstDone = false;
    std::thread second;
    {
        disk::FileLock first = disk::lockFile(file);
        ASSERT_TRUE(first.held());
        second = std::thread([&] {
            fs::path upper = dir / "VM.ENK";
            disk::FileLock lock = disk::lockFile(upper);
            secondSawFirstDone = lock.held() && firstDone;
        });
        ASSERT_FALSE(disk::replaceFile(file, "new record"));
        Sleep(200);  // the second taker has had its chance to get in
        firstDone = true;
    }
    second.join();
    EXPECT_TRUE(secondSawFirstDone);
    EXPECT_EQ(readFileText(file), "new record");
    EXPECT_EQ(entriesIn(dir), 1u);
    EXPECT_FALSE(disk::lockFile(dir / "missing").held());
}

TEST(WindowsDisk, ThePlayersFolderIsInTheRoamingApplicationData) {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    ASSERT_NE(appData, nullptr);
    EXPECT_TRUE(fs::equivalent(disk::dataFolder().parent_path(), appData));
    EXPECT_EQ(disk::dataFolder().filename(), "vartemaani");
    EXPECT_EQ(disk::settingsFolder(), disk::dataFolder());
}

}  // namespace
