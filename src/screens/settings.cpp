// The player settings ("ASETUKSET"): the number of players, the names, and for each player human or
// computer, the hand layout of a human and the difficulty of a computer athlete. Every change clears
// the screen and enters the screen again, which redraws everything from the state.
#include "screens/settings.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "screens/title_panel.h"

namespace {

constexpr int kMarkColumn = 25;  // hand letter, computer marker and the answers of the questions
constexpr int kQuestionRow = 18;
constexpr int kNameField = 16;  // the name's field, erased before it is typed

int playerRow(int k) { return 12 + k; }

// Announces the question and reads the keyboard until one of its one-character answers comes; every
// other key, upper-case letters included, is read and dropped. The answer's place in the prompt's list.
std::size_t readAnswer(Game& g, const Prompt& question) {
    announce(g, question);
    for (;;) {
        g.state.key = g.keyboard.pollKey();
        if (g.state.key.size() != 1) continue;
        for (std::size_t a = 0; a < question.keys.size(); ++a) {
            if (g.state.key == question.keys[a].key) return a;
        }
    }
}

// A question after player k's name, and its answers in the order the screen lists them.
Prompt questionPrompt(const Game& g, int k, Word question,
                      std::initializer_list<std::pair<std::string, Word>> answers) {
    Prompt p(PromptKind::Question, Step::Settings, k);
    p.text = g.say(question);
    while (!p.text.empty() && p.text.back() == ' ') p.text.pop_back();  // the blanks only cover a longer one
    for (const auto& [key, label] : answers) p.keys.push_back(promptKey(g, key, KeyMeaning::Answer, label));
    return p;
}

// The browsing keys at the cursor: the number of players and the cursor wrap around, so Up, Down and on
// the number Left and Right always change something; SPACE enters "Takaisin" or a player's name.
Prompt settingsPrompt(const Game& g) {
    const GameState& s = g.state;
    Prompt p(PromptKind::Menu, Step::Settings);
    const int cursor = static_cast<int>(s.cursor);
    if (cursor == 1) p.text = g.say(Word::PlayerCountItem);
    if (cursor == 2) p.text = g.say(Word::Back);
    if (cursor >= 3 && cursor <= 6) p.text = s.player(cursor - 2).name;
    p.keys.push_back(promptKey(g, keys::kUp, KeyMeaning::Previous, Word::SayPrevious));
    p.keys.push_back(promptKey(g, keys::kDown, KeyMeaning::Next, Word::SayNext));
    if (cursor == 1) {
        p.keys.push_back(promptKey(g, keys::kLeft, KeyMeaning::Less, Word::SayLess));
        p.keys.push_back(promptKey(g, keys::kRight, KeyMeaning::More, Word::SayMore));
    } else {
        p.keys.push_back(promptKey(g, keys::kSpace, KeyMeaning::Choose, Word::SayChoose));
    }
    return p;
}

// Player k's name being typed: every character, the two erasing keys, ESC for the whole line, ENTER.
Prompt namePrompt(const Game& g, int k) {
    Prompt p(PromptKind::Name, Step::Settings, k);
    p.length = kInputLineCapacity;
    p.field = kNameField;
    p.text = g.say(Word::PromptName);
    p.keys.push_back(promptKey(g, "", KeyMeaning::Type, Word::SayType));
    p.keys.push_back(promptKey(g, keys::kBackspace, KeyMeaning::Erase, Word::SayErase));
    p.keys.push_back(promptKey(g, keys::kLeft, KeyMeaning::Erase, Word::SayErase));
    p.keys.push_back(promptKey(g, keys::kEsc, KeyMeaning::Clear, Word::SayClear));
    p.keys.push_back(promptKey(g, keys::kEnter, KeyMeaning::Done, Word::SayDone));
    return p;
}

void drawSettings(Game& g) {
    const std::string& kCountItem = g.say(Word::PlayerCountItem);
    const std::string& kBack = g.say(Word::Back);
    GameState& s = g.state;
    Display& d = g.display;

    drawTitlePanelWithHeader(g, g.say(Word::SettingsHeader));

    // The number of players and the cursor wrap around (the main menu holds its values instead).
    if (s.playerCount >= 5) s.playerCount = 1;
    if (s.playerCount <= 0) s.playerCount = 4;
    if (s.cursor == static_cast<double>(s.playerCount) + 3) s.cursor = 1;
    if (s.cursor == 0) s.cursor = static_cast<double>(s.playerCount) + 2;

    printLineAt(d, 9, kContentsColumn, 15, kCountItem);
    printLineAt(d, 10, kContentsColumn, 15, kBack);
    if (s.cursor == 1) printLineAt(d, 9, kContentsColumn, 4, kCountItem);
    if (s.cursor == 2) printLineAt(d, 10, kContentsColumn, 4, kBack);

    printLineAt(d, 12, kContentsColumn, 7, g.say(Word::CurrentPlayers));
    // On the player rows the highlight is the other way round: the chosen player white, the others red.
    for (int k = 1; k <= 4; ++k) {
        const int colour = s.cursor == k + 2 ? 15 : 4;
        if (k <= s.playerCount) printLineAt(d, playerRow(k), kContentsColumn, colour, s.player(k).name);
    }
    for (int k = 1; k <= 4; ++k) {
        if (k > s.playerCount) continue;
        if (s.player(k).hand == kLayoutV) printLineAt(d, playerRow(k), kMarkColumn, 4, g.say(Word::HandMarkV));
        if (s.player(k).hand == kLayoutO) printLineAt(d, playerRow(k), kMarkColumn, 4, g.say(Word::HandMarkO));
    }
    // A computer athlete shows "K" and its difficulty over the hand letter.
    for (int k = 1; k <= 4; ++k) {
        if (k > s.playerCount || s.player(k).control != kComputer) continue;
        d.moveCursor(playerRow(k), kMarkColumn);
        d.setColour(12);
        d.printText(g.say(Word::ComputerMark));
        d.printNumber(s.player(k).difficulty);
        d.endLine();
    }

    d.moveCursor(20, kContentsColumn);
    d.setColour(14);
    d.printText(g.say(Word::PlayerCountLine));
    d.printNumber(s.playerCount);
    d.endLine();
}

// SPACE on player k's row: the name is typed over the erased name field, from column 7.
Step enterName(Game& g, int k) {
    Display& d = g.display;
    d.moveCursor(playerRow(k), kContentsColumn);
    d.printText(std::string(16, ' '));  // in the white the key loop has set
    d.endLine();
    d.moveCursor(playerRow(k), 5);  // "? " takes columns 5 and 6
    announce(g, namePrompt(g, k));
    g.state.player(k).name = inputLine(d, g.keyboard);
    g.state.nameEdited = 1;
    g.state.editedPlayer = static_cast<float>(k);
    d.clearScreen();
    return Step::Settings;
}

// After a name entry: human or computer, then the hand layout or the difficulty. None can be skipped.
Step askQuestions(Game& g) {
    GameState& s = g.state;
    Display& d = g.display;
    const int k = static_cast<int>(s.editedPlayer);
    const int row = playerRow(k);

    s.nameEdited = 0;
    printLineAt(d, kQuestionRow, kContentsColumn, 15, g.say(Word::ControlQuestion));
    printLineAt(d, row, kMarkColumn, 4, g.say(Word::ControlAnswers));
    const Prompt control =
        questionPrompt(g, k, Word::ControlQuestion,
                       {{g.say(Word::ComputerKey), Word::SayComputer}, {g.say(Word::HumanKey), Word::SayHuman}});
    if (readAnswer(g, control) == 1) {
        s.player(k).control = kHuman;
        printLineAt(d, kQuestionRow, kContentsColumn, 15, g.say(Word::HandQuestion));
        printLineAt(d, row, kMarkColumn, 4, g.say(Word::HandAnswers));
        const Prompt hand =
            questionPrompt(g, k, Word::HandQuestion,
                           {{g.say(Word::HandVKey), Word::SayHandV}, {g.say(Word::HandOKey), Word::SayHandO}});
        s.player(k).hand = readAnswer(g, hand) == 0 ? kLayoutV : kLayoutO;
    } else {
        s.player(k).control = kComputer;
        printLineAt(d, kQuestionRow, kContentsColumn, 15, g.say(Word::LevelQuestion));
        printLineAt(d, row, kMarkColumn, 4, g.say(Word::LevelAnswers));
        const Prompt level = questionPrompt(g, k, Word::LevelQuestion,
                                            {{"1", Word::SayLevel1}, {"2", Word::SayLevel2}, {"3", Word::SayLevel3}});
        s.player(k).difficulty = static_cast<float>(readAnswer(g, level) + 1);
    }
    d.clearScreen();
    return Step::Settings;
}

}  // namespace

Step runSettingsScreen(Game& g) {
    GameState& s = g.state;
    Display& d = g.display;
    drawSettings(g);

    for (;;) {
        d.setColour(15);
        announce(g, settingsPrompt(g));
        s.key = g.keyboard.pollKey();
        if (s.key == keys::kUp) {
            s.cursor = static_cast<double>(s.cursor) - 1;
        } else if (s.key == keys::kDown) {
            s.cursor = static_cast<double>(s.cursor) + 1;
        } else if (s.key == keys::kLeft && s.cursor == 1) {
            s.playerCount = static_cast<double>(s.playerCount) - 1;
        } else if (s.key == keys::kRight && s.cursor == 1) {
            s.playerCount = static_cast<double>(s.playerCount) + 1;
        } else if (s.key == keys::kSpace && s.cursor >= 3 && s.cursor <= 6) {
            return enterName(g, static_cast<int>(s.cursor) - 2);
        } else if (s.key == keys::kSpace && s.cursor == 2) {
            d.clearScreen();
            s.cursor = 1;
            return Step::MainMenu;
        } else if (s.nameEdited == 1) {
            // The first poll that finds no browsing key starts the questions; keys typed ahead while
            // the screen redrew after the name entry are taken as browsing keys first.
            return askQuestions(g);
        } else {
            continue;  // SPACE on the number of players, Left and Right elsewhere, every other key
        }
        d.clearScreen();  // a browsing key changed the cursor or the number of players
        return Step::Settings;
    }
}
