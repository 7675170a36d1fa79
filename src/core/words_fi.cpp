// The game's words in Finnish, its own language.
#include "core/words.h"

#include <iterator>

namespace {

using W = Word;

constexpr WordText kWordsFi[] = {
    {W::Programming, "       OHJELMOINTI:"},
    {W::RecordPrefix, "ME:  "},

    {W::WarningHeading, "VAROITUS!"},
    {W::WarningUnderline, "---------"},
    {W::WarningLine1, "Vartemaani - 99 aiheuttaa"},
    {W::WarningLine2, "todistetusti riippuvuutta ja"},
    {W::WarningLine3, "altistaa kätesi jännetupin-"},
    {W::WarningLine4, "tulehdukselle."},
    {W::WarningOwnRisk, "Pelaat peliä omalla vastuullasi..."},
    {W::WarningKey, "<SPACE>"},

    {W::MenuHeader, "PÄÄVALIKKO"},
    {W::MenuStart, "Aloita peli"},
    {W::MenuPlayers, "Aseta pelaajat"},
    {W::MenuRounds, "Kierrosten lukumäärä"},
    {W::MenuInstructions, "Ohjeet"},
    {W::MenuQuit, "Lopetus"},
    {W::CurrentPlayers, "Nykyiset pelaajat:"},
    {W::RoundsLine, "Kierrosten lukumäärä:"},

    {W::SettingsHeader, "ASETUKSET"},
    {W::PlayerCountItem, "Pelaajien lukumäärä"},
    {W::Back, "Takaisin"},
    {W::PlayerCountLine, "Pelaajien lukumäärä:"},
    {W::HandMarkV, "V"},
    {W::HandMarkO, "O"},
    {W::ComputerMark, "K"},
    {W::ControlQuestion, "Kone vai ihmispelaaja?"},
    {W::ControlAnswers, "K/I"},
    {W::HandQuestion, "Valitse kätisyytesi.     "},
    {W::HandAnswers, "V/O"},
    {W::LevelQuestion, "Koneen vaikeustaso (1-3)"},
    {W::LevelAnswers, "1-3"},
    {W::ComputerKey, "k"},
    {W::HumanKey, "i"},
    {W::HandVKey, "v"},
    {W::HandOKey, "o"},

    {W::InstructionsHeader, "  OHJEET"},
    {W::RunUpHeading, "Vauhdinotto:"},
    {W::RunUpV1, "V: Rämpytä vuorotellen"},
    {W::RunUpV2, "   A- ja S-näppäimiä"},
    {W::RunUpO1, "O: Rämpytä vuorotellen"},
    {W::RunUpO2, "   J- ja K-näppäimiä"},
    {W::AngleHeading, "Kulmanotto:"},
    {W::AngleV, "V: Paina nuolivasemmalle"},
    {W::AngleO, "O: Paina A"},
    {W::ThrowHeading, "Heitto:"},
    {W::ThrowV, "V: Paina nuolioikealle"},
    {W::ThrowO, "O: Paina S"},

    {W::RoundLabel, "Kierros:"},
    {W::AngleLabel, "Keihään kulma:"},
    {W::FieldRecord, "ME: "},
    {W::MetresUnit, "m."},
    {W::Metres, "Metrit:"},
    {W::SlowLine1, "Tulosta ei hyväksytä viralliseksi ennätykseksi"},
    {W::SlowLine2, "koneesi hitauden takia..."},

    {W::ResultsHeader, " TULOKSET"},
    {W::ResultsWait, "ODOTA..."},
    {W::ResultsPress, " PAINA  "},

    {W::TamperWarning, "ÄLÄ NÄPELÖI ENNÄTYS TIEDOSTOJA!!!"},

    {W::DefaultName1, "Ukko Heittonen"},
    {W::DefaultName2, "Otto Kaarto"},
    {W::DefaultName3, "Rolf Lanzer"},
    {W::DefaultName4, "Jussi Orko"},

    {W::SayPrevious, "Ylös"},
    {W::SayNext, "Alas"},
    {W::SayLess, "Vähemmän"},
    {W::SayMore, "Enemmän"},
    {W::SayChoose, "Valitse"},
    {W::SayGoOn, "Jatka"},
    {W::SayComputer, "Kone"},
    {W::SayHuman, "Ihminen"},
    {W::SayHandV, "Vasen"},
    {W::SayHandO, "Oikea"},
    {W::SayLevel1, "Taso 1"},
    {W::SayLevel2, "Taso 2"},
    {W::SayLevel3, "Taso 3"},
    {W::SayType, "Kirjoita"},
    {W::SayErase, "Pyyhi"},
    {W::SayClear, "Tyhjennä"},
    {W::SayDone, "Valmis"},
    {W::SayStep, "Vauhti"},
    {W::SayAngle, "Kulma"},
    {W::SayThrow, "Heitto"},
    {W::SayLeave, "Lopeta"},
    {W::SayInTurn, "vuorotellen"},
    {W::SayBlank, "Väli"},
    {W::SayLetter, "Kirjain"},
    {W::SayController, "Ohjain"},

    {W::PromptName, "Kirjoita nimi"},
    {W::PromptRunUp, "Vauhti vuorotellen, sitten kulma ja heitto"},
    {W::PromptGoOn, "Jatka"},
};

}  // namespace

WordTable finnishWords() { return {kWordsFi, static_cast<int>(std::size(kWordsFi))}; }
