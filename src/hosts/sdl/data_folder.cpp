// The player's data folder: where it is, and its first start with the delivered record file.
#include "hosts/sdl/data_folder.h"

#include <system_error>

#include "flow/flow.h"

#ifndef VM_DATA_FROM_BIN
#error "VM_DATA_FROM_BIN must give the installed data folder relative to the program's folder"
#endif

namespace fs = std::filesystem;

namespace {
constexpr const char* kFolderName = "vartemaani";
}  // namespace

fs::path xdgBaseFolder(const char* xdgHome, const char* home, const char* fallback) {
    if (xdgHome && fs::path(xdgHome).is_absolute()) return xdgHome;
    if (home && *home) return fs::path(home) / fallback;
    return {};
}

fs::path dataFolder(const char* xdgDataHome, const char* home) {
    const fs::path base = xdgBaseFolder(xdgDataHome, home, ".local/share");
    return base.empty() ? base : base / kFolderName;
}

fs::path deliveredRecordFile(const fs::path& program) {
    return recordFilePath(program.parent_path() / VM_DATA_FROM_BIN).lexically_normal();
}

bool prepareDataFolder(const fs::path& folder, const fs::path& delivered, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the data folder " + folder.string() + ": " + ec.message();
        return false;
    }
    const fs::path record = recordFilePath(folder);
    if (fs::exists(fs::symlink_status(record, ec))) return true;
    // skip_existing: a record file that appeared meanwhile is the player's, never overwritten.
    fs::copy_file(delivered, record, fs::copy_options::skip_existing, ec);
    if (ec) {
        error = "cannot copy the delivered record file " + delivered.string() + " into " + folder.string() + ": " +
                ec.message();
        return false;
    }
    return true;
}
