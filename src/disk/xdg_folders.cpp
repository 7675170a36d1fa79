// The XDG base-folder rule, the same on every system that follows it.
#include "disk/disk.h"

namespace disk {

std::filesystem::path xdgBaseFolder(const char* xdgHome, const char* home, const char* fallback) {
    if (xdgHome && std::filesystem::path(xdgHome).is_absolute()) return xdgHome;
    if (home && std::filesystem::path(home).is_absolute()) return std::filesystem::path(home) / fallback;
    return {};
}

}  // namespace disk
