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

// A record file that may not be written: its read-only attribute or its permissions.
bool readOnlyFile(const FatalError& e) {
    return e.place == kPlaceCheckRecordFile && e.errorNumber == kErrPermissionDenied;
}

}  // namespace

std::string describeRunStop(const FatalError& e, const std::filesystem::path& directory) {
    const std::string file = kRecordFileName, folder = folderName(directory);
    const std::string number = " (Error " + std::to_string(e.errorNumber) + ")";
    if (readOnlyFile(e))
        return "the new record could not be saved: the record file " + file + " in " + folder + " is read-only" +
               number;
    if (e.place >= kPlaceCreateTemporary)
        return "the new record could not be saved as " + file + " in " + folder + number;
    if (e.errorNumber == kErrFileNotFound)
        return "the record file " + file + " was not found in " + folder +
               "; the game starts only with a record file in its folder";
    if (e.errorNumber == kErrInputPastEnd) return "the record file " + file + " in " + folder + " ends too early";
    return "the record file " + file + " in " + folder + " could not be read" + number;
}

bool stopsTheStart(const FatalError& e) { return e.place < kPlaceCreateTemporary; }

std::string describeTamperedRecord(const std::filesystem::path& directory) {
    return "the record file " + std::string(kRecordFileName) + " in " + folderName(directory) +
           " fails its integrity test: it was changed by hand";
}

namespace {

// What a box that can put the delivered record back says of its button; the old file is kept.
std::string resetHelp(bool finnish) {
    if (finnish)
        return "Painike \u201cPalauta ennätys\u201d palauttaa pelin mukana tulleen ennätyksen; vanha tiedosto jää "
               "nimelle " +
               std::string(kRecordFileName) + ".bak.";
    return "The button \u201cPut it back\u201d puts the delivered record back; the old file is kept as " +
           std::string(kRecordFileName) + ".bak.";
}

// The folder on a line of its own between two paragraphs, so that a long path is never broken in words.
std::string onItsOwnLine(const std::string& folder) { return "\n    " + folder + "\n"; }

PlayerMessage bothLanguages(const std::string& title, const std::string& finnish, const std::string& english,
                            bool offersReset) {
    return {title, finnish + "\n\n" + english, offersReset};
}

}  // namespace

PlayerMessage explainRunStop(const FatalError& e, const std::filesystem::path& directory) {
    const std::string file = kRecordFileName, folder = folderName(directory);
    const std::string error = "Error " + std::to_string(e.errorNumber) + " at pgm-ctr: " + std::to_string(e.place);
    if (readOnlyFile(e))
        return bothLanguages(file + " on vain luku / is read-only",
                             "Uutta ennätystä ei voitu tallentaa, koska ennätystiedosto " + file + " kansiossa" +
                                 onItsOwnLine(folder) + "on merkitty vain luettavaksi (" + error +
                                 "). Poista tiedoston vain luku -määrite (Ominaisuudet) tai anna siihen "
                                 "kirjoitusoikeus, niin seuraava ennätys tallentuu.",
                             "The new record could not be saved: the record file " + file + " in the folder" +
                                 onItsOwnLine(folder) + "is marked read-only (" + error +
                                 "). Clear the file's read-only attribute (Properties) or give it write "
                                 "permission, and the next record is saved.",
                             false);
    if (e.place >= kPlaceCreateTemporary)
        return bothLanguages(file + " ei tallentunut / not saved",
                             "Uutta ennätystä ei voitu tallentaa tiedostoon " + file + " kansioon" +
                                 onItsOwnLine(folder) + "(" + error +
                                 "). Tarkista, että kansioon voi kirjoittaa ja levyllä on tilaa.",
                             "The new record could not be saved as " + file + " in the folder" + onItsOwnLine(folder) +
                                 "(" + error + "). Check that the folder can be written and the disk has room.",
                             false);
    if (e.errorNumber == kErrFileNotFound)
        return bothLanguages(file + " puuttuu / is missing",
                             "Ennätystiedostoa " + file + " ei löydy kansiosta" + onItsOwnLine(folder) +
                                 "Peli käynnistyy vain, kun kansiossa on ennätystiedosto. " + resetHelp(true),
                             "The record file " + file + " is not in the folder" + onItsOwnLine(folder) +
                                 "The game starts only with a record file in its folder. " + resetHelp(false),
                             true);
    const bool cutShort = e.errorNumber == kErrInputPastEnd;
    return bothLanguages(file + (cutShort ? " on vajaa / is cut short" : " ei aukea / cannot be read"),
                         "Ennätystiedosto " + file + " kansiossa" + onItsOwnLine(folder) +
                             (cutShort ? "loppuu kesken" : "ei ole luettavissa") + " (" + error + "). " +
                             resetHelp(true),
                         "The record file " + file + " in the folder" + onItsOwnLine(folder) +
                             (cutShort ? "ends too early" : "cannot be read") + " (" + error + "). " + resetHelp(false),
                         true);
}

PlayerMessage explainTamperedRecord(const std::filesystem::path& directory) {
    const std::string file = kRecordFileName, folder = folderName(directory);
    return bothLanguages(file + " on muutettu / was changed",
                         "Ennätystiedostoa " + file + " kansiossa" + onItsOwnLine(folder) +
                             "on muutettu käsin: sen tarkisteet eivät täsmää. Peli näyttää vain "
                             "varoituksensa, kunnes ennätys palautetaan. " +
                             resetHelp(true),
                         "The record file " + file + " in the folder" + onItsOwnLine(folder) +
                             "was changed by hand: its integrity values do not fit. The game shows only its "
                             "warning until the record is put back. " +
                             resetHelp(false),
                         true);
}
