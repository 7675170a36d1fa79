// The disk layer on Windows: the system's own file calls on UTF-16 names.
#include <windows.h>
// After windows.h, whose types it uses (kept apart, so that sorting the includes leaves the order).
#include <shlobj.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <system_error>

#include "disk/disk.h"

namespace fs = std::filesystem;

namespace disk {

namespace {

Fault faultOf(DWORD err) {
    switch (err) {
        case ERROR_SUCCESS: return Fault::None;
        case ERROR_FILE_NOT_FOUND: return Fault::NotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH: return Fault::NoSuchFolder;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_PRIVILEGE_NOT_HELD: return Fault::PermissionDenied;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return Fault::AlreadyExists;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_CANT_RESOLVE_FILENAME:
        case ERROR_BAD_FILE_TYPE: return Fault::NotAccessible;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_FILE_TOO_LARGE: return Fault::DiskFull;
        default: return Fault::DeviceIo;
    }
}

Failure failed(DWORD err, Step step) { return {faultOf(err), step, static_cast<int>(err)}; }
Failure lastFailure(Step step) { return failed(GetLastError(), step); }

// Every other program may read, write, rename and remove the file while it is open here, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Closes a handle when it goes; the last error of a failed call stays readable after it.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    bool close() {
        if (!ok()) return true;
        const DWORD err = GetLastError();
        const bool closed = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        if (closed) SetLastError(err);
        return closed;
    }

private:
    HANDLE h_;
};

// Opens what stands at the name; a folder too (backup semantics), so that it can be told apart.
HANDLE openExisting(const fs::path& file, DWORD access) {
    return CreateFileW(file.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A file on a disk: not a folder, a console, a pipe or another device.
bool isPlainFile(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool writeAll(HANDLE h, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr)) return false;
        done += written;
    }
    return true;
}

// Reads up to `wanted` bytes into out; false with the last error set on a failure.
bool readUpTo(HANDLE h, std::string& out, size_t wanted) {
    out.assign(wanted, '\0');
    size_t got = 0;
    while (got < wanted) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wanted - got, 1u << 30));
        DWORD n = 0;
        if (!ReadFile(h, out.data() + got, chunk, &n, nullptr)) return false;
        if (n == 0) break;
        got += n;
    }
    out.resize(got);
    return true;
}

// The file a replace writes: where the name leads once every link on the way is followed, so that a link
// stays a link and its target gets the new bytes; the name itself when no file stands there yet.
std::optional<fs::path> followLinks(const fs::path& name, Failure& failure) {
    Handle h(openExisting(name, 0));
    if (!h.ok()) {
        const DWORD err = GetLastError();
        // Nothing there (nor the folder: making the temporary file says so, as on POSIX).
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return name;
        failure = failed(err, Step::CheckTarget);
        return std::nullopt;
    }
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h.get(), final.data(), static_cast<DWORD>(final.size()), 0);
        if (n == 0) return name;  // a file system that cannot say: the name is the file
        if (n < final.size()) {
            final.resize(n);
            return fs::path(final);
        }
        final.resize(n);
    }
}

fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

std::wstring temporaryPrefix(const fs::path& name) { return name.filename().wstring() + L".new-"; }

fs::path temporaryName(const fs::path& name, const fs::path& file) {
    return folderOf(file) / (temporaryPrefix(name) + std::to_wstring(GetCurrentProcessId()));
}

std::optional<DWORD> temporaryOwner(const std::wstring& name, const std::wstring& prefix) {
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 10) return {};
    if (name.compare(0, prefix.size(), prefix) != 0) return {};
    unsigned long long pid = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') return {};
        pid = pid * 10 + static_cast<unsigned>(name[i] - L'0');
    }
    if (pid > MAXDWORD) return {};
    return static_cast<DWORD>(pid);
}

bool processRuns(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // denied: it runs, as another user's
    DWORD code = 0;
    const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}

// The fallback for a folder where no new file can be made: the bytes over the old ones from the start,
// the file cut to their length and flushed.
Failure writeInPlace(const fs::path& file, std::string_view bytes) {
    Handle h(openExisting(file, GENERIC_WRITE));
    if (!h.ok()) return lastFailure(Step::OpenInPlace);
    if (!isPlainFile(h.get())) return failed(ERROR_BAD_FILE_TYPE, Step::OpenInPlace);
    if (!writeAll(h.get(), bytes) || !SetEndOfFile(h.get())) return lastFailure(Step::WriteInPlace);
    if (!FlushFileBuffers(h.get())) return lastFailure(Step::FlushInPlace);
    if (!h.close()) return lastFailure(Step::FlushInPlace);
    return {};
}

// The whole of the bytes into a fresh file at the temporary name, flushed to the disk and closed. On
// failure the file is removed again.
Failure writeTemporary(const fs::path& temporary, std::string_view bytes) {
    // CREATE_NEW: never a file or a link already standing at the name.
    Handle h(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) return lastFailure(Step::CreateTemporary);
    Failure failure;
    if (!writeAll(h.get(), bytes)) failure = lastFailure(Step::WriteTemporary);
    else if (!FlushFileBuffers(h.get())) failure = lastFailure(Step::FlushTemporary);
    else if (!h.close()) failure = lastFailure(Step::CloseTemporary);
    if (failure) {
        h.close();
        DeleteFileW(temporary.c_str());
    }
    return failure;
}

// The closed temporary file in the file's place, written through to the disk: over the file, or, when a
// file standing there is kept, only if the name is free.
Failure putInPlace(const fs::path& temporary, const fs::path& file, Existing existing) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (existing == Existing::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(temporary.c_str(), file.c_str(), flags)) return {};
    const DWORD err = GetLastError();
    DeleteFileW(temporary.c_str());
    const bool kept = existing == Existing::Keep && (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS);
    return kept ? Failure{} : failed(err, Step::PutInPlace);
}

fs::path knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    fs::path folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = path;
    CoTaskMemFree(path);
    return folder;
}

// The player's roaming application data, where Windows keeps a program's own files for a user.
fs::path applicationData() {
    fs::path folder = knownFolder(FOLDERID_RoamingAppData);
    if (folder.empty()) {
        if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && fs::path(appData).is_absolute()) folder = appData;
    }
    return folder.empty() ? folder : folder / L"vartemaani";
}

std::string utf8(const std::wstring& text) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::string describe(const Failure& failure) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(failure.systemCode), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words = n ? std::wstring(text, n) : L"system error " + std::to_wstring(failure.systemCode);
    LocalFree(text);
    while (!words.empty() &&
           (words.back() == L'\n' || words.back() == L'\r' || words.back() == L'.' || words.back() == L' '))
        words.pop_back();
    return utf8(words);
}

SmallFile readSmallFile(const fs::path& file, std::size_t limit) {
    SmallFile result;
    Handle h(openExisting(file, GENERIC_READ));
    if (!h.ok()) {
        result.failure = lastFailure(Step::Open);
        return result;
    }
    // A folder, a console, a pipe or a device is refused before anything is read, so that it never holds
    // the game up.
    if (!isPlainFile(h.get())) {
        result.failure = failed(ERROR_BAD_FILE_TYPE, Step::NotPlainFile);
        return result;
    }
    std::string one;
    if (!readUpTo(h.get(), result.bytes, limit) || !readUpTo(h.get(), one, 1)) {
        result.failure = lastFailure(Step::Read);
        result.bytes.clear();
    } else {
        result.longer = !one.empty();
    }
    return result;
}

// Windows has no unnamed files: the temporary file has its name from the start, and no folder needs a
// flush of its own, as the rename is written through.
Failure replaceFile(const fs::path& name, std::string_view bytes, ReplaceOptions options) {
    Failure failure;
    const std::optional<fs::path> file = followLinks(name, failure);
    if (!file) return failure;

    // The file replaced must be a plain file that may be written: a read-only file may not, whoever
    // the player is.
    const DWORD attributes = GetFileAttributesW(file->c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && options.existing == Existing::Keep) return {};
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return failed(ERROR_BAD_FILE_TYPE, Step::CheckTarget);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return failed(ERROR_ACCESS_DENIED, Step::CheckTarget);
    if (exists) {
        Handle target(openExisting(*file, FILE_WRITE_DATA));
        if (!target.ok()) return lastFailure(Step::CheckTarget);
        if (!isPlainFile(target.get())) return failed(ERROR_BAD_FILE_TYPE, Step::CheckTarget);
    }

    removeStaleTemporaries(name);
    const fs::path temporary = temporaryName(name, *file);
    failure = writeTemporary(temporary, bytes);
    if (failure.step == Step::CreateTemporary && failure.fault == Fault::PermissionDenied && exists &&
        options.readOnlyFolder == ReadOnlyFolder::WriteInPlace)
        return writeInPlace(*file, bytes);
    if (failure || options.reach != ReplaceReach::Whole) return failure;
    return putInPlace(temporary, *file, options.existing);
}

void removeStaleTemporaries(const fs::path& name) {
    Failure ignored;
    const std::optional<fs::path> file = followLinks(name, ignored);  // they lie beside the linked-to file
    if (!file) return;
    const std::wstring prefix = temporaryPrefix(name);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(*file), ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<DWORD> owner = temporaryOwner(it->path().filename().wstring(), prefix);
        if (owner && (*owner == GetCurrentProcessId() || !processRuns(*owner))) DeleteFileW(it->path().c_str());
    }
}

void FileLock::release() {
    if (handle_ == kNone) return;
    const HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    handle_ = kNone;
}

namespace {

// The lock's name for the file a name leads to: Windows' names are the same in any case, and a named
// object's name holds no backslash, so the file's whole path goes into a hash.
std::wstring lockName(const fs::path& file) {
    std::wstring path = file.wstring();
    CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the UTF-16 units
    for (const wchar_t unit : path) {
        hash = (hash ^ static_cast<std::uint16_t>(unit)) * 1099511628211ull;
    }
    wchar_t name[64];
    swprintf(name, 64, L"Local\\vartemaani-lock-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

}  // namespace

// The lock is a named mutex of the player's session, named after the file that the name leads to. On
// Windows a file that is open anywhere cannot be replaced, so the lock cannot be held on the file itself;
// the mutex leaves nothing on the disk, and a killed program's mutex passes on as abandoned.
FileLock lockFile(const fs::path& name) {
    Failure ignored;
    const std::optional<fs::path> file = followLinks(name, ignored);
    if (!file || GetFileAttributesW(file->c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, lockName(*file).c_str());
    if (!mutex) return {};
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return {};
    }
    return FileLock(reinterpret_cast<std::intptr_t>(mutex));
}

fs::path dataFolder() { return applicationData(); }

// The window's settings lie beside the player's record.
fs::path settingsFolder() { return applicationData(); }

long processId() { return static_cast<long>(GetCurrentProcessId()); }

bool processStillRuns(long pid) { return pid > 0 && processRuns(static_cast<DWORD>(pid)); }

}  // namespace disk
