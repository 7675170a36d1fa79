// The one input mapping of every host: the game's keys by name, the game controller's buttons, the keys
// of one's own ("[keys]" lines), and what a key or a button types at the prompt the game has announced.
// A touch or a button is a key typed: everything here ends in the PC's key strings.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/events.h"
#include "core/words.h"

// The key string of a key's name: SPACE ESC ENTER BACKSPACE TAB UP DOWN LEFT RIGHT HOME END PGUP PGDN INS
// DEL F1..F12 (any case), code:N and scan:N, or a single character (UTF-8) standing for itself in the case
// written. Nothing for an unknown name or a character code page 437 has no code for.
std::optional<std::string> keyStringOfName(std::string_view name);
// The name of a key string as keyStringOfName reads it back: "SPACE", "UP", "F1", a character in UTF-8
// ("a", "ä"), or code:N for a control code without a name; "" for "".
std::string keyNameOf(const std::string& keyString);

// A game controller's buttons, in the order and with the names of the standard layout (the Gamepad API's
// standard mapping gives them by these indices; SDL's game controller names them so). The left stick's
// four directions count as the D-pad's.
enum class PadButton {
    A,
    B,
    X,
    Y,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
    Back,
    Start,
    LeftStick,
    RightStick,
    Up,
    Down,
    Left,
    Right,
    Guide,
};
inline constexpr int kPadButtons = 17;
// "a", "b", "x", "y", "leftshoulder", ..., "dpup", "dpdown", "dpleft", "dpright", "guide".
const char* padButtonName(PadButton button);
std::optional<PadButton> padButtonNamed(std::string_view name);

// What a key or a button stands for: a key string typed as it is, one of the keys the game's prompt
// takes by what it does (the index-th of that meaning, in the prompt's order), or nothing.
struct InputTarget {
    enum class Kind { Nothing, Key, Meaning };
    Kind kind = Kind::Nothing;
    std::string keyString;
    KeyMeaning meaning = KeyMeaning::GoOn;
    int index = 0;
    bool operator==(const InputTarget&) const = default;
};

// The key string of the prompt's index-th key of that meaning; "" when it takes none.
std::string promptKeyFor(const Prompt& prompt, KeyMeaning meaning, int index = 0);

// The table from keys and buttons to what they type, read against what the game says it waits for. By
// default every key types itself, and a button types the first of its meanings that the prompt takes:
// the D-pad and the left stick Previous, Next, Less and More (the arrows where they do something); A
// Choose, Go on or the first answer; B the second answer, ESC in a run-up, or the warning's ESC; X the
// third answer or the angle; Y the throw; the left shoulder button and trigger the first step key of the
// thrower's layout, the right ones the second. A name is typed with the letter chooser instead.
class InputMap {
public:
    InputMap();

    // Binds keys and buttons by "[keys]" lines, "KEY = TARGET": KEY a key name (as keyStringOfName) or
    // "pad:BUTTON"; TARGET a key name, or one of the prompt's meanings: RUNLEFT and RUNRIGHT (the first
    // and second step key), ANGLE, THROW, PREVIOUS, NEXT, LESS, MORE, CHOOSE, GOON, ANSWER1 to ANSWER3,
    // LEAVE, or NONE. Blank lines and lines starting with '#' say nothing. A bad line is left out and
    // reported as "line N: why", N counted from firstLine.
    std::vector<std::string> bind(std::string_view lines, int firstLine = 1);

    // The key string a keyboard key types at this prompt ("" for nothing). Keys of one's own do not
    // apply while a name is typed: the name takes every character as it is.
    std::string forKey(const std::string& keyString, const Prompt& prompt) const;
    // The key string a controller button types at this prompt ("" for nothing).
    std::string forButton(PadButton button, const Prompt& prompt) const;
    // The first button that types the prompt's key, for the controls' help; nothing when none does.
    std::optional<PadButton> buttonFor(const PromptKey& key, const Prompt& prompt) const;

private:
    std::map<std::string, InputTarget> keys_;                    // keys of one's own, by the key string a key types
    std::array<std::vector<InputTarget>, kPadButtons> buttons_;  // each button's targets, the first taken wins
};

// The controller's way to type a name, letter by letter: Up and Down choose the letter, A (or Right) types
// it, B (or Left) erases the last one, X types a blank, Y erases the whole name, Start ends it. The
// host shows the chosen letter beside the game's picture (the game's own field shows what is typed).
class NameChooser {
public:
    // The key string a button types in a name entry; a choice of letter types nothing.
    std::string press(PadButton button);
    // The chosen letter in code page 437.
    char letter() const;
    // The letters to choose from, in their order, code page 437.
    static const std::string& letters();

private:
    std::size_t at_ = 0;
};

// What a controller button types at the prompt: the letter chooser's key in a name entry, otherwise the
// map's. Every host's controllers and the page's call this one.
std::string padPress(const InputMap& map, NameChooser& chooser, PadButton button, const Prompt& prompt);

// What the controller's buttons do at the prompt, in UTF-8 for a title or a line beside the picture:
// "Ohjain: A Valitse · Down Alas", keys of the same label joined ("LB/RB Vauhti vuorotellen"); in a name
// the chooser's letter and its buttons. Empty when no button does anything.
std::string padHelp(const InputMap& map, const NameChooser& chooser, const Prompt& prompt, Language language);

// The short name of a button as the controls' help shows it: "A", "B", "X", "Y", "LB", "RB", "LT", "RT",
// "Back", "Start", "L3", "R3", "Up", "Down", "Left", "Right", "Guide".
const char* padButtonLabel(PadButton button);
