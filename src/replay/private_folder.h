// A folder made afresh for one game played on a record file it was handed (a replay's, a room's), removed
// at the end, so that no record file of the player's is ever touched.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "disk/disk.h"
#include "flow/flow.h"

class PrivateFolder {
public:
    // The folders' names begin so, then the id of the process that made them.
    static constexpr const char* kPrefix = "vartemaani-replay-";

    PrivateFolder() : path_(disk::makeOwnedFolder(kPrefix)) {}
    ~PrivateFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Puts the record file there as the game is to find it; false when it cannot.
    bool holdRecordFile(const std::optional<std::string>& bytes) const {
        if (path_.empty()) return false;
        if (!bytes) return true;  // the game finds none
        std::ofstream out(recordFilePath(path_), std::ios::binary);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        return static_cast<bool>(out.flush());
    }

private:
    std::filesystem::path path_;
};
