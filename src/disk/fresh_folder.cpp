// Fresh temporary folders, the same on every system: a name nothing stands at, taken by making the folder.
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "disk/disk.h"

namespace disk {

std::filesystem::path makeFreshFolder(std::string_view prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    static std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && !ec; ++attempt) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
        const std::filesystem::path folder = base / (std::string(prefix) + digits);
        if (std::filesystem::create_directory(folder, ec)) return folder;
    }
    return {};
}

}  // namespace disk
