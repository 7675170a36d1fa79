// The few things the game and its hosts do with files, in one place below them: a small file read whole,
// a small file replaced whole, an exclusive lock, and the player's data and settings folders. Each
// system has its implementation beside this header (disk_posix.cpp); the game never calls the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace disk {

// What went wrong, in terms every system can say.
enum class Fault {
    None,
    NotFound,          // no such file
    NoSuchFolder,      // a folder on the way is missing or no folder
    PermissionDenied,  // also a file system that may only be read
    AlreadyExists,     // something stands at a name that must be new
    NotAccessible,     // no plain file (a folder, a pipe, a device), links that lead on for ever, busy
    DiskFull,          // no space left, a quota reached, a file too large
    DeviceIo,          // anything else
};

// The step of an operation that failed.
enum class Step {
    None,
    // readSmallFile
    Open,          // opening the file
    NotPlainFile,  // it is a folder, a pipe or a device
    Read,          // reading its bytes
    // replaceFile
    CheckTarget,      // following the file's links: it must be a plain file that may be written
    CreateTemporary,  // making the temporary file beside it
    WriteTemporary,
    FlushTemporary,
    CloseTemporary,
    PutInPlace,    // naming the temporary file and renaming it over the file
    FlushFolder,   // the rename reaching the disk with the folder
    OpenInPlace,   // the in-place fallback: opening the file itself,
    WriteInPlace,  // writing the bytes over it,
    FlushInPlace,  // flushing it
};

// A failed operation: what, where, and the system's own code for its words (describe).
struct Failure {
    Fault fault = Fault::None;
    Step step = Step::None;
    int systemCode = 0;

    explicit operator bool() const { return fault != Fault::None; }
};

// The system's own words for a failure, such as "No space left on device".
std::string describe(const Failure& failure);

// ---------------------------------------------------------------------------------------------
// Reading

struct SmallFile {
    std::string bytes;    // at most the limit
    bool longer = false;  // the file goes on beyond the limit
    Failure failure;      // when set, bytes is empty
};

// At most `limit` bytes of a plain file, as they stand. The file is opened without waiting, so that a
// pipe in its place never holds the program up, and a pipe, a device or a folder is refused before
// anything is read from it (Step::NotPlainFile).
SmallFile readSmallFile(const std::filesystem::path& file, std::size_t limit);

// ---------------------------------------------------------------------------------------------
// Replacing

// Where no new file can be made beside the file (a folder that may not be written) but the file itself
// may be: fail, or write the bytes over the old ones in place, cut the file to them and flush it (a stop
// in the middle of that one write leaves the new bytes followed by the rest of the old ones).
enum class ReadOnlyFolder { Fail, WriteInPlace };
// What to do with a file that already stands at the name: replace it, or keep it (a copy that must never
// overwrite what another program put there meanwhile; keeping it is no failure).
enum class Existing { Replace, Keep };
// How far a replace goes. Everything but Whole is for tests that play a replace cut short by a crash:
// TemporaryWritten stops with the bytes flushed into the temporary file, before it has a name;
// TemporaryNamed once it has its temporary name, before it takes the file's place.
enum class ReplaceReach { Whole, TemporaryWritten, TemporaryNamed };

struct ReplaceOptions {
    ReadOnlyFolder readOnlyFolder = ReadOnlyFolder::Fail;
    Existing existing = Existing::Replace;
    ReplaceReach reach = ReplaceReach::Whole;
};

// Replaces the file whole with `bytes`, so that a stop at any moment, of the program or of the machine,
// leaves the old file or the new one: a temporary file made afresh beside it ("<name>.new-<process>",
// never a file or link already standing there, and where the system can without a name until it is
// whole), flushed, renamed over the file, the folder flushed. A symbolic link at the name stays one: the
// file it leads to is replaced in its own folder and keeps its permission bits. A file that may not be
// written is never replaced (CheckTarget). On failure no temporary file is left.
Failure replaceFile(const std::filesystem::path& file, std::string_view bytes, ReplaceOptions options = {});

// Removes the temporary files of replaces of `file` that were killed between naming their temporary file
// and the rename: those of processes that no longer run, and this process's own name (it replaces one
// file at a time, so one there is a leftover or something put in the way). replaceFile does it first.
void removeStaleTemporaries(const std::filesystem::path& file);

// ---------------------------------------------------------------------------------------------
// Locking

// An exclusive lock standing for one file, held until the object goes. Each program that takes the lock
// of the same file (through links too) waits until the one holding it lets go; a killed program lets go
// by itself, and the lock leaves nothing behind on the disk.
class FileLock {
public:
    FileLock() = default;
    explicit FileLock(std::intptr_t handle) : handle_(handle) {}
    FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
    FileLock& operator=(FileLock&& other) noexcept {
        if (this != &other) {
            release();
            handle_ = other.handle_;
            other.handle_ = kNone;
        }
        return *this;
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { release(); }

    bool held() const { return handle_ != kNone; }

private:
    static constexpr std::intptr_t kNone = -1;
    void release();  // per system
    std::intptr_t handle_ = kNone;
};

// Waits for the exclusive lock of `file` and takes it. Not held where there is no file to lock yet or the
// system gives no lock for it (a file system without locks): the caller then goes on unlocked.
FileLock lockFile(const std::filesystem::path& file);

// ---------------------------------------------------------------------------------------------
// Folders

// The folder where the game keeps the player's own files (the record, the last game's replay), and the
// one for its settings, both already with the game's own name ("vartemaani") at their end; empty when the
// system names none. They need not exist yet.
std::filesystem::path dataFolder();
std::filesystem::path settingsFolder();

// A base folder of the XDG rules: xdgHome (such as $XDG_DATA_HOME) when it is an absolute path, otherwise
// home/fallback (such as ~/.local/share) when home is an absolute path; empty when neither gives a folder.
// A relative path counts as unset, as the rules say.
std::filesystem::path xdgBaseFolder(const char* xdgHome, const char* home, const char* fallback);

// A folder made afresh in the system's temporary folder, named `prefix` and eight random hexadecimal
// digits: never one that stood there already. Empty when none can be made.
std::filesystem::path makeFreshFolder(std::string_view prefix);
// The same, named `prefix`, this process's id, "-" and the random digits, so that a process that finds
// it later can tell whether its maker still runs.
std::filesystem::path makeOwnedFolder(std::string_view prefix);
// Removes every folder of the temporary folder that makeOwnedFolder(prefix) made for a process that no
// longer runs (one killed before it could remove its own); the number removed.
std::size_t removeAbandonedFolders(std::string_view prefix);

// This process's id, and whether the process of that id still runs (another user's counts as running).
long processId();
bool processStillRuns(long pid);

}  // namespace disk
