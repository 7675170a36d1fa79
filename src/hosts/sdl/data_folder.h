// The player's data folder, where the game runs when it is started from the desktop's menu: the record
// lasts there and belongs to that player, and the last game's replay is kept beside it.
#pragma once

#include <filesystem>
#include <string>

// The delivered record file of an installed game: share/vartemaani/vm.enk beside the program's bin/.
std::filesystem::path deliveredRecordFile(const std::filesystem::path& program);

// Makes the folder (disk::dataFolder) when it is missing and copies the delivered record file into it
// when it holds none, whole or not at all; an existing record file is never touched. False, with the
// reason naming the folder, when the folder cannot be made or the file not copied (a failed copy leaves
// no record file, so the next start tries again).
bool prepareDataFolder(const std::filesystem::path& folder, const std::filesystem::path& delivered, std::string& error);

// Puts the delivered record file back in the folder, the record file that stood there (when there was
// one) kept as vm.enk.bak, replacing an older one; the new vm.enk is written whole. False, with the
// reason, when the delivered file cannot be read or a step fails (the record file is then as it was).
bool resetRecord(const std::filesystem::path& folder, const std::filesystem::path& delivered, std::string& error);
// The name the record file that resetRecord replaced is kept under.
inline constexpr const char* kRecordBackupSuffix = ".bak";

// The name of the last game's replay in the data folder.
inline constexpr const char* kLastGameReplay = "last-game.vmr";
