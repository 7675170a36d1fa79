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

bool portableCopy(const fs::path& program) {
    std::error_code ec;
    return fs::is_regular_file(program.parent_path() / kPortableMarker, ec);
}

fs::path chooseDataFolder(const fs::path& program) {
    return portableCopy(program) ? program.parent_path() / kPortableDataFolder : disk::dataFolder();
}

bool makeDataFolder(const fs::path& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec && !fs::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        error = "cannot make the data folder " + folder.string() + ": " + ec.message();
        return false;
    }
    // A folder the game may not write would lose every record and replay: told now, not at the first record.
    const fs::path probe = folder / ".vartemaani-write-check";
    if (const disk::Failure f = disk::replaceFile(probe, "")) {
        error = "cannot write in the data folder " + folder.string() + ": " + disk::describe(f);
        return false;
    }
    fs::remove(probe, ec);
    return true;
}

bool prepareDataFolder(const fs::path& folder, const fs::path& delivered, std::string& error) {
    if (!makeDataFolder(folder, error)) return false;
    std::error_code ec;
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

PlayerMessage explainUnusableDataFolder(const fs::path& folder, const std::string& reason) {
    const std::string where = folder.empty() ? std::string("?") : folder.string();
    const std::string why = reason.empty() ? "the system names no folder for it" : reason;
    return {"Ei kansiota / No data folder",
            "Pelin omaa kansiota\n    " + where + "\nei voitu tehdä tai siihen ei voi kirjoittaa (" + why +
                "). Ennätys ja viimeinen peli tallentuvat siihen kansioon, joten peli ei käynnisty muualla. "
                "Tarkista, ettei samalla nimellä ole tiedostoa ja että kansioon saa kirjoittaa. Kannettavana "
                "pelatessa tiedosto " +
                std::string(kPortableMarker) +
                " ohjelman vieressä pitää ennätyksen ohjelman kansiossa.\n\n"
                "The game's own folder\n    " +
                where + "\ncould not be made or written (" + why +
                "). The record and the last game are kept there, so the game does not start anywhere else. "
                "Check that no file stands at that name and that the folder may be written. For a portable "
                "game, a file " +
                std::string(kPortableMarker) + " beside the program keeps the record in the program's folder.",
            false};
}

bool resetRecord(const fs::path& folder, const fs::path& delivered, std::string& error) {
    std::string reason;
    const std::optional<std::string> bytes = readDeliveredRecord(delivered, reason);
    if (!bytes) {
        error = "cannot read the delivered record file " + delivered.string();
        return false;
    }
    const fs::path record = recordFilePath(folder), backup = fs::path(record) += kRecordBackupSuffix;
    const fs::path older = fs::path(backup) += kOlderBackupSuffix;
    std::error_code ec;
    const bool hadRecord = fs::exists(fs::symlink_status(record, ec));
    // What stands there is kept unless a copy of it is at hand already: the delivered record itself, or
    // the backup of an earlier reset. A backup that would be replaced moves on to the older name first,
    // so that a second reset never loses the only copy of the player's file.
    bool keep = hadRecord;
    if (hadRecord) {
        const disk::SmallFile standing = disk::readSmallFile(record, kMostRecordBytes);
        const bool readWhole = !standing.failure && !standing.longer;
        if (readWhole && standing.bytes == *bytes) return true;  // the delivered record is there already
        const disk::SmallFile kept = disk::readSmallFile(backup, kMostRecordBytes);
        if (readWhole && !kept.failure && !kept.longer && kept.bytes == standing.bytes) keep = false;
    }
    ec.clear();
    if (keep && fs::exists(fs::symlink_status(backup, ec))) {
        fs::rename(backup, older, ec);
        if (ec) {
            error = "cannot keep the earlier " + backup.string() + " as " + older.string() + ": " + ec.message();
            return false;
        }
    }
    ec.clear();  // a missing record file is no failure here
    if (keep) fs::rename(record, backup, ec);
    if (ec) {
        error = "cannot keep " + record.string() + " as " + backup.string() + ": " + ec.message();
        return false;
    }
    if (const disk::Failure f = disk::replaceFile(record, *bytes)) {
        error = "cannot write " + record.string() + ": " + disk::describe(f);
        if (keep) fs::rename(backup, record, ec);  // the old record back where it was
        return false;
    }
    return true;
}
