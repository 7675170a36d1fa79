// The window's system on Windows: the launching console, attached from the window program, in UTF-8,
// with virtual terminal sequences where the console takes them; the program's file.
#include <windows.h>

#include <cstdio>
#include <string>

#include "hosts/sdl/host_system.h"

namespace {

bool isConsole(HANDLE h) {
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// A handle the program was given on its start, such as a file or a pipe it was redirected to.
bool redirected(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && !isConsole(h);
}

// The C library's stream on the console's own input or output, where it was not redirected.
void reopen(DWORD which, const char* device, const char* mode, FILE* stream) {
    if (!redirected(which)) (void)std::freopen(device, mode, stream);
}

}  // namespace

void announceRunningGame() {
    (void)CreateMutexW(nullptr, FALSE, kRunningGameMutex);  // Windows closes it when the program ends
}

bool sharesLaunchingConsole() {
    DWORD processes[2] = {};
    if (GetConsoleProcessList(processes, 2) > 1) {
        SetConsoleOutputCP(CP_UTF8);  // the game's texts and file names are UTF-8
        return true;
    }
    FreeConsole();  // a console Windows made for this program alone: the window is the game
    return false;
}

bool attachLaunchingConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    reopen(STD_INPUT_HANDLE, "CONIN$", "r", stdin);
    reopen(STD_OUTPUT_HANDLE, "CONOUT$", "w", stdout);
    reopen(STD_ERROR_HANDLE, "CONOUT$", "w", stderr);
    SetConsoleOutputCP(CP_UTF8);  // the game's texts and file names are UTF-8
    return true;
}

// The console shows the text mode only where it takes virtual terminal sequences (Windows 10 and
// later); an older console, a file or a pipe gets the plain lines.
bool standardOutputIsTerminal() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!isConsole(out) || !GetConsoleMode(out, &mode)) return false;
    if (!SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING | ENABLE_PROCESSED_OUTPUT)) return false;
    // A console that takes the mode without keeping it would show the sequences as text.
    DWORD kept = 0;
    return GetConsoleMode(out, &kept) && (kept & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool standardErrorIsTerminal() { return isConsole(GetStdHandle(STD_ERROR_HANDLE)); }

bool terminalSize(int& columns, int& rows) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return false;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return true;
}

std::filesystem::path programFile(const char* argv0) {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (n == 0) return std::filesystem::absolute(argv0);
        if (n < self.size()) return self.substr(0, n);
        self.resize(self.size() * 2);  // cut short: a longer path than MAX_PATH
    }
}
