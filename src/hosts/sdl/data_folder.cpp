// The player's data folder: where it is, and its first start with the delivered record file.
#include "hosts/sdl/data_folder.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "flow/flow.h"
#include "hosts/common/file_replace.h"

#ifndef VM_DATA_FROM_BIN
#error "VM_DATA_FROM_BIN must give the installed data folder relative to the program's folder"
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderName = "vartemaani";
constexpr std::uintmax_t kMostRecordBytes = 4096;  // the game reads no more of a record file

// The delivered record file's bytes; false when it is no plain file or larger than a record file can be.
bool readDelivered(const fs::path& delivered, std::string& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(delivered, ec) || fs::file_size(delivered, ec) > kMostRecordBytes || ec) return false;
    std::ifstream in(delivered, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && !bytes.empty();
}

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

bool resetRecord(const fs::path& folder, const fs::path& delivered, std::string& error) {
    std::string bytes;
    if (!readDelivered(delivered, bytes)) {
        error = "cannot read the delivered record file " + delivered.string();
        return false;
    }
    const fs::path record = recordFilePath(folder), backup = fs::path(record) += kRecordBackupSuffix;
    std::error_code ec;
    const bool hadRecord = fs::exists(fs::symlink_status(record, ec));
    ec.clear();  // a missing record file is no failure here
    if (hadRecord) fs::rename(record, backup, ec);
    if (ec) {
        error = "cannot keep " + record.string() + " as " + backup.string() + ": " + ec.message();
        return false;
    }
    if (replaceFile(record, bytes)) return true;
    error = "cannot write " + record.string();
    if (hadRecord) fs::rename(backup, record, ec);  // the old record back where it was
    return false;
}
