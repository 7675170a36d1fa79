// What a run reports as it goes: the steps entered, what the game waits for, each finished throw, each
// saved record. The runner's trace, the window's replay file and the hosts' controls listen; the game
// itself never reads them back.
#pragma once

#include <string>
#include <vector>

#include "core/step.h"

// One finished throw, as finishThrow reports it.
struct ThrowReport {
    int player = 0;
    int round = 0;
    std::string name;  // code page 437
    float control = 0;
    float distance = 0;
    float releaseAngle = 0;
    float runSpeed = 0;
    bool slow = false;
    bool overrun = false;
    int runFrames = 0;
    int flightFrames = 0;
};

// Counts of the throw in progress, kept for its report.
struct ThrowCounts {
    int runFrames = 0;
    int flightFrames = 0;
    bool overrun = false;
};

// What a key does where the game waits for it.
enum class KeyMeaning {
    Previous,  // Up: the item above
    Next,      // Down: the item below
    Less,      // Left: one fewer (players, rounds)
    More,      // Right: one more
    Choose,    // SPACE on a menu item: enter it
    GoOn,      // SPACE (and on the warning ESC): leave the screen
    Answer,    // one answer of a settings question, in the order the screen lists them
    Type,      // a name entry: any character is typed into the name
    Erase,     // a name entry: BACKSPACE or Left erases the last character
    Clear,     // a name entry: ESC erases the whole name
    Done,      // a name entry: ENTER ends it
    Step,      // a run-up step key; the two of a layout must alternate
    Angle,     // the run-up: the angle starts rising
    Throw,     // the run-up: the javelin leaves
    Leave,     // ESC in a run-up: the game ends
};

// One key the game takes at a prompt: its key string, what it does, and that in the game's language.
struct PromptKey {
    std::string key;  // the key string (keyboard.h); "" for Type, which takes every character
    KeyMeaning meaning = KeyMeaning::GoOn;
    std::string label;  // code page 437, in the game's language: "Jatka", "Kone", "Vauhti", ...
    bool now = true;    // false for a step key that counts only after the other one
    bool operator==(const PromptKey&) const = default;
};

// What the game is waiting for.
enum class PromptKind {
    Nothing,   // it reads no key: a step just entered, the competition screen, a flight, the countdown
    Menu,      // the main menu or the settings: browse the items and choose one
    Question,  // a settings question after a name: human or computer, the hand, the difficulty
    Name,      // a name being typed
    RunUp,     // a run-up: a human's keys, or a computer athlete's, which takes none
    GoOn,      // a screen left with SPACE: the warning, the instructions, a throw's result, the ceremony
    Endless,   // the tamper warning: it takes no key ever again
};

// The prompt: announced each time the game starts reading keys for another purpose, or the keys it takes
// change (an item chosen, a step key counted). Hosts show it and map their buttons and touches from it.
struct Prompt {
    Prompt() = default;
    Prompt(PromptKind kind_, Step step_, int player_ = 0) : kind(kind_), step(step_), player(player_) {}

    PromptKind kind = PromptKind::Nothing;
    Step step = Step::StartUp;    // the step that reads the keys
    int player = 0;               // whose input it is: the thrower, or the player being set; 0 anyone
    bool computer = false;        // a computer athlete throws (the run-up reads no key)
    int hand = 0;                 // a run-up's key layout: 1 "V", 2 "O"
    int length = 0;               // a name entry: the most characters the line takes
    int field = 0;                // a name entry: the columns of the name's field on the screen
    std::string text;             // the question or the prompt's line on the screen, code page 437
    std::vector<PromptKey> keys;  // every key it takes, in the order the screen lists them
    bool operator==(const Prompt&) const = default;
};

// The listener of a run. Each call comes at the moment it names; the default listens to nothing.
class Events {
public:
    virtual ~Events() = default;
    virtual void onStep(Step /*step*/) {}
    // What the game now waits for; it stays so until the next prompt.
    virtual void onPrompt(const Prompt& /*prompt*/) {}
    virtual void onThrow(const ThrowReport& /*report*/) {}
    virtual void onRecordSaved(const std::string& /*holder*/, float /*distance*/) {}
};
