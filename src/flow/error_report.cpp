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

namespace {

// The help both ways of losing the record file share: the command that puts the delivered one back.
std::string resetHelp(const std::string& resetCommand, bool finnish) {
    if (finnish)
        return "Pelin mukana tullut ennätys palautetaan komennolla\n    " + resetCommand +
               "\n(vanha tiedosto jää nimelle " + std::string(kRecordFileName) + ".bak).";
    return "The command\n    " + resetCommand + "\nputs the delivered record back (the old file is kept as " +
           std::string(kRecordFileName) + ".bak).";
}

PlayerMessage bothLanguages(const std::string& title, const std::string& finnish, const std::string& english) {
    return {"Vartemaani - 99: " + title, finnish + "\n\n" + english};
}

}  // namespace

PlayerMessage explainRunStop(const FatalError& e, const std::filesystem::path& directory,
                             const std::string& resetCommand) {
    const std::string file = kRecordFileName, folder = folderName(directory);
    const std::string error = "Error " + std::to_string(e.errorNumber) + " at pgm-ctr: " + std::to_string(e.place);
    if (e.place >= kPlaceCreateTemporary)
        return bothLanguages(file + " ei tallentunut / " + file + " was not saved",
                             "Uutta ennätystä ei voitu tallentaa tiedostoon " + file + " kansioon\n    " + folder +
                                 "\n(" + error + "). Tarkista, että kansioon voi kirjoittaa ja levyllä on tilaa.",
                             "The new record could not be saved as " + file + " in the folder\n    " + folder +
                                 "\n(" + error + "). Check that the folder can be written and the disk has room.");
    if (e.errorNumber == kErrFileNotFound)
        return bothLanguages(file + " puuttuu / " + file + " is missing",
                             "Ennätystiedostoa " + file + " ei löydy kansiosta\n    " + folder +
                                 "\nPeli käynnistyy vain, kun kansiossa on ennätystiedosto. " +
                                 resetHelp(resetCommand, true),
                             "The record file " + file + " is not in the folder\n    " + folder +
                                 "\nThe game starts only with a record file in its folder. " +
                                 resetHelp(resetCommand, false));
    const bool cutShort = e.errorNumber == kErrInputPastEnd;
    return bothLanguages(file + (cutShort ? " on vajaa / " : " ei aukea / ") + file +
                             (cutShort ? " is cut short" : " cannot be read"),
                         "Ennätystiedosto " + file + " kansiossa\n    " + folder + "\n" +
                             (cutShort ? "loppuu kesken" : "ei ole luettavissa") + " (" + error + "). " +
                             resetHelp(resetCommand, true),
                         "The record file " + file + " in the folder\n    " + folder + "\n" +
                             (cutShort ? "ends too early" : "cannot be read") + " (" + error + "). " +
                             resetHelp(resetCommand, false));
}

PlayerMessage explainTamperedRecord(const std::filesystem::path& directory, const std::string& resetCommand) {
    const std::string file = kRecordFileName, folder = folderName(directory);
    return bothLanguages(file + " on muutettu / " + file + " was changed",
                         "Ennätystiedostoa " + file + " kansiossa\n    " + folder +
                             "\non muutettu käsin: sen tarkisteet eivät täsmää. Peli näyttää vain "
                             "varoituksensa, kunnes ennätys palautetaan. " + resetHelp(resetCommand, true),
                         "The record file " + file + " in the folder\n    " + folder +
                             "\nwas changed by hand: its integrity values do not fit. The game shows only its "
                             "warning until the record is put back. " + resetHelp(resetCommand, false));
}
