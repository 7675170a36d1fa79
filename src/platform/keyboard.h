// The keyboard: the PC type-ahead queue of key strings, pollKey and the edited line of inputLine.
// A key string is empty (no key), one code page 437 character, or code 0 and the PC scan code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class Clock;
class Display;
class Host;

// The PC keyboard's scan codes of the keys that type no character.
namespace scanCodes {
inline constexpr int kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77;
inline constexpr int kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
// F1 to F10 are 59 to 68; F11 and F12 came later and sit apart.
constexpr int function(int n) { return n <= 10 ? 58 + n : 122 + n; }
}  // namespace scanCodes

// Key strings of the keys the game acts on.
namespace keys {
inline const std::string kEsc = std::string(1, '\x1b');
inline const std::string kEnter = std::string(1, '\r');
inline const std::string kBackspace = std::string(1, '\b');
inline const std::string kTab = std::string(1, '\t');
inline const std::string kSpace = " ";
std::string scan(int scanCode);  // code 0 followed by the scan code
inline const std::string kUp = scan(scanCodes::kUp);
inline const std::string kDown = scan(scanCodes::kDown);
inline const std::string kLeft = scan(scanCodes::kLeft);
inline const std::string kRight = scan(scanCodes::kRight);
}  // namespace keys

// The key strings of typed text (UTF-8), as a PC keyboard gives them: one code page 437 character each;
// characters the code page has no code for, and control characters, give none.
std::vector<std::string> keyStringsForText(std::string_view utf8);

// Keystrokes in the order typed. Like a PC's buffer it holds 15; a keystroke beyond that is dropped.
class KeyQueue {
public:
    static constexpr std::size_t kCapacity = 15;
    bool push(std::string keyString);  // false when the queue was full
    std::string pop();                 // the oldest, or "" when empty
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    // The keystroke at position i, 0 the oldest; i below size().
    const std::string& at(std::size_t i) const { return keys_[i]; }

private:
    std::deque<std::string> keys_;
};

class Keyboard {
public:
    Keyboard(Host& host, const Clock& clock) : host_(host), clock_(clock) {}

    // Never waits: the oldest queued keystroke, or "" when none is waiting.
    std::string pollKey();
    // One wait for a keystroke inside inputLine: sleeps on the host until one arrives.
    std::string waitKey();

    KeyQueue& queue() { return queue_; }

private:
    Host& host_;
    const Clock& clock_;
    KeyQueue queue_;
    bool lastPollEmpty_ = false;
    uint64_t clockReadsAtLastPoll_ = 0;
};

// The most characters inputLine takes; further ones are read and dropped.
inline constexpr int kInputLineCapacity = 255;

// The name entry: prints "? ", echoes the typed line with its editing keys and returns the parsed text.
std::string inputLine(Display& display, Keyboard& keyboard);
