// The record file's failures in words, for a host to write where a player reads them.
#include "flow/error_report.h"

#include "record/record.h"

namespace {

// The folder as an absolute path without a trailing "." or separator.
std::string folderName(const std::filesystem::path& directory) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(directory, ec);
    if (ec) folder = directory;
    folder = folder.lexically_normal();
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::string describeRunStop(const FatalError& e, const std::filesystem::path& directory) {
    const std::string file = kRecordFileName, folder = folderName(directory);
    const std::string number = " (Error " + std::to_string(e.errorNumber) + ")";
    if (e.place >= kPlaceCreateTemporary)
        return "the new record could not be saved as " + file + " in " + folder + number;
    if (e.errorNumber == kErrFileNotFound)
        return "the record file " + file + " was not found in " + folder +
               "; the game starts only with a record file in its folder";
    if (e.errorNumber == kErrInputPastEnd) return "the record file " + file + " in " + folder + " ends too early";
    return "the record file " + file + " in " + folder + " could not be read" + number;
}

std::string describeTamperedRecord(const std::filesystem::path& directory) {
    return "the record file " + std::string(kRecordFileName) + " in " + folderName(directory) +
           " fails its integrity test: it was changed by hand";
}
