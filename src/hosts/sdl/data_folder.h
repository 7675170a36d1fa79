// The player's data folder, where the game runs when it is started from the desktop's menu: the record
// lasts there and belongs to that player, and the last game's replay is kept beside it.
#pragma once

#include <filesystem>
#include <string>

#include "flow/error_report.h"

// The delivered record file of an installed game: share/vartemaani/vm.enk beside the program's bin/.
std::filesystem::path deliveredRecordFile(const std::filesystem::path& program);

// The file that makes a copy of the game portable: beside the program, it keeps the data folder there,
// in a folder of its own (which a package manager can keep across updates as a whole).
inline constexpr const char* kPortableMarker = "portable.txt";
inline constexpr const char* kPortableDataFolder = "data";
// The player's data folder for the program: kPortableDataFolder beside it where kPortableMarker stands
// there (a portable copy, such as the unpacked zip), else disk::dataFolder() (empty when the system names
// none).
std::filesystem::path chooseDataFolder(const std::filesystem::path& program);
// Whether kPortableMarker stands beside the program: its settings are then kept in its data folder too.
bool portableCopy(const std::filesystem::path& program);

// Makes the folder when it is missing and checks that it may be written; false with the reason naming
// the folder when it cannot be made (a file stands at its name, say) or written.
bool makeDataFolder(const std::filesystem::path& folder, std::string& error);

// Makes the folder (makeDataFolder) when it is missing and copies the delivered record file into it
// when it holds none, whole or not at all; an existing record file is never touched. False, with the
// reason naming the folder, when the folder cannot be made or written or the file not copied (a failed
// copy leaves no record file, so the next start tries again).
bool prepareDataFolder(const std::filesystem::path& folder, const std::filesystem::path& delivered, std::string& error);

// Puts the delivered record file back in the folder, the record file that stood there (when there was
// one) kept as vm.enk.bak; a vm.enk.bak already there moves on to vm.enk.bak.1 (replacing an older one).
// Nothing is kept twice: a record file equal to the delivered one is left as it is, and one equal to
// vm.enk.bak is replaced without a copy. The new vm.enk is written whole. False, with the reason, when
// the delivered file cannot be read or a step fails (the record file is then as it was).
bool resetRecord(const std::filesystem::path& folder, const std::filesystem::path& delivered, std::string& error);
// The name the record file that resetRecord replaced is kept under.
inline constexpr const char* kRecordBackupSuffix = ".bak";
// ... and the name the backup before it moves on to (behind kRecordBackupSuffix).
inline constexpr const char* kOlderBackupSuffix = ".1";

// What a player who sees no terminal is told when the data folder cannot be used (`reason` from
// prepareDataFolder, empty when the system names no folder): the game does not start anywhere else, so
// that its record never lands where an uninstaller removes it.
PlayerMessage explainUnusableDataFolder(const std::filesystem::path& folder, const std::string& reason);

// The name of the last game's replay in the data folder.
inline constexpr const char* kLastGameReplay = "last-game.vmr";
