// Fresh temporary folders, the same on every system: a name nothing stands at, taken by making the folder.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "disk/disk.h"

namespace disk {

std::filesystem::path makeFreshFolder(std::string_view prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    // Each thread its own generator: the board's workers make folders at the same time.
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && !ec; ++attempt) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
        const std::filesystem::path folder = base / (std::string(prefix) + digits);
        if (std::filesystem::create_directory(folder, ec)) return folder;
    }
    return {};
}

std::filesystem::path makeOwnedFolder(std::string_view prefix) {
    return makeFreshFolder(std::string(prefix) + std::to_string(processId()) + "-");
}

std::size_t removeAbandonedFolders(std::string_view prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::size_t removed = 0;
    for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // prefix, the maker's id, "-", eight hexadecimal digits: anything else is no folder of ours.
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash > 10 || rest.size() != dash + 9) continue;
        if (!std::all_of(rest.begin(), rest.begin() + static_cast<long>(dash),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (!std::all_of(rest.begin() + static_cast<long>(dash) + 1, rest.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            continue;
        const long pid = std::stol(rest.substr(0, dash));
        std::error_code isFolder;
        if (pid == processId() || processStillRuns(pid) || !it->is_directory(isFolder) || it->is_symlink(isFolder))
            continue;
        std::error_code gone;
        if (std::filesystem::remove_all(it->path(), gone) > 0 && !gone) ++removed;
    }
    return removed;
}

}  // namespace disk
