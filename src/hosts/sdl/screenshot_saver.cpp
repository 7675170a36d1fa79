// The window's screenshots, written beside the running game.
#include "hosts/sdl/screenshot_saver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "picture/png_writer.h"

namespace {

constexpr int kMostPictures = 9999;

// Takes the name by making the file, so that two pictures in a row, or two games in one folder, never
// write to the same file.
bool claim(const std::filesystem::path& file) {
#ifdef _WIN32
    const int fd = ::_wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
#endif
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

std::filesystem::path ScreenshotSaver::save(std::vector<uint32_t> argb, PictureSize size,
                                            const std::filesystem::path& folder, bool tell) {
    std::filesystem::path file;
    int refused = 0;  // why the folder takes no file at all
    for (int n = 1; n <= kMostPictures && file.empty() && refused == 0; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "vartemaani-%04d.png", n);
        if (claim(folder / name)) file = folder / name;
        else if (errno != EEXIST) refused = errno;
    }
    if (file.empty()) {
        if (tell && refused != 0)
            std::fprintf(stderr, "vartemaani: no picture saved in %s: %s\n", folder.string().c_str(),
                         std::strerror(refused));
        else if (tell)
            std::fprintf(stderr, "vartemaani: no picture saved: no free name in %s\n", folder.string().c_str());
        return {};
    }
    finish();  // one picture at a time
    writer_ = std::thread([this, argb = std::move(argb), size, file, tell] {
        const bool saved = writeScreenshot(file, argb, size);
        if (!saved) {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
        {
            const std::lock_guard<std::mutex> hold(writtenLock_);
            written_ = Written{file, saved};
        }
        if (!tell) return;
        if (saved)
            std::fprintf(stderr, "vartemaani: picture saved as %s in %s\n", file.filename().string().c_str(),
                         file.parent_path().string().c_str());
        else std::fprintf(stderr, "vartemaani: could not save the picture as %s\n", file.string().c_str());
    });
    return file;
}

std::optional<ScreenshotSaver::Written> ScreenshotSaver::takeWritten() {
    const std::lock_guard<std::mutex> hold(writtenLock_);
    std::optional<Written> taken = std::move(written_);
    written_.reset();
    return taken;
}

void ScreenshotSaver::finish() {
    if (writer_.joinable()) writer_.join();
}
