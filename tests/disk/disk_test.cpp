// The disk layer: small files read whole and only when plain, replaced whole whatever stands at the
// temporary name, copies that keep what is there, the lock between processes, and the XDG folders.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "disk/disk.h"
#include "support/environment_setting.h"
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

TEST(ReadSmallFile, ReadsUpToTheLimitAndSaysWhetherTheFileGoesOn) {
    const struct {
        std::string bytes;
        size_t limit;
        std::string read;
        bool longer;
    } cases[] = {
        {"", 8, "", false},
        {"abc", 8, "abc", false},
        {"abcdefgh", 8, "abcdefgh", false},
        {"abcdefghi", 8, "abcdefgh", true},
        {std::string("a\0b", 3), 2, std::string("a\0", 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        const fs::path file = freshDirectory() / "small";
        writeFileText(file, c.bytes);
        const disk::SmallFile got = disk::readSmallFile(file, c.limit);
        EXPECT_FALSE(got.failure);
        EXPECT_EQ(got.bytes, c.read);
        EXPECT_EQ(got.longer, c.longer);
    }
}

TEST(ReadSmallFile, RefusesWhatIsNoPlainFileAndSaysWhy) {
    // A pipe nothing writes into would hold a reader up for ever, a device without end would fill the memory.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        disk::Fault fault;
        disk::Step step;
    } cases[] = {
        {"nothing", [](const fs::path&) {}, disk::Fault::NotFound, disk::Step::Open},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, disk::Fault::NotAccessible,
         disk::Step::NotPlainFile},
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, disk::Fault::NotAccessible,
         disk::Step::NotPlainFile},
        {"a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         disk::Fault::NotAccessible, disk::Step::NotPlainFile},
        {"a link to itself", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, disk::Fault::NotAccessible,
         disk::Step::Open},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = freshDirectory() / "small";
        c.make(file);
        const disk::SmallFile got = disk::readSmallFile(file, 64);
        EXPECT_EQ(got.failure.fault, c.fault);
        EXPECT_EQ(got.failure.step, c.step);
        EXPECT_TRUE(got.bytes.empty());
        EXPECT_FALSE(disk::describe(got.failure).empty());
    }
}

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
        EXPECT_FALSE(disk::replaceFile(file, "new bytes\n"));
        EXPECT_EQ(readFileText(file), "new bytes\n");
        EXPECT_EQ(readFileText(other), "not to be touched");
        EXPECT_EQ(entriesIn(dir), 1u) << "only the file itself is left";
    }
}

TEST(ReplaceFile, FailsWithoutLeavingAnything) {
    const fs::path dir = freshDirectory();
    const disk::Failure noFolder = disk::replaceFile(dir / "missing-folder" / "window.conf", "x");
    EXPECT_EQ(noFolder.fault, disk::Fault::NotFound);
    EXPECT_EQ(noFolder.step, disk::Step::CreateTemporary);
    // The file's place is a folder: it is never replaced.
    fs::create_directory(dir / "window.conf");
    const disk::Failure folder = disk::replaceFile(dir / "window.conf", "x");
    EXPECT_EQ(folder.fault, disk::Fault::NotAccessible);
    EXPECT_EQ(folder.step, disk::Step::CheckTarget);
    EXPECT_TRUE(fs::is_directory(dir / "window.conf"));
    EXPECT_EQ(entriesIn(dir), 1u);
}

TEST(ReplaceFile, AKeepingCopyNeverOverwritesWhatStandsThere) {
    disk::ReplaceOptions keep;
    keep.existing = disk::Existing::Keep;
    const fs::path dir = freshDirectory();
    EXPECT_FALSE(disk::replaceFile(dir / "vm.enk", "first\n", keep));
    EXPECT_EQ(readFileText(dir / "vm.enk"), "first\n");
    EXPECT_FALSE(disk::replaceFile(dir / "vm.enk", "second\n", keep));
    EXPECT_EQ(readFileText(dir / "vm.enk"), "first\n");
    EXPECT_EQ(entriesIn(dir), 1u);
}

// Adds one to the count the file holds, under the file's lock: read, then replace.
void countUp(const fs::path& file) {
    const disk::FileLock lock = disk::lockFile(file);
    const int n = std::stoi(disk::readSmallFile(file, 64).bytes);
    if (disk::replaceFile(file, std::to_string(n + 1))) ::_exit(5);
}

TEST(FileLock, TwoProcessesCountingUnderTheLockLoseNoStep) {
    // Each step replaces the file, so a process that waited on the old file must take the lock again
    // on the new one; otherwise two steps read the same count and one is lost.
    const fs::path file = freshDirectory() / "count";
    writeFileText(file, "0");
    constexpr int kSteps = 150;
    pid_t children[2];
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < kSteps; ++i) countUp(file);
            ::_exit(0);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(readFileText(file), std::to_string(2 * kSteps));
    EXPECT_EQ(entriesIn(file.parent_path()), 1u) << "the lock leaves nothing behind";
}

TEST(FileLock, NoneWithoutAFileAndLetGoWhenItEnds) {
    const fs::path dir = freshDirectory();
    EXPECT_FALSE(disk::lockFile(dir / "missing").held());
    writeFileText(dir / "file", "x");
    { EXPECT_TRUE(disk::lockFile(dir / "file").held()); }
    disk::FileLock again = disk::lockFile(dir / "file");  // would wait for ever if the first one stood
    EXPECT_TRUE(again.held());
    disk::FileLock moved = std::move(again);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(again.held());
}

TEST(XdgBaseFolder, AbsolutePathsOnly) {
    const struct {
        const char* xdgHome;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/anna", "/data"},
        {nullptr, "/home/anna", "/home/anna/.local/share"},
        {"", "/home/anna", "/home/anna/.local/share"},              // empty: as if unset
        {"relative/dir", "/home/anna", "/home/anna/.local/share"},  // only an absolute path counts
        {"/data/", nullptr, "/data/"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {nullptr, "home/anna", ""},  // a relative home is no home
        {"rel", ".", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(disk::xdgBaseFolder(c.xdgHome, c.home, ".local/share"), fs::path(c.folder))
            << (c.xdgHome ? c.xdgHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST(GameFolders, FromTheEnvironment) {
    const struct {
        std::optional<std::string> dataHome, configHome, home;
        const char *data, *settings;
    } cases[] = {
        {"/d", "/c", "/home/anna", "/d/vartemaani", "/c/vartemaani"},
        {std::nullopt, std::nullopt, "/home/anna", "/home/anna/.local/share/vartemaani",
         "/home/anna/.config/vartemaani"},
        {"d", "", "/home/anna", "/home/anna/.local/share/vartemaani", "/home/anna/.config/vartemaani"},
        {std::nullopt, "/c", "home/anna", "", "/c/vartemaani"},  // a relative home: as if unset
        {std::nullopt, std::nullopt, std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const EnvironmentSetting data("XDG_DATA_HOME", c.dataHome), config("XDG_CONFIG_HOME", c.configHome),
            home("HOME", c.home);
        EXPECT_EQ(disk::dataFolder(), fs::path(c.data));
        EXPECT_EQ(disk::settingsFolder(), fs::path(c.settings));
    }
}

}  // namespace

TEST(FreshFolder, ThreadsMakingFoldersAtOnceEachGetOneOfItsOwn) {
    const fs::path base = freshDirectory();
    EnvironmentSetting tmp("TMPDIR", base.string());
    constexpr int kThreads = 8, kEach = 40;
    std::vector<std::vector<fs::path>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i) made[t].push_back(disk::makeOwnedFolder("vm-test-"));
        });
    for (std::thread& t : threads) t.join();
    std::set<fs::path> all;
    for (const auto& list : made)
        for (const fs::path& p : list) {
            EXPECT_FALSE(p.empty());
            EXPECT_TRUE(fs::is_directory(p)) << p;
            EXPECT_EQ(p.parent_path(), base);
            EXPECT_TRUE(p.filename().string().starts_with("vm-test-" + std::to_string(::getpid()) + "-")) << p;
            all.insert(p);
        }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(FreshFolder, OnlyTheFoldersOfProcessesThatNoLongerRunAreRemoved) {
    const fs::path base = freshDirectory();
    EnvironmentSetting tmp("TMPDIR", base.string());
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);  // its id now names no process
    const std::string dead = std::to_string(child), alive = std::to_string(getppid()), own = std::to_string(getpid());
    const struct {
        std::string name;
        bool folder;
        bool removed;
    } entries[] = {
        {"vm-test-" + dead + "-0123abcd", true, true},   {"vm-test-" + dead + "-89efABCD", true, true},
        {"vm-test-" + alive + "-0123abcd", true, false},  // its maker runs
        {"vm-test-" + own + "-0123abcd", true, false},    // this process's own
        {"vm-test-" + dead + "-0123abc", true, false},    // not the name's form
        {"vm-test-" + dead + "-0123abcz", true, false},  {"vm-test--0123abcd", true, false},
        {"vm-other-" + dead + "-0123abcd", true, false},  // another prefix
        {"vm-test-" + dead + "-00000000", false, false},  // a file
    };
    for (const auto& e : entries) {
        if (e.folder) {
            fs::create_directory(base / e.name);
            writeFileText(base / e.name / "vm.enk", "x");
        } else {
            writeFileText(base / e.name, "x");
        }
    }
    EXPECT_EQ(disk::removeAbandonedFolders("vm-test-"), 2u);
    for (const auto& e : entries) EXPECT_EQ(fs::exists(base / e.name), !e.removed) << e.name;
    EXPECT_TRUE(disk::processStillRuns(getpid()));
    EXPECT_FALSE(disk::processStillRuns(child));
}
