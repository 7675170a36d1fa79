// The player's data folder: where the XDG rules put it, and its first start, which never overwrites the
// player's record file.
#include <gtest/gtest.h>

#include "hosts/sdl/data_folder.h"
#include "support/test_files.h"

TEST(DataFolder, WhereTheXdgRulesPutIt) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/anna", "/data/vartemaani"},
        {nullptr, "/home/anna", "/home/anna/.local/share/vartemaani"},
        {"", "/home/anna", "/home/anna/.local/share/vartemaani"},          // empty: as if unset
        {"relative/dir", "/home/anna", "/home/anna/.local/share/vartemaani"},  // only an absolute path counts
        {"/data/", nullptr, "/data/vartemaani"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dataFolder(c.xdgDataHome, c.home).lexically_normal(), std::filesystem::path(c.folder))
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST(DataFolder, TheDeliveredRecordFileLiesInShareBesideBin) {
    EXPECT_EQ(deliveredRecordFile("/usr/games/vartemaani"), "/usr/share/vartemaani/vm.enk");
    EXPECT_EQ(deliveredRecordFile("/opt/vm/bin/vartemaani"), "/opt/vm/share/vartemaani/vm.enk");
}

TEST(DataFolder, FirstStartCopiesTheDeliveredRecordAndLaterStartsKeepThePlayers) {
    const std::filesystem::path home = freshDirectory();
    const std::filesystem::path folder = home / "deep" / "vartemaani";
    std::string error;
    ASSERT_TRUE(prepareDataFolder(folder, deliveredRecordFile(), error)) << error;
    EXPECT_EQ(readFileText(folder / "vm.enk"), readFileText(deliveredRecordFile()));

    writeFileText(folder / "vm.enk", "\"Anna\",80.5,39,1424\r\n");
    ASSERT_TRUE(prepareDataFolder(folder, deliveredRecordFile(), error)) << error;
    EXPECT_EQ(readFileText(folder / "vm.enk"), "\"Anna\",80.5,39,1424\r\n");
}

TEST(DataFolder, SaysWhatFailed) {
    const std::filesystem::path home = freshDirectory();
    std::string error;
    EXPECT_FALSE(prepareDataFolder(home / "vartemaani", home / "missing.enk", error));
    EXPECT_NE(error.find("cannot copy the delivered record file " + (home / "missing.enk").string()), std::string::npos)
        << error;
    writeFileText(home / "file", "x");
    EXPECT_FALSE(prepareDataFolder(home / "file" / "vartemaani", deliveredRecordFile(), error));
    EXPECT_NE(error.find("cannot make the data folder"), std::string::npos) << error;
}

// What the folder holds before a reset, and what it holds after: the delivered record as vm.enk and the
// replaced one, if any, as vm.enk.bak.
TEST(DataFolder, ResetPutsTheDeliveredRecordBackAndKeepsTheOldOne) {
    const std::string delivered = readFileText(deliveredRecordFile());
    const std::string changed = "\"Anna\",99.5,1,2\r\n";
    const struct {
        const char* what;
        const char* record;  // nullptr: none
        const char* backup;  // nullptr: none
        const char* backupAfter;
    } cases[] = {
        {"a changed record", changed.c_str(), nullptr, changed.c_str()},
        {"an older backup is replaced", changed.c_str(), "older\r\n", changed.c_str()},
        {"no record at all", nullptr, nullptr, nullptr},
        {"no record, an older backup stays", nullptr, "older\r\n", "older\r\n"},
        {"a cut-short record", "\"Ukko\",74.12\r\n", nullptr, "\"Ukko\",74.12\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path folder = freshDirectory();
        if (c.record) writeFileText(folder / "vm.enk", c.record);
        if (c.backup) writeFileText(folder / "vm.enk.bak", c.backup);
        std::string error;
        ASSERT_TRUE(resetRecord(folder, deliveredRecordFile(), error)) << error;
        EXPECT_EQ(readFileText(folder / "vm.enk"), delivered);
        if (c.backupAfter) {
            EXPECT_EQ(readFileText(folder / "vm.enk.bak"), c.backupAfter);
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder / "vm.enk.bak"));
        }
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
        EXPECT_EQ(files, c.backupAfter ? 2u : 1u) << "a temporary file was left";
    }
}

TEST(DataFolder, AResetThatCannotBeDoneLeavesTheRecordAsItWas) {
    const std::filesystem::path folder = freshDirectory();
    writeFileText(folder / "vm.enk", "mine\r\n");
    std::string error;
    // No delivered file, or one that is no record file: a folder, a file larger than any record file.
    writeFileText(folder / "huge.enk", std::string(5000, 'x'));
    for (const std::filesystem::path& delivered : {folder / "missing.enk", folder / "huge.enk", folder}) {
        EXPECT_FALSE(resetRecord(folder, delivered, error)) << delivered;
        EXPECT_EQ(error, "cannot read the delivered record file " + delivered.string());
        EXPECT_EQ(readFileText(folder / "vm.enk"), "mine\r\n");
        EXPECT_FALSE(std::filesystem::exists(folder / "vm.enk.bak"));
    }
    // A backup name that cannot be taken: the record stays.
    std::filesystem::create_directory(folder / "vm.enk.bak");
    writeFileText(folder / "vm.enk.bak" / "inside", "x");
    EXPECT_FALSE(resetRecord(folder, deliveredRecordFile(), error));
    EXPECT_NE(error.find("cannot keep " + (folder / "vm.enk").string() + " as"), std::string::npos) << error;
    EXPECT_EQ(readFileText(folder / "vm.enk"), "mine\r\n");
}
