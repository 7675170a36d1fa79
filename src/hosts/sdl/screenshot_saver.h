// The window's screenshots: the file's name taken at once, the picture written on a thread of its own,
// so that a picture of 3200 x 2400 pixels never holds up a run-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "picture/picture.h"

class ScreenshotSaver {
public:
    ScreenshotSaver() = default;
    ScreenshotSaver(const ScreenshotSaver&) = delete;
    ScreenshotSaver& operator=(const ScreenshotSaver&) = delete;
    ~ScreenshotSaver() { finish(); }

    // Saves the picture as the first free vartemaani-NNNN.png in the folder (writeScreenshot: 4:3 in
    // whole blocks). With tell, the file's name and folder (or the failure) are written on standard
    // error once it is done. Returns the file's name, empty when no name was free.
    std::filesystem::path save(std::vector<uint32_t> argb, PictureSize size, const std::filesystem::path& folder,
                               bool tell);
    // Waits until the pictures under way are written.
    void finish();

    // A picture written (or failed) since the last call, for the window to tell: once each.
    struct Written {
        std::filesystem::path file;
        bool saved = false;
    };
    std::optional<Written> takeWritten();

private:
    std::thread writer_;
    std::mutex writtenLock_;
    std::optional<Written> written_;
};
