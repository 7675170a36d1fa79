// The game's words: every text a screen shows and every label of what a key does, each by its name, in
// each language the game speaks. Finnish is the game's own; a language is one table (words_LANG.cpp)
// and its line in the list of languages (words.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class Language { Finnish, English };

// The languages in the order of the list: Finnish first, the default everywhere.
inline constexpr Language kLanguages[] = {Language::Finnish, Language::English};

// "fi", "en": the code a command line, a settings file, a page address and a replay name it by.
const char* languageCode(Language language);
// The language's name in itself: "suomi", "English".
const char* languageName(Language language);
// The language of a code ("fi", "en", any case); nothing for a code the game does not speak.
std::optional<Language> languageOfCode(std::string_view code);

enum class Word {
    // The title panel and its record line.
    Programming,   // "       OHJELMOINTI:", placed so that it stands centred above the name below
    RecordPrefix,  // "ME:  " before the record's holder and distance
    // The warning screen: the heading, its underline, the four lines of the warning, the last line, the key.
    WarningHeading,
    WarningUnderline,
    WarningLine1,
    WarningLine2,
    WarningLine3,
    WarningLine4,
    WarningOwnRisk,
    WarningKey,
    // The main menu.
    MenuHeader,
    MenuStart,
    MenuPlayers,
    MenuRounds,
    MenuInstructions,
    MenuQuit,
    CurrentPlayers,
    RoundsLine,
    // The settings and their questions.
    SettingsHeader,
    PlayerCountItem,
    Back,
    PlayerCountLine,
    HandMarkV,
    HandMarkO,
    ComputerMark,  // the marks after a player's name: "V", "O", "K" and its level
    ControlQuestion,
    ControlAnswers,  // "Kone vai ihmispelaaja?" and "K/I" beside the name
    HandQuestion,
    HandAnswers,  // "Valitse kätisyytesi." padded over the question before
    LevelQuestion,
    LevelAnswers,
    ComputerKey,
    HumanKey,
    HandVKey,
    HandOKey,  // the keys that answer: one lower-case letter each
    // The instructions: the header and eleven lines, three headings with their two layouts' lines.
    InstructionsHeader,
    RunUpHeading,
    RunUpV1,
    RunUpV2,
    RunUpO1,
    RunUpO2,
    AngleHeading,
    AngleV,
    AngleO,
    ThrowHeading,
    ThrowV,
    ThrowO,
    // The competition.
    RoundLabel,   // "Kierros:" before the round's number
    AngleLabel,   // "Keihään kulma:" before the degrees
    FieldRecord,  // "ME: " before the record on the field
    MetresUnit,   // "m." after a record's distance
    Metres,       // "Metrit:" before a throw's distance
    SlowLine1,
    SlowLine2,
    // The ceremony.
    ResultsHeader,
    ResultsWait,
    ResultsPress,
    // The record file that does not fit its integrity values.
    TamperWarning,
    // The names the players start with.
    DefaultName1,
    DefaultName2,
    DefaultName3,
    DefaultName4,
    // What the keys do, as the controls say it.
    SayPrevious,
    SayNext,
    SayLess,
    SayMore,
    SayChoose,
    SayGoOn,
    SayComputer,
    SayHuman,
    SayHandV,
    SayHandO,
    SayLevel1,
    SayLevel2,
    SayLevel3,
    SayType,
    SayErase,
    SayClear,
    SayDone,
    SayStep,
    SayAngle,
    SayThrow,
    SayLeave,
    SayInTurn,  // "vuorotellen": the two step keys alternate
    SayBlank,
    SayLetter,
    SayController,  // the controller's letter chooser and help
    // The prompts' own lines where the screen has none of its own.
    PromptName,   // a name entry: "Kirjoita nimi"
    PromptRunUp,  // a run-up
    PromptGoOn,   // a screen left with SPACE
    Count
};
inline constexpr int kWords = static_cast<int>(Word::Count);

// One line of a language's table: a word and its text in UTF-8. A table names every word once (the test
// of the tables checks it; a word left out would show as nothing).
struct WordText {
    Word word;
    const char* text;
};
struct WordTable {
    const WordText* words;
    int count;
};
// The tables, one in a file each, and the one of a language.
WordTable finnishWords();
WordTable englishWords();
WordTable wordTable(Language language);

// The word in code page 437 (converted once), as the screens print it.
const std::string& word(Language language, Word w);
