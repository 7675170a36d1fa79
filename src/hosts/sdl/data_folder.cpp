// The player's data folder: where it is, and its first start with the delivered record file.
#include "hosts/sdl/data_folder.h"

#include <optional>
#include <system_error>

#include "disk/disk.h"
#include "flow/flow.h"

#ifndef VM_DATA_FROM_BIN
#error "VM_DATA_FROM_BIN must give the installed data folder relative to the program's folder"
#endif

namespace fs = std::filesystem;

namespace {

// The delivered record file is one line of a few dozen bytes; nothing longer is one.
constexpr std::size_t kMostRecordBytes = 4096;

// The delivered record file's bytes, or nothing with `reason` saying why they cannot be one: an empty
// file or one longer than the game reads is no record file, and a copy of it would stop every start.
std::optional<std::string> readDeliveredRecord(const fs::path& delivered, std::string& reason) {
    const disk::SmallFile read = disk::readSmallFile(delivered, kMostRecordBytes);
    if (read.failure) reason = disk::describe(read.failure);
    else if (read.longer) reason = "it is longer than a record file";
    else if (read.bytes.empty()) reason = "it is empty";
    else return read.bytes;
    return std::nullopt;
}

}  // namespace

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
    std::string reason;
    const std::optional<std::string> bytes = readDeliveredRecord(delivered, reason);
    if (!bytes) {
        error = "cannot read the delivered record file " + delivered.string() + ": " + reason;
        return false;
    }
    // Whole or not at all, so that a failed copy leaves no record file and the next start tries again;
    // a record file that appeared meanwhile is the player's, never overwritten.
    disk::ReplaceOptions options;
    options.existing = disk::Existing::Keep;
    if (const disk::Failure f = disk::replaceFile(record, *bytes, options)) {
        error = "cannot copy the delivered record file " + delivered.string() + " into the data folder " +
                folder.string() + ": " + disk::describe(f);
        return false;
    }
    return true;
}

bool resetRecord(const fs::path& folder, const fs::path& delivered, std::string& error) {
    std::string reason;
    const std::optional<std::string> bytes = readDeliveredRecord(delivered, reason);
    if (!bytes) {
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
    if (const disk::Failure f = disk::replaceFile(record, *bytes)) {
        error = "cannot write " + record.string() + ": " + disk::describe(f);
        if (hadRecord) fs::rename(backup, record, ec);  // the old record back where it was
        return false;
    }
    return true;
}
