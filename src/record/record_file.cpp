// The record file "vm.enk": the record's rules around its four fields. Loading reads them and tests the
// integrity values; saving writes the one exact form, under the record file's lock, only over a record it
// beats, and so that the file holds either the old record or the new one at every moment.
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "disk/disk.h"
#include "platform/fatal_error.h"
#include "platform/number_format.h"
#include "record/record.h"

namespace fs = std::filesystem;

namespace {

constexpr char kEndOfFile = 26;  // a byte 26 ends the file wherever it stands

// The error number for a failed file operation; a missing file is told apart where it matters, at the
// opening for reading.
int errorNumberOf(const disk::Failure& f) {
    switch (f.fault) {
        case disk::Fault::NotFound: return f.step == disk::Step::Open ? kErrFileNotFound : kErrPathNotFound;
        case disk::Fault::NoSuchFolder: return kErrPathNotFound;
        case disk::Fault::PermissionDenied: return kErrPermissionDenied;
        case disk::Fault::AlreadyExists: return kErrFileAlreadyExists;
        case disk::Fault::NotAccessible: return kErrPathFileAccess;
        case disk::Fault::DiskFull: return kErrDiskFull;
        case disk::Fault::None:
        case disk::Fault::DeviceIo: break;
    }
    return kErrDeviceIo;
}

// The place named after " at pgm-ctr:" for the step that failed.
RecordPlace placeOf(disk::Step step) {
    switch (step) {
        case disk::Step::Open: return kPlaceOpenForReading;
        case disk::Step::NotPlainFile: return kPlaceNotAPlainFile;
        case disk::Step::CheckTarget: return kPlaceCheckRecordFile;
        case disk::Step::CreateTemporary: return kPlaceCreateTemporary;
        case disk::Step::WriteTemporary: return kPlaceWriteTemporary;
        case disk::Step::FlushTemporary: return kPlaceFlushTemporary;
        case disk::Step::CloseTemporary: return kPlaceCloseTemporary;
        case disk::Step::PutInPlace: return kPlaceReplaceRecord;
        case disk::Step::FlushFolder: return kPlaceFlushDirectory;
        case disk::Step::OpenInPlace: return kPlaceOpenInPlace;
        case disk::Step::WriteInPlace: return kPlaceWriteInPlace;
        case disk::Step::FlushInPlace: return kPlaceFlushInPlace;
        case disk::Step::None:
        case disk::Step::Read: break;
    }
    return kPlaceReadBytes;
}

[[noreturn]] void stop(int errorNumber, RecordPlace place) { throw FatalError{errorNumber, place}; }
[[noreturn]] void stop(const disk::Failure& f) { stop(errorNumberOf(f), placeOf(f.step)); }

// The bytes that the fields are read from: no more than the read limit, cut at the first byte 26. A
// file that cannot be read stops the run.
std::string readRecordBytes(const fs::path& file) {
    disk::SmallFile read = disk::readSmallFile(file, kRecordReadLimit);
    if (read.failure) stop(read.failure);
    const size_t end = read.bytes.find(kEndOfFile);
    if (end != std::string::npos) read.bytes.resize(end);
    return read.bytes;
}

// The record the file holds now, when it reads whole and passes its test; none for a file that is
// missing, cut short or edited, which a save replaces.
std::optional<GameState> standingRecordIn(const fs::path& file) {
    GameState held;
    try {
        readRecordFields(readRecordBytes(file), held);
    } catch (const FatalError&) {
        return std::nullopt;
    }
    if (!recordPasses(held)) return std::nullopt;
    return held;
}

// The 15-digit form of the record file: formatNumber without the blank sign position.
std::string fileNumber(float v) {
    std::string t = formatNumber(v, 15);
    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
    return t;
}

}  // namespace

bool recordPasses(const GameState& s) {
    // An infinite distance would show as "Inf", could never be beaten and could not be saved again.
    if (!std::isfinite(s.recordDistance) || !std::isfinite(s.recordCheckA) || !std::isfinite(s.recordCheckB)) {
        return false;
    }
    // One fitting value is enough. Each value is compared as it would be stored, in single precision.
    if (static_cast<float>(recordValueA(s.recordHolder, s.recordDistance)) == s.recordCheckA) return true;
    return static_cast<float>(recordValueB(s.recordDistance)) == s.recordCheckB;
}

void prepareRecordForSave(GameState& s) {
    s.recordHolder = recordHolderName(s.recordHolder);
    const float a = static_cast<float>(recordValueA(s.recordHolder, s.recordDistance));
    const float b = static_cast<float>(recordValueB(s.recordDistance));
    // Written as "Inf", such a value would read back as 0.
    if (!std::isfinite(s.recordDistance) || !std::isfinite(a) || !std::isfinite(b)) {
        stop(kErrOverflow, kPlaceIntegrityValues);
    }
    s.recordCheckA = a;
    s.recordCheckB = b;
}

double recordValueA(const std::string& holder, float distance) {
    return std::floor(static_cast<double>(distance) - kRecordK1) - static_cast<double>(holder.size());
}

double recordValueB(float distance) {
    return std::floor(static_cast<double>(kRecordK2) * static_cast<double>(distance) / kRecordK3);
}

std::string recordHolderName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c == '"') c = '\'';
        if (c == '\x1a') c = ' ';  // byte 26 would end the file inside the name on the next start
    }
    return out;
}

std::string recordLine(const GameState& s) {
    return "\"" + s.recordHolder + "\"," + fileNumber(s.recordDistance) + "," + fileNumber(s.recordCheckA) + "," +
           fileNumber(s.recordCheckB) + "\r\n";
}

std::optional<std::string> recordFileBytes(const fs::path& file) {
    disk::SmallFile read = disk::readSmallFile(file, kRecordReadLimit);
    if (read.failure) return std::nullopt;
    return read.bytes;
}

bool loadRecord(Game& g) {
    const fs::path file = g.directory / kRecordFileName;
    readRecordFields(readRecordBytes(file), g.state);
    disk::removeStaleTemporaries(file);
    return recordPasses(g.state);
}

void saveRecordTo(Game& g, disk::ReplaceReach reach) {
    GameState& s = g.state;
    prepareRecordForSave(s);
    const fs::path file = g.directory / kRecordFileName;
    // Another game on the same folder may have saved a record since this one loaded its own: under the
    // lock the file is read again, and a record there that this one does not beat stands, shown from now
    // on as if it had been loaded.
    const disk::FileLock lock = disk::lockFile(file);
    if (const std::optional<GameState> standing = standingRecordIn(file);
        standing && !(s.recordDistance > standing->recordDistance)) {
        s.recordHolder = standing->recordHolder;
        s.recordDistance = standing->recordDistance;
        s.recordCheckA = standing->recordCheckA;
        s.recordCheckB = standing->recordCheckB;
        return;
    }
    disk::ReplaceOptions options;
    options.readOnlyFolder = disk::ReadOnlyFolder::WriteInPlace;
    options.reach = reach;
    if (const disk::Failure f = disk::replaceFile(file, recordLine(s), options)) stop(f);
    if (reach == disk::ReplaceReach::Whole) g.events.onRecordSaved(s.recordHolder, s.recordDistance);
}

void saveRecord(Game& g) { saveRecordTo(g, disk::ReplaceReach::Whole); }
