// The one input mapping of every host: the game's keys by name, the game controller's buttons, the keys
// of one's own ("[keys]" lines), and what a key, a button or a touch control types in the step the game
// is in. A touch or a button is a key typed: everything here ends in the PC's key strings.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_state.h"
#include "core/step.h"

// The key string of a key's name: SPACE ESC ENTER BACKSPACE TAB UP DOWN LEFT RIGHT HOME END PGUP PGDN INS
// DEL F1..F12 (any case), code:N and scan:N, or a single character (UTF-8) standing for itself in the case
// written. Nothing for an unknown name or a character code page 437 has no code for.
std::optional<std::string> keyStringOfName(std::string_view name);

// A game controller's buttons, in the order and with the names of the standard layout (the Gamepad API's
// standard mapping gives them by these indices; SDL's game controller names them so). The left stick's
// four directions count as the D-pad's.
enum class PadButton {
    A, B, X, Y, LeftShoulder, RightShoulder, LeftTrigger, RightTrigger, Back, Start, LeftStick, RightStick,
    Up, Down, Left, Right, Guide,
};
inline constexpr int kPadButtons = 17;
// "a", "b", "x", "y", "leftshoulder", ..., "dpup", "dpdown", "dpleft", "dpright", "guide".
const char* padButtonName(PadButton button);
std::optional<PadButton> padButtonNamed(std::string_view name);

// What the game is doing, as far as the controls need to know.
struct PlayContext {
    enum class Question { None, Control, Hand, Difficulty };  // the settings' questions after a name
    Step step = Step::StartUp;
    int hand = 2;               // the thrower's key layout in a run-up: 1 "V", 2 "O"
    bool computerThrows = false;  // the run-up is a computer athlete's
    bool nameEntry = false;       // the game reads a typed line (a player's name)
    Question question = Question::None;
    bool operator==(const PlayContext&) const = default;
};

// The run-up's four actions, whose keys depend on the thrower's layout: the two step keys as they lie
// under the hands (left and right), the angle and the throw.
enum class RunUpAction { LeftStep, RightStep, Angle, Throw };
// The key string of an action in a layout (1 "V": a, s, Left, Right; 2 "O": j, k, a, s).
std::string runUpKeyString(RunUpAction action, int hand);

// What a key or a button stands for: a key string, a run-up action of the thrower's layout, or nothing.
struct InputTarget {
    enum class Kind { Nothing, Key, RunUp };
    Kind kind = Kind::Nothing;
    std::string keyString;
    RunUpAction action = RunUpAction::LeftStep;
    bool escOnly = false;  // ESC from a button: only where the game takes ESC (the warning, a run-up)
    bool operator==(const InputTarget&) const = default;
};

// The table from keys and buttons to what they type. By default every key types itself and the buttons
// are: D-pad and left stick the arrows, A SPACE, B ESC where the game takes it, Start ENTER, in a run-up
// the left shoulder button and trigger the left step key of the thrower's layout, the right ones the
// right step key, X the angle, Y the throw; in the settings' questions A, B and X the first, second and
// third answer as the screen lists them ("K/I", "V/O", "1-3").
class InputMap {
public:
    InputMap();

    // Binds keys and buttons by "[keys]" lines, "KEY = TARGET": KEY a key name (as keyStringOfName) or
    // "pad:BUTTON"; TARGET a key name, or RUNLEFT, RUNRIGHT, ANGLE, THROW for the run-up's actions in
    // the thrower's layout (only in a run-up), or NONE. Blank lines and lines starting with '#' say nothing. A bad line is left
    // out and reported as "line N: why", N counted from firstLine.
    std::vector<std::string> bind(std::string_view lines, int firstLine = 1);

    // The key string a keyboard key types in this context ("" for nothing). Keys of one's own do not apply
    // while a name is typed: the name takes every character as it is.
    std::string forKey(const std::string& keyString, const PlayContext& context) const;
    // The key string a controller button types in this context ("" for nothing).
    std::string forButton(PadButton button, const PlayContext& context) const;

private:
    std::string resolve(const InputTarget& target, const PlayContext& context) const;

    std::map<std::string, InputTarget> keys_;  // keys of one's own, by the key string a key types
    std::array<InputTarget, kPadButtons> buttons_;
};

// Follows the game for the controls: the step it entered, its keyboard reads and the keys it was given,
// and the thrower's layout, read from the game state as each run-up begins.
class PlayWatch {
public:
    // The game whose state tells the thrower's layout; before it is given, a run-up counts as layout "O".
    void watch(const GameState& state) { state_ = &state; }
    void stepEntered(Step step);
    // A keyboard read: a line wait is a name being typed; the first poll after it starts the questions.
    void keyboardRead(bool lineWait);
    // A key string the host gave the game: an answer moves the questions on.
    void keyGiven(const std::string& keyString);

    const PlayContext& context() const { return context_; }

private:
    const GameState* state_ = nullptr;
    PlayContext context_;
};
