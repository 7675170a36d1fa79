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
