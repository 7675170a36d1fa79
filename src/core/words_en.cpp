// The game's words in English.
#include "core/words.h"

#include <iterator>

namespace {

using W = Word;

constexpr WordText kWordsEn[] = {
    {W::Programming, "       PROGRAMMING:"},
    {W::RecordPrefix, "WR:  "},

    {W::WarningHeading, "WARNING!"},
    {W::WarningUnderline, "--------"},
    {W::WarningLine1, "Vartemaani - 99 has been"},
    {W::WarningLine2, "proven to cause addiction"},
    {W::WarningLine3, "and to expose your hands"},
    {W::WarningLine4, "to tendinitis."},
    {W::WarningOwnRisk, "You play at your own risk..."},
    {W::WarningKey, "<SPACE>"},

    {W::MenuHeader, "MAIN MENU"},
    {W::MenuStart, "Start the game"},
    {W::MenuPlayers, "Set the players"},
    {W::MenuRounds, "Number of rounds"},
    {W::MenuInstructions, "Instructions"},
    {W::MenuQuit, "Quit"},
    {W::CurrentPlayers, "Current players:"},
    {W::RoundsLine, "Number of rounds:"},

    {W::SettingsHeader, "SETTINGS"},
    {W::PlayerCountItem, "Number of players"},
    {W::Back, "Back"},
    {W::PlayerCountLine, "Number of players:"},
    {W::HandMarkV, "L"},
    {W::HandMarkO, "R"},
    {W::ComputerMark, "C"},
    {W::ControlQuestion, "Computer or human?"},
    {W::ControlAnswers, "C/H"},
    {W::HandQuestion, "Choose your hand.        "},
    {W::HandAnswers, "L/R"},
    {W::LevelQuestion, "Computer's level (1-3)   "},
    {W::LevelAnswers, "1-3"},
    {W::ComputerKey, "c"},
    {W::HumanKey, "h"},
    {W::HandVKey, "l"},
    {W::HandOKey, "r"},

    {W::InstructionsHeader, "INSTRUCTIONS"},
    {W::RunUpHeading, "Run-up:"},
    {W::RunUpV1, "L: Tap in turn the"},
    {W::RunUpV2, "   A and S keys"},
    {W::RunUpO1, "R: Tap in turn the"},
    {W::RunUpO2, "   J and K keys"},
    {W::AngleHeading, "Angle:"},
    {W::AngleV, "L: Press the left arrow"},
    {W::AngleO, "R: Press A"},
    {W::ThrowHeading, "Throw:"},
    {W::ThrowV, "L: Press the right arrow"},
    {W::ThrowO, "R: Press S"},

    {W::RoundLabel, "Round:"},
    {W::AngleLabel, "Javelin angle:"},
    {W::FieldRecord, "WR: "},
    {W::MetresUnit, "m."},
    {W::Metres, "Metres:"},
    {W::SlowLine1, "The result is not accepted as an official record"},
    {W::SlowLine2, "because your machine is too slow..."},

    {W::ResultsHeader, " RESULTS"},
    {W::ResultsWait, "WAIT... "},
    {W::ResultsPress, " PRESS  "},

    {W::TamperWarning, "DO NOT TAMPER WITH THE RECORD FILES!!!"},

    {W::DefaultName1, "Ukko Heittonen"},
    {W::DefaultName2, "Otto Kaarto"},
    {W::DefaultName3, "Rolf Lanzer"},
    {W::DefaultName4, "Jussi Orko"},

    {W::SayPrevious, "Up"},
    {W::SayNext, "Down"},
    {W::SayLess, "Fewer"},
    {W::SayMore, "More"},
    {W::SayChoose, "Choose"},
    {W::SayGoOn, "Go on"},
    {W::SayComputer, "Computer"},
    {W::SayHuman, "Human"},
    {W::SayHandV, "Left"},
    {W::SayHandO, "Right"},
    {W::SayLevel1, "Level 1"},
    {W::SayLevel2, "Level 2"},
    {W::SayLevel3, "Level 3"},
    {W::SayType, "Type"},
    {W::SayErase, "Erase"},
    {W::SayClear, "Clear"},
    {W::SayDone, "Done"},
    {W::SayStep, "Run"},
    {W::SayAngle, "Angle"},
    {W::SayThrow, "Throw"},
    {W::SayLeave, "Quit"},
    {W::SayInTurn, "in turn"},
    {W::SayBlank, "Space"},
    {W::SayLetter, "Letter"},
    {W::SayController, "Controller"},

    {W::PromptName, "Type a name"},
    {W::PromptRunUp, "Run with the two keys in turn, then angle and throw"},
    {W::PromptGoOn, "Go on"},
};

}  // namespace

WordTable englishWords() { return {kWordsEn, static_cast<int>(std::size(kWordsEn))}; }
