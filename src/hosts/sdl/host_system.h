// What the window asks of its system, each system's own (host_system_posix.cpp, host_system_windows.cpp):
// the terminal or console on standard output, and the program's own file.
#pragma once

#include <filesystem>

// Standard output is a terminal that shows ANSI escape sequences.
bool standardOutputIsTerminal();
// Standard error goes to a terminal or console, where a player reads what the program says there.
bool standardErrorIsTerminal();

// The terminal's columns and rows; false when it cannot say.
bool terminalSize(int& columns, int& rows);

// The running program's own file (argv0 when the system cannot say), for the delivered record file
// beside it.
std::filesystem::path programFile(const char* argv0);

#ifdef _WIN32
// A window program has no console of its own: started from cmd.exe or PowerShell, standard input, output
// and error go to the console it was started from (unless they were redirected). False when it was
// started from the Start menu or by a double click, with no console behind it.
bool attachLaunchingConsole();
// The console program's (vartemaani.com) own: true when it shares the console of the program that started
// it (cmd.exe, PowerShell); false, with the console let go of, when Windows made one for it alone
// (started from Explorer), which then plays as the window program does.
bool sharesLaunchingConsole();
// The name the running game is known by, for the installer to see that it must be closed first: a
// mutex held until the program ends.
inline constexpr const wchar_t* kRunningGameMutex = L"Vartemaani99.Running";
void announceRunningGame();
#endif
