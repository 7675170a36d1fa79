// The window's screenshots: the first free name taken, and a folder the player may not write named with
// the system's reason rather than taken for one without a free name.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/sdl/screenshot_saver.h"
#include "support/as_player.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// What a save of a small picture into the folder said and did, as the player.
struct SaveSeen {
    bool named = false;       // it returned a file's name
    bool saidSaved = false;   // "picture saved as ..."
    bool saidReason = false;  // the system's words for a denied permission
    bool saidNoFreeName = false;
};

SaveSeen saveInto(const fs::path& folder) {
    return asPlayer([&folder] {
        SaveSeen seen;
        testing::internal::CaptureStderr();
        {
            ScreenshotSaver saver;
            seen.named =
                !saver.save(std::vector<uint32_t>(320 * 200, 0xFF0000AA), PictureSize{320, 200}, folder, true).empty();
        }  // the saver waits for its picture
        const std::string said = testing::internal::GetCapturedStderr();
        seen.saidSaved = said.find("picture saved as vartemaani-0001.png") != std::string::npos;
        seen.saidReason = said.find(std::strerror(EACCES)) != std::string::npos;
        seen.saidNoFreeName = said.find("no free name") != std::string::npos;
        return seen;
    });
}

TEST(ScreenshotSaver, SavesOrSaysWhyNot) {
    const fs::path writable = freshDirectory();
    ASSERT_EQ(::chmod(writable.c_str(), 0777), 0);
    const SaveSeen saved = saveInto(writable);
    EXPECT_TRUE(saved.named);
    EXPECT_TRUE(saved.saidSaved);
    EXPECT_TRUE(fs::is_regular_file(writable / "vartemaani-0001.png"));

    const fs::path readOnly = freshDirectory();
    ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
    const SaveSeen refused = saveInto(readOnly);
    EXPECT_FALSE(refused.named);
    EXPECT_TRUE(refused.saidReason);
    EXPECT_FALSE(refused.saidNoFreeName);
    EXPECT_TRUE(fs::is_empty(readOnly));
    ::chmod(readOnly.c_str(), 0700);
}

}  // namespace
